// The captcha login window against the stand-in: the way from a refused
// login through the captcha to the session, a fresh captcha after every
// refused attempt, reloading, failed fetches, the codes that send the user
// back to the ID and password window with the typed credentials, the lock
// notice, and the window's picture.
#include <gtest/gtest.h>

#include <QTest>

#include "LoginTestSupport.h"
#include "core/LoginData.h"
#include "core/ResultCodes.h"
#include "shell/QVDImageAuthLoginWindowController.h"
#include "ui/QVDButton.h"
#include "ui/QVDImageView.h"
#include "ui/QVDLabel.h"
#include "ui/QVDWindow.h"

using namespace tenmori;
using namespace tenmori::test;

namespace {

constexpr const char* kCaptchaText = "K7P3";
const std::string kImageIdPath = "/service/qvd/image_auth/image_id";
const std::string kLoginPath = "/service/qvd/image_auth/login";

class CaptchaLogin : public LoginService {
public:
    void SetUp() override {
        LoginService::SetUp();
        moreForms = [](FormFactories& forms) {
            forms.set(kFormImageAuthLogin, [] { return makeShared<QVDImageAuthLoginWindowController>(); });
        };
    }

    std::shared_ptr<QVDImageAuthLoginWindowController> captchaWindow() const {
        return std::dynamic_pointer_cast<QVDImageAuthLoginWindowController>(app->topWindow(TopWindow::ImageAuthLogin));
    }

    // Waits until the captcha window is open and its captcha fetch is done.
    std::shared_ptr<QVDImageAuthLoginWindowController> waitForCaptchaWindow() {
        std::shared_ptr<QVDImageAuthLoginWindowController> window;
        spinUntil([&] {
            window = captchaWindow();
            return window != nullptr && !window->isImageAuthBusy();
        });
        return window;
    }

    // A login refused for its password opens the captcha window.
    std::shared_ptr<QVDImageAuthLoginWindowController> refusedLogin(char mode) {
        start(mode);
        typeAndLogIn(kSampleLogin, "not-the-password");
        return waitForCaptchaWindow();
    }

    static void type(const std::shared_ptr<QVDImageAuthLoginWindowController>& window, const char* loginId,
                     const char* password, const char* answer) {
        window->txtLoginId->setText(QString::fromUtf8(loginId));
        window->txtLoginPass->setText(QString::fromUtf8(password));
        window->txtCaptchaText->setText(QString::fromUtf8(answer));
    }

    // Types, clicks the login button and waits until the login is done.
    bool logIn(const std::shared_ptr<QVDImageAuthLoginWindowController>& window, const char* password,
               const char* answer = kCaptchaText) {
        type(window, kSampleLogin, password, answer);
        QTest::mouseClick(window->btnNext, Qt::LeftButton);
        return spinUntil([&] {
            return window->isClosed() || (!window->isLoginBusy() && !window->isCheckIpv6SettingsBusy() &&
                                          !window->isVisibleDispProcessingScreen() && !window->isImageAuthBusy());
        });
    }

