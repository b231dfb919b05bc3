// A backup run: its start, the run worker, the entries' scheduling, the end
// worker and the completion.
#include "backup/BackupRun.h"

#include <sys/stat.h>

#include <QCoreApplication>
#include <QDateTime>
#include <algorithm>
#include <cerrno>
#include <new>
#include <string_view>
#include <system_error>
#include <thread>
#include <utility>

#include "api/ApiServerFiles.h"
#include "api/ApiStorage.h"
#include "api/ApiTransfer.h"
#include "backup/RunHistoryRules.h"
#include "core/BackupFileList.h"
#include "core/ErrorInfo.h"
#include "core/FileData.h"
#include "core/FileHelpers.h"
#include "core/HistoryList.h"
#include "core/Log.h"
#include "core/Messages.h"
#include "core/MultiplicityData.h"
#include "core/ResultCodes.h"
#include "core/TextHelpers.h"
#include "core/TransferPool.h"
#include "platform/ui/Clock.h"
#include "storage/BackupSettings.h"
#include "storage/ConnectSettings.h"
#include "storage/HistoryDetailFiles.h"
#include "storage/HistoryFiles.h"
#include "ui/ApplicationDelegate.h"
#include "ui/QVDCommon.h"
#include "ui/RunManagement.h"
#include "ui/SessionContext.h"

