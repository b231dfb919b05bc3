#pragma once

#include "core/RecordFields.h"

namespace tenmori {

// One employee that a collection request can target. The control type and
// the employee id give null until set; the other getters give "".
class MyNumberTargetListData : public TextRecord<MyNumberTargetListData> {
public:
    TM_NULLABLE_TEXT_FIELD(texts_, ControlType)
    TM_NULLABLE_TEXT_FIELD(texts_, EmployeeId)
    TM_TEXT_FIELD(texts_, LastName)
    TM_TEXT_FIELD(texts_, FirstName)
    TM_TEXT_FIELD(texts_, LastNameKana)
    TM_TEXT_FIELD(texts_, FirstNameKana)
    TM_TEXT_FIELD(texts_, ControlNumber)
    TM_TEXT_FIELD(texts_, Department)
    TM_TEXT_FIELD(texts_, Email)

private:
    friend TextRecord<MyNumberTargetListData>;
    enum class Field {
        ControlType,
        EmployeeId,
        LastName,
        FirstName,
        LastNameKana,
        FirstNameKana,
        ControlNumber,
        Department,
        Email,
        Count
    };
    TextFields<Field> texts_;
};

}  // namespace tenmori
