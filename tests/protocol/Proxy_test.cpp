/*
 * Downloads a small file with different proxy settings and checks, from the proxies' own CONNECT
 * counts, whether the request went through a proxy or straight to the service. Two local tinyproxy
 * instances, one open and one asking for credentials, are started once and shared by the tests.
 * Each test sets the service type and proxy mode, then calls fetch(), which returns the client's
 * result code. The proxies' counts run on from test to test, so they are read before and after a
 * fetch. Without tinyproxy every test is skipped.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "core/BinaryData.h"
#include "core/ClientData.h"
#include "fakeservice/TinyProxy.h"
#include "protocol/ServiceFixture.h"
#include "protocol/Transmission.h"
#include "storage/ConnectSettings.h"

namespace tenmori {
namespace {

using test::ScopedEnv;

class ProxyTest : public test::ServiceFixture {
protected:
    static void SetUpTestSuite() {
        ServiceFixture::SetUpTestSuite();
        // Proxy variables of the machine running the tests would change the outcome, so they are
        // removed; the tests set their own through ScopedEnv.
        for (const char* name : {"https_proxy", "HTTPS_PROXY", "http_proxy", "HTTP_PROXY", "all_proxy", "ALL_PROXY",
                                 "no_proxy", "NO_PROXY"}) {
            ::unsetenv(name);
        }
        ::setenv("GSETTINGS_BACKEND", "memory", 1);  // no desktop proxy settings
        // Leaves open_ null, which SetUp() takes as the sign to skip.
        if (!fake::TinyProxy::available()) return;
        open_ = std::make_unique<fake::TinyProxy>(fake::TinyProxy::Options{test::testRoot() + "/proxy-open", "", ""});
        auth_ = std::make_unique<fake::TinyProxy>(
            fake::TinyProxy::Options{test::testRoot() + "/proxy-auth", "alice", "s3cret"});
        std::string error;
        ASSERT_TRUE(open_->start(&error)) << error;
        ASSERT_TRUE(auth_->start(&error)) << error;
    }
    static void TearDownTestSuite() {
        // Resetting a null pointer does nothing, so this also works when no proxy was started.
        open_.reset();
        auth_.reset();
        ServiceFixture::TearDownTestSuite();
    }

    void SetUp() override {
        ServiceFixture::SetUp();
        // The skip returns from SetUp(), and the test body does not run.
        if (!open_) GTEST_SKIP() << "tinyproxy is not installed";
        svc().withState([](fake::ServiceState& s) {
            s.putWebFile("/file.bin", "payload");
            return 0;
        });
        // Each case opens its own connections, through the proxy or not.
        dropKeptConnections();
    }

    // A new Transmission for each call works with the settings as they are now. The content is
    // checked only on success; failures are left to the caller through the code.
    int fetch() {
        Transmission t(&settings_, &client_);
        BinaryData data;
        const std::string url = svc().baseUrl() + "/file.bin";
        const int rc = t.getBinary(&data, nullptr, url.c_str());
        if (rc == 0) {
            EXPECT_EQ(data.view(), "payload");
        }
        return rc;
    }

    static std::string proxyAddress(const fake::TinyProxy& proxy) {
        return "127.0.0.1:" + std::to_string(proxy.port());
    }
    // Mode '3' selects the manual proxy. The service type is left alone, and it can still overrule
    // the proxy.
    void useManualProxy(const fake::TinyProxy& proxy, const char* user, const char* password) {
        settings_.setProxyMode('3');
        settings_.setProxyHost("127.0.0.1");
        settings_.setProxyPort(std::to_string(proxy.port()).c_str());
        settings_.setProxyUser(user);
        settings_.setProxyPassword(password);
    }

    // Static because the proxies outlive the single test; the settings below are new for each
    // test.
    static std::unique_ptr<fake::TinyProxy> open_;
    static std::unique_ptr<fake::TinyProxy> auth_;
    ConnectSettings settings_;
    ClientData client_;
};

std::unique_ptr<fake::TinyProxy> ProxyTest::open_;
std::unique_ptr<fake::TinyProxy> ProxyTest::auth_;

TEST_F(ProxyTest, ManualProxy) {
    const std::string target = svc().hostPort();
    settings_.setAuthMode('1');
    useManualProxy(*open_, "", "");
    // Counted per target, so only tunnels to this service are included.
    const int before = open_->connectRequests(target);
    EXPECT_EQ(fetch(), 0);
    EXPECT_EQ(open_->connectRequests(target), before + 1);

    // With Basic authentication: the right credentials pass, wrong ones get
    // the proxy's 407, which counts as the 407 status (retried by the API layer).
    useManualProxy(*auth_, "alice", "s3cret");
    EXPECT_EQ(fetch(), 0);
    useManualProxy(*auth_, "alice", "wrong");
    EXPECT_EQ(fetch(), 1068);
    useManualProxy(*auth_, "", "");
    EXPECT_EQ(fetch(), 1068);
    // The two are the fetch through the open proxy and the one with the right credentials.
    EXPECT_EQ(svc().requestCount(), 2u);  // the refused ones never reached the service

    // A manual proxy without a port is an error, not a silent direct connection.
    settings_.setProxyPort("");
    EXPECT_EQ(fetch(), 1084);
}

TEST_F(ProxyTest, ServiceTypesThatGoDirect) {
    const std::string target = svc().hostPort();
    useManualProxy(*open_, "", "");
    const int before = open_->connectRequests(target);
    // A working manual proxy is configured, yet these two service types do not use it.
    for (char mode : {'2', '5'}) {
        settings_.setAuthMode(mode);
        EXPECT_EQ(fetch(), 0) << mode;
    }
    EXPECT_EQ(open_->connectRequests(target), before);
    // Same proxy settings, other service type: now the count rises, so the earlier direct fetches
    // were not due to a bad configuration.
    settings_.setAuthMode('4');
    EXPECT_EQ(fetch(), 0);
    EXPECT_EQ(open_->connectRequests(target), before + 1);
}

TEST_F(ProxyTest, SystemProxyFromTheEnvironment) {
    const std::string target = svc().hostPort();
    settings_.setAuthMode('3');
    settings_.setProxyMode('2');
    {
        // Each variable lasts until its block ends, so the cases do not mix and the last fetch
        // finds none set.
        ScopedEnv env("https_proxy", ("http://" + proxyAddress(*open_)).c_str());
        const int before = open_->connectRequests(target);
        EXPECT_EQ(fetch(), 0);
        EXPECT_EQ(open_->connectRequests(target), before + 1);
    }
    {
        ScopedEnv env("HTTPS_PROXY", ("http://alice:s3cret@" + proxyAddress(*auth_) + "/").c_str());
        EXPECT_EQ(fetch(), 0);
    }
    {
        // A user whose password is unknown: refused before anything is sent.
        ScopedEnv env("https_proxy", ("http://alice@" + proxyAddress(*auth_)).c_str());
        const int before = auth_->connectRequests(target);
        // The fetches above did reach the service, so its record is emptied to make the zero below
        // meaningful.
        svc().clearRequests();
        EXPECT_EQ(fetch(), 1086);
        EXPECT_EQ(auth_->connectRequests(target), before);
        EXPECT_EQ(svc().requestCount(), 0u);
    }
    // No system proxy at all: direct.
    EXPECT_EQ(fetch(), 0);
}

TEST_F(ProxyTest, NoProxyModeStaysDirectWhateverTheEnvironment) {
    const std::string target = svc().hostPort();
    settings_.setAuthMode('1');
    settings_.setProxyMode('1');
    // Both variables point at a working proxy, so an unchanged count can only mean that mode '1'
    // ignored them.
    ScopedEnv https("https_proxy", ("http://" + proxyAddress(*open_)).c_str());
    ScopedEnv all("ALL_PROXY", ("http://" + proxyAddress(*open_)).c_str());
    const int before = open_->connectRequests(target);
    EXPECT_EQ(fetch(), 0);
    EXPECT_EQ(open_->connectRequests(target), before);
}

}  // namespace
}  // namespace tenmori
