#include "core/AddressList.h"

#include "core/Log.h"

namespace tenmori {

int AddressList::createAddressListData(const AddressListData* entry) {
    return reportAddFailure(appendCopy(*this, entry), TM_LOG_HERE);
}

int AddressList::copy(const AddressList* source) {
    if (source == nullptr) return kOk;
    return guardMemory([&] {
        int result = appendCopies(*this, *source);
        countText_.copyFrom(source->countText_);
        return result;
    });
}

}  // namespace tenmori
