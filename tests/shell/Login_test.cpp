// The ID and password login window against the stand-in: logging in in each
// connection mode, the refusals of the service, the mode switches, the
// automatic login, the stored terminal id, the IPv6 line check, a login
// cancelled by closing the window, the lock notice and the window's pictures.
#include <gtest/gtest.h>

#include <QTest>
#include <atomic>

#include "LoginTestSupport.h"
#include "core/LoginData.h"
#include "core/ResultCodes.h"
#include "ui/QVDButton.h"
#include "ui/QVDLabel.h"
#include "ui/QVDWindow.h"

using namespace tenmori;
using namespace tenmori::test;

namespace {

// Drives the login window through whole logins and judges them by what they leave behind. A test
// usually picks the mode with start(), takes the window from loginWindow(), fills it in with
// typeAndLogIn() and waits for the login to end. It then compares the window's close id, the
// prompter's codes, the session id in loginData and the requests the service received. Faults and
// probe settings have to be in place before the login begins, because they decide how it is
// answered. Tests with a table run SetUp() and TearDown() around each row, so exact request and
// prompt counts concern that row alone.
class Login : public LoginService {};

// Fetches of the IPv6 line check's file.
int lineChecks() {
    int count = 0;
    // Matches on a part of the path, so the folder in front of the file does not matter. The
    // caller asks just for more than zero and does not depend on how many fetches one check makes.
    for (const auto& request : LoginService::svc().requests()) {
        if (request.path.find("ngn_check.xml") != std::string::npos) ++count;
    }
    return count;
}

// Loads a second ConnectSettings from storage instead of asking the application's records, so a
// mode changed in memory but not saved shows up as a difference.
char storedMode() {
    ConnectSettings stored;
    stored.load();
    return stored.getAuthMode();
}

// ---- logging in ----------------------------------------------------------------------

TEST_F(Login, EachModeLogsInAndClosesForWhatComesNext) {
    struct Case {
        char mode;
        // Decides whether a terminal id is put into the connection settings before the login. For
        // mode '1' this is the difference between being asked for a key and going on to the folder
        // list.
        bool terminalIdStored;
        int closeId;
        std::vector<int> openAfter;  // the forms open once the application went on
        // True means exactly one probe call and at least one fetch of the check file during the
        // login; false means neither happens.
        bool lineChecked;
        const char* word;
    };
    // Mode '1' stands here twice. Without a stored id it closes with kClosedOpenTerminalKey and
    // the key input opens; with one it closes with kClosedWizardDone and the folder list opens.
    // Modes '2' and '5' reach the folder list without an id, but go through the line check.
    const Case cases[] = {
        // Plan '2' on a terminal or office connection needs a terminal key.
        {'1', false, kClosedOpenTerminalKey, {kFormTerminalAuthKeyInput}, false, "terminal"},
        {'3', false, kClosedOpenTerminalKey, {kFormTerminalAuthKeyInput}, false, "kxe"},
        {'1', true, kClosedWizardDone, {kFormFolderList}, false, "terminal"},
        {'2', false, kClosedWizardDone, {kFormFolderList}, true, "line"},
        {'5', false, kClosedWizardDone, {kFormFolderList}, true, "line_solk"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("mode ") + c.mode + (c.terminalIdStored ? " with a terminal id" : ""));
        SetUp();
        scheduleSampleAccount();
        SessionDelegate& delegate = start(c.mode);
        if (c.terminalIdStored) {
            // The terminal id belongs to an account, so the account is named before the id is set.
            delegate.records().connectSettings->setAccountId(sampleAccountId().c_str());
            delegate.records().connectSettings->setTerminalAuthId("TA-stored-0123456789abcdef");
        }
        // Taken after start(), so that probe calls made before the login are not counted as part
        // of it.
        const int probed = probe.calls();
        const auto window = loginWindow();
        typeAndLogIn();
        ASSERT_TRUE(waitForLogin(window));
        EXPECT_TRUE(window->isClosed());
        EXPECT_EQ(window->getOpenFormId(), c.closeId);
        EXPECT_TRUE(window->getParentClose());
        EXPECT_EQ(probe.calls() - probed, c.lineChecked ? 1 : 0);
        EXPECT_EQ(lineChecks() > 0, c.lineChecked);
        // The window being closed does not mean the next form is open yet: the application opens
        // it afterwards, so this polls for up to ten seconds instead of comparing once.
        ASSERT_TRUE(spinUntil([&] { return openForms() == c.openAfter; }, 10000)) << log.size();
        // The session is the application's now, and the login is remembered.
        EXPECT_NE(delegate.records().loginData->getSessionId(), nullptr);
        EXPECT_EQ(rememberedLoginId(), kSampleLogin);
        EXPECT_TRUE(secrets->contains(SecretKind::LoginPassword, kSampleLogin));
        // The log line names the mode; the password is never written.
        const std::string logged = readWholeFile(dataFolder() + "/QVD.log");
        // The tabs on both sides are part of the search. Without the closing one, the word "line"
        // of mode '2' would also be found in "line_solk" of mode '5'.
        EXPECT_NE(logged.find(std::string("\tauthMode:") + c.word + "\t"), std::string::npos) << logged.substr(0, 600);
        EXPECT_EQ(logged.find(kSamplePassword), std::string::npos);
        EXPECT_EQ(prompter.count(), 0);
        TearDown();
    }
}

TEST_F(Login, EmptyFieldsMakeTheButtonDoNothing) {
    start('1');
    const auto window = loginWindow();
    // One field is blank in each pair, so a check that looks at just the id or just the password
    // fails one of the two rounds.
    for (const auto& [id, password] : {std::pair{"", "secret"}, std::pair{"someone", ""}}) {
        typeAndLogIn(id, password);
        EXPECT_FALSE(window->isVisibleDispProcessingScreen());
        EXPECT_FALSE(window->isLoginBusy());
    }
    // Queued events run before the count is taken; a request sent from the event loop after the
    // click would otherwise be missed.
    settleEvents();
    EXPECT_EQ(requestCount("POST", "/service/qvd/image_auth/login"), 0);
    // The password field is masked.
    EXPECT_EQ(window->txtLoginPass->echoMode(), QLineEdit::Password);
}

// ---- what the service refuses ------------------------------------------------------------

TEST_F(Login, RefusalsAreShownAndCloseOrKeepTheWindow) {
    struct Case {
        int status;
        int errorCode;
        // Empty means that no prompt may appear. That holds for code 40, which goes straight to
        // the captcha login, and for code 41, which is told by the lock notice instead.
        std::vector<int> shown;
        int closeId;  // -1: the window stays
        const char* body = "";
        int lockMinutes = -1;  // the lock notice with this remaining time
    };
    // Code 156 is listed twice because the body decides what the user sees: authority 1 leads to
    // prompt 3302, authority 0 to kInfoLineAuthPermission together with a page in the browser.
    // Codes 30 and 31 share one prompt, 1005.
    const Case cases[] = {
        {401, 39, {kErrLoginRefused}, kClosedOpenCaptchaLogin},
        {401, 40, {}, kClosedOpenCaptchaLogin},
        {401, 41, {}, -1, "", 25},
        {401, 10, {1009}, -1},
        {401, 12, {1010}, -1},
        {401, 140, {3303}, -1},
        {401, 142, {3304}, -1},
        {401, 156, {3302}, -1, "<?xml version=\"1.0\"?>\n<user><authority>1</authority></user>\n"},
        {401, 156, {kInfoLineAuthPermission}, -1, "<?xml version=\"1.0\"?>\n<user><authority>0</authority></user>\n"},
        {409, 30, {1005}, -1},
        {409, 31, {1005}, -1},
        {503, -1, {kErrMaintenance}, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.status) + "/" + std::to_string(c.errorCode));
        SetUp();
        start('1');
        fake::Fault fault;
        fault.status = c.status;
        fault.errorCode = c.errorCode;
        fault.body = c.body;
        if (c.lockMinutes >= 0) {
            // Sent just for the lock row. The 25 minutes given here have to come back in the
            // notice's text as "あと 25 分".
            fault.extraHeaders = {{"X-QVD-Account-Remaining-Time", std::to_string(c.lockMinutes)},
                                  {"X-QVD-Account-Release-Time", "1700000000"}};
        }
        // The pattern is anchored at both ends, so other requests, such as the logout on
        // /service/qvd/login, are answered normally.
        svc().injectFault("^/service/qvd/image_auth/login$", 1, fault);
        // The browser check below works on the difference, so pages opened before this login do
        // not matter.
        const int pagesBefore = opener.count();
        const auto window = loginWindow();
        typeAndLogIn();
        // Waits for both signs of the end, the login no longer running and the overlay gone.
        // Events then settle once more, so that prompts and a closing window have been dealt with
        // before they are compared.
        ASSERT_TRUE(spinUntil([&] { return !window->isLoginBusy() && !window->isVisibleDispProcessingScreen(); }));
        settleEvents();
        EXPECT_EQ(prompter.codes(), c.shown);
        // However the login was refused, no session may remain in the application's records.
        EXPECT_EQ(app->records().loginData->getSessionId(), nullptr);
        if (c.closeId >= 0) {
            EXPECT_TRUE(window->isClosed());
            EXPECT_EQ(window->getOpenFormId(), c.closeId);
            // Nobody is logged in: the application opens the captcha login.
            EXPECT_TRUE(spinUntil([&] { return openForms() == std::vector<int>{kFormImageAuthLogin}; }));
        } else {
            EXPECT_FALSE(window->isClosed());
            // The typed id stays in its field, so the user can try again without entering it anew.
            EXPECT_EQ(window->txtLoginId->text(), QString::fromUtf8(kSampleLogin));
        }
        if (c.lockMinutes >= 0) {
            // Kept in a local because loginLockWindow() returns null once the button has been
            // clicked, while the notice is still asked about its state after that.
            const auto notice = window->loginLockWindow();
            ASSERT_NE(notice, nullptr);
            // The login window is hidden behind the notice but not closed, as checked above; this
            // is why it can be shown again.
            EXPECT_FALSE(window->isVisible());
            EXPECT_TRUE(notice->isVisible());
            EXPECT_TRUE(notice->lblCaptchaMessage->text().contains(QStringLiteral("あと 25 分")))
                << notice->lblCaptchaMessage->text().toStdString();
            // Back to the login: the window shows again and does not log in by itself.
            QTest::mouseClick(notice->btnToLogin, Qt::LeftButton);
            settleEvents();
            EXPECT_TRUE(notice->isClosed());
            EXPECT_FALSE(notice->getParentClose());
            EXPECT_TRUE(window->isVisible());
            EXPECT_EQ(window->loginLockWindow(), nullptr);
            EXPECT_FALSE(window->isLoginBusy());
        }
        // The authority 0 row opens exactly one page, /login.php. In the other rows the number of
        // opened pages has to stay as it was.
        if (c.shown == std::vector<int>{kInfoLineAuthPermission}) {
            ASSERT_EQ(opener.count(), pagesBefore + 1);
            EXPECT_EQ(opener.opened().back().path(), QStringLiteral("/login.php"));
        } else {
            EXPECT_EQ(opener.count(), pagesBefore);
        }
        TearDown();
    }
}

