/*
 * Checks relative paths as text, then walks them on disk one folder handle at a time, so that
 * neither ".." nor a link in the path leads the work elsewhere. Text joining and the disk walk are
 * separate: joinUnderFolder examines nothing on disk, while openFolderBelow starts from an open
 * folder and hands back the last handle it reached. The remaining helpers take such a handle plus
 * a single name, to look at an entry, name a file or clear old temporaries. Failures come back
 * through return values or errno; nothing is logged here.
 */
#include "core/SafePath.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <random>
#include <vector>

#include "core/ResultCodes.h"

namespace tenmori {

namespace {

// Handles of the folders on a walk: for the *at calls only, never through a
// link at the name opened.
constexpr int kWalkFlags = O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;

// Where the system does not tell.
constexpr size_t kDefaultNameLimit = 255;

// The length of the longest start of `text` within `limit` bytes that does
// not end inside a UTF-8 character.
size_t cutAtCharacter(std::string_view text, size_t limit) {
    if (text.size() <= limit) return text.size();
    // text[cut] is the first byte dropped. With "a€" (61 E2 82 AC) and limit 3, cut goes from 3
    // over AC and 82 to 1, so only "a" is kept.
    size_t cut = limit;
    // Back over continuation bytes to the start of the character cut through.
    while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) --cut;
    return cut;
}

// FNV-1a over the bytes.
uint32_t digestOf(std::string_view text) {
    uint32_t hash = 2166136261u;
    for (const char c : text) {
        // Without the cast, bytes from 0x80 up would be sign-extended where char is signed, and
        // the digest would differ between platforms.
        hash ^= static_cast<unsigned char>(c);
        hash *= 16777619u;
    }
    return hash;
}

}  // namespace

bool isSafeRelativePath(std::string_view relative) {
    if (relative.empty() || relative.front() == '/') return false;
    // The system calls stop at a NUL, so they would see a shorter name than the one checked here.
    if (relative.find('\0') != std::string_view::npos) return false;
    size_t start = 0;
    while (true) {
        const size_t slash = relative.find('/', start);
        const std::string_view component =
            relative.substr(start, slash == std::string_view::npos ? std::string_view::npos : slash - start);
        // A trailing slash ends up here too: for "a/" the second round starts at 2, the end of the
        // text, and finds an empty component.
        if (component.empty() || component == "." || component == "..") return false;
        if (slash == std::string_view::npos) return true;
        start = slash + 1;
    }
}

int joinUnderFolder(std::string* result, std::string_view folder, std::string_view relative) {
    if (result == nullptr || folder.empty()) return kErrBadArgument;
    if (folder.find('\0') != std::string_view::npos) return kErrBadArgument;
    if (!isSafeRelativePath(relative)) return kErrBadArgument;
    while (folder.size() > 1 && folder.back() == '/') folder.remove_suffix(1);
    // Built apart from *result, so the views may point into *result itself.
    std::string joined;
    joined.reserve(folder.size() + 1 + relative.size());
    joined.append(folder);
    if (joined != "/") joined.push_back('/');
    joined.append(relative);
    *result = std::move(joined);
    return kOk;
}

bool pathEntryExists(const std::string& path) {
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0;
}

UniqueFd& UniqueFd::operator=(UniqueFd&& other) noexcept {
    if (this != &other) reset(other.release());
    return *this;
}

int UniqueFd::release() {
    const int fd = fd_;
    fd_ = -1;
    return fd;
}

void UniqueFd::reset(int fd) {
    // `fd` must not be the descriptor already held: it would be closed and then kept.
    if (fd_ >= 0) ::close(fd_);
    fd_ = fd;
}

