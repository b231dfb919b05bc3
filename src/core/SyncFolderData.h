/*
 * Holds one changed folder as a mix of texts and single-character codes, with plain setters and
 * getters that check nothing. A record starts with its codes at 0, and clear() returns to that
 * state by assigning a newly built record, so a new member with an initialiser is reset without
 * further work. copy() names its members one by one and has to be extended by hand.
 */
#pragma once

#include "core/RecordText.h"

namespace tenmori {

// One sync folder whose content changed, as the update request reports it.
class SyncFolderData {
public:
    void setFileId(const char* text) { fileId_.set(text); }
    // SyncFolderNoticeList adds this id to its set of updated folders when it saves; a null
    // pointer is refused there, which leaves the folder out of the file.
    const char* getFileId() const { return fileId_.get(); }
    void setFilePath(const char* text) { filePath_.set(text); }
    const char* getFilePath() const { return filePath_.get(); }
    void setFileIdPath(const char* text) { fileIdPath_.set(text); }
    const char* getFileIdPath() const { return fileIdPath_.get(); }
    void setFileType(char value) { fileType_ = value; }
    char getFileType() const { return fileType_; }
    void setParentFileType(char value) { parentFileType_ = value; }
    char getParentFileType() const { return parentFileType_; }
    void setStorageSubFolder(char value) { storageSubFolder_ = value; }
    char getStorageSubFolder() const { return storageSubFolder_; }
    void setStorageFolder(char value) { storageFolder_ = value; }
    char getStorageFolder() const { return storageFolder_; }
    void setFolderName(const char* text) { folderName_.set(text); }
    const char* getFolderName() const { return folderName_.get(); }
    void setCreateDate(const char* text) { createDate_.set(text); }
    const char* getCreateDate() const { return createDate_.get(); }
    void setUpdateDate(const char* text) { updateDate_.set(text); }
    const char* getUpdateDate() const { return updateDate_.get(); }
    void setThumbUrl(const char* text) { thumbUrl_.set(text); }
    const char* getThumbUrl() const { return thumbUrl_.get(); }
    void setSyncConfiguration(char value) { syncConfiguration_ = value; }
    char getSyncConfiguration() const { return syncConfiguration_; }

    // Copies every field; nothing happens for null.
    void copy(const SyncFolderData* source);
    // Back to the state of a new record.
    void clear() { *this = SyncFolderData(); }

private:
    Text fileId_;
    Text filePath_;
    Text fileIdPath_;
    // The codes are plain chars, so without these initialisers a record declared as a local
    // variable would start with indeterminate values.
    char fileType_ = 0;
    char parentFileType_ = 0;
    char storageSubFolder_ = 0;
    char storageFolder_ = 0;
    Text folderName_;
    Text createDate_;
    Text updateDate_;
    Text thumbUrl_;
    char syncConfiguration_ = 0;
};

}  // namespace tenmori