TEST_F(Login, ModeOfTheWrongCredentialsOrContractIsSwitchedAndSaved) {
    struct Case {
        char mode;
        // 0 means that no fault is injected: the service accepts the login and the client itself
        // finds that the mode does not fit the contract.
        int status;
        int errorCode;
        int shown;
        char modeAfter;
        // A session exists on the service only if the login was accepted there, so only then is
        // one DELETE expected. After a 401 there is nothing to end.
        bool serverLogout;
    };
    // Both rows end in mode '2' with the window open. Mode '4' gets a session first and has to
    // give it back; mode '1' is turned down with 401/141 before it has one.
    const Case cases[] = {
        // The sample account's contract is not the office network's.
        {'4', 0, -1, kErrAuthModeNotInContract, '2', true},
        {'1', 401, 141, kErrAuthModeMismatch, '2', false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("mode ") + c.mode);
        SetUp();
        start(c.mode);
        if (c.status != 0) {
            fake::Fault fault;
            fault.status = c.status;
            fault.errorCode = c.errorCode;
            svc().injectFault("^/service/qvd/image_auth/login$", 1, fault);
        }
        const auto window = loginWindow();
        typeAndLogIn();
        ASSERT_TRUE(waitForLogin(window));
        EXPECT_EQ(prompter.codes(), std::vector<int>{c.shown});
        EXPECT_FALSE(window->isClosed());
        // The mode is compared in memory and again from storage, since the switch has to survive a
        // restart and not just change the open window.
        EXPECT_EQ(app->records().connectSettings->getAuthMode(), c.modeAfter);
        EXPECT_EQ(storedMode(), c.modeAfter);
        // The area shows the new mode at once.
        EXPECT_EQ(window->shownLayout(), authModeInfo(c.modeAfter).layout);
        // This button is shown in mode '2', the mode both rows end in, so its visibility confirms
        // that the area was redrawn.
        EXPECT_TRUE(window->btnModeSolk->isVisible());
        EXPECT_EQ(requestCount("DELETE", "/service/qvd/login"), c.serverLogout ? 1 : 0);
        EXPECT_EQ(app->records().loginData->getSessionId(), nullptr);
        // The credentials are remembered by a completed login; one that ends in a mode switch must
        // leave nothing for the automatic login to pick up.
        EXPECT_EQ(rememberedLoginId(), "");
        TearDown();
    }
}

