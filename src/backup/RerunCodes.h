#pragma once

// Result codes of a backup started by hand (a rerun from the history).

namespace tenmori {

inline constexpr int kErrBackupRunning = 1029;             // a backup runs already (or the folder's waits)
inline constexpr int kErrBackupCancelling = 1030;          // the folder's backup is being cancelled
inline constexpr int kErrBackupDestinationMissing = 1031;  // the backup destination folder is gone

}  // namespace tenmori
