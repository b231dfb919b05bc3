// The session in the application against the stand-in: what follows a
// login (the terms and e-mail checks, the first window, the schedule reset,
// the timers), the Folders window loading the roots, logout, the forced
// logout, a logout run twice, and the cancelling of runs at logout.
#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QMenu>
#include <map>
#include <mutex>

#include "LoginTestSupport.h"
#include "api/ApiSession.h"
#include "core/ClientData.h"
#include "core/FileList.h"
#include "core/HistoryData.h"
#include "core/HistoryList.h"
#include "core/LoginData.h"
#include "core/ResultCodes.h"
#include "ui/ErrorRule.h"

using namespace tenmori;
using namespace tenmori::test;

namespace {

class Session : public LoginService {
protected:
    // Logs the sample account in through the login window, up to the browser.
    void logInToBrowser() {
        scheduleSampleAccount();
        start();
        typeAndLogIn();
        ASSERT_TRUE(waitForBrowser());
        settle();
    }

    // Starts the application without windows and with the session of
    // `accountId` in the login record, as a login leaves it.
    LoginData& startWithSession(const char* accountId) {
        recordingFolders = true;
        start();
        app->closeAllForm(0);
        LoginData& login = *app->records().loginData;
        login.setSessionId("S-session");
        login.setAccountId(accountId);
        return login;
    }

