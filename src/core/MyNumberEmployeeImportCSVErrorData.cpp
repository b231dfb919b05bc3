/*
 * Copies a refused row's texts under guardMemory; a null source is a successful no-op.
 */
#include "core/MyNumberEmployeeImportCSVErrorData.h"

namespace tenmori {

int MyNumberEmployeeImportCSVErrorData::copy(const MyNumberEmployeeImportCSVErrorData* source) {
    if (source == nullptr) return kOk;
    return guardMemory([&] {
        texts_.copyFrom(source->texts_);
        return kOk;
    });
}

}  // namespace tenmori
