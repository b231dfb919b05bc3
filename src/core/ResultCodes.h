#pragma once

// The names of the result codes: one name for each code that code refers
// to, named for its meaning. The message tables hold their texts; a code
// that only appears in a status table of an endpoint needs no name.
namespace tenmori {

inline constexpr int kOk = 0;

// A merged backup list that is short or damaged: nothing of it is delivered.
inline constexpr int kErrMergedListDamaged = 10;

// Answers of the service.
inline constexpr int kErrLoginLocked = 1004;                   // too many refused logins: the login is locked
inline constexpr int kErrNameRefused = 1012;                   // the service refuses a folder or file name
inline constexpr int kErrNoRestorableGeneration = 1034;        // an item has no earlier generation or restore point
inline constexpr int kErrNoReadPermission = 1061;              // a local item may not be read
inline constexpr int kErrVersionFileMissing = 1113;            // the client-version file is not on the service
inline constexpr int kErrLineAuthPendingAdministrator = 1601;  // line authentication waits for the administrator
inline constexpr int kErrLineAuthPendingUser = 3302;           // line authentication waits for the user
inline constexpr int kErrOfficeNetworkLogin = 3307;   // the office network's line cannot reach the login service
inline constexpr int kErrCsvRowsRefused = 3257;       // the service refused rows of an imported CSV
inline constexpr int kErrCsvTooManyRows = 3258;       // an imported CSV holds more rows than allowed
inline constexpr int kErrCsvBadControlNumber = 3294;  // the control number of a CSV output is refused

// The request pipeline (communication errors, retried by the API frame).
inline constexpr int kErrRequestCreate = 1078;     // the request could not be made
inline constexpr int kErrStreamCreate = 1079;      // the stream could not be made
inline constexpr int kErrStreamOpen = 1080;        // the stream could not be opened
inline constexpr int kErrStreamRead = 1081;        // reading the reply failed or timed out
inline constexpr int kErrStreamProperty = 1084;    // a property of the stream could not be set
inline constexpr int kErrNoResponseHeader = 1085;  // the reply carried no header
inline constexpr int kErrProxyPassword = 1086;     // the proxy asks for a password that is not known

// Local files and the machine.
inline constexpr int kErrInterfaceAddresses = 2023;  // the network interfaces could not be listed
inline constexpr int kErrHistoryFileDamaged = 3262;  // a history file is short or damaged
inline constexpr int kErrSettingsFileOpen = 3316;    // connection settings cannot be read

inline constexpr int kErrLogOpen = 1091;        // a file (the log or any other) could not be opened
inline constexpr int kErrFileRead = 1092;       // a read failed
inline constexpr int kErrShortWrite = 1093;     // a write came up short
inline constexpr int kErrFileDelete = 1094;     // a file could not be removed
inline constexpr int kErrFileMove = 1095;       // a rename failed (connection settings)
inline constexpr int kErrFolderOpen = 1097;     // a folder could not be opened
inline constexpr int kErrFolderDelete = 1098;   // a folder could not be removed
inline constexpr int kErrMakeDirectory = 1099;  // folder creation failed
inline constexpr int kErrSetTimestamp = 1101;   // times could not be set
inline constexpr int kErrFileAttribute = 1102;  // attributes could not be read
inline constexpr int kErrPathMissing = 1106;    // the path does not exist
inline constexpr int kErrNoAccessRight = 1107;  // no right to read a file or folder
inline constexpr int kErrRename = 1108;         // a rename failed
inline constexpr int kErrMutexInit = 1118;
inline constexpr int kErrMutexLock = 1120;
inline constexpr int kErrTerminalKeyInvalid = 1132;
inline constexpr int kErrAccountSuspended = 1133;

// Start-up: another copy of the client runs; the stored connection mode was
// invalid and has been reset.
inline constexpr int kErrAlreadyRunning = 1063;
inline constexpr int kErrConnectSettingsReset = 3317;
// Logging in: the refusals the login screens treat on their own, the
// login's line check, and the texts of the login and logout log lines.
inline constexpr int kErrLoginRefused = 1002;               // wrong login id or password: the captcha login follows
inline constexpr int kErrLoginNeedsCaptcha = 1003;          // the captcha login follows, without a message
inline constexpr int kErrProvisionalRegistration = 1006;    // the account is only provisionally registered
inline constexpr int kErrIpv6LineInvalid = 1008;            // no IPv6 line, or its check file unreachable
inline constexpr int kErrAutobackupHistoryAdjusted = 1110;  // runs were missed or broken off while not running
inline constexpr int kErrAuthModeNotInContract = 3298;      // the mode does not fit the contract: mode switched
inline constexpr int kErrAuthModeMismatch = 3299;           // the mode does not fit the login id and password
inline constexpr int kInfoLineAuthPermission = 1601;        // line authentication must be permitted on the web
inline constexpr int kInfoLoginLine = 1001;                 // "ログイン"
inline constexpr int kInfoLogoutLine = 1002;                // "ログアウト"
inline constexpr int kInfoIdleSleepOn = 1301;  // the computer sleeps when idle: automatic backups do not run then
// The captcha login, the terminal key registration, the terms of use and the
// e-mail registration.
inline constexpr int kErrPlanRefusesAuthMode = 1009;  // the plan does not allow this way of connecting
inline constexpr int kErrNoTerminalKeyIssued = 1134;  // the account has no registered terminal
inline constexpr int kErrTerminalKeyWrong = 3306;     // the terminal key typed is not right
inline constexpr int kErrEmailTooLong = 3209;         // an e-mail address longer than 256 characters
inline constexpr int kErrEmailFormat = 3210;          // not the form of an e-mail address
inline constexpr int kErrEmailRetypePasted = 3211;    // the retyped address may not be pasted
inline constexpr int kErrEmailMismatch = 3212;        // the retyped address differs
inline constexpr int kErrEmailTaken = 3308;           // another account has registered the address
// Questions before the client ends while work is under way.
inline constexpr int kAskExitDuringBackup = 1215;
inline constexpr int kAskExitDuringRestore = 1216;
inline constexpr int kAskExitDuringDelete = 1217;
inline constexpr int kAskExitDuringUpload = 1218;
inline constexpr int kAskExitDuringDownload = 1219;
inline constexpr int kAskExitDuringCopy = 1220;
inline constexpr int kAskExitDuringMove = 1221;
inline constexpr int kAskExitDuringFileOutput = 1225;

// The log and settings export.
inline constexpr int kErrExportBusy = 1223;        // an export runs already
inline constexpr int kErrExportNothing = 1224;     // no file to export
inline constexpr int kErrExportZip = 1226;         // the archive could not be made
inline constexpr int kErrExportCopy = 1230;        // the settings could not be copied
inline constexpr int kErrExportMove = 1231;        // the archive could not be moved into place
inline constexpr int kErrExportMakeFolder = 1233;  // the staging folder could not be made

// Backup source folder checks and the MyNumber authority.
inline constexpr int kErrBackupFolderNotAllowed = 1015;       // a system folder, or a reserved name
inline constexpr int kWarnBackupFolderPartlyReadable = 1016;  // others' folders: only readable parts go
inline constexpr int kErrBackupFolderInsideBackup = 1017;     // a folder above it is backed up already
inline constexpr int kErrBackupFolderAlreadySet = 1018;       // the folder is backed up already
inline constexpr int kWarnBackupFolderHasPrograms = 1020;     // programs may not run after a restore elsewhere
inline constexpr int kErrFolderNameForbidden = 1058;          // a leading "." or a forbidden character
inline constexpr int kErrNoMyNumberAuthority = 3219;          // the user may not use the function
// The MyNumber screens: refusals of the account that close the MyNumber menu
// when it has just been opened.
inline constexpr int kErrLoginIdOrPassword = 1001;  // the login id or password is wrong
inline constexpr int kErrWithdrawing = 3259;        // the contract is being withdrawn
inline constexpr int kErrFreeSpaceLow = 3260;       // 100 MB or less of free space are left
// The employee list's search and the CSV output's password and results.
inline constexpr int kErrSearchDateOrder = 3233;     // the from-date lies after the to-date
inline constexpr int kErrPastedConfirmation = 3231;  // the confirmation may not be pasted
inline constexpr int kErrPasswordLength = 3296;      // a password not of 8 to 20 characters
inline constexpr int kErrPasswordCharacters = 3297;  // a password with a non-ASCII character, " or '
inline constexpr int kErrCsvTooLarge = 3293;         // the output would exceed 2 MB
inline constexpr int kErrCsvEncryption = 3295;       // the service could not encrypt the output
inline constexpr int kInfoCsvCutWarning = 1602;      // a data-check warning line of the output

// Names typed for a new folder or a new name (a forbidden character gives
// kErrNameRefused), and tags typed for items.
inline constexpr int kErrNameLeadingPeriod = 1013;  // a folder or file name beginning with "."
inline constexpr int kErrNameTooLong = 1014;        // a folder or file name of more than 255 characters
inline constexpr int kErrTagTooLong = 1044;         // a tag of more than 16 characters
inline constexpr int kErrTooManyTags = 1045;        // more than 10 tags for one item
inline constexpr int kErrTagBlank = 3200;           // a tag of separators or spaces only

// The storage browser.
inline constexpr int kErrPageNumber = 1142;             // the page typed is no page of the list
inline constexpr int kErrFolderListUnavailable = 1139;  // a folder's listing could not be had (it is gone)
inline constexpr int kErrSearchNothingFound = 1141;     // a keyword search in the browser found nothing
inline constexpr int kErrSearchNoResult = 3239;         // the service's answer to a search that found nothing
inline constexpr int kAskMoveIntoAutoDelete = 1151;     // the target folder deletes its files automatically
inline constexpr int kInfoMoveNumbersSameNames = 1401;  // information: same names get a number
inline constexpr int kAskCopyIntoAutoDelete = 1152;     // the target folder deletes its files automatically
inline constexpr int kErrTooManyPreviews = 1144;        // at most 10 preview and detail windows at a time
// An operation of the browser refused while another one runs.
inline constexpr int kErrCopyInProgress = 1145;
inline constexpr int kErrMoveInProgress = 1146;
inline constexpr int kErrDeleteInProgress = 1147;
inline constexpr int kErrDownloadInProgress = 1148;
inline constexpr int kErrUploadInProgress = 1149;
inline constexpr int kErrRestoreInProgress = 1150;
// The root folders of the storage are missing: log in again later.
inline constexpr int kErrFolderTreeMissing = 1222;
// Copy, move and generation downloads of the browser.
inline constexpr int kErrSameNameExists = 3286;    // the target holds an item of that name: ask the user
inline constexpr int kErrCopyTooManyFiles = 1164;  // a copy of more than 10,000 files
inline constexpr int kErrCopyTooLarge = 1165;      // a copy of more than 10 GiB
inline constexpr int kErrMoveTooManyFiles = 1166;  // a move of more than 10,000 files
inline constexpr int kErrCopyFailedList = 1213;    // several kinds of copy failure, listed
inline constexpr int kErrMoveFailedList = 1214;    // several kinds of move failure, listed
// Questions before a logout from the browser while work is under way.
inline constexpr int kAskLogoutDuringBackup = 1057;
inline constexpr int kAskLogoutDuringRestore = 1062;
inline constexpr int kAskLogoutDuringDelete = 1130;
inline constexpr int kAskLogoutDuringDownload = 1154;
inline constexpr int kAskLogoutDuringUpload = 1155;
inline constexpr int kAskLogoutDuringCopy = 1227;
inline constexpr int kAskLogoutDuringMove = 1228;

// Notices: the question before an update.
inline constexpr int kAskUpdate = 1046;

inline constexpr int kErrSystem = 9003;
inline constexpr int kErrNoMemory = 9004;
inline constexpr int kErrBadArgument = 9005;
inline constexpr int kErrMaintenance = 9006;
// The caller asked an operation to stop and it stopped before it was done.
// No message belongs to it, so no operation hands it to a screen: a
// cancelled upload gives 0, and its caller knows it cancelled by its flag.
inline constexpr int kErrCancelled = 9010;
// A screen asked to close while a change it sent waits for its answer
// stayed open and came to the front; what was to follow its closing (another
// screen opening) does not happen. No message belongs to it: the error rule
// shows nothing for it.
inline constexpr int kScreenKept = 9011;

// Communication failures that the API wrappers retry.
inline constexpr int kCommErrorFirst = 1066;
inline constexpr int kCommErrorLast = 1089;
inline constexpr bool isCommunicationError(int code) { return code >= kCommErrorFirst && code <= kCommErrorLast; }

// Uploads of local items.
inline constexpr int kErrUploadNameRefused = 1041;     // an upload met a folder name the service refuses
inline constexpr int kErrUploadSomeUnreadable = 1042;  // some local items of an upload could not be read
inline constexpr int kErrUploadNoneReadable = 1043;    // no local item of an upload could be read
inline constexpr int kErrTargetViewOnly = 1169;        // the target is view only
inline constexpr int kErrSameNameEditing = 1178;       // a file of the same name is being edited at the target
inline constexpr int kErrUploadTargetViewOnly = 1179;  // an upload met a view-only target
inline constexpr int kErrUploadTargetEditing = 1180;   // an upload met a file being edited at the target
// An upload held two items for one name on the service (names that differ
// only in their Unicode normal form, or one name from two chosen folders of
// one name): the second was not sent (its text is followed by the entries'
// paths).
inline constexpr int kErrUploadNameTaken = 1240;
// Downloads into local files.
inline constexpr int kErrPartFileName = 1096;         // no free name for a part file
inline constexpr int kErrDownloadPathTooLong = 1203;  // a local path of a download is too long

// The backup settings window, the backup setup steps and a backup started
// by hand (their texts are in the message table).
inline constexpr int kErrSettingsDuringBackup = 1011;      // the settings cannot change while a backup runs
inline constexpr int kWarnAddBackupFolder = 1021;          // question: add the folder to the backup?
inline constexpr int kErrBackupTimeRepeated = 1025;        // two backup times are the same
inline constexpr int kErrBackupTimeMissing = 1026;         // no backup time given
inline constexpr int kWarnBackupScheduleSet = 1027;        // question: set the automatic backup so?
inline constexpr int kErrBackupTimeHalfSet = 1028;         // a time with only its hour or only its minute
inline constexpr int kErrAutobackupRunning = 1029;         // a backup runs already (or the folder's waits)
inline constexpr int kInfoAutobackupCancelling = 1030;     // the folder's backup is being cancelled
inline constexpr int kErrBackupDestinationMissing = 1031;  // no destination folder (or it was deleted)
inline constexpr int kWarnReleaseBackupFolder = 1032;      // question: stop backing up folder %s?
inline constexpr int kWarnServerFileExistsCheck = 1204;    // question: compare with the server's files?

// Backup runs: what a run or one of its entries ends with.
inline constexpr int kErrBackupCapacity = 1022;             // the service has no room left for the backup
inline constexpr int kErrBackupFolderNameForbidden = 1059;  // folder names with forbidden characters were skipped
inline constexpr int kErrBackupFolderNameInvalid = 1060;    // a folder name the service cannot take
inline constexpr int kErrBackupCommunication = 1066;        // the first communication error code
inline constexpr int kErrBackupSkippedEntries = 1114;       // files or folders could not be backed up
inline constexpr int kErrBackupDestinationInvalid = 1122;   // the destination folder is gone or wrong
inline constexpr int kErrBackupSourceInvalid = 1123;        // the source folder is gone or wrong
inline constexpr int kInfoBackupManyFiles = 1125;           // the source holds a million entries or more
inline constexpr int kErrBackupSecurityRestricted = 1136;   // the security area is closed: the run stopped
inline constexpr int kErrBackupHistoryDelete = 3287;        // a run's history folder could not be removed

// Preview, file detail and property windows; new office documents.
inline constexpr int kErrLoginIdStopped = 1005;          // the login id may not be used now
inline constexpr int kErrSecurityAreaRestricted = 1135;  // the security area may not be used now
inline constexpr int kErrNoPreview = 1143;               // the file has no preview page to show
inline constexpr int kErrOfficeNameTooLong = 1186;       // a new document's name is longer than 250
inline constexpr int kErrOfficeNameCharacter = 1187;     // a new document's name has a forbidden character
inline constexpr int kErrOfficeNameLeading = 1188;       // a new document's name begins with "." or "~"
// Online editing of office documents.
inline constexpr int kErrOfficeEditedByOther = 1196;  // another user is editing the document
inline constexpr int kErrBrowserLaunch = 1202;        // the editor window could not be opened

// Restores of backed-up folders.
inline constexpr int kErrBackupSourceNoRight = 1033;    // no right to a backup source folder
inline constexpr int kErrRestoreOverwrites = 1035;      // the question: a restore overwrites local files
inline constexpr int kErrRestoreIncomplete = 1115;      // some items were not restored (see the detail)
inline constexpr int kErrRestoreTargetInvalid = 1124;   // the restored item or the destination is gone
inline constexpr int kErrRestoreSecurityClosed = 1137;  // a restore stopped: the security area is closed

// Sync folders: the input checks and the service's refusals.
inline constexpr int kErrSyncFolderMemberLimit = 3263;      // 5000 members at most
inline constexpr int kErrSyncFolderInputCharacter = 3264;   // a character the field may not hold
inline constexpr int kErrSyncFolderInputLength = 3265;      // longer than the field allows
inline constexpr int kErrSyncFolderInputNotNumeric = 3266;  // the capacity is not in half-width digits
inline constexpr int kErrSyncFolderSameName = 3267;         // a sync folder of that name exists
inline constexpr int kErrSyncFolderCapacityOver = 3268;     // the capacity limit exceeds the contract
inline constexpr int kErrSyncFolderTooMany = 3269;          // 5000 sync folders at most
inline constexpr int kErrSyncFolderMemberRefused = 3270;    // the login id cannot be a member
inline constexpr int kErrSyncFolderEmailFormat = 3271;      // not the form of an e-mail address
inline constexpr int kErrSyncFolderOfficeEditing = 3309;    // an Office file inside is being edited

// Auto-delete rules and the mail notice's recipients.
inline constexpr int kErrAutoDeleteLimit = 3274;        // the most auto-delete settings the contract may hold
inline constexpr int kErrAutoDeleteDateInvalid = 3279;  // the count-start date does not exist
inline constexpr int kErrAutoDeleteDateRange = 3280;    // the count-start date lies more than a year away
inline constexpr int kErrAutoDeleteDayCount = 3281;     // the day count is not 1 to 3000
inline constexpr int kWarnAutoDeletePeriod = 3283;      // the service flags the retention period
inline constexpr int kWarnAutoDeleteDate = 3284;        // the service flags the deletion date
inline constexpr int kWarnAutoDeleteBoth = 3285;        // both
inline constexpr int kErrRecipientLimit = 3275;         // more than five recipients in all
inline constexpr int kErrRecipientTooLong = 3276;       // a text longer than its field allows
inline constexpr int kErrRecipientEmailForm = 3277;     // not the form of an e-mail address
inline constexpr int kErrAddressGroupLimit = 3278;      // more than 50 groups ticked
inline constexpr int kErrSameEntryExists = 3282;  // a group of that name, or a recipient of that address, is there

// MyNumber collection requests.
inline constexpr int kErrRequestCancelled = 3221;      // the request was cancelled meanwhile
inline constexpr int kErrRequestStatusChanged = 3223;  // a target's status changed meanwhile
inline constexpr int kErrPeriodTooLong = 3234;         // a period date too far after its reference
inline constexpr int kErrRequestHasNumbers = 3220;     // numbers were registered under the request: no cancel
inline constexpr int kErrStartTooFar = 3300;           // the service refused the period: start or end too far
inline constexpr int kErrEndTooFar = 3301;             // the service refused the end: too far after its reference

// MyNumber employee entries: the input checks and questions.
inline constexpr int kErrAttachmentUnreadable = 2021;  // a chosen or dropped file could not be read
inline constexpr int kErrAttachmentType = 3237;        // the file's type cannot be shown as an image
inline constexpr int kErrInputForbidden = 3224;        // a field holds a double quote or a comma
inline constexpr int kErrInputTooLong = 3225;          // a field is longer than its limit
inline constexpr int kErrMyNumberLength = 3226;        // an individual number not of 12 characters
inline constexpr int kErrMyNumberDigits = 3227;        // an individual number with a non-digit
inline constexpr int kErrInputKana = 3228;             // a reading outside full-width katakana
inline constexpr int kErrInputEmailForm = 3229;        // not the form of an e-mail address
inline constexpr int kErrInputMismatch = 3230;         // the confirmation differs
inline constexpr int kErrEnterProperly = 3232;         // "%sを正しく入力してください。"
inline constexpr int kErrMyNumberCheckDigit = 3236;    // an individual number's check digit is wrong
inline constexpr int kAskRemoveFamilyEntry = 3241;     // remove a family entry?
inline constexpr int kAskLeaveInput = 3242;            // leave the form and discard the entries?

// MyNumber employee registration.
inline constexpr int kErrControlNumberTaken = 3218;  // the control number is registered already
inline constexpr int kErrImportNoData = 3335;        // the CSV holds no data

// MyNumber related files.
inline constexpr int kErrRelationLimit = 3238;  // more than 50 related files and folders

}  // namespace tenmori
