#pragma once

#include <QDateTime>
#include <QObject>
#include <QPointF>
#include <QPointer>
#include <QString>
#include <array>
#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "shell/CsvStatusNotice.h"
#include "shell/ShellTables.h"
#include "shell/TrayMenuWindow.h"
#include "shell/WorkerTriple.h"
#include "ui/ApplicationDelegate.h"
#include "ui/FormFactories.h"
#include "ui/RunManagement.h"
#include "ui/SessionContext.h"

class QAction;
class QMenu;
class QScreen;

namespace tenmori {

class BrowserScreen;
class ClockTimer;
class InstanceLock;
class PowerEvents;
class QVDDownloadingWindowController;
class QVDExWindowController;
class QVDNoticeWindowController;
class QVDZARG0270WindowController;
class SyncFolderNoticeList;
// One fetch of the notices (AppDelegateNotices.cpp).
struct NoticeFetch;
struct SyncFolderNoticeFetch;
class TrayHost;

// What the session check works with: copies taken on the GUI thread.
struct SessionCheckInput {
    std::string sessionId;
    std::shared_ptr<ConnectSettings> connectSettings;
    std::shared_ptr<ClientData> clientData;
};
// Asks the service whether the session is valid; runs on a worker thread.
// 0 with *loggedIn set, or the failure.
using SessionCheck = std::function<int(bool* loggedIn, const SessionCheckInput& input)>;

// The root object of the client: it owns the shared records and the
// per-account session, builds the tray menu, opens the top-level windows by
// form id and reacts to their closing, and ends the client.
//
// Everything runs on the GUI thread. Network checks the windows' closing
// and the menu commands make run on a worker; the decision follows in the
// completion.
class QVDAppDelegate : public QObject, public ApplicationDelegate {
    Q_OBJECT
public:
    // The desktop services and the parts the executable plugs in. Anything
    // left empty gets the real one (tray, lock, power events, session check,
    // ending the event loop, the executable's folder).
    struct Services {
        std::shared_ptr<TrayHost> tray;
        std::shared_ptr<InstanceLock> instanceLock;
        std::shared_ptr<PowerEvents> powerEvents;
        std::shared_ptr<FormFactories> forms;
        BackupManagementFactory backupManagementFactory;
        RestoreManagementFactory restoreManagementFactory;
        SessionCheck sessionCheck;
        // Ends the client's event loop with an exit status.
        std::function<void(int status)> terminate;
        // The folder start-up makes the working folder.
        QString workingFolder;
        // The log's lock set-up (a start-up step that can fail).
        std::function<int()> initLogMutex;
        // Deletes every cookie the client keeps (its web views'); logout
        // calls it. Empty: the client keeps none.
        std::function<void()> deleteCookies;
        // Makes the MyNumber CSV output screen (its controller implements
        // MyNumberCsvOutputScreen); none: the screen cannot open.
        FormFactory myNumberCsvOutputScreen;
    };

    // Exit status of a client that could not start (another copy runs, a
    // start-up record failed).
    static constexpr int kStartFailedStatus = 1;

    explicit QVDAppDelegate(Services services, QObject* parent = nullptr);
    ~QVDAppDelegate() override;

    // ---- start-up and exit ---------------------------------------------------

    // Resets every field.
    void applicationWillFinishLaunching();
    // Registers the sleep and wake handlers, then runs execute.
    void applicationDidFinishLaunching();
    // The start sequence. 0 when the client runs on; otherwise the exit
    // status (the client has already been asked to end).
    int execute();
    bool checkAlreadyBooted();
    // Whether exitApplication ran, and with which status.
    bool hasTerminated() const { return terminated_; }
    int exitStatus() const { return exitStatus_; }

    // The first window's origin for a 680 x 420 window centred on `screen`
    // (bottom-left based); (-340, -210) without a screen.
    static QPointF centredOrigin(const QScreen* screen);

    // The start-up makers; each replaces its record and returns 0 or the
    // load's failure.
    int makeLoginData();
    int makeLoginSettings();
    int makeConnectSettings();
    int makeClientData();
    int makeForceLogout();
    int makeMyfolderData();
    int makeGroupfolderData();
    int makeSyncfolderData();
    int makeAutobackupfolderData();
    int makeManualbackupfolderData();
    int makeAutobackupfolderList();
    int makeManualbackupfolderList();

