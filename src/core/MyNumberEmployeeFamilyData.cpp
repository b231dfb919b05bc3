/*
 * Copies the family member's own texts, then the shared person part with its individual number.
 */
#include "core/MyNumberEmployeeFamilyData.h"

namespace tenmori {

int MyNumberEmployeeFamilyData::copy(const MyNumberEmployeeFamilyData* source) {
    if (source == nullptr) return kOk;
    return guardMemory([&] {
        ownTexts_.copyFrom(source->ownTexts_);
        return copyPerson(*source, true);
    });
}

}  // namespace tenmori
