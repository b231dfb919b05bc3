#pragma once

// API operations of the sync folders that several contracts share: member
// checks and history, creation, detail, change, withdrawal, deletion and the
// update notice. Each is one call of the frame (api/ApiCall.h) around one
// endpoint of `Transmission`; CS and CD are the caller's `ConnectSettings`
// and `ClientData` (required). A required pointer or text that is missing
// gives 9005 before anything is sent. The service's refusals come back as
// the endpoints map them.

#include <cstdint>
#include <string>

#include "api/ApiCall.h"

namespace tenmori {
class ClientData;
class ConnectSettings;
class SyncFolderMemberIdList;
class SyncFolderNoticeList;
class SyncFolderSettingData;
}  // namespace tenmori

namespace tenmori::api {

// The account id of the contract member with this login id and e-mail
// address, to invite into a folder.
int checkSyncFolderMemberId(std::string* accountId, const char* loginId, const char* email,
                            ConnectSettings* connectSettings, ClientData* clientData, const char* sessionId);

// One page of the members invited before.
int getSyncFolderMemberIdHistory(SyncFolderMemberIdList* memberList, ConnectSettings* connectSettings,
                                 ClientData* clientData, const char* sessionId, const char* orderBy, const char* sortBy,
                                 int limit, int64_t offset);

// Creates a sync folder; its id into *newFolderId (required, so that a folder
// is never made without its caller learning of it).
int createSyncFolder(const SyncFolderSettingData* setting, ConnectSettings* connectSettings, ClientData* clientData,
                     const char* sessionId, std::string* newFolderId);

// A folder's settings and members.
int getSyncFolderDetail(SyncFolderSettingData* setting, ConnectSettings* connectSettings, ClientData* clientData,
                        const char* sessionId, const char* folderId);

// Changes the folder the setting's file id names.
int editSyncFolder(const SyncFolderSettingData* setting, ConnectSettings* connectSettings, ClientData* clientData,
                   const char* sessionId);

// The contract leaves a folder it is a member of.
int withdrawalFromSyncFolder(const char* folderId, ConnectSettings* connectSettings, ClientData* clientData,
                             const char* sessionId);

// Deletes a folder the contract owns.
int deleteSyncFolder(const char* folderId, ConnectSettings* connectSettings, ClientData* clientData,
                     const char* sessionId);

// The sync folders changed since the last notice.
int getSyncFolderNotice(SyncFolderNoticeList* noticeList, ConnectSettings* connectSettings, ClientData* clientData,
                        const char* sessionId);

}  // namespace tenmori::api
