// The per-account records of a session, their hand-over to windows, and the
// error rule of the screens.
#include <gtest/gtest.h>
#include <QDir>

#include "ShellTestSupport.h"
#include "core/ClientData.h"
#include "core/FileData.h"
#include "core/FileList.h"
#include "core/HistoryData.h"
#include "core/HistoryList.h"
#include "core/NoticeList.h"
#include "core/ResultCodes.h"
#include "storage/ActiveTime.h"
#include "storage/BackupSettings.h"
#include "storage/ConnectSettings.h"
#include "storage/HistoryFiles.h"
#include "storage/LoginSettings.h"
#include "storage/MoveSettings.h"
#include "storage/NoticeSettings.h"
#include "storage/WidgetSettings.h"
#include "storage/WindowSettings.h"
#include "ui/ErrorRule.h"
#include "ui/SessionContext.h"

using namespace tenmori;
using namespace tenmori::test;

namespace {

// Builds sessions with makeAll from fresh client records and checks which records exist, who
// shares them and how long they live. Client records are shared pointers owned outside the
// session, while settings, lists and registries belong to the SessionContext. Windows expose both
// kinds as raw pointers, so the lifetime tests drop owners one by one and watch through weak
// pointers. The last test runs applyErrorRule over a table of codes, with and without a forced
// logout.
ClientRecords makeClientRecords() {
    ClientRecords records;
    records.loginData = std::make_shared<LoginData>();
    records.loginSettings = std::make_shared<LoginSettings>();
    records.connectSettings = std::make_shared<ConnectSettings>();
    records.clientData = std::make_shared<ClientData>();
    records.forceLogout = std::make_shared<std::atomic<bool>>(false);
    records.myfolderData = std::make_shared<FileData>();
    records.groupfolderData = std::make_shared<FileData>();
    records.syncfolderData = std::make_shared<FileData>();
    records.autobackupfolderData = std::make_shared<FileData>();
    records.manualbackupfolderData = std::make_shared<FileData>();
    records.autobackupfolderList = std::make_shared<FileList>();
    records.manualbackupfolderList = std::make_shared<FileList>();
    return records;
}

TEST(SessionContext, MakesTheAccountsRecordsFromItsFilesInOrder) {
    const char* account = "A-made";
    // What an earlier session of the account left.
    {
        // The files must be written before makeAll runs, since that is when the session loads
        // them.
        BackupSettings backup(account);
        backup.setBackupTimingFlg('2');
        ASSERT_EQ(backup.save(), 0);
        MoveSettings move(account);
        move.setHideMoveConfirmFlg(true);
        ASSERT_EQ(move.save(), 0);
        NoticeList notices(account);
        ASSERT_EQ(notices.setReadNotice("N1"), 0);
        HistoryList history;
        HistoryData run;
        run.setClientAutobackupId("B1");
        ASSERT_EQ(history.addHistoryData(&run, '1'), 0);
        ASSERT_EQ(saveBackupHistoryList(&history, account), 0);
    }
    ClientRecords records = makeClientRecords();
    auto backups = std::make_shared<ScriptedBackupManagement>();
    SessionContext session(account);
    // Starting from "x" shows that a successful makeAll empties the name instead of leaving it
    // untouched.
    std::string failed = "x";
    // The factory returns the test's own object, so what the session hands to the registry can be
    // inspected afterwards. The null third argument is the restore factory.
    ASSERT_EQ(session.makeAll(
                  records, [backups] { return backups; }, nullptr, &failed),
              0);
    EXPECT_EQ(failed, "");
    EXPECT_TRUE(session.backupSettings()->isInitialized());
    EXPECT_EQ(session.backupSettings()->getBackupTimingFlg(), '2');
    EXPECT_TRUE(session.moveSettings()->getHideMoveConfirmFlg());
    EXPECT_TRUE(session.noticeList()->isReadNotice("N1"));
    // Only a backup history was saved above, with one run, so the counts are 1, 0 and 0: a list
    // without a file is still made, but empty.
    EXPECT_EQ(session.backupHistoryList()->getCount(), 1);
    EXPECT_EQ(session.restoreHistoryList()->getCount(), 0);
    EXPECT_EQ(session.deleteHistoryList()->getCount(), 0);
    ASSERT_NE(session.widgetSettings(), nullptr);
    ASSERT_NE(session.windowSettings(), nullptr);
    ASSERT_NE(session.noticeSettings(), nullptr);
    ASSERT_NE(session.activeTime(), nullptr);
    // The registries: the given engine with the session's records, the idle one otherwise.
    EXPECT_EQ(session.backupManagement(), backups.get());
    // These comparisons are by address: the registry has to work on the very records of the
    // session and the client, and equal copies would fail.
    EXPECT_EQ(backups->loginData(), records.loginData.get());
    EXPECT_EQ(backups->backupSettings(), session.backupSettings());
    EXPECT_EQ(backups->widgetSettings(), session.widgetSettings());
    EXPECT_EQ(backups->noticeSettings(), session.noticeSettings());
    EXPECT_EQ(backups->connectSettings(), records.connectSettings.get());
    EXPECT_EQ(backups->clientData(), records.clientData.get());
    EXPECT_EQ(backups->forceLogout(), records.forceLogout.get());
    EXPECT_EQ(backups->backupHistoryList(), session.backupHistoryList());
    ASSERT_NE(session.restoreManagement(), nullptr);
    EXPECT_EQ(session.restoreManagement()->checkExecRestore("R1"), '0');
    EXPECT_EQ(session.restoreManagement()->restoreHistoryList(), session.restoreHistoryList());
}

TEST(SessionContext, StopsAtTheFirstFailingMakerAndNamesIt) {
    std::vector<std::string> order(SessionContext::kMakerOrder,
                                   SessionContext::kMakerOrder + SessionContext::kMakerCount);
    // The registries stand last because they are handed settings and history lists that earlier
    // makers produce. Changing the order or adding a maker has to be repeated in this list.
    EXPECT_EQ(order,
              (std::vector<std::string>{"makeBackupSettings", "makeWidgetSettings", "makeWindowSettings",
                                        "makeNoticeSettings", "makeMoveSettings", "makeActiveTime", "makeNoticeList",
                                        "makeBackupHistoryList", "makeRestoreHistoryList", "makeDeleteHistoryList",
                                        "makeBackupManagement", "makeRestoreManagement"}));
    ClientRecords records = makeClientRecords();
    {
        // A file where the account's folder has to be: its first record
        // cannot be made, and nothing after it is.
        const char* account = "A-blocked";
        // The data folder itself has to exist, or the blocking file could not be written into it.
        QDir().mkpath(QString::fromStdString(dataFolder()));
        writeWholeFile(dataFolder() + "/" + account, "not a folder");
        SessionContext session(account);
        std::string failed;
        EXPECT_NE(session.makeAll(records, nullptr, nullptr, &failed), 0);
        EXPECT_EQ(failed, "makeBackupSettings");
        // These are the second, tenth and eleventh makers; all three being null shows that makeAll
        // stopped after the first.
        EXPECT_EQ(session.widgetSettings(), nullptr);
        EXPECT_EQ(session.deleteHistoryList(), nullptr);
        EXPECT_EQ(session.backupManagement(), nullptr);
    }
    {
        // No backup engine: the restore registry is not made either.
        SessionContext session("A-no-engine");
        std::string failed;
        // A factory that returns an empty pointer is a failure, reported as kErrNoMemory. Passing
        // no factory at all is accepted, as the next test does.
        EXPECT_EQ(session.makeAll(
                      records, [] { return std::shared_ptr<QVDBackupManagement>(); }, nullptr, &failed),
                  kErrNoMemory);
        EXPECT_EQ(failed, "makeBackupManagement");
        // The tenth maker's list survives the failure of the eleventh: makeAll does not undo what
        // it has made, so a failed session is partly filled.
        EXPECT_NE(session.deleteHistoryList(), nullptr);
        EXPECT_EQ(session.backupManagement(), nullptr);
        EXPECT_EQ(session.restoreManagement(), nullptr);
    }
}

TEST(SessionContext, WindowsKeepTheirSessionAliveUntilTheyGo) {
    ClientRecords records = makeClientRecords();
    auto session = std::make_shared<SessionContext>("A-alive");
    ASSERT_EQ(session->makeAll(records, nullptr, nullptr), 0);
    WindowLog log;
    auto window = makeShared<RecordingWindow>(1, &log);
    // The mask picks one record owned by the session and one owned by the client. Records it does
    // not name stay null in the window, as the two checks on connectSettings and widgetSettings
    // show.
    handRecords(window.get(), kRecordBackupSettings | kRecordLoginData, records, session);
    EXPECT_EQ(window->backupSettings(), session->backupSettings());
    EXPECT_EQ(window->loginData(), records.loginData.get());
    EXPECT_EQ(window->connectSettings(), nullptr);
    EXPECT_EQ(window->widgetSettings(), nullptr);

    // A new login replaces the application's session; the window's stays.
    std::weak_ptr<SessionContext> watched = session;
    // This drops the test's own share only. The window's raw backupSettings pointer stays valid
    // because handRecords also gave the window a share of the session.
    session.reset();
    EXPECT_FALSE(watched.expired());
    EXPECT_EQ(window->backupSettings()->getAccountId(), std::string("A-alive"));
    window.reset();
    // Events run before the check so that a release deferred to the event loop has taken place.
    settleEvents();
    EXPECT_TRUE(watched.expired());
}

// A screen opened by another is handed its opener's records and keeps them,
// and the opener's session, as long as it lives: a worker keeps its own
// screen only, and may still run when the opener and the application have
// let go (a quit).
TEST(SessionContext, OpenedScreensKeepWhatTheirOpenerWasHanded) {
    // The weak pointers and the child are declared outside the block so that they outlast the
    // records, the session and the opener, which all go at its end.
    std::weak_ptr<ConnectSettings> connect;
    std::weak_ptr<SessionContext> watched;
    WindowLog log;
    auto child = makeShared<RecordingWindow>(2, &log);
    {
        ClientRecords records = makeClientRecords();
        connect = records.connectSettings;
        auto session = std::make_shared<SessionContext>("A-opener");
        watched = session;
        auto opener = makeShared<RecordingWindow>(1, &log);
        // One client record and one session record are handed over, so both kinds of ownership are
        // covered when the child receives them.
        handRecords(opener.get(), kRecordConnectSettings | kRecordBackupSettings, records, session);
        opener->setSettingsToWindowController(child.get());
        // Handed them twice over, a screen keeps one of each.
        const size_t holders = child->children().size();
        opener->setSettingsToWindowController(child.get());
        // The shares are held by QObject children of the screen, so an unchanged child count means
        // the second hand-over added no further holder.
        EXPECT_EQ(child->children().size(), holders);
    }
    settleEvents();
    EXPECT_FALSE(connect.expired());
    EXPECT_FALSE(watched.expired());
    // The child must point to the opener's own record, which by now only the child keeps alive.
    EXPECT_EQ(child->connectSettings(), connect.lock().get());
    child.reset();
    settleEvents();
    EXPECT_TRUE(connect.expired());
    EXPECT_TRUE(watched.expired());
}

TEST(ErrorRule, ShowsAndClosesAsEveryScreenDoes) {
    struct Case {
        int code;
        bool forcedLogout;
        bool shown;
        bool closes;
    };
    // Closing depends on the code alone: kErrMaintenance closes with the flag and without it. The
    // flag only silences the maintenance message; 1070 and kErrTerminalKeyInvalid are shown even
    // during a forced logout.
    const Case cases[] = {
        {0, false, false, false},
        {1001, false, true, false},
        {1070, true, true, false},
        {kErrMaintenance, false, true, true},
        {kErrMaintenance, true, false, true},
        {kErrTerminalKeyInvalid, true, true, true},
        {kErrAccountSuspended, false, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.code) + (c.forcedLogout ? " forced" : ""));
        // A new prompter for each case keeps messages of earlier rows out of codes().
        RecordingPrompter prompter;
        ScopedPrompter installed(prompter);
        std::atomic<bool> forced(c.forcedLogout);
        WindowLog log;
        auto screen = makeShared<RecordingWindow>(40, &log);
        screen->setForceLogout(&forced);
        screen->showSelf();
        EXPECT_EQ(applyErrorRule(screen.get(), c.code), c.closes);
        // The whole list is compared, so a message shown twice fails just as a missing one does.
        EXPECT_EQ(prompter.codes(), c.shown ? std::vector<int>{c.code} : std::vector<int>{});
        EXPECT_EQ(screen->isClosed(), c.closes);
        if (c.closes) {
            // A screen closed by the rule leaves with form id 5 and the parent-close mark, which
            // its opener can read after the close.
            EXPECT_EQ(screen->getOpenFormId(), 5);
            EXPECT_TRUE(screen->getParentClose());
        } else {
            // For codes such as 0 or 1001 the rule leaves the screen open, so the case closes it
            // before the next row.
            screen->closeSelf();
        }
    }
    settleEvents();
}

}  // namespace
