/*
 * Gives the backup settings window and its setup steps their common ground: checks for running
 * backups, saves under the record's lock, a background read of the destination, and the handling
 * of child windows. Run checks look up stored client autobackup ids in the registry, where '0'
 * means no run. The destination read goes start, worker, completion, finish; until finish is
 * called the loader stays busy and ignores further starts. A child step is opened with an event
 * guarded by a weak reference, and on closing it gives its location back to the owner.
 */
#include "backup/BackupSetupSteps.h"

#include <mutex>

#include "api/ApiStorage.h"
#include "backup/RunHistoryRules.h"
#include "core/BackupFolderData.h"
#include "core/FileData.h"
#include "core/HistoryData.h"
#include "core/HistoryList.h"
#include "core/LoginData.h"
#include "core/ResultCodes.h"
#include "core/TextHelpers.h"
#include "platform/ui/Clock.h"
#include "storage/ActiveTime.h"
#include "storage/BackupSettings.h"
#include "ui/QVDExWindowController.h"
#include "ui/RunManagement.h"
#include "ui/SessionEnd.h"

namespace tenmori {

bool backupSetupDone(const BackupSettings* settings) { return settings != nullptr && settings->isInitialized(); }

bool configuredBackupRuns(const BackupSettings* settings, QVDBackupManagement* backups) {
    if (settings == nullptr || backups == nullptr) return false;
    // Entries without an id are passed over, as they have no run to ask about; the first id the
    // registry knows settles the answer.
    for (int32_t i = 0; i < settings->getBackupFolderDataCount(); ++i) {
        const BackupFolderData* folder = settings->getBackupFolderData(i);
        const char* id = folder == nullptr ? nullptr : folder->getClientAutobackupId();
        if (present(id) && backups->checkExecBackup(id) != '0') return true;
    }
    return false;
}

bool anyBackupRuns(const HistoryList* history, QVDBackupManagement* backups) {
    if (history == nullptr || backups == nullptr) return false;
    for (int64_t i = 0; i < history->getCount(); ++i) {
        const char* id = history->getHistoryData(i)->getClientAutobackupId();
        if (present(id) && backups->checkExecBackup(id) != '0') return true;
    }
    return false;
}

int changeBackupSettings(BackupSettings* settings, const std::function<int(BackupSettings&)>& change) {
    if (settings == nullptr) return kErrBadArgument;
    std::lock_guard guard(settingsSaveLock(settings));
    // An empty `change` counts as success, so the call then just saves the record as it is.
    const int rc = change ? change(*settings) : kOk;
    return rc != kOk ? rc : settings->save();
}

// For example, 5 March 2024 at 07:08:09 gives "20240305070809"; with fixed widths, comparing such
// texts also orders them by time.
std::string currentDigits() { return Clock::current().now().toString(QStringLiteral("yyyyMMddHHmmss")).toStdString(); }

int saveActiveTimeNow(ActiveTime* activeTime) {
    if (activeTime == nullptr) return kErrBadArgument;
    // The clock is read once, so the six fields belong to the same moment even when a minute or a
    // day turns over between the setters.
    const QDateTime now = Clock::current().now();
    activeTime->setYear(now.date().year());
    activeTime->setMonth(now.date().month());
    activeTime->setDay(now.date().day());
    activeTime->setHour(now.time().hour());
    activeTime->setMinute(now.time().minute());
    activeTime->setSecond(now.time().second());
    return activeTime->save();
}

int fetchDestination(QVDWindowController* window, const SessionIds& ids, const std::string& folderId,
                     std::unique_ptr<FileData>* detail) {
    // Cleared first, so the caller is left with no record on a failure or an empty id, not with an
    // earlier one.
    detail->reset();
    if (folderId.empty()) return kOk;
    auto fetched = std::make_unique<FileData>();
    // The copy is held until the request returns, so the login record it uses stays alive and
    // unchanged by this window's other work.
    const std::shared_ptr<const LoginData> login = window->loginCopy();
    const int rc = api::getFileDetail(fetched.get(), window->connectSettings(), window->clientData(), login.get(),
                                      ids.sessionId.c_str(), folderId.c_str());
    if (rc != kOk)
        return endSessionAfter(rc, window->connectSettings(), window->clientData(), window->loginData(), ids);
    *detail = std::move(fetched);
    return kOk;
}

bool isAnotherDestination(const PreviousDestination& previous, const std::string& newId, const std::string& newName) {
    // With previous id "A" and name "docs", a new "A" named "docs" is the same folder and "A"
    // named "pics" another; if `gone` is set, even "A" named "docs" is another.
    if (previous.id.empty() || previous.gone || newId != previous.id) return true;
    return !previous.name.empty() && previous.name != newName;
}

DestinationDetailLoad::DestinationDetailLoad() = default;
DestinationDetailLoad::~DestinationDetailLoad() = default;

void DestinationDetailLoad::start(QVDWindowController* window, const BackupSettings* settings,
                                  std::function<void()> completion) {
    // The exchange tests and claims in one step. A call made while a read runs returns here, and
    // its completion is dropped.
    if (busy_.exchange(true)) return;
    cancellationPending_ = false;
    code_ = kOk;
    // Ids and texts are copied out before the worker starts, so it does not read the settings or
    // login records while the window may change them.
    const std::shared_ptr<const LoginData> login = window->loginCopy();
    const SessionIds ids = login != nullptr ? sessionIdsOf(*login) : SessionIds{};
    const std::string folderId = settings != nullptr ? settings->getToFolderId() : "";
    const std::string accountId = settings != nullptr ? orEmpty(settings->getAccountId()) : "";
    window->startWorker(
        [this, window, ids, folderId, accountId] {
            // Stopped before it began: no request is made, and the code stays 0.
            if (cancellationPending_) return;
            std::unique_ptr<FileData> detail;
            const int rc = fetchDestination(window, ids, folderId, &detail);
            // The service no longer has the destination: what went there is
            // nothing a run to a folder given its id later may take over.
            if (rc == kErrPathMissing)
                forgetBackupDestination(window->backupHistoryList(), accountId.c_str(), folderId);
            // A cancelled read leaves the record of the read before it; a failed one that was not
            // cancelled stores null, which clears it.
            if (!cancellationPending_) detail_ = std::move(detail);
            code_ = rc;
        },
        std::move(completion));
}

void DestinationDetailLoad::cancel() {
    // Without a running read there is nothing to stop, and the flag stays clear.
    if (busy_) cancellationPending_ = true;
}

DestinationDetailLoad::Outcome DestinationDetailLoad::finish() {
    Outcome outcome;
    // The result is copied before the reset; clearing `busy_` lets the next start through, so each
    // completion has to come here.
    outcome.code = code_;
    outcome.cancelled = cancellationPending_;
    busy_ = false;
    cancellationPending_ = false;
    code_ = kOk;
    return outcome;
}

void openChildStep(QVDExWindowController* owner, const std::shared_ptr<QVDExWindowController>& child,
                   std::function<void()> closed) {
    const std::weak_ptr<QVDWindowController> self = owner->weak_from_this();
    // Stands for the owner without keeping it alive: the child lives inside
    // the owner's life.
    child->setClosedEvent(std::shared_ptr<void>(std::shared_ptr<void>(), owner),
                          [self, closed = std::move(closed)](const QVariant&) {
                              // The lock keeps the owner alive while `closed` runs, which makes a
                              // bare `this` captured in `closed` usable there.
                              const std::shared_ptr<QVDWindowController> alive = self.lock();
                              if (alive != nullptr && !alive->isClosed() && closed) closed();
                          });
    owner->setSettingsToWindowController(child.get());
    child->setLocation(owner->getLocation());
    owner->setVisibleWindowController(child.get());
    child->showSelf();
}

void takeChildPlace(QVDWindowController* owner, QVDWindowController* child) {
    // Released first, so the child's closed event cannot reach the owner again once its place is
    // taken.
    child->releaseClosedEvent();
    owner->moveToLocation(child->getLocation());
}

void returnFromChildStep(QVDWindowController* owner, QVDWindowController* child) {
    if (!child->getParentClose()) {
        owner->showSelf();
    } else if (child->getOpenFormId() != 0) {
        // An id of 0 means the child named no form to open next, so the owner then closes without
        // one.
        owner->closeSelf(true, child->getOpenFormId());
    } else {
        owner->closeSelf(true);
    }
}

}  // namespace tenmori
