#pragma once

class QWidget;

namespace tenmori {

// The dock of a top-level window the client keeps while it is away: where
// its × sends it, and where the client brings it back from (the menu's
// ツールを表示する). It goes there minimised, as the desktop keeps it
// (maximized or not, in its taskbar), where the client can bring a
// minimised window back and the desktop carries out the minimise within
// kMinimiseAnswerMs; elsewhere (Wayland, or a manager that leaves the
// request undone) it is hidden. Nothing else of the window's state is asked
// for: it comes back as the desktop kept it, or shown again as it was left.
// GUI thread only.

// How long the desktop has to carry out a minimise.
inline constexpr int kMinimiseAnswerMs = 1000;

// Takes the shown window off the screen into its dock.
void sendToDock(QWidget* window);
// Brings the window back from its dock (minimised by the dock, its user or
// the desktop, or hidden by the dock); a window on the screen stays as it is.
void bringBackFromDock(QWidget* window);

}  // namespace tenmori
