#pragma once

#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "protocol/HttpMessage.h"
#include "protocol/Timeouts.h"

namespace tenmori {

// How a stream reaches the service.
struct StreamOptions {
    // The inactivity limit: a wait for data (or for the connection) that
    // sees no progress for longer fails.
    std::chrono::milliseconds inactivityLimit{120000};
    // TCP keep-alive of a connection the stream opens (one it reuses keeps
    // its own).
    KeepAlive keepAlive;

    // Proxy: none (a direct connection, whatever the environment says) when
    // `proxyHost` is empty.
    std::string proxyScheme = "http";
    std::string proxyHost;
    int proxyPort = 0;
    std::string proxyUser;  // credentials offered for Basic and Digest
    std::string proxyPassword;
    std::string noProxy;  // hosts that bypass the proxy

    // A PEM file of trusted CAs; empty: the system's CA store.
    std::string caFile;
};

namespace detail {
struct Channel;
}

// The read stream of one request over libcurl. Connections and TLS sessions
// are kept for later streams (one shared cache for the process); HTTP/1.1,
// TLS 1.2 or later with the peer and host always checked, no redirects, no
// "Expect: 100-continue", no compression, https only, TCP keep-alive on.
//
// Failures are the request pipeline's result codes (see `mapTransferFailure`
// in HttpStream.cpp for the table).
class HttpStream {
public:
    ~HttpStream();
    HttpStream(const HttpStream&) = delete;
    HttpStream& operator=(const HttpStream&) = delete;

    // Makes the stream for `request` (which must outlive it). 1079 when the
    // stream cannot be made, 1084 when an option cannot be set.
    static int create(std::unique_ptr<HttpStream>* stream, const HttpRequestMessage& request,
                      const StreamOptions& options);

    // Starts sending the request. 1080 on failure.
    int open();

    // Waits until the response's status and header fields have arrived (or
    // the transfer ended). 0, or the failure code.
    int awaitResponse();

    // One read: at most `maxBytes` of the body into `destination`; *count 0
    // means the body is complete. Waits at most `passLimit` (and the
    // stream's own limit) without progress. 0 or the failure code.
    int read(char* destination, size_t maxBytes, size_t* count, std::chrono::milliseconds passLimit);

    // The response header message; null until it has arrived. A proxy that
    // refused the tunnel with 407 gives a response of status 407.
    const ResponseMessage* response() const;

    // The system error number of the last failure (0 when none is known).
    int osErrno() const { return osErrno_; }
    // libcurl's text for the last failure ("" when none).
    const std::string& failureText() const { return failureText_; }

    // Tests: the room of the buffer for body bytes that arrive beyond a
    // read's destination (a channel keeps it for its next stream).
    size_t bufferCapacityForTesting() const;

private:
    HttpStream() = default;
    // The outcome of an ended transfer, with the failure's details noted.
    int finish();

    struct Impl;
    std::unique_ptr<Impl> impl_;
    int osErrno_ = 0;
    std::string failureText_;
};

// Tests: receives every byte of request headers and bodies that the client
// writes to a server (not to a proxy). Null switches it off.
void setWireTapForTesting(std::function<void(std::string_view)> tap);

// Closes the connections kept for reuse.
void dropKeptConnections();

}  // namespace tenmori
