#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "common/TestEnv.h"
#include "common/TestSecond.h"
#include "core/ClientData.h"
#include "core/ServiceConfig.h"
#include "fakeservice/FakeService.h"
#include "fakeservice/SilentLink.h"
#include "protocol/HttpStream.h"
#include "protocol/Timeouts.h"

namespace tenmori::test {

// One status answer and the result it must give.
struct StatusCase {
    int status;
    int errorCode;  // -1: no error header
    int expected;
};

// The client data of every test: a fixed version, system and screen.
inline void fillSampleClientData(ClientData* client) {
    client->setClientVersion("4.0.3.0");
    client->setOsName("debian");
    client->setOsVersion("12");
    client->setScreenWidth(1440);
    client->setScreenHeight(900);
}

// Collects the bytes the client writes to the server while it lives.
class WireTap {
public:
    WireTap() {
        setWireTapForTesting([this](std::string_view bytes) {
            std::lock_guard lock(mutex_);
            bytes_.append(bytes);
        });
    }
    ~WireTap() { setWireTapForTesting(nullptr); }
    WireTap(const WireTap&) = delete;
    WireTap& operator=(const WireTap&) = delete;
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

// One stand-in of the service for a whole test suite, with the client's
// service configuration pointed at it (every service type) and trusting its
// test CA. The client's time limits run in real seconds: on a loaded machine
// an answer may take longer than a shortened limit, and the retry it causes
// would change what a test counts. A test that waits for a limit to pass
// shortens it with `ShortSeconds`.
class ServiceFixture : public ::testing::Test {
public:
    static void SetUpTestSuite() {
        fake::FakeService::Options options;
        options.folder = testRoot() + "/fakeservice-" + std::to_string(++counter());
        options.serviceId = "TESTSERVICEID0123456789abcdefABC";
        // A test may reach it over a link that goes silent (SilentLink).
        options.certificateNames.push_back(fake::SilentLink::serverAddress());
        service() = std::make_unique<fake::FakeService>(options);
        std::string error;
        ASSERT_TRUE(service()->start(&error)) << error;
        savedConfig() = getServiceConfig();
        setServiceConfig(configFor(*service()));
        setTimeoutUnit(std::chrono::milliseconds(1000));
    }

    static void TearDownTestSuite() {
        setTimeoutUnit(std::chrono::milliseconds(1000));
        setServiceConfig(savedConfig());
        // The client's kept connections go first: the stand-in would wait
        // for each of them to time out before it stops.
        dropKeptConnections();
        service().reset();
    }

    void SetUp() override {
        service()->clearRequests();
        service()->clearFaults();
        setClock("");
        removeTree(logPath());
    }

    // Sets the stand-in's clock (ServiceState::setClock) for the rest of the
    // test; the next test starts on the real time.
    static void setClock(const std::string& at) {
        ASSERT_TRUE(service()->withState([&](fake::ServiceState& s) { return s.setClock(at); })) << at;
    }

    static ServiceConfig configFor(const fake::FakeService& svc) {
        ServiceConfig c = ServiceConfig::defaults();
        c.terminalHost = c.lineHost = c.officeHost = c.siblingLineHost = svc.hostPort();
        c.serviceId = svc.options().serviceId;
        c.caFile = svc.ca().caFile;
        return c;
    }

    static fake::FakeService& svc() { return *service(); }

    // One "second" of the client's limits lasts `testSecond()` while it
    // lives: for a test that waits for a limit to pass (a 120-second read
    // limit then passes in 1.2 s).
    struct ShortSeconds {
        ShortSeconds() { setTimeoutUnit(testSecond()); }
        ~ShortSeconds() { setTimeoutUnit(std::chrono::milliseconds(1000)); }
        ShortSeconds(const ShortSeconds&) = delete;
        ShortSeconds& operator=(const ShortSeconds&) = delete;
    };

    // Requests whose decoded path matches `pattern`.
    static size_t requestsTo(const std::string& pattern) { return svc().requestsMatching(pattern).size(); }
    // The request log in short, for failure messages: the client's port
    // tells the connections apart; "fault" marks a request an injected
    // fault took.
    static std::string requestLog() {
        std::string text;
        for (const auto& request : svc().requests()) {
            text += request.method + " " + request.path + " :" + std::to_string(request.remotePort) +
                    (request.faulted ? " fault\n" : "\n");
        }
        return text;
    }

    // Answers the next request of `pathPattern` with each case's status in
    // turn: `call` must give the case's result after exactly one request;
    // `after` (when given) checks more after each case.
    static void runStatusCases(const std::string& pathPattern, const std::vector<StatusCase>& cases,
                               const std::function<int()>& call,
                               const std::function<void(const StatusCase&)>& after = nullptr) {
        for (const StatusCase& c : cases) {
            SCOPED_TRACE(::testing::Message() << pathPattern << " " << c.status << "/" << c.errorCode);
            fake::Fault fault;
            fault.status = c.status;
            fault.errorCode = c.errorCode;
            svc().injectFault(pathPattern, 1, fault);
            const size_t before = svc().requestCount();
            EXPECT_EQ(call(), c.expected);
            EXPECT_EQ(svc().requestCount(), before + 1);
            if (after) after(c);
        }
        svc().clearFaults();
    }

    // The client's log: cleared before each test, read whole.
    static std::string logPath() { return dataFolder() + "/QVD.log"; }
    static std::string logText() { return readWholeFile(logPath()); }
    static int logLines() {
        const std::string text = logText();
        return static_cast<int>(std::count(text.begin(), text.end(), '\n'));
    }

private:
    static std::unique_ptr<fake::FakeService>& service() {
        static std::unique_ptr<fake::FakeService> s;
        return s;
    }
    static ServiceConfig& savedConfig() {
        static ServiceConfig c;
        return c;
    }
    static int& counter() {
        static int n = 0;
        return n;
    }
};

}  // namespace tenmori::test
