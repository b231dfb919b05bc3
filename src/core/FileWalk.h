#pragma once

// Internal pieces shared by the local file helpers and the safe save.

#include <sys/stat.h>
#include <sys/types.h>

#include <string>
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

}  // namespace detail
}  // namespace tenmori
