/*
 * Shows the backup history as rows with a detail button and, where a rerun is offered, a rerun
 * button. Detail copies the entry and has the registry open the run's own window while this one
 * hides. A rerun goes through several steps: a worker resolves the destination path, a
 * confirmation dialog opens, and its closed handler calls rerun, which checks that nothing is in
 * progress before backup records, announces and starts the new run. The folder's run id in the
 * settings ties these steps together: backup sets it, and completedBackup or a later rerun clears
 * it. The history list is read and changed under historyListLock, and a shared cancel flag keeps
 * late workers from opening dialogs once the window closes.
 */
#include "backup/QVDBackupStateWindowController.h"

#include <QEvent>
#include <QLabel>
#include <QPointer>
#include <mutex>

#include "api/ApiStorage.h"
#include "backup/BackupManagement.h"
#include "backup/BackupRunTables.h"
#include "backup/BackupSetupSteps.h"
#include "backup/QVDBackupState2WindowController.h"
#include "backup/QVDConfirmExecutionWindowController.h"
#include "backup/RunHistoryRules.h"
#include "core/BackupFolderData.h"
#include "core/Common.h"
#include "core/ErrorInfo.h"
#include "core/FileData.h"
#include "core/HistoryData.h"
#include "core/HistoryList.h"
#include "core/Log.h"
#include "core/LoginData.h"
#include "core/Messages.h"
#include "core/ResultCodes.h"
#include "core/TextHelpers.h"
#include "storage/ActiveTime.h"
#include "storage/BackupSettings.h"
#include "storage/HistoryFiles.h"
#include "ui/ApplicationDelegate.h"
#include "ui/ErrorRule.h"
#include "ui/QVDButton.h"
#include "ui/QVDWindow.h"
#include "ui/RunManagement.h"
#include "ui/SessionEnd.h"

