#pragma once

#include <cstdint>

#include "ui/Paging.h"

namespace tenmori {
class FileData;
class FileList;
}  // namespace tenmori

// Paging of the file list: 100 items a page, pages counted from 1.
namespace tenmori::browser {

// The last page of the file list: lastPageFor (ui/Paging.h) with its 100
// items a page.
int64_t lastPageFor(int64_t resultAllCount);

// Keyword search inside a sync-folder root: the list shows search results
// (API mode 2) and the current folder is the sync-folder root (type 'd').
// Its pages are counted by the search's own index list, not by the total.
bool isSyncFolderSearchMode(int apiMode, const FileData* currentFolder);

// The paging bar of the file list (ui/Paging.h), with the sync-folder search
// mode's exceptions.
// `searchIndexCount`: the entries of the sync-folder search's index list,
// negative when there is no list.
PagingBar pagingBarFor(int64_t currentPage, int64_t lastPage, bool syncFolderSearchMode, int64_t searchIndexCount);

// The page field's check is checkPageJump (ui/Paging.h).
using tenmori::checkPageJump;
using tenmori::PageJump;
using tenmori::PagingBar;

// One page of a list kept in memory (the virtual backup roots): the entries
// at (page - 1) * 100 .. page * 100 - 1 as far as they exist, appended to
// `page` as copies; the page gets the source's result-all count. 9005 for a
// null list or a page below 1, else 0 or the failing add's code.
int copyLocalPage(FileList* page, const FileList* source, int64_t pageNumber);

}  // namespace tenmori::browser
