// Moving between pages and folders: the page field, reload, select all, the
// back/forward history and going to a folder by id.

#include <QLineEdit>
#include <cerrno>
#include <string>
#include <utility>

#include "browser/QVDFolderListInvoke.h"
#include "browser/state/BrowserConstants.h"
#include "browser/state/Paging.h"
#include "core/FileData.h"
#include "core/Log.h"
#include "core/Messages.h"
#include "core/ResultCodes.h"
#include "ui/QVDArrayController.h"

namespace tenmori {

// Lists the page typed into the field. The current page changes only for a listing that could be
// started: going from page 3 to 5 sets 5 first, and if asyncFileList fails, both the member and
// the field go back to 3.
int QVDFolderListInvoke::pageJump(QLineEdit* currentPageTextField) {
    if (currentPageTextField == nullptr) return kErrBadArgument;
    int64_t page = 0;
    const browser::PageJump jump =
        browser::checkPageJump(currentPageTextField->text().toStdString(), m_lCurrentPage, m_lLastPage, &page);
    // A rejected entry leaves the listing alone and puts the current page back into the field.
    if (jump == browser::PageJump::Invalid) {
        writeErrorLogWithInteger(TM_LOG_HERE, getErrorMessage(kErrPageNumber), nullptr, "errno", errno);
        currentPageTextField->setText(QString::number(m_lCurrentPage));
        return kErrPageNumber;
    }
    if (jump == browser::PageJump::SamePage) return kOk;
    const int64_t previous = m_lCurrentPage;
    m_lCurrentPage = page;
    const int rc = asyncFileList(m_p_cFileListFileData.get(), false, false);
    if (rc != kOk) {
        // The page shown stays the one listed.
        m_lCurrentPage = previous;
        currentPageTextField->setText(QString::number(m_lCurrentPage));
    }
    return rc;
}

// Lists the current folder again, except for the two virtual backup folders. While a listing runs,
// the request is only noted, and a later one overwrites it, so several requests end in one
// re-list.
void QVDFolderListInvoke::reloadFileList(bool sleepFlg) {
    const FileData* folder = m_p_cFileListFileData.get();
    if (folder == nullptr || folder->isVirtualManualbackupfolder() || folder->isVirtualAutobackupfolder()) return;
    if (fileListIsBusy()) {
        // The id is kept rather than the pointer, so startWaitingListing can tell whether the same
        // folder is still listed.
        m_sRelistFileId = folder->getFileId();
        m_bRelistSleep = sleepFlg;
        return;
    }
    asyncFileList(folder, false, sleepFlg);
}

// Runs start at once or keeps it for later. There is one slot, so a newer request replaces the one
// that waits.
void QVDFolderListInvoke::listWhenFree(std::function<void()> start) {
    if (!fileListIsBusy()) {
        start();
        return;
    }
    m_waitingListing = std::move(start);
}

bool QVDFolderListInvoke::startWaitingListing() {
    // Both slots are emptied before anything runs, so a request stored during waiting() is not
    // lost. A waiting listing wins, and the noted re-list is then dropped.
    const std::function<void()> waiting = std::exchange(m_waitingListing, nullptr);
    const std::string relist = std::exchange(m_sRelistFileId, std::string());
    if (waiting) {
        waiting();
        return true;
    }
    // A re-list of a folder the user has left meanwhile lists nothing.
    const FileData* listed = m_p_cFileListFileData.get();
    if (relist.empty() || listed == nullptr || relist != listed->getFileId()) return false;
    reloadFileList(m_bRelistSleep);
    return true;
}

void QVDFolderListInvoke::dropWaitingListings() {
    m_waitingListing = nullptr;
    m_sRelistFileId.clear();
}

void QVDFolderListInvoke::allSelectedFileList(QVDArrayController* arrayController) {
    if (arrayController != nullptr) arrayController->selectAll();
}

void QVDFolderListInvoke::addHistory(const FileData* fileData) {
    if (fileData != nullptr) m_history.add(fileData->getFileId());
}

// Leaves search mode and returns to page 1 before it lists. While busy it changes nothing and
// still returns kOk, so kOk does not prove that a listing started.
int QVDFolderListInvoke::gotoFileId(const char* fileId, bool addHistoryFlg) {
    // A listing or search that runs keeps its mode, page and keyword: no
    // listing starts now.
    if (fileListIsBusy()) return kOk;
    m_iFileListApiMode = browser::kApiModeFolderListing;
    m_lCurrentPage = 1;
    m_sSearchKeyword.clear();
    return asyncFileListWithFileId(fileId, addHistoryFlg);
}

}  // namespace tenmori