    // The per-account records of the logged-in account, made anew in one
    // session context; 0 or the first maker's failure.
    int makeSessionRecords();

    bool checkInitializeCompleted() const;
    bool checkFoldersExists() const;
    bool isBackuping() const override;
    bool isFileOutputting() const { return m_outputFile->isBusy.load(); }

    // The exit command: the questions of what is under way, then exit.
    void tsmExit_Click();
    // Stops the timers and the workers, lets the run registries go and ends
    // the client with `status`.
    void exitApplication(int status = 0);
    // The desktop asked the client to show itself (a second start): the
    // menu window comes forward and the first menu command runs.
    void applicationShouldHandleReopen();

    // ---- tray menu -----------------------------------------------------------

    void makeComponent();
    void makeTaskTrayMenu();
    void tsmSettings_Click();
    void tsmWeb_Click();
    void tsmAdminSettings_Click();
    void tsmAutoDeleteList_Click();
    void tsmAutoDeleteMailSettings_Click();
    void tsmFileOutput_Click();
    void tsmVersion_Click() {}
    bool checkDispProcessingScreen() const;
    void dispTransmittingIcon() override;
    void dispNormalIcon() override;

    QMenu* menu() const { return m_p_menu; }
    QAction* menuItem(MenuCommand command) const { return m_menuItems[static_cast<int>(command)]; }
    // The window that offers the menu where the desktop has no tray; null
    // while the tray shows it.
    TrayMenuWindow* menuWindow() const { return menuWindow_; }

    // ---- router ----------------------------------------------------------------

    void openForm(int formId);
    void openForm(int formId, const char* forceDisplayClientAutobackupId, const char* forceDisplayClientRestoreId,
                  bool forceDisplayAutoDeleteList, bool forceDisplayAutoDeleteMailSettings);

    void openLoginForm() { openTopWindow(TopWindow::Login); }
    void openImageAuthLoginForm() { openTopWindow(TopWindow::ImageAuthLogin); }
    void openToFolderInputForm() { openTopWindow(TopWindow::ToFolderInput); }
    void openFromFolderInputForm() { openTopWindow(TopWindow::FromFolderInput); }
    void openBackupTimingInputForm() { openTopWindow(TopWindow::BackupTimingInput); }
    void openFoldersForm() { openTopWindow(TopWindow::Folders); }
    void openTerminalAuthKeyInputScreen() { openTopWindow(TopWindow::TerminalAuthKeyInput); }
    void openFolderListScreen(const char* forceDisplayClientAutobackupId, const char* forceDisplayClientRestoreId,
                              bool forceDisplayAutoDeleteList, bool forceDisplayAutoDeleteMailSettings);
    // The open browser comes back from the dock and to the front, with its
    // modeless screens; false where none is open.
    bool bringBackFolderListScreen();

    void closeImageAuthLoginForm() { closeTopWindow(TopWindow::ImageAuthLogin); }
    void closeLoginForm() { closeTopWindow(TopWindow::Login); }
    void closeToFolderInputForm() { closeTopWindow(TopWindow::ToFolderInput); }
    void closeFromFolderInputForm() { closeTopWindow(TopWindow::FromFolderInput); }
    void closeBackupTimingInputForm() { closeTopWindow(TopWindow::BackupTimingInput); }
    void closeFoldersForm() { closeTopWindow(TopWindow::Folders); }
    void closeFolderListScreen() { closeTopWindow(TopWindow::FolderList); }
    // Leaves the window's closed handler in place, so it runs.
    void closeTerminalAuthKeyInputScreen() { closeTopWindow(TopWindow::TerminalAuthKeyInput); }
    // Closes every top-level window, the browser only when `formId` is not 13.
    void closeAllForm(int formId);

    // The open top-level window (null when it is not open).
    std::shared_ptr<QVDExWindowController> topWindow(TopWindow window) const {
        return m_topWindows[static_cast<int>(window)];
    }
    // The browser's own operations; null when the browser is not open.
    BrowserScreen* browser() const;
    // The other single windows (null when not open); their openers keep
    // them here.
    std::shared_ptr<QVDExWindowController> sideWindow(SideWindow window) const {
        return m_sideWindows[static_cast<int>(window)];
    }
    void setSideWindow(SideWindow window, std::shared_ptr<QVDExWindowController> controller) {
        m_sideWindows[static_cast<int>(window)] = std::move(controller);
    }