// ---- the automatic login -------------------------------------------------------------

TEST_F(Login, RememberedCredentialsLogInOnlyWithASecretStore) {
    for (const bool storeAnswers : {true, false}) {
        SCOPED_TRACE(storeAnswers ? "with a secret store" : "without a secret store");
        SetUp();
        scheduleSampleAccount();
        {
            // Saved before start(), because the login window acts on remembered credentials as
            // soon as it opens.
            LoginSettings remembered;
            remembered.setLoginId(kSampleLogin);
            remembered.setPassword(kSamplePassword);
            ASSERT_EQ(remembered.save(), 0);
        }
        // Changed after save(), so both rounds begin with the same saved credentials and differ
        // just in whether the store answers when they are read back.
        secrets->setAvailable(storeAnswers);
        // The service answers the login only once the test has seen the
        // window: else the login may be over before start() returns.
        static std::atomic<bool> seen;
        // The flag is static and still true from the previous round. Without the reset the second
        // round's service would not hold its answer.
        seen = false;
        fake::Fault held;
        held.holdUntil = &seen;
        svc().injectFault("^/service/qvd/image_auth/login$", 1, held);
        // The destructor also runs when an ASSERT leaves the test early, so a request still being
        // held is let go and the fault does not reach the next test.
        struct Release {
            ~Release() {
                seen = true;
                svc().clearFaults();
            }
        } release;
        start();
        const auto window = loginWindow();
        // Released before the assertion, so a missing window does not leave the service waiting.
        seen = true;
        ASSERT_NE(window, nullptr);
        if (storeAnswers) {
            // No click: the IPv6 check of mode '2' and the login run by themselves.
            EXPECT_TRUE(window->isLoginBusy() || window->isCheckIpv6SettingsBusy());
            EXPECT_TRUE(waitForBrowser());
            // Exactly one login request: opening the window must not start the login twice.
            EXPECT_EQ(requestCount("POST", "/service/qvd/image_auth/login"), 1);
            EXPECT_EQ(probe.calls(), 1);
        } else {
            // Nothing is expected to happen here, so the events are run first to give an unwanted
            // login the chance to show itself.
            settleEvents();
            EXPECT_FALSE(window->isVisibleDispProcessingScreen());
            EXPECT_FALSE(window->isLoginBusy());
            EXPECT_EQ(requestCount("POST", "/service/qvd/image_auth/login"), 0);
            // With the store unavailable the password could not be read, so the field stays empty
            // and the user has to type it.
            EXPECT_TRUE(window->txtLoginPass->text().isEmpty());
        }
        // Put back before TearDown(), so the next round can save its password again.
        secrets->setAvailable(true);
        TearDown();
    }
}

