/*
 * Copies one user record under guardMemory, whose result is returned; a null source counts as
 * success.
 */
#include "core/MyNumberAuthData.h"

namespace tenmori {

int MyNumberAuthData::copy(const MyNumberAuthData* source) {
    if (source == nullptr) return kOk;
    return guardMemory([&] {
        texts_.copyFrom(source->texts_);
        codes_ = source->codes_;
        changed_ = source->changed_;
        return kOk;
    });
}

}  // namespace tenmori
