#pragma once

// The endpoint fixture for the account areas (notices, security area, office
// documents, auto-delete, address book, sync folders): every test starts from
// an empty service holding the fixture's account (with an e-mail address),
// and status tables also count the log lines the failures write.

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <initializer_list>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "protocol/EndpointTestSupport.h"

namespace tenmori::test {

// The answers every endpoint maps alike: the session ends on 401/4 and
// 401/67, 503 is maintenance, an unknown status is a system error.
inline constexpr StatusCase kSessionCases[] = {
    {401, 4, 1132}, {401, 67, 1133}, {401, 5, 9003}, {503, -1, 9006}, {500, -1, 9003}, {302, -1, 9003},
};

class AccountAreaFixture : public EndpointFixture {
protected:
    static constexpr const char* kEmail = "owner@example.test";

    void SetUp() override {
        svc().withState([](fake::ServiceState& s) {
            s = fake::ServiceState();
            return 0;
        });
        EndpointFixture::SetUp();
        svc().withState([this](fake::ServiceState& s) {
            s.findAccount(accountId_)->email = kEmail;
            return 0;
        });
        // Made like the API layer makes it: from the settings as they stand.
        transmission_ = std::make_unique<Transmission>(&settings_, &client_);
    }

    Transmission& t() { return *transmission_; }
    const char* session() const { return sid(); }

    // The last request the stand-in received.
    static fake::RecordedRequest lastRequest() {
        const auto log = svc().requests();
        return log.empty() ? fake::RecordedRequest{} : log.back();
    }

    // Runs `call`, expects success and the request line and body it sent,
    // and gives that request for the caller's own checks.
    static fake::RecordedRequest sentRequest(const std::function<int()>& call, const std::string& method,
                                             const std::string& target, const std::string& body) {
        EXPECT_EQ(call(), 0);
        fake::RecordedRequest request = lastRequest();
        EXPECT_EQ(request.method, method);
        EXPECT_EQ(request.target, target);
        EXPECT_EQ(request.body, body);
        return request;
    }

    // Runs `call` once per case (the endpoint's own cases, then the answers
    // every endpoint maps alike) with the case's answer given to the next
    // request whose path matches `pathPattern`: the result, one request per
    // call, and one log line per failure whose result is not in `quiet`.
    void checkStatusTable(const std::string& pathPattern, const std::vector<StatusCase>& own,
                          const std::function<int()>& call, std::initializer_list<int> quiet = {}) {
        std::vector<StatusCase> cases(own);
        cases.insert(cases.end(), std::begin(kSessionCases), std::end(kSessionCases));
        removeTree(logPath());
        int lines = 0;
        runStatusCases(pathPattern, cases, call, [&](const StatusCase& c) {
            if (std::find(quiet.begin(), quiet.end(), c.expected) == quiet.end()) ++lines;
            EXPECT_EQ(logLines(), lines);
        });
    }

    std::unique_ptr<Transmission> transmission_;
};

}  // namespace tenmori::test
