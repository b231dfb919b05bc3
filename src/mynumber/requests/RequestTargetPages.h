#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <utility>

#include "mynumber/MyNumberTargets.h"

// The targets of a request being written or changed, in list order and cut
// into pages of 100: taken over from the employee list, merged with what the
// target selection hands back, and removed row by row. Widget-free; the
// request input and the request edit draw a page of it.
namespace tenmori {

class RequestTargetPages {
public:
    static constexpr int64_t kPageSize = 100;

    // The employee list's entries: sorted by "number"; a family member's row
    // stands for its employee (the request goes to the employee), so it is
    // kept, without its number, only when the page being filled holds no
    // entry of the same control number.
    void setFromEmployeeList(MyNumberTargetEntries entries);

    // The targets as loaded or handed over, in the order given.
    void assign(MyNumberTargetEntries entries) {
        entries_ = std::move(entries);
        set_ = true;
    }

    // What makes two targets the same one: the control number alone, or the
    // control type and the number (an employee and a sole proprietor may
    // share a number), as the target selection keys its ticks.
    enum class Key { ControlNumber, ControlTypeAndNumber };
    static std::string keyOf(const MyNumberTargetEntry& entry, Key key);

    // The target selection's ticked entries, sorted by "number": the first
    // ones become the list; later ones are appended unless an entry of the
    // same key is already in it. Returns how many were added.
    size_t merge(MyNumberTargetEntries returned, Key key = Key::ControlNumber);

    // Removes row `row` of page `page` (from 1); the later entries move up
    // across the page boundaries. Returns the page to show: `page`, one
    // less when that page is gone, 1 when nothing is left.
    int64_t removeAt(int64_t page, int row);

    // Whether targets ever arrived (the edit's loaded targets count).
    bool isSet() const { return set_; }
    bool empty() const { return entries_.empty(); }
    size_t size() const { return entries_.size(); }
    // The number of pages: 0 when empty.
    int64_t pageCount() const;
    // The entries of a page (from 1); empty outside the pages.
    std::span<const MyNumberTargetEntry> page(int64_t page) const;
    const MyNumberTargetEntries& all() const { return entries_; }

private:
    static void sortByNumber(MyNumberTargetEntries& entries);

    MyNumberTargetEntries entries_;
    bool set_ = false;
};

}  // namespace tenmori