    // ---- accessors for the other windows ------------------------------------------

    void setManualBackupData(const FileData* data) override;
    FileData* getManualBackupData() const override { return records_.manualbackupfolderData.get(); }
    void setManualBackupList(const FileList* list) override;
    FileList* getManualBackupList() const override { return records_.manualbackupfolderList.get(); }
    void setAutoBackupList(const FileList* list) override;
    int gotoFileId(const char* fileId) override;
    void setMyNumberAuth(char authority) override;
    char getMyNumberAuth() const override;

    const ClientRecords& records() const { return records_; }
    // The session of the logged-in account (null before the first login).
    std::shared_ptr<SessionContext> session() const { return session_; }
    QPointF location() const { return m_pointLocation; }
    void setLocation(const QPointF& location) { m_pointLocation = location; }

    // ---- output progress windows and the MyNumber CSV output --------------------------
    // (AppDelegateOutputScreens.cpp)

    int makeCsvDownloadingScreenList() override;
    void openCsvDownloadingScreen() override;
    void changeCsvDownloadingScreen(int state) override;
    int closeCsvDownloadingScreen(const QString& key) override;
    void closeCsvDownloadingScreen() override;
    // The closed event of an output window.
    void closedCsvDownloadingScreen(QVDDownloadingWindowController* window);
    // The output window of a key (null when none); whether the list exists
    // and how many windows it holds.
    std::shared_ptr<QVDDownloadingWindowController> csvDownloadingScreen(const QString& key) const;
    bool hasCsvDownloadingScreenList() const { return m_pa_htCsvDownloadingScreenList != nullptr; }
    int csvDownloadingScreenCount() const;
    int64_t screenKeyMax() const { return m_lScreenKeyMax; }

    void openZARP0240Window(const std::vector<std::string>& userIdList, int allTargetCnt,
                            const QPointF& pointLocation) override;
    void closedZARP0240Window();

    // ---- session -------------------------------------------------------------------

    // Asks the service on a worker whether the session is valid and runs
    // `then` with the result on the GUI thread (not at all when the
    // application is gone by then). Without a session id the answer is
    // "not logged in" without a request.
    void asyncCheckLogin(std::function<void(int result, bool loggedIn)> then);
    // Session checks still waiting for their answer.
    int pendingSessionChecks() const { return pendingChecks_; }

    // A login window closed with a valid session: the per-account records in
    // their order, then the agreement checks. A failed maker is shown; the
    // client then returns to the login window.
    virtual void loginCompletion();
    // Whether the terms and the e-mail address are in order; then afterLogin.
    virtual void checkServiceAvailable();
    // The start and the end of a session.
    virtual int afterLogin();
    virtual void afterLogout();
    // The next start does not log in by itself; a failed save is not reported.
    void forgetRememberedLogin() override;
    // A failure of the application's own operations: 9006 shown unless the
    // forced-logout flag is set, any other code shown; then 9006, 1132 and
    // 1133 end the session and open the login window. With
    // `quietCommunication` a communication error shows nothing.
    void sessionEndHandling(int code, bool quietCommunication = false);

    // The repeating timers of a session, from the clock (null while stopped).
    void startSessionTimer(SessionTimer timer, int intervalMs);
    void stopSessionTimer(SessionTimer timer);
    ClockTimer* sessionTimer(SessionTimer timer) const { return m_timers[static_cast<int>(timer)].get(); }

    // The timers' and the power events' handlers.
    virtual void tmrNotice_Tick();
    virtual void tmrSyncFolderNotice_Tick();
    virtual void tmrForceLogout_Tick();
    virtual void tmrCSVUpdate_Tick();

    // The workers of the application.
    const std::shared_ptr<WorkerTriple>& noticeWorker() const { return m_notice; }
    const std::shared_ptr<WorkerTriple>& updateWorker() const { return m_update; }
    const std::shared_ptr<WorkerTriple>& outputFileWorker() const { return m_outputFile; }
    const std::shared_ptr<WorkerTriple>& syncFolderNoticeWorker() const { return m_syncFolderNotice; }

