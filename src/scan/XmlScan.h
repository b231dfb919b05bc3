#pragma once

// The reading engine of the service's XML replies. Replies are not parsed as
// XML: values are found by literal search for their opening and closing tag
// texts, which is what the service's replies are written for (and what keeps
// unusual replies readable the same way every time).
//
// Each scanner is a table of element rules (`Field`): the tag, how the value
// is converted, which record setter receives it, and when the element is read
// at all. `XmlScan` holds one reply and answers the searches; its searches
// remember their last answer per tag text, so a tag missing from every item of
// a long list costs one pass over the reply, not one pass per item.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <new>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "core/ResultCodes.h"

namespace tenmori {

// Widths of the value buffers, terminating NUL included: a value keeps at
// most width - 1 bytes, cut at a character boundary.
inline constexpr size_t kValueWidth769 = 769;
inline constexpr size_t kValueWidth1025 = 1025;
inline constexpr size_t kValueWidth1537 = 1537;
inline constexpr size_t kValueWidth3001 = 3001;
inline constexpr size_t kValueWidth4097 = 4097;
inline constexpr size_t kValueWidth12289 = 12289;
// Ids (files, folders, backup runs) are 32 characters.
inline constexpr size_t kIdWidth = 33;
inline constexpr size_t kNoWidthLimit = SIZE_MAX;

// The tag-pair read. Searches `openTag` from *cursor, then `closeTag` from
// the first byte of the opening tag found; the value is what lies between.
// - Length mode (`length` given): stores the value's length; nothing is
//   copied and the cursor stays.
// - Copy mode (`buffer` given, `length` null): a non-empty value replaces
//   *buffer, cut to width - 1 bytes without splitting a UTF-8 character; an
//   empty value leaves *buffer as it is. With `advance`, the cursor moves to
//   the first byte after the closing tag (also for an empty value).
// Nothing happens when the opening or closing tag is not found, when both
// `buffer` and `length` are null, when `cursor` is null or *cursor is null,
// or when a tag text is null or empty. A closing text that overlaps the
// opening text gives an empty value.
void getTagValue(std::string* buffer, uint64_t* length, const char** cursor, const char* openTag, const char* closeTag,
                 bool advance, size_t width = kNoWidthLimit);

// Decodes "&lt;", "&gt;", "&#039;", "&quot;" and "&amp;" in one pass from
// left to right, in place; a decoded character is not examined again and any
// other '&' stays as it is.
void decodeXmlEntities(char* value);
void decodeXmlEntities(std::string* value);

// Value conversions of the scanners.
// The leading decimal integer (blanks and a sign allowed first), 0 when there
// is none; out-of-range values saturate.
int32_t toNumber(std::string_view value);
int64_t toSize(std::string_view value);
// The leading decimal floating-point number, 0.0 when there is none.
double toRate(std::string_view value);
// Removes every ' ', '/' and ':' (date-times become their 14 digits).
void stripDateTime(std::string* value);

enum class FieldKind : uint8_t {
    Text,       // decoded copy
    Character,  // first byte, 0 when empty
    Flag,       // first byte is '1'
    Number,     // leading int32
    Size,       // leading int64
    Rate,       // leading double
    Date,       // stripped of ' ', '/', ':', then decoded
    LongText,   // decoded copy without a width limit
    Base64,     // the Base64 text as sent, without a width limit or entity decoding
};

// An element's opening and closing tag texts.
struct TagPair {
    std::string_view open;
    std::string_view close;
};

// The tag texts of an element name, made at compile time: tag<"file_id">
// is {"<file_id>", "</file_id>"}.
template <size_t N>
struct ElementName {
    char open[N + 1]{};
    char close[N + 2]{};
    consteval ElementName(const char (&name)[N]) {
        open[0] = '<';
        close[0] = '<';
        close[1] = '/';
        for (size_t i = 0; i + 1 < N; ++i) {
            open[i + 1] = name[i];
            close[i + 2] = name[i];
        }
        open[N] = '>';
        close[N + 1] = '>';
    }
};

template <ElementName E>
inline constexpr TagPair tag{std::string_view(E.open, sizeof(E.open)), std::string_view(E.close, sizeof(E.close))};

// The embedded preview image (its opening tag carries an attribute).
inline constexpr TagPair kPreviewTag{"<preview base64=\"true\">", "</preview>"};

// One element of a scanner's table.
template <class Record>
struct Field {
    using Apply = void (*)(Record&, const std::string&);
    using When = bool (*)(const Record&);

