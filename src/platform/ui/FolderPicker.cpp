#include "platform/ui/FolderPicker.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <atomic>

namespace tenmori {

namespace {
std::atomic<FolderPicker*> installedPicker{nullptr};
}  // namespace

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
    const QString start = startFolder.isEmpty() ? QDir::homePath() : startFolder;
    const QString chosen = QFileDialog::getExistingDirectory(parent, title, start, QFileDialog::ShowDirsOnly);
    if (chosen.isEmpty()) {
        return QString();
    }
    return QDir(chosen).absolutePath();
}

QString SystemFolderPicker::chooseSaveFile(QWidget* parent, const QString& title, const QString& startFolder,
                                           const QString& proposedName, const QString& filter) {
    const QString start = QDir(startFolder.isEmpty() ? QDir::homePath() : startFolder).filePath(proposedName);
    const QString chosen = QFileDialog::getSaveFileName(parent, title, start, filter);
    return chosen.isEmpty() ? QString() : QFileInfo(chosen).absoluteFilePath();
}

QStringList SystemFolderPicker::chooseOpenFiles(QWidget* parent, const QString& title, const QString& startFolder,
                                                const QString& filter, bool multiple) {
    const QString start = startFolder.isEmpty() ? QDir::homePath() : startFolder;
    QStringList chosen;
    if (multiple) {
        chosen = QFileDialog::getOpenFileNames(parent, title, start, filter);
    } else {
        const QString one = QFileDialog::getOpenFileName(parent, title, start, filter);
        if (!one.isEmpty()) chosen.push_back(one);
    }
    for (QString& path : chosen) path = QFileInfo(path).absoluteFilePath();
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
