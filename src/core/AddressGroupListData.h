#pragma once

#include "core/RecordFields.h"

namespace tenmori {

// One group of the contract's address book.
class AddressGroupListData {
public:
    TM_TEXT_FIELD(texts_, GroupId)
    TM_TEXT_FIELD(texts_, GroupName)

    // Copies both texts; a null source is ignored. 0 or 9004.
    int copy(const AddressGroupListData* source);

private:
    enum class Field { GroupId, GroupName, Count };
    TextFields<Field> texts_;
};

}  // namespace tenmori
