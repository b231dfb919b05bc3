// Times the client's start-up: from the exec of the executable to the map of
// its login window on an X display, against a bare Qt window of the same
// size (bench_startup_bare_window, built as the client is), over alternating
// rounds on a virtual display of its own (Xvfb, no window manager). Each run
// starts with fresh data and runtime folders, so the client opens its login
// window as at a first start; the service's hosts point at a closed local
// port, so nothing leaves the machine. Prints both sides' times, the
// resident memory when the window maps, and the time ratio with its goal:
// at most 2 times the bare window's.
//
// Beside it, without a goal, the bare window showing one line of Japanese
// text: what the first text on the screen costs any program (the fonts'
// set-up and the Japanese font), which the client pays for its login window.
//
//   bench_startup [rounds [client]]   (default 9 rounds of the client built
//                                      here; another build's executable can
//                                      be timed in its place)
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <xcb/xcb.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "BenchSupport.h"
#include "shell/QVDLoginWindowController.h"

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

constexpr double kGoal = 2.0;
constexpr int kWindowTimeoutMs = 60000;

// Starts `argv` with `env` (its output into `logPath`); the child's id, or
// -1 when it cannot be started.
pid_t spawn(const std::vector<std::string>& argv, const std::vector<std::string>& env, const std::string& logPath) {
    std::vector<char*> args;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    std::vector<char*> envp;
    for (const std::string& e : env) envp.push_back(const_cast<char*>(e.c_str()));
    envp.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, logPath.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
    posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
    pid_t pid = -1;
    const int rc = posix_spawn(&pid, args[0], &actions, nullptr, args.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    return rc == 0 ? pid : -1;
}

// Ends a child this program started: SIGTERM, then SIGKILL after 5 s.
void end(pid_t pid) {
    if (pid <= 0) return;
    ::kill(pid, SIGTERM);
    for (int i = 0; i < 500; ++i) {
        if (::waitpid(pid, nullptr, WNOHANG) == pid) return;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ::kill(pid, SIGKILL);
    ::waitpid(pid, nullptr, 0);
}

// A virtual display of this benchmark's own: Xvfb on a free display number.
class VirtualDisplay {
public:
    bool start(const std::string& logPath) {
        int fds[2];
        if (::pipe2(fds, O_CLOEXEC) != 0) return false;
        // The child gets the pipe's write end as descriptor 3.
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, fds[1], 3);
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, logPath.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
        posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
        std::vector<std::string> argv = {"/usr/bin/Xvfb", "-displayfd", "3",   "-screen", "0",
                                         "1366x768x24",   "-nolisten",  "tcp", "-noreset"};
        std::vector<char*> args;
        for (std::string& a : argv) args.push_back(a.data());
        args.push_back(nullptr);
        const int rc = posix_spawn(&pid_, args[0], &actions, nullptr, args.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        ::close(fds[1]);
        if (rc != 0) {
            pid_ = -1;
            ::close(fds[0]);
            return false;
        }
        // Xvfb writes the display's number once it accepts clients.
        std::string number;
        pollfd pfd{fds[0], POLLIN, 0};
        const auto deadline = Clock::now() + std::chrono::seconds(30);
        while (Clock::now() < deadline && number.find('\n') == std::string::npos) {
            if (::poll(&pfd, 1, 1000) <= 0) continue;
            char c[16];
            const ssize_t n = ::read(fds[0], c, sizeof c);
            if (n <= 0) break;
            number.append(c, static_cast<size_t>(n));
        }
        ::close(fds[0]);
        if (number.find('\n') == std::string::npos) return false;
        name_ = ":" + number.substr(0, number.find('\n'));
        return true;
    }
    ~VirtualDisplay() { end(pid_); }
    const std::string& name() const { return name_; }

private:
    pid_t pid_ = -1;
    std::string name_;
};

// Watches the display's top-level windows being mapped.
class MapWatcher {
public:
    bool connect(const std::string& display) {
        connection_ = xcb_connect(display.c_str(), nullptr);
        if (connection_ == nullptr || xcb_connection_has_error(connection_)) return false;
        root_ = xcb_setup_roots_iterator(xcb_get_setup(connection_)).data->root;
        const uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
        xcb_change_window_attributes(connection_, root_, XCB_CW_EVENT_MASK, &mask);
        pidAtom_ = atom("_NET_WM_PID");
        xcb_flush(connection_);
        return pidAtom_ != XCB_ATOM_NONE;
    }
    ~MapWatcher() {
        if (connection_ != nullptr) xcb_disconnect(connection_);
    }

    // Forgets the events that came before.
    void drain() {
        while (xcb_generic_event_t* event = xcb_poll_for_event(connection_)) std::free(event);
    }

    // Waits until a window of process `pid` with the size width x height is
    // mapped; the time of its map notice, or nothing within `timeoutMs`.
    bool waitForWindow(pid_t pid, int width, int height, int timeoutMs, Clock::time_point* mappedAt) {
        const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
        pollfd pfd{xcb_get_file_descriptor(connection_), POLLIN, 0};
        while (Clock::now() < deadline) {
            xcb_generic_event_t* event = xcb_poll_for_event(connection_);
            if (event == nullptr) {
                if (xcb_connection_has_error(connection_)) return false;
                const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
                ::poll(&pfd, 1, static_cast<int>(std::max<int64_t>(1, left.count())));
                continue;
            }
            const auto at = Clock::now();
            std::unique_ptr<xcb_generic_event_t, decltype(&std::free)> owned(event, &std::free);
            if ((event->response_type & 0x7f) != XCB_MAP_NOTIFY) continue;
            const auto* map = reinterpret_cast<const xcb_map_notify_event_t*>(event);
            if (map->override_redirect) continue;
            if (windowPid(map->window) == pid && hasSize(map->window, width, height)) {
                *mappedAt = at;
                return true;
            }
        }
        return false;
    }

private:
    xcb_atom_t atom(const char* name) {
        xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(
            connection_, xcb_intern_atom(connection_, 0, static_cast<uint16_t>(std::strlen(name)), name), nullptr);
        xcb_atom_t value = XCB_ATOM_NONE;
        if (reply != nullptr) value = reply->atom;
        std::free(reply);
        return value;
    }
    long windowPid(xcb_window_t window) {
        xcb_get_property_reply_t* reply = xcb_get_property_reply(
            connection_, xcb_get_property(connection_, 0, window, pidAtom_, XCB_ATOM_CARDINAL, 0, 1), nullptr);
        long pid = -1;
        if (reply != nullptr && xcb_get_property_value_length(reply) == 4) {
            pid = *static_cast<const uint32_t*>(xcb_get_property_value(reply));
        }
        std::free(reply);
        return pid;
    }
    bool hasSize(xcb_window_t window, int width, int height) {
        xcb_get_geometry_reply_t* reply =
            xcb_get_geometry_reply(connection_, xcb_get_geometry(connection_, window), nullptr);
        const bool same = reply != nullptr && reply->width == width && reply->height == height;
        std::free(reply);
        return same;
    }

    xcb_connection_t* connection_ = nullptr;
    xcb_window_t root_ = 0;
    xcb_atom_t pidAtom_ = XCB_ATOM_NONE;
};

// VmRSS of a process in MiB; -1 when unknown.
double residentMiB(pid_t pid) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(status, line);) {
        if (line.rfind("VmRSS:", 0) == 0) return std::atof(line.c_str() + 6) / 1024;
    }
    return -1;
}

