/*
 * Stateless page arithmetic in which the last page bounds both the bar's forward buttons and a
 * typed page number.
 */
#include "ui/Paging.h"

#include <limits>

namespace tenmori {

int64_t lastPageFor(int64_t total, int64_t pageSize) {
    if (total < 1 || pageSize < 1) return 1;
    // 250 rows at 100 a page give 2 + 1 = 3. Adding pageSize - 1 before dividing instead could
    // overflow for a huge total.
    return total / pageSize + (total % pageSize != 0 ? 1 : 0);
}

PagingBar pagingBarFor(int64_t currentPage, int64_t lastPage) {
    PagingBar bar;
    bar.firstEnabled = currentPage > 1;
    bar.backEnabled = currentPage >= 2;
    bar.nextEnabled = currentPage < lastPage;
    bar.lastEnabled = currentPage < lastPage;
    return bar;
}

PageJump checkPageJump(std::string_view text, int64_t currentPage, int64_t lastPage, int64_t* page) {
    if (text.empty()) return PageJump::Invalid;
    int64_t value = 0;
    for (const char c : text) {
        if (c < '0' || c > '9') return PageJump::Invalid;
        const int digit = c - '0';
        // Anything too long for a number is above every last page.
        if (value > (std::numeric_limits<int64_t>::max() - digit) / 10) return PageJump::Invalid;
        value = value * 10 + digit;
    }
    // Leading zeros pass: "007" reads as 7, while "000" ends as 0 and is refused here.
    if (value <= 0 || value > lastPage) return PageJump::Invalid;
    if (page != nullptr) *page = value;
    return value == currentPage ? PageJump::SamePage : PageJump::Load;
}

}  // namespace tenmori
