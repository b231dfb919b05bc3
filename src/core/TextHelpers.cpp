/*
 * Provides the helpers for hex numbers, paths, file kinds, sizes, dates, Unicode forms and simple
 * text changes. File kinds are found by taking the extension, looking it up in a fixed table and
 * cutting the result to the caller's size. The NFC and NFD conversions share one path through ICU,
 * and the two date layouts share one table of digit groups. The tables are constant, so no call
 * depends on an earlier one. Where a function returns a result code, running out of memory is
 * turned into kErrNoMemory and does not leave as an exception.
 */
#include "core/TextHelpers.h"

#include <unicode/normalizer2.h>
#include <unicode/unistr.h>

#include <cerrno>
#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <new>
#include <string_view>

#include "core/Common.h"
#include "core/Log.h"
#include "core/Messages.h"

namespace tenmori {

namespace {

// The caller passes its own name and line, so the log points at the function that was called
// wrongly.
int badArgument(const char* function, int line) {
    writeErrorLog(__FILE__, function, line, getErrorMessage(kErrBadArgument));
    return kErrBadArgument;
}

// `size` counts the closing zero of a C buffer: 5 leaves room for 4 bytes of text. Size 0 is
// handled apart because size - 1 would wrap to the largest size_t.
void assignCut(std::string* buffer, std::string_view text, size_t size) {
    buffer->assign(size == 0 ? std::string_view() : cutUtf8(text, size - 1));
}

// Reads lower-case hex digits up to the first other character: "1ag" gives 26 and "0x10" gives 0.
// Null and empty texts give 0 as well.
template <class Int>
Int parseHex(const char* text) {
    Int value = 0;
    if (text == nullptr) return value;
    for (; *text != '\0'; ++text) {
        const char c = *text;
        int digit;
        if (c >= '0' && c <= '9') {
            digit = c - '0';
        } else if (c >= 'a' && c <= 'f') {
            digit = c - 'a' + 10;
        } else {
            break;
        }
        // Int is unsigned, so surplus leading digits fall off the top: "123456789" read as 32 bits
        // gives 0x23456789.
        value = static_cast<Int>(value * 16u + static_cast<unsigned>(digit));
    }
    return value;
}

// The extension rules of getExtensionFromPath on the path's name.
std::string_view extensionOf(std::string_view path) {
    const size_t slash = path.rfind('/');
    std::string_view name = path;
    if (slash != std::string_view::npos && slash + 1 < path.size()) name = path.substr(slash + 1);
    // Only the last dot counts: "a.tar.gz" gives "gz", ".profile" gives "profile", and "a." gives
    // an empty extension.
    const size_t dot = name.rfind('.');
    return dot == std::string_view::npos ? std::string_view() : name.substr(dot + 1);
}

struct KindRow {
    const char* extension;
    const char* kind;
};
const KindRow kKinds[] = {
    {"jpg", "画像"},       {"jpeg", "画像"},       {"gif", "画像"},  {"png", "画像"},   {"mp4", "動画"},
    {"mov", "動画"},       {"mpg", "動画"},        {"avi", "動画"},  {"3gp", "動画"},   {"wmv", "動画"},
    {"3g2", "動画"},       {"asf", "動画"},        {"wav", "音声"},  {"aif", "音声"},   {"aiff", "音声"},
    {"m4a", "音声"},       {"aac", "音声"},        {"wma", "音声"},  {"mid", "音声"},   {"midi", "音声"},
    {"ra", "音声"},        {"mp3", "音声"},        {"3ga", "音声"},  {"doc", "Word"},   {"docx", "Word"},
    {"ppt", "PowerPoint"}, {"pptx", "PowerPoint"}, {"xls", "Excel"}, {"xlsx", "Excel"}, {"pdf", "Pdf"},
    {"txt", "テキスト"},
};
constexpr const char* kOtherKind = "その他";

const char* kindOf(std::string_view extension) {
    for (const KindRow& row : kKinds) {
        // The rows are in lower case and compared exactly, so "JPG" ends up as kOtherKind, as does
        // an empty extension.
        if (extension == row.extension) return row.kind;
    }
    return kOtherKind;
}

// `digits` laid out as "YYYY/MM/DD hh:mm:ss" up to `groups` groups, as far as
// the text goes.
void formatDigits(std::string* destination, const char* datetime, int groups) {
    static const struct {
        size_t width;
        const char* before;
    } kGroups[] = {{4, ""}, {2, "/"}, {2, "/"}, {2, " "}, {2, ":"}, {2, ":"}};
    // 14 is the sum of the group widths; later characters are ignored, and a longer text is not
    // read past that point.
    const std::string_view text(datetime, strnlen(datetime, 14));
    destination->clear();
    size_t at = 0;
    // A short text ends the layout early: "202403151" with six groups gives "2024/03/15 1". The
    // characters are not checked to be digits.
    for (int g = 0; g < groups && at < text.size(); ++g) {
        destination->append(kGroups[g].before);
        destination->append(text.substr(at, kGroups[g].width));
        at += kGroups[g].width;
    }
}

bool normalize(const icu::Normalizer2* normalizer, std::string_view text, std::string* out) {
    UErrorCode status = U_ZERO_ERROR;
    // ICU puts U+FFFD in place of ill-formed UTF-8, so bad bytes do not make the call fail.
    const icu::UnicodeString source =
        icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), static_cast<int32_t>(text.size())));
    icu::UnicodeString result;
    normalizer->normalize(source, result, status);
    if (U_FAILURE(status)) return false;
    // toUTF8String appends, so old content has to go first; after a failure *out is still
    // untouched.
    out->clear();
    result.toUTF8String(*out);
    return true;
}

