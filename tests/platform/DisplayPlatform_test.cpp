#include "platform/DisplayPlatform.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tenmori {
namespace {

// The platform from every kind of environment: the X server probe answers
// for the displays listed as live and records what it was asked.
TEST(DisplayPlatform, ChoosesFromTheEnvironment) {
    struct Row {
        const char* what;
        DisplayEnvironment env;          // QT_QPA_PLATFORM, DISPLAY, WAYLAND_DISPLAY, XDG_SESSION_TYPE
        bool xAnswers;                   // the X server of DISPLAY answers
        const char* platform;            // what the client sets for itself
        bool runs;                       // false: it says why and ends
        std::vector<std::string> asked;  // the displays the probe was asked about
    };
    const Row rows[] = {
        // A Wayland session with XWayland: X11, where windows place themselves.
        {"wayland display and X", {"", ":0", "wayland-0", "wayland"}, true, "xcb", true, {":0"}},
        {"wayland display only named", {"", ":1", "wayland-1", ""}, true, "xcb", true, {":1"}},
        {"wayland session type only", {"", ":0", "", "wayland"}, true, "xcb", true, {":0"}},
        // Its X server silent: the compositor's own protocol, or nothing.
        {"wayland, X silent", {"", ":0", "wayland-0", "wayland"}, false, "", true, {":0"}},
        {"wayland session type, X silent", {"", ":0", "", "wayland"}, false, "", false, {":0"}},
        // A Wayland session without an X server: Wayland.
        {"wayland without X", {"", "", "wayland-0", "wayland"}, true, "", true, {}},
        // An X session: Qt's own choice, once the server answers.
        {"X session", {"", ":0", "", "x11"}, true, "", true, {":0"}},
        {"X without a session type", {"", "localhost:10.0", "", ""}, true, "", true, {"localhost:10.0"}},
        {"X silent", {"", ":99", "", "x11"}, false, "", false, {":99"}},
        // The user's choice always stands.
        {"user chose wayland with X at hand", {"wayland", ":0", "wayland-0", "wayland"}, true, "", true, {}},
        {"user chose xcb in a wayland session", {"xcb", ":0", "wayland-0", "wayland"}, true, "", true, {":0"}},
        {"user chose offscreen, no display", {"offscreen", "", "", ""}, false, "", true, {}},
        {"user chose minimal, no display", {"minimal", "", "", "tty"}, false, "", true, {}},
        {"user chose a list", {"xcb;offscreen", "", "", ""}, false, "", true, {}},
        // ... but xcb needs its X server.
        {"user chose xcb, X silent", {"xcb", ":99", "", ""}, false, "", false, {":99"}},
        {"user chose xcb with options, X silent", {"xcb:nograb", ":99", "", ""}, false, "", false, {":99"}},
        {"user chose xcb, no DISPLAY", {"xcb", "", "wayland-0", "wayland"}, false, "", false, {""}},
        // No display at all.
        {"nothing", {"", "", "", ""}, true, "", false, {}},
        {"a tty session", {"", "", "", "tty"}, true, "", false, {}},
        {"wayland session type without its display", {"", "", "", "wayland"}, true, "", false, {}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        std::vector<std::string> asked;
        const DisplayPlatform chosen = chooseDisplayPlatform(row.env, [&](const std::string& display) {
            asked.push_back(display);
            return row.xAnswers && !display.empty();
        });
        EXPECT_EQ(chosen.platform, row.platform);
        EXPECT_EQ(chosen.problem.empty(), row.runs) << chosen.problem;
        EXPECT_EQ(asked, row.asked);
    }
}

// What the client says names the cause and the way out.
TEST(DisplayPlatform, SaysWhyItCannotRun) {
    struct Row {
        DisplayEnvironment env;
        std::vector<std::string> said;
    };
    const Row rows[] = {
        {{"", "", "", ""}, {"no display", "DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM", "offscreen"}},
        {{"xcb", ":99", "", ""}, {"QT_QPA_PLATFORM=xcb", "DISPLAY=:99", "does not answer"}},
        {{"xcb", "", "", ""}, {"QT_QPA_PLATFORM=xcb", "DISPLAY is not set"}},
        {{"", ":99", "", ""}, {"DISPLAY=:99", "does not answer"}},
    };
    for (const Row& row : rows) {
        const DisplayPlatform chosen = chooseDisplayPlatform(row.env, [](const std::string&) { return false; });
        for (const std::string& part : row.said) {
            EXPECT_NE(chosen.problem.find(part), std::string::npos) << chosen.problem << " lacks " << part;
        }
    }
}

// The real probe: a display that no server holds does not answer.
TEST(DisplayPlatform, AnXServerThatIsNotThereDoesNotAnswer) {
    EXPECT_FALSE(xServerAnswers(""));
    EXPECT_FALSE(xServerAnswers(":4711"));
    EXPECT_FALSE(xServerAnswers("not a display"));
}

}  // namespace
}  // namespace tenmori
