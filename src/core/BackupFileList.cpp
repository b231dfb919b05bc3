/*
 * Holds the entries of a run in order, placing those it creates, with their texts, in arena_,
 * while adopted ones stay on the heap. Adding first makes room in items_, then lets makeEntry
 * build the entry, and finally stores the pointer. Removal goes through dropEntry, which frees
 * each entry according to where it lies. BackupFileEntryPtr must therefore not delete its entry
 * itself.
 */
#include "core/BackupFileList.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <new>
#include <utility>

#include "core/Common.h"
#include "core/RecordList.h"
#include "core/ResultCodes.h"

namespace tenmori {

// Builds an entry from `texts`, or else from the packed buffer of `textsOf`, or without texts when
// both are null. The plain fields keep their defaults until the caller runs copyFields.
BackupFileData* BackupFileList::makeEntry(const BackupFileData::Texts* texts, const BackupFileData* textsOf) {
    // An injected failure counts as the entry's memory running out.
    list_faults::throwIfInjected();
    std::array<uint32_t, BackupFileData::kTextFields> at{};
    size_t bytes = 0;
    if (texts != nullptr) {
        bytes = BackupFileData::layOut(*texts, &at);
        if (bytes > UINT32_MAX) throw std::bad_alloc();
    } else if (textsOf != nullptr) {
        bytes = textsOf->texts_ != nullptr ? textsOf->textBytes_ : 0;
        at = textsOf->at_;
    }
    void* slot = arena_.allocate(sizeof(BackupFileData));
    char* buffer = nullptr;
    if (bytes > 0) {
        try {
            buffer = static_cast<char*>(arena_.allocate(bytes));
        } catch (const std::bad_alloc&) {
            // The slot holds no object yet, so it goes back as raw memory without a destructor
            // call.
            arena_.deallocate(slot, sizeof(BackupFileData));
            throw;
        }
        if (texts != nullptr) {
            BackupFileData::pack(*texts, at, buffer);
        } else {
            std::memcpy(buffer, textsOf->texts_, bytes);
        }
    }
    auto* entry = new (slot) BackupFileData();
    entry->inListMemory_ = true;
    // Equal pointers make ownsTexts() false, which keeps the destructor from calling delete[] on
    // the arena's bytes.
    entry->texts_ = entry->listTexts_ = buffer;
    entry->textBytes_ = entry->listTextBytes_ = static_cast<uint32_t>(bytes);
    entry->at_ = at;
    return entry;
}

void BackupFileList::dropEntry(BackupFileData* entry) noexcept {
    if (!entry->inListMemory_) {
        delete entry;
        return;
    }
    // Read before the destructor ends the entry. The destructor frees a heap buffer that a setter
    // may have made since, but not this one.
    char* listTexts = entry->listTexts_;
    const size_t listTextBytes = entry->listTextBytes_;
    entry->~BackupFileData();
    arena_.deallocate(listTexts, listTextBytes);
    arena_.deallocate(entry, sizeof(BackupFileData));
}

// Grows to 16 places, then doubles: 16, 32, 64. Called before an entry is made, so that the
// following emplace_back needs no allocation and cannot fail with the entry unowned.
void BackupFileList::roomForOne() {
    if (items_.size() < items_.capacity()) return;
    items_.reserve(std::max<size_t>(16, items_.size() * 2));
}

void BackupFileList::appendEntry(const BackupFileData& fields, const BackupFileData::Texts& texts) {
    roomForOne();
    BackupFileData* entry = makeEntry(&texts, nullptr);
    entry->copyFields(fields);
    items_.emplace_back(entry);
}

int BackupFileList::addBackupFileData(const BackupFileData* entry) {
    if (entry == nullptr) return kErrBadArgument;
    try {
        roomForOne();
        BackupFileData* copy = makeEntry(nullptr, entry);
        copy->copyFields(*entry);
        items_.emplace_back(copy);
    } catch (const std::bad_alloc&) {
        logListFailure(kErrNoMemory, __FILE__, "addBackupFileData", __LINE__, false, errno);
        return kErrNoMemory;
    }
    return kOk;
}

void BackupFileList::adopt(std::unique_ptr<BackupFileData> entry) {
    if (!entry) return;
    roomForOne();
    // Ownership is given up only after roomForOne succeeded; if that throws, `entry` still deletes
    // the object.
    items_.emplace_back(entry.release());
}

bool BackupFileList::removeAt(int64_t index) {
    if (index < 0 || static_cast<uint64_t>(index) >= items_.size()) return false;
    const auto at = items_.begin() + static_cast<std::ptrdiff_t>(index);
    BackupFileData* entry = at->get();
    items_.erase(at);
    dropEntry(entry);
    // The last entry gone: the blocks go back as with clear().
    if (items_.empty()) clearItems();
    return true;
}

// `n` is the wanted total, not the number to add: with 10 entries held and n = 30, the arena is
// told to expect 20 more.
void BackupFileList::reserveItems(size_t n) {
    if (n <= items_.size()) return;
    items_.reserve(n);
    // An entry and its texts take about twice the entry itself.
    arena_.expect((n - items_.size()) * 2 * sizeof(BackupFileData));
}

void BackupFileList::clearItems() noexcept {
    // Must come before the arena's release, because the destructors run on memory inside it and
    // free heap texts.
    for (const BackupFileEntryPtr& entry : items_) dropEntry(entry.get());
    items_.clear();
    items_.shrink_to_fit();
    arena_.release();
}

void BackupFileList::setTotalSizeText(const char* text) {
    if (text == nullptr) {
        totalSizeText_.clear();
        return;
    }
    totalSizeText_.assign(cutUtf8(text, kTotalSizeTextBytes));
}

int BackupFileList::copy(const BackupFileList* source, bool countersOnly) {
    if (source == nullptr) return kErrBadArgument;
    // Appending to the list being walked would invalidate the loop's iterators.
    if (source == this) return kOk;
    if (!countersOnly) {
        try {
            reserveItems(items_.size() + source->items_.size());
        } catch (const std::bad_alloc&) {
            // Grown entry by entry below, each failure reported there.
        }
        for (const BackupFileEntryPtr& entry : source->items_) {
            int result = addBackupFileData(entry.get());
            // Entries appended so far stay, while the counters and totals keep their old values.
            if (result != kOk) return result;
        }
    }
    copyCounters(*source);
    totalSizeText_ = source->totalSizeText_;
    targetSize_ = source->targetSize_;
    backupFileCount_ = source->backupFileCount_;
    return kOk;
}

void BackupFileList::clear() {
    clearItems();
    clearCounters();
    totalSizeText_.clear();
    targetSize_ = 0;
    backupFileCount_ = 0;
}

}  // namespace tenmori
