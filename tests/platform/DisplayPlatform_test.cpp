#include "platform/DisplayPlatform.h"

#include <gtest/gtest.h>
#include <pthread.h>
#include <signal.h>

#include <chrono>
#include <ctime>
#include <string>
#include <utility>
#include <vector>

#include "common/FakeDisplayServers.h"
#include "common/TestEnv.h"

namespace tenmori {
namespace {

using Kind = DisplayAnswer::Kind;
using namespace std::chrono_literals;

// The platform from every kind of environment: the probes answer as the
// row says and record what they were asked.
TEST(DisplayPlatform, ChoosesFromTheEnvironment) {
    constexpr Kind A = Kind::Answers, N = Kind::Absent, R = Kind::Refused, S = Kind::Silent, M = Kind::NoScreen;
    struct Row {
        const char* what;
        DisplayEnvironment env;                 // QT_QPA_PLATFORM, DISPLAY, WAYLAND_DISPLAY, XDG_SESSION_TYPE
        Kind x;                                 // what the X server of DISPLAY does
        Kind wayland;                           // what the compositor of WAYLAND_DISPLAY does
        const char* platform;                   // what the client sets for itself
        bool runs;                              // false: it says why and ends
        std::vector<std::string> xAsked;        // the displays the X probe was asked about
        std::vector<std::string> waylandAsked;  // and the Wayland probe
    };
    const Row rows[] = {
        // A Wayland session with XWayland: X11, where windows place themselves.
        {"wayland display and X", {"", ":0", "wayland-0", "wayland"}, A, A, "xcb", true, {":0"}, {}},
        {"wayland display only named", {"", ":1", "wayland-1", ""}, A, A, "xcb", true, {":1"}, {}},
        {"wayland session type only", {"", ":0", "", "wayland"}, A, A, "xcb", true, {":0"}, {}},
        // Its X server gone: the compositor's own protocol (also where Qt
        // would take X11 by itself), or nothing. An X server that is there
        // but silent or refusing is a fault of the session: it is named and
        // the client ends, whatever the compositor does.
        {"wayland, X absent", {"", ":0", "wayland-0", "wayland"}, N, A, "wayland", true, {":0"}, {"wayland-0"}},
        {"wayland, X silent", {"", ":0", "wayland-0", "wayland"}, S, A, "", false, {":0"}, {}},
        {"wayland named, X refused", {"", ":0", "wayland-0", "x11"}, R, A, "", false, {":0"}, {}},
        {"wayland, X lacks the screen named", {"", ":0.5", "wayland-0", "wayland"}, M, A, "", false, {":0.5"}, {}},
        {"wayland, X and compositor absent",
         {"", ":0", "wayland-0", "wayland"},
         N,
         N,
         "",
         false,
         {":0"},
         {"wayland-0"}},
        {"wayland, X silent, compositor silent", {"", ":0", "wayland-0", "wayland"}, S, S, "", false, {":0"}, {}},
        {"wayland session type, X absent", {"", ":0", "", "wayland"}, N, A, "", false, {":0"}, {}},
        // A Wayland session without an X server: Wayland, once its
        // compositor answers.
        {"wayland without X", {"", "", "wayland-0", "wayland"}, N, A, "wayland", true, {}, {"wayland-0"}},
        {"wayland without X, compositor absent", {"", "", "wayland-9", "wayland"}, N, N, "", false, {}, {"wayland-9"}},
        {"wayland path without X, silent", {"", "", "/run/w", ""}, N, S, "", false, {}, {"/run/w"}},
        // An X session: Qt's own choice, once the server answers.
        {"X session", {"", ":0", "", "x11"}, A, A, "", true, {":0"}, {}},
        {"X without a session type", {"", "localhost:10.0", "", ""}, A, A, "", true, {"localhost:10.0"}, {}},
        {"X absent", {"", ":99", "", "x11"}, N, A, "", false, {":99"}, {}},
        {"X silent", {"", ":99", "", "x11"}, S, A, "", false, {":99"}, {}},
        {"X refused", {"", ":99", "", "x11"}, R, A, "", false, {":99"}, {}},
        {"X lacks the screen named", {"", ":99.5", "", "x11"}, M, A, "", false, {":99.5"}, {}},
        // The user's choice always stands...
        {"user chose wayland with X at hand",
         {"wayland", ":0", "wayland-0", "wayland"},
         A,
         A,
         "",
         true,
         {},
         {"wayland-0"}},
        {"user chose xcb in a wayland session", {"xcb", ":0", "wayland-0", "wayland"}, A, A, "", true, {":0"}, {}},
        {"user chose offscreen, no display", {"offscreen", "", "", ""}, N, N, "", true, {}, {}},
        {"user chose minimal, no display", {"minimal", "", "", "tty"}, N, N, "", true, {}, {}},
        {"user chose a list with offscreen first", {"offscreen;xcb", ":99", "", ""}, S, N, "", true, {}, {}},
        // ... but xcb needs its X server, and wayland its compositor.
        {"user chose xcb, X absent", {"xcb", ":99", "", ""}, N, A, "", false, {":99"}, {}},
        {"user chose xcb, X silent", {"xcb", ":99", "", ""}, S, A, "", false, {":99"}, {}},
        {"user chose xcb, X refused", {"xcb", ":99", "", ""}, R, A, "", false, {":99"}, {}},
        {"user chose xcb, X lacks the screen", {"xcb", ":99.5", "", ""}, M, A, "", false, {":99.5"}, {}},
        {"user chose XCB, X absent", {"XCB", ":99", "", ""}, N, A, "", false, {":99"}, {}},
        {"user chose xcb with options, X absent", {"xcb:nograb", ":99", "", ""}, N, A, "", false, {":99"}, {}},
        {"user chose xcb, no DISPLAY", {"xcb", "", "wayland-0", "wayland"}, N, A, "", false, {""}, {}},
        {"user chose wayland, compositor absent", {"wayland", ":99", "", ""}, N, N, "", false, {}, {""}},
        {"user chose wayland, X at hand, compositor absent",
         {"wayland", ":0", "wayland-0", ""},
         A,
         N,
         "",
         false,
         {},
         {"wayland-0"}},
        {"user chose wayland, compositor silent", {"wayland", "", "wayland-0", ""}, N, S, "", false, {}, {"wayland-0"}},
        {"user chose Wayland-EGL", {"Wayland-EGL", "", "wayland-0", ""}, N, A, "", true, {}, {"wayland-0"}},
        // A list: Qt tries each in turn, and one that answers is enough; Qt
        // gets the list from it on, never a server that does not answer.
        {"user chose xcb;wayland, neither", {"xcb;wayland", ":99", "", ""}, N, N, "", false, {":99"}, {""}},
        {"user chose xcb;wayland, X silent",
         {"xcb;wayland", ":99", "wayland-0", ""},
         S,
         A,
         "wayland",
         true,
         {":99"},
         {"wayland-0"}},
        {"user chose xcb;wayland, X answers", {"xcb;wayland", ":0", "wayland-0", ""}, A, N, "", true, {":0"}, {}},
        {"user chose wayland;xcb, compositor absent", {"wayland;xcb", ":0", "", ""}, A, N, "xcb", true, {":0"}, {""}},
        {"user chose wayland;xcb, compositor silent",
         {"wayland;xcb", ":0", "wayland-0", ""},
         A,
         S,
         "xcb",
         true,
         {":0"},
         {"wayland-0"}},
        {"user chose xcb;offscreen, X silent", {"xcb;offscreen", ":99", "", ""}, S, N, "offscreen", true, {":99"}, {}},
        {"user chose xcb;offscreen, no DISPLAY", {"xcb;offscreen", "", "", ""}, N, N, "offscreen", true, {""}, {}},
        {"user chose a list with options, X lacks the screen",
         {"XCB:nograb;Wayland-EGL;xcb", ":0.5", "wayland-0", ""},
         M,
         A,
         "Wayland-EGL;xcb",
         true,
         {":0.5"},
         {"wayland-0"}},
        {"user chose a list of one twice", {"xcb;XCB:nograb", ":99", "", ""}, S, N, "", false, {":99"}, {}},
        // No display at all.
        {"nothing", {"", "", "", ""}, A, A, "", false, {}, {}},
        {"a tty session", {"", "", "", "tty"}, A, A, "", false, {}, {}},
        {"wayland session type without its display", {"", "", "", "wayland"}, A, A, "", false, {}, {}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        std::vector<std::string> xAsked;
        std::vector<std::string> waylandAsked;
        const DisplayPlatform chosen = chooseDisplayPlatform(
            row.env,
            [&](const std::string& display) {
                xAsked.push_back(display);
                return DisplayAnswer{display.empty() ? Kind::Absent : row.x, ""};
            },
            [&](const std::string& waylandDisplay, const std::string&) {
                waylandAsked.push_back(waylandDisplay);
                return DisplayAnswer{row.wayland, ""};
            });
        EXPECT_EQ(chosen.platform, row.platform);
        EXPECT_EQ(chosen.problem.empty(), row.runs) << chosen.problem;
        EXPECT_EQ(xAsked, row.xAsked);
        EXPECT_EQ(waylandAsked, row.waylandAsked);
    }
}

// What the client says names the cause and the way out.
TEST(DisplayPlatform, SaysWhyItCannotRun) {
    struct Row {
        DisplayEnvironment env;
        DisplayAnswer answer;  // of every display asked
        std::vector<std::string> said;
    };
    const DisplayAnswer absent{Kind::Absent, ""};
    const DisplayAnswer silent{Kind::Silent, "within 5 seconds"};
    const DisplayAnswer refused{Kind::Refused, "Authorization required"};
    const DisplayAnswer noScreen{Kind::NoScreen, "it has no screen 5 (it has 1)"};
    const Row rows[] = {
        {{"", "", "", ""}, absent, {"no display", "DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM", "offscreen"}},
        {{"xcb", ":99", "", ""}, absent, {"QT_QPA_PLATFORM=xcb", "DISPLAY=:99", "does not answer"}},
        {{"xcb", "", "", ""}, absent, {"QT_QPA_PLATFORM=xcb", "DISPLAY is not set"}},
        {{"", ":99", "", ""}, absent, {"DISPLAY=:99", "does not answer"}},
        {{"", ":99", "", ""},
         silent,
         {"the X server of DISPLAY=:99 took the connection but did not answer within 5 seconds"}},
        {{"XCB", ":99", "", ""},
         refused,
         {"QT_QPA_PLATFORM=XCB", "the X server of DISPLAY=:99 refused the connection (Authorization required)"}},
        {{"", ":99.5", "", ""},
         noScreen,
         {"the X server of DISPLAY=:99.5 answered, but it has no screen 5 (it has 1)"}},
        {{"", ":99", "wayland-9", ""},
         absent,
         {"DISPLAY=:99 does not answer", "the Wayland compositor of WAYLAND_DISPLAY=wayland-9 does not answer"}},
        {{"wayland", "", "", ""},
         absent,
         {"QT_QPA_PLATFORM=wayland", "the Wayland compositor of wayland-0 (WAYLAND_DISPLAY is not set)"}},
        {{"xcb;wayland", ":99", "/run/w", ""},
         silent,
         {"QT_QPA_PLATFORM=xcb;wayland", "DISPLAY=:99 took the connection but did not answer within 5 seconds",
          "WAYLAND_DISPLAY=/run/w took the connection but did not answer within 5 seconds"}},
    };
    for (const Row& row : rows) {
        const DisplayPlatform chosen = chooseDisplayPlatform(
            row.env, [&](const std::string&) { return row.answer; },
            [&](const std::string&, const std::string&) { return row.answer; });
        for (const std::string& part : row.said) {
            EXPECT_NE(chosen.problem.find(part), std::string::npos) << chosen.problem << " lacks " << part;
        }
    }
}

// The real probes against servers that are not there, take the connection
// and never answer, refuse it, or answer: each is told apart, a silent one
// given up after the bound, and the X library's own words stay off stderr.
TEST(DisplayPlatform, TheProbesTellWhatTheServerDid) {
    using Behaviour = test::FakeDisplayServer::Behaviour;
    constexpr auto kBound = 700ms;
    const auto timed = [&](const auto& probe) {
        const auto start = std::chrono::steady_clock::now();
        const DisplayAnswer answer = probe();
        return std::make_pair(answer, std::chrono::steady_clock::now() - start);
    };

    for (const char* display : {"", ":4711", "not a display"}) {
        const DisplayAnswer answer = probeXServer(display, kBound);
        EXPECT_EQ(answer.kind, Kind::Absent) << display << ": " << answer.detail;
    }
    {
        test::FakeDisplayServer silent(Behaviour::Silent);
        ASSERT_TRUE(silent.listening());
        const auto [answer, took] = timed([&] { return probeXServer(silent.name(), kBound); });
        EXPECT_EQ(answer.kind, Kind::Silent) << answer.detail;
        EXPECT_EQ(answer.detail, "within 0.7 seconds");
        EXPECT_GE(took, kBound);
        EXPECT_LT(took, kBound + 4s);
    }
    {
        test::FakeDisplayServer refusing(Behaviour::RefusingX);
        ASSERT_TRUE(refusing.listening());
        testing::internal::CaptureStderr();
        const DisplayAnswer answer = probeXServer(refusing.name(), 10s);
        const std::string stderrText = testing::internal::GetCapturedStderr();
        EXPECT_EQ(answer.kind, Kind::Refused);
        EXPECT_EQ(answer.detail, "Authorization required, but no authorization protocol specified");
        EXPECT_EQ(stderrText, "");
    }
    {
        // A server of one screen: the screen the display names is there, or
        // not.
        test::FakeDisplayServer accepting(Behaviour::AcceptingX);
        ASSERT_TRUE(accepting.listening());
        for (const char* screen : {"", ".0"}) {
            EXPECT_EQ(probeXServer(accepting.name() + screen, 10s).kind, Kind::Answers) << screen;
        }
        const DisplayAnswer fifth = probeXServer(accepting.name() + ".5", 10s);
        EXPECT_EQ(fifth.kind, Kind::NoScreen);
        EXPECT_EQ(fifth.detail, "it has no screen 5 (it has 1)");
    }

    const test::TempDir runtime;
    {
        const DisplayAnswer relative = probeWaylandCompositor("wayland-nowhere", runtime.path(), kBound);
        EXPECT_EQ(relative.kind, Kind::Absent);
        EXPECT_NE(relative.detail.find(runtime.file("wayland-nowhere")), std::string::npos) << relative.detail;
        EXPECT_EQ(probeWaylandCompositor("", runtime.path(), kBound).kind, Kind::Absent);
        EXPECT_EQ(probeWaylandCompositor(runtime.file("nowhere"), "", kBound).kind, Kind::Absent);
        const DisplayAnswer noRuntime = probeWaylandCompositor("wayland-0", "", kBound);
        EXPECT_EQ(noRuntime.kind, Kind::Absent);
        EXPECT_EQ(noRuntime.detail, "XDG_RUNTIME_DIR is not set");
    }
    {
        test::FakeDisplayServer silent(Behaviour::Silent, runtime.file("wayland-silent"));
        ASSERT_TRUE(silent.listening());
        const auto [answer, took] =
            timed([&] { return probeWaylandCompositor("wayland-silent", runtime.path(), kBound); });
        EXPECT_EQ(answer.kind, Kind::Silent) << answer.detail;
        EXPECT_GE(took, kBound);
        EXPECT_LT(took, kBound + 4s);
    }
    {
        test::FakeDisplayServer answering(Behaviour::AnsweringWayland, runtime.file("wayland-live"));
        ASSERT_TRUE(answering.listening());
        EXPECT_EQ(probeWaylandCompositor("wayland-live", runtime.path(), 10s).kind, Kind::Answers);
        EXPECT_EQ(probeWaylandCompositor(runtime.file("wayland-live"), "", 10s).kind, Kind::Answers);
        // A name that is a path is not looked for in the runtime folder.
        EXPECT_EQ(probeWaylandCompositor(runtime.file("wayland-live"), "/nowhere", 10s).kind, Kind::Answers);
    }
}

// The X server is asked from this process, without a child process of its
// own (which costs the start its time, and whose end cannot be read where
// the client was started with SIGCHLD ignored, as some launchers leave it):
// with SIGCHLD as by default or ignored, a server that is not there,
// refuses or answers is told apart, and no child ends.
TEST(DisplayPlatform, TheXServerIsAskedFromThisProcess) {
    using Behaviour = test::FakeDisplayServer::Behaviour;
    // Blocked in every thread (the servers' threads take this one's mask),
    // a child's end stays pending.
    sigset_t childEnds;
    sigemptyset(&childEnds);
    sigaddset(&childEnds, SIGCHLD);
    sigset_t keptMask;
    ASSERT_EQ(pthread_sigmask(SIG_BLOCK, &childEnds, &keptMask), 0);
    const timespec none{};
    const auto forgetChildEnds = [&] {
        while (sigtimedwait(&childEnds, nullptr, &none) == SIGCHLD) {
        }
    };
    {
        const test::FakeDisplayServer refusing(Behaviour::RefusingX);
        const test::FakeDisplayServer accepting(Behaviour::AcceptingX);
        ASSERT_TRUE(refusing.listening() && accepting.listening());
        const std::pair<std::string, Kind> rows[] = {
            {":4711", Kind::Absent}, {refusing.name(), Kind::Refused}, {accepting.name(), Kind::Answers}};
        for (const bool ignored : {false, true}) {
            SCOPED_TRACE(ignored ? "SIGCHLD ignored" : "SIGCHLD as by default");
            struct sigaction disposition {};
            disposition.sa_handler = ignored ? SIG_IGN : SIG_DFL;
            struct sigaction kept {};
            ASSERT_EQ(sigaction(SIGCHLD, &disposition, &kept), 0);
            forgetChildEnds();
            for (const auto& [display, kind] : rows) {
                EXPECT_EQ(probeXServer(display, 10s).kind, kind) << display;
            }
            sigset_t pending;
            sigpending(&pending);
            EXPECT_FALSE(sigismember(&pending, SIGCHLD)) << "a child process ended";
            sigaction(SIGCHLD, &kept, nullptr);
        }
    }
    forgetChildEnds();
    pthread_sigmask(SIG_SETMASK, &keptMask, nullptr);
}

}  // namespace
}  // namespace tenmori
