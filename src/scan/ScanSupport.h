#pragma once

// List sections as the reply scanners read them, beyond the reading engine.

#include <span>
#include <string>
#include <string_view>

#include "scan/XmlScan.h"

namespace tenmori {

// Reads the items of a list whose cursor starts at `listOpen` (searched from
// the start of the body): `count` fresh records of `fields`, each given to
// `prepare` before and to `append` after its table is read. A count below 1,
// or a missing list element, reads nothing.
template <class Record, class Prepare, class Append>
int readSection(XmlScan& scan, std::string_view listOpen, int count, std::span<const Field<Record>> fields,
                Prepare prepare, Append append) {
    if (count < 1) return 0;
    scan.cursor = scan.find(listOpen, 0);
    if (scan.cursor == XmlScan::npos) return 0;
    return readItems(scan, count, fields, prepare, append);
}

template <class Record, size_t N, class Prepare, class Append>
int readSection(XmlScan& scan, std::string_view listOpen, int count, const Field<Record> (&fields)[N], Prepare prepare,
                Append append) {
    return readSection(scan, listOpen, count, std::span<const Field<Record>>(fields), prepare, append);
}

// A count attribute or other value read from the scan's cursor: the text
// between `open` and the first `close` after it, decoded, into *text (""
// when either is missing). With `advance`, the cursor moves past `close`.
inline XmlScan::Found readTextAtCursor(XmlScan& scan, std::string_view open, std::string_view close, bool advance,
                                       std::string* text) {
    text->clear();
    const XmlScan::Found found = scan.findPair(open, close, scan.cursor);
    if (!found) return found;
    text->assign(scan.raw(found, scan.width()));
    decodeXmlEntities(text);
    if (advance) scan.cursor = found.after;
    return found;
}

// The count and the total of a paged list element such as
// `<users count="3" total="120">`: the count is the number after `countOpen`
// (up to "total="); the total is the text after the body's first "total="
// and its quotation mark, up to the next ">", so the attribute's closing
// quotation mark stays in it (readers take its leading digits).
inline int readPagedCount(XmlScan& scan, std::string_view countOpen, std::string* total) {
    const int count = scan.readCount(countOpen, "total=\"");
    total->assign(scan.raw(scan.findPair("total=\"", ">", 0), scan.width()));
    decodeXmlEntities(total);
    return count;
}

// The setter of a base class of `Record` as a table row of `Record`.
template <class Record, auto Setter>
void applyBaseText(Record& record, const std::string& value) {
    (record.*Setter)(value.c_str());
}
template <ElementName E, class Record, auto Setter>
constexpr Field<Record> baseText() {
    return {tag<E>, FieldKind::Text, &applyBaseText<Record, Setter>};
}

// An element that is read (so a cursor passes it) but not kept.
template <class Record>
void passOver(Record&, const std::string&) {}

// A record that needs nothing before its table is read.
template <class Record>
void noPreparation(Record&) {}

}  // namespace tenmori
