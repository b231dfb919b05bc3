#pragma once

#include "core/RecordFields.h"

namespace tenmori {

// One target employee of a collection request with its collection status.
class MyNumberRequestDetailData : public TextRecord<MyNumberRequestDetailData> {
public:
    TM_TEXT_FIELD(texts_, EmployeeId)
    TM_TEXT_FIELD(texts_, ControlType)
    TM_TEXT_FIELD(texts_, ControlNumber)
    // "0" sent, "1" entered but not yet confirmed, "2" sent back,
    // "3" approved, "4" refused.
    TM_TEXT_FIELD(texts_, EmployeeStatus)
    TM_TEXT_FIELD(texts_, Department)
    TM_TEXT_FIELD(texts_, LastName)
    TM_TEXT_FIELD(texts_, FirstName)
    TM_TEXT_FIELD(texts_, LastNameKana)
    TM_TEXT_FIELD(texts_, FirstNameKana)
    TM_TEXT_FIELD(texts_, Email)

private:
    friend TextRecord<MyNumberRequestDetailData>;
    enum class Field {
        EmployeeId,
        ControlType,
        ControlNumber,
        EmployeeStatus,
        Department,
        LastName,
        FirstName,
        LastNameKana,
        FirstNameKana,
        Email,
        Count
    };
    TextFields<Field> texts_;
};

}  // namespace tenmori
