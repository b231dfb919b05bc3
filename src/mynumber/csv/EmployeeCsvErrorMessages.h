#pragma once

#include <string>

namespace tenmori {
class MyNumberEmployeeImportCSVErrorList;
}

// The texts of the rows the service refused in an employee CSV import.
namespace tenmori::employee_csv {

// At most this many refused rows are listed; the screen adds a note when
// the service reported more.
inline constexpr int kListedErrors = 20;

// The column name of an error kind ("" for an unknown kind).
std::string errorKindName(const std::string& kind);
// The column's length limit ("" when it has none).
std::string errorKindLimit(const std::string& kind);

// The message of one refused row: the column `name`, the status (a decimal
// text; not a number counts as 0), the CSV line and the error kind. Empty
// when the status has no message for that kind.
std::string getErrorMessage(const std::string& name, const std::string& status, const std::string& line,
                            const std::string& kind);
// An employee's own column.
std::string getEmployeeErrorMessage(const std::string& kind, const std::string& status, const std::string& line);
// A family member's column: "家族情報<n>の<column>".
std::string getFamilyErrorMessage(const std::string& familyNum, const std::string& kind, const std::string& status,
                                  const std::string& line);

// The first twenty errors, each on its own line beginning with "・".
std::string createErrorMessage(const MyNumberEmployeeImportCSVErrorList& errors);

}  // namespace tenmori::employee_csv
