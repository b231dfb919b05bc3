/*
 * Builds the service's URLs from a page kind, a service type and a plan, and finds out whether the
 * machine has a usable IPv6 line. For URLs, the kind selects both a path and a class of host, and
 * the host name is read from the process-wide configuration at each call. For the line check, the
 * system's interface list is copied into plain entries, an address is picked from them, and a
 * check function supplied by the caller decides the final flag.
 */
#include "core/ServiceUrl.h"

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <sys/socket.h>

#include <cerrno>
#include <memory>
#include <string_view>

#include "core/Log.h"
#include "core/Messages.h"
#include "core/ResultCodes.h"
#include "core/ServiceConfig.h"

namespace tenmori {
namespace {

enum class HostKind { Service, WebSite, None };

// Kinds not listed go to the service host. makeBaseUrl relies on this when it passes 0, which
// stands for no page.
HostKind hostKindOf(int kind) {
    switch (kind) {
        case kUrlWebSite:
        case kUrlAboutPage:
        case kUrlRegistrationFlow:
            return HostKind::WebSite;
        case kUrlVersionFilePath:
            return HostKind::None;
        default:
            return HostKind::Service;
    }
}

// The path of a kind; null for a kind outside 1 to 14.
const char* pathOf(int kind, char authMode, char plan) {
    switch (kind) {
        case kUrlLoginPage:
        case kUrlAdminPageFromBrowser:
        case kUrlAdminPageFromMenu:
            return "login.php";
        case kUrlWebSite:
            // Here the service type selects the page, not the host: hostKindOf sends this kind to
            // the web site whatever the type. An unknown type gives "", which is not null, so
            // makeUrl still builds a URL of the bare host and a slash.
            switch (authMode) {
                case '1':
                case '2':
                case '5':
                    return "tenmori/tenmori.html";
                case '3':
                case '4':
                    return "kelvo-office/option.html";
                default:
                    return "";
            }
        case kUrlAboutPage:
            return plan == '2' ? "customer/service/tenmori_zar.html" : "customer/service/tenmori.html";
        case kUrlVersionFile:
        case kUrlVersionFilePath:
            return "/etc/WYD_ZAR_tool/pc_version_mac.xml";
        case kUrlNgnCheckFile:
            return "/etc/WYD_ZAR_tool/ngn_check.xml";
        case kUrlMultiplicityFile:
            return "/etc/WYD_ZAR_tool/multiplicity_setting.xml";
        case kUrlPasswordReminder:
            return "id_pw_reminder.php";
        case kUrlRegistrationFlow:
            return "tenmori/zar/flow.html";
        case kUrlOfficeUnsupported:
            return "etc/ZAR_tool/office_unsupport.html";
        case kUrlTermsPage:
            return "etc/ZAR_tool/attention.html";
        case kUrlMyNumberPurpose:
            return "etc/ZAR_tool/mynumber_request_purpose.txt";
        default:
            return nullptr;
    }
}

struct IfAddrsFree {
    void operator()(ifaddrs* list) const noexcept { ::freeifaddrs(list); }
};

// Tests the ten-bit prefix fe80::/10, hence the mask on the second byte: 0xbf & 0xc0 is 0x80 and
// matches, while 0xc0 & 0xc0 is 0xc0 and does not.
bool isLinkLocal(const in6_addr& a) { return a.s6_addr[0] == 0xfe && (a.s6_addr[1] & 0xc0) == 0x80; }

std::string ipv6Text(const in6_addr& a) {
    char text[INET6_ADDRSTRLEN] = {};
    if (::inet_ntop(AF_INET6, &a, text, sizeof text) == nullptr) return {};
    return text;
}

}  // namespace

// The destination is cleared before the kind is looked up, so an unknown kind leaves it empty and
// not holding an earlier URL.
void makeUrl(std::string* destination, int kind, char authMode, char plan) {
    if (destination == nullptr) return;
    destination->clear();
    const char* path = pathOf(kind, authMode, plan);
    if (path == nullptr) return;
    const std::string host = getHostName(kind, authMode);
    // Without a host the result is the path alone. That is the normal outcome for
    // kUrlVersionFilePath, and it also happens for service kinds when the service type is outside
    // '1' to '5'.
    if (host.empty()) {
        destination->assign(path);
        return;
    }
    destination->append("https:").append("//").append(host).append("/").append(path);
}

// Returns by value: `config` is a local copy, and serviceHost gives a reference into it that ends
// with this call.
std::string getHostName(int kind, char authMode) {
    const ServiceConfig config = getServiceConfig();
    switch (hostKindOf(kind)) {
        case HostKind::WebSite:
            return config.webSiteHost;
        case HostKind::None:
            return {};
        case HostKind::Service:
        default:
            return config.serviceHost(authMode);
    }
}

void makeBaseUrl(std::string* destination, char authMode) {
    if (destination == nullptr) return;
    destination->assign("https:").append("//").append(getHostName(0, authMode));
}

// Adds the separating slash only when the path lacks one, so "a/b" and "/a/b" give the same URL. A
// null or empty path leaves the base URL without a trailing slash.
void makeBaseUrlWithPath(std::string* destination, char authMode, const char* path) {
    if (destination == nullptr) return;
    makeBaseUrl(destination, authMode);
    if (path == nullptr || *path == '\0') return;
    if (*path != '/') destination->push_back('/');
    destination->append(path);
}

// Copies the system's list into entries that own their data, so they stay valid after the list is
// freed. Earlier content of `entries` is dropped; if memory runs out, the entries added so far
// remain beside the error code.
int readInterfaceAddresses(std::vector<InterfaceAddress>* entries) {
    if (entries == nullptr) return kErrBadArgument;
    entries->clear();
    ifaddrs* raw = nullptr;
    if (::getifaddrs(&raw) != 0) {
        // Saved first, because the calls that build and write the log line may change errno.
        const int err = errno;
        writeErrorLogWithInteger(TM_LOG_HERE, getErrorMessage(kErrInterfaceAddresses), nullptr, "errno", err);
        return kErrInterfaceAddresses;
    }
    // Owns the list from here on, so it is freed on the normal return and when an allocation below
    // throws.
    std::unique_ptr<ifaddrs, IfAddrsFree> list(raw);
    try {
        for (const ifaddrs* e = list.get(); e != nullptr; e = e->ifa_next) {
            InterfaceAddress entry;
            entry.name = e->ifa_name != nullptr ? e->ifa_name : "";
            entry.up = (e->ifa_flags & IFF_UP) != 0;
            entry.loopback = (e->ifa_flags & IFF_LOOPBACK) != 0;
            // An interface may be listed without an address. AF_UNSPEC then keeps it out of the
            // AF_INET6 branch, where the null pointer would be read.
            entry.family = e->ifa_addr != nullptr ? e->ifa_addr->sa_family : AF_UNSPEC;
            if (entry.family == AF_INET6) {
                entry.address = reinterpret_cast<const sockaddr_in6*>(e->ifa_addr)->sin6_addr;
            }
            entries->push_back(std::move(entry));
        }
    } catch (const std::bad_alloc&) {
        return kErrNoMemory;
    }
    return kOk;
}

// Gives the last address that is not link-local on the first interface that has one, or "" when
// there is none. If en0 has only a link-local address and en1 has A followed by B, the result is
// B.
std::string findIpv6LineAddress(const std::vector<InterfaceAddress>& entries) {
    // Entries come grouped by interface; the collection belongs to the run
    // of entries with one name and is judged when the name changes.
    std::string_view current;
    std::string collected;
    auto usable = [&collected]() { return !collected.empty() && collected.compare(0, 4, "fe80") != 0; };
    for (const InterfaceAddress& e : entries) {
        // Skipped entries do not touch `current`, so they neither end a run nor start one.
        if (!e.up || e.loopback) continue;
        if (e.name != current) {
            if (usable()) return collected;
            collected.clear();
            // A view of the entry's own name, without a copy; it holds because `entries` is not
            // modified during the loop.
            current = e.name;
        }
        if (e.family == AF_INET6 && !isLinkLocal(e.address)) collected = ipv6Text(e.address);
    }
    // No name change follows the last run, so it is judged here.
    return usable() ? collected : std::string();
}

// Works on a list passed in, so the decision can be made without reading the system's interfaces.
// The flag becomes 1 only when an address is found and checkNgn returns kOk.
int checkIpv6Line(unsigned char* flag, std::string* address, const std::vector<InterfaceAddress>& entries,
                  const ConnectSettings* settings, const ClientData* clientData, void* extra,
                  const NgnCheckFunction& checkNgn) {
    if (flag == nullptr) {
        writeErrorLog(TM_LOG_HERE, getErrorMessage(kErrBadArgument));
        return kErrBadArgument;
    }
    *flag = 0;
    if (address != nullptr) address->clear();
    std::string found;
    try {
        found = findIpv6LineAddress(entries);
    } catch (const std::bad_alloc&) {
        return kErrNoMemory;
    }
    // Having no usable address is a normal answer, not an error: the flag stays 0 and checkNgn is
    // not called.
    if (found.empty()) return kOk;
    // Stored before the check runs, so the caller has the address even when the check fails or no
    // check function was given.
    if (address != nullptr) *address = found;
    if (!checkNgn) return kErrSystem;
    unsigned char fetched = 0;
    const int rc = checkNgn(&fetched, settings, clientData, extra);
    if (rc == kOk) *flag = 1;
    return rc;
}

// Reads the interfaces, then leaves the decision to checkIpv6Line. The outputs are reset before
// the read, so a failed read returns with the flag at 0 and the address empty.
int checkIpv6Settings(unsigned char* flag, std::string* address, const ConnectSettings* settings,
                      const ClientData* clientData, void* extra, const NgnCheckFunction& checkNgn) {
    if (flag == nullptr) {
        writeErrorLog(TM_LOG_HERE, getErrorMessage(kErrBadArgument));
        return kErrBadArgument;
    }
    *flag = 0;
    if (address != nullptr) address->clear();
    std::vector<InterfaceAddress> entries;
    const int rc = readInterfaceAddresses(&entries);
    if (rc != kOk) return rc;
    return checkIpv6Line(flag, address, entries, settings, clientData, extra, checkNgn);
}

// Shorthand for callers with nothing to hand to the check function: `extra` reaches it as null.
int checkIpv6Settings(unsigned char* flag, std::string* address, const ConnectSettings* settings,
                      const ClientData* clientData, const NgnCheckFunction& checkNgn) {
    return checkIpv6Settings(flag, address, settings, clientData, nullptr, checkNgn);
}

}  // namespace tenmori
