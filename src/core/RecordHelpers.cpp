/*
 * Builds the small texts and file paths that stored records need: a digest in hexadecimal, a
 * readable size, a file name, a shortened user id and the path of a file in an account's folder.
 * The text helpers are independent of each other. The path helpers are layered: locateAccountFile
 * calls getAccountFilePath once for the working folder and, if no saved file is found there, again
 * for the data folder.
 */
#include "core/RecordHelpers.h"

#include <openssl/evp.h>
#include <sys/stat.h>

#include <cerrno>

#include <cinttypes>
#include <cstdio>

#include "core/Common.h"
#include "core/Log.h"
#include "core/Messages.h"
#include "core/ResultCodes.h"
#include "core/SafeSave.h"

namespace tenmori::detail {

std::string md5Hex(std::string_view text) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    if (EVP_Digest(text.data(), text.size(), digest, &length, EVP_md5(), nullptr) != 1) return {};
    static const char kHex[] = "0123456789abcdef";
    std::string hex;
    hex.reserve(length * 2);
    // Each byte gives two digits, high half first, so 0x3f becomes "3f".
    for (unsigned int i = 0; i < length; ++i) {
        hex.push_back(kHex[digest[i] >> 4]);
        hex.push_back(kHex[digest[i] & 0x0F]);
    }
    return hex;
}

bool sizeText(int64_t size, std::string* text) {
    if (size < 0 || text == nullptr) return false;
    char buffer[64];
    const double value = static_cast<double>(size);
    // The limits are exact integers, and only the printed value is a double. 1023 gives "1023B"
    // and 1536 gives "1.5KB".
    if (size < 1024) {
        std::snprintf(buffer, sizeof buffer, "%lldB", static_cast<long long>(size));
    } else if (size <= 1048575LL) {
        std::snprintf(buffer, sizeof buffer, "%0.1fKB", value / 1024);
    } else if (size <= 1073741823LL) {
        std::snprintf(buffer, sizeof buffer, "%0.1fMB", value / 1024 / 1024);
    } else if (size <= 1099511627775LL) {
        std::snprintf(buffer, sizeof buffer, "%0.1fGB", value / 1024 / 1024 / 1024);
    } else {
        std::snprintf(buffer, sizeof buffer, "%0.1fTB", value / 1024 / 1024 / 1024 / 1024);
    }
    text->assign(buffer);
    return true;
}

// The result is a view into the path, so the path's characters must outlive it. "a/b.txt" gives
// "b.txt".
std::string_view nameFromPath(std::string_view path) {
    size_t slash = path.find_last_of('/');
    if (slash == std::string_view::npos || slash + 1 == path.size()) return path;
    return path.substr(slash + 1);
}

std::string cutUserId(const char* userId) {
    if (userId == nullptr) return {};
    return std::string(cutUtf8(userId, 32));
}

// On failure a non-null buffer is left empty. With create unset, kOk does not mean that the
// account folder exists, since its absence is no error here.
int getAccountFilePath(std::string* buffer, const std::string& userId, const char* fileName,
                       int location, bool create, const char* sourcePath,
                       const char* functionName) {
    if (buffer == nullptr) return kErrBadArgument;
    // The id comes from the service: it must name exactly one folder below
    // the base folder.
    if (userId.empty() || userId == "." || userId == ".." ||
        userId.find('/') != std::string::npos) {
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
    const std::string folder = base + "/" + userId;
    struct stat st {};
    const bool exists = ::stat(folder.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
    // Another thread or process may make the folder between the check and this call, so EEXIST
    // counts as success if a folder now stands there. errno is tested before the second stat can
    // change it.
    if (!exists && create && makeDirectory(folder.c_str(), 0700) != 0 &&
        !(errno == EEXIST && ::stat(folder.c_str(), &st) == 0 && S_ISDIR(st.st_mode))) {
        writeErrorLogWithString(sourcePath, functionName, __LINE__,
                                getErrorMessage(kErrMakeDirectory), nullptr, "filepath",
                                folder.c_str());
        buffer->clear();
        return kErrMakeDirectory;
    }
    *buffer = folder + "/" + fileName;
    return kOk;
}

int locateAccountFile(std::string* path, const std::string& userId, const char* fileName,
                      const char* sourcePath, const char* functionName) {
    int result = getAccountFilePath(path, userId, fileName, kLocationWorkingFolder, false,
                                    sourcePath, functionName);
    // The path is tested only after a kOk result. An error in the working folder is returned at
    // once, without trying the data folder, whose account folder is created when missing.
    if (result != kOk || savedFileExists(*path)) return result;
    return getAccountFilePath(path, userId, fileName, kLocationDataFolder, true, sourcePath,
                              functionName);
}

}  // namespace tenmori::detail
