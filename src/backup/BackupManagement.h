#pragma once

#include <QPointF>
#include <QVariant>
#include <ctime>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "backup/QVDBackupState2WindowController.h"
#include "backup/RunRegistry.h"
#include "ui/QVDEvent.h"
#include "ui/RunManagement.h"

namespace tenmori {

class BackupRun;
class HistoryData;

// The registry of the backup runs of one login: it makes each run's
// window (hidden, mode '1' or '2') and starts it, finds a run again by its
// client autobackup id, asks runs to cancel, opens a run's detail, shows
// the completion dialog of a run that could not back up everything (1114),
// keeps the run the user then asked to see, and keeps the local history
// tidy: at the end of each run the run folders of that run's source folder
// that are 90 days old go, and once no run is left the merged lists of
// folders no longer configured and their old run folders go too.
//
// GUI thread, except checkExecBackup, cancelBackup and the forced-display
// id, which any thread may use.
class BackupManagement : public QVDBackupManagement, public std::enable_shared_from_this<BackupManagement> {
public:
    using Window = QVDBackupState2WindowController;

    // Run folders this many days old (by UTC calendar dates) are removed.
    static constexpr int kHistoryKeepDays = 90;

    // A registry whose last owner may be any thread: it is destroyed (and
    // its windows closed) on the GUI thread.
    static std::shared_ptr<BackupManagement> make();

    BackupManagement();
    ~BackupManagement() override;

    // ---- runs -----------------------------------------------------------------------------
    // Any thread, and without the history's guard (the history windows'
    // load worker asks while it holds it).
    char checkExecBackup(const char* clientAutobackupId) override;
    // Counts the run `clientAutobackupId` as going in `mode` before its
    // window exists, unless a run of that id is going or announced (checked
    // and counted under one lock; any thread): a starter that puts the run's
    // entry into the history under the history's guard announces it under
    // the same guard, so that a repair that takes the guard next never takes
    // the new entry for a stale one. The mode of the run found, or '0' when
    // announced. execBackup of that id ends the announcement, whether it
    // starts the run or not; withdrawBackup ends one that is not started.
    char announceBackup(const char* clientAutobackupId, char mode) override;
    void withdrawBackup(const char* clientAutobackupId) override;
    // Starts the run of the history's own entry unless a run of its id is
    // going (no window is made then and `completed` never fires). Always 0.
    int execBackup(const HistoryData* entry, char execution, CompletedHandler completed, QVariant userInfo) override;
    void cancelBackup(const char* clientAutobackupId) override;
    // Whether a window of the run is on screen.
    bool checkDispBackup(const char* clientAutobackupId) const;
    // Shows the run's detail at `location` with the status filter
    // `filteringStatusIndex`: the run's own window while it works (live),
    // else a display window of its history. The given events replace earlier
    // ones. The window shown; when one was on screen already, that one.
    std::shared_ptr<Window> dispBackup(const HistoryData* entry, const QPointF& location, int filteringStatusIndex,
                                       EventHandler closed = nullptr, EventHandler visibleChanged = nullptr,
                                       std::shared_ptr<void> eventTarget = nullptr);

    // A run's end (before the starter hears of it): the completion dialog
    // unless the run showed its failure itself or the session is ending,
    // then the run-end housekeeping.
    void completedBackup(const BackupRun& run);
    // A window closed: it leaves the registry once its run has ended.
    void disposedBackup(Window* window);

    // ---- the completion dialogs -----------------------------------------------------------
    void closeAllErrorSkipDialogs() override { dialogs_.closeAllErrorSkipDialogs(); }
    std::optional<std::string> getForceDisplayClientAutobackupId() const override { return dialogs_.forceDisplayId(); }
    void setForceDisplayClientAutobackupId(const char* id) override { dialogs_.setForceDisplayId(id); }
    const RunCompletionDialogs& completionDialogs() const { return dialogs_; }

    // ---- the local history ----------------------------------------------------------------
    // Remembers the merged list of the entry's source folder (the one
    // started last). Always 0.
    int addHistoryMergedPath(const HistoryData* entry);
    const std::string& currentBackupHistoryMergedPath() const { return currentBackupHistoryMergedPath_; }
    // The run-end pass: the old run folders of the source folder started
    // last (whichever run ends); nothing but the closing log line when no
    // run was started since the last released-folder pass.
    void deleteLocalFolders();
    // The released-folder pass.
    void nolinkBackupFolderDataDelete() override;
    void nolinkDeleteLocalFolders();

    // A run folder to remove: its path, name and creation date (YYYY-MM-DD, UTC).
    struct HistoryFolder {
        std::string path;
        std::string name;
        std::string creationDate;
    };
    // A configured folder as the released-folder pass sees it.
    struct ConfiguredFolder {
        std::string folderPath;
        std::string addDate;
        std::string clientAutobackupId;
    };
    // Removes the folders, oldest first, and logs the range; a folder that
    // cannot be removed is logged and passed over.
    static void dleteTagetFolder(std::vector<HistoryFolder> targets);
    // Removes the merged lists of the account folder whose add date belongs
    // to no configured folder.
    void removeHistoryFileMergedList(const std::vector<ConfiguredFolder>& configured);
    // The account's folder of histories ("" when there is no account).
    std::string accountFolder() const;
    // The UTC calendar date (YYYYMMDD) on or before which a run folder is old
    // enough, seen at the test clock's now.
    static int cutoffDate();
    // The UTC calendar date a folder was created: its birth time where the
    // file system keeps one, else `fallback` (seconds since the epoch); 0
    // when neither is known.
    static int creationDate(const std::string& path, std::time_t fallback);

    // ---- life ------------------------------------------------------------------------------
    // Closes every window and dialog and forgets the records; later
    // callbacks do nothing.
    void dispose();
    bool isDisposed() const { return m_bIsDisposed; }
    std::vector<std::shared_ptr<Window>> windows() const { return windows_.snapshot(); }

private:
    // The mode of the run of that id: its window's, else its announcement's.
    // The caller holds announcedMutex_.
    char modeOfLocked(const char* clientAutobackupId) const;

    struct ReleasedRun {
        std::string folderPath;
        std::string addDate;
        std::string clientAutobackupId;
        std::time_t started = 0;
    };
    std::shared_ptr<Window> makeWindow(HistoryData* entry, char mode);
    HistoryData* sharedEntry(const HistoryData* entry) const;
    // The folders of the account folder named by the runs' ids that are old
    // enough; a run's start stands in for a folder without a birth time.
    std::vector<HistoryFolder> oldRunFolders(const std::vector<std::pair<std::string, std::time_t>>& runs) const;

    RunWindowList<Window> windows_;
    RunCompletionDialogs dialogs_;
    bool m_bIsDisposed = false;
    // Runs announced before their window exists, with their modes.
    mutable std::mutex announcedMutex_;
    std::vector<std::pair<std::string, char>> announced_;
    std::vector<ReleasedRun> m_pa_ClientAutobackupIdLists;
    std::string currentBackupHistoryMergedPath_;
};

}  // namespace tenmori
