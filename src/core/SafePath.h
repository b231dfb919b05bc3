#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

namespace tenmori {

// Paths that come from the service (relative paths of backup entries, names
// of downloaded files) become local paths only through these helpers, so a
// reply can never name a file outside the folder the user chose.

// Whether `relative` may be placed under a folder: components separated by
// '/', none of them empty, "." or "..", no leading '/' (absolute), no NUL
// byte. An empty text is refused too.
bool isSafeRelativePath(std::string_view relative);

// Builds `folder` + '/' + `relative` into *result (the folder's trailing
// slashes dropped, the root folder kept as "/"). 0 on success; 9005, with
// *result left as it was, for a null result, an empty folder, a folder
// holding NUL, or a relative path that isSafeRelativePath refuses. Purely
// textual: nothing on disk is examined, so a link below the folder can still
// lead the joined path elsewhere; whatever writes below the folder goes
// through openFolderBelow.
int joinUnderFolder(std::string* result, std::string_view folder, std::string_view relative);

// Whether a file-system entry of any kind (a dangling link included) exists
// at `path`; access rights are not examined.
bool pathEntryExists(const std::string& path);

// A file descriptor, closed with the object.
class UniqueFd {
public:
    UniqueFd() = default;
    explicit UniqueFd(int fd) : fd_(fd) {}
    UniqueFd(UniqueFd&& other) noexcept : fd_(other.release()) {}
    UniqueFd& operator=(UniqueFd&& other) noexcept;
    UniqueFd(const UniqueFd&) = delete;
    UniqueFd& operator=(const UniqueFd&) = delete;
    ~UniqueFd() { reset(); }

    int get() const { return fd_; }
    explicit operator bool() const { return fd_ >= 0; }
    int release();
    void reset(int fd = -1);

private:
    int fd_ = -1;
};

// Opens the folder the user chose, as a handle for openFolderBelow. Its own
// path may pass through links: the user named it. An invalid handle (errno
// set) when it is missing or no folder.
UniqueFd openChosenFolder(const std::string& folder);

// Where a walk below a folder stopped.
enum class WalkStop {
    Reached,  // every folder of the path is open
    Missing,  // a folder of the path is not there
    Link,     // a name of the path is a symbolic link, which is never followed
    Failed,   // a folder could not be opened or made (see `error`)
};

struct WalkBelow {
    WalkStop stop = WalkStop::Failed;
    // The last folder reached: the one the whole path names when Reached.
    UniqueFd folder;
    // The length of the part of the path that ends with the name the walk
    // stopped at (the whole path when Reached).
    size_t stopLength = 0;
    int error = 0;            // errno of the stop
    bool makeFailed = false;  // a missing folder could not be made
};

// Opens the folders of `relative` ('/' between the names, as
// isSafeRelativePath accepts them; empty for `base` itself) below the open
// folder `base`, one name at a time and never through a symbolic link. With
// `make`, a missing folder is made (0777 under the umask, as any folder the
// user makes) and entered. The handles are for the *at calls (O_PATH), so a
// folder that may be passed but not listed is passed, as a path would be.
WalkBelow openFolderBelow(int base, std::string_view relative, bool make);

// Whether an entry of any kind (a link included, which is not followed) is
// at `relative` below the open folder `base`, reached without passing
// through a link.
bool entryExistsBelow(int base, std::string_view relative);

// The system's linkat, or a stand-in for it with the same contract.
using LinkAtCall = int (*)(int, const char*, int, const char*, int);

// Gives the open file without a name `file` (made with O_TMPFILE) the name
// `name` in the open folder `folder`: by its handle, or, where only a
// privileged process may do that (ENOENT or EPERM), through the process's
// own view of its open files. False with errno set: EEXIST when something is
// at the name; ENOENT or EPERM when neither way may name the file. `link`
// makes the calls.
bool linkUnnamedFile(int file, int folder, const std::string& name, LinkAtCall link);

// Whether the entry `name` of the open folder is a symbolic link.
bool isLinkIn(int folder, const std::string& name);

// The longest name an entry of the open folder may have, in bytes.
size_t nameLimitOf(int folder);

// A name for a temporary file that stands for `name` beside it: `prefix`,
// the name and `suffix`, within `limit` bytes. A name too long for that is
// cut (never inside a UTF-8 character) and followed by '~' and eight
// hexadecimal digits of a digest of the whole name, so that names which
// begin alike still get temporary names of their own.
std::string temporaryNameFor(std::string_view prefix, std::string_view name, std::string_view suffix, size_t limit);

// The letters and digits the random parts of temporary names are made of.
inline constexpr std::string_view kRandomNameAlphabet =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
// `length` random characters of kRandomNameAlphabet.
std::string randomNamePart(size_t length);

// Removes what the client's own temporary files left in the folder open
// as `folder` (a handle that may be listed): the regular files of this
// user whose names `matches` accepts, and with `privateOnly` only those no
// one else may read or write. A link is never followed nor removed.
void removeOwnFilesIn(int folder, const std::function<bool(std::string_view name)>& matches, bool privateOnly);

}  // namespace tenmori
