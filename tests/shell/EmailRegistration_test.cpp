// The e-mail registration after a login against the stand-in: the input
// checks that send nothing, an address another account has and a dropped
// connection keeping the screen, the registration continuing the login, the
// screen closed without registering ending the session and the client; the
// retype field's single-line rules and its refusal of pasting.
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QTest>

#include "../ui/ModalDriver.h"
#include "LoginTestSupport.h"
#include "core/LoginData.h"
#include "core/Messages.h"
#include "core/ResultCodes.h"
#include "shell/QVDZARA0190WindowController.h"
#include "ui/QVDButton.h"
#include "ui/QVDTextField.h"
#include "ui/QVDTextView.h"
#include "ui/QVDWindow.h"

using namespace tenmori;
using namespace tenmori::test;

namespace {

// Requests are counted by method and exact path together, so a logout is looked for as a DELETE on
// the login path and a registration as a POST on this one.
const std::string kEmailPath = "/service/qvd/email";
const std::string kLogoutPath = "/service/qvd/login";
constexpr const char* kTakenAddress = "taken@example.jp";

class EmailRegistration : public LoginService {
public:
    void SetUp() override {
        LoginService::SetUp();
        // The sample account has accepted the terms but has no address; another
        // account has one already.
        svc().withState([](fake::ServiceState& state) {
            // The pointer leads into the service's own state, so it is used only inside this call.
            fake::Account* account = state.findAccountByLoginId(kSampleLogin);
            account->registration = '1';
            account->email.clear();
            // An account added by an earlier test of the suite is still there, so it is added only
            // the first time.
            if (state.findAccountByLoginId("other") == nullptr) {
                state.addAccount("other", "other-password", "other").email = kTakenAddress;
            }
            return 0;
        });
    }

    void TearDown() override {
        svc().withState([](fake::ServiceState& state) {
            state.findAccountByLoginId(kSampleLogin)->email = "yamada@example.jp";
            return 0;
        });
        LoginService::TearDown();
    }

    // Gives null when no such window stands in the router, so it serves both to fetch the screen
    // and to prove that it is gone.
    std::shared_ptr<QVDZARA0190WindowController> emailScreen() const {
        return std::dynamic_pointer_cast<QVDZARA0190WindowController>(app->sideWindow(SideWindow::EmailRegistration));
    }

    // Logs in; `script` runs while the modal e-mail screen is up.
    void logInTo(std::function<void(const std::shared_ptr<QVDZARA0190WindowController>&)> script) {
        // The settings are saved into the data folder, which SetUp has just removed; without them
        // the login would not go on to the Folders window.
        scheduleSampleAccount();
        start();
        // Must be cleared before the login: while it is set, opening the e-mail window adds a step
        // and shows nothing.
        app->recordAgreementScreens = false;
        // Has to be queued before the click that logs in, since the screen is modal. A failed
        // ASSERT in here leaves only this lambda, not the test, so the tests keep a flag that
        // their script ran to its end.
        answerNextModal([this, script](QWidget*) {
            const auto screen = emailScreen();
            ASSERT_NE(screen, nullptr);
            script(screen);
        });
        typeAndLogIn();
    }

    static void type(const std::shared_ptr<QVDZARA0190WindowController>& screen, const QString& address,
                     const QString& retyped) {
        // Both texts are set by program, so this does not go through the key handling or the paste
        // refusal of the retype field.
        screen->txtEmail->setText(address);
        screen->txtEmailRetry->setPlainText(retyped);
    }

