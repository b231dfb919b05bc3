#pragma once

#include "core/RecordFields.h"

namespace tenmori {

// One column the service offers for the MyNumber CSV output.
class MyNumberEmployeeCsvItemData : public TextRecord<MyNumberEmployeeCsvItemData> {
public:
    TM_TEXT_FIELD(texts_, DataId)
    // The column's position in the user's chosen order, as decimal text.
    TM_TEXT_FIELD(texts_, DataOrder)

private:
    friend TextRecord<MyNumberEmployeeCsvItemData>;
    enum class Field { DataId, DataOrder, Count };
    TextFields<Field> texts_;
};

}  // namespace tenmori
