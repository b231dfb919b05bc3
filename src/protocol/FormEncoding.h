#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace tenmori {

inline constexpr const char* kFormContentType = "application/x-www-form-urlencoded";

// Percent-encoding of request values: the bytes "A"-"Z", "a"-"z", "0"-"9",
// "-", ".", "_" and "~" stay; every other byte becomes "%" and two
// upper-case hexadecimal digits (a blank is "%20", never "+").
//
// The encoding of the first `count` bytes ("" for a count of 0 or less).
std::string mallocUrlEncode(const char* bytes, int64_t count);
// The same into *destination (replacing its content); nothing for a null destination.
void urlEncode(std::string* destination, const char* bytes, int64_t count);
// The encoding of a whole text (null gives "").
std::string encodeValue(std::string_view text);

// The NFC form of a free-text value, encoded, appended to *destination. 0
// (nothing written for a null destination or text), 9004 when memory runs
// out (logged).
int getSendEncodedData(std::string* destination, const char* text);

// Appends to a body under construction; null texts or bytes append nothing.
void appendSendText(std::string* buffer, const char* text);
void appendSendData(std::string* buffer, const char* bytes, size_t count);
void appendSendChar(std::string* buffer, char byte);

// A query or form text built pair by pair: "key=value" joined by "&". The
// value is percent-encoded (`add`; identifiers keep their bytes under the
// encoding) or NFC-normalised and encoded (`addText`, for free text the
// user typed). A key ending in "[]" may be added once per item.
class FormText {
public:
    FormText& add(std::string_view key, std::string_view value);
    // 0 or 9004.
    int addText(std::string_view key, const char* text);
    const std::string& text() const { return text_; }
    bool empty() const { return text_.empty(); }

private:
    void startPair(std::string_view key);
    std::string text_;
};

}  // namespace tenmori
