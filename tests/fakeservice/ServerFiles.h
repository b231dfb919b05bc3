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
// The terms of use the client shows after a login until they are accepted
// (a web page, its title kTermsPageTitle).
inline constexpr const char* kTermsPagePath = "/etc/ZAR_tool/attention.html";
inline constexpr const char* kTermsPageTitle = "ご利用規約（サンプル）";

inline std::string termsPage() {
    return std::string("<!DOCTYPE html>\n<html lang=\"ja\"><head><meta charset=\"utf-8\"><title>") + kTermsPageTitle +
           "</title></head>\n<body><h3>ご利用規約</h3>\n"
           "<p>第1条（適用）本規約は、本サービスの利用に関する一切の関係に適用されます。</p>\n"
           "<p>第2条（利用登録）利用者は、本規約に同意のうえ本サービスを利用するものとします。</p>\n"
           "<p>第3条（禁止事項）利用者は、法令または公序良俗に違反する行為をしてはなりません。</p>\n"
           "</body></html>\n";
}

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
