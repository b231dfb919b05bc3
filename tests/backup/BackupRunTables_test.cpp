/*
 * Checks the pure lookup functions that turn a backup's result codes into what is stored and
 * shown. The tests go from a single code to its reason and failure kind, from the set of kinds met
 * to one summary code, from that code to the run's outcome, then to the decision on errorSkip and
 * the row shown for a stored entry. Each test walks its own local table, so rows share no state
 * and their order does not matter. Reasons and outcomes are characters such as '4', and a plain 0
 * means there is none.
 */
#include <gtest/gtest.h>

#include <array>
#include <initializer_list>

#include "backup/BackupRunTables.h"
#include "core/ResultCodes.h"

namespace tenmori {
namespace {

// One row feeds two separate lookups, because reason and kind do not determine each other: '9'
// occurs with Other and with FolderNameForbidden, and '7' with both settings kinds.
struct CodeCase {
    int code;
    char reason;
    BackupFailure failure;
};

TEST(BackupRunTables, EachFailureCodeGivesItsReasonAndKind) {
    // The bare numbers pin an edge: 1089 still gives '5' and Communication, while 1090 gives '9'
    // and Other.
    const CodeCase cases[] = {
        {kErrBackupCapacity, '2', BackupFailure::Capacity},
        {kErrBackupSourceNoRight, '4', BackupFailure::NoAuthority},
        {kErrUploadSomeUnreadable, '4', BackupFailure::NoAuthority},
        {kErrUploadNoneReadable, '4', BackupFailure::NoAuthority},
        {kErrNoReadPermission, '4', BackupFailure::NoAuthority},
        {kErrNoAccessRight, '4', BackupFailure::NoAuthority},
        {kErrFolderNameForbidden, '3', BackupFailure::FolderNameForbidden},
        {kErrBackupFolderNameForbidden, '3', BackupFailure::FolderNameForbidden},
        {kErrBackupFolderNameInvalid, '3', BackupFailure::FolderNameForbidden},
        // A refused folder name counts as a forbidden name, its reason is "other".
        {kErrNameRefused, '9', BackupFailure::FolderNameForbidden},
        {1066, '5', BackupFailure::Communication},
        {1081, '5', BackupFailure::Communication},
        {1089, '5', BackupFailure::Communication},
        {kErrNoMemory, '6', BackupFailure::OutOfMemory},
        {kErrBackupDestinationInvalid, '7', BackupFailure::SettingsDestination},
        {kErrBackupSourceInvalid, '7', BackupFailure::SettingsSource},
        {kErrBackupSecurityRestricted, '9', BackupFailure::Other},
        {kErrTerminalKeyInvalid, '9', BackupFailure::Other},
        {1090, '9', BackupFailure::Other},
        {kErrSystem, '9', BackupFailure::Other},
    };
    for (const CodeCase& c : cases) {
        // EXPECT lets the loop go on after a mismatch, so the trace is what tells which code
        // failed.
        SCOPED_TRACE(c.code);
        EXPECT_EQ(backupReasonOf(c.code), c.reason);
        EXPECT_EQ(backupFailureOf(c.code), c.failure);
    }
}

struct SummaryCase {
    // The list only refers to an array that lives as long as the table it is written in. A row
    // copied out of that table would be left with a dangling list.
    std::initializer_list<BackupFailure> met;
    int code;
};

// A single kind keeps its own code, while two different kinds, such as NoAuthority with Capacity,
// fall back to kErrSystem. The two settings kinds together are the exception.
TEST(BackupRunTables, TheKindsMetAddUpToOneCode) {
    using F = BackupFailure;
    const SummaryCase cases[] = {
        {{}, kOk},
        {{F::NoAuthority}, kErrNoReadPermission},
        {{F::FolderNameForbidden}, kErrBackupFolderNameForbidden},
        {{F::Capacity}, kErrBackupCapacity},
        {{F::Communication}, kErrBackupCommunication},
        {{F::OutOfMemory}, kErrNoMemory},
        {{F::SettingsDestination}, kErrBackupDestinationInvalid},
        {{F::SettingsSource}, kErrBackupSourceInvalid},
        // Both settings flags are one kind: the destination names it.
        {{F::SettingsDestination, F::SettingsSource}, kErrBackupDestinationInvalid},
        {{F::Other}, kErrSystem},
        {{F::NoAuthority, F::Capacity}, kErrSystem},
        {{F::SettingsSource, F::Communication}, kErrSystem},
    };
    for (const SummaryCase& c : cases) {
        // The braces start every flag at false, so the empty row really means nothing was met. The
        // enum value is the index, so each kind must stay below kBackupFailureKinds.
        std::array<bool, kBackupFailureKinds> met{};
        for (F kind : c.met) met[static_cast<size_t>(kind)] = true;
        const BackupSummary summary = summarizeBackupFailures(met);
        SCOPED_TRACE(c.code);
        EXPECT_EQ(summary.code, c.code);
        EXPECT_EQ(summary.errorSkip, c.code != kOk);
    }
}

// Cancelling matters only when the code is kOk: that turns 0 into '1', whereas 1085 with the
// cancel flag set still gives '5'.
TEST(BackupRunTables, TheOutcomeOfARunFollowsItsCode) {
    const struct {
        int code;
        bool cancelled;
        char outcome;
    } cases[] = {
        {kOk, false, 0},
        {kOk, true, '1'},
        {kErrBackupCapacity, false, '2'},
        {kErrBackupFolderNameForbidden, false, '3'},
        {kErrNoReadPermission, false, '4'},
        {kErrBackupCommunication, false, '5'},
        {1085, true, '5'},
        {kErrNoMemory, false, '6'},
        {kErrBackupDestinationInvalid, false, '7'},
        {kErrBackupSourceInvalid, false, '7'},
        {kErrBackupSecurityRestricted, false, '9'},
        {kErrSystem, false, '9'},
        // A code that only an entry gives is "other" for the run.
        {kErrNoAccessRight, false, '9'},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        EXPECT_EQ(backupOutcomeOf(c.code, c.cancelled), c.outcome);
    }
}

// The same code can go either way: kErrBackupDestinationInvalid gives false for execution '2' but
// true for '1'. Other errors, such as kErrMaintenance, give true even for '2'.
TEST(BackupRunTables, OnlyAManualRunShowsALostDestinationOrASessionEndItself) {
    const struct {
        int code;
        char execution;
        bool errorSkip;
    } cases[] = {
        {kErrBackupDestinationInvalid, '2', false},
        {kErrTerminalKeyInvalid, '2', false},
        {kErrAccountSuspended, '2', false},
        {kErrBackupDestinationInvalid, '1', true},
        {kErrAccountSuspended, '1', true},
        {kErrBackupSourceInvalid, '2', true},
        {kErrMaintenance, '2', true},
        {kErrNoReadPermission, '2', true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        EXPECT_EQ(backupErrorSkipOf(c.code, c.execution), c.errorSkip);
    }
}

TEST(BackupRunTables, AStoredEntryShowsItsStatusWithTheRightReason) {
    const struct {
        char status;
        char reason;
        bool error;
        int shown;
        char shownReason;
    } cases[] = {
        {'1', 0, false, kRowDone, 0},
        {'2', '4', true, kRowNotCompleted, '4'},
        // A failed entry without a reason of its own shows the run's.
        {'2', 0, false, kRowNotCompleted, '1'},
        {'4', 0, false, kRowNoDifference, 0},
        {'5', 0, false, kRowNotRun, 0},
        {0, 0, false, kRowNotRun, 0},
        {'3', 0, false, kRowNotRun, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.status);
        // The last argument is the run's reason, used only as a fallback. A '2' entry with reason
        // '4' keeps '4', one with 0 takes '1', and rows of any other status show 0 despite the
        // fallback.
        const BackupRowStatus row = backupRowStatusOf(c.status, c.reason, c.error, '1');
        EXPECT_EQ(row.status, c.shown);
        EXPECT_EQ(row.reason, c.shownReason);
    }
}

}  // namespace
}  // namespace tenmori
