// Windows are placed by their frame inside the available area of the
// screen: a title bar never pushes a window's buttons below the screen.
#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QMargins>
#include <QPoint>
#include <QPushButton>
#include <QRect>
#include <QScreen>
#include <QScrollArea>
#include <QStyle>
#include <QWidget>
#include <QWindow>
#include <algorithm>
#include <functional>
#include <iostream>
#include <optional>
#include <sstream>

#include "common/EventWait.h"
#include "common/WindowStacking.h"
#include "ui/Frames.h"
#include "ui/ObjectLifetime.h"
#include "ui/QVDExWindowController.h"
#include "ui/QVDWindow.h"
#include "ui/WindowPlacement.h"

using namespace tenmori;

namespace {

// A 1280 x 800 screen with a 32-pixel panel at the top and a 48-pixel dock
// at the bottom; a window manager's frame of 4-pixel borders and a 28-pixel
// title bar.
const QRect kAvailable(0, 32, 1280, 720);
const QMargins kFrame(4, 28, 4, 4);

TEST(WindowPlacement, CornersTakeTheWholeFrame) {
    const QSize content(360, 200);
    const QSize frame = content.grownBy(kFrame);
    const struct {
        Qt::Corner corner;
        QPoint topLeft;
    } rows[] = {
        {Qt::TopLeftCorner, {0, 32}},
        {Qt::TopRightCorner, {1280 - 368, 32}},
        {Qt::BottomLeftCorner, {0, 752 - 232}},
        {Qt::BottomRightCorner, {1280 - 368, 752 - 232}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.corner);
        const QPoint at = frameAtCorner(frame, kAvailable, row.corner);
        EXPECT_EQ(at, row.topLeft);
        // The content (and so its buttons) lies inside the area, below the title bar.
        const QRect placedContent(at + QPoint(kFrame.left(), kFrame.top()), content);
        EXPECT_TRUE(kAvailable.contains(placedContent)) << placedContent.bottom();
        EXPECT_TRUE(kAvailable.contains(QRect(at, frame)));
    }
    // Placed by the content alone, the frame's title bar would push the
    // bottom of a bottom-corner window past the area by its height.
    const QPoint byContent = frameAtCorner(content, kAvailable, Qt::BottomRightCorner);
    EXPECT_GT(byContent.y() + kFrame.top() + content.height() + kFrame.bottom(), kAvailable.bottom() + 1);
}

// A window manager tells the frame of a window it is still framing before
// that frame has its size: a frame that does not enclose the window is not
// its own, and a window placed in its corner by it would stand off the
// screen (a 512x512 notice placed by a 50x33 frame showed only that corner).
TEST(WindowPlacement, AFrameThatDoesNotEncloseTheWindowIsNotItsOwn) {
    const QRect content(853, 255, 512, 512);
    const struct {
        const char* what;
        QRect frame;
        QMargins margins;
    } rows[] = {
        {"framed with a title bar", QRect(852, 235, 514, 533), QMargins(1, 20, 1, 1)},
        {"not framed", content, QMargins()},
        {"a 1x1 frame at the corner", QRect(1365, 767, 1, 1), QMargins()},
        {"a 50x33 frame", QRect(1316, 735, 50, 33), QMargins()},
        {"wide enough, not tall enough", QRect(852, 235, 514, 300), QMargins()},
        {"a frame beside the window", QRect(0, 0, 514, 533), QMargins()},
    };
    const QRect area(0, 0, 1366, 768);
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        const QMargins margins = frameMarginsBetween(row.frame, content);
        EXPECT_EQ(margins, row.margins);
        // Placed in its corner by the frame it is taken to have, the
        // window stands on the screen.
        const QMargins taken = margins.isNull() ? kFrame : margins;
        const QPoint frameAt = frameAtCorner(content.size().grownBy(taken), area, Qt::BottomRightCorner);
        EXPECT_TRUE(area.contains(QRect(frameAt + QPoint(taken.left(), taken.top()), content.size())));
    }
}

