#pragma once

#include "core/RecordText.h"

namespace tenmori {

// The captcha of an image-authentication login. Getters give null when unset.
class ImageAuthData {
public:
    // The id sent back with the typed captcha text.
    void setImageId(const char* text) { imageId_.set(text); }
    const char* getImageId() const { return imageId_.get(); }
    // The URL of the captcha image.
    void setCaptcha(const char* text) { captcha_.set(text); }
    const char* getCaptcha() const { return captcha_.get(); }

    // Replaces both texts by the source's; 9005 for a null source.
    int copy(const ImageAuthData* source);
    void clear();

private:
    NullableText imageId_;
    NullableText captcha_;
};

}  // namespace tenmori