int convTo(const icu::Normalizer2* normalizer, std::string* destination, int64_t size, const char* text,
           const char* function, int line) {
    if (destination == nullptr || text == nullptr) return badArgument(function, line);
    // Refused before the cast below, which would turn a negative size into a huge limit.
    if (size <= 0) return kErrBadArgument;
    try {
        std::string normal;
        if (normalizer == nullptr || !normalize(normalizer, text, &normal)) return kErrSystem;
        // The cut comes after normalising because the length can change: "é" takes 2 bytes in NFC
        // and 3 in NFD.
        assignCut(destination, normal, static_cast<size_t>(size));
    } catch (const std::bad_alloc&) {
        return kErrNoMemory;
    }
    return kOk;
}

// ICU owns the instance and shares it, so it must not be deleted; null means ICU could not supply
// it.
const icu::Normalizer2* nfc() {
    UErrorCode status = U_ZERO_ERROR;
    const icu::Normalizer2* n = icu::Normalizer2::getNFCInstance(status);
    return U_FAILURE(status) ? nullptr : n;
}

const icu::Normalizer2* nfd() {
    UErrorCode status = U_ZERO_ERROR;
    const icu::Normalizer2* n = icu::Normalizer2::getNFDInstance(status);
    return U_FAILURE(status) ? nullptr : n;
}

// `info` takes the failure when given, and the log gets it otherwise. `withErrno` matters only for
// the log, where the fixed value ENOMEM is written, not the current errno.
void reportNoMemory(ErrorInfo* info, const char* function, int line, bool withErrno) {
    if (info != nullptr) {
        info->setError(kErrNoMemory, __FILE__, function, line, nullptr);
    } else if (withErrno) {
        writeErrorLogWithInteger(__FILE__, function, line, getErrorMessage(kErrNoMemory), nullptr, "errno", ENOMEM);
    } else {
        writeErrorLog(__FILE__, function, line, getErrorMessage(kErrNoMemory));
    }
}

// Distances of the stored-password rotation.
constexpr int kLetterShift = 11;
// Text comes back only with the distances it was rotated by, so changing either one makes text
// scrambled earlier unreadable.
constexpr int kDigitShift = 7;

// Moves letters within their own case and digits within 0 to 9; other bytes, UTF-8 sequences
// included, stay. With 11 and 7, 'P' (15) becomes (15 + 11) % 26 = 0, 'A', and '5' becomes '2'.
// The shifts must not be negative, or % could yield a negative offset.
void rotate(std::string* text, int letterShift, int digitShift) {
    if (text == nullptr) return;
    for (char& c : *text) {
        if (c >= 'A' && c <= 'Z') {
            c = static_cast<char>('A' + (c - 'A' + letterShift) % 26);
        } else if (c >= 'a' && c <= 'z') {
            c = static_cast<char>('a' + (c - 'a' + letterShift) % 26);
        } else if (c >= '0' && c <= '9') {
            c = static_cast<char>('0' + (c - '0' + digitShift) % 10);
        }
    }
}

}  // namespace

// The digits are gathered unsigned and then taken as signed, so sixteen times "f" gives -1.
int64_t convHexstrToLong(const char* text) { return static_cast<int64_t>(parseHex<uint64_t>(text)); }

uint32_t convHexstrToInt(const char* text) { return parseHex<uint32_t>(text); }

