#pragma once

#include <cstdint>
#include <string_view>

namespace tenmori {
class FileData;
class FileList;
}  // namespace tenmori

// Paging of the file list: 100 items a page, pages counted from 1.
namespace tenmori::browser {

// The last page for a listing's total over all pages: the total / 100,
// plus one for a remainder; 1 for a total below 1.
int64_t lastPageFor(int64_t resultAllCount);

// Keyword search inside a sync-folder root: the list shows search results
// (API mode 2) and the current folder is the sync-folder root (type 'd').
// Its pages are counted by the search's own index list, not by the total.
bool isSyncFolderSearchMode(int apiMode, const FileData* currentFolder);

// What the paging bar shows.
struct PagingBar {
    bool firstEnabled = false;
    bool backEnabled = false;
    bool nextEnabled = false;
    bool lastEnabled = false;
    // The last-page and separator labels; hidden in sync-folder search mode.
    bool labelsVisible = true;
    bool pageFieldEnabled = true;
};

// `searchIndexCount`: the entries of the sync-folder search's index list,
// negative when there is no list.
PagingBar pagingBarFor(int64_t currentPage, int64_t lastPage, bool syncFolderSearchMode, int64_t searchIndexCount);

// The page number typed into the page field.
enum class PageJump {
    Invalid,   // not digits only, 0, or above the last page: 1142
    SamePage,  // the page shown now: nothing to load
    Load,      // another valid page
};
PageJump checkPageJump(std::string_view text, int64_t currentPage, int64_t lastPage, int64_t* page);

// One page of a list kept in memory (the virtual backup roots): the entries
// at (page - 1) * 100 .. page * 100 - 1 as far as they exist, appended to
// `page` as copies; the page gets the source's result-all count. 9005 for a
// null list or a page below 1, else 0 or the failing add's code.
int copyLocalPage(FileList* page, const FileList* source, int64_t pageNumber);

}  // namespace tenmori::browser
