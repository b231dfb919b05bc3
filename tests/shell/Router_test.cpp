// The router: the state window rule, opening and closing the top-level
// windows, what follows when each of them closed, and the accessors.
#include <gtest/gtest.h>
#include <QAction>

#include "ShellTestSupport.h"
#include "core/FileData.h"
#include "core/FileList.h"
#include "core/ResultCodes.h"
#include "storage/BackupSettings.h"
#include "storage/ConnectSettings.h"

using namespace tenmori;
using namespace tenmori::test;

namespace {

// Gives a failed comparison a readable name in place of a number. There is no default label, so a
// compiler that checks switches can report a new enumerator; a value outside the enumeration ends
// at "?".
const char* stateName(StateWindow window) {
    switch (window) {
        case StateWindow::SessionEnd:
            return "SessionEnd";
        case StateWindow::Login:
            return "Login";
        case StateWindow::TerminalKey:
            return "TerminalKey";
        case StateWindow::Wizard:
            return "Wizard";
        case StateWindow::Browser:
            return "Browser";
        case StateWindow::FoldersShown:
            return "FoldersShown";
        case StateWindow::Folders:
            return "Folders";
    }
    return "?";
}

// The rule is a plain function of the facts, so it is tested without a fixture. The order of its
// checks matters: failed check, login, terminal id, first-run settings, folders. The first row
// shows it, where code 1070 wins although the user is logged in and the folders are loaded.
TEST(StateWindowRule, DecidesFromTheCheckAndTheSessionState) {
    struct Case {
        StateFacts facts;
        StateWindow expected;
    };
    // The arguments are positional, and the last four are all booleans in the order terminal id
    // stored, initialized, folders loaded, folders open. Swapping two of them still compiles.
    auto facts = [](int rc, bool in, char plan, char mode, bool terminal, bool init, bool loaded, bool open) {
        StateFacts f;
        f.checkResult = rc;
        f.loggedIn = in;
        f.plan = plan;
        f.authMode = mode;
        f.terminalIdStored = terminal;
        f.initialized = init;
        f.foldersLoaded = loaded;
        f.foldersOpen = open;
        return f;
    };
    // With plan '2' and no terminal id, modes '1', '3' and '4' ask for the key while '2' and '5'
    // go on to the browser. Plan '1' does not ask even in mode '1', and neither does plan '2' once
    // an id is stored. The wizard comes before the Folders window even when that window is already
    // open.
    const Case cases[] = {
        {facts(1070, true, '2', '1', false, true, true, false), StateWindow::SessionEnd},
        {facts(9006, false, '1', '2', false, false, false, false), StateWindow::SessionEnd},
        {facts(0, false, '2', '1', false, true, true, false), StateWindow::Login},
        // Plan '2' on a terminal connection without a terminal id.
        {facts(0, true, '2', '1', false, true, true, false), StateWindow::TerminalKey},
        {facts(0, true, '2', '3', false, true, true, false), StateWindow::TerminalKey},
        {facts(0, true, '2', '4', false, true, true, false), StateWindow::TerminalKey},
        {facts(0, true, '2', '2', false, true, true, false), StateWindow::Browser},
        {facts(0, true, '2', '5', false, true, true, false), StateWindow::Browser},
        {facts(0, true, '1', '1', false, true, true, false), StateWindow::Browser},
        {facts(0, true, '2', '1', true, true, true, false), StateWindow::Browser},
        // Then the first-run wizard, the browser, the Folders window.
        {facts(0, true, '2', '1', true, false, true, false), StateWindow::Wizard},
        {facts(0, true, '1', '2', false, false, false, true), StateWindow::Wizard},
        {facts(0, true, '1', '2', false, true, false, true), StateWindow::FoldersShown},
        {facts(0, true, '1', '2', false, true, false, false), StateWindow::Folders},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("expected ") + stateName(c.expected) + " plan " + c.facts.plan + " mode " +
                     c.facts.authMode);
        EXPECT_STREQ(stateName(decideStateWindow(c.facts)), stateName(c.expected));
    }
}

