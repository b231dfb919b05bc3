#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace tenmori {

// An absolute request URL, checked when it is made.
class RequestUrl {
public:
    // Null when `text` is not an absolute URL with a scheme and a host.
    static std::unique_ptr<RequestUrl> parse(std::string_view text);

    const std::string& text() const { return text_; }
    // Lower-case scheme ("https").
    const std::string& scheme() const { return scheme_; }
    // The host as it stands in the URL, with ":port" when the URL gives one.
    const std::string& hostPort() const { return hostPort_; }

private:
    std::string text_;
    std::string scheme_;
    std::string hostPort_;
};

// One HTTP/1.1 request: method, URL, header fields in the order they are
// set and the body.
class HttpRequestMessage {
public:
    // Null (the request cannot be made) for a null URL or a method other
    // than "GET", "POST", "PUT" and "DELETE".
    static std::unique_ptr<HttpRequestMessage> create(const char* method, const RequestUrl* url);

    const std::string& method() const { return method_; }
    const RequestUrl& url() const { return url_; }

    // Sets a header; a second value for a name already set replaces it in place.
    void setHeader(std::string_view name, std::string_view value);
    const std::vector<std::pair<std::string, std::string>>& headers() const { return headers_; }

    void setBody(std::string body) {
        body_ = std::move(body);
        hasBody_ = true;
    }
    bool hasBody() const { return hasBody_; }
    const std::string& body() const { return body_; }

private:
    HttpRequestMessage(std::string method, const RequestUrl& url) : method_(std::move(method)), url_(url) {}

    std::string method_;
    RequestUrl url_;
    std::vector<std::pair<std::string, std::string>> headers_;
    std::string body_;
    bool hasBody_ = false;
};

// The status and header fields of a response, in the order received.
class ResponseMessage {
public:
    int status() const { return status_; }
    const std::vector<std::pair<std::string, std::string>>& headers() const { return headers_; }

    // The value of the first field named exactly `name`; null when none.
    const std::string* findExact(std::string_view name) const;
    // The same, names compared without regard to case.
    const std::string* findIgnoringCase(std::string_view name) const;

    void reset(int status) {
        status_ = status;
        headers_.clear();
    }
    void addHeader(std::string name, std::string value) {
        headers_.emplace_back(std::move(name), std::move(value));
    }

private:
    int status_ = 0;
    std::vector<std::pair<std::string, std::string>> headers_;
};

}  // namespace tenmori
