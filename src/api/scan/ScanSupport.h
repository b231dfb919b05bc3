#pragma once

// What the reply scanners share beyond the reading engine: the failure line
// of a scanner and the guard that turns running out of memory into 9004.

#include <new>
#include <span>
#include <string_view>

#include "api/scan/XmlScan.h"

namespace tenmori {

// Writes the error line of a scanner: its name and the message text of
// `code` (9004 with the "errno" pair).
void writeScannerError(const char* scanner, int line, int code);

// Runs a scanner's work; running out of memory becomes 9004 with the
// scanner's line. Items appended before stay in the caller's records.
template <class Work>
int guardScan(const char* scanner, Work&& work) noexcept {
    try {
        return work();
    } catch (const std::bad_alloc&) {
        writeScannerError(scanner, __LINE__, 9004);
        return 9004;
    }
}

// Reads the items of a list whose cursor starts at `listOpen` (searched from
// the start of the body): `count` fresh records of `fields`, each given to
// `prepare` before and to `append` after its table is read. A count below 1,
// or a missing list element, reads nothing.
template <class Record, class Prepare, class Append>
int readSection(XmlScan& scan, std::string_view listOpen, int count,
                std::span<const Field<Record>> fields, Prepare prepare, Append append) {
    if (count < 1) return 0;
    scan.cursor = scan.find(listOpen, 0);
    if (scan.cursor == XmlScan::npos) return 0;
    return readItems(scan, count, fields, prepare, append);
}

// A record that needs nothing before its table is read.
template <class Record>
void noPreparation(Record&) {}

}  // namespace tenmori
