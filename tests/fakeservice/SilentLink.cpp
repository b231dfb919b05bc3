#include "fakeservice/SilentLink.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sched.h>
#include <sys/socket.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

namespace tenmori::fake {
namespace {

// The process's own /30 in 198.18.0.0/15, the range set aside for tests of
// networks: the first address the client's end, the second the stand-in's.
std::string linkAddress(int host) {
    const unsigned offset = (static_cast<unsigned>(::getpid()) % 32768u) * 4u + static_cast<unsigned>(host);
    return "198." + std::to_string(18 + (offset >> 16)) + "." + std::to_string((offset >> 8) & 255u) + "." +
           std::to_string(offset & 255u);
}

// Once the link is down its addresses find no route rather than the
// machine's default one, as when a laptop's only link drops: its keep-alive
// asks are never answered by whatever lies beyond that route, and a new
// connection fails at once.
std::string unreachableRoute() { return "unreachable " + linkAddress(0) + "/30 metric 4242"; }

std::string namespaceName() { return "tenmori-silent-" + std::to_string(::getpid()); }
std::string clientEnd() { return "tnmc" + std::to_string(::getpid()); }
std::string serverEnd() { return "tnms" + std::to_string(::getpid()); }

// Runs `command` (names of our own making only); its output with the
// reason when it fails.
bool run(const std::string& command, std::string* why) {
    FILE* pipe = ::popen((command + " 2>&1").c_str(), "r");
    if (pipe == nullptr) {
        if (why != nullptr) *why = command + ": " + std::strerror(errno);
        return false;
    }
    std::string output;
    std::array<char, 256> chunk{};
    while (std::fgets(chunk.data(), static_cast<int>(chunk.size()), pipe) != nullptr) output += chunk.data();
    const int status = ::pclose(pipe);
    if (status == 0) return true;
    if (why != nullptr) *why = command + ": " + output;
    return false;
}

// A listening socket on `address` made inside the namespace `name`: a
// thread of its own enters the namespace, and the socket stays there.
int listenInside(const std::string& name, const std::string& address, std::string* why) {
    int listener = -1;
    std::string failure;
    std::thread([&] {
        const int ns = ::open(("/run/netns/" + name).c_str(), O_RDONLY | O_CLOEXEC);
        if (ns < 0 || ::setns(ns, CLONE_NEWNET) != 0) {
            failure = "entering the network namespace: " + std::string(std::strerror(errno));
            if (ns >= 0) ::close(ns);
            return;
        }
        ::close(ns);
        const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in local{};
        local.sin_family = AF_INET;
        ::inet_pton(AF_INET, address.c_str(), &local.sin_addr);
        if (fd < 0 || ::bind(fd, reinterpret_cast<sockaddr*>(&local), sizeof local) != 0 || ::listen(fd, 16) != 0) {
            failure = "listening on " + address + ": " + std::strerror(errno);
            if (fd >= 0) ::close(fd);
            return;
        }
        listener = fd;
    }).join();
    if (listener < 0 && why != nullptr) *why = failure;
    return listener;
}

int connectToLoopback(int port) {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return -1;
    sockaddr_in remote{};
    remote.sin_family = AF_INET;
    remote.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    remote.sin_port = htons(static_cast<uint16_t>(port));
    if (::connect(fd, reinterpret_cast<sockaddr*>(&remote), sizeof remote) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// One connection handed on: bytes go both ways until either end closes.
struct Pair {
    int client;
    int service;
};

}  // namespace

std::string SilentLink::serverAddress() { return linkAddress(2); }

bool SilentLink::open(std::string* why) {
    const std::string ns = namespaceName();
    // What a run of this process id left behind goes first.
    run("ip netns del " + ns, nullptr);
    run("ip link del " + clientEnd(), nullptr);
    run("ip route del " + unreachableRoute(), nullptr);
    made_ = true;
    const std::vector<std::string> steps = {
        "ip netns add " + ns,
        "ip link add " + clientEnd() + " type veth peer name " + serverEnd() + " netns " + ns,
        "ip addr add " + linkAddress(1) + "/30 dev " + clientEnd(),
        "ip link set " + clientEnd() + " up",
        "ip route add " + unreachableRoute(),
        "ip -n " + ns + " addr add " + serverAddress() + "/30 dev " + serverEnd(),
        "ip -n " + ns + " link set " + serverEnd() + " up",
    };
    for (const std::string& step : steps) {
        if (!run(step, why)) {
            close();
            return false;
        }
    }
    listener_ = listenInside(ns, serverAddress(), why);
    if (listener_ < 0 || ::pipe2(stopPipe_, O_CLOEXEC) != 0) {
        close();
        return false;
    }
    sockaddr_in bound{};
    socklen_t length = sizeof bound;
    ::getsockname(listener_, reinterpret_cast<sockaddr*>(&bound), &length);
    port_ = ntohs(bound.sin_port);
    relay_ = std::thread([this] { relay(); });
    return true;
}

std::string SilentLink::hostPort() const { return serverAddress() + ":" + std::to_string(port_); }

bool SilentLink::cut(std::string* why) { return run("ip link set " + clientEnd() + " down", why); }

void SilentLink::close() {
    if (relay_.joinable()) {
        const char stop = 1;
        (void)::write(stopPipe_[1], &stop, 1);
        relay_.join();
    }
    for (int* fd : {&listener_, &stopPipe_[0], &stopPipe_[1]}) {
        if (*fd >= 0) ::close(*fd);
        *fd = -1;
    }
    if (made_) {
        // The pair goes with the namespace.
        run("ip netns del " + namespaceName(), nullptr);
        run("ip link del " + clientEnd(), nullptr);
        run("ip route del " + unreachableRoute(), nullptr);
        made_ = false;
    }
}

namespace {

// Hands what `from` has on to `to`; false once `from` has closed (or
// either end failed).
bool handOn(int from, int to, std::vector<char>& buffer) {
    const ssize_t got = ::read(from, buffer.data(), buffer.size());
    if (got <= 0) return false;
    for (ssize_t sent = 0; sent < got;) {
        const ssize_t n = ::write(to, buffer.data() + sent, static_cast<size_t>(got - sent));
        if (n <= 0) return false;
        sent += n;
    }
    return true;
}

}  // namespace

void SilentLink::relay() {
    std::vector<Pair> pairs;
    std::vector<char> buffer(64 * 1024);
    for (;;) {
        std::vector<pollfd> watched = {{stopPipe_[0], POLLIN, 0}, {listener_, POLLIN, 0}};
        for (const Pair& pair : pairs) {
            watched.push_back({pair.client, POLLIN, 0});
            watched.push_back({pair.service, POLLIN, 0});
        }
        if (::poll(watched.data(), watched.size(), -1) < 0) {
            if (errno == EINTR) continue;
            break;
        }
        if (watched[0].revents != 0) break;
        // A pair one of whose ends has closed goes.
        std::vector<Pair> kept;
        for (size_t i = 0; i < pairs.size(); ++i) {
            const Pair& pair = pairs[i];
            const bool open = (watched[2 + 2 * i].revents == 0 || handOn(pair.client, pair.service, buffer)) &&
                              (watched[3 + 2 * i].revents == 0 || handOn(pair.service, pair.client, buffer));
            if (open) {
                kept.push_back(pair);
            } else {
                ::close(pair.client);
                ::close(pair.service);
            }
        }
        pairs = std::move(kept);
        if (watched[1].revents & POLLIN) {
            const int client = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
            const int service = client >= 0 ? connectToLoopback(servicePort_) : -1;
            if (service >= 0) {
                pairs.push_back({client, service});
            } else if (client >= 0) {
                ::close(client);
            }
        }
    }
    for (const Pair& pair : pairs) {
        ::close(pair.client);
        ::close(pair.service);
    }
}

}  // namespace tenmori::fake
