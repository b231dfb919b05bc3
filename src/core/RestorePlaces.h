#pragma once

// Where the entries of a restore list go below the folder chosen for them.
// The list names an entry by its path below the restored item, the names of
// its folders and its own joined with ':', and by its own name. A ':' is an
// ordinary character of a name, so the path alone cannot tell a file
// "a:b.txt" from a file "b.txt" in a folder "a": an entry's place is the
// place of the folder it lies in and its own name, and the folder is the
// folder entry of the list whose path is the entry's path without ':' and
// its name. A folder's entry comes before the entries below it, as the
// service lists them.

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>

#include "core/TextHelpers.h"

namespace tenmori {

class BackupFileData;

// Whether `name` can stand as one name in a folder: not empty, "." or "..",
// without '/' and NUL.
bool isSingleName(std::string_view name);

class RestorePlaces {
public:
    // The place of the next entry of the list, '/' between the names below
    // the chosen folder; "" when it cannot be told apart from another's: a
    // name that is no single name, a path that does not end in ':' and the
    // name, or a folder path that two folders of the list share, that a
    // folder without a place has, or that holds ':' and no folder listed so
    // far has (a folder missing from the list is made only where its path is
    // one name).
    std::string placeOf(std::string_view relativePath, std::string_view name, bool folder);

    // The next entry's place (as placeOf), with its target flag set when
    // something of any kind stands at that place below the open folder
    // `destination` already (never for -1 or for an entry without a place).
    std::string placeOf(BackupFileData* entry, int destination);

private:
    // The folders listed so far: their path in the list and their place ("":
    // none can be told).
    std::unordered_map<std::string, std::string, TextHash, std::equal_to<>> folders_;
};

}  // namespace tenmori
