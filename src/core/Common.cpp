#include "core/Common.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "core/Log.h"
#include "core/Messages.h"
#include "core/ResultCodes.h"

namespace tenmori {

FilePtr openFile(const char* path, const char* mode, FileAccess access) {
    if (path == nullptr || *path == '\0' || mode == nullptr || *mode == '\0') return nullptr;
    const bool writes = std::strchr(mode, 'w') != nullptr || std::strchr(mode, 'a') != nullptr;
    for (int attempt = 0; attempt < 10; ++attempt) {
        FILE* f = nullptr;
        if (writes && access == FileAccess::Private) {
            // Build the open through open(2) so that a new file never exists
            // with wider permissions, not even for a moment.
            int flags = O_CLOEXEC | O_CREAT;
            const bool plus = std::strchr(mode, '+') != nullptr;
            if (std::strchr(mode, 'a') != nullptr) {
                flags |= O_APPEND | (plus ? O_RDWR : O_WRONLY);
            } else {
                flags |= O_TRUNC | (plus ? O_RDWR : O_WRONLY);
            }
            if (std::strchr(mode, 'x') != nullptr) flags |= O_EXCL;
            int fd = ::open(path, flags, 0600);
            if (fd >= 0) {
                f = ::fdopen(fd, mode);
                if (f == nullptr) ::close(fd);
            }
        } else {
            f = std::fopen(path, mode);
        }
        if (f != nullptr) {
            if (writes && access == FileAccess::Private) ::fchmod(::fileno(f), 0600);
            return FilePtr(f);
        }
    }
    return nullptr;
}

int makeDirectory(const char* path, mode_t mode) {
    if (path == nullptr || *path == '\0') {
        errno = EINVAL;
        return -1;
    }
    int result = ::mkdir(path, mode);
    if (result == 0) ::chmod(path, mode);
    return result;
}

std::string getUserDataHome() {
    const char* xdg = std::getenv("XDG_DATA_HOME");
    if (xdg != nullptr && xdg[0] == '/') return xdg;
    const char* home = std::getenv("HOME");
    if (home == nullptr || *home == '\0') {
        // No home: fall back to the current folder rather than the root.
        char cwd[PATH_MAX];
        if (::getcwd(cwd, sizeof cwd) == nullptr) return ".local/share";
        return std::string(cwd) + "/.local/share";
    }
    return std::string(home) + "/.local/share";
}

namespace {

bool isDirectory(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// Makes every missing folder of `path` below an existing ancestor.
bool makeFolders(const std::string& path, mode_t mode) {
    if (isDirectory(path)) return true;
    size_t slash = path.find_last_of('/');
    if (slash != std::string::npos && slash > 0) {
        // Parents that are not ours (~/.local/share) get the usual 0700 too.
        if (!makeFolders(path.substr(0, slash), mode)) return false;
    }
    if (makeDirectory(path.c_str(), mode) == 0) return true;
    return errno == EEXIST && isDirectory(path);
}

}  // namespace

int getFileOutputDirpath(std::string* destination, int location, bool create, bool log) {
    if (destination == nullptr) return kErrBadArgument;
    if (location == kLocationWorkingFolder) {
        char resolved[PATH_MAX];
        if (::realpath(".", resolved) == nullptr) {
            destination->clear();
            return kErrMakeDirectory;
        }
        *destination = resolved;
        return kOk;
    }
    const std::string base = getUserDataHome();
    const std::string vendor = base + "/OKT varn";
    const std::string tool = vendor + "/KorviTenmoriZAR_Tool";
    if (create) {
        for (const std::string* folder : {&vendor, &tool}) {
            if (!makeFolders(*folder, 0700)) {
                if (log) {
                    writeErrorLogWithStringAndInteger(__FILE__, "getFileOutputDirpath", __LINE__,
                                                      getErrorMessage(kErrMakeDirectory), nullptr, "filepath",
                                                      folder->c_str(), "errno", errno);
                }
                return kErrMakeDirectory;
            }
        }
    }
    *destination = tool;
    return kOk;
}

namespace {
std::atomic<CurrentTimeSource> currentTimeSource{nullptr};
}  // namespace

CurrentTimeSource setCurrentTimeSourceForTesting(CurrentTimeSource source) {
    return currentTimeSource.exchange(source);
}

std::string getCurrentDatetimestr() {
    const CurrentTimeSource source = currentTimeSource.load();
    std::time_t now = source != nullptr ? source() : std::time(nullptr);
    std::tm local{};
    ::localtime_r(&now, &local);
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%04d%02d%02d%02d%02d%02d", local.tm_year + 1900, local.tm_mon + 1,
                  local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec);
    return buffer;
}

std::string_view cutUtf8(std::string_view text, size_t maxBytes) {
    if (text.size() <= maxBytes) return text;
    size_t end = maxBytes;
    // Step back over continuation bytes so that no character is split.
    while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
    return text.substr(0, end);
}

}  // namespace tenmori
