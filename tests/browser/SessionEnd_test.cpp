// The session-end steps of workers.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <regex>
#include <thread>

#include "browser/EngineFixture.h"
#include "core/FileData.h"
#include "core/FileList.h"
#include "core/LoginData.h"
#include "ui/SessionEnd.h"

namespace tenmori {
namespace {

class SessionEndTest : public test::EngineFixture {};

TEST_F(SessionEndTest, StepsFollowTheCode) {
    struct Case {
        int code;
        bool forgets;   // the terminal id of the account is emptied
        bool endsHere;  // logout on the service, logout line, login cleared
    };
    const Case cases[] = {{1132, true, true}, {1133, false, true}, {9006, false, false}, {1106, false, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        SetUp();
        settings_.setTerminalAuthId("TERM-1");
        const SessionIds ids = sessionIdsOf(*login);
        EXPECT_EQ(endSessionAfter(c.code, &settings_, &client_, login.get(), ids), c.code);

        std::string account;
        std::string terminal;
        ASSERT_TRUE(
            settings_.getTerminalAuthData(settings_.searchTerminalAuthData(accountId_.c_str()), &account, &terminal));
        EXPECT_EQ(terminal, c.forgets ? "" : "TERM-1");
        const auto logouts = requestsMatching("/service/qvd/login");
        ASSERT_EQ(logouts.size(), c.endsHere ? 1u : 0u);
        if (c.endsHere) {
            EXPECT_EQ(logouts[0].method, "DELETE");
            EXPECT_EQ(logouts[0].header("X-QVD-Session-id"), sessionId_);
            EXPECT_TRUE(std::regex_search(logText(), std::regex("ログアウト.*loginId:adm001\taccountId:" + accountId_)))
                << logText();
            EXPECT_EQ(login->getSessionId(), nullptr);
            EXPECT_EQ(login->getAccountId(), nullptr);
            // The session is gone on the service too.
            const bool open =
                svc().withState([&](fake::ServiceState& s) { return s.accountOfSession(sessionId_) != nullptr; });
            EXPECT_FALSE(open);
        } else {
            EXPECT_STREQ(login->getSessionId(), sessionId_.c_str());
            EXPECT_EQ(logText().find("ログアウト"), std::string::npos);
        }
    }
}

// A worker's session end clears the shared login data on the GUI thread,
// and only while it still holds the worker's session: a login made since
// stays.
TEST_F(SessionEndTest, AWorkerClearsTheSharedLoginOnTheGuiThreadForItsOwnSessionOnly) {
    for (const bool newerLogin : {false, true}) {
        SCOPED_TRACE(newerLogin ? "a newer login" : "the worker's session");
        SetUp();
        const SessionIds ids = sessionIdsOf(*login);
        if (newerLogin) login->setSessionId("NEWER-SESSION");
        std::thread worker([&] { endSessionAfter(1133, &settings_, &client_, login.get(), ids); });
        worker.join();
        ASSERT_NE(login->getSessionId(), nullptr) << "changed on the worker's thread";
        QCoreApplication::sendPostedEvents();
        if (newerLogin) {
            EXPECT_STREQ(login->getSessionId(), "NEWER-SESSION");
        } else {
            EXPECT_EQ(login->getSessionId(), nullptr);
        }
    }
}

// 1132 from a worker that does not end the session itself: only the terminal
// id goes, saved, and another record is saved under a lock of its own.
TEST_F(SessionEndTest, ForgettingTheTerminalIdOnlyOn1132) {
    settings_.setTerminalAuthId("TERM-1");
    EXPECT_EQ(forgetTerminalAuthId(1133, &settings_), 1133);
    EXPECT_EQ(settings_.getTerminalAuthId().value_or("?"), "TERM-1");
    EXPECT_EQ(forgetTerminalAuthId(1132, &settings_), 1132);
    EXPECT_EQ(settings_.getTerminalAuthId().value_or("?"), "");
    EXPECT_TRUE(requestsMatching("/service/qvd/login").empty());
    ConnectSettings other;
    EXPECT_EQ(&settingsSaveLock(&settings_), &settingsSaveLock(&settings_));
    EXPECT_NE(&settingsSaveLock(&settings_), &settingsSaveLock(&other));
}

}  // namespace
}  // namespace tenmori
