#pragma once

#include "core/RecordFields.h"

namespace tenmori {

// One row of the MyNumber employee list: an employee or one of its family
// members, with the registration marks of the individual number and its
// files. Codes hold the first character of what the service sent (0 unset).
class MyNumberEmployeeListData : public TextRecord<MyNumberEmployeeListData> {
public:
    // Null until set.
    TM_NULLABLE_TEXT_FIELD(texts_, EmployeeId)
    TM_NULLABLE_TEXT_FIELD(texts_, FamilyId)
    // '0' employee, anything else a sole proprietor.
    TM_CODE_FIELD(codes_, ControlType)
    // '1' the row is a family member, anything else the employee.
    TM_CODE_FIELD(codes_, ControlKind)
    TM_TEXT_FIELD(texts_, LastName)
    TM_TEXT_FIELD(texts_, FirstName)
    TM_TEXT_FIELD(texts_, LastNameKana)
    TM_TEXT_FIELD(texts_, FirstNameKana)
    // A mark only, as received; never the number itself.
    TM_CODE_FIELD(codes_, MyNumber)
    // '1' the individual number is registered.
    TM_CODE_FIELD(codes_, MyNumberStatus)
    TM_TEXT_FIELD(texts_, MyNumberDate)
    // '1' a file is registered.
    TM_CODE_FIELD(codes_, MyNumberFile)
    TM_CODE_FIELD(codes_, IdentityFile)
    TM_TEXT_FIELD(texts_, ControlNumber)
    TM_TEXT_FIELD(texts_, Department)
    TM_TEXT_FIELD(texts_, Address)
    TM_TEXT_FIELD(texts_, Email)
    // On a family row, the name of the employee it belongs to.
    TM_TEXT_FIELD(texts_, EmployeeLastName)
    TM_TEXT_FIELD(texts_, EmployeeFirstName)

private:
    friend TextRecord<MyNumberEmployeeListData>;
    enum class Field {
        EmployeeId,
        FamilyId,
        LastName,
        FirstName,
        LastNameKana,
        FirstNameKana,
        MyNumberDate,
        ControlNumber,
        Department,
        Address,
        Email,
        EmployeeLastName,
        EmployeeFirstName,
        Count
    };
    enum class Code { ControlType, ControlKind, MyNumber, MyNumberStatus, MyNumberFile, IdentityFile, Count };
    TextFields<Field> texts_;
    CodeFields<Code> codes_;
};

}  // namespace tenmori
