#include "platform/DisplayPlatform.h"

#include <X11/Xauth.h>
#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>
#include <xcb/xcb.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

namespace tenmori {

namespace {

using Clock = std::chrono::steady_clock;
using Kind = DisplayAnswer::Kind;

constexpr char kX11Platform[] = "xcb";
constexpr char kWaylandPlatform[] = "wayland";
// The socket a Wayland client connects to when WAYLAND_DISPLAY is unset.
constexpr char kDefaultWaylandDisplay[] = "wayland-0";

std::string variable(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr ? std::string(value) : std::string();
}

// A platform a QT_QPA_PLATFORM names: its name in lower case, and where its
// entry begins in the variable's text.
struct PlatformEntry {
    std::string name;
    size_t at = 0;
};

// The platforms a QT_QPA_PLATFORM names, as Qt reads it: a list tried in
// turn (";"), each a name in any case with its options after ':'.
std::vector<PlatformEntry> platformEntries(std::string_view chosen) {
    std::vector<PlatformEntry> entries;
    size_t at = 0;
    while (at < chosen.size()) {
        const std::string_view entry = chosen.substr(at, chosen.find(';', at) - at);
        std::string name(entry.substr(0, entry.find(':')));
        std::transform(name.begin(), name.end(), name.begin(),
                       [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
        if (!name.empty()) entries.push_back(PlatformEntry{std::move(name), at});
        at += entry.size() + 1;
    }
    return entries;
}

bool namesWayland(const std::string& name) { return name.rfind(kWaylandPlatform, 0) == 0; }

std::string secondsText(std::chrono::milliseconds bound) {
    const auto count = bound.count();
    if (count % 1000 == 0) return std::to_string(count / 1000) + (count == 1000 ? " second" : " seconds");
    return std::to_string(count / 1000) + "." + std::to_string(count % 1000 / 100) + " seconds";
}

// What stands in the way, after the server it is about.
std::string answerText(const std::string& server, const DisplayAnswer& answer) {
    const std::string detail = answer.detail.empty() ? "" : " (" + answer.detail + ")";
    switch (answer.kind) {
        case Kind::Refused:
            return server + " refused the connection" + detail;
        case Kind::Silent:
            return server + " took the connection but did not answer" + (detail.empty() ? "" : " " + answer.detail);
        case Kind::NoScreen:
            return server + " answered, but " + answer.detail;
        case Kind::Answers:
        case Kind::Absent:
            break;
    }
    return server + " does not answer" + detail;
}

std::string xServerProblem(const std::string& display, const DisplayAnswer& answer) {
    if (display.empty()) return "no X server is named: DISPLAY is not set";
    return answerText("the X server of DISPLAY=" + display, answer);
}

std::string waylandProblem(const std::string& waylandDisplay, const DisplayAnswer& answer) {
    const std::string server = waylandDisplay.empty() ? std::string("the Wayland compositor of ") +
                                                            kDefaultWaylandDisplay + " (WAYLAND_DISPLAY is not set)"
                                                      : "the Wayland compositor of WAYLAND_DISPLAY=" + waylandDisplay;
    return answerText(server, answer);
}

// Asks each display at most once.
class Probes {
public:
    Probes(const DisplayEnvironment& env, const XServerProbe& xServer, const WaylandProbe& wayland)
        : env_(env), xServer_(xServer), wayland_(wayland) {}

    const DisplayAnswer& x() {
        if (!xAsked_) x_ = xServer_(env_.xDisplay);
        xAsked_ = true;
        return x_;
    }
    const DisplayAnswer& wayland() {
        if (!waylandAsked_) wayland_answer_ = wayland_(env_.waylandDisplay, env_.runtimeDir);
        waylandAsked_ = true;
        return wayland_answer_;
    }
    std::string xProblem() { return xServerProblem(env_.xDisplay, x()); }
    std::string waylandProblem() { return tenmori::waylandProblem(env_.waylandDisplay, wayland()); }

private:
    const DisplayEnvironment& env_;
    const XServerProbe& xServer_;
    const WaylandProbe& wayland_;
    DisplayAnswer x_;
    DisplayAnswer wayland_answer_;
    bool xAsked_ = false;
    bool waylandAsked_ = false;
};

// The platforms the user chose, in the order Qt tries them: Qt gets the
// list from the first that can show the windows on (a platform that needs
// no display server, such as offscreen, or one Qt alone knows, is Qt's to
// judge): a server that took the connection and never answers would hold
// Qt in its first try for ever. A problem when none can.
DisplayPlatform userChoice(const DisplayEnvironment& env, Probes& probes) {
    DisplayPlatform chosen;
    const std::vector<PlatformEntry> entries = platformEntries(env.qtPlatform);
    if (entries.empty()) return chosen;
    std::string problems;
    for (const PlatformEntry& entry : entries) {
        const bool x = entry.name == kX11Platform;
        const bool judgedByQt = !x && !namesWayland(entry.name);
        if (judgedByQt || (x ? probes.x().answers() : probes.wayland().answers())) {
            if (entry.at > 0) chosen.platform = env.qtPlatform.substr(entry.at);
            return chosen;
        }
        const std::string problem = x ? probes.xProblem() : probes.waylandProblem();
        if (problems.find(problem) == std::string::npos) problems += (problems.empty() ? "" : "; ") + problem;
    }
    chosen.problem =
        "cannot show its windows on the platform QT_QPA_PLATFORM=" + env.qtPlatform + " names: " + problems + ".";
    return chosen;
}

// A descriptor closed when it goes.
class Socket {
public:
    explicit Socket(int fd) : fd_(fd) {}
    ~Socket() {
        if (fd_ >= 0) ::close(fd_);
    }
    Socket(const Socket&) = delete;
    Socket& operator=(const Socket&) = delete;
    int fd() const { return fd_; }

private:
    int fd_;
};

// Waits until `fd` is ready for `events` or `deadline` passes; whether it is.
bool readyBefore(int fd, short events, Clock::time_point deadline) {
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
        if (left <= 0) return false;
        pollfd watched{fd, events, 0};
        const int ready = ::poll(&watched, 1, static_cast<int>(left));
        if (ready > 0) return true;
        if (ready < 0 && errno != EINTR) return false;
    }
}

// Connects the non-blocking socket `fd` to `address` before `deadline`: 0,
// or the errno of the failure (ETIMEDOUT once the deadline has passed).
int connectBefore(int fd, const sockaddr* address, socklen_t length, Clock::time_point deadline) {
    for (;;) {
        if (::connect(fd, address, length) == 0) return 0;
        const int error = errno;
        if (error == EINTR) continue;
        if (error == EAGAIN) {
            // A Unix socket whose queue is full: its server takes nothing.
            if (Clock::now() >= deadline) return ETIMEDOUT;
            ::poll(nullptr, 0, 10);
            continue;
        }
        if (error != EINPROGRESS) return error;
        if (!readyBefore(fd, POLLOUT, deadline)) return ETIMEDOUT;
        int result = 0;
        socklen_t size = sizeof result;
        if (::getsockopt(fd, SOL_SOCKET, SO_ERROR, &result, &size) != 0) return errno;
        return result;
    }
}

// Sends all of `bytes` before `deadline` without a SIGPIPE; whether it went.
bool sendAll(int fd, const void* bytes, size_t size, Clock::time_point deadline) {
    const auto* at = static_cast<const char*>(bytes);
    while (size > 0) {
        const ssize_t sent = ::send(fd, at, size, MSG_NOSIGNAL);
        if (sent < 0 &&
            (errno == EINTR || ((errno == EAGAIN || errno == EWOULDBLOCK) && readyBefore(fd, POLLOUT, deadline)))) {
            continue;
        }
        if (sent <= 0) return false;
        at += sent;
        size -= static_cast<size_t>(sent);
    }
    return true;
}

// Reads exactly `size` bytes before `deadline`: 0, ETIMEDOUT when the
// deadline passed first, EPIPE when the peer closed the connection, or the
// errno of another failure.
int receiveAll(int fd, void* into, size_t size, Clock::time_point deadline) {
    auto* at = static_cast<char*>(into);
    while (size > 0) {
        if (!readyBefore(fd, POLLIN, deadline)) return ETIMEDOUT;
        const ssize_t got = ::recv(fd, at, size, 0);
        if (got < 0 && (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK)) continue;
        if (got < 0) return errno;
        if (got == 0) return EPIPE;
        at += got;
        size -= static_cast<size_t>(got);
    }
    return 0;
}

// The addresses of `host` for a TCP `port`, found before `deadline` (a name
// server that does not answer holds nobody): null with the reason in `why`.
struct AddressesFree {
    void operator()(addrinfo* addresses) const { ::freeaddrinfo(addresses); }
};
using Addresses = std::unique_ptr<addrinfo, AddressesFree>;

Addresses resolveBefore(const std::string& host, int port, Clock::time_point deadline, std::string* why) {
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    const std::string service = std::to_string(port);
    // An address written as one is read at once.
    hints.ai_flags = AI_NUMERICHOST;
    addrinfo* found = nullptr;
    if (::getaddrinfo(host.c_str(), service.c_str(), &hints, &found) == 0) return Addresses(found);
    // A name is looked up on a thread of its own, left to end by itself
    // when the deadline passes first.
    struct Lookup {
        std::mutex mutex;
        std::condition_variable done;
        bool finished = false;
        bool abandoned = false;
        int rc = 0;
        addrinfo* addresses = nullptr;
    };
    auto lookup = std::make_shared<Lookup>();
    hints.ai_flags = AI_ADDRCONFIG;
    try {
        std::thread([lookup, host, service, hints] {
            addrinfo* addresses = nullptr;
            const int rc = ::getaddrinfo(host.c_str(), service.c_str(), &hints, &addresses);
            std::lock_guard lock(lookup->mutex);
            if (lookup->abandoned) {
                if (rc == 0) ::freeaddrinfo(addresses);
                return;
            }
            lookup->rc = rc;
            lookup->addresses = rc == 0 ? addresses : nullptr;
            lookup->finished = true;
            lookup->done.notify_one();
        }).detach();
    } catch (const std::system_error& error) {
        *why = error.what();
        return nullptr;
    }
    std::unique_lock lock(lookup->mutex);
    if (!lookup->done.wait_until(lock, deadline, [&] { return lookup->finished; })) {
        lookup->abandoned = true;
        *why = "the name " + host + " was not found in time";
        return nullptr;
    }
    if (lookup->rc != 0) *why = host + ": " + ::gai_strerror(lookup->rc);
    return Addresses(lookup->addresses);
}

// The families of the authorization file's entries that are not named in
// Xauth.h (those of the X protocol's host families).
constexpr unsigned short kFamilyInternet = 0;
constexpr unsigned short kFamilyInternet6 = 6;
constexpr char kCookieName[] = "MIT-MAGIC-COOKIE-1";

struct XauthFree {
    void operator()(Xauth* auth) const { ::XauDisposeAuth(auth); }
};

// The authorization the user's authorization file holds for display
// `number` over the connected socket `fd`, as the X library picks it: a
// local connection (a Unix socket, or the loopback) by the host's name,
// another by the server's address. Null when it holds none.
std::unique_ptr<Xauth, XauthFree> authorizationFor(int fd, int number) {
    sockaddr_storage peer{};
    socklen_t size = sizeof peer;
    if (::getpeername(fd, reinterpret_cast<sockaddr*>(&peer), &size) != 0) return nullptr;
    unsigned short family = FamilyLocal;
    std::string address;
    if (peer.ss_family == AF_INET6) {
        const in6_addr& six = reinterpret_cast<const sockaddr_in6&>(peer).sin6_addr;
        if (IN6_IS_ADDR_V4MAPPED(&six)) {
            const auto* bytes = reinterpret_cast<const char*>(six.s6_addr) + 12;
            if (!(bytes[0] == 127 && bytes[1] == 0 && bytes[2] == 0 && bytes[3] == 1)) {
                family = kFamilyInternet;
                address.assign(bytes, 4);
            }
        } else if (!IN6_IS_ADDR_LOOPBACK(&six)) {
            family = kFamilyInternet6;
            address.assign(reinterpret_cast<const char*>(six.s6_addr), 16);
        }
    } else if (peer.ss_family == AF_INET) {
        const in_addr& four = reinterpret_cast<const sockaddr_in&>(peer).sin_addr;
        if (four.s_addr != htonl(INADDR_LOOPBACK)) {
            family = kFamilyInternet;
            address.assign(reinterpret_cast<const char*>(&four.s_addr), 4);
        }
    }
    if (family == FamilyLocal) {
        char host[256] = {};
        if (::gethostname(host, sizeof host - 1) != 0) return nullptr;
        address = host;
    }
    const std::string display = std::to_string(number);
    char* names[] = {const_cast<char*>(kCookieName)};
    int nameLengths[] = {static_cast<int>(sizeof kCookieName - 1)};
    return std::unique_ptr<Xauth, XauthFree>(
        ::XauGetBestAuthByAddr(family, static_cast<unsigned short>(address.size()), address.data(),
                               static_cast<unsigned short>(display.size()), display.data(), 1, names, nameLengths));
}

// A display name as the X library reads it: [protocol/][host]:number[.screen].
struct XDisplayName {
    std::string protocol;
    std::string host;
    int number = 0;
    int screen = 0;
};

bool parseXDisplay(const std::string& display, XDisplayName* name) {
    char* host = nullptr;
    if (xcb_parse_display(display.c_str(), &host, &name->number, &name->screen) == 0) return false;
    name->host = host;
    std::free(host);
    const size_t colon = display.rfind(':');
    const size_t slash = colon == std::string::npos ? std::string::npos : display.rfind('/', colon);
    if (slash != std::string::npos) name->protocol = display.substr(0, slash);
    if (name->host.size() > 2 && name->host.front() == '[' && name->host.back() == ']') {
        name->host = name->host.substr(1, name->host.size() - 2);
    }
    return true;
}

// Whether a connection's failure says no more than that nothing is there
// (the X library has no words for it either).
bool nothingThere(int error) { return error == ECONNREFUSED || error == ENOENT; }

// A connection to the X server of `name`, made before `deadline`: over its
// Unix socket (the abstract one first, as the X library tries them) when
// no host is named, else over TCP. The socket, or -1 with the answer.
int connectX(const XDisplayName& name, Clock::time_point deadline, DisplayAnswer* failure) {
    const auto timedOut = [&] { *failure = {Kind::Absent, "no connection was made in time"}; };
    const bool local = name.host.empty() || name.host == "unix" || name.protocol == "unix";
    if (local) {
        const std::string path = "/tmp/.X11-unix/X" + std::to_string(name.number);
        int error = 0;
        for (const bool abstract : {true, false}) {
            const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
            if (fd < 0) {
                *failure = {Kind::Absent, std::strerror(errno)};
                return -1;
            }
            sockaddr_un address{};
            address.sun_family = AF_UNIX;
            const size_t offset = abstract ? 1 : 0;
            std::memcpy(address.sun_path + offset, path.c_str(), path.size() + 1);
            const auto length =
                static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + offset + path.size() + (abstract ? 0 : 1));
            error = connectBefore(fd, reinterpret_cast<const sockaddr*>(&address), length, deadline);
            if (error == 0) return fd;
            ::close(fd);
            if (error == ETIMEDOUT) {
                timedOut();
                return -1;
            }
        }
        *failure = {Kind::Absent, nothingThere(error) ? std::string() : path + ": " + std::strerror(error)};
        return -1;
    }
    std::string why;
    const Addresses addresses = resolveBefore(name.host, 6000 + name.number, deadline, &why);
    if (addresses == nullptr) {
        *failure = {Kind::Absent, why};
        return -1;
    }
    int error = 0;
    for (const addrinfo* address = addresses.get(); address != nullptr; address = address->ai_next) {
        const int fd =
            ::socket(address->ai_family, address->ai_socktype | SOCK_CLOEXEC | SOCK_NONBLOCK, address->ai_protocol);
        if (fd < 0) {
            error = errno;
            continue;
        }
        error = connectBefore(fd, address->ai_addr, address->ai_addrlen, deadline);
        if (error == 0) return fd;
        ::close(fd);
        if (error == ETIMEDOUT) {
            timedOut();
            return -1;
        }
    }
    *failure = {Kind::Absent, nothingThere(error)
                                  ? std::string()
                                  : name.host + ":" + std::to_string(6000 + name.number) + ": " + std::strerror(error)};
    return -1;
}

uint16_t hostOrder16(const uint8_t* bytes) {
    uint16_t value = 0;
    std::memcpy(&value, bytes, sizeof value);
    return value;
}

// A server's words on one line, without the padding after them.
std::string oneLine(std::string words) {
    std::replace_if(
        words.begin(), words.end(), [](char c) { return c == '\n' || c == '\r' || c == '\0'; }, ' ');
    const size_t last = words.find_last_not_of(' ');
    words.erase(last == std::string::npos ? 0 : last + 1);
    return words;
}

}  // namespace

DisplayEnvironment DisplayEnvironment::current() {
    DisplayEnvironment env;
    env.qtPlatform = variable("QT_QPA_PLATFORM");
    env.xDisplay = variable("DISPLAY");
    env.waylandDisplay = variable("WAYLAND_DISPLAY");
    env.sessionType = variable("XDG_SESSION_TYPE");
    env.runtimeDir = variable("XDG_RUNTIME_DIR");
    return env;
}

DisplayPlatform chooseDisplayPlatform(const DisplayEnvironment& env, const XServerProbe& xServer,
                                      const WaylandProbe& wayland) {
    Probes probes(env, xServer, wayland);
    if (!env.qtPlatform.empty()) return userChoice(env, probes);
    DisplayPlatform chosen;
    const bool waylandSession = !env.waylandDisplay.empty() || env.sessionType == "wayland";
    if (env.xDisplay.empty() && env.waylandDisplay.empty()) {
        chosen.problem =
            "no display to show its windows on: neither DISPLAY nor WAYLAND_DISPLAY is set. Start it in a desktop "
            "session, or choose a platform that needs no display with QT_QPA_PLATFORM (e.g. offscreen).";
        return chosen;
    }
    if (!env.xDisplay.empty() && probes.x().answers()) {
        // In a Wayland session the X server is the compositor's XWayland:
        // there the client's windows can place themselves.
        if (waylandSession) chosen.platform = kX11Platform;
        return chosen;
    }
    // An X server that is there but took the connection without answering,
    // refused it or lacks the screen named, is named and the start ends: the
    // session's own fault, which a choice the user did not make would hide.
    if (!env.xDisplay.empty() && probes.x().kind != DisplayAnswer::Kind::Absent) {
        chosen.problem = "cannot show its windows: " + probes.xProblem() + ".";
        return chosen;
    }
    // The compositor's own protocol, where an X server is not at hand (Qt
    // would take the X server's outside a session it knows for Wayland).
    std::string problems;
    if (!env.xDisplay.empty()) problems = probes.xProblem();
    if (!env.waylandDisplay.empty()) {
        if (probes.wayland().answers()) {
            chosen.platform = kWaylandPlatform;
            return chosen;
        }
        problems += (problems.empty() ? "" : ", and ") + probes.waylandProblem();
    }
    chosen.problem = "cannot show its windows: " + problems + ".";
    return chosen;
}

DisplayAnswer probeXServer(const std::string& display, std::chrono::milliseconds bound) {
    if (display.empty()) return {};
    const Clock::time_point deadline = Clock::now() + bound;
    XDisplayName name;
    if (!parseXDisplay(display, &name)) return {Kind::Absent, "not a display name"};
    DisplayAnswer failure;
    const Socket connection(connectX(name, deadline, &failure));
    if (connection.fd() < 0) return failure;
    const int fd = connection.fd();

    // The connection's setup: the byte order, the protocol's version 11.0
    // and the authorization (its name and data, each padded to 4 bytes).
    const auto auth = authorizationFor(fd, name.number);
    const uint16_t nameLength = auth != nullptr ? auth->name_length : 0;
    const uint16_t dataLength = auth != nullptr ? auth->data_length : 0;
    const auto padded = [](size_t n) { return (n + 3) / 4 * 4; };
    std::vector<uint8_t> setup(12 + padded(nameLength) + padded(dataLength), 0);
    const uint16_t one = 1;
    uint8_t firstByte = 0;
    std::memcpy(&firstByte, &one, 1);
    setup[0] = firstByte == 1 ? 'l' : 'B';
    const uint16_t fields[] = {11, 0, nameLength, dataLength};
    std::memcpy(setup.data() + 2, fields, sizeof fields);
    if (auth != nullptr) {
        std::memcpy(setup.data() + 12, auth->name, nameLength);
        std::memcpy(setup.data() + 12 + padded(nameLength), auth->data, dataLength);
    }
    if (!sendAll(fd, setup.data(), setup.size(), deadline)) return {Kind::Absent, "the connection was closed"};

    // Its answer: a status byte, then the length of the rest in 4 bytes.
    const auto received = [&](int rc) -> DisplayAnswer {
        if (rc == ETIMEDOUT) return {Kind::Silent, "within " + secondsText(bound)};
        return {Kind::Absent, rc == EPIPE ? std::string("the connection was closed") : std::strerror(rc)};
    };
    uint8_t head[8];
    if (const int rc = receiveAll(fd, head, sizeof head, deadline); rc != 0) return received(rc);
    std::vector<uint8_t> rest(size_t{hostOrder16(head + 6)} * 4);
    if (const int rc = receiveAll(fd, rest.data(), rest.size(), deadline); rc != 0) return received(rc);
    switch (head[0]) {
        case 0: {  // failed: the reason's length in the second byte
            const size_t length = std::min<size_t>(head[1], rest.size());
            return {Kind::Refused, oneLine(std::string(rest.begin(), rest.begin() + static_cast<long>(length)))};
        }
        case 2:  // authenticate: the reason is the rest
            return {Kind::Refused, oneLine(std::string(rest.begin(), rest.end()))};
        case 1: {  // success: the number of screens 20 bytes into the rest
            if (rest.size() < 22) break;
            const int screens = rest[20];
            if (name.screen >= screens) {
                return {Kind::NoScreen, "it has no screen " + std::to_string(name.screen) + " (it has " +
                                            std::to_string(screens) + ")"};
            }
            return {Kind::Answers, ""};
        }
        default:
            break;
    }
    return {Kind::Absent, "not an X server"};
}

DisplayAnswer probeWaylandCompositor(const std::string& waylandDisplay, const std::string& runtimeDir,
                                     std::chrono::milliseconds bound) {
    std::string path = waylandDisplay.empty() ? kDefaultWaylandDisplay : waylandDisplay;
    if (path.front() != '/') {
        if (runtimeDir.empty()) return {Kind::Absent, "XDG_RUNTIME_DIR is not set"};
        path = runtimeDir + "/" + path;
    }
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    if (path.size() >= sizeof address.sun_path) return {Kind::Absent, path + ": the name is too long"};
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    const Clock::time_point deadline = Clock::now() + bound;
    const Socket connection(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
    const int fd = connection.fd();
    if (fd < 0) return {Kind::Absent, std::strerror(errno)};
    const DisplayAnswer silent{Kind::Silent, "within " + secondsText(bound)};
    const int error = connectBefore(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address, deadline);
    if (error == ETIMEDOUT) return silent;
    if (error != 0) return {Kind::Absent, path + ": " + std::strerror(error)};
    // wl_display.sync (object 1, request 0) for a new callback, object 2:
    // the compositor answers with the callback's done event.
    const uint32_t sync[] = {1, (12u << 16) | 0u, 2};
    if (!sendAll(fd, sync, sizeof sync, deadline)) return {Kind::Absent, path + ": " + std::strerror(errno)};
    uint32_t header[2];
    const int rc = receiveAll(fd, header, sizeof header, deadline);
    if (rc == ETIMEDOUT) return silent;
    if (rc == EPIPE) return {Kind::Absent, path + ": the connection was closed"};
    if (rc != 0) return {Kind::Absent, path + ": " + std::strerror(rc)};
    // An event of the display or of the callback: a compositor speaks.
    if (header[0] == 1 || header[0] == 2) return {Kind::Answers, ""};
    return {Kind::Absent, path + ": not a Wayland compositor"};
}

}  // namespace tenmori
