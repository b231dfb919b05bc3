#include "platform/DisplayPlatform.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>
#include <xcb/xcb.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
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

// The platforms a QT_QPA_PLATFORM names, as Qt reads it: a list tried in
// turn (";"), each a name in any case with its options after ':'.
std::vector<std::string> platformNames(std::string_view chosen) {
    std::vector<std::string> names;
    while (!chosen.empty()) {
        const size_t end = std::min(chosen.find(';'), chosen.size());
        std::string name(chosen.substr(0, std::min(chosen.find(':'), end)));
        std::transform(name.begin(), name.end(), name.begin(),
                       [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
        if (!name.empty()) names.push_back(std::move(name));
        chosen.remove_prefix(std::min(end + 1, chosen.size()));
    }
    return names;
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

// The platforms the user chose: the first of the list that can show the
// windows is Qt's; a problem when none can.
DisplayPlatform userChoice(const DisplayEnvironment& env, Probes& probes) {
    DisplayPlatform chosen;
    const std::vector<std::string> names = platformNames(env.qtPlatform);
    // A platform that needs no display server (offscreen, minimal, ...), or
    // one Qt alone knows, is Qt's to judge.
    const bool judgedByQt = std::any_of(names.begin(), names.end(), [](const std::string& name) {
        return name != kX11Platform && !namesWayland(name);
    });
    if (names.empty() || judgedByQt) return chosen;
    std::string problems;
    for (const std::string& name : names) {
        const bool x = name == kX11Platform;
        if (x ? probes.x().answers() : probes.wayland().answers()) return chosen;
        const std::string problem = x ? probes.xProblem() : probes.waylandProblem();
        if (problems.find(problem) == std::string::npos) problems += (problems.empty() ? "" : "; ") + problem;
    }
    chosen.problem =
        "cannot show its windows on the platform QT_QPA_PLATFORM=" + env.qtPlatform + " names: " + problems + ".";
    return chosen;
}

// Sends all of `bytes` without a SIGPIPE; whether it went.
bool sendAll(int socketFd, const void* bytes, size_t size) {
    const auto* at = static_cast<const char*>(bytes);
    while (size > 0) {
        const ssize_t sent = ::send(socketFd, at, size, MSG_NOSIGNAL);
        if (sent < 0 && errno == EINTR) continue;
        if (sent <= 0) return false;
        at += sent;
        size -= static_cast<size_t>(sent);
    }
    return true;
}

// Waits until `fd` can be read or `deadline` passes; whether it can.
bool readableBefore(int fd, Clock::time_point deadline) {
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
        if (left <= 0) return false;
        pollfd watched{fd, POLLIN, 0};
        const int ready = ::poll(&watched, 1, static_cast<int>(left));
        if (ready > 0) return true;
        if (ready < 0 && errno != EINTR) return false;
    }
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
    // or refused it, is named and the start ends: the session's own fault,
    // which a choice the user did not make would hide.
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
    // The connection is made by a child process: one to a server that took
    // it and never answers is given up by ending the child, and the X
    // library's words (a refusal's reason, which it writes to stderr) come
    // to this process through a pipe.
    int words[2];
    if (::pipe2(words, O_CLOEXEC) != 0) return {Kind::Absent, std::strerror(errno)};
    const Clock::time_point deadline = Clock::now() + bound;
    const pid_t child = ::fork();
    if (child < 0) {
        const int error = errno;
        ::close(words[0]);
        ::close(words[1]);
        return {Kind::Absent, std::strerror(error)};
    }
    if (child == 0) {
        ::dup2(words[1], STDERR_FILENO);
        xcb_connection_t* connection = xcb_connect(display.c_str(), nullptr);
        ::_exit(xcb_connection_has_error(connection) == 0 ? 0 : 1);
    }
    ::close(words[1]);
    std::string said;
    bool ended = false;
    while (readableBefore(words[0], deadline)) {
        char buffer[256];
        const ssize_t got = ::read(words[0], buffer, sizeof buffer);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) {
            ended = true;
            break;
        }
        if (said.size() < 4096) said.append(buffer, static_cast<size_t>(got));
    }
    ::close(words[0]);
    if (!ended) ::kill(child, SIGKILL);
    int status = 0;
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    if (!ended) return {Kind::Silent, "within " + secondsText(bound)};
    if (WIFEXITED(status) && WEXITSTATUS(status) == 0) return {Kind::Answers, ""};
    // The server's reason, one line.
    std::replace_if(
        said.begin(), said.end(), [](char c) { return c == '\n' || c == '\r'; }, ' ');
    const size_t last = said.find_last_not_of(' ');
    said.erase(last == std::string::npos ? 0 : last + 1);
    return {said.empty() ? Kind::Absent : Kind::Refused, said};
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
    const int socketFd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (socketFd < 0) return {Kind::Absent, std::strerror(errno)};
    const auto answer = [&]() -> DisplayAnswer {
        if (::connect(socketFd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
            return {Kind::Absent, path + ": " + std::strerror(errno)};
        }
        // wl_display.sync (object 1, request 0) for a new callback, object 2:
        // the compositor answers with the callback's done event.
        const uint32_t sync[] = {1, (12u << 16) | 0u, 2};
        if (!sendAll(socketFd, sync, sizeof sync)) return {Kind::Absent, path + ": " + std::strerror(errno)};
        const Clock::time_point deadline = Clock::now() + bound;
        uint32_t header[2];
        size_t got = 0;
        while (got < sizeof header) {
            if (!readableBefore(socketFd, deadline)) return {Kind::Silent, "within " + secondsText(bound)};
            const ssize_t read = ::recv(socketFd, reinterpret_cast<char*>(header) + got, sizeof header - got, 0);
            if (read < 0 && errno == EINTR) continue;
            if (read <= 0) return {Kind::Absent, path + ": the connection was closed"};
            got += static_cast<size_t>(read);
        }
        // An event of the display or of the callback: a compositor speaks.
        if (header[0] == 1 || header[0] == 2) return {Kind::Answers, ""};
        return {Kind::Absent, path + ": not a Wayland compositor"};
    }();
    ::close(socketFd);
    return answer;
}

}  // namespace tenmori
