/*
 * Picks components out of display paths and ids out of id paths. Names are found by walking the
 * slashes from the front, ids by their fixed length from the end.
 */
#include "ui/IdPath.h"

namespace tenmori::browser {

bool pathComponent(std::string_view path, size_t index, std::string* component) {
    if (component == nullptr) return false;
    component->clear();
    size_t start = 0;
    // Each round steps over one slash: for "//a/b" and index 2, start moves to 1 and then 2, where
    // "a" begins.
    for (size_t i = 0; i < index; ++i) {
        const size_t slash = path.find('/', start);
        if (slash == std::string_view::npos) return false;
        start = slash + 1;
    }
    const size_t end = path.find('/', start);
    component->assign(path.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start));
    return true;
}

bool idFromEnd(std::string_view idPath, int levelsUp, std::string* id) {
    if (id == nullptr) return false;
    id->clear();
    if (levelsUp < 0 || idPath.size() < 2 || idPath.substr(0, 2) != "//") return false;
    const size_t ids = static_cast<size_t>(levelsUp) + 1;
    // "//" is followed by at least `ids` ids; each id but the first behind a "/"
    // (the first one's "/" is the second leading slash).
    const size_t tail = ids * kFileIdLength + (ids - 1);
    // Room for the two leading slashes also keeps start at 2 or more, so that reading begin - 1
    // below stays inside the path.
    if (idPath.size() < 2 + tail) return false;
    const size_t start = idPath.size() - tail;
    for (size_t n = 0; n < ids; ++n) {
        const size_t begin = start + n * (kFileIdLength + 1);
        if (idPath[begin - 1] != '/') return false;
        // A slash inside the 32 characters means that shorter components lie here, not one id.
        if (idPath.substr(begin, kFileIdLength).find('/') != std::string_view::npos) return false;
    }
    id->assign(idPath.substr(start, kFileIdLength));
    return true;
}

std::string rootFolderName(std::string_view path) {
    std::string name;
    pathComponent(path, 2, &name);
    return name;
}

}  // namespace tenmori::browser
