// A window the client placed belongs to its user once it stands framed at
// its place: under a window manager, with and without the frame it draws,
// the storage browser and a resizable form opened at its opener's origin are
// maximized and restored, resized from the bottom edge and moved by a pager
// right after they show, and each keeps what was done to it. The browser
// opens centred, goes to the dock with its × and comes back from the menu
// maximized as it went there, and stores its normal size whatever way it
// was maximized and restored. How soon a window manager frames a window on
// a loaded machine is beyond a test's bounds: the test runs by hand
// (scripts/with-window-manager [--frameless | --wm fluxbox | --wm icewm]
// <e2e-gui tests> --gtest_filter='WindowOwnership.*') and is skipped
// elsewhere.
#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QPoint>
#include <QProcess>
#include <QRect>
#include <QSize>
#include <QString>
#include <QStringList>
#include <QWindow>
#include <algorithm>
#include <functional>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "browser/BrowserWindowFixture.h"
#include "common/EventWait.h"
#include "common/WindowStacking.h"
#include "e2e-gui/RegisteredScreens.h"
#include "mynumber/MyNumberScreens.h"
#include "platform/ui/DesktopWindows.h"
#include "protocol/ServiceFixture.h"
#include "shell/QVDAppDelegate.h"
#include "shell/ShellTables.h"
#include "shell/TrayMenuWindow.h"
#include "storage/ConnectSettings.h"
#include "storage/WindowSettings.h"
#include "ui/QVDExWindowController.h"
#include "ui/QVDWindow.h"
#include "ui/WindowDock.h"
#include "ui/WindowPlacement.h"
#include "ui/WindowShowLog.h"

namespace tenmori {
namespace {

QString idOf(QWidget* window) { return QString::number(window->winId()); }

// Whether the window manager holds the window as a shown one (WM_STATE
// normal): a window it is not managing is neither framed, maximized nor
// moved by it.
bool heldByTheManager(QWidget* window) {
    QProcess xprop;
    xprop.start("xprop", {"-id", idOf(window), "WM_STATE"});
    return xprop.waitForFinished(5000) && xprop.readAllStandardOutput().contains("window state: Normal");
}

// Waits until the window manager shows the window (exposed once framed) as
// a window it manages, and for its placement to have run.
bool shownByTheManager(QWidget* window) {
    const bool exposed = test::spinUntil(
        [&] { return window->windowHandle() != nullptr && window->windowHandle()->isExposed(); }, 20000);
    test::spinUntil([] { return false; }, 300);
    return exposed && test::spinUntil([&] { return heldByTheManager(window); }, 5000);
}

// The window manager's state of the window (_NET_WM_STATE); empty where it
// cannot be read.
QString managerStateOf(QWidget* window) {
    QProcess xprop;
    xprop.start("xprop", {"-id", idOf(window), "_NET_WM_STATE"});
    if (!xprop.waitForFinished(5000)) return {};
    return QString::fromLatin1(xprop.readAllStandardOutput());
}

bool maximizedForTheManager(QWidget* window) {
    const QString state = managerStateOf(window);
    return state.contains("_NET_WM_STATE_MAXIMIZED_VERT") && state.contains("_NET_WM_STATE_MAXIMIZED_HORZ");
}

// Closes the window with its title bar's ×, as the window manager sends it
// (while the session lasts the browser goes to the dock), and waits until it
// stands in the dock for the manager too, and still stands there a moment
// later: on its way there a manager may report passing states for a moment,
// and one that was asked for another state on the way shows it again.
bool closedToTheDock(QWidget* window) {
    if (!test::runWindowTool("wmctrl", {"-i", "-c", idOf(window)})) return false;
    const auto docked = [&] {
        return window->isMinimized() && managerStateOf(window).contains("_NET_WM_STATE_HIDDEN");
    };
    const bool went = test::spinUntil(docked, 5000);
    test::spinUntil([] { return false; }, 500);
    return went && docked();
}

// Maximizes or restores the window with the window manager's own control,
// as its user does: fluxbox's and IceWM's Alt+F10, a double click on
// openbox's title bar; where the manager draws none (openbox frameless), a
// pager's toggle.
bool toggleMaximizedAsItsUser(QWidget* window) {
    const QString manager = test::windowManagerName();
    if (manager == QLatin1String("Fluxbox") || manager.startsWith(QLatin1String("IceWM"))) {
        return test::runWindowTool("xdotool", {"windowactivate", "--sync", idOf(window), "key", "alt+F10"});
    }
    const QRect frame = test::drawnFrameOf(window);
    const QRect content = window->geometry();
    if (content.top() - frame.top() > 4) {
        const QPoint title(frame.center().x(), (frame.top() + content.top()) / 2);
        return test::runWindowTool("xdotool", {"mousemove", QString::number(title.x()), QString::number(title.y()),
                                               "click", "--repeat", "2", "--delay", "120", "1"});
    }
    return test::runWindowTool("wmctrl", {"-i", "-r", idOf(window), "-b", "toggle,maximized_vert,maximized_horz"});
}

// The frame as the window system tells it.
QRect frameOf(QWidget* window) { return window->geometry().marginsAdded(frameMarginsOf(window)); }

std::string describe(const QRect& frame) {
    return std::to_string(frame.x()) + "," + std::to_string(frame.y()) + " " + std::to_string(frame.width()) + "x" +
           std::to_string(frame.height());
}

class WindowOwnership : public test::ServiceFixture {
protected:
    void SetUp() override {
        if (!test::underWindowManager()) GTEST_SKIP() << "no window manager frames windows";
        client_ = std::make_unique<test::LoggedInClient>();
        // The terminal's id is stored, as for a user past the terminal's
        // check: the menu's ツールを表示する leads to the browser.
        client_->app->records().connectSettings->setTerminalAuthId("terminal-1");
        browser_ = client_->lastBrowser();
        ASSERT_NE(browser_, nullptr);
        ASSERT_TRUE(test::spinUntil([&] { return !browser_->fileListIsBusy(); }));
    }
    // The menu's ツールを表示する, as its user chooses it.
    void showToolsFromTheMenu() { client_->app->menuItem(MenuCommand::Settings)->trigger(); }
    // The size the browser stores, once its resize has ended (a moment
    // after the window's last size change).
    QSize storedSize() {
        client_->clock.advance(1000);
        return QSize(browser_->windowSettings()->getWindowWidth(), browser_->windowSettings()->getWindowHeight());
    }

