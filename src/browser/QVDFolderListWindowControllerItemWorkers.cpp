// Rename, tag settings, new folders and restore points: their workers.
//
// The worker bodies here are still empty: each completion only clears its
// worker's state.

#include "browser/QVDFolderListWindowController.h"

namespace tenmori {

void QVDFolderListWindowController::bwRename_DoWork(const std::shared_ptr<const RenameArgs>&) {}

void QVDFolderListWindowController::bwRename_RunWorkerCompleted(const std::shared_ptr<const RenameArgs>&) {
    m_workers->rename.clear();
}

void QVDFolderListWindowController::bwTagSettings_DoWork(const std::shared_ptr<const TagSettingsArgs>&) {}

void QVDFolderListWindowController::bwTagSettings_RunWorkerCompleted(const std::shared_ptr<const TagSettingsArgs>&) {
    m_workers->tagSettings.clear();
}

void QVDFolderListWindowController::bwCreateFolder_DoWork(const std::shared_ptr<const CreateFolderArgs>&) {}

void QVDFolderListWindowController::bwCreateFolder_RunWorkerCompleted(const std::shared_ptr<const CreateFolderArgs>&) {
    m_workers->createFolder.clear();
}

void QVDFolderListWindowController::bwRestorePoint_DoWork(const std::shared_ptr<const RestorePointArgs>&) {}

void QVDFolderListWindowController::bwRestorePoint_RunWorkerCompleted(const std::shared_ptr<const RestorePointArgs>&) {
    m_workers->restorePoint.clear();
}

}  // namespace tenmori