    // Clicks the register button and waits until the registration is done.
    static bool clickRegister(const std::shared_ptr<QVDZARA0190WindowController>& screen) {
        QTest::mouseClick(screen->btnRegist, Qt::LeftButton);
        // True means only that no registration is running any more, not that it succeeded; the
        // outcome is read from the prompter, getResult and the window.
        return spinUntil([&] { return !screen->isSetEmailBusy(); });
    }
};

// All steps share one login and one screen, so their order counts: the refusals come first because
// the successful registration at the end takes the screen away.
TEST_F(EmailRegistration, ChecksThenRefusalsKeepTheScreenAndTheRegistrationContinuesTheLogin) {
    bool scriptDone = false;
    logInTo([&](const std::shared_ptr<QVDZARA0190WindowController>& screen) {
        // Both fields are still empty, which keeps the button disabled.
        EXPECT_FALSE(screen->btnRegist->isEnabled());
        // Input faults are shown and send nothing.
        struct Case {
            const char* what;
            QString address;
            QString retyped;
            int shown;
        };
        // 246 letters and the 11 characters of "@example.jp" make 257. The address is well formed
        // and retyped the same, so its length is the only fault.
        const QString tooLong = QString(246, QLatin1Char('a')) + QStringLiteral("@example.jp");
        // The comparison is exact: "new" and "New" differ, and so do two blanks and one. The blank
        // row has no at sign either, yet the mismatch is the message expected for it.
        const Case cases[] = {
            {"257 characters", tooLong, tooLong, kErrEmailTooLong},
            {"no at sign", QStringLiteral("yamada.example.jp"), QStringLiteral("yamada.example.jp"), kErrEmailFormat},
            {"retyped differently", QStringLiteral("new@example.jp"), QStringLiteral("New@example.jp"),
             kErrEmailMismatch},
            {"blank against retyped", QStringLiteral("  "), QStringLiteral(" "), kErrEmailMismatch},
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(c.what);
            // Without this the codes of the earlier rows would stay in the list compared below.
            prompter.clear();
            type(screen, c.address, c.retyped);
            // Any text enables the button, even blanks; the faults are found on the click.
            ASSERT_TRUE(screen->btnRegist->isEnabled());
            ASSERT_TRUE(clickRegister(screen));
            EXPECT_EQ(prompter.codes(), std::vector<int>{c.shown});
            EXPECT_FALSE(screen->isClosed());
        }
        // SetUp emptied the request log, so this covers the four rows together.
        EXPECT_EQ(requestCount("POST", kEmailPath), 0);

        // Another account has the address: shown, and the screen stays.
        prompter.clear();
        type(screen, QString::fromUtf8(kTakenAddress), QString::fromUtf8(kTakenAddress));
        ASSERT_TRUE(clickRegister(screen));
        EXPECT_EQ(prompter.codes(), std::vector<int>{kErrEmailTaken});
        EXPECT_FALSE(screen->isClosed());
        // The screen counts as unanswered, and its processing display is off again, so the user
        // can correct the address.
        EXPECT_FALSE(screen->getResult());
        EXPECT_FALSE(screen->isVisibleDispProcessingScreen());

        // The connection drops: the screen stays, and the button sends again.
        prompter.clear();
        type(screen, QStringLiteral("yamada.new@example.jp"), QStringLiteral("yamada.new@example.jp"));
        fake::Fault dropped;
        dropped.dropBeforeResponse = true;
        // The pattern is anchored at both ends to tie the fault to this one path and leave the
        // rest of the login alone.
        svc().injectFault("^" + kEmailPath + "$", 20, dropped);
        ASSERT_TRUE(clickRegister(screen));
        ASSERT_EQ(prompter.count(), 1);
        // Any code of the communication kind will do; the one received is printed if it is of
        // another kind.
        EXPECT_TRUE(isCommunicationError(prompter.codes().front())) << prompter.codes().front();
        EXPECT_FALSE(screen->isClosed());
        svc().clearFaults();
        // The log already holds the refused address and the dropped connection, so the count is
        // taken here and the next click is measured against it.
        const int sent = requestCount("POST", kEmailPath);
        prompter.clear();
        // Nothing is typed again: the fields must still hold the address from before the drop.
        ASSERT_TRUE(clickRegister(screen));
        EXPECT_EQ(prompter.count(), 0);
        EXPECT_EQ(requestCount("POST", kEmailPath), sent + 1);
        EXPECT_TRUE(screen->getResult());
        EXPECT_FALSE(screen->window()->isVisible());
        // The client's own record takes the new address as well; the copy in the service is
        // checked after the login.
        EXPECT_STREQ(app->records().loginData->getEmail(), "yamada.new@example.jp");
        scriptDone = true;
    });
    // The browser appears only when the whole login has run, which proves that the registration
    // let it continue.
    ASSERT_TRUE(waitForBrowser());
    EXPECT_TRUE(scriptDone);
    // The first recorded step is the e-mail screen, so the terms screen was not opened before it.
    EXPECT_EQ(app->steps.front(), "email");
    EXPECT_EQ(emailScreen(), nullptr);
    EXPECT_FALSE(app->hasTerminated());
    EXPECT_EQ(requestCount("DELETE", kLogoutPath), 0);
    // The lambda returns a copy of the string, so nothing points into the service's state once the
    // call is over.
    const std::string stored =
        svc().withState([](fake::ServiceState& state) { return state.findAccountByLoginId(kSampleLogin)->email; });
    EXPECT_EQ(stored, "yamada.new@example.jp");
}

TEST_F(EmailRegistration, ScreenClosedWithoutRegisteringLogsOutAndEndsTheClient) {
    bool scriptDone = false;
    logInTo([&](const std::shared_ptr<QVDZARA0190WindowController>& screen) {
        // Closes the window itself, with nothing registered, which the login takes as a refusal to
        // go on.
        screen->window()->close();
        EXPECT_FALSE(screen->window()->isVisible());
        scriptDone = true;
    });
    // The terminate hook given by start() does nothing, so the test process lives on and the ended
    // application can still be examined.
    ASSERT_TRUE(spinUntil([&] { return app->hasTerminated(); }));
    EXPECT_TRUE(scriptDone);
    EXPECT_EQ(requestCount("DELETE", kLogoutPath), 1);
    EXPECT_EQ(requestCount("POST", kEmailPath), 0);
    EXPECT_EQ(app->records().loginData->getSessionId(), nullptr);
    const auto& steps = app->steps;
    EXPECT_NE(std::find(steps.begin(), steps.end(), "afterLogout"), steps.end());
    // SetUp removed the data folder, so the logout entry in this log was written during this test.
    EXPECT_NE(readWholeFile(dataFolder() + "/QVD.log").find("ログアウト"), std::string::npos);
    EXPECT_EQ(app->topWindow(TopWindow::FolderList), nullptr);
}

TEST_F(EmailRegistration, RetypeFieldIsOneLineAndRefusesPasting) {
    // The screen stands alone here, without application or login; its messages still reach the
    // fixture's prompter.
    const auto screen = makeShared<QVDZARA0190WindowController>();
    screen->showSelf();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(screen->window()));
    QVDTextView* retype = screen->txtEmailRetry;