    ClockTimer* timer(SessionTimer which) const { return app->sessionTimer(which); }
};

// ---- after a login ---------------------------------------------------------------------

TEST_F(Session, LoginStartsTheTimersAndTheFoldersWindowLoadsTheRoots) {
    logInToBrowser();
    // The Folders window came and went: the browser stands alone.
    EXPECT_EQ(openForms(), std::vector<int>{kFormFolderList});
    EXPECT_NE(std::find(log.begin(), log.end(), "open:13"), log.end());
    EXPECT_EQ(requestCount("GET", "/service/qvd/folder/list"), 1);

    const ClientRecords& records = app->records();
    EXPECT_STREQ(records.myfolderData->getFileName(), "マイフォルダ");
    EXPECT_STRNE(records.groupfolderData->getFileId(), "");
    EXPECT_STRNE(records.syncfolderData->getFileId(), "");
    // Plan '2': the automatic-backup root is named for the login and its id is the login's.
    EXPECT_STREQ(records.autobackupfolderData->getFileName(), "管理者フォルダ(yamada)");
    EXPECT_STREQ(records.loginData->getAutobackupFolderId(), records.autobackupfolderData->getFileId());
    EXPECT_STREQ(records.manualbackupfolderData->getFileId(), "");
    EXPECT_EQ(records.autobackupfolderList->getCount(), 0);

    const std::pair<SessionTimer, int> timers[] = {
        {SessionTimer::Notice, 3600 * 1000},
        {SessionTimer::SyncFolderNotice, 900 * 1000},
        {SessionTimer::Backup, 60 * 1000},
        {SessionTimer::ForceLogout, 1000},
    };
    for (const auto& [which, interval] : timers) {
        SCOPED_TRACE(interval);
        ASSERT_NE(timer(which), nullptr);
        EXPECT_TRUE(timer(which)->isActive());
        EXPECT_EQ(timer(which)->interval(), interval);
        EXPECT_FALSE(timer(which)->isSingleShot());
    }
    EXPECT_EQ(app->steps, (std::vector<std::string>{"asyncLoadNotice", "asyncLoadSyncFolderNotice"}));
    // The administrator's items are in the menu now.
    EXPECT_TRUE(app->menu()->actions().contains(app->menuItem(MenuCommand::AdminSettings)));
    // The timers tick on: a second of the clock changes nothing of the session.
    clock.advance(1000);
    EXPECT_EQ(openForms(), std::vector<int>{kFormFolderList});
    EXPECT_EQ(prompter.count(), 0);
}

TEST_F(Session, AfterLoginChoosesTheFirstWindowAndResetsTheSchedule) {
    struct Case {
        char plan;
        char mode;
        char securityFolderAccess;
        bool initialized;
        bool foldersLoaded;
        int opened;
        bool scheduleReset;
        bool syncNotices;
    };
    const Case cases[] = {
        // The first-run settings while they are not done.
        {'1', '2', '0', false, false, kFormToFolderInput, false, true},
        {'2', '1', '1', false, false, kFormToFolderInput, false, true},
        {'2', '3', '0', false, false, kFormToFolderInput, false, true},
        // Plan '2' on a terminal or internet connection without the security
        // folder: never the wizard, the schedule reset at every login.
        {'2', '1', '0', false, false, kFormFolders, true, true},
        {'2', '4', '0', true, true, kFormFolderList, true, true},
        {'2', '2', '0', true, false, kFormFolders, false, true},
        // Plan '0' gets no sync-folder notices.
        {'0', '2', '0', true, true, kFormFolderList, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("plan ") + c.plan + " mode " + c.mode + " access " + c.securityFolderAccess);
        SetUp();
        LoginData& login = startWithSession("A-table");
        login.setLoginId("someone");
        login.setPlan(c.plan);
        login.setSecurityFolderAccess(c.securityFolderAccess);
        login.setRegistration('1');
        login.setEmail("someone@example.jp");
        app->records().connectSettings->setAuthMode(c.mode);
        ASSERT_EQ(app->makeSessionRecords(), 0);
        BackupSettings& backup = *app->session()->backupSettings();
        backup.setAutoBackupFlg(true);
        backup.setBackupTimingFlg(c.initialized ? '2' : 0);
        // A weekly schedule has a weekday (the history adjustment of the
        // login refuses one without).
        backup.setBackupTimingWeekFriday(true);
        backup.setBackupTimingHour1(3);
        backup.setBackupTimingMin1(15);
        backup.setBackupTimingHour2(4);
        if (c.foldersLoaded) app->records().myfolderData->setFileId("0123456789abcdef0123456789abcdef");
        clock.setNow(QDateTime(QDate(2024, 3, 1), QTime(14, 42)));

        app->checkServiceAvailable();
        EXPECT_EQ(openForms(), std::vector<int>{c.opened});
        EXPECT_EQ(backup.getAutoBackupFlg(), !c.scheduleReset);
        if (c.scheduleReset) {
            EXPECT_EQ(backup.getBackupTimingFlg(), '1');
            EXPECT_EQ(backup.getBackupTimingHour(1), 14);
            EXPECT_EQ(backup.getBackupTimingMin(1), 42);
            EXPECT_EQ(backup.getBackupTimingHour(2), 99);
            EXPECT_EQ(backup.getBackupTimingMin(3), 99);
            BackupSettings saved("A-table");
            ASSERT_EQ(saved.load(), 0);
            EXPECT_FALSE(saved.getAutoBackupFlg());
            EXPECT_EQ(saved.getBackupTimingHour(1), 14);
        }
        EXPECT_EQ(timer(SessionTimer::SyncFolderNotice) != nullptr, c.syncNotices);
        EXPECT_NE(timer(SessionTimer::ForceLogout), nullptr);
        TearDown();
    }
}

TEST_F(Session, TermsAndEmailComeBeforeTheSession) {
    struct Case {
        char registration;
        const char* email;
        const char* step;  // the window asked for, or "" for the session
    };
    const Case cases[] = {
        {'0', "someone@example.jp", "terms"},
        {'0', "", "terms"},
        {'1', "", "email"},
        {'1', "someone@example.jp", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(1, c.registration) + " '" + c.email + "'");
        SetUp();
        LoginData& login = startWithSession("A-terms");
        login.setPlan('1');
        login.setRegistration(c.registration);
        login.setEmail(c.email);
        ASSERT_EQ(app->makeSessionRecords(), 0);
        app->session()->backupSettings()->setBackupTimingFlg('1');
        app->steps.clear();
        app->checkServiceAvailable();
        if (*c.step != '\0') {
            EXPECT_EQ(app->steps, std::vector<std::string>{c.step});
            // Nothing of the session runs before those windows are done.
            EXPECT_EQ(timer(SessionTimer::Notice), nullptr);
            EXPECT_EQ(timer(SessionTimer::ForceLogout), nullptr);
            EXPECT_TRUE(openForms().empty());
        } else {
            EXPECT_EQ(app->steps, (std::vector<std::string>{"asyncLoadNotice", "asyncLoadSyncFolderNotice"}));
            EXPECT_NE(timer(SessionTimer::Notice), nullptr);
        }
        TearDown();
    }
}

// ---- the Folders window ------------------------------------------------------------------

TEST_F(Session, FoldersWindowClosesForTheBrowserOrTheFirstRunSettings) {
    for (const bool scheduled : {true, false}) {
        SCOPED_TRACE(scheduled ? "scheduled" : "not scheduled");
        SetUp();
        logInToBrowser();
        app->closeAllForm(0);
        app->session()->backupSettings()->setBackupTimingFlg(scheduled ? '1' : 0);
        app->records().myfolderData->clear();
        app->openForm(kFormFolders);
        const auto folders = std::dynamic_pointer_cast<QVDFoldersWindowController>(app->topWindow(TopWindow::Folders));
        ASSERT_NE(folders, nullptr);
        // A second start while it loads does nothing.
        folders->asyncFolders();
        ASSERT_TRUE(spinUntil([&] { return folders->isClosed(); }));
        EXPECT_EQ(folders->getOpenFormId(), scheduled ? kClosedWizardDone : kClosedOpenToFolderInput);
        EXPECT_FALSE(folders->getParentClose());
        settle();
        EXPECT_EQ(openForms(), std::vector<int>{scheduled ? kFormFolderList : kFormToFolderInput});
        EXPECT_EQ(requestCount("GET", "/service/qvd/folder/list"), 2);
        EXPECT_STREQ(app->records().myfolderData->getFileName(), "マイフォルダ");
        TearDown();
    }
}

TEST_F(Session, FailedRootLoadShowsItsMessageAndReturnsToTheLogin) {
    struct Case {
        const char* what;
        fake::Fault fault;
        bool maintenanceEverywhere;
        bool forcedLogout;
        std::vector<int> shown;
        bool terminalIdForgotten;
        bool serverLogout;
    };
    auto status = [](int code, int error) {
        fake::Fault fault;
        fault.status = code;
        fault.errorCode = error;
        return fault;
    };
    fake::Fault dropped;
    dropped.dropBeforeResponse = true;
    const Case cases[] = {
        {"maintenance", status(503, -1), true, false, {kErrMaintenance}, false, false},
        {"maintenance while a forced logout runs", status(503, -1), true, true, {}, false, false},
        {"terminal key no longer valid", status(401, 4), false, false, {kErrTerminalKeyInvalid}, true, true},
        {"account suspended", status(401, 67), false, false, {kErrAccountSuspended}, false, true},
        // Any other failure does not open a browser without its folders.
        {"connection lost", dropped, false, false, {}, false, true},
        {"refused", status(409, 31), false, false, {1005}, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SetUp();
        logInToBrowser();
        app->closeAllForm(0);
        app->records().myfolderData->clear();
        app->records().connectSettings->setTerminalAuthId("TA-stored-0123456789abcdef");
        const int logoutsBefore = requestCount("DELETE", "/service/qvd/login");
        svc().injectFault("^/service/qvd/folder/list$", 20, c.fault);
        if (c.maintenanceEverywhere) svc().injectFault("^/service/qvd/login$", 20, c.fault);
        if (c.forcedLogout) app->records().forceLogout->store(true);
        app->openForm(kFormFolders);
        ASSERT_TRUE(spinUntil([this] { return openForms() == std::vector<int>{kFormLogin}; }, 10000))
            << openForms().size();
        settle();
        std::vector<int> shown = prompter.codes();
        if (std::string(c.what) == "connection lost") {
            // The communication failure's own text.
            ASSERT_EQ(shown.size(), 1u);
            EXPECT_TRUE(isCommunicationError(shown.front())) << shown.front();
        } else {
            EXPECT_EQ(shown, c.shown);
        }
        EXPECT_EQ(requestCount("DELETE", "/service/qvd/login") - logoutsBefore, c.serverLogout ? 1 : 0);
        app->records().connectSettings->setAccountId(sampleAccountId().c_str());
        const std::optional<std::string> id = app->records().connectSettings->getTerminalAuthId();
        EXPECT_EQ(!id.has_value() || id->empty(), c.terminalIdForgotten);
        // The session is gone here and the roots are empty.
        EXPECT_EQ(app->records().loginData->getSessionId(), nullptr);
        EXPECT_STREQ(app->records().myfolderData->getFileId(), "");
        EXPECT_EQ(timer(SessionTimer::ForceLogout), nullptr);
        svc().clearFaults();
        TearDown();
    }
}

// ---- logout ------------------------------------------------------------------------------

TEST_F(Session, LogoutForgetsTheLoginOnDiskAndClosesTheWindows) {
    logInToBrowser();
    ASSERT_EQ(rememberedLoginId(), kSampleLogin);
    const std::string sessionId = app->records().loginData->getSessionId();
    // The browser's logout: the session ends on the service, the browser closes with 5.
    ClientData clientData;
    clientData.copy(app->records().clientData.get());
    ASSERT_EQ(api::logout(app->records().connectSettings.get(), &clientData, sessionId.c_str()), 0);
    app->steps.clear();
    // The user moved the browser; the login window after the logout still
    // opens centred, as at start.
    app->topWindow(TopWindow::FolderList)->window()->move(40, 60);
    app->topWindow(TopWindow::FolderList)->closeSelf(true, kFormSessionEnded);
    settle();

    EXPECT_EQ(openForms(), std::vector<int>{kFormLogin});
    EXPECT_EQ(app->steps, std::vector<std::string>{"afterLogout"});
    EXPECT_EQ(requestCount("DELETE", "/service/qvd/login"), 1);
    EXPECT_EQ(rememberedLoginId(), "");
    EXPECT_FALSE(secrets->contains(SecretKind::LoginPassword, kSampleLogin));
    EXPECT_EQ(app->records().loginData->getSessionId(), nullptr);
    EXPECT_STREQ(app->records().myfolderData->getFileId(), "");
    for (SessionTimer which : {SessionTimer::Notice, SessionTimer::SyncFolderNotice, SessionTimer::Backup,
                               SessionTimer::ForceLogout, SessionTimer::CsvUpdate}) {
        EXPECT_EQ(timer(which), nullptr);
    }
    EXPECT_EQ(app->session()->backupManagement(), nullptr);
    EXPECT_GE(cookieDeletions, 1);
    // The new login window does not log in by itself.
    const auto window = loginWindow();
    ASSERT_NE(window, nullptr);
    EXPECT_FALSE(window->isVisibleDispProcessingScreen());
    EXPECT_EQ(app->location(), QVDAppDelegate::centredOrigin(QGuiApplication::primaryScreen()));
    EXPECT_FALSE(app->menu()->actions().contains(app->menuItem(MenuCommand::AdminSettings)));
}

TEST_F(Session, ForcedLogoutByTheFlagShowsNothingAndReturnsToTheLogin) {
    logInToBrowser();
    const auto browser = app->topWindow(TopWindow::FolderList);
    // A window that met maintenance while the flag is set shows nothing.
    app->records().forceLogout->store(true);
    EXPECT_TRUE(applyErrorRule(browser.get(), kErrMaintenance));
    EXPECT_EQ(prompter.count(), 0);
    app->steps.clear();

    clock.advance(1000);
    settle();
    EXPECT_TRUE(browser->isClosed());
    EXPECT_EQ(openForms(), std::vector<int>{kFormLogin});
    EXPECT_FALSE(app->records().forceLogout->load());
    EXPECT_EQ(prompter.count(), 0);
    EXPECT_EQ(app->records().loginData->getSessionId(), nullptr);
    EXPECT_EQ(timer(SessionTimer::ForceLogout), nullptr);
    // The tick's logout, and the browser's closed handler's once more.
    EXPECT_GE(std::count(app->steps.begin(), app->steps.end(), "afterLogout"), 1);
    EXPECT_EQ(rememberedLoginId(), "");
    // Without the flag the tick does nothing.
    clock.advance(5000);
    EXPECT_EQ(openForms(), std::vector<int>{kFormLogin});
}

// A backup registry whose runs end a few checks after they were cancelled,
// and a restore registry with run windows likewise; both count what they were asked.
class EndingRuns final : public QVDBackupManagement {
public:
    std::map<std::string, int> checksLeft;  // running ids -> checks until it has ended once cancelled
    std::vector<std::string> cancelled;
    int errorSkipClosings = 0;
    std::optional<std::string> forceDisplay;
    mutable std::mutex mutex;

    char checkExecBackup(const char* id) override {
        std::lock_guard lock(mutex);
        auto it = checksLeft.find(id);
        if (it == checksLeft.end()) return '0';
        if (std::find(cancelled.begin(), cancelled.end(), id) != cancelled.end() && --it->second <= 0) {
            checksLeft.erase(it);
            return '0';
        }
        return '3';
    }
    char announceBackup(const char* id, char) override {
        std::lock_guard lock(mutex);
        return checksLeft.count(id) != 0 ? '1' : '0';
    }
    void withdrawBackup(const char*) override {}
    int execBackup(const HistoryData*, char, CompletedHandler, QVariant) override { return 0; }
    void cancelBackup(const char* id) override {
        std::lock_guard lock(mutex);
        cancelled.push_back(id);
    }
    void closeAllErrorSkipDialogs() override { ++errorSkipClosings; }
    void nolinkBackupFolderDataDelete() override {}
    std::optional<std::string> getForceDisplayClientAutobackupId() const override { return forceDisplay; }
    void setForceDisplayClientAutobackupId(const char* id) override {
        forceDisplay = id == nullptr ? std::nullopt : std::optional<std::string>(id);
    }
};

class RestoreRun final : public RestoreRunWindow {
public:
    explicit RestoreRun(std::string id) : id_(std::move(id)) {}
    char getMode() const override { return '1'; }
    std::string getClientRestoreId() const override { return id_; }

private:
    std::string id_;
};

class EndingRestores final : public QVDRestoreManagement {
public:
    std::vector<std::string> running;
    std::vector<std::string> cancelled;
    mutable std::mutex mutex;

    std::vector<std::shared_ptr<RestoreRunWindow>> getRestoreState2WindowControllerList() const override {
        std::lock_guard lock(mutex);
        std::vector<std::shared_ptr<RestoreRunWindow>> windows;
        for (const std::string& id : running) windows.push_back(std::make_shared<RestoreRun>(id));
        return windows;
    }
    char checkExecRestore(const char* id) override {
        std::lock_guard lock(mutex);
        return std::find(cancelled.begin(), cancelled.end(), id) != cancelled.end() ? '0' : '1';
    }
    void cancelRestore(const char* id) override {
        std::lock_guard lock(mutex);
        cancelled.push_back(id);
    }
    void closeAllErrorSkipDialogs() override {}
    std::optional<std::string> getForceDisplayClientRestoreId() const override { return std::nullopt; }
    void setForceDisplayClientRestoreId(const char*) override {}
};

TEST_F(Session, LogoutCancelsRunningRunsOnceAndTwiceLeavesTheSameState) {
    auto backups = std::make_shared<EndingRuns>();
    backups->checksLeft = {{"run-a", 3}, {"run-b", 2}};
    auto restores = std::make_shared<EndingRestores>();
    restores->running = {"0123456789abcdef0123456789abcdef"};
    services.backupManagementFactory = [backups] { return backups; };
    services.restoreManagementFactory = [restores] { return restores; };
    logInToBrowser();
    HistoryList* history = app->session()->backupHistoryList();
    for (const char* id : {"run-a", "idle-run", "run-b"}) {
        HistoryData entry;
        entry.setClientAutobackupId(id);
        ASSERT_EQ(history->addHistoryData(&entry, '0'), 0);
    }

    app->afterLogout();
    EXPECT_TRUE(app->isCancelBusy());
    // A second logout while the cancel worker runs starts no other, and
    // leaves what the first left.
    app->afterLogout();
    ASSERT_TRUE(spinUntil([this] { return !app->isCancelBusy(); }));
    EXPECT_EQ(backups->cancelled, (std::vector<std::string>{"run-a", "run-b"}));
    EXPECT_TRUE(backups->checksLeft.empty());
    EXPECT_EQ(restores->cancelled, restores->running);
    EXPECT_EQ(backups->errorSkipClosings, 1);
    EXPECT_EQ(app->session()->backupManagement(), nullptr);
    EXPECT_EQ(app->session()->restoreManagement(), nullptr);
    EXPECT_EQ(app->records().loginData->getSessionId(), nullptr);
    EXPECT_EQ(app->records().loginData->getRegistration(), 0);
    EXPECT_EQ(rememberedLoginId(), "");
    EXPECT_FALSE(app->records().forceLogout->load());
    EXPECT_EQ(timer(SessionTimer::Backup), nullptr);
    // The browser closed as the user would close it: its closed handler
    // found no session and opened the login window.
    settle();
    EXPECT_EQ(openForms(), std::vector<int>{kFormLogin});
    // Logging out is no request of its own.
    EXPECT_EQ(requestCount("DELETE", "/service/qvd/login"), 0);
}

// The application may end while its cancel worker still waits for runs to
// end: the worker finishes its runs without reaching the delegate.
TEST_F(Session, CancelWorkerOutlivesTheApplication) {
    auto backups = std::make_shared<EndingRuns>();
    backups->checksLeft = {{"run-a", 4}};
    auto restores = std::make_shared<EndingRestores>();
    restores->running = {"0123456789abcdef0123456789abcdef"};
    services.backupManagementFactory = [backups] { return backups; };
    services.restoreManagementFactory = [restores] { return restores; };
    logInToBrowser();
    HistoryData entry;
    entry.setClientAutobackupId("run-a");
    ASSERT_EQ(app->session()->backupHistoryList()->addHistoryData(&entry, '0'), 0);
    QVDAppDelegate::setCancelWaitForTesting(std::chrono::milliseconds(20));

    app->afterLogout();
    ASSERT_TRUE(app->isCancelBusy());
    app->closeAllForm(0);
    app.reset();
    const bool ended = spinUntil([&] {
        std::lock_guard lock(restores->mutex);
        return !restores->cancelled.empty();
    });
    QVDAppDelegate::setCancelWaitForTesting(std::chrono::milliseconds(1));
    ASSERT_TRUE(ended);
    std::lock_guard lock(backups->mutex);
    EXPECT_EQ(backups->cancelled, std::vector<std::string>{"run-a"});
    EXPECT_TRUE(backups->checksLeft.empty());
}

TEST_F(Session, TickShowsTheRunARegistryAsksFor) {
    auto backups = std::make_shared<EndingRuns>();
    services.backupManagementFactory = [backups] { return backups; };
    logInToBrowser();
    backups->forceDisplay = "0123456789abcdef0123456789abcdef";
    auto* browser = dynamic_cast<RecordingBrowser*>(app->browser());
    ASSERT_NE(browser, nullptr);
    clock.advance(1000);
    EXPECT_EQ(browser->calls, std::vector<std::string>{"forceDisplayHistory"});
    EXPECT_STREQ(app->topWindow(TopWindow::FolderList)->forceDisplayClientAutobackupId(),
                 "0123456789abcdef0123456789abcdef");
    EXPECT_FALSE(backups->forceDisplay.has_value());
    clock.advance(1000);
    EXPECT_EQ(browser->calls.size(), 1u);
}

}  // namespace
