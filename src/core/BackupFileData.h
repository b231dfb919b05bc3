#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace tenmori {

class FileData;

// One local or stored file or folder of a backup or restore run, with its
// per-entry result.
class BackupFileData {
public:
    void setFileId(const char* text) { setText(kFileId, text); }
    const char* getFileId() const { return text(kFileId); }
    // Backup: the local full path; restore list: the server path.
    void setFilePath(const char* text) { setText(kFilePath, text); }
    const char* getFilePath() const { return text(kFilePath); }
    void setFilePathWithNickname(const char* text) { setText(kFilePathWithNickname, text); }
    const char* getFilePathWithNickname() const { return text(kFilePathWithNickname); }
    void setFileName(const char* text) { setText(kFileName, text); }
    const char* getFileName() const { return text(kFileName); }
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
    void setFileRelativePath(const char* text) { setText(kFileRelativePath, text); }
    const char* getFileRelativePath() const { return text(kFileRelativePath); }
    void setBackupRelativePath(const char* text) { setText(kBackupRelativePath, text); }
    const char* getBackupRelativePath() const { return text(kBackupRelativePath); }
    void setTargetFlg(bool flag) { targetFlg_ = flag; }
    bool getTargetFlg() const { return targetFlg_; }
    // '1' done, '2' not done, '3' not a target, '4' no difference, '5' not run.
    void setStatus(char value) { status_ = value; }
    char getStatus() const { return status_; }
    // A reason character of the histories; also sets the error flag, which is
    // true exactly when the reason is not 0.
    void setErrorReason(char value) { errorReason_ = value; }
    char getErrorReason() const { return errorReason_; }
    bool isError() const { return errorReason_ != 0; }
    void setNoAuthority(bool flag) { noAuthority_ = flag; }
    bool isNoAuthority() const { return noAuthority_; }
    // Where this entry's status bytes lie in the run's detail file; -1 for none.
    void setDetailFilePos(int64_t position) { detailFilePos_ = position; }
    int64_t getDetailFilePos() const { return detailFilePos_; }
    // The reason a backup scan gives an entry it already knows it will not
    // send (0: none): '4' a link leading outside the source, '3' a name that
    // another entry of its folder holds in another Unicode normal form. Kept
    // in memory only.
    void setSkipReason(char reason) { skipReason_ = reason; }
    char getSkipReason() const { return skipReason_; }

    // The texts of a scanned local entry at once: the full path, the name and
    // the two relative paths being its last bytes (`nameOffset`,
    // `relativeOffset`), the id and the nickname path empty. Nothing else
    // changes.
    void setScannedPath(std::string_view path, size_t nameOffset, size_t relativeOffset);
    // Where the relative paths begin in `path`: behind the parent folder
    // `prefix` of the backed-up folder and its separator when the path begins
    // with them (the parent's own trailing separators do not count), else 0.
    static size_t relativeOffsetOf(std::string_view path, const char* prefix);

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

    // Every text at once, indexed by TextField, packed into the entry's
    // buffer in one go (a reader of a stored list fills an entry with it).
    // Never throws: when memory runs out the texts stay as they were.
    enum TextField { kFileId, kFilePath, kFilePathWithNickname, kFileName, kFileRelativePath, kBackupRelativePath };
    static constexpr size_t kTextFields = 6;
    using Texts = std::array<std::string_view, kTextFields>;
    void setTexts(const Texts& values) noexcept;

    // A copy has texts of its own, also when the source's lie in a list's
    // memory; an assignment keeps where the entry itself lies.
    BackupFileData() = default;
    BackupFileData(const BackupFileData& other);
    BackupFileData(BackupFileData&& other);
    BackupFileData& operator=(const BackupFileData& other);
    BackupFileData& operator=(BackupFileData&& other);
    ~BackupFileData() { releaseOwnTexts(); }

private:
    friend class BackupFileList;

    const char* text(TextField field) const { return texts_ != nullptr ? texts_ + at_[field] : ""; }
    // Replaces one text (null counts as ""); the others stay. Never throws:
    // when memory runs out the texts stay as they were.
    void setText(TextField field, const char* value) noexcept;
    // Where each text goes in a packed buffer (*at) and the buffer's size;
    // 0 when every text is empty (no buffer needed).
    static size_t layOut(const Texts& values, std::array<uint32_t, kTextFields>* at);
    static void pack(const Texts& values, const std::array<uint32_t, kTextFields>& at, char* buffer);
    // Takes the texts of `other` into a buffer of its own; throws
    // std::bad_alloc and then keeps its texts.
    void copyTexts(const BackupFileData& other);
    // Takes every field but the texts and where the entry lies.
    void copyFields(const BackupFileData& other);
    bool ownsTexts() const { return texts_ != nullptr && texts_ != listTexts_; }
    void releaseOwnTexts() noexcept;

    // Every text in one buffer, each ended by a zero byte; a text that is the
    // end of the full path (the name, the relative paths of a local entry,
    // an empty text) shares the path's bytes. Null while every text is
    // empty. An entry of a run is a few dozen bytes more than its path.
    char* texts_ = nullptr;
    // The texts' buffer that the entry's list gave it from the list's memory
    // (null for an entry of its own): it stays the entry's until the list
    // lets the entry go, also once the texts have been set again into a
    // buffer of their own (setters never use the list's memory, so that two
    // threads may set two entries' texts as before).
    char* listTexts_ = nullptr;
    uint32_t textBytes_ = 0;
    uint32_t listTextBytes_ = 0;
    std::array<uint32_t, kTextFields> at_{};
    int64_t fileSize_ = 0;
    int64_t atime_ = 0;
    int64_t mtime_ = 0;
    int64_t detailFilePos_ = -1;
    bool folderFlg_ = false;
    bool hiddenFlg_ = false;
    bool targetFlg_ = false;
    char status_ = 0;
    char errorReason_ = 0;
    bool noAuthority_ = false;
    char skipReason_ = 0;
    // The entry itself lies in its list's memory.
    bool inListMemory_ = false;
};

}  // namespace tenmori
