#pragma once

#include <string>

#include "core/RecordText.h"

namespace tenmori {

// One local folder registered for automatic backup.
class BackupFolderData {
public:
    // Stores the path and derives the display name from it (its last
    // component); an empty path empties the name.
    void setFolderPath(const char* text);
    const char* getFolderPath() const { return folderPath_.get(); }
    const char* getFolderName() const { return folderName_.get(); }
    // When the folder was registered, 14 digits YYYYMMDDhhmmss.
    void setAddDate(const char* text) { addDate_.set(text); }
    const char* getAddDate() const { return addDate_.get(); }
    void setClientAutobackupId(const char* text) { clientAutobackupId_.set(text); }
    const char* getClientAutobackupId() const { return clientAutobackupId_.get(); }
    void setFlag(bool flag) { flag_ = flag; }
    bool getFlag() const { return flag_; }

    // Copies the path (deriving the name anew), the add date, the id and the
    // flag. 9005 for null.
    int copy(const BackupFolderData* source);

    // Writes a new client autobackup id: the MD5 (32 lower-case hex digits) of
    // "ClientAutobackupId|<path>|<add date>|<current time in seconds>". 0, or
    // 9005 for a null buffer.
    int makeClientAutobackupId(std::string* buffer) const;

private:
    Text folderPath_;
    Text folderName_;
    Text addDate_;
    Text clientAutobackupId_;
    bool flag_ = false;
};

}  // namespace tenmori
