/*
 * Passes page appends to the shared list code with their log site.
 */
#include "core/PageList.h"

namespace tenmori {

int PageList::addPageData(const PageData* page) {
    return addLogged(page, false, TM_LIST_SITE("addPageData", nullptr, true));
}

}  // namespace tenmori
