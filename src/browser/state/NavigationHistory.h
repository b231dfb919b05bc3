#pragma once

#include <string>
#include <vector>

namespace tenmori::browser {

// The back/forward history of the folders shown: file ids, at most 10, and
// the index of the entry shown.
class NavigationHistory {
public:
    // Drops the entries after the shown one, then the oldest while 10 or
    // more remain, appends the id and shows it.
    void add(const std::string& fileId);
    void clear();

    // Whether the back and forward buttons act.
    bool canGoBack() const { return index_ > 0; }
    bool canGoForward() const { return index_ + 1 < static_cast<int>(entries_.size()); }

    // The entry to show for the back button, or "" when there is none. It
    // moves the index back, except while search results are listed: then
    // the searched folder (the entry shown) is shown again.
    std::string back(bool showingSearchResults);
    // The entry to show for the forward button ("" when none); moves the
    // index forward.
    std::string forward();

    int index() const { return index_; }
    int count() const { return static_cast<int>(entries_.size()); }
    const std::vector<std::string>& entries() const { return entries_; }

private:
    std::vector<std::string> entries_;
    int index_ = 0;
};

}  // namespace tenmori::browser
