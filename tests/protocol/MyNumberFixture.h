#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <span>
#include <string>
#include <vector>

#include "core/ClientData.h"
#include "fakeservice/FakeService.h"
#include "protocol/ServiceFixture.h"
#include "protocol/Transmission.h"
#include "storage/ConnectSettings.h"

namespace tenmori::test {

// A multipart body written out by hand, piece by piece, CR LF line ends.
class ExpectedMultipart {
public:
    ExpectedMultipart& text(const std::string& name, const std::string& value) {
        body_ +=
            "--" + boundary() + "\r\nContent-Disposition: form-data; name=\"" + name + "\"\r\n\r\n" + value + "\r\n";
        return *this;
    }
    ExpectedMultipart& file(const std::string& name, const std::string& fileName, const std::string& content) {
        body_ += "--" + boundary() + "\r\nContent-Disposition: form-data; name=\"" + name + "\"; filename=\"" +
                 fileName +
                 "\"\r\nContent-Type: application/octet-stream\r\nContent-Transfer-Encoding: binary\r\n"
                 "Content-Length: " +
                 std::to_string(content.size()) + "\r\n\r\n" + content + "\r\n";
        return *this;
    }
    std::string close() const { return body_ + "--" + boundary() + "--\r\n"; }

private:
    static std::string boundary() { return "----------GiQa_Rk_sEy_egnTbeJB"; }
    std::string body_;
};

// A logged-in administrator against the stand-in, with an empty MyNumber
// state, and helpers to look at what was sent.
class MyNumberFixture : public ServiceFixture {
protected:
    void SetUp() override {
        ServiceFixture::SetUp();
        svc().withState([this](fake::ServiceState& s) {
            s.myNumber = fake::MyNumberState{};
            const fake::Account& account = s.addAccount("admin" + std::to_string(++accounts_), "password");
            accountId_ = account.accountId;
            sessionId_ = s.openSession(account.accountId);
            return 0;
        });
        settings_.setAuthMode('1');
        settings_.setProxyMode('1');
        settings_.setAccountId(accountId_.c_str());
        ASSERT_EQ(settings_.setTerminalAuthId("TERM-1"), 0);
        client_.setClientVersion("4.0.3.0");
        client_.setOsName("debian");
        client_.setOsVersion("12");
        client_.setScreenWidth(1440);
        client_.setScreenHeight(900);
    }

    // Runs `f` on the stand-in's MyNumber state with its lock held.
    template <class F>
    auto withMyNumber(F f) {
        return svc().withState([&](fake::ServiceState& s) { return f(s.myNumber); });
    }

    // Adds an employee to the stand-in and gives its id.
    std::string seedEmployee(const std::string& controlNumber, const std::string& lastName,
                             const std::string& birthday = "1980/01/02") {
        return withMyNumber([&](fake::MyNumberState& state) {
            fake::MyNumberEmployee employee;
            employee.employeeId = state.nextId("E");
            employee.controlNumber = controlNumber;
            employee.lastName = lastName;
            employee.firstName = "Taro";
            employee.birthday = birthday;
            employee.myNumber = "1234" + controlNumber;
            state.employeeOrder.push_back(employee.employeeId);
            const std::string id = employee.employeeId;
            state.employees[id] = employee;
            return id;
        });
    }

    const char* sid() const { return sessionId_.c_str(); }

    // Calls an endpoint on a fresh request object, as the API wrappers do.
    int call(const std::function<int(Transmission&)>& endpoint) {
        Transmission transmission(&settings_, &client_);
        return endpoint(transmission);
    }

    // The last request the stand-in received.
    static fake::RecordedRequest lastRequest() {
        const auto log = svc().requests();
        return log.empty() ? fake::RecordedRequest{} : log.back();
    }

    // The header fields every MyNumber request carries.
    void expectSessionHeaders(const fake::RecordedRequest& request, const std::string& contentType) const {
        EXPECT_EQ(request.header("Content-Type"), contentType);
        EXPECT_EQ(request.header("X-QVD-Session-id"), sessionId_);
        EXPECT_EQ(request.header("X-QVD-Terminal-auth-id"), "TERM-1");
        EXPECT_EQ(request.header("X-QVD-File-Size"), "0");
    }

    // One request an endpoint sends: how it is called, what goes out.
    struct SentCase {
        const char* name;
        std::function<int(Transmission&, const char*)> call;
        const char* method;
        std::string target;
        std::string body;
    };
    // Each case sends exactly one form request with this method, target and body.
    void expectSent(std::span<const SentCase> cases) {
        for (const SentCase& c : cases) {
            SCOPED_TRACE(c.name);
            svc().clearRequests();
            call([&](Transmission& t) { return c.call(t, sid()); });
            ASSERT_EQ(svc().requestCount(), 1u);
            const fake::RecordedRequest request = lastRequest();
            EXPECT_EQ(request.method, c.method);
            EXPECT_EQ(request.target, c.target);
            EXPECT_EQ(request.body, c.body);
            expectSessionHeaders(request, "application/x-www-form-urlencoded");
        }
    }

    // A status answer and the result of each operation, in the operations' order.
    struct StatusCase {
        int status;
        int errorCode;  // -1: no error header
        std::vector<int> expected;
    };
    // Answers each operation once with each status: its result, and one log
    // line per failure.
    void expectStatuses(std::span<const std::function<int(Transmission&)>> ops, std::span<const StatusCase> cases) {
        const int linesBefore = logLines();
        int failures = 0;
        for (const StatusCase& c : cases) {
            ASSERT_EQ(c.expected.size(), ops.size());
            for (size_t op = 0; op < ops.size(); ++op) {
                SCOPED_TRACE(testing::Message() << "status " << c.status << "/" << c.errorCode << " op " << op);
                fake::Fault fault;
                fault.status = c.status;
                fault.errorCode = c.errorCode;
                svc().injectFault("/service/qvd/mynumber/.*", 1, fault);
                EXPECT_EQ(call(ops[op]), c.expected[op]);
                ++failures;
            }
        }
        EXPECT_EQ(logLines() - linesBefore, failures);
    }

    ConnectSettings settings_;
    ClientData client_;
    std::string accountId_;
    std::string sessionId_;
    inline static int accounts_ = 0;
};

}  // namespace tenmori::test
