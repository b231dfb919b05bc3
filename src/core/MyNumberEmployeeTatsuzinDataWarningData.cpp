/*
 * Copies one warning's texts inside the memory guard; a null source returns success and changes
 * nothing.
 */
#include "core/MyNumberEmployeeTatsuzinDataWarningData.h"

namespace tenmori {

int MyNumberEmployeeTatsuzinDataWarningData::copy(
    const MyNumberEmployeeTatsuzinDataWarningData* source) {
    if (source == nullptr) return kOk;
    return guardMemory([&] {
        texts_.copyFrom(source->texts_);
        return kOk;
    });
}

}  // namespace tenmori
