#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/BackupFileData.h"
#include "core/LargeBlocks.h"
#include "core/ListCounters.h"
#include "core/RecordArena.h"
#include "core/TextHelpers.h"

namespace tenmori {

// A place of a run list's table, as its iteration hands it over: the entry
// there, owned by the list, through get(), -> and * as an owning pointer.
class BackupFileEntryPtr {
public:
    explicit BackupFileEntryPtr(BackupFileData* entry) : entry_(entry) {}
    BackupFileData* get() const { return entry_; }
    BackupFileData* operator->() const { return entry_; }
    BackupFileData& operator*() const { return *entry_; }

private:
    BackupFileData* entry_;
};

// The entries of a backup or restore run with the run's counters and sizes.
//
// The list owns deep copies of what is added. The entries it makes (adds,
// copies, the entries a stored list is read into) and their texts lie in
// memory of the list's own (RecordArena): large blocks advised for huge
// pages once the list is long. An entry that leaves the list gives its
// memory back for the next entry; a list that is emptied gives all of it
// back. Entries keep their places in memory while they are in the list.
class BackupFileList : public ListCounters {
public:
    // The total size text holds at most this many bytes.
    static constexpr size_t kTotalSizeTextBytes = 10;

    BackupFileList() = default;
    BackupFileList(const BackupFileList&) = delete;
    BackupFileList& operator=(const BackupFileList&) = delete;
    ~BackupFileList() { clearItems(); }

    int64_t getCount() const { return static_cast<int64_t>(items_.size()); }

    // Appends a copy: 0, 9005 for null, 9004 (logged) when memory runs out;
    // the earlier entries stay.
    int addBackupFileData(const BackupFileData* entry);
    // The entry at `index`; null outside 0..count-1.
    BackupFileData* getBackupFileData(int64_t index) const {
        if (index < 0 || static_cast<uint64_t>(index) >= items_.size()) return nullptr;
        return items_[static_cast<size_t>(index)].get();
    }

    // Appends an entry with the given texts and every other field of
    // `fields` (whose own texts are not looked at), for a reader of a stored
    // list. Throws std::bad_alloc when memory runs out; the list then is as
    // it was.
    void appendEntry(const BackupFileData& fields, const BackupFileData::Texts& texts);
    // Takes an entry the caller built, without copying it.
    void adopt(std::unique_ptr<BackupFileData> entry);
    // Removes the entry at `index`; false outside 0..count-1.
    bool removeAt(int64_t index);
    // Room for `n` entries in all, without a new table for each add; the
    // entries' memory is made ready for that many as well.
    void reserveItems(size_t n);
    // No entries; their memory goes back to the system.
    void clearItems() noexcept;

    auto begin() const { return items_.begin(); }
    auto end() const { return items_.end(); }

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

    // The memory the list holds for its entries and their texts, and the
    // part of it in use (the entries it adopted not counted).
    size_t entryMemoryBytes() const { return arena_.heldBytes(); }
    size_t entryMemoryUsedBytes() const { return arena_.usedBytes(); }

private:
    // A new entry in the list's memory with a copy of `texts` (or, when
    // null, of the texts of `textsOf`), not yet in the table; its other
    // fields are a new entry's. Throws std::bad_alloc.
    BackupFileData* makeEntry(const BackupFileData::Texts* texts, const BackupFileData* textsOf);
    // Gives an entry that is no longer in the table back.
    void dropEntry(BackupFileData* entry) noexcept;
    // Room in the table for one more entry; throws std::bad_alloc.
    void roomForOne();

    RecordArena arena_;
    std::vector<BackupFileEntryPtr, LargeBufferAllocator<BackupFileEntryPtr>> items_;
    std::string totalSizeText_;
    int64_t targetSize_ = 0;
    int64_t backupFileCount_ = 0;
};

}  // namespace tenmori
