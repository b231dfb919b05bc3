#include "platform/ui/FolderPicker.h"

#include <QDir>
#include <QFileDialog>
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

QString RecordingFolderPicker::chooseFolder(QWidget* parent, const QString& title, const QString& startFolder) {
    requests_.push_back(Request{parent, title, startFolder});
    if (script_.empty()) {
        return QString();
    }
    QString answer = script_.front();
    script_.pop_front();
    return answer;
}

}  // namespace tenmori