    // The form body of the last login request.
    static std::string lastLoginBody() {
        std::string body;
        for (const auto& request : svc().requests()) {
            if (request.method == "POST" && request.path == kLoginPath) body = request.body;
        }
        return body;
    }
};

// ---- the way through the captcha -------------------------------------------------------

TEST_F(CaptchaLogin, RefusedLoginGoesThroughTheCaptchaToTheSession) {
    scheduleSampleAccount();
    const auto window = refusedLogin('2');
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(prompter.codes(), std::vector<int>{kErrLoginRefused});
    // The captcha the service issued, with its picture on screen.
    const std::string imageId = window->captchaImageId();
    EXPECT_FALSE(imageId.empty());
    EXPECT_EQ(window->captchaImageSize(), fake::captchaPng(kCaptchaText).size());
    EXPECT_FALSE(window->imgCaptcha->image().isNull());
    EXPECT_EQ(requestCount("GET", kImageIdPath), 1);
    EXPECT_EQ(requestCount("GET", "/captcha/" + imageId + ".png"), 1);
    // The window never logs in by itself.
    EXPECT_EQ(requestCount("POST", kLoginPath), 1);

    ASSERT_TRUE(logIn(window, kSamplePassword));
    EXPECT_TRUE(waitForBrowser());
    EXPECT_TRUE(window->isClosed());
    EXPECT_EQ(window->getOpenFormId(), kClosedWizardDone);
    EXPECT_TRUE(window->getParentClose());
    // The login carried the captcha's id and the typed text.
    const std::string body = lastLoginBody();
    EXPECT_NE(body.find("image_id=" + imageId), std::string::npos) << body;
    EXPECT_NE(body.find(std::string("image_authentication=") + kCaptchaText), std::string::npos) << body;
    EXPECT_NE(app->records().loginData->getSessionId(), nullptr);
    EXPECT_EQ(rememberedLoginId(), kSampleLogin);
    EXPECT_EQ(prompter.codes(), std::vector<int>{kErrLoginRefused});
    EXPECT_EQ(readWholeFile(dataFolder() + "/QVD.log").find(kSamplePassword), std::string::npos);
}

TEST_F(CaptchaLogin, EveryRefusedAttemptBringsAFreshCaptcha) {
    struct Case {
        const char* what;
        const char* password;
        const char* answer;
        int status;  // a fault of the login (0: the service judges)
        int errorCode;
        int shown;
    };
    const Case cases[] = {
        {"wrong captcha text", kSamplePassword, "XXXX", 0, -1, kErrLoginNeedsCaptcha},
        {"wrong password", "still-wrong", kCaptchaText, 0, -1, kErrLoginRefused},
        {"login id stopped", kSamplePassword, kCaptchaText, 409, 30, kErrLoginIdStopped},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SetUp();
        const auto window = refusedLogin('1');
        ASSERT_NE(window, nullptr);
        prompter.clear();
        const std::string first = window->captchaImageId();
        if (c.status != 0) {
            fake::Fault fault;
            fault.status = c.status;
            fault.errorCode = c.errorCode;
            svc().injectFault("^" + kLoginPath + "$", 1, fault);
        }
        ASSERT_TRUE(logIn(window, c.password, c.answer));
        EXPECT_EQ(prompter.codes(), std::vector<int>{c.shown});
        EXPECT_FALSE(window->isClosed());
        // A new captcha replaced the old one; what was typed stays.
        EXPECT_FALSE(window->captchaImageId().empty());
        EXPECT_NE(window->captchaImageId(), first);
        EXPECT_EQ(requestCount("GET", kImageIdPath), 2);
        EXPECT_FALSE(window->imgCaptcha->image().isNull());
        EXPECT_EQ(window->txtCaptchaText->text(), QString::fromUtf8(c.answer));
        EXPECT_EQ(window->txtLoginPass->text(), QString::fromUtf8(c.password));
        EXPECT_EQ(app->records().loginData->getSessionId(), nullptr);
        EXPECT_FALSE(window->isVisibleDispProcessingScreen());
        TearDown();
    }
}

TEST_F(CaptchaLogin, FailedRefreshAfterARefusalLeavesNoCaptchaToLogInWith) {
    const auto window = refusedLogin('1');
    ASSERT_NE(window, nullptr);
    prompter.clear();
    fake::Fault broken;
    broken.status = 500;
    svc().injectFault("^" + kImageIdPath + "$", 1, broken);
    ASSERT_TRUE(logIn(window, "wrong-again"));
    // The refresh's failure is what the window shows; the old picture stays.
    EXPECT_EQ(prompter.codes(), std::vector<int>{kErrSystem});
    EXPECT_TRUE(window->captchaImageId().empty());
    EXPECT_FALSE(window->imgCaptcha->image().isNull());
    // Without a captcha the button does nothing, until a reload brings one.
    const int logins = requestCount("POST", kLoginPath);
    QTest::mouseClick(window->btnNext, Qt::LeftButton);
    settleEvents();
    EXPECT_FALSE(window->isLoginBusy());
    EXPECT_EQ(requestCount("POST", kLoginPath), logins);
    window->btnReload_Click();
    ASSERT_TRUE(spinUntil([&] { return !window->isImageAuthBusy(); }));
    EXPECT_FALSE(window->captchaImageId().empty());
}

// ---- the captcha fetch -------------------------------------------------------------------

TEST_F(CaptchaLogin, ReloadBringsAnotherCaptchaAndTheButtonWaitsForIt) {
    const auto window = refusedLogin('1');
    ASSERT_NE(window, nullptr);
    const std::string first = window->captchaImageId();
    fake::Fault slow;
    slow.stallBeforeHeaders = std::chrono::milliseconds(200);
    svc().injectFault("^" + kImageIdPath + "$", 1, slow);
    window->btnReload_Click();
    ASSERT_TRUE(window->isImageAuthBusy());
    // While the fetch runs the login button does nothing, and a second reload neither.
    type(window, kSampleLogin, kSamplePassword, kCaptchaText);
    QTest::mouseClick(window->btnNext, Qt::LeftButton);
    window->btnReload_Click();
    EXPECT_FALSE(window->isLoginBusy());
    ASSERT_TRUE(spinUntil([&] { return !window->isImageAuthBusy(); }));
    EXPECT_EQ(requestCount("GET", kImageIdPath), 2);
    EXPECT_EQ(requestCount("POST", kLoginPath), 1);
    EXPECT_NE(window->captchaImageId(), first);
    EXPECT_FALSE(window->imgCaptcha->image().isNull());

    // Any empty field keeps the button from doing anything.
    const std::tuple<const char*, const char*, const char*> empties[] = {
        {"", kSamplePassword, kCaptchaText}, {kSampleLogin, "", kCaptchaText}, {kSampleLogin, kSamplePassword, ""}};
    for (const auto& [loginId, password, answer] : empties) {
        type(window, loginId, password, answer);
        QTest::mouseClick(window->btnNext, Qt::LeftButton);
        EXPECT_FALSE(window->isVisibleDispProcessingScreen());
        EXPECT_FALSE(window->isLoginBusy());
    }
    settleEvents();
    EXPECT_EQ(requestCount("POST", kLoginPath), 1);
}

TEST_F(CaptchaLogin, FailedFetchesAreShownAndSessionEndingOnesCloseTheWindow) {
    struct Case {
        const char* what;
        std::string path;
        int status;
        int errorCode;
        bool forcedLogout;
        std::vector<int> shown;
        int closeId;  // -1: the window stays
    };
    const Case cases[] = {
        {"picture missing", "^/captcha/.*", 404, -1, false, {1106}, -1},
        {"maintenance", "^" + kImageIdPath + "$", 503, -1, false, {kErrMaintenance}, kClosedByUser},
        // Whoever set the forced-logout flag told the user already.
        {"maintenance while logged out by force", "^" + kImageIdPath + "$", 503, -1, true, {}, kClosedByUser},
        {"service failure", "^" + kImageIdPath + "$", 500, -1, false, {kErrSystem}, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SetUp();
        start('1');
        app->records().forceLogout->store(c.forcedLogout);
        fake::Fault fault;
        fault.status = c.status;
        fault.errorCode = c.errorCode;
        svc().injectFault(c.path, 1, fault);
        app->openForm(kFormImageAuthLogin);
        const auto window = captchaWindow();
        ASSERT_NE(window, nullptr);
        ASSERT_TRUE(spinUntil([&] { return !window->isImageAuthBusy(); }));
        EXPECT_EQ(prompter.codes(), c.shown);
        EXPECT_TRUE(window->captchaImageId().empty());
        EXPECT_TRUE(window->imgCaptcha->image().isNull());
        EXPECT_EQ(window->isClosed(), c.closeId >= 0);
        if (c.closeId >= 0) {
            EXPECT_EQ(window->getOpenFormId(), c.closeId);
            EXPECT_TRUE(window->getParentClose());
        }
        app->records().forceLogout->store(false);
        TearDown();
    }
}

// ---- back to the ID and password window ------------------------------------------------------

TEST_F(CaptchaLogin, RefusalsThatEndTheWindowReturnToTheLoginWindowWithWhatWasTyped) {
    struct Case {
        const char* what;
        char mode;
        int status;  // of the captcha login (0: as the service answers)
        int errorCode;
        const char* body;
        std::vector<int> shown;
        int closeId;
        bool handedBack;   // the ID and password window shows the typed credentials
        bool loginWindow;  // the application opens the ID and password window
        char modeAfter;
        const char* pagePath;  // a page opened in the browser, or null
    };
    const Case cases[] = {
        {"mode does not fit the login",
         '1',
         401,
         141,
         "",
         {kErrAuthModeMismatch},
         kFormSessionEnded,
         true,
         true,
         '2',
         nullptr},
        {"line authentication for the administrator",
         '1',
         401,
         156,
         "<?xml version=\"1.0\"?>\n<user><authority>0</authority></user>\n",
         {kInfoLineAuthPermission},
         kFormSessionEnded,
         true,
         true,
         '1',
         "/login.php"},
        {"line authentication for the user",
         '1',
         401,
         156,
         "<?xml version=\"1.0\"?>\n<user><authority>1</authority></user>\n",
         {kErrLineAuthPendingUser},
         kFormSessionEnded,
         true,
         true,
         '1',
         nullptr},
        {"mode does not fit the contract",
         '4',
         0,
         -1,
         "",
         {kErrAuthModeNotInContract},
         kFormSessionEnded,
         true,
         true,
         '2',
         nullptr},
        {"maintenance", '1', 503, -1, "", {kErrMaintenance}, kClosedByUser, false, false, '1', nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SetUp();
        const auto window = refusedLogin(c.mode);
        ASSERT_NE(window, nullptr);
        prompter.clear();
        if (c.status != 0) {
            fake::Fault fault;
            fault.status = c.status;
            fault.errorCode = c.errorCode;
            fault.body = c.body;
            svc().injectFault("^" + kLoginPath + "$", 1, fault);
        }
        const int pages = opener.count();
        ASSERT_TRUE(logIn(window, kSamplePassword));
        EXPECT_EQ(prompter.codes(), c.shown);
        EXPECT_TRUE(window->isClosed());
        EXPECT_EQ(window->getOpenFormId(), c.closeId);
        EXPECT_TRUE(window->getParentClose());
        EXPECT_EQ(app->records().connectSettings->getAuthMode(), c.modeAfter);
        EXPECT_EQ(opener.count(), pages + (c.pagePath != nullptr ? 1 : 0));
        if (c.pagePath != nullptr && opener.count() > 0) {
            EXPECT_EQ(opener.opened().back().path(), QString::fromUtf8(c.pagePath));
        }
        ASSERT_TRUE(spinUntil([&] { return app->pendingSessionChecks() == 0; }));
        settleEvents();
        EXPECT_EQ(openForms(), c.loginWindow ? std::vector<int>{kFormLogin} : std::vector<int>{});
        if (c.loginWindow) {
            const auto login = loginWindow();
            ASSERT_NE(login, nullptr);
            EXPECT_EQ(login->txtLoginId->text(), c.handedBack ? QString::fromUtf8(kSampleLogin) : QString());
            EXPECT_EQ(login->txtLoginPass->text(), c.handedBack ? QString::fromUtf8(kSamplePassword) : QString());
            // Taken, the password is not kept by the application any longer.
            EXPECT_FALSE(app->redispPassword().has_value());
            EXPECT_FALSE(app->redispUsername().has_value());
            EXPECT_FALSE(login->isLoginBusy());
        } else {
            // Maintenance: the application only cleans up.
            EXPECT_NE(std::find(app->steps.begin(), app->steps.end(), "afterLogout"), app->steps.end());
        }
        EXPECT_EQ(app->records().loginData->getSessionId(), nullptr);
        TearDown();
    }
}

TEST_F(CaptchaLogin, ClosingTheLockNoticeReturnsToTheLoginWindow) {
    const auto window = refusedLogin('1');
    ASSERT_NE(window, nullptr);
    fake::Fault locked;
    locked.status = 401;
    locked.errorCode = 41;
    locked.extraHeaders = {{"X-QVD-Account-Remaining-Time", "15"}, {"X-QVD-Account-Release-Time", "1700000000"}};
    svc().injectFault("^" + kLoginPath + "$", 1, locked);
    prompter.clear();
    ASSERT_TRUE(logIn(window, kSamplePassword));
    // No message: the notice stands in for the hidden window.
    EXPECT_EQ(prompter.count(), 0);
    const auto notice = window->loginLockWindow();
    ASSERT_NE(notice, nullptr);
    EXPECT_FALSE(window->isVisible());
    EXPECT_TRUE(notice->lblCaptchaMessage->text().contains(QStringLiteral("あと 15 分")));
    // Closed by its title bar as by its button: back to the ID and password window.
    notice->window()->close();
    settleEvents();
    EXPECT_TRUE(window->isClosed());
    EXPECT_EQ(window->getOpenFormId(), kFormSessionEnded);
    ASSERT_TRUE(spinUntil([&] { return openForms() == std::vector<int>{kFormLogin}; }));
    EXPECT_TRUE(loginWindow()->txtLoginPass->text().isEmpty());
}

// ---- picture -------------------------------------------------------------------------------

TEST_F(CaptchaLogin, Picture) {
    const auto window = refusedLogin('2');
    ASSERT_NE(window, nullptr);
    type(window, kSampleLogin, "secret", "K7P");
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window->window()));
    const QImage shot = window->window()->grab().toImage();
    ASSERT_FALSE(shot.isNull());
    EXPECT_EQ(shot.size(),
              QSize(QVDImageAuthLoginWindowController::kWidth, QVDImageAuthLoginWindowController::kHeight));
    QDir().mkpath(QStringLiteral(TENMORI_UI_SHOT_DIR));
    EXPECT_TRUE(shot.save(QStringLiteral(TENMORI_UI_SHOT_DIR "/captcha-login.png")));
    // The mode area sits below the captcha, as far as the mode's layout goes.
    EXPECT_EQ(window->btnModeSolk->geometry().bottom() + 1, QVDImageAuthLoginWindowController::kHeight - 16);
    EXPECT_TRUE(window->btnModeSolk->isVisible());
}

}  // namespace