struct Side {
    const char* name;
    std::vector<std::string> command;
    std::vector<double> ms;
    std::vector<double> rssMiB;
};

struct Spread {
    double min;
    double median;
    double max;
};
Spread spread(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    return {values.front(), n % 2 == 1 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2, values.back()};
}

// One start of `side`'s program in fresh folders below `root`: the seconds
// from its exec to its window's map; -1 when no such window came.
double startOnce(Side* side, const std::string& root, const std::string& display, MapWatcher* watcher, int round) {
    const std::filesystem::path home = std::filesystem::path(root) / (std::string(side->name) + std::to_string(round));
    for (const char* folder : {"data", "run", "tmp"}) std::filesystem::create_directories(home / folder);
    ::chmod((home / "run").c_str(), 0700);
    const std::string log = (home / "output.log").string();
    // Nothing of the caller's desktop session: the display, fresh folders,
    // no session bus (so nothing is started on demand for one), and the
    // service's hosts on a local port where nothing listens.
    const std::vector<std::string> env = {
        "DISPLAY=" + display,
        "QT_QPA_PLATFORM=xcb",
        "HOME=" + home.string(),
        "XDG_DATA_HOME=" + (home / "data").string(),
        "XDG_RUNTIME_DIR=" + (home / "run").string(),
        "TMPDIR=" + (home / "tmp").string(),
        "DBUS_SESSION_BUS_ADDRESS=unix:path=" + (home / "run" / "no-bus").string(),
        "PATH=/usr/bin:/bin",
        "LANG=C.UTF-8",
        "TENMORI_SERVICE_HOST=127.0.0.1:9",
        "TENMORI_WEB_HOST=127.0.0.1:9",
    };
    watcher->drain();
    const auto start = Clock::now();
    const pid_t pid = spawn(side->command, env, log);
    if (pid < 0) return -1;
    Clock::time_point mapped;
    const bool shown = watcher->waitForWindow(pid, tenmori::QVDLoginWindowController::kWidth,
                                              tenmori::QVDLoginWindowController::kHeight, kWindowTimeoutMs, &mapped);
    const double rss = shown ? residentMiB(pid) : -1;
    end(pid);
    if (!shown) {
        std::fprintf(stderr, "%s: no window within %d s; its output:\n", side->name, kWindowTimeoutMs / 1000);
        std::ifstream output(log);
        for (std::string line; std::getline(output, line);) std::fprintf(stderr, "  %s\n", line.c_str());
        return -1;
    }
    std::filesystem::remove_all(home);
    side->rssMiB.push_back(rss);
    return std::chrono::duration<double>(mapped - start).count();
}

