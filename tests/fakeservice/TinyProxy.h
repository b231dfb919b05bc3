#pragma once

#include <sys/types.h>

#include <string>

namespace tenmori::fake {

// A real HTTP proxy (tinyproxy) on a free loopback port, with a generated
// configuration, started and ended by the test that uses it.
class TinyProxy {
public:
    struct Options {
        std::string folder;  // configuration and log file
        std::string user;    // with a user: Basic authentication required
        std::string password;
    };

    explicit TinyProxy(Options options) : options_(std::move(options)) {}
    ~TinyProxy() { stop(); }
    TinyProxy(const TinyProxy&) = delete;
    TinyProxy& operator=(const TinyProxy&) = delete;

    // Whether the tinyproxy program is installed.
    static bool available();

    // False with a reason when the proxy does not come up.
    bool start(std::string* error = nullptr);
    void stop();

    int port() const { return port_; }
    // The proxy's log so far.
    std::string log() const;
    // How many tunnels to `hostPort` the proxy was asked for.
    int connectRequests(const std::string& hostPort) const;

private:
    bool startOnce(std::string* error);

    Options options_;
    pid_t pid_ = -1;
    int port_ = 0;
};

}  // namespace tenmori::fake
