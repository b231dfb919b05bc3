#pragma once

#include <cstdint>

#include "core/AddressListData.h"
#include "core/RecordFields.h"

namespace tenmori {

// The entries of an address-book answer, with the entry count the service
// announced kept apart from the entries actually held.
class AddressList : public AnnouncedRecordList<AddressListData> {
public:
    // The announced count, as the text of the `address_list` count attribute.
    void setAddressListCount(const char* text) { setAnnounced(text); }
    // The announced count (0 when unset or not numeric).
    int64_t getAddressListCount() const { return announced(); }

    // Appends a copy of `entry` with its addresses and groups: 0, 9005 for
    // null, 9004 when memory runs out.
    int createAddressListData(const AddressListData* entry);
    // The entry at `index`; null outside 0..getCount()-1.
    AddressListData* getAddressListData(int64_t index) const { return getItem(index); }

    // Appends a copy of every entry of `source`, then copies its count text;
    // a null source is ignored. 0 or 9004.
    int copy(const AddressList* source) { return source ? appendList(*source) : kOk; }
    // Removes every entry; the count text stays.
    void clear() { clearItems(); }
};

}  // namespace tenmori
