#pragma once

#include <QString>
#include <memory>
#include <string>
#include <vector>

#include "core/SecretText.h"
#include "mynumber/MyNumberAttachments.h"

namespace tenmori::mynumber {

// One related-file row of a person as the input form showed it.
struct RelationRowModel {
    QString fileName;  // "owner:path"
    unsigned tagNo = 0;
    bool linkEnabled = false;
    QString fileId;
    QString fileType;     // "1" a folder
    QString previewMode;  // "1" the service previews it
};

// The fields of one person on the input form (the employee or a family
// member) at the moment Next was pressed. The numbers are settled: `myNumber`
// is what is sent (the typed number while change is selected, else the
// loaded one), `myNumber0060` the number the record was loaded with.
struct PersonScreenData {
    bool employee = false;
    // The employee only.
    std::string controlType;
    std::string employeeId;
    QString controlTypeLabel;
    QString controlNumber;
    QString department;
    QString email;
    QString address;
    // A family member only: its id on the service ("" for a new one) and
    // the entry's title.
    std::string familyId;
    QString familyTitle;
    // Everyone.
    QString lastName;
    QString firstName;
    QString lastNameKana;
    QString firstNameKana;
    // The selected items of the birthday lists; "" for a list left on "−".
    QString birthYear;
    QString birthMonth;
    QString birthDay;
    SecretText myNumber;
    SecretText myNumber0060;
};

// One person of the hand-over: the fields, the image slots (the number slot
// first) and the related-file rows.
struct PersonHandOver {
    PersonScreenData kSCREENDATA;
    std::vector<ImageSlotModel> kKAKUNINIMAGES;
    std::vector<RelationRowModel> kKANRENFILES;
};

// What the input form hands to the edit confirmation: the employee first,
// then each family entry in display order.
using EmployeeHandOver = std::vector<std::unique_ptr<PersonHandOver>>;

// A screen that takes the input form's hand-over (the edit confirmation).
class EmployeeEditConfirmation {
public:
    virtual ~EmployeeEditConfirmation() = default;
    virtual void setM_InterfaceFrom0070(std::shared_ptr<const EmployeeHandOver> list) = 0;
};

}  // namespace tenmori::mynumber
