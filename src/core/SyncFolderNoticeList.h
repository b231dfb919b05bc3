#pragma once

#include <cstdint>
#include <string>
#include <unordered_set>
#include <vector>

#include "core/RecordList.h"
#include "core/SyncFolderData.h"

namespace tenmori {

// The sync folders an update fetch reported for one account, and the set of
// sync-folder ids whose update the user has not looked at yet, kept in
// "QVDSyncFolderUpdateNotice.dat" of the account's folder: one id per line,
// each ended by a line feed. The file is the state that separate list
// objects share, so every lookup reads it again.
class SyncFolderNoticeList {
public:
    static constexpr const char* kFileName = "QVDSyncFolderUpdateNotice.dat";
    // The longest id a line of the file holds; longer lines are skipped.
    static constexpr size_t kMaxIdBytes = 4096;

    // `userId`: the account id whose folder holds the file (at most 32 bytes
    // are kept).
    explicit SyncFolderNoticeList(const char* userId);
    SyncFolderNoticeList(const SyncFolderNoticeList&) = delete;
    SyncFolderNoticeList& operator=(const SyncFolderNoticeList&) = delete;

    const char* getUserId() const { return userId_.c_str(); }

    int64_t getSyncFolderCount() const { return folders_.getCount(); }
    // The folder at `index`; null outside 0..count-1.
    SyncFolderData* getSyncFolderData(int64_t index) const { return folders_.getItem(index); }
    // Appends a copy: 0, 9005 for null, 9004 (logged) when memory runs out.
    int addSyncFolderData(const SyncFolderData* folder);
    // Empties both the folders and the ids, then copies the other list's
    // folders. 9005 for null, or the first failing add.
    int copy(const SyncFolderNoticeList* source);

    // Adds a copy of the id unless it is held already. 0; 9005 for null;
    // 9004 (logged) when memory runs out.
    int addSyncFolderUpdateNoticeId(const char* id);
    // Reads the file again (its ids are added) and tells whether the id is
    // held; false for null.
    bool hasSyncFolderUpdateNoticeId(const char* id);
    // Removes the id, the others keeping their order, and saves the file.
    // 0, also when the id is not held (nothing is written then) and when the
    // save fails; 9005 for null.
    int removeSyncFolderUpdateNoticeId(const char* id);
    // The ids held now, in the order they were added (no reload).
    const std::vector<std::string>& getSyncFolderUpdateNoticeIds() const { return ids_; }

    // As NoticeList::getFilepath, with the file name above.
    int getFilepath(std::string* buffer, int location, bool create) const;

    // Adds the ids of the file (the working folder's when it is there, else
    // the data folder's). 0, also when there is no file; the path codes;
    // 1091 when it cannot be opened. Empty lines and lines over 4096 bytes are
    // skipped; a last line without a line feed counts.
    int loadSyncFolderUpdateNotice();
    // Adds the id of every folder of the list to the set, then writes the
    // whole set with the atomic safe save. 0, the path codes or the save's.
    int saveSyncFolderUpdateNotice();

private:
    std::string userId_;
    RecordList<SyncFolderData> folders_;
    std::vector<std::string> ids_;
    std::unordered_set<std::string> idIndex_;
};

}  // namespace tenmori
