/*
 * Adds family members to an employee record and copies whole records, leaving out the fields
 * listed in the copy.
 */
#include "core/MyNumberEmployeeDetailData.h"

namespace tenmori {

int MyNumberEmployeeDetailData::addFamilyData(const MyNumberEmployeeFamilyData* family) {
    return families_.addLogged(family, false, TM_LIST_SITE(__func__, nullptr, true));
}

int MyNumberEmployeeDetailData::copy(const MyNumberEmployeeDetailData* source) {
    if (source == nullptr) return kOk;
    return guardMemory([&] {
        ownTexts_.copyFrom(source->ownTexts_,
                           {OwnField::EmployeeStatus, OwnField::RemandDate, OwnField::RemandComment});
        // False leaves out the individual number, where the family record passes true; family
        // members follow only on success.
        int result = copyPerson(*source, false);
        if (result == kOk) result = appendCopies(families_, source->families_);
        return result;
    });
}

}  // namespace tenmori
