/*
 * Appends one target employee to the page; the stored total is not touched.
 */
#include "core/MyNumberRequestDetailList.h"

namespace tenmori {

int MyNumberRequestDetailList::addMyNumberRequestDetailData(const MyNumberRequestDetailData* target) {
    return addLogged(target, false, TM_LIST_SITE(__func__, nullptr, true));
}

}  // namespace tenmori
