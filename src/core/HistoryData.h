#pragma once

#include <cstdint>
#include <ctime>
#include <string>
#include <vector>

#include "core/RecordText.h"

namespace tenmori {

// One backup, restore or delete run as the history screens show it and the
// history files hold it.
class HistoryData {
public:
    // The most ids the two id arrays hold; an add beyond gives 9005.
    static constexpr int kMaxParentFolderIds = 255;
    static constexpr int kMaxDeleteFileIds = 1000;

    void setAutobackupId(const char* text) { autobackupId_.set(text); }
    const char* getAutobackupId() const { return autobackupId_.get(); }
    void setClientAutobackupId(const char* text) { clientAutobackupId_.set(text); }
    const char* getClientAutobackupId() const { return clientAutobackupId_.get(); }
    void setClientRestoreId(const char* text) { clientRestoreId_.set(text); }
    const char* getClientRestoreId() const { return clientRestoreId_.get(); }
    void setClientDeleteId(const char* text) { clientDeleteId_.set(text); }
    const char* getClientDeleteId() const { return clientDeleteId_.get(); }
    // Start and end as 14 digits YYYYMMDDhhmmss, local time.
    void setStartAt(const char* text) { startAt_.set(text); }
    const char* getStartAt() const { return startAt_.get(); }
    void setEndAt(const char* text) { endAt_.set(text); }
    const char* getEndAt() const { return endAt_.get(); }
    void setFromFolder(const char* text) { fromFolder_.set(text); }
    const char* getFromFolder() const { return fromFolder_.get(); }
    void setFromFileId(const char* text) { fromFileId_.set(text); }
    const char* getFromFileId() const { return fromFileId_.get(); }
    void setFolderFlg(char value) { folderFlg_ = value; }
    char getFolderFlg() const { return folderFlg_; }
    void setToFolder(const char* text) { toFolder_.set(text); }
    const char* getToFolder() const { return toFolder_.get(); }
    void setToFolderId(const char* text) { toFolderId_.set(text); }
    const char* getToFolderId() const { return toFolderId_.get(); }
    void setFlag(char value) { flag_ = value; }
    char getFlag() const { return flag_; }

    // Appends a copy of the id: 0, 9005 for null or a full array, 9004
    // (logged with "errno") when memory runs out; the count then stays.
    int addParentFolderId(const char* id);
    int getParentFolderIdCount() const { return static_cast<int>(parentFolderIds_.size()); }
    // The id at `index`; null outside 0..count-1.
    const char* getParentFolderId(int index) const;
    int addDeleteFileId(const char* id);
    int getDeleteFileIdCount() const { return static_cast<int>(deleteFileIds_.size()); }
    const char* getDeleteFileId(int index) const;

    void setFileCount(int64_t count) { fileCount_ = count; }
    int64_t getFileCount() const { return fileCount_; }
    // Stores the size and, when it can be made, its display text.
    void setFileSize(int64_t size);
    int64_t getFileSize() const { return fileSize_; }
    void setFileSizeText(const char* text) { fileSizeText_.set(text); }
    const char* getFileSizeText() const { return fileSizeText_.get(); }
    // '0' running, '1' completed, '2' not completed, '3' not run, '4' waiting.
    void setStatus(char value) { status_ = value; }
    char getStatus() const { return status_; }
    // Why a run did not complete: '1'..'7', '9'; 0 for none.
    void setErrorStatus(char value) { errorStatus_ = value; }
    char getErrorStatus() const { return errorStatus_; }
    // '1' scheduled, '2' started by the user.
    void setExecutionType(char value) { executionType_ = value; }
    char getExecutionType() const { return executionType_; }
    void setTargetDate(const char* text) { targetDate_.set(text); }
    const char* getTargetDate() const { return targetDate_.get(); }
    void setDownloadNotExistFile(bool flag) { downloadNotExistFile_ = flag; }
    bool getDownloadNotExistFile() const { return downloadNotExistFile_; }

    // Copies every field of `source`; its ids are appended to the ones held.
    // 9005 for null; 0 otherwise (ids beyond an array's limit are left out).
    int copy(const HistoryData* source);

    // Writes the state word and, when there is one, the reason word in
    // parentheses ("未完了(通信エラー)"). A status without a state word
    // leaves the buffer untouched. 0, or 9005 for a null buffer.
    int getStatusText(std::string* buffer) const;
    // Writes the state word alone; the same rules.
    int getStatusName(std::string* buffer) const;

    // Writes the MD5 (32 lower-case hex digits) of
    // "ClientRestoreId|<start>|<source key>|<destination>". 0, or 9005.
    int makeClientRestoreId(std::string* buffer) const;
    // The same of "ClientDeleteId|<start>".
    int makeClientDeleteId(std::string* buffer) const;

    // The start as seconds since the epoch (local time, the system deciding on
    // daylight saving time); 0 for an empty start.
    std::time_t getStartAtTime() const;

private:
    static int addId(std::vector<std::string>* ids, const char* id, int limit, const char* operation, int line);

    Text autobackupId_;
    Text clientAutobackupId_;
    Text clientRestoreId_;
    Text clientDeleteId_;
    Text startAt_;
    Text endAt_;
    Text fromFolder_;
    Text fromFileId_;
    char folderFlg_ = 0;
    Text toFolder_;
    Text toFolderId_;
    char flag_ = 0;
    std::vector<std::string> parentFolderIds_;
    std::vector<std::string> deleteFileIds_;
    int64_t fileCount_ = 0;
    int64_t fileSize_ = 0;
    Text fileSizeText_;
    char status_ = 0;
    char errorStatus_ = 0;
    char executionType_ = 0;
    Text targetDate_;
    bool downloadNotExistFile_ = false;
};

}  // namespace tenmori
