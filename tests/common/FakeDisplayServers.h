#pragma once

// Display servers that are not quite there, for the tests of how the client
// finds out that it cannot show its windows: an X server (on TCP, display
// 127.0.0.1:N) or a Wayland compositor (a Unix socket) that takes the
// connection and never says a word, an X server that refuses every
// connection with its reason, an X server of one screen that accepts every
// connection (and then says nothing more), and a Wayland compositor that
// answers a round trip. Each serves on a thread of its own until it goes.

#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <atomic>
#include <cstdint>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

namespace tenmori::test {

class FakeDisplayServer {
public:
    enum class Behaviour {
        Silent,            // takes connections (the kernel does) and never answers
        RefusingX,         // answers an X connection setup with a refusal
        AcceptingX,        // answers an X connection setup with its one screen
        AnsweringWayland,  // answers the requests of a round trip
    };

    // The X server's words for a refusal, as an X server without the
    // client's authorization says them.
    static constexpr char kRefusal[] = "Authorization required, but no authorization protocol specified\n";

    // An X server on a free TCP display of 127.0.0.1 (`waylandPath` empty),
    // or a Wayland compositor's socket at `waylandPath`.
    explicit FakeDisplayServer(Behaviour behaviour, const std::string& waylandPath = "") : behaviour_(behaviour) {
        if (waylandPath.empty()) {
            listenForX();
        } else {
            listenForWayland(waylandPath);
        }
        // The kernel takes a silent server's connections: no thread needed.
        if (fd_ >= 0 && behaviour_ != Behaviour::Silent) thread_ = std::thread([this] { serve(); });
    }
    FakeDisplayServer(const FakeDisplayServer&) = delete;
    FakeDisplayServer& operator=(const FakeDisplayServer&) = delete;
    ~FakeDisplayServer() {
        stop_ = true;
        if (thread_.joinable()) thread_.join();
        if (fd_ >= 0) ::close(fd_);
        if (!path_.empty()) ::unlink(path_.c_str());
    }

    bool listening() const { return fd_ >= 0; }
    // The display name (X: "127.0.0.1:N") or the socket's path (Wayland).
    const std::string& name() const { return name_; }

private:
    void listenForX() {
        for (int display = 400 + static_cast<int>(::getpid() % 400); display < 1200 && fd_ < 0; ++display) {
            const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
            sockaddr_in address{};
            address.sin_family = AF_INET;
            address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
            address.sin_port = htons(static_cast<uint16_t>(6000 + display));
            if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 && ::listen(fd, 16) == 0) {
                fd_ = fd;
                name_ = "127.0.0.1:" + std::to_string(display);
            } else {
                ::close(fd);
            }
        }
    }

    void listenForWayland(const std::string& path) {
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        if (path.size() >= sizeof address.sun_path) return;
        std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
        ::unlink(path.c_str());
        const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 && ::listen(fd, 16) == 0) {
            fd_ = fd;
            name_ = path;
            path_ = path;
        } else {
            ::close(fd);
        }
    }

    // Reads exactly `size` bytes unless the peer goes or the server stops.
    bool readExactly(int fd, void* into, size_t size) {
        auto* at = static_cast<char*>(into);
        while (size > 0 && !stop_) {
            pollfd watched{fd, POLLIN, 0};
            if (::poll(&watched, 1, 50) <= 0) continue;
            const ssize_t got = ::recv(fd, at, size, 0);
            if (got <= 0) return false;
            at += got;
            size -= static_cast<size_t>(got);
        }
        return size == 0;
    }

    void answer(int fd) {
        if (behaviour_ == Behaviour::AnsweringWayland) {
            // Each request of a round trip (wl_display.sync, 12 bytes) gets
            // its callback's done event.
            uint32_t request[3];
            while (readExactly(fd, request, sizeof request)) {
                const uint32_t done[] = {request[2], (12u << 16) | 0u, 1};
                ::send(fd, done, sizeof done, MSG_NOSIGNAL);
            }
            return;
        }
        // The setup request: byte order, pad, versions, the lengths of the
        // authorization's name and data, pad; then both, padded.
        uint8_t request[12];
        if (!readExactly(fd, request, sizeof request)) return;
        const bool little = request[0] == 'l';
        const auto length = [&](int at) {
            return little ? request[at] | request[at + 1] << 8 : request[at] << 8 | request[at + 1];
        };
        const auto padded = [](int n) { return (n + 3) / 4 * 4; };
        std::vector<char> rest(static_cast<size_t>(padded(length(6)) + padded(length(8))));
        if (!rest.empty() && !readExactly(fd, rest.data(), rest.size())) return;
        std::vector<uint8_t> reply(8, 0);
        const auto put = [&](size_t at, uint32_t value, int bytes) {
            for (int i = 0; i < bytes; ++i) {
                reply[at + static_cast<size_t>(little ? i : bytes - 1 - i)] = static_cast<uint8_t>(value >> (8 * i));
            }
        };
        put(2, 11, 2);
        if (behaviour_ == Behaviour::RefusingX) {
            const std::string reason = kRefusal;
            reply.resize(8 + static_cast<size_t>(padded(static_cast<int>(reason.size()))), 0);
            reply[0] = 0;  // failed
            reply[1] = static_cast<uint8_t>(reason.size());
            std::memcpy(reply.data() + 8, reason.data(), reason.size());
        } else {
            // Success: 32 bytes of the server's values, its vendor "fake",
            // no pixmap format and one screen of 1024x768 without depths.
            reply.resize(8 + 32 + 4 + 40, 0);
            reply[0] = 1;
            put(12, 0x00200000, 4);  // resource ids: base
            put(16, 0x001fffff, 4);  // and mask
            put(24, 4, 2);           // the vendor's length
            put(26, 0xffff, 2);      // the longest request
            reply[28] = 1;           // screens
            reply[29] = 0;           // pixmap formats
            reply[34] = 8;           // the lowest keycode
            reply[35] = 255;         // and the highest
            std::memcpy(reply.data() + 40, "fake", 4);
            put(44, 0x100, 4);  // the root window
            put(64, 1024, 2);   // its width
            put(66, 768, 2);    // and height
        }
        put(6, static_cast<uint32_t>((reply.size() - 8) / 4), 2);
        ::send(fd, reply.data(), reply.size(), MSG_NOSIGNAL);
        // Until the client goes.
        char byte;
        while (readExactly(fd, &byte, 1)) {
        }
    }

    void serve() {
        while (!stop_) {
            pollfd watched{fd_, POLLIN, 0};
            if (::poll(&watched, 1, 50) <= 0) continue;
            const int client = ::accept4(fd_, nullptr, nullptr, SOCK_CLOEXEC);
            if (client < 0) continue;
            answer(client);
            ::close(client);
        }
    }

    Behaviour behaviour_;
    int fd_ = -1;
    std::string name_;
    std::string path_;
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

}  // namespace tenmori::test
