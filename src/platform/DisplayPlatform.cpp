#include "platform/DisplayPlatform.h"

#include <xcb/xcb.h>

#include <cstdlib>
#include <string_view>

namespace tenmori {

namespace {

constexpr char kX11Platform[] = "xcb";

std::string variable(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr ? std::string(value) : std::string();
}

// Whether the user's platform is the X server's alone: "xcb", with or
// without its options ("xcb:..."). A list of fallbacks ("xcb;offscreen")
// is Qt's to try.
bool namesX11Only(std::string_view chosen) {
    if (chosen.find(';') != std::string_view::npos) return false;
    return chosen.substr(0, chosen.find(':')) == kX11Platform;
}

std::string xServerSilent(const std::string& display) {
    if (display.empty()) return "no X server is named: DISPLAY is not set";
    return "the X server of DISPLAY=" + display + " does not answer";
}

}  // namespace

DisplayEnvironment DisplayEnvironment::current() {
    DisplayEnvironment env;
    env.qtPlatform = variable("QT_QPA_PLATFORM");
    env.xDisplay = variable("DISPLAY");
    env.waylandDisplay = variable("WAYLAND_DISPLAY");
    env.sessionType = variable("XDG_SESSION_TYPE");
    return env;
}

DisplayPlatform chooseDisplayPlatform(const DisplayEnvironment& env, const XServerProbe& xServerAnswers) {
    DisplayPlatform chosen;
    if (!env.qtPlatform.empty()) {
        if (namesX11Only(env.qtPlatform) && !xServerAnswers(env.xDisplay)) {
            chosen.problem = "cannot show its windows on the platform QT_QPA_PLATFORM=" + env.qtPlatform +
                             " names: " + xServerSilent(env.xDisplay) + ".";
        }
        return chosen;
    }
    const bool waylandSession = !env.waylandDisplay.empty() || env.sessionType == "wayland";
    if (env.xDisplay.empty() && env.waylandDisplay.empty()) {
        chosen.problem =
            "no display to show its windows on: neither DISPLAY nor WAYLAND_DISPLAY is set. Start it in a desktop "
            "session, or choose a platform that needs no display with QT_QPA_PLATFORM (e.g. offscreen).";
        return chosen;
    }
    if (!env.xDisplay.empty() && xServerAnswers(env.xDisplay)) {
        // In a Wayland session the X server is the compositor's XWayland:
        // there the client's windows can place themselves.
        if (waylandSession) chosen.platform = kX11Platform;
        return chosen;
    }
    // The compositor's own protocol, where an X server is not at hand.
    if (!env.waylandDisplay.empty()) return chosen;
    chosen.problem = "cannot show its windows: " + xServerSilent(env.xDisplay) + ".";
    return chosen;
}

bool xServerAnswers(const std::string& display) {
    if (display.empty()) return false;
    xcb_connection_t* connection = xcb_connect(display.c_str(), nullptr);
    const bool answers = xcb_connection_has_error(connection) == 0;
    xcb_disconnect(connection);
    return answers;
}

}  // namespace tenmori