int getNameFromPath(std::string* parent, std::string* name, const char* path, const char* separator) {
    if (name == nullptr || path == nullptr || separator == nullptr || *separator == '\0') {
        return badArgument(__func__, __LINE__);
    }
    try {
        const std::string_view text(path);
        // Only the first character of `separator` is used.
        const size_t at = text.rfind(*separator);
        // A path without a separator, or one that ends with it, is returned whole as the name:
        // "a/b/" stays "a/b/" with an empty parent.
        if (at == std::string_view::npos || at + 1 == text.size()) {
            name->assign(text);
            if (parent != nullptr) parent->clear();
        } else {
            name->assign(text.substr(at + 1));
            // "/a/b" splits into "/a" and "b", while "/b" gives an empty parent, not "/".
            if (parent != nullptr) parent->assign(text.substr(0, at));
        }
    } catch (const std::bad_alloc&) {
        return kErrNoMemory;
    }
    return kOk;
}

// Swaps the last name of the path: "/a/old" with "new" gives "/a/new". The slash is added in any
// case, so "old" alone gives "/new".
std::string renamedPath(std::string_view path, std::string_view name) {
    const size_t slash = path.rfind('/');
    std::string renamed(slash == std::string_view::npos ? std::string_view() : path.substr(0, slash));
    renamed += '/';
    renamed += name;
    return renamed;
}

int getExtensionFromPath(std::string* buffer, size_t size, const char* path) {
    if (buffer == nullptr || path == nullptr) return badArgument(__func__, __LINE__);
    try {
        assignCut(buffer, extensionOf(path), size);
    } catch (const std::bad_alloc&) {
        return kErrNoMemory;
    }
    return kOk;
}

int getFileTypeText(std::string* buffer, size_t size, const char* path) {
    if (buffer == nullptr || path == nullptr) return badArgument(__func__, __LINE__);
    try {
        // The limit is in bytes: "画像" takes 6, so it needs a size of at least 7 to arrive whole.
        assignCut(buffer, kindOf(extensionOf(path)), size);
    } catch (const std::bad_alloc&) {
        return kErrNoMemory;
    }
    return kOk;
}

// Expects the extension without its dot; ".jpg" matches no row. A null argument is not logged
// here, unlike in getFileTypeText.
int getFileTypeTextFromExtension(std::string* buffer, size_t size, const char* extension) {
    if (buffer == nullptr || extension == nullptr) return kErrBadArgument;
    try {
        assignCut(buffer, kindOf(extension), size);
    } catch (const std::bad_alloc&) {
        return kErrNoMemory;
    }
    return kOk;
}

