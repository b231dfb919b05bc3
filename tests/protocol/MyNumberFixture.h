#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <span>
#include <string>
#include <vector>

#include "fakeservice/FakeService.h"
#include "protocol/EndpointTestSupport.h"
#include "protocol/Transmission.h"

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

// A logged-in administrator against the stand-in with an empty MyNumber
// state, and helpers to look at what was sent.
class MyNumberFixture : public EndpointFixture {
protected:
    void SetUp() override {
        EndpointFixture::SetUp();
        svc().withState([](fake::ServiceState& s) {
            s.myNumber = fake::MyNumberState{};
            return 0;
        });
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

    // The last request the stand-in received.
    static fake::RecordedRequest lastRequest() {
        const auto log = svc().requests();
        return log.empty() ? fake::RecordedRequest{} : log.back();
    }

    // The session headers of a request with this content type.
    void expectSessionHeaders(const fake::RecordedRequest& request, const std::string& contentType) const {
        for (const auto& [name, value] : sessionHeaders()) {
            if (name == "Content-Type") {
                EXPECT_EQ(request.header(name), contentType);
            } else if (value) {
                EXPECT_EQ(request.header(name), *value) << name;
            } else {
                EXPECT_FALSE(request.hasHeader(name)) << name;
            }
        }
    }

    // One form request an endpoint must send, with the session headers.
    struct FormCase {
        const char* name;
        EndpointCall call;
        const char* method;
        std::string target;
        std::string body;
    };
    void expectFormRequests(const std::vector<FormCase>& cases) {
        std::vector<RequestCase> requests;
        for (const FormCase& c : cases)
            requests.push_back({c.name, c.call, c.method, c.target, c.body, sessionHeaders()});
        expectRequests(requests);
    }

    // A status answer and the result of each operation, in the operations' order.
    struct StatusMatrixRow {
        int status;
        int errorCode;  // -1: no error header
        std::vector<int> expected;
    };
    // Answers each operation once with each status: its result, and one log
    // line per failure.
    void expectStatuses(std::span<const EndpointCall> ops, std::span<const StatusMatrixRow> rows) {
        const int linesBefore = logLines();
        int failures = 0;
        for (const StatusMatrixRow& row : rows) {
            ASSERT_EQ(row.expected.size(), ops.size());
            for (size_t op = 0; op < ops.size(); ++op) {
                SCOPED_TRACE(testing::Message() << "status " << row.status << "/" << row.errorCode << " op " << op);
                fake::Fault fault;
                fault.status = row.status;
                fault.errorCode = row.errorCode;
                svc().injectFault("/service/qvd/mynumber/.*", 1, fault);
                EXPECT_EQ(call(ops[op]), row.expected[op]);
                ++failures;
            }
        }
        EXPECT_EQ(logLines() - linesBefore, failures);
    }
};

}  // namespace tenmori::test
