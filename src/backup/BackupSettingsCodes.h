#pragma once

// Result codes of the backup settings window and the backup setup steps
// (their texts are in the message table).

namespace tenmori {

inline constexpr int kErrBackupRunning = 1011;             // the settings cannot change while a backup runs
inline constexpr int kWarnAddBackupFolder = 1021;          // question: add the folder to the backup?
inline constexpr int kErrBackupTimeRepeated = 1025;        // two backup times are the same
inline constexpr int kErrBackupTimeMissing = 1026;         // no backup time given
inline constexpr int kWarnBackupScheduleSet = 1027;        // question: set the automatic backup so?
inline constexpr int kErrBackupTimeHalfSet = 1028;         // a time with only its hour or only its minute
inline constexpr int kErrAutobackupRunning = 1029;         // a backup runs already
inline constexpr int kInfoAutobackupCancelling = 1030;     // the folder's backup is being cancelled
inline constexpr int kErrBackupDestinationMissing = 1031;  // no destination folder (or it was deleted)
inline constexpr int kWarnReleaseBackupFolder = 1032;      // question: stop backing up folder %s?
inline constexpr int kWarnServerFileExistsCheck = 1204;    // question: compare with the server's files?

}  // namespace tenmori
