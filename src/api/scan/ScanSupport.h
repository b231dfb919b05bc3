#pragma once

// List sections as the reply scanners read them, beyond the reading engine.

#include <span>
#include <string_view>

#include "api/scan/XmlScan.h"

namespace tenmori {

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
