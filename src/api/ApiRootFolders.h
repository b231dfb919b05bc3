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
class FileList;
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

// The first folder of type '1' (my folder) or '3' (automatic-backup folder)
// at the root of the storage into `folder`; 1106 (logged) when the root has
// none.
int getMyfolder(FileData* folder, ConnectSettings* connectSettings, ClientData* clientData, const LoginData* loginData);
int getAutobackupfolder(FileData* folder, ConnectSettings* connectSettings, ClientData* clientData,
                        const LoginData* loginData);

// The login's own manual-backup folder: in the security area, the user's own
// folder, in it "【手動バックアップ】", in that the folder named with the
// login's folder word ("管理者フォルダ" for an administrator, else
// "利用者フォルダ") directly inside a manual-backup folder. When it is
// missing: with `create`, the service is asked for "【手動バックアップ】"
// (it makes the folder when missing), the login's folder is created in it and
// read back; without, 1106 (logged). The result is marked as the user's own
// manual-backup folder and carries the login's account id.
int getManualbackupfolder(FileData* folder, ConnectSettings* connectSettings, ClientData* clientData,
                          const LoginData* loginData, bool create);

// The folders at the top of the security area (one per user) into
// `fileList`, each named "<folder word>(<owner's login id>)": the login's own
// folder with "管理者フォルダ", the others with "利用者フォルダ".
int getSecuritySpacefolderList(FileList* fileList, ConnectSettings* connectSettings, ClientData* clientData,
                               const LoginData* loginData);

// The manual-backup folders to show, as copies in `fileList` with its total
// count: the login's own (`getManualbackupfolder` with `create`, also given
// back in `ownFolder`, named "<folder word>(<login id>)"); for an
// administrator with `allUsers`, also every other user's "利用者フォルダ",
// named "利用者フォルダ(<that user's login id>)" (users without one are
// left out). Nothing is added for a login without an account id.
int getManualbackupfolderList(FileData* ownFolder, FileList* fileList, ConnectSettings* connectSettings,
                              ClientData* clientData, const LoginData* loginData, bool create, bool allUsers);

// `getManualbackupfolderList` that also gives the listing of the top of the
// security area (relabelled as `getSecuritySpacefolderList` does) in `topList`
// when the administrator's list of every user was built.
int getManualbackupfolderListWithRoot(FileData* ownFolder, FileList* fileList, FileList* topList,
                                      ConnectSettings* connectSettings, ClientData* clientData,
                                      const LoginData* loginData, bool create, bool allUsers);

}  // namespace tenmori::api
