/*
 * Appends one request to the page; the total is set separately with setTotal.
 */
#include "core/MyNumberRequestList.h"

namespace tenmori {

int MyNumberRequestList::addMyNumberRequestListData(const MyNumberRequestListData* request) {
    return addLogged(request, false, TM_LIST_SITE(__func__, nullptr, true));
}

}  // namespace tenmori
