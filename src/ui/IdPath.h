#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// Reading the service's paths. A display path is "//" followed by the root
// folder's name and the names below it, joined by "/"; an id path is "//"
// followed by the 32-character ids from the root down to the item itself.
// Every reader checks lengths first: a path too short or of the wrong shape
// gives "not found", never a read past its end.
namespace tenmori::browser {

inline constexpr size_t kFileIdLength = 32;

// The component at `index` of the path split at "/" (index 0 and 1 are the
// empty texts before and between the leading slashes, 2 the root folder).
// False, with `component` emptied, when the path has no such component.
bool pathComponent(std::string_view path, size_t index, std::string* component);

// The id `levelsUp` levels above the end of an id path: 0 the item's own id
// (the last 32 characters), 1 its parent's (the 32 characters beginning 65
// before the end), and so on. False, with `id` emptied, unless the path
// begins with "//" and ends with levelsUp + 1 ids of 32 characters, each
// behind a "/".
bool idFromEnd(std::string_view idPath, int levelsUp, std::string* id);

// The root folder name of a display path (its third component), "" when the
// path has none.
std::string rootFolderName(std::string_view path);

}  // namespace tenmori::browser
