/*
 * Opens files with repeated attempts, prepares folders that only the user may enter, and finds the
 * folders the program works in. The output folder call ties these together: it takes either the
 * executable's folder or the user's data home, makes what is missing and narrows its own two
 * folders below that. Helpers for the current time as text and for cutting UTF-8 stand apart. The
 * open hook and the named executable folder are shared state behind a mutex each, and the
 * replaceable clock is an atomic pointer.
 */
#include "core/Common.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <functional>
#include <mutex>

#include "core/Log.h"
#include "core/Messages.h"
#include "core/ResultCodes.h"

namespace tenmori {

namespace {

// Lets an open without a hook go ahead without taking the mutex.
std::atomic<bool> openHookSet{false};

std::mutex& openHookMutex() {
    static std::mutex mutex;
    return mutex;
}

OpenAttemptHook& openHook() {
    static OpenAttemptHook hook;
    return hook;
}

// The errno the test hook makes this attempt fail with, or 0.
int hookedOpenFailure(const char* path, int attempt) {
    if (!openHookSet.load(std::memory_order_acquire)) return 0;
    std::lock_guard<std::mutex> lock(openHookMutex());
    // The hook may have been removed between the flag test and the lock, so it is tested again. It
    // runs with the mutex held and therefore must not open files through openFile or set another
    // hook.
    return openHook() ? openHook()(path, attempt) : 0;
}

}  // namespace

void setOpenAttemptHook(OpenAttemptHook hook) {
    std::lock_guard<std::mutex> lock(openHookMutex());
    // Stored before the move below, after which the parameter no longer tells whether a hook was
    // given.
    openHookSet.store(static_cast<bool>(hook), std::memory_order_release);
    openHook() = std::move(hook);
}

FilePtr openFile(const char* path, const char* mode, FileAccess access) {
    if (path == nullptr || *path == '\0' || mode == nullptr || *mode == '\0') return nullptr;
    // Only w and a can create a file; r+ needs an existing one, whose permissions then stay as
    // they are.
    const bool writes = std::strchr(mode, 'w') != nullptr || std::strchr(mode, 'a') != nullptr;
    for (int attempt = 0; attempt < kOpenFileAttempts; ++attempt) {
        if (const int failure = hookedOpenFailure(path, attempt); failure != 0) {
            // A simulated failure uses up an attempt just as a real one does, and leaves its errno
            // for the caller if it was the last.
            errno = failure;
            continue;
        }
        FILE* f = nullptr;
        if (writes && access == FileAccess::Private) {
            // Build the open through open(2) so that a new file never exists
            // with wider permissions, not even for a moment.
            int flags = O_CLOEXEC | O_CREAT;
            const bool plus = std::strchr(mode, '+') != nullptr;
            if (std::strchr(mode, 'a') != nullptr) {
                flags |= O_APPEND | (plus ? O_RDWR : O_WRONLY);
            } else {
                // fdopen does not empty a file, so the truncation that w stands for has to happen
                // in this open.
                flags |= O_TRUNC | (plus ? O_RDWR : O_WRONLY);
            }
            if (std::strchr(mode, 'x') != nullptr) flags |= O_EXCL;
            int fd = ::open(path, flags, 0600);
            if (fd >= 0) {
                f = ::fdopen(fd, mode);
                // Without a stream nothing else would close the descriptor.
                if (f == nullptr) ::close(fd);
            }
        } else {
            f = std::fopen(path, mode);
        }
        if (f != nullptr) {
            // The mode given to open counts only for new files; one that already existed with 0644
            // is narrowed to 0600 here.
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
    // mkdir takes the umask's bits away: 0755 under umask 077 would end as 0700. A folder that
    // existed already is not changed, since mkdir then fails.
    if (result == 0) ::chmod(path, mode);
    return result;
}

int usePrivateFolder(const std::string& path, bool create) {
    if (path.empty()) {
        errno = EINVAL;
        return -1;
    }
    // An existing folder is no failure here; the checks below decide whether it may be used.
    if (create && makeDirectory(path.c_str(), 0700) != 0 && errno != EEXIST) return -1;
    // Opened without following a link, so that the checks and the narrowing
    // concern the folder itself and nothing can be swapped in between.
    const int fd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) {
        // When nothing is to be created, a missing folder counts as fine.
        if (errno == ENOENT && !create) return 0;
        // A link or a plain file in the folder's place is reported as EPERM, like a folder of
        // another user.
        if (errno == ELOOP || errno == ENOTDIR) errno = EPERM;
        return -1;
    }
    struct stat st {};
    // The owner is checked before the mode is changed. The mask 07777 covers the setuid, setgid
    // and sticky bits as well, so 02700 is also brought to 0700.
    int result = 0;
    if (::fstat(fd, &st) != 0) {
        result = -1;
    } else if (!S_ISDIR(st.st_mode) || st.st_uid != ::geteuid()) {
        errno = EPERM;
        result = -1;
    } else if ((st.st_mode & 07777) != 0700 && ::fchmod(fd, 0700) != 0) {
        result = -1;
    }
    // close may change errno, and the caller needs the one from the failed check.
    const int error = errno;
    ::close(fd);
    errno = error;
    return result;
}

namespace {

// Never destroyed: detached workers may still log while the program's
// statics are torn down at exit.
std::mutex& executableFolderMutex() {
    static auto* mutex = new std::mutex;
    return *mutex;
}

std::string& namedExecutableFolder() {
    static auto* folder = new std::string;
    return *folder;
}

}  // namespace

// A folder named through setExecutableFolder wins; naming an empty one brings back the lookup
// through /proc. An empty result means that no folder was found.
std::string getExecutableFolder() {
    {
        std::lock_guard<std::mutex> lock(executableFolderMutex());
        if (!namedExecutableFolder().empty()) return namedExecutableFolder();
    }
    char buffer[PATH_MAX];
    // readlink writes no terminating zero, so the string is built from the returned length.
    const ssize_t n = ::readlink("/proc/self/exe", buffer, sizeof buffer - 1);
    if (n <= 0) return {};
    std::string path(buffer, static_cast<size_t>(n));
    const size_t slash = path.find_last_of('/');
    if (slash == std::string::npos) return {};
    // /opt/app/tool gives /opt/app, while /tool keeps the slash and gives the root folder.
    path.resize(slash == 0 ? 1 : slash);
    return path;
}

void setExecutableFolder(const std::string& folder) {
    std::lock_guard<std::mutex> lock(executableFolderMutex());
    namedExecutableFolder() = folder;
}

std::string getUserDataHome() {
    const char* xdg = std::getenv("XDG_DATA_HOME");
    // A relative value is passed over, as the result would depend on the current folder.
    if (xdg != nullptr && xdg[0] == '/') return xdg;
    const char* home = std::getenv("HOME");
    if (home != nullptr && home[0] == '/') return std::string(home) + "/.local/share";
    // No usable home in the environment: the user database's, never the
    // current folder.
    struct passwd entry {};
    struct passwd* found = nullptr;
    char buffer[4096];
    if (::getpwuid_r(::geteuid(), &entry, buffer, sizeof buffer, &found) == 0 && found != nullptr &&
        found->pw_dir != nullptr && found->pw_dir[0] == '/') {
        // The found entry's texts lie in the local buffer, so the path is built as a string of its
        // own before returning.
        return std::string(found->pw_dir) + "/.local/share";
    }
    return {};
}

namespace {

bool isDirectory(const std::string& path) {
    // stat follows links, so a link to a folder counts as a folder here, unlike in
    // usePrivateFolder.
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// Makes every missing folder of `path` below an existing ancestor.
bool makeFolders(const std::string& path, mode_t mode) {
    if (isDirectory(path)) return true;
    size_t slash = path.find_last_of('/');
    // Parents are made first: for /home/u/.local/share with only /home/u present, the calls go up
    // to /home/u and then make .local and share on the way back. A slash at position 0 ends the
    // climb at the root.
    if (slash != std::string::npos && slash > 0) {
        // Parents that are not ours (~/.local/share) get the usual 0700 too.
        if (!makeFolders(path.substr(0, slash), mode)) return false;
    }
    if (makeDirectory(path.c_str(), mode) == 0) return true;
    // Another process may have made the folder since the first test; a plain file of that name
    // still fails.
    return errno == EEXIST && isDirectory(path);
}

}  // namespace

// Each location other than the executable's folder means the user's data home. On that way the
// destination is written only on success, and without create the returned folder need not exist
// yet.
int getFileOutputDirpath(std::string* destination, int location, bool create, bool log) {
    if (destination == nullptr) return kErrBadArgument;
    if (location == kLocationExecutableFolder) {
        *destination = getExecutableFolder();
        return destination->empty() ? kErrMakeDirectory : kOk;
    }
    const std::string base = getUserDataHome();
    if (base.empty()) return kErrMakeDirectory;
    const std::string vendor = base + "/OKT varn";
    const std::string tool = vendor + "/KorviTenmoriZAR_Tool";
    // An existing data home keeps its permissions; only the two folders below it are checked and
    // narrowed.
    if (create && !makeFolders(base, 0700)) {
        if (log) {
            writeErrorLogWithStringAndInteger(__FILE__, "getFileOutputDirpath", __LINE__,
                                              getErrorMessage(kErrMakeDirectory), nullptr, "filepath", base.c_str(),
                                              "errno", errno);
        }
        return kErrMakeDirectory;
    }
    // The outer folder comes first because usePrivateFolder makes a single level.
    for (const std::string* folder : {&vendor, &tool}) {
        if (usePrivateFolder(*folder, create) != 0) {
            if (log) {
                writeErrorLogWithStringAndInteger(__FILE__, "getFileOutputDirpath", __LINE__,
                                                  getErrorMessage(kErrMakeDirectory), nullptr, "filepath",
                                                  folder->c_str(), "errno", errno);
            }
            return kErrMakeDirectory;
        }
    }
    *destination = tool;
    return kOk;
}

namespace {
std::atomic<CurrentTimeSource> currentTimeSource{nullptr};
}  // namespace

CurrentTimeSource setCurrentTimeSourceForTesting(CurrentTimeSource source) {
    // Returns the former source so that a test can put it back; null means the system clock.
    return currentTimeSource.exchange(source);
}

std::string getCurrentDatetimestr() {
    // Loaded once, so that the pointer tested is also the one called.
    const CurrentTimeSource source = currentTimeSource.load();
    std::time_t now = source != nullptr ? source() : std::time(nullptr);
    std::tm local{};
    ::localtime_r(&now, &local);
    char buffer[32];
    // tm_year counts from 1900 and tm_mon from 0, so January is stored as 0 and printed as 01.
    std::snprintf(buffer, sizeof buffer, "%04d%02d%02d%02d%02d%02d", local.tm_year + 1900, local.tm_mon + 1,
                  local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec);
    return buffer;
}

// The result is a view into the caller's bytes and lives no longer than they do.
std::string_view cutUtf8(std::string_view text, size_t maxBytes) {
    if (text.size() <= maxBytes) return text;
    // The byte at the cut is the first one dropped. Cutting the bytes 61 C3 A9 at 2 finds the
    // continuation byte A9 there and steps back to C3, so only 61 remains.
    size_t end = maxBytes;
    // Step back over continuation bytes so that no character is split.
    while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
    return text.substr(0, end);
}

}  // namespace tenmori
