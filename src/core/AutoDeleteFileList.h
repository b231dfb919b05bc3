#pragma once

#include <cstdint>

#include "core/AutoDeleteFileListData.h"
#include "core/AutoDeleteFolderListData.h"
#include "core/RecordFields.h"

namespace tenmori {

// The answer of the auto-delete detail request: the account's limits, the
// setting status, the mail-notice switch and the chosen folders and files.
// The folder and file counts the service announced are kept as texts apart
// from the records actually held.
class AutoDeleteFileList {
public:
    TM_TEXT_FIELD(texts_, AutoDeleteYearsLimit)
    TM_TEXT_FIELD(texts_, AutoDeleteDaysLimit)
    TM_TEXT_FIELD(texts_, AutoDeleteSettingStatus)
    // "1" when the mail notice is on.
    TM_TEXT_FIELD(texts_, Notification)

    // The announced counts as text, and as numbers (0 when unset or not
    // numeric): they may differ from the numbers of records held.
    void setFolderCount(const char* text) { folderCountText_.set(text); }
    int64_t getFolderCount() const { return textToInt64(folderCountText_.get()); }
    void setFileCount(const char* text) { fileCountText_.set(text); }
    int64_t getFileCount() const { return textToInt64(fileCountText_.get()); }

    // Append a copy: 0, 9005 for null, 9004 when memory runs out.
    int createFolderListData(const AutoDeleteFolderListData* folder);
    int createFileListData(const AutoDeleteFileListData* file);
    // The record at `index`; null outside the records held.
    AutoDeleteFolderListData* getFolderListData(int64_t index) const { return folders_.getItem(index); }
    AutoDeleteFileListData* getFileListData(int64_t index) const { return files_.getItem(index); }

    // Copies the four setting texts, appends a copy of every folder and file
    // of `source` and copies both count texts; a null source is ignored.
    // 0 or 9004.
    int copy(const AutoDeleteFileList* source);
    // Removes every file record; folders and count texts stay.
    void clearFileList() { files_.clearItems(); }

private:
    enum class Field { AutoDeleteYearsLimit, AutoDeleteDaysLimit, AutoDeleteSettingStatus, Notification, Count };
    TextFields<Field> texts_;
    Text folderCountText_;
    RecordList<AutoDeleteFolderListData> folders_;
    Text fileCountText_;
    RecordList<AutoDeleteFileListData> files_;
};

}  // namespace tenmori
