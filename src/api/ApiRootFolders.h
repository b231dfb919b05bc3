#pragma once

// Composite operations that find the fixed top folders of an account by
// listing and matching. They call the listing operations of the API layer,
// each with its own retries, and stop at the first failing call (records
// filled before it stay filled). CS and CD are the caller's
// `ConnectSettings` and `ClientData`; every pointer argument is required
// (9005). The session is the login's (`LoginData::getSessionId`).

#include "api/ApiCall.h"

namespace tenmori {
class ClientData;
class ConnectSettings;
class FileData;
class LoginData;
}  // namespace tenmori

namespace tenmori::api {

// Fixed folder names of the security area and the labels built from them.
inline constexpr const char kManualBackupFolderName[] = "【手動バックアップ】";
inline constexpr const char kAdministratorFolderWord[] = "管理者フォルダ";
inline constexpr const char kUserFolderWord[] = "利用者フォルダ";

// The four folders at the root of the online storage, from one listing of
// the root: type '1' my folder, '2' group folder, 'd' sync folder, '3'
// automatic-backup folder; where the root holds several of a type, the last
// one. A record that no folder matched is left as it was; a matched record
// is replaced by the folder. With the login's plan '2' the automatic-backup
// folder is named "<folder word>(<login id>)".
int getRootFolders(FileData* myFolder, FileData* groupFolder, FileData* syncFolder, FileData* autobackupFolder,
                   ConnectSettings* connectSettings, ClientData* clientData, const LoginData* loginData);

}  // namespace tenmori::api