    // ---- login and session end (AppDelegateSession.cpp) -------------------------------

    // What the captcha login leaves for the ID and password window to show
    // again; nullopt until set. The password is wiped when replaced.
    std::optional<std::string> redispUsername() const { return m_redispUsername; }
    void setRedispUsername(std::optional<std::string> value);
    std::optional<std::string> redispPassword() const { return m_redispPassword; }
    void setRedispPassword(std::optional<std::string> value);

    // The terms of use and the e-mail registration windows
    // (AppDelegateAgreement.cpp), run modally; afterLogin follows when they
    // end well.
    virtual void openZARA0180Window();
    virtual void openZARA0190Window();

    // What a session start and end ask of the notice polling, the
    // sync-folder notices, the automatic-backup schedule and the CSV status
    // notices. The notice parts are in AppDelegateNotices.cpp and
    // AppDelegateCsvNotices.cpp (each fetch after a session check; the
    // popups closed without their closed events).
    virtual void asyncLoadNotice();
    virtual void asyncLoadSyncFolderNotice();
    virtual void closeNoticeForm();
    virtual void closeSyncFolderNoticeForm();
    // Every CSV notice closed and every status check dropped.
    virtual void closeZARG0280Windows();

    // Cancels every running backup of `history` and waits for each (up to
    // 20 checks, one wait apart); the backup timer stops and the scheduled
    // chain of folder runs ends. Any thread (the cancel worker, the
    // browser's logout worker).
    void cancelAutobackup(QVDBackupManagement* management, const HistoryList* history);
    // Cancels every running restore of the registry and waits for each, as above.
    void cancelRestore(QVDRestoreManagement* management);
    // Stops the backup timer and ends the scheduled chain of folder runs. GUI thread.
    void endBackupSchedule();
    // Both of the above, for the browser's logout worker.
    void cancelRunsBeforeLogout(QVDBackupManagement* backups, const HistoryList* backupHistory,
                                QVDRestoreManagement* restores) override;
    // Runs both on a worker of their own, keeping the registries and the
    // session alive until it ends; nothing while one runs.
    void asyncCancel();
    bool isCancelBusy() const { return m_bCancelIsBusy->load(); }
    // The wait between two checks of a cancelled run (1 s; tests shorten it).
    static void setCancelWaitForTesting(std::chrono::milliseconds wait);

    // ---- the terms of use and the e-mail registration (AppDelegateAgreement.cpp) ----

    // What follows when the terms or the e-mail screen closed: a screen that
    // ended well goes on with the e-mail screen or afterLogin; any other end
    // logs out and ends the client (logOutAndQuit).
    void closedZARA0180Window(const std::shared_ptr<QVDExWindowController>& screen);
    void closedZARA0190Window(const std::shared_ptr<QVDExWindowController>& screen);
    // Ends the session on the service (on a worker), clears the login,
    // runs afterLogout and then asks the client to end.
    void logOutAndQuit();

    // ---- notices (AppDelegateNotices.cpp, AppDelegateCsvNotices.cpp) ---------------

    // The notices of the service, shown one after another.
    void searchDispNoticeForm();
    void openNoticeForm(int index);
    void closedNoticeForm();
    std::shared_ptr<QVDNoticeWindowController> noticeWindow() const;
    // The notice on screen; -1 while no notice chain runs.
    int displayNoticeIndex() const { return m_iDisplayNoticeIdx; }
    // The installer URL of the update notice the user chose.
    const std::string& installerDownloadUrl() const { return m_pa_chInstallerDownloadUrl; }

    // The sync folders updated since the last fetch.
    void openSyncFolderNoticeForm();
    void closedSyncFolderNoticeForm() {}
    std::shared_ptr<QVDZARG0270WindowController> syncFolderNoticeWindow() const;
    // The result of the last fetch (null before the first).
    SyncFolderNoticeList* syncFolderNoticeList() const { return m_p_chSyncFolderNoticeList.get(); }

