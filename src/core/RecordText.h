#pragma once

#include <string>
#include <string_view>

namespace tenmori {

// A text field of a record in the copy-in-place style: absent until the first
// non-empty value is set; setting null or "" on a present field leaves it
// present and empty. The getter never gives null.
class Text {
public:
    void set(const char* text) {
        if (text != nullptr && *text != '\0') {
            value_.assign(text);
            present_ = true;
        } else if (present_) {
            value_.clear();
        }
    }
    void set(std::string_view text) {
        if (!text.empty()) {
            value_.assign(text);
            present_ = true;
        } else if (present_) {
            value_.clear();
        }
    }
    void set(const std::string& text) { set(std::string_view(text)); }

    // The text, "" when absent; valid until the field is next changed.
    const char* get() const { return present_ ? value_.c_str() : ""; }
    // The stored pointer: null when the field was never set.
    const char* raw() const { return present_ ? value_.c_str() : nullptr; }
    const std::string& str() const { return value_; }
    bool present() const { return present_; }
    bool empty() const { return value_.empty(); }

    // Copies another field the way a record's `copy` does: an absent source
    // counts as "".
    void copyFrom(const Text& other) { set(other.get()); }

    // Back to absent.
    void reset() {
        value_.clear();
        value_.shrink_to_fit();
        present_ = false;
    }

private:
    std::string value_;
    bool present_ = false;
};

// A text field in the replacing style: null until set; setting null makes it
// null again, setting "" makes it an empty text.
class NullableText {
public:
    void set(const char* text) {
        if (text == nullptr) {
            reset();
        } else {
            value_.assign(text);
            present_ = true;
        }
    }
    void set(std::string_view text) {
        value_.assign(text);
        present_ = true;
    }
    void set(const std::string& text) { set(std::string_view(text)); }
    const char* get() const { return present_ ? value_.c_str() : nullptr; }
    const std::string& str() const { return value_; }
    bool present() const { return present_; }
    void reset() {
        value_.clear();
        present_ = false;
    }

private:
    std::string value_;
    bool present_ = false;
};

// Overwrites the bytes of a string before it is released or reused, for
// fields that hold personal data or secrets.
void wipeString(std::string& text) noexcept;

}  // namespace tenmori
