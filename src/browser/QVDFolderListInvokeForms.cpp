// Form dispatch of the browser: the screens it opens by form id, by form
// group, and the group-A screens that exclude each other.
//
// Only the entry points the browser's state needs (the forced displays) are
// here so far; the dispatch table, the group rules and the open, close and
// closed operations of each screen come with the browser window.

#include "browser/QVDFolderListInvoke.h"
#include "core/ResultCodes.h"

namespace tenmori {

int QVDFolderListInvoke::openFormA(int formId) { return openFormA(formId, nullptr, nullptr); }

int QVDFolderListInvoke::openFormA(int, const char*, const char*) { return kOk; }

int QVDFolderListInvoke::closeAllFormA() { return kOk; }

}  // namespace tenmori