    // The auto-delete status CSV jobs and their notices.
    void openZARG0280NoticeForm(const CsvSaveInfo& info) override;
    void closeROG0280NoticeForm() {}
    void close_ClikROG0280NoticeForm(int64_t tag);
    void xlmStatusRetryPOG0280(const std::string& requestId);
    void breakedTimer();
    void csvStatusCompleted(const std::string& requestId);
    const std::vector<CsvNoticeEntry>& csvNoticeEntries() const { return m_p_cZARG0280Windows.entries(); }
    int64_t csvButtonTagNo() const { return m_p_buttonTagNo; }
    // ---- automatic backup schedule (AppDelegateSchedule.cpp) ---------------------

    // The 60 s tick of a session: records the activity time and, at a
    // scheduled minute, makes the waiting entries and starts the chain of
    // folder runs. A tick that comes late still starts a slot that fell
    // since the previous tick (within kLateTickMinutes), once.
    virtual void tmrBackup_Tick();
    // One entry per configured folder at `time`: waiting ('4', for folders
    // not running; each gets a new client autobackup id) or skipped ('3').
    int makeWaitingHistory(const QDateTime& time);
    int makeSkipHistory(const QDateTime& time);
    // Starts the run of the folder at the chain's index; the run's end
    // calls completedBackup, which goes on with the next folder.
    void searchBackupFolderData();
    void completedBackup();
    // Entries left running or waiting by an ended process become not
    // completed; scheduled times missed since the last activity get '3'
    // entries. *changed tells whether the history changed. afterLogin
    // calls it (and shows 1110 when it changed the history).
    virtual int adjustAutobackupHistory(bool* changed);
    // The computer going to sleep and waking up (the power events).
    virtual void willSleep();
    virtual void didWake();
    void setSleepAdjustAutobackupHistory(bool value) { m_bSleepAdjustAutobackupHistory = value; }
    bool isSleepAdjustAutobackupHistory() const { return m_bSleepAdjustAutobackupHistory; }
    void sleepAdjustAutobackupHistory();
    void nolinkBackupFolderDataDelete();
    void backupRunEnded() override;
    // The folder of the chain being started: -1 no chain, -2 cancelled.
    int execBackupFolderIdx() const { return m_iExecBackupFolderIdx; }
    // How late a tick may come and still start the slot it passed over.
    static constexpr int kLateTickMinutes = 5;

    // ---- update (AppDelegateUpdate.cpp) ------------------------------------------

    // The installer URL the notice flow stores before asyncUpdate.
    void setInstallerDownloadUrl(const char* url);
    // Opens the service's download page of the stored installer URL in the
    // browser; nothing while an update runs. A failure is shown.
    void asyncUpdate();
    // Opens the installer's page for the update notice: 0 or its failure.
    int bwUpdate_DoWork();

    // ---- log and settings export (AppDelegateExport.cpp) --------------------------

    // Asks for a destination folder and packs the settings folder there on
    // a worker; 1223 (logged) while an export runs, else 0.
    int asyncOutputFile() override;

protected:
    // Opens a terms or e-mail screen as the side window `side` and runs it modally.
    void runAgreementScreen(SideWindow side, std::shared_ptr<QVDExWindowController> screen);

    void openTopWindow(TopWindow window);
    void closeTopWindow(TopWindow window);
    // A top-level window closed: the closed handler of its table.
    void topWindowClosed(TopWindow window, const std::shared_ptr<QVDExWindowController>& controller);
    void runClosedStep(const ClosedTable& table, int checkResult, bool loggedIn, int closeId);
    // The state window rule of the first menu command; the two auto-delete
    // commands pass their flags for the browser.
    void stateWindowRule(bool autoDeleteList, bool autoDeleteMailSettings, bool checkProcessingScreen);
    void setStatusImage(const char* trayImage, const char* applicationImage);
    bool askExitQuestion(const ExitQuestion& question) const;
    bool exitConditionHolds(ExitCondition condition) const;
    void openPage(int kind);

    // Shown and asked through the client's message boxes.
    void displayError(int code) const;
    bool displayWarningConfirm(int code) const;

    Services services_;
    ClientRecords records_;
    std::shared_ptr<SessionContext> session_;

    std::array<std::shared_ptr<QVDExWindowController>, kTopWindowCount> m_topWindows;
    std::array<std::shared_ptr<QVDExWindowController>, kSideWindowCount> m_sideWindows;
    QPointF m_pointLocation;

