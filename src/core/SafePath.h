#pragma once

#include <string>
#include <string_view>

namespace tenmori {

// Paths that come from the service (relative paths of backup entries, names
// of downloaded files) become local paths only through these helpers, so a
// reply can never name a file outside the folder the user chose.

// Whether `relative` may be placed under a folder: components separated by
// '/', none of them empty or "..", no leading '/' (absolute), no NUL byte.
// An empty text is refused too.
bool isSafeRelativePath(std::string_view relative);

// Builds `folder` + '/' + `relative` into *result (the folder's trailing
// slashes dropped, the root folder kept as "/"). 0 on success; 9005, with
// *result left as it was, for a null result, an empty folder, a folder
// holding NUL, or a relative path that isSafeRelativePath refuses. Purely
// textual: nothing on disk is examined.
int joinUnderFolder(std::string* result, std::string_view folder, std::string_view relative);

// Whether a file-system entry of any kind (a dangling link included) exists
// at `path`; access rights are not examined.
bool pathEntryExists(const std::string& path);

}  // namespace tenmori
