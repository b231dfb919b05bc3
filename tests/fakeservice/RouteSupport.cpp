/*
 * Reads values out of requests and writes the common kinds of answer. Parsing is lenient: missing
 * or malformed input becomes an empty string or a fallback number, so handlers decide what to
 * refuse. The sending helpers fill in the response directly.
 */
#include "fakeservice/RouteSupport.h"

#include <openssl/evp.h>

#include <algorithm>

namespace tenmori::fake {

httplib::Params formOf(const httplib::Request& request) {
    httplib::Params params;
    httplib::detail::parse_query_text(request.body, params);
    return params;
}

std::string valueOf(const httplib::Params& params, const std::string& key) {
    auto it = params.find(key);
    return it == params.end() ? std::string() : it->second;
}

std::vector<std::string> valuesOf(const httplib::Params& params, const std::string& key) {
    std::vector<std::string> out;
    auto [first, last] = params.equal_range(key);
    for (auto it = first; it != last; ++it) out.push_back(it->second);
    return out;
}

std::vector<std::string> partsNamed(const httplib::Request& request, const std::string& name) {
    std::vector<std::string> out;
    auto [first, last] = request.files.equal_range(name);
    for (auto it = first; it != last; ++it) out.push_back(it->second.content);
    return out;
}

int64_t numberOf(const std::string& text, int64_t fallback) {
    // At most 18 digits are read, which always fit in int64_t, so the loop cannot overflow. A sign
    // or a space is not a digit, so "-5" gives the fallback.
    if (text.empty() || text.size() > 18) return fallback;
    int64_t value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return fallback;
        value = value * 10 + (c - '0');
    }
    return value;
}

Account* requireAccount(const httplib::Request& request, httplib::Response& response, RouteContext& context) {
    Account* account = context.requireSession(request, response);
    if (account == nullptr || !account->terminalRequired) return account;
    const std::string authId = request.get_header_value("X-QVD-Terminal-auth-id");
    for (const Terminal& terminal : context.state().terminals) {
        // An empty header value matches no terminal, even one whose stored id is empty.
        if (terminal.accountId == account->accountId && !authId.empty() && terminal.authId == authId) return account;
    }
    setServiceError(response, 401, 4);
    return nullptr;
}

// The inner text goes in unescaped, so callers must have escaped their values.
void sendXml(httplib::Response& response, const std::string& inner) {
    response.set_content("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<response>\n" + inner + "</response>\n",
                         "text/xml; charset=UTF-8");
}

std::string countOpen(const char* tag, size_t count) {
    return std::string("<") + tag + " count=\"" + std::to_string(count) + "\">\n";
}

void sendRange(const httplib::Request& request, httplib::Response& response, const std::string& content) {
    const auto offset = static_cast<size_t>(numberOf(request.get_header_value("X-QVD-File-Offset")));
    const auto part = static_cast<size_t>(numberOf(request.get_header_value("X-QVD-Filepart-Size")));
    if (offset > content.size()) {
        response.status = 416;
        return;
    }
    // A part reaching past the end is shortened: 10 bytes, offset 8 and part 5 send 2 bytes. An
    // offset equal to the size passes the check above and sends an empty body.
    const size_t length = part == 0 ? content.size() - offset : std::min(part, content.size() - offset);
    response.set_header("X-QVD-File-Size", std::to_string(length));
    response.set_content(content.substr(offset, length), "application/octet-stream");
}

std::string base64Of(const std::string& bytes) {
    // Four characters for each started group of 3 bytes, plus one for the NUL that EVP_EncodeBlock
    // appends. For 4 bytes that is 9; the call returns 8, and the resize drops the NUL.
    std::string out(4 * ((bytes.size() + 2) / 3) + 1, '\0');
    const int n = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out.data()),
                                  reinterpret_cast<const unsigned char*>(bytes.data()), static_cast<int>(bytes.size()));
    out.resize(static_cast<size_t>(n));
    return out;
}

}  // namespace tenmori::fake
