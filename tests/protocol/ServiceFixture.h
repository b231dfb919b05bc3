#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>

#include "common/TestEnv.h"
#include "core/ServiceConfig.h"
#include "fakeservice/FakeService.h"
#include "protocol/HttpStream.h"
#include "protocol/Timeouts.h"

namespace tenmori::test {

// One stand-in of the service for a whole test suite, with the client's
// service configuration pointed at it (every service type) and trusting its
// test CA. The timeout unit is shortened: one "second" of the client's
// limits lasts `kTestSecond`.
class ServiceFixture : public ::testing::Test {
public:
    static constexpr std::chrono::milliseconds kTestSecond{10};

    static void SetUpTestSuite() {
        fake::FakeService::Options options;
        options.folder = testRoot() + "/fakeservice-" + std::to_string(++counter());
        options.serviceId = "TESTSERVICEID0123456789abcdefABC";
        service() = std::make_unique<fake::FakeService>(options);
        std::string error;
        ASSERT_TRUE(service()->start(&error)) << error;
        savedConfig() = getServiceConfig();
        setServiceConfig(configFor(*service()));
        setTimeoutUnit(kTestSecond);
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
        removeTree(logPath());
    }

    static ServiceConfig configFor(const fake::FakeService& svc) {
        ServiceConfig c = ServiceConfig::defaults();
        c.terminalHost = c.lineHost = c.officeHost = c.siblingLineHost = svc.hostPort();
        c.serviceId = svc.options().serviceId;
        c.caFile = svc.ca().caFile;
        return c;
    }

    static fake::FakeService& svc() { return *service(); }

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
