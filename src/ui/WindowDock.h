#pragma once

class QObject;
class QWidget;

namespace tenmori {

// The dock of a top-level window the client keeps while it is away: where
// its × sends it, and where the client brings it back from (the menu's
// ツールを表示する). It goes there minimised, as the desktop keeps it
// (maximized or not, in its taskbar), where the client can bring a
// minimised window back and the desktop carries out the minimise within
// kMinimiseAnswerMs; elsewhere (Wayland, or a manager that leaves the
// request undone) it is hidden. Nothing else of the window's state is asked
// for: it comes back as the desktop kept it, or shown again as it was left:
// maximized or full screen as it was, with its normal size for the desktop
// to restore it to, or where the client places it (where it was left) at
// its size. GUI thread only.

// How long the desktop has to carry out a minimise.
inline constexpr int kMinimiseAnswerMs = 1000;

// Takes the shown window off the screen into its dock.
void sendToDock(QWidget* window);
// Brings the window back from its dock (minimised by the dock, its user or
// the desktop, or hidden by the dock); a window on the screen stays as it is.
void bringBackFromDock(QWidget* window);

// Where the desktop cannot give a minimised window back to the client
// (Wayland), no window of the application offers a minimise: from now on,
// as long as `owner` lives, each top-level window shows without a minimise
// button, and a minimise that reaches one all the same (a title bar drawn
// with the button whatever the window asks for) is undone at once: the
// window is shown again as it was. A dialog waiting for its answer is left
// alone (hiding it would answer it). Elsewhere nothing changes.
void keepMinimisesUndoable(QObject* owner);

}  // namespace tenmori
