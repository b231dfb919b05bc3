#include "core/AddressList.h"

#include "core/Log.h"

namespace tenmori {

int AddressList::createAddressListData(const AddressListData* entry) {
    return reportAddFailure(appendCopy(*this, entry), TM_LOG_HERE);
}

}  // namespace tenmori
