/*
 * Adapts the shared paging rules to the file list's page size and to the sync-folder search, and
 * cuts pages out of a list held in memory. The shared functions are called with their namespace,
 * since the ones here have the same names.
 */
#include "browser/state/Paging.h"

#include <limits>

#include "browser/state/BrowserConstants.h"
#include "core/FileData.h"
#include "core/FileList.h"
#include "core/ResultCodes.h"

namespace tenmori::browser {

int64_t lastPageFor(int64_t resultAllCount) { return tenmori::lastPageFor(resultAllCount, kPageSize); }

bool isSyncFolderSearchMode(int apiMode, const FileData* currentFolder) {
    return apiMode == kApiModeSearch && currentFolder != nullptr && currentFolder->getFileType() == 'd';
}

PagingBar pagingBarFor(int64_t currentPage, int64_t lastPage, bool syncFolderSearchMode, int64_t searchIndexCount) {
    PagingBar bar = tenmori::pagingBarFor(currentPage, lastPage);
    if (!syncFolderSearchMode) return bar;
    bar.lastEnabled = false;
    // With 3 index entries, next works on pages 1 and 2 and stops on page 3; a negative count
    // disables it.
    bar.nextEnabled = searchIndexCount >= 0 && currentPage < searchIndexCount;
    bar.firstEnabled = false;
    bar.labelsVisible = false;
    bar.pageFieldEnabled = false;
    return bar;
}

int copyLocalPage(FileList* page, const FileList* source, int64_t pageNumber) {
    if (page == nullptr || source == nullptr || pageNumber < 1) return kErrBadArgument;
    // Bounds the page number so that the multiplications below cannot overflow.
    if (pageNumber > std::numeric_limits<int64_t>::max() / kPageSize) return kErrBadArgument;
    const int64_t first = (pageNumber - 1) * kPageSize;
    const int64_t end = pageNumber * kPageSize;
    // Page 3 covers 200 to 299; a source of 250 entries gives 200 to 249, and a page past the end
    // adds nothing yet succeeds.
    for (int64_t i = first; i < end && i < source->getCount(); ++i) {
        const int rc = page->addFileData(source->getFileData(i));
        if (rc != kOk) return rc;
    }
    page->setResultAllCount(source->getResultAllCount());
    return kOk;
}

}  // namespace tenmori::browser
