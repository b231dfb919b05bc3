#pragma once

#include "core/RecordText.h"

namespace tenmori {

// A copy-in-place text field for personal data and secrets (individual
// numbers, passwords). It behaves like Text, but every byte that held a value
// is overwritten before it is reused or released: when a value is replaced,
// emptied or reset, when the buffer grows, and when the field is destroyed.
// It cannot be copied by construction or assignment, so no unwiped duplicate
// is made behind the record's back.
class SecretText {
public:
    SecretText() = default;
    SecretText(const SecretText&) = delete;
    SecretText& operator=(const SecretText&) = delete;
    ~SecretText() { text_.wipe(); }

    // A non-empty text replaces the value (the old bytes wiped first; the text
    // may point into the field itself); null or "" wipes a present value and
    // leaves it present and empty.
    void set(const char* text) noexcept { text_.setWiping(text); }

    // The text, "" when absent; valid until the field is next changed.
    const char* get() const { return text_.get(); }
    // The stored pointer: null when the field was never set.
    const char* raw() const { return text_.raw(); }
    bool present() const { return text_.present(); }

    // Copies another field the way a record's `copy` does: an absent source
    // counts as "".
    void copyFrom(const SecretText& other) noexcept { set(other.get()); }

    // Wipes the value: back to absent.
    void reset() noexcept { text_.wipe(); }

private:
    Text text_;
};

}  // namespace tenmori
