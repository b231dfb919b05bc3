/*
 * Checks a CSV file before its import: whether it can be read, which encoding it is in, how many
 * non-empty lines it has and whether it holds any text. analyzeCSV feeds each chunk to a
 * LineCounter and a Utf8Check, which carry their state from one chunk to the next. Only if the
 * bytes turn out not to be UTF-8 is the file opened again and converted as Shift-JIS. The line
 * count of the first pass serves both encodings.
 */
#include "mynumber/csv/EmployeeCsvAnalysis.h"

#include <unicode/ucnv.h>

#include <QChar>
#include <array>
#include <fstream>
#include <memory>
#include <optional>

#include "core/ResultCodes.h"

namespace tenmori::employee_csv {

namespace {

constexpr size_t kChunk = 64 * 1024;
constexpr int kErrNoImportData = 3335;

// Counts the lines that hold anything, byte by byte. CR and LF never occur
// inside a character of UTF-8 or Shift-JIS, so the bytes tell the breaks.
class LineCounter {
public:
    // pieceLength_ and pendingCr_ survive between calls, so a CR LF pair split over two chunks is
    // still one break.
    void feed(const char* data, size_t size) {
        for (size_t i = 0; i < size; ++i) {
            const char c = data[i];
            if (c == '\n') {
                // A CR just before the LF belongs to the break.
                if (pieceLength_ > 0) ++count_;
                pieceLength_ = 0;
                pendingCr_ = false;
            } else if (c == '\r') {
                // A CR is held back until the next byte shows whether it belongs to a break. In
                // "a\r\r\n" the first CR becomes content, the second goes with the LF, and one
                // line is counted.
                if (pendingCr_) ++pieceLength_;
                pendingCr_ = true;
            } else {
                if (pendingCr_) ++pieceLength_;
                pendingCr_ = false;
                ++pieceLength_;
            }
        }
    }
    int finish() {
        // A CR at the very end has no LF after it, so it is content. The last line need not end in
        // a break: "a\nb" counts one line in feed and one here.
        if (pendingCr_) ++pieceLength_;
        if (pieceLength_ > 0) ++count_;
        pieceLength_ = 0;
        pendingCr_ = false;
        return count_;
    }

private:
    int count_ = 0;
    size_t pieceLength_ = 0;
    bool pendingCr_ = false;
};

// A strict UTF-8 reader (no overlong forms, no surrogates, nothing above
// U+10FFFF) that notes whether any character is not white space.
class Utf8Check {
public:
    void feed(const unsigned char* data, size_t size) {
        for (size_t i = 0; i < size && valid_; ++i) take(data[i]);
    }
    // A file that ends in the middle of a character still has needed_ above 0 and is not UTF-8.
    bool finish() { return valid_ && needed_ == 0; }
    bool hasText() const { return hasText_; }

private:
    void take(unsigned char b) {
        if (needed_ == 0) {
            if (b < 0x80) return character(b);
            // Lead bytes C0 and C1 could only begin overlong forms, so they fall through to
            // invalid. The narrowed second-byte ranges below do the same job: E0 and F0 exclude
            // overlong forms, ED excludes surrogates, and F4 excludes values above U+10FFFF.
            if (b >= 0xC2 && b <= 0xDF) return start(b & 0x1F, 1, 0x80, 0xBF);
            if (b == 0xE0) return start(0, 2, 0xA0, 0xBF);
            if (b == 0xED) return start(0x0D, 2, 0x80, 0x9F);
            if (b >= 0xE1 && b <= 0xEF) return start(b & 0x0F, 2, 0x80, 0xBF);
            if (b == 0xF0) return start(0, 3, 0x90, 0xBF);
            if (b >= 0xF1 && b <= 0xF3) return start(b & 0x07, 3, 0x80, 0xBF);
            if (b == 0xF4) return start(4, 3, 0x80, 0x8F);
            valid_ = false;
            return;
        }
        if (b < lower_ || b > upper_) {
            valid_ = false;
            return;
        }
        // Only the first byte after the lead has a narrowed range; later ones take the full 80 to
        // BF.
        lower_ = 0x80;
        upper_ = 0xBF;
        // Each continuation byte adds six bits. E3 81 82 starts with 3, becomes 0xC1 and ends as
        // 0x3042.
        value_ = (value_ << 6) | (b & 0x3F);
        if (--needed_ == 0) character(value_);
    }
    void start(char32_t value, int needed, unsigned char lower, unsigned char upper) {
        value_ = value;
        needed_ = needed;
        lower_ = lower;
        upper_ = upper;
    }
    void character(char32_t c) {
        if (!hasText_ && !QChar::isSpace(c)) hasText_ = true;
    }

