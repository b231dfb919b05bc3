#include "core/SafePath.h"

#include <sys/stat.h>

#include "core/ResultCodes.h"

namespace tenmori {

bool isSafeRelativePath(std::string_view relative) {
    if (relative.empty() || relative.front() == '/') return false;
    if (relative.find('\0') != std::string_view::npos) return false;
    size_t start = 0;
    while (true) {
        const size_t slash = relative.find('/', start);
        const std::string_view component =
            relative.substr(start, slash == std::string_view::npos ? std::string_view::npos : slash - start);
        if (component.empty() || component == "..") return false;
        if (slash == std::string_view::npos) return true;
        start = slash + 1;
    }
}

int joinUnderFolder(std::string* result, std::string_view folder, std::string_view relative) {
    if (result == nullptr || folder.empty()) return kErrBadArgument;
    if (folder.find('\0') != std::string_view::npos) return kErrBadArgument;
    if (!isSafeRelativePath(relative)) return kErrBadArgument;
    while (folder.size() > 1 && folder.back() == '/') folder.remove_suffix(1);
    std::string joined;
    joined.reserve(folder.size() + 1 + relative.size());
    joined.append(folder);
    if (joined != "/") joined.push_back('/');
    joined.append(relative);
    *result = std::move(joined);
    return kOk;
}

bool pathEntryExists(const std::string& path) {
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0;
}

}  // namespace tenmori
