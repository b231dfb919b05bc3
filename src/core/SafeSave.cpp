#include "core/SafeSave.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <mutex>
#include <new>
#include <string>
#include <string_view>

#include "core/Common.h"
#include "core/FileHelpers.h"
#include "core/FileWalk.h"
#include "core/Log.h"
#include "core/Messages.h"
#include "core/SafePath.h"

namespace tenmori {
namespace {

std::mutex& hookMutex() {
    static std::mutex mutex;
    return mutex;
}

std::function<bool(SafeSaveStep)>& hookStorage() {
    static std::function<bool(SafeSaveStep)> hook;
    return hook;
}

std::atomic<bool> hookSet{false};

// True when a test asked the step to fail; errno then reads like a refusal
// of the system.
bool injected(SafeSaveStep step) {
    if (!hookSet.load(std::memory_order_acquire)) return false;
    std::function<bool(SafeSaveStep)> hook;
    {
        std::lock_guard<std::mutex> lock(hookMutex());
        hook = hookStorage();
    }
    if (hook && hook(step)) {
        errno = EIO;
        return true;
    }
    return false;
}

// lstat, so that a leftover link counts as present and is removed itself.
bool present(const std::string& path) {
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0;
}

// Removes a file when it is there; true when it is gone.
bool removeIfPresent(const std::string& path, SafeSaveStep step) {
    if (!present(path)) return true;
    if (injected(step)) return false;
    return ::unlink(path.c_str()) == 0 || errno == ENOENT;
}

// The folder's entries made durable (a rename in it above all); best
// effort, as some file systems cannot sync a folder.
void syncFolder(int folder) {
    const UniqueFd readable(::openat(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (readable) ::fsync(readable.get());
}

// The same for the folder that holds `path`.
void syncFolderOf(const std::string& path) {
    const size_t slash = path.find_last_of('/');
    const std::string folder = slash == std::string::npos ? "." : path.substr(0, slash == 0 ? 1 : slash);
    const UniqueFd handle(::open(folder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
    if (handle) syncFolder(handle.get());
}

// Temporary files of saveIntoFolder: "." + the name + ".tmp-" and six
// random characters.
constexpr size_t kRandomLength = 6;
constexpr int kTemporaryNameTries = 100;

// The temporary names of `name` without their random part; the name is
// shortened where the whole would not fit in a name.
std::string temporaryStemFor(const std::string& name, size_t limit) {
    std::string stem = temporaryNameFor(".", name, ".tmp-" + std::string(kRandomLength, 'X'), limit);
    stem.resize(stem.size() - kRandomLength);
    return stem;
}

std::string randomPart() { return randomNamePart(kRandomLength); }

// Removes what saves of the same name that were cut short (the client ended
// by force, the computer switched off) left in the folder: private regular
// files of this user named by the stem and a random part.
void removeLeftovers(int folder, const std::string& stem) {
    removeOwnFilesIn(
        folder,
        [&stem](std::string_view entry) {
            return entry.size() == stem.size() + kRandomLength && entry.starts_with(stem) &&
                   entry.substr(stem.size()).find_first_not_of(kRandomNameAlphabet) == std::string_view::npos;
        },
        true);
}

// A new private file named by the stem and a random part (*name).
int openNamedTemporary(int folder, const std::string& stem, std::string* name) {
    for (int attempt = 0; attempt < kTemporaryNameTries; ++attempt) {
        *name = stem + randomPart();
        const int fd = ::openat(folder, name->c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd >= 0 || errno != EEXIST) return fd;
    }
    name->clear();
    return -1;
}

// Puts the complete file `fd` in place of `name` in one step: an unnamed
// file is linked there where nothing is, else (like a named temporary file,
// *temporary) renamed over what is there, which replaces a link at the
// name and never writes through it. *temporary is cleared once it is gone.
bool putInPlace(int fd, int folder, const std::string& stem, const std::string& name, std::string* temporary) {
    if (temporary->empty()) {
        if (linkUnnamedFile(fd, folder, name, ::linkat)) return true;
        if (errno != EEXIST) return false;
        for (int attempt = 0; attempt < kTemporaryNameTries && temporary->empty(); ++attempt) {
            const std::string candidate = stem + randomPart();
            if (linkUnnamedFile(fd, folder, candidate, ::linkat)) {
                *temporary = candidate;
            } else if (errno != EEXIST) {
                return false;
            }
        }
        if (temporary->empty()) return false;
    }
    if (::renameat(folder, temporary->c_str(), folder, name.c_str()) != 0) return false;
    temporary->clear();
    return true;
}

class SaveRun {
public:
    SaveRun(const std::string& path, const SafeSaveOptions& options)
        : path_(path), old_(getCompanionPath(path, "old")), tmp_(getCompanionPath(path, "tmp")), options_(options) {}

    int run(const SafeSaveWriter& writer) {
        // A save interrupted between its last two renames leaves only the
        // ".old", which loads read as the file: it goes back in place first,
        // so that a failure of this save cannot leave no file at all.
        if (!present(path_) && present(old_)) {
            if (injected(SafeSaveStep::RemoveStaleOld) || std::rename(old_.c_str(), path_.c_str()) != 0) {
                logRename(__LINE__, old_, path_, errno);
                return options_.renameFailureCode;
            }
            syncFolderOf(path_);
        }
        if (!removeIfPresent(old_, SafeSaveStep::RemoveStaleOld)) {
            // The leftover may be the only other copy there is: stop before
            // anything is changed.
            logPath(__LINE__, kErrFileDelete, old_);
            return kErrFileDelete;
        }
        int result = replace(writer);
        return finish(result);
    }

private:
    int replace(const SafeSaveWriter& writer) {
        const bool fileExists = present(path_);
        if (options_.form == SafeSaveForm::Copying && fileExists) {
            int code = kOk;
            if (injected(SafeSaveStep::MakeOld)) {
                code = kErrShortWrite;
                logPath(__LINE__, code, old_);
            } else {
                code = copy(path_.c_str(), old_.c_str());  // logs its own failure
            }
            if (code != kOk) return code;
        }
        if (!removeIfPresent(tmp_, SafeSaveStep::RemoveStaleTmp)) {
            logPath(__LINE__, kErrFileDelete, tmp_);
            return kErrFileDelete;
        }
        int code = writeTemporary(writer);
        if (code != kOk) {
            ::unlink(tmp_.c_str());
            return code;
        }
        if (options_.form == SafeSaveForm::Moving && fileExists && !keepAsOld()) {
            logPath(__LINE__, kErrFileDelete, path_);
            ::unlink(tmp_.c_str());
            return kErrFileDelete;
        }
        if (injected(SafeSaveStep::Rename) || renameLocalFile(tmp_.c_str(), path_.c_str()) != 0) {
            logRename(__LINE__, tmp_, path_, errno);
            return options_.renameFailureCode;
        }
        renamed_ = true;
        syncFolderOf(path_);
        if (!removeIfPresent(old_, SafeSaveStep::RemoveOld)) {
            logPath(__LINE__, kErrFileDelete, old_);
            return kErrFileDelete;
        }
        return kOk;
    }

    int writeTemporary(const SafeSaveWriter& writer) {
        FilePtr out = injected(SafeSaveStep::OpenTmp) ? nullptr : openFile(tmp_.c_str(), "wb");
        if (!out) {
            logPath(__LINE__, kErrLogOpen, tmp_);
            return kErrLogOpen;
        }
        int code = kOk;
        try {
            code = writer(out.get());
        } catch (const std::bad_alloc&) {
            code = kErrNoMemory;
        }
        if (code != kOk) {
            logPath(__LINE__, code, tmp_);
            return code;
        }
        if (injected(SafeSaveStep::WriteTmp) || std::ferror(out.get())) {
            logPath(__LINE__, kErrShortWrite, tmp_);
            return kErrShortWrite;
        }
        bool synced =
            !injected(SafeSaveStep::SyncTmp) && std::fflush(out.get()) == 0 && ::fsync(::fileno(out.get())) == 0;
        if (!detail::closeChecked(out) || !synced) {
            logPath(__LINE__, kErrShortWrite, tmp_);
            return kErrShortWrite;
        }
        return kOk;
    }

    // Moving form: the current file stays in place and is also reachable
    // under the ".old" name until the new content is in.
    bool keepAsOld() {
        if (injected(SafeSaveStep::MakeOld)) return false;
        if (::link(path_.c_str(), old_.c_str()) == 0) return true;
        if (errno != EXDEV && errno != EPERM && errno != ENOTSUP && errno != EMLINK && errno != ENOSYS) {
            return false;
        }
        if (copy(path_.c_str(), old_.c_str()) == kOk) return true;
        ::unlink(old_.c_str());
        return false;
    }

    int finish(int result) {
        // Restore: the new content is in place but the save failed at its
        // end; the previous content goes back (one atomic rename).
        if (result != kOk && renamed_ && present(old_)) {
            if (injected(SafeSaveStep::Restore) || std::rename(old_.c_str(), path_.c_str()) != 0) {
                logRename(__LINE__, old_, path_, errno);
                result = options_.renameFailureCode;
            }
        }
        // Clean-up: nothing of the save is left behind.
        if (present(old_) && !removeIfPresent(old_, SafeSaveStep::CleanUp)) {
            logPath(__LINE__, kErrFileDelete, old_);
            result = kErrFileDelete;
        }
        if (present(tmp_) && !removeIfPresent(tmp_, SafeSaveStep::CleanUp)) {
            logPath(__LINE__, kErrFileDelete, tmp_);
            result = kErrFileDelete;
        }
        return result;
    }

    void logPath(int line, int code, const std::string& path) const {
        detail::reportFileFailure(nullptr, code, options_.functionName, line, path.c_str(), 0, false);
    }

    void logRename(int line, const std::string& from, const std::string& to, int err) const {
        writeErrorLogWithTwoStringsAndInteger(options_.sourcePath, options_.functionName, line,
                                              getErrorMessage(options_.renameFailureCode), nullptr, "oldFilepath",
                                              from.c_str(), "newFilepath", to.c_str(), "errno", err);
    }

    const std::string& path_;
    const std::string old_;
    const std::string tmp_;
    const SafeSaveOptions& options_;
    bool renamed_ = false;
};

}  // namespace

std::string getCompanionPath(std::string_view path, std::string_view suffix) {
    std::string result;
    if (path.size() >= 3) {
        result.assign(path.substr(0, path.size() - 3));
    } else {
        result.assign(path);
        result.push_back('.');
    }
    result.append(suffix);
    return result;
}

int safeSave(const std::string& path, const SafeSaveWriter& writer, const SafeSaveOptions& options) {
    if (path.empty() || !writer) {
        writeErrorLog(options.sourcePath, options.functionName, __LINE__, getErrorMessage(kErrBadArgument));
        return kErrBadArgument;
    }
    try {
        SaveRun run(path, options);
        return run.run(writer);
    } catch (const std::bad_alloc&) {
        return kErrNoMemory;
    }
}

int saveIntoFolder(const std::string& folder, const std::string& name, const SafeSaveWriter& writer,
                   std::string* savedPath) {
    std::string target;
    if (!writer || joinUnderFolder(&target, folder, name) != kOk) return kErrBadArgument;
    const size_t slash = name.rfind('/');
    const std::string leaf = name.substr(slash == std::string::npos ? 0 : slash + 1);
    const std::string_view folders =
        slash == std::string::npos ? std::string_view() : std::string_view(name).substr(0, slash);
    // The folder the file goes in, reached without passing through a link.
    const UniqueFd top = openChosenFolder(folder);
    WalkBelow walk;
    if (top) walk = openFolderBelow(top.get(), folders, false);
    if (!top || walk.stop != WalkStop::Reached || injected(SafeSaveStep::OpenTmp)) {
        detail::reportFileFailure(nullptr, kErrLogOpen, "saveIntoFolder", __LINE__, target.c_str(), errno, true);
        return kErrLogOpen;
    }
    const int dir = walk.folder.get();
    const std::string stem = temporaryStemFor(leaf, nameLimitOf(dir));
    removeLeftovers(dir, stem);
    // Unnamed where the file system allows: a save cut short leaves nothing
    // behind. Else a private named file, which the next save removes.
    std::string temporary;
    int fd = -1;
    if (!injected(SafeSaveStep::AnonymousTmp)) fd = ::openat(dir, ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
    if (fd < 0) fd = openNamedTemporary(dir, stem, &temporary);
    if (fd < 0) {
        detail::reportFileFailure(nullptr, kErrLogOpen, "saveIntoFolder", __LINE__, target.c_str(), errno, true);
        return kErrLogOpen;
    }
    FILE* out = ::fdopen(fd, "wb");
    if (out == nullptr) {
        ::close(fd);
        if (!temporary.empty()) ::unlinkat(dir, temporary.c_str(), 0);
        return kErrLogOpen;
    }
    auto fail = [&](int code) {
        const int err = errno;
        std::fclose(out);
        if (!temporary.empty()) ::unlinkat(dir, temporary.c_str(), 0);
        if (code == kErrShortWrite || code == kErrRename) {
            detail::reportFileFailure(nullptr, code, "saveIntoFolder", __LINE__, target.c_str(), err, true);
        }
        return code;
    };
    const int written = writer(out);
    if (written != kOk) return fail(written);
    if (std::ferror(out) != 0 || injected(SafeSaveStep::WriteTmp)) return fail(kErrShortWrite);
    if (std::fflush(out) != 0 || ::fsync(fd) != 0 || injected(SafeSaveStep::SyncTmp)) return fail(kErrShortWrite);
    if (injected(SafeSaveStep::Rename) || !putInPlace(fd, dir, stem, leaf, &temporary)) return fail(kErrRename);
    // Every byte is on the disk already: closing cannot lose any.
    std::fclose(out);
    syncFolder(dir);
    if (savedPath != nullptr) *savedPath = target;
    return kOk;
}

bool savedFileExists(const std::string& path) { return !getLoadablePath(path).empty(); }

std::string getLoadablePath(const std::string& path) {
    struct stat st {};
    if (path.empty()) return {};
    if (::stat(path.c_str(), &st) == 0) return path;
    std::string old = getCompanionPath(path, "old");
    if (::stat(old.c_str(), &st) == 0) return old;
    return {};
}

void setSafeSaveFailureHook(std::function<bool(SafeSaveStep)> hook) {
    std::lock_guard<std::mutex> lock(hookMutex());
    hookSet.store(static_cast<bool>(hook), std::memory_order_release);
    hookStorage() = std::move(hook);
}

int keepDamagedFile(const std::string& path, const char* sourcePath, const char* functionName) {
    if (!pathEntryExists(path)) return kOk;
    const std::string base = path + ".damaged-" + getCurrentDatetimestr();
    std::string aside = base;
    for (int n = 1; pathEntryExists(aside); ++n) aside = base + "-" + std::to_string(n);
    if (::link(path.c_str(), aside.c_str()) == 0) return kOk;
    if (copy(path.c_str(), aside.c_str()) == kOk) return kOk;
    ::unlink(aside.c_str());
    writeErrorLogWithStringAndInteger(sourcePath, functionName, __LINE__, getErrorMessage(kErrFileDelete), nullptr,
                                      "filepath", path.c_str(), "errno", errno);
    return kErrFileDelete;
}

}  // namespace tenmori
