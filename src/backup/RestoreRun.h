#pragma once

// One restore run: the contents of a stored item, as they were at one
// restore point, brought back into a local folder. The engine works without
// a window: a driver thread fetches the restore list page by page (folders
// of a page first), restores the folders one at a time and the files in
// parallel up to the service's transfer count, writes the run's detail file
// as it goes and, once every entry in flight has ended, the run's history
// entry. A listener (the run window) hears about every step on the
// engine's threads.

#include <sys/types.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <ctime>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <unordered_set>
#include <vector>

#include "core/LoginData.h"
#include "core/RestorePlaces.h"
#include "core/SafePath.h"
#include "storage/HistoryDetailFiles.h"
#include "ui/SessionEnd.h"

namespace tenmori {

class BackupFileData;
class BackupFileList;
class ClientData;
class ConnectSettings;
class HistoryData;
class HistoryList;
class SessionContext;

// The session's records a run works with (not owned). The run keeps
// `session` (when given) until it has ended, so the records stay while it
// goes even when the user has logged out and in again meanwhile. The run
// copies `loginData` when it starts and reads only its copy; a session it
// ends itself is cleared in `loginData` on the GUI thread.
struct RestoreRunRecords {
    std::shared_ptr<SessionContext> session;
    LoginData* loginData = nullptr;
    ConnectSettings* connectSettings = nullptr;
    ClientData* clientData = nullptr;
    // The account's restore history, holding the run's entry.
    HistoryList* restoreHistoryList = nullptr;
    std::atomic<bool>* forceLogout = nullptr;
};

// Row status numbers of the run's entries, as the status labels show them.
enum RestoreRowStatus : int {
    kRestoreRowRestoring = 3,
    kRestoreRowDone = 4,
    kRestoreRowIncomplete = 5,
    kRestoreRowWaiting = 6,
    kRestoreRowNotTarget = 7,
    kRestoreRowNotRun = 9,
};

// The reason character of an entry or a run that failed with `code`: '4' no
// access, '5' communication, '6' out of memory, '7' invalid settings, '9'
// anything else.
char restoreReasonOf(int code);

// The run's result for the kinds of failure its entries and pages met: 0
// for none, 9003 for two kinds or more, else the kind's code (1061, 1066,
// 9004, 1124, 9003).
struct RestoreErrorKinds {
    bool noAuthority = false;
    bool communication = false;
    bool outOfMemory = false;
    bool settingsFraud = false;
    bool other = false;
};
int restoreResultOf(const RestoreErrorKinds& kinds);

// One entry of the run as a window shows it.
struct RestoreRunRow {
    std::string relativePath;  // ':' between the names, as the service sends it
    // Where the entry goes below the chosen folder, '/' between the names
    // (RestorePlaces); empty when that cannot be told.
    std::string place;
    bool folder = false;
    bool target = false;
    int progress = 0;
    int status = kRestoreRowWaiting;
    char reason = 0;
};

// How a run ended.
struct RestoreRunOutcome {
    int result = 0;      // the run's result code
    int saveResult = 0;  // a failed save of the history or the detail file
    bool errorSkip = false;
    bool cancelled = false;
    bool maintenance = false;
    bool terminalKeyInvalid = false;
    bool suspended = false;
    std::string endAt;  // 14 digits
    char status = 0;    // the history state: '1' completed, '2' not completed
    char reason = 0;
};

// What a run tells; every call comes on one of the run's threads.
class RestoreRunListener {
public:
    enum class Label { StartAt, EndAt, FromFolder, ToFolder };
    virtual ~RestoreRunListener() = default;
    virtual void restoreLabelChanged(Label label, const std::string& text) = 0;
    // A page of entries was added to the run (the first one: `firstPage`).
    virtual void restorePageAdded(bool firstPage) = 0;
    // An entry's status or progress changed.
    virtual void restoreRowChanged(int64_t index) = 0;
    // The run has ended and written its history; nothing follows.
    virtual void restoreFinished(const RestoreRunOutcome& outcome) = 0;
};

class RestoreRun : public std::enable_shared_from_this<RestoreRun> {
public:
    static constexpr int64_t kPageSize = 100;
    static constexpr int64_t kRangeSize = 2 * 1024 * 1024;

