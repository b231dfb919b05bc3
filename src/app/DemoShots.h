#pragma once

namespace tenmori {

class QVDAppDelegate;

// For the demo: when TENMORI_DEMO_SHOTS names a folder, the client writes
// pictures of its open windows and of its menu there once it has settled
// (and of the whole screen under a window system), printing each file's
// path; with TENMORI_DEMO_QUIT=1 it then ends. Nothing without the variable.
void scheduleDemoShots(QVDAppDelegate& delegate);

}  // namespace tenmori
