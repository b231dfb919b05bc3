// The terminal key registration against the stand-in: an account without
// registered terminals, a registration that stores the terminal id and sends
// it with the later requests, the refusals of the service, the register
// button's rule, Cancel and the window's close button (a logout first), the
// completion window, and pictures of both windows.
#include <gtest/gtest.h>

#include <QTest>

#include "LoginTestSupport.h"
#include "core/LoginData.h"
#include "core/ResultCodes.h"
#include "shell/QVDTerminalAuthKeyInputWindowController.h"
#include "ui/QVDButton.h"
#include "ui/QVDLabel.h"
#include "ui/QVDWindow.h"

using namespace tenmori;
using namespace tenmori::test;

namespace {

constexpr const char* kIssuedKey = "KEY-2024-0001-ABCD";
const std::string kTerminalPath = "/service/qvd/terminal";
const std::string kTerminalListPath = "/service/qvd/terminal/list";
const std::string kTerminalLogoutPath = "/service/qvd/login";

class TerminalKey : public LoginService {
public:
    void SetUp() override {
        LoginService::SetUp();
        moreForms = [](FormFactories& forms) {
            forms.set(kFormTerminalAuthKeyInput, [] { return makeShared<QVDTerminalAuthKeyInputWindowController>(); });
        };
    }

    // The sample account's terminals on other computers, and the one key the
    // administrator issued; requests need no terminal id.
    static void registeredElsewhere(int terminals) {
        svc().withState([terminals](fake::ServiceState& state) {
            fake::Account* account = state.findAccountByLoginId(kSampleLogin);
            account->terminalRequired = false;
            state.terminals.clear();
            for (int i = 0; i < terminals; ++i) {
                fake::Terminal other;
                other.terminalId = "T-other-" + std::to_string(i);
                other.name = "other computer";
                other.accountId = account->accountId;
                other.authId = "TA-other-" + std::to_string(i) + "-0123456789abcdef";
                state.terminals.push_back(other);
            }
            state.terminalKeys = {kIssuedKey};
            return 0;
        });
    }

    std::shared_ptr<QVDTerminalAuthKeyInputWindowController> terminalWindow() const {
        return std::dynamic_pointer_cast<QVDTerminalAuthKeyInputWindowController>(
            app->topWindow(TopWindow::TerminalAuthKeyInput));
    }

    // Logs in in terminal mode: the account has no terminal id here, so the
    // key window opens; waits until its terminal list is fetched.
    std::shared_ptr<QVDTerminalAuthKeyInputWindowController> openKeyWindow() {
        start('1');
        typeAndLogIn();
        std::shared_ptr<QVDTerminalAuthKeyInputWindowController> window;
        spinUntil([&] {
            window = terminalWindow();
            return window != nullptr && !window->isTerminalListBusy();
        });
        return window;
    }

    static void typeKey(const std::shared_ptr<QVDTerminalAuthKeyInputWindowController>& window, const char* key) {
        window->txtTerminalKey->setText(QString::fromUtf8(key));
    }

    // Clicks the register button and waits until the registration is done.
    static bool registerKey(const std::shared_ptr<QVDTerminalAuthKeyInputWindowController>& window, const char* key) {
        typeKey(window, key);
        QTest::mouseClick(window->btnNext, Qt::LeftButton);
        return spinUntil([&] { return !window->isAuthTerminalBusy(); });
    }

    // The terminal id the stand-in issued to this computer ("" when none).
    static std::string issuedTerminalId() {
        return svc().withState([](fake::ServiceState& state) {
            for (const fake::Terminal& terminal : state.terminals) {
                if (terminal.terminalId.rfind("T-other-", 0) != 0) return terminal.authId;
            }
            return std::string();
        });
    }

