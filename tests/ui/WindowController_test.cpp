/*
 * Drives a window controller through its life: what a close or hide records, where the window is
 * put, which events fire in what order, how modal runs nest, and what a worker may still do once
 * its window has gone. Handlers write names into an event log, which is then compared with the
 * expected order. Table-driven tests build a fresh screen for each row, so no recorded state leaks
 * into the next one. Events are registered before the show or close that fires them. Where an
 * answer comes later, from a modal run or a worker thread, the test keeps the event loop turning
 * until it has arrived.
 */
#include <gtest/gtest.h>
#include <QApplication>
#include <QGuiApplication>
#include <QMargins>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QTimer>
#include <atomic>
#include <thread>

#include "UiTestSupport.h"
#include "common/TitleBarClose.h"
#include "core/ResultCodes.h"
#include "platform/ui/Clock.h"
#include "platform/ui/Prompter.h"
#include "ui/QVDWindow.h"
#include "ui/SessionContext.h"
#include "ui/WindowPlacement.h"
#include "ui/WindowShowLog.h"

using namespace tenmori;
using namespace tenmori::test;

namespace {

// Screens are held by shared_ptr so that tests can watch their lifetime with a weak_ptr and pass
// them as event targets, which take part in the ownership.
std::shared_ptr<TestScreen> makeScreen() { return makeShared<TestScreen>(); }

// ---- open-form id and close-parent -----------------------------------------

enum class Op { Close, Hide, TitleBarClose };

// One row is an optional earlier record, a single operation, and the id and close-parent flag the
// controller must report afterwards.
struct RecordCase {
    const char* name;
    int earlierId;  // recorded before by hideSelf(false, earlierId); -1 none
    Op op;
    // Passed on to closeSelf or hideSelf. The title-bar rows do not read it, nor the id, because
    // QWidget::close takes neither.
    bool parentClose;
    // For a close, -1 means that the recorded id stays as it is; for a hide, the same -1 records
    // 0.
    int id;
    int expectedId;
    bool expectedParentClose;
};

// With 12 recorded first, closeSelf(false, -1) still reports 12, while hideSelf(false, -1) reports
// 0. Id 5 turns close-parent on although false was passed, for a close and a hide alike; id 3
// leaves the flag as the caller gave it.
const RecordCase kRecordCases[] = {
    {"close -1 keeps an earlier 12", 12, Op::Close, false, -1, 12, false},
    {"close -1 keeps 0", -1, Op::Close, true, -1, 0, true},
    {"hide -1 records 0", 12, Op::Hide, false, -1, 0, false},
    {"close 5 forces close-parent", -1, Op::Close, false, 5, 5, true},
    {"hide 5 forces close-parent", -1, Op::Hide, false, 5, 5, true},
    {"close 3 with close-parent", -1, Op::Close, true, 3, 3, true},
    {"close 3 without close-parent", -1, Op::Close, false, 3, 3, false},
    {"hide 7 with close-parent", -1, Op::Hide, true, 7, 7, true},
    {"close 0 records 0", 9, Op::Close, false, 0, 0, false},
    // Closed by the title-bar control: close-parent from loading, id as recorded.
    {"title bar close, nothing recorded", -1, Op::TitleBarClose, false, 0, 0, true},
};

TEST(WindowControllerRecord, OpenFormIdAndCloseParentRules) {
    for (const RecordCase& c : kRecordCases) {
        SCOPED_TRACE(c.name);
        auto screen = makeScreen();
        // Rows with -1 skip this step, so their operation meets the untouched default id of 0.
        if (c.earlierId >= 0) {
            screen->hideSelf(false, c.earlierId);
        }
        switch (c.op) {
            case Op::Close:
                screen->closeSelf(c.parentClose, c.id);
                break;
            case Op::Hide:
                screen->hideSelf(c.parentClose, c.id);
                break;
            case Op::TitleBarClose:
                // The show loads the window, and loading sets close-parent to true. The close that
                // follows carries no arguments, so that true and the default id 0 are what
                // remains.
                screen->showSelf();
                screen->window()->close();
                break;
        }
        EXPECT_EQ(screen->getOpenFormId(), c.expectedId);
        EXPECT_EQ(screen->getParentClose(), c.expectedParentClose);
    }
    flushDeletes();
}

// Loading the window is what changes the close-parent default, so the checks before and after
// window() must keep their order.
TEST(WindowControllerRecord, NewControllerDefaultsAndLoadedWindow) {
    auto screen = makeScreen();
    EXPECT_FALSE(screen->getParentClose());
    EXPECT_EQ(screen->getOpenFormId(), 0);
    EXPECT_EQ(screen->getLocation(), QPointF(0, 0));  // no window yet
    // Must come before the first window() call, since that call creates the window as a side
    // effect.
    EXPECT_FALSE(screen->isWindowLoaded());
    // Called for its side effect alone: it loads the window, which turns close-parent from false
    // to true.
    screen->window();
    EXPECT_TRUE(screen->getParentClose());
    EXPECT_EQ(screen->window()->windowTitle(), QString::fromUtf8("コルヴィ・てんもり  専用ツール"));
}

// ---- placement -------------------------------------------------------------

TEST(WindowControllerPlacement, LocationRules) {
    // The point (0, 0) stands for no location at all, while a zero in x alone is a real one: (0,
    // 10) moves the window, (0, 0) does not.
    struct Case {
        const char* name;
        QPointF location;
        bool noSetLocation;
        bool moves;
    } cases[] = {
        {"(0, 0) leaves the window", {0, 0}, false, false},
        {"(0, 10) moves it", {0, 10}, false, true},
        {"(200, 150) moves it", {200, 150}, false, true},
        {"no-set-location never moves", {200, 150}, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The switch and the location are both set before window() is called, because they take
        // effect during the load.
        auto screen = makeScreen();
        screen->setNoSetLocation(c.noSetLocation);
        screen->setLocation(c.location);
        // Loading the window applies the location.
        QVDWindow* window = screen->window();
        if (c.moves) {
            // A moved window gives back the very point that was set, so the conversion to screen
            // coordinates and back loses nothing.
            EXPECT_EQ(screen->getLocation(), c.location);
        } else {
            // Where a new window is put: its top left at (0, 0).
            EXPECT_EQ(window->pos(), QPoint(0, 0));
        }
    }
    flushDeletes();
}

// The y of a location counts upwards from the bottom of the primary screen to the lower edge of
// the window's frame, whereas Qt counts downwards from the top.
TEST(WindowControllerPlacement, LocationIsBottomLeftBasedOnTheMainScreen) {
    auto screen = makeScreen();
    screen->setLocation(QPointF(0, 10));
    QVDWindow* window = screen->window();
    const int screenHeight = QGuiApplication::primaryScreen()->geometry().height();
    // The frame counts the title bar the window system will give the window
    // (the one the client's windows shown before got).
    const QMargins frame = frameMarginsOf(window);
    // On a screen 1080 high, a window 300 high with a 30 title bar and no bottom border has its
    // frame top at 1080 - 10 - 300 - 30 - 0 = 740. The frame then ends at 740 + 330 = 1070, which
    // is 10 above the bottom edge.
    EXPECT_EQ(window->frameGeometry().top(), screenHeight - 10 - window->height() - frame.top() - frame.bottom());
    EXPECT_EQ(window->frameGeometry().left(), 0);
    flushDeletes();
}

// ---- events ----------------------------------------------------------------

TEST(WindowControllerEvents, CloseFiresVisibleChangesThenClosedThenDisposed) {
    auto screen = makeScreen();
    EventLog log;
    screen->setVisibleChangedEvent(someTarget(), log.recorder("visible"));
    screen->setVisibleChangedEvent2(someTarget(), log.recorder("visible2"));
    screen->setClosedEvent(someTarget(), log.recorder("closed"));
    screen->setDisposedEvent(someTarget(), log.recorder("disposed"));
    screen->showSelf();
    // The show has fired both visible events already; without the clear they would stand in front
    // of the names the close adds.
    log.names.clear();
    EXPECT_FALSE(screen->isClosed());
    screen->closeSelf(false, 2);
    // The log holds all four names as soon as closeSelf returns, so outside a modal run the events
    // are fired within the call itself.
    EXPECT_EQ(log.names, (std::vector<std::string>{"visible", "visible2", "closed", "disposed"}));
    EXPECT_TRUE(log.allOnGuiThread);
    EXPECT_TRUE(screen->isClosed());
    EXPECT_FALSE(screen->isVisible());
    flushDeletes();
}

// The disposed event fires after the closed handler only if its registration is still the one that
// stood when the close began.
TEST(WindowControllerEvents, ClosedHandlerDecidesWhetherDisposedFires) {
    enum class Action { Nothing, Release, ReRegisterSame };
    struct Case {
        const char* name;
        Action action;
        bool disposedFires;
    } cases[] = {
        {"unchanged registration fires", Action::Nothing, true},
        {"released registration does not", Action::Release, false},
        {"re-registered registration does not", Action::ReRegisterSame, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto screen = makeScreen();
        EventLog log;
        auto target = someTarget();
        // The handler is stored in the screen, so capturing the shared_ptr in it would make the
        // screen own itself. The raw pointer stays valid because the test holds the screen
        // throughout the close.
        TestScreen* raw = screen.get();
        screen->setClosedEvent(target, [&, raw](const QVariant&) {
            log.names.push_back("closed");
            if (c.action == Action::Release) {
                raw->releaseDisposedEvent();
            } else if (c.action == Action::ReRegisterSame) {
                // The same target and an equal recorder still count as a new registration, so the
                // disposed event is dropped just as it is after a release.
                raw->setDisposedEvent(target, log.recorder("disposed"));
            }
        });
        screen->setDisposedEvent(target, log.recorder("disposed"));
        screen->closeSelf();
        const std::vector<std::string> expected =
            c.disposedFires ? std::vector<std::string>{"closed", "disposed"} : std::vector<std::string>{"closed"};
        EXPECT_EQ(log.names, expected);
        EXPECT_TRUE(screen->isClosed());
    }
    flushDeletes();
}

// The exact text "sender" as user info is a placeholder that is replaced by the child controller
// when the event fires, or by null when there is no child. Everything else reaches the handler
// unchanged, including "Sender" with a capital and an empty QVariant.
TEST(WindowControllerEvents, SenderUserInfoPassesTheChildController) {
    auto child = makeScreen();
    struct Case {
        const char* name;
        QVariant userInfo;
        bool withChild;
        // What the handler gets: "child", "null" or "unchanged".
        const char* expect;
    } cases[] = {
        {"sender with a child", QVariant(QStringLiteral("sender")), true, "child"},
        {"sender without a child", QVariant(QStringLiteral("sender")), false, "null"},
        {"another text", QVariant(QStringLiteral("Sender")), true, "unchanged"},
        {"a number", QVariant(42), true, "unchanged"},
        {"nothing", QVariant(), true, "unchanged"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto screen = makeScreen();
        if (c.withChild) {
            screen->setChildWindowController(child.get());
        }
        EventLog log;
        screen->setClosedEvent(someTarget(), log.recorder("closed"), c.userInfo);
        screen->closeSelf();
        // An assertion that stops the test, since the next line reads the first element and an
        // empty list would be read out of range.
        ASSERT_EQ(log.arguments.size(), 1u);
        const QVariant& argument = log.arguments[0];
        // Wrapped in std::string to compare the characters; a plain == between two const char
        // pointers would compare addresses.
        if (std::string(c.expect) == "child") {
            EXPECT_EQ(eventObject<QVDWindowController>(argument), child.get());
        } else if (std::string(c.expect) == "null") {
            EXPECT_EQ(eventObject<QVDWindowController>(argument), nullptr);
        } else {
            EXPECT_EQ(argument, c.userInfo);
        }
    }
    flushDeletes();
}

// An event needs both a target and a handler. Lacking either it stays silent, and the close itself
// still goes through.
TEST(WindowControllerEvents, EventWithoutHandlerOrTargetDoesNotFire) {
    auto screen = makeScreen();
    EventLog log;
    screen->setVisibleChangedEvent(nullptr, log.recorder("no target"));
    // An opener that closes its child itself takes the closed event back
    // this way.
    screen->setClosedEvent(someTarget(), nullptr);
    screen->closeSelf();
    EXPECT_TRUE(log.names.empty());
    EXPECT_TRUE(screen->isClosed());
    flushDeletes();
}

// Registering an opener as target makes the child share ownership of it, so an opener that forgets
// to release the event lives as long as the child does.
TEST(WindowControllerEvents, ChildHoldsItsOpenerUntilTheClosedEventIsReleased) {
    auto child = makeScreen();
    std::weak_ptr<TestScreen> watch;
    {
        auto opener = makeScreen();
        watch = opener;
        // The handler captures nothing, so the target is the one thing that can keep the opener
        // alive past this scope.
        child->setClosedEvent(opener, [](const QVariant&) {});
    }
    flushDeletes();
    EXPECT_FALSE(watch.expired());
    child->releaseClosedEvent();
    // No flush is needed in between: a weak_ptr expires the moment the last shared owner lets go.
    EXPECT_TRUE(watch.expired());
    flushDeletes();
}

// The visible events report each call and not each change of state, so a handler may be told of a
// hide while the window is hidden already.
TEST(WindowControllerEvents, ShowAndHideFireBothVisibleChangesEveryTime) {
    auto screen = makeScreen();
    EventLog log;
    screen->setVisibleChangedEvent(someTarget(), log.recorder("visible"));
    screen->setVisibleChangedEvent2(someTarget(), log.recorder("visible2"));
    screen->hideSelf();  // hidden already
    screen->hideSelf();
    EXPECT_EQ(log.names, (std::vector<std::string>{"visible", "visible2", "visible", "visible2"}));
    for (int i = 0; i < 10; ++i) {
        screen->showSelf();
    }
    // The count reads 9 after ten shows, although the events fired for all ten of them.
    EXPECT_EQ(screen->getShowCount(), 9);
    EXPECT_TRUE(screen->isVisible());
    // Two hides gave 2 x 2 = 4 names and ten shows gave 10 x 2 = 20 more.
    EXPECT_EQ(log.names.size(), 4u + 20u);
    flushDeletes();
}

// Once a window has closed, neither another closeSelf with a different id nor a close of the
// widget itself fires the closed event again.
TEST(WindowControllerEvents, AClosedWindowDoesNotReportASecondTime) {
    auto screen = makeScreen();
    EventLog log;
    screen->setClosedEvent(someTarget(), log.recorder("closed"));
    screen->closeSelf(false, 12);
    screen->closeSelf(false, 13);
    screen->window()->close();
    EXPECT_EQ(log.names, (std::vector<std::string>{"closed"}));
    flushDeletes();
}

// ---- the open/close protocol across a chain --------------------------------

TEST(WindowControllerProtocol, OpenFormIdFiveClosesTheChainBackToTheRoot) {
    // root opens middle, middle opens leaf; each opener acts on its child's
    // report as the screens do.
    std::vector<std::string> trail;
    // Starts at -1 so that a handler that never ran cannot be mistaken for one that read id 0.
    int rootSaw = -1;
    bool rootSawParentClose = false;
    auto root = makeScreen();
    auto middle = makeScreen();
    auto leaf = makeScreen();
    TestScreen* middleRaw = middle.get();
    TestScreen* leafRaw = leaf.get();

    middle->setClosedEvent(root, [&, middleRaw](const QVariant&) {
        middleRaw->releaseClosedEvent();
        rootSaw = middleRaw->getOpenFormId();
        rootSawParentClose = middleRaw->getParentClose();
        trail.push_back("root saw middle");
    });
    leaf->setClosedEvent(middle, [&, middleRaw, leafRaw](const QVariant&) {
        // A middle screen that has closed already must neither be closed again nor be shown,
        // whatever its child reports.
        if (middleRaw->isClosed()) {
            return;
        }
        // The leaf holds the middle screen through this registration, so it is given back before
        // the middle screen acts on the report.
        leafRaw->releaseClosedEvent();
        trail.push_back("middle saw leaf");
        // The leaf was closed with false, but its id 5 has forced the flag to true, so this branch
        // is taken and the same id travels on to root. With an id such as 3 the flag would stay
        // false and the middle screen would be shown again.
        if (leafRaw->getParentClose()) {
            middleRaw->closeSelf(true, leafRaw->getOpenFormId());
        } else {
            middleRaw->showSelf();
        }
    });
    // The hand-over as screens do it: the opener is on screen, is told which child takes its
    // place, hides, and then the child is shown.
    middle->showSelf();
    middle->setVisibleWindowController(leaf.get());
    middle->hideSelf();
    leaf->showSelf();

    leaf->closeSelf(false, QVDWindowController::kOpenFormIdLogin);
    // The middle screen writes its entry before it closes itself, and root's handler runs inside
    // that close, so the names come out from the leaf towards the root.
    EXPECT_EQ(trail, (std::vector<std::string>{"middle saw leaf", "root saw middle"}));
    EXPECT_EQ(rootSaw, 5);
    EXPECT_TRUE(rootSawParentClose);
    EXPECT_TRUE(middle->isClosed());
    EXPECT_TRUE(leaf->isClosed());
    flushDeletes();
}

// ---- modal runs ------------------------------------------------------------

TEST(WindowControllerModal, BeginModalReturnsWhenTheWindowClosesAndEventsFollow) {
    auto screen = makeScreen();
    EventLog log;
    screen->setClosedEvent(someTarget(), log.recorder("closed"));
    screen->setDisposedEvent(someTarget(), log.recorder("disposed"));
    TestScreen* raw = screen.get();
    // Has to be queued before beginModal, which blocks until the window closes; the timer is
    // served by the event loop of that run.
    QTimer::singleShot(20, raw, [raw] { raw->closeSelf(false, 4); });
    screen->beginModal();
    // The run has ended; the events come about 10 ms later.
    EXPECT_TRUE(log.names.empty());
    EXPECT_FALSE(screen->isClosed());
    // The closed state and the events arrive by way of the event loop, so it must be turned here;
    // a plain sleep would never see them.
    EXPECT_TRUE(QTest::qWaitFor([&] { return screen->isClosed(); }, 2000));
    EXPECT_EQ(log.names, (std::vector<std::string>{"closed", "disposed"}));
    EXPECT_EQ(screen->getOpenFormId(), 4);
    flushDeletes();
}

// Modal runs nest on the call stack. A lower window closed while an upper one runs fires its
// events at once, but its own beginModal can return only after the upper run has ended.
TEST(WindowControllerModal, ModalWindowClosingUnderAnotherFiresAtOnceAndItsRunEnds) {
    auto lower = makeScreen();
    auto upper = makeScreen();
    EventLog log;
    lower->setClosedEvent(someTarget(), log.recorder("lower closed"));
    upper->setClosedEvent(someTarget(), log.recorder("upper closed"));
    std::vector<std::string> order;
    TestScreen* lowerRaw = lower.get();
    TestScreen* upperRaw = upper.get();
    QTimer::singleShot(10, lowerRaw, [&, lowerRaw, upperRaw] {
        // Inside the lower run: start the upper one, and while it runs
        // close the lower window, then the upper one.
        QTimer::singleShot(10, upperRaw, [&, lowerRaw, upperRaw] {
            lowerRaw->closeSelf();
            // Reads the log straight after the close: "lower closed" shows that the event did not
            // wait for a run to end.
            order.push_back(log.names.empty() ? "lower silent" : log.names.back());
            upperRaw->closeSelf();
        });
        upperRaw->beginModal();
        order.push_back("upper returned");
    });
    lower->beginModal();
    order.push_back("lower returned");
    EXPECT_EQ(order, (std::vector<std::string>{"lower closed", "upper returned", "lower returned"}));
    // The upper window was the innermost run when it closed, so its events come after the run and
    // need the loop once more.
    EXPECT_TRUE(QTest::qWaitFor([&] { return upper->isClosed(); }, 2000));
    flushDeletes();
}

// A window that runs modal is application-modal from its first show on and
// is never hidden and shown again (a window manager may lose a window
// unmapped just after it was mapped, and every input with it); a window not
// on screen runs no modal run, and a running window starts no second one.
TEST(WindowControllerModal, AWindowIsModalFromItsFirstShowAndNeverHiddenForItsRun) {
    enum class Open { ShowModal, BeginModal, ShowSelfThenBeginModal, MadeModalThenShown, ClosesAsItShows };
    const struct {
        const char* what;
        Open open;
        std::vector<std::string> shownBeforeTheRun;  // empty: no run
    } cases[] = {
        {"an opener's modal child", Open::ShowModal, {"modal show"}},
        {"run before it was shown", Open::BeginModal, {"modal show"}},
        {"made modal, shown, then run", Open::MadeModalThenShown, {"modal show"}},
        // An opener that shows it first: it runs as shown, not hidden.
        {"shown by its opener, then run", Open::ShowSelfThenBeginModal, {"show"}},
        {"closed as it shows", Open::ClosesAsItShows, {}},
    };
    WindowShowLog& shows = WindowShowLog::shared();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto screen = makeScreen();
        TestScreen* raw = screen.get();
        // Copied from the log while the run is in progress, so it tells how the window came on
        // screen before the run and nothing later.
        std::vector<std::string> seen;
        int runs = 0;
        bool secondReturned = false;
        // Inside the run (the timer is served by the run's event loop): a
        // second run of the same window returns at once, then it closes.
        // The timer is the case's own: where no run served it, it ends with
        // the case instead of firing in a later test's loop.
        QTimer inside;
        inside.setSingleShot(true);
        QObject::connect(&inside, &QTimer::timeout, raw, [&, raw] {
            ++runs;
            seen = shows.of(raw->window());
            // Without the early return this call would start a nested loop with nothing left to
            // close the window, and the lines below would not be reached.
            raw->beginModal();
            secondReturned = true;
            raw->closeSelf();
        });
        // A zero timeout fires on the first turn of an event loop, which makes the number of
        // firings a measure of whether a run took place.
        inside.start(0);
        switch (c.open) {
            case Open::ShowModal:
                screen->showModal();
                break;
            case Open::BeginModal:
                screen->beginModal();
                break;
            case Open::MadeModalThenShown:
                screen->makeApplicationModal();
                screen->showSelf();
                screen->beginModal();
                break;
            case Open::ShowSelfThenBeginModal:
                screen->showSelf();
                screen->beginModal();
                break;
            case Open::ClosesAsItShows:
                screen->setVisibleChangedEvent(someTarget(), [raw](const QVariant&) {
                    // Closing hides the window and fires this same event again; the visibility
                    // check keeps the handler from closing a second time.
                    if (raw->isVisible()) raw->closeSelf();
                });
                screen->showModal();
                break;
        }
        if (c.shownBeforeTheRun.empty()) {
            // No run turned the loop: the timer is still due.
            EXPECT_EQ(runs, 0);
            EXPECT_FALSE(screen->window()->isVisible());
        } else {
            EXPECT_EQ(runs, 1);
            EXPECT_TRUE(secondReturned);
            EXPECT_EQ(seen, c.shownBeforeTheRun);
        }
        EXPECT_TRUE(QTest::qWaitFor([&] { return screen->isClosed(); }, 2000));
        flushDeletes();
    }
}

// Keeping a window above the others changes a window on screen without
// hiding it.
TEST(WindowControllerModal, TopMostKeepsAWindowOnScreen) {
    WindowShowLog& shows = WindowShowLog::shared();
    auto screen = makeScreen();
    screen->showSelf();
    screen->topMost();
    EXPECT_TRUE(screen->window()->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    EXPECT_TRUE(screen->window()->isVisible());
    // Changing flags through QWidget::setWindowFlags hides a window, which would then need another
    // show. The single entry proves that the window was left on screen.
    EXPECT_EQ(shows.of(screen->window()), std::vector<std::string>{"show"});
    screen->closeSelf();
    flushDeletes();
}

// ---- threads ---------------------------------------------------------------

TEST(WindowControllerThreads, CloseSelfFromAWorkerRunsOnTheGuiThreadAndWaits) {
    auto screen = makeScreen();
    EventLog log;
    screen->setVisibleChangedEvent(someTarget(), log.recorder("visible"));
    screen->setClosedEvent(someTarget(), log.recorder("closed"));
    screen->setDisposedEvent(someTarget(), log.recorder("disposed"));
    screen->showSelf();
    log.names.clear();

    // Written by the worker and read by the GUI thread, hence atomic.
    std::atomic<bool> done{false};
    std::atomic<bool> closedBeforeReturn{false};
    std::thread worker([&, raw = screen.get()] {
        raw->closeSelf(true, 8);
        // Read on the worker right after the call, so a true here means closeSelf waited until the
        // GUI thread had finished the close.
        closedBeforeReturn = raw->isClosed();
        done = true;
    });
    // The GUI thread has to keep serving events while the worker waits for it. Joining first would
    // block both threads, each waiting for the other.
    EXPECT_TRUE(QTest::qWaitFor([&] { return done.load(); }, 5000));
    worker.join();
    EXPECT_TRUE(closedBeforeReturn);
    EXPECT_EQ(log.names, (std::vector<std::string>{"visible", "closed", "disposed"}));
    EXPECT_TRUE(log.allOnGuiThread);
    EXPECT_EQ(screen->getOpenFormId(), 8);
    EXPECT_TRUE(screen->getParentClose());
    flushDeletes();
}

// The completion belongs to the window: it is handed to the GUI thread after the work and is
// dropped if the window has closed by then. The work itself runs to its end either way.
TEST(WindowControllerThreads, WorkerCompletionRunsOnTheGuiThreadUnlessTheWindowClosed) {
    struct Case {
        const char* name;
        bool closeWhileWorking;
        bool completionRuns;
    } cases[] = {
        {"open window gets its completion", false, true},
        {"closed window skips it", true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto screen = makeScreen();
        screen->showSelf();
        // Holds the work back, so the close and the loss of the opener's reference surely come
        // before the end of the work.
        std::atomic<bool> release{false};
        std::atomic<bool> workDone{false};
        bool completed = false;
        bool completedOnGui = false;
        std::weak_ptr<TestScreen> watch = screen;
        screen->startWorker(
            [&] {
                while (!release) {
                    std::this_thread::yield();
                }
                workDone = true;
            },
            [&] {
                completed = true;
                completedOnGui = QThread::currentThread() == qApp->thread();
            });
        if (c.closeWhileWorking) {
            screen->closeSelf();
        }
        // The opener lets go; the worker keeps the controller alive.
        screen.reset();
        flushDeletes();
        EXPECT_FALSE(watch.expired());
        release = true;
        EXPECT_TRUE(QTest::qWaitFor([&] { return workDone.load(); }, 5000));
        // The flag is set inside the work, before the completion can run. The extra 50 ms let a
        // completion arrive, and in the closed row they give an unwanted one the chance to show
        // itself.
        QTest::qWait(50);
        EXPECT_EQ(completed, c.completionRuns);
        if (c.completionRuns) {
            EXPECT_TRUE(completedOnGui);
        }
        EXPECT_TRUE(QTest::qWaitFor(
            [&] {
                // Flushed on each poll, because the last reference may go at any moment after the
                // completion. The wait also keeps the locals captured by reference alive until the
                // controller has gone.
                flushDeletes();
                return watch.expired();
            },
            5000));
    }
}

// A worker under the processing cover, its work held: a change (startChange)
// keeps its window against Escape and the title bar's close until its
// completion has run, and Escape steps back again afterwards; a close by
// code goes through and skips the completion. A read (startWorker) leaves
// by Escape, which presses the way back the cover hides.
TEST(WindowControllerThreads, AChangeInFlightKeepsItsWindowUntilItsAnswer) {
    enum class Leave { Escape, TitleBar, Code };
    const struct Case {
        const char* name;
        // True starts the work with startChange, which holds the window; false with startWorker,
        // which does not.
        bool change;
        Leave leave;
        // Whether the screen is closed directly after the attempt, with the work still held. The
        // completion is expected in exactly the other rows.
        bool leavesAtOnce;
    } cases[] = {
        {"a change, Escape", true, Leave::Escape, false},
        {"a change, the title bar's close", true, Leave::TitleBar, false},
        {"a change, closed by code", true, Leave::Code, true},
        {"a read, Escape", false, Leave::Escape, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto screen = makeScreen();
        // The window becomes the parent and owns the button. Escape works by pressing it, so it is
        // the button's handler that closes the screen.
        auto* back = new QPushButton(QStringLiteral("戻る"), screen->window());
        QObject::connect(back, &QPushButton::clicked, [raw = screen.get()] { raw->closeSelf(); });
        screen->showSelf();
        screen->dispProcessingScreen("処理中", true);
        std::atomic<bool> release{false};
        std::atomic<bool> workDone{false};
        bool completed = false;
        auto work = [&] {
            while (!release) std::this_thread::yield();
            workDone = true;
        };
        auto completion = [&, raw = screen.get()] {
            completed = true;
            // Takes the cover away with the answer, as a screen would, so the later Escape meets
            // an uncovered window.
            raw->hideProcessingScreen();
        };
        if (c.change) {
            screen->startChange(
                [&] {
                    // A change reports its outcome as a result code, while the work of a read
                    // returns nothing.
                    work();
                    return kOk;
                },
                completion, {});
        } else {
            screen->startWorker(work, completion);
        }
        EXPECT_EQ(screen->hasChangeInFlight(), c.change);
        QVDWindow* window = screen->window();
        switch (c.leave) {
            case Leave::Escape:
                QTest::keyClick(window, Qt::Key_Escape);
                break;
            case Leave::TitleBar:
                EXPECT_FALSE(test::closeByTitleBar(window));
                break;
            case Leave::Code:
                screen->closeSelf();
                break;
        }
        EXPECT_EQ(screen->isClosed(), c.leavesAtOnce);
        EXPECT_EQ(window->isVisible(), !c.leavesAtOnce);
        release = true;
        // Both conditions are needed: the work flag rises on the worker, and the work counts as in
        // flight until the GUI thread has dealt with the completion.
        EXPECT_TRUE(QTest::qWaitFor([&] { return workDone.load() && !screen->hasWorkInFlight(); }, 5000));
        EXPECT_EQ(completed, !c.leavesAtOnce);
        EXPECT_FALSE(screen->hasChangeInFlight());
        if (!screen->isClosed()) {
            // The answer shown, Escape steps back again.
            QTest::keyClick(window, Qt::Key_Escape);
            EXPECT_TRUE(screen->isClosed());
        }
        flushDeletes();
    }
}

// A change held past its bound (the fake clock's 30 s): the window holds
// its user until then, and may be left as any window after it (×, or
// Escape pressing the way back the cover hides); a close by code goes at
// once. When the answer finds the window gone, its outcome is told in a
// message: the done text (with what the change hands on), the screen's
// own text for a failure, else the code as the error rule shows it, a
// session-ending one also ending the session. Nothing is told of a change
// that sent nothing, nor after the window's session has ended.
TEST(WindowControllerThreads, AChangeHoldsItsWindowForItsBoundAndTellsItsOutcomeOnceTheWindowHasGone) {
    enum class Leave { TitleBar, Escape, Code };
    enum class Session { None, Live, EndsFirst };
    // The one code the screen has its own text for; for other codes its text function returns an
    // empty string and the error rule chooses the text.
    constexpr int kOwnFailure = kErrControlNumberTaken;
    const struct Case {
        const char* name;
        Leave leave;
        int answer;
        Session session;
        // What is told: none (kind Information and text empty), else the box.
        PromptKind kind;
        // Stays 0 when the screen's own text or the done text is shown; the result code goes along
        // only where the error rule supplies the text.
        int code;
        // Null means that the text is not compared, and an empty text with the Information kind
        // means that no message is expected.
        const char* text;
        // Expected in the first row alone: the change succeeded, its window had gone, and the
        // session was still live.
        bool handsOn;
        // A session-ending code raises the logout flag only for a window tied to a live session;
        // the same code without a session is merely told.
        bool logsOut;
    } cases[] = {
        {"made, left by ×", Leave::TitleBar, kOk, Session::Live, PromptKind::Information, 0, "登録しました。", true,
         false},
        {"refused, left by Escape", Leave::Escape, kErrStreamOpen, Session::Live, PromptKind::Error, kErrStreamOpen,
         "通信エラーが発生しました。(RUREV115)", false, false},
        {"refused with the screen's own text, closed by code", Leave::Code, kOwnFailure, Session::None,
         PromptKind::Error, 0, "既にあります。", false, false},
        {"the session's end, left by ×", Leave::TitleBar, kErrAccountSuspended, Session::Live, PromptKind::Error,
         kErrAccountSuspended, nullptr, false, true},
        {"the session's end in no session, closed by code", Leave::Code, kErrAccountSuspended, Session::None,
         PromptKind::Error, kErrAccountSuspended, nullptr, false, false},
        {"nothing sent, left by ×", Leave::TitleBar, QVDWindowController::kChangeUntold, Session::Live,
         PromptKind::Information, 0, "", false, false},
        {"made after a logout, closed by code", Leave::Code, kOk, Session::EndsFirst, PromptKind::Information, 0, "",
         false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RecordingPrompter prompter;
        ScopedPrompter prompts(prompter);
        RecordingClock clock;
        ScopedClock clocks(clock);
        std::atomic<bool> forceLogout{false};
        auto session = std::make_shared<SessionContext>("A0001");
        auto screen = makeScreen();
        screen->setForceLogout(&forceLogout);
        // Ties the session to the screen. In the rows without one the object exists but the screen
        // knows nothing of it.
        if (c.session != Session::None) SessionContext::keepAliveWith(screen.get(), session);
        auto* back = new QPushButton(QStringLiteral("戻る"), screen->window());
        QObject::connect(back, &QPushButton::clicked, [raw = screen.get()] { raw->closeSelf(); });
        screen->showSelf();
        screen->dispProcessingScreen("処理中", true);
        std::atomic<bool> release{false};
        bool completed = false;
        bool handedOn = false;
        screen->startChange(
            [&] {
                while (!release) std::this_thread::yield();
                return c.answer;
            },
            [&] { completed = true; },
            {QStringLiteral("登録しました。"),
             [](int code) { return code == kOwnFailure ? QStringLiteral("既にあります。") : QString(); },
             [&] { handedOn = true; }});
        QVDWindow* window = screen->window();
        if (c.leave == Leave::Code) {
            screen->closeSelf();
        } else {
            // Held until the bound, and no longer.
            clock.advance(QVDWindowController::kChangeHoldMs - 1);
            EXPECT_FALSE(test::closeByTitleBar(window));
            QTest::keyClick(window, Qt::Key_Escape);
            EXPECT_FALSE(screen->isClosed());
            clock.advance(1);
            // The window's hold ends at the bound, but the controller goes on counting the change
            // as in flight until its answer is in, as the check after the close shows.
            EXPECT_FALSE(window->changeInFlight());
            if (c.leave == Leave::TitleBar) {
                EXPECT_TRUE(test::closeByTitleBar(window));
            } else {
                QTest::keyClick(window, Qt::Key_Escape);
            }
        }
        EXPECT_TRUE(screen->isClosed());
        EXPECT_TRUE(screen->hasChangeInFlight());
        // Placed between the close and the release, so the answer arrives for a window whose
        // session has ended already and nothing is told.
        if (c.session == Session::EndsFirst) session->markEnded();
        release = true;
        EXPECT_TRUE(QTest::qWaitFor([&] { return !screen->hasWorkInFlight(); }, 5000));
        EXPECT_FALSE(completed);
        EXPECT_FALSE(screen->hasChangeInFlight());
        // The rows with a null text have the Error kind, so the first half is true and the text is
        // not dereferenced. An Information row counts as told when its text is not empty.
        const bool told = c.kind != PromptKind::Information || *c.text != '\0';
        // Stops the test on a mismatch, because the checks below read the last message and need
        // one to be there.
        ASSERT_EQ(prompter.count(), told ? 1 : 0);
        if (told) {
            EXPECT_EQ(prompter.last().kind, c.kind);
            EXPECT_EQ(prompter.last().code, c.code);
            if (c.text != nullptr) {
                EXPECT_EQ(prompter.last().text, QString::fromUtf8(c.text));
            }
        }
        EXPECT_EQ(handedOn, c.handsOn);
        EXPECT_EQ(forceLogout.load(), c.logsOut);
        flushDeletes();
    }
}

}  // namespace
