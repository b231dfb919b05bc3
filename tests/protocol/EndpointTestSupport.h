#pragma once

// A fixture for endpoint tests against the stand-in: an account with an open
// session and a registered terminal, the client's records pointed at it, and
// table runners for request shapes and status rows.

#include <gtest/gtest.h>

#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/ClientData.h"
#include "core/LoginData.h"
#include "core/TagData.h"
#include "core/TagList.h"
#include "protocol/ServiceFixture.h"
#include "protocol/Transmission.h"
#include "storage/ConnectSettings.h"

namespace tenmori::test {

using EndpointCall = std::function<int(Transmission&)>;

// One request an endpoint must send. A header expected as nullopt must be absent.
struct RequestCase {
    const char* name;
    EndpointCall call;
    const char* method;
    std::string target;  // path and raw query
    std::string body;
    std::vector<std::pair<std::string, std::optional<std::string>>> headers;
};

// The status rows of one endpoint: the path its requests take and its call.
struct EndpointStatusRows {
    const char* name;
    std::string pattern;
    std::function<int(Transmission&)> call;
    std::vector<StatusCase> rows;
};

// Appends one tag per name.
inline void fillTags(TagList* list, std::initializer_list<const char*> names) {
    for (const char* name : names) {
        TagData tag;
        tag.setTagName(name);
        list->addTagData(&tag);
    }
}

class EndpointFixture : public ServiceFixture {
protected:
    static constexpr const char* kTerminalAuthId = "TERMAUTH-1";

    void SetUp() override {
        ServiceFixture::SetUp();
        svc().withState([this](fake::ServiceState& s) {
            const fake::Account& account = s.addAccount(loginName(), "pass word+1", "Nick");
            accountId_ = account.accountId;
            sessionId_ = s.openSession(account.accountId);
            return 0;
        });
        settings_.setAuthMode('1');
        settings_.setProxyMode('1');
        settings_.setAccountId(accountId_.c_str());
        ASSERT_EQ(settings_.setTerminalAuthId(kTerminalAuthId), 0);
        login_.setAccountId(accountId_.c_str());
        login_.setSessionId(sessionId_.c_str());
        fillSampleClientData(&client_);
    }

    // A login id of its own for every test, so accounts never collide.
    std::string loginName() const {
        return std::string("user-") + ::testing::UnitTest::GetInstance()->current_test_info()->name();
    }
    const char* sid() const { return sessionId_.c_str(); }

    int call(const EndpointCall& endpoint) {
        Transmission t(&settings_, &client_);
        return endpoint(t);
    }

    // Runs each case once and compares the request the stand-in received.
    void expectRequests(const std::vector<RequestCase>& cases) {
        for (const RequestCase& c : cases) {
            SCOPED_TRACE(c.name);
            svc().clearRequests();
            const int result = call(c.call);
            const auto log = svc().requests();
            ASSERT_EQ(log.size(), 1u) << "the call gave " << result;
            const fake::RecordedRequest& r = log[0];
            EXPECT_EQ(r.method, c.method);
            EXPECT_EQ(r.target, c.target);
            EXPECT_EQ(r.body, c.body);
            for (const auto& [name, value] : c.headers) {
                if (value) {
                    EXPECT_EQ(r.header(name), *value) << name;
                } else {
                    EXPECT_FALSE(r.hasHeader(name)) << name;
                }
            }
        }
    }

    // Answers the next request of `pathPattern` with each status in turn and
    // compares the result; the caller's records must be reset by `endpoint`.
    void expectStatusRows(const std::string& pathPattern, const EndpointCall& endpoint,
                          const std::vector<StatusCase>& rows) {
        runStatusCases(pathPattern, rows, [&] { return call(endpoint); });
    }

    void expectStatusRows(const std::vector<EndpointStatusRows>& endpoints) {
        for (const EndpointStatusRows& e : endpoints) {
            SCOPED_TRACE(e.name);
            expectStatusRows(e.pattern, e.call, e.rows);
        }
    }

    // Headers of a request with the session header shape and no byte range.
    std::vector<std::pair<std::string, std::optional<std::string>>> sessionHeaders() const {
        return {{"Content-Type", "application/x-www-form-urlencoded"},
                {"X-QVD-Session-id", sessionId_},
                {"X-QVD-Terminal-auth-id", kTerminalAuthId},
                {"X-QVD-Autobackup-id", std::nullopt},
                {"X-QVD-File-Offset", "0"},
                {"X-QVD-File-Size", "0"},
                {"X-QVD-Filepart-Size", "0"}};
    }

    ConnectSettings settings_;
    ClientData client_;
    LoginData login_;
    std::string accountId_;
    std::string sessionId_;
};

}  // namespace tenmori::test