namespace tenmori {
namespace {

// Gives 14 digits in the zone of the given time: 9:30 on 5 January 2024 becomes "20240105093000".
std::string digitsOf(const QDateTime& time) { return time.toString(QStringLiteral("yyyyMMddHHmmss")).toStdString(); }

}  // namespace

// ---- creation and the events -------------------------------------------------------

BackupRun::BackupRun(HistoryData* history, char mode) : m_p_cHistoryData(history), m_chMode(mode) {
    // The id is copied, so it stays readable after autobackupCompleted has let go of the history
    // entry.
    if (history != nullptr) m_p_sClientAutobackupId = history->getClientAutobackupId();
}

std::shared_ptr<BackupRun> BackupRun::initWithParam(HistoryData* history, char mode) {
    return std::shared_ptr<BackupRun>(new BackupRun(history, mode));
}

BackupRun::~BackupRun() = default;

// Takes the same mutex that post holds while it calls the observer. Replacing the observer from
// another thread therefore waits for a call in progress, and the old one is not called afterwards.
void BackupRun::setObserver(Observer observer) {
    std::lock_guard lock(observerMutex_);
    observer_ = std::move(observer);
}

void BackupRun::setBackupCompletedEvent(CompletedHandler handler, QVariant userInfo) {
    completedHandler_ = std::move(handler);
    completedUserInfo_ = std::move(userInfo);
}

// Three ways to run a step: through the injected poster, directly on the calling thread when there
// is no Qt application, or queued to the application's thread. A queued step runs later from the
// event loop, even if the caller is already on that thread, so callers must not count on its
// effects when this returns.
void BackupRun::postToGui(std::function<void()> step) {
    if (poster_) {
        poster_(std::move(step));
        return;
    }
    QCoreApplication* application = QCoreApplication::instance();
    if (application == nullptr) {
        step();
        return;
    }
    QMetaObject::invokeMethod(application, std::move(step), Qt::QueuedConnection);
}

void BackupRun::post(const BackupRunMessage& message) {
    std::lock_guard lock(observerMutex_);
    if (observer_) observer_(message);
}

void BackupRun::post(int code, std::string text) {
    BackupRunMessage message;
    message.code = code;
    message.text = std::move(text);
    post(message);
}

// listReady_ is set after the list and the status arrays have been built, so a reader on another
// thread gets null or a complete list, never one under construction. The accessors below rely on
// the same flag.
const BackupFileList* BackupRun::runList() const { return listReady_.load() ? m_p_cBackupFileList.get() : nullptr; }

// Before the list is ready, or for an index outside it, the answer is the starting state, so a
// view can ask at any time without checking first.
int BackupRun::entryStatus(int64_t index) const {
    if (!listReady_.load() || index < 0 || index >= m_lFileCount.load()) return kRowWaiting;
    return m_pa_iStatusList[static_cast<size_t>(index)].load();
}

char BackupRun::entryErrorStatus(int64_t index) const {
    if (!listReady_.load() || index < 0 || index >= m_lFileCount.load()) return kReasonNone;
    return m_pa_iErrorStatusList[static_cast<size_t>(index)].load();
}

int BackupRun::entrySituation(int64_t index) const {
    if (!listReady_.load() || index < 0 || index >= m_lFileCount.load()) return 0;
    return m_pa_iSituationList[static_cast<size_t>(index)].load();
}

// The view points into the stored string and must not outlive the run; an empty one means that no
// clash is known.
std::string_view BackupRun::nameClashOf(int64_t index) const {
    if (!listReady_.load()) return {};
    const auto found = nameClashes_.find(index);
    return found == nameClashes_.end() ? std::string_view() : std::string_view(found->second);
}

// ---- starting and cancelling --------------------------------------------------------

void BackupRun::exec() {
    if (m_chMode.load() == kBackupModeDisplay) return;
    // asyncAutobackup
    if (m_bAutobackupIsBusy.exchange(true)) return;
    // Must come before the thread starts: the workers read these members without a lock, and
    // creating the thread makes the values written here visible to it.
    prepare();
    try {
        // The thread is detached, so its shared pointer is what keeps the run alive until it
        // returns, even if the window and the registry have let it go.
        std::thread([self = shared_from_this()] { self->runThread(); }).detach();
    } catch (const std::system_error& error) {
        // No thread for the run: it ends at once, failed, before it has
        // sent anything; its end comes to the GUI thread as any run's.
        m_iAutobackupErrorCode.store(logNoThreadForRun(error, sessionIds_.loginId.c_str()));
        asyncAutobackupEnd();
    }
}

void BackupRun::prepare() {
    // What the workers read of the shared records is taken here, on the GUI
    // thread, where the records change.
    if (m_p_cHistoryData != nullptr) {
        // The history entry is shared and can be changed by others, so its fields are copied under
        // the list's lock.
        std::lock_guard lock(historyListLock(records_.backupHistoryList));
        fromFolder_ = m_p_cHistoryData->getFromFolder();
        fromFileId_ = m_p_cHistoryData->getFromFileId();
        executionType_ = m_p_cHistoryData->getExecutionType();
    }
    if (records_.backupSettings != nullptr) {
        accountId_ = records_.backupSettings->getAccountId();
        toFolderId_ = records_.backupSettings->getToFolderId();
        includeHidden_ = records_.backupSettings->getHideFileBackupFlg();
        serverCheck_ = records_.backupSettings->getServerFileExistsCheckFlg();
    }
    if (records_.loginData != nullptr) {
        // The run keeps its own copy of the login and its session ids; a later login changes the
        // shared record, but not what this run sends.
        login_.copy(records_.loginData);
        sessionIds_ = sessionIdsOf(login_);
    }
}

// Changes the mode of a run that has not ended and wakes the run's thread if it is working. A
// finished run is in display mode and stays there. The loop repeats the test after a failed
// exchange, so a run that finishes in between is not switched back from display to cancel.
void BackupRun::cancel(char mode) {
    char current = m_chMode.load();
    do {
        if (current == kBackupModeDisplay) return;
    } while (!m_chMode.compare_exchange_weak(current, mode));
    if (!m_bAutobackupIsBusy.load()) return;
    {
        // The flag is set under the mutex that runEntries waits with. Otherwise it could change
        // between that thread's test of its condition and its going to sleep; the notification
        // would be lost and the cancel noticed only when the next entry finished.
        std::lock_guard lock(scheduleMutex_);
        m_bAutobackupCancellationPending.store(true);
    }
    scheduleChanged_.notify_all();
}

// The body of the run's thread: set-up, then the entries, then the end. A failed set-up does not
// skip the later steps: the stored code makes tmrBackup_Tick start nothing, and the end worker
// still records the outcome.
void BackupRun::runThread() {
    const int result = bwAutobackup_DoWork();
    if (result != kOk) m_iAutobackupErrorCode.store(result);
    bwAutobackup_RunWorkerCompleted();
    runEntries();
    asyncAutobackupEnd();
}

// Also called from exec when no thread could be created; the end worker then runs on the caller's
// thread. The posted step holds a shared pointer, so the run lives until its completion has been
// handled.
void BackupRun::asyncAutobackupEnd() {
    // The end worker runs on the run's own thread, once every entry has
    // returned; its completion goes to the GUI thread.
    bwAutobackupEnd_DoWork();
    postToGui([self = shared_from_this()] { self->bwAutobackupEnd_RunWorkerCompleted(); });
}

// ---- shared steps -------------------------------------------------------------------

bool BackupRun::sessionEnded() const { return records_.session != nullptr && records_.session->hasEnded(); }

// Once the session has ended, the connection settings may serve a later login, so they are not
// handed on.
ConnectSettings* BackupRun::terminalIdSettings() const { return sessionEnded() ? nullptr : records_.connectSettings; }

// Turns automatic backup off in the saved settings when an automatic run is refused for security
// reasons. A manual run leaves the setting alone, and so does a run whose session has ended,
// because the settings may belong to another login by then. The change and the save share one
// lock, so another save cannot come between them.
void BackupRun::switchAutomaticBackupOff() {
    BackupSettings* settings = records_.backupSettings;
    if (settings == nullptr || executionType_ != kBackupExecutionAutomatic || sessionEnded()) return;
    std::lock_guard lock(settingsSaveLock(settings));
    settings->setAutoBackupFlg(false);
    settings->save();
}

// Common path for a failed service call. A restricted security area is renamed to the backup's own
// code, logged once under it and switches automatic backup off. Codes that end the session are not
// logged here. The caller must return the resulting value instead of the one it passed in, since
// the code may have been replaced.
int BackupRun::serviceFailure(int code, ErrorInfo* errorInfo) {
    if (code == kErrSecurityAreaRestricted) {
        errorInfo->setCode(kErrBackupSecurityRestricted);
        errorInfo->writeLog();
        code = kErrBackupSecurityRestricted;
    } else if (!isSessionEndCode(code)) {
        errorInfo->writeLog();
    }
    if (code == kErrBackupSecurityRestricted) switchAutomaticBackupOff();
    return endSessionAfter(code, terminalIdSettings(), records_.clientData, records_.loginData, sessionIds_);
}

// Only sets flags, so the first failure of a kind stays known however many entries follow.
// autobackupCompleted reads them to decide whether to ask for a forced logout.
void BackupRun::noteSessionEnd(int code) {
    if (code == kErrTerminalKeyInvalid) m_bTerminalAuthKeyInvalid.store(true);
    if (code == kErrAccountSuspended) m_bTerminalAuthKeySuspended.store(true);
    if (code == kErrMaintenance) m_bUnderMaintenance.store(true);
}

// Applies a change to the shared entry and writes the account's history list under one lock, so
// readers never see half a change. After the session has ended, the change is still made in memory
// but no file is written, and kOk lets the run continue to its own end.
int BackupRun::saveHistoryEntry(const std::function<void(HistoryData&)>& change) {
    HistoryList* history = records_.backupHistoryList;
    if (history == nullptr || m_p_cHistoryData == nullptr) return kErrBadArgument;
    std::lock_guard lock(historyListLock(history));
    change(*m_p_cHistoryData);
    // The account's file belongs to whoever logged in since.
    if (sessionEnded()) return kOk;
    return saveBackupHistoryList(history, accountId_.c_str());
}

// ---- phase 1: the run worker ----------------------------------------------------------

int BackupRun::bwAutobackup_DoWork() {
    // A stop by a cancel check: no result, and the error skip stays as it is.
    constexpr int kStopped = -1;
    ErrorInfo errorInfo;
    // The set-up is a lambda so that each step can leave with a plain return and one catch below
    // covers running out of memory anywhere in it. Cancel checks stand between the steps so that a
    // cancelled run stops before its next request or scan.
    auto step = [&]() -> int {
        postToGui([] {
            if (ApplicationDelegate* application = applicationDelegate()) application->dispTransmittingIcon();
        });
        const QDateTime now = Clock::current().now();
        // The start time is stored as a number as well as posted as text; both come from the same
        // reading of the clock and cannot differ.
        m_tStartTime.store(static_cast<std::time_t>(now.toSecsSinceEpoch()));
        std::string startText;
        int rc = convDatetimeToDatetimestr(&startText, digitsOf(now).c_str());
        if (rc != kOk) return rc;
        post(kRunMsgStartAt, startText);
        if (cancelled()) return kStopped;
        post(kRunMsgEndAtCleared);
        if (cancelled()) return kStopped;

        // The destination.
        if (toFolderId_.empty()) {
            writeErrorLogWithInteger(TM_LOG_HERE, getErrorMessage(kErrBackupDestinationInvalid), nullptr, "errno",
                                     errno);
            return kErrBackupDestinationInvalid;
        }
        FileData destination;
        rc = api::getFileDetail(&destination, records_.connectSettings, records_.clientData, &login_,
                                sessionIds_.sessionId.c_str(), toFolderId_.c_str(), &errorInfo);
        if (rc == kErrPathMissing) {
            errorInfo.writeLog();
            // What went to the lost folder is nothing a run to a folder the
            // service gives its id later may take over.
            if (!sessionEnded()) forgetBackupDestination(records_.backupHistoryList, accountId_.c_str(), toFolderId_);
            return kErrBackupDestinationInvalid;
        }
        if (rc != kOk) return serviceFailure(rc, &errorInfo);
        if (cancelled()) return kStopped;
        post(kRunMsgToFolder, destination.getFilePath());
        if (cancelled()) return kStopped;

        // The source.
        struct stat st {};
        // An empty path is tested first, so stat is not asked about it. stat follows links, so a
        // source folder given as a link to an existing folder is accepted.
        if (fromFolder_.empty() || ::stat(fromFolder_.c_str(), &st) != 0) {
            writeErrorLogWithStringAndInteger(TM_LOG_HERE, getErrorMessage(kErrBackupSourceInvalid), nullptr,
                                              "filepath", fromFolder_.c_str(), "errno", errno);
            return kErrBackupSourceInvalid;
        }
        post(kRunMsgFromFolder, fromFolder_);
        if (cancelled()) return kStopped;
        FileAttribute attribute;
        rc = getFileAttribute(&attribute, fromFolder_.c_str(), &errorInfo);
        if (rc != kOk) return rc;
        if (cancelled()) return kStopped;

        MultiplicityData multiplicity;
        api::getMultiplicity(&multiplicity, records_.connectSettings, records_.clientData);
        // The number of files that may be in flight at once. tmrBackup_Tick uses it as its limit
        // and as the size of the transfer pool.
        multiplicity_ = multiplicity.getTransferCount();
        if (cancelled()) return kStopped;

        if (executionType_ == kBackupExecutionAutomatic) {
            int64_t count = 0;
            ErrorInfo countInfo;
            // One past the limit is enough to tell "too many" from "exactly at the limit". A
            // failed count is treated as 0: this step only produces a warning and must not stop
            // the run.
            if (getFileCount(&count, fromFolder_.c_str(), true, kManyFilesLimit + 1, &countInfo) != kOk) count = 0;
            if (count > kManyFilesLimit) {
                std::string warning;
                formatErrorMessage(&warning, kInfoBackupManyFiles, fromFolder_.c_str());
                post(kRunMsgWarning, warning);
            }
        }

        rc = scanSource(&errorInfo);
        if (rc != kOk) return rc;
        if (cancelled()) return kStopped;

        // The list of files on the server is rebuilt for this run: a leftover is deleted first,
        // then the path and the list are made, each step running only if the one before succeeded.
        // bwAutobackupEnd_DoWork deletes the list again.
        if (serverCheck_ && m_lFileCount.load() >= 1) {
            rc = deleteServerFileList(fromFileId_.c_str());
            if (rc == kOk)
                rc = makeServerFileListOutputPath(&m_pa_chServerFileListOutputPath, fromFileId_.c_str(), true);
            if (rc == kOk) rc = makeServerFileList();
            if (rc != kOk) return rc;
            if (cancelled()) return kStopped;
        }

        rc = compareWithEarlierRuns();
        if (rc != kOk) return rc;
        if (cancelled()) return kStopped;

        // The per-entry state, room for one entry at least.
        const size_t entries = static_cast<size_t>(std::max<int64_t>(m_lFileCount.load(), 1));
        try {
            m_pa_iSituationList = std::make_unique<std::atomic<int8_t>[]>(entries);
            m_pa_iStatusList = std::make_unique<std::atomic<int8_t>[]>(entries);
            m_pa_iErrorStatusList = std::make_unique<std::atomic<char>[]>(entries);
        } catch (const std::bad_alloc&) {
            writeErrorLog(TM_LOG_HERE, getErrorMessage(kErrNoMemory));
            return kErrNoMemory;
        }
        for (size_t i = 0; i < entries; ++i) {
            // Relaxed stores are enough, because no reader looks at the arrays until the store to
            // listReady_ below publishes them.
            m_pa_iSituationList[i].store(0, std::memory_order_relaxed);
            m_pa_iStatusList[i].store(kRowWaiting, std::memory_order_relaxed);
            m_pa_iErrorStatusList[i].store(kReasonNone, std::memory_order_relaxed);
        }
        listReady_.store(true);

        post(kRunMsgFileCount);
        post(kRunMsgFileSize);
        if (cancelled()) return kStopped;

        // The run in the history, then announced to the service.
        rc = saveHistoryEntry([this](HistoryData& record) {
            // Where this run sends, as the next runs compare with it.
            record.setToFolderId(toFolderId_.c_str());
            record.setAutobackupId("");
            record.setFileCount(m_lFileCount.load());
            record.setFileSize(m_llFileSize.load());
        });
        if (rc != kOk) return rc;
        if (cancelled()) return kStopped;
        rc = api::autobackupStart(&autobackupId_, records_.connectSettings, records_.clientData,
                                  sessionIds_.sessionId.c_str(), m_p_sClientAutobackupId.c_str(), fromFolder_.c_str(),
                                  toFolderId_.c_str(), m_lFileCount.load(), m_llFileSize.load(), &errorInfo);
        if (rc != kOk) {
            // An empty id tells bwAutobackupEnd_DoWork that the service knows of no run to be
            // ended. Failures further down keep the id, so the service is told how the run ended.
            autobackupId_.clear();
            return serviceFailure(rc, &errorInfo);
        }
        rc = saveHistoryEntry([this](HistoryData& record) { record.setAutobackupId(autobackupId_.c_str()); });
        if (rc != kOk) return rc;
        if (cancelled()) return kStopped;
        post(kRunMsgListReady);

        // The top folder.
        std::string topFolderId;
        errorInfo.clear();
        // The source folder itself is created on the service first; its id is remembered under the
        // local path before the entries start.
        rc = api::autobackupUploadPath(&topFolderId, records_.connectSettings, records_.clientData,
                                       sessionIds_.sessionId.c_str(), autobackupId_.c_str(), toFolderId_.c_str(),
                                       fromFolder_.c_str(), fromFolder_.c_str(), includeHidden_, false, &errorInfo);
        if (rc != kOk) {
            errorInfo.setFilepath(fromFolder_.c_str());
            errorInfo.setFileSize(-1);
            errorInfo.setParentId(toFolderId_.c_str());
            return serviceFailure(rc, &errorInfo);
        }
        rememberFolder(fromFolder_, topFolderId);

        // Index of the entry started last, so -1 makes the first tick begin with entry 0. State 1
        // means folders are being made and holds files back; state 4 lets files start. A list that
        // is empty or begins with a file goes straight to 4.
        m_lBackupFileIdx = -1;
        const BackupFileData* first = m_p_cBackupFileList->getBackupFileData(0);
        m_iStateProgress.store(m_lFileCount.load() < 1 || first == nullptr || !first->getFolderFlg() ? 4 : 1);
        return kOk;
    };

    int result = kOk;
    try {
        result = step();
    } catch (const std::bad_alloc&) {
        writeErrorLog(TM_LOG_HERE, getErrorMessage(kErrNoMemory));
        result = kErrNoMemory;
    }
    // A cancel is not a failure: no error code is stored, and the end worker learns of it from
    // cancelled().
    if (result == kStopped) return kOk;
    if (result != kOk) {
        // Decides who tells the user: with the flag set, autobackupCompleted shows no error itself
        // and leaves it to the registry's completion dialog.
        m_bErrorSkipFlg.store(backupErrorSkipOf(result, executionType_));
        if (result == kErrNoReadPermission) {
            writeErrorLogWithLoginId(TM_LOG_HERE, getErrorMessage(result), sessionIds_.loginId.c_str());
        }
    }
    return result;
}

void BackupRun::bwAutobackup_RunWorkerCompleted() { noteSessionEnd(m_iAutobackupErrorCode.load()); }

// ---- phase 2: the entries ---------------------------------------------------------------

void BackupRun::runEntries() {
    std::unique_lock lock(scheduleMutex_);
    auto drain = [&] {
        while (!finished_.empty()) {
            const EntryDone done = finished_.front();
            finished_.pop_front();
            // Booking an entry takes another mutex and updates the history detail, so the schedule
            // lock is released meanwhile; transfer threads can then deliver results without
            // waiting.
            lock.unlock();
            bwEachBackup_RunWorkerCompleted(done.index, done.code);
            lock.lock();
        }
    };
    for (;;) {
        drain();
        lock.unlock();
        // Called unlocked because submitted tasks take the same mutex. A result that arrives
        // during the tick is not lost: the wait below tests finished_ before it sleeps.
        const bool goOn = tmrBackup_Tick();
        lock.lock();
        if (!goOn) break;
        scheduleChanged_.wait(lock, [&] { return !finished_.empty() || cancelled(); });
    }
    // The end waits for every entry still in flight: they stop at their next
    // cancel check.
    const int64_t started = m_lBackupFileIdx + 1;
    while (m_lCompletedFileCount.load() < started) {
        scheduleChanged_.wait(lock, [&] { return !finished_.empty(); });
        drain();
    }
    lock.unlock();
    // By now each started entry has delivered its result, so no task still needs the schedule
    // mutex or the run's lists.
    pool_.reset();
}

// Starts as many entries as may run now. True means that entries are still in flight and the
// caller should wait; false ends the scheduling, after a cancel, a failure or the last completion.
// In that last case the entries' failures are summed up first.
bool BackupRun::tmrBackup_Tick() {
    if (!cancelled() && m_iAutobackupErrorCode.load() == kOk) {
        if (m_iStateProgress.load() == 0) return false;
        const int64_t count = m_lFileCount.load();
        if (m_lCompletedFileCount.load() < count) {
            for (;;) {
                const int64_t next = m_lBackupFileIdx + 1;
                if (next >= count) return true;
                const BackupFileData* entry = m_p_cBackupFileList->getBackupFileData(next);
                const bool folder = entry->getFolderFlg();
                // Files wait until the folders are done. The state changes to 4 in
                // bwEachBackup_RunWorkerCompleted, and the following tick gets past this line.
                if (!folder && m_iStateProgress.load() != 4) return true;
                // Folders go one at a time, files up to multiplicity_. With a limit of 3, entry 5
                // next and 3 completed, 5 - 3 = 2 are in flight, so entry 5 starts; for entry 6
                // the difference is 3 and the tick returns.
                const int64_t limit = folder ? 1 : multiplicity_;
                if (next - m_lCompletedFileCount.load() >= limit) return true;
                // The pool is created with the first entry, so a run without entries makes no
                // transfer threads.
                if (!pool_) {
                    try {
                        pool_ = std::make_unique<TransferPool>(multiplicity_);
                    } catch (const std::system_error& error) {
                        // No thread for the transfers: no entry starts and the run ends failed.
                        m_iAutobackupErrorCode.store(logNoThreadForRun(error, sessionIds_.loginId.c_str()));
                        return false;
                    }
                }
                // Raised before the task is handed over, since runEntries derives from it how many
                // results it has to wait for.
                m_lBackupFileIdx = next;
                // Capturing `this` is enough: the run's thread owns a shared pointer and does not
                // leave runEntries before each task has reported. The code starts as kErrNoMemory,
                // which stands if the entry's work throws; a result is delivered in either case,
                // or the run would wait for it forever.
                pool_->submit([this, next] {
                    int code = kErrNoMemory;
                    try {
                        code = bwEachBackup_DoWork(next);
                    } catch (const std::bad_alloc&) {
                        writeErrorLog(TM_LOG_HERE, getErrorMessage(kErrNoMemory));
                    }
                    {
                        std::lock_guard done(scheduleMutex_);
                        finished_.push_back({next, code});
                    }
                    scheduleChanged_.notify_all();
                });
            }
        }
        // Reached when each entry has completed; the reset tells runEntries that nothing is in
        // flight.
        m_lBackupFileIdx = -1;
        summarizeEntries();
    }
    return false;
}

// Reduces the kinds of failure met by the entries to one code for the whole run. Without a failure
// the error code and the skip flag stay as they are. A cancelled run does not get here, so its
// outcome comes from the cancel alone.
void BackupRun::summarizeEntries() {
    std::array<bool, kBackupFailureKinds> met{};
    for (size_t i = 0; i < met.size(); ++i) met[i] = failures_[i].load();
    const BackupSummary summary = summarizeBackupFailures(met);
    if (summary.code == kOk) return;
    m_bErrorSkipFlg.store(summary.errorSkip);
    m_iAutobackupErrorCode.store(summary.code);
    if (summary.code == kErrNoReadPermission) {
        writeErrorLogWithLoginId(TM_LOG_HERE, getErrorMessage(summary.code), sessionIds_.loginId.c_str());
    }
}

void BackupRun::bwEachBackup_RunWorkerCompleted(int64_t index, int code) {
    {
        // The detail list is also saved in autobackupCompleted; both places hold m_hMutex while
        // they use the file list.
        std::lock_guard lock(m_hMutex);
        updateBackupHistoryDetailList(m_p_cBackupFileList.get(), accountId_.c_str(), m_p_sClientAutobackupId.c_str(),
                                      index);
    }
    // Counted after the detail is updated, so a completed count never runs ahead of what has been
    // recorded.
    const int64_t completed = m_lCompletedFileCount.fetch_add(1) + 1;
    const BackupFileData* entry = m_p_cBackupFileList->getBackupFileData(index);
    if (entry != nullptr && entry->getFolderFlg()) {
        const BackupFileData* next = m_p_cBackupFileList->getBackupFileData(index + 1);
        // The folder phase ends with the last folder: if entries 0 and 1 are folders and 2 is a
        // file, the completion of entry 1 sees a file next and sets state 4. A list made of
        // folders alone ends the phase through the completed count.
        if (completed >= m_lFileCount.load() || (next != nullptr && !next->getFolderFlg())) m_iStateProgress.store(4);
    }
    noteSessionEnd(code);
}

// ---- phase 3: the end worker --------------------------------------------------------------

void BackupRun::bwAutobackupEnd_DoWork() {
    settleRunList();
    ErrorInfo errorInfo;
    // Taken before the service is told, so the time of that call does not count as part of the
    // run.
    const std::string now = digitsOf(Clock::current().now());
    if (serverCheck_) deleteServerFileList(fromFileId_.c_str());
    const char outcome = backupOutcomeOf(m_iAutobackupErrorCode.load(), cancelled());
    if (m_p_cHistoryData != nullptr) {
        std::lock_guard lock(historyListLock(records_.backupHistoryList));
        endRecord_ = *m_p_cHistoryData;
    }
    if (!autobackupId_.empty()) {
        // A failure here is logged but does not change the outcome: what was transferred has been
        // transferred. A security restriction still goes through serviceFailure, because it may
        // have to switch automatic backup off.
        const int rc = api::autobackupEnd(&endRecord_, records_.connectSettings, records_.clientData,
                                          sessionIds_.sessionId.c_str(), autobackupId_.c_str(), outcome, &errorInfo);
        if (rc == kErrSecurityAreaRestricted || rc == kErrBackupSecurityRestricted) {
            serviceFailure(rc, &errorInfo);
        } else if (rc != kOk) {
            errorInfo.writeLog();
        }
    }
    // Set after the service call, which is given the record to fill, so that the run's own end
    // time and outcome are the ones that stay.
    endRecord_.setEndAt(now.c_str());
    endRecord_.setStatus(outcome != kReasonNone ? kRunNotCompleted : kRunCompleted);
    endRecord_.setErrorStatus(outcome);
}

// ---- phase 4: the completion on the GUI thread ---------------------------------------------

void BackupRun::bwAutobackupEnd_RunWorkerCompleted() { autobackupCompleted(); }

// The last step of a run, on the GUI thread: take over the end record, save, show a failure, fire
// the events, return to display mode and let the records go. The order matters, as the events
// expect a saved history and a run that still counts as busy.
void BackupRun::autobackupCompleted() {
    HistoryList* history = records_.backupHistoryList;
    if (m_p_cHistoryData != nullptr) {
        std::lock_guard lock(historyListLock(history));
        *m_p_cHistoryData = endRecord_;
    }
    // A run of a session that has ended saves nothing, shows nothing and
    // tells nobody: the history files, the forced-logout flag and the
    // openers may belong to a later login by now.
    const bool ended = sessionEnded();
    int code = kOk;
    bool saved = true;
    const LoginData* login = records_.loginData;
    if (!ended && login != nullptr && present(login->getLoginId())) {
        {
            std::lock_guard lock(historyListLock(history));
            // The list is saved first and the run's details only if that worked. A failure in
            // either becomes the run's completion code, and the end is then posted without its
            // texts.
            code = history != nullptr ? saveBackupHistoryList(history, accountId_.c_str()) : kErrBadArgument;
        }
        if (code == kOk && m_p_cBackupFileList != nullptr) {
            std::lock_guard lock(m_hMutex);
            code = saveBackupHistoryDetailList(m_p_cBackupFileList.get(), accountId_.c_str(),
                                               m_p_sClientAutobackupId.c_str());
        }
        saved = code == kOk;
    }
    // The end as the window shows it.
    BackupRunMessage finished;
    finished.code = kRunMsgCompleted;
    if (saved) {
        code = convDatetimeToDatetimestr(&finished.text, endRecord_.getEndAt());
        if (code == kOk) code = endRecord_.getStatusText(&finished.text2);
        // The run's own error is looked at last; a failure to produce the texts takes precedence
        // over it.
        if (code == kOk) code = m_iAutobackupErrorCode.load();
    }
    // Kept separately because m_iAutobackupErrorCode is set back to kOk below.
    completionCode_.store(code);
    if (code != kOk && !ended) {
        if (!m_bErrorSkipFlg.load()) QVDCommon::displayError(code);
        if (m_bUnderMaintenance.load() || m_bTerminalAuthKeyInvalid.load() || m_bTerminalAuthKeySuspended.load()) {
            // Stored before the management callback fires, so that code called from there already
            // sees that a logout is due.
            if (records_.forceLogout != nullptr) records_.forceLogout->store(true);
        }
    }
    // The events fire once; whatever they hold goes with them.
    const std::shared_ptr<BackupRun> self = shared_from_this();
    // The handlers are moved out before they are called, so a handler that comes back into the run
    // cannot fire them again, and what they captured is released when this method returns.
    const ManagementCallback management = std::exchange(managementCallback_, nullptr);
    const CompletedHandler completed = std::exchange(completedHandler_, nullptr);
    if (management && !ended) management(self);
    if (completed && !ended) completed(completedUserInfo_);
    // From here on exec and cancel do nothing for this run. The mode changes before the end is
    // posted, so an observer that asks for it on that message finds a finished run.
    m_chMode.store(kBackupModeDisplay);
    post(finished);
    m_bAutobackupCancellationPending.store(false);
    m_iAutobackupErrorCode.store(kOk);
    // Cleared after the events and the message: until this point a window closed by one of them
    // still counts as having a working run and stays listed.
    m_bAutobackupIsBusy.store(false);
    if (ApplicationDelegate* application = applicationDelegate()) {
        if (ended) {
            application->dispNormalIcon();
        } else {
            application->backupRunEnded();
        }
    }
    // The session's records are let go with the session: an ended one's
    // may go now.
    if (ended) {
        // Drops the pointers to the ended session's records, so that a window left open cannot
        // reach data that is about to go. In the other case only the session reference is
        // released, and the history entry stays available for display.
        records_ = BackupRunRecords();
        m_p_cHistoryData = nullptr;
    } else {
        records_.session.reset();
    }
}

}  // namespace tenmori
