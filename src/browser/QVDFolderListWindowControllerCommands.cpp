// The context-menu commands and keys, thumbnails and the loaders: file
// details, error display, one list item, backup folders, root folders.
//
// The worker bodies here are still empty: each completion only clears its
// worker's state.

#include "browser/QVDFolderListWindowController.h"
#include "core/ResultCodes.h"

namespace tenmori {

void QVDFolderListWindowController::bwFileListThumb_DoWork(const std::shared_ptr<const FileListThumbArgs>&) {}

void QVDFolderListWindowController::bwFileListThumb_RunWorkerCompleted(
    const std::shared_ptr<const FileListThumbArgs>&) {
    m_workers->fileListThumb.clear();
}

void QVDFolderListWindowController::bwDispError_DoWork(const std::shared_ptr<const DispErrorArgs>&) {}

void QVDFolderListWindowController::bwDispError_RunWorkerCompleted(const std::shared_ptr<const DispErrorArgs>&) {
    m_workers->dispError.clear();
}

void QVDFolderListWindowController::bwGetFileDetail_DoWork(const std::shared_ptr<const GetFileDetailArgs>&) {}

void QVDFolderListWindowController::bwGetFileDetail_RunWorkerCompleted(
    const std::shared_ptr<const GetFileDetailArgs>&) {
    m_workers->getFileDetail.clear();
}

// The per-item thumbnail workers have no state of their own.
void QVDFolderListWindowController::bwEachFileListThumb_DoWork(const std::shared_ptr<const EachFileListThumbArgs>&) {}

void QVDFolderListWindowController::bwEachFileListThumb_RunWorkerCompleted(
    const std::shared_ptr<const EachFileListThumbArgs>&) {}

void QVDFolderListWindowController::bwThumb_DoWork(const std::shared_ptr<const ThumbArgs>&) {}

void QVDFolderListWindowController::bwThumb_RunWorkerCompleted(const std::shared_ptr<const ThumbArgs>&) {
    m_workers->thumb.clear();
}

void QVDFolderListWindowController::bwEachThumb_DoWork(const std::shared_ptr<const EachThumbArgs>&) {}

void QVDFolderListWindowController::bwEachThumb_RunWorkerCompleted(const std::shared_ptr<const EachThumbArgs>&) {}

int QVDFolderListWindowController::asyncFileListItem(const char*) { return kOk; }

}  // namespace tenmori