    QMenu* m_p_menu = nullptr;
    std::array<QAction*, kMenuItemCount> m_menuItems{};
    QPointer<TrayMenuWindow> menuWindow_;

    std::array<std::unique_ptr<ClockTimer>, kSessionTimerCount> m_timers;

    std::shared_ptr<WorkerTriple> m_notice;
    std::shared_ptr<WorkerTriple> m_update;
    std::shared_ptr<WorkerTriple> m_outputFile;
    std::shared_ptr<WorkerTriple> m_syncFolderNotice;
    std::shared_ptr<std::atomic<bool>> m_bCancelIsBusy;

    int m_iExecBackupFolderIdx = -1;
    int m_iDisplayNoticeIdx = -1;
    bool m_bSleepAdjustAutobackupHistory = false;
    int64_t m_lScreenKeyMax = 0;
    int64_t m_p_buttonTagNo = 0;
    // The output windows by key; null until the browser has made the list.
    using CsvDownloadingScreenList = std::map<QString, std::shared_ptr<QVDDownloadingWindowController>>;
    std::unique_ptr<CsvDownloadingScreenList> m_pa_htCsvDownloadingScreenList;

    // ---- login and session end --------------------------------------------------------
    std::optional<std::string> m_redispUsername;
    std::optional<std::string> m_redispPassword;
    // Timers stopped from inside their own tick go once the tick has returned.
    std::vector<std::unique_ptr<ClockTimer>> retiredTimers_;

    // ---- notices ---------------------------------------------------------------------
    // The fetches run on threads of their own with what their launcher
    // copied, and touch nothing of the delegate. A failure for a session
    // that has ended by then ends nothing more.
    static void bwNotice_DoWork(NoticeFetch& fetch, WorkerTriple& state);
    void bwNotice_RunWorkerCompleted(const std::shared_ptr<NoticeFetch>& fetch);
    static void bwSyncFolderNotice_DoWork(SyncFolderNoticeFetch& fetch, WorkerTriple& state);
    void bwSyncFolderNotice_RunWorkerCompleted(const std::shared_ptr<SyncFolderNoticeFetch>& fetch);
    // Whether an answer came for the current session: the one it was asked
    // for is current and has not ended.
    bool answersCurrentSession(const std::shared_ptr<SessionContext>& ranFor) const;
    // Whether somebody is logged in (the login data holds a session id).
    bool sessionOpen() const;
    void csvStatusChecked(int64_t tag, const CsvStatusCheck::Result& result);
    void startCsvStatusCheck(CsvNoticeEntry& entry);
    void showCsvOutcome(CsvNoticeEntry& entry, int mode, const CsvStatusCheck::Result& result);
    void afterCsvListChanged();

    std::string m_pa_chInstallerDownloadUrl;
    std::shared_ptr<SyncFolderNoticeList> m_p_chSyncFolderNoticeList;
    CsvNoticeList m_p_cZARG0280Windows;
    // ---- schedule, update and export state ------------------------------------------
    void bwOutputFile_RunWorkerCompleted(int code, const std::string& settingsFolder);
    // The previous tick of the schedule (others record the activity time
    // too), and when adjustAutobackupHistory last ran: slots due until then
    // are recorded, so a late tick does not start them.
    QDateTime lastTickTime_;
    QDateTime lastAdjustTime_;

private:
    // Stands for this object in the windows' closed events (not owning:
    // the delegate outlives its windows and releases their events first).
    std::shared_ptr<void> eventTarget_;
    int pendingChecks_ = 0;
    bool menuCheckBusy_ = false;
    bool terminated_ = false;
    int exitStatus_ = 0;
};

// The state window rule: what the first menu command opens, from the
// session check and the session's state.
enum class StateWindow {
    SessionEnd,    // the check failed: the session-end handling
    Login,         // form 1
    TerminalKey,   // form 11
    Wizard,        // form 2
    Browser,       // form 13
    FoldersShown,  // the Folders window is open already: nothing
    Folders,       // form 12
};
struct StateFacts {
    int checkResult = 0;
    bool loggedIn = false;
    char plan = 0;
    char authMode = 0;
    bool terminalIdStored = false;
    bool initialized = false;
    bool foldersLoaded = false;
    bool foldersOpen = false;
};
StateWindow decideStateWindow(const StateFacts& facts);

}  // namespace tenmori
