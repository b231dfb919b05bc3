/*
 * Copies the texts of one target employee; a null source counts as success and changes nothing.
 */
#include "core/MyNumberRequestDetailData.h"

namespace tenmori {

int MyNumberRequestDetailData::copy(const MyNumberRequestDetailData* source) {
    if (source == nullptr) return kOk;
    return guardMemory([&] {
        texts_.copyFrom(source->texts_);
        return kOk;
    });
}

}  // namespace tenmori