    TagPair tag;
    FieldKind kind = FieldKind::Text;
    Apply apply = nullptr;
    // Read only when this holds for the record as filled so far.
    When when = nullptr;
    // An empty value leaves the record's field as it was.
    bool onlyWhenNotEmpty = false;
    // Read only when found before the table's next element (searched from
    // the same place); skipped when that element is missing.
    bool guardedByNext = false;

    constexpr Field ifNotEmpty() const {
        Field f = *this;
        f.onlyWhenNotEmpty = true;
        return f;
    }
    constexpr Field onlyWhen(When predicate) const {
        Field f = *this;
        f.when = predicate;
        return f;
    }
    constexpr Field beforeNext() const {
        Field f = *this;
        f.guardedByNext = true;
        return f;
    }
};

namespace scan_detail {

template <class T>
struct MemberOf;
template <class R, class M>
struct MemberOf<M R::*> {
    using type = R;
};
template <auto Setter>
using RecordOf = typename MemberOf<decltype(Setter)>::type;

template <auto Setter>
void applyText(RecordOf<Setter>& r, const std::string& v) {
    (r.*Setter)(v.c_str());
}
template <auto Setter>
void applyCharacter(RecordOf<Setter>& r, const std::string& v) {
    (r.*Setter)(v.empty() ? '\0' : v[0]);
}
template <auto Setter>
void applyFlag(RecordOf<Setter>& r, const std::string& v) {
    (r.*Setter)(!v.empty() && v[0] == '1');
}
template <auto Setter>
void applyNumber(RecordOf<Setter>& r, const std::string& v) {
    (r.*Setter)(toNumber(v));
}
template <auto Setter>
void applySize(RecordOf<Setter>& r, const std::string& v) {
    (r.*Setter)(toSize(v));
}
template <auto Setter>
void applyRate(RecordOf<Setter>& r, const std::string& v) {
    (r.*Setter)(toRate(v));
}

}  // namespace scan_detail

// Table rows: text<"file_id", &FileData::setFileId>() and so on.
template <ElementName E, auto Setter>
constexpr Field<scan_detail::RecordOf<Setter>> text() {
    return {tag<E>, FieldKind::Text, &scan_detail::applyText<Setter>};
}
template <ElementName E, auto Setter>
constexpr Field<scan_detail::RecordOf<Setter>> longText() {
    return {tag<E>, FieldKind::LongText, &scan_detail::applyText<Setter>};
}
template <ElementName E, auto Setter>
constexpr Field<scan_detail::RecordOf<Setter>> date() {
    return {tag<E>, FieldKind::Date, &scan_detail::applyText<Setter>};
}
template <ElementName E, auto Setter>
constexpr Field<scan_detail::RecordOf<Setter>> character() {
    return {tag<E>, FieldKind::Character, &scan_detail::applyCharacter<Setter>};
}
template <ElementName E, auto Setter>
constexpr Field<scan_detail::RecordOf<Setter>> flag() {
    return {tag<E>, FieldKind::Flag, &scan_detail::applyFlag<Setter>};
}
template <ElementName E, auto Setter>
constexpr Field<scan_detail::RecordOf<Setter>> number() {
    return {tag<E>, FieldKind::Number, &scan_detail::applyNumber<Setter>};
}
template <ElementName E, auto Setter>
constexpr Field<scan_detail::RecordOf<Setter>> size() {
    return {tag<E>, FieldKind::Size, &scan_detail::applySize<Setter>};
}
template <ElementName E, auto Setter>
constexpr Field<scan_detail::RecordOf<Setter>> rate() {
    return {tag<E>, FieldKind::Rate, &scan_detail::applyRate<Setter>};
}
// A row whose conversion is its own.
template <ElementName E, class Record>
constexpr Field<Record> custom(FieldKind kind, void (*apply)(Record&, const std::string&)) {
    return {tag<E>, kind, apply};
}

// A row with tag texts of its own (attributes in the opening tag).
template <class Record>
constexpr Field<Record> element(TagPair pair, FieldKind kind, void (*apply)(Record&, const std::string&)) {
    return {pair, kind, apply};
}

// Decodes the run of Base64 characters at the start of `text` into *bytes.
void decodeBase64(const char* text, std::string* bytes);

// One reply being scanned: the body up to its first NUL, only read.
class XmlScan {
public:
    static constexpr size_t npos = std::string_view::npos;

