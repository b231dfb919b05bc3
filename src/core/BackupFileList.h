#pragma once

#include <cstdint>
#include <string>

#include "core/BackupFileData.h"
#include "core/ListCounters.h"
#include "core/RecordList.h"
#include "core/TextHelpers.h"

namespace tenmori {

// The entries of a backup or restore run with the run's counters and sizes.
class BackupFileList : public RecordList<BackupFileData>, public ListCounters {
public:
    // The total size text holds at most this many bytes.
    static constexpr size_t kTotalSizeTextBytes = 10;

    int64_t getCount() const { return static_cast<int64_t>(items_.size()); }

    // Appends a copy: 0, 9005 for null, 9004 (logged) when memory runs out;
    // the earlier entries stay.
    int addBackupFileData(const BackupFileData* entry);
    // The entry at `index`; null outside 0..count-1.
    BackupFileData* getBackupFileData(int64_t index) const;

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
    std::string totalSizeText_;
    int64_t targetSize_ = 0;
    int64_t backupFileCount_ = 0;
};

}  // namespace tenmori
