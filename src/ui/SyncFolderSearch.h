#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace tenmori {

class FileList;

// A keyword search inside the root of the sync folders shared between
// contracts runs over the root's member folders one after another. Pages
// hold 100 items; where each page begins (member folder and offset inside
// its results) is remembered as the user pages forward.
namespace syncsearch {

inline constexpr int kPageSize = 100;
// The total count that tells the pager another page follows.
inline constexpr int64_t kMorePagesCount = kPageSize + 1;

// The member folders and the start of each page known so far. Entry n of
// the two start lists is where page n+1 begins. Empty start lists mean the
// member folders have not been collected for this search.
struct Pages {
    std::vector<std::string> folderIds;
    std::vector<int64_t> startIndex;
    std::vector<int64_t> startOffset;

    bool built() const { return !startIndex.empty(); }
    void reset() {
        folderIds.clear();
        startIndex.clear();
        startOffset.clear();
    }
};

// One listing of the sync root: up to 100 member folders from `offset`; 0
// or a result code, the ids appended to `ids`.
using ListMembers = std::function<int(int64_t offset, std::vector<std::string>* ids)>;
// One search of a member folder: up to `limit` hits from `offset` into
// `found`; 0 or a result code.
using SearchMember = std::function<int(const std::string& folderId, int limit, int64_t offset, FileList* found)>;

// Collects the member folders page by page (100 per request) until an empty
// page. 0 with `pages` built (both start lists "0"); 0 with nothing built
// when `cancel` was set; otherwise the listing's code with `pages` reset.
int collectMembers(Pages* pages, const ListMembers& list, const std::atomic<bool>& cancel);

// Fills `result` with page `page` (from 1). A full page whose successor is
// known or found gets the total count 101 and, when found now, the start of
// the next page is recorded. 0, or the first failing search's code with
// `result` cleared. A cancel seen between requests returns 0 with what was
// gathered.
int searchPage(Pages* pages, int64_t page, const SearchMember& search, const std::atomic<bool>& cancel,
               FileList* result);

}  // namespace syncsearch
}  // namespace tenmori
