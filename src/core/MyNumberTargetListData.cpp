/*
 * Copies one selectable employee's texts under the memory guard; null leaves the record as it was.
 */
#include "core/MyNumberTargetListData.h"

namespace tenmori {

int MyNumberTargetListData::copy(const MyNumberTargetListData* source) {
    if (source == nullptr) return kOk;
    return guardMemory([&] {
        texts_.copyFrom(source->texts_);
        return kOk;
    });
}

}  // namespace tenmori
