#pragma once

// The decision tables of a backup run: what a failure code means for one
// entry (its reason and the kind of failure it counts as), what the kinds of
// failure met in a run add up to, and the outcome a run reports to the
// service when it ends.

#include <array>
#include <cstdint>
#include <system_error>

namespace tenmori {

// Run modes of a run (and of its window).
inline constexpr char kBackupModeNone = '0';
inline constexpr char kBackupModeAutomatic = '1';
inline constexpr char kBackupModeManual = '2';
inline constexpr char kBackupModeCancel = '3';
inline constexpr char kBackupModeDisplay = '4';

// Execution types of a history entry.
inline constexpr char kBackupExecutionAutomatic = '1';
inline constexpr char kBackupExecutionManual = '2';

// Entry statuses of a run list.
inline constexpr char kEntryDone = '1';
inline constexpr char kEntryNotCompleted = '2';
inline constexpr char kEntryNoDifference = '4';
inline constexpr char kEntryNotRun = '5';

// Reasons of an entry and of a run.
inline constexpr char kReasonNone = 0;
inline constexpr char kReasonInterrupted = '1';
inline constexpr char kReasonCapacity = '2';
inline constexpr char kReasonForbiddenCharacter = '3';
inline constexpr char kReasonNoAccess = '4';
inline constexpr char kReasonCommunication = '5';
inline constexpr char kReasonOutOfMemory = '6';
inline constexpr char kReasonSettings = '7';
inline constexpr char kReasonOther = '9';

// Run states of a history entry.
inline constexpr char kRunCompleted = '1';
inline constexpr char kRunNotCompleted = '2';

// Display statuses of the rows (the status label's numbers).
inline constexpr int kRowUploading = 2;
inline constexpr int kRowDone = 4;
inline constexpr int kRowNotCompleted = 5;
inline constexpr int kRowWaiting = 6;
inline constexpr int kRowNoDifference = 8;
inline constexpr int kRowNotRun = 9;

// The kinds of entry failure a run counts.
enum class BackupFailure : uint8_t {
    NoAuthority,
    FolderNameForbidden,
    Capacity,
    Communication,
    OutOfMemory,
    SettingsDestination,
    SettingsSource,
    Other,
};
inline constexpr int kBackupFailureKinds = 8;

// Whether `code` says a local file or folder could not be read for want of
// a right (backup and restore runs alike).
bool isNoAccessCode(int code);
// The reason an entry that failed with `code` gets.
char backupReasonOf(int code);
// The kind of failure `code` counts as.
BackupFailure backupFailureOf(int code);

// What a run whose entries met the kinds marked in `met` ends with: the
// result code (0 when none was met) and whether the run's registry shows
// the failure instead of the run (set for every failure).
struct BackupSummary {
    int code = 0;
    bool errorSkip = false;
};
BackupSummary summarizeBackupFailures(const std::array<bool, kBackupFailureKinds>& met);

// The outcome a run reports when it ends with `code`: 0 for none, else the
// reason character. A run without a code that was cancelled was interrupted.
char backupOutcomeOf(int code, bool cancelled);

// Whether a run that stopped with `code` leaves the failure to its registry:
// a manual run shows a lost destination and the two session ends itself.
bool backupErrorSkipOf(int code, char executionType);

// The display status of a stored entry of a finished run, and the reason
// it is shown with (`runErrorStatus` stands in for a failed entry without a
// reason of its own).
struct BackupRowStatus {
    int status = kRowNotRun;
    char reason = kReasonNone;
};
BackupRowStatus backupRowStatusOf(char entryStatus, char entryReason, bool entryError, char runErrorStatus);

// A thread a backup or restore run needs could not be made (`error`, from
// the thread's start): logged for `loginId`; the run then ends with the
// code given, a system error.
int logNoThreadForRun(const std::system_error& error, const char* loginId);

}  // namespace tenmori