    // Where one element was found: its value is [begin, end), and `after`
    // is the first byte after its closing tag.
    struct Found {
        size_t begin = npos;
        size_t end = npos;
        size_t after = npos;
        explicit operator bool() const { return begin != npos; }
        size_t length() const { return end - begin; }
    };

    XmlScan(const char* body, size_t width);
    XmlScan(const XmlScan&) = delete;
    XmlScan& operator=(const XmlScan&) = delete;

    std::string_view body() const { return body_; }
    size_t width() const { return width_; }

    // The first occurrence of `text` at or after `from` (npos when none, or
    // when `from` is npos). Answers are remembered per text, so repeated
    // searches that move forward cost one pass over the body in all. A text
    // is known by its address: pass tag texts that live as long as the scan
    // (literals, the tables' tags), never a temporary string.
    size_t find(std::string_view text, size_t from);

    // The tag-pair search of `getTagValue` from `from`.
    Found findPair(std::string_view open, std::string_view close, size_t from);
    Found findPair(const TagPair& pair, size_t from) { return findPair(pair.open, pair.close, from); }

    // The raw value of a found element, cut to `width` - 1 bytes at a
    // character boundary (kNoWidthLimit: whole).
    std::string_view raw(const Found& f, size_t width) const;

    // Reads an element into `value` the way the kind wants it: cut to the
    // scan's width (long texts whole), date-times stripped, then decoded.
    // `value` is emptied first, so a missing element leaves it empty.
    Found read(const TagPair& pair, FieldKind kind, size_t from, std::string* value);

    // A count attribute such as `<files count="2">`: `open` is the text up to
    // and including the opening quotation mark, `close` the text after the
    // value. Searched from the start of the body; 0 when missing or empty.
    int readCount(std::string_view open, std::string_view close = "\">");

    // The cursor of the list or section being read (npos: unset).
    size_t cursor = 0;

    // A value buffer for table reading, kept across items.
    std::string scratch;

    // Bytes examined by the searches so far (for checking that a scan stays
    // linear in the size of the body).
    size_t searchedBytes() const { return searched_; }

private:
    struct Memo {
        const char* key;
        size_t keyLength;
        size_t from;
        size_t found;
    };