TEST_F(Login, FailedLineCheckStopsTheAutomaticLogin) {
    {
        LoginSettings remembered;
        remembered.setLoginId(kSampleLogin);
        remembered.setPassword(kSamplePassword);
        ASSERT_EQ(remembered.save(), 0);
    }
    // Set before start(): the automatic login begins with the line check and needs no click, so a
    // later change could come too late.
    probe.setNoLine();
    start();
    const auto window = loginWindow();
    ASSERT_TRUE(waitForLogin(window));
    EXPECT_EQ(prompter.codes(), std::vector<int>{kErrIpv6LineInvalid});
    EXPECT_FALSE(window->isClosed());
    EXPECT_EQ(window->shownLayout(), LoginLayout::Default);
    EXPECT_TRUE(window->lblIpv6Message->isVisible());
    // The line check comes before the login request, so a failed check means the credentials are
    // not sent at all.
    EXPECT_EQ(requestCount("POST", "/service/qvd/image_auth/login"), 0);
}

TEST_F(Login, LineCheckFailuresAre1008) {
    struct Case {
        const char* what;
        int probeFailure;  // 0: the probe finds the line
        bool noLine;
        bool checkFileMissing;
    };
    // Each row breaks one link of the check and leaves the others working: reading the interfaces,
    // finding a line address, and fetching the check file. The user gets the same code for all
    // three, and the probe's own 2023 is not shown.
    const Case cases[] = {
        {"interfaces unreadable", 2023, false, false},
        {"no line address", 0, true, false},
        {"check file unreachable", 0, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SetUp();
        // Gives each row a working line address first; the lines below then break just what the
        // row names.
        probe.setLineAddress("2001:db8::10");
        if (c.probeFailure != 0) probe.setFailure(c.probeFailure);
        if (c.noLine) probe.setNoLine();
        if (c.checkFileMissing) {
            // The probe still finds the line in this case. The 404 shows that an address alone is
            // not enough and the check file has to be reachable too.
            fake::Fault fault;
            fault.status = 404;
            svc().injectFault(".*ngn_check\\.xml$", 3, fault);
        }
        start('5');
        const auto window = loginWindow();
        typeAndLogIn();
        ASSERT_TRUE(waitForLogin(window));
        EXPECT_EQ(prompter.codes(), std::vector<int>{kErrIpv6LineInvalid});
        EXPECT_EQ(requestCount("POST", "/service/qvd/image_auth/login"), 0);
        // The mode is not switched by a failed check: the window keeps the layout of mode '5' and
        // offers the button that leads away from it.
        EXPECT_EQ(window->shownLayout(), LoginLayout::SiblingLine);
        EXPECT_TRUE(window->btnModeVarn->isVisible());
        TearDown();
    }
    // The last rows changed the probe, so it is left with a line address again.
    probe.setLineAddress("2001:db8::10");
}

// ---- the stored terminal id ------------------------------------------------------------

TEST_F(Login, StoredTerminalIdIsCheckedWithTheService) {
    struct Case {
        int status;  // of the account information (0: answered)
        int errorCode;
        std::vector<int> shown;
        int closeId;        // -1: the window stays
        bool idKept;        // the stored terminal id afterwards
        bool serverLogout;  // the session was ended on the service
    };
    // Only 401/4 says that the id itself is invalid, and only there is it dropped. With code 67 or
    // a 404 the login fails as well and the session is ended, but the id is kept for a later
    // login.
    const Case cases[] = {
        {0, -1, {}, kClosedWizardDone, true, false},
        // Provisional registration counts as logged in.
        {409, 7, {}, kClosedWizardDone, true, false},
        {401, 4, {kErrTerminalKeyInvalid}, -1, false, true},
        {401, 67, {kErrAccountSuspended}, -1, true, true},
        {404, -1, {1106}, -1, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.status) + "/" + std::to_string(c.errorCode));
        SetUp();
        scheduleSampleAccount();
        SessionDelegate& delegate = start('1');
        ConnectSettings& connect = *delegate.records().connectSettings;
        connect.setAccountId(sampleAccountId().c_str());
        connect.setTerminalAuthId("TA-stored-0123456789abcdef");
        if (c.status != 0) {
            fake::Fault fault;
            fault.status = c.status;
            fault.errorCode = c.errorCode;
            // The closing $ matters: without it the pattern would also match
            // /service/qvd/image_auth/login, and the fault would hit the login instead of the
            // account information.
            svc().injectFault("^/service/qvd$", 1, fault);
        }
        const auto window = loginWindow();
        typeAndLogIn();
        ASSERT_TRUE(waitForLogin(window));
        // The account information is asked for once in each row, also when it is refused; a
        // refusal is not tried again.
        EXPECT_EQ(requestCount("GET", "/service/qvd"), 1);
        EXPECT_EQ(prompter.codes(), c.shown);
        EXPECT_EQ(requestCount("DELETE", "/service/qvd/login"), c.serverLogout ? 1 : 0);
        if (c.closeId >= 0) {
            EXPECT_TRUE(window->isClosed());
            EXPECT_EQ(window->getOpenFormId(), c.closeId);
        } else {
            EXPECT_FALSE(window->isClosed());
            EXPECT_EQ(delegate.records().loginData->getSessionId(), nullptr);
        }
        // What is on disk follows what is in memory.
        ConnectSettings stored;
        stored.load();
        stored.setAccountId(sampleAccountId().c_str());
        // A logout forgets the connection's account: ask for the sample account's id.
        connect.setAccountId(sampleAccountId().c_str());
        const std::optional<std::string> id = connect.getTerminalAuthId();
        // A missing id and an empty one both count as no id.
        EXPECT_EQ(id.has_value() && !id->empty(), c.idKept);
        // The disk is examined just for a dropped id, which must not come back at the next start.
        // The test itself put the id into memory without calling save().
        if (!c.idKept) {
            const std::optional<std::string> saved = stored.getTerminalAuthId();
            EXPECT_TRUE(!saved.has_value() || saved->empty());
        }
        TearDown();
    }
}

