/*
 * Keeps the targets in one flat list and computes pages as windows of kPageSize over it. Having
 * been filled is tracked apart from being empty: once the list was set, merge appends to it even
 * if every entry has been removed since.
 */
#include "mynumber/requests/RequestTargetPages.h"

#include <algorithm>
#include <string>
#include <unordered_set>

namespace tenmori {

void RequestTargetPages::sortByNumber(MyNumberTargetEntries& entries) {
    std::stable_sort(entries.begin(), entries.end(),
                     [](const MyNumberTargetEntry& a, const MyNumberTargetEntry& b) { return a.number < b.number; });
}

void RequestTargetPages::setFromEmployeeList(MyNumberTargetEntries entries) {
    // Sorting must come first, because family rows lose their number in the loop below.
    sortByNumber(entries);
    entries_.clear();
    entries_.reserve(entries.size());
    // The control numbers of the page being filled; a page closes at 100.
    std::unordered_set<std::string> onPage;
    for (MyNumberTargetEntry& entry : entries) {
        // Counts kept entries, so the numbers are forgotten at 100, 200 and so on; a family row
        // can then be kept although its employee stands on an earlier page.
        if (static_cast<int64_t>(entries_.size()) % kPageSize == 0) onPage.clear();
        if (!entry.familyId.empty()) {
            if (onPage.count(entry.controlNumber) != 0) continue;
            entry.number = 0;
            entry.controlType.clear();
            entry.status.clear();
        }
        onPage.insert(entry.controlNumber);
        entries_.push_back(std::move(entry));
    }
    set_ = true;
}

std::string RequestTargetPages::keyOf(const MyNumberTargetEntry& entry, Key key) {
    return key == Key::ControlNumber ? entry.controlNumber : entry.controlType + ":" + entry.controlNumber;
}

size_t RequestTargetPages::merge(MyNumberTargetEntries returned, Key key) {
    if (returned.empty()) return 0;
    sortByNumber(returned);
    if (!set_) {
        entries_ = std::move(returned);
        set_ = true;
        return entries_.size();
    }
    std::unordered_set<std::string> listed;
    listed.reserve(entries_.size() + returned.size());
    for (const MyNumberTargetEntry& entry : entries_) listed.insert(keyOf(entry, key));
    size_t added = 0;
    for (MyNumberTargetEntry& entry : returned) {
        // The insert also records the key, so a repeat within the returned entries is dropped too.
        if (!listed.insert(keyOf(entry, key)).second) continue;
        entries_.push_back(std::move(entry));
        ++added;
    }
    return added;
}

// A position outside the list changes nothing and gives back the page as passed. With 201 entries,
// removing page 3, row 0 (index 200) leaves two full pages, so 2 is returned.
int64_t RequestTargetPages::removeAt(int64_t page, int row) {
    const int64_t index = (page - 1) * kPageSize + row;
    if (page < 1 || row < 0 || row >= kPageSize || index >= static_cast<int64_t>(entries_.size())) return page;
    entries_.erase(entries_.begin() + index);
    if (entries_.empty()) return 1;
    return std::min(page, pageCount());
}

int64_t RequestTargetPages::pageCount() const {
    return (static_cast<int64_t>(entries_.size()) + kPageSize - 1) / kPageSize;
}

// The span points into entries_, so changing the list invalidates it. Of 250 entries, page 3
// starts at index 200 and holds 50.
std::span<const MyNumberTargetEntry> RequestTargetPages::page(int64_t page) const {
    if (page < 1 || page > pageCount()) return {};
    const auto first = static_cast<size_t>((page - 1) * kPageSize);
    const size_t count = std::min(static_cast<size_t>(kPageSize), entries_.size() - first);
    return std::span<const MyNumberTargetEntry>(entries_.data() + first, count);
}

}  // namespace tenmori
