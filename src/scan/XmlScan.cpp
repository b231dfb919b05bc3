/*
 * Finds tag texts in a reply by plain byte search and turns what lies between them into strings
 * and numbers. `XmlScan::read` and `readCount` both go through `findPair`, which asks `find` for
 * the opening and then the closing text; `raw` cuts the value and the conversions follow. `find`
 * keeps its last answer per tag text in `memo_`, so forward searches for the same tag do not go
 * over the same bytes again. The scan's own `cursor` is not moved here: `readFields` does that
 * from `Found::after`. `getTagValue` pairs tags in the same way on a plain C string, without
 * remembered answers.
 */
#include "scan/XmlScan.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstring>
#include <limits>

#include "core/Base64.h"
#include "core/Common.h"
#include "core/Log.h"
#include "core/Messages.h"
#include "core/ResultCodes.h"

namespace tenmori {

namespace {

// First occurrence of `needle` in [from, size) of `hay`; npos when none.
// The element sought usually starts within a few bytes of the cursor, so the
// start positions of a short window are tried one by one before the general
// search takes over.
size_t searchFrom(std::string_view hay, std::string_view needle, size_t from) {
    constexpr size_t kWindow = 128;
    // The range test comes first, so `hay.size() - from` cannot wrap below zero.
    if (from > hay.size() || needle.empty() || needle.size() > hay.size() - from) {
        return std::string_view::npos;
    }
    const char* base = hay.data();
    const char* last = base + hay.size() - needle.size();  // last possible start
    const char* p = base + from;
    // A start beyond `last` would let memcmp read past the end of `hay`, so the window stops there
    // even when fewer than 128 starts remain.
    const char* windowEnd = std::min(last + 1, p + kWindow);
    while (p < windowEnd) {
        p = static_cast<const char*>(std::memchr(p, needle[0], static_cast<size_t>(windowEnd - p)));
        if (p == nullptr) break;
        if (std::memcmp(p, needle.data(), needle.size()) == 0) return static_cast<size_t>(p - base);
        ++p;
    }
    // The window already covered every possible start, which leaves nothing for memmem.
    if (windowEnd > last) return std::string_view::npos;
    const size_t rest = static_cast<size_t>(windowEnd - base);
    const void* hit = ::memmem(windowEnd, hay.size() - rest, needle.data(), needle.size());
    if (hit == nullptr) return std::string_view::npos;
    return static_cast<size_t>(static_cast<const char*>(hit) - base);
}

struct Reference {
    std::string_view text;
    char character;
};

// No text here is a prefix of another, so the order of the entries does not change the result.
constexpr Reference kReferences[] = {
    {"&lt;", '<'}, {"&gt;", '>'}, {"&#039;", '\''}, {"&quot;", '"'}, {"&amp;", '&'},
};

// Decodes [data, data + size) in place and gives the new size.
size_t decodeInPlace(char* data, size_t size) {
    size_t out = 0;
    size_t in = 0;
    while (in < size) {
        if (data[in] == '&') {
            const std::string_view rest(data + in, size - in);
            bool decoded = false;
            for (const Reference& ref : kReferences) {
                if (rest.starts_with(ref.text)) {
                    // Each reference is longer than the one character it becomes, so `out` never
                    // overtakes `in` and no unread byte is overwritten. Skipping the whole
                    // reference is what keeps decoding to one pass: "&amp;lt;" ends as "&lt;", not
                    // as "<".
                    data[out++] = ref.character;
                    in += ref.text.size();
                    decoded = true;
                    break;
                }
            }
            if (decoded) continue;
        }
        data[out++] = data[in++];
    }
    return out;
}

bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }

// The leading integer of `value` with blanks and a sign first; saturates.
template <class Int>
Int leadingInteger(std::string_view value) {
    size_t i = 0;
    while (i < value.size() && isBlank(value[i])) ++i;
    bool negative = false;
    if (i < value.size() && (value[i] == '+' || value[i] == '-')) {
        negative = value[i] == '-';
        ++i;
    }
    // Accumulate towards the sign so that the smallest value fits.
    Int result = 0;
    constexpr Int kMax = std::numeric_limits<Int>::max();
    constexpr Int kMin = std::numeric_limits<Int>::min();
    for (; i < value.size() && value[i] >= '0' && value[i] <= '9'; ++i) {
        const int digit = value[i] - '0';
        if (negative) {
            // Tests before multiplying, since signed overflow is undefined. For int32_t with
            // `result` at -214748364, digit 8 gives the limit -2147483640 / 10 = -214748364 and
            // passes, making -2147483648; digit 9 gives -214748363 and returns kMin.
            if (result < (kMin + digit) / 10) return kMin;
            result = static_cast<Int>(result * 10 - digit);
        } else {
            if (result > (kMax - digit) / 10) return kMax;
            result = static_cast<Int>(result * 10 + digit);
        }
    }
    return result;
}

}  // namespace