    bool valid_ = true;
    bool hasText_ = false;
    int needed_ = 0;
    char32_t value_ = 0;
    unsigned char lower_ = 0x80;
    unsigned char upper_ = 0xBF;
};

// Lets the unique_ptr close the converter on each return path; it does not call the deleter for a
// null pointer.
struct ConverterClose {
    void operator()(UConverter* converter) const { ucnv_close(converter); }
};

// Reads the file as Shift-JIS (windows-31j), stopping at the first byte
// sequence that is no character. Empty when unreadable or not Shift-JIS;
// else whether any character is not white space.
std::optional<bool> shiftJisHasText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<UConverter, ConverterClose> converter(ucnv_open("windows-31j", &status));
    if (U_FAILURE(status)) return std::nullopt;
    // ICU's default is to substitute a replacement for bad bytes. The stop callback turns them
    // into an error instead, which is how other encodings are recognised.
    ucnv_setToUCallBack(converter.get(), UCNV_TO_U_CALLBACK_STOP, nullptr, nullptr, nullptr, &status);
    if (U_FAILURE(status)) return std::nullopt;
    std::array<char, kChunk> bytes{};
    std::array<UChar, kChunk> chars{};
    bool hasText = false;
    for (;;) {
        in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        const std::streamsize got = in.gcount();
        if (got < 0 || in.bad()) return std::nullopt;
        // On the last piece this flag makes the converter flush, so a half character at the end is
        // an error. Before that, a double-byte character split between pieces waits inside the
        // converter.
        const bool last = in.eof() || got == 0;
        const char* source = bytes.data();
        const char* sourceEnd = source + got;
        // Converted in rounds: the output buffer may fill before the input ends.
        do {
            UChar* target = chars.data();
            status = U_ZERO_ERROR;
            ucnv_toUnicode(converter.get(), &target, chars.data() + chars.size(), &source, sourceEnd, nullptr, last,
                           &status);
            // An overflow only means that chars is full; source has advanced, and the next round
            // continues from there.
            if (U_FAILURE(status) && status != U_BUFFER_OVERFLOW_ERROR) return std::nullopt;
            for (const UChar* c = chars.data(); c != target && !hasText; ++c) hasText = !QChar::isSpace(*c);
        } while (status == U_BUFFER_OVERFLOW_ERROR);
        if (last) break;
    }
    return hasText;
}

}  // namespace

CsvAnalysis analyzeCSV(const std::string& path) {
    CsvAnalysis result;
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        result.code = kErrPathMissing;
        return result;
    }
    LineCounter lines;
    Utf8Check utf8;
    std::array<char, kChunk> bytes{};
    for (;;) {
        in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        const std::streamsize got = in.gcount();
        if (in.bad()) {
            result.code = kErrPathMissing;
            return result;
        }
        // A short final read still delivers bytes, so they are fed before the end-of-file test
        // below.
        if (got <= 0) break;
        lines.feed(bytes.data(), static_cast<size_t>(got));
        utf8.feed(reinterpret_cast<const unsigned char*>(bytes.data()), static_cast<size_t>(got));
        if (in.eof()) break;
    }
    const int count = lines.finish();
    bool hasText = utf8.hasText();
    // hasText from the UTF-8 reader covers only the bytes before the first bad one, so the
    // Shift-JIS result replaces it.
    if (!utf8.finish()) {
        const std::optional<bool> sjis = shiftJisHasText(path);
        if (!sjis.has_value()) {
            result.code = kErrPathMissing;
            return result;
        }
        hasText = *sjis;
        result.shiftJis = true;
    }
    result.lineCount = count;
    // The count is kept even with an error code: a file of two spaces and a line break gives
    // lineCount 1 and 3335.
    result.code = hasText ? kOk : kErrNoImportData;
    return result;
}

}  // namespace tenmori::employee_csv
