#pragma once

// Scanners of the MyNumber employee replies: the employee list, one
// employee's detail with its family members, and the rows a CSV import
// refused.

namespace tenmori {

class MyNumberEmployeeDetailData;
class MyNumberEmployeeFamilyData;
class MyNumberEmployeeImportCSVErrorList;
class MyNumberEmployeeList;

// One page of the employee list (employees and family members as rows) with
// the server's total. 0 (also without rows); 9005 for a null argument; the
// code of a failed append (earlier rows stay).
int parseMyNumberEmployeeListXml(MyNumberEmployeeList* employeeList, const char* body);

// One employee's record from "<employee>": texts, the three file lists,
// the family members, status, remand date and comment. Each person's values
// and files are read only from that person's own part of the reply, so an
// element missing there is left empty rather than taken from someone else.
// 0 (also without "<employee>"); 9005 for a null argument or when fewer
// family members are present than announced; the code of a failed add.
int parseMyNumberEmployeeDetailXml(MyNumberEmployeeDetailData* employee, const char* body);

// One family member from `text`, which starts at its "<family>": read up to
// its "</family>". 0; 9005 for a null argument; the code of a failed file add.
int parseMyNumberEmployeeFamilyXml(MyNumberEmployeeFamilyData* family, const char* text);

// The rows a CSV import refused. Note the order: body first. 0 (also without
// errors); 9005 for a null argument; the code of a failed append.
int parseImportMyNumberEmployeeCSVXml(const char* body, MyNumberEmployeeImportCSVErrorList* errorList);

}  // namespace tenmori
