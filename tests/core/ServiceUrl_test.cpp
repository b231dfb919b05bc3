/*
 * Tests how service URLs are built, how the hosts behind them are configured, and how a usable
 * IPv6 address is picked. The URL builders read the service type from a settings object and the
 * hosts from a ServiceConfig shared by the process, which the fixture swaps for example hosts and
 * puts back afterwards. The configuration tests set environment variables, call fromEnvironment()
 * and remove the variables again. The IPv6 tests feed made-up interface lists and a fake fetch
 * function to the check, and finish with a call that looks at the machine's real interfaces.
 */
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <sys/socket.h>

#include <filesystem>
#include <string>
#include <vector>

#include "core/ServiceConfig.h"
#include "core/ServiceUrl.h"

namespace tenmori {
namespace {

// Stand-ins with the accessors the URL builders read.
struct FakeSettings {
    // A digit character, not a number: '1' to '5' each have a host, and other values such as '0',
    // '7' or a zero byte give none.
    char mode;
    char getAuthMode() const { return mode; }
};
struct FakeLogin {
    // Matters for kind 5 in mode '1', where '2' selects the tenmori_zar page and '1' the plain
    // one.
    char plan;
    char getPlan() const { return plan; }
};

class ServiceUrlTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Must come before setServiceConfig below, or TearDown would put the example hosts back
        // and later tests in the process would keep them.
        saved_ = getServiceConfig();
        ServiceConfig c;
        c.terminalHost = "t.example";
        c.lineHost = "l.example";
        c.officeHost = "o.example";
        // The port belongs to the host value: it appears in the URLs of mode '5' and counts when
        // hosts are compared.
        c.siblingLineHost = "s.example:8443";
        c.webSiteHost = "www.example";
        c.serviceId = "ID";
        setServiceConfig(c);
    }
    void TearDown() override { setServiceConfig(saved_); }
    ServiceConfig saved_;
};

TEST_F(ServiceUrlTest, EveryKindForEveryServiceType) {
    struct Row {
        int kind;
        const char* path;  // behind "https://<host>/"
        // True when the page is on webSiteHost whatever the mode; otherwise the mode picks the
        // host.
        bool webSite;
    };
    // Kinds 4, 5 and 7 are left out because they do not fit the pattern of host plus fixed path;
    // the next test has rows for them.
    const Row rows[] = {
        {1, "login.php", false},
        {2, "login.php", false},
        {3, "login.php", false},
        {6, "/etc/WYD_ZAR_tool/pc_version_mac.xml", false},
        {8, "/etc/WYD_ZAR_tool/ngn_check.xml", false},
        {9, "/etc/WYD_ZAR_tool/multiplicity_setting.xml", false},
        {10, "id_pw_reminder.php", false},
        {11, "tenmori/zar/flow.html", true},
        {12, "etc/ZAR_tool/office_unsupport.html", false},
        {13, "etc/ZAR_tool/attention.html", false},
        {14, "etc/ZAR_tool/mynumber_request_purpose.txt", false},
    };
    const struct {
        char mode;
        const char* host;
    } modes[] = {
        {'1', "t.example"}, {'2', "l.example"}, {'3', "o.example"}, {'4', "t.example"}, {'5', "s.example:8443"}};
    for (const auto& m : modes) {
        for (const Row& r : rows) {
            SCOPED_TRACE(testing::Message() << "mode " << m.mode << " kind " << r.kind);
            FakeSettings settings{m.mode};
            // Old content shows that makeUrl replaces the string and does not append to it.
            std::string url = "stale";
            makeUrl(&url, r.kind, &settings);
            EXPECT_EQ(url, std::string("https://") + (r.webSite ? "www.example" : m.host) + "/" + r.path);
        }
    }
    // The server files keep their own leading slash: two slashes after the host.
    std::string url;
    FakeSettings terminal{'1'};
    makeUrl(&url, kUrlNgnCheckFile, &terminal);
    EXPECT_EQ(url, "https://t.example//etc/WYD_ZAR_tool/ngn_check.xml");
}

