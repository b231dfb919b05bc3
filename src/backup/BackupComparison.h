#pragma once

// The comparison list of a backup run: for each entry of the run list (at the
// same index) what earlier runs recorded for its path, and the run list's
// paths indexed for lookups. It keeps no texts of its own: a path is looked
// up in the run list, which outlives it.

#include <atomic>
#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

namespace tenmori {

class BackupFileList;

class BackupComparisonList {
public:
    // What the comparison knows of one entry.
    struct Record {
        int64_t size = 0;
        uint32_t mtime = 0;  // the low 32 bits, as the run lists keep a time
        char status = 0;
        bool folder = false;
        bool statusTaken = false;  // a status came from an earlier record
        bool resolved = false;     // from a record that was done or unchanged
        int32_t seenInRun = -1;    // the earlier run that last gave a record
    };

    // Starts from the run list's own values: every entry unresolved. 9004
    // when memory runs out.
    int init(const BackupFileList* runList);

    int64_t getCount() const { return count_; }
    Record& at(int64_t index) { return records_[static_cast<size_t>(index)]; }
    const Record& at(int64_t index) const { return records_[static_cast<size_t>(index)]; }
    // The index of the first entry with that full path at `from` or after
    // it, -1 for none. The entry at `from` is tried before the index.
    int64_t find(std::string_view path, int64_t from = 0) const;
    // Marks the entry matched by a decision: true the first time only. Any
    // thread.
    bool takeMatch(int64_t index);

private:
    static uint64_t hashOf(std::string_view path);

    const BackupFileList* runList_ = nullptr;
    int64_t count_ = 0;
    std::unique_ptr<Record[]> records_;
    std::unique_ptr<std::atomic<bool>[]> matched_;
    // Open addressing: the upper 32 bits of a slot are the path's hash, the
    // lower ones the entry's index + 1 (0: an empty slot).
    std::vector<uint64_t> slots_;
};

}  // namespace tenmori