void getTagValue(std::string* buffer, uint64_t* length, const char** cursor, const char* openTag, const char* closeTag,
                 bool advance, size_t width) {
    if ((buffer == nullptr && length == nullptr) || cursor == nullptr) return;
    if (openTag == nullptr || *openTag == '\0' || closeTag == nullptr || *closeTag == '\0') return;
    if (*cursor == nullptr) return;

    const char* start = *cursor;
    const char* open = std::strstr(start, openTag);
    if (open == nullptr) return;
    const char* close = std::strstr(open, closeTag);
    if (close == nullptr) return;
    const char* valueBegin = open + std::strlen(openTag);
    // The closing text is sought from the first byte of the opening text, so it may start before
    // `valueBegin`; the difference would then be negative and wrap as a size_t.
    const size_t n = close > valueBegin ? static_cast<size_t>(close - valueBegin) : 0;

    if (length != nullptr) {
        *length = n;
        return;
    }
    if (n > 0) {
        // `width` counts the NUL, so 33 keeps 32 bytes. Zero is handled apart because 0 - 1 would
        // wrap to SIZE_MAX and lift the limit.
        const size_t keep = width == 0 ? 0 : width - 1;
        *buffer = cutUtf8(std::string_view(valueBegin, n), keep);
    }
    if (advance) *cursor = close + std::strlen(closeTag);
}

void decodeXmlEntities(char* value) {
    if (value == nullptr) return;
    const size_t size = decodeInPlace(value, std::strlen(value));
    value[size] = '\0';
}

void decodeXmlEntities(std::string* value) {
    if (value == nullptr || value->find('&') == std::string::npos) return;
    value->resize(decodeInPlace(value->data(), value->size()));
}

int32_t toNumber(std::string_view value) { return leadingInteger<int32_t>(value); }

int64_t toSize(std::string_view value) { return leadingInteger<int64_t>(value); }

double toRate(std::string_view value) {
    size_t i = 0;
    while (i < value.size() && isBlank(value[i])) ++i;
    bool negative = false;
    if (i < value.size() && (value[i] == '+' || value[i] == '-')) {
        negative = value[i] == '-';
        ++i;
    }
    // from_chars accepts a '-' but no '+', so the sign is taken by hand above. A second sign has
    // to stop here: "--5" would otherwise be parsed as -5 and negated to 5.
    if (i >= value.size() || value[i] == '+' || value[i] == '-') return 0.0;
    double result = 0.0;
    const auto parsed = std::from_chars(value.data() + i, value.data() + value.size(), result);
    if (parsed.ec == std::errc::invalid_argument) return 0.0;
    return negative ? -result : result;
}

void stripDateTime(std::string* value) {
    if (value == nullptr) return;
    std::erase_if(*value, [](char c) { return c == ' ' || c == '/' || c == ':'; });
}

// The body is viewed, not copied, so it must stay alive and unchanged as long as the scan and any
// view taken from it.
XmlScan::XmlScan(const char* body, size_t width)
    : body_(body == nullptr ? std::string_view() : std::string_view(body)), width_(width) {
    memo_.reserve(48);
}

