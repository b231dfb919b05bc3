#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace tenmori {

// The desktop's proxy for HTTPS connections.
struct SystemProxySettings {
    std::string scheme = "http";          // how the client talks to the proxy ("http" or "https")
    std::string host;                     // host name or address (IPv6 without brackets)
    int port = 0;                         // 0: the scheme's default proxy port
    std::string user;                     // "" when the proxy takes no credentials
    std::optional<std::string> password;  // none when a user is known but no password
    std::string noProxy;                  // hosts that bypass the proxy, comma-separated
};

// Reads the system's HTTPS proxy: the environment (`https_proxy`, then
// `HTTPS_PROXY`) first, then the desktop's manual proxy settings
// (GSettings "org.gnome.system.proxy", mode "manual"). Returns false and
// leaves *out untouched when neither names one (automatic configuration
// scripts are not read).
bool getSystemHttpsProxy(SystemProxySettings* out);

// Parses a proxy text in the form the environment variables use:
// "[scheme://][user[:password]@]host[:port][/]". User and password are
// percent-decoded. False for a text without a host or with a bad port.
bool parseProxyText(std::string_view text, SystemProxySettings* out);

}  // namespace tenmori
