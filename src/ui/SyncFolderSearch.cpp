/*
 * Searches member folders in turn and presents their hits as one run of pages. collectMembers
 * comes first: it fills the folder list and records where page 1 starts. searchPage reads a page
 * from its recorded start and, once the page is full, looks for one more hit to record the next
 * start in the same Pages.
 */
#include "ui/SyncFolderSearch.h"

#include "core/FileList.h"
#include "core/ResultCodes.h"

namespace tenmori::syncsearch {

int collectMembers(Pages* pages, const ListMembers& list, const std::atomic<bool>& cancel) {
    if (pages == nullptr) return kErrBadArgument;
    pages->reset();
    if (cancel) return kOk;
    std::vector<std::string> ids;
    for (int64_t offset = 0;; offset += kPageSize) {
        const size_t before = ids.size();
        const int rc = list(offset, &ids);
        if (rc != kOk) return rc;
        if (cancel) return kOk;
        if (ids.size() == before) break;
    }
    // Stored only after the last listing, so an error or a cancel leaves built() false.
    pages->folderIds = std::move(ids);
    pages->startIndex = {0};
    pages->startOffset = {0};
    return kOk;
}

// `result` should come in empty: hits are appended, and its count decides when the page is full.
int searchPage(Pages* pages, int64_t page, const SearchMember& search, const std::atomic<bool>& cancel,
               FileList* result) {
    if (pages == nullptr || result == nullptr || page < 1) return kErrBadArgument;
    if (cancel) return kOk;
    const auto entry = static_cast<size_t>(page - 1);
    int64_t index = entry < pages->startIndex.size() ? pages->startIndex[entry] : 0;
    int64_t offset = entry < pages->startOffset.size() ? pages->startOffset[entry] : 0;
    const auto members = static_cast<int64_t>(pages->folderIds.size());

    while (index < members) {
        FileList found;
        int rc = search(pages->folderIds[static_cast<size_t>(index)], kPageSize, offset, &found);
        if (rc != kOk) {
            result->clear();
            return rc;
        }
        if (cancel) return kOk;
        if (found.getCount() == 0) {
            ++index;
            offset = 0;
            continue;
        }
        // `offset` counts only the hits taken. With 130 in the first folder, page 1 stops at 100;
        // page 2 takes 30, finds nothing at 130 and continues with the next folder at 0.
        for (int64_t i = 0; i < found.getCount() && result->getCount() < kPageSize; ++i) {
            rc = result->addFileData(found.getFileData(i));
            if (rc != kOk) {
                result->clear();
                return rc;
            }
            ++offset;
        }
        if (result->getCount() >= kPageSize) break;
    }
    if (result->getCount() < kPageSize) return kOk;

    // A full page: is there a next one?
    if (entry + 1 < pages->startIndex.size()) {
        result->setResultAllCount(kMorePagesCount);
        return kOk;
    }
    // Asking for a single hit skips exhausted folders, so a page ending exactly on the last hit
    // announces no empty successor.
    while (index < members) {
        FileList one;
        const int rc = search(pages->folderIds[static_cast<size_t>(index)], 1, offset, &one);
        if (rc != kOk) {
            result->clear();
            return rc;
        }
        if (cancel) return kOk;
        if (one.getCount() == 0) {
            ++index;
            offset = 0;
            continue;
        }
        pages->startIndex.push_back(index);
        pages->startOffset.push_back(offset);
        result->setResultAllCount(kMorePagesCount);
        return kOk;
    }
    return kOk;
}

}  // namespace tenmori::syncsearch