// A session whose first-run settings are done and whose root folders are loaded.
void completeSession(ShellFixture& fixture, bool foldersLoaded) {
    // Needs fixture.start() first, since it works on the running delegate. The login comes before
    // the session records, and those before the timing flag, because the flag is written into the
    // session's backup settings.
    fixture.logIn();
    QVDAppDelegate& app = *fixture.delegate;
    ASSERT_EQ(app.makeSessionRecords(), 0);
    app.session()->backupSettings()->setBackupTimingFlg('1');
    // A file id in the root folder record is what counts as loaded folders. Left unset, the state
    // rule chooses the Folders window instead of the browser.
    if (foldersLoaded) app.records().myfolderData->setFileId("0123456789abcdef0123456789abcdef");
}

TEST(StateWindowRule, MenuCommandOpensTheWindowOfTheState) {
    ShellFixture fixture;
    QVDAppDelegate& app = fixture.start();
    // Clears whatever windows the start left open, so openForms() below lists just what the
    // command opened.
    app.closeAllForm(0);

    completeSession(fixture, false);
    app.tsmSettings_Click();
    fixture.settle();
    // One command makes one session check. The window is chosen from its result, which is why
    // settle() has to run before anything is compared.
    EXPECT_EQ(fixture.check.calls.load(), 1);
    EXPECT_EQ(fixture.openForms(), std::vector<int>{kFormFolders});
    // With the Folders window open, nothing more.
    app.tsmSettings_Click();
    fixture.settle();
    EXPECT_EQ(fixture.openForms(), std::vector<int>{kFormFolders});

    // Turns the folders into loaded ones while the Folders window is open. The next command then
    // picks the browser, and opening it closes the Folders window.
    app.records().myfolderData->setFileId("0123456789abcdef0123456789abcdef");
    app.tsmSettings_Click();
    fixture.settle();
    EXPECT_EQ(fixture.openForms(), std::vector<int>{kFormFolderList});
}