    // A run of the history entry `record` (copied: the run finds the
    // history's own entry again by its client restore id when it ends).
    static std::shared_ptr<RestoreRun> create(const RestoreRunRecords& records, const HistoryData& record);
    ~RestoreRun();
    RestoreRun(const RestoreRun&) = delete;
    RestoreRun& operator=(const RestoreRun&) = delete;

    // Before asyncRestore.
    void setListener(std::shared_ptr<RestoreRunListener> listener);

    // Starts the run on a thread of its own (nothing while it is busy).
    // Copies the login data now, on the caller's thread. Always 0; when no
    // thread can be had, the run has ended failed when this returns.
    int asyncRestore();
    // Asks the run to stop: no entry starts and no range is fetched after it;
    // the run then ends with its history entry not completed, reason '1'.
    void cancel();
    bool isBusy() const { return busy_.load(); }
    bool isCancellationPending() const { return cancel_.load(); }
    // Waits until the run has ended (tests and benchmarks); whether it has.
    bool waitUntilFinished(std::chrono::milliseconds limit);
    // Page requests of every run whose answer has not come yet, also those
    // of runs that ended without waiting for theirs (tests wait for 0).
    static int pageRequestsAtWork();
    // Tests: `fail` is asked before each step of the restore's file
    // writing; an errno it gives makes the system's call fail with it, 0
    // lets the call go (null: every call goes).
    enum class FileStep { OpenUnnamed, LinkByHandle, LinkByPath, Sync, Close };
    static void failFileStepsForTesting(std::function<int(FileStep)> fail);

    const std::string& getClientRestoreId() const { return clientRestoreId_; }
    const std::string& fromFileId() const { return fromFileId_; }
    const std::string& toFolder() const { return toFolder_; }
    bool downloadNotExistFile() const { return downloadNotExistFile_; }
    // The run's phase: 0 starting, 1 next page due, 2 page being fetched,
    // 3 folders of a page, 4 files of a page, 5 no further entries.
    int stateProgress() const { return stateProgress_.load(); }
    std::time_t startTime() const { return startTime_.load(); }
    // The entries fetched so far.
    int64_t fileCount() const;
    // The files the service counts for the restore point.
    int64_t backupFileCount() const { return backupFileCount_.load(); }
    // Entries that are not folders and have ended.
    int64_t completedFileCount() const { return completedFiles_.load(); }
    int64_t completedFileSize() const { return completedSize_.load(); }
    int transferCount() const { return transferCount_.load(); }
    // Up to `count` rows from `from`.
    std::vector<RestoreRunRow> rows(int64_t from, int64_t count) const;
    // How the run ended (valid once it has).
    RestoreRunOutcome outcome() const;

private:
    RestoreRun(const RestoreRunRecords& records, const HistoryData& record);

    void driver();
    // The run's steps on the driver thread: the checks before the first
    // page, one page of the list, the entries of a page, the end.
    int bwRestore_DoWork();
    // The session-ending codes of the checks before the first page.
    void bwRestore_RunWorkerCompleted(int result);
    // Asks for the page of the list after the entries taken so far, on a
    // thread of its own: the page is fetched while the entries before it
    // transfer. Throws std::system_error when no thread can be had.
    void asyncMakeRestoreFileList();
    // A page of the list and its request's result.
    struct ListPage {
        int result = 0;
        std::unique_ptr<BackupFileList> entries;
    };
    // What the request for a page needs, copied: the request's thread may
    // outlive the run (a run that ends never waits for a page it will not
    // read).
    struct PageQuery {
        char plan = 0;
        ConnectSettings* connectSettings = nullptr;
        ClientData* clientData = nullptr;
        std::string sessionId;
        std::string loginId;
        std::string fromFileId;
        std::string targetDate;
        int64_t offset = 0;
    };
    static ListPage bwMakeRestoreFileList_DoWork(const PageQuery& query);
    // A page asked for, between the request's thread and the driver. The
    // driver gives it up (`abandoned`) under the lock before the run ends;
    // until then the request's thread may still act for the run.
    struct PageRequest {
        std::mutex mutex;
        std::optional<ListPage> page;
        bool abandoned = false;
        std::condition_variable arrived;
    };
    // Waits for the page asked for and adds its entries to the run (its
    // folders first, each with its place and its target flag: whether
    // something is at its place) and to the detail file; its result. An
    // empty page ends the list; a failed one ends it too and counts as its
    // kind. A cancel ends the wait at once.
    int bwMakeRestoreFileList_RunWorkerCompleted();
    // The run will not read the page asked for: its answer is let go when it comes.
    void abandonNextPage();
    void restoreCompleted(int result);
    // A thread the run needs could not be made: logged; the run's result.
    int noThreadFailure(const std::system_error& error);

