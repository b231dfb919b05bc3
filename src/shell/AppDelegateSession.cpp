// The session as the application sees it: the session check, the login's
// records, the start and end of a session, the forced logout, the session's
// timers and the cancelling of runs at logout.
#include <QCoreApplication>
#include <QGuiApplication>
#include <QPointer>
#include <QThread>
#include <atomic>
#include <thread>

#include "core/ClientData.h"
#include "core/FileData.h"
#include "core/FileList.h"
#include "core/HistoryData.h"
#include "core/HistoryList.h"
#include "core/Log.h"
#include "core/LoginData.h"
#include "core/NoticeList.h"
#include "core/RecordText.h"
#include "core/ResultCodes.h"
#include "platform/ui/Clock.h"
#include "shell/QVDAppDelegate.h"
#include "storage/BackupSettings.h"
#include "storage/ConnectSettings.h"
#include "storage/LoginSettings.h"
#include "ui/BrowserScreen.h"
#include "ui/ErrorRule.h"
#include "ui/QVDExWindowController.h"

namespace tenmori {

namespace {

// How often a cancelled run is asked whether it has ended, and how long
// the wait between two questions is.
constexpr int kCancelChecks = 20;
std::atomic<long long> cancelWaitMs{1000};

void waitBetweenChecks() { std::this_thread::sleep_for(std::chrono::milliseconds(cancelWaitMs.load())); }

bool isEmptyText(const char* text) { return text == nullptr || *text == '\0'; }

// Cancels every running backup of `history` and waits for each. Any thread.
void cancelBackupRuns(QVDBackupManagement* management, const HistoryList* history) {
    if (management == nullptr || history == nullptr) return;
    for (int64_t i = 0; i < history->getCount(); ++i) {
        const HistoryData* entry = history->getHistoryData(i);
        const char* id = entry == nullptr ? nullptr : entry->getClientAutobackupId();
        if (isEmptyText(id) || management->checkExecBackup(id) == '0') continue;
        const std::string runId = id;
        management->cancelBackup(runId.c_str());
        for (int check = 0; check < kCancelChecks; ++check) {
            if (management->checkExecBackup(runId.c_str()) == '0') break;
            waitBetweenChecks();
        }
    }
}

// Cancels every running restore of the registry and waits for each. Any thread.
void cancelRestoreRuns(QVDRestoreManagement* management) {
    if (management == nullptr) return;
    for (const std::shared_ptr<RestoreRunWindow>& run : management->getRestoreState2WindowControllerList()) {
        if (run == nullptr || run->getMode() == '0') continue;
        const std::string runId = run->getClientRestoreId();
        management->cancelRestore(runId.c_str());
        for (int check = 0; check < kCancelChecks; ++check) {
            if (management->checkExecRestore(runId.c_str()) == '0') break;
            waitBetweenChecks();
        }
    }
}

// Stops the backup timer and ends the scheduled chain of folder runs, on the
// GUI thread; nothing once the delegate is gone.
void stopBackupSchedule(const QPointer<QVDAppDelegate>& delegate) {
    auto stop = [delegate] {
        if (delegate != nullptr) delegate->endBackupSchedule();
    };
    QCoreApplication* application = QCoreApplication::instance();
    if (application == nullptr) return;
    if (QThread::currentThread() == application->thread()) {
        stop();
    } else {
        QMetaObject::invokeMethod(application, stop, Qt::QueuedConnection);
    }
}

}  // namespace

void QVDAppDelegate::asyncCheckLogin(std::function<void(int result, bool loggedIn)> then) {
    ++pendingChecks_;
    QPointer<QVDAppDelegate> self(this);
    auto deliver = [self, then = std::move(then)](int result, bool loggedIn) {
        if (self == nullptr) return;
        --self->pendingChecks_;
        then(result, loggedIn);
    };
    const char* sessionId = records_.loginData == nullptr ? nullptr : records_.loginData->getSessionId();
    if (sessionId == nullptr || *sessionId == '\0') {
        // Nobody is logged in: no request, the answer follows from the event loop.
        QMetaObject::invokeMethod(
            QCoreApplication::instance(), [deliver] { deliver(kOk, false); }, Qt::QueuedConnection);
        return;
    }
    SessionCheckInput input;
    input.sessionId = sessionId;
    input.connectSettings = records_.connectSettings;
    input.clientData = std::make_shared<ClientData>();
    input.clientData->copy(records_.clientData.get());
    std::thread([check = services_.sessionCheck, input = std::move(input), deliver = std::move(deliver)] {
        bool loggedIn = false;
        const int result = check(&loggedIn, input);
        QMetaObject::invokeMethod(
            QCoreApplication::instance(), [deliver, result, loggedIn] { deliver(result, loggedIn); },
            Qt::QueuedConnection);
    }).detach();
}

void QVDAppDelegate::loginCompletion() {
    const int rc = makeSessionRecords();
    if (rc == kOk) {
        checkServiceAvailable();
        return;
    }
    sessionEndHandling(rc);
    // Without the account's records nothing of the session can run: unless
    // the handling above already ended it, the login starts again.
    if (!endsSession(rc)) {
        afterLogout();
        openForm(kFormLogin);
    }
}

void QVDAppDelegate::checkServiceAvailable() {
    const LoginData* login = records_.loginData.get();
    const char registration = login == nullptr ? 0 : login->getRegistration();
    if (registration == '1' && login != nullptr && !isEmptyText(login->getEmail())) {
        afterLogin();
    } else if (registration == '1') {
        openZARA0190Window();
    } else {
        openZARA0180Window();
    }
}

int QVDAppDelegate::afterLogin() {
    makeTaskTrayMenu();
    const LoginData* login = records_.loginData.get();
    const char plan = login == nullptr ? 0 : login->getPlan();
    const char securityFolderAccess = login == nullptr ? 0 : login->getSecurityFolderAccess();
    const char mode = records_.connectSettings == nullptr ? 0 : records_.connectSettings->getAuthMode();

    // The first-run backup settings, unless done, or unless the account can
    // only back up from the administrator's side (plan '2' on a terminal or
    // internet connection without security-folder access).
    const bool lineOrOffice = mode == '2' || mode == '3' || mode == '5';
    const bool wizardNeeded =
        !checkInitializeCompleted() && (lineOrOffice || securityFolderAccess == '1' || plan != '2');
    if (wizardNeeded) {
        openForm(kFormToFolderInput);
    } else {
        BackupSettings* backup = session_ == nullptr ? nullptr : session_->backupSettings();
        if ((mode == '1' || mode == '4') && securityFolderAccess != '1' && plan == '2' && backup != nullptr) {
            // Such an account never backs up on a schedule of its own: the
            // schedule is reset at every login.
            const QTime now = Clock::current().now().time();
            backup->setAutoBackupFlg(false);
            backup->setBackupTimingFlg('1');
            backup->setBackupTimingHour1(now.hour());
            backup->setBackupTimingMin1(now.minute());
            backup->setBackupTimingHour2(BackupSettings::kNoTime);
            backup->setBackupTimingMin2(BackupSettings::kNoTime);
            backup->setBackupTimingHour3(BackupSettings::kNoTime);
            backup->setBackupTimingMin3(BackupSettings::kNoTime);
            const int rc = backup->save();
            if (rc != kOk) return rc;
        }
        bool changed = false;
        const int rc = adjustAutobackupHistory(&changed);
        if (rc != kOk) return rc;
        if (changed) displayError(kErrAutobackupHistoryAdjusted);
        openForm(checkFoldersExists() ? kFormFolderList : kFormFolders);
    }

    asyncLoadNotice();
    startSessionTimer(SessionTimer::Notice, kNoticeIntervalSeconds * 1000);
    if (plan != '0') {
        asyncLoadSyncFolderNotice();
        startSessionTimer(SessionTimer::SyncFolderNotice, kSyncFolderNoticeIntervalSeconds * 1000);
    }
    startSessionTimer(SessionTimer::Backup, kBackupIntervalSeconds * 1000);
    startSessionTimer(SessionTimer::ForceLogout, kForceLogoutIntervalSeconds * 1000);
    return kOk;
}

void QVDAppDelegate::afterLogout() {
    // Runs twice in a row as well (the browser's closed handler calls it
    // again): every step leaves the same state the second time.
    // Answers still on their way for this session are dropped when they come.
    if (session_ != nullptr) session_->markEnded();
    if (LoginData* login = records_.loginData.get()) {
        const char registration = login->getRegistration();
        login->clear();
        if (registration == '1') asyncCancel();
    }
    makeTaskTrayMenu();
    if (NoticeList* notices = session_ == nullptr ? nullptr : session_->noticeList()) {
        // The read marks stay.
        notices->clearNoticeData();
        notices->setFirstFetch(true);
    }
    closeNoticeForm();
    stopSessionTimer(SessionTimer::Notice);
    closeSyncFolderNoticeForm();
    stopSessionTimer(SessionTimer::SyncFolderNotice);
    stopSessionTimer(SessionTimer::Backup);
    stopSessionTimer(SessionTimer::ForceLogout);
    // The browser closes as if the user closed it: its closed handler runs.
    if (const std::shared_ptr<QVDExWindowController> open = topWindow(TopWindow::FolderList)) {
        if (BrowserScreen* screen = browser()) screen->stopTimer();
        open->closeSelf();
    }
    m_notice->cancelIfBusy();
    m_update->cancelIfBusy();
    forgetRememberedLogin();
    if (session_ != nullptr) {
        if (QVDBackupManagement* backups = session_->backupManagement()) backups->closeAllErrorSkipDialogs();
        session_->releaseBackupManagement();
        if (QVDRestoreManagement* restores = session_->restoreManagement()) restores->closeAllErrorSkipDialogs();
        session_->releaseRestoreManagement();
    }
    if (records_.forceLogout != nullptr) records_.forceLogout->store(false);
    for (const auto& folder : {records_.myfolderData, records_.groupfolderData, records_.syncfolderData,
                               records_.autobackupfolderData, records_.manualbackupfolderData}) {
        if (folder != nullptr) folder->clear();
    }
    for (const auto& list : {records_.autobackupfolderList, records_.manualbackupfolderList}) {
        if (list != nullptr) list->clear();
    }
    closeZARG0280Windows();
    m_p_buttonTagNo = 0;
    stopSessionTimer(SessionTimer::CsvUpdate);
    if (services_.deleteCookies) services_.deleteCookies();
    // The login window that follows opens centred, as at start, not where
    // the (much larger) browser was.
    m_pointLocation = centredOrigin(QGuiApplication::primaryScreen());
}

void QVDAppDelegate::forgetRememberedLogin() {
    LoginSettings* remembered = records_.loginSettings.get();
    if (remembered == nullptr) return;
    remembered->setLoginId("");
    remembered->setPassword("");
    remembered->save();
}

void QVDAppDelegate::tmrForceLogout_Tick() {
    if (records_.forceLogout != nullptr && records_.forceLogout->load()) {
        // Whoever set the flag has shown its message.
        afterLogout();
        openForm(kFormLogin);
        return;
    }
    if (session_ == nullptr) return;
    if (QVDBackupManagement* backups = session_->backupManagement()) {
        const std::optional<std::string> id = backups->getForceDisplayClientAutobackupId();
        if (id.has_value() && !id->empty()) {
            openForm(kFormFolderList, id->c_str(), nullptr, false, false);
            backups->setForceDisplayClientAutobackupId(nullptr);
            return;
        }
    }
    if (QVDRestoreManagement* restores = session_ == nullptr ? nullptr : session_->restoreManagement()) {
        const std::optional<std::string> id = restores->getForceDisplayClientRestoreId();
        if (id.has_value() && !id->empty()) {
            openForm(kFormFolderList, nullptr, id->c_str(), false, false);
            restores->setForceDisplayClientRestoreId(nullptr);
        }
    }
}

void QVDAppDelegate::sessionEndHandling(int code, bool quietCommunication) {
    if (code == kOk) return;
    if (quietCommunication && isCommunicationError(code)) code = kOk;
    displayResultCode(code, records_.forceLogout.get());
    if (endsSession(code)) {
        afterLogout();
        openForm(kFormLogin);
    }
}

// ---- cancelling runs at logout ------------------------------------------------------

void QVDAppDelegate::setCancelWaitForTesting(std::chrono::milliseconds wait) { cancelWaitMs.store(wait.count()); }

void QVDAppDelegate::endBackupSchedule() {
    stopSessionTimer(SessionTimer::Backup);
    m_iExecBackupFolderIdx = -2;
}

void QVDAppDelegate::cancelAutobackup(QVDBackupManagement* management, const HistoryList* history) {
    // The backup timer and the schedule's chain belong to the GUI thread.
    stopBackupSchedule(QPointer<QVDAppDelegate>(this));
    cancelBackupRuns(management, history);
}

void QVDAppDelegate::cancelRestore(QVDRestoreManagement* management) { cancelRestoreRuns(management); }

void QVDAppDelegate::asyncCancel() {
    if (m_bCancelIsBusy->load()) return;
    m_bCancelIsBusy->store(true);
    // The worker keeps what it uses: logout lets the registries go at once.
    std::shared_ptr<SessionContext> session = session_;
    std::shared_ptr<QVDBackupManagement> backups = session == nullptr ? nullptr : session->sharedBackupManagement();
    std::shared_ptr<QVDRestoreManagement> restores = session == nullptr ? nullptr : session->sharedRestoreManagement();
    std::shared_ptr<std::atomic<bool>> busy = m_bCancelIsBusy;
    QPointer<QVDAppDelegate> self(this);
    std::thread([self, session, backups, restores, busy] {
        // bwCancel_DoWork: the delegate itself is only reached on the GUI
        // thread, where it may already be gone.
        stopBackupSchedule(self);
        cancelBackupRuns(backups.get(), session == nullptr ? nullptr : session->backupHistoryList());
        cancelRestoreRuns(restores.get());
        // bwCancel_RunWorkerCompleted, on the GUI thread.
        QMetaObject::invokeMethod(
            QCoreApplication::instance(), [busy] { busy->store(false); }, Qt::QueuedConnection);
    }).detach();
}

void QVDAppDelegate::cancelRunsBeforeLogout(QVDBackupManagement* backups, const HistoryList* backupHistory,
                                            QVDRestoreManagement* restores) {
    cancelAutobackup(backups, backupHistory);
    cancelRestore(restores);
}

// ---- the captcha login's hand-over --------------------------------------------------

void QVDAppDelegate::setRedispUsername(std::optional<std::string> value) { m_redispUsername = std::move(value); }

void QVDAppDelegate::setRedispPassword(std::optional<std::string> value) {
    if (m_redispPassword.has_value()) wipeString(*m_redispPassword);
    m_redispPassword = std::move(value);
}

// ---- the session's timers -----------------------------------------------------------

void QVDAppDelegate::startSessionTimer(SessionTimer timer, int intervalMs) {
    stopSessionTimer(timer);
    std::unique_ptr<ClockTimer>& field = m_timers[static_cast<int>(timer)];
    field = Clock::current().createTimer(intervalMs, false, [this, timer] {
        switch (timer) {
            case SessionTimer::Notice:
                tmrNotice_Tick();
                break;
            case SessionTimer::SyncFolderNotice:
                tmrSyncFolderNotice_Tick();
                break;
            case SessionTimer::Backup:
                tmrBackup_Tick();
                break;
            case SessionTimer::ForceLogout:
                tmrForceLogout_Tick();
                break;
            case SessionTimer::CsvUpdate:
                tmrCSVUpdate_Tick();
                break;
        }
    });
    field->start();
}

void QVDAppDelegate::stopSessionTimer(SessionTimer timer) {
    std::unique_ptr<ClockTimer>& field = m_timers[static_cast<int>(timer)];
    if (field == nullptr) return;
    field->stop();
    // A tick may stop its own timer (the forced logout does): the timer
    // goes once the tick has returned.
    retiredTimers_.push_back(std::move(field));
    if (retiredTimers_.size() == 1) {
        QPointer<QVDAppDelegate> self(this);
        QMetaObject::invokeMethod(
            this,
            [self] {
                if (self != nullptr) self->retiredTimers_.clear();
            },
            Qt::QueuedConnection);
    }
}

}  // namespace tenmori
