#pragma once

#include <chrono>
#include <functional>
#include <string>

namespace tenmori {

// What the environment says about the displays at hand ("" for a variable
// that is unset or empty).
struct DisplayEnvironment {
    std::string qtPlatform;       // QT_QPA_PLATFORM: the platform the user chose for Qt
    std::string xDisplay;         // DISPLAY: an X server (XWayland in a Wayland session)
    std::string waylandDisplay;   // WAYLAND_DISPLAY: a Wayland compositor
    std::string sessionType;      // XDG_SESSION_TYPE ("wayland", "x11", ...)
    std::string runtimeDir = {};  // XDG_RUNTIME_DIR: where a relative WAYLAND_DISPLAY is

    // The variables of the running process.
    static DisplayEnvironment current();
};

// The platform the client runs its windows on.
struct DisplayPlatform {
    // What Qt is given in place of QT_QPA_PLATFORM while the client starts:
    // "xcb" or "wayland" where the user chose no platform, the user's list
    // from its first platform that can show the windows on where one before
    // it cannot, or "" for the user's choice as it stands or Qt's own.
    std::string platform;
    // Why the client cannot show its windows ("" when it can): said on
    // stderr, and the client ends with 1 before it makes any window.
    std::string problem;
};

// What a display server did when it was connected to.
struct DisplayAnswer {
    enum class Kind {
        Answers,   // it took the connection and answered
        Absent,    // nothing could be connected to (or it hung up at once)
        Refused,   // it answered that it refuses the connection
        Silent,    // it took the connection and did not answer in time
        NoScreen,  // it answered, but has no screen of the number the display names
    };
    Kind kind = Kind::Absent;
    // The server's reason for a refusal, what stood in the way of the
    // connection, or which screen is missing ("" where there is nothing to
    // add).
    std::string detail;

    bool answers() const { return kind == Kind::Answers; }
};

// How a display is asked: the X server of a display name, the Wayland
// compositor of a WAYLAND_DISPLAY (with the XDG_RUNTIME_DIR a relative one
// is found in).
using XServerProbe = std::function<DisplayAnswer(const std::string& display)>;
using WaylandProbe = std::function<DisplayAnswer(const std::string& waylandDisplay, const std::string& runtimeDir)>;

// How long a server that took the connection is waited for.
inline constexpr std::chrono::milliseconds kDisplayProbeBound{5000};

// Chooses the platform from the environment, before the application object
// exists. A platform the user chose (QT_QPA_PLATFORM) always stands: it
// names one platform or a list Qt tries in turn ("xcb;wayland"), each
// written in any case, with or without options ("xcb:nograb"); the X
// server's (xcb) needs its X server to answer and Wayland's (wayland...)
// its compositor (one Qt judges by itself, such as offscreen, can always
// be tried). Qt gets the list from the first platform that can show the
// windows on, so that it never waits on a server that took the connection
// and does not answer; the client cannot run when no platform of the list
// can. Otherwise, in a Wayland session (WAYLAND_DISPLAY set, or
// XDG_SESSION_TYPE "wayland") with an X server at hand that answers, the
// client runs on X11, where its windows place themselves; without one it
// runs on Wayland, once the compositor of WAYLAND_DISPLAY answers. Outside
// a Wayland session it runs on the X server of DISPLAY, which must answer
// (with the screen the display names). With no display at all it cannot
// run. The probes are asked only about the displays the choice
// depends on, each at most once.
DisplayPlatform chooseDisplayPlatform(const DisplayEnvironment& env, const XServerProbe& xServer,
                                      const WaylandProbe& wayland);

// Connects to the X server of `display` (over its Unix socket, or TCP to a
// host named) with the authorization the user's authorization file holds
// for it, waits at most `bound` in all for its answer to the connection's
// setup, and leaves again, all in this process; a refusal's reason is the
// server's own (nothing of it goes to stderr). NoScreen when the server
// lacks the screen the display names. Absent for "".
DisplayAnswer probeXServer(const std::string& display, std::chrono::milliseconds bound = kDisplayProbeBound);

// Connects to the Wayland compositor's socket that `waylandDisplay` names
// ("wayland-0" for ""; relative to `runtimeDir` unless absolute) and waits
// at most `bound` in all for its answer to a round trip.
DisplayAnswer probeWaylandCompositor(const std::string& waylandDisplay, const std::string& runtimeDir,
                                     std::chrono::milliseconds bound = kDisplayProbeBound);

}  // namespace tenmori
