/*
 * Runs each backup behind a hidden window and keeps those windows listed by client autobackup id,
 * so that a run can be found, shown or cancelled later. A starter may announce an id first;
 * execBackup then binds a window to the shared history entry, lists it, starts its run and drops
 * the announcement. When the run ends, its callback reaches completedBackup, which unlists closed
 * windows, may raise a dialog and cleans old folders. A window closed while its run is busy stays
 * listed until then. The announcements have their own mutex, and dispose sets a flag that turns
 * later callbacks into no-ops.
 */
#include "backup/BackupManagement.h"

#include <mutex>

#include "backup/BackupRun.h"
#include "core/HistoryData.h"
#include "core/HistoryList.h"
#include "core/Log.h"
#include "core/ResultCodes.h"
#include "core/TextHelpers.h"
#include "ui/Frames.h"
#include "ui/ObjectLifetime.h"
#include "ui/QVDWindow.h"

namespace tenmori {
namespace {

constexpr char kFindByClientAutobackupId = '2';

}  // namespace

std::shared_ptr<BackupManagement> BackupManagement::make() { return makeRegistry<BackupManagement>(); }

BackupManagement::BackupManagement() = default;

BackupManagement::~BackupManagement() { dispose(); }

// Maps a caller's entry, which may be a copy, to the object held by the history list, looked up by
// id under the list's lock. The lock is released on return, so the pointer is only as lasting as
// the entry in the list. Null means no entry, no list or no match.
HistoryData* BackupManagement::sharedEntry(const HistoryData* entry) const {
    if (entry == nullptr || m_p_cBackupHistoryList == nullptr) return nullptr;
    std::lock_guard lock(historyListLock(m_p_cBackupHistoryList));
    return m_p_cBackupHistoryList->findHistoryData(kFindByClientAutobackupId, entry->getClientAutobackupId());
}

std::shared_ptr<BackupManagement::Window> BackupManagement::makeWindow(HistoryData* entry, char mode) {
    auto window = makeShared<Window>();
    window->initWithParam(entry, mode);
    adoptRunWindow(*window, *this, &BackupManagement::disposedBackup);
    window->setBackupHistoryList(m_p_cBackupHistoryList);
    window->setBackupManagement(this);
    return window;
}

// A listed window wins over an announcement, which is consulted only when checkExec finds nothing.
// The last line narrows the answer to automatic, manual or cancel; another mode, such as display,
// counts as no run.
char BackupManagement::modeOfLocked(const char* clientAutobackupId) const {
    char mode = windows_.checkExec(clientAutobackupId);
    if (mode == kBackupModeNone && clientAutobackupId != nullptr) {
        for (const auto& [id, announcedMode] : announced_) {
            if (id == clientAutobackupId) mode = announcedMode;
        }
    }
    return mode == kBackupModeAutomatic || mode == kBackupModeManual || mode == kBackupModeCancel ? mode
                                                                                                  : kBackupModeNone;
}

char BackupManagement::announceBackup(const char* clientAutobackupId, char mode) {
    if (clientAutobackupId == nullptr) return kBackupModeNone;
    std::lock_guard lock(announcedMutex_);
    // Looking up and adding happen under one lock, so of two threads announcing the same id one
    // gets kBackupModeNone and may start, while the other gets the mode of the first.
    const char going = modeOfLocked(clientAutobackupId);
    if (going != kBackupModeNone) return going;
    announced_.emplace_back(clientAutobackupId, mode);
    return kBackupModeNone;
}

void BackupManagement::withdrawBackup(const char* clientAutobackupId) {
    if (clientAutobackupId == nullptr) return;
    std::lock_guard lock(announcedMutex_);
    std::erase_if(announced_,
                  [clientAutobackupId](const auto& announced) { return announced.first == clientAutobackupId; });
}

char BackupManagement::checkExecBackup(const char* clientAutobackupId) {
    std::lock_guard lock(announcedMutex_);
    return modeOfLocked(clientAutobackupId);
}

bool BackupManagement::checkDispBackup(const char* clientAutobackupId) const {
    const std::shared_ptr<Window> window = windows_.findDisp(clientAutobackupId);
    return window != nullptr && window->isVisible();
}

int BackupManagement::execBackup(const HistoryData* entry, char execution, CompletedHandler completed,
                                 QVariant userInfo) {
    if (entry == nullptr) return kOk;
    // Once the window is listed (or none will be) the announcement is over.
    struct EndAnnouncement {
        // The destructor ends the announcement on each return below, including those that start
        // nothing. Locals are destroyed in reverse order, so on the normal path the window is
        // already listed when the announcement goes, and checkExecBackup sees no gap between the
        // two. The id is copied so that the cleanup does not depend on the entry. The destructor
        // takes announcedMutex_, so the code below must not hold it on return.
        BackupManagement* registry;
        std::string id;
        ~EndAnnouncement() {
            std::lock_guard lock(registry->announcedMutex_);
            std::erase_if(registry->announced_, [this](const auto& announced) { return announced.first == id; });
        }
    } endAnnouncement{this, orEmpty(entry->getClientAutobackupId())};
    if (m_bIsDisposed) return kOk;
    addHistoryMergedPath(entry);
    // Its own announcement aside: only a listed run of that id stops it.
    if (windows_.findExec(entry->getClientAutobackupId()) != nullptr) return kOk;
    // The run writes the history's own entry.
    HistoryData* shared = sharedEntry(entry);
    // The history must already contain the entry: without it the run would have nowhere to write
    // its state. The caller still gets kOk, and `completed` is dropped without being called.
    if (shared == nullptr) {
        writeErrorLogWithString(TM_LOG_HERE, getErrorMessage(kErrBadArgument), nullptr, "clientAutobackupId",
                                entry->getClientAutobackupId());
        return kOk;
    }
    const std::shared_ptr<Window> window =
        makeWindow(shared, execution == kBackupExecutionManual ? kBackupModeManual : kBackupModeAutomatic);
    // A run never shows a window by itself.
    window->hideSelf();
    const std::shared_ptr<BackupRun> run = window->run();
    // The callback holds the registry weakly, so a run that outlives it neither keeps it alive nor
    // touches a destroyed object.
    const std::weak_ptr<BackupManagement> self = weak_from_this();
    run->setBackupManagementCallbackEvent([self](const std::shared_ptr<BackupRun>& ended) {
        if (const std::shared_ptr<BackupManagement> registry = self.lock()) registry->completedBackup(*ended);
    });
    if (completed) run->setBackupCompletedEvent(std::move(completed), std::move(userInfo));
    window->setLocation(QPointF(0, 0));
    // Listing comes before starting, so the run can be found and cancelled by id from the moment
    // it works.
    windows_.add(window);
    window->exec();
    return kOk;
}

std::shared_ptr<BackupManagement::Window> BackupManagement::dispBackup(const HistoryData* entry,
                                                                       const QPointF& location,
                                                                       int filteringStatusIndex, EventHandler closed,
                                                                       EventHandler visibleChanged,
                                                                       std::shared_ptr<void> eventTarget) {
    if (entry == nullptr || m_bIsDisposed) return nullptr;
    bool alreadyShown = false;
    const std::shared_ptr<Window> window = windows_.detailWindow(
        entry->getClientAutobackupId(), location,
        [this, entry] {
            // A display window prefers the history's own entry; a run that is no longer in the
            // history is shown from a copy of what the caller passed.
            HistoryData* shared = sharedEntry(entry);
            HistoryData copy = *entry;
            return makeWindow(shared != nullptr ? shared : &copy, kBackupModeDisplay);
        },
        std::move(closed), std::move(visibleChanged), std::move(eventTarget), this, &alreadyShown);
    // A window that was already on screen is returned with its filter untouched; the index applies
    // to a window that is about to appear.
    if (alreadyShown) return window;
    window->setFilteringStatusIndex(filteringStatusIndex);
    window->disp();
    return window;
}

void BackupManagement::cancelBackup(const char* clientAutobackupId) {
    if (const std::shared_ptr<Window> window = windows_.findExec(clientAutobackupId)) {
        window->cancel(kBackupModeCancel);
    }
}

// Called through the run's management callback, while the run still counts as busy. It finishes
// what disposedBackup put off for windows closed during the run. Windows are matched by run object
// and not by id, because a display window can carry the same id. The loop walks a snapshot since
// it removes from the list.
void BackupManagement::completedBackup(const BackupRun& run) {
    if (m_bIsDisposed) return;
    // Windows closed while their run worked leave with it.
    for (const std::shared_ptr<Window>& window : windows_.snapshot()) {
        if (window->run().get() == &run && window->isClosed()) windows_.remove(window.get());
    }
    // Failures the run did not show itself are told here, unless the
    // session is being ended anyway.
    const bool forcedLogout = m_p_bForceLogout != nullptr && m_p_bForceLogout->load();
    if (run.getErrorSkipFlg() && !forcedLogout) {
        dialogs_.asyncDisplayDialog(kErrBackupSkippedEntries, run.getClientAutobackupId());
    }
    deleteLocalFolders();
}

void BackupManagement::disposedBackup(Window* window) {
    if (window == nullptr) return;
    window->releaseDisposedEvent();
    // A window whose run still works stays listed until the run has ended:
    // the run is going until then.
    if (window->run() != nullptr && window->run()->isBusy()) return;
    windows_.close(window);
}

void BackupManagement::dispose() {
    if (m_bIsDisposed) return;
    // Set first, so that callbacks arriving while the windows close return at once. The history
    // pointer is dropped last, after the windows that were given it have been closed.
    m_bIsDisposed = true;
    windows_.closeAll();
    dialogs_.dispose();
    forgetRunRecords(*this);
    m_p_cBackupHistoryList = nullptr;
}

}  // namespace tenmori