// Follows a failing check through the menu command: which message is shown, and whether the
// session ends. The two are independent, as 1001 shows its message but keeps the session, and
// maintenance under a forced logout ends the session without a message.
TEST(StateWindowRule, FailedCheckEndsTheSessionOnlyForSessionEndingCodes) {
    struct Case {
        int code;
        bool forcedLogout;
        std::vector<int> shown;
        bool endsSession;
    };
    // The forced-logout flag silences the maintenance message but not the one for an invalid
    // terminal key, which is shown although the flag is set.
    const Case cases[] = {
        {1070, false, {}, false},  // communication errors show nothing
        {kErrMaintenance, false, {kErrMaintenance}, true},
        {kErrMaintenance, true, {}, true},  // the one who set the flag told the user
        {kErrTerminalKeyInvalid, true, {kErrTerminalKeyInvalid}, true},
        {kErrAccountSuspended, false, {kErrAccountSuspended}, true},
        {1001, false, {1001}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        ShellFixture fixture;
        TestDelegate& app = fixture.start();
        app.closeAllForm(0);
        completeSession(fixture, true);
        // Set after the session was completed, so the failure meets the menu command and not the
        // preparation.
        fixture.check.result = c.code;
        app.records().forceLogout->store(c.forcedLogout);
        app.tsmSettings_Click();
        fixture.settle();
        EXPECT_EQ(fixture.prompter.codes(), c.shown);
        if (c.endsSession) {
            // Exactly one logout step: ending the session twice would show here as a second entry.
            EXPECT_EQ(app.steps, std::vector<std::string>{"afterLogout"});
            EXPECT_EQ(fixture.openForms(), std::vector<int>{kFormLogin});
            EXPECT_EQ(app.records().loginData->getSessionId(), nullptr);
            // Ending the session also resets the flag. Left set, it would silence the next
            // maintenance message, as the third row shows.
            EXPECT_FALSE(app.records().forceLogout->load());
        } else {
            EXPECT_TRUE(app.steps.empty());
            EXPECT_TRUE(fixture.openForms().empty());
        }
    }
}

TEST(Router, EachFormOpensItsWindowWithItsRecords) {
    struct Case {
        int form;
        TopWindow window;
        // A bit mask of RecordKind values, tested bit by bit against what the window really holds.
        RecordSet records;
    };
    const Case cases[] = {
        {kFormLogin, TopWindow::Login, kLoginRecords},
        {kFormImageAuthLogin, TopWindow::ImageAuthLogin, kLoginRecords},
        {kFormToFolderInput, TopWindow::ToFolderInput, kWizardRecords},
        {kFormFromFolderInput, TopWindow::FromFolderInput, kWizardRecords},
        {kFormBackupTimingInput, TopWindow::BackupTimingInput, kWizardRecords},
        {kFormFolders, TopWindow::Folders, kFoldersRecords},
        {kFormFolderList, TopWindow::FolderList, kBrowserRecords},
        // Last: the router closing it runs its closed handler, which ends
        // this session (no terminal id is stored).
        {kFormTerminalAuthKeyInput, TopWindow::TerminalAuthKeyInput, kTerminalKeyRecords},
    };
    // One fixture serves all rows, unlike in most tests here. Each openForm() therefore also
    // closes the window of the row before, which is why the order of the rows matters.
    ShellFixture fixture;
    QVDAppDelegate& app = fixture.start();
    completeSession(fixture, true);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.form);
        // Set anew for each row, because a window that closes can leave its own position as the
        // application's location.
        app.setLocation(QPointF(120, 80));
        app.openForm(c.form);
        fixture.settle();
        const auto window = fixture.open(c.window);
        ASSERT_NE(window, nullptr);
        EXPECT_EQ(window->form(), c.form);
        EXPECT_TRUE(window->isVisible());
        // Every record of the form's set is handed over, no other.
        const ClientRecords& r = app.records();
        const SessionContext& s = *app.session();
        // Pairs each kind with whether the window holds the very object of the application or the
        // session. Two null pointers would compare equal, so a record that was not made would look
        // handed over; completeSession() has to run first.
        const std::pair<RecordKind, bool> handed[] = {
            {kRecordLoginData, window->loginData() == r.loginData.get()},
            {kRecordLoginSettings, window->loginSettings() == r.loginSettings.get()},
            {kRecordBackupSettings, window->backupSettings() == s.backupSettings()},
            {kRecordWidgetSettings, window->widgetSettings() == s.widgetSettings()},
            {kRecordWindowSettings, window->windowSettings() == s.windowSettings()},
            {kRecordNoticeSettings, window->noticeSettings() == s.noticeSettings()},
            {kRecordConnectSettings, window->connectSettings() == r.connectSettings.get()},
            {kRecordMoveSettings, window->moveSettings() == s.moveSettings()},
            {kRecordActiveTime, window->activeTime() == s.activeTime()},
            {kRecordClientData, window->clientData() == r.clientData.get()},
            {kRecordForceLogout, window->forceLogout() == r.forceLogout.get()},
            {kRecordBackupHistoryList, window->backupHistoryList() == s.backupHistoryList()},
            {kRecordRestoreHistoryList, window->restoreHistoryList() == s.restoreHistoryList()},
            {kRecordDeleteHistoryList, window->deleteHistoryList() == s.deleteHistoryList()},
            {kRecordBackupManagement, window->backupManagement() == s.backupManagement()},
            {kRecordRestoreManagement, window->restoreManagement() == s.restoreManagement()},
            {kRecordFolders, window->myfolderData() == r.myfolderData.get() &&
                                 window->manualbackupfolderList() == r.manualbackupfolderList.get()},
        };
        for (const auto& [kind, isShared] : handed) {
            // Names the failing kind by its bit value, since the rows of this inner table have no
            // text of their own.
            SCOPED_TRACE(static_cast<uint32_t>(kind));
            EXPECT_EQ(isShared, (c.records & kind) != 0);
        }
        EXPECT_EQ(window->givenLocation(), QPointF(120, 80));
    }
}

TEST(Router, OtherFormsCloseEveryWindowButTheBrowser) {
    ShellFixture fixture;
    QVDAppDelegate& app = fixture.start();
    completeSession(fixture, true);
    app.openForm(kFormFolderList);
    app.openForm(kFormToFolderInput);
    // The browser opened first but is listed last: openForms() does not follow the order of
    // opening, so the expected lists must not either.
    EXPECT_EQ(fixture.openForms(), (std::vector<int>{kFormToFolderInput, kFormFolderList}));
    app.openForm(kFormFromFolderInput);
    EXPECT_EQ(fixture.openForms(), (std::vector<int>{kFormFromFolderInput, kFormFolderList}));
    // Ids without a window only close.
    for (int id : {3, 4, 5, 6, 7, 99}) app.openForm(id);
    // The wizard window is gone although none of these ids opened anything in its place. The
    // browser outlasts even the unknown id 99.
    EXPECT_EQ(fixture.openForms(), std::vector<int>{kFormFolderList});
    fixture.settle();
    // None of the windows closed by the router ran its closed handler.
    EXPECT_TRUE(fixture.delegate->steps.empty());
}

