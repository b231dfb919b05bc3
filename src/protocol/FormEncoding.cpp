/*
 * Percent-encodes request values and joins them into query or form text. The encoding functions
 * share appendEncoded, which appends to a string that may already hold text. Free text goes
 * through getSendEncodedData, which normalises before it encodes, while FormText::add encodes the
 * bytes as given.
 */
#include "protocol/FormEncoding.h"

#include <algorithm>
#include <memory>
#include <new>

#include "core/Log.h"
#include "core/Messages.h"
#include "core/ResultCodes.h"
#include "core/TextHelpers.h"

namespace tenmori {
namespace {

bool unreserved(unsigned char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
           c == '_' || c == '~';
}

void appendEncoded(std::string& out, std::string_view bytes) {
    static const char kHex[] = "0123456789ABCDEF";
    size_t length = 0;
    // The exact length is counted first, so "a b" needs 5 bytes for "a%20b". Reserving before the
    // first push means that running out of memory leaves the text as it was.
    for (char ch : bytes) length += unreserved(static_cast<unsigned char>(ch)) ? 1 : 3;
    // At least doubling the capacity keeps a text built from many pairs from being reallocated for
    // nearly every pair.
    if (out.capacity() < out.size() + length) out.reserve(std::max(out.size() + length, 2 * out.capacity()));
    for (char ch : bytes) {
        const auto c = static_cast<unsigned char>(ch);
        if (unreserved(c)) {
            out.push_back(ch);
        } else {
            out.push_back('%');
            // The high four bits come first, then the low four: the byte 0x2F gives "2" and "F".
            out.push_back(kHex[c >> 4]);
            out.push_back(kHex[c & 0x0F]);
        }
    }
}

}  // namespace

std::string mallocUrlEncode(const char* bytes, int64_t count) {
    std::string out;
    if (bytes != nullptr && count > 0) appendEncoded(out, std::string_view(bytes, static_cast<size_t>(count)));
    return out;
}

void urlEncode(std::string* destination, const char* bytes, int64_t count) {
    if (destination == nullptr) return;
    *destination = mallocUrlEncode(bytes, count);
}

std::string encodeValue(std::string_view text) {
    std::string out;
    appendEncoded(out, text);
    return out;
}

int getSendEncodedData(std::string* destination, const char* text) {
    if (destination == nullptr || text == nullptr) return kOk;
    int rc = kOk;
    const size_t length = std::char_traits<char>::length(text);
    std::unique_ptr<char[]> normalized = mallocUnicodeToUtf8(&rc, text, length);
    if (!normalized) return rc != kOk ? rc : kErrNoMemory;
    try {
        appendEncoded(*destination, normalized.get());
    } catch (const std::bad_alloc&) {
        writeErrorLog(TM_LOG_HERE, getErrorMessage(kErrNoMemory));
        return kErrNoMemory;
    }
    return kOk;
}

void appendSendText(std::string* buffer, const char* text) {
    if (buffer != nullptr && text != nullptr) buffer->append(text);
}

void appendSendData(std::string* buffer, const char* bytes, size_t count) {
    if (buffer != nullptr && bytes != nullptr) buffer->append(bytes, count);
}

void appendSendChar(std::string* buffer, char byte) {
    if (buffer != nullptr) buffer->push_back(byte);
}

void FormText::startPair(std::string_view key) {
    // Keys are written without encoding, so they must not contain "&", "=" or other characters
    // that need it.
    if (!text_.empty()) text_.push_back('&');
    text_.append(key);
    text_.push_back('=');
}

FormText& FormText::add(std::string_view key, std::string_view value) {
    startPair(key);
    appendEncoded(text_, value);
    return *this;
}

int FormText::addText(std::string_view key, const char* text) {
    const size_t before = text_.size();
    startPair(key);
    const int rc = getSendEncodedData(&text_, text);
    // Cuts off the separator and key again, so a failed value leaves no half pair behind. A null
    // text is no failure: it leaves the pair as "key=".
    if (rc != kOk) text_.resize(before);
    return rc;
}

}  // namespace tenmori
