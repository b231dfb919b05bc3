#pragma once

#include "core/RecordFields.h"

namespace tenmori {

// One warning of the data check before the encrypted CSV output: an item
// too long for the tax package.
class MyNumberEmployeeTatsuzinDataWarningData : public TextRecord<MyNumberEmployeeTatsuzinDataWarningData> {
public:
    TM_TEXT_FIELD(texts_, ControlNumber)
    // "1" the name, "2" the name in kana, "3" the address.
    TM_TEXT_FIELD(texts_, ItemName)
    // "0" or "": the employee; n > 0: the n-th family member.
    TM_TEXT_FIELD(texts_, FamilyNum)

private:
    friend TextRecord<MyNumberEmployeeTatsuzinDataWarningData>;
    enum class Field { ControlNumber, ItemName, FamilyNum, Count };
    TextFields<Field> texts_;
};

}  // namespace tenmori
