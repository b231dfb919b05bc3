#include <gtest/gtest.h>

#include <string>

#include "core/ImageAuthData.h"
#include "core/LoginData.h"
#include "core/TerminalData.h"
#include "core/TerminalList.h"
#include "protocol/EndpointTestSupport.h"

namespace tenmori {
namespace {

using test::StatusCase;

class SessionTest : public test::EndpointFixture {};

TEST_F(SessionTest, RequestShapes) {
    LoginData login;
    ImageAuthData image;
    TerminalList terminals;
    char loggedIn = 0;
    // Calls made before a login have no session to name, so the session and terminal headers are
    // paired with nullopt instead of a value.
    const std::vector<std::pair<std::string, std::optional<std::string>>> noSession = {
        {"Content-Type", "application/x-www-form-urlencoded"},
        {"X-QVD-Session-id", std::nullopt},
        {"X-QVD-Terminal-auth-id", std::nullopt},
        {"X-QVD-File-Offset", "0"},
    };
    // Registration is the call that obtains a terminal auth id, so its request is listed with the
    // session alone; the terminal list shares this shape.
    const std::vector<std::pair<std::string, std::optional<std::string>>> sessionOnly = {
        {"Content-Type", "application/x-www-form-urlencoded"},
        {"X-QVD-Session-id", sessionId_},
        {"X-QVD-Terminal-auth-id", std::nullopt},
    };
    // Each row gives a label, the call, then the method, path, body and headers its request must
    // have. Values are percent-encoded byte by byte: a space becomes %20, & becomes %26, and the
    // two UTF-8 bytes C3 B6 become %C3%B6. A null image id leaves both image fields out, while an
    // empty one is still sent as "image_id=". Paging of -1 and -1 turns into limit=0 and an offset
    // with no value.
    expectRequests({
        {"login without captcha",
         [&](Transmission& t) { return t.imageAuthLogin(&login, "user 1", "p&ss=w\xC3\xB6rd", nullptr, nullptr); },
         "POST", "/service/qvd/image_auth/login", "login_id=user%201&password=p%26ss%3Dw%C3%B6rd", noSession},
        {"login with an empty image id", [&](Transmission& t) { return t.imageAuthLogin(&login, "u", "p", "", "a b"); },
         "POST", "/service/qvd/image_auth/login", "login_id=u&password=p&image_id=&image_authentication=a%20b",
         noSession},
        {"captcha image id", [&](Transmission& t) { return t.imageAuthImageId(&image); }, "GET",
         "/service/qvd/image_auth/image_id", "", noSession},
        {"user information", [&](Transmission& t) { return t.getUserInfo(&login, sid()); }, "GET", "/service/qvd", "",
         sessionHeaders()},
        {"session check", [&](Transmission& t) { return t.checkLogin(&loggedIn, sid()); }, "GET", "/service/qvd/login",
         "", sessionHeaders()},
        {"terminal registration", [&](Transmission& t) { return t.authTerminal(&settings_, sid(), "KEY 1&x"); }, "POST",
         "/service/qvd/terminal", "terminal_key=KEY%201%26x", sessionOnly},
        {"terminal list, negative paging",
         [&](Transmission& t) { return t.getTerminalList(&terminals, sid(), -1, -1); }, "GET",
         "/service/qvd/terminal/list?limit=0&offset=", "", sessionOnly},
        {"terminal list", [&](Transmission& t) { return t.getTerminalList(&terminals, sid(), 5, 10); }, "GET",
         "/service/qvd/terminal/list?limit=5&offset=10", "", sessionOnly},
        {"logout", [&](Transmission& t) { return t.logout(sid()); }, "DELETE", "/service/qvd/login", "",
         sessionHeaders()},
    });

    // Required arguments: nothing is sent.
    svc().clearRequests();
    // Null and "" both count as missing for a session id, and either gives 9005. The image id and
    // its answer are not among these checks because the login accepts null for them. The request
    // log was emptied just before, so the zero count at the end covers exactly these calls.
    Transmission t(&settings_, &client_);
    EXPECT_EQ(t.imageAuthLogin(nullptr, "u", "p", nullptr, nullptr), 9005);
    EXPECT_EQ(t.imageAuthLogin(&login, nullptr, "p", nullptr, nullptr), 9005);
    EXPECT_EQ(t.imageAuthLogin(&login, "u", nullptr, nullptr, nullptr), 9005);
    EXPECT_EQ(t.imageAuthImageId(nullptr), 9005);
    EXPECT_EQ(t.getUserInfo(&login, ""), 9005);
    EXPECT_EQ(t.logout(nullptr), 9005);
    EXPECT_EQ(t.checkLogin(nullptr, sid()), 9005);
    EXPECT_EQ(t.checkLogin(&loggedIn, ""), 9005);
    EXPECT_EQ(t.authTerminal(nullptr, sid(), "k"), 9005);
    EXPECT_EQ(t.authTerminal(&settings_, sid(), ""), 9005);
    EXPECT_EQ(t.getTerminalList(nullptr, sid(), 0, 0), 9005);
    EXPECT_EQ(svc().requestCount(), 0u);
}

TEST_F(SessionTest, LoginOpensASession) {
    // Starts from an empty account id, so that the comparison after the login proves the call
    // itself stored it.
    settings_.setAccountId("");
    LoginData login;
    test::WireTap tap;
    ASSERT_EQ(call([&](Transmission& t) {
                  return t.imageAuthLogin(&login, loginName().c_str(), "pass word+1", nullptr, nullptr);
              }),
              0);
    // The tap returns everything after the first header block, later requests included, so the
    // body is read before another call is made. The plus sign must go out as %2B, since a form
    // decoder reads a bare + as a space.
    EXPECT_EQ(tap.body(), "login_id=" + loginName() + "&password=pass%20word%2B1");
    ASSERT_NE(login.getSessionId(), nullptr);
    EXPECT_STRNE(login.getSessionId(), "");
    EXPECT_STREQ(login.getAccountId(), accountId_.c_str());
    EXPECT_STREQ(login.getNickname(), "Nick");
    EXPECT_EQ(settings_.getAccountId(), accountId_);

    // The new session is known to the service.
    LoginData info;
    // A second record takes this answer, so the login id checked next cannot be a leftover of the
    // login call.
    EXPECT_EQ(call([&](Transmission& t) { return t.getUserInfo(&info, login.getSessionId()); }), 0);
    EXPECT_STREQ(info.getLoginId(), loginName().c_str());

    // A wrong password leaves the connection's account alone and never reaches the log.
    settings_.setAccountId("other");
    // A fresh record, so a null session id afterwards shows that the refusal stored none.
    LoginData refused;
    EXPECT_EQ(call([&](Transmission& t) {
                  return t.imageAuthLogin(&refused, loginName().c_str(), "S3cret!pw", nullptr, nullptr);
              }),
              1002);
    EXPECT_EQ(settings_.getAccountId(), "other");
    EXPECT_EQ(refused.getSessionId(), nullptr);
    EXPECT_EQ(logText().find("S3cret"), std::string::npos);
    // Shows that the call did write to the log; without it, the search for the password would also
    // pass on an empty log.
    EXPECT_NE(logText().find("\timageAuthLogin\t"), std::string::npos);
}

TEST_F(SessionTest, RefusedLogins) {
    LoginData login;
    const auto loginCall = [&](Transmission& t) { return t.imageAuthLogin(&login, "u", "p", nullptr, nullptr); };
    // For 401 and 409 the error code picks the result, and codes without a meaning of their own
    // here fall back to 1001: 401/39 gives 1002, but 401/4, 401/67 and 401 with no code all give
    // 1001. The 19 rows share one log, so 18 lines are expected after the quiet 140.
    const std::vector<StatusCase> rows = {
        {401, 10, 1009},  {401, 12, 1010},  {401, 39, 1002},  {401, 40, 1003}, {401, 41, 1004},
        {401, 140, 3303}, {401, 141, 3299}, {401, 142, 3304}, {401, 4, 1001},  {401, 67, 1001},
        {401, -1, 1001},  {404, -1, 1001},  {407, -1, 1068},  {409, 30, 1005}, {409, 31, 1005},
        {409, 7, 1001},   {503, -1, 9006},  {500, -1, 1001},  {302, -1, 1001},
    };
    expectStatusRows("/service/qvd/image_auth/login", loginCall, rows);
    // One line per refusal with its status and error code, none for 140.
    EXPECT_EQ(logLines(), static_cast<int>(rows.size()) - 1);
    EXPECT_EQ(logText().find("errorCode:140"), std::string::npos);
    // The newline in the search text makes the code match whole: 39 would not be found in a line
    // that ends in 390.
    EXPECT_NE(logText().find("(MEPCA003)\tstatusCode:401\terrorCode:39\n"), std::string::npos);
}

TEST_F(SessionTest, LockedAccountAndPendingLineAuthentication) {
    LoginData login;
    const auto loginCall = [&](Transmission& t) { return t.imageAuthLogin(&login, "u", "p", nullptr, nullptr); };
    // For a locked account the two times arrive in headers, not in the body, and must reach the
    // record even though the login fails.
    fake::Fault locked;
    locked.status = 401;
    locked.errorCode = 41;
    locked.extraHeaders = {{"X-QVD-Account-Release-Time", "30"}, {"X-QVD-Account-Remaining-Time", "12"}};
    svc().injectFault("/service/qvd/image_auth/login", 1, locked);
    EXPECT_EQ(call(loginCall), 1004);
    EXPECT_EQ(login.getAccountReleaseTime(), 30);
    EXPECT_EQ(login.getAccountRemainingTime(), 12);

    struct Case {
        const char* body;
        int expected;
        const char* logged;
    };
    // Status and error code are the same in all three rows, so the body alone decides: authority 0
    // gives 1601, while 1 or a missing element gives 3302. The code in the log line differs in the
    // same way.
    const Case cases[] = {
        {"<response><authority>0</authority></response>", 1601, "(MIPCA014)\tstatusCode:401\terrorCode:156\n"},
        {"<response><authority>1</authority></response>", 3302, "(MEPCA015)\tstatusCode:401\terrorCode:156\n"},
        {"<response></response>", 3302, "(MEPCA015)\tstatusCode:401\terrorCode:156\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.body);
        // The log is emptied for each case, as the locked login and the earlier cases may have
        // left lines that would upset the count of one.
        test::removeTree(logPath());
        fake::Fault pending;
        pending.status = 401;
        pending.errorCode = 156;
        pending.body = c.body;
        svc().injectFault("/service/qvd/image_auth/login", 1, pending);
        EXPECT_EQ(call(loginCall), c.expected);
        EXPECT_EQ(logLines(), 1);
        EXPECT_NE(logText().find(c.logged), std::string::npos);
    }
}

TEST_F(SessionTest, SessionCheck) {
    struct Case {
        int status;  // 0: the service's own answer
        int errorCode;
        int expected;
        char loggedIn;  // 7: left as it was
        bool logged;
    };
    // The result and the flag are separate answers. "Not logged in" can be a successful check:
    // 401/3 gives result 0 with flag 0, while 401/4 gives 1132 with flag 0. 409/7 still counts as
    // logged in and is not logged, unlike 409/31.
    const Case cases[] = {
        {0, -1, 0, 1, false},     {401, 4, 1132, 0, true},  {401, 67, 1133, 0, true}, {401, 3, 0, 0, true},
        {401, -1, 0, 0, true},    {409, 7, 0, 1, false},    {409, 31, 0, 0, true},    {407, -1, 0, 0, true},
        {503, -1, 9006, 0, true}, {500, -1, 9003, 0, true}, {200, -1, 0, 1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.status << "/" << c.errorCode);
        test::removeTree(logPath());
        if (c.status != 0) {
            fake::Fault fault;
            fault.status = c.status;
            fault.errorCode = c.errorCode;
            svc().injectFault("/service/qvd/login", 1, fault);
        }
        // Set to 7 again on each turn, a value the call is not expected to write, so a 0 or 1 seen
        // afterwards comes from this call and not from the previous case.
        char loggedIn = 7;
        EXPECT_EQ(call([&](Transmission& t) { return t.checkLogin(&loggedIn, sid()); }), c.expected);
        EXPECT_EQ(loggedIn, c.loggedIn);
        EXPECT_EQ(logLines(), c.logged ? 1 : 0);
        // Failures are plain lines.
        EXPECT_EQ(logText().find("statusCode"), std::string::npos);
    }

    // A request that gets no answer leaves the flag alone.
    fake::Fault drop;
    drop.dropBeforeResponse = true;
    // Two drops are armed because a drop on a reused connection is followed by a second attempt,
    // which must fail as well for the call to end in 1081. No request follows in this test, so a
    // drop left over does no harm here.
    svc().injectFault("/service/qvd/login", 2, drop);
    char loggedIn = 7;
    EXPECT_EQ(call([&](Transmission& t) { return t.checkLogin(&loggedIn, sid()); }), 1081);
    EXPECT_EQ(loggedIn, 7);
}

TEST_F(SessionTest, Logout) {
    struct Case {
        int status;
        int errorCode;
        int expected;
        bool accountCleared;
        bool logged;
    };
    // Each refusal except 503 counts as logged out: the result is 0 and the account id is emptied,
    // even for a 500. On 503 the call gives 9006 and keeps the account. The logged column
    // separates the quiet refusals (401 with 3, 4 or 67, and 409/7) from those that leave a line.
    const Case cases[] = {
        {401, 3, 0, true, false},     {401, 4, 0, true, false}, {401, 67, 0, true, false}, {409, 7, 0, true, false},
        {401, 5, 0, true, true},      {407, -1, 0, true, true}, {409, 31, 0, true, true},  {500, -1, 0, true, true},
        {503, -1, 9006, false, true}, {404, -1, 0, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.status << "/" << c.errorCode);
        test::removeTree(logPath());
        // The previous case may have emptied the account id, so it is stored again; otherwise
        // "cleared" could not be told from "never set".
        settings_.setAccountId(accountId_.c_str());
        fake::Fault fault;
        fault.status = c.status;
        fault.errorCode = c.errorCode;
        svc().injectFault("/service/qvd/login", 1, fault);
        EXPECT_EQ(call([&](Transmission& t) { return t.logout(sid()); }), c.expected);
        EXPECT_EQ(settings_.getAccountId(), c.accountCleared ? "" : accountId_);
        EXPECT_EQ(logLines(), c.logged ? 1 : 0);
    }
    // The log is removed at the start of each turn, so it now holds the line of the last case
    // only. The 404 row must therefore stay last in the table. It has no error header (-1), which
    // the log shows as errorCode:0.
    EXPECT_NE(logText().find("(RUREV903)\tstatusCode:404\terrorCode:0\n"), std::string::npos);

    // No answer: the session may still be open, the account stays.
    settings_.setAccountId(accountId_.c_str());
    fake::Fault drop;
    drop.dropBeforeResponse = true;
    svc().injectFault("/service/qvd/login", 2, drop);
    EXPECT_EQ(call([&](Transmission& t) { return t.logout(sid()); }), 1081);
    EXPECT_EQ(settings_.getAccountId(), accountId_);
    // Left armed, that drop would be spent on the next logout, which is meant to get the service's
    // own answer.
    svc().clearFaults();  // the second drop is left when the dropped connection was a fresh one

    // The real logout ends the session on the service.
    EXPECT_EQ(call([&](Transmission& t) { return t.logout(sid()); }), 0);
    EXPECT_EQ(settings_.getAccountId(), "");
    char loggedIn = 7;
    // The old session id is sent again; the ended session gives result 0 with flag 0, the same
    // outcome as the 401/3 row of SessionCheck.
    EXPECT_EQ(call([&](Transmission& t) { return t.checkLogin(&loggedIn, sid()); }), 0);
    EXPECT_EQ(loggedIn, 0);
}

TEST_F(SessionTest, UserInfoAndCaptchaStatuses) {
    LoginData login;
    // The codes mean more here than at login: 401/4 and 401/67 give 1132 and 1133 instead of the
    // general 1001, and 409/7 has a result of its own, 1006. Of the ten rows nine leave a log
    // line.
    const std::vector<StatusCase> userInfoRows = {
        {401, 4, 1132},  {401, 67, 1133}, {401, 10, 9003}, {404, -1, 1106}, {407, -1, 9003},
        {409, 31, 1005}, {409, 7, 1006},  {409, 5, 9003},  {503, -1, 9006}, {500, -1, 9003},
    };
    expectStatusRows(
        "/service/qvd", [&](Transmission& t) { return t.getUserInfo(&login, sid()); }, userInfoRows);
    EXPECT_EQ(logLines(), static_cast<int>(userInfoRows.size()) - 1);  // a provisional registration is quiet
    // In these lines a tab follows the error code, whereas the login refusals end with it, so the
    // search text ends in a tab to match the code whole.
    EXPECT_EQ(logText().find("errorCode:7\t"), std::string::npos);

    ImageAuthData image;
    // This call tells only 503 apart; the other statuses tried, even 401/4, end in 9003.
    expectStatusRows("/service/qvd/image_auth/image_id", [&](Transmission& t) { return t.imageAuthImageId(&image); },
                     {{503, -1, 9006}, {401, 4, 9003}, {404, -1, 9003}, {407, -1, 9003}});
    ASSERT_EQ(call([&](Transmission& t) { return t.imageAuthImageId(&image); }), 0);
    ASSERT_NE(image.getImageId(), nullptr);
    EXPECT_NE(std::string(image.getCaptcha()).find("/captcha/"), std::string::npos);
}

TEST_F(SessionTest, TerminalRegistration) {
    // Makes the account accept only registered terminals and gives the service one valid key,
    // KEY-1. Both must be in place before the first session check, which is expected to fail on
    // the terminal and not on the session.
    svc().withState([this](fake::ServiceState& s) {
        s.terminalKeys.insert("KEY-1");
        s.findAccount(accountId_)->terminalRequired = true;
        return 0;
    });
    // The stored terminal auth id is not one of the account's terminals.
    char loggedIn = 7;
    EXPECT_EQ(call([&](Transmission& t) { return t.checkLogin(&loggedIn, sid()); }), 1132);
    EXPECT_EQ(loggedIn, 0);

    // KEY-2 is not among the service's keys. The refusal must leave the stored terminal auth id as
    // it was, which the next line checks before KEY-1 replaces it.
    EXPECT_EQ(call([&](Transmission& t) { return t.authTerminal(&settings_, sid(), "KEY-2"); }), 3306);
    EXPECT_EQ(settings_.getTerminalAuthId(), std::optional<std::string>(kTerminalAuthId));
    ASSERT_EQ(call([&](Transmission& t) { return t.authTerminal(&settings_, sid(), "KEY-1"); }), 0);
    const std::optional<std::string> issued = settings_.getTerminalAuthId();
    // Stops the test here if no id was stored, since the lines below dereference the optional.
    ASSERT_TRUE(issued.has_value());
    EXPECT_NE(*issued, kTerminalAuthId);
    EXPECT_EQ(logText().find(*issued), std::string::npos);

    // The same check that gave 1132 now succeeds, because registration put the issued id into
    // settings_, from which the later calls take it.
    EXPECT_EQ(call([&](Transmission& t) { return t.checkLogin(&loggedIn, sid()); }), 0);
    EXPECT_EQ(loggedIn, 1);
    TerminalList terminals;
    ASSERT_EQ(call([&](Transmission& t) { return t.getTerminalList(&terminals, sid(), 100, 0); }), 0);
    ASSERT_EQ(terminals.getCount(), 1);
    EXPECT_STREQ(terminals.getTerminalData(0)->getLoginId(), loginName().c_str());
}

// A success whose body is empty travels the whole pipeline to the scanner:
// an empty list is 0; the account reply, which must name its account, is
// 9003 with the record untouched.
TEST_F(SessionTest, SuccessWithAnEmptyBody) {
    // One fault object serves both calls below. It is armed anew for each path, for a single
    // request at a time.
    fake::Fault empty;
    empty.status = 200;
    empty.body = "";
    svc().injectFault("/service/qvd/terminal/list", 1, empty);
    TerminalList terminals;
    EXPECT_EQ(call([&](Transmission& t) { return t.getTerminalList(&terminals, sid(), 100, 0); }), 0);
    EXPECT_EQ(terminals.getCount(), 0);
    EXPECT_EQ(logLines(), 0);

    svc().injectFault("/service/qvd", 1, empty);
    LoginData login;
    // A known value, so that a parser which clears or half fills the record before failing would
    // be noticed.
    login.setLoginId("kept");
    EXPECT_EQ(call([&](Transmission& t) { return t.getUserInfo(&login, sid()); }), 9003);
    EXPECT_STREQ(login.getLoginId(), "kept");
    // One request per call: a reply that cannot be parsed is not asked for again.
    EXPECT_EQ(svc().requestCount(), 2u);
    // The line carries the name of the parsing step, not of getUserInfo, which shows that the
    // failure arose in the body and not in the status.
    EXPECT_NE(logText().find("\tparseUserInfoXml\t"), std::string::npos);
}

TEST_F(SessionTest, TerminalStatuses) {
    // Terminal problems come as 409 here, and the code selects the result: 42 gives 1132 and 66
    // gives 3306, the result an unknown key gets in TerminalRegistration. A 401/4, which the
    // session check turns into 1132, is just 9003 in this call.
    expectStatusRows("/service/qvd/terminal", [&](Transmission& t) { return t.authTerminal(&settings_, sid(), "k"); },
                     {{401, 4, 9003},
                      {407, -1, 9003},
                      {404, -1, 1106},
                      {409, 31, 1005},
                      {409, 42, 1132},
                      {409, 65, 1009},
                      {409, 66, 3306},
                      {409, 67, 1133},
                      {409, 1, 9003},
                      {503, -1, 9006}});
    TerminalList terminals;
    // The path is given without the limit and offset query that the request carries. Codes 65 and
    // 31 give the same results as for registration, and an unlisted code such as 2 falls back to
    // 9003.
    expectStatusRows("/service/qvd/terminal/list",
                     [&](Transmission& t) { return t.getTerminalList(&terminals, sid(), 0, 0); },
                     {{404, -1, 1106},
                      {409, 65, 1009},
                      {409, 31, 1005},
                      {409, 2, 9003},
                      {401, 4, 9003},
                      {407, -1, 9003},
                      {503, -1, 9006}});
    EXPECT_NE(logText().find("\tauthTerminal\t"), std::string::npos);
    EXPECT_NE(logText().find("\tstatusCode:409\terrorCode:66\terrno:"), std::string::npos);
}

}  // namespace
}  // namespace tenmori