TEST(Router, CloseAllFormClosesInItsOrderAndKeepsTheBrowserFor13) {
    for (int argument : {kFormFolderList, kFormLogin}) {
        SCOPED_TRACE(argument);
        ShellFixture fixture;
        TestDelegate& app = fixture.start();
        app.closeAllForm(0);
        // openTopWindow() opens a window without closing the others, which openForm() would do.
        // That is how all eight can be open together.
        for (const TopWindowInfo& info : kTopWindows) app.openTopWindow(info.window);
        ASSERT_EQ(fixture.openForms().size(), 8u);
        // Forgets the opening entries, so the log can be compared as a whole with the closing
        // order.
        fixture.log.clear();
        app.closeAllForm(argument);
        // The order is part of what is tested, not just the set. With the browser kept, "close:13"
        // is missing and the seven other entries keep their places; otherwise it comes just before
        // "close:11".
        std::vector<std::string> expected = {"close:10", "close:1", "close:2", "close:8", "close:9", "close:12"};
        if (argument != kFormFolderList) expected.push_back("close:13");
        expected.push_back("close:11");
        EXPECT_EQ(fixture.log, expected);
        const std::vector<int> stillOpen =
            argument == kFormFolderList ? std::vector<int>{kFormFolderList} : std::vector<int>{};
        EXPECT_EQ(fixture.openForms(), stillOpen);
        // Only the terminal-key window's closed handler runs: nobody is
        // logged in, so the session ends (which closes a browser, whose own
        // handler ends it once more) and the login window opens.
        fixture.settle();
        const std::vector<std::string> steps = argument == kFormFolderList
                                                   ? std::vector<std::string>{"afterLogout", "afterLogout"}
                                                   : std::vector<std::string>{"afterLogout"};
        EXPECT_EQ(app.steps, steps);
        EXPECT_EQ(fixture.openForms(), std::vector<int>{kFormLogin});
    }
}

TEST(Router, TerminalKeyFormOnlyComesForwardWhenOpen) {
    ShellFixture fixture;
    TestDelegate& app = fixture.start();
    fixture.logIn("A100", '2');
    app.openForm(kFormTerminalAuthKeyInput);
    EXPECT_EQ(fixture.openForms(), std::vector<int>{kFormTerminalAuthKeyInput});
    auto terminal = fixture.open(TopWindow::TerminalAuthKeyInput);
    // Puts a second window next to the terminal-key window without closing it, so the next call
    // can show that both survive.
    app.openTopWindow(TopWindow::Login);
    // Read after the login window opened, so that just the activations caused by the repeated
    // openForm() are counted.
    const int activations = terminal->activations;

    // Asking for this form while it is open skips the usual closing of other windows. The login
    // window stays, the terminal-key window is the same object, and it is activated once more.
    app.openForm(kFormTerminalAuthKeyInput);
    EXPECT_EQ(fixture.openForms(), (std::vector<int>{kFormLogin, kFormTerminalAuthKeyInput}));
    EXPECT_EQ(terminal->activations, activations + 1);

    // Another form closes it, and its closed handler runs: no terminal id
    // is stored, so the session ends and the login window opens.
    app.openForm(kFormLogin);
    EXPECT_TRUE(terminal->isClosed());
    fixture.settle();
    EXPECT_EQ(app.steps, std::vector<std::string>{"afterLogout"});
    EXPECT_EQ(fixture.openForms(), std::vector<int>{kFormLogin});
}

