#pragma once

// The engine of one backup run: one configured local folder copied into the
// service's automatic-backup area. A run has four phases:
//
//   1. the run worker (`bwAutobackup_DoWork`): the destination and source
//      checks, the scan of the source, the comparison with earlier runs (and,
//      when the setting asks for it, with the files on the service), the
//      history entry, the start report and the top folder;
//   2. the entries (`bwEachBackup_DoWork`), on a pool of as many threads as
//      the service allows transfers: folders one at a time in scan order,
//      then files, a finished entry's slot refilled at once
//      (`tmrBackup_Tick`);
//   3. the end worker (`bwAutobackupEnd_DoWork`), once the run worker and
//      every entry have returned: the end report and the run's outcome;
//   4. the completion (`autobackupCompleted`) on the GUI thread: the history
//      saved, the failure shown, the registry's and the opener's events, the
//      application told.
//
// Phases 1 to 3 run on one thread of the run's own, the entries on the
// pool; nothing of them waits for the GUI thread. What a window shows comes
// through the observer (messages below, from engine threads) and the
// per-entry state, which any thread may read.
//
// The run writes its own history entry (the caller's record in the shared
// history list) under the list's lock (`historyListLock`, ui/RunManagement.h)
// and saves the list under it; the completion takes the end of the run into
// the record on the GUI thread. Settings are saved under `settingsSaveLock`.

#include <QVariant>
#include <array>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <ctime>
#include <deque>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "backup/BackupComparison.h"
#include "backup/BackupRunTables.h"
#include "core/HistoryData.h"
#include "core/LoginData.h"
#include "core/SafePath.h"
#include "ui/SessionEnd.h"

namespace tenmori {

class BackupFileData;
class BackupFileList;
class BackupSettings;
class ClientData;
class ConnectSettings;
class ErrorInfo;
class HistoryList;
class SessionContext;
class TransferPool;

// The records a run works with: the session's, not owned. The run keeps
// `session` (when given) until its completion has run, so the records stay
// while it goes even when the user has logged out and in again meanwhile.
struct BackupRunRecords {
    std::shared_ptr<SessionContext> session;
    LoginData* loginData = nullptr;
    BackupSettings* backupSettings = nullptr;
    ConnectSettings* connectSettings = nullptr;
    ClientData* clientData = nullptr;
    std::atomic<bool>* forceLogout = nullptr;
    HistoryList* backupHistoryList = nullptr;
};

// What a run tells whoever shows it.
enum BackupRunMessageCode : int {
    kRunMsgStartAt = -1,         // text: the start, "YYYY/MM/DD hh:mm:ss"
    kRunMsgEndAtCleared = -2,    // the end is not known yet
    kRunMsgFromFolder = -3,      // text: the source folder
    kRunMsgToFolder = -4,        // text: the destination's path on the service
    kRunMsgFileCount = -5,       // the scan has counted the entries
    kRunMsgFileSize = -6,        // and their size
    kRunMsgListReady = -8,       // the run list and the per-entry state exist
    kRunMsgEntryStatus = -9,     // index, value: display status, reason
    kRunMsgEntryProgress = -10,  // index, value: percent
    kRunMsgWarning = -98,        // text: a warning to show without stopping the run
    kRunMsgCompleted = -100,     // the run has ended (mode '4'); text: the end, "YYYY/MM/DD hh:mm:ss",
                                 // text2: the status text (both empty when the history could not be saved)
};

struct BackupRunMessage {
    int code = 0;
    std::string text;
    std::string text2;
    int64_t index = -1;
    int value = 0;
    char reason = kReasonNone;
};

class BackupRun : public std::enable_shared_from_this<BackupRun> {
public:
    // Called from engine threads; must return quickly and never wait for
    // the GUI thread.
    using Observer = std::function<void(const BackupRunMessage& message)>;
    // The registry's event: the run that ended. GUI thread.
    using ManagementCallback = std::function<void(const std::shared_ptr<BackupRun>& run)>;
    // The opener's event, with the user info it registered. GUI thread.
    using CompletedHandler = std::function<void(const QVariant& userInfo)>;

    // Entries of one page of a run list or of its window.
    static constexpr int64_t kPageSize = 100;
    // One upload request carries at most this much of a file.
    static constexpr int64_t kChunkBytes = 2097152;
    // Read limits of a chunk, and of the last chunk (the service assembles
    // the file then).
    static constexpr int kChunkTimeoutSeconds = 120;
    static constexpr int kLastChunkTimeoutSeconds = 1800;
    // An automatic run of a source holding more entries than this warns.
    static constexpr int64_t kManyFilesLimit = 999999;

