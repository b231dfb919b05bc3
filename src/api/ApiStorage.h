#pragma once

// API operations on the online storage outside the security area. Each is
// one call of the frame (api/ApiCall.h) around one endpoint of
// `Transmission`; CS and CD are the caller's `ConnectSettings` and
// `ClientData` (required). A required pointer or text that is missing gives
// 9005 before anything is sent.

#include <cstdint>

#include "api/ApiCall.h"

namespace tenmori {
class ClientData;
class ConnectSettings;
class FileList;
class LoginData;
}  // namespace tenmori

namespace tenmori::api {

// One page of a folder ("" or null: the storage root) into `fileList`, every
// item with the login's account id; the number of items the folder holds into
// *totalCount (optional) and the list. A limit below 0 is sent as 0, an offset
// below 0 as an empty value; one "file_type[]" per character of `fileTypes`;
// the six flags are '0' or '1'.
int getFileList(FileList* fileList, int64_t* totalCount, ConnectSettings* connectSettings, ClientData* clientData,
                const LoginData* loginData, const char* sessionId, const char* folderId, const char* orderBy,
                const char* sortBy, int limit, int64_t offset, const char* kind, const char* fromDateTime,
                const char* toDateTime, const char* fileTypes, char filePlacementViewOnlyDisable, char ftpDisable,
                char syncRootDisable, char syncStopDisable, char syncWithdrawalDisable, char syncPlanfreeDisable);

}  // namespace tenmori::api
