#pragma once

#include "core/RecordFields.h"

namespace tenmori {

// One row that the service refused in an employee CSV import.
class MyNumberEmployeeImportCSVErrorData : public TextRecord<MyNumberEmployeeImportCSVErrorData> {
public:
    // Line number of the refused row in the uploaded CSV.
    TM_TEXT_FIELD(texts_, ErrorLine)
    // "0" the employee, "1" a family member.
    TM_TEXT_FIELD(texts_, ControlKind)
    // Code of the CSV item that failed.
    TM_TEXT_FIELD(texts_, ErrorKind)
    // Code of the kind of failure.
    TM_TEXT_FIELD(texts_, ErrorStatus)
    // The family member's number within the row.
    TM_TEXT_FIELD(texts_, FamilyNum)

private:
    friend TextRecord<MyNumberEmployeeImportCSVErrorData>;
    enum class Field { ErrorLine, ControlKind, ErrorKind, ErrorStatus, FamilyNum, Count };
    TextFields<Field> texts_;
};

}  // namespace tenmori
