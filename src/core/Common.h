#pragma once

#include <sys/types.h>

#include <cstdio>
#include <ctime>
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

// Opens a file with an fopen mode, up to 10 attempts in a row. Null for a
// null or empty path or mode, or when every attempt fails. A file opened for
// writing or appending with Private access gets the mode 0600.
FilePtr openFile(const char* path, const char* mode, FileAccess access = FileAccess::Private);

// Creates a folder and sets its mode exactly (chmod after mkdir, so the umask
// does not apply). Returns 0 or -1 with errno set.
int makeDirectory(const char* path, mode_t mode);

// Where the client keeps its files.
enum OutputLocation {
    kLocationWorkingFolder = 1,  // the working folder (the executable's folder after start-up)
    kLocationDataFolder = 2,     // the per-user data folder
};

// Writes the folder of `location` into *destination: the working folder, or
// the per-user data folder "<data>/OKT varn/KorviTenmoriZAR_Tool" where <data>
// is $XDG_DATA_HOME (default ~/.local/share). With `create`, missing folders
// of the data path are made with mode 0700. Returns 0, 9005 for a null
// destination, 1099 when a folder cannot be made (logged when `log`).
int getFileOutputDirpath(std::string* destination, int location, bool create, bool log = false);

// The per-user base data folder ($XDG_DATA_HOME or ~/.local/share), without
// the client's own sub-folders.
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
