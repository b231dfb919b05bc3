#pragma once

// Internal pieces shared by the local file helpers and the safe save.

#include <sys/stat.h>
#include <sys/types.h>

#include <string>
#include <unordered_set>
#include <vector>

#include "core/Common.h"
#include "core/FileAttribute.h"

namespace tenmori {

class ErrorInfo;

namespace detail {

// Records a failure in `errorInfo` when one is given, else writes the error
// line: with "filepath" (and "errno" when `logErrno`) when a path is given.
void reportFileFailure(ErrorInfo* errorInfo, int code, const char* function, int line, const char* path, int err,
                       bool logErrno);

// stat with the helpers' codes: 0, 1106 when the path (or a link's target) is
// missing or links round in a circle, 1102 otherwise; *err gets errno.
int statPath(const char* path, struct stat* st, int* err);
// statPath that reports every failure but a missing path (recorded or
// logged with "filepath" and "errno").
int statReported(const char* path, struct stat* st, ErrorInfo* errorInfo, const char* function, int line);
void fillAttribute(FileAttribute* attribute, const struct stat& st);

// Opens a regular file for reading ("rb") without ever blocking on a FIFO or
// a device; null (errno set) for anything that is not a regular file.
FilePtr openRegularForReading(const char* path);

// Flushes and closes, true only when every buffered byte reached the file.
bool closeChecked(FilePtr& file);

// The names of a folder's entries without "." and "..", in listing order.
bool listFolder(const std::string& path, std::vector<std::string>* names, int* err);

// A depth-first walk without recursion: `push` lists a folder, `next` gives
// the entries of the folder pushed last first and returns to its parent when
// they are done. Folders on the current path are known by device and inode,
// so a link back up the tree can be recognised.
class FolderWalk {
public:
    bool push(const std::string& path, const struct stat& st, int* err);
    bool next(std::string* childPath, std::string* name);
    bool isOnPath(const struct stat& st) const;

private:
    struct Key {
        dev_t dev;
        ino_t ino;
        bool operator==(const Key& other) const { return dev == other.dev && ino == other.ino; }
    };
    struct KeyHash {
        size_t operator()(const Key& key) const {
            return std::hash<unsigned long long>()(static_cast<unsigned long long>(key.ino)) ^
                   (std::hash<unsigned long long>()(static_cast<unsigned long long>(key.dev)) << 1);
        }
    };
    struct Frame {
        std::string path;
        std::vector<std::string> names;
        size_t next = 0;
        Key key{};
    };
    std::vector<Frame> frames_;
    std::unordered_set<Key, KeyHash> onPath_;
};

}  // namespace detail
}  // namespace tenmori
