#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace tenmori {

// One target employee of a collection request while it travels between the
// employee list, the target selection, the new request and its
// confirmation, the request edit and its confirmation.
struct MyNumberTargetEntry {
    std::string controlType;    // "0" employee, "1" sole proprietor
    std::string controlNumber;  // "controlnumber"
    std::string department;
    std::string name;        // the display name
    std::string email;       // "e-mail"
    std::string familyId;    // "familyID": empty for an employee's own row
    std::string employeeId;  // "employee_id": the id sent with the request
    // "number": the position in the list it was chosen from; receivers
    // sort by it.
    int64_t number = 0;
    std::string status;  // entries loaded by the request edit

    // The key ticked entries are kept under: the control type, ":", then the
    // family id for a family member's row, else the control number
    // ("0:A0012").
    std::string checkKey() const { return checkKeyOf(controlType, controlNumber, familyId); }
    static std::string checkKeyOf(const std::string& controlType, const std::string& controlNumber,
                                  const std::string& familyId) {
        return controlType + ":" + (familyId.empty() ? controlNumber : familyId);
    }
};

// Targets as handed between screens, sorted by `number`.
using MyNumberTargetEntries = std::vector<MyNumberTargetEntry>;

}  // namespace tenmori
