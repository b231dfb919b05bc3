// Copy, move and delete, and the generation downloads: their workers.
//
// The worker bodies here are still empty: each completion only clears its
// worker's state.

#include "browser/QVDFolderListWindowController.h"
#include "core/ResultCodes.h"

namespace tenmori {

void QVDFolderListWindowController::bwCopy_DoWork(const std::shared_ptr<const CopyArgs>&) {}

void QVDFolderListWindowController::bwCopy_RunWorkerCompleted(const std::shared_ptr<const CopyArgs>&) {
    m_workers->copy.clear();
}

void QVDFolderListWindowController::bwMove_DoWork(const std::shared_ptr<const MoveArgs>&) {}

void QVDFolderListWindowController::bwMove_RunWorkerCompleted(const std::shared_ptr<const MoveArgs>&) {
    m_workers->move.clear();
}

void QVDFolderListWindowController::bwDelete_DoWork(const std::shared_ptr<const DeleteArgs>&) {}

void QVDFolderListWindowController::bwDelete_RunWorkerCompleted(const std::shared_ptr<const DeleteArgs>&) {
    m_workers->delete_.clear();
}

void QVDFolderListWindowController::bwGenerationDownload_DoWork(const std::shared_ptr<const GenerationDownloadArgs>&) {}

void QVDFolderListWindowController::bwGenerationDownload_RunWorkerCompleted(
    const std::shared_ptr<const GenerationDownloadArgs>&) {
    m_workers->download.clear();
}

int QVDFolderListWindowController::asyncGetRestoreFileList(const FileData*, const BrowserItems&, const std::string&,
                                                           const std::string&, const std::string&) {
    return kOk;
}

}  // namespace tenmori
