/*
 * Appends one employee to the page without changing the stored total.
 */
#include "core/MyNumberTargetList.h"

namespace tenmori {

int MyNumberTargetList::addMyNumberTargetListData(const MyNumberTargetListData* target) {
    return addLogged(target, false, TM_LIST_SITE(__func__, nullptr, true));
}

}  // namespace tenmori
