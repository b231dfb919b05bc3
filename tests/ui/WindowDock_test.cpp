// A window its × sends to the dock comes back from there on every desktop:
// minimised where the desktop carries the minimise out and the client can
// undo it, hidden where it cannot (Wayland) or where the desktop left the
// request undone for a moment; and it comes back as it was left. Where a
// minimise cannot be undone, no window offers one.
#include <gtest/gtest.h>

#include <QEvent>
#include <QObject>
#include <QSize>
#include <QWidget>
#include <QWindow>
#include <optional>
#include <string>
#include <vector>

#include "common/EventWait.h"
#include "platform/ui/Clock.h"
#include "platform/ui/DesktopWindows.h"
#include "ui/WindowDock.h"
#include "ui/WindowShowLog.h"

using namespace tenmori;

namespace {

using Request = RecordingDesktopWindows::Request;

// The size and states a window has as it is shown (before the window system
// takes it): a new window to the desktop takes that size as its normal one.
class ShowWatch : public QObject {
public:
    explicit ShowWatch(QWidget* window) { window->installEventFilter(this); }
    std::optional<QSize> size;
    Qt::WindowStates states;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Show) {
            const auto* window = static_cast<QWidget*>(watched);
            size = window->size();
            states = window->windowState();
        }
        return false;
    }
};

TEST(WindowDock, TheWindowGoesWhereTheDesktopCanGiveItBackAndComesBackAsItWasLeft) {
    const QSize normal(400, 300);
    const struct Case {
        const char* what;
        bool bringsBackMinimised;
        bool carriesOutMinimise;
        bool renewsHidden;
        bool hidden;  // where the window waits in the dock: hidden, else minimised
        std::vector<Request> asked;
    } cases[] = {
        {"a desktop that minimises", true, true, false, false, {Request::Minimise, Request::BringBack}},
        {"a manager that leaves the minimise undone", true, false, false, true, {Request::Minimise, Request::Renew}},
        {"Wayland, where the client cannot undo a minimise", false, true, true, true, {Request::Renew}},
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
            desktop.renewsHidden = c.renewsHidden;
            ScopedDesktopWindows installedDesktop(desktop);
            QWidget window;
            window.resize(normal);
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

            ShowWatch shown(&window);
            bringBackFromDock(&window);
            EXPECT_TRUE(window.isVisible());
            EXPECT_FALSE(window.isMinimized());
            EXPECT_EQ(window.windowState() & ~Qt::WindowActive, left);
            EXPECT_EQ(desktop.requests, c.asked);
            // A new window to the desktop shows at its normal size, asking to
            // be maximized where it was: the desktop restores it to that size.
            if (c.renewsHidden) {
                ASSERT_TRUE(shown.size.has_value());
                EXPECT_EQ(*shown.size, normal);
                EXPECT_EQ(shown.states & ~Qt::WindowActive, left);
            }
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

// Where the desktop cannot give a minimised window back, a window shows
// without a minimise button, and a minimise from its title bar (drawn with
// the button all the same) is undone: the window is shown again as it was.
// Where the desktop can, both are left as they are.
TEST(WindowDock, AMinimiseIsOfferedOnlyWhereItCanBeUndone) {
    for (const bool bringsBackMinimised : {true, false}) {
        for (const Qt::WindowState left : {Qt::WindowNoState, Qt::WindowMaximized}) {
            SCOPED_TRACE(bringsBackMinimised ? "a desktop that brings it back" : "Wayland");
            SCOPED_TRACE(left == Qt::WindowMaximized ? "maximized" : "normal");
            RecordingDesktopWindows desktop;
            desktop.bringsBackMinimised = bringsBackMinimised;
            ScopedDesktopWindows installedDesktop(desktop);
            QObject owner;
            keepMinimisesUndoable(&owner);
            test::WindowShowLog::shared();
            QWidget window;
            window.resize(400, 300);
            window.setWindowState(left);
            window.show();
            ASSERT_NE(window.windowHandle(), nullptr);
            EXPECT_EQ((window.windowHandle()->flags() & Qt::WindowMinimizeButtonHint) != 0, bringsBackMinimised);

            // As the title bar's button asks.
            const size_t shown = test::WindowShowLog::shared().of(&window).size();
            window.windowHandle()->setWindowState(Qt::WindowMinimized);
            if (bringsBackMinimised) {
                test::spinUntil([] { return false; }, 100);
                EXPECT_TRUE(window.isMinimized());
                continue;
            }
            EXPECT_TRUE(test::spinUntil(
                [&] {
                    const std::vector<std::string> log = test::WindowShowLog::shared().of(&window);
                    return log.size() > shown && log.back() == "show";
                },
                5000))
                << "not shown again";
            // Time for the window system to tell the minimise, were it to.
            test::spinUntil([] { return false; }, 300);
            EXPECT_TRUE(window.isVisible());
            EXPECT_EQ(window.windowState() & ~Qt::WindowActive, left);
            EXPECT_FALSE(window.windowHandle()->flags() & Qt::WindowMinimizeButtonHint);
        }
    }
}

}  // namespace
