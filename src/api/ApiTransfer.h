#pragma once

// API operations that put local files and folders into the online storage:
// the plain upload of one local item, and the automatic-backup run (start,
// the items of the run, end). CS and CD are the caller's `ConnectSettings`
// and `ClientData` (required); a required pointer or text that is missing
// gives 9005 before anything is read or sent.
//
// Files travel in chunks of `kUploadChunkBytes`, one request per chunk; each
// chunk has the frame's own tries (three, 5 s apart, on communication
// errors). A failed chunk ends the file's upload with its result; chunks that
// were sent stay on the service. Only one chunk of a file is in memory at a
// time. Failures that concern one local item are described in the caller's
// `ErrorInfo` (local path, size, parent id) so that the caller can list them.
// The default backup folder a run goes into comes from `setUploadFolder`
// (api/ApiStorage.h).

#include <atomic>
#include <cstdint>
#include <string>

#include "api/ApiCall.h"

namespace tenmori {
class BinaryData;
class ClientData;
class ConnectSettings;
class ErrorInfo;
class HistoryData;
class TagList;
}  // namespace tenmori

namespace tenmori::api {

// The size of one upload chunk. A file of S bytes travels in ceil(S / chunk)
// chunks, an empty file in one empty chunk.
inline constexpr int64_t kUploadChunkBytes = 2097152;

// --- plain uploads -------------------------------------------------------------

// Uploads one local item into the storage folder `parentId`: a folder is
// created there (`uploadFolder`), a file is sent (`uploadFile`). The caller
// walks a tree itself, parents first. Results:
//   0        the new folder's or file's id in *newId; also when `cancel`
//            was set before a chunk (nothing more is sent, the file is left
//            incomplete on the service, *newId may stay empty): the caller
//            knows it cancelled by its own flag;
//   1061     the item may not be read: *noPermission set (a folder that cannot
//            be opened is found before any request; a file leaves `errorInfo`
//            cleared);
//   1012     the service refused the folder's name: *badName set;
//   others   the failure, with the path, the size (-1 when unknown) and the
//            parent id recorded in `errorInfo`.
int uploadPath(std::string* newId, bool* noPermission, bool* badName, ConnectSettings* connectSettings,
               ClientData* clientData, const char* sessionId, const char* parentId, const char* localPath,
               const TagList* tagList, const std::atomic<bool>* cancel, ErrorInfo* errorInfo);

// Creates a folder named like the local folder `localPath` (its access and
// modification times sent along) inside `parentId`, with the tags; the new
// folder's id into *newId. 9003 (recorded) when the path is not a folder.
int uploadFolder(std::string* newId, ConnectSettings* connectSettings, ClientData* clientData, const char* sessionId,
                 const char* parentId, const char* localPath, const TagList* tagList, ErrorInfo* errorInfo);

// Sends the local file `localPath` into `parentId` chunk by chunk, with the
// tags; the stored file's id into *fileId. A set `cancel` (optional) stops
// before the next chunk with 0. A file that cannot be opened or
// read gives 1061 (logged as 1107 with the path; `errorInfo` cleared); a file
// that shrinks while it is sent gives 1092; a folder gives 9003 (recorded).
int uploadFile(std::string* fileId, ConnectSettings* connectSettings, ClientData* clientData, const char* sessionId,
               const char* parentId, const char* localPath, const TagList* tagList, const std::atomic<bool>* cancel,
               ErrorInfo* errorInfo);

// --- automatic-backup runs -----------------------------------------------------

// Opens a run of the local folder `fromFolder` into the storage folder
// `toFolderId` with the files and bytes the run will send (not negative);
// the service's run id into *autobackupId. `clientAutobackupId` is the
// engine's own id of the run.
int autobackupStart(std::string* autobackupId, ConnectSettings* connectSettings, ClientData* clientData,
                    const char* sessionId, const char* clientAutobackupId, const char* fromFolder,
                    const char* toFolderId, int64_t backupFileCount, int64_t backupFileSize,
                    ErrorInfo* errorInfo = nullptr);

// Closes a run (`errorStatus` '\0': completed, else the engine's reason
// character) and fills `history` with the run as the service reports it.
int autobackupEnd(HistoryData* history, ConnectSettings* connectSettings, ClientData* clientData, const char* sessionId,
                  const char* autobackupId, char errorStatus, ErrorInfo* errorInfo = nullptr);

// One local item of a run into `parentId`: a folder through
// `autobackupUploadFolder`, a file through `autobackupUploadFile`. With
// `listFolder`, a created folder's own files (not its sub-folders; dot names
// skipped) are sent into it at once, stopping at the first failure.
int autobackupUploadPath(std::string* newId, ConnectSettings* connectSettings, ClientData* clientData,
                         const char* sessionId, const char* autobackupId, const char* parentId, const char* localPath,
                         const char* rootFolder, bool includeHidden, bool listFolder, ErrorInfo* errorInfo);

// Creates the folder of a run like `uploadFolder`, without tags. The run id
// is required but not sent.
int autobackupUploadFolder(std::string* newId, ConnectSettings* connectSettings, ClientData* clientData,
                           const char* sessionId, const char* autobackupId, const char* parentId, const char* localPath,
                           ErrorInfo* errorInfo);

// Sends one file of a run chunk by chunk, with its path relative to the run's
// root folder `rootFolder`. A path that does not lie inside the root folder
// (the root itself included) gives 9003 (recorded) and sends nothing; read
// failures are returned as the file helpers give them.
int autobackupUploadFile(std::string* fileId, ConnectSettings* connectSettings, ClientData* clientData,
                         const char* sessionId, const char* autobackupId, const char* parentId, const char* localPath,
                         const char* rootFolder, ErrorInfo* errorInfo);

// One chunk of a run's file, for engines with their own chunk loop: `chunk`
// holds the bytes at `fileOffset` of a file of `fileSize` bytes (neither
// negative). A negative access or modification time is sent as the current
// time. `timeoutSeconds`: the read limit of the request.
int autobackupUpload(std::string* fileId, ConnectSettings* connectSettings, ClientData* clientData,
                     const char* sessionId, const char* autobackupId, const char* parentId, int64_t fileOffset,
                     int64_t fileSize, const char* fileName, const char* relativePath, int64_t accessTime,
                     int64_t modificationTime, char hiddenFlag, const BinaryData* chunk, int timeoutSeconds,
                     ErrorInfo* errorInfo);

// The part of `localPath` below `rootFolder` (trailing separators of the root
// ignored), or false when the path does not lie strictly inside the root.
bool relativePathBelow(std::string* relative, const char* localPath, const char* rootFolder);

}  // namespace tenmori::api