TEST(WindowPlacement, FramesOutsideTheAreaMoveIn) {
    const struct {
        const char* what;
        QRect frame;
        QPoint topLeft;
    } rows[] = {
        {"inside stays", {100, 100, 400, 300}, {100, 100}},
        {"below the dock", {100, 600, 400, 300}, {100, 752 - 300}},
        {"past the right edge", {1100, 100, 400, 300}, {1280 - 400, 100}},
        {"under the top panel", {100, 0, 400, 300}, {100, 32}},
        {"left of the screen", {-50, 100, 400, 300}, {0, 100}},
        // Taller than the area: the title bar stays reachable at the top.
        {"taller than the area", {100, 300, 400, 900}, {100, 32}},
        {"wider than the area", {500, 100, 1400, 300}, {0, 100}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        const QRect placed = keepFrameInside(row.frame, kAvailable);
        EXPECT_EQ(placed.topLeft(), row.topLeft);
        EXPECT_EQ(placed.size(), row.frame.size());
    }
}

}  // namespace

namespace {

// A child window takes its opener's place by the lower left corner of the
// frame: one taller than its opener near the top of the screen keeps its
// title bar on the screen instead of rising above it.
TEST(WindowPlacement, AWindowTakingAPlaceNeverRisesAboveTheScreen) {
    const QRect area = availableAreaOf(nullptr);
    ASSERT_FALSE(area.isEmpty());
    const double height = mainScreenHeight();
    const struct {
        const char* what;
        QPointF origin;
        double frameHeight;
        int top;
    } rows[] = {
        {"fits", {10, height - 300}, 200, 100},
        {"at the top", {10, height - 200}, 200, 0},
        {"rises above", {10, height - 300}, 640, area.top()},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        const QPoint at = windowOriginToQt(row.origin, row.frameHeight);
        EXPECT_EQ(at.x(), 10);
        EXPECT_EQ(at.y(), std::max(row.top, area.top()));
    }
}

}  // namespace