namespace tenmori {

namespace {

// Selects a lookup by run id in findHistoryData, and serves as the key type of a forced run.
constexpr char kHistoryByClientAutobackupId = '2';
constexpr char kHistoryRunning = '0';
constexpr char kHistoryNotRun = '3';
constexpr char kHistoryWaiting = '4';
constexpr char kHistoryAddFirst = '1';
// The number 1, unlike the constants above, which are digit characters.
constexpr char kHistoryFolderEntry = 1;

// The row's two button cells at its right edge: the detail cell, then the
// rerun cell.
constexpr int kStateRerunCellWidth = 76;
constexpr int kStateDetailCellWidth = 61;
constexpr int kStateRowButtonWidth = 52;
constexpr int kStateRowButtonHeight = 28;

}  // namespace

// The cancel flag is held by a shared pointer because workers keep their own reference to it, so
// they can still read it after this window is gone.
QVDBackupStateWindowController::QVDBackupStateWindowController(QObject* parent)
    : RunHistoryWindowController(kFormBackupState, kRowPitch, parent),
      m_bOpenConfirmExecutionScreenCancellationPending(std::make_shared<std::atomic<bool>>(false)) {}

QVDBackupStateWindowController::~QVDBackupStateWindowController() = default;

// Null when there is no registry or when it is not a BackupManagement, so callers must test the
// result before using it.
BackupManagement* QVDBackupStateWindowController::registry() const {
    return dynamic_cast<BackupManagement*>(m_p_cBackupManagement);
}

// Without a registry each run counts as not running.
char QVDBackupStateWindowController::runMode(const char* runId) const {
    return m_p_cBackupManagement != nullptr ? m_p_cBackupManagement->checkExecBackup(runId) : kBackupModeNone;
}

const char* QVDBackupStateWindowController::runIdOf(const HistoryData& entry) const {
    return entry.getClientAutobackupId();
}

int QVDBackupStateWindowController::saveHistory(const HistoryList& history, const char* accountId) const {
    return saveBackupHistoryList(&history, accountId);
}

void QVDBackupStateWindowController::buildWindow(QVDWindow* window) {
    // fillRow places its cells at these same offsets and widths, so the two must change together.
    // Neighbouring columns overlap by a pixel or two: the first ends at 90 and the second starts
    // at 88, the second ends at 179 and the third starts at 178.
    buildHistoryWindow(window, {{0, 90, "開始日時"},
                                {88, 91, "終了日時"},
                                {178, 250, "バックアップ元"},
                                {427, 80, "ファイル数"},
                                {506, 80, "サイズ"},
                                {585, 215, "状況"}});
    // eventFilter sees the window's close and activation events only because of this.
    window->installEventFilter(this);
}

void QVDBackupStateWindowController::windowDidLoad() {
    RunHistoryWindowController::windowDidLoad();
    m_p_cConfirmExecutionWindowControllerList.clear();
}

bool QVDBackupStateWindowController::eventFilter(QObject* watched, QEvent* event) {
    if (isWindowLoaded() && watched == window()) {
        // Only the user's close box asks: closeSelf closes in every state.
        if (event->type() == QEvent::Close && event->spontaneous() && !windowShouldClose()) {
            // Ignoring the event keeps the window open, and returning true ends its handling here.
            // The open confirmation is brought forward so that the user sees what is waiting for
            // an answer.
            event->ignore();
            activateModalWindow();
            return true;
        }
        // Not consumed: the event still goes on to the base class below.
        if (event->type() == QEvent::WindowActivate) activateScreen();
    }
    return RunHistoryWindowController::eventFilter(watched, event);
}

// ---- opening and closing -----------------------------------------------------------------------------

RunHistoryWindowController::ForcedRun QVDBackupStateWindowController::forcedRun() const {
    return {forceDisplayClientAutobackupId(), kHistoryByClientAutobackupId};
}

void QVDBackupStateWindowController::windowWillClose() {
    // Set before anything is torn down. A worker that has not begun its request then returns at
    // once, and one that has finished opens no dialog.
    m_bOpenConfirmExecutionScreenCancellationPending->store(true);
    putAwayDetail<QVDBackupState2WindowController>();
    // Open confirmations close without starting anything.
    const auto dialogs = std::exchange(m_p_cConfirmExecutionWindowControllerList, {});
    // The member list was emptied by the exchange, so nothing done while closing can disturb this
    // loop. Each closed event is released before closeSelf, which keeps the close from reaching
    // closedConfirmExecutionScreen and its rerun.
    for (const auto& [id, dialog] : dialogs) {
        dialog->releaseClosedEvent();
        if (!dialog->isClosed()) dialog->closeSelf(false);
    }
    RunHistoryWindowController::windowWillClose();
}

// ---- the rows ----------------------------------------------------------------------------------------

void QVDBackupStateWindowController::beforeRows(const HistoryList& history) {
    // The rows are about to be built again, so the buttons kept for the old ones are dropped.
    rerunButtons_.clear();
    BackupSettings* settings = m_p_cBackupSettings;
    // Worked out once for the whole history, because fillRow looks up its own entry by index. The
    // callback separates two cases: null means the folder is no longer configured, while an empty
    // string means it is configured without an add date.
    rerunOffered_ = rerunCandidates(history, [settings](const char* folder) -> const char* {
        const BackupFolderData* configured = settings != nullptr ? settings->searchBackupFolderData(folder) : nullptr;
        return configured != nullptr ? orEmpty(configured->getAddDate()) : nullptr;
    });
}

// Builds one row from left to right and stops at the first date that cannot be shown, returning
// that code. `index` is the entry's position in the history, not on the page; the button handlers
// and rerunOffered_ both rely on it.
int QVDBackupStateWindowController::fillRow(QWidget* panel, const HistoryData& entry, int64_t index) {
    int rc = kOk;
    addDatetimeCell(panel, 0, 90, entry.getStartAt(), &rc);
    if (rc != kOk) return rc;
    QLabel* endAt = addDatetimeCell(panel, 88, 91, entry.getEndAt(), &rc);
    if (rc != kOk) return rc;
    keepEndAt(endAt);
    addToolTip(addCell(panel, 178, 250, QString::fromUtf8(orEmpty(entry.getFromFolder())), Qt::AlignLeft));
    // A run that did not run or waits has no count and no size.
    const char status = entry.getStatus();
    // Also decides whether the row gets a detail button further down.
    const bool counted = status != kHistoryNotRun && status != kHistoryWaiting;
    addCell(panel, 427, 80, counted ? QStringLiteral("%1ファイル").arg(entry.getFileCount()) : QString(),
            Qt::AlignHCenter);
    addCell(panel, 506, 80, counted ? QString::fromUtf8(orEmpty(entry.getFileSizeText())) : QString(),
            Qt::AlignHCenter);
    // The state cell takes whatever is left of the row from 585 on, and both buttons are placed
    // from the right edge over it.
    const int width = panel->width();
    QLabel* stateCell = addCell(panel, 585, width - 585, QString(), Qt::AlignLeft);
    // A waiting run shows no reason, whatever its entry holds.
    const char reason = status == kHistoryWaiting ? 0 : entry.getErrorStatus();
    addStatus(stateCell, 110, historyStatusViewState(status, true), reason);

    const int buttonY = (kRowPitch + 1 - kStateRowButtonHeight) / 2;
    const int rerunX = width - kStateRerunCellWidth;
    if (counted) {
        // Centres the button in its cell. In a row 800 wide the rerun cell starts at 724 and the
        // detail cell at 663; (61 - 52) / 2 gives 4, so the detail button starts at 667.
        const int detailX = rerunX - kStateDetailCellWidth + (kStateDetailCellWidth - kStateRowButtonWidth) / 2;
        // The handler captures the index and not the entry, which is looked up again under the
        // guard when the button is clicked.
        keepDetail(addRowButton(panel, QRect(detailX, buttonY, kStateRowButtonWidth, kStateRowButtonHeight),
                                QStringLiteral("詳細"), "imgButtonDetail", "imgButtonDetailOver",
                                [this, index] { btnDetail_Click(index); }));
    }
    // The bounds are tested before the vector is read, so an index beyond the computed candidates
    // simply gets no rerun button.
    const bool candidate =
        index >= 0 && index < static_cast<int64_t>(rerunOffered_.size()) && rerunOffered_[static_cast<size_t>(index)];
    // Being a candidate is not enough: the run must also have ended incomplete or not have run at
    // all.
    if (candidate && (status == kRunNotCompleted || status == kHistoryNotRun)) {
        rerunButtons_.push_back(addRowButton(
            panel, QRect(rerunX + 5, buttonY, kStateRowButtonWidth, kStateRowButtonHeight), QStringLiteral("再実行"),
            "btnRerun", "btnRerunOver", [this, index] { btnRerun_Click(index); }));
    }
    return kOk;
}

// Going from 12 entries to 13 on page 1 gives true. Going from 0 to 1, or any change while page 2
// is shown, gives false.
bool QVDBackupStateWindowController::topAfterTick(int64_t countBefore) const {
    // On the first page a new run stays in view.
    return m_iPage == 1 && countBefore != 0 && countBefore != entryCount_;
}

// ---- the detail window --------------------------------------------------------------------------------

void QVDBackupStateWindowController::btnDetail_Click(int64_t index) {
    if (confirmExecutionWindowExists() || m_p_cBackupHistoryList == nullptr) return;
    HistoryData record;
    {
        std::lock_guard guard(historyListLock(m_p_cBackupHistoryList));
        const HistoryData* entry = m_p_cBackupHistoryList->getHistoryData(index);
        if (entry == nullptr) return;
        // Copied under the guard so that the detail window can be opened after the guard is
        // released, without relying on an entry that another thread may change.
        record.copy(entry);
    }
    openBackupState2Form(&record, kFilterAll);
    hideSelf();
}

void QVDBackupStateWindowController::openBackupState2Form(const HistoryData* record, int filteringStatusIndex) {
    BackupManagement* runs = registry();
    if (runs == nullptr || record == nullptr) return;
    // A window that is not loaded has no position yet, so the detail gets the default point.
    const QPointF location = isWindowLoaded() ? getLocation() : QPointF();
    // openDetail supplies the two handlers and the token, and the registry passes them on to the
    // window it shows.
    openDetail<QVDBackupState2WindowController>(
        [&](EventHandler closed, EventHandler visibleChanged, std::shared_ptr<void> token) {
            return runs->dispBackup(record, location, filteringStatusIndex, std::move(closed),
                                    std::move(visibleChanged), std::move(token));
        });
}

void QVDBackupStateWindowController::closedBackupState2Form(QVDBackupState2WindowController* sender) {
    detailClosed(sender);
}

void QVDBackupStateWindowController::visibleChangedBackupState2Form(QVDBackupState2WindowController* sender) {
    detailVisibleChanged(sender);
}

// ---- the rerun ----------------------------------------------------------------------------------------

void QVDBackupStateWindowController::btnRerun_Click(int64_t index) {
    if (confirmExecutionWindowExists() || m_p_cBackupHistoryList == nullptr) return;
    std::string id;
    {
        std::lock_guard guard(historyListLock(m_p_cBackupHistoryList));
        const HistoryData* entry = m_p_cBackupHistoryList->getHistoryData(index);
        if (entry == nullptr) return;
        // Only the id leaves the guarded block; rerun finds the entry again by it, so a list that
        // has shifted in the meantime does no harm.
        id = orEmpty(entry->getClientAutobackupId());
    }
    asyncOpenConfirmExecutionScreen(id);
}

// Fetches the destination's path on a worker, then opens the confirmation. The dialog list is
// tested before the insert, so an id that already has a dialog is not added to
// openingConfirmations_, where no completion would take it out again.
void QVDBackupStateWindowController::asyncOpenConfirmExecutionScreen(const std::string& clientAutobackupId) {
    // One dialog per run, also while its destination is being fetched.
    if (m_p_cConfirmExecutionWindowControllerList.count(clientAutobackupId) != 0 ||
        !openingConfirmations_.insert(clientAutobackupId).second) {
        return;
    }
    // Settings and login are read here, before the worker starts, and the worker uses these
    // copies. The raw pointers taken below are not copies and must stay valid while it runs.
    const std::string toFolderId = m_p_cBackupSettings != nullptr ? m_p_cBackupSettings->getToFolderId() : "";
    const bool serverCheck = m_p_cBackupSettings != nullptr && m_p_cBackupSettings->getServerFileExistsCheckFlg();
    const std::shared_ptr<const LoginData> login = loginCopy();
    const SessionIds ids = login != nullptr ? sessionIdsOf(*login) : SessionIds();
    ConnectSettings* connect = m_p_cConnectSettings;
    ClientData* client = m_p_cClientData;
    LoginData* sharedLogin = m_p_cLoginData;
    std::shared_ptr<std::atomic<bool>> cancel = m_bOpenConfirmExecutionScreenCancellationPending;
    // Shared by both lambdas: the worker writes the code and the path, and the completion reads
    // them afterwards.
    auto result = std::make_shared<std::pair<int, QString>>(kOk, QString());
    startWorker(
        [=] {
            // bwOpenConfirmExecutionScreen_DoWork
            if (cancel->load()) return;
            // Without a configured destination there is nothing to ask the server, so the error is
            // logged and set without a request.
            if (toFolderId.empty()) {
                writeErrorLogWithInteger(TM_LOG_HERE, getErrorMessage(kErrBackupDestinationMissing),
                                         ids.loginId.c_str(), "errno", kErrBackupDestinationMissing);
                result->first = kErrBackupDestinationMissing;
                return;
            }
            FileData destination;
            int rc = api::getFileDetail(&destination, connect, client, login.get(), ids.sessionId.c_str(),
                                        toFolderId.c_str());
            // A path the server does not find is, for this screen, a missing backup destination,
            // so the user gets that message.
            if (rc == kErrPathMissing) rc = kErrBackupDestinationMissing;
            // The stored code is what endSessionAfter returns, which may end the session, while
            // the path below depends on the request's own code.
            result->first = endSessionAfter(rc, connect, client, sharedLogin, ids);
            if (rc == kOk) result->second = QString::fromUtf8(orEmpty(destination.getFilePath()));
        },
        [this, clientAutobackupId, serverCheck, result] {
            // bwOpenConfirmExecutionScreen_RunWorkerCompleted
            openingConfirmations_.erase(clientAutobackupId);
            // The id has already left openingConfirmations_ at this point, so none of these early
            // returns blocks a later attempt for the same run.
            if (isClosed() || m_bOpenConfirmExecutionScreenCancellationPending->load()) return;
            if (result->first != kOk) {
                applyErrorRule(this, result->first);
                return;
            }
            openConfirmExecutionScreen(clientAutobackupId, serverCheck, result->second);
        });
}

void QVDBackupStateWindowController::openConfirmExecutionScreen(const std::string& clientAutobackupId,
                                                                bool serverFileExistsCheckFlg,
                                                                const QString& toFolderPath) {
    // Tested again because time has passed since the click.
    if (m_p_cConfirmExecutionWindowControllerList.count(clientAutobackupId) != 0) return;
    auto dialog = makeShared<QVDConfirmExecutionWindowController>();
    QVDConfirmExecutionWindowController* raw = dialog.get();
    QPointer<QVDBackupStateWindowController> self(this);
    // The handler holds the dialog by raw pointer, since a shared one would make the dialog keep
    // itself alive. The QPointer turns the handler into a no-op once this window is destroyed.
    dialog->setClosedEvent(rerunToken_, [self, raw](const QVariant&) {
        if (self != nullptr) self->closedConfirmExecutionScreen(raw);
    });
    setSettingsToWindowController(dialog.get());
    dialog->setClientAutobackupId(clientAutobackupId);
    dialog->setServerFileExistsCheck(serverFileExistsCheckFlg);
    dialog->setToFolderPath(toFolderPath);
    // This entry keeps the dialog alive after the method returns, so it is stored before the
    // dialog is shown.
    m_p_cConfirmExecutionWindowControllerList[clientAutobackupId] = dialog;
    dialog->showSelf();
}

void QVDBackupStateWindowController::activateModalWindow() {
    if (m_p_cConfirmExecutionWindowControllerList.empty()) return;
    // The last dialog in key order, which need not be the one opened last.
    const auto& dialog = m_p_cConfirmExecutionWindowControllerList.rbegin()->second;
    if (!dialog->isClosed()) dialog->activateSelf();
}

void QVDBackupStateWindowController::closedConfirmExecutionScreen(QVDConfirmExecutionWindowController* dialog) {
    if (isClosed() || dialog == nullptr) return;
    dialog->releaseClosedEvent();
    setLocation(dialog->getLocation());
    // The id and the answer are read before the dialog leaves the list.
    const std::string id = dialog->clientAutobackupId();
    const bool confirmed = dialog->execFlg();
    // The dialog's controller stays alive until this handler has returned.
    const auto kept = m_p_cConfirmExecutionWindowControllerList.find(id);
    std::shared_ptr<QVDConfirmExecutionWindowController> closing;
    // The object is compared as well as the id, so another dialog stored under the same id would
    // stay in the list.
    if (kept != m_p_cConfirmExecutionWindowControllerList.end() && kept->second.get() == dialog) {
        closing = kept->second;
        m_p_cConfirmExecutionWindowControllerList.erase(kept);
    }
    // Any confirmation still open comes forward before the rerun starts.
    activateModalWindow();
    if (!confirmed) return;
    const int rc = rerun(id);
    if (rc != kOk) applyErrorRule(this, rc);
}

// Logs the code and hands it back, so a check can refuse and return in one statement. The message
// to the user comes from the caller's applyErrorRule.
int QVDBackupStateWindowController::refused(int code) const {
    const char* loginId = m_p_cLoginData != nullptr ? m_p_cLoginData->getLoginId() : nullptr;
    writeErrorLogWithInteger(TM_LOG_HERE, getErrorMessage(code), loginId, "errno", code);
    return code;
}

bool QVDBackupStateWindowController::backupRunning() const {
    // When the application exists its answer is final and covers more than this list.
    if (ApplicationDelegate* application = applicationDelegate()) return application->isBackuping();
    // Without the application (tests): the runs of this history.
    if (m_p_cBackupHistoryList == nullptr || m_p_cBackupManagement == nullptr) return false;
    // The ids are collected first so that the registry is asked after the history guard is
    // released.
    std::vector<std::string> ids;
    {
        std::lock_guard guard(historyListLock(m_p_cBackupHistoryList));
        for (int64_t i = 0; i < m_p_cBackupHistoryList->getCount(); ++i) {
            ids.emplace_back(orEmpty(m_p_cBackupHistoryList->getHistoryData(i)->getClientAutobackupId()));
        }
    }
    for (const std::string& id : ids) {
        // Any mode counts as running, including a run that is being cancelled.
        if (!id.empty() && m_p_cBackupManagement->checkExecBackup(id.c_str()) != kBackupModeNone) return true;
    }
    return false;
}

// Starts a new run for the folder of the given history entry, or returns the code of the refusal.
// For example, a folder still holding id A, which the registry does not know and whose entry is
// not waiting, has A cleared; if no other backup runs, backup then gives it a new id.
int QVDBackupStateWindowController::rerun(const std::string& clientAutobackupId) {
    if (m_p_cBackupHistoryList == nullptr || m_p_cBackupSettings == nullptr || m_p_cBackupManagement == nullptr) {
        return refused(kErrSystem);
    }
    std::string folderPath;
    {
        std::lock_guard guard(historyListLock(m_p_cBackupHistoryList));
        const HistoryData* entry =
            m_p_cBackupHistoryList->findHistoryData(kHistoryByClientAutobackupId, clientAutobackupId.c_str());
        if (entry == nullptr) return refused(kErrSystem);
        folderPath = orEmpty(entry->getFromFolder());
    }
    BackupFolderData* folder = m_p_cBackupSettings->searchBackupFolderData(folderPath.c_str());
    // The folder may have been removed from the settings since the entry was written.
    if (folder == nullptr) return refused(kErrSystem);

    // The folder's present run id, which can differ from the id of the entry being rerun.
    const std::string current = orEmpty(folder->getClientAutobackupId());
    if (current.empty()) {
        if (backupRunning()) return refused(kErrAutobackupRunning);
        // The new entry is added at the front of the history, so the first page is the one that
        // shows it.
        m_iPage = 1;
        return backup(folder);
    }
    // A run being cancelled is refused with its own message, as it has not ended yet.
    switch (m_p_cBackupManagement->checkExecBackup(current.c_str())) {
        case kBackupModeAutomatic:
        case kBackupModeManual:
            return refused(kErrAutobackupRunning);
        case kBackupModeCancel:
            return refused(kInfoAutobackupCancelling);
        default:
            break;
    }
    {
        // The folder's next scheduled run waits for its turn.
        std::lock_guard guard(historyListLock(m_p_cBackupHistoryList));
        const HistoryData* pending =
            m_p_cBackupHistoryList->findHistoryData(kHistoryByClientAutobackupId, current.c_str());
        // The registry reported no running mode for this id, so the waiting state can only be seen
        // in the history.
        if (pending != nullptr && pending->getStatus() == kHistoryWaiting) return refused(kErrAutobackupRunning);
    }
    // A run id left from a run that is over.
    const int rc = changeBackupSettings(m_p_cBackupSettings, [folder](BackupSettings&) {
        folder->setClientAutobackupId("");
        return kOk;
    });
    if (rc != kOk) return rc;
    // Asked again after the clearing because the checks so far covered this folder alone; a run of
    // another folder also refuses the rerun.
    if (backupRunning()) return refused(kErrAutobackupRunning);
    return backup(folder);
}

// Records and starts a manual run of `folder`. The order matters: the id goes into the settings,
// the entry into the saved history, the run is announced, and only then started. A failure before
// the announcement returns without starting anything.
int QVDBackupStateWindowController::backup(BackupFolderData* folder) {
    if (folder == nullptr || m_p_cBackupHistoryList == nullptr || m_p_cBackupSettings == nullptr ||
        m_p_cBackupManagement == nullptr) {
        return kErrBadArgument;
    }
    const std::string start = getCurrentDatetimestr();
    std::string id;
    int rc = folder->makeClientAutobackupId(&id);
    if (rc != kOk) return rc;
    // Saved with the folder so that a later rerun recognises it as busy and completedBackup can
    // find it by this id.
    rc = changeBackupSettings(m_p_cBackupSettings, [folder, &id](BackupSettings&) {
        folder->setClientAutobackupId(id.c_str());
        return kOk;
    });
    if (rc != kOk) return rc;

    HistoryData entry;
    entry.setStartAt(start.c_str());
    entry.setFromFolder(folder->getFolderPath());
    // The file id field carries the folder's add date, the same value beforeRows gives
    // rerunCandidates for a configured folder.
    entry.setFromFileId(folder->getAddDate());
    entry.setFolderFlg(kHistoryFolderEntry);
    entry.setToFolderId(m_p_cBackupSettings->getToFolderId().c_str());
    entry.setFileCount(0);
    entry.setFileSize(0);
    entry.setStatus(kHistoryRunning);
    entry.setExecutionType(kBackupExecutionManual);
    entry.setClientAutobackupId(id.c_str());
    // Without login data the history is saved under an empty account id.
    const std::string accountId = m_p_cLoginData != nullptr ? orEmpty(m_p_cLoginData->getAccountId()) : "";
    {
        // The entry and its run appear together for whoever takes the
        // history's guard (the list's load worker takes a running entry
        // whose run the registry does not know for a stale one).
        std::lock_guard guard(historyListLock(m_p_cBackupHistoryList));
        rc = m_p_cBackupHistoryList->addHistoryData(&entry, kHistoryAddFirst);
        if (rc != kOk) return rc;
        rc = saveBackupHistoryList(m_p_cBackupHistoryList, accountId.c_str());
        if (rc != kOk) return rc;
        if (m_p_cActiveTime != nullptr) {
            rc = m_p_cActiveTime->updateDatetime();
            if (rc != kOk) return rc;
        }
        // Last under the guard, once the entry has been added and saved, so the registry does not
        // learn of a run that failed to be recorded.
        m_p_cBackupManagement->announceBackup(id.c_str(), kBackupModeManual);
    }
    QPointer<QVDBackupStateWindowController> self(this);
    // Called after the guard is released. The completion captures the id by value and does nothing
    // if this window has been destroyed by then.
    m_p_cBackupManagement->execBackup(
        &entry, kBackupExecutionManual,
        [self, id](const QVariant&) {
            if (self != nullptr) self->completedBackup(id);
        },
        QStringLiteral("sender"));
    // The run has already been handed over here, so an error code from this line concerns the
    // redraw and not the start.
    return dispScreen();
}

// Frees the folder once its run has ended. The folder is searched by the run's id, so if it has
// since taken id B, the completion of A finds nothing and leaves B alone. A closed window returns
// early and leaves the id in place; a later rerun clears it.
void QVDBackupStateWindowController::completedBackup(const std::string& clientAutobackupId) {
    if (isClosed() || m_p_cBackupSettings == nullptr || clientAutobackupId.empty()) return;
    BackupFolderData* folder =
        m_p_cBackupSettings->searchBackupFolderDataByClientAutobackupId(clientAutobackupId.c_str());
    if (folder == nullptr) return;
    const int rc = changeBackupSettings(m_p_cBackupSettings, [folder](BackupSettings&) {
        folder->setClientAutobackupId("");
        return kOk;
    });
    if (rc != kOk) applyErrorRule(this, rc);
}

}  // namespace tenmori
