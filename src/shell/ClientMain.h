#pragma once

#include <functional>

#include "shell/QVDAppDelegate.h"

class QApplication;

namespace tenmori {

// Runs the client in `app`: the application object with `services`, its
// start-up, then the event loop until the client ends. `started` (when
// given) sees the application once it runs. Returns the exit status: the
// start-up's failure status without entering the event loop, else the
// loop's.
int runClient(QApplication& app, QVDAppDelegate::Services services,
              const std::function<void(QVDAppDelegate&)>& started = nullptr);

}  // namespace tenmori
