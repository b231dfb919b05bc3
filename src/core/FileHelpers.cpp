/*
 * Opens, inspects, copies, deletes, counts, lists, reads and writes local files and folders.
 * Reading starts at openRegularFile, which accepts regular files only: readFile gives its
 * descriptor to readFileAt, and copy gets it wrapped in a FILE. getFileCount and getFileList both
 * walk with scanFolderTree and differ in the callback that receives the entries. reportFileFailure
 * fills the caller's ErrorInfo if there is one and writes to the log otherwise, so a filled record
 * still has to be logged by its owner. Sizes and counts are added to the caller's variables, which
 * therefore need a start value.
 */
#include "core/FileHelpers.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

#include "core/BinaryData.h"
#include "core/Common.h"
#include "core/ErrorInfo.h"
#include "core/FileData.h"
#include "core/FileList.h"
#include "core/FileWalk.h"
#include "core/Log.h"
#include "core/Messages.h"
#include "core/ResultCodes.h"
#include "core/TextHelpers.h"

namespace tenmori {
namespace {

constexpr const char* kSource = "Utils/Common";
constexpr size_t kCopyBlock = 64 * 1024;

}  // namespace

// Anything but a regular file, such as a folder or a FIFO, gives an empty UniqueFd with errno
// EINVAL. Without `followLink` a link as the last part of the path fails the open. `st` is filled
// only on success and comes from the open descriptor, so it describes the file that will be read
// even if the path is replaced meanwhile.
UniqueFd openRegularFile(const char* path, bool followLink, struct stat* st) {
    const int flags = O_RDONLY | O_NONBLOCK | O_CLOEXEC | (followLink ? 0 : O_NOFOLLOW);
    int fd = -1;
    for (int attempt = 0; attempt < 10 && fd < 0; ++attempt) {
        // Non-blocking, so that a FIFO cannot hold the open; the mode is
        // checked before anything is read.
        fd = ::open(path, flags);
        // Only an interrupted open or a shortage of descriptors may pass by itself; an error such
        // as ENOENT ends the loop at once, with errno kept for the caller.
        if (fd < 0 && errno != EINTR && errno != EMFILE && errno != ENFILE) break;
    }
    if (fd < 0) return UniqueFd();
    UniqueFd file(fd);
    struct stat seen {};
    const bool looked = ::fstat(fd, &seen) == 0;
    if (!looked || !S_ISREG(seen.st_mode)) {
        // Taken before the descriptor is closed, because closing may change errno, which callers
        // put in their reports.
        const int err = looked ? EINVAL : errno;
        file.reset();
        errno = err;
        return file;
    }
    const int status = ::fcntl(fd, F_GETFL);
    // O_NONBLOCK was needed for the open alone; taking it off gives the caller an ordinary
    // blocking descriptor. A failure here does not matter for the result.
    if (status >= 0) ::fcntl(fd, F_SETFL, status & ~O_NONBLOCK);
    if (st != nullptr) *st = seen;
    return file;
}

namespace detail {

// Fills the record or writes the log, not both. With a record, `err` is stored only when positive,
// so 0 leaves its errno field alone, and `logErrno` has no effect. Without one, a missing path
// also leaves errno out of the log line.
void reportFileFailure(ErrorInfo* errorInfo, int code, const char* function, int line, const char* path, int err,
                       bool logErrno) {
    if (errorInfo != nullptr) {
        errorInfo->setError(code, kSource, function, line, nullptr);
        if (present(path)) errorInfo->setFilepath(path);
        if (err > 0) errorInfo->setErrno(err);
        return;
    }
    const char* message = getErrorMessage(code);
    if (!present(path)) {
        writeErrorLog(kSource, function, line, message);
    } else if (logErrno) {
        writeErrorLogWithStringAndInteger(kSource, function, line, message, nullptr, "filepath", path, "errno", err);
    } else {
        writeErrorLogWithString(kSource, function, line, message, nullptr, "filepath", path);
    }
}

// Follows links. `err` is written only on failure. A missing path gets its own code, so that
// callers can treat it as an ordinary answer and not as an error.
int statPath(const char* path, struct stat* st, int* err) {
    if (::stat(path, st) == 0) return kOk;
    *err = errno;
    // A link that leads nowhere, or round in a circle, counts as missing.
    if (errno == ENOENT || errno == ENOTDIR || errno == ELOOP) return kErrPathMissing;
    return kErrFileAttribute;
}

// A missing path is returned without any report. Other failures are reported under the function
// name and line that the caller passes in.
int statReported(const char* path, struct stat* st, ErrorInfo* errorInfo, const char* function, int line) {
    int err = 0;
    int result = statPath(path, st, &err);
    if (result != kOk && result != kErrPathMissing) {
        reportFileFailure(errorInfo, result, function, line, path, err, true);
    }
    return result;
}

void fillAttribute(FileAttribute* attribute, const struct stat& st) {
    attribute->folder = S_ISDIR(st.st_mode);
    // The st_size of a folder says nothing about the files in it, so only regular files keep their
    // size.
    attribute->size = S_ISREG(st.st_mode) ? static_cast<int64_t>(st.st_size) : 0;
    attribute->accessTime = static_cast<int64_t>(st.st_atime);
    attribute->modificationTime = static_cast<int64_t>(st.st_mtime);
    attribute->hidden = false;
}

FilePtr openRegularForReading(const char* path) {
    UniqueFd fd = openRegularFile(path, true);
    if (!fd) return nullptr;
    FILE* f = ::fdopen(fd.get(), "rb");
    if (f == nullptr) {
        const int err = errno;
        fd.reset();
        errno = err;
        return nullptr;
    }
    // From here the FILE owns the descriptor; without the release it would be closed twice.
    fd.release();
    return FilePtr(f);
}

// Written data may still sit in the FILE's buffer, so a full disk can show up only here, after
// each fwrite has succeeded. The FilePtr is empty afterwards whatever the result, and one that was
// already empty counts as success.
bool closeChecked(FilePtr& file) {
    FILE* f = file.release();
    if (f == nullptr) return true;
    bool ok = std::fflush(f) == 0 && !std::ferror(f);
    if (std::fclose(f) != 0) ok = false;
    return ok;
}

bool listFolder(const std::string& path, std::vector<std::string>* names, int* err) {
    DIR* dir = ::opendir(path.c_str());
    if (dir == nullptr) {
        *err = errno;
        return false;
    }
    for (;;) {
        // readdir returns null both at the end and on failure, and only errno tells the two apart,
        // so it has to be cleared before each call.
        errno = 0;
        struct dirent* entry = ::readdir(dir);
        if (entry == nullptr) {
            if (errno != 0) {
                *err = errno;
                ::closedir(dir);
                return false;
            }
            break;
        }
        // With these two names in the list, rm would step into the same folder again and into its
        // parent.
        if (std::strcmp(entry->d_name, ".") == 0 || std::strcmp(entry->d_name, "..") == 0) {
            continue;
        }
        names->emplace_back(entry->d_name);
    }
    ::closedir(dir);
    return true;
}

}  // namespace detail

using detail::reportFileFailure;

// An existing destination is emptied when it is opened, and a new one gets openFile's default
// Private access, not the mode of the source. A failure part-way returns at once and leaves the
// destination as far as it was written.
int copy(const char* sourcePath, const char* destinationPath) {
    if (!present(sourcePath) || !present(destinationPath)) {
        writeErrorLog(kSource, "copy", __LINE__, getErrorMessage(kErrBadArgument));
        return kErrBadArgument;
    }
    FilePtr in = detail::openRegularForReading(sourcePath);
    if (!in) {
        reportFileFailure(nullptr, kErrLogOpen, "copy", __LINE__, sourcePath, errno, true);
        return kErrLogOpen;
    }
    FilePtr out = openFile(destinationPath, "wb");
    if (!out) {
        reportFileFailure(nullptr, kErrLogOpen, "copy", __LINE__, destinationPath, errno, true);
        return kErrLogOpen;
    }
    std::vector<char> block;
    try {
        block.resize(kCopyBlock);
    } catch (const std::bad_alloc&) {
        return kErrNoMemory;
    }
    for (;;) {
        size_t n = std::fread(block.data(), 1, block.size(), in.get());
        if (n > 0 && std::fwrite(block.data(), 1, n, out.get()) != n) {
            reportFileFailure(nullptr, kErrShortWrite, "copy", __LINE__, destinationPath, errno, true);
            return kErrShortWrite;
        }
        // Fewer bytes than asked means the end or an error. A file of 100 KiB gives 64 KiB and
        // then 36 KiB; that last piece has already been written above when the end is noticed
        // here.
        if (n < block.size()) {
            if (std::ferror(in.get())) {
                reportFileFailure(nullptr, kErrFileRead, "copy", __LINE__, sourcePath, errno, true);
                return kErrFileRead;
            }
            if (std::feof(in.get())) break;
        }
    }
    // Closed by hand because the FilePtr's destructor would drop a failure of the last flush.
    if (!detail::closeChecked(out)) {
        reportFileFailure(nullptr, kErrShortWrite, "copy", __LINE__, destinationPath, errno, true);
        return kErrShortWrite;
    }
    return kOk;
}

// Deletes a file, a link or a whole folder tree. A path that does not exist counts as deleted. The
// first failure ends the call, and what was removed until then stays removed.
int rm(const char* givenPath) {
    if (!present(givenPath)) {
        writeErrorLog(kSource, "rm", __LINE__, getErrorMessage(kErrBadArgument));
        return kErrBadArgument;
    }
    // Without trailing slashes: "link/" would name the link's target.
    std::string trimmed = givenPath;
    while (trimmed.size() > 1 && trimmed.back() == '/') trimmed.pop_back();
    const char* path = trimmed.c_str();
    struct stat st {};
    if (::lstat(path, &st) != 0) {
        if (errno == ENOENT || errno == ENOTDIR) return kOk;
        reportFileFailure(nullptr, kErrFileAttribute, "rm", __LINE__, path, errno, true);
        return kErrFileAttribute;
    }
    // lstat: a link is removed itself and never followed into its target.
    if (!S_ISDIR(st.st_mode)) {
        if (::unlink(path) != 0) {
            reportFileFailure(nullptr, kErrFileDelete, "rm", __LINE__, path, errno, false);
            return kErrFileDelete;
        }
        return kOk;
    }
    // Depth first without recursion: a folder is listed when first reached,
    // its files and links go at once, its sub-folders are stacked above it,
    // and it is removed when it is on top again.
    struct Pending {
        std::string path;
        bool listed = false;
    };
    // For a folder a with a file f and an empty sub-folder b: a is listed, f is unlinked and b is
    // stacked; b is listed and then removed; a is on top again, already listed, and is removed
    // last.
    std::vector<Pending> stack;
    stack.push_back({path, false});
    while (!stack.empty()) {
        if (stack.back().listed) {
            if (::rmdir(stack.back().path.c_str()) != 0) {
                reportFileFailure(nullptr, kErrFolderDelete, "rm", __LINE__, stack.back().path.c_str(), errno, false);
                return kErrFolderDelete;
            }
            stack.pop_back();
            continue;
        }
        stack.back().listed = true;
        // A copy and not a reference, because push_back below may move the stack's elements.
        const std::string folder = stack.back().path;
        std::vector<std::string> names;
        int err = 0;
        if (!detail::listFolder(folder, &names, &err)) {
            reportFileFailure(nullptr, kErrFolderOpen, "rm", __LINE__, folder.c_str(), err, false);
            return kErrFolderOpen;
        }
        for (const std::string& name : names) {
            const std::string child = folder + "/" + name;
            struct stat cst {};
            if (::lstat(child.c_str(), &cst) != 0) {
                // The entry disappeared after the folder was listed, which is the state rm is
                // working towards.
                if (errno == ENOENT) continue;
                reportFileFailure(nullptr, kErrFileAttribute, "rm", __LINE__, child.c_str(), errno, true);
                return kErrFileAttribute;
            }
            if (S_ISDIR(cst.st_mode)) {
                stack.push_back({child, false});
            } else if (::unlink(child.c_str()) != 0) {
                reportFileFailure(nullptr, kErrFileDelete, "rm", __LINE__, child.c_str(), errno, false);
                return kErrFileDelete;
            }
        }
    }
    return kOk;
}

// *attribute is written only on success. A missing path comes back as kErrPathMissing without a
// report, so a caller that sees it as an error has to report it.
int getFileAttribute(FileAttribute* attribute, const char* path, ErrorInfo* errorInfo) {
    if (attribute == nullptr || !present(path)) {
        reportFileFailure(errorInfo, kErrBadArgument, "getFileAttribute", __LINE__, path, 0, false);
        return kErrBadArgument;
    }
    struct stat st {};
    int result = detail::statReported(path, &st, errorInfo, "getFileAttribute", __LINE__);
    if (result != kOk) return result;
    detail::fillAttribute(attribute, st);
    return kOk;
}

int setFileAttribute(const char* path, int64_t accessTime, int64_t modificationTime) {
    if (!present(path)) {
        writeErrorLog(kSource, "setFileAttribute", __LINE__, getErrorMessage(kErrBadArgument));
        return kErrBadArgument;
    }
    struct stat st {};
    int err = 0;
    // Only a missing path ends the call here, even before the times are checked. Other stat
    // failures are left to utimensat, whose own failure is reported below.
    if (detail::statPath(path, &st, &err) == kErrPathMissing) return kErrPathMissing;
    if (accessTime < 0 || modificationTime < 0) return kErrBadArgument;
    // The nanosecond parts stay zero, so the file gets whole seconds.
    struct timespec times[2]{};
    times[0].tv_sec = static_cast<time_t>(accessTime);
    times[1].tv_sec = static_cast<time_t>(modificationTime);
    if (::utimensat(AT_FDCWD, path, times, 0) != 0) {
        reportFileFailure(nullptr, kErrSetTimestamp, "setFileAttribute", __LINE__, path, errno, false);
        return kErrSetTimestamp;
    }
    return kOk;
}

// Adds to *size, so the caller starts it at 0 and can sum several files: 100 bytes and then 50
// give 150. A folder adds 0, and a failure leaves the value alone.
int getFileSize(int64_t* size, const char* path, ErrorInfo* errorInfo) {
    if (size == nullptr || !present(path)) {
        reportFileFailure(errorInfo, kErrBadArgument, "getFileSize", __LINE__, path, 0, false);
        return kErrBadArgument;
    }
    FileAttribute attribute;
    int result = getFileAttribute(&attribute, path, errorInfo);
    if (result != kOk) return result;
    *size += attribute.size;
    return kOk;
}

// The limit is compared with the whole of *count, including what the caller passed in; 0 or less
// means no limit. A path to a regular file adds 1, and other things that are not folders add
// nothing.
int getFileCount(int64_t* count, const char* path, bool countFolders, int64_t limit, ErrorInfo* errorInfo) {
    if (count == nullptr || !present(path) || errorInfo == nullptr) {
        reportFileFailure(errorInfo, kErrBadArgument, "getFileCount", __LINE__, path, 0, false);
        return kErrBadArgument;
    }
    // Ends the walk once the limit is reached; not a failure.
    constexpr int kReached = -1;
    auto reached = [&] { return limit > 0 && *count >= limit; };
    struct stat st {};
    int result = detail::statReported(path, &st, errorInfo, "getFileCount", __LINE__);
    if (result != kOk) return result;
    if (!S_ISDIR(st.st_mode)) {
        if (S_ISREG(st.st_mode)) ++*count;
        return kOk;
    }
    // The start folder counts as well: with `countFolders`, a count of 0 and a limit of 1, the
    // call ends below without walking at all.
    if (countFolders) ++*count;
    if (reached()) return kOk;
    ScanRules rules;
    rules.dotNames = true;
    rules.linksInsideOnly = true;
    result = scanFolderTree(
        path, rules,
        [&](const ScannedEntry& entry) {
            // An entry that cannot be read is logged but still counted, and the walk goes on.
            if (entry.note == ScanNote::Unreadable) {
                const std::string child(entry.path);
                writeErrorLogWithStringAndInteger(kSource, "getFileCount", __LINE__, getErrorMessage(kErrNoAccessRight),
                                                  nullptr, "filepath", child.c_str(), "errno", entry.err);
            }
            if (!entry.folder || countFolders) ++*count;
            return reached() ? kReached : kOk;
        },
        errorInfo, "getFileCount");
    // The callback's stop code comes back as the result of the walk and is turned into success
    // here. It must therefore differ from every real result code.
    return result == kReached ? kOk : result;
}

// Appends to the two lists and adds to the three counters, any of which may be null. A given
// `attribute` decides whether the path is a folder, but the path must still exist. If it is not a
// folder, the call returns kOk and adds nothing.
int getFileList(FileList* folderList, FileList* fileList, const char* path, const FileAttribute* attribute,
                bool includeHidden, bool recursive, int64_t* folderCount, int64_t* fileCount, int64_t* byteCount,
                const std::atomic<bool>* cancel, ErrorInfo* errorInfo) {
    if (folderList == nullptr || fileList == nullptr || !present(path) || errorInfo == nullptr) {
        reportFileFailure(nullptr, kErrBadArgument, "getFileList", __LINE__, path, 0, false);
        return kErrBadArgument;
    }
    struct stat st {};
    int result = detail::statReported(path, &st, errorInfo, "getFileList", __LINE__);
    if (result != kOk) return result;
    const bool folder = attribute != nullptr ? attribute->folder : S_ISDIR(st.st_mode);
    if (!folder) return kOk;
    // Hidden entries: none here, the walk passes over dot names instead.
    (void)includeHidden;
    ScanRules rules;
    rules.recursive = recursive;
    // The walk itself watches this flag; the callback below does not look at it.
    rules.cancel = cancel;
    return scanFolderTree(
        path, rules,
        [&](const ScannedEntry& scanned) {
            const std::string child(scanned.path);
            if (scanned.note == ScanNote::Unreadable) {
                writeErrorLogWithStringAndInteger(kSource, "getFileList", __LINE__, getErrorMessage(kErrNoAccessRight),
                                                  nullptr, "filepath", child.c_str(), "errno", scanned.err);
            }
            if (scanned.folder) {
                folderList->addFolderCount(1);
                if (folderCount != nullptr) ++*folderCount;
            } else {
                fileList->addFileCount(1);
                fileList->addTotalSize(scanned.size);
                if (fileCount != nullptr) ++*fileCount;
            }
            if (byteCount != nullptr) *byteCount += scanned.size;
            // Built in place and handed over: a scan of a large tree makes no
            // second copy of every entry.
            try {
                // Stands inside the try, so a std::bad_alloc thrown here takes the same way out as
                // a real shortage of memory: it is logged and ends the walk with kErrNoMemory.
                list_faults::throwIfInjected();
                auto entry = std::make_unique<FileData>();
                entry->setFileKind(scanned.folder ? '1' : '2');
                entry->setFilePath(child.c_str());
                // The name is the tail of the path: with an offset of 5, "/tmp/a.txt" gives
                // "a.txt".
                entry->setFileName(child.c_str() + scanned.nameOffset);
                entry->setFileSize(scanned.size);
                entry->setAtime(scanned.accessTime);
                entry->setMtime(scanned.modificationTime);
                entry->setHiddenFlg(false);
                entry->setNoAuthority(scanned.note == ScanNote::Unreadable);
                (scanned.folder ? folderList : fileList)->adopt(std::move(entry));
            } catch (const std::bad_alloc&) {
                writeErrorLog(kSource, "addFileData", __LINE__, getErrorMessage(kErrNoMemory));
                return kErrNoMemory;
            }
            return kOk;
        },
        errorInfo, "getFileList");
}

int getFileList(FileList* folderList, FileList* fileList, const char* path, bool includeHidden, bool recursive,
                int64_t* folderCount, int64_t* fileCount, int64_t* byteCount, const std::atomic<bool>* cancel,
                ErrorInfo* errorInfo) {
    return getFileList(folderList, fileList, path, nullptr, includeHidden, recursive, folderCount, fileCount, byteCount,
                       cancel, errorInfo);
}

int getFileList(FileList* folderList, FileList* fileList, const char* path, bool includeHidden, bool recursive,
                ErrorInfo* errorInfo) {
    return getFileList(folderList, fileList, path, nullptr, includeHidden, recursive, nullptr, nullptr, nullptr,
                       nullptr, errorInfo);
}

// The path is looked at before the open, so that a missing file gives kErrPathMissing and not the
// general open error. Unlike getFileAttribute, this reports a missing path as a failure.
int readFile(BinaryData* data, const char* path, int64_t offset, int64_t length, ErrorInfo* errorInfo) {
    if (data == nullptr || !present(path) || offset < 0 || length < 0) {
        reportFileFailure(errorInfo, kErrBadArgument, "readFile", __LINE__, path, 0, false);
        return kErrBadArgument;
    }
    struct stat st {};
    int err = 0;
    int result = detail::statPath(path, &st, &err);
    if (result != kOk) {
        reportFileFailure(errorInfo, result, "readFile", __LINE__, path, err, true);
        return result;
    }
    const UniqueFd in = openRegularFile(path, true);
    if (!in) {
        reportFileFailure(errorInfo, kErrLogOpen, "readFile", __LINE__, path, errno, true);
        return kErrLogOpen;
    }
    return readFileAt(data, in.get(), path, offset, length, errorInfo);
}

// Reads with pread, so the descriptor's own position is neither used nor moved, and the descriptor
// stays open for the caller. An offset at or behind the end is no failure: the result is kOk with
// no bytes. `path` serves only for reports.
int readFileAt(BinaryData* data, int fd, const char* path, int64_t offset, int64_t length, ErrorInfo* errorInfo) {
    if (data == nullptr || fd < 0 || offset < 0 || length < 0) {
        reportFileFailure(errorInfo, kErrBadArgument, "readFile", __LINE__, path, 0, false);
        return kErrBadArgument;
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
        reportFileFailure(errorInfo, kErrFileRead, "readFile", __LINE__, path, errno, true);
        return kErrFileRead;
    }
    // Never more than the file holds behind the offset, whatever was asked.
    const int64_t available = st.st_size > offset ? st.st_size - offset : 0;
    // With a file of 100 bytes, an offset of 90 and a length of 64, 10 bytes are available, so 10
    // are read.
    const size_t want = static_cast<size_t>(std::min(length, available));
    // The bytes are read straight into the record's own storage, so a caller
    // reading chunk after chunk into one record fills the same memory again.
    // The storage keeps its length between reads: sizing it for a chunk of
    // the same length clears nothing. Until the read succeeds the record
    // holds no bytes.
    std::string buffer;
    data->exchangeBinary(&buffer);
    try {
        buffer.resize(want);
    } catch (const std::bad_alloc&) {
        reportFileFailure(errorInfo, kErrNoMemory, "readFile", __LINE__, path, ENOMEM, true);
        return kErrNoMemory;
    }
    size_t done = 0;
    // pread may deliver less than asked, so it is repeated from where the last call stopped until
    // the chunk is full or the file ends.
    while (done < want) {
        ssize_t n =
            ::pread(fd, buffer.data() + done, want - done, static_cast<off_t>(offset) + static_cast<off_t>(done));
        if (n < 0) {
            if (errno == EINTR) continue;
            reportFileFailure(errorInfo, kErrFileRead, "readFile", __LINE__, path, errno, true);
            return kErrFileRead;
        }
        if (n == 0) break;  // the file became shorter
        done += static_cast<size_t>(n);
    }
    // Cuts off the part that was never filled, so a file that shrank during the read leaves no
    // stray bytes at the end. Only then is the storage given back to the record.
    buffer.resize(done);
    data->exchangeBinary(&buffer);
    return kOk;
}

// `mode` is an fopen mode, so the caller decides between replacing and appending. The user's umask
// sets the permissions of a new file, unlike in copy, which creates private ones. A failed write
// does not remove the file.
int writeFile(const char* path, const BinaryData* data, const char* mode, ErrorInfo* errorInfo) {
    if (!present(path) || data == nullptr || !present(mode)) {
        reportFileFailure(errorInfo, kErrBadArgument, "writeFile", __LINE__, path, 0, false);
        return kErrBadArgument;
    }
    FilePtr out = openFile(path, mode, FileAccess::User);
    if (!out) {
        reportFileFailure(errorInfo, kErrLogOpen, "writeFile", __LINE__, path, errno, true);
        return kErrLogOpen;
    }
    const std::string_view bytes = data->view();
    // If the view is shorter than the size the record states, the result is kErrShortWrite, even
    // though the bytes in the view were written.
    const bool whole = bytes.size() == data->getSize();
    const bool written = writeFully(::fileno(out.get()), bytes);
    // Kept now because closing the file may overwrite errno before the failure is reported.
    const int writeErrno = errno;
    const bool closed = detail::closeChecked(out);
    if (!closed || !written || !whole) {
        reportFileFailure(errorInfo, kErrShortWrite, "writeFile", __LINE__, path, written ? errno : writeErrno, true);
        return kErrShortWrite;
    }
    return kOk;
}

// write may take only a part, so the rest is offered again: if 4 of 10 bytes are taken, the next
// call starts at the fifth. An empty text succeeds without a call. On false, errno tells the
// reason, and a part may already be written.
bool writeFully(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t n = ::write(fd, bytes.data(), std::min(bytes.size(), kWritePieceBytes));
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return false;
        if (n == 0) {
            // A return of 0 sets no errno, and trying again could go on for ever, so it is treated
            // as a full disk.
            errno = ENOSPC;
            return false;
        }
        bytes.remove_prefix(static_cast<size_t>(n));
    }
    return true;
}

