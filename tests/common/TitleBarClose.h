#pragma once

// Closing a window as its title bar's × does, on any platform the tests run
// on: the window system's close reaches the window's handle as a
// spontaneous close event, which the window may refuse.

#include <QtTest/qtestspontaneevent.h>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QWidget>
#include <QWindow>

namespace tenmori::test {

// Whether the window took the close (a window not on screen has nothing to close).
inline bool closeByTitleBar(QWidget* window) {
    QWindow* handle = window->windowHandle();
    if (handle == nullptr) return false;
    QCloseEvent close;
    QSpontaneKeyEvent::setSpontaneous(&close);
    QCoreApplication::sendEvent(handle, &close);
    return close.isAccepted();
}

}  // namespace tenmori::test
