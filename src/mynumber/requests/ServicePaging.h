#pragma once

#include <cstdint>
#include <functional>
#include <utility>

namespace tenmori {

// The paging of a list the service pages (the request list, the request
// detail, the target selection): the page shown, the last page, and the
// screen's load of the page asked for. A button's page is loaded unless a
// load runs; a page typed into the field is not taken while a paging load
// (or another load the screen names through `busy`) runs.
class ServicePaging {
public:
    ServicePaging(std::function<bool()> busy, std::function<void()> load)
        : busy_(std::move(busy)), load_(std::move(load)) {}

    int64_t current = 1;
    int64_t last = 1;
    // A paging load runs (cleared by the screen's completion).
    bool paging = false;

    void first() { turnTo(1); }
    void back() { turnTo(current > 1 ? current - 1 : current); }
    void next() { turnTo(current < last ? current + 1 : current); }
    void toLast() { turnTo(last); }

    // What the paging bar asks for.
    void onPage(int64_t page, bool typed) {
        if (!typed) {
            turnTo(page);
            return;
        }
        if (paging || busy_()) return;
        current = page;
        load_();
    }

private:
    void turnTo(int64_t page) {
        if (busy_()) return;
        paging = true;
        current = page;
        load_();
    }

    std::function<bool()> busy_;
    std::function<void()> load_;
};

}  // namespace tenmori
