#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "core/RecordList.h"
#include "core/RecordText.h"
#include "core/ResultCodes.h"

// Building blocks shared by the business records (address book, auto-delete,
// MyNumber, sync folders): a record keeps its text fields in one TextFields
// set keyed by its own enum of field names, so that its `copy` cannot leave a
// field out, and declares the accessor pairs with the macros below.

namespace tenmori {

// The copy-in-place text fields of a record, one per name of `Key` (an enum
// class whose last name is `Count`).
template <class Key>
class TextFields {
public:
    using KeyType = Key;
    static constexpr size_t kSize = static_cast<size_t>(Key::Count);

    Text& operator[](Key key) { return texts_[static_cast<size_t>(key)]; }
    const Text& operator[](Key key) const { return texts_[static_cast<size_t>(key)]; }

    // Copies every field of `other` the way a record's `copy` does (an absent
    // source field counts as ""), except the `skipped` ones, which keep their
    // values.
    void copyFrom(const TextFields& other, std::initializer_list<Key> skipped = {}) {
        for (size_t i = 0; i < kSize; ++i) {
            bool skip = false;
            for (Key key : skipped) skip = skip || static_cast<size_t>(key) == i;
            if (!skip) texts_[i].copyFrom(other.texts_[i]);
        }
    }

private:
    std::array<Text, kSize> texts_;
};

// One-character codes of a record ('0', '1', ... as the service sends them;
// 0 while unset), one per name of `Key`.
template <class Key>
class CodeFields {
public:
    using KeyType = Key;
    char& operator[](Key key) { return codes_[static_cast<size_t>(key)]; }
    char operator[](Key key) const { return codes_[static_cast<size_t>(key)]; }

private:
    std::array<char, static_cast<size_t>(Key::Count)> codes_{};
};

// setName/getName on the field `Name` of the set `fields`; the getter gives ""
// while the field is unset.
#define TM_TEXT_FIELD(fields, Name)                                                         \
    void set##Name(const char* text) { fields[decltype(fields)::KeyType::Name].set(text); } \
    const char* get##Name() const { return fields[decltype(fields)::KeyType::Name].get(); }

// The same, but the getter gives null until a non-empty text was set.
#define TM_NULLABLE_TEXT_FIELD(fields, Name)                                                \
    void set##Name(const char* text) { fields[decltype(fields)::KeyType::Name].set(text); } \
    const char* get##Name() const { return fields[decltype(fields)::KeyType::Name].raw(); }

// setName stores a text; getName gives its decimal value as a 32-bit number
// (0 when unset or not numeric).
#define TM_INT32_TEXT_FIELD(fields, Name)                                                   \
    void set##Name(const char* text) { fields[decltype(fields)::KeyType::Name].set(text); } \
    int get##Name() const { return textToInt32(fields[decltype(fields)::KeyType::Name].get()); }

// setName/getName on a one-character code.
#define TM_CODE_FIELD(fields, Name)                                               \
    void set##Name(char code) { fields[decltype(fields)::KeyType::Name] = code; } \
    char get##Name() const { return fields[decltype(fields)::KeyType::Name]; }

// An owned, growing array of owned texts (e-mail addresses, ids). An empty
// text is kept as an empty text.
class TextArray {
public:
    // Appends a copy of `text`: 0, 9005 for null, 9004 when memory runs out
    // (the array stays as it was).
    int add(const char* text);
    // The text at `index`; null outside 0..count-1.
    const char* get(int64_t index) const;
    int getCount() const { return static_cast<int>(items_.size()); }
    // Appends every text of `other` in order; 0 or 9004.
    int appendFrom(const TextArray& other);
    void clear() { items_.clear(); }

private:
    std::vector<std::string> items_;
};

// A count or total the service announced as text, read the way atol reads it
// (leading blanks, a sign, the leading digits; 0 when there are none), held
// inside the range of the result instead of overflowing.
int64_t textToInt64(const char* text);
int textToInt32(const char* text);

// Writes the error line of a failed add to an array of texts (9004, with the
// "errno" pair) at the given place and gives `result` back; any other result
// is returned as is.
int reportAddFailure(int result, const char* sourcePath, const char* functionName, int line);

// Runs `body` (which returns a result code) and turns a memory failure inside
// it into 9004.
template <class Body>
int guardMemory(Body&& body) noexcept {
    try {
        return body();
    } catch (const std::bad_alloc&) {
        return kErrNoMemory;
    }
}

// Base of a record whose fields are texts in one `texts_` set, optionally
// with one-character codes in a `codes_` set: gives it the `copy` that
// copies every field (a null source is ignored; 0 or 9004). The record names
// this base a friend.
template <class Derived>
class TextRecord {
public:
    int copy(const Derived* source) {
        if (source == nullptr) return kOk;
        return guardMemory([&] {
            Derived* self = static_cast<Derived*>(this);
            self->texts_.copyFrom(source->texts_);
            if constexpr (requires { source->codes_; }) self->codes_ = source->codes_;
            return kOk;
        });
    }
};

// Appends a copy of every item of `source` to `target`, in order: 0, or the
// first failure (9004), which stops the appending. Taking the items by index
// up to the count found at the start keeps a list copied onto itself safe.
template <class Item>
int appendCopies(RecordList<Item>& target, const RecordList<Item>& source) {
    const int count = source.getCount();
    for (int i = 0; i < count; ++i) {
        int result = target.addItem(source.getItem(i));
        if (result != kOk) return result;
    }
    return kOk;
}

// A list that also keeps a number the service announced for it (a count
// attribute or a page total) as text, apart from the items it holds.
template <class Item>
class AnnouncedRecordList : public RecordList<Item> {
protected:
    void setAnnounced(const char* text) { announced_.set(text); }
    const char* announcedText() const { return announced_.get(); }
    int64_t announced() const { return textToInt64(announced_.get()); }

    // Appends a copy of every item of `source` after the items held, then
    // copies its announced text. 0 or 9004.
    int appendList(const AnnouncedRecordList& source) {
        return guardMemory([&] {
            int result = appendCopies(*this, source);
            announced_.copyFrom(source.announced_);
            return result;
        });
    }

private:
    Text announced_;
};

}  // namespace tenmori
