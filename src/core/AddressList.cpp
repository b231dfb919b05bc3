/*
 * Appends address-book entries through addLogged, naming this function as the logging site.
 */
#include "core/AddressList.h"

namespace tenmori {

int AddressList::createAddressListData(const AddressListData* entry) {
    return addLogged(entry, false, TM_LIST_SITE(__func__, nullptr, true));
}

}  // namespace tenmori
