/*
 * Adds columns through the inherited addLogged, which also receives the call site.
 */
#include "core/MyNumberEmployeeCsvList.h"

namespace tenmori {

int MyNumberEmployeeCsvList::addMyNumberEmployeeCsvItemData(const MyNumberEmployeeCsvItemData* item) {
    return addLogged(item, false, TM_LIST_SITE(__func__, nullptr, true));
}

}  // namespace tenmori
