#pragma once

#include <cstdint>

#include "core/AddressGroupListData.h"
#include "core/RecordFields.h"

namespace tenmori {

// The groups of an address-book answer (or of one entry), with the group
// count the service announced kept apart from the groups actually held.
class AddressGroupList : public AnnouncedRecordList<AddressGroupListData> {
public:
    // The announced count, as the text of the `groups` count attribute.
    void setGroupCount(const char* text) { setAnnounced(text); }
    // The announced count (0 when unset or not numeric); it may differ from
    // getCount(), the number of groups held.
    int64_t getGroupCount() const { return announced(); }

    // Appends a copy of `group`: 0, 9005 for null, 9004 when memory runs out.
    int createGroupListData(const AddressGroupListData* group);
    // The group at `index`; null outside 0..getCount()-1.
    AddressGroupListData* getGroupListData(int64_t index) const { return getItem(index); }

    // Appends a copy of every group of `source`, then copies its count text;
    // a null source is ignored. 0 or 9004.
    int copy(const AddressGroupList* source) { return source ? appendList(*source) : kOk; }
    // Removes every group; the count text stays.
    void clear() { clearItems(); }
};

}  // namespace tenmori
