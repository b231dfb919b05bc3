/*
 * Derives the path of the private temporary folder from the environment and, on request, makes the
 * folder and checks it. The order is make, inspect, then narrow the mode, and *folder is written
 * only after all of it has passed.
 */
#include "core/TempFolder.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <new>

#include "core/Log.h"
#include "core/Messages.h"
#include "core/ResultCodes.h"

namespace tenmori {
namespace {

bool absolute(const char* path) { return path != nullptr && path[0] == '/'; }

std::string temporaryFolderPath() {
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    if (absolute(runtime)) return std::string(runtime) + "/TenmoriTemp";
    const char* tmp = std::getenv("TMPDIR");
    const std::string base = absolute(tmp) ? tmp : "/tmp";
    // The user id keeps users apart in a shared folder: user 1000 without a usable TMPDIR gets
    // "/tmp/TenmoriTemp-1000".
    return base + "/TenmoriTemp-" + std::to_string(::geteuid());
}

int refuse(const std::string& folder, int err) {
    writeErrorLogWithStringAndInteger(__FILE__, "getTemporaryFolder", __LINE__, getErrorMessage(kErrMakeDirectory),
                                      nullptr, "filepath", folder.c_str(), "errno", err);
    return kErrMakeDirectory;
}

}  // namespace

int getTemporaryFolder(std::string* folder, bool create) {
    if (folder == nullptr) return kErrBadArgument;
    try {
        std::string path = temporaryFolderPath();
        if (create) {
            // EEXIST is no failure yet, since the checks below decide whether what stands there is
            // acceptable.
            if (::mkdir(path.c_str(), 0700) != 0 && errno != EEXIST) return refuse(path, errno);
            struct stat st {};
            // lstat looks at a link itself; stat would follow it and report the folder behind it.
            if (::lstat(path.c_str(), &st) != 0) return refuse(path, errno);
            // Someone else's folder, or a link planted in a shared folder.
            if (!S_ISDIR(st.st_mode) || st.st_uid != ::geteuid()) return refuse(path, EPERM);
            // The mask takes in the set-id and sticky bits, so a mode such as 01700 is reset too.
            if ((st.st_mode & 07777) != 0700 && ::chmod(path.c_str(), 0700) != 0) return refuse(path, errno);
        }
        *folder = std::move(path);
        return kOk;
    } catch (const std::bad_alloc&) {
        return kErrNoMemory;
    }
}

}  // namespace tenmori
