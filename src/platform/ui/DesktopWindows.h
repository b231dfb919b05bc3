#pragma once

#include <Qt>
#include <map>
#include <vector>

#include "platform/ui/ScopedSeam.h"

class QWidget;

namespace tenmori {

// What the desktop reports of the client's top-level windows, and the
// requests the client makes of it beyond showing and hiding a window:
// minimise it, bring it back from there, and put it back in the normal
// layer once it no longer stays on top. The state is the desktop's
// own, never the one the client last asked for: Qt's X11 platform keeps
// the state the client asked for, misses a window manager deleting
// _NET_WM_STATE as it restores a window, and changes a maximized window's
// state on its way to the dock (un-maximize, minimise, maximize again,
// which a manager may answer by showing the window again). On X11 the
// state is therefore read from the X server and the requests go to the
// window manager directly. GUI thread only.
class DesktopWindows {
public:
    virtual ~DesktopWindows();

    // The installed desktop, else the real one (SystemDesktopWindows).
    static DesktopWindows& current();
    // Installs `desktop` (null: the real one again); returns the one it
    // replaced (null for the real one). Prefer ScopedDesktopWindows.
    static DesktopWindows* install(DesktopWindows* desktop);

    // Whether the client can bring a minimised window back itself: false on
    // Wayland, where only the compositor's own switcher can.
    virtual bool canBringBackMinimised() const = 0;
    // Of Qt::WindowMinimized, Qt::WindowMaximized and Qt::WindowFullScreen,
    // those the desktop reports for the shown `window` (on X11: WM_STATE
    // iconic, and _NET_WM_STATE). A maximized window in the dock reports
    // both, as the manager keeps it.
    virtual Qt::WindowStates reportedStates(const QWidget* window) const = 0;
    // Asks the desktop to minimise the shown window and nothing else: a
    // maximized window stays maximized in the dock. The desktop answers
    // later, or not at all.
    virtual void minimise(QWidget* window) = 0;
    // Asks the desktop to bring the minimised window back in the state it
    // kept for it (maximized or not); nothing for a window not minimised.
    virtual void bringBack(QWidget* window) = 0;
    // Called as the client shows a window it hid: waits, at most
    // kReleaseWaitMs, until the desktop has let go of the window (on X11 the
    // window manager has withdrawn it: no WM_STATE, or withdrawn). A window
    // mapped again while its manager is still letting go of it is left
    // unmanaged by some managers (IceWM): no frame, no maximize, no move.
    virtual void awaitRelease(const QWidget* window) = 0;
    // Called as the client has hidden a window it will show again as it was
    // left, with the states (of Qt::WindowMaximized and Qt::WindowFullScreen)
    // it had on the desktop; returns whether the desktop will take the window
    // as a new one then: on Wayland always (a hidden window's surface goes
    // with it), on X11 for a window in neither state, whose X window it lets
    // go of (a window manager may put a withdrawn window mapped again where
    // it wants: weston's at the corner of the frame it drew, 32 px up and
    // left of where the window stood; a maximized one it keeps as it was,
    // with its normal size). A new window stands where the client asks, and
    // takes the size it shows with as its normal size.
    virtual bool renew(QWidget* window, Qt::WindowStates states) = 0;
    // Called as the shown window gives up staying above other windows, after
    // Qt has asked the desktop for that: on X11 also asks the window manager
    // to put it back in its normal layer (_WIN_LAYER). A manager may keep a
    // window that was mapped with _NET_WM_STATE_ABOVE in its top layer
    // against the request to remove that state (IceWM), over the window that
    // should now stand above it.
    virtual void leaveTopLayer(QWidget* window) = 0;
};

// How long the desktop has to let go of a hidden window.
inline constexpr int kReleaseWaitMs = 500;

using ScopedDesktopWindows = ScopedSeam<DesktopWindows>;

// The desktop the client runs on: on X11 its window manager, read and
// asked through the X server; elsewhere Qt's own window states.
class SystemDesktopWindows final : public DesktopWindows {
public:
    bool canBringBackMinimised() const override;
    Qt::WindowStates reportedStates(const QWidget* window) const override;
    void minimise(QWidget* window) override;
    void bringBack(QWidget* window) override;
    void awaitRelease(const QWidget* window) override;
    bool renew(QWidget* window, Qt::WindowStates states) override;
    void leaveTopLayer(QWidget* window) override;
};

// For tests: a desktop that carries out a minimise at once through Qt's
// window state (or not at all), lets the client bring a window back (or
// not, as Wayland), may report another state than Qt's, and records what
// it was asked.
class RecordingDesktopWindows final : public DesktopWindows {
public:
    enum class Request { Minimise, BringBack, Renew };

    bool canBringBackMinimised() const override { return bringsBackMinimised; }
    // The state set for the window in `reported`, else Qt's.
    Qt::WindowStates reportedStates(const QWidget* window) const override;
    void minimise(QWidget* window) override;
    void bringBack(QWidget* window) override;
    // Nothing to wait for: the client's own window states.
    void awaitRelease(const QWidget*) override {}
    // Recorded; the window keeps its platform window. Returns renewsHidden.
    bool renew(QWidget*, Qt::WindowStates) override;
    // Nothing beyond Qt's own window flags.
    void leaveTopLayer(QWidget*) override {}

    // False: as Wayland, where the client cannot undo a minimise.
    bool bringsBackMinimised = true;
    // False: as a window manager that leaves a minimise request undone.
    bool carriesOutMinimise = true;
    // True: as Wayland, where a window shown again is a new one.
    bool renewsHidden = false;
    // States the desktop reports instead of Qt's, by window.
    std::map<const QWidget*, Qt::WindowStates> reported;
    // What was asked, in order.
    std::vector<Request> requests;
};

}  // namespace tenmori