// ---- closing the window while the login runs --------------------------------------------

TEST_F(Login, ClosingTheWindowLogsOutTheSessionTheLoginOpened) {
    start('1');
    // The service answers the login only once the window is closed. The flag
    // outlives the test: a held request may still look at it.
    static std::atomic<bool> closed;
    // Has to be false before the fault is injected, or the service would answer without waiting.
    closed = false;
    fake::Fault held;
    held.holdUntil = &closed;
    svc().injectFault("^/service/qvd/image_auth/login$", 1, held);
    // Lets the held request go even if an assertion ends the test before closed is set below.
    struct Release {
        ~Release() {
            closed = true;
            svc().clearFaults();
        }
    } release;
    const auto window = loginWindow();
    typeAndLogIn();
    ASSERT_TRUE(window->isLoginBusy());
    // Closed while the service is answering the login.
    ASSERT_TRUE(spinUntil([] { return requestCount("POST", "/service/qvd/image_auth/login") == 1; }));
    // The order is the point of the test: the window closes first, then the flag lets the service
    // answer, so the new session arrives when no window is left to use it.
    window->closeSelf();
    closed = true;
    // The logout follows the late answer, so it is polled for. If it does not come, the list of
    // requests received is printed with the failure.
    ASSERT_TRUE(spinUntil([&] { return requestCount("DELETE", "/service/qvd/login") == 1; })) << [] {
        std::string all;
        for (const auto& r : svc().requests()) all += r.method + " " + r.path + "\n";
        return all;
    }();
    settleEvents();
    // The session the service opened was ended; nothing was kept of it.
    const auto requests = svc().requests();
    std::string opened;
    // The logout has to name the session it ends. That id appears nowhere else in the client by
    // now, so it is read from the header of the DELETE request.
    for (const auto& request : requests) {
        if (request.method == "DELETE") opened = request.header("X-QVD-Session-id");
    }
    EXPECT_FALSE(opened.empty());
    EXPECT_EQ(app->records().loginData->getSessionId(), nullptr);
    EXPECT_EQ(rememberedLoginId(), "");
    EXPECT_EQ(prompter.count(), 0);
}

