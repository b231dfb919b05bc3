/*
 * Overwrites a recipient's name and address with those of another record, under guardMemory.
 */
#include "core/AutoDeleteUserData.h"

namespace tenmori {

int AutoDeleteUserData::copy(const AutoDeleteUserData* source) {
    if (source == nullptr) return kOk;
    return guardMemory([&] {
        texts_.copyFrom(source->texts_);
        return kOk;
    });
}

}  // namespace tenmori
