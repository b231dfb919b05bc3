#pragma once

#include <cstdint>
#include <string>

#include "core/BackupFileData.h"
#include "core/RecordList.h"
#include "core/TextHelpers.h"

namespace tenmori {

// The entries of a backup or restore run with the run's counters and sizes.
class BackupFileList : public RecordList<BackupFileData> {
public:
    // The total size text holds at most this many bytes.
    static constexpr size_t kTotalSizeTextBytes = 10;

    int64_t getCount() const { return static_cast<int64_t>(items_.size()); }

    // Appends a copy: 0, 9005 for null, 9004 (logged) when memory runs out;
    // the earlier entries stay.
    int addBackupFileData(const BackupFileData* entry);
    // The entry at `index`; null outside 0..count-1.
    BackupFileData* getBackupFileData(int64_t index) const;

    void setFolderCount(int64_t value) { folderCount_ = value; }
    void addFolderCount(int64_t value) { folderCount_ += value; }
    int64_t getFolderCount() const { return folderCount_; }
    void setFileCount(int64_t value) { fileCount_ = value; }
    void addFileCount(int64_t value) { fileCount_ += value; }
    int64_t getFileCount() const { return fileCount_; }
    void setTotalSize(int64_t value) { totalSize_ = value; }
    void addTotalSize(int64_t value) { totalSize_ += value; }
    int64_t getTotalSize() const { return totalSize_; }
    // Keeps at most 10 bytes, never splitting a UTF-8 character; null empties.
    void setTotalSizeText(const char* text);
    const char* getTotalSizeText() const { return totalSizeText_.c_str(); }
    void setTargetSize(int64_t value) { targetSize_ = value; }
    void addTargetSize(int64_t value) { targetSize_ = addSaturating(targetSize_, value); }
    int64_t getTargetSize() const { return targetSize_; }
    void setBackupFileCount(int64_t value) { backupFileCount_ = value; }
    int64_t getBackupFileCount() const { return backupFileCount_; }

    // Appends copies of the other list's entries (unless `countersOnly`) and
    // then takes its counters, sizes and size text. 0, 9005 for null, or the
    // first failing append (the counters are then not taken).
    int copy(const BackupFileList* source, bool countersOnly = false);
    // No entries, every counter and size 0, an empty size text.
    void clear();

private:
    int64_t folderCount_ = 0;
    int64_t fileCount_ = 0;
    int64_t totalSize_ = 0;
    std::string totalSizeText_;
    int64_t targetSize_ = 0;
    int64_t backupFileCount_ = 0;
};

}  // namespace tenmori