TEST_F(ServiceUrlTest, PagesChosenByServiceTypeAndPlan) {
    struct Row {
        int kind;
        char mode;
        char plan;
        const char* expected;
    };
    // Without a host the scheme is dropped too, so mode '0' with kind 1 yields just "login.php".
    // Kind 4 in the unknown mode '9' still has the web site's host and ends at its root.
    const Row rows[] = {
        {4, '1', 0, "https://www.example/tenmori/tenmori.html"},
        {4, '2', 0, "https://www.example/tenmori/tenmori.html"},
        {4, '5', 0, "https://www.example/tenmori/tenmori.html"},
        {4, '3', 0, "https://www.example/kelvo-office/option.html"},
        {4, '4', 0, "https://www.example/kelvo-office/option.html"},
        {4, '9', 0, "https://www.example/"},
        {5, '1', '2', "https://www.example/customer/service/tenmori_zar.html"},
        {5, '1', '1', "https://www.example/customer/service/tenmori.html"},
        {5, '3', 0, "https://www.example/customer/service/tenmori.html"},
        // No host: the bare path.
        {7, '1', 0, "/etc/WYD_ZAR_tool/pc_version_mac.xml"},
        {1, '0', 0, "login.php"},
        {8, 0, 0, "/etc/WYD_ZAR_tool/ngn_check.xml"},
        // Unknown kinds write nothing.
        {0, '1', 0, ""},
        {15, '1', 0, ""},
        {-1, '1', 0, ""},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(testing::Message() << "kind " << r.kind << " mode " << r.mode);
        FakeSettings settings{r.mode};
        FakeLogin login{r.plan};
        // Unknown kinds expect "" here, so the old text has to be cleared even when no URL is
        // built.
        std::string url = "stale";
        makeUrl(&url, r.kind, &settings, &login);
        EXPECT_EQ(url, r.expected);
    }
    FakeSettings settings{'1'};
    makeUrl(nullptr, 1, &settings);  // no crash
    std::string url;
    // The login may be null; the page is then the same as for plan '1'.
    makeUrl(&url, kUrlAboutPage, &settings, nullptr);
    EXPECT_EQ(url, "https://www.example/customer/service/tenmori.html");
}

TEST_F(ServiceUrlTest, HostsAndBaseUrls) {
    FakeSettings one{'1'}, four{'4'}, three{'3'}, bad{'7'};
    // Kind 0 has no URL of its own, yet the host lookup still answers with the host of the mode.
    // Kinds 4, 5 and 11 ignore the mode, and kind 7 has no host even in a valid mode.
    EXPECT_EQ(getHostName(0, &one), "t.example");
    EXPECT_EQ(getHostName(4, &one), "www.example");
    EXPECT_EQ(getHostName(5, &three), "www.example");
    EXPECT_EQ(getHostName(11, &three), "www.example");
    EXPECT_EQ(getHostName(7, &one), "");
    EXPECT_EQ(getHostName(13, &three), "o.example");
    EXPECT_EQ(getHostName(0, &bad), "");

    std::string a, b;
    makeBaseUrl(&a, &one);
    makeBaseUrl(&b, &four);
    EXPECT_EQ(a, "https://t.example");
    EXPECT_EQ(a, b);
    // An unknown mode leaves the bare scheme, so a caller cannot detect a missing host by testing
    // the result for empty.
    makeBaseUrl(&a, &bad);
    EXPECT_EQ(a, "https://");

    makeBaseUrlWithPath(&a, &three, "/thumb/1.png?x=1");
    EXPECT_EQ(a, "https://o.example/thumb/1.png?x=1");
    // A path that would continue the host part is kept behind a slash.
    makeBaseUrlWithPath(&a, &three, "@evil.example/x");
    EXPECT_EQ(a, "https://o.example/@evil.example/x");
    // A null path adds nothing, not even a slash.
    makeBaseUrlWithPath(&a, &three, nullptr);
    EXPECT_EQ(a, "https://o.example");
}

