/*
 * Finds, reads and rewrites the small record files that live either beside the executable or in
 * the data folder. Load and save both start with locateStorageFile, so a record found in the
 * executable folder is also written back there. The caller supplies the fields through a callback
 * on a RecordReader or RecordWriter. The damaged flag links the two halves: a load sets it, and
 * the next save keeps the old file aside before replacing it.
 */
#include "storage/SettingsFile.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <new>

#include "core/Common.h"
#include "core/FileHelpers.h"
#include "core/FileWalk.h"
#include "core/Log.h"
#include "core/Messages.h"
#include "core/SafeSave.h"

namespace tenmori {

// A NUL is refused too, because the path is later passed on as a C string and would end there.
bool isSafePathComponent(std::string_view component) {
    return !component.empty() && component != "." && component != ".." &&
           component.find('/') == std::string_view::npos && component.find('\0') == std::string_view::npos;
}

std::string cutAccountId(const char* accountId) {
    if (accountId == nullptr) return {};
    return std::string(cutUtf8(accountId, kAccountIdBytes));
}

int buildStoragePath(std::string* buffer, int location, bool create, const char* accountId, const char* runId,
                     const char* fileName, const char* sourcePath, const char* functionName) {
    if (buffer == nullptr || fileName == nullptr || !isSafePathComponent(fileName)) {
        return kErrBadArgument;
    }
    if (accountId != nullptr && !isSafePathComponent(accountId)) return kErrBadArgument;
    // A run folder exists only below an account folder. Null leaves a level out, while an empty
    // string is refused.
    if (runId != nullptr && (accountId == nullptr || !isSafePathComponent(runId))) {
        return kErrBadArgument;
    }
    std::string folder;
    int code = getFileOutputDirpath(&folder, location, create, true);
    if (code != kOk) {
        buffer->clear();
        return code;
    }
    for (const char* part : {accountId, runId}) {
        if (part == nullptr) continue;
        folder.append("/").append(part);
        // The data folder's account and run folders are private like the
        // data folder itself; copies beside the executable are the installer's.
        if (location == kLocationDataFolder && usePrivateFolder(folder, create) != 0) {
            writeErrorLogWithStringAndInteger(sourcePath, functionName, __LINE__, getErrorMessage(kErrMakeDirectory),
                                              nullptr, "filepath", folder.c_str(), "errno", errno);
            buffer->clear();
            return kErrMakeDirectory;
        }
    }
    *buffer = folder + "/" + fileName;
    return kOk;
}

int locateStorageFile(std::string* path, bool* exists, const char* accountId, const char* runId, const char* fileName,
                      const char* sourcePath, const char* functionName) {
    if (path == nullptr || exists == nullptr) return kErrBadArgument;
    int code =
        buildStoragePath(path, kLocationExecutableFolder, false, accountId, runId, fileName, sourcePath, functionName);
    if (code != kOk) return code;
    if (savedFileExists(*path)) {
        *exists = true;
        return kOk;
    }
    // The executable folder was tried without making folders; only when nothing is saved there
    // does the path move to the data folder, this time with creation.
    code = buildStoragePath(path, kLocationDataFolder, true, accountId, runId, fileName, sourcePath, functionName);
    if (code != kOk) return code;
    *exists = savedFileExists(*path);
    return kOk;
}

void logDamagedFile(const char* sourcePath, const char* functionName, int line, const std::string& path) {
    writeErrorLogWithString(sourcePath, functionName, line, getErrorMessage(kErrHistoryFileDamaged), nullptr,
                            "filepath", path.c_str());
}

int getSettingsFilepath(const SettingsFile& file, std::string* buffer, int location, bool create) {
    return buildStoragePath(buffer, location, create, file.accountId, nullptr, file.fileName, file.sourcePath,
                            "getFilepath");
}

int loadSettingsFile(const SettingsFile& file, const std::function<bool(RecordReader&)>& read, bool* damaged,
                     int openFailureCode) {
    std::string path;
    bool found = false;
    int code = locateStorageFile(&path, &found, file.accountId, nullptr, file.fileName, file.sourcePath, "load");
    if (code != kOk) return code;
    if (!found) return kOk;
    // The ".old" of an interrupted save also counts as found, so the name to open is asked for
    // separately, and that name is the one logged.
    const std::string loadable = getLoadablePath(path);
    FilePtr in = openFile(loadable.c_str(), "rb");
    if (!in) {
        detail::reportFileFailure(nullptr, kErrLogOpen, "load", __LINE__, loadable.c_str(), errno, true);
        return openFailureCode;
    }
    RecordReader reader(in.get());
    bool complete = false;
    try {
        complete = read(reader);
    } catch (const std::bad_alloc&) {
        writeErrorLog(file.sourcePath, "load", __LINE__, getErrorMessage(kErrNoMemory));
        return kErrNoMemory;
    }
    // A damaged file still loads with code 0, and only the flag tells the caller. Running out of
    // memory, by contrast, returns above without marking the file damaged.
    if (!complete) {
        logDamagedFile(file.sourcePath, "load", __LINE__, loadable);
        if (damaged != nullptr) *damaged = true;
    }
    return kOk;
}

int saveSettingsFile(const SettingsFile& file, const std::function<void(RecordWriter&)>& write, bool* damaged) {
    std::string path;
    bool found = false;
    int code = locateStorageFile(&path, &found, file.accountId, nullptr, file.fileName, file.sourcePath, "save");
    if (code != kOk) return code;
    // The old file must be set aside before safeSave replaces it; if that fails, the save stops
    // without writing.
    if (damaged != nullptr && *damaged && found) {
        code = keepDamagedFile(path, file.sourcePath, "save");
        if (code != kOk) return code;
    }
    SafeSaveOptions options;
    options.form = SafeSaveForm::Copying;
    options.renameFailureCode = file.renameFailureCode;
    options.sourcePath = file.sourcePath;
    options.functionName = "save";
    code = safeSave(
        path,
        [&](FILE* out) {
            RecordWriter writer(out);
            write(writer);
            // The writer's errors are sticky, so this one check covers every field, and it sends
            // out the bytes still buffered while the stream is open.
            return writer.flush() ? kOk : kErrShortWrite;
        },
        options);
    // Cleared only after a successful save, so a failed one leaves the mark for the next attempt.
    if (code == kOk && damaged != nullptr) *damaged = false;
    return code;
}

}  // namespace tenmori
