#pragma once

#include <netinet/in.h>

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

namespace tenmori {

class ConnectSettings;
class ClientData;

// The places of the service and of the public web site that `makeUrl` builds.
enum UrlKind {
    kUrlLoginPage = 1,             // service host "login.php" (line authentication must be allowed)
    kUrlAdminPageFromBrowser = 2,  // service host "login.php"
    kUrlAdminPageFromMenu = 3,     // service host "login.php"
    kUrlWebSite = 4,               // web site, page by service type
    kUrlAboutPage = 5,             // web site, page by plan
    kUrlVersionFile = 6,           // service host "/etc/WYD_ZAR_tool/pc_version_mac.xml"
    kUrlVersionFilePath = 7,       // the bare path of the version file
    kUrlNgnCheckFile = 8,          // service host "/etc/WYD_ZAR_tool/ngn_check.xml"
    kUrlMultiplicityFile = 9,      // service host "/etc/WYD_ZAR_tool/multiplicity_setting.xml"
    kUrlPasswordReminder = 10,     // service host "id_pw_reminder.php"
    kUrlRegistrationFlow = 11,     // web site "tenmori/zar/flow.html"
    kUrlOfficeUnsupported = 12,    // service host "etc/ZAR_tool/office_unsupport.html"
    kUrlTermsPage = 13,            // service host "etc/ZAR_tool/attention.html"
    kUrlMyNumberPurpose = 14,      // service host "etc/ZAR_tool/mynumber_request_purpose.txt"
};

// Writes the URL of `kind` for the service type `authMode` (and, for kind 5,
// the login's plan) into *destination: "https://<host>/<path>", or the path
// alone when the kind has no host or the service type names none. A kind
// outside 1 to 14 gives "". Nothing happens for a null destination.
void makeUrl(std::string* destination, int kind, char authMode, char plan = '\0');

// The host of `kind`: the web site for kinds 4, 5 and 11, none for kind 7,
// the service host of `authMode` for every other kind (kind 0 included).
std::string getHostName(int kind, char authMode);

// "https://<service host>": the start of every request URL.
void makeBaseUrl(std::string* destination, char authMode);

// "https://<service host><path>" for a server-relative path the service sent
// (thumbnails, previews). A path that does not begin with "/" gets one, so
// the text can never extend the host part of the URL.
void makeBaseUrlWithPath(std::string* destination, char authMode, const char* path);

namespace detail {
inline char modeChar(char c) { return c; }
inline char modeChar(unsigned char c) { return static_cast<char>(c); }
inline char modeChar(const std::string& s) { return s.empty() ? '\0' : s[0]; }
inline char modeChar(const char* s) { return (s == nullptr) ? '\0' : s[0]; }
template <class Settings>
char authModeOf(const Settings* settings) {
    return settings == nullptr ? '\0' : modeChar(settings->getAuthMode());
}
template <class Login>
char planOf(const Login* login) {
    return login == nullptr ? '\0' : modeChar(login->getPlan());
}
}  // namespace detail

// The forms that take the connection settings (and the login data): the
// service type is the settings' auth mode, the plan the login's plan.
template <class Settings, class Login>
void makeUrl(std::string* destination, int kind, const Settings* settings, const Login* login) {
    makeUrl(destination, kind, detail::authModeOf(settings), detail::planOf(login));
}
template <class Settings>
void makeUrl(std::string* destination, int kind, const Settings* settings) {
    makeUrl(destination, kind, detail::authModeOf(settings), '\0');
}
template <class Settings>
void makeUrl(std::string* destination, int kind, const Settings* settings, std::nullptr_t) {
    makeUrl(destination, kind, detail::authModeOf(settings), '\0');
}
template <class Settings>
std::string getHostName(int kind, const Settings* settings) {
    return getHostName(kind, detail::authModeOf(settings));
}
template <class Settings>
void makeBaseUrl(std::string* destination, const Settings* settings) {
    makeBaseUrl(destination, detail::authModeOf(settings));
}
template <class Settings>
void makeBaseUrlWithPath(std::string* destination, const Settings* settings, const char* path) {
    makeBaseUrlWithPath(destination, detail::authModeOf(settings), path);
}

// One entry of the system's interface address list, as getifaddrs lists it.
struct InterfaceAddress {
    std::string name;
    bool up = false;
    bool loopback = false;
    int family = 0;  // AF_INET6 entries carry `address`
    in6_addr address{};
};

// Reads the system's interface addresses in the order the system lists
// them; 0, or 2023 (logged with "errno") when they cannot be read.
int readInterfaceAddresses(std::vector<InterfaceAddress>* entries);

// The IPv6 line address of the entries: the last global (outside fe80::/10)
// IPv6 address of the first up, non-loopback interface that has one; ""
// when there is none.
std::string findIpv6LineAddress(const std::vector<InterfaceAddress>& entries);

// Fetches the line-check file of the service host; 0 when it answered. The
// flag argument is the caller's result flag, `extra` is passed through.
using NgnCheckFunction =
    std::function<int(unsigned char* flag, const ConnectSettings* settings, const ClientData* clientData, void* extra)>;

// The IPv6 line check: *flag becomes 1 when the system has an IPv6 line
// address and the check file could be fetched through it. Returns 0 (flag 0
// when there is no such address), 9005 for a null flag, 2023 when the
// interfaces cannot be read, or the fetch's result code (flag 0).
// `address` receives the address found ("" when none) when given.
int checkIpv6Settings(unsigned char* flag, std::string* address, const ConnectSettings* settings,
                      const ClientData* clientData, void* extra, const NgnCheckFunction& checkNgn);
int checkIpv6Settings(unsigned char* flag, std::string* address, const ConnectSettings* settings,
                      const ClientData* clientData, const NgnCheckFunction& checkNgn);

// The same check on a given list of interface entries.
int checkIpv6Line(unsigned char* flag, std::string* address, const std::vector<InterfaceAddress>& entries,
                  const ConnectSettings* settings, const ClientData* clientData, void* extra,
                  const NgnCheckFunction& checkNgn);

}  // namespace tenmori
