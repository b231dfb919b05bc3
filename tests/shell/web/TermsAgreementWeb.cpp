// The terms of use after a login, with a real web engine, against the
// stand-in: consent and the close button, the consent reported and the
// e-mail registration following, a dropped connection keeping the screen,
// the ways of declining (logout, then the client ends; Escape among them,
// even with the box ticked), links of the page
// that ask for a new window, and the page itself, shown from the stand-in
// whose certificate the client's CA file verifies.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QSignalSpy>
#include <QTest>
#include <QWebEnginePage>
#include <QWebEngineView>
#include <functional>
#include <string>
#include <vector>

#include "../../ui/ModalDriver.h"
#include "../LoginTestSupport.h"
#include "common/WebEngineProgram.h"
#include "core/LoginData.h"
#include "core/ResultCodes.h"
#include "core/ServiceConfig.h"
#include "fakeservice/FakeService.h"
#include "fakeservice/ServerFiles.h"
#include "shell/FormIds.h"
#include "shell/QVDZARA0190WindowController.h"
#include "shell/web/QVDZARA0180WindowController.h"
#include "storage/ConnectSettings.h"
#include "ui/QVDButton.h"
#include "ui/QVDTextField.h"
#include "ui/QVDTextView.h"
#include "ui/QVDWindow.h"

using namespace tenmori;
using namespace tenmori::test;

namespace {

const std::string kAgreementPath = "/service/qvd/agreement";
const std::string kEmailPath = "/service/qvd/email";
const std::string kLogoutPath = "/service/qvd/login";
constexpr const char* kTakenAddress = "taken@example.jp";

using TermsScript = std::function<void(const std::shared_ptr<QVDZARA0180WindowController>&)>;

class TermsAgreement : public LoginService {
public:
    void SetUp() override {
        LoginService::SetUp();
        // The sample account has neither accepted the terms nor an address;
        // another account has one already.
        svc().withState([](fake::ServiceState& state) {
            fake::Account* account = state.findAccountByLoginId(kSampleLogin);
            account->registration = '0';
            account->email.clear();
            if (state.findAccountByLoginId("other") == nullptr) {
                state.addAccount("other", "other-password", "other").email = kTakenAddress;
            }
            return 0;
        });
        moreForms = [](FormFactories& forms) {
            forms.set(kScreenTermsAgreement, [] { return makeShared<QVDZARA0180WindowController>(); });
        };
    }

    void TearDown() override {
        svc().withState([](fake::ServiceState& state) {
            fake::Account* account = state.findAccountByLoginId(kSampleLogin);
            account->registration = '1';
            account->email = "yamada@example.jp";
            return 0;
        });
        LoginService::TearDown();
    }

    std::shared_ptr<QVDZARA0180WindowController> termsScreen() const {
        return std::dynamic_pointer_cast<QVDZARA0180WindowController>(app->sideWindow(SideWindow::TermsAgreement));
    }
    std::shared_ptr<QVDZARA0190WindowController> emailScreen() const {
        return std::dynamic_pointer_cast<QVDZARA0190WindowController>(app->sideWindow(SideWindow::EmailRegistration));
    }

    // A wait after logInTo: the terms screen's script runs inside it, in
    // the screen's modal loop, with waits of its own (a page load, the
    // agreement, the e-mail screen), so its bound covers all of them; a
    // web engine starting on a loaded machine takes many seconds.
    static constexpr int kAfterScriptMs = 120000;

    // Logs in; `script` runs while the modal terms screen is up.
    void logInTo(TermsScript script) {
        scheduleSampleAccount();
        start();
        app->recordAgreementScreens = false;
        answerNextModal([this, script](QWidget*) {
            const auto screen = termsScreen();
            ASSERT_NE(screen, nullptr);
            script(screen);
        });
        typeAndLogIn();
    }

