/*
 * Keeps one process-wide configuration behind a mutex and answers host questions from it. The
 * first read builds it from the built-in values with the environment laid over them, unless a
 * replacement was stored earlier, in which case the environment is not consulted. Readers get a
 * copy, so they use it without the lock, and a later replacement does not change copies already
 * handed out.
 */
#include "core/ServiceConfig.h"

#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <optional>
#include <system_error>

namespace tenmori {
namespace {

// The built-in values. The service issues the identifier and the hosts to
// each client build; these are the placeholders of a build without them.
constexpr const char* kDefaultTerminalHost = "zar.tenmori.example";
constexpr const char* kDefaultLineHost = "zar-line.tenmori.example";
constexpr const char* kDefaultOfficeHost = "zar-office.tenmori.example";
constexpr const char* kDefaultSiblingLineHost = "zar-line2.tenmori.example";
constexpr const char* kDefaultWebSiteHost = "www.tenmori.example";
constexpr const char* kDefaultServiceId = "0000000000000000000000000000TNMR";

// `config` stays empty until the first read or replacement; both hold `mutex` while they touch it.
struct Store {
    std::mutex mutex;
    std::optional<ServiceConfig> config;
};

// Never destroyed: detached workers may still read the configuration while
// the program's statics are torn down at exit.
Store& store() {
    static auto* s = new Store;
    return *s;
}

// An empty variable counts as unset, so the environment can change a value but cannot blank it.
void override(std::string& field, const char* name) {
    const char* value = std::getenv(name);
    if (value != nullptr && *value != '\0') field = value;
}

// Folds ASCII letters only, so the result does not depend on the process locale.
char lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

bool equalsIgnoringCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        if (lower(a[i]) != lower(b[i])) return false;
    }
    return true;
}

}  // namespace

const std::string& ServiceConfig::serviceHost(char authMode) const {
    // Static because the function returns a reference, which must outlive the call. The other
    // branches refer to fields of this object and are valid only as long as it is.
    static const std::string none;
    switch (authMode) {
        case '1':
        case '4':
            return terminalHost;
        case '2':
            return lineHost;
        case '3':
            return officeHost;
        case '5':
            return siblingLineHost;
        default:
            return none;
    }
}

bool ServiceConfig::isServiceHost(std::string_view hostPort) const {
    if (hostPort.empty()) return false;
    for (const std::string* host : {&terminalHost, &lineHost, &officeHost, &siblingLineHost}) {
        // The port is part of the comparison: a configured "host:8443" matches "HOST:8443" but not
        // "host".
        if (!host->empty() && equalsIgnoringCase(*host, hostPort)) return true;
    }
    return false;
}

ServiceConfig ServiceConfig::defaults() {
    ServiceConfig c;
    c.terminalHost = kDefaultTerminalHost;
    c.lineHost = kDefaultLineHost;
    c.officeHost = kDefaultOfficeHost;
    c.siblingLineHost = kDefaultSiblingLineHost;
    c.webSiteHost = kDefaultWebSiteHost;
    c.serviceId = kDefaultServiceId;
    return c;
}

ServiceConfig ServiceConfig::fromEnvironment() {
    ServiceConfig c = defaults();
    // The general variable goes first so that the numbered ones below can override it: with
    // TENMORI_SERVICE_HOST=a and TENMORI_SERVICE_HOST_2=b, lineHost becomes b and the other three
    // become a.
    for (std::string* host : {&c.terminalHost, &c.lineHost, &c.officeHost, &c.siblingLineHost}) {
        override(*host, "TENMORI_SERVICE_HOST");
    }
    override(c.terminalHost, "TENMORI_SERVICE_HOST_1");
    override(c.lineHost, "TENMORI_SERVICE_HOST_2");
    override(c.officeHost, "TENMORI_SERVICE_HOST_3");
    override(c.siblingLineHost, "TENMORI_SERVICE_HOST_5");
    override(c.webSiteHost, "TENMORI_WEB_HOST");
    override(c.serviceId, "TENMORI_SERVICE_ID");
    override(c.caFile, "TENMORI_CA_FILE");
    // A relative file is the one below the folder the client was started
    // in: the client changes its working folder later.
    if (!c.caFile.empty() && c.caFile.front() != '/') {
        // The error_code form does not throw for a file system error; on such an error the path
        // stays relative, as given.
        std::error_code error;
        std::filesystem::path absolute = std::filesystem::absolute(c.caFile, error);
        if (!error) c.caFile = absolute.lexically_normal().string();
    }
    return c;
}

ServiceConfig getServiceConfig() {
    Store& s = store();
    std::lock_guard<std::mutex> lock(s.mutex);
    // Built under the lock, so threads arriving together on first use share a single reading of
    // the environment.
    if (!s.config) s.config = ServiceConfig::fromEnvironment();
    return *s.config;
}

void setServiceConfig(const ServiceConfig& config) {
    Store& s = store();
    std::lock_guard<std::mutex> lock(s.mutex);
    s.config = config;
}

}  // namespace tenmori