    void TearDown() override {
        employee_.reset();
        browser_.reset();
        client_.reset();
    }

    // The windows of the table: the browser, and the employee registration
    // form opened at the browser's origin as its screens open it.
    struct Row {
        const char* what;
        std::function<QWidget*()> show;
    };
    std::vector<Row> rows() {
        return {
            {"the storage browser",
             [this] {
                 QWidget* window = browser_->window();
                 window->show();
                 return window;
             }},
            {"the employee registration form",
             [this] {
                 employee_ = MyNumberScreenTable::shared().make(MyNumberScreen::ZARP0210);
                 auto* screen = dynamic_cast<QVDExWindowController*>(employee_.get());
                 if (screen == nullptr) return static_cast<QWidget*>(nullptr);
                 screen->moveToLocation(browser_->getLocation());
                 screen->window()->show();
                 return static_cast<QWidget*>(screen->window());
             }},
        };
    }

    test::ScreenSeams seams_;
    test::ScreenRegistrations registrations_;
    std::unique_ptr<test::LoggedInClient> client_;
    std::shared_ptr<test::TestBrowserWindow> browser_;
    std::shared_ptr<QVDWindowController> employee_;
};

// The browser opens centred in the available area by its frame, not at the
// login window's origin.
TEST_F(WindowOwnership, TheBrowserOpensCentred) {
    QWidget* window = browser_->window();
    window->show();
    ASSERT_TRUE(shownByTheManager(window));
    const QRect frame = frameOf(window);
    EXPECT_EQ(frame.topLeft(), frameCentred(frame.size(), availableAreaOf(window))) << describe(frame);
}

// Maximized and restored 5 times, each time as soon as the window stands
// shown again (a manager may change the frame as it maximizes, while the
// client still looks at how the window was framed): the window is maximized
// each time and comes back at the size it had. A manager may refuse to
// maximize a window that cannot grow at all (IceWM): such a window is left
// out there.
TEST_F(WindowOwnership, MaximizeAndRestoreHold) {
    for (const Row& row : rows()) {
        SCOPED_TRACE(row.what);
        QWidget* window = row.show();
        ASSERT_NE(window, nullptr);
        ASSERT_TRUE(shownByTheManager(window));
        const QSize size = window->size();
        for (int round = 0; round < 5; ++round) {
            SCOPED_TRACE(round);
            if (round > 0) {
                window->hide();
                window->show();
                ASSERT_TRUE(shownByTheManager(window));
            }
            ASSERT_TRUE(
                test::runWindowTool("wmctrl", {"-i", "-r", idOf(window), "-b", "add,maximized_vert,maximized_horz"}));
            const bool cannotGrow = window->maximumWidth() <= size.width() || window->maximumHeight() <= size.height();
            if (round == 0 && cannotGrow && !test::spinUntil([&] { return maximizedForTheManager(window); }, 3000)) {
                break;
            }
            EXPECT_TRUE(test::spinUntil([&] { return window->isMaximized(); }, 5000))
                << managerStateOf(window).toStdString();
            test::spinUntil([] { return false; }, 300);
            EXPECT_TRUE(window->isMaximized()) << "the maximized state was dropped";
            ASSERT_TRUE(test::runWindowTool("wmctrl",
                                            {"-i", "-r", idOf(window), "-b", "remove,maximized_vert,maximized_horz"}));
            EXPECT_TRUE(test::spinUntil([&] { return !window->isMaximized() && window->size() == size; }, 5000))
                << window->width() << "x" << window->height() << " for " << size.width() << "x" << size.height();
        }
        window->hide();
    }
}

// Maximized, closed with its × (while the session lasts it goes to the
// dock, and stays there) and shown again from the menu's ツールを表示する,
// the browser comes back maximized: also when a listing starts as it comes back, or ran while
// it was away. What it stores as its size is its normal size throughout,
// and restored it takes that size again.
TEST_F(WindowOwnership, TheBrowserComesBackMaximizedAsItWasClosed) {
    QWidget* window = browser_->window();
    window->show();
    ASSERT_TRUE(shownByTheManager(window));
    const QSize normal = window->size();
    const struct Case {
        const char* what;
        bool listingWhileAway;
        bool listingAsItComesBack;
    } cases[] = {
        {"nothing listed meanwhile", false, false},
        {"a listing while it is away", true, false},
        {"a listing as it comes back", false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(
            test::runWindowTool("wmctrl", {"-i", "-r", idOf(window), "-b", "add,maximized_vert,maximized_horz"}));
        ASSERT_TRUE(test::spinUntil([&] { return window->isMaximized() && window->size() != normal; }, 5000));
        EXPECT_EQ(storedSize(), normal);

        ASSERT_TRUE(closedToTheDock(window)) << "not sent to the dock";
        if (c.listingWhileAway) {
            browser_->reloadFileList(false);
            ASSERT_TRUE(test::spinUntil([&] { return !browser_->fileListIsBusy(); }));
        }
        showToolsFromTheMenu();
        if (c.listingAsItComesBack) browser_->reloadFileList(false);
        EXPECT_TRUE(test::spinUntil([&] { return !window->isMinimized() && window->isVisible(); }, 5000));
        EXPECT_TRUE(test::spinUntil([&] { return window->isMaximized() && maximizedForTheManager(window); }, 5000))
            << "came back not maximized";
        ASSERT_TRUE(test::spinUntil([&] { return !browser_->fileListIsBusy(); }));
        // Time for the manager to drop the state, were it to.
        test::spinUntil([] { return false; }, 500);
        EXPECT_TRUE(window->isMaximized() && maximizedForTheManager(window)) << "the maximized state was dropped";
        EXPECT_EQ(storedSize(), normal);

        ASSERT_TRUE(
            test::runWindowTool("wmctrl", {"-i", "-r", idOf(window), "-b", "remove,maximized_vert,maximized_horz"}));
        EXPECT_TRUE(test::spinUntil([&] { return !window->isMaximized() && window->size() == normal; }, 5000))
            << window->width() << "x" << window->height();
        EXPECT_EQ(storedSize(), normal);
    }
}

// Moved by its user and closed with its ×, or maximized and closed, 20
// times in turn, the browser goes to the dock and stays there (IceWM showed
// a maximized one again, answering the client's own passing requests), and
// comes back from the menu where and as its user left it; restored, it
// stands where it was last moved, at its normal size.
TEST_F(WindowOwnership, TheBrowserComesBackWhereAndAsItsUserLeftIt) {
    QWidget* window = browser_->window();
    window->show();
    ASSERT_TRUE(shownByTheManager(window));
    const QSize normal = window->size();
    QRect left = test::drawnFrameOf(window);
    for (int round = 0; round < 20; ++round) {
        SCOPED_TRACE(round + 1);
        const bool maximize = round % 2 == 1;
        if (maximize) {
            ASSERT_TRUE(
                test::runWindowTool("wmctrl", {"-i", "-r", idOf(window), "-b", "add,maximized_vert,maximized_horz"}));
            ASSERT_TRUE(test::spinUntil([&] { return window->isMaximized() && maximizedForTheManager(window); }, 5000));
        } else {
            const QPoint by = round % 4 == 0 ? QPoint(40, 30) : QPoint(-40, -30);
            const QPoint content = window->geometry().topLeft();
            ASSERT_TRUE(test::dragAsAUser(window, by));
            const auto moved = [&] {
                const QPoint frameMoved = test::drawnFrameOf(window).topLeft() - left.topLeft();
                return !frameMoved.isNull() && window->geometry().topLeft() - content == frameMoved;
            };
            ASSERT_TRUE(test::spinUntil(moved, 5000)) << "not moved from " << describe(left);
            left = test::drawnFrameOf(window);
        }
        ASSERT_TRUE(closedToTheDock(window)) << "not sent to the dock";
        showToolsFromTheMenu();
        ASSERT_TRUE(test::spinUntil(
            [&] {
                return !window->isMinimized() && window->isVisible() &&
                       !managerStateOf(window).contains("_NET_WM_STATE_HIDDEN");
            },
            5000))
            << "not back from the dock";
        ASSERT_TRUE(shownByTheManager(window));
        if (maximize) {
            EXPECT_TRUE(window->isMaximized()) << "came back not maximized";
            ASSERT_TRUE(test::runWindowTool("wmctrl",
                                            {"-i", "-r", idOf(window), "-b", "remove,maximized_vert,maximized_horz"}));
            EXPECT_TRUE(test::spinUntil([&] { return !window->isMaximized() && window->size() == normal; }, 5000))
                << window->width() << "x" << window->height() << " " << managerStateOf(window).toStdString();
            // Time for the manager to put it back at its place.
            test::spinUntil([] { return false; }, 300);
        }
        EXPECT_EQ(describe(test::drawnFrameOf(window)), describe(left));
        EXPECT_EQ(window->size(), normal);
    }
}

// Maximized and restored with the window manager's own control (its keys,
// its title bar) 3 times, and resized after each (by a pager), the browser
// stores each new normal size: fluxbox deletes the state it reported as it
// restores a window that way, which Qt misses. Maximized again the same way,
// closed with its × and shown again from the menu, it comes back maximized,
// its stored size the last normal one, which it has again once restored.
TEST_F(WindowOwnership, ResizesAfterTheManagersOwnMaximizeAndRestoreAreStored) {
    QWidget* window = browser_->window();
    window->show();
    ASSERT_TRUE(shownByTheManager(window));
    QSize normal = window->size();
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round + 1);
        ASSERT_TRUE(toggleMaximizedAsItsUser(window));
        ASSERT_TRUE(test::spinUntil([&] { return maximizedForTheManager(window) && window->size() != normal; }, 5000))
            << "not maximized";
        EXPECT_EQ(storedSize(), normal);
        ASSERT_TRUE(toggleMaximizedAsItsUser(window));
        ASSERT_TRUE(test::spinUntil([&] { return !maximizedForTheManager(window) && window->size() == normal; }, 5000))
            << "not restored: " << window->width() << "x" << window->height();
        const QSize wanted = normal + (round % 2 == 0 ? QSize(40, -30) : QSize(-20, 20));
        ASSERT_TRUE(test::runWindowTool("wmctrl", {"-i", "-r", idOf(window), "-e",
                                                   QString("0,-1,-1,%1,%2").arg(wanted.width()).arg(wanted.height())}));
        ASSERT_TRUE(test::spinUntil([&] { return window->size() != normal; }, 5000)) << "not resized";
        test::spinUntil([] { return false; }, 300);
        normal = window->size();
        EXPECT_EQ(storedSize(), normal) << "the resize after the restore was not stored";
    }
    ASSERT_TRUE(toggleMaximizedAsItsUser(window));
    ASSERT_TRUE(test::spinUntil([&] { return maximizedForTheManager(window) && window->size() != normal; }, 5000));
    ASSERT_TRUE(closedToTheDock(window)) << "not sent to the dock";
    showToolsFromTheMenu();
    EXPECT_TRUE(test::spinUntil(
        [&] { return !window->isMinimized() && window->isVisible() && maximizedForTheManager(window); }, 5000))
        << "came back not maximized";
    EXPECT_EQ(storedSize(), normal);
    ASSERT_TRUE(toggleMaximizedAsItsUser(window));
    EXPECT_TRUE(test::spinUntil([&] { return !maximizedForTheManager(window) && window->size() == normal; }, 5000))
        << window->width() << "x" << window->height();
    EXPECT_EQ(storedSize(), normal);
}

// A resize from the bottom edge keeps the window's top where it is: a drag
// of the frame's edge where the manager draws one (as its user drags it),
// and a pager's resize.
TEST_F(WindowOwnership, AResizeFromTheBottomKeepsTheTop) {
    const bool framed = qEnvironmentVariable("TENMORI_TEST_FRAMELESS") != QLatin1String("1");
    const bool fluxbox = test::windowManagerName() == QLatin1String("Fluxbox");
    for (const Row& row : rows()) {
        SCOPED_TRACE(row.what);
        QWidget* window = row.show();
        ASSERT_NE(window, nullptr);
        ASSERT_TRUE(shownByTheManager(window));
        // Taller where the window may grow, else lower.
        const int step = window->maximumHeight() >= window->height() + 60 ? 60 : -60;
        const QRect before = frameOf(window);
        if (framed) {
            // The bottom edge dragged down (or up) in steps, where the
            // manager resizes: openbox along the whole edge (its middle is
            // taken), fluxbox by the grips at the ends of its bottom handle
            // (the rest of the handle moves the window). The left one: the
            // login's notice stands over the right one, flush at the
            // available area's corner.
            const int x = fluxbox ? before.left() + 10 : before.center().x();
            const int y = before.bottom() - 1;
            ASSERT_TRUE(test::runWindowTool("xdotool",
                                            {"mousemove", QString::number(x), QString::number(y), "mousedown", "1"}));
            for (int moved = 10; moved <= 60; moved += 10) {
                test::spinUntil([] { return false; }, 50);
                test::runWindowTool(
                    "xdotool", {"mousemove", QString::number(x), QString::number(y + (step > 0 ? moved : -moved))});
            }
            ASSERT_TRUE(test::runWindowTool("xdotool", {"mouseup", "1"}));
        } else {
            ASSERT_TRUE(test::runWindowTool(
                "wmctrl", {"-i", "-r", idOf(window), "-e",
                           QString("0,-1,-1,%1,%2").arg(window->width()).arg(window->height() + step)}));
        }
        const auto resized = [&] {
            return step > 0 ? frameOf(window).height() > before.height() : frameOf(window).height() < before.height();
        };
        EXPECT_TRUE(test::spinUntil(resized, 5000)) << describe(frameOf(window));
        test::spinUntil([] { return false; }, 300);
        EXPECT_TRUE(resized()) << describe(frameOf(window));
        // The top corner the manager holds: the one across from the corner
        // dragged (fluxbox's left grip resizes from the bottom-left corner,
        // and may set the left edge a pixel or two off the pointer).
        const bool fromTheLeft = framed && fluxbox;
        const auto keptCorner = [&](const QRect& frame) { return fromTheLeft ? frame.topRight() : frame.topLeft(); };
        EXPECT_EQ(keptCorner(frameOf(window)), keptCorner(before))
            << describe(frameOf(window)) << " from " << describe(before);
        window->hide();
    }
}

// A pager's move right after the window shows again is kept: the window
// stands where it was moved.
TEST_F(WindowOwnership, AMoveRightAfterTheShowIsKept) {
    for (const Row& row : rows()) {
        SCOPED_TRACE(row.what);
        QWidget* window = row.show();
        ASSERT_NE(window, nullptr);
        ASSERT_TRUE(shownByTheManager(window));
        // Where the whole frame fits (IceWM keeps a window's frame inside the
        // available area).
        const QRect area = availableAreaOf(window);
        const QSize frame = frameOf(window).size();
        const QPoint to(area.left() + std::clamp(area.width() - frame.width(), 0, 30),
                        area.top() + std::clamp(area.height() - frame.height(), 0, 40));
        window->hide();
        window->show();
        // As soon as the manager has shown it again (and the client's one
        // correction of its placement, if any, has gone out).
        ASSERT_TRUE(shownByTheManager(window));
        ASSERT_TRUE(test::runWindowTool(
            "wmctrl", {"-i", "-r", idOf(window), "-e", QString("0,%1,%2,-1,-1").arg(to.x()).arg(to.y())}));
        // The pager's place is the frame's or the content's, by the window's
        // gravity.
        const auto moved = [&] { return frameOf(window).topLeft() == to || window->geometry().topLeft() == to; };
        EXPECT_TRUE(test::spinUntil(moved, 5000)) << describe(window->geometry());
        // Time for the client to put it back, were it to.
        test::spinUntil([] { return false; }, 500);
        EXPECT_TRUE(moved()) << describe(window->geometry());
        window->hide();
    }
}

// Where the desktop cannot give a minimised window back to the client
// (Wayland), or does not carry a minimise out (weston's X window manager,
// which tells no frame extents either), the browser's × (its close handler)
// takes it off the screen all the same, 10 times, maximized or not, and the
// menu's ツールを表示する brings it back as it was left: maximized, or at its
// normal size (restored from maximized too), and on X11 where it stood; the
// menu window's × never takes the menu window where the client could not
// bring it back, and no window offers a minimise there. Run by hand on weston
// (scripts/with-window-manager --wm weston [--wayland]); skipped elsewhere.
class WindowDockWithoutMinimise : public test::ServiceFixture {
protected:
    void SetUp() override {
        wayland_ = QGuiApplication::platformName().startsWith(QLatin1String("wayland"));
        if (!wayland_ && !(test::underWindowManager() && test::windowManagerName() == QLatin1String("Weston WM"))) {
            GTEST_SKIP() << "neither Wayland nor weston's X window manager";
        }
        client_ = std::make_unique<test::LoggedInClient>();
        client_->app->records().connectSettings->setTerminalAuthId("terminal-1");
        browser_ = client_->lastBrowser();
        ASSERT_NE(browser_, nullptr);
        ASSERT_TRUE(test::spinUntil([&] { return !browser_->fileListIsBusy(); }));
    }
    void TearDown() override {
        browser_.reset();
        client_.reset();
    }