namespace {

// A window the client gives no place opens centred in the available area by
// its whole frame, never at the screen's corner.
TEST(WindowPlacement, CentredFramesTakeTheTitleBar) {
    const struct {
        const char* what;
        QSize content;
        QPoint topLeft;
    } rows[] = {
        // 368 x 232 framed: (1280 - 368) / 2, 32 + (720 - 232) / 2.
        {"small", {360, 200}, {456, 276}},
        {"odd sizes round down", {361, 201}, {455, 275}},
        {"as wide as the area", {1272, 200}, {0, 276}},
        // Taller than the area: the title bar stays reachable at the top.
        {"taller than the area", {360, 900}, {456, 32}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        const QSize frame = row.content.grownBy(kFrame);
        const QPoint at = frameCentred(frame, kAvailable);
        EXPECT_EQ(at, row.topLeft);
        if (frame.height() <= kAvailable.height()) {
            EXPECT_TRUE(kAvailable.contains(QRect(at, frame)));
        }
    }
}

// Whether the run is one of scripts/with-window-manager, whose manager
// frames the windows; such a run that is not on X11 fails.
bool managerRun() {
    const bool managed = qEnvironmentVariable("TENMORI_TEST_WINDOW_MANAGER") == QLatin1String("1");
    const bool x11 = QGuiApplication::platformName() == QLatin1String("xcb");
    EXPECT_TRUE(x11 || !managed) << "the window manager's run is not on X11";
    return managed && x11;
}

// Whether the window system shows the window framed: a window manager
// exposes a window once it has framed it (with no frame where it draws
// none); offscreen a window is exposed as it shows.
bool shownFramed(const QWidget* window) {
    return window->windowHandle() != nullptr && window->windowHandle()->isExposed();
}

// The window's frame as the window system tells it (Qt renews a widget's
// own view of its frame only when the window moves).
QRect frameOf(const QWidget* window) {
    return shownFramed(window) ? window->geometry().marginsAdded(window->windowHandle()->frameMargins())
                               : window->frameGeometry();
}

// Waits (20 s at most: a window manager frames a window some time after it
// is shown) until the window stands framed with its frame's top-left corner
// where `at` tells (for the frame it has by then).
bool standsFramedAt(const QWidget* window, const std::function<QPoint()>& at) {
    return test::spinUntil([&] { return shownFramed(window) && frameOf(window).topLeft() == at(); }, 20000);
}

// Every window of the client is placed when it is shown: centred when it has
// no place, kept where it was put (by code or by the user) while that is on
// the screen, and moved in when it lies off the screen.
TEST(WindowPlacement, WindowsShownArePlacedOnTheScreen) {
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    ASSERT_GE(area.width(), 400);
    ASSERT_GE(area.height(), 300);
    const QPoint kept = area.topLeft() + QPoint(20, 30);
    // The expected frame top-left, given the frame the window system drew.
    const struct {
        const char* what;
        std::optional<QPoint> placed;
        std::function<QPoint(const QSize& frame)> expected;
    } rows[] = {
        {"no place: centred", std::nullopt, [&](const QSize& frame) { return frameCentred(frame, area); }},
        {"on the screen: kept", kept, [&](const QSize&) { return kept; }},
        {"past the bottom right: moved in", area.bottomRight() - QPoint(100, 50),
         [&](const QSize& frame) { return area.bottomRight() + QPoint(1, 1) - QPoint(frame.width(), frame.height()); }},
        {"above and left of the screen: moved in", area.topLeft() - QPoint(80, 90),
         [&](const QSize&) { return area.topLeft(); }},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        QVDWindow window;
        window.resize(300, 200);
        if (row.placed) window.move(*row.placed);
        window.show();
        const auto expected = [&] { return row.expected(frameOf(&window).size()); };
        EXPECT_TRUE(standsFramedAt(&window, expected)) << frameOf(&window).x() << "," << frameOf(&window).y();
        EXPECT_TRUE(area.contains(frameOf(&window)));
        // Shown again after a hide, the window is where it was.
        const QPoint shown = frameOf(&window).topLeft();
        window.hide();
        window.show();
        EXPECT_TRUE(standsFramedAt(&window, [&] { return shown; }))
            << frameOf(&window).x() << "," << frameOf(&window).y();
    }
}

// A window about to be shown maximized (back from the dock, as it went
// there) is the window manager's to size and place: it is neither fitted
// into the area nor moved in, which would take its state off. Not
// maximized, the same window is.
TEST(WindowPlacement, AWindowShownMaximizedIsLeftToTheManager) {
    const QRect area = availableAreaOf(nullptr);
    ASSERT_FALSE(area.isEmpty());
    for (const bool maximized : {true, false}) {
        SCOPED_TRACE(maximized ? "maximized" : "normal");
        QWidget window;
        window.resize(area.size() + QSize(200, 100));
        window.move(area.topLeft() - QPoint(150, 120));
        if (maximized) window.setWindowState(Qt::WindowMaximized);
        const QRect before = window.geometry();
        placeForShowing(&window);
        EXPECT_EQ(window.geometry() == before, maximized);
        EXPECT_EQ(window.isMaximized(), maximized);
    }
}

}  // namespace

namespace {

// A window larger than a laptop's screen is fitted into the available area
// by its frame: one that lays itself out again takes the size the area
// leaves; one whose content cannot shrink scrolls its content, every control
// kept in its place.
TEST(WindowPlacement, LargeWindowsFitTheAreaAndScrollWhatCannotShrink) {
    // 1366 x 768 and 1280 x 720 screens less a 32-pixel panel.
    const QRect wide(0, 32, 1366, 736);
    const QRect small(0, 32, 1280, 688);
    const struct {
        const char* what;
        QRect available;
        QSize content;
        bool fixed;
        bool scrolls;
    } rows[] = {
        {"fits at 1366x768", wide, QSize(740, 680), true, false},
        {"too tall at 1366x768", wide, QSize(740, 780), true, true},
        {"too tall at 1280x720", small, QSize(740, 780), true, true},
        {"too wide and tall", small, QSize(1400, 900), true, true},
        {"resizable: shrinks", small, QSize(960, 700), false, false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        QVDWindow window;
        auto* bottomButton = new QPushButton(QStringLiteral("OK"), &window);
        if (row.fixed) {
            window.setFixedSize(row.content);
        } else {
            window.setMinimumSize(400, 300);
            window.resize(row.content);
        }
        const QRect buttonPlace(row.content.width() - 110, row.content.height() - 40, 100, 30);
        bottomButton->setGeometry(buttonPlace);
        const QSize room = row.available.size().shrunkBy(frameMarginsOf(&window));
        // The area's size; a scrolling window also holds its scroll bar
        // where the area has room for it.
        QSize expected = row.content.boundedTo(room);
        if (row.scrolls) {
            const int bar = QApplication::style()->pixelMetric(QStyle::PM_ScrollBarExtent);
            const QSize cut = expected;
            if (cut.height() < row.content.height()) expected.setWidth(std::min(cut.width() + bar, room.width()));
            if (cut.width() < row.content.width()) expected.setHeight(std::min(cut.height() + bar, room.height()));
        }
        QScrollArea* scroller = fitIntoArea(&window, row.available);
        EXPECT_EQ(window.size(), expected);
        EXPECT_EQ(scroller != nullptr, row.scrolls);
        EXPECT_EQ(contentScrollerOf(&window), scroller);
        if (scroller == nullptr) continue;
        // The content keeps its size and its button in place, which
        // scrolling reaches.
        EXPECT_EQ(scroller->widget()->size(), row.content);
        EXPECT_EQ(bottomButton->parentWidget(), scroller->widget());
        EXPECT_EQ(bottomButton->geometry(), buttonPlace);
        EXPECT_FALSE(bottomButton->isHidden());
        EXPECT_EQ(scroller->size(), window.size());
        // Fitted again (a second show), nothing changes.
        EXPECT_EQ(fitIntoArea(&window, row.available), scroller);
        EXPECT_EQ(window.size(), expected);
    }
}

}  // namespace

namespace {

// A child takes its opener's location and the opener takes the child's back
// when it closes (the MyNumber screens' chain). A taller child near the top
// of the screen is moved in below the top; the opener still comes back to
// its own place, however often, and a window the user moved reports where it
// stands.
TEST(WindowPlacement, WindowsTakingEachOthersPlaceDoNotDrift) {
    const QRect area = availableAreaOf(nullptr);
    ASSERT_GE(area.height(), 500);
    auto opener = makeShared<QVDExWindowController>();
    opener->window()->setFixedSize(300, 200);
    // The opener's frame ends 260 pixels below the top of the area.
    const QPointF origin(40, mainScreenHeight() - area.top() - 260);
    // Shown first, so that the window system's frame is known.
    opener->window()->show();
    ASSERT_TRUE(test::spinUntil([&] { return shownFramed(opener->window()); }, 20000));
    opener->moveToLocation(origin);
    const auto openerPlace = [&] { return windowOriginToQt(origin, frameOf(opener->window()).height()); };
    ASSERT_TRUE(standsFramedAt(opener->window(), openerPlace));
    std::shared_ptr<QVDExWindowController> child;
    QPoint childPlace;
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        child = makeShared<QVDExWindowController>();
        child->window()->setFixedSize(300, 420);
        child->moveToLocation(opener->getLocation());
        child->window()->show();
        opener->window()->hide();
        ASSERT_TRUE(test::spinUntil([&] { return shownFramed(child->window()); }, 20000));
        // Framed (a manager may show a window a moment before Qt is told
        // where its frame put it), its title bar on the screen.
        EXPECT_TRUE(test::spinUntil([&] { return frameOf(child->window()).top() >= area.top(); }, 5000))
            << frameOf(child->window()).top();
        childPlace = frameOf(child->window()).topLeft();
        // The child closes: the opener takes its place again.
        opener->moveToLocation(child->getLocation());
        opener->window()->show();
        child->window()->hide();
        EXPECT_TRUE(standsFramedAt(opener->window(), openerPlace)) << frameOf(opener->window()).y();
        EXPECT_EQ(opener->getLocation(), origin);
    }
    // Moved by code as soon as it shows, before a window manager has framed
    // it: the move is kept (the window is never put back at its place), and
    // the window reports where it stands.
    child->window()->show();
    child->window()->move(child->window()->pos() + QPoint(30, 40));
    const auto movedAway = [&] {
        return shownFramed(child->window()) && frameOf(child->window()).topLeft() != childPlace;
    };
    EXPECT_TRUE(test::spinUntil(movedAway, 20000));
    // Time for a window manager to put it back, were it to.
    test::spinUntil([] { return false; }, 500);
    EXPECT_TRUE(movedAway()) << frameOf(child->window()).x() << "," << frameOf(child->window()).y();
    const QRect moved = frameOf(child->window());
    EXPECT_EQ(child->getLocation(), windowOriginFromQt(moved.topLeft(), moved.height()));
}

}  // namespace

namespace {

// Under a window manager a window placed in its corner as it shows, before
// the window system has framed it, stands framed in the corner with its
// title bar on the screen: the small menu window at the client's start. Run
// alone (scripts/with-window-manager <ui tests>
// --gtest_filter='WindowPlacement.AWindowPlacedInItsCorner*') it is the
// first window of the process, placed while no frame is known at all.
TEST(WindowPlacement, AWindowPlacedInItsCornerAsItShowsKeepsItsTitleBarOnTheScreen) {
    if (!managerRun()) GTEST_SKIP() << "no window manager frames windows";
    const QRect area = availableAreaOf(nullptr);
    QWidget window;
    window.setFixedSize(280, 90);
    window.show();
    placeAtCorner(&window, Qt::TopRightCorner);
    const bool placed =
        test::spinUntil([&] { return shownFramed(&window) && frameOf(&window).topRight() == area.topRight(); }, 20000);
    EXPECT_TRUE(placed) << frameOf(&window).x() << "," << frameOf(&window).y() << " content " << window.geometry().x()
                        << "," << window.geometry().y();
    EXPECT_TRUE(area.contains(frameOf(&window)));
}

// Under a window manager a window the client made before its first show (its
// platform window exists, the window system has not framed it yet) is still
// placed by its frame: its title bar stands where the frame was to stand,
// never above it (nor above the screen). Only a window system that frames
// windows shows this: the test runs on X11 with a window manager (by hand:
// scripts/with-window-manager <ui tests> --gtest_filter='WindowPlacement.*'),
// and is skipped elsewhere.
TEST(WindowPlacement, AWindowMadeBeforeItsFrameIsPlacedByItsFrame) {
    // Under scripts/with-window-manager a missing frame is a failure.
    const bool managed = qEnvironmentVariable("TENMORI_TEST_WINDOW_MANAGER") == QLatin1String("1");
    if (QGuiApplication::platformName() != QLatin1String("xcb")) {
        ASSERT_FALSE(managed) << "the window manager's run is not on X11";
        GTEST_SKIP() << "no window manager frames windows";
    }
    const QRect area = availableAreaOf(nullptr);
    const auto framed = [](const QWidget* window) { return shownFramed(window); };
    // A window framed first tells the frame the window manager draws.
    QVDWindow first;
    first.resize(200, 100);
    first.show();
    if (!test::spinUntil([&] { return framed(&first); }, 20000)) {
        ASSERT_FALSE(managed) << "the window manager framed no window in 20 s";
        GTEST_SKIP() << "no window manager frames windows";
    }
    const QMargins frame = frameMarginsOf(&first);
    const QSize content(300, 200);
    const QSize frameSize = content.grownBy(frame);
    const QPointF chained = windowOriginFromQt(QPoint(area.left() + 40, area.top()), frameSize.height());
    // The frame's top-left corner for the frame the window gets (a window
    // of a fixed size has no resize handle below, unlike the first one).
    const struct {
        const char* what;
        std::function<void(QVDExWindowController&)> place;
        std::function<QPoint(const QRect& frame)> frameTopLeft;
    } rows[] = {
        {"takes an opener's location at the top of the area",
         [&](QVDExWindowController& screen) { screen.moveToLocation(chained); },
         [&](const QRect& frame) {
             return keepFrameInside(QRect(windowOriginToQt(chained, frame.height()), frame.size()), area).topLeft();
         }},
        {"opens centred", [](QVDExWindowController&) {},
         [&](const QRect& frame) { return frameCentred(frame.size(), area); }},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        auto screen = makeShared<QVDExWindowController>();
        QVDWindow* window = screen->window();
        window->setFixedSize(content);
        window->winId();  // made before it is placed and shown
        row.place(*screen);
        window->show();
        const auto expected = [&] { return row.frameTopLeft(frameOf(window)); };
        ASSERT_TRUE(test::spinUntil([&] { return framed(window) && frameOf(window).topLeft() == expected(); }, 20000))
            << frameOf(window).x() << "," << frameOf(window).y() << " " << frameOf(window).height() << " expected "
            << expected().x() << "," << expected().y();
        EXPECT_TRUE(area.contains(frameOf(window)));
        window->hide();
    }
}

// Shown under a window manager, a window of a kind the client has shown
// before stands still once the manager has shown it: a frame the manager
// tells a pixel taller or lower in passing (fluxbox, at a window's first
// map) moves it neither then nor later; opened 30 times, it stands at one
// place. A window opened centred, and one opened at an origin near the top
// of the area (as the screens opened from the browser). By hand, under each
// manager: scripts/with-window-manager [--frameless | --wm fluxbox | --wm
// icewm] <ui tests> --gtest_filter='WindowPlacement.*StandsStill*'.
TEST(WindowPlacement, AWindowShownStandsStillOnceTheManagerShowedIt) {
    if (!managerRun()) GTEST_SKIP() << "no window manager frames windows";
    const QRect area = availableAreaOf(nullptr);
    const double height = mainScreenHeight();
    const struct {
        const char* what;
        QSize size;
        std::optional<QPointF> origin;
        // A window as high as it is designed, or lower where the screen
        // leaves no more (the auto-delete settings).
        bool lowerAllowed;
    } rows[] = {
        {"centred", {1000, 640}, std::nullopt, false},
        {"at an origin near the top, lower allowed",
         {680, 420},
         QPointF(area.left() + 200, height - area.top() - 61 - 441),
         true},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        std::ostringstream moved;
        std::ostringstream places;
        std::optional<QPoint> first;
        // The first opening shows the window system's frame of such a
        // window (the client then places the others by it).
        for (int opening = 0; opening <= 30; ++opening) {
            auto screen = makeShared<QVDExWindowController>();
            QVDWindow* window = screen->window();
            if (row.lowerAllowed) {
                window->setFixedSize(row.size);
                allowLowerHeight(window, row.size.height() / 2, nullptr);
            } else {
                window->resize(row.size);
            }
            if (row.origin) screen->moveToLocation(*row.origin);
            window->show();
            ASSERT_TRUE(test::spinUntil([&] { return shownFramed(window); }, 20000));
            // Where the content stands from a moment after the manager
            // showed the window, for 600 ms (a frame told in passing is
            // followed by the one kept within 150 ms).
            QElapsedTimer since;
            since.start();
            test::spinUntil([&] { return since.elapsed() >= 50; }, 1000);
            const QPoint shown = window->geometry().topLeft();
            std::optional<QPoint> away;
            test::spinUntil(
                [&] {
                    if (window->geometry().topLeft() != shown && !away) away = window->geometry().topLeft();
                    return since.elapsed() >= 600;
                },
                2000);
            const QPoint frame = frameOf(window).topLeft();
            places << " " << frame.x() << "," << frame.y();
            if (opening == 0) {
                first = frame;
            } else if (away) {
                moved << " opening " << opening << " from " << shown.x() << "," << shown.y() << " to " << away->x()
                      << "," << away->y() << ";";
            } else if (first && frame != *first) {
                moved << " opening " << opening << " at " << frame.x() << "," << frame.y() << ";";
            }
            EXPECT_TRUE(area.contains(frameOf(window))) << frame.x() << "," << frame.y();
            window->hide();
        }
        std::cout << "[ places   ] " << row.what << ":" << places.str() << "\n";
        EXPECT_EQ(moved.str(), "") << "moved after the manager showed it, or off the first place";
    }
}

// The frame a window manager draws around a maximized window is not a
// shown window's (fluxbox draws no border around it, openbox and IceWM
// none either): while the user maximizes a window of the client, and the
// client reads where that window stands (as each screen opened from it
// does), a window placed before the manager has framed it (a notice coming
// up meanwhile) is still placed by the frame the manager draws around the
// windows it shows as they are. By hand, under each manager:
// scripts/with-window-manager [--frameless | --wm fluxbox | --wm icewm]
// <ui tests> --gtest_filter='WindowPlacement.*Maximized*'.
TEST(WindowPlacement, AMaximizedWindowsFrameIsNotTakenForANewWindows) {
    if (!managerRun()) GTEST_SKIP() << "no window manager maximizes windows";
    QVDWindow shown;
    shown.resize(200, 100);
    shown.show();
    // Framed (where the manager draws frames, with its frame told).
    const bool frameless = qEnvironmentVariable("TENMORI_TEST_FRAMELESS") == QLatin1String("1");
    ASSERT_TRUE(test::spinUntil(
        [&] { return shownFramed(&shown) && (frameless || !drawnFrameMarginsOf(&shown).isNull()); }, 20000));
    const QMargins frame = frameMarginsOf(&shown);
    QVDWindow maximized;
    maximized.resize(400, 300);
    maximized.show();
    ASSERT_TRUE(test::spinUntil([&] { return shownFramed(&maximized); }, 20000));
    frameMarginsOf(&maximized);
    // Maximized by its user, through the window manager.
    ASSERT_TRUE(test::runWindowTool(QStringLiteral("wmctrl"),
                                    {QStringLiteral("-i"), QStringLiteral("-r"), QString::number(maximized.winId()),
                                     QStringLiteral("-b"), QStringLiteral("add,maximized_vert,maximized_horz")}));
    // Where it stands is read all along, until it stands maximized, and
    // for a while more (the manager frames it maximized meanwhile).
    QMargins maximizedFrame;
    test::spinUntil(
        [&] {
            maximizedFrame = frameMarginsOf(&maximized);
            return maximized.isMaximized();
        },
        20000);
    QElapsedTimer after;
    after.start();
    test::spinUntil(
        [&] {
            maximizedFrame = frameMarginsOf(&maximized);
            return after.elapsed() > 500;
        },
        2000);
    ASSERT_TRUE(maximized.isMaximized());
    std::cout << "[ frames   ] shown " << frame.left() << "," << frame.top() << "," << frame.right() << ","
              << frame.bottom() << "; maximized " << maximizedFrame.left() << "," << maximizedFrame.top() << ","
              << maximizedFrame.right() << "," << maximizedFrame.bottom() << "\n";
    QWidget coming;
    coming.setFixedSize(300, 200);
    EXPECT_EQ(frameMarginsOf(&coming), frame);
    // Placed in its corner before it is framed, and shown: its whole frame
    // stands flush in the corner once the manager has framed it.
    const QRect area = availableAreaOf(&coming);
    coming.winId();
    placeAtCorner(&coming, Qt::BottomRightCorner);
    coming.show();
    EXPECT_TRUE(
        standsFramedAt(&coming, [&] { return frameAtCorner(frameOf(&coming).size(), area, Qt::BottomRightCorner); }))
        << frameOf(&coming).x() << "," << frameOf(&coming).y();
}

}  // namespace
