#pragma once

// The mouse as the window system hands it to the client: button events at
// a window (not sent to a control directly), each with the timestamp the
// window system would give it, so that double clicks and the windows' press
// guard see them as they see a person's clicks.
#include <QPoint>
#include <QTest>
#include <QWidget>
#include <QWindow>

namespace tenmori::test {

// The left button pressed (or released) on `control` at `at` (its middle
// when null), at the control's window, stamped `stamp` ms. The events QTest
// sends afterwards are stamped later.
inline void buttonAt(QWidget* control, QTest::MouseAction action, int stamp, QPoint at = QPoint()) {
    QWidget* window = control->window();
    const QPoint where = control->mapTo(window, at.isNull() ? control->rect().center() : at);
    // QTest stamps an event 1 ms after its last one.
    QTest::lastMouseTimestamp = stamp - 1;
    if (action == QTest::MousePress) {
        QTest::mousePress(window->windowHandle(), Qt::LeftButton, Qt::NoModifier, where, 1);
    } else {
        QTest::mouseRelease(window->windowHandle(), Qt::LeftButton, Qt::NoModifier, where, 1);
    }
}

// A click on `control` (at `at`, else its middle): pressed at `stamp`,
// released 40 ms later.
inline void clickAt(QWidget* control, int stamp, QPoint at = QPoint()) {
    buttonAt(control, QTest::MousePress, stamp, at);
    buttonAt(control, QTest::MouseRelease, stamp + 40, at);
}

// A stamp well after every mouse event sent so far, where a test's double
// click begins.
inline int freshStamp() { return QTest::lastMouseTimestamp + 5000; }

}  // namespace tenmori::test
