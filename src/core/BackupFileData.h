#pragma once

#include <cstdint>

#include "core/RecordText.h"

namespace tenmori {

class FileData;

// One local or stored file or folder of a backup or restore run, with its
// per-entry result.
class BackupFileData {
public:
    void setFileId(const char* text) { fileId_.set(text); }
    const char* getFileId() const { return fileId_.get(); }
    // Backup: the local full path; restore list: the server path.
    void setFilePath(const char* text) { filePath_.set(text); }
    const char* getFilePath() const { return filePath_.get(); }
    void setFilePathWithNickname(const char* text) { filePathWithNickname_.set(text); }
    const char* getFilePathWithNickname() const { return filePathWithNickname_.get(); }
    void setFileName(const char* text) { fileName_.set(text); }
    const char* getFileName() const { return fileName_.get(); }
    void setFileSize(int64_t size) { fileSize_ = size; }
    int64_t getFileSize() const { return fileSize_; }
    void setFolderFlg(bool flag) { folderFlg_ = flag; }
    bool getFolderFlg() const { return folderFlg_; }
    void setAtime(int64_t seconds) { atime_ = seconds; }
    int64_t getAtime() const { return atime_; }
    void setMtime(int64_t seconds) { mtime_ = seconds; }
    int64_t getMtime() const { return mtime_; }
    void setHiddenFlg(bool flag) { hiddenFlg_ = flag; }
    bool getHiddenFlg() const { return hiddenFlg_; }
    void setFileRelativePath(const char* text) { fileRelativePath_.set(text); }
    const char* getFileRelativePath() const { return fileRelativePath_.get(); }
    void setBackupRelativePath(const char* text) { backupRelativePath_.set(text); }
    const char* getBackupRelativePath() const { return backupRelativePath_.get(); }
    void setTargetFlg(bool flag) { targetFlg_ = flag; }
    bool getTargetFlg() const { return targetFlg_; }
    // '1' done, '2' not done, '3' not a target, '4' no difference, '5' not run.
    void setStatus(char value) { status_ = value; }
    char getStatus() const { return status_; }
    // A reason character of the histories; also sets the error flag, which is
    // true exactly when the reason is not 0.
    void setErrorReason(char value) {
        errorReason_ = value;
        error_ = value != 0;
    }
    char getErrorReason() const { return errorReason_; }
    bool isError() const { return error_; }
    void setNoAuthority(bool flag) { noAuthority_ = flag; }
    bool isNoAuthority() const { return noAuthority_; }
    // Where this entry's status bytes lie in the run's detail file; -1 for none.
    void setDetailFilePos(int64_t position) { detailFilePos_ = position; }
    int64_t getDetailFilePos() const { return detailFilePos_; }

    // Fills the entry from a scanned local file or folder. `prefix` is the
    // parent folder of the backed-up folder: when it is not empty and the
    // path begins with it and a '/', both relative paths are the path behind
    // them, else the whole path. Target flag, status and reason are cleared;
    // the detail file position stays. Nothing happens for a null `file`.
    void setFromFileData(const FileData* file, const char* prefix);

    // The text of the status ("完了", "未完了", "対象外", "差分なし", "未実行"),
    // "" for any other status.
    const char* getStatusText() const;

    // Copies every field; the error flag follows the copied reason. 9005 for
    // null.
    int copy(const BackupFileData* source);
    // Back to the state of a new entry (detail file position -1).
    void clear() { *this = BackupFileData(); }

private:
    Text fileId_;
    Text filePath_;
    Text filePathWithNickname_;
    Text fileName_;
    int64_t fileSize_ = 0;
    bool folderFlg_ = false;
    int64_t atime_ = 0;
    int64_t mtime_ = 0;
    bool hiddenFlg_ = false;
    Text fileRelativePath_;
    Text backupRelativePath_;
    bool targetFlg_ = false;
    char status_ = 0;
    char errorReason_ = 0;
    bool error_ = false;
    bool noAuthority_ = false;
    int64_t detailFilePos_ = -1;
};

}  // namespace tenmori