    static bool maximizedForTheDesktop(const QWidget* window) {
        return (DesktopWindows::current().reportedStates(window) & Qt::WindowMaximized) != 0;
    }
    // Where the window stands as the window system shows it: on X11 its
    // whole frame; on Wayland nothing (a client is not told).
    QRect placeOf(QWidget* window) const { return wayland_ ? QRect() : test::drawnFrameOf(window); }

    // The browser's ×, then the menu's ツールを表示する: the window goes off the
    // screen (not minimised) and comes back on it.
    void closeAndShowAgain(QWidget* window) {
        EXPECT_FALSE(browser_->windowShouldClose());
        // The desktop's moment to carry a minimise out.
        test::spinUntil([] { return false; }, 300);
        client_->clock.advance(kMinimiseAnswerMs);
        EXPECT_TRUE(test::spinUntil([&] { return !window->isVisible(); }, 5000)) << "still on the screen";
        EXPECT_FALSE(window->isMinimized()) << "minimised where the client could not bring it back";

        client_->app->menuItem(MenuCommand::Settings)->trigger();
        EXPECT_TRUE(test::spinUntil(
            [&] { return window->isVisible() && window->windowHandle()->isExposed() && !window->isMinimized(); }, 5000))
            << "not back";
    }

    bool wayland_ = false;
    std::unique_ptr<test::LoggedInClient> client_;
    std::shared_ptr<test::TestBrowserWindow> browser_;
};

TEST_F(WindowDockWithoutMinimise, TheBrowserGoesOffTheScreenAndComesBackAsItWasLeft) {
    QWidget* window = browser_->window();
    window->show();
    ASSERT_TRUE(test::spinUntil([&] { return window->windowHandle()->isExposed(); }, 20000));
    const QSize normal = window->size();
    for (int round = 0; round < 10; ++round) {
        SCOPED_TRACE(round + 1);
        const bool maximize = round % 2 == 1;
        // As its user does, through the desktop: on X11 as a pager asks.
        if (wayland_) {
            window->setWindowState(maximize ? Qt::WindowMaximized : Qt::WindowNoState);
        } else {
            ASSERT_TRUE(test::runWindowTool("wmctrl",
                                            {"-i", "-r", idOf(window), "-b",
                                             QString(maximize ? "add" : "remove") + ",maximized_vert,maximized_horz"}));
        }
        ASSERT_TRUE(test::spinUntil([&] { return maximizedForTheDesktop(window) == maximize; }, 5000));
        // Restored, it has its normal size again.
        if (!maximize) {
            EXPECT_TRUE(test::spinUntil([&] { return window->size() == normal; }, 5000))
                << window->width() << "x" << window->height();
        }
        test::spinUntil([] { return false; }, 300);

        closeAndShowAgain(window);
        // As the desktop tells it (Qt's own idea may lag behind).
        EXPECT_TRUE(test::spinUntil([&] { return maximizedForTheDesktop(window) == maximize; }, 5000))
            << "came back " << (maximize ? "not maximized" : "maximized");
        if (!maximize) {
            EXPECT_EQ(window->size(), normal) << window->width() << "x" << window->height();
        }
    }
    if (TrayMenuWindow* menuWindow = client_->app->menuWindow(); menuWindow != nullptr && wayland_) {
        EXPECT_FALSE(menuWindow->close());
        test::spinUntil([] { return false; }, 300);
        EXPECT_TRUE(menuWindow->isVisible());
        EXPECT_FALSE(menuWindow->isMinimized());
    }
}

// Not maximized, closed with its × and shown again from the menu 10 times,
// the browser stands where it was left each time (weston maps a window shown
// again at the corner of the frame it drew, 32 px up and left), at its size.
TEST_F(WindowDockWithoutMinimise, TheBrowserComesBackWhereItWasLeftAtItsSize) {
    QWidget* window = browser_->window();
    window->show();
    ASSERT_TRUE(test::spinUntil([&] { return window->windowHandle()->isExposed(); }, 20000));
    // Once the window system has put it where it stands: weston makes a
    // window's frame at the screen's origin and moves it there a moment
    // later, or never (it then tells the X server nothing of where its
    // windows stand, and the place is not compared).
    QRect left;
    const bool told = wayland_ || test::spinUntil(
                                      [&] {
                                          const QRect before = placeOf(window);
                                          test::spinUntil([] { return false; }, 500);
                                          left = placeOf(window);
                                          return left == before && left.topLeft() != QPoint(0, 0);
                                      },
                                      10000);
    if (!told) std::cout << "[ note     ] weston told no place of the window\n";
    const QSize size = window->size();
    for (int round = 0; round < 10; ++round) {
        SCOPED_TRACE(round + 1);
        closeAndShowAgain(window);
        if (told) {
            EXPECT_TRUE(test::spinUntil([&] { return placeOf(window) == left; }, 5000))
                << describe(placeOf(window)) << " for " << describe(left);
        }
        EXPECT_EQ(window->size(), size) << window->width() << "x" << window->height();
    }
}

// Where a minimise cannot be undone (Wayland), the browser and the menu
// window show without a minimise button, and a minimise from their title
// bar (which the toolkit may draw with the button all the same) leaves them
// on the screen: they are shown again at once, as they were.
TEST_F(WindowDockWithoutMinimise, NoWindowOffersAMinimiseThatCannotBeUndone) {
    if (!wayland_) GTEST_SKIP() << "weston's X window manager draws no minimise button";
    // Records the windows' showings from here on.
    test::WindowShowLog::shared();
    QWidget* browserWindow = browser_->window();
    browserWindow->show();
    const struct Row {
        const char* what;
        QWidget* window;
    } rows[] = {
        {"the storage browser", browserWindow},
        {"the menu window", client_->app->menuWindow()},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        ASSERT_NE(row.window, nullptr);
        QWidget* window = row.window;
        ASSERT_TRUE(test::spinUntil([&] { return window->windowHandle()->isExposed(); }, 20000));
        EXPECT_FALSE(window->windowHandle()->flags() & Qt::WindowMinimizeButtonHint);
        const size_t shown = test::WindowShowLog::shared().of(window).size();
        // As the title bar's button asks.
        window->windowHandle()->setWindowState(Qt::WindowMinimized);
        EXPECT_TRUE(test::spinUntil(
            [&] {
                const std::vector<std::string> log = test::WindowShowLog::shared().of(window);
                return log.size() > shown && log.back() == "show" && window->windowHandle()->isExposed();
            },
            5000))
            << "not shown again";
        EXPECT_FALSE(window->isMinimized());
    }
}

}  // namespace
}  // namespace tenmori
