/*
 * Adds employee rows through the inherited addLogged and returns its result.
 */
#include "core/MyNumberEmployeeList.h"

namespace tenmori {

int MyNumberEmployeeList::addMyNumberEmployeeListData(const MyNumberEmployeeListData* row) {
    return addLogged(row, false, TM_LIST_SITE(__func__, nullptr, true));
}

}  // namespace tenmori