    // The run of `history` (the shared list's own record, kept, not copied;
    // may be null) in `mode`: '1' automatic, '2' manual, '4' display only.
    static std::shared_ptr<BackupRun> initWithParam(HistoryData* history, char mode);
    ~BackupRun();
    BackupRun(const BackupRun&) = delete;
    BackupRun& operator=(const BackupRun&) = delete;

    void setRecords(const BackupRunRecords& records) { records_ = records; }
    const BackupRunRecords& records() const { return records_; }
    // Null removes the observer; once this returns it is not called again.
    void setObserver(Observer observer);
    void setBackupManagementCallbackEvent(ManagementCallback callback) { managementCallback_ = std::move(callback); }
    void setBackupCompletedEvent(CompletedHandler handler, QVariant userInfo);
    // Where the run's steps for the GUI thread go (the completion, the
    // application's icons): queued to the GUI thread unless set. Tests that
    // drive a run without an event loop run them themselves.
    using Poster = std::function<void(std::function<void()> step)>;
    void setPoster(Poster poster) { poster_ = std::move(poster); }

    // Starts the run (nothing in mode '4', nothing while it runs). GUI thread.
    void exec();
    // Asks the run to stop: any mode but '4' becomes `mode` (the registry
    // passes '3'); the run stops starting entries and ends. Any thread.
    void cancel(char mode);

    HistoryData* getHistoryData() const { return m_p_cHistoryData; }
    char getMode() const { return m_chMode.load(); }
    const std::string& getClientAutobackupId() const { return m_p_sClientAutobackupId; }
    bool getErrorSkipFlg() const { return m_bErrorSkipFlg.load(); }
    // From exec until the completion has run.
    bool isBusy() const { return m_bAutobackupIsBusy.load(); }
    bool isCancellationPending() const { return m_bAutobackupCancellationPending.load(); }
    // What the completion ended with (0 also while running).
    int getCompletionCode() const { return completionCode_.load(); }

    // Progress, for any thread.
    int64_t fileCount() const { return m_lFileCount.load(); }
    int64_t completedFileCount() const { return m_lCompletedFileCount.load(); }
    int64_t fileSize() const { return m_llFileSize.load(); }
    int64_t completedFileSize() const { return m_llCompletedFileSize.load(); }
    bool searchTargetEnded() const { return m_bSearchTargetEnded.load(); }
    int64_t allPage() const { return m_iAllPage.load(); }
    std::time_t startTime() const { return m_tStartTime.load(); }
    // The run list, once message -8 came (null before): read its entries'
    // paths only, their states through the three below.
    const BackupFileList* runList() const;
    // Per-entry state: display status (6 waiting until the entry starts),
    // reason and progress in percent; 6, 0, 0 outside the list or before it.
    int entryStatus(int64_t index) const;
    char entryErrorStatus(int64_t index) const;
    int entrySituation(int64_t index) const;
    // The name of the entry of the same folder whose name the entry's clashes
    // with (the service would keep both under one name), once message -8
    // came; empty for none.
    std::string_view nameClashOf(int64_t index) const;

    // --- the scan and the comparison (run worker, entry workers) ---

    // Takes what the run reads of the shared records (exec does it first).
    // GUI thread.
    void prepare();
    // The local part of the run worker, no request: the scan into the run
    // list, then the comparison list from the earlier runs.
    int scanSource(ErrorInfo* errorInfo);
    int compareWithEarlierRuns();
    // The first steps of an entry: the decision on what the scan saw, then,
    // for an entry that goes, its size and time read again, so that what
    // goes and what is recorded is the file as it is now; the entry's status
    // then into *status (optional). 0 or getFileAttribute's result.
    int decideEntry(int64_t index, ErrorInfo* errorInfo, char* status = nullptr);

