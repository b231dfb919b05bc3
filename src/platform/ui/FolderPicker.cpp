/*
 * Runs the modal folder, save and open dialogs, and holds the replaceable picker that callers
 * reach through current(). Each real dialog gets its start folder from startIn, is shown by
 * runDialog, and has its answer turned into absolute paths. A completed choice also updates one
 * process-wide last folder, which the next dialog without a start folder opens in; a cancelled
 * dialog leaves it alone. The recording picker shows nothing and never touches that folder: it
 * logs the request, then takes its answer from a queue.
 */
#include "platform/ui/FolderPicker.h"

#include <QDateTime>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QIdentityProxyModel>
#include <QLocale>
#include <atomic>

namespace tenmori {

namespace {
std::atomic<FolderPicker*> installedPicker{nullptr};

// Dialogs run on the GUI thread only.
QString lastChosenFolder;

// The given folder, else the last chosen one while it still exists, else home.
QString startIn(const QString& given) {
    // A given folder is passed on without checking that it exists; only the remembered one is
    // checked, as it may have been deleted since it was chosen.
    if (!given.isEmpty()) return given;
    return !lastChosenFolder.isEmpty() && QDir(lastChosenFolder).exists() ? lastChosenFolder : QDir::homePath();
}

// Qt's own dialog lists a folder's kind and the dates by the system's
// locale whatever the client's language is: its list shows them in
// Japanese ("フォルダ", "2024/12/15 10:30").
class ClientLanguageFileList : public QIdentityProxyModel {
public:
    using QIdentityProxyModel::QIdentityProxyModel;

    QVariant data(const QModelIndex& index, int role) const override {
        // The dialog sets its own file system model as this proxy's source; with another source or
        // none the cast gives null and the data passes through unchanged.
        const auto* files = qobject_cast<const QFileSystemModel*>(sourceModel());
        if (role != Qt::DisplayRole || files == nullptr) return QIdentityProxyModel::data(index, role);
        // The index belongs to the proxy, while isDir and lastModified accept only the source
        // model's own indexes.
        const QModelIndex source = mapToSource(index);
        if (index.column() == kKindColumn && files->isDir(source)) return QStringLiteral("フォルダ");
        if (index.column() == kDateColumn) {
            // In the format MM is the month and mm the minutes, so their case matters.
            return QLocale(QLocale::Japanese, QLocale::Japan)
                .toString(files->lastModified(source), QStringLiteral("yyyy/MM/dd HH:mm"));
        }
        return QIdentityProxyModel::data(index, role);
    }

private:
    // The columns of QFileSystemModel: name, size, kind, date modified.
    static constexpr int kKindColumn = 2;
    static constexpr int kDateColumn = 3;
};

// Runs the dialog modally, its list in the client's language; the chosen
// paths, empty when cancelled.
QStringList runDialog(QFileDialog& dialog) {
    // The dialog is the proxy's parent and deletes it, so each run needs a new one.
    dialog.setProxyModel(new ClientLanguageFileList(&dialog));
    if (dialog.exec() != QDialog::Accepted) return {};
    return dialog.selectedFiles();
}

// A dialog's name filters from "A (*.a);;B (*.b)" (none for empty).
void setFilters(QFileDialog& dialog, const QString& filter) {
    // "CSV (*.csv);;All (*)" becomes two filters; an empty string leaves the dialog's default in
    // place.
    if (!filter.isEmpty()) dialog.setNameFilters(filter.split(QStringLiteral(";;")));
}
}  // namespace

void SystemFolderPicker::preferPortalDialogs() {
    // A theme variable set to an empty value still counts as set and is kept, whereas an empty
    // desktop variable counts as no desktop session.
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
    // Built on first use and kept until the program ends, so the reference stays valid after other
    // pickers are installed and removed.
    static SystemFolderPicker real;
    return real;
}

// Ownership stays with the caller: the replaced picker is handed back, not deleted, and an
// installed one must outlive its use.
FolderPicker* FolderPicker::install(FolderPicker* picker) { return installedPicker.exchange(picker); }

QString SystemFolderPicker::chooseFolder(QWidget* parent, const QString& title, const QString& startFolder) {
    QFileDialog dialog(parent, title, startIn(startFolder));
    dialog.setFileMode(QFileDialog::Directory);
    dialog.setOption(QFileDialog::ShowDirsOnly);
    const QStringList answer = runDialog(dialog);
    const QString chosen = answer.isEmpty() ? QString() : answer.front();
    if (chosen.isEmpty()) {
        return QString();
    }
    // Here the choice itself is remembered, unlike for files, where the containing folder is.
    lastChosenFolder = QDir(chosen).absolutePath();
    return lastChosenFolder;
}

QString SystemFolderPicker::chooseSaveFile(QWidget* parent, const QString& title, const QString& startFolder,
                                           const QString& proposedName, const QString& filter) {
    QFileDialog dialog(parent, title, startIn(startFolder));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    setFilters(dialog, filter);
    if (!proposedName.isEmpty()) dialog.selectFile(proposedName);
    const QStringList answer = runDialog(dialog);
    const QString chosen = answer.isEmpty() ? QString() : answer.front();
    if (chosen.isEmpty()) return QString();
    const QFileInfo file(chosen);
    // Choosing /data/a/report.csv remembers /data/a.
    lastChosenFolder = file.absolutePath();
    return file.absoluteFilePath();
}

QStringList SystemFolderPicker::chooseOpenFiles(QWidget* parent, const QString& title, const QString& startFolder,
                                                const QString& filter, bool multiple) {
    QFileDialog dialog(parent, title, startIn(startFolder));
    dialog.setFileMode(multiple ? QFileDialog::ExistingFiles : QFileDialog::ExistingFile);
    setFilters(dialog, filter);
    QStringList chosen = runDialog(dialog);
    for (QString& path : chosen) path = QFileInfo(path).absoluteFilePath();
    // With several files, the folder of the first one is remembered.
    if (!chosen.isEmpty()) lastChosenFolder = QFileInfo(chosen.front()).absolutePath();
    return chosen;
}

QStringList RecordingFolderPicker::nextAnswer() {
    if (script_.empty()) {
        return {};
    }
    // Copied before the pop, which destroys the queued element.
    QStringList answer = script_.front();
    script_.pop_front();
    return answer;
}

QString RecordingFolderPicker::chooseFolder(QWidget* parent, const QString& title, const QString& startFolder) {
    // Recorded before the answer is taken, so cancelled requests are counted too.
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
    // The whole scripted list is returned even when `multiple` is false; the other two methods use
    // only its first path.
    return nextAnswer();
}

}  // namespace tenmori
