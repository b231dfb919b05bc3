#pragma once

// API operations of the security area (automatic and manual backups kept
// apart from the storage) and of the automatic-backup runs: listings, item
// details, downloads of a stored state, deletion, restore points and the
// files of a restore point. Each is a call of the frame (api/ApiCall.h); CS
// and CD are the caller's `ConnectSettings` and `ClientData` (required). A
// required pointer or text that is missing, or a negative byte offset or part
// size, gives 9005 before anything is sent. The area's refusals (1135: access
// restricted, 1009: not in the plan) come back unchanged; with an
// `ErrorInfo` the endpoint records a failure there instead of logging it.

#include <cstdint>

#include "api/ApiCall.h"

namespace tenmori {
class BackupFileList;
class BinaryData;
class ClientData;
class ConnectSettings;
class ErrorInfo;
class FileData;
class FileList;
class LoginData;
class RestorePointList;
}  // namespace tenmori

namespace tenmori::api {

// The read timeout of the security-area listings of the folder trees, in seconds.
inline constexpr int kSecurityListingTimeout = 3600;

// One page of a security-area folder ("" or null: the top of the area, one
// folder per user of the contract) with the owners' account ids, nicknames
// and login ids, and the number of items it holds. With `ownerNames` a
// folder whose owner's nickname and login id are both known is named
// "<nickname>(<login id>)". `timeoutSeconds` is the read timeout.
int getSecuritybackupFileList(FileList* fileList, int64_t* totalCount, ConnectSettings* connectSettings,
                              ClientData* clientData, const char* sessionId, const char* folderId, const char* orderBy,
                              const char* sortBy, int limit, int64_t offset, const char* kind, const char* fromDateTime,
                              const char* toDateTime, const char* fileTypes, bool ownerNames, ErrorInfo* errorInfo,
                              int timeoutSeconds);

// `getSecuritybackupFileList` with the owners' names.
int getSecuritybackupFileListWithOwner(FileList* fileList, int64_t* totalCount, ConnectSettings* connectSettings,
                                       ClientData* clientData, const char* sessionId, const char* folderId,
                                       const char* orderBy, const char* sortBy, int limit, int64_t offset,
                                       const char* kind, const char* fromDateTime, const char* toDateTime,
                                       const char* fileTypes, ErrorInfo* errorInfo, int timeoutSeconds);

// The detail of one item of the area.
int getSecuritybackupFileDetail(FileData* fileData, ConnectSettings* connectSettings, ClientData* clientData,
                                const LoginData* loginData, const char* sessionId, const char* fileId,
                                ErrorInfo* errorInfo = nullptr);

// The detail of one item and its preview image.
int getSecuritybackupFileDetailInfo(FileData* fileData, BinaryData* image, ConnectSettings* connectSettings,
                                    ClientData* clientData, const LoginData* loginData, const char* sessionId,
                                    const char* fileId);

// Every item below a folder ("" or null: the whole area) and the total size;
// the flags are 0 or 1.
int getSecuritybackupAllFileList(FileList* fileList, int64_t* totalCount, ConnectSettings* connectSettings,
                                 ClientData* clientData, const char* sessionId, const char* folderId,
                                 const char* orderBy, int limit, int64_t offset, const char* kind,
                                 const char* fromDateTime, const char* toDateTime, int secretDisable,
                                 int viewOnlyDisable, int filePlacementViewOnlyDisable);

// One byte range of an item as it was at `targetDate` (a restore point's date).
int downloadSecuritybackupFile(BinaryData* data, ConnectSettings* connectSettings, ClientData* clientData,
                               const char* sessionId, int64_t fileOffset, int64_t partSize, const char* fileId,
                               const char* imageSize, const char* targetDate);

// Deletes one item, or every item of the list (one at least), in one request.
int deleteSecuritybackupFile(ConnectSettings* connectSettings, ClientData* clientData, const char* sessionId,
                             const FileData* fileData, ErrorInfo* errorInfo = nullptr);
int deleteSecuritybackupFile(ConnectSettings* connectSettings, ClientData* clientData, const char* sessionId,
                             const FileList* fileList, ErrorInfo* errorInfo = nullptr);

// The restore points of a backed-up folder of the area.
int getSecuritybackupRestorePointList(RestorePointList* pointList, ConnectSettings* connectSettings,
                                      ClientData* clientData, const char* sessionId, const char* folderId);

// One page of the files of a restore point (`targetDate` required); entries
// that already exist below `destination` (optional) are marked.
int getSecuritybackupRestoreFileList(BackupFileList* fileList, ConnectSettings* connectSettings, ClientData* clientData,
                                     const char* sessionId, const char* folderId, const char* targetDate, int limit,
                                     int64_t offset, const char* destination, ErrorInfo* errorInfo = nullptr);

// One byte range of a file of an automatic-backup run as it was at `targetDate`.
int autobackupDownload(BinaryData* data, ConnectSettings* connectSettings, ClientData* clientData,
                       const char* sessionId, int64_t fileOffset, int64_t partSize, const char* fileId,
                       const char* targetDate, ErrorInfo* errorInfo = nullptr);

// The restore points of an automatic-backup folder.
int getRestorePointList(RestorePointList* pointList, ConnectSettings* connectSettings, ClientData* clientData,
                        const char* sessionId, const char* folderId);

// One page of the files of an automatic-backup folder at a restore point;
// entries that already exist below `destination` (optional) are marked.
int getRestoreFileList(BackupFileList* fileList, ConnectSettings* connectSettings, ClientData* clientData,
                       const char* sessionId, const char* folderId, const char* targetDate, int limit, int64_t offset,
                       const char* destination, ErrorInfo* errorInfo = nullptr);

}  // namespace tenmori::api