// An open browser is reused and told which screen to show. One request wins: a backup or restore
// id first, then the auto-delete list, then the mail settings, and with none of them the browser
// just brings its modeless window forward. The first row passes an id and the list flag together,
// and only the history is shown.
TEST(Router, OpenBrowserComesForwardWithTheScreenItIsAskedFor) {
    struct Case {
        const char* backupId;
        const char* restoreId;
        bool autoDeleteList;
        bool mailSettings;
        std::vector<std::string> calls;
    };
    const Case cases[] = {
        {"B1", nullptr, true, false, {"forceDisplayHistory"}},
        {nullptr, "R1", false, true, {"forceDisplayHistory"}},
        {nullptr, nullptr, true, true, {"forceDisplayAutoDeleteList"}},
        {nullptr, nullptr, false, true, {"forceDisplayAutoDeleteMailSettings"}},
        {nullptr, nullptr, false, false, {"activateModelessWindow"}},
    };
    for (const Case& c : cases) {
        ShellFixture fixture;
        QVDAppDelegate& app = fixture.start();
        completeSession(fixture, true);
        // A new browser gets the ids but not the auto-delete requests.
        app.openForm(kFormFolderList, "B0", nullptr, true, true);
        RecordingBrowser* browser = fixture.browser();
        ASSERT_NE(browser, nullptr);
        EXPECT_STREQ(browser->forceDisplayClientAutobackupId(), "B0");
        EXPECT_EQ(browser->forceDisplayClientRestoreId(), nullptr);
        // Both auto-delete flags were passed on opening, yet the new browser received no call for
        // them.
        EXPECT_TRUE(browser->calls.empty());

        app.openForm(kFormFolderList, c.backupId, c.restoreId, c.autoDeleteList, c.mailSettings);
        // The same object must come back. A replaced browser would lose what the user had open in
        // it.
        EXPECT_EQ(fixture.browser(), browser);
        EXPECT_EQ(browser->calls, c.calls);
        // A null id leaves the earlier one in place. In the second row "R1" is passed as restore
        // id and null as backup id, so the backup id is still "B0".
        EXPECT_STREQ(browser->forceDisplayClientAutobackupId(), c.backupId != nullptr ? c.backupId : "B0");
        if (c.restoreId != nullptr) {
            EXPECT_STREQ(browser->forceDisplayClientRestoreId(), c.restoreId);
        }
    }
}

TEST(Router, AutoDeleteCommandsOpenTheirScreenOnlyInAnOpenBrowser) {
    for (bool mail : {false, true}) {
        SCOPED_TRACE(mail);
        ShellFixture fixture;
        QVDAppDelegate& app = fixture.start();
        completeSession(fixture, true);
        QAction* command = app.menuItem(mail ? MenuCommand::AutoDeleteMailSettings : MenuCommand::AutoDeleteList);
        command->trigger();
        fixture.settle();
        ASSERT_NE(fixture.browser(), nullptr);
        // The first trigger went through the state rule and merely opened the browser. The screen
        // itself is not asked for until the command is triggered again with the browser open.
        EXPECT_TRUE(fixture.browser()->calls.empty());
        command->trigger();
        fixture.settle();
        EXPECT_EQ(fixture.browser()->calls,
                  std::vector<std::string>{mail ? "forceDisplayAutoDeleteMailSettings" : "forceDisplayAutoDeleteList"});
    }
}

// ---- closed handlers ---------------------------------------------------------------

struct ClosedCase {
    TopWindow window;
    int checkResult;
    bool loggedIn;
    // The id the window closes with, which tells the closed handler where to go next. Its meaning
    // depends on the window: 14 leads on from the login window but not from the image login.
    int closeId;
    std::vector<std::string> steps;
    std::vector<int> openAfter;
    // The members from here on have defaults, so most rows can stop early. Initialization is
    // positional: a row that sets foldersLoaded must also write an empty list for the messages
    // before it.
    std::vector<int> shown = {};
    bool foldersLoaded = true;
    bool terminalIdStored = false;
};

// Indexed by the numeric value of the enumerator, so the names must stay in the order of
// TopWindow. A new enumerator without a name here would read past the end of the array.
const char* windowName(TopWindow window) {
    static const char* const names[] = {"ImageAuthLogin",    "Login",   "ToFolderInput", "FromFolderInput",
                                        "BackupTimingInput", "Folders", "FolderList",    "TerminalAuthKeyInput"};
    return names[static_cast<int>(window)];
}