    // A folder the run's entries go into, open for the run, and the longest
    // name an entry of it may have.
    struct OpenFolder {
        std::string relative;  // '/' between the names; "" the chosen folder
        std::shared_ptr<const UniqueFd> handle;
        size_t nameLimit = 0;
    };
    // The entry worker: restores entry `index` and gives the result code.
    int bwEachRestore_DoWork(int64_t index);
    // The file part of it: the ranges into a new file in the open `folder`
    // with the entry's stored times, given `name` there once complete
    // (`path` names it in the log). The file has no name until then where
    // the file system allows, else a temporary one beside its place.
    int restoreFileContent(int64_t index, const BackupFileData& entry, const OpenFolder& folder,
                           const std::string& name, const std::string& path, bool* cancelled);
    // Names the complete file without a name and closes it: `name` where
    // nothing is, else a temporary name (as it replaces a file, its data on
    // the disk first) renamed over what is there once the file is closed.
    // `unnameable`: the system names no file without a name here (the file
    // still open and unnamed).
    int placeUnnamedFile(int64_t index, const OpenFolder& folder, UniqueFd* file, const std::string& name,
                         const std::string& path, bool* unnameable);
    // The file through a temporary name beside its place, closed (and, as it
    // replaces a file, its data on the disk first) and renamed over it. Its
    // content is fetched, or with `content` copied from that complete file.
    int restoreThroughTemporaryName(int64_t index, const BackupFileData& entry, const OpenFolder& folder,
                                    const std::string& name, const std::string& path, bool* cancelled,
                                    int content = -1);
    // The entry's ranges written to `file` (`path` names it in the log).
    int fetchContent(int64_t index, const BackupFileData& entry, int file, const std::string& path, bool* cancelled);
    // Sets the entry's stored times on the open file; false with *error when they cannot be.
    static bool setStoredTimes(int file, const BackupFileData& entry, int* error);
    // Closes a file just given the entry's new name, where nothing was;
    // should the close fail, the name goes again and the entry fails.
    int closeNamedFile(int64_t index, int folder, UniqueFd* file, const std::string& name, const std::string& path);
    // The entry failed when its times were not set (after it took its place).
    int timesFailure(int64_t index, bool timesSet, int timesError, const std::string& path);
    // A temporary name beside `name` for a file of this run.
    std::string temporaryNameOf(const std::string& name, size_t nameLimit) const;
    // Sets the stored times of the folders restored once every entry has
    // ended: writing a folder's files changed its times again.
    void applyFolderTimes();
    // The folder `relative` below the chosen one for entry `index`: kept
    // open from an entry before, or reached one name at a time and made
    // where missing, never through a link, and then, the first time in the
    // run, cleared of the temporary files that runs ended by force left
    // there. 0, or the entry failed with the code given.
    int entryFolder(int64_t index, std::string_view relative, const std::string& parent, OpenFolder* folder);
    // The token in the temporary names of a run, unique among the runs
    // going, and its release at the run's end.
    static std::string claimTemporaryToken();
    static void releaseTemporaryToken(const std::string& token);
    // forgetTerminalAuthId on 1132 while the run's session lasts, for the
    // run's own account only.
    void forgetTerminalAuthIdOfRun(int code);
    // Records the end of entry `index` in the detail file and the counters.
    void bwEachRestore_RunWorkerCompleted(int64_t index, int code);
    // Writes the entries' updates waiting for the detail file, unless
    // another thread holds the file, which then writes them.
    void writeDetailUpdates();

