#pragma once

#include <string>
#include <string_view>

namespace tenmori {

// A text field of a record in the copy-in-place style: absent until the first
// non-empty value is set; setting null or "" on a present field leaves it
// present and empty. The getter never gives null.
//
// Setters never throw: when memory runs out the field keeps its old value.
class Text {
public:
    void set(const char* text) noexcept {
        if (text != nullptr && *text != '\0') {
            set(std::string_view(text));
        } else if (present_) {
            value_.clear();
        }
    }
    // Out of line: inlined into a setter called with a literal, g++ 12's
    // optimiser takes the copy for an overlapping one (a false report).
    void set(std::string_view text) noexcept;
    void set(const std::string& text) noexcept { set(std::string_view(text)); }

    // The text, "" when absent; valid until the field is next changed.
    const char* get() const { return present_ ? value_.c_str() : ""; }
    // The stored pointer: null when the field was never set.
    const char* raw() const { return present_ ? value_.c_str() : nullptr; }
    const std::string& str() const { return value_; }
    bool present() const { return present_; }
    bool empty() const { return value_.empty(); }

    // Copies another field the way a record's `copy` does: an absent source
    // counts as "".
    void copyFrom(const Text& other) noexcept { set(other.get()); }

    // Back to absent.
    void reset() {
        value_.clear();
        value_.shrink_to_fit();
        present_ = false;
    }

    // Back to absent, overwriting the old bytes first (for secrets).
    void wipe() noexcept;
    // Overwrites the bytes and empties the text; a present field stays present.
    void scrub() noexcept;
    // `set` for secrets: the old bytes are overwritten before the new text is
    // taken (which may point into the old one).
    void setWiping(const char* text) noexcept;

private:
    std::string value_;
    bool present_ = false;
};

// A text field in the replacing style: null until set; setting null makes it
// null again, setting "" makes it an empty text. When memory runs out the
// field becomes null.
class NullableText {
public:
    void set(const char* text) noexcept {
        if (text == nullptr) {
            reset();
        } else {
            set(std::string_view(text));
        }
    }
    void set(std::string_view text) noexcept {
        try {
            value_.assign(text);
            present_ = true;
        } catch (...) {
            reset();
        }
    }
    void set(const std::string& text) noexcept { set(std::string_view(text)); }
    const char* get() const { return present_ ? value_.c_str() : nullptr; }
    const std::string& str() const { return value_; }
    bool present() const { return present_; }
    void reset() noexcept {
        value_.clear();
        present_ = false;
    }

    // Takes over another field's value: null stays null, a text is copied.
    void copyFrom(const NullableText& other) noexcept {
        if (this == &other) return;
        if (other.present_) {
            set(std::string_view(other.value_));
        } else {
            reset();
        }
    }

    // Back to null, overwriting the old bytes first (for secrets).
    void wipe() noexcept;
    // `set` for secrets: the old bytes are overwritten before the new text is
    // taken (which may point into the old one).
    void setWiping(const char* text) noexcept;

private:
    std::string value_;
    bool present_ = false;
};

// Overwrites the bytes of a string before it is released or reused, for
// fields that hold personal data or secrets.
void wipeString(std::string& text) noexcept;

}  // namespace tenmori