// Changes ASCII letters only, so multibyte characters pass through. It writes just the bytes
// before the closing zero, which is not copied; both pointers may be equal for a change in place.
void convToLowerStr(char* destination, const char* source) {
    if (destination == nullptr || source == nullptr) return;
    for (; *source != '\0'; ++source, ++destination) {
        const char c = *source;
        *destination = (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
    }
}

void convToUpperStr(char* destination, const char* source) {
    if (destination == nullptr || source == nullptr) return;
    for (; *source != '\0'; ++source, ++destination) {
        const char c = *source;
        *destination = (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
    }
}

// The unit is chosen from the exact byte count and the value rounded afterwards: 1536 gives
// "1.5KB", and 1048575 is still in the KB range and prints as "1024.0KB".
int getSizeText(std::string* buffer, int64_t bytes) {
    if (buffer == nullptr) return badArgument(__func__, __LINE__);
    if (bytes < 0) return kErrBadArgument;
    char text[64];
    const double value = static_cast<double>(bytes);
    if (bytes < 1024) {
        std::snprintf(text, sizeof text, "%" PRId64 "B", bytes);
    } else if (bytes <= 1048575) {
        std::snprintf(text, sizeof text, "%0.1fKB", value / 1024);
    } else if (bytes <= 1073741823) {
        std::snprintf(text, sizeof text, "%0.1fMB", value / 1024 / 1024);
    } else if (bytes <= 1099511627775) {
        std::snprintf(text, sizeof text, "%0.1fGB", value / 1024 / 1024 / 1024);
    } else {
        std::snprintf(text, sizeof text, "%0.1fTB", value / 1024 / 1024 / 1024 / 1024);
    }
    try {
        buffer->assign(text);
    } catch (const std::bad_alloc&) {
        return kErrNoMemory;
    }
    return kOk;
}

int convDatetimeToDatetimestr(std::string* destination, const char* datetime) {
    if (destination == nullptr || datetime == nullptr) return badArgument(__func__, __LINE__);
    try {
        formatDigits(destination, datetime, 6);
    } catch (const std::bad_alloc&) {
        return kErrNoMemory;
    }
    return kOk;
}

int convDatetimeToDatestr(std::string* destination, const char* datetime) {
    if (destination == nullptr || datetime == nullptr) return badArgument(__func__, __LINE__);
    try {
        // Three groups stop after the day, so "20240315123000" gives "2024/03/15".
        formatDigits(destination, datetime, 3);
    } catch (const std::bad_alloc&) {
        return kErrNoMemory;
    }
    return kOk;
}

void copyDatetime(DatetimeRecord* destination, const DatetimeRecord* source) {
    if (destination == nullptr || source == nullptr) return;
    *destination = *source;
}

int getTimeOfDay(struct timeval* time, void* timeZone) {
    return ::gettimeofday(time, static_cast<struct timezone*>(timeZone));
}

// Finds the latest planned backup time that is not after `now`, in local time: first how many days
// to go back, then the date from that. *datetime is written only on success.
int getLastTimeAutobackupDatetime(DatetimeRecord* datetime, const BackupTiming& timing, time_t now) {
    if (datetime == nullptr) return kErrBadArgument;
    struct tm today {};
    if (::localtime_r(&now, &today) == nullptr) return kErrSystem;
    // The planned minute itself counts as passed, so a 9:30 backup is due today from 9:30:00 on.
    const bool passed = timing.hour < today.tm_hour || (timing.hour == today.tm_hour && timing.minute <= today.tm_min);
    // tm_wday counts from Sunday; the flags from Monday.
    const int weekday = (today.tm_wday + 6) % 7;
    int offset = 0;
    // With '1' the weekday flags are not looked at: the last run is today's, or yesterday's while
    // today's time is still to come.
    if (timing.timingFlg == '1') {
        offset = passed ? 0 : -1;
    } else if (timing.weekdays[weekday] && passed) {
        offset = 0;
    } else {
        bool found = false;
        // Going back 7 days reaches the same weekday a week ago, needed when only today is flagged
        // and its time has not come. On a Wednesday (2) with only Monday (0) flagged, the loop
        // stops at back = 2. The + 7 keeps the index from going negative.
        for (int back = 1; back <= 7 && !found; ++back) {
            if (timing.weekdays[(weekday - back + 7) % 7]) {
                offset = -back;
                found = true;
            }
        }
        if (!found) {
            writeErrorLog(TM_LOG_HERE, getErrorMessage(kErrSystem));
            return kErrSystem;
        }
    }
    struct tm due = today;
    // The day may drop to 0 or below; mktime carries it into the month before, so 1 March minus 2
    // days becomes 27 February in a common year.
    due.tm_mday += offset;
    due.tm_hour = timing.hour;
    due.tm_min = timing.minute;
    due.tm_sec = 0;
    // -1 lets mktime work out daylight saving for the due day, which can differ from today's.
    due.tm_isdst = -1;
    const time_t dueTime = std::mktime(&due);
    struct tm result {};
    if (dueTime == static_cast<time_t>(-1) || ::localtime_r(&dueTime, &result) == nullptr) {
        return kErrSystem;
    }
    datetime->year = result.tm_year + 1900;
    datetime->month = result.tm_mon + 1;
    datetime->day = result.tm_mday;
    datetime->hour = result.tm_hour;
    datetime->minute = result.tm_min;
    datetime->second = result.tm_sec;
    return kOk;
}

// Copies `length` bytes unchanged and adds a closing zero; no conversion takes place. A null `rc`
// or `text` gives null without setting a code.
std::unique_ptr<char[]> mallocUtf8ToUnicode(int* rc, const char* text, size_t length, ErrorInfo* info) {
    if (rc == nullptr || text == nullptr) return nullptr;
    std::unique_ptr<char[]> copy(new (std::nothrow) char[length + 1]);
    // For SIZE_MAX the length + 1 above wraps to 0 and the allocation can succeed, so that length
    // is ruled out before the copy.
    if (!copy || length == SIZE_MAX) {
        reportNoMemory(info, __func__, __LINE__, false);
        *rc = kErrNoMemory;
        return nullptr;
    }
    std::memcpy(copy.get(), text, length);
    copy[length] = '\0';
    *rc = kOk;
    return copy;
}

// Returns the text in NFC as a zero-terminated buffer. `length` decides how much is read, so the
// input needs no closing zero.
std::unique_ptr<char[]> mallocUnicodeToUtf8(int* rc, const char* text, size_t length, ErrorInfo* info) {
    if (rc == nullptr || text == nullptr) return nullptr;
    std::string normal;
    try {
        const icu::Normalizer2* normalizer = nfc();
        if (normalizer == nullptr || !normalize(normalizer, std::string_view(text, length), &normal)) {
            writeErrorLog(TM_LOG_HERE, getErrorMessage(kErrSystem));
            *rc = kErrSystem;
            return nullptr;
        }
    } catch (const std::bad_alloc&) {
        // Null is passed in place of `info`, so running out of memory while normalising goes to
        // the log; the allocation below reports to `info`.
        reportNoMemory(nullptr, __func__, __LINE__, true);
        *rc = kErrNoMemory;
        return nullptr;
    }
    // The buffer holds at least length + 1 bytes even when NFC makes the text shorter, and the ()
    // below zeroes it, which also ends the text.
    const size_t size = (normal.size() > length ? normal.size() : length) + 1;
    std::unique_ptr<char[]> result(new (std::nothrow) char[size]());
    if (!result) {
        reportNoMemory(info, __func__, __LINE__, false);
        *rc = kErrNoMemory;
        return nullptr;
    }
    std::memcpy(result.get(), normal.data(), normal.size());
    *rc = kOk;
    return result;
}

int convToNfc(std::string* destination, int64_t size, const char* text) {
    return convTo(nfc(), destination, size, text, __func__, __LINE__);
}

int convToNfd(std::string* destination, int64_t size, const char* text) {
    return convTo(nfd(), destination, size, text, __func__, __LINE__);
}

void replaceString(std::string* buffer, const char* search, const char* replacement) {
    // An empty search text would match at every position without moving on, so the loop below
    // would not end.
    if (buffer == nullptr || search == nullptr || replacement == nullptr || *search == '\0') {
        return;
    }
    const std::string_view needle(search);
    size_t at = buffer->find(needle);
    if (at == std::string::npos) return;
    try {
        std::string out;
        out.reserve(buffer->size());
        size_t from = 0;
        while (at != std::string::npos) {
            out.append(*buffer, from, at - from);
            out.append(replacement);
            from = at + needle.size();
            // The search goes on behind the match in the old text, so replacements are not
            // searched again: "a" to "aa" turns "aba" into "aabaa".
            at = buffer->find(needle, from);
        }
        out.append(*buffer, from, std::string::npos);
        // Swapping comes last, so when memory runs out earlier the buffer keeps its old text and
        // the caller gets no sign of it.
        buffer->swap(out);
    } catch (const std::bad_alloc&) {
    }
}

void scrambleString(std::string* text) { rotate(text, kLetterShift, kDigitShift); }

// Rotates by the rest of the circle, 15 letters and 3 digits, so 'A' goes back to 'P' and '2' to
// '5'.
void unscrambleString(std::string* text) { rotate(text, 26 - kLetterShift, 10 - kDigitShift); }

// Decodes each sequence and checks its value as well as its byte pattern. An empty text is valid,
// and so are zero bytes within it.
bool isValidUtf8(std::string_view text) {
    size_t i = 0;
    while (i < text.size()) {
        const auto lead = static_cast<unsigned char>(text[i]);
        size_t length = 0;
        uint32_t codePoint = 0;
        if (lead < 0x80) {
            ++i;
            // Leads 0xC0 and 0xC1 fall through to the refusal below because they could only begin
            // overlong forms of ASCII.
            continue;
        } else if (lead >= 0xC2 && lead <= 0xDF) {
            length = 2;
            codePoint = lead & 0x1Fu;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            length = 3;
            codePoint = lead & 0x0Fu;
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            length = 4;
            codePoint = lead & 0x07u;
        } else {
            return false;
        }
        // A sequence cut off by the end of the text is refused before its missing bytes are read.
        if (i + length > text.size()) return false;
        for (size_t k = 1; k < length; ++k) {
            const auto next = static_cast<unsigned char>(text[i + k]);
            if ((next & 0xC0u) != 0x80u) return false;
            codePoint = (codePoint << 6) | (next & 0x3Fu);
        }
        // The smallest value for the length catches overlong forms: E0 80 80 decodes to 0, below
        // 0x800. ED A0 80 gives the surrogate 0xD800 and F4 90 80 80 gives 0x110000, and both are
        // refused as well.
        const uint32_t smallest = length == 3 ? 0x800u : length == 4 ? 0x10000u : 0x80u;
        if (codePoint < smallest || codePoint > 0x10FFFFu || (codePoint >= 0xD800u && codePoint <= 0xDFFFu)) {
            return false;
        }
        i += length;
    }
    return true;
}

}  // namespace tenmori