TEST_F(ServiceUrlTest, ServiceHostRecognition) {
    const ServiceConfig c = getServiceConfig();
    EXPECT_TRUE(c.isServiceHost("t.example"));
    // Letter case is ignored, but otherwise the whole value has to match, port included:
    // "s.example" fails because the configured host is "s.example:8443". The web site's host does
    // not count as a service host.
    EXPECT_TRUE(c.isServiceHost("T.Example"));
    EXPECT_TRUE(c.isServiceHost("s.example:8443"));
    EXPECT_FALSE(c.isServiceHost("s.example"));
    EXPECT_FALSE(c.isServiceHost("www.example"));
    EXPECT_FALSE(c.isServiceHost("t.example.evil"));
    EXPECT_FALSE(c.isServiceHost(""));
}

TEST(ServiceConfig, EnvironmentOverrides) {
    setenv("TENMORI_SERVICE_HOST", "all.example", 1);
    setenv("TENMORI_SERVICE_HOST_3", "office.example", 1);
    setenv("TENMORI_SERVICE_ID", "abc", 1);
    setenv("TENMORI_CA_FILE", "/x/ca.pem", 1);
    const ServiceConfig c = ServiceConfig::fromEnvironment();
    // Removed straight after the read, so that the variables do not reach later tests. The checks
    // below therefore also need the configuration to hold its values without the environment.
    unsetenv("TENMORI_SERVICE_HOST");
    unsetenv("TENMORI_SERVICE_HOST_3");
    unsetenv("TENMORI_SERVICE_ID");
    unsetenv("TENMORI_CA_FILE");
    EXPECT_EQ(c.serviceHost('1'), "all.example");
    EXPECT_EQ(c.serviceHost('4'), "all.example");
    EXPECT_EQ(c.serviceHost('2'), "all.example");
    // The variable ending in _3 wins over the general one for type '3' alone; the other types keep
    // "all.example".
    EXPECT_EQ(c.serviceHost('3'), "office.example");
    EXPECT_EQ(c.serviceHost('5'), "all.example");
    // '6' is no service type, and the general override does not give it a host.
    EXPECT_EQ(c.serviceHost('6'), "");
    EXPECT_EQ(c.serviceId, "abc");
    EXPECT_EQ(c.caFile, "/x/ca.pem");
    // The service host override leaves the web site's host at its default.
    EXPECT_EQ(c.webSiteHost, ServiceConfig::defaults().webSiteHost);
    EXPECT_EQ(ServiceConfig::defaults().serviceId.size(), 32u);
}

// A relative CA file is the one below the folder the configuration was read
// in, whatever folder the client moves to afterwards.
TEST(ServiceConfig, RelativeCaFileFromTheStartingFolder) {
    const std::string here = std::filesystem::current_path().string();
    struct Case {
        const char* given;
        std::string expected;
    };
    // A relative path is joined to the current folder and tidied, so "certs/.." disappears from
    // the second row. An absolute path is taken as it stands.
    const Case cases[] = {
        {"ca.pem", here + "/ca.pem"},
        {"certs/../test/ca.pem", here + "/test/ca.pem"},
        {"/etc/tenmori/ca.pem", "/etc/tenmori/ca.pem"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.given);
        setenv("TENMORI_CA_FILE", c.given, 1);
        const ServiceConfig config = ServiceConfig::fromEnvironment();
        unsetenv("TENMORI_CA_FILE");
        EXPECT_EQ(config.caFile, c.expected);
    }
    // With the variable unset the value stays empty; joining it to the current folder would
    // wrongly name a folder as the CA file.
    EXPECT_EQ(ServiceConfig::fromEnvironment().caFile, "");
}

// --- IPv6 line check ---------------------------------------------------

InterfaceAddress entry(const char* name, const char* address, bool up = true, bool loopback = false) {
    InterfaceAddress e;
    e.name = name;
    e.up = up;
    e.loopback = loopback;
    // A null address makes an IPv4 entry, which carries only the interface's name and flags for
    // the check to read.
    if (address == nullptr) {
        e.family = AF_INET;
    } else {
        e.family = AF_INET6;
        // Parsing is checked as well, so a mistyped address in a table fails the test instead of
        // passing on a wrong value.
        EXPECT_EQ(inet_pton(AF_INET6, address, &e.address), 1) << address;
    }
    return e;
}

