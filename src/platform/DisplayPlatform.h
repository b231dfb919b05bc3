#pragma once

#include <functional>
#include <string>

namespace tenmori {

// What the environment says about the displays at hand ("" for a variable
// that is unset or empty).
struct DisplayEnvironment {
    std::string qtPlatform;      // QT_QPA_PLATFORM: the platform the user chose for Qt
    std::string xDisplay;        // DISPLAY: an X server (XWayland in a Wayland session)
    std::string waylandDisplay;  // WAYLAND_DISPLAY: a Wayland compositor
    std::string sessionType;     // XDG_SESSION_TYPE ("wayland", "x11", ...)

    // The variables of the running process.
    static DisplayEnvironment current();
};

// The platform the client runs its windows on.
struct DisplayPlatform {
    // The platform to run on, for the client itself: "xcb", or "" for the
    // one the user chose or Qt's own choice.
    std::string platform;
    // Why the client cannot show its windows ("" when it can): said on
    // stderr, and the client ends with 1 before it makes any window.
    std::string problem;
};

// Whether the X server of the display name answers a connection.
using XServerProbe = std::function<bool(const std::string& display)>;

// Chooses the platform from the environment, before the application object
// exists. A platform the user chose (QT_QPA_PLATFORM) always stands; where
// it is the X server's ("xcb"), that server must answer. Otherwise, in a
// Wayland session (WAYLAND_DISPLAY set, or XDG_SESSION_TYPE "wayland") with
// an X server at hand that answers, the client runs on X11, where its
// windows place themselves; without one it runs on Wayland. Outside a
// Wayland session it runs on the X server of DISPLAY, which must answer.
// With no display at all it cannot run. `xServerAnswers` is asked only
// about a display the choice depends on.
DisplayPlatform chooseDisplayPlatform(const DisplayEnvironment& env, const XServerProbe& xServerAnswers);

// Connects to the X server of `display` and leaves again: whether it answers
// (false for "").
bool xServerAnswers(const std::string& display);

}  // namespace tenmori
