/*
 * Keeps the visited folder ids in one vector with an index that add, back and forward move, so
 * stepping back leaves the later entries in place until the next add cuts them off.
 */
#include "browser/state/NavigationHistory.h"

#include "browser/state/BrowserConstants.h"

namespace tenmori::browser {

void NavigationHistory::add(const std::string& fileId) {
    // With 5 entries and index 2, entries 3 and 4 go, and the new id becomes entry 3.
    if (index_ + 1 < static_cast<int>(entries_.size())) entries_.resize(index_ + 1);
    while (static_cast<int>(entries_.size()) >= kHistoryMax) entries_.erase(entries_.begin());
    entries_.push_back(fileId);
    index_ = static_cast<int>(entries_.size()) - 1;
}

void NavigationHistory::clear() {
    entries_.clear();
    index_ = 0;
}

std::string NavigationHistory::back(bool showingSearchResults) {
    if (index_ < 1 || index_ >= static_cast<int>(entries_.size())) return std::string();
    if (!showingSearchResults) --index_;
    return entries_[index_];
}

std::string NavigationHistory::forward() {
    if (!canGoForward()) return std::string();
    ++index_;
    return entries_[index_];
}

}  // namespace tenmori::browser
