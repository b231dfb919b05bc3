#pragma once

#include <sys/stat.h>
#include <atomic>
#include <cstddef>

#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <string_view>

#include "core/FileAttribute.h"
#include "core/SafePath.h"

namespace tenmori {

class BinaryData;
class ErrorInfo;
class FileList;

// Local file and folder helpers. All of them run on the calling thread, take
// NUL-terminated UTF-8 paths and give 0 or a result code. Where an ErrorInfo
// is given, a failure is recorded in it (source "Utils/Common", the helper's
// name, the path) instead of being logged.
//
// Only regular files and folders are ever opened: FIFOs, devices and sockets
// are never read (a read could block for ever); the scans and counts skip
// them.

// Copies a regular file: 9005 for a null or empty path, 1091 when either file
// cannot be opened (or the source is not a regular file), 1092 when a read
// fails, 1093 when a write, flush or close fails. The destination is created
// private (0600). Failures are logged with "filepath" and "errno".
int copy(const char* sourcePath, const char* destinationPath);

// Removes a file, a symbolic link (never what it points to) or a folder with
// everything in it. A missing path is success. 9005 for an empty path; 1094
// when a file cannot be unlinked, 1097 when a folder cannot be opened, 1098
// when a folder cannot be removed; the first failure ends the removal and what
// was removed stays removed.
int rm(const char* givenPath);

// Fills `attribute` for a path (links followed): 9005 for a null record or an
// empty path, 1106 when the path does not exist (neither logged nor
// recorded), 1102 when stat fails otherwise. Sizes come from stat; a folder and
// any file that is not a regular file have the size 0.
int getFileAttribute(FileAttribute* attribute, const char* path, ErrorInfo* errorInfo = nullptr);

// Sets the access and modification times (seconds since 1970): 9005 (logged)
// for an empty path, 1106 for a missing path, 9005 for a negative time, 1101
// (logged with "filepath") when the times cannot be set.
int setFileAttribute(const char* path, int64_t accessTime, int64_t modificationTime);

// Adds the size of the path to *size (a folder adds 0): 9005 for a null
// counter or path, else the code of getFileAttribute.
int getFileSize(int64_t* size, const char* path, ErrorInfo* errorInfo = nullptr);

// Counts the files below a path, folders too when `countFolders` is set, dot
// names included, special files left out. With `limit` above 0 the count ends
// (result 0) as soon as *count reaches it. A sub-folder that cannot be opened
// is logged as 1107 and skipped; the top folder gives 1097. 9005 for a null
// counter, path or errorInfo. Links are taken as a backup source's scan
// takes them (below): a link leading out of the path counts as one entry and
// nothing behind it is walked, and no folder is counted twice.
int getFileCount(int64_t* count, const char* path, bool countFolders, int64_t limit, ErrorInfo* errorInfo);

// ---- The folder walk behind the scans and counts ----

// What the walk says of an entry beyond its attributes.
enum class ScanNote : uint8_t {
    None,
    // A folder that could not be opened: listed, without its content.
    Unreadable,
    // A link whose target lies outside the walked folder (only with
    // `linksInsideOnly`): listed, never followed; size 0, the link's times.
    LinkOutside,
    // A name that differs from a name listed before it in the same folder
    // only in its Unicode normal form (only with `nameClashes`): the service
    // keeps names in NFC, so both would land on one name there.
    NameTaken,
};

// One entry of a walk, valid during the visitor's call.
struct ScannedEntry {
    std::string_view path;  // the full path: the walked folder, "/", the names below it
    size_t nameOffset = 0;  // where the entry's own name begins in `path`
    bool folder = false;
    int64_t size = 0;  // bytes of a file, 0 for a folder
    int64_t accessTime = 0;
    int64_t modificationTime = 0;
    ScanNote note = ScanNote::None;
    int err = 0;  // errno of an unreadable folder
    // What is listed: the device and inode of the file or folder (of a
    // link's target where the link is followed, of the link where it leads
    // outside), and whether it is listed under a link's name.
    uint64_t device = 0;
    uint64_t inode = 0;
    bool viaLink = false;