    // Clicks the close button and waits until the agreement is done.
    static bool clickClose(const std::shared_ptr<QVDZARA0180WindowController>& screen) {
        QTest::mouseClick(screen->btnClose, Qt::LeftButton);
        return spinUntil([&] { return !screen->isSetAgreementBusy(); });
    }
};

TEST_F(TermsAgreement, ConsentIsReportedAndTheEmailRegistrationContinuesTheLogin) {
    bool termsDone = false;
    bool emailDone = false;
    logInTo([&](const std::shared_ptr<QVDZARA0180WindowController>& screen) {
        // The service's terms page.
        EXPECT_EQ(screen->pageUrl().scheme(), QStringLiteral("https"));
        EXPECT_TRUE(screen->pageUrl().path().endsWith(QStringLiteral("/etc/ZAR_tool/attention.html")))
            << screen->pageUrl().toString().toStdString();
        // The button follows the box.
        EXPECT_FALSE(screen->btnClose->isEnabled());
        screen->chkAgreement->click();
        EXPECT_TRUE(screen->btnClose->isEnabled());
        screen->chkAgreement->click();
        EXPECT_FALSE(screen->btnClose->isEnabled());
        screen->chkAgreement->click();

        // A dropped connection keeps the screen; the button sends again.
        fake::Fault dropped;
        dropped.dropBeforeResponse = true;
        svc().injectFault("^" + kAgreementPath + "$", 20, dropped);
        ASSERT_TRUE(clickClose(screen));
        ASSERT_EQ(prompter.count(), 1);
        EXPECT_TRUE(isCommunicationError(prompter.codes().front())) << prompter.codes().front();
        EXPECT_TRUE(screen->window()->isVisible());
        EXPECT_FALSE(screen->getResult());
        svc().clearFaults();
        prompter.clear();
        // Without an address the e-mail registration follows; it may open
        // before the click below returns, so its answer is ready first.
        answerNextModal(
            [&](QWidget*) {
                const auto email = emailScreen();
                ASSERT_NE(email, nullptr);
                email->txtEmail->setText(QString::fromUtf8(kTakenAddress));
                email->txtEmailRetry->setPlainText(QString::fromUtf8(kTakenAddress));
                QTest::mouseClick(email->btnRegist, Qt::LeftButton);
                ASSERT_TRUE(spinUntil([&] { return !email->isSetEmailBusy(); }));
                EXPECT_EQ(prompter.codes(), std::vector<int>{kErrEmailTaken});
                EXPECT_TRUE(email->window()->isVisible());
                prompter.clear();
                email->txtEmail->setText(QStringLiteral("yamada.new@example.jp"));
                email->txtEmailRetry->setPlainText(QStringLiteral("yamada.new@example.jp"));
                QTest::mouseClick(email->btnRegist, Qt::LeftButton);
                ASSERT_TRUE(spinUntil([&] { return !email->isSetEmailBusy(); }));
                EXPECT_EQ(prompter.count(), 0);
                EXPECT_TRUE(email->getResult());
                emailDone = true;
            },
            30000, screen->window());
        const int sent = requestCount("POST", kAgreementPath);
        ASSERT_TRUE(clickClose(screen));
        EXPECT_EQ(prompter.count(), 0);
        EXPECT_EQ(requestCount("POST", kAgreementPath), sent + 1);
        EXPECT_TRUE(screen->getResult());
        EXPECT_FALSE(screen->window()->isVisible());
        EXPECT_EQ(app->records().loginData->getRegistration(), '1');
        termsDone = true;
    });
    ASSERT_TRUE(waitForBrowser(kAfterScriptMs));
    EXPECT_TRUE(termsDone);
    EXPECT_TRUE(emailDone);
    ASSERT_GE(app->steps.size(), 2u);
    EXPECT_EQ(app->steps[0], "terms");
    EXPECT_EQ(app->steps[1], "email");
    EXPECT_EQ(termsScreen(), nullptr);
    EXPECT_EQ(emailScreen(), nullptr);
    EXPECT_FALSE(app->hasTerminated());
    EXPECT_EQ(requestCount("DELETE", kLogoutPath), 0);
    EXPECT_STREQ(app->records().loginData->getEmail(), "yamada.new@example.jp");
}

TEST_F(TermsAgreement, DecliningOrARefusalLogsOutAndEndsTheClient) {
    struct Case {
        const char* what;
        std::function<void(const std::shared_ptr<QVDZARA0180WindowController>&)> decline;
        int shown;  // the message shown, 0 for none
    };
    const Case cases[] = {
        {"title-bar button", [](const auto& screen) { screen->window()->close(); }, 0},
        {"close without consent", [](const auto& screen) { screen->close(); }, 0},
        // The keyboard starts on the consent box: Space ticks it, which
        // turns 閉じる on; Escape still declines, as the title bar does.
        {"Space on the consent box, then Escape",
         [](const auto& screen) {
             ASSERT_TRUE(QTest::qWaitForWindowActive(screen->window(), 10000));
             ASSERT_EQ(QApplication::focusWidget(), screen->chkAgreement);
             QTest::keyClick(screen->chkAgreement, Qt::Key_Space);
             ASSERT_TRUE(screen->chkAgreement->isChecked());
             ASSERT_TRUE(screen->btnClose->isEnabled());
             QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
         },
         0},
        {"system error",
         [](const auto& screen) {
             fake::Fault fault;
             fault.status = 409;
             fault.errorCode = 99;
             svc().injectFault("^" + kAgreementPath + "$", 1, fault);
             screen->chkAgreement->click();
             ASSERT_TRUE(clickClose(screen));
         },
         kErrSystem},
        {"maintenance",
         [](const auto& screen) {
             fake::Fault fault;
             fault.status = 503;
             svc().injectFault("^" + kAgreementPath + "$", 1, fault);
             screen->chkAgreement->click();
             ASSERT_TRUE(clickClose(screen));
         },
         kErrMaintenance},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SetUp();
        bool scriptDone = false;
        logInTo([&](const std::shared_ptr<QVDZARA0180WindowController>& screen) {
            c.decline(screen);
            EXPECT_FALSE(screen->window()->isVisible());
            EXPECT_FALSE(screen->getResult());
            scriptDone = true;
        });
        ASSERT_TRUE(spinUntil([&] { return app->hasTerminated(); }, kAfterScriptMs));
        EXPECT_TRUE(scriptDone);
        EXPECT_EQ(prompter.codes(), c.shown == 0 ? std::vector<int>{} : std::vector<int>{c.shown});
        // Declined: the consent never went to the service.
        if (c.shown == 0) {
            EXPECT_EQ(requestCount("POST", kAgreementPath), 0);
        }
        EXPECT_EQ(requestCount("DELETE", kLogoutPath), 1);
        EXPECT_EQ(app->records().loginData->getSessionId(), nullptr);
        EXPECT_NE(std::find(app->steps.begin(), app->steps.end(), "afterLogout"), app->steps.end());
        EXPECT_EQ(std::find(app->steps.begin(), app->steps.end(), "email"), app->steps.end());
        EXPECT_EQ(app->topWindow(TopWindow::FolderList), nullptr);
        TearDown();
    }
}

TEST_F(TermsAgreement, LinksForANewWindowOpenInTheDesktopsBrowserHttpsOnly) {
    bool scriptDone = false;
    logInTo([&](const std::shared_ptr<QVDZARA0180WindowController>& screen) {
        auto* view = qobject_cast<QWebEngineView*>(screen->wbMessage);
        ASSERT_NE(view, nullptr);
        bool loaded = false;
        QObject::connect(view, &QWebEngineView::loadFinished, view, [&loaded](bool) { loaded = true; });
        view->setHtml(QString::fromUtf8("<html><body><h3>ご利用規約</h3><p>第1条（適用）</p></body></html>"),
                      QUrl(QStringLiteral("https://terms.invalid/")));
        ASSERT_TRUE(spinUntil([&] { return loaded; }, 20000));
        // A page no browser takes, or one refused, is told to the user.
        struct Case {
            const char* url;
            bool browserTakes;
            bool opened;
            int told;
        };
        const Case cases[] = {
            {"https://help.example.jp/terms/faq.html", true, true, 0},
            {"https://help.example.jp/terms/faq.html", false, true, kErrBrowserLaunch},
            {"http://help.example.jp/terms/faq.html", true, false, kErrBrowserLaunch},
            {"file:///etc/passwd", true, false, kErrBrowserLaunch},
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.url) + (c.browserTakes ? "" : ", no browser"));
            opener.setResult(c.browserTakes);
            prompter.clear();
            const int before = opener.count();
            bool ran = false;
            view->page()->runJavaScript(QStringLiteral("window.open('%1', '_blank'); 1").arg(QLatin1String(c.url)), 0,
                                        [&ran](const QVariant&) { ran = true; });
            ASSERT_TRUE(spinUntil([&] { return ran; }, 10000));
            if (c.opened) {
                ASSERT_TRUE(spinUntil([&] { return opener.count() == before + 1; }, 10000));
                EXPECT_EQ(opener.opened().back(), QUrl(QString::fromLatin1(c.url)));
            } else {
                settleEvents();
                EXPECT_EQ(opener.count(), before);
            }
            ASSERT_TRUE(spinUntil([&] { return prompter.count() == (c.told == 0 ? 0 : 1); }, 10000));
            EXPECT_EQ(prompter.codes(), c.told == 0 ? std::vector<int>{} : std::vector<int>{c.told});
        }
        opener.setResult(true);
        // The screen itself still shows the terms.
        EXPECT_TRUE(screen->window()->isVisible());
        screen->chkAgreement->setChecked(true);
        const QImage shot = screen->window()->grab().toImage();
        ASSERT_FALSE(shot.isNull());
        EXPECT_EQ(shot.size(), QSize(QVDZARA0180WindowController::kWidth, QVDZARA0180WindowController::kHeight));
        QDir().mkpath(QStringLiteral(TENMORI_UI_SHOT_DIR));
        EXPECT_TRUE(shot.save(QStringLiteral(TENMORI_UI_SHOT_DIR "/terms-agreement.png")));
        screen->window()->close();
        scriptDone = true;
    });
    ASSERT_TRUE(spinUntil([&] { return app->hasTerminated(); }, kAfterScriptMs));
    EXPECT_TRUE(scriptDone);
}