// ---- the mode area ---------------------------------------------------------------------

TEST_F(Login, SwitchesSaveTheModeAndRedrawTheArea) {
    struct Step {
        // A pointer to the click handler, so the table can call the handlers in turn without
        // looking up a button for each.
        void (QVDLoginWindowController::*click)();
        char mode;
        LoginLayout layout;
    };
    start('3');
    const auto window = loginWindow();
    // The steps build on each other and their order matters: from '3' the mode goes to '4', back
    // to '3', then to '2', '5' and '2' again. The first handler is used twice to show that it
    // switches in both directions.
    const Step steps[] = {
        {&QVDLoginWindowController::btnSwitchKxE_Click, '4', LoginLayout::OfficeNetwork},
        {&QVDLoginWindowController::btnSwitchKxE_Click, '3', LoginLayout::OfficeNetwork},
        {&QVDLoginWindowController::btnModeNotKxE_Click, '2', LoginLayout::Default},
        {&QVDLoginWindowController::btnModeSolk_Click, '5', LoginLayout::SiblingLine},
        {&QVDLoginWindowController::btnModeVarn_Click, '2', LoginLayout::Default},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(std::string("to ") + step.mode);
        ((*window).*step.click)();
        EXPECT_EQ(storedMode(), step.mode);
        EXPECT_EQ(window->shownLayout(), step.layout);
        // Controls of the other layouts are hidden; the comment always shows.
        EXPECT_EQ(window->btnSwitchKxE->isVisible(), step.layout == LoginLayout::OfficeNetwork);
        EXPECT_EQ(window->btnModeSolk->isVisible(), step.mode == '2');
        EXPECT_EQ(window->btnModeVarn->isVisible(), step.mode == '5');
        EXPECT_EQ(window->lblIpv6Message->isVisible(), step.mode == '2' || step.mode == '5');
        EXPECT_TRUE(window->lblComment->isVisible());
        // These four are hidden in each step, whatever the mode.
        for (QWidget* hidden : std::initializer_list<QWidget*>{window->btnSwitch, window->btnModeKxE,
                                                               window->lblIpv6Title, window->lnkRegist}) {
            EXPECT_FALSE(hidden->isVisible());
        }
    }
    // The last step ended in mode '2', where this message is shown, so its size is that of a
    // visible label.
    EXPECT_EQ(window->lblIpv6Message->geometry().size(), QSize(440, 48));
    // The password reminder opens for the current mode.
    window->lnkForgot_LinkClicked();
    ASSERT_EQ(opener.count(), 1);
    EXPECT_EQ(opener.opened().front().scheme(), QStringLiteral("https"));
    // Without a browser to take it the user is told.
    opener.setResult(false);
    // The failed launch has to add exactly one prompt to those already counted.
    const int before = prompter.count();
    window->lnkForgot_LinkClicked();
    ASSERT_EQ(prompter.count(), before + 1);
    EXPECT_EQ(prompter.codes().back(), kErrBrowserLaunch);
}

