#pragma once

#include <string>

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
    ~SecretText();

    // A non-empty text replaces the value (the old bytes wiped first); null or
    // "" wipes a present value and leaves it present and empty.
    void set(const char* text);

    // The text, "" when absent; valid until the field is next changed.
    const char* get() const { return present_ ? value_.c_str() : ""; }
    // The stored pointer: null when the field was never set.
    const char* raw() const { return present_ ? value_.c_str() : nullptr; }
    bool present() const { return present_; }

    // Copies another field the way a record's `copy` does: an absent source
    // counts as "".
    void copyFrom(const SecretText& other) { set(other.get()); }

    // Wipes the value and releases its buffer: back to absent.
    void reset();

private:
    std::string value_;
    bool present_ = false;
};

}  // namespace tenmori
