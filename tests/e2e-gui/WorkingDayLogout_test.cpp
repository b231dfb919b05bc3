// A logout the user confirmed while the service holds its answer, and the
// client ended meanwhile with 終了する: the next start does not log in by
// itself.
#include "e2e-gui/WorkingDaySupport.h"

namespace tenmori::day {

TEST_F(WorkingDay, AConfirmedLogoutStaysWhenTheClientEndsBeforeTheServiceAnswers) {
    setUpEarlier();
    if (HasFatalFailure()) return;
    auto client = std::make_unique<Client>();
    client->typeAndLogIn();
    ASSERT_TRUE(client->waitForBrowser()) << requestLog() << " prompts " << prompter.count();
    ASSERT_EQ(rememberedLoginId(), fake::kSampleLoginId);
    ASSERT_TRUE(secrets->contains(SecretKind::LoginPassword, fake::kSampleLoginId));

    // The service keeps the logout's answer (let go at the end whatever happens).
    static std::atomic<bool> answered;
    answered = false;
    struct LetGo {
        ~LetGo() { answered = true; }
    } letGo;
    fake::Fault hold;
    hold.method = "DELETE";
    hold.holdUntil = &answered;
    svc().injectFault("/service/qvd/login", 1, hold);
    QVDFolderListWindowController* browser = client->browser();
    prompter.answerNext(true);
    browser->menus.tmiLogout->trigger();
    ASSERT_EQ(prompter.count(), 1);
    EXPECT_EQ(prompter.prompts()[0].text, QString::fromUtf8("ログアウトしますか？"));
    prompter.clear();
    ASSERT_TRUE(waitFor([&] { return requestsTo("DELETE", "/service/qvd/login") == 1; })) << requestLog();
    EXPECT_TRUE(browser->isVisibleDispProcessingScreen());
    // Confirmed: the remembered login is forgotten before the service answers.
    EXPECT_EQ(rememberedLoginId(), "");
    EXPECT_FALSE(secrets->contains(SecretKind::LoginPassword, fake::kSampleLoginId));

    // 終了する meanwhile: nothing is asked, the client ends at once.
    client->app->menuItem(MenuCommand::Exit)->trigger();
    EXPECT_EQ(prompter.count(), 0);
    EXPECT_TRUE(client->app->hasTerminated());
    EXPECT_EQ(client->terminations, std::vector<int>{0});
    // The ended client's logout worker still waits for the answer with the
    // records it was handed: they stay until it is done.
    const ClientRecords held = client->app->records();
    client.reset();

    // The next start waits for the user in the login window.
    const int logins = requestsTo("POST", "/service/qvd/image_auth/login");
    client = std::make_unique<Client>();
    {
        SCOPED_TRACE("next start");
        const auto login = client->login();
        ASSERT_NE(login, nullptr);
        // A login that starts by itself checks the line first, then logs in.
        ASSERT_TRUE(waitFor([&] { return !login->isLoginBusy() && !login->isCheckIpv6SettingsBusy(); }));
        client->settle();
        EXPECT_EQ(requestsTo("POST", "/service/qvd/image_auth/login"), logins);
        EXPECT_EQ(client->openWindows(), std::vector<TopWindow>{TopWindow::Login});
        EXPECT_TRUE(login->isVisible());
        EXPECT_TRUE(login->txtLoginPass->text().isEmpty());
    }

    // The answer comes to nobody; the worker ends with the session cleared.
    answered = true;
    EXPECT_TRUE(waitFor([&] {
        LoginData seen;
        seen.copy(held.loginData.get());
        return seen.getSessionId() == nullptr;
    }));
    EXPECT_EQ(client->openWindows(), std::vector<TopWindow>{TopWindow::Login});
}

}  // namespace tenmori::day
