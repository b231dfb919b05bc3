#include "platform/ui/FolderPicker.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <atomic>

namespace tenmori {

namespace {
std::atomic<FolderPicker*> installedPicker{nullptr};

// Dialogs run on the GUI thread only.
QString lastChosenFolder;

// The given folder, else the last chosen one while it still exists, else home.
QString startIn(const QString& given) {
    if (!given.isEmpty()) return given;
    return !lastChosenFolder.isEmpty() && QDir(lastChosenFolder).exists() ? lastChosenFolder : QDir::homePath();
}
}  // namespace

void SystemFolderPicker::preferPortalDialogs() {
    if (qEnvironmentVariableIsSet("QT_QPA_PLATFORMTHEME") || qEnvironmentVariableIsEmpty("XDG_CURRENT_DESKTOP")) return;
    qputenv("QT_QPA_PLATFORMTHEME", "xdgdesktopportal");
}

QString SystemFolderPicker::lastFolder() { return lastChosenFolder; }

FolderPicker::~FolderPicker() = default;

FolderPicker& FolderPicker::current() {
    FolderPicker* installed = installedPicker.load();
    if (installed != nullptr) {
        return *installed;
    }
    static SystemFolderPicker real;
    return real;
}

FolderPicker* FolderPicker::install(FolderPicker* picker) { return installedPicker.exchange(picker); }

QString SystemFolderPicker::chooseFolder(QWidget* parent, const QString& title, const QString& startFolder) {
    const QString chosen =
        QFileDialog::getExistingDirectory(parent, title, startIn(startFolder), QFileDialog::ShowDirsOnly);
    if (chosen.isEmpty()) {
        return QString();
    }
    lastChosenFolder = QDir(chosen).absolutePath();
    return lastChosenFolder;
}

QString SystemFolderPicker::chooseSaveFile(QWidget* parent, const QString& title, const QString& startFolder,
                                           const QString& proposedName, const QString& filter) {
    const QString start = QDir(startIn(startFolder)).filePath(proposedName);
    const QString chosen = QFileDialog::getSaveFileName(parent, title, start, filter);
    if (chosen.isEmpty()) return QString();
    const QFileInfo file(chosen);
    lastChosenFolder = file.absolutePath();
    return file.absoluteFilePath();
}

QStringList SystemFolderPicker::chooseOpenFiles(QWidget* parent, const QString& title, const QString& startFolder,
                                                const QString& filter, bool multiple) {
    const QString start = startIn(startFolder);
    QStringList chosen;
    if (multiple) {
        chosen = QFileDialog::getOpenFileNames(parent, title, start, filter);
    } else {
        const QString one = QFileDialog::getOpenFileName(parent, title, start, filter);
        if (!one.isEmpty()) chosen.push_back(one);
    }
    for (QString& path : chosen) path = QFileInfo(path).absoluteFilePath();
    if (!chosen.isEmpty()) lastChosenFolder = QFileInfo(chosen.front()).absolutePath();
    return chosen;
}

QStringList RecordingFolderPicker::nextAnswer() {
    if (script_.empty()) {
        return {};
    }
    QStringList answer = script_.front();
    script_.pop_front();
    return answer;
}

QString RecordingFolderPicker::chooseFolder(QWidget* parent, const QString& title, const QString& startFolder) {
    requests_.push_back(Request{parent, title, startFolder, Kind::Folder, {}, {}, false});
    const QStringList answer = nextAnswer();
    return answer.isEmpty() ? QString() : answer.front();
}

QString RecordingFolderPicker::chooseSaveFile(QWidget* parent, const QString& title, const QString& startFolder,
                                              const QString& proposedName, const QString& filter) {
    requests_.push_back(Request{parent, title, startFolder, Kind::SaveFile, proposedName, filter, false});
    const QStringList answer = nextAnswer();
    return answer.isEmpty() ? QString() : answer.front();
}

QStringList RecordingFolderPicker::chooseOpenFiles(QWidget* parent, const QString& title, const QString& startFolder,
                                                   const QString& filter, bool multiple) {
    requests_.push_back(Request{parent, title, startFolder, Kind::OpenFiles, {}, filter, multiple});
    return nextAnswer();
}

}  // namespace tenmori
