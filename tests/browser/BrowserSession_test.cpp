// The browser window in the whole client, logged in to the stand-in: the
// error rule taking the client back to the login window, the stored window
// size, logout from the browser, and a picture after login.
#include <gtest/gtest.h>

#include <regex>
#include <string>

#include "api/ApiFixture.h"
#include "browser/BrowserTestSupport.h"
#include "browser/BrowserWindowFixture.h"
#include "core/Messages.h"
#include "platform/SecretStore.h"
#include "storage/LoginSettings.h"
#include "storage/WindowSettings.h"
#include "ui/QVDOutlineView.h"
#include "ui/QVDTableView.h"
#include "ui/QVDTreeController.h"
#include "ui/QVDTreeNode.h"

namespace tenmori {
namespace {

class BrowserSessionTest : public test::ServiceFixture {
protected:
    static size_t requestsTo(const std::string& method, const std::string& pattern) {
        return svc().requestsMatching(pattern, method).size();
    }
};

TEST_F(BrowserSessionTest, LoginOpensTheBrowserWithTheRootFolders) {
    test::LoggedInClient client;
    test::TestBrowserWindow* browser = client.browser();
    ASSERT_NE(browser, nullptr);
    EXPECT_TRUE(browser->windowLoaded());
    EXPECT_TRUE(browser->isVisible());
    EXPECT_FALSE(client.loginWindowOpen());
    EXPECT_TRUE(client.prompter.prompts().empty());
    // The four roots of the sample account under the online storage.
    QVDTreeNode* root = browser->views.treeControllerOnlineStorage->rootNode(0);
    ASSERT_NE(root, nullptr);
    // My folder, group folder and sync folder; on plan '2' the automatic
    // backups are in the security area.
    ASSERT_EQ(root->childCount(), 3);
    // The first root folder is listed when the window loads.
    ASSERT_TRUE(test::spinUntil([&] { return browser->gate->startedCount() >= 1; }));
    EXPECT_EQ(browser->gate->startedNow()[0].rfind("fileList: マイフォルダ", 0), 0u) << browser->gate->startedNow()[0];
    // The security area's tree is shown on plan '2'.
    EXPECT_FALSE(browser->views.outlineViewSecuritySpace->isHidden());
    test::renderShot(browser->window(), "browser_after_login");
}

// The browser's error rule: what is shown, and whether the browser closes
// with form 5 and the application returns to the login window.
TEST_F(BrowserSessionTest, SessionEndingCodesCloseTheBrowserAndReturnToLogin) {
    struct Case {
        int code;
        bool forcedLogout;
        std::vector<int> shown;
        bool closes;
    };
    const Case cases[] = {
        {9006, false, {9006}, true}, {9006, true, {}, true},       {1132, false, {1132}, true},
        {1133, false, {1133}, true}, {1106, false, {1106}, false}, {0, false, {}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        test::LoggedInClient client;
        std::shared_ptr<test::TestBrowserWindow> browser = client.lastBrowser();
        ASSERT_NE(browser, nullptr);
        client.app->records().forceLogout->store(c.forcedLogout);
        client.prompter.clear();
        EXPECT_EQ(browser->errorRule(c.code), c.closes);
        client.settle();
        EXPECT_EQ(client.prompter.codes(), c.shown);
        EXPECT_EQ(browser->isClosed(), c.closes);
        EXPECT_EQ(client.browser() == nullptr, c.closes);
        EXPECT_EQ(client.loginWindowOpen(), c.closes);
        if (c.closes) {
            EXPECT_EQ(browser->getOpenFormId(), 5);
        }
        client.app->records().forceLogout->store(false);
    }
}

// The window's size and the list's column widths are stored when a resize
// ends and come back the next time the browser opens.
TEST_F(BrowserSessionTest, SizeIsKeptAcrossTwoOpenings) {
    test::LoggedInClient client;
    test::TestBrowserWindow* browser = client.browser();
    ASSERT_NE(browser, nullptr);
    browser->views.tableViewFileList->setColumnWidth(0, 300);
    browser->views.tableViewFileList->setColumnWidth(3, 161);
    browser->window()->resize(1010, 650);
    QCoreApplication::processEvents();
    EXPECT_TRUE(browser->windowResizing());
    client.clock.advance(350);
    EXPECT_FALSE(browser->windowResizing());

    // Closed, the account's settings read again from disk, opened again.
    client.app->closeFolderListScreen();
    ASSERT_EQ(client.app->makeSessionRecords(), 0);
    client.app->openForm(kFormFolderList);
    client.settle();
    browser = client.browser();
    ASSERT_NE(browser, nullptr);
    EXPECT_EQ(browser->window()->size(), QSize(1010, 650));
    EXPECT_EQ(browser->views.tableViewFileList->columnWidth(0), 300);
    EXPECT_EQ(browser->views.tableViewFileList->columnWidth(3), 161);
    EXPECT_EQ(client.app->session()->windowSettings()->getWindowWidth(), 1010);
}

// Logout from the settings menu: the questions about what runs, in their
// order, each "いいえ" stopping it; the logout on the service; back to the
// login window.
TEST_F(BrowserSessionTest, LogoutAsksAboutWhatRunsThenEndsTheSession) {
    struct Case {
        const char* what;
        bool download, copy, move;
        std::vector<bool> answers;
        std::vector<int> asked;  // message codes; 0 the plain question
        bool loggedOut;
    };
    const Case cases[] = {
        {"nothing runs: yes", false, false, false, {true}, {0}, true},
        {"nothing runs: no", false, false, false, {false}, {0}, false},
        {"download and copy: both asked, download first", true, true, false, {true, true}, {1154, 1227}, true},
        {"download: no stops it", true, true, false, {false}, {1154}, false},
        {"copy answered no", false, true, true, {false}, {1227}, false},
        {"copy then move", false, true, true, {true, true}, {1227, 1228}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        test::LoggedInClient client;
        std::shared_ptr<test::TestBrowserWindow> browser = client.lastBrowser();
        ASSERT_NE(browser, nullptr);
        ASSERT_TRUE(test::spinUntil([&] { return !browser->fileListIsBusy(); }));
        if (c.download) browser->downloadStarted();
        browser->workers()->copy.busy = c.copy;
        browser->workers()->move.busy = c.move;
        client.prompter.clear();
        for (bool answer : c.answers) client.prompter.answerNext(answer);
        svc().clearRequests();
        test::removeTree(logPath());
        // The login is remembered, its password in the secret store.
        LoginSettings* remembered = client.app->records().loginSettings.get();
        auto secrets = std::make_shared<MemorySecretStore>();
        remembered->setSecretStore(secrets);
        remembered->setLoginId(fake::kSampleLoginId);
        remembered->setPassword(fake::kSamplePassword);
        ASSERT_EQ(remembered->save(), 0);
        ASSERT_TRUE(secrets->contains(SecretKind::LoginPassword, fake::kSampleLoginId));

        browser->tmiLogout_Click();
        // A confirmed logout forgets the remembered login at once; one
        // declined keeps it.
        EXPECT_STREQ(remembered->getLoginId(), c.loggedOut ? "" : fake::kSampleLoginId);
        EXPECT_EQ(secrets->contains(SecretKind::LoginPassword, fake::kSampleLoginId), !c.loggedOut);
        ASSERT_EQ(client.prompter.count(), static_cast<int>(c.asked.size()));
        for (size_t i = 0; i < c.asked.size(); ++i) {
            const RecordedPrompt& prompt = client.prompter.prompts()[i];
            if (c.asked[i] == 0) {
                EXPECT_EQ(prompt.kind, PromptKind::Confirm);
                EXPECT_EQ(prompt.text, QString::fromUtf8("ログアウトしますか？"));
            } else {
                EXPECT_EQ(prompt.kind, PromptKind::WarningConfirm);
                EXPECT_EQ(prompt.text, QString::fromUtf8(getErrorMessage(c.asked[i])));
            }
        }
        if (c.loggedOut) {
            ASSERT_TRUE(test::spinUntil([&] { return browser->isClosed(); }));
            client.settle();
            EXPECT_EQ(requestsTo("DELETE", "/service/qvd/login"), 1u);
            EXPECT_EQ(browser->getOpenFormId(), 5);
            EXPECT_EQ(client.app->records().loginData->getSessionId(), nullptr);
            EXPECT_TRUE(client.loginWindowOpen());
            EXPECT_TRUE(
                std::regex_search(logText(), std::regex("ログアウト.*loginId:yamada\taccountId:.*version:4.0.3.0")))
                << logText();
        } else {
            test::spinUntil([] { return true; });
            EXPECT_FALSE(browser->isClosed());
            EXPECT_FALSE(browser->isVisibleDispProcessingScreen());
            EXPECT_EQ(requestsTo("DELETE", "/service/qvd/login"), 0u);
        }
        browser->downloadCompleted(0, 0);
        browser->workers()->copy.busy = false;
        browser->workers()->move.busy = false;
    }
}

// The service's answer to the logout: maintenance keeps the session and
// still closes the browser; any other failure ends the session here too.
TEST_F(BrowserSessionTest, LogoutFailuresOnTheService) {
    struct Case {
        const char* what;
        int status;
        int errorCode;
        bool dropped;
        std::vector<int> shown;
        bool sessionCleared;
    };
    const Case cases[] = {
        {"maintenance", 503, -1, false, {9006}, false},
        {"server error", 500, -1, false, {}, true},
        {"no answer", 0, -1, true, {}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        test::LoggedInClient client;
        std::shared_ptr<test::TestBrowserWindow> browser = client.lastBrowser();
        ASSERT_NE(browser, nullptr);
        fake::Fault fault;
        if (c.dropped) {
            fault.dropBeforeResponse = true;
        } else {
            fault.status = c.status;
            fault.errorCode = c.errorCode;
        }
        // Only the logout's tries meet the fault; the application's session
        // check that follows gets the service's real answer.
        svc().injectFault("/service/qvd/login", c.dropped ? 6 : 1, fault);
        test::PauseRecorder noPauses;
        client.prompter.clear();
        client.prompter.answerNext(true);
        browser->tmiLogout_Click();
        ASSERT_TRUE(test::spinUntil([&] { return browser->isClosed(); }));
        svc().clearFaults();
        client.settle();
        const std::vector<int> codes = client.prompter.codes();
        ASSERT_FALSE(codes.empty());
        EXPECT_EQ(std::vector<int>(codes.begin() + 1, codes.end()), c.shown);
        EXPECT_EQ(client.app->records().loginData->getSessionId() == nullptr, c.sessionCleared);
        EXPECT_TRUE(client.loginWindowOpen());
    }
}

}  // namespace
}  // namespace tenmori