    // Pasting is refused with its message and inserts nothing.
    QApplication::clipboard()->setText(QStringLiteral("pasted@example.jp"));
    retype->setFocus();
    retype->paste();
    // Lets waiting events run before the messages are counted.
    settleEvents();
    ASSERT_EQ(prompter.count(), 1);
    EXPECT_EQ(prompter.last().text, QString::fromUtf8(getErrorMessage(kErrEmailRetypePasted)));
    EXPECT_EQ(retype->toPlainText(), QString());

    // Tab moves to the address field and adds nothing.
    screen->txtEmail->setText(QStringLiteral("a@example.jp"));
    // Real key events, unlike setText, pass through the field's own handling; with both fields
    // filled the button becomes enabled.
    QTest::keyClicks(retype, QStringLiteral("a@example.jp"));
    EXPECT_TRUE(screen->btnRegist->isEnabled());
    QTest::keyClick(retype, Qt::Key_Tab);
    EXPECT_EQ(retype->toPlainText(), QStringLiteral("a@example.jp"));
    EXPECT_EQ(QApplication::focusWidget(), screen->txtEmail);

    // Return selects what was typed instead of starting a line.
    retype->setFocus();
    // With the cursor at the end, an accepted Return would leave a trailing line break.
    retype->moveCursor(QTextCursor::End);
    QTest::keyClick(retype, Qt::Key_Return);
    EXPECT_EQ(retype->toPlainText(), QStringLiteral("a@example.jp"));
    EXPECT_EQ(retype->textCursor().selectedText(), QStringLiteral("a@example.jp"));

