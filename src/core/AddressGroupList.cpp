#include "core/AddressGroupList.h"

#include "core/Log.h"

namespace tenmori {

int AddressGroupList::createGroupListData(const AddressGroupListData* group) {
    return reportAddFailure(appendCopy(*this, group), TM_LOG_HERE);
}

}  // namespace tenmori
