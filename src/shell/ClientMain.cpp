#include "shell/ClientMain.h"

#include <QApplication>
#include <memory>

namespace tenmori {

int runClient(QApplication& app, QVDAppDelegate::Services services,
              const std::function<void(QVDAppDelegate&)>& started) {
    // A client of the tray: closing its last window does not end it.
    app.setQuitOnLastWindowClosed(false);
    auto delegate = std::make_unique<QVDAppDelegate>(std::move(services));
    delegate->applicationDidFinishLaunching();
    if (delegate->hasTerminated()) return delegate->exitStatus();
    if (started) started(*delegate);
    const int status = app.exec();
    return delegate->hasTerminated() ? delegate->exitStatus() : status;
}

}  // namespace tenmori
