#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "core/ResultCodes.h"
#include "core/SafeSave.h"
#include "storage/RecordCodec.h"

namespace tenmori {

// Result codes of the settings and history files.

// Widths of the fixed fields, terminator excluded.
inline constexpr size_t kAccountIdBytes = 32;
inline constexpr size_t kSettingsTextBytes = 4096;
// The longest string a history file may hold.
inline constexpr size_t kHistoryStringBytes = 4096;

// True when `component` can name one folder below the data folder: not
// empty, not "." or "..", no '/'.
bool isSafePathComponent(std::string_view component);

// The account id a per-account record keeps: at most 32 bytes, never cut
// inside a character.
std::string cutAccountId(const char* accountId);

// Builds "<folder>/<file>", "<folder>/<account>/<file>" or
// "<folder>/<account>/<run>/<file>" in the folder of `location` (1 working,
// 2 data folder); with `create` the missing folders are made (0700). The
// account id, the run id and the file name must each be a safe path
// component. 0; 9005 for a missing buffer or file name or an unsafe name;
// 1099 when a folder cannot be made (logged with its path, the buffer
// emptied).
int buildStoragePath(std::string* buffer, int location, bool create, const char* accountId, const char* runId,
                     const char* fileName, const char* sourcePath, const char* functionName);

// Finds the file to read or write: the executable folder's when a saved file
// (or the ".old" of an interrupted save) is there, else the data folder's,
// whose folders are then made. *exists tells whether a saved file was found.
int locateStorageFile(std::string* path, bool* exists, const char* accountId, const char* runId, const char* fileName,
                      const char* sourcePath, const char* functionName);

// Logs 3262 with the path of a file that is short or damaged.
void logDamagedFile(const char* sourcePath, const char* functionName, int line, const std::string& path);

// One settings file of a record.
struct SettingsFile {
    const char* fileName = nullptr;
    // Account id of a per-account file (already cut); null for the files
    // directly in the folder.
    const char* accountId = nullptr;
    const char* sourcePath = nullptr;
    // The code of a failed rename in a save (1095 for the connection
    // settings).
    int renameFailureCode = kErrRename;
};

// Reads a settings file with `read`, which returns false when the file
// ends inside a field or holds a value it cannot (the fields read so far
// are then kept by the record and *damaged is set, so the next save keeps
// the file aside first). No file: 0 and `read` is not called.
// Results: 0; 9005; 1099; `openFailureCode` when the file cannot be opened
// (logged with its path).
int loadSettingsFile(const SettingsFile& file, const std::function<bool(RecordReader&)>& read, bool* damaged,
                     int openFailureCode = kErrLogOpen);

// Writes a settings file with the copying safe save; `write` streams every
// field. A file marked damaged by its load is kept aside first.
int saveSettingsFile(const SettingsFile& file, const std::function<void(RecordWriter&)>& write, bool* damaged);

// getFilepath of a settings record.
int getSettingsFilepath(const SettingsFile& file, std::string* buffer, int location, bool create);

}  // namespace tenmori
