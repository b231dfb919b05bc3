// A window its × sends to the dock comes back from there on every desktop:
// minimised where the desktop carries the minimise out and the client can
// undo it, hidden where it cannot (Wayland) or where the desktop left the
// request undone for a moment; and it comes back as it was left.
#include <gtest/gtest.h>

#include <QWidget>
#include <vector>

#include "platform/ui/Clock.h"
#include "platform/ui/DesktopWindows.h"
#include "ui/WindowDock.h"

using namespace tenmori;

namespace {

using Request = RecordingDesktopWindows::Request;

TEST(WindowDock, TheWindowGoesWhereTheDesktopCanGiveItBackAndComesBackAsItWasLeft) {
    const struct Case {
        const char* what;
        bool bringsBackMinimised;
        bool carriesOutMinimise;
        bool hidden;  // where the window waits in the dock: hidden, else minimised
        std::vector<Request> asked;
    } cases[] = {
        {"a desktop that minimises", true, true, false, {Request::Minimise, Request::BringBack}},
        {"a manager that leaves the minimise undone", true, false, true, {Request::Minimise}},
        {"Wayland, where the client cannot undo a minimise", false, true, true, {}},
    };
    for (const Case& c : cases) {
        for (const Qt::WindowState left : {Qt::WindowNoState, Qt::WindowMaximized}) {
            SCOPED_TRACE(c.what);
            SCOPED_TRACE(left == Qt::WindowMaximized ? "maximized" : "normal");
            RecordingClock clock;
            ScopedClock installedClock(clock);
            RecordingDesktopWindows desktop;
            desktop.bringsBackMinimised = c.bringsBackMinimised;
            desktop.carriesOutMinimise = c.carriesOutMinimise;
            ScopedDesktopWindows installedDesktop(desktop);
            QWidget window;
            window.resize(400, 300);
            window.setWindowState(left);
            window.show();

            sendToDock(&window);
            // A moment for the desktop to answer, short of its end, then past it.
            clock.advance(kMinimiseAnswerMs - 1);
            EXPECT_EQ(window.isVisible(), c.bringsBackMinimised);
            clock.advance(1);
            EXPECT_EQ(window.isHidden(), c.hidden);
            EXPECT_EQ(window.isMinimized(), !c.hidden);
            // Sent again while away: nothing more is asked.
            sendToDock(&window);
            // A desktop may drop the state of a window taken off the screen.
            if (c.hidden) window.setWindowState(Qt::WindowNoState);

            bringBackFromDock(&window);
            EXPECT_TRUE(window.isVisible());
            EXPECT_FALSE(window.isMinimized());
            EXPECT_EQ(window.windowState() & ~Qt::WindowActive, left);
            EXPECT_EQ(desktop.requests, c.asked);
            // On the screen again, the late end of the wait changes nothing.
            clock.advance(kMinimiseAnswerMs);
            EXPECT_TRUE(window.isVisible());
        }
    }
}

// A desktop that carries the minimise out a moment later, and a user who
// brings the window back from the desktop's taskbar within that moment: the
// window is never hidden.
TEST(WindowDock, AMinimiseCarriedOutLateIsNotUndone) {
    RecordingClock clock;
    ScopedClock installedClock(clock);
    RecordingDesktopWindows desktop;
    desktop.carriesOutMinimise = false;
    ScopedDesktopWindows installedDesktop(desktop);
    QWidget window;
    window.resize(400, 300);
    window.show();
    sendToDock(&window);
    clock.advance(kMinimiseAnswerMs / 2);
    window.setWindowState(Qt::WindowMinimized);  // the desktop's late answer
    clock.advance(kMinimiseAnswerMs / 4);
    window.setWindowState(Qt::WindowNoState);  // its user, from the taskbar
    clock.advance(kMinimiseAnswerMs);
    EXPECT_TRUE(window.isVisible());
    EXPECT_FALSE(window.isMinimized());
}

}  // namespace
