/*
 * Checks and splits request URLs with libcurl's URL parser and manages the header fields of
 * requests and responses. A request can only be created from a parsed RequestUrl, which it copies,
 * so the caller's object need not outlive the call. Header names are compared without regard to
 * case when set, while responses offer both exact and case-blind lookup.
 */
#include "protocol/HttpMessage.h"

#include <curl/curl.h>

#include <cctype>

namespace tenmori {
namespace {

struct UrlHandle {
    CURLU* handle = curl_url();
    ~UrlHandle() { curl_url_cleanup(handle); }
};

// Copies the part and frees curl's string. False leaves the output untouched, which lets the
// caller treat a part as optional.
bool part(CURLU* url, CURLUPart which, std::string* out) {
    char* value = nullptr;
    if (curl_url_get(url, which, &value, 0) != CURLUE_OK || value == nullptr) return false;
    out->assign(value);
    curl_free(value);
    return true;
}

bool equalsIgnoringCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        // The casts matter because std::tolower is undefined for negative char values other than
        // EOF.
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i]))) {
            return false;
        }
    }
    return true;
}

}  // namespace

std::unique_ptr<RequestUrl> RequestUrl::parse(std::string_view text) {
    if (text.empty()) return nullptr;
    // Control characters and blanks are never part of a URL we send.
    for (char c : text) {
        // Comparing as unsigned lets bytes from 0x80 up pass this test; as signed chars they would
        // be negative and refused.
        if (static_cast<unsigned char>(c) <= 0x20 || c == 0x7f) return nullptr;
    }
    UrlHandle url;
    if (url.handle == nullptr) return nullptr;
    // The view need not end in a zero byte, which curl requires.
    const std::string copy(text);
    if (curl_url_set(url.handle, CURLUPART_URL, copy.c_str(), 0) != CURLUE_OK) return nullptr;
    auto result = std::unique_ptr<RequestUrl>(new RequestUrl());
    std::string host;
    if (!part(url.handle, CURLUPART_SCHEME, &result->scheme_) || !part(url.handle, CURLUPART_HOST, &host) ||
        host.empty()) {
        return nullptr;
    }
    std::string port;
    if (part(url.handle, CURLUPART_PORT, &port) && !port.empty()) host += ":" + port;
    result->hostPort_ = std::move(host);
    result->text_ = copy;
    return result;
}

std::unique_ptr<HttpRequestMessage> HttpRequestMessage::create(const char* method, const RequestUrl* url) {
    if (method == nullptr || url == nullptr) return nullptr;
    const std::string_view m(method);
    // The comparison is case-sensitive, so "get" is refused.
    if (m != "GET" && m != "POST" && m != "PUT" && m != "DELETE") return nullptr;
    return std::unique_ptr<HttpRequestMessage>(new HttpRequestMessage(std::string(m), *url));
}

void HttpRequestMessage::setHeader(std::string_view name, std::string_view value) {
    for (auto& header : headers_) {
        if (equalsIgnoringCase(header.first, name)) {
            // Only the value changes; the field keeps its place and the spelling of the name first
            // set.
            header.second.assign(value);
            return;
        }
    }
    headers_.emplace_back(std::string(name), std::string(value));
}

const std::string* ResponseMessage::findExact(std::string_view name) const {
    for (const auto& header : headers_) {
        // The pointer refers into the header list and is valid only until reset or addHeader
        // changes that list.
        if (header.first == name) return &header.second;
    }
    return nullptr;
}

const std::string* ResponseMessage::findIgnoringCase(std::string_view name) const {
    for (const auto& header : headers_) {
        if (equalsIgnoringCase(header.first, name)) return &header.second;
    }
    return nullptr;
}

}  // namespace tenmori
