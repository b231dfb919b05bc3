/*
 * Copies a row's texts before its codes, so a text copy that throws leaves the codes untouched.
 */
#include "core/MyNumberEmployeeListData.h"

namespace tenmori {

int MyNumberEmployeeListData::copy(const MyNumberEmployeeListData* source) {
    if (source == nullptr) return kOk;
    return guardMemory([&] {
        texts_.copyFrom(source->texts_);
        codes_ = source->codes_;
        return kOk;
    });
}

}  // namespace tenmori
