/*
 * Works out where each entry of a restore list goes, using the places remembered for the folders
 * before it. Entries must therefore be passed in list order, as a folder's place is recorded only
 * when its own entry is handled.
 */
#include "core/RestorePlaces.h"

#include <utility>

#include "core/BackupFileData.h"
#include "core/SafePath.h"

namespace tenmori {

bool isSingleName(std::string_view name) {
    return !name.empty() && name != "." && name != ".." && name.find('/') == std::string_view::npos &&
           name.find('\0') == std::string_view::npos;
}

std::string RestorePlaces::placeOf(std::string_view relativePath, std::string_view name, bool folder) {
    std::string place;
    if (isSingleName(name) && relativePath.ends_with(name)) {
        // For path "a:b.txt" and name "b.txt", cut is 2 and the parent is "a". For name "a:b.txt",
        // cut is 0 and the entry lies directly in the chosen folder.
        const size_t cut = relativePath.size() - name.size();
        bool found = true;
        if (cut > 0) {
            // The folder the entry lies in, as the list names it.
            const std::string_view parent = relativePath.substr(0, cut - 1);
            found = relativePath[cut - 1] == ':' && !parent.empty();
            if (found) {
                const auto listed = folders_.find(parent);
                if (listed != folders_.end()) {
                    place = listed->second;
                    found = !place.empty();
                } else {
                    found = parent.find(':') == std::string_view::npos && isSingleName(parent);
                    if (found) place = parent;
                }
            }
        }
        if (found) {
            if (!place.empty()) place.push_back('/');
            place.append(name);
        } else {
            place.clear();
        }
    }
    if (folder) {
        // A second folder at the same path leaves the entries below that
        // path without a place: either could be theirs.
        const auto [it, added] = folders_.try_emplace(std::string(relativePath), place);
        // Folder "b" in "a" and a folder named "a:b" share the path "a:b" but have the places
        // "a/b" and "a:b". Once cleared, the record stays empty whatever follows.
        if (!added && it->second != place) it->second.clear();
    }
    return place;
}

std::string RestorePlaces::placeOf(BackupFileData* entry, int destination) {
    std::string place =
        placeOf(orEmpty(entry->getFileRelativePath()), orEmpty(entry->getFileName()), entry->getFolderFlg());
    entry->setTargetFlg(destination >= 0 && !place.empty() && entryExistsBelow(destination, place));
    return place;
}

}  // namespace tenmori
