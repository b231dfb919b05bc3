#include "browser/state/Paging.h"

#include <limits>

#include "browser/state/BrowserConstants.h"
#include "core/FileData.h"
#include "core/FileList.h"
#include "core/ResultCodes.h"

namespace tenmori::browser {

int64_t lastPageFor(int64_t resultAllCount) {
    if (resultAllCount < 1) return 1;
    return resultAllCount / kPageSize + (resultAllCount % kPageSize != 0 ? 1 : 0);
}

bool isSyncFolderSearchMode(int apiMode, const FileData* currentFolder) {
    return apiMode == kApiModeSearch && currentFolder != nullptr && currentFolder->getFileType() == 'd';
}

PagingBar pagingBarFor(int64_t currentPage, int64_t lastPage, bool syncFolderSearchMode, int64_t searchIndexCount) {
    PagingBar bar;
    bar.lastEnabled = !syncFolderSearchMode && currentPage < lastPage;
    if (syncFolderSearchMode) {
        bar.nextEnabled = searchIndexCount >= 0 && currentPage < searchIndexCount;
    } else {
        bar.nextEnabled = currentPage < lastPage;
    }
    bar.firstEnabled = !syncFolderSearchMode && currentPage > 1;
    bar.backEnabled = currentPage >= 2;
    bar.labelsVisible = !syncFolderSearchMode;
    bar.pageFieldEnabled = !syncFolderSearchMode;
    return bar;
}

PageJump checkPageJump(std::string_view text, int64_t currentPage, int64_t lastPage, int64_t* page) {
    if (text.empty()) return PageJump::Invalid;
    int64_t value = 0;
    for (const char c : text) {
        if (c < '0' || c > '9') return PageJump::Invalid;
        const int digit = c - '0';
        // Anything too long for a number is above every last page.
        if (value > (std::numeric_limits<int64_t>::max() - digit) / 10) return PageJump::Invalid;
        value = value * 10 + digit;
    }
    if (value <= 0 || value > lastPage) return PageJump::Invalid;
    if (page != nullptr) *page = value;
    return value == currentPage ? PageJump::SamePage : PageJump::Load;
}

int copyLocalPage(FileList* page, const FileList* source, int64_t pageNumber) {
    if (page == nullptr || source == nullptr || pageNumber < 1) return kErrBadArgument;
    if (pageNumber > std::numeric_limits<int64_t>::max() / kPageSize) return kErrBadArgument;
    const int64_t first = (pageNumber - 1) * kPageSize;
    const int64_t end = pageNumber * kPageSize;
    for (int64_t i = first; i < end && i < source->getCount(); ++i) {
        const int rc = page->addFileData(source->getFileData(i));
        if (rc != kOk) return rc;
    }
    page->setResultAllCount(source->getResultAllCount());
    return kOk;
}

}  // namespace tenmori::browser
