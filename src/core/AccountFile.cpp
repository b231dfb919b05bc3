/*
 * Finds, opens and saves the per-account files. Loading and saving both go through
 * locateAccountFile, so they settle on a folder by the same test. It builds each candidate with
 * getAccountFilePath, which checks the user id before any folder is looked up or made.
 */
#include "core/AccountFile.h"

#include <sys/stat.h>

#include <cerrno>

#include "core/Common.h"
#include "core/FileWalk.h"
#include "core/Log.h"
#include "core/Messages.h"
#include "core/ResultCodes.h"
#include "core/SafePath.h"
#include "core/SafeSave.h"

namespace tenmori::detail {

// A null id gives "". 31 ASCII bytes followed by a three-byte character give 31 bytes, since the
// character would end past 32.
std::string cutUserId(const char* userId) {
    if (userId == nullptr) return {};
    return std::string(cutUtf8(userId, 32));
}

int getAccountFilePath(std::string* buffer, const std::string& userId, const char* fileName, int location, bool create,
                       const char* sourcePath, const char* functionName) {
    if (buffer == nullptr) return kErrBadArgument;
    // The id comes from the service: it must name exactly one folder below
    // the base folder.
    if (!isSafeRelativePath(userId) || userId.find('/') != std::string::npos) {
        buffer->clear();
        writeErrorLog(sourcePath, functionName, __LINE__, getErrorMessage(kErrBadArgument));
        return kErrBadArgument;
    }
    std::string base;
    int result = getFileOutputDirpath(&base, location, create, true);
    if (result != kOk) {
        buffer->clear();
        return result;
    }
    // Joined in a local string, so the caller's buffer receives a path only after every step has
    // succeeded.
    std::string folder;
    result = joinUnderFolder(&folder, base, userId);
    if (result != kOk) {
        buffer->clear();
        return result;
    }
    // The data folder's account folders are private like the data folder
    // itself; copies beside the executable are the installer's. Every other
    // location names the data folder, as in getFileOutputDirpath.
    if (location != kLocationExecutableFolder && usePrivateFolder(folder, create) != 0) {
        detail::reportFileFailure(nullptr, kErrMakeDirectory, functionName, __LINE__, folder.c_str(), errno, true);
        buffer->clear();
        return kErrMakeDirectory;
    }
    *buffer = folder + "/" + fileName;
    return kOk;
}

// The executable folder is probed without creating anything there. An error from that probe is
// returned at once, and the data folder is tried just when the probe worked but found no saved
// file.
int locateAccountFile(std::string* path, const std::string& userId, const char* fileName, const char* sourcePath,
                      const char* functionName) {
    int result = getAccountFilePath(path, userId, fileName, kLocationExecutableFolder, false, sourcePath, functionName);
    if (result != kOk || savedFileExists(*path)) return result;
    return getAccountFilePath(path, userId, fileName, kLocationDataFolder, true, sourcePath, functionName);
}

int openAccountFileForLoad(FilePtr* in, std::string* path, const std::string& userId, const char* fileName,
                           const char* sourcePath, const char* functionName) {
    // Reset first, so a handle from an earlier load cannot be taken for this one when a later step
    // fails.
    in->reset();
    int result = locateAccountFile(path, userId, fileName, sourcePath, functionName);
    if (result != kOk) return result;
    *path = getLoadablePath(*path);
    // No file at all counts as success with a null handle, so callers must test *in as well as the
    // code.
    if (path->empty()) return kOk;
    *in = openFile(path->c_str(), "rb");
    if (!*in) {
        detail::reportFileFailure(nullptr, kErrLogOpen, functionName, __LINE__, path->c_str(), 0, false);
        return kErrLogOpen;
    }
    return kOk;
}

// Nothing is written when the path cannot be settled: the path code is returned and the writer is
// not handed on.
int saveAccountFile(const std::string& userId, const char* fileName, const SafeSaveWriter& writer,
                    const char* sourcePath, const char* functionName) {
    std::string path;
    int result = locateAccountFile(&path, userId, fileName, sourcePath, functionName);
    if (result != kOk) return result;
    SafeSaveOptions options;
    options.sourcePath = sourcePath;
    options.functionName = functionName;
    return safeSave(path, writer, options);
}

}  // namespace tenmori::detail
