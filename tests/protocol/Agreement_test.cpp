#include <gtest/gtest.h>

#include <string>

#include "core/LoginData.h"
#include "protocol/EndpointTestSupport.h"

namespace tenmori {
namespace {

using test::StatusCase;

class AgreementTest : public test::EndpointFixture {};

TEST_F(AgreementTest, RequestShapes) {
    LoginData login;
    expectRequests({
        {"agreement", [&](Transmission& t) { return t.setAgreement(&login, sid()); }, "POST", "/service/qvd/agreement",
         "", sessionHeaders()},
        {"e-mail", [&](Transmission& t) { return t.setEmail(&login, "a+b@example.jp", sid()); }, "POST",
         "/service/qvd/email", "email=a%2Bb%40example.jp", sessionHeaders()},
    });
    svc().clearRequests();
    Transmission t(&settings_, &client_);
    EXPECT_EQ(t.setEmail(&login, "", sid()), 9005);
    EXPECT_EQ(t.setEmail(nullptr, "a@b", sid()), 9005);
    EXPECT_EQ(t.setAgreement(&login, ""), 9005);
    EXPECT_EQ(svc().requestCount(), 0u);
}

TEST_F(AgreementTest, RefreshesTheLogin) {
    svc().withState([this](fake::ServiceState& s) {
        s.findAccount(accountId_)->registration = '0';
        s.addAccount("other-" + loginName(), "pw").email = "taken@example.jp";
        return 0;
    });
    LoginData login;
    login.setRegistration('0');
    ASSERT_EQ(call([&](Transmission& t) { return t.setAgreement(&login, sid()); }), 0);
    EXPECT_EQ(login.getRegistration(), '1');
    EXPECT_STREQ(login.getNickname(), "Nick");

    ASSERT_EQ(call([&](Transmission& t) { return t.setEmail(&login, "me@example.jp", sid()); }), 0);
    EXPECT_STREQ(login.getEmail(), "me@example.jp");
    EXPECT_EQ(call([&](Transmission& t) { return t.setEmail(&login, "taken@example.jp", sid()); }), 3308);
    EXPECT_STREQ(login.getEmail(), "me@example.jp");
    EXPECT_NE(logText().find("\tsetEmail\t"), std::string::npos);
    EXPECT_NE(logText().find("(MEPCA024)\tstatusCode:409\terrorCode:157\terrno:"), std::string::npos);
}

TEST_F(AgreementTest, StatusRows) {
    LoginData login;
    expectStatusRows("/service/qvd/agreement", [&](Transmission& t) { return t.setAgreement(&login, sid()); },
                     {{401, 4, 1132},
                      {401, 10, 1009},
                      {401, 67, 1133},
                      {401, 3, 9003},
                      {404, -1, 9003},
                      {407, -1, 9003},
                      {409, 31, 1005},
                      {409, 157, 9003},
                      {503, -1, 9006},
                      {500, -1, 9003}});
    expectStatusRows("/service/qvd/email", [&](Transmission& t) { return t.setEmail(&login, "a@b.jp", sid()); },
                     {{401, 4, 1132},
                      {401, 10, 9003},
                      {401, 67, 1133},
                      {404, -1, 9003},
                      {407, -1, 9003},
                      {409, 31, 1005},
                      {409, 157, 3308},
                      {409, 1, 9003},
                      {503, -1, 9006}});
    EXPECT_EQ(logLines(), 19);
}

}  // namespace
}  // namespace tenmori
