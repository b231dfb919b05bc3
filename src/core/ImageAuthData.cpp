/*
 * Copies and clears the two captcha texts together, so that an id stays paired with its own image.
 */
#include "core/ImageAuthData.h"

#include "core/ResultCodes.h"

namespace tenmori {

int ImageAuthData::copy(const ImageAuthData* source) {
    if (source == nullptr) return kErrBadArgument;
    imageId_.copyFrom(source->imageId_);
    captcha_.copyFrom(source->captcha_);
    return kOk;
}

void ImageAuthData::clear() {
    imageId_.reset();
    captcha_.reset();
}

}  // namespace tenmori
