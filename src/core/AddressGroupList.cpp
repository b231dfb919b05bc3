#include "core/AddressGroupList.h"

#include "core/Log.h"

namespace tenmori {

int AddressGroupList::createGroupListData(const AddressGroupListData* group) {
    return reportAddFailure(appendCopy(*this, group), TM_LOG_HERE);
}

int AddressGroupList::copy(const AddressGroupList* source) {
    if (source == nullptr) return kOk;
    return guardMemory([&] {
        int result = appendCopies(*this, *source);
        countText_.copyFrom(source->countText_);
        return result;
    });
}

}  // namespace tenmori