size_t XmlScan::find(std::string_view text, size_t from) {
    if (from == npos || from > body_.size()) return npos;
    // Tables read their tags in a fixed order, so the entry after the last
    // one used is the likeliest match.
    Memo* memo = nullptr;
    const size_t entries = memo_.size();
    for (size_t n = 0, i = lastMemo_ + 1; n < entries; ++n, ++i) {
        if (i >= entries) i = 0;
        Memo& m = memo_[i];
        if (m.key == text.data() && m.keyLength == text.size()) {
            memo = &m;
            lastMemo_ = i;
            break;
        }
    }
    // The remembered answer is the first hit at or after `memo->from`, so it also holds for any
    // start up to that hit. After a search from 100 that found 500, a search from 300 gives 500 at
    // once, while one from 501 or from 50 has to search again. A remembered npos holds for every
    // later start.
    if (memo != nullptr && memo->from <= from && (memo->found == npos || from <= memo->found)) {
        return memo->found;
    }
    const size_t found = searchFrom(body_, text, from);
    // Counts to the end of the hit, or to the end of the body when there is none; remembered
    // answers add nothing.
    searched_ += (found == npos ? body_.size() : found + text.size()) - from;
    if (memo != nullptr) {
        memo->from = from;
        memo->found = found;
    } else {
        memo_.push_back({text.data(), text.size(), from, found});
        lastMemo_ = memo_.size() - 1;
    }
    return found;
}

XmlScan::Found XmlScan::findPair(std::string_view open, std::string_view close, size_t from) {
    const size_t at = find(open, from);
    if (at == npos) return {};
    const size_t closeAt = find(close, at);
    // An opening tag without a closing tag after it counts as a missing element, with all offsets
    // at npos.
    if (closeAt == npos) return {};
    Found f;
    f.begin = at + open.size();
    // Keeps `end` from falling below `begin` when the closing text overlaps the opening one, so
    // `length()` cannot wrap.
    f.end = std::max(f.begin, closeAt);
    f.after = closeAt + close.size();
    return f;
}

std::string_view XmlScan::raw(const Found& f, size_t width) const {
    if (!f) return {};
    const std::string_view value = body_.substr(f.begin, f.length());
    if (width == kNoWidthLimit) return value;
    return cutUtf8(value, width == 0 ? 0 : width - 1);
}

XmlScan::Found XmlScan::read(const TagPair& pair, FieldKind kind, size_t from, std::string* value) {
    value->clear();
    const Found found = findPair(pair, from);
    if (!found) return found;
    const bool whole = kind == FieldKind::LongText || kind == FieldKind::Base64;
    // The cut comes before decoding, so the width limits the bytes as sent. With width 5, "ab&lt;"
    // is cut to "ab&l", and the incomplete reference then stays as text.
    value->assign(raw(found, whole ? kNoWidthLimit : width_));
    if (kind == FieldKind::Base64) return found;
    if (kind == FieldKind::Date) stripDateTime(value);
    decodeXmlEntities(value);
    return found;
}

int XmlScan::readCount(std::string_view open, std::string_view close) {
    // Searching from 0 neither uses nor moves the cursor, so a count can be read at any point of a
    // scan.
    const Found found = findPair(open, close, 0);
    if (!found) return 0;
    std::string value(raw(found, width_));
    decodeXmlEntities(&value);
    return toNumber(value);
}

void decodeBase64(const char* text, std::string* bytes) {
    // The first resize makes room for the decoder to write into, the second trims to the length it
    // returns.
    bytes->resize(base64DecodeLength(text));
    bytes->resize(base64Decode(bytes->data(), text));
}

void readBodyValue(XmlScan& scan, const TagPair& pair, std::string* value) {
    scan.read(pair, FieldKind::Text, 0, value);
}

void assignCut(std::string* destination, std::string_view value, size_t width) {
    destination->assign(cutUtf8(value, width == 0 ? 0 : width - 1));
}

void logScanError(const char* scanner, int line, int code) {
    if (code == kErrNoMemory) {
        // ENOMEM is passed as a constant because a caught bad_alloc does not promise a matching
        // errno.
        writeErrorLogWithInteger(__FILE__, scanner, line, getErrorMessage(code), nullptr, "errno", ENOMEM);
    } else {
        writeErrorLog(__FILE__, scanner, line, getErrorMessage(code));
    }
}

}  // namespace tenmori