// Runs one row in a fixture of its own: prepare the session, open the window, close it with the
// row's id, then compare the steps, windows and messages. A failed ASSERT leaves this function
// only, so the remaining rows still run.
void runClosedCase(const ClosedCase& c) {
    SCOPED_TRACE(std::string(windowName(c.window)) + " check " + std::to_string(c.checkResult) +
                 (c.loggedIn ? " logged in" : " logged out") + " id " + std::to_string(c.closeId));
    ShellFixture fixture;
    TestDelegate& app = fixture.start();
    app.closeAllForm(0);
    completeSession(fixture, c.foldersLoaded);
    if (c.terminalIdStored) {
        app.records().connectSettings->setAccountId("A100");
        app.records().connectSettings->setTerminalAuthId("T-1");
    }
    // Set after the session is complete, so the login itself succeeds and the closed handler is
    // the one that meets these answers.
    fixture.check.loggedIn = c.loggedIn;
    fixture.check.result = c.checkResult;
    app.openTopWindow(c.window);
    const auto window = fixture.open(c.window);
    ASSERT_NE(window, nullptr);
    // Moves the window away from where it opened, then reads the position back instead of assuming
    // it, because the window system may place it differently. The application must take over
    // exactly this value on closing.
    window->window()->move(40, 60);
    const QPointF origin = window->getLocation();
    // Drops the steps of the preparation, so the comparison below covers the closed handler alone.
    app.steps.clear();

    window->closeSelf(false, c.closeId);
    // The window is forgotten and its position taken over at once, before settle(). What the
    // handler decides from the session check is compared after it.
    EXPECT_EQ(app.topWindow(c.window), nullptr);
    EXPECT_EQ(app.location(), origin);
    fixture.settle();
    // A copy, because the row is const and the list may grow. A row that ends in "loginCompletion"
    // is compared as "loginCompletion", "afterLogin", which keeps the rows short.
    std::vector<std::string> steps = c.steps;
    // The session's records are made before the next step is asked for.
    if (!steps.empty() && steps.back() == "loginCompletion") steps.push_back("afterLogin");
    EXPECT_EQ(app.steps, steps);
    EXPECT_EQ(fixture.openForms(), c.openAfter);
    EXPECT_EQ(fixture.prompter.codes(), c.shown);
}

TEST(ClosedHandlers, LoginWindows) {
    // The check result comes before the login state, and that before the close id. A suspended
    // account ends the session even when the image login closes with 5, which would otherwise lead
    // back to the login window. Without a login, 14 and 5 switch between the two login windows and
    // 0 logs out; with one, 16 asks for the terminal key and the other ids tried here complete the
    // login.
    const std::vector<ClosedCase> cases = {
        // The check failed: communication errors show nothing; the session-end handling.
        {TopWindow::Login, 1070, true, 0, {}, {}},
        {TopWindow::Login, kErrMaintenance, true, 0, {"afterLogout"}, {kFormLogin}, {kErrMaintenance}},
        {TopWindow::Login, 1001, true, 0, {}, {}, {1001}},
        {TopWindow::ImageAuthLogin,
         kErrAccountSuspended,
         true,
         5,
         {"afterLogout"},
         {kFormLogin},
         {kErrAccountSuspended}},
        // Not logged in.
        {TopWindow::Login, 0, false, 0, {"afterLogout"}, {}},
        {TopWindow::Login, 0, false, 14, {}, {kFormImageAuthLogin}},
        {TopWindow::Login, 0, false, 5, {}, {}},
        {TopWindow::ImageAuthLogin, 0, false, 0, {"afterLogout"}, {}},
        {TopWindow::ImageAuthLogin, 0, false, 5, {}, {kFormLogin}},
        {TopWindow::ImageAuthLogin, 0, false, 14, {}, {}},
        // Logged in.
        {TopWindow::Login, 0, true, 16, {}, {kFormTerminalAuthKeyInput}},
        {TopWindow::Login, 0, true, 0, {"loginCompletion"}, {}},
        {TopWindow::ImageAuthLogin, 0, true, 16, {}, {kFormTerminalAuthKeyInput}},
        {TopWindow::ImageAuthLogin, 0, true, 14, {"loginCompletion"}, {}},
    };
    for (const ClosedCase& c : cases) runClosedCase(c);
}

