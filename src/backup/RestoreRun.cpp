#include "backup/RestoreRun.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <cerrno>
#include <memory>
#include <new>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

#include "api/ApiSecurity.h"
#include "api/ApiServerFiles.h"
#include "api/ApiStorage.h"
#include "backup/BackupRunTables.h"
#include "core/BackupFileList.h"
#include "core/Common.h"
#include "core/ErrorInfo.h"
#include "core/FileData.h"
#include "core/HistoryData.h"
#include "core/HistoryList.h"
#include "core/Log.h"
#include "core/LoginData.h"
#include "core/Messages.h"
#include "core/MultiplicityData.h"
#include "core/ResultCodes.h"
#include "core/SafePath.h"
#include "core/TextHelpers.h"
#include "core/TransferPool.h"
#include "storage/HistoryDetailFiles.h"
#include "storage/HistoryFiles.h"
#include "ui/ApplicationDelegate.h"
#include "ui/RunManagement.h"
#include "ui/SessionContext.h"

namespace tenmori {

namespace {

// How often a wait for a free transfer looks at the cancel flag.
constexpr std::chrono::milliseconds kRestoreCancelPoll{20};

// Page requests whose answer has not come yet.
std::atomic<int> pageRequestsInFlight{0};

std::string displayedNow() {
    std::string text;
    convDatetimeToDatetimestr(&text, getCurrentDatetimestr().c_str());
    return text;
}

}  // namespace

char restoreReasonOf(int code) {
    if (isNoAccessCode(code)) return '4';
    if (isCommunicationError(code)) return '5';
    if (code == kErrNoMemory) return '6';
    if (code == kErrRestoreTargetInvalid) return '7';
    return '9';
}

int restoreResultOf(const RestoreErrorKinds& kinds) {
    const int count = int{kinds.noAuthority} + int{kinds.communication} + int{kinds.outOfMemory} +
                      int{kinds.settingsFraud} + int{kinds.other};
    if (count == 0) return kOk;
    if (count >= 2) return kErrSystem;
    if (kinds.noAuthority) return kErrNoReadPermission;
    if (kinds.communication) return kCommErrorFirst;
    if (kinds.outOfMemory) return kErrNoMemory;
    if (kinds.settingsFraud) return kErrRestoreTargetInvalid;
    return kErrSystem;
}

std::shared_ptr<RestoreRun> RestoreRun::create(const RestoreRunRecords& records, const HistoryData& record) {
    return std::shared_ptr<RestoreRun>(new RestoreRun(records, record));
}

RestoreRun::RestoreRun(const RestoreRunRecords& records, const HistoryData& record)
    : records_(records),
      clientRestoreId_(orEmpty(record.getClientRestoreId())),
      fromFileId_(orEmpty(record.getFromFileId())),
      toFolder_(orEmpty(record.getToFolder())),
      targetDate_(orEmpty(record.getTargetDate())),
      downloadNotExistFile_(record.getDownloadNotExistFile()),
      list_(std::make_unique<BackupFileList>()) {}

RestoreRun::~RestoreRun() = default;

void RestoreRun::setListener(std::shared_ptr<RestoreRunListener> listener) { listener_ = std::move(listener); }

int RestoreRun::asyncRestore() {
    if (busy_.exchange(true)) return kOk;
    if (records_.loginData != nullptr) login_.copy(records_.loginData);
    ids_ = sessionIdsOf(login_);
    plan_ = login_.getPlan();
    accountId_ = ids_.accountId;
    temporaryToken_ = claimTemporaryToken();
    try {
        std::thread([self = shared_from_this()] { self->driver(); }).detach();
    } catch (const std::system_error& error) {
        // Ended here, failed, and in the history as any failed run.
        restoreCompleted(noThreadFailure(error));
    }
    return kOk;
}

int RestoreRun::noThreadFailure(const std::system_error& error) {
    errorSkip_.store(true);
    return logNoThreadForRun(error, ids_.loginId.c_str());
}

void RestoreRun::cancel() { cancel_.store(true); }

bool RestoreRun::waitUntilFinished(std::chrono::milliseconds limit) {
    std::unique_lock lock(finishedMutex_);
    return finishedChanged_.wait_for(lock, limit, [this] { return !busy_.load(); });
}

int RestoreRun::pageRequestsAtWork() { return pageRequestsInFlight.load(); }

int64_t RestoreRun::fileCount() const {
    std::lock_guard lock(rowsMutex_);
    return static_cast<int64_t>(rows_.size());
}

std::vector<RestoreRunRow> RestoreRun::rows(int64_t from, int64_t count) const {
    std::lock_guard lock(rowsMutex_);
    std::vector<RestoreRunRow> taken;
    const auto total = static_cast<int64_t>(rows_.size());
    for (int64_t i = from < 0 ? 0 : from; i < total && i < from + count; ++i) {
        taken.push_back(rows_[static_cast<size_t>(i)]);
    }
    return taken;
}

RestoreRunOutcome RestoreRun::outcome() const {
    std::lock_guard lock(finishedMutex_);
    return outcome_;
}

bool RestoreRun::sessionEnded() const { return records_.session != nullptr && records_.session->hasEnded(); }

void RestoreRun::postToGui(std::function<void()> step) {
    QCoreApplication* application = QCoreApplication::instance();
    if (application == nullptr) {
        step();
        return;
    }
    QMetaObject::invokeMethod(application, std::move(step), Qt::QueuedConnection);
}

void RestoreRun::label(RestoreRunListener::Label which, const std::string& text) {
    if (listener_ != nullptr) listener_->restoreLabelChanged(which, text);
}

// ---- the failure kinds -------------------------------------------------------------

void RestoreRun::raiseKind(int code) {
    if (code == kOk) return;
    if (isNoAccessCode(code)) {
        noAuthority_.store(true);
    } else if (isCommunicationError(code)) {
        communicationError_.store(true);
    } else if (code == kErrNoMemory) {
        outOfMemory_.store(true);
    } else if (code == kErrRestoreTargetInvalid) {
        settingsFraud_.store(true);
    } else {
        errorEtc_.store(true);
    }
}

void RestoreRun::noteSessionFlags(int code) {
    if (code == kErrMaintenance) underMaintenance_.store(true);
    if (code == kErrTerminalKeyInvalid) terminalKeyInvalid_.store(true);
    if (code == kErrAccountSuspended) terminalKeySuspended_.store(true);
}

// ---- the driver -----------------------------------------------------------------------

void RestoreRun::driver() {
    int result = kOk;
    try {
        result = bwRestore_DoWork();
        bwRestore_RunWorkerCompleted(result);
        const int transfers = transferCount_.load();
        // One pool for the run: a thread per parallel transfer, never one per entry.
        TransferSlots inFlight;  // outlives the pool, whose tasks finish their slots
        TransferPool pool(transfers);
        const auto submit = [&](int64_t i) {
            inFlight.start();
            pool.submit([this, i, &inFlight] {
                // An entry not begun when the run is cancelled stays as it was listed.
                if (!cancel_.load()) {
                    const int code = bwEachRestore_DoWork(i);
                    bwEachRestore_RunWorkerCompleted(i, code);
                }
                inFlight.finish();
            });
        };
        if (result == kOk && !cancel_.load() && stateProgress_.load() == 1) asyncMakeRestoreFileList();
        // The entries of a page, and where the next page begins.
        int64_t first = 0;
        int64_t end = 0;
        bool listEnded = nextPage_ == nullptr;
        if (!listEnded) {
            listEnded = bwMakeRestoreFileList_RunWorkerCompleted() != kOk || stateProgress_.load() == 5;
            end = fileCount();
        }
        while (!listEnded && !cancel_.load()) {
            // The next page is asked for now, and added while this one's entries transfer.
            asyncMakeRestoreFileList();
            bool afterFolder = false;
            for (int64_t i = first; i < end && !cancel_.load(); ++i) {
                bool folder = false;
                {
                    std::lock_guard lock(rowsMutex_);
                    folder = rows_[static_cast<size_t>(i)].folder;
                }
                // Folders one at a time, each after everything before it
                // has ended; then the page's files in parallel, each taken
                // by a transfer thread as one comes free.
                if (folder || afterFolder) {
                    inFlight.waitUntilIdle();
                    stateProgress_.store(folder ? 3 : 4);
                }
                afterFolder = folder;
                submit(i);
            }
            first = end;
            listEnded = bwMakeRestoreFileList_RunWorkerCompleted() != kOk || stateProgress_.load() == 5;
            end = fileCount();
            // The page after it is asked for once every entry before has begun.
            if (!pool.waitUntilTaken(&cancel_, kRestoreCancelPoll)) break;
        }
        inFlight.waitUntilIdle();
        applyFolderTimes();
    } catch (const std::bad_alloc&) {
        writeErrorLog(TM_LOG_HERE, getErrorMessage(kErrNoMemory));
        result = kErrNoMemory;
        errorSkip_.store(true);
    } catch (const std::system_error& error) {
        // No thread for the transfers or the next page: the run ends failed.
        result = noThreadFailure(error);
    }
    // A page asked for and not taken (the run was cancelled) is let go
    // without waiting for its answer.
    abandonNextPage();
    restoreCompleted(result);
}

int RestoreRun::bwRestore_DoWork() {
    postToGui([] {
        if (ApplicationDelegate* application = applicationDelegate()) application->dispTransmittingIcon();
    });
    startTime_.store(std::time(nullptr));
    label(RestoreRunListener::Label::StartAt, displayedNow());
    if (cancel_.load()) return kOk;
    label(RestoreRunListener::Label::EndAt, std::string());
    if (cancel_.load()) return kOk;

    ErrorInfo errorInfo;
    FileData item;
    int rc = kOk;
    if (plan_ == '2') {
        rc = api::getSecuritybackupFileDetail(&item, records_.connectSettings, records_.clientData, &login_,
                                              ids_.sessionId.c_str(), fromFileId_.c_str(), &errorInfo);
    } else {
        rc = api::getFileDetail(&item, records_.connectSettings, records_.clientData, &login_, ids_.sessionId.c_str(),
                                fromFileId_.c_str(), &errorInfo);
    }
    if (rc != kOk) {
        const int logged = rc == kErrSecurityAreaRestricted ? kErrRestoreSecurityClosed : rc;
        writeErrorLogWithInteger(TM_LOG_HERE, getErrorMessage(logged), ids_.loginId.c_str(), "status",
                                 errorInfo.getStatusCode());
        if (rc == kErrSecurityAreaRestricted) {
            errorSkip_.store(true);
            return kErrRestoreSecurityClosed;
        }
        if (rc == kErrPathMissing) {
            errorSkip_.store(true);
            return kErrRestoreTargetInvalid;
        }
        if (isSessionEndCode(rc)) {
            // A session that has ended meanwhile was logged out already, and
            // the stored terminal id may be a later login's by now.
            if (!sessionEnded()) {
                endSessionAfter(rc, records_.connectSettings, records_.clientData, records_.loginData, ids_);
                endedSessionItself_ = true;
            }
            errorSkip_.store(false);
            return rc;
        }
        errorSkip_.store(true);
        return rc;
    }
    label(RestoreRunListener::Label::FromFolder, orEmpty(item.getFilePath()));

    if (cancel_.load()) return kOk;
    // Opened once: every entry and the folder times go from this handle.
    destination_ = openChosenFolder(toFolder_);
    if (!destination_) {
        writeErrorLogWithStringAndInteger(TM_LOG_HERE, getErrorMessage(kErrRestoreTargetInvalid), nullptr, "filepath",
                                          toFolder_.c_str(), "errno", errno);
        errorSkip_.store(true);
        return kErrRestoreTargetInvalid;
    }
    label(RestoreRunListener::Label::ToFolder, toFolder_);

    if (cancel_.load()) return kOk;
    MultiplicityData multiplicity;
    // A count that cannot be fetched, or one below 1, is 1.
    api::getMultiplicity(&multiplicity, records_.connectSettings, records_.clientData);
    transferCount_.store(multiplicity.getTransferCount());

    if (cancel_.load()) return kOk;
    stateProgress_.store(1);
    return kOk;
}

void RestoreRun::bwRestore_RunWorkerCompleted(int result) { noteSessionFlags(result); }

void RestoreRun::asyncMakeRestoreFileList() {
    PageQuery query;
    query.plan = plan_;
    query.connectSettings = records_.connectSettings;
    query.clientData = records_.clientData;
    query.sessionId = ids_.sessionId;
    query.loginId = ids_.loginId;
    query.fromFileId = fromFileId_;
    query.targetDate = targetDate_;
    query.offset = listOffset_;
    auto request = std::make_shared<PageRequest>();
    pageRequestsInFlight.fetch_add(1);
    try {
        std::thread([this, request, query = std::move(query)] {
            ListPage page = bwMakeRestoreFileList_DoWork(query);
            {
                std::lock_guard lock(request->mutex);
                // Given up: the run has ended or is ending, and nothing of
                // it may be touched any more.
                if (!request->abandoned) {
                    // The stored terminal id goes at once; the logout waits for the end.
                    if (page.result != kOk) forgetTerminalAuthIdOfRun(page.result);
                    request->page = std::move(page);
                }
            }
            request->arrived.notify_all();
            pageRequestsInFlight.fetch_sub(1);
        }).detach();
    } catch (...) {
        pageRequestsInFlight.fetch_sub(1);
        throw;
    }
    nextPage_ = std::move(request);
}

RestoreRun::ListPage RestoreRun::bwMakeRestoreFileList_DoWork(const PageQuery& query) {
    ListPage page;
    try {
        page.entries = std::make_unique<BackupFileList>();
        ErrorInfo errorInfo;
        if (query.plan == '2') {
            page.result = api::getSecuritybackupRestoreFileList(
                page.entries.get(), query.connectSettings, query.clientData, query.sessionId.c_str(),
                query.fromFileId.c_str(), query.targetDate.c_str(), static_cast<int>(kPageSize), query.offset, nullptr,
                &errorInfo);
        } else {
            page.result =
                api::getRestoreFileList(page.entries.get(), query.connectSettings, query.clientData,
                                        query.sessionId.c_str(), query.fromFileId.c_str(), query.targetDate.c_str(),
                                        static_cast<int>(kPageSize), query.offset, nullptr, &errorInfo);
        }
        if (page.result != kOk) {
            if (page.result == kErrSecurityAreaRestricted) page.result = kErrRestoreSecurityClosed;
            writeErrorLogWithInteger(TM_LOG_HERE, getErrorMessage(page.result), query.loginId.c_str(), "status",
                                     errorInfo.getStatusCode());
        }
    } catch (const std::bad_alloc&) {
        page.result = kErrNoMemory;
    }
    return page;
}

void RestoreRun::abandonNextPage() {
    if (nextPage_ == nullptr) return;
    {
        std::lock_guard lock(nextPage_->mutex);
        nextPage_->abandoned = true;
    }
    nextPage_.reset();
}

int RestoreRun::bwMakeRestoreFileList_RunWorkerCompleted() {
    stateProgress_.store(2);
    ListPage fetched;
    {
        std::unique_lock lock(nextPage_->mutex);
        // A cancel has no way to wake the wait: it is looked at every poll.
        while (!nextPage_->page.has_value()) {
            if (cancel_.load()) return kOk;
            nextPage_->arrived.wait_for(lock, kRestoreCancelPoll);
        }
        fetched = std::move(*nextPage_->page);
    }
    nextPage_.reset();
    int rc = fetched.result;
    BackupFileList& page = *fetched.entries;
    if (rc == kOk && page.getCount() == 0) {
        stateProgress_.store(5);
        return kOk;
    }
    if (rc == kOk && cancel_.load()) return kOk;

    // The page's folders first, each group in the order the service sent it.
    BackupFileList sorted;
    if (rc == kOk) rc = sorted.copy(&page, true);
    for (int pass = 0; pass < 2 && rc == kOk; ++pass) {
        for (int64_t i = 0; i < page.getCount() && rc == kOk; ++i) {
            BackupFileData* entry = page.getBackupFileData(i);
            if (entry->getFolderFlg() != (pass == 0)) continue;
            if (entry->getStatus() == 0) entry->setStatus('5');
            rc = sorted.addBackupFileData(entry);
        }
    }
    // Where each entry goes, told with the folders of the pages before, and
    // whether something is there already.
    std::vector<std::string> places;
    for (int64_t i = 0; i < sorted.getCount() && rc == kOk; ++i) {
        BackupFileData* entry = sorted.getBackupFileData(i);
        places.push_back(places_.placeOf(entry, destination_.get()));
        if (entry->getTargetFlg()) sorted.addTargetSize(entry->getFileSize());
    }
    if (rc == kOk) {
        {
            // Entries of the page before still update the file: the append
            // and the new handle on the file come between two of their
            // updates, and the updates that come meanwhile wait.
            std::lock_guard lock(detailMutex_);
            rc = addRestoreHistoryDetailList(&sorted, accountId_.c_str(), clientRestoreId_.c_str());
            detail_.open(RunListKind::Restore, accountId_.c_str(), clientRestoreId_.c_str());
        }
        writeDetailUpdates();
    }
    // A failed page ends the list; the run's result follows from the kinds.
    const auto failed = [this](int code) {
        noteSessionFlags(code);
        raiseKind(code);
        stateProgress_.store(5);
        return code;
    };
    if (rc != kOk) return failed(rc);

    const bool firstPage = listOffset_ == 0;
    {
        std::lock_guard lock(rowsMutex_);
        for (int64_t i = 0; i < sorted.getCount(); ++i) {
            const BackupFileData* entry = sorted.getBackupFileData(i);
            rc = list_->addBackupFileData(entry);
            if (rc != kOk) return failed(rc);
            RestoreRunRow row;
            row.relativePath = orEmpty(entry->getFileRelativePath());
            row.place = std::move(places[static_cast<size_t>(i)]);
            row.folder = entry->getFolderFlg();
            row.target = entry->getTargetFlg();
            rows_.push_back(std::move(row));
        }
        list_->addFolderCount(sorted.getFolderCount());
        list_->addFileCount(sorted.getFileCount());
        list_->addTotalSize(sorted.getTotalSize());
        list_->addTargetSize(sorted.getTargetSize());
        std::string sizeText;
        if (getSizeText(&sizeText, list_->getTotalSize()) == kOk) list_->setTotalSizeText(sizeText.c_str());
    }
    if (firstPage) backupFileCount_.store(sorted.getBackupFileCount());
    // The next page starts after what this one held: a short page skips nothing.
    listOffset_ += page.getCount();
    if (listener_ != nullptr) listener_->restorePageAdded(firstPage);
    stateProgress_.store(sorted.getBackupFileData(0)->getFolderFlg() ? 3 : 4);
    return kOk;
}

void RestoreRun::bwEachRestore_RunWorkerCompleted(int64_t index, int code) {
    int64_t position = -1;
    char status = 0;
    char reason = 0;
    bool folder = false;
    {
        std::lock_guard lock(rowsMutex_);
        const BackupFileData* entry = list_->getBackupFileData(index);
        position = entry->getDetailFilePos();
        status = entry->getStatus();
        reason = entry->getErrorReason();
        folder = rows_[static_cast<size_t>(index)].folder;
    }
    {
        // Written through at once, so that a client ended at any moment
        // leaves a file that lists what was restored. A failed update
        // leaves the entry as it was in the file; the whole list is written
        // again when the run ends.
        std::lock_guard lock(updatesMutex_);
        detailUpdates_.push_back({position, status, reason});
    }
    writeDetailUpdates();
    completedEntries_.fetch_add(1);
    if (!folder) completedFiles_.fetch_add(1);
    noteSessionFlags(code);
}

void RestoreRun::writeDetailUpdates() {
    std::vector<DetailUpdate> updates;
    for (;;) {
        std::unique_lock file(detailMutex_, std::try_to_lock);
        // The thread that holds the file writes them once it lets go: an
        // entry never waits for the disk while a page is added to the file.
        if (!file.owns_lock()) return;
        {
            std::lock_guard lock(updatesMutex_);
            updates.swap(detailUpdates_);
        }
        for (const DetailUpdate& update : updates) detail_.update(update.position, update.status, update.reason);
        updates.clear();
        file.unlock();
        std::lock_guard lock(updatesMutex_);
        if (detailUpdates_.empty()) return;
    }
}

// ---- the end ------------------------------------------------------------------------------

void RestoreRun::restoreCompleted(int result) {
    const bool cancelled = cancel_.load();
    if (result == kOk && !cancelled) {
        RestoreErrorKinds kinds;
        kinds.noAuthority = noAuthority_.load();
        kinds.communication = communicationError_.load();
        kinds.outOfMemory = outOfMemory_.load();
        kinds.settingsFraud = settingsFraud_.load();
        kinds.other = errorEtc_.load();
        result = restoreResultOf(kinds);
        if (result != kOk) errorSkip_.store(true);
    }

    RestoreRunOutcome outcome;
    outcome.result = result;
    outcome.cancelled = cancelled;
    outcome.endAt = getCurrentDatetimestr();
    if (result != kOk) {
        outcome.status = '2';
        outcome.reason = restoreReasonOf(result);
    } else if (cancelled) {
        outcome.status = '2';
        outcome.reason = '1';
    } else {
        outcome.status = '1';
    }

    // Written only while the user is still logged in, in the session the
    // run belongs to: after a logout the account's files may be a later
    // login's.
    const bool ended = sessionEnded();
    const bool loggedIn = present(login_.getLoginId()) && !endedSessionItself_;
    if (!ended && loggedIn && records_.restoreHistoryList != nullptr) {
        {
            // The history's guard: the screens that change the list take it too.
            std::lock_guard guard(historyListLock(records_.restoreHistoryList));
            if (HistoryData* entry = records_.restoreHistoryList->findHistoryData('1', clientRestoreId_.c_str())) {
                entry->setEndAt(outcome.endAt.c_str());
                entry->setStatus(outcome.status);
                entry->setErrorStatus(outcome.reason);
                entry->setFileCount(fileCount());
            }
            outcome.saveResult = saveRestoreHistoryList(records_.restoreHistoryList, accountId_.c_str());
        }
        if (outcome.saveResult == kOk) {
            std::lock_guard lock(detailMutex_);
            detail_.close();
            std::lock_guard rows(rowsMutex_);
            outcome.saveResult =
                saveRestoreHistoryDetailList(list_.get(), accountId_.c_str(), clientRestoreId_.c_str());
        }
    }
    {
        std::lock_guard lock(detailMutex_);
        detail_.close();
    }
    outcome.errorSkip = errorSkip_.load();
    outcome.maintenance = underMaintenance_.load();
    outcome.terminalKeyInvalid = terminalKeyInvalid_.load();
    outcome.suspended = terminalKeySuspended_.load();
    if ((outcome.maintenance || outcome.terminalKeyInvalid || outcome.suspended) && records_.forceLogout != nullptr &&
        !ended) {
        records_.forceLogout->store(true);
    }
    stateProgress_.store(5);
    destination_.reset();
    releaseTemporaryToken(temporaryToken_);
    {
        std::lock_guard lock(finishedMutex_);
        outcome_ = outcome;
    }
    if (listener_ != nullptr) listener_->restoreFinished(outcome);
    // After the window has heard of the end (its run then no longer counts):
    // the normal icons unless other runs go, and the session let go on the
    // GUI thread, where it was made.
    postToGui([session = std::move(records_.session)]() mutable {
        if (ApplicationDelegate* application = applicationDelegate()) application->dispNormalIcon();
        session.reset();
    });
    {
        std::lock_guard lock(finishedMutex_);
        busy_.store(false);
    }
    finishedChanged_.notify_all();
}

}  // namespace tenmori