UniqueFd openChosenFolder(const std::string& folder) {
    if (folder.empty() || folder.find('\0') != std::string::npos) {
        errno = ENOENT;
        return UniqueFd();
    }
    return UniqueFd(::open(folder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
}

WalkBelow openFolderBelow(int base, std::string_view relative, bool make) {
    WalkBelow walk;
    // A handle of its own for `base`: the walk replaces and closes walk.folder at each step, while
    // `base` stays the caller's.
    walk.folder.reset(::openat(base, ".", kWalkFlags));
    if (!walk.folder) {
        walk.error = errno;
        return walk;
    }
    std::string name;
    for (size_t start = 0; start < relative.size();) {
        const size_t slash = relative.find('/', start);
        const size_t end = slash == std::string_view::npos ? relative.size() : slash;
        name.assign(relative.substr(start, end - start));
        // Set before the open, so a failure reports the name it stopped at. For "a/bc" with "bc"
        // missing, stopLength is 4 and walk.folder is still "a".
        walk.stopLength = end;
        int fd = ::openat(walk.folder.get(), name.c_str(), kWalkFlags);
        if (fd < 0 && errno == ENOENT && make) {
            // EEXIST means someone else made the entry since the open above. The second open
            // decides what it is and still refuses a link.
            if (::mkdirat(walk.folder.get(), name.c_str(), 0777) != 0 && errno != EEXIST) {
                walk.error = errno;
                walk.makeFailed = true;
                walk.stop = WalkStop::Failed;
                return walk;
            }
            fd = ::openat(walk.folder.get(), name.c_str(), kWalkFlags);
        }
        if (fd < 0) {
            // Kept before isLinkIn, whose own call may overwrite errno. The extra look is needed
            // because the error of the open alone does not tell a link from a plain file.
            walk.error = errno;
            if (isLinkIn(walk.folder.get(), name)) {
                walk.stop = WalkStop::Link;
            } else {
                walk.stop = walk.error == ENOENT ? WalkStop::Missing : WalkStop::Failed;
            }
            return walk;
        }
        walk.folder.reset(fd);
        start = end + 1;
    }
    walk.stop = WalkStop::Reached;
    walk.stopLength = relative.size();
    return walk;
}

bool entryExistsBelow(int base, std::string_view relative) {
    const size_t slash = relative.rfind('/');
    const std::string_view folders = slash == std::string_view::npos ? std::string_view() : relative.substr(0, slash);
    const WalkBelow walk = openFolderBelow(base, folders, false);
    // A folder that is missing, is a link or cannot be opened all give the same answer: no entry.
    if (walk.stop != WalkStop::Reached) return false;
    const std::string name(relative.substr(slash == std::string_view::npos ? 0 : slash + 1));
    struct stat st {};
    return ::fstatat(walk.folder.get(), name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0;
}

bool linkUnnamedFile(int file, int folder, const std::string& name, LinkAtCall link) {
    if (link(file, "", folder, name.c_str(), AT_EMPTY_PATH) == 0) return true;
    if (errno != ENOENT && errno != EPERM) return false;
    char self[32];
    std::snprintf(self, sizeof self, "/proc/self/fd/%d", file);
    // The /proc entry is itself a link, so it must be followed to reach the open file.
    return link(AT_FDCWD, self, folder, name.c_str(), AT_SYMLINK_FOLLOW) == 0;
}

bool isLinkIn(int folder, const std::string& name) {
    struct stat st {};
    return ::fstatat(folder, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK(st.st_mode);
}

size_t nameLimitOf(int folder) {
    // -1 stands for an error as well as for no fixed limit; both take the default.
    const long limit = ::fpathconf(folder, _PC_NAME_MAX);
    return limit > 0 ? static_cast<size_t>(limit) : kDefaultNameLimit;
}

std::string temporaryNameFor(std::string_view prefix, std::string_view name, std::string_view suffix, size_t limit) {
    std::string result(prefix);
    if (prefix.size() + name.size() + suffix.size() <= limit) {
        result.append(name);
    } else {
        // '~' and eight digits.
        constexpr size_t kDigestSize = 9;
        const size_t fixed = prefix.size() + suffix.size() + kDigestSize;
        // Sizes are unsigned, so a plain subtraction could wrap to a huge room. With limit 255, a
        // prefix of 1 and a suffix of 11, fixed is 21 and room 234.
        const size_t room = limit > fixed ? limit - fixed : 0;
        result.append(name.substr(0, cutAtCharacter(name, room)));
        char digest[kDigestSize + 1];
        std::snprintf(digest, sizeof digest, "~%08x", static_cast<unsigned>(digestOf(name)));
        result.append(digest, kDigestSize);
    }
    result.append(suffix);
    return result;
}

std::string randomNamePart(size_t length) {
    // One engine per thread, seeded at its first use, so no lock is needed. Names can still
    // repeat: callers must create them exclusively and try again.
    thread_local std::mt19937 engine{std::random_device{}()};
    std::uniform_int_distribution<size_t> pick(0, kRandomNameAlphabet.size() - 1);
    std::string part(length, ' ');
    for (char& c : part) c = kRandomNameAlphabet[pick(engine)];
    return part;
}

void removeOwnFilesIn(int folder, const std::function<bool(std::string_view name)>& matches, bool privateOnly) {
    const int listing = ::openat(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (listing < 0) return;
    // On success the stream owns `listing` and closedir closes it; on failure it must be closed by
    // hand.
    DIR* entries = ::fdopendir(listing);
    if (entries == nullptr) {
        ::close(listing);
        return;
    }
    // Names are copied out first, since readdir may reuse its entry, and so that nothing is
    // removed while the folder is still being read.
    std::vector<std::string> found;
    while (const dirent* item = ::readdir(entries)) {
        const std::string_view name(item->d_name);
        if (name != "." && name != ".." && matches(name)) found.emplace_back(name);
    }
    ::closedir(entries);
    for (const std::string& name : found) {
        struct stat st {};
        // With privateOnly, mode 0600 passes (0600 & 077 is 0) and 0640 does not (040). Entries
        // that fail a check or cannot be removed are passed over silently.
        if (::fstatat(folder, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(st.st_mode) &&
            st.st_uid == ::geteuid() && (!privateOnly || (st.st_mode & 077) == 0)) {
            ::unlinkat(folder, name.c_str(), 0);
        }
    }
}

}  // namespace tenmori
