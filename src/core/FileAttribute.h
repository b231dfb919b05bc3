#pragma once

#include <cstdint>

namespace tenmori {

// The attributes of one local path as getFileAttribute fills them.
struct FileAttribute {
    bool folder = false;           // the path is a folder
    int64_t size = 0;              // bytes of a regular file; 0 for anything else
    int64_t accessTime = 0;        // last access, seconds since 1970
    int64_t modificationTime = 0;  // last modification, seconds since 1970
    bool hidden = false;           // always false here: the scans skip dot names instead
};

}  // namespace tenmori
