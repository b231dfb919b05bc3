#pragma once

#include <cstdint>
#include <string_view>

// Paged lists: pages counted from 1, a page size of the list's own (100 for
// the file list and the request screens, 1000 for the employee list).
namespace tenmori {

// The last page for a list's total over all pages: the total divided by the
// page size, plus one for a remainder; 1 for a total below 1 (or a page size
// below 1).
int64_t lastPageFor(int64_t total, int64_t pageSize);

// What a paging bar shows: First and Back from page 2 on, Next and Last
// while the page is below the last one.
struct PagingBar {
    bool firstEnabled = false;
    bool backEnabled = false;
    bool nextEnabled = false;
    bool lastEnabled = false;
    // The last-page and separator labels.
    bool labelsVisible = true;
    bool pageFieldEnabled = true;
};
PagingBar pagingBarFor(int64_t currentPage, int64_t lastPage);

// A page number typed into the page field.
enum class PageJump {
    Invalid,   // not digits only, 0, or above the last page: 1142
    SamePage,  // the page shown now: nothing to load
    Load,      // another valid page
};
// Reads `text`; for SamePage and Load the page is stored in *page (may be
// null).
PageJump checkPageJump(std::string_view text, int64_t currentPage, int64_t lastPage, int64_t* page);

}  // namespace tenmori