    // Lists the source into `list` (every folder, then every file) and writes
    // the run's file list: on a helper thread, while the comparison reads the
    // earlier runs; settleRunList says how the writing went. 1061 when the
    // source cannot be read.
    int searchTargetFile(BackupFileList* list, ErrorInfo* errorInfo);
    // Waits for the writing of the run's file list that the scan began: its
    // result, 0 when none is under way. The comparison and the end worker
    // call it (run thread), so that nothing else writes that file meanwhile.
    int settleRunList();
    // Builds the comparison list from the earlier runs of the same source and
    // destination (`toFileId`, the folder this run sends to) and rewrites the
    // source's merged list.
    int makeHistoryBackupFileList(const char* clientAutobackupId, const char* folderPath, const char* fromFileId,
                                  const char* toFileId, const char* accountId);
    // Decides whether `entry` goes: sets its target flag, or status '4' for
    // a file unchanged since a run that completed it. The index of the
    // comparison entry that matched, -1 for none. Any thread.
    int64_t setTarget(BackupFileData* entry, BackupComparisonList* historyBackupFileList,
                      int64_t historyBackupFileListIdx);
    BackupComparisonList* comparisonList() const { return m_p_cHistoryBackupFileList.get(); }

    // --- the markers of the files on the service ---

    // The marker folder of `dirName` (empty: the markers' root) in the
    // private temporary folder; with `make` the missing folders are made
    // (0700). 0, 9005 (no buffer, or a name that is not one path component),
    // 1099.
    static int makeServerFileListOutputPath(std::string* path, const char* dirName, bool make);
    // The marker name of `key`: its MD5 as 32 lower-case hexadecimal digits.
    // 9005 without buffer or key.
    static int makeServerFileHashValue(std::string* hashValue, const char* key);
    // Removes the marker folder of `dirName` and what it holds (0 when it
    // does not exist).
    static int deleteServerFileList(const char* dirName);
    // Leaves one marker per file the service holds below the source's
    // backup folder (run worker).
    int makeServerFileList();
    // Whether the service holds a file at `relativePath` (NFC); the marker
    // is used up. Any thread.
    bool checkServerFileExists(const char* relativePath);

private:
    BackupRun(HistoryData* history, char mode);

    struct EntryDone {
        int64_t index;
        int code;
    };

    // Phases.
    void runThread();
    int bwAutobackup_DoWork();
    void bwAutobackup_RunWorkerCompleted();
    void runEntries();
    bool tmrBackup_Tick();
    int bwEachBackup_DoWork(int64_t index);
    void bwEachBackup_RunWorkerCompleted(int64_t index, int code);
    void summarizeEntries();
    void asyncAutobackupEnd();
    void bwAutobackupEnd_DoWork();
    void bwAutobackupEnd_RunWorkerCompleted();
    void autobackupCompleted();

    // Steps shared by the phases.
    bool cancelled() const { return m_bAutobackupCancellationPending.load(); }
    // The user logged out since the run started: the run ends without
    // touching the history, the settings or the flags of the client, which
    // a later login may have made its own.
    bool sessionEnded() const;
    void postToGui(std::function<void()> step);
    void post(const BackupRunMessage& message);
    void post(int code, std::string text = std::string());
    void postEntryStatus(int64_t index, int status, char reason);
    void postEntryProgress(int64_t index, int percent);
    // The session-ending and security-area rules for a service call that
    // failed with `code` in the run worker or the marker builder; the code
    // the run stops with.
    int serviceFailure(int code, ErrorInfo* errorInfo);
    void switchAutomaticBackupOff();
    void noteSessionEnd(int code);
    int saveHistoryEntry(const std::function<void(HistoryData&)>& change);
    // Folder ids of the run by local folder path.
    void rememberFolder(const std::string& path, const std::string& id);
    bool lookUpFolder(const std::string& path, std::string* id);
    // The entry's failure: status '2' with the code's reason, the kind of
    // failure noted.
    void failEntry(BackupFileData* entry, int64_t index, int code);
    void failEntryWith(BackupFileData* entry, int64_t index, char reason, BackupFailure kind);
    void interruptEntry(BackupFileData* entry, int64_t index);
    int uploadFileEntry(BackupFileData* entry, int64_t index, const std::string& parentId, ErrorInfo* errorInfo);
    int createFolderEntry(BackupFileData* entry, int64_t index, const std::string& parentId, ErrorInfo* errorInfo);
    void noteFailure(BackupFailure kind) { failures_[static_cast<size_t>(kind)].store(true); }
    // Opens the file of the entry at `index` for its upload: the file the
    // scan listed, or nothing. 0; 1106 when it is gone; 1091 (errno in the
    // ErrorInfo) when it cannot be opened; 1092 (logged) when another file or
    // a link took its place.
    int openScannedFile(int64_t index, const std::string& path, UniqueFd* file, ErrorInfo* errorInfo);
    // A file that is no longer what was looked at (`how`), logged: 1092.
    static int fileChanged(const std::string& path, const char* how);
    // The entries' names that clash with another's, the clash logged.
    void findNameClashes(const BackupFileList& list, const std::vector<int64_t>& clashed);
    // The settings whose terminal id a 1132 of this run clears: none once its
    // session has ended (the client's stored id is a later login's then).
    ConnectSettings* terminalIdSettings() const;

