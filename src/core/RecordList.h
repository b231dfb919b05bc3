#pragma once

#include <memory>
#include <new>
#include <vector>

#include "core/ResultCodes.h"

namespace tenmori {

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
    Item* getItem(int index) const {
        if (index < 0 || index >= getCount()) return nullptr;
        return items_[static_cast<size_t>(index)].get();
    }

    // Deep-copies `item` to the end (9005 for null, 9004 when memory runs out).
    int addItem(const Item* item) { return insertItem(item, false); }

    // Deep-copies `item` to the front when `front` is set, else to the end.
    int insertItem(const Item* item, bool front) {
        if (item == nullptr) return kErrBadArgument;
        try {
            auto copy = std::make_unique<Item>();
            copy->copy(item);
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

    // Positional add: '1' front, '2' end, anything else 9005.
    int addAt(const Item* item, char position) {
        if (position != '1' && position != '2') return kErrBadArgument;
        return insertItem(item, position == '1');
    }

    // Takes an item the caller built, without copying it.
    void adopt(std::unique_ptr<Item> item) { items_.push_back(std::move(item)); }

    // Removes the item at `index`; false outside 0..count-1.
    bool removeAt(int index) {
        if (index < 0 || index >= getCount()) return false;
        items_.erase(items_.begin() + index);
        return true;
    }

    void clearItems() { items_.clear(); }
    void reserveItems(size_t n) { items_.reserve(n); }

    auto begin() const { return items_.begin(); }
    auto end() const { return items_.end(); }

protected:
    std::vector<std::unique_ptr<Item>> items_;
};

}  // namespace tenmori