    std::string_view name() const { return path.substr(nameOffset); }
};

struct ScanRules {
    bool recursive = true;
    // Names beginning with '.' are passed over unless this is set.
    bool dotNames = false;
    // The rule for a backup source: a link is followed only when its target
    // lies inside the walked folder; a link to a file there is listed as that
    // file under the link's name, a link to a folder there is passed over
    // (the folder is listed at its own place), and a link leading outside is
    // listed with `ScanNote::LinkOutside`. Without it every link is followed.
    bool linksInsideOnly = false;
    // Flags names that clash with an earlier one in NFC (`ScanNote::NameTaken`).
    bool nameClashes = false;
    // Once set, the walk ends before the next entry with 0.
    const std::atomic<bool>* cancel = nullptr;
};

// The form in which two names of one folder are compared for a clash
// (`ScanNote::NameTaken`): the NFC form of a UTF-8 name, the bytes of any
// other.
std::string nameClashKey(std::string_view name);

// The visitor's answer: 0 goes on, anything else ends the walk with it.
using ScanVisitor = std::function<int(const ScannedEntry& entry)>;

// Walks the folder `path` depth first: each entry in listing order, a
// folder's entries right behind its own entry. Every entry is looked at once,
// relative to its open folder; special files, entries that vanish and
// dangling links are passed over. No folder is entered twice (device and
// inode of every folder entered are kept), so links round in a circle or to
// a folder listed before end the walk all the same, and the walk holds no
// more than the folders on the current path. 0; 1097 (recorded, `function`
// as the helper's name) when `path` cannot be opened as a folder; 1102
// (recorded) when an entry cannot be looked at; the visitor's code.
int scanFolderTree(const char* path, const ScanRules& rules, const ScanVisitor& visit, ErrorInfo* errorInfo,
                   const char* function);

// The local folder scan. Lists the entries of the folder `path` in listing
// order, folders into `folderList` and files into `fileList` (kind '1' or
// '2', path, name, size, access and modification times), raising the lists'
// folder count, file count and total size and the optional counters (bytes:
// the file sizes). Names that begin with '.' are skipped, and so are special
// files, entries that vanish and dangling links. With `recursive`, the
// entries of a folder follow its own entry, depth first; links are followed,
// but no folder is listed twice (scanFolderTree without the backup rules).
// A sub-folder that cannot be opened is logged as 1107, flagged no-authority
// and the scan goes on. A set `cancel` stops the scan before the next entry
// with 0; what was listed stays.
//
// `attribute` (optional) stands for the path's own attributes. Results: 0
// (also for a path that is not a folder, listing nothing); 9005 for null lists,
// an empty path or no `errorInfo`; 1106 for a missing path; 1097 (recorded)
// when the folder cannot be opened; 1102 (recorded) when an entry's
// attributes cannot be read; the code of a failing add.
int getFileList(FileList* folderList, FileList* fileList, const char* path, const FileAttribute* attribute,
                bool includeHidden, bool recursive, int64_t* folderCount, int64_t* fileCount, int64_t* byteCount,
                const std::atomic<bool>* cancel, ErrorInfo* errorInfo);
// Without the path's attributes.
int getFileList(FileList* folderList, FileList* fileList, const char* path, bool includeHidden, bool recursive,
                int64_t* folderCount, int64_t* fileCount, int64_t* byteCount, const std::atomic<bool>* cancel,
                ErrorInfo* errorInfo);
// Without the path's attributes, the counters and the cancel flag.
int getFileList(FileList* folderList, FileList* fileList, const char* path, bool includeHidden, bool recursive,
                ErrorInfo* errorInfo);

// Reads up to `length` bytes at `offset` into `data` (its size: the count
// read, 0 at or beyond the end), reusing the record's storage. 9005 (logged)
// for a null record, an empty path or a negative offset or length; 1106 for a
// missing path; 1091 when the file cannot be opened or is not a regular file;
// 1092 when a read fails and 9004 when memory runs out (both leave the record
// empty).
int readFile(BinaryData* data, const char* path, int64_t offset, int64_t length, ErrorInfo* errorInfo = nullptr);

// Opens the regular file at `path` for reading, once for many readFileAt
// calls: never blocking on a FIFO or a device, and through a symbolic link as
// its last name only with `followLink` (else the open fails with ELOOP).
// *st (optional) gets what the open file is. An invalid handle (errno set;
// EINVAL for anything but a regular file) when it cannot be opened.
UniqueFd openRegularFile(const char* path, bool followLink, struct stat* st = nullptr);

// readFile on a file already open at `fd`, whatever has become of its path
// since (`path` only names it in what is recorded): 9005 (logged) for a null
// record, no descriptor or a negative offset or length; 1092 when the file
// cannot be looked at or a read fails and 9004 when memory runs out (both
// leave the record empty).
int readFileAt(BinaryData* data, int fd, const char* path, int64_t offset, int64_t length,
               ErrorInfo* errorInfo = nullptr);

// Writes the record's bytes to the path opened with the fopen `mode` (a new
// file gets the user's normal permissions). 9005 (logged) for an empty path,
// a null record or an empty mode; 1091 when the file cannot be opened; 1093
// when fewer bytes are written (a size beyond the record's buffer included) or
// the flush fails.
int writeFile(const char* path, const BinaryData* data, const char* mode, ErrorInfo* errorInfo = nullptr);

// The most one write(2) of writeFully hands to the system. A large write
// makes the page cache take large folios, which cost here several times what
// the same bytes cost in pieces of 256 KiB (a 1 GiB download in 2 MiB ranges:
// 1.4-1.6 of curl's speed at 256 KiB, 0.7-0.85 at 1 MiB); smaller pieces only
// add calls.
inline constexpr size_t kWritePieceBytes = 256 * 1024;

// Writes every byte of `bytes` to the descriptor, straight from the caller's
// memory in pieces of at most kWritePieceBytes; a short or interrupted write
// goes on with the rest. False when a write fails (errno tells why; ENOSPC
// when the system took nothing).
bool writeFully(int fd, std::string_view bytes);

// Renames, up to 10 attempts in a row; 0 or the last rename(2) result (-1,
// errno set).
int renameLocalFile(const char* oldPath, const char* newPath);

// Reads exactly `length` bytes into `buffer` and ends them with a NUL. False
// without reading when length + 1 does not fit in `bufferSize`; false when the
// stream ends or fails before `length` bytes.
bool readBytes(char* buffer, size_t bufferSize, size_t length, FILE* stream);

// Reads up to `length` bytes into *buffer (resized to the count read) and
// gives that count; the caller compares it with `length`.
size_t readBytesNoCheck(std::string* buffer, size_t length, FILE* stream);

// Whether a path is the root of a drive: never on this platform.
bool isDrivePath(const char* path);

// What happens with the files of a finished download: nothing on this
// platform (9003; 9005 for a null list or folder). Callers ignore it.
int showDownloadedFiles(const char* const* paths, int count, const char* folder);

}  // namespace tenmori