    // The run's record and its copies taken at the start.
    HistoryData* m_p_cHistoryData = nullptr;
    std::atomic<char> m_chMode;
    std::string m_p_sClientAutobackupId;
    BackupRunRecords records_;
    std::string fromFolder_;
    std::string fromFileId_;
    char executionType_ = 0;
    std::string accountId_;
    std::string toFolderId_;
    bool includeHidden_ = false;
    bool serverCheck_ = false;
    LoginData login_;
    SessionIds sessionIds_;
    std::string autobackupId_;

    // Events.
    std::mutex observerMutex_;
    Observer observer_;
    ManagementCallback managementCallback_;
    Poster poster_;
    CompletedHandler completedHandler_;
    QVariant completedUserInfo_;

    // Lists and per-entry state.
    std::unique_ptr<BackupFileList> m_p_cBackupFileList;
    // The writing of the run's file list begun by the scan.
    std::future<int> runListSaved_;
    std::unique_ptr<BackupComparisonList> m_p_cHistoryBackupFileList;
    std::atomic<bool> listReady_{false};
    std::unique_ptr<std::atomic<int8_t>[]> m_pa_iSituationList;
    std::unique_ptr<std::atomic<int8_t>[]> m_pa_iStatusList;
    std::unique_ptr<std::atomic<char>[]> m_pa_iErrorStatusList;
    std::string m_p_sSeikikaFullPath;
    // What the scan saw of each file, by its place behind the folders: an
    // upload reads that file only.
    struct ScannedFile {
        uint64_t device = 0;
        uint64_t inode = 0;
        bool viaLink = false;
    };
    std::vector<ScannedFile> scannedFiles_;
    int64_t scannedFolders_ = 0;
    // Entry index -> the name it clashes with; written by the scan only.
    std::unordered_map<int64_t, std::string> nameClashes_;

    // Counters.
    std::atomic<int64_t> m_lFileCount{-1};
    std::atomic<int64_t> m_lCompletedFileCount{0};
    std::atomic<std::time_t> m_tStartTime{0};
    std::atomic<int64_t> m_llFileSize{0};
    std::atomic<int64_t> m_llCompletedFileSize{0};
    std::atomic<bool> m_bSearchTargetEnded{false};
    std::atomic<int64_t> m_iAllPage{0};
    int64_t m_lBackupFileIdx = -1;
    std::atomic<int> m_iStateProgress{0};
    int multiplicity_ = 1;

    // Flags of the run.
    std::atomic<bool> m_bAutobackupIsBusy{false};
    std::atomic<bool> m_bAutobackupCancellationPending{false};
    std::atomic<int> m_iAutobackupErrorCode{0};
    std::atomic<bool> m_bErrorSkipFlg{false};
    std::atomic<int> completionCode_{0};
    std::array<std::atomic<bool>, kBackupFailureKinds> failures_{};
    std::atomic<bool> m_bUnderMaintenance{false};
    std::atomic<bool> m_bTerminalAuthKeyInvalid{false};
    std::atomic<bool> m_bTerminalAuthKeySuspended{false};

    // The entries' scheduling: finished entries waiting for their completion.
    std::mutex scheduleMutex_;
    std::condition_variable scheduleChanged_;
    std::deque<EntryDone> finished_;
    std::unique_ptr<TransferPool> pool_;
    // In-place updates of the run's file-list file, one at a time.
    std::mutex m_hMutex;
    // Local folder -> the service's folder id, or a skip mark.
    std::mutex folderIdsMutex_;
    std::unordered_map<std::string, std::string> m_pa_htParentFolderIdList;
    // The marker folder of the run ("" when the check is off).
    std::string m_pa_chServerFileListOutputPath;

    // The run's end, taken into the shared record by the completion.
    HistoryData endRecord_;
};

}  // namespace tenmori
