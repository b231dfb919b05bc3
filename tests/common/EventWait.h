#pragma once

// Waiting in tests that run the event loop: the windows' workers post their
// progress and completion steps to it.

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QThread>

namespace tenmori::test {

// Lets queued calls and deferred deletions run.
inline void settleEvents() {
    QCoreApplication::processEvents(QEventLoop::AllEvents);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// Runs the event loop until `done` holds or `limitMs` passed; whether it
// held. Once it holds, queued calls and deferred deletions run too.
template <class Condition>
bool spinUntil(Condition done, int limitMs = 10000) {
    QElapsedTimer clock;
    clock.start();
    while (!done()) {
        if (clock.elapsed() > limitMs) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(1);
    }
    settleEvents();
    return true;
}

}  // namespace tenmori::test
