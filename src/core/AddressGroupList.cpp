/*
 * Appends groups through addLogged, passing this function's name as the logging site.
 */
#include "core/AddressGroupList.h"

namespace tenmori {

int AddressGroupList::createGroupListData(const AddressGroupListData* group) {
    return addLogged(group, false, TM_LIST_SITE(__func__, nullptr, true));
}

}  // namespace tenmori
