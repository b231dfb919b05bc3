#pragma once

#include "core/RecordFields.h"

namespace tenmori {

// One group of the contract's address book.
class AddressGroupListData : public TextRecord<AddressGroupListData> {
public:
    TM_TEXT_FIELD(texts_, GroupId)
    TM_TEXT_FIELD(texts_, GroupName)

private:
    friend TextRecord<AddressGroupListData>;
    enum class Field { GroupId, GroupName, Count };
    TextFields<Field> texts_;
};

}  // namespace tenmori
