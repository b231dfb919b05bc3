/*
 * Implements the text fields' setters and the overwriting of old bytes. Both setWiping methods
 * copy the new text first, then overwrite the old one, store the copy and finally overwrite the
 * copy as well.
 */
#include "core/RecordText.h"

#include <cstring>

namespace tenmori {

void wipeString(std::string& text) noexcept {
    if (text.capacity() > 0) {
        // volatile so that the stores are not removed as dead.
        volatile char* p = text.data();
        // Runs over the capacity, not the size, to reach bytes left behind by an earlier, longer
        // text.
        for (size_t i = 0; i < text.capacity(); ++i) p[i] = 0;
    }
    text.clear();
}

void Text::set(std::string_view text) noexcept {
    if (!text.empty()) {
        try {
            value_.assign(text);
            present_ = true;
        } catch (...) {
        }
    } else if (present_) {
        value_.clear();
    }
}

void Text::wipe() noexcept {
    wipeString(value_);
    present_ = false;
}

void Text::scrub() noexcept { wipeString(value_); }

void Text::setWiping(const char* text) noexcept {
    std::string fresh;
    try {
        fresh.assign(text != nullptr ? text : "");
    } catch (...) {
        return;
    }
    // Keeps present_ as it is, so setting "" on a present field leaves it present and empty.
    scrub();
    set(fresh);
    wipeString(fresh);
}

void NullableText::setWiping(const char* text) noexcept {
    if (text == nullptr) {
        wipe();
        return;
    }
    std::string fresh;
    try {
        fresh.assign(text);
    } catch (...) {
        return;
    }
    wipeString(value_);
    set(fresh);
    wipeString(fresh);
}

void NullableText::wipe() noexcept {
    wipeString(value_);
    present_ = false;
}

}  // namespace tenmori