    // The terminal id stored for the sample account: in memory, and in the
    // settings as the next start reads them.
    std::string storedTerminalId() const {
        ConnectSettings& connect = *app->records().connectSettings;
        connect.setAccountId(sampleAccountId().c_str());
        return connect.getTerminalAuthId().value_or("");
    }
    static std::string savedTerminalId() {
        ConnectSettings saved;
        saved.load();
        saved.setAccountId(sampleAccountId().c_str());
        return saved.getTerminalAuthId().value_or("");
    }
};

// ---- the terminal list -------------------------------------------------------------------

TEST_F(TerminalKey, AccountWithoutTerminalsGetsOnlyCancelWhichLogsOut) {
    registeredElsewhere(0);
    const auto window = openKeyWindow();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(requestCount("GET", kTerminalListPath), 1);
    EXPECT_EQ(prompter.codes(), std::vector<int>{kErrNoTerminalKeyIssued});
    EXPECT_FALSE(window->hasTerminalList());
    EXPECT_NE(readWholeFile(dataFolder() + "/QVD.log").find("(MEPCA011)"), std::string::npos);
    // A key does not make the register button usable.
    typeKey(window, kIssuedKey);
    EXPECT_FALSE(window->btnNext->isEnabled());
    EXPECT_TRUE(window->btnCancel->isEnabled());

    // Cancel logs out first; then the login window comes back.
    QTest::mouseClick(window->btnCancel, Qt::LeftButton);
    ASSERT_TRUE(spinUntil([&] { return window->isClosed(); }));
    EXPECT_EQ(requestCount("DELETE", kTerminalLogoutPath), 1);
    EXPECT_EQ(window->getOpenFormId(), kFormSessionEnded);
    EXPECT_EQ(app->records().loginData->getSessionId(), nullptr);
    ASSERT_TRUE(spinUntil([&] { return openForms() == std::vector<int>{kFormLogin}; }));
    const std::string logged = readWholeFile(dataFolder() + "/QVD.log");
    EXPECT_NE(logged.find("ログアウト"), std::string::npos);
    EXPECT_NE(logged.find("\tversion:4.0.3.0"), std::string::npos);
    EXPECT_EQ(requestCount("POST", kTerminalPath), 0);
}

TEST_F(TerminalKey, FailedListsLeaveOnlyCancelAndSessionEndingOnesCloseTheWindow) {
    struct Case {
        const char* what;
        int status;
        int errorCode;
        bool forcedLogout;
        std::vector<int> shown;
        bool closes;  // with 5
    };
    const Case cases[] = {
        {"service failure", 500, -1, false, {kErrSystem}, false},
        {"login id stopped", 409, 31, false, {kErrLoginIdStopped}, false},
        {"maintenance", 503, -1, false, {kErrMaintenance}, true},
        // Whoever set the forced-logout flag told the user already.
        {"maintenance while logged out by force", 503, -1, true, {}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SetUp();
        registeredElsewhere(1);
        fake::Fault fault;
        fault.status = c.status;
        fault.errorCode = c.errorCode;
        // Slow enough for the window to be seen before it closes.
        fault.stallBeforeHeaders = std::chrono::milliseconds(100);
        svc().injectFault("^" + kTerminalListPath + "$", 1, fault);
        start('1');
        app->records().forceLogout->store(c.forcedLogout);
        typeAndLogIn();
        std::shared_ptr<QVDTerminalAuthKeyInputWindowController> window;
        ASSERT_TRUE(spinUntil([&] {
            // The router lets go of a closed window: keep the one that opened.
            if (window == nullptr) window = terminalWindow();
            return window != nullptr && (window->isClosed() || !window->isTerminalListBusy());
        }));
        settleEvents();
        EXPECT_EQ(prompter.codes(), c.shown);
        EXPECT_FALSE(window->hasTerminalList());
        EXPECT_EQ(window->isClosed(), c.closes);
        if (c.closes) {
            EXPECT_EQ(window->getOpenFormId(), kFormSessionEnded);
            EXPECT_TRUE(window->getParentClose());
        } else {
            typeKey(window, kIssuedKey);
            EXPECT_FALSE(window->btnNext->isEnabled());
            EXPECT_TRUE(window->btnCancel->isEnabled());
            EXPECT_FALSE(window->isVisibleDispProcessingScreen());
        }
        EXPECT_EQ(requestCount("POST", kTerminalPath), 0);
        app->records().forceLogout->store(false);
        TearDown();
    }
}

// ---- registering -------------------------------------------------------------------------

TEST_F(TerminalKey, RegistrationStoresTheTerminalIdWhichLaterRequestsCarry) {
    registeredElsewhere(1);
    scheduleSampleAccount();
    const auto window = openKeyWindow();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(prompter.count(), 0);
    ASSERT_TRUE(registerKey(window, kIssuedKey));
    EXPECT_EQ(prompter.count(), 0);
    // The key went as typed; the id the service issued is the account's now, on disk too.
    const std::string issued = issuedTerminalId();
    ASSERT_FALSE(issued.empty());
    EXPECT_EQ(storedTerminalId(), issued);
    EXPECT_EQ(savedTerminalId(), issued);
    EXPECT_TRUE(secrets->contains(SecretKind::TerminalAuthId, sampleAccountId()));
    EXPECT_EQ(readWholeFile(dataFolder() + "/QVD.log").find(issued), std::string::npos);

    // The confirmation stands in for the hidden key entry.
    const auto completed = window->completedScreen();
    ASSERT_NE(completed, nullptr);
    EXPECT_TRUE(completed->isVisible());
    EXPECT_FALSE(window->isVisible());
    EXPECT_FALSE(window->isClosed());

    // From now on the service wants the terminal id with every request.
    svc().withState([](fake::ServiceState& state) {
        state.findAccountByLoginId(kSampleLogin)->terminalRequired = true;
        return 0;
    });
    svc().clearRequests();
    QTest::mouseClick(completed->btnClose, Qt::LeftButton);
    EXPECT_TRUE(window->isClosed());
    EXPECT_TRUE(window->getParentClose());
    EXPECT_EQ(window->getOpenFormId(), 0);
    // The session goes on: the application checks it and loads the folders.
    ASSERT_TRUE(waitForBrowser());
    const auto requests = svc().requests();
    ASSERT_FALSE(requests.empty());
    EXPECT_EQ(requests.front().method, "GET");
    EXPECT_EQ(requests.front().path, kTerminalLogoutPath);
    int serviceRequests = 0;
    for (const auto& request : requests) {
        if (request.path.rfind("/service/qvd", 0) != 0) continue;  // files of the web host
        SCOPED_TRACE(request.method + " " + request.path);
        EXPECT_EQ(request.header("X-QVD-Terminal-auth-id"), issued);
        ++serviceRequests;
    }
    // The session check and the folder loading at least.
    EXPECT_GE(serviceRequests, 2);
    EXPECT_EQ(prompter.count(), 0);
}

TEST_F(TerminalKey, RefusedRegistrationsKeepTheWindowOrEndTheSession) {
    struct Case {
        const char* what;
        const char* key;
        int status;  // a fault of the registration (0: the service judges the key)
        int errorCode;
        bool dropped;  // the connection drops every time
        int shown;     // -1: a communication error
        bool closes;   // with 5, after the session ended on the service
        bool idForgotten;
    };
    const Case cases[] = {
        {"wrong key", "KEY-WRONG", 0, -1, false, kErrTerminalKeyWrong, false, false},
        {"system error", kIssuedKey, 409, 99, false, kErrSystem, false, false},
        {"no connection", kIssuedKey, 0, -1, true, -1, false, false},
        {"login id stopped", kIssuedKey, 409, 31, false, kErrLoginIdStopped, true, false},
        {"plan refuses the mode", kIssuedKey, 409, 65, false, kErrPlanRefusesAuthMode, true, false},
        {"key no longer valid", kIssuedKey, 409, 42, false, kErrTerminalKeyInvalid, true, true},
        {"account suspended", kIssuedKey, 409, 67, false, kErrAccountSuspended, true, false},
        {"maintenance", kIssuedKey, 503, -1, false, kErrMaintenance, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SetUp();
        registeredElsewhere(1);
        const auto window = openKeyWindow();
        ASSERT_NE(window, nullptr);
        // An id left from another account's registration would hide a forgotten one.
        app->records().connectSettings->setTerminalAuthId("");
        if (c.status != 0 || c.dropped) {
            fake::Fault fault;
            fault.status = c.status;
            fault.errorCode = c.errorCode;
            fault.dropBeforeResponse = c.dropped;
            svc().injectFault("^" + kTerminalPath + "$", c.dropped ? 20 : 1, fault);
        }
        const int logouts = requestCount("DELETE", kTerminalLogoutPath);
        ASSERT_TRUE(registerKey(window, c.key));
        settleEvents();
        ASSERT_EQ(prompter.count(), 1);
        if (c.shown < 0) {
            EXPECT_TRUE(isCommunicationError(prompter.codes().front())) << prompter.codes().front();
        } else {
            EXPECT_EQ(prompter.codes().front(), c.shown);
        }
        EXPECT_EQ(window->isClosed(), c.closes);
        EXPECT_EQ(window->completedScreen(), nullptr);
        const bool sessionEnded = c.closes && c.shown != kErrMaintenance;
        EXPECT_EQ(requestCount("DELETE", kTerminalLogoutPath) - logouts, sessionEnded ? 1 : 0);
        if (c.closes) {
            EXPECT_EQ(window->getOpenFormId(), kFormSessionEnded);
        } else {
            // Another try with the key as typed.
            EXPECT_EQ(window->txtTerminalKey->text(), QString::fromUtf8(c.key));
            EXPECT_TRUE(window->btnNext->isEnabled());
            EXPECT_FALSE(window->isVisibleDispProcessingScreen());
        }
        if (sessionEnded) {
            EXPECT_EQ(app->records().loginData->getSessionId(), nullptr);
        }
        if (c.idForgotten) {
            EXPECT_EQ(savedTerminalId(), "");
        }
        EXPECT_EQ(storedTerminalId(), "");
        TearDown();
    }
}

TEST_F(TerminalKey, RegisterButtonNeedsTheListAndAKeyThatIsNotBlank) {
    registeredElsewhere(1);
    // A key typed while the list is on its way does not count until it changes.
    fake::Fault slow;
    slow.stallBeforeHeaders = std::chrono::milliseconds(150);
    svc().injectFault("^" + kTerminalListPath + "$", 1, slow);
    start('1');
    typeAndLogIn();
    std::shared_ptr<QVDTerminalAuthKeyInputWindowController> window;
    ASSERT_TRUE(spinUntil([&] {
        window = terminalWindow();
        return window != nullptr && window->isTerminalListBusy();
    }));
    EXPECT_TRUE(window->isVisibleDispProcessingScreen());
    typeKey(window, kIssuedKey);
    ASSERT_TRUE(spinUntil([&] { return !window->isTerminalListBusy(); }));
    EXPECT_TRUE(window->hasTerminalList());
    EXPECT_FALSE(window->btnNext->isEnabled());

    struct Case {
        const char* key;
        bool enabled;
    };
    const Case cases[] = {
        // Changed, the key counts now.
        {"KEY-2024", true}, {"   ", false}, {"\t\x01\x7f", false},
        {"", false},        {" K ", true},  {"\xe3\x80\x80", true},  // the ideographic space counts
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        typeKey(window, c.key);
        EXPECT_EQ(window->btnNext->isEnabled(), c.enabled);
        EXPECT_EQ(window->btnNext->hoverChanged(), c.enabled);
    }
    // Disabled, the button does nothing.
    typeKey(window, "   ");
    window->btnNext->click();
    settleEvents();
    EXPECT_FALSE(window->isAuthTerminalBusy());
    EXPECT_EQ(requestCount("POST", kTerminalPath), 0);
}

// ---- closing -----------------------------------------------------------------------------

// The title-bar button waits for the logout; closing again does not.
TEST_F(TerminalKey, ClosingTheWindowLogsOutAndASecondCloseDoesNotWait) {
    registeredElsewhere(1);
    const auto window = openKeyWindow();
    ASSERT_NE(window, nullptr);
    // The title-bar button starts the logout and the window waits for it ...
    fake::Fault slow;
    slow.stallBeforeHeaders = std::chrono::milliseconds(300);
    svc().injectFault("^" + kTerminalLogoutPath + "$", 1, slow);
    EXPECT_FALSE(window->window()->close());
    EXPECT_FALSE(window->isClosed());
    EXPECT_TRUE(window->isLogoutBusy());
    EXPECT_TRUE(window->isVisibleDispProcessingScreen());
    EXPECT_EQ(window->processingLabel()->text(), QStringLiteral("ログアウト中"));
    // ... unless the user closes it again: then it goes at once.
    ASSERT_TRUE(spinUntil([] { return requestCount("DELETE", kTerminalLogoutPath) == 1; }));
    EXPECT_TRUE(window->window()->close());
    EXPECT_TRUE(window->isClosed());
    ASSERT_TRUE(spinUntil([&] { return openForms() == std::vector<int>{kFormLogin}; }));
    EXPECT_EQ(requestCount("DELETE", kTerminalLogoutPath), 1);
}

// With a terminal id stored the window closes without a logout.
TEST_F(TerminalKey, ClosingTheWindowWithATerminalIdStoredDoesNotLogOut) {
    registeredElsewhere(1);
    const auto other = openKeyWindow();
    ASSERT_NE(other, nullptr);
    app->records().connectSettings->setTerminalAuthId("TA-stored-0123456789abcdef");
    QTest::mouseClick(other->btnCancel, Qt::LeftButton);
    EXPECT_TRUE(other->isClosed());
    settleEvents();
    EXPECT_EQ(requestCount("DELETE", kTerminalLogoutPath), 0);
}

TEST_F(TerminalKey, ConfirmationClosedByItsTitleBarShowsTheKeyEntryAgain) {
    registeredElsewhere(1);
    const auto window = openKeyWindow();
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(registerKey(window, kIssuedKey));
    const auto completed = window->completedScreen();
    ASSERT_NE(completed, nullptr);
    completed->window()->close();
    settleEvents();
    EXPECT_TRUE(completed->isClosed());
    EXPECT_FALSE(completed->getParentClose());
    EXPECT_FALSE(window->isClosed());
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(window->completedScreen(), nullptr);
    // The list is not fetched again; the registration can be repeated.
    EXPECT_EQ(requestCount("GET", kTerminalListPath), 1);
    EXPECT_TRUE(window->btnNext->isEnabled());
}

// ---- pictures ------------------------------------------------------------------------------

void saveShot(QWidget* widget, const QSize& size, const char* name) {
    ASSERT_TRUE(QTest::qWaitForWindowExposed(widget));
    const QImage shot = widget->grab().toImage();
    ASSERT_FALSE(shot.isNull());
    EXPECT_EQ(shot.size(), size);
    QDir().mkpath(QStringLiteral(TENMORI_UI_SHOT_DIR));
    EXPECT_TRUE(shot.save(QStringLiteral(TENMORI_UI_SHOT_DIR "/%1.png").arg(QLatin1String(name))));
}

TEST_F(TerminalKey, Pictures) {
    registeredElsewhere(1);
    const auto window = openKeyWindow();
    ASSERT_NE(window, nullptr);
    typeKey(window, kIssuedKey);
    saveShot(window->window(),
             QSize(QVDTerminalAuthKeyInputWindowController::kWidth, QVDTerminalAuthKeyInputWindowController::kHeight),
             "terminal-key");
    ASSERT_TRUE(registerKey(window, kIssuedKey));
    const auto completed = window->completedScreen();
    ASSERT_NE(completed, nullptr);
    saveShot(completed->window(),
             QSize(QVDTerminalAuthKeyCompletedWindowController::kWidth,
                   QVDTerminalAuthKeyCompletedWindowController::kHeight),
             "terminal-key-completed");
}

}  // namespace