TEST(ClosedHandlers, TerminalKeyWindowIgnoresItsIdAndNeedsATerminalId) {
    // The ids vary from row to row to show that they have no effect: 16 opens nothing of its own,
    // and 5 completes the login once a terminal id is stored. Being logged in without that id
    // still ends the session. Unlike at the login windows, a maintenance result shows no message
    // here.
    const std::vector<ClosedCase> cases = {
        {TopWindow::TerminalAuthKeyInput, kErrMaintenance, true, 0, {"afterLogout"}, {kFormLogin}, {}},
        {TopWindow::TerminalAuthKeyInput, 0, false, 16, {"afterLogout"}, {kFormLogin}},
        {TopWindow::TerminalAuthKeyInput, 0, true, 0, {"afterLogout"}, {kFormLogin}},
        {TopWindow::TerminalAuthKeyInput, 0, true, 5, {"loginCompletion"}, {}, {}, true, true},
    };
    for (const ClosedCase& c : cases) runClosedCase(c);
}

TEST(ClosedHandlers, WizardFoldersAndBrowser) {
    std::vector<ClosedCase> cases;
    // The three wizard windows share one set of rules, so each row is added once per window,
    // whichever step of the wizard closed.
    for (TopWindow window : {TopWindow::ToFolderInput, TopWindow::FromFolderInput, TopWindow::BackupTimingInput}) {
        // Code 1070 ends the session here, while the login window closing with the same code does
        // nothing at all. No message is shown in either case.
        cases.push_back({window, 1070, true, 10, {"afterLogout"}, {kFormLogin}});
        cases.push_back({window, 0, false, 10, {"afterLogout"}, {kFormLogin}});
        // Ids 10, 11 and 12 select a wizard step and 18 the Folders window. Id 10 from the first
        // step opens that same step again.
        cases.push_back({window, 0, true, 10, {}, {kFormToFolderInput}});
        cases.push_back({window, 0, true, 11, {}, {kFormFromFolderInput}});
        cases.push_back({window, 0, true, 12, {}, {kFormBackupTimingInput}});
        cases.push_back({window, 0, true, 18, {}, {kFormFolders}});
        cases.push_back({window, 0, true, 19, {}, {kFormFolderList}});
        // Id 19 asks for the browser, but without loaded root folders the Folders window opens
        // instead, since the browser depends on them.
        cases.push_back({window, 0, true, 19, {}, {kFormFolders}, {}, false});
        cases.push_back({window, 0, true, 0, {}, {}});
    }
    // The Folders window differs from the wizard in one point: its id 19 opens the browser even
    // when the folders do not count as loaded. The browser's own 19 does look at them. Its id 5
    // opens the login window without a logout step, and the wizard's id 10 has no effect there.
    const std::vector<ClosedCase> others = {
        {TopWindow::Folders, kErrMaintenance, true, 19, {"afterLogout"}, {kFormLogin}},
        {TopWindow::Folders, 0, false, 19, {"afterLogout"}, {kFormLogin}},
        {TopWindow::Folders, 0, true, 10, {}, {kFormToFolderInput}},
        {TopWindow::Folders, 0, true, 11, {}, {kFormFromFolderInput}},
        {TopWindow::Folders, 0, true, 12, {}, {kFormBackupTimingInput}},
        {TopWindow::Folders, 0, true, 18, {}, {kFormFolders}},
        {TopWindow::Folders, 0, true, 19, {}, {kFormFolderList}, {}, false},
        {TopWindow::Folders, 0, true, 5, {}, {}},
        {TopWindow::FolderList, 1070, true, 0, {"afterLogout"}, {kFormLogin}},
        {TopWindow::FolderList, 0, false, 5, {"afterLogout"}, {kFormLogin}},
        {TopWindow::FolderList, 0, true, 19, {}, {kFormFolderList}},
        {TopWindow::FolderList, 0, true, 19, {}, {kFormFolders}, {}, false},
        {TopWindow::FolderList, 0, true, 5, {}, {kFormLogin}},
        {TopWindow::FolderList, 0, true, 0, {}, {}},
        {TopWindow::FolderList, 0, true, 10, {}, {}},
    };
    // The shared rows come first and the window-specific ones after them. The order does not
    // affect the results, as every row gets a new fixture.
    cases.insert(cases.end(), others.begin(), others.end());
    for (const ClosedCase& c : cases) runClosedCase(c);
}

