#pragma once

// Which entry of a list of local paths another entry's name clashes with:
// two names of one folder that differ only in their Unicode normal form
// (`nameClashKey`) would be one name on the service, so a scan with
// `ScanRules::nameClashes` lets the first go and flags the other
// (`ScanNote::NameTaken`). The scan keeps no pairing, so the partner is
// found again from the paths.

#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "core/TextHelpers.h"

namespace tenmori {

class NameClashFinder {
public:
    // An entry (its full path) whose partner is wanted.
    void want(std::string_view path);
    bool empty() const { return folders_.empty(); }
    // Every entry of the list, in list order; the first one of a wanted
    // entry's folder whose name has the same clash key (and other bytes) is
    // its partner.
    void offer(std::string_view path);
    // The name of the entry `path` clashes with; empty when none was offered
    // (or `path` was not wanted).
    std::string_view partnerOf(std::string_view path) const;

private:
    struct Wanted {
        std::string name;
        std::string key;
        std::string partner;
    };
    // Wanted entries by their folder's path.
    std::unordered_map<std::string, std::vector<Wanted>, TextHash, std::equal_to<>> folders_;
};

}  // namespace tenmori
