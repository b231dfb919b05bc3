// Start-up, the records of the client, exit and the accessors other windows use.
#include "shell/QVDAppDelegate.h"

#include <QCoreApplication>
#include <QDir>
#include <QGuiApplication>
#include <QMenu>
#include <QScreen>
#include <new>

#include "api/ApiSession.h"
#include "core/ClientData.h"
#include "core/FileData.h"
#include "core/FileList.h"
#include "core/HistoryData.h"
#include "core/HistoryList.h"
#include "core/Log.h"
#include "core/LoginData.h"
#include "core/Messages.h"
#include "core/ResultCodes.h"
#include "core/ServiceConfig.h"
#include "platform/ui/Clock.h"
#include "platform/ui/InstanceLock.h"
#include "platform/ui/PowerEvents.h"
#include "platform/ui/TrayHost.h"
#include "shell/TrayMenuWindow.h"
#include "storage/BackupSettings.h"
#include "storage/ConnectSettings.h"
#include "storage/LoginSettings.h"
#include "ui/BrowserScreen.h"
#include "ui/QVDExWindowController.h"
#include "ui/WindowDock.h"

namespace tenmori {

namespace {

// Used by centredOrigin alone. On a 1920 x 1080 screen the origin comes out as (620, 330): half of
// 1920 - 680 and half of 1080 - 420.
constexpr int kFirstWindowWidth = 680;
constexpr int kFirstWindowHeight = 420;
// The connection mode a loaded connection setting starts with.
constexpr char kStartAuthMode = '2';

// The session check used when the services bring none. It runs on a worker thread, so it works
// from the copies in `input`, and it hands the request a further copy of the client data so that
// `input.clientData` stays as it was.
int checkLoginWithApi(bool* loggedIn, const SessionCheckInput& input) {
    ClientData clientData;
    clientData.copy(input.clientData.get());
    char flag = 0;
    // The flag starts at 0, so a call that fails without touching it reads as not logged in. The
    // caller still has to look at the returned code to tell a failure from a plain "no".
    const int rc = api::checkLogin(&flag, input.connectSettings.get(), &clientData, input.sessionId.c_str());
    *loggedIn = flag != 0;
    return rc;
}

// Makes a record into its field; 9004 (logged) when memory runs out.
template <class Record>
int makeRecord(std::shared_ptr<Record>& field) {
    // The old record is let go before the new one is made, so after a failure the field is null
    // and not a stale record. Whoever else shares the old record keeps it alive.
    field.reset();
    try {
        field = std::make_shared<Record>();
    } catch (const std::bad_alloc&) {
        writeErrorLog(__FILE__, __func__, __LINE__, getErrorMessage(kErrNoMemory));
        return kErrNoMemory;
    }
    return kOk;
}

}  // namespace

// Fills in each service that has a default here, then sets up the state. The management factories,
// the cookie deletion and the CSV output screen have no default and stay empty. The event target
// has a deleter that does nothing, since it points at this object without owning it.
QVDAppDelegate::QVDAppDelegate(Services services, QObject* parent)
    : QObject(parent), services_(std::move(services)), eventTarget_(this, [](void*) {}) {
    if (services_.tray == nullptr) services_.tray = std::make_shared<SystemTrayHost>();
    if (services_.instanceLock == nullptr) services_.instanceLock = std::make_shared<LocalInstanceLock>();
    if (services_.powerEvents == nullptr) services_.powerEvents = std::make_shared<LogindPowerEvents>();
    if (services_.forms == nullptr) services_.forms = std::make_shared<FormFactories>();
    if (!services_.sessionCheck) services_.sessionCheck = checkLoginWithApi;
    if (!services_.terminate) services_.terminate = [](int status) { QCoreApplication::exit(status); };
    if (services_.workingFolder.isEmpty()) services_.workingFolder = QCoreApplication::applicationDirPath();
    if (!services_.initLogMutex) services_.initLogMutex = initLogMutex;
    // Where a minimised window cannot be brought back, none of the client's
    // windows is left minimised.
    keepMinimisesUndoable(this);
    // Has to come before the registration below: it makes the worker triples, which
    // isFileOutputting and exitApplication use without a null check.
    applicationWillFinishLaunching();
    setApplicationDelegate(this);
}

QVDAppDelegate::~QVDAppDelegate() {
    // Another delegate may have registered itself since; its registration is left alone.
    if (applicationDelegate() == this) setApplicationDelegate(nullptr);
    for (int i = 0; i < kSessionTimerCount; ++i) stopSessionTimer(static_cast<SessionTimer>(i));
    for (const auto& worker : {m_notice, m_update, m_outputFile, m_syncFolderNotice}) worker->cancelIfBusy();
    // The windows go without telling this object, which is going too.
    closeCsvDownloadingScreen();
    for (auto& window : m_sideWindows) {
        if (window == nullptr) continue;
        // Moving the pointer out empties the slot first, so sideWindow already answers null while
        // the window closes, and the local copy keeps the controller alive until the end of this
        // pass.
        const std::shared_ptr<QVDExWindowController> closing = std::move(window);
        closing->releaseClosedEvent();
        if (!closing->isClosed()) closing->closeSelf();
    }
    for (auto& window : m_topWindows) {
        if (window == nullptr) continue;
        const std::shared_ptr<QVDExWindowController> closing = std::move(window);
        closing->releaseClosedEvent();
        if (!closing->isClosed()) closing->closeSelf();
    }
    // The handlers capture this object, and the power events service is shared and may live on
    // after it, so they are taken back here.
    services_.powerEvents->setHandlers(nullptr, nullptr);
    // The pointer is a QPointer and turns null by itself when the window has been deleted
    // elsewhere, so the window is not deleted twice.
    if (menuWindow_ != nullptr) {
        menuWindow_->allowClose();
        delete menuWindow_.data();
    }
    services_.tray->hideIcon();
    delete m_p_menu;
}

// ---- start-up ------------------------------------------------------------------

void QVDAppDelegate::applicationWillFinishLaunching() {
    records_ = ClientRecords{};
    session_.reset();
    for (auto& window : m_topWindows) window.reset();
    for (auto& window : m_sideWindows) window.reset();
    m_pointLocation = QPointF(0, 0);
    m_notice = makeWorkerTriple();
    m_update = makeWorkerTriple();
    m_outputFile = makeWorkerTriple();
    m_syncFolderNotice = makeWorkerTriple();
    m_bCancelIsBusy = std::make_shared<std::atomic<bool>>(false);
    m_iExecBackupFolderIdx = -1;
    m_iDisplayNoticeIdx = -1;
    m_bSleepAdjustAutobackupHistory = false;
    m_lScreenKeyMax = 0;
    m_p_buttonTagNo = 0;
}

// The sleep and wake handlers are in place before the start sequence runs. The result of execute
// is not needed here: a failed start has already gone through exitApplication, which keeps the
// status.
void QVDAppDelegate::applicationDidFinishLaunching() {
    services_.powerEvents->setHandlers([this] { willSleep(); }, [this] { didWake(); });
    execute();
}

QPointF QVDAppDelegate::centredOrigin(const QScreen* screen) {
    // Only the size counts; the screen's own position on a desktop with several screens is not
    // added. A width of 1365 gives 342.5, which becomes 342.
    const QSize size = screen == nullptr ? QSize(0, 0) : screen->geometry().size();
    // Truncated towards zero, as a conversion to int does.
    return QPointF(static_cast<int>((size.width() - kFirstWindowWidth) * 0.5),
                   static_cast<int>((size.height() - kFirstWindowHeight) * 0.5));
}

// The order of the steps matters: configuration, working folder, log lock, single-copy check,
// records, then the menu. A working folder that cannot be entered is logged and the start goes on;
// a failed log lock, a second copy or a failed record ends it.
int QVDAppDelegate::execute() {
    // The service configuration is read from the environment while the
    // folder the client was started in is still the current one, so that a
    // relative path in it means what it meant to the person who gave it.
    (void)getServiceConfig();
    // Settings and the log are looked up in the working folder first.
    if (!QDir::setCurrent(services_.workingFolder)) {
        writeErrorLogWithString(__FILE__, __func__, __LINE__, "working folder unavailable", nullptr, "filepath",
                                services_.workingFolder.toUtf8().constData());
    }

    int rc = services_.initLogMutex();
    // This failure is shown but not logged, since it is the log's own lock that could not be set
    // up. The message uses a fixed code, whatever code the set-up returned.
    if (rc != kOk) {
        displayError(kErrMutexInit);
        exitApplication(kStartFailedStatus);
        return kStartFailedStatus;
    }

    // Checked before the makers run, so a second copy ends without loading any settings.
    if (checkAlreadyBooted()) {
        writeErrorLog(__FILE__, __func__, __LINE__, getErrorMessage(kErrAlreadyRunning));
        // The request reaches the running copy's listener, registered just below in its own start,
        // which brings its windows forward. It is sent before the message is shown.
        services_.instanceLock->askRunningCopyToShow();
        displayError(kErrAlreadyRunning);
        exitApplication(kStartFailedStatus);
        return kStartFailedStatus;
    }
    services_.instanceLock->listenForShowRequests([this] { applicationShouldHandleReopen(); });

    m_pointLocation = centredOrigin(QGuiApplication::primaryScreen());

    using Maker = int (QVDAppDelegate::*)();
    static constexpr Maker kMakers[] = {
        &QVDAppDelegate::makeLoginData,
        &QVDAppDelegate::makeLoginSettings,
        &QVDAppDelegate::makeConnectSettings,
        &QVDAppDelegate::makeClientData,
        &QVDAppDelegate::makeForceLogout,
        &QVDAppDelegate::makeMyfolderData,
        &QVDAppDelegate::makeGroupfolderData,
        &QVDAppDelegate::makeSyncfolderData,
        &QVDAppDelegate::makeAutobackupfolderData,
        &QVDAppDelegate::makeManualbackupfolderData,
        &QVDAppDelegate::makeAutobackupfolderList,
        &QVDAppDelegate::makeManualbackupfolderList,
    };
    // The makers run in table order and the first fatal failure ends the start, leaving the
    // records of the later makers null.
    for (Maker maker : kMakers) {
        rc = (this->*maker)();
        if (rc == kOk) continue;
        displayError(rc);
        // A connection mode that was reset is only told; everything else
        // stops the client, which cannot work without its records.
        if (maker == &QVDAppDelegate::makeConnectSettings && rc == kErrConnectSettingsReset) continue;
        exitApplication(kStartFailedStatus);
        return kStartFailedStatus;
    }

    // Both need the records made above. The settings command is the same one the menu offers; here
    // it opens the first window, chosen from the state of the session.
    makeComponent();
    tsmSettings_Click();
    return 0;
}

// More than a query: when it returns false, this process has just taken the lock. True means the
// lock could not be taken.
bool QVDAppDelegate::checkAlreadyBooted() { return !services_.instanceLock->tryLock(); }

// ---- the start-up makers ---------------------------------------------------------

int QVDAppDelegate::makeLoginData() { return makeRecord(records_.loginData); }

// When the load fails the record itself still exists; only the returned code tells the two
// failures apart.
int QVDAppDelegate::makeLoginSettings() {
    const int rc = makeRecord(records_.loginSettings);
    return rc != kOk ? rc : records_.loginSettings->load();
}

int QVDAppDelegate::makeConnectSettings() {
    int rc = makeRecord(records_.connectSettings);
    if (rc != kOk) return rc;
    rc = records_.connectSettings->load();
    // The start mode replaces the loaded one only after a clean load. With any other code, the
    // reset code included, the mode stays as the load left it.
    if (rc == kOk) records_.connectSettings->setAuthMode(kStartAuthMode);
    return rc;
}

int QVDAppDelegate::makeClientData() {
    const int rc = makeRecord(records_.clientData);
    if (rc != kOk) return rc;
    ClientData& data = *records_.clientData;
    loadSystemClientData(&data);
    data.setClientVersion(kClientVersion);
    const QScreen* screen = QGuiApplication::primaryScreen();
    // Without a screen both sizes are sent as 0. The clamp below matters because the fields are
    // unsigned: -1 would turn into 4294967295.
    const QSize size = screen == nullptr ? QSize(0, 0) : screen->geometry().size();
    data.setScreenWidth(static_cast<uint32_t>(std::max(0, size.width())));
    data.setScreenHeight(static_cast<uint32_t>(std::max(0, size.height())));
    return kOk;
}

// Does what makeRecord does, but with a stated start value of false, which makeRecord cannot pass
// on.
int QVDAppDelegate::makeForceLogout() {
    records_.forceLogout.reset();
    try {
        records_.forceLogout = std::make_shared<std::atomic<bool>>(false);
    } catch (const std::bad_alloc&) {
        writeErrorLog(__FILE__, __func__, __LINE__, getErrorMessage(kErrNoMemory));
        return kErrNoMemory;
    }
    return kOk;
}

int QVDAppDelegate::makeMyfolderData() { return makeRecord(records_.myfolderData); }
int QVDAppDelegate::makeGroupfolderData() { return makeRecord(records_.groupfolderData); }
int QVDAppDelegate::makeSyncfolderData() { return makeRecord(records_.syncfolderData); }
int QVDAppDelegate::makeAutobackupfolderData() { return makeRecord(records_.autobackupfolderData); }
int QVDAppDelegate::makeManualbackupfolderData() { return makeRecord(records_.manualbackupfolderData); }
int QVDAppDelegate::makeAutobackupfolderList() { return makeRecord(records_.autobackupfolderList); }
int QVDAppDelegate::makeManualbackupfolderList() { return makeRecord(records_.manualbackupfolderList); }

// Builds the new context completely before it replaces the current one. Without a login record the
// account id is null.
int QVDAppDelegate::makeSessionRecords() {
    const char* accountId = records_.loginData == nullptr ? nullptr : records_.loginData->getAccountId();
    auto session = std::make_shared<SessionContext>(accountId);
    std::string failedMaker;
    const int rc =
        session->makeAll(records_, services_.backupManagementFactory, services_.restoreManagementFactory, &failedMaker);
    // The new context is kept even when a maker failed, so the session may be incomplete. That is
    // why callers must check the result and why the state checks below test each part for null.
    session_ = std::move(session);
    m_iDisplayNoticeIdx = -1;
    if (rc != kOk) {
        writeErrorLogWithString(__FILE__, __func__, __LINE__, getErrorMessage(rc), nullptr, "maker",
                                failedMaker.c_str());
    }
    return rc;
}

// ---- state ----------------------------------------------------------------------

bool QVDAppDelegate::checkInitializeCompleted() const {
    return session_ != nullptr && session_->backupSettings() != nullptr && session_->backupSettings()->isInitialized();
}

// The "my folder" record exists from start-up on, so its presence says nothing; a file id that is
// neither null nor empty is what shows it was filled.
bool QVDAppDelegate::checkFoldersExists() const {
    const FileData* folder = records_.myfolderData.get();
    return folder != nullptr && folder->getFileId() != nullptr && *folder->getFileId() != '\0';
}

// Walks the history and asks the run registry about each entry's client autobackup id. Entries
// without an id are skipped, and any answer but '0' counts as running: answers of '0', '0', '1'
// give true at the third entry.
bool QVDAppDelegate::isBackuping() const {
    if (session_ == nullptr) return false;
    QVDBackupManagement* management = session_->backupManagement();
    const HistoryList* history = session_->backupHistoryList();
    if (management == nullptr || history == nullptr) return false;
    for (int64_t i = 0; i < history->getCount(); ++i) {
        const char* id = history->getHistoryData(i)->getClientAutobackupId();
        if (id != nullptr && *id != '\0' && management->checkExecBackup(id) != '0') return true;
    }
    return false;
}

// ---- exit ------------------------------------------------------------------------

bool QVDAppDelegate::exitConditionHolds(ExitCondition condition) const {
    // Null while the browser is closed, which makes the conditions that ask the screen false. The
    // backup and file output conditions do not depend on it.
    const BrowserScreen* screen = browser();
    switch (condition) {
        case ExitCondition::Backuping:
            return isBackuping();
        case ExitCondition::Restoring:
            return screen != nullptr && screen->isRestoring();
        case ExitCondition::Deleting:
            return screen != nullptr && screen->isDeleting();
        case ExitCondition::Downloading:
            return screen != nullptr && screen->isDownloading();
        case ExitCondition::Uploading:
            return screen != nullptr && screen->isUploading();
        case ExitCondition::Copying:
            return screen != nullptr && screen->isCopying();
        case ExitCondition::Moving:
            return screen != nullptr && screen->isMoving();
        case ExitCondition::FileOutputting:
            return isFileOutputting();
    }
    return false;
}

// True means the exit may go on, either because the condition does not hold and nothing was asked,
// or because the user agreed.
bool QVDAppDelegate::askExitQuestion(const ExitQuestion& question) const {
    if (!exitConditionHolds(question.condition)) return true;
    return displayWarningConfirm(question.code);
}

// The browser's questions are asked only while the browser is open; the file output question is
// asked either way. The first refusal returns before anything has been stopped, so the client
// simply runs on.
void QVDAppDelegate::tsmExit_Click() {
    if (topWindow(TopWindow::FolderList) != nullptr) {
        for (const ExitQuestion& question : kBrowserExitQuestions) {
            if (!askExitQuestion(question)) return;
        }
    }
    if (!askExitQuestion(kFileOutputExitQuestion)) return;
    exitApplication();
}

// Also reached from a failed start, where there may be no browser and no session yet, hence the
// null checks. The timers stop first so that no tick starts new work while the rest is taken down.
// The export worker is not cancelled here but in the destructor.
void QVDAppDelegate::exitApplication(int status) {
    for (SessionTimer timer :
         {SessionTimer::Notice, SessionTimer::SyncFolderNotice, SessionTimer::Backup, SessionTimer::ForceLogout}) {
        stopSessionTimer(timer);
    }
    if (BrowserScreen* screen = browser()) screen->stopTimer();
    m_notice->cancelIfBusy();
    m_update->cancelIfBusy();
    if (session_ != nullptr) {
        session_->releaseBackupManagement();
        session_->releaseRestoreManagement();
    }
    setStatusImage("app", nullptr);
    // Recorded before the terminate call, so hasTerminated and exitStatus already answer correctly
    // inside it. The default one only asks the event loop to end and returns, so callers must
    // return by themselves afterwards.
    terminated_ = true;
    exitStatus_ = status;
    services_.terminate(status);
}

// Runs when a second copy asks this one to show itself. The menu window is null where the tray
// shows the menu; the settings command runs in both cases.
void QVDAppDelegate::applicationShouldHandleReopen() {
    if (menuWindow_ != nullptr) {
        bringBackFromDock(menuWindow_);
        menuWindow_->raise();
        menuWindow_->activateWindow();
    }
    tsmSettings_Click();
}

// ---- accessors ---------------------------------------------------------------------

void QVDAppDelegate::setManualBackupData(const FileData* data) {
    // Copied into the record every window was handed, so none of them is
    // left with a record that went away.
    FileData* own = records_.manualbackupfolderData.get();
    // Handing back the pointer from getManualBackupData changes nothing, so the record is never
    // copied onto itself. Null clears the record but keeps the object, and before start-up has
    // made it the call is ignored.
    if (own == nullptr || data == own) return;
    if (data == nullptr) {
        own->clear();
        return;
    }
    own->copy(data);
}

// Follows the same rules as setManualBackupData: the list object stays the same and only its
// content changes, so pointers from getManualBackupList stay usable.
void QVDAppDelegate::setManualBackupList(const FileList* list) {
    FileList* own = records_.manualbackupfolderList.get();
    if (own == nullptr || list == own) return;
    if (list == nullptr) {
        own->clear();
        return;
    }
    own->copy(list);
}

// Fills the shared automatic-backup list in place, under the same rules as the manual one.
void QVDAppDelegate::setAutoBackupList(const FileList* list) {
    FileList* own = records_.autobackupfolderList.get();
    if (own == nullptr || list == own) return;
    if (list == nullptr) {
        own->clear();
        return;
    }
    own->copy(list);
}

int QVDAppDelegate::gotoFileId(const char* fileId) {
    BrowserScreen* screen = browser();
    // Returns 0 here too, so a 0 does not prove that the browser moved: it may be closed or still
    // busy with its file list.
    if (screen == nullptr || screen->fileListIsBusy()) return 0;
    // The mode and the keyword are set before the jump, so that the list it loads already uses
    // them.
    screen->setFileListApiMode(1);
    screen->setSearchKeyword("");
    return screen->gotoFileId(fileId);
}

void QVDAppDelegate::setMyNumberAuth(char authority) {
    if (records_.loginData == nullptr) return;
    records_.loginData->setMynumberAuth(authority);
    // An open browser is handed the login record again after the change; a closed one needs
    // nothing.
    if (const auto window = topWindow(TopWindow::FolderList)) window->setLoginData(records_.loginData.get());
}

// Answers 0 when there is no login record.
char QVDAppDelegate::getMyNumberAuth() const {
    return records_.loginData == nullptr ? 0 : records_.loginData->getMynumberAuth();
}

// Null when the browser is closed and also when the window in that slot is not a BrowserScreen.
// The pointer does not own the window, so it must not be kept beyond the window's closing.
BrowserScreen* QVDAppDelegate::browser() const {
    return dynamic_cast<BrowserScreen*>(topWindow(TopWindow::FolderList).get());
}

}  // namespace tenmori
