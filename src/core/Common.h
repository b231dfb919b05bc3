#pragma once

#include <sys/types.h>

#include <cstdio>
#include <ctime>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace tenmori {

struct FileCloser {
    void operator()(FILE* f) const noexcept {
        if (f != nullptr) std::fclose(f);
    }
};
using FilePtr = std::unique_ptr<FILE, FileCloser>;

// Who may read a file that `openFile` creates.
enum class FileAccess {
    Private,  // settings, histories, log, temporary files: 0600
    User,     // files the user downloads or restores: the user's umask applies
};

inline constexpr int kOpenFileAttempts = 10;

// Opens a file with an fopen mode ("x": only a new file), up to
// `kOpenFileAttempts` attempts in a row. Null for a null or empty path or
// mode, or when every attempt fails (errno from the last). A file opened for
// writing or appending with Private access gets the mode 0600.
FilePtr openFile(const char* path, const char* mode, FileAccess access = FileAccess::Private);

// Test seam: called before each attempt of `openFile` with the path and the
// attempt's number (from 0); a non-zero result fails that attempt with that
// errno. An empty function removes it.
using OpenAttemptHook = std::function<int(const char* path, int attempt)>;
void setOpenAttemptHook(OpenAttemptHook hook);

// Creates a folder and sets its mode exactly (chmod after mkdir, so the umask
// does not apply). Returns 0 or -1 with errno set.
int makeDirectory(const char* path, mode_t mode);

// Makes sure `path` is a folder the client may keep private files in: a real
// folder (not a link) owned by the user, its mode narrowed to 0700. With
// `create` a missing folder is made 0700 (its parent must exist). 0 when the
// folder is fit, or missing without `create`; -1 with errno set otherwise
// (EPERM for a link, someone else's folder or something else in its place).
int usePrivateFolder(const std::string& path, bool create);

// The folder of the running executable (/proc/self/exe), where an installed
// copy of a settings, history or log file may stand beside the program.
// Never the process's current folder: a client started in a shared folder
// must not read files planted there. Empty when it cannot be found.
std::string getExecutableFolder();

// Names another executable folder for the rest of the process (tests give
// each test program a folder of its own); an empty text returns to the real
// one.
void setExecutableFolder(const std::string& folder);

// Where the client keeps its files.
enum OutputLocation {
    kLocationExecutableFolder = 1,  // the executable's folder: installed copies, read first
    kLocationDataFolder = 2,        // the per-user data folder
};

// Writes the folder of `location` into *destination: the executable's folder,
// or the per-user data folder "<data>/OKT varn/KorviTenmoriZAR_Tool" where
// <data> is $XDG_DATA_HOME (default ~/.local/share). The client's two data
// folders must be private (`usePrivateFolder`) whenever they exist; with
// `create` missing ones are made 0700. Returns 0, 9005 for a null
// destination, 1099 when a folder cannot be made or is refused (logged when
// `log`), or when the executable's folder is unknown.
int getFileOutputDirpath(std::string* destination, int location, bool create, bool log = false);

// The per-user base data folder ($XDG_DATA_HOME, else the home folder's
// .local/share), without the client's own sub-folders. Empty when neither
// the environment nor the user database names a home.
std::string getUserDataHome();

// The current local time as 14 digits YYYYMMDDhhmmss.
std::string getCurrentDatetimestr();

// Where getCurrentDatetimestr takes the time from: the system clock unless
// a test put another source in place (null: the system clock again).
// Returns the source it replaced.
using CurrentTimeSource = std::time_t (*)();
CurrentTimeSource setCurrentTimeSourceForTesting(CurrentTimeSource source);

// Cuts `text` to at most `maxBytes` bytes without splitting a UTF-8 character.
std::string_view cutUtf8(std::string_view text, size_t maxBytes);

}  // namespace tenmori
