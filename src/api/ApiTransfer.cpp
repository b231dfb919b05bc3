/*
 * Sends local files and folders to the storage, as plain uploads or as parts of an
 * automatic-backup run. The path functions look at the local item and branch to the folder or the
 * file function; folders go through `createFolderFor`, files through `readFileItem` and then
 * `sendChunks`. Each chunk is its own `callWithRetries` call, so a file reaches the service as one
 * or more requests tied together by offset and total size. `autobackupStart` yields the run id
 * that the backup uploads and `autobackupEnd` take. Failures travel as result codes, with details
 * in the caller's `ErrorInfo`.
 */
#include "api/ApiTransfer.h"
#include "core/ResultCodes.h"

#include <dirent.h>

#include <algorithm>
#include <cerrno>
#include <ctime>
#include <memory>
#include <new>
#include <string_view>

#include "core/BinaryData.h"
#include "core/ErrorInfo.h"
#include "core/FileAttribute.h"
#include "core/FileData.h"
#include "core/FileHelpers.h"
#include "core/FileList.h"
#include "core/Log.h"
#include "core/Messages.h"
#include "core/TextHelpers.h"
#include "protocol/EndpointSupport.h"
#include "protocol/ServicePaths.h"
#include "protocol/Timeouts.h"

namespace tenmori::api {
namespace {

// Source name stored with recorded errors and log entries, next to the function name and line.
constexpr const char kSource[] = "Utils/Api";

// The local item a failure concerns, for the caller's list of failed items.
void recordItem(ErrorInfo* errorInfo, const char* path, int64_t size, const char* parentId) {
    // `errorInfo` is used without a null check, so it must be checked before this is called, as
    // `uploadPath` does at its start.
    errorInfo->setFilepath(path);
    errorInfo->setFileSize(size);
    errorInfo->setParentId(parentId);
}

// A file given where a folder is expected, or the other way round.
int wrongKind(ErrorInfo* errorInfo, const char* function, int line) {
    // `line` is the caller's __LINE__, so the record points at the check that failed and not at
    // this helper.
    errorInfo->setError(kErrSystem, kSource, function, line, nullptr);
    return kErrSystem;
}

// The path without trailing separators ("/" stays "/").
std::string_view trimSeparators(std::string_view path) {
    while (path.size() > 1 && path.back() == '/') path.remove_suffix(1);
    // The result is a view into the caller's text and lives no longer than that text. "/data//"
    // gives "/data", "///" gives "/", and an empty path stays empty.
    return path;
}

// The last component of a local path; a trailing separator does not count.
int nameOf(std::string* name, const char* path) {
    try {
        // A trimmed view does not end at a terminator, so the C string call needs a copy:
        // "/data/photos/" is split as "/data/photos". Making the copy can run out of memory, which
        // is caught here because `createFolderFor` has no catch of its own.
        const std::string trimmed(trimSeparators(path));
        return getNameFromPath(nullptr, name, trimmed.c_str(), "/");
    } catch (const std::bad_alloc&) {
        return kErrNoMemory;
    }
}

// Rounds up, and gives an empty file one chunk so that a request is still sent for it. With a
// chunk size C, the sizes 0, C and C + 1 give 1, (2C - 1) / C = 1 and 2C / C = 2.
int64_t chunkCount(int64_t fileSize) {
    return fileSize <= 0 ? 1 : (fileSize + kUploadChunkBytes - 1) / kUploadChunkBytes;
}

// Whether the folder can be opened for reading.
bool folderReadable(const char* path) {
    // Opening the folder is itself the test, so the answer holds only for the moment of the call.
    DIR* dir = ::opendir(path);
    if (dir == nullptr) return false;
    ::closedir(dir);
    return true;
}

// The attributes, size and name of a file to send; a folder is 9003
// (recorded for `function`).
int readFileItem(FileAttribute* attribute, int64_t* fileSize, std::string* name, const char* path, const char* function,
                 ErrorInfo* errorInfo) {
    // The kind is settled before the size is read, so `getFileSize` is not asked about a folder.
    // The outputs are complete only when the result is kOk.
    int rc = getFileAttribute(attribute, path, errorInfo);
    if (rc != kOk) return rc;
    if (attribute->folder) return wrongKind(errorInfo, function, __LINE__);
    rc = getFileSize(fileSize, path, errorInfo);
    if (rc != kOk) return rc;
    return nameOf(name, path);
}

// What a chunk loop does with a chunk it could not read.
enum class ReadFailure {
    NoPermission,  // 1091 and 1092 become 1061, logged as 1107 with the path; the ErrorInfo is cleared
    AsIs,          // returned as the file helpers give it
};

// Reads the file chunk by chunk (one chunk in memory at a time) and hands
// each to `send(chunk, offset, timeoutSeconds)`, the last with the long read
// limit. Stops before a chunk when `cancel` is set, with 0: the caller
// knows it cancelled by its own flag. Stops at the first failing read or send.
template <class Send>
int sendChunks(const char* function, const char* path, int64_t fileSize, const std::atomic<bool>* cancel,
               ReadFailure readFailure, ErrorInfo* errorInfo, Send&& send) {
    // The number of chunks follows from the size taken earlier and does not change during the
    // loop. With a chunk size C, a file of 2C + 5 bytes has 3 chunks at the offsets 0, C and 2C,
    // with C, C and 5 bytes expected.
    const int64_t chunks = chunkCount(fileSize);
    // One chunk buffer, the thread's spare, for the whole file and the files
    // after it: each read fills the same memory.
    SpareBodyRecord spare(static_cast<size_t>(kUploadChunkBytes));
    // `send` must be done with the chunk when it returns, because the next read overwrites it.
    BinaryData* chunk = spare.get();
    for (int64_t k = 0; k < chunks; ++k) {
        // The flag is looked at between chunks only: a request under way is finished first, and a
        // cancel set during the last one has no effect. If it is set before the first chunk,
        // nothing is sent at all.
        if (cancel != nullptr && cancel->load()) return kOk;
        const int64_t offset = k * kUploadChunkBytes;
        const int64_t expected = std::min(kUploadChunkBytes, fileSize - offset);
        // A full chunk is asked for even where less is expected, so the size check below can also
        // notice that a partial last chunk has grown since the size was taken.
        int rc = readFile(chunk, path, offset, kUploadChunkBytes, errorInfo);
        if (rc != kOk) {
            if (readFailure == ReadFailure::NoPermission && (rc == kErrLogOpen || rc == kErrFileRead)) {
                // The log entry takes path and errno from `errorInfo`, so it must be written
                // before `clear()`. Afterwards the caller has just the return code to go by, which
                // `uploadPath` turns into its `noPermission` flag.
                writeErrorLogWithStringAndInteger(kSource, function, __LINE__, getErrorMessage(kErrNoAccessRight),
                                                  nullptr, "filepath", errorInfo->getFilepath(), "errno",
                                                  errorInfo->getErrno());
                errorInfo->clear();
                return kErrNoReadPermission;
            }
            return rc;
        }
        // A mismatch returns kErrFileRead directly, so it is not turned into kErrNoReadPermission
        // even under `ReadFailure::NoPermission`; only codes from `readFile` are.
        if (static_cast<int64_t>(chunk->getSize()) != expected) {
            // The file became shorter while it was sent: what was read would
            // not add up to the size announced to the service.
            errorInfo->setError(kErrFileRead, kSource, function, __LINE__, nullptr);
            errorInfo->setFilepath(path);
            return kErrFileRead;
        }
        // A file of one chunk gets the long limit on its only request, since k + 1 equals `chunks`
        // at once.
        const int timeout = k + 1 == chunks ? kTimeoutLastUploadChunk : kTimeoutUploadChunk;
        rc = send(*chunk, offset, timeout);
        // Nothing here takes back the chunks already sent or remembers them: a new attempt by the
        // caller begins again at offset 0.
        if (rc != kOk) return rc;
    }
    return kOk;
}

// Creates a folder named like the local folder, for the plain and the backup uploads.
int createFolderFor(std::string* newId, ConnectSettings* connectSettings, ClientData* clientData, const char* sessionId,
                    const char* parentId, const char* localPath, const TagList* tagList, const char* function,
                    ErrorInfo* errorInfo) {
    FileAttribute attribute;
    // The folder's times and hidden flag go into the request, so they are read first. A plain file
    // ends with kErrSystem and nothing is created.
    int rc = getFileAttribute(&attribute, localPath, errorInfo);
    if (rc != kOk) return rc;
    if (!attribute.folder) return wrongKind(errorInfo, function, __LINE__);
    std::string name;
    rc = nameOf(&name, localPath);
    if (rc != kOk) return rc;
    return callWithRetries(connectSettings, clientData, {servicepaths::kFolderIdPath, "POST"}, [&](Transmission& t) {
        // The tag list is passed on as it comes: `uploadFolder` insists on one,
        // `autobackupUploadFolder` gives nullptr.
        return t.createFolder(newId, sessionId, parentId, name.c_str(), '1', tagList, attribute.accessTime,
                              attribute.modificationTime, attribute.hidden ? '1' : '0', errorInfo);
    });
}

}  // namespace

// Compares text only, so both paths must be written in the same form. For the root "/data/photos/"
// and the path "/data/photos//2024/a.jpg" the root is trimmed to "/data/photos", "//2024/a.jpg"
// remains, and the result is "2024/a.jpg". On false `*relative` keeps its old value.
bool relativePathBelow(std::string* relative, const char* localPath, const char* rootFolder) {
    if (relative == nullptr || localPath == nullptr || rootFolder == nullptr) return false;
    const std::string_view root = trimSeparators(rootFolder);
    // An empty root would pass the prefix test for every path, so it is refused.
    if (root.empty()) return false;
    std::string_view path(localPath);
    // The root must be followed by a separator: "/data/photos" holds
    // "/data/photos/a.jpg", not "/data/photos2/a.jpg".
    if (path.substr(0, root.size()) != root) return false;
    path.remove_prefix(root.size());
    // With the root "/" the separator went away with the prefix: "/a.jpg" is already "a.jpg", and
    // asking for another separator would refuse it.
    if (root != "/") {
        if (path.empty() || path.front() != '/') return false;
    }
    while (!path.empty() && path.front() == '/') path.remove_prefix(1);
    // Nothing is left when the path is the root plus separators, such as "/data/photos/"; the root
    // does not count as below itself.
    if (path.empty()) return false;
    relative->assign(path);
    return true;
}

// --- plain uploads -------------------------------------------------------------

int uploadPath(std::string* newId, bool* noPermission, bool* badName, ConnectSettings* connectSettings,
               ClientData* clientData, const char* sessionId, const char* parentId, const char* localPath,
               const TagList* tagList, const std::atomic<bool>* cancel, ErrorInfo* errorInfo) {
    // `noPermission` and `badName` are only ever set to true in this function, so the caller must
    // clear them beforehand. `cancel` may be null; the tag list may not.
    if (!given(newId, noPermission, badName) || !given(connectSettings, clientData) ||
        !present(sessionId, parentId, localPath) || !given(tagList, errorInfo)) {
        return kErrBadArgument;
    }
    try {
        FileAttribute attribute;
        int rc = getFileAttribute(&attribute, localPath, errorInfo);
        if (rc != kOk) {
            // The attributes could not be read, so the size is recorded as -1.
            recordItem(errorInfo, localPath, -1, parentId);
            return rc;
        }
        if (attribute.folder) {
            // Tested before the service is asked, so that an unreadable folder does not leave an
            // empty one in the storage. This case is reported by flag and code, without an item
            // record.
            if (!folderReadable(localPath)) {
                *noPermission = true;
                return kErrNoReadPermission;
            }
            // Creates the folder alone: its content is not walked here, and `cancel` plays no
            // part.
            rc = uploadFolder(newId, connectSettings, clientData, sessionId, parentId, localPath, tagList, errorInfo);
            if (rc == kOk) return kOk;
            recordItem(errorInfo, localPath, attribute.size, parentId);
            // The flag comes on top of the item record, and for folders only; a file refused with
            // the same code is just recorded.
            if (rc == kErrNameRefused) *badName = true;
            return rc;
        }
        // A cancelled upload also comes back as kOk, so the caller must look at its own flag
        // before it takes the file as stored.
        rc = uploadFile(newId, connectSettings, clientData, sessionId, parentId, localPath, tagList, cancel, errorInfo);
        if (rc == kOk) return kOk;
        // When `sendChunks` gives this code it has cleared `errorInfo`; recording the item here
        // would fill it again.
        if (rc == kErrNoReadPermission) {
            *noPermission = true;
            return rc;
        }
        recordItem(errorInfo, localPath, attribute.size, parentId);
        return rc;
    } catch (const std::bad_alloc&) {
        return kErrNoMemory;
    }
}

int uploadFolder(std::string* newId, ConnectSettings* connectSettings, ClientData* clientData, const char* sessionId,
                 const char* parentId, const char* localPath, const TagList* tagList, ErrorInfo* errorInfo) {
    if (!given(newId) || !given(connectSettings, clientData) || !present(sessionId, parentId, localPath) ||
        !given(tagList, errorInfo)) {
        return kErrBadArgument;
    }
    // The function name is handed down so that a wrong kind of item is recorded under this
    // function and not under the shared helper.
    return createFolderFor(newId, connectSettings, clientData, sessionId, parentId, localPath, tagList, "uploadFolder",
                           errorInfo);
}

int uploadFile(std::string* fileId, ConnectSettings* connectSettings, ClientData* clientData, const char* sessionId,
               const char* parentId, const char* localPath, const TagList* tagList, const std::atomic<bool>* cancel,
               ErrorInfo* errorInfo) {
    if (!given(fileId) || !given(connectSettings, clientData) || !present(sessionId, parentId, localPath) ||
        !given(tagList, errorInfo)) {
        return kErrBadArgument;
    }
    try {
        FileAttribute attribute;
        int64_t fileSize = 0;
        std::string name;
        // Size and name are taken once, before the first chunk, so each request of the file
        // announces the same total and name.
        const int rc = readFileItem(&attribute, &fileSize, &name, localPath, "uploadFile", errorInfo);
        if (rc != kOk) return rc;
        return sendChunks("uploadFile", localPath, fileSize, cancel, ReadFailure::NoPermission, errorInfo,
                          [&](const BinaryData& chunk, int64_t offset, int timeout) {
                              return callWithRetries(connectSettings, clientData,
                                                     {servicepaths::kFolderIdUploadPath, "POST"}, [&](Transmission& t) {
                                                         return t.upload(fileId, sessionId, parentId, offset, fileSize,
                                                                         name.c_str(), &chunk, tagList, timeout,
                                                                         errorInfo);
                                                     });
                          });
    } catch (const std::bad_alloc&) {
        return kErrNoMemory;
    }
}

// --- automatic-backup runs -----------------------------------------------------

int autobackupStart(std::string* autobackupId, ConnectSettings* connectSettings, ClientData* clientData,
                    const char* sessionId, const char* clientAutobackupId, const char* fromFolder,
                    const char* toFolderId, int64_t backupFileCount, int64_t backupFileSize, ErrorInfo* errorInfo) {
    // A count or size of 0 passes, so a run with nothing to send can be started; negative values
    // are refused.
    if (!given(autobackupId) || !given(connectSettings, clientData) ||
        !present(sessionId, clientAutobackupId, fromFolder, toFolderId) || backupFileCount < 0 || backupFileSize < 0) {
        return kErrBadArgument;
    }
    return callWithRetries(connectSettings, clientData, {servicepaths::kAutobackupStartPath, "POST"},
                           [&](Transmission& t) {
                               return t.autobackupStart(autobackupId, sessionId, clientAutobackupId, fromFolder,
                                                        toFolderId, backupFileCount, backupFileSize, errorInfo);
                           });
}

int autobackupEnd(HistoryData* history, ConnectSettings* connectSettings, ClientData* clientData, const char* sessionId,
                  const char* autobackupId, char errorStatus, ErrorInfo* errorInfo) {
    if (!given(history) || !given(connectSettings, clientData) || !present(sessionId, autobackupId)) {
        return kErrBadArgument;
    }
    return callWithRetries(
        connectSettings, clientData, {servicepaths::kAutobackupEndPath, "POST"},
        [&](Transmission& t) { return t.autobackupEnd(history, sessionId, autobackupId, errorStatus, errorInfo); });
}

// Handles one item and, with `listFolder`, calls itself for the listed entries. `rootFolder` stays
// the same at each depth while `parentId` becomes the folder just made. With the root "/data", a
// call for "/data/2024" sends its file a.jpg under the new folder's id, with the relative path
// "2024/a.jpg".
int autobackupUploadPath(std::string* newId, ConnectSettings* connectSettings, ClientData* clientData,
                         const char* sessionId, const char* autobackupId, const char* parentId, const char* localPath,
                         const char* rootFolder, bool includeHidden, bool listFolder, ErrorInfo* errorInfo) {
    if (!given(newId) || !given(connectSettings, clientData) ||
        !present(sessionId, autobackupId, parentId, localPath, rootFolder) || !given(errorInfo)) {
        return kErrBadArgument;
    }
    try {
        FileAttribute attribute;
        int rc = getFileAttribute(&attribute, localPath, errorInfo);
        if (rc != kOk) return rc;
        if (!attribute.folder) {
            return autobackupUploadFile(newId, connectSettings, clientData, sessionId, autobackupId, parentId,
                                        localPath, rootFolder, errorInfo);
        }
        rc = autobackupUploadFolder(newId, connectSettings, clientData, sessionId, autobackupId, parentId, localPath,
                                    errorInfo);
        // Without `listFolder` the work ends with the folder itself.
        if (rc != kOk || !listFolder) return rc;

        FileList folders;
        FileList files;
        rc = getFileList(&folders, &files, localPath, includeHidden, false, errorInfo);
        if (rc != kOk) return rc;
        // The entries' ids go into the local `fileId`, so `*newId` still names the outer folder
        // when the walk ends.
        const std::string folderId = *newId;
        for (const auto& file : files) {
            std::string fileId;
            rc = autobackupUploadPath(&fileId, connectSettings, clientData, sessionId, autobackupId, folderId.c_str(),
                                      file->getFilePath(), rootFolder, includeHidden, listFolder, errorInfo);
            // The first failing entry ends the walk, through each level of the recursion. What was
            // created or sent before is not removed here, and `*newId` already holds the folder's
            // id.
            if (rc != kOk) return rc;
        }
        return kOk;
    } catch (const std::bad_alloc&) {
        return kErrNoMemory;
    }
}

int autobackupUploadFolder(std::string* newId, ConnectSettings* connectSettings, ClientData* clientData,
                           const char* sessionId, const char* autobackupId, const char* parentId, const char* localPath,
                           ErrorInfo* errorInfo) {
    if (!given(newId) || !given(connectSettings, clientData) ||
        !present(sessionId, autobackupId, parentId, localPath) || !given(errorInfo)) {
        return kErrBadArgument;
    }
    return createFolderFor(newId, connectSettings, clientData, sessionId, parentId, localPath, nullptr,
                           "autobackupUploadFolder", errorInfo);
}

int autobackupUploadFile(std::string* fileId, ConnectSettings* connectSettings, ClientData* clientData,
                         const char* sessionId, const char* autobackupId, const char* parentId, const char* localPath,
                         const char* rootFolder, ErrorInfo* errorInfo) {
    if (!given(fileId) || !given(connectSettings, clientData) ||
        !present(sessionId, autobackupId, parentId, localPath, rootFolder) || !given(errorInfo)) {
        return kErrBadArgument;
    }
    try {
        FileAttribute attribute;
        int64_t fileSize = 0;
        std::string name;
        // `autobackupUploadPath` has already read the attributes, but this function can also be
        // called on its own, so it reads and checks them itself.
        const int rc = readFileItem(&attribute, &fileSize, &name, localPath, "autobackupUploadFile", errorInfo);
        if (rc != kOk) return rc;
        std::string relative;
        // Settled before the first chunk, so a file that is not below `rootFolder` ends with
        // kErrSystem and nothing is sent.
        if (!relativePathBelow(&relative, localPath, rootFolder)) {
            return wrongKind(errorInfo, "autobackupUploadFile", __LINE__);
        }
        // Unlike `uploadFile`, this takes no cancel flag, and a failed read keeps its code and its
        // details in `errorInfo`.
        return sendChunks(
            "autobackupUploadFile", localPath, fileSize, nullptr, ReadFailure::AsIs, errorInfo,
            [&](const BinaryData& chunk, int64_t offset, int timeout) {
                return callWithRetries(
                    connectSettings, clientData, {servicepaths::kAutobackupIdUploadPath, "POST"}, [&](Transmission& t) {
                        // Times and hidden flag go with each chunk. They come from the one
                        // `attribute` read above, so they stay the same for the whole file.
                        return t.autobackupUpload(fileId, sessionId, autobackupId, parentId, offset, fileSize,
                                                  name.c_str(), relative.c_str(), attribute.accessTime,
                                                  attribute.modificationTime, attribute.hidden ? '1' : '0', &chunk,
                                                  timeout, errorInfo);
                    });
            });
    } catch (const std::bad_alloc&) {
        return kErrNoMemory;
    }
}

// Sends a single chunk that the caller has already read. The caller takes over what `sendChunks`
// does elsewhere: advancing the offset, keeping the total size unchanged and choosing the time
// limit for each chunk.
int autobackupUpload(std::string* fileId, ConnectSettings* connectSettings, ClientData* clientData,
                     const char* sessionId, const char* autobackupId, const char* parentId, int64_t fileOffset,
                     int64_t fileSize, const char* fileName, const char* relativePath, int64_t accessTime,
                     int64_t modificationTime, char hiddenFlag, const BinaryData* chunk, int timeoutSeconds,
                     ErrorInfo* errorInfo) {
    // Offset and size are tested for their sign only, not against each other or against the
    // chunk's length.
    if (!given(fileId) || !given(connectSettings, clientData) || !present(sessionId, autobackupId, parentId) ||
        fileOffset < 0 || fileSize < 0 || !present(fileName, relativePath) || !given(chunk, errorInfo)) {
        return kErrBadArgument;
    }
    const int64_t now = static_cast<int64_t>(std::time(nullptr));
    // A negative time means unknown and becomes the current time in seconds: -1 is replaced, while
    // 0 is sent as it is. Each call takes the clock anew, so chunks of one file sent with -1 can
    // carry different times.
    if (accessTime < 0) accessTime = now;
    if (modificationTime < 0) modificationTime = now;
    return callWithRetries(connectSettings, clientData, {servicepaths::kAutobackupIdUploadPath, "POST"},
                           [&](Transmission& t) {
                               return t.autobackupUpload(fileId, sessionId, autobackupId, parentId, fileOffset,
                                                         fileSize, fileName, relativePath, accessTime, modificationTime,
                                                         hiddenFlag, chunk, timeoutSeconds, errorInfo);
                           });
}

}  // namespace tenmori::api