    // Entry `index` failed with `code` and `reason`; gives `code`.
    int failEntry(int64_t index, int code, char reason);
    void setRow(int64_t index, char entryStatus, char entryReason, int rowStatus, char rowReason);
    void setProgress(int64_t index, int progress);
    void raiseKind(int code);
    void noteSessionFlags(int code);
    // The user logged out since the run started: the run ends without
    // touching the history or the flags of the client, which a later login
    // may have made its own.
    bool sessionEnded() const;
    // A step for the GUI thread (run at once without an application).
    static void postToGui(std::function<void()> step);
    void label(RestoreRunListener::Label which, const std::string& text);

    RestoreRunRecords records_;
    std::string clientRestoreId_;
    std::string fromFileId_;
    std::string toFolder_;
    std::string targetDate_;
    bool downloadNotExistFile_ = false;
    std::string accountId_;
    // The run's copy of the login data and the ids in it.
    LoginData login_;
    SessionIds ids_;
    char plan_ = 0;
    // The run itself ended the session (a failure before the first page).
    bool endedSessionItself_ = false;
    // The chosen folder, open for the whole run.
    UniqueFd destination_;
    std::string temporaryToken_;
    // The file system refused files without a name in this run.
    std::atomic<bool> unnamedFilesFail_{false};
    std::shared_ptr<RestoreRunListener> listener_;

    std::atomic<bool> busy_{false};
    std::atomic<bool> cancel_{false};
    std::atomic<bool> errorSkip_{false};
    std::atomic<int> stateProgress_{0};
    std::atomic<std::time_t> startTime_{0};
    std::atomic<int64_t> backupFileCount_{0};
    std::atomic<int64_t> completedEntries_{0};
    std::atomic<int64_t> completedFiles_{0};
    std::atomic<int64_t> completedSize_{0};
    std::atomic<int> transferCount_{1};
    int64_t listOffset_ = 0;

    // Failure kinds and the session-ending codes seen.
    std::atomic<bool> noAuthority_{false};
    std::atomic<bool> communicationError_{false};
    std::atomic<bool> outOfMemory_{false};
    std::atomic<bool> settingsFraud_{false};
    std::atomic<bool> errorEtc_{false};
    std::atomic<bool> underMaintenance_{false};
    std::atomic<bool> terminalKeyInvalid_{false};
    std::atomic<bool> terminalKeySuspended_{false};

    // The run list and the rows; the list grows a page at a time, while
    // the entries of the page before may still be in flight.
    mutable std::mutex rowsMutex_;
    std::unique_ptr<BackupFileList> list_;
    std::vector<RestoreRunRow> rows_;
    // The detail file, kept open for the in-place updates of its entries
    // (opened again after each page is added to it).
    std::mutex detailMutex_;
    RunListUpdater detail_{"updateRestoreHistoryDetailList"};
    // The entries' ends not yet written to the detail file.
    struct DetailUpdate {
        int64_t position;
        char status;
        char reason;
    };
    std::mutex updatesMutex_;
    std::vector<DetailUpdate> detailUpdates_;
    // The page asked for and not yet added, and the places of the folders
    // listed so far (driver thread only).
    std::shared_ptr<PageRequest> nextPage_;
    RestorePlaces places_;
    // The folders restored with stored times: their path below the chosen
    // folder ('/' between names) and the times.
    struct FolderTimes {
        std::string relative;
        int64_t atime;
        int64_t mtime;
    };
    std::mutex folderTimesMutex_;
    std::vector<FolderTimes> folderTimes_;
    // The folders open for the run, the one used last at the end, and the
    // folders cleared of leftovers so far.
    static constexpr size_t kOpenFolders = 16;
    std::mutex foldersMutex_;
    std::vector<OpenFolder> openFolders_;
    std::unordered_set<std::string> preparedFolders_;

    mutable std::mutex finishedMutex_;
    std::condition_variable finishedChanged_;
    RestoreRunOutcome outcome_;
};

}  // namespace tenmori
