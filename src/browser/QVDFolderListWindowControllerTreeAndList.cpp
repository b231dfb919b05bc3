// Folder-tree and file-list loading: the workers that list a tree node's
// folders and a folder's files, and what the tree's events start.
//
// The worker bodies here are still empty: each completion only clears its
// worker's state.

#include "browser/QVDFolderListWindowController.h"
#include "core/ResultCodes.h"
#include "ui/QVDTreeNode.h"

namespace tenmori {

void QVDFolderListWindowController::bwOnlineStorageFolderList_DoWork(const std::shared_ptr<const FolderListArgs>&) {}

void QVDFolderListWindowController::bwOnlineStorageFolderList_RunWorkerCompleted(
    const std::shared_ptr<const FolderListArgs>&) {
    m_workers->onlineStorageFolderList.clear();
}

void QVDFolderListWindowController::bwSecuritySpaceFolderList_DoWork(const std::shared_ptr<const FolderListArgs>&) {}

void QVDFolderListWindowController::bwSecuritySpaceFolderList_RunWorkerCompleted(
    const std::shared_ptr<const FolderListArgs>&) {
    m_workers->securitySpaceFolderList.clear();
}

void QVDFolderListWindowController::bwFileList_DoWork(const std::shared_ptr<const FileListArgs>&) {}

void QVDFolderListWindowController::bwFileList_RunWorkerCompleted(const std::shared_ptr<const FileListArgs>&) {
    m_workers->fileList.clear();
}

void QVDFolderListWindowController::trvOnlineStorage_AfterSelect(QVDTreeNode* node) {
    if (node == nullptr || node->getFileData() == nullptr) return;
    asyncFileList(node->getFileData(), true, false);
}

int QVDFolderListWindowController::gotoFileId(const char* fileId) {
    if (fileId == nullptr) return kErrBadArgument;
    return QVDFolderListInvoke::gotoFileId(fileId, true);
}

}  // namespace tenmori
