/*
 * Holds the service's paths as constants, all of them below "/service/qvd". A path is either
 * complete and used as it stands, or a template with exactly one "%s", which may be the last
 * segment or lie in the middle. Some templates have their slot where another path has a fixed
 * word, so an id equal to that word would address the other endpoint. A changed text affects the
 * request as well as the messages that name it.
 */
#pragma once

// The path templates of the service's endpoints, one table for each area,
// used to build the requests (protocol) and to name them in the client's
// open step and failure lines (api). "%s" stands for an id, filled in
// percent-encoded by `pathFor` (protocol/EndpointSupport.h). The MyNumber
// paths have their table in protocol/MyNumberPaths.h.

namespace tenmori::servicepaths {

// --- session ---------------------------------------------------------------
inline constexpr const char* kUserInfoPath = "/service/qvd";
inline constexpr const char* kAgreementPath = "/service/qvd/agreement";
inline constexpr const char* kEmailPath = "/service/qvd/email";
// "image_id" is a fixed word here, not a slot; the path is complete although its name contains Id.
inline constexpr const char* kImageAuthImageIdPath = "/service/qvd/image_auth/image_id";
inline constexpr const char* kImageAuthLoginPath = "/service/qvd/image_auth/login";
inline constexpr const char* kLoginPath = "/service/qvd/login";
inline constexpr const char* kTerminalPath = "/service/qvd/terminal";
inline constexpr const char* kTerminalListPath = "/service/qvd/terminal/list";

// --- storage ---------------------------------------------------------------
inline constexpr const char* kDefaultfolderPath = "/service/qvd/defaultfolder";
// The id "delete" would give the same text as kFileDeletePath.
inline constexpr const char* kFileIdPath = "/service/qvd/file/%s";
// The slot is in the middle: the id "42" gives "/service/qvd/file/42/download".
inline constexpr const char* kFileIdDownloadPath = "/service/qvd/file/%s/download";
inline constexpr const char* kFileDeletePath = "/service/qvd/file/delete";
// The id comes last here, after "info", while the download path above has it before the action.
inline constexpr const char* kFileInfoIdPath = "/service/qvd/file/info/%s";
inline constexpr const char* kFilesearchPath = "/service/qvd/filesearch";
inline constexpr const char* kFolderPath = "/service/qvd/folder";
// The ids "list" and "all_list" would give kFolderListPath and kFolderAllListPath.
inline constexpr const char* kFolderIdPath = "/service/qvd/folder/%s";
inline constexpr const char* kFolderIdAllListPath = "/service/qvd/folder/%s/all_list";
inline constexpr const char* kFolderIdCopyPath = "/service/qvd/folder/%s/copy";
inline constexpr const char* kFolderIdListPath = "/service/qvd/folder/%s/list";
inline constexpr const char* kFolderIdMoveToPath = "/service/qvd/folder/%s/move_to";
inline constexpr const char* kFolderIdUploadPath = "/service/qvd/folder/%s/upload";
// This path and the next take no id. They differ from kFolderIdAllListPath and kFolderIdListPath
// only by the missing slot, so a mix-up would either drop the folder id or send a literal "%s".
inline constexpr const char* kFolderAllListPath = "/service/qvd/folder/all_list";
inline constexpr const char* kFolderListPath = "/service/qvd/folder/list";
inline constexpr const char* kOfficeEditIdPath = "/service/qvd/office/edit/%s";
inline constexpr const char* kOfficeLicensePath = "/service/qvd/office/license";
// Differs from kOfficeEditIdPath only in the word before the id, so the two are easily confused.
inline constexpr const char* kOfficeNewEditIdPath = "/service/qvd/office/new_edit/%s";
inline constexpr const char* kOfficeUnassignedLicensePath = "/service/qvd/office/unassigned_license";
// Separate from the preview path of the MyNumber table, which has "mynumber" before "preview".
inline constexpr const char* kPreviewIdDownloadPath = "/service/qvd/preview/%s/download";
inline constexpr const char* kTagPath = "/service/qvd/tag";
inline constexpr const char* kTagIdPath = "/service/qvd/tag/%s";
// Removal has a path of its own below the tag: the id "7" gives "/service/qvd/tag/7/remove".
inline constexpr const char* kTagIdRemovePath = "/service/qvd/tag/%s/remove";

// --- transfer --------------------------------------------------------------
inline constexpr const char* kAutobackupIdDownloadPath = "/service/qvd/autobackup/%s/download";
// The per-id paths of this group put the id before the action, so they differ only in their last
// word.
inline constexpr const char* kAutobackupIdRestorePath = "/service/qvd/autobackup/%s/restore";
inline constexpr const char* kAutobackupIdRestorepointPath = "/service/qvd/autobackup/%s/restorepoint";
inline constexpr const char* kAutobackupIdUploadPath = "/service/qvd/autobackup/%s/upload";
// The end and start paths have no slot, so the path itself does not say which backup is meant.
inline constexpr const char* kAutobackupEndPath = "/service/qvd/autobackup/end";
inline constexpr const char* kAutobackupStartPath = "/service/qvd/autobackup/start";

// --- notice ----------------------------------------------------------------
inline constexpr const char* kMessagesPath = "/service/qvd/messages";
inline constexpr const char* kSharemessagesPath = "/service/qvd/sharemessages";
inline constexpr const char* kUsagePath = "/service/qvd/usage";

// --- security area ---------------------------------------------------------
inline constexpr const char* kSecuritybackupIdDownloadPath = "/service/qvd/securitybackup/%s/download";
// Has the same shape as kAutobackupIdRestorePath, with only the area word changed; an id filled
// into the wrong one still gives a well-formed path.
inline constexpr const char* kSecuritybackupIdRestorePath = "/service/qvd/securitybackup/%s/restore";
inline constexpr const char* kSecuritybackupIdRestorepointPath = "/service/qvd/securitybackup/%s/restorepoint";
// File and folder paths repeat the storage layout below "securitybackup". Downloads do not: they
// use "/securitybackup/%s/download", without "file" in between.
inline constexpr const char* kSecuritybackupFileIdPath = "/service/qvd/securitybackup/file/%s";
inline constexpr const char* kSecuritybackupFileDeletePath = "/service/qvd/securitybackup/file/delete";
inline constexpr const char* kSecuritybackupFileInfoIdPath = "/service/qvd/securitybackup/file/info/%s";
inline constexpr const char* kSecuritybackupFolderPath = "/service/qvd/securitybackup/folder";
inline constexpr const char* kSecuritybackupFolderIdAllListPath = "/service/qvd/securitybackup/folder/%s/all_list";
inline constexpr const char* kSecuritybackupFolderIdListPath = "/service/qvd/securitybackup/folder/%s/list";
// As in the storage group, this path and the next are the forms without a folder id.
inline constexpr const char* kSecuritybackupFolderAllListPath = "/service/qvd/securitybackup/folder/all_list";
inline constexpr const char* kSecuritybackupFolderListPath = "/service/qvd/securitybackup/folder/list";

// --- auto-delete -----------------------------------------------------------
inline constexpr const char* kAutoDeletePath = "/service/qvd/auto_delete";
inline constexpr const char* kAutoDeleteIdListPath = "/service/qvd/auto_delete/%s/list";
// The ids "download" and "update" would give the two fixed CSV paths that follow.
inline constexpr const char* kAutoDeleteCsvIdPath = "/service/qvd/auto_delete/csv/%s";
inline constexpr const char* kAutoDeleteCsvDownloadPath = "/service/qvd/auto_delete/csv/download";
inline constexpr const char* kAutoDeleteCsvUpdatePath = "/service/qvd/auto_delete/csv/update";
inline constexpr const char* kAutoDeleteFilePath = "/service/qvd/auto_delete/file";
inline constexpr const char* kAutoDeleteListPath = "/service/qvd/auto_delete/list";
inline constexpr const char* kAutoDeleteMailPath = "/service/qvd/auto_delete/mail";
inline constexpr const char* kAutoDeleteMailUserListPath = "/service/qvd/auto_delete/mail/user/list";

// --- address book ----------------------------------------------------------
inline constexpr const char* kAdrPath = "/service/qvd/adr";
// A sibling of kAdrPath, not a path below it, so it cannot be formed by appending to that one.
inline constexpr const char* kAdrgroupPath = "/service/qvd/adrgroup";

// --- sync folders ----------------------------------------------------------
inline constexpr const char* kSyncPath = "/service/qvd/sync";
// The ids "delete", "update" and "withdrawal" would give fixed paths of this group.
inline constexpr const char* kSyncIdPath = "/service/qvd/sync/%s";
inline constexpr const char* kSyncDeletePath = "/service/qvd/sync/delete";
inline constexpr const char* kSyncHistoryListPath = "/service/qvd/sync/history/list";
// "id" is a fixed word here. The path is sent as it stands, unlike kSyncIdPath, whose slot must be
// filled.
inline constexpr const char* kSyncIdCheckPath = "/service/qvd/sync/id/check";
inline constexpr const char* kSyncUpdatePath = "/service/qvd/sync/update";
inline constexpr const char* kSyncWithdrawalPath = "/service/qvd/sync/withdrawal";

}  // namespace tenmori::servicepaths
