/*
 * Copies one request's texts, then its codes, so a throwing text copy leaves the codes alone.
 */
#include "core/MyNumberRequestListData.h"

namespace tenmori {

int MyNumberRequestListData::copy(const MyNumberRequestListData* source) {
    if (source == nullptr) return kOk;
    return guardMemory([&] {
        texts_.copyFrom(source->texts_);
        codes_ = source->codes_;
        return kOk;
    });
}

}  // namespace tenmori
