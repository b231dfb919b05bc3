#pragma once

#include <cstddef>
#include <cstdint>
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

// A request body produced while it is sent, so that large parts (files on
// disk) are never held in memory whole. A request borrows it: it must
// outlive the stream that sends it.
class BodySource {
public:
    virtual ~BodySource() = default;
    // The exact number of bytes of the body.
    virtual uint64_t size() const = 0;
    // Starts again from the first byte (the request is sent once more on a
    // fresh connection). False when it cannot.
    virtual bool rewind() = 0;
    // Up to `maxBytes` of the body from the current position; *count 0 at
    // the end. False when the body cannot be produced: the request is
    // abandoned.
    virtual bool read(char* destination, size_t maxBytes, size_t* count) = 0;
    // The result code of the failure that made `read` false; 0 when none.
    virtual int failure() const { return 0; }
};

// One HTTP/1.1 request: method, URL, header fields in the order they are
// set and the body (bytes, or a source read while sending).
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
        bodyBytes_ = body_;
        bodySource_ = nullptr;
        hasBody_ = true;
    }
    // A body of bytes the caller keeps alive, unchanged, until the request
    // has been sent: a large body is not copied.
    void setBorrowedBody(std::string_view bytes) {
        body_.clear();
        bodyBytes_ = bytes;
        bodySource_ = nullptr;
        hasBody_ = true;
    }
    // A body read from `source` while it is sent (borrowed).
    void setBodySource(BodySource* source) {
        body_.clear();
        bodyBytes_ = {};
        bodySource_ = source;
        hasBody_ = source != nullptr;
    }
    bool hasBody() const { return hasBody_; }
    std::string_view body() const { return bodyBytes_; }
    BodySource* bodySource() const { return bodySource_; }

private:
    HttpRequestMessage(std::string method, const RequestUrl& url) : method_(std::move(method)), url_(url) {}

    std::string method_;
    RequestUrl url_;
    std::vector<std::pair<std::string, std::string>> headers_;
    std::string body_;
    std::string_view bodyBytes_;  // body_ or the borrowed bytes
    BodySource* bodySource_ = nullptr;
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
    void addHeader(std::string name, std::string value) { headers_.emplace_back(std::move(name), std::move(value)); }

private:
    int status_ = 0;
    std::vector<std::pair<std::string, std::string>> headers_;
};

}  // namespace tenmori
