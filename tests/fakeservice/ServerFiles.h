#pragma once

// The server files the stand-in's web host serves, and the client version
// file as the service writes it.

#include <string>

namespace tenmori::fake {

inline constexpr const char* kVersionFilePath = "/etc/WYD_ZAR_tool/pc_version_mac.xml";
inline constexpr const char* kNgnFilePath = "/etc/WYD_ZAR_tool/ngn_check.xml";
inline constexpr const char* kMultiplicityFilePath = "/etc/WYD_ZAR_tool/multiplicity_setting.xml";
// The default purpose of a new collection request (plain UTF-8 text).
inline constexpr const char* kRequestPurposePath = "/etc/ZAR_tool/mynumber_request_purpose.txt";

// A version file naming `version` with `url` as the installer of every
// connection kind; the IPv6 port (8443) differs from the others (443) so a
// reader that takes the wrong element shows.
inline std::string versionFile(const std::string& version, const std::string& url = "https://www.example/Setup.pkg") {
    return "<?xml version=\"1.0\"?>\n<version_info><version>" + version + "</version><download_url>" + url +
           "</download_url><download_port>443</download_port><download_url_ipv6>" + url +
           "</download_url_ipv6><download_port_ipv6>8443</download_port_ipv6><download_url_kxe>" + url +
           "</download_url_kxe><download_url_internet>" + url + "</download_url_internet><download_url_ipv6_solk>" +
           url + "</download_url_ipv6_solk></version_info>\n";
}

}  // namespace tenmori::fake
