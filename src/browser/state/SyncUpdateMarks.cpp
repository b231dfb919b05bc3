/*
 * Holds one account's unseen update ids in memory so that listing a page needs no file read per
 * item. load must come first, because it also stores the account id with which markSeen reopens
 * the notice list.
 */
#include "browser/state/SyncUpdateMarks.h"

#include "browser/state/BrowserConstants.h"
#include "core/ResultCodes.h"
#include "core/SyncFolderNoticeList.h"
#include "ui/IdPath.h"

namespace tenmori::browser {

int SyncUpdateMarks::load(const char* accountId) {
    ids_.clear();
    accountId_ = accountId == nullptr ? "" : accountId;
    // Set before the read, so isLoaded is true even after a failed load.
    loaded_ = true;
    SyncFolderNoticeList list(accountId_.c_str());
    const int rc = list.loadSyncFolderUpdateNotice();
    if (rc != kOk) return rc;
    for (const std::string& id : list.getSyncFolderUpdateNoticeIds()) ids_.insert(id);
    return kOk;
}

void SyncUpdateMarks::markSeen(const std::string& fileId) {
    if (ids_.erase(fileId) == 0) return;
    SyncFolderNoticeList list(accountId_.c_str());
    list.removeSyncFolderUpdateNoticeId(fileId.c_str());
}

bool SyncUpdateMarks::markForItem(const char* filePath, const char* fileIdPath, const char* fileId) {
    if (filePath == nullptr || rootFolderName(filePath) != kSyncFolderTitle) return false;
    // The item's own id is tested first, so a listed sync folder keeps its mark, and listing
    // something inside it clears the mark.
    if (fileId != nullptr && isUnseen(fileId)) return true;
    std::string syncFolderId;
    if (fileIdPath != nullptr && pathComponent(fileIdPath, 3, &syncFolderId) && isUnseen(syncFolderId)) {
        markSeen(syncFolderId);
    }
    return false;
}

}  // namespace tenmori::browser
