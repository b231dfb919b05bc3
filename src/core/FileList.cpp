/*
 * Fills, duplicates, empties and searches a list of file records. Both adds end in the positional
 * one, which hands the record to the base list with its log site. A copy empties this list,
 * re-adds the source's items through the same path, and carries the counters over only once every
 * item is in.
 */
#include "core/FileList.h"

#include <cstring>

namespace tenmori {

int FileList::addFileData(const FileData* file) { return addFileData(file, '2'); }

int FileList::addFileData(const FileData* file, char position) {
    return addAtLogged(file, position, TM_LIST_SITE("addFileData", "addFileDataArea", false));
}

int FileList::copy(const FileList* source) {
    if (source == nullptr) return kErrBadArgument;
    // Must come before clear(), which would otherwise empty the source too.
    if (source == this) return kOk;
    clear();
    for (const auto& item : source->items_) {
        const int rc = addFileData(item.get());
        // Items added before the failure stay in the list, without the source's counters.
        if (rc != kOk) return rc;
    }
    copyCounters(*source);
    totalFilesSize_ = source->totalFilesSize_;
    parentViewOnly_ = source->parentViewOnly_;
    resultAllCount_ = source->resultAllCount_;
    return kOk;
}

void FileList::clear() {
    clearItems();
    clearCounters();
    totalFilesSize_ = 0;
    parentViewOnly_ = false;
    resultAllCount_ = 0;
}

const char* FileList::getLoginIdByAccountId(const char* accountId) const {
    if (accountId == nullptr) return nullptr;
    for (const auto& item : items_) {
        if (std::strcmp(item->getAccountId(), accountId) == 0) return item->getLoginId();
    }
    return nullptr;
}

}  // namespace tenmori