// ---- accessors -----------------------------------------------------------------------

TEST(Accessors, GotoFileIdAsksTheBrowserOnlyWhenItCanGo) {
    ShellFixture fixture;
    QVDAppDelegate& app = fixture.start();
    completeSession(fixture, true);
    // Without a browser the call returns 0 and does nothing, so a result of 0 does not prove that
    // the browser went to the file.
    EXPECT_EQ(app.gotoFileId("F1"), 0);

    app.openForm(kFormFolderList);
    RecordingBrowser* browser = fixture.browser();
    // A result other than 0 shows whether the browser was really asked: 0 comes from the
    // application's own early return, 1106 from the browser.
    browser->gotoResult = 1106;
    browser->listBusy = true;
    // While the list is busy the request is dropped, not kept for later. Nothing reaches the
    // browser when the flag is cleared until the call is made again.
    EXPECT_EQ(app.gotoFileId("F1"), 0);
    EXPECT_TRUE(browser->calls.empty());
    browser->listBusy = false;
    EXPECT_EQ(app.gotoFileId("F1"), 1106);
    // The order matters: the list mode is set and the search keyword emptied before the browser is
    // told to go to the file.
    EXPECT_EQ(browser->calls, (std::vector<std::string>{"setFileListApiMode:1", "setSearchKeyword:", "gotoFileId:F1"}));
}

TEST(Accessors, FolderRecordsAreCopiedIntoTheRecordsEveryWindowHolds) {
    ShellFixture fixture;
    QVDAppDelegate& app = fixture.start();
    // The addresses are taken before any setter runs. Open windows hold these same pointers, so a
    // setter has to fill the existing objects; replacing one would leave the windows with an
    // outdated record.
    FileData* manual = app.getManualBackupData();
    FileList* manualList = app.getManualBackupList();
    FileList* autoList = app.records().autobackupfolderList.get();

    FileData folder;
    folder.setFileId("M1");
    folder.setFileName("管理者フォルダ(tester)");
    app.setManualBackupData(&folder);
    EXPECT_EQ(app.getManualBackupData(), manual);
    EXPECT_STREQ(manual->getFileId(), "M1");
    EXPECT_STREQ(manual->getFileName(), "管理者フォルダ(tester)");

    FileList list;
    // The same folder is added twice on purpose. The list takes duplicates, and a count of 2 is
    // easy to tell from an empty list or a single entry.
    ASSERT_EQ(list.addFileData(&folder), 0);
    ASSERT_EQ(list.addFileData(&folder), 0);
    app.setManualBackupList(&list);
    app.setAutoBackupList(&list);
    EXPECT_EQ(app.getManualBackupList(), manualList);
    EXPECT_EQ(manualList->getCount(), 2);
    EXPECT_EQ(autoList->getCount(), 2);

    // Handing back the application's own record changes nothing.
    app.setManualBackupData(manual);
    app.setManualBackupList(manualList);
    app.setAutoBackupList(autoList);
    EXPECT_STREQ(manual->getFileId(), "M1");
    EXPECT_EQ(manualList->getCount(), 2);
    EXPECT_EQ(autoList->getCount(), 2);
}

TEST(Accessors, MyNumberAuthorityGoesToTheLoginAndTheBrowser) {
    ShellFixture fixture;
    QVDAppDelegate& app = fixture.start();
    completeSession(fixture, true);
    app.openForm(kFormFolderList);
    RecordingBrowser* browser = fixture.browser();
    // Takes the login record away from the browser, so that finding it there at the end proves
    // that setMyNumberAuth() handed it over again.
    browser->setLoginData(nullptr);
    // As the common utilities do after the authority was refused.
    ASSERT_EQ(applicationDelegate(), &app);
    // Goes through the global accessor, as code without a reference to the delegate has to. The
    // check above makes sure that it leads to this fixture's application and not to another one.
    applicationDelegate()->setMyNumberAuth('0');
    EXPECT_EQ(app.getMyNumberAuth(), '0');
    EXPECT_EQ(app.records().loginData->getMynumberAuth(), '0');
    EXPECT_EQ(browser->loginData(), app.records().loginData.get());
}

}  // namespace
