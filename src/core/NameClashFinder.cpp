/*
 * Finds, for chosen paths, another entry of the same folder whose name has an equal clash key.
 * Call want for the paths of interest first, then offer for the whole list, then partnerOf: an
 * entry offered before the other was wanted is not remembered.
 */
#include "core/NameClashFinder.h"

#include <utility>

#include "core/FileHelpers.h"

namespace tenmori {
namespace {

// A path's folder and its own name (the folder "" for a path without '/').
std::pair<std::string_view, std::string_view> splitPath(std::string_view path) {
    // "a/b/c.txt" splits into "a/b" and "c.txt"; "c.txt" and "/c.txt" both get the folder "".
    const size_t slash = path.rfind('/');
    if (slash == std::string_view::npos) return {std::string_view(), path};
    return {path.substr(0, slash), path.substr(slash + 1)};
}

}  // namespace

void NameClashFinder::want(std::string_view path) {
    const auto [folder, name] = splitPath(path);
    std::vector<Wanted>& wanted = folders_[std::string(folder)];
    for (const Wanted& held : wanted) {
        if (held.name == name) return;
    }
    wanted.push_back(Wanted{std::string(name), nameClashKey(name), std::string()});
}

void NameClashFinder::offer(std::string_view path) {
    const auto [folder, name] = splitPath(path);
    const auto found = folders_.find(folder);
    if (found == folders_.end()) return;
    std::string key;
    for (Wanted& wanted : found->second) {
        // The first partner found stays, and an entry never becomes its own partner.
        if (!wanted.partner.empty() || wanted.name == name) continue;
        // Computed only once a wanted entry still lacks a partner, then reused for the rest of the
        // folder.
        if (key.empty()) key = nameClashKey(name);
        if (key == wanted.key) wanted.partner = name;
    }
}

std::string_view NameClashFinder::partnerOf(std::string_view path) const {
    const auto [folder, name] = splitPath(path);
    const auto found = folders_.find(folder);
    if (found == folders_.end()) return {};
    for (const Wanted& wanted : found->second) {
        // The view points into the stored entry, so a later want for this folder may invalidate
        // it.
        if (wanted.name == name) return wanted.partner;
    }
    return {};
}

}  // namespace tenmori