// The terms page comes from the service, whose certificate the engine does
// not know: it is shown when the client's CA file verifies the server's
// chain, as the client's own connections trust it, and refused otherwise
// (a CA file of another CA, or none: the engine's own checks), the refusal
// before any request reaches the server. The engine remembers a server it
// was told to trust (and keeps its connection), so each case has a server
// of its own, with a certificate of its own.
TEST_F(TermsAgreement, ThePageIsShownWhenTheClientsCaFileVerifiesTheServer) {
    enum class Trust { ItsCa, AnotherCa, None };
    struct Case {
        const char* what;
        Trust trust;
        bool shown;
    };
    const Case cases[] = {
        {"the server's CA", Trust::ItsCa, true},
        {"another CA", Trust::AnotherCa, false},
        {"no CA file", Trust::None, false},
    };
    const struct RestoredConfig {
        ServiceConfig saved = getServiceConfig();
        ~RestoredConfig() { setServiceConfig(saved); }
    } restored;
    ConnectSettings connection;
    connection.setAuthMode('1');
    int made = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fake::FakeService::Options options;
        options.folder = testRoot() + "/terms-server-" + std::to_string(++made);
        fake::FakeService server(options);
        server.withState([](fake::ServiceState& state) {
            state.putWebFile(fake::kTermsPagePath, fake::termsPage());
            return 0;
        });
        std::string error;
        ASSERT_TRUE(server.start(&error)) << error;
        ServiceConfig config = restored.saved;
        config.terminalHost = config.lineHost = config.officeHost = config.siblingLineHost = server.hostPort();
        config.caFile = c.trust == Trust::ItsCa       ? server.ca().caFile
                        : c.trust == Trust::AnotherCa ? svc().ca().caFile
                                                      : std::string();
        setServiceConfig(config);

        auto screen = makeShared<QVDZARA0180WindowController>();
        screen->setConnectSettings(&connection);
        // Making the window starts the page's load; it ends in a later turn
        // of the event loop.
        screen->window();
        auto* view = qobject_cast<QWebEngineView*>(screen->wbMessage);
        ASSERT_NE(view, nullptr);
        QSignalSpy loaded(view, &QWebEngineView::loadFinished);
        screen->showSelf();
        ASSERT_TRUE(spinUntil([&] { return !loaded.isEmpty(); }, 60000));
        EXPECT_EQ(loaded.front().front().toBool(), c.shown);
        size_t fetched = 0;
        for (const auto& request : server.requests()) fetched += request.path == fake::kTermsPagePath ? 1 : 0;
        if (c.shown) {
            EXPECT_TRUE(spinUntil([&] { return view->title() == QString::fromUtf8(fake::kTermsPageTitle); }, 10000))
                << view->title().toStdString();
            // The page's own text, as its script reads it.
            QString heading;
            view->page()->runJavaScript(QStringLiteral("document.querySelector('h3').textContent"), 0,
                                        [&heading](const QVariant& text) { heading = text.toString(); });
            EXPECT_TRUE(spinUntil([&] { return !heading.isEmpty(); }, 10000));
            EXPECT_EQ(heading, QStringLiteral("ご利用規約"));
            EXPECT_GE(fetched, 1u);
        } else {
            EXPECT_NE(view->title(), QString::fromUtf8(fake::kTermsPageTitle));
            EXPECT_EQ(fetched, 0u);
        }
        screen->closeSelf(false);
        settleEvents();
    }
}

}  // namespace
