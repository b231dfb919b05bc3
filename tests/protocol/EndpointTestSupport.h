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

// Collects the bytes the client writes to the server.
class EndpointWireTap {
public:
    EndpointWireTap() {
        setWireTapForTesting([this](std::string_view bytes) {
            std::lock_guard lock(mutex_);
            bytes_.append(bytes);
        });
    }
    ~EndpointWireTap() { setWireTapForTesting(nullptr); }
    std::string bytes() {
        std::lock_guard lock(mutex_);
        return bytes_;
    }
    // The bytes after the header block of the first request.
    std::string body() {
        const std::string all = bytes();
        const size_t end = all.find("\r\n\r\n");
        return end == std::string::npos ? std::string() : all.substr(end + 4);
    }

private:
    std::mutex mutex_;
    std::string bytes_;
};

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

// One status answer and the result it must give.
struct StatusCase {
    int status;
    int errorCode;  // -1: no error header
    int expected;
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
        client_.setClientVersion("4.0.3.0");
        client_.setOsName("debian");
        client_.setOsVersion("12");
        client_.setScreenWidth(1440);
        client_.setScreenHeight(900);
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
            call(c.call);
            const auto log = svc().requests();
            ASSERT_EQ(log.size(), 1u);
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
        for (const StatusCase& row : rows) {
            SCOPED_TRACE(::testing::Message() << row.status << "/" << row.errorCode);
            fake::Fault fault;
            fault.status = row.status;
            fault.errorCode = row.errorCode;
            svc().injectFault(pathPattern, 1, fault);
            const size_t before = svc().requestCount();
            EXPECT_EQ(call(endpoint), row.expected);
            EXPECT_EQ(svc().requestCount(), before + 1);
        }
        svc().clearFaults();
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