    // A line break typed in the middle goes too.
    retype->moveCursor(QTextCursor::Start);
    // Puts the cursor between "a" and "@", where an accepted Return would give "a", a line break
    // and "@example.jp".
    retype->moveCursor(QTextCursor::Right);
    QTest::keyClick(retype, Qt::Key_Return);
    EXPECT_EQ(retype->toPlainText(), QStringLiteral("a@example.jp"));
    // Here the break is only taken out; the text is not selected as it is after a Return at the
    // end.
    EXPECT_FALSE(retype->textCursor().hasSelection());

    // Tab or Return into an empty field leave the last content.
    struct Case {
        const char* what;
        QString before;
        QString typed;
        QString after;
    };
    const Case cases[] = {
        {"tab alone", QStringLiteral("b@example.jp"), QStringLiteral("\t"), QStringLiteral("b@example.jp")},
        {"return alone", QStringLiteral("c@example.jp"), QStringLiteral("\n"), QStringLiteral("c@example.jp")},
        {"emptied first", QString(), QStringLiteral("\n"), QString()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        retype->setPlainText(c.before);
        retype->setPlainText(c.typed);
        EXPECT_EQ(retype->toPlainText(), c.after);
        EXPECT_EQ(screen->btnRegist->isEnabled(), !c.after.isEmpty());
    }
    // The button needs both fields, with plain lengths.
    retype->setPlainText(QStringLiteral(" "));
    screen->txtEmail->clear();
    EXPECT_FALSE(screen->btnRegist->isEnabled());
    // One blank in each field is enough, because the length is taken without trimming.
    screen->txtEmail->setText(QStringLiteral(" "));
    EXPECT_TRUE(screen->btnRegist->isEnabled());
    // No application holds this screen, so the test closes it itself.
    screen->closeSelf(false);
}

TEST_F(EmailRegistration, Picture) {
    const auto screen = makeShared<QVDZARA0190WindowController>();
    screen->showSelf();
    screen->txtEmail->setText(QStringLiteral("yamada.new@example.jp"));
    screen->txtEmailRetry->setPlainText(QStringLiteral("yamada.new@example.jp"));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(screen->window()));
    // The retype field lies in the e-mail field's column, as high as it, its
    // line in full view.
    const QRect email = screen->txtEmail->geometry();
    const QRect retype = screen->txtEmailRetry->geometry();
    EXPECT_EQ(retype.height(), email.height());
    EXPECT_EQ(retype.left(), email.left());
    EXPECT_EQ(retype.width(), email.width());
    // cursorRect is given in viewport coordinates, so it is compared with the viewport's rectangle
    // and not with the field's geometry.
    const QRect line = screen->txtEmailRetry->cursorRect(screen->txtEmailRetry->textCursor());
    EXPECT_TRUE(screen->txtEmailRetry->viewport()->rect().contains(line)) << line.y() << "+" << line.height();
    const QImage shot = screen->window()->grab().toImage();
    ASSERT_FALSE(shot.isNull());
    // The image size counts device pixels, so it equals the window's size at a pixel ratio of 1.
    EXPECT_EQ(shot.size(), QSize(QVDZARA0190WindowController::kWidth, QVDZARA0190WindowController::kHeight));
    // mkpath makes missing parent folders too and succeeds when the folder is already there.
    QDir().mkpath(QStringLiteral(TENMORI_UI_SHOT_DIR));
    EXPECT_TRUE(shot.save(QStringLiteral(TENMORI_UI_SHOT_DIR "/email-registration.png")));
    screen->closeSelf(false);
}

}  // namespace