    std::string_view body_;
    size_t width_;
    std::vector<Memo> memo_;
    size_t lastMemo_ = 0;
    size_t searched_ = 0;
};

// Single values -------------------------------------------------------------

// Reads the first occurrence of `pair` in the body, cut to the scan's width
// and decoded, into *value ("" when the element is missing).
void readBodyValue(XmlScan& scan, const TagPair& pair, std::string* value);

// Stores `value` into a caller's buffer of `width` bytes: cut to width - 1
// bytes at a character boundary.
void assignCut(std::string* destination, std::string_view value, size_t width);

// Writes the error line of a scanner: its name and the message text of `code`.
void logScanError(const char* scanner, int line, int code);

// Runs a scanner's work and turns running out of memory into 9004 with its
// log line (the items appended before stay in the caller's list).
template <class Work>
int runScanner(const char* scanner, Work&& work) noexcept {
    try {
        return work();
    } catch (const std::bad_alloc&) {
        logScanError(scanner, __LINE__, 9004);
        return kErrNoMemory;
    }
}

// How a table is read.
enum class Lookup : uint8_t {
    Body,    // every element from the start of the body; no cursor moves
    Cursor,  // every element from the scan's cursor, moved past each one found
};

// Reads the rows of `fields` into `record` in order. Returns 0 (a body that
// lacks elements is no failure).
template <class Record>
void readFields(XmlScan& scan, std::type_identity_t<std::span<const Field<Record>>> fields, Lookup lookup,
                Record& record) {
    std::string& value = scan.scratch;
    for (size_t i = 0; i < fields.size(); ++i) {
        const Field<Record>& field = fields[i];
        if (field.when != nullptr && !field.when(record)) continue;
        const size_t from = lookup == Lookup::Body ? 0 : scan.cursor;
        if (field.guardedByNext) {
            const size_t at = scan.find(field.tag.open, from);
            const size_t next = i + 1 < fields.size() ? scan.find(fields[i + 1].tag.open, from) : XmlScan::npos;
            if (at == XmlScan::npos || next == XmlScan::npos || at >= next) continue;
        }
        const XmlScan::Found found = scan.read(field.tag, field.kind, from, &value);
        if (found && lookup == Lookup::Cursor) scan.cursor = found.after;
        if (field.onlyWhenNotEmpty && value.empty()) continue;
        field.apply(record, value);
    }
}

// Reads `count` items of a list by cursor lookup from the scan's cursor
// (bounded by `boundCount`): each a fresh record, given to `prepare` before
// its table is read and to `append` after, which adds it to the caller's list
// and gives the result code. A non-zero code ends the reading at once; the
// items appended before stay.
template <class Record, class Prepare, class Append>
int readItems(XmlScan& scan, int count, std::span<const Field<Record>> fields, Prepare prepare, Append append);

// The most items a list of the body can really hold: every item has at least
// one element of its table, so a count the service announces beyond that
// cannot describe items that are present.
template <class Record>
int boundCount(const XmlScan& scan, int count, std::span<const Field<Record>> fields) {
    if (count < 1 || fields.empty()) return 0;
    size_t smallest = SIZE_MAX;
    for (const auto& f : fields) smallest = std::min(smallest, f.tag.open.size() + f.tag.close.size());
    const size_t capacity = scan.body().size() / smallest;
    return static_cast<size_t>(count) > capacity ? static_cast<int>(capacity) : count;
}

template <class Record, size_t N, class Prepare, class Append>
int readItems(XmlScan& scan, int count, const Field<Record> (&fields)[N], Prepare prepare, Append append) {
    return readItems(scan, count, std::span<const Field<Record>>(fields), prepare, append);
}

// Empty items at the end of a list: a count announced beyond the items a
// body holds gives empty records for the rest, but only a few, or as many as
// take no more memory than the body itself, so that a hostile count cannot
// make a small reply fill the memory.
inline constexpr size_t kFewEmptyItems = 16;

class EmptyItemBudget {
public:
    explicit EmptyItemBudget(size_t allowed = kFewEmptyItems) : left_(allowed) {}

    // The budget of a list of `Record`s read from `scan`'s body.
    template <class Record>
    static EmptyItemBudget forBodyOf(const XmlScan& scan) {
        return EmptyItemBudget(std::max(kFewEmptyItems, scan.body().size() / sizeof(Record)));
    }

    // Whether one more item may be kept; `empty`: the body held nothing of it.
    bool keep(bool empty) {
        if (!empty) return true;
        if (left_ == 0) return false;
        --left_;
        return true;
    }

private:
    size_t left_;
};

template <class Record, class Prepare, class Append>
int readItems(XmlScan& scan, int count, std::span<const Field<Record>> fields, Prepare prepare, Append append) {
    const int items = boundCount(scan, count, fields);
    EmptyItemBudget empties = EmptyItemBudget::forBodyOf<Record>(scan);
    // Once an item finds nothing, every later one finds nothing either: they
    // are read from an empty body instead of searching the rest again.
    XmlScan blank("", scan.width());
    bool exhausted = false;
    for (int i = 0; i < items; ++i) {
        Record record;
        prepare(record);
        const size_t before = scan.cursor;
        readFields(exhausted ? blank : scan, fields, Lookup::Cursor, record);
        exhausted = exhausted || scan.cursor == before;
        if (!empties.keep(exhausted)) break;
        const int result = append(record);
        if (result != 0) return result;
    }
    return 0;
}

}  // namespace tenmori
