/*
 * Turns result codes into reasons, failure kinds and outcomes through plain functions that keep no
 * state. A failure code is classified twice, as the reason of one entry and as a kind to be marked
 * in an array; the marked kinds are folded into one code, which can then be turned into the
 * outcome of the run. The small predicates are shared, so a code added to one of them changes both
 * the reason and the kind.
 */
#include "backup/BackupRunTables.h"

#include <cstddef>

#include "core/Log.h"
#include "core/Messages.h"
#include "core/ResultCodes.h"

namespace tenmori {
namespace {

bool isForbiddenNameCode(int code) {
    return code == kErrFolderNameForbidden || code == kErrBackupFolderNameForbidden ||
           code == kErrBackupFolderNameInvalid;
}

}  // namespace

bool isNoAccessCode(int code) {
    return code == kErrBackupSourceNoRight || code == kErrUploadSomeUnreadable || code == kErrUploadNoneReadable ||
           code == kErrNoReadPermission || code == kErrNoAccessRight;
}

// The first matching test wins, and a code no test knows becomes kReasonOther.
char backupReasonOf(int code) {
    if (code == kErrBackupCapacity) return kReasonCapacity;
    if (isNoAccessCode(code)) return kReasonNoAccess;
    if (isForbiddenNameCode(code)) return kReasonForbiddenCharacter;
    if (isCommunicationError(code)) return kReasonCommunication;
    if (code == kErrNoMemory) return kReasonOutOfMemory;
    if (code == kErrBackupDestinationInvalid || code == kErrBackupSourceInvalid) return kReasonSettings;
    return kReasonOther;
}

// Finer than backupReasonOf: a bad destination and a bad source stay two kinds here, because the
// summary gives each its own code. kErrNameRefused counts as a forbidden name, a case
// backupReasonOf does not list.
BackupFailure backupFailureOf(int code) {
    if (code == kErrNameRefused || isForbiddenNameCode(code)) return BackupFailure::FolderNameForbidden;
    if (isNoAccessCode(code)) return BackupFailure::NoAuthority;
    if (code == kErrBackupCapacity) return BackupFailure::Capacity;
    if (isCommunicationError(code)) return BackupFailure::Communication;
    if (code == kErrBackupDestinationInvalid) return BackupFailure::SettingsDestination;
    if (code == kErrBackupSourceInvalid) return BackupFailure::SettingsSource;
    if (code == kErrNoMemory) return BackupFailure::OutOfMemory;
    return BackupFailure::Other;
}

BackupSummary summarizeBackupFailures(const std::array<bool, kBackupFailureKinds>& met) {
    // The enumerator's value is the index into `met`, so kBackupFailureKinds must stay equal to
    // the number of enumerators.
    auto has = [&met](BackupFailure kind) { return met[static_cast<size_t>(kind)]; };
    const bool settings = has(BackupFailure::SettingsDestination) || has(BackupFailure::SettingsSource);
    // Both settings kinds together count as one. With only these two met, kinds is 1 and the
    // destination's code is given; with NoAuthority as well, kinds is 2 and the result is
    // kErrSystem. A new kind must join the loop below, or a run that met nothing else would end as
    // a success.
    int kinds = settings ? 1 : 0;
    for (BackupFailure kind : {BackupFailure::NoAuthority, BackupFailure::FolderNameForbidden, BackupFailure::Capacity,
                               BackupFailure::Communication, BackupFailure::OutOfMemory, BackupFailure::Other}) {
        kinds += has(kind) ? 1 : 0;
    }
    BackupSummary summary;
    if (kinds == 0) return summary;
    summary.errorSkip = true;
    if (kinds > 1) {
        summary.code = kErrSystem;
    } else if (has(BackupFailure::NoAuthority)) {
        summary.code = kErrNoReadPermission;
    } else if (has(BackupFailure::FolderNameForbidden)) {
        summary.code = kErrBackupFolderNameForbidden;
    } else if (has(BackupFailure::Capacity)) {
        summary.code = kErrBackupCapacity;
    } else if (has(BackupFailure::Communication)) {
        summary.code = kErrBackupCommunication;
    } else if (has(BackupFailure::OutOfMemory)) {
        summary.code = kErrNoMemory;
    } else if (settings) {
        summary.code = has(BackupFailure::SettingsDestination) ? kErrBackupDestinationInvalid : kErrBackupSourceInvalid;
    } else {
        summary.code = kErrSystem;
    }
    return summary;
}

// `cancelled` matters only with kOk: a cancelled run that ends with kErrBackupCapacity still
// reports '2', not '1'.
char backupOutcomeOf(int code, bool cancelled) {
    if (code == kOk) return cancelled ? kReasonInterrupted : kReasonNone;
    if (code == kErrBackupCapacity) return kReasonCapacity;
    if (code == kErrBackupFolderNameForbidden) return kReasonForbiddenCharacter;
    if (code == kErrNoReadPermission) return kReasonNoAccess;
    if (isCommunicationError(code)) return kReasonCommunication;
    if (code == kErrNoMemory) return kReasonOutOfMemory;
    if (code == kErrBackupDestinationInvalid || code == kErrBackupSourceInvalid) return kReasonSettings;
    return kReasonOther;
}

bool backupErrorSkipOf(int code, char executionType) {
    const bool shownByRun =
        code == kErrBackupDestinationInvalid || code == kErrTerminalKeyInvalid || code == kErrAccountSuspended;
    // False only for a manual run with one of the three codes above; an automatic run gives true
    // for every code.
    return !(executionType == kBackupExecutionManual && shownByRun);
}

BackupRowStatus backupRowStatusOf(char entryStatus, char entryReason, bool entryError, char runErrorStatus) {
    switch (entryStatus) {
        case kEntryDone:
            return {kRowDone, kReasonNone};
        case kEntryNotCompleted:
            // `entryError` alone picks the source of the reason, so an entry's reason is ignored
            // while it is false.
            return {kRowNotCompleted, entryError ? entryReason : runErrorStatus};
        case kEntryNoDifference:
            return {kRowNoDifference, kReasonNone};
        case kEntryNotRun:
            // An entry that was not run keeps its own reason whatever `entryError` says, and the
            // run's never replaces it.
            return {kRowNotRun, entryReason};
        default:
            return {kRowNotRun, kReasonNone};
    }
}

// The system's error number goes only to the log; the caller gets kErrSystem whatever the cause.
int logNoThreadForRun(const std::system_error& error, const char* loginId) {
    writeErrorLogWithStringAndInteger(TM_LOG_HERE, getErrorMessage(kErrSystem), loginId, "what", error.what(), "errno",
                                      error.code().value());
    return kErrSystem;
}

}  // namespace tenmori