// The time ratio of `ours` to `theirs`, round by round.
tenmori::bench::Rounds pair(const Side& ours, const Side& theirs) {
    tenmori::bench::Rounds rounds;
    for (size_t i = 0; i < ours.ms.size() && i < theirs.ms.size(); ++i) rounds.add(ours.ms[i], theirs.ms[i]);
    return rounds;
}

}  // namespace

int main(int argc, char** argv) {
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 9;
    const std::string clientProgram = argc > 2 ? argv[2] : TENMORI_STARTUP_CLIENT;
    const char* tmp = std::getenv("TMPDIR");
    const std::filesystem::path root =
        std::filesystem::path(tmp != nullptr ? tmp : "/tmp") / ("tenmori-bench-startup-" + std::to_string(::getpid()));
    std::filesystem::create_directories(root);

    int status = 1;
    {
        VirtualDisplay display;
        MapWatcher watcher;
        if (!display.start((root / "xvfb.log").string())) {
            std::fprintf(stderr, "bench_startup: Xvfb did not start (see %s)\n", (root / "xvfb.log").c_str());
            return 1;
        }
        if (!watcher.connect(display.name())) {
            std::fprintf(stderr, "bench_startup: cannot watch the display %s\n", display.name().c_str());
            return 1;
        }
        // The bare window, and the bare window with a line of Japanese text
        // (shown for what the first text costs; no goal).
        Side client{"client", {clientProgram}, {}, {}};
        Side bare{"bare", {TENMORI_STARTUP_BARE_WINDOW}, {}, {}};
        Side bareText{"bare-text", {TENMORI_STARTUP_BARE_WINDOW, "--japanese-text"}, {}, {}};
        Side* sides[] = {&client, &bare, &bareText};
        constexpr int kSides = 3;
        std::printf(
            "start-up: exec to the login window mapped (%dx%d), %d rounds, Xvfb 1366x768 without a window "
            "manager\n",
            tenmori::QVDLoginWindowController::kWidth, tenmori::QVDLoginWindowController::kHeight, rounds);
        std::printf("  client: %s\n  bare Qt window: %s\n", clientProgram.c_str(), TENMORI_STARTUP_BARE_WINDOW);
        // One start of each first, so that all find their files in the page
        // cache; not counted. Then each round starts the three, the one that
        // goes first turning from round to round.
        bool ok = true;
        for (int round = -1; ok && round < rounds; ++round) {
            for (int i = 0; ok && i < kSides; ++i) {
                Side* side = sides[(std::max(round, 0) + i) % kSides];
                const double s = startOnce(side, root.string(), display.name(), &watcher, round);
                ok = s >= 0;
                if (round >= 0) {
                    side->ms.push_back(s * 1000);
                } else {
                    side->rssMiB.clear();
                }
            }
        }
        if (ok) {
            const char* labels[] = {"client:", "bare Qt window:", "bare, with text:"};
            for (int i = 0; i < kSides; ++i) {
                const Spread t = spread(sides[i]->ms);
                const Spread m = spread(sides[i]->rssMiB);
                std::printf("  %-17s %7.1f ms median (min %.1f, max %.1f); resident at the window %.1f MiB median\n",
                            labels[i], t.median, t.min, t.max, m.median);
            }
            const double clientRss = spread(client.rssMiB).median;
            const double bareRss = spread(bare.rssMiB).median;
            std::printf("resident memory at the window, client / bare Qt window: %.1f / %.1f MiB, ratio %.2f\n",
                        clientRss, bareRss, clientRss / bareRss);
            const tenmori::bench::Rounds::Spread text = pair(client, bareText).ratios(false);
            std::printf(
                "start-up, client / bare window with a line of Japanese text: %.2f / %.2f / %.2f (min / median / "
                "max; no goal)\n",
                text.min, text.median, text.max);
            tenmori::bench::printRatio("start-up, client / bare Qt window", pair(client, bare), kGoal, false);
            status = 0;
        }
    }
    std::error_code ignored;
    if (status == 0) std::filesystem::remove_all(root, ignored);
    return status;
}