// ---- pictures --------------------------------------------------------------------------

void saveShot(QWidget* widget, const char* name) {
    const QImage shot = widget->grab().toImage();
    // ASSERT can be used because the function returns void. It leaves only this function, so the
    // calling test goes on with its next picture.
    ASSERT_FALSE(shot.isNull());
    // grab() gives device pixels, so the sizes agree when the display scale is 1. The lock notice
    // is held to the same size as the login window.
    EXPECT_EQ(shot.size(), QSize(QVDLoginWindowController::kWidth, QVDLoginWindowController::kHeight));
    QDir().mkpath(QStringLiteral(TENMORI_UI_SHOT_DIR));
    EXPECT_TRUE(shot.save(QStringLiteral(TENMORI_UI_SHOT_DIR "/%1.png").arg(QLatin1String(name))));
}

TEST_F(Login, Pictures) {
    const std::pair<char, const char*> layouts[] = {{'2', "login-default"},
                                                    {'1', "login-default-terminal"},
                                                    {'4', "login-office-network"},
                                                    {'5', "login-sibling-line"}};
    start();
    for (const auto& [mode, name] : layouts) {
        // The form is closed and opened anew for each mode, so the area is built from the mode set
        // in between and not carried over from the previous picture.
        app->closeLoginForm();
        app->records().connectSettings->setAuthMode(mode);
        app->openForm(kFormLogin);
        const auto window = loginWindow();
        window->txtLoginId->setText(QString::fromUtf8(kSampleLogin));
        window->txtLoginPass->setText(QStringLiteral("secret"));
        // Waits until the window is really on the screen, so the picture shows its final layout.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window->window()));
        saveShot(window->window(), name);
    }
    auto notice = makeShared<QVDLoginLockWindowController>();
    // Set before showSelf(), so the text is complete when the notice appears; the check below
    // makes sure no placeholder is left in it.
    notice->setAccountRemainingTime(30);
    notice->showSelf();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(notice->window()));
    EXPECT_FALSE(notice->lblCaptchaMessage->text().contains(QStringLiteral("__TIME__")));
    saveShot(notice->window(), "login-lock-notice");
    // Closed by its title bar, it reports as by its button.
    notice->window()->close();
    EXPECT_FALSE(notice->getParentClose());
    EXPECT_EQ(notice->getOpenFormId(), 0);
}

TEST(LockNotice, TimeReplacesEveryPlaceholder) {
    struct Case {
        const char* text;
        int time;
        const char* expected;
    };
    // The rows cover the edges: zero is written out, two placeholders with 12 become "12/12", a
    // text without one stays as it is, and -3 is inserted unchanged instead of being raised to 0.
    const Case cases[] = {
        {"あと __TIME__ 分", 0, "あと 0 分"},
        {"__TIME__/__TIME__", 12, "12/12"},
        {"ロック中です", 5, "ロック中です"},
        {"__TIME__", -3, "-3"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(composeLockMessage(QString::fromUtf8(c.text), c.time).toStdString(), c.expected);
    }
}

}  // namespace
