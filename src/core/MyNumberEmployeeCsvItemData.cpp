/*
 * Copies a column's texts under guardMemory; a null source leaves the target alone and returns
 * kOk.
 */
#include "core/MyNumberEmployeeCsvItemData.h"

namespace tenmori {

int MyNumberEmployeeCsvItemData::copy(const MyNumberEmployeeCsvItemData* source) {
    if (source == nullptr) return kOk;
    return guardMemory([&] {
        texts_.copyFrom(source->texts_);
        return kOk;
    });
}

}  // namespace tenmori
