#include "core/SecretText.h"

#include <cstring>

#include "core/RecordText.h"

namespace tenmori {

SecretText::~SecretText() { wipeString(value_); }

void SecretText::set(const char* text) {
    if (text == nullptr || *text == '\0') {
        if (present_) wipeString(value_);
        return;
    }
    const size_t length = std::strlen(text);
    if (length > value_.capacity()) {
        // A text longer than the buffer cannot lie inside it.
        std::string grown;
        grown.reserve(length);
        grown.assign(text, length);
        wipeString(value_);
        value_.swap(grown);  // the old, wiped buffer leaves with `grown`
    } else {
        // Through a wiped copy, so that the text may come from this field
        // itself and no byte of a longer old value survives behind the new one.
        std::string held(text, length);
        wipeString(value_);
        value_.assign(held);  // fits: no new buffer
        wipeString(held);
    }
    present_ = true;
}

void SecretText::reset() {
    wipeString(value_);
    value_.shrink_to_fit();
    present_ = false;
}

}  // namespace tenmori