TEST(Ipv6Check, DecisionTable) {
    struct Row {
        const char* name;
        std::vector<InterfaceAddress> entries;
        const char* expected;
    };
    // The first interface that is up, is not loopback and has an address outside the link-local
    // range wins, and within it the last such address counts. With 2001:db8::1, fe80::2,
    // 2001:db8::3 and fe80::4 on en0 the answer is 2001:db8::3. Link-local is fe80::/10, hence the
    // row for febf::1, while fd00::7 is accepted.
    const Row rows[] = {
        {"nothing", {}, ""},
        {"only link-local", {entry("en0", nullptr), entry("en0", "fe80::1")}, ""},
        {"link-local range up to febf", {entry("en0", "febf::1")}, ""},
        {"global address", {entry("en0", nullptr), entry("en0", "2001:db8::5")}, "2001:db8::5"},
        {"last global address of the interface",
         {entry("en0", "2001:db8::1"), entry("en0", "fe80::2"), entry("en0", "2001:db8::3"), entry("en0", "fe80::4")},
         "2001:db8::3"},
        {"interface down", {entry("en0", "2001:db8::1", false)}, ""},
        {"loopback", {entry("lo0", "2001:db8::1", true, true)}, ""},
        {"first interface wins", {entry("en0", "2001:db8::1"), entry("en1", "2001:db8::2")}, "2001:db8::1"},
        {"later interface after an empty one",
         {entry("en0", "fe80::1"), entry("en1", nullptr), entry("en1", "2001:db8::9")},
         "2001:db8::9"},
        {"down interface between", {entry("en0", "2001:db8::1", false), entry("en1", "fd00::7")}, "fd00::7"},
        {"address family entry only names the interface", {entry("en0", nullptr), entry("en0", nullptr)}, ""},
    };
    for (const Row& r : rows) {
        EXPECT_EQ(findIpv6LineAddress(r.entries), r.expected) << r.name;
    }
}

TEST(Ipv6Check, FetchOnlyWhenAnAddressIsFound) {
    int calls = 0;
    int answer = 0;
    void* seenExtra = nullptr;
    // Captures by reference, so changing answer later changes what the next fetch returns, and
    // calls shows whether a fetch happened at all.
    NgnCheckFunction fetch = [&](unsigned char*, const ConnectSettings*, const ClientData*, void* extra) {
        ++calls;
        seenExtra = extra;
        return answer;
    };
    int marker = 0;
    // Neither 0 nor 1, so the first check proves that the flag is written even when no address is
    // found.
    unsigned char flag = 7;
    std::string address = "old";

    // Finding no address is a normal outcome: the result is 0, the flag and the old address are
    // cleared, and fetch is not called.
    EXPECT_EQ(checkIpv6Line(&flag, &address, {entry("en0", "fe80::1")}, nullptr, nullptr, &marker, fetch), 0);
    EXPECT_EQ(flag, 0);
    EXPECT_EQ(address, "");
    EXPECT_EQ(calls, 0);

    EXPECT_EQ(checkIpv6Line(&flag, &address, {entry("en0", "2001:db8::1")}, nullptr, nullptr, &marker, fetch), 0);
    EXPECT_EQ(flag, 1);
    EXPECT_EQ(address, "2001:db8::1");
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(seenExtra, &marker);

    answer = 1081;
    // The flag is still 1 from the call before and has to drop to 0 when fetch fails, whose code
    // is handed back unchanged. The address output may be null.
    EXPECT_EQ(checkIpv6Line(&flag, nullptr, {entry("en0", "2001:db8::1")}, nullptr, nullptr, nullptr, fetch), 1081);
    EXPECT_EQ(flag, 0);

    // The flag output is required, unlike the address.
    EXPECT_EQ(checkIpv6Settings(nullptr, nullptr, nullptr, nullptr, fetch), 9005);
    // On this machine: whatever the interfaces, the call gives a consistent answer.
    flag = 9;
    const int rc = checkIpv6Settings(&flag, &address, nullptr, nullptr, fetch);
    // answer is still 1081, so a machine with a usable address returns that code from fetch, and
    // one without returns 0 with an empty address. The flag must not be 1 in either case.
    EXPECT_TRUE(rc == 0 || rc == 1081);
    EXPECT_EQ(flag == 1, rc == 0 && !address.empty());
}

}  // namespace
}  // namespace tenmori
