#pragma once

#include <Qt>

class QWidget;

namespace tenmori {

// A modal window of the client (a question, a screen run modally) stays
// above every other window the client shows while it is up: the notices, a
// run's completion dialog, a browser window a worker opens. Such a window
// comes up below the modal windows, which are raised and activated again
// after it, and again whenever the window system activates a window the
// modal run blocks. A window that keeps itself above other windows (a
// notice) gives that up while a modal window is up, also one that was up
// before the modal window came, and takes it back when the last modal
// window has gone. Windows a modal window owns (its popups, a dialog it
// opens) are left as they are.
//
// Installed once for the whole application, by the window framework as its
// first window is made; watches every top-level widget.
void keepModalWindowsOnTop();

// Whether a stays-on-top window has given that up while a modal window is
// up (it gets it back when the last one goes).
bool isKeptBelowModalWindows(const QWidget* window);

// Sets or clears a window flag. A window on screen takes it through its
// platform window, so that it is never hidden and shown again for it (a
// window manager may lose a window unmapped just after it was mapped).
void setWindowFlagKeepingVisibility(QWidget* window, Qt::WindowType flag, bool on);

}  // namespace tenmori
