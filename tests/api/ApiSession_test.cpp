#include "api/ApiSession.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "api/ApiFixture.h"
#include "core/ImageAuthData.h"
#include "core/Messages.h"
#include "core/TerminalList.h"

namespace tenmori {
namespace {

using namespace std::chrono_literals;

// A fault injected under this path meets the login request itself, so the tries of that one call
// can be counted.
constexpr const char kLoginPath[] = "/service/qvd/image_auth/login";

class ApiSessionTest : public test::ApiFixture {
protected:
    int login(LoginData* out, const char* loginId = "adm001", const char* password = "password") {
        return api::imageAuthLogin(out, &settings_, &client_, loginId, password);
    }
};

TEST_F(ApiSessionTest, LoginUseAndLogoutOfASession) {
    // Emptied first, so the account id found after the login must have been put there by the
    // login.
    settings_.setAccountId(nullptr);
    LoginData session;
    ASSERT_EQ(login(&session), 0);
    ASSERT_NE(session.getSessionId(), nullptr);
    const std::string sessionId = session.getSessionId();
    EXPECT_STREQ(session.getLoginId(), "adm001");
    EXPECT_EQ(settings_.getAccountId(), accountId_);  // the login's account is the connection's

    // A second, empty record: the account id read from it shows that getUserInfo filled it. The
    // same record then goes to setAgreement and setEmail, which write the new registration mark
    // and address back into it.
    LoginData refreshed;
    EXPECT_EQ(api::getUserInfo(&refreshed, &settings_, &client_, sessionId.c_str()), 0);
    EXPECT_STREQ(refreshed.getAccountId(), accountId_.c_str());
    EXPECT_EQ(api::setAgreement(&settings_, &client_, &refreshed, sessionId.c_str()), 0);
    EXPECT_EQ(refreshed.getRegistration(), '1');
    EXPECT_EQ(api::setEmail(&settings_, &client_, &refreshed, "adm@example.com", sessionId.c_str()), 0);
    EXPECT_STREQ(refreshed.getEmail(), "adm@example.com");

    // Starts at the opposite of the expected answer, so the check has to write the 1. It still
    // holds that 1 at the check after the logout, which then has to write the 0.
    char loggedIn = 0;
    EXPECT_EQ(api::checkLogin(&loggedIn, &settings_, &client_, sessionId.c_str()), 0);
    EXPECT_EQ(loggedIn, 1);

    EXPECT_EQ(api::logout(&settings_, &client_, sessionId.c_str()), 0);
    EXPECT_EQ(settings_.getAccountId(), "");
    // The session has ended: the check says so with the result 0, and a
    // second logout still succeeds, so a screen can always finish its logout.
    EXPECT_EQ(api::checkLogin(&loggedIn, &settings_, &client_, sessionId.c_str()), 0);
    EXPECT_EQ(loggedIn, 0);
    EXPECT_EQ(api::logout(&settings_, &client_, sessionId.c_str()), 0);
    EXPECT_EQ(pauses_.count(), 0u);
}

// Mode '1' stops after eleven tries with a pause between two tries: ten faults cost 11 requests
// and 10 pauses, and an eleventh fault leaves no try to succeed. The same 407 ends a mode '3'
// login with 3307 in place of 1068.
TEST_F(ApiSessionTest, LoginTriesByServiceType) {
    struct Row {
        char authMode;
        int faults;  // communication errors (407) before the service answers
        int expected;
        size_t requests;
        size_t pauses;
    };
    const Row rows[] = {
        {'1', 10, 0, 11, 10},                           // the eleventh try succeeds
        {'1', 11, 1068, 11, 10},                        // eleven failures: the last code, ten pauses
        {'2', 2, 0, 3, 2},       {'3', 1, 3307, 1, 0},  // the office network: no retry, no pause
        {'3', 0, 0, 1, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(::testing::Message() << "mode " << row.authMode << ", faults " << row.faults);
        // The rows share one fixture, so the requests, unused faults, pauses and log of the row
        // before are dropped; otherwise they would count towards this row.
        svc().clearRequests();
        svc().clearFaults();
        pauses_.clear();
        test::removeTree(logPath());
        settings_.setAuthMode(row.authMode);
        if (row.faults > 0) svc().injectFault(kLoginPath, row.faults, statusFault(407));
        LoginData session;
        EXPECT_EQ(login(&session), row.expected);
        EXPECT_EQ(svc().requestCount(), row.requests);
        EXPECT_EQ(pauses_.count(), row.pauses);
        // The log was removed at the start of the row, so both texts come from this refusal: the
        // call's name as a field between tabs, and the code in brackets.
        if (row.expected == 3307) {
            EXPECT_NE(logText().find("\timageAuthLogin\t"), std::string::npos);
            EXPECT_NE(logText().find("(MEPCA023)"), std::string::npos);
        }
    }
}

TEST_F(ApiSessionTest, RefusalsAreNotRetried) {
    LoginData session;
    EXPECT_EQ(login(&session, "adm001", "wrong"), 1002);
    // Empty texts are sent; the service's answer decides.
    EXPECT_EQ(login(&session, "", ""), 1002);
    // The request count runs on through this test without a reset: 2 after the logins, 5 after the
    // user information, the check and the logout, 6 after the last check.
    EXPECT_EQ(svc().requestCount(), 2u);

    // A provisionally registered login: 1006 after one request.
    svc().injectFault("/service/qvd", 3, statusFault(409, 7));
    // Three faulty answers are ready but one request is expected, so a retry would meet the same
    // fault and show in the total.
    EXPECT_EQ(api::getUserInfo(&session, &settings_, &client_, sessionId_.c_str()), 1006);
    // A 503 comes back as 9006 from both calls below, unlike the 407 further down, which the
    // session check turns into the result 0.
    svc().injectFault("/service/qvd/login", 3, statusFault(503));
    char loggedIn = 1;
    EXPECT_EQ(api::checkLogin(&loggedIn, &settings_, &client_, sessionId_.c_str()), 9006);
    EXPECT_EQ(api::logout(&settings_, &client_, sessionId_.c_str()), 9006);
    EXPECT_EQ(svc().requestCount(), 5u);

    // A proxy refusing the session check: not logged in, result 0 and the
    // proxy's failure in the log, after one request.
    svc().clearFaults();
    test::removeTree(logPath());
    svc().injectFault("/service/qvd/login", 3, statusFault(407));
    // The result 0 does not tell a refused check from a successful one, so the flag has to fall
    // from 1 to 0.
    loggedIn = 1;
    EXPECT_EQ(api::checkLogin(&loggedIn, &settings_, &client_, sessionId_.c_str()), 0);
    EXPECT_EQ(loggedIn, 0);
    EXPECT_EQ(svc().requestCount(), 6u);
    EXPECT_NE(logText().find(getErrorMessage(1068)), std::string::npos);
    EXPECT_EQ(pauses_.count(), 0u);
}

TEST_F(ApiSessionTest, TerminalRegistrationAndList) {
    // KEY-1 is put among the service's keys and KEY-2 is not, which gives the refusal 3306 first
    // and then the success.
    svc().withState([](fake::ServiceState& s) {
        s.terminalKeys.insert("KEY-1");
        return 0;
    });
    EXPECT_EQ(api::authTerminal(&settings_, &client_, sessionId_.c_str(), "KEY-2"), 3306);
    ASSERT_EQ(api::authTerminal(&settings_, &client_, sessionId_.c_str(), "KEY-1"), 0);
    const auto authId = settings_.getTerminalAuthId();
    // An ASSERT, because the next line dereferences the optional.
    ASSERT_TRUE(authId.has_value());
    EXPECT_FALSE(authId->empty());

    TerminalList terminals;
    ASSERT_EQ(api::getTerminalList(&terminals, &settings_, &client_, sessionId_.c_str(), 0, 0), 0);
    EXPECT_EQ(terminals.getCount(), 1);

    ImageAuthData captcha;
    ASSERT_EQ(api::imageAuthImageId(&captcha, &settings_, &client_), 0);
    EXPECT_STRNE(captcha.getImageId(), "");
}

TEST_F(ApiSessionTest, MissingArgumentsSendNothing) {
    LoginData session;
    ImageAuthData captcha;
    TerminalList terminals;
    char flag = 0;
    ConnectSettings* cs = &settings_;
    ClientData* cd = &client_;
    const char* sid = sessionId_.c_str();
    // Each row leaves out one argument and keeps the others usable. A null login id or password is
    // refused here, while an empty one is sent, as RefusalsAreNotRetried shows; an empty session
    // id is refused just like a null one.
    const int results[] = {
        api::imageAuthLogin(nullptr, cs, cd, "a", "b"),
        api::imageAuthLogin(&session, nullptr, cd, "a", "b"),
        api::imageAuthLogin(&session, cs, nullptr, "a", "b"),
        api::imageAuthLogin(&session, cs, cd, nullptr, "b"),
        api::imageAuthLogin(&session, cs, cd, "a", nullptr),
        api::imageAuthImageId(nullptr, cs, cd),
        api::imageAuthImageId(&captcha, cs, nullptr),
        api::getUserInfo(&session, cs, cd, ""),
        api::getUserInfo(nullptr, cs, cd, sid),
        api::logout(cs, cd, ""),
        api::logout(cs, cd, nullptr),
        api::logout(nullptr, cd, sid),
        api::checkLogin(nullptr, cs, cd, sid),
        api::checkLogin(&flag, cs, cd, ""),
        api::authTerminal(cs, cd, sid, ""),
        api::authTerminal(cs, cd, "", "KEY"),
        api::getTerminalList(nullptr, cs, cd, sid, 0, 0),
        api::getTerminalList(&terminals, cs, cd, "", 0, 0),
        api::setAgreement(cs, cd, nullptr, sid),
        api::setAgreement(cs, cd, &session, ""),
        api::setEmail(cs, cd, &session, "", sid),
        api::setEmail(cs, cd, &session, "a@example.com", nullptr),
    };
    // The number in the message is the zero-based place of the call in the table above.
    for (size_t i = 0; i < std::size(results); ++i) EXPECT_EQ(results[i], 9005) << "call " << i;
    EXPECT_EQ(svc().requestCount(), 0u);
    EXPECT_EQ(logLines(), 0);
}

}  // namespace
}  // namespace tenmori
