#pragma once

#include <cerrno>
#include <memory>
#include <new>
#include <type_traits>
#include <vector>

#include "core/ErrorInfo.h"
#include "core/Log.h"
#include "core/Messages.h"
#include "core/ResultCodes.h"

namespace tenmori {

// Where an add operation of a list reports its failures: the operation's
// name, the name of its growing step (null: the operation's own name), the
// place in the source and whether the log line carries the "errno" pair.
struct ListAddSite {
    const char* sourcePath;
    const char* operation;
    const char* areaOperation;
    int line;
    bool withErrno;
};

// ListAddSite for the current source line.
#define TM_LIST_SITE(operation, areaOperation, withErrno) \
    ::tenmori::ListAddSite { __FILE__, operation, areaOperation, __LINE__, withErrno }

// Test hook: makes the next `count` item allocations of list adds on the
// calling thread fail as if memory had run out.
namespace list_faults {
inline thread_local int pendingFailures = 0;
inline void failNextAllocations(int count) { pendingFailures = count; }
inline void throwIfInjected() {
    if (pendingFailures > 0) {
        --pendingFailures;
        errno = ENOMEM;
        throw std::bad_alloc();
    }
}
}  // namespace list_faults

// Writes the error line of a failed add operation.
inline void logListFailure(int code, const char* sourcePath, const char* operation, int line, bool withErrno,
                           int errnoValue) {
    if (withErrno) {
        writeErrorLogWithInteger(sourcePath, operation, line, getErrorMessage(code), nullptr, "errno", errnoValue);
    } else {
        writeErrorLog(sourcePath, operation, line, getErrorMessage(code));
    }
}

// Storage shared by every list class: items owned by the list, added as deep
// copies through the item's own `copy`, kept in the order of adding.
// Lists derive from it and name their operations after their items
// (`addTagData`, `getTagData`, ...).
template <class Item>
class RecordList {
public:
    RecordList() = default;
    RecordList(const RecordList&) = delete;
    RecordList& operator=(const RecordList&) = delete;

    int getCount() const { return static_cast<int>(items_.size()); }

    // The item at `index`, owned by the list; null outside 0..count-1.
    Item* getItem(int64_t index) const {
        if (index < 0 || static_cast<uint64_t>(index) >= items_.size()) return nullptr;
        return items_[static_cast<size_t>(index)].get();
    }

    // Deep-copies `item` to the end (9005 for null, 9004 when memory runs out).
    int addItem(const Item* item) { return insertItem(item, false); }

    // Deep-copies `item` to the front when `front` is set, else to the end.
    // Nothing is logged; on failure the list is unchanged.
    int insertItem(const Item* item, bool front) {
        bool area = false;
        return insertCopy(item, front, &area);
    }

    // Positional add: '1' front, '2' end, anything else 9005.
    int addAt(const Item* item, char position) {
        if (position != '1' && position != '2') return kErrBadArgument;
        return insertItem(item, position == '1');
    }

    // The add operation with its failure report: a null item gives 9005
    // without a line; running out of memory gives 9004, recorded in `info`
    // when one is given, else written to the log. The list is unchanged on
    // failure.
    int addLogged(const Item* item, bool front, const ListAddSite& site, ErrorInfo* info = nullptr) {
        bool area = false;
        const int rc = insertCopy(item, front, &area);
        if (rc == kErrNoMemory) {
            const int savedErrno = errno;
            const char* name = area && site.areaOperation != nullptr ? site.areaOperation : site.operation;
            if (info != nullptr) {
                info->setError(rc, site.sourcePath, name, site.line, nullptr);
                if (site.withErrno) info->setErrno(savedErrno);
            } else {
                logListFailure(rc, site.sourcePath, name, site.line, site.withErrno, savedErrno);
            }
        }
        return rc;
    }

    // The positional add with its failure report: any position but '1'
    // (front) and '2' (end) gives 9005 without a line.
    int addAtLogged(const Item* item, char position, const ListAddSite& site) {
        if (position != '1' && position != '2') return kErrBadArgument;
        return addLogged(item, position == '1', site);
    }

    // Takes an item the caller built, without copying it.
    void adopt(std::unique_ptr<Item> item) { items_.push_back(std::move(item)); }

    // Removes the item at `index`; false outside 0..count-1.
    bool removeAt(int64_t index) {
        if (index < 0 || static_cast<uint64_t>(index) >= items_.size()) return false;
        items_.erase(items_.begin() + static_cast<std::ptrdiff_t>(index));
        return true;
    }

    void clearItems() {
        items_.clear();
        items_.shrink_to_fit();
    }
    void reserveItems(size_t n) { items_.reserve(n); }

    auto begin() const { return items_.begin(); }
    auto end() const { return items_.end(); }

protected:
    // Makes the copy, then the slot; *area tells that the slot failed.
    int insertCopy(const Item* item, bool front, bool* area) {
        if (item == nullptr) return kErrBadArgument;
        try {
            list_faults::throwIfInjected();
            auto copy = std::make_unique<Item>();
            if constexpr (std::is_same_v<decltype(copy->copy(item)), int>) {
                const int rc = copy->copy(item);
                if (rc != kOk) return rc;
            } else {
                copy->copy(item);
            }
            *area = true;
            if (front) {
                items_.insert(items_.begin(), std::move(copy));
            } else {
                items_.push_back(std::move(copy));
            }
        } catch (const std::bad_alloc&) {
            return kErrNoMemory;
        }
        return kOk;
    }

    std::vector<std::unique_ptr<Item>> items_;
};

}  // namespace tenmori