// Tries up to ten times without a pause, whatever the error, and returns 0 or -1 with errno from
// the last attempt. An existing file at `newPath` is replaced, as rename does.
int renameLocalFile(const char* oldPath, const char* newPath) {
    if (!present(oldPath) || !present(newPath)) {
        errno = EINVAL;
        return -1;
    }
    int result = -1;
    for (int attempt = 0; attempt < 10 && result != 0; ++attempt) {
        result = std::rename(oldPath, newPath);
    }
    return result;
}

// Needs one byte more than `length` for the terminator: a buffer of 16 takes at most 15. After a
// short read the result is false, but the buffer holds what arrived, terminated. Refused arguments
// leave the buffer untouched.
bool readBytes(char* buffer, size_t bufferSize, size_t length, FILE* stream) {
    if (buffer == nullptr || stream == nullptr || length >= bufferSize) return false;
    size_t n = length == 0 ? 0 : std::fread(buffer, 1, length, stream);
    buffer[n] = '\0';
    return n == length;
}

// Returns the number of bytes read, which the caller compares with `length`. Asked for 100000
// bytes of a stream that holds 70000, it reads 65536, then gets 4464 of the 34464 still wanted,
// cuts the buffer to 70000 and stops.
size_t readBytesNoCheck(std::string* buffer, size_t length, FILE* stream) {
    if (buffer == nullptr) return 0;
    buffer->clear();
    if (stream == nullptr) return 0;
    // Grows with what the stream really holds, so that a huge length from a
    // damaged file cannot make a huge allocation.
    constexpr size_t kPiece = 64 * 1024;
    try {
        while (buffer->size() < length) {
            size_t want = std::min(kPiece, length - buffer->size());
            size_t old = buffer->size();
            buffer->resize(old + want);
            size_t n = std::fread(buffer->data() + old, 1, want, stream);
            buffer->resize(old + n);
            if (n < want) break;
        }
    } catch (const std::bad_alloc&) {
        // What was read so far stays; the caller sees the short count.
    }
    return buffer->size();
}

// The answer is false for whatever is passed, null included, since the argument is never looked
// at.
bool isDrivePath(const char*) { return false; }

int showDownloadedFiles(const char* const* paths, int, const char* folder) {
    if (paths == nullptr || folder == nullptr) return kErrBadArgument;
    return kErrSystem;
}

}  // namespace tenmori
