// Uploads and downloads: the workers behind asyncUpload and asyncDownload,
// and the download's start and completion notices.
//
// The worker bodies here are still empty: each completion only clears its
// worker's state.

#include "browser/QVDFolderListWindowController.h"

namespace tenmori {

void QVDFolderListWindowController::bwUpload_DoWork(const std::shared_ptr<const UploadArgs>&) {}

void QVDFolderListWindowController::bwUpload_RunWorkerCompleted(const std::shared_ptr<const UploadArgs>&) {
    m_workers->upload.clear();
}

void QVDFolderListWindowController::bwDownload_DoWork(const std::shared_ptr<const DownloadArgs>&) {}

void QVDFolderListWindowController::bwDownload_RunWorkerCompleted(const std::shared_ptr<const DownloadArgs>&) {
    m_workers->download.clear();
}

void QVDFolderListWindowController::downloadStarted() { m_bIsDownloading = true; }

void QVDFolderListWindowController::downloadCompleted(int, int) { m_bIsDownloading = false; }

}  // namespace tenmori
