#include "ui/WindowPlacement.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QGuiApplication>
#include <QLayout>
#include <QPointer>
#include <QResizeEvent>
#include <QScreen>
#include <QScrollArea>
#include <QStyle>
#include <QTimer>
#include <QVariant>
#include <QWidget>
#include <QWindow>
#include <algorithm>
#include <cstdlib>
#include <functional>
#include <utility>

#include "platform/ui/DesktopWindows.h"

namespace tenmori {

namespace {

// The margins the window system gave the client's last framed window (none
// under a manager that draws no frame), once one was framed.
QMargins lastFrameMargins;
bool lastFrameKnown = false;
// The frame taken while no window has been framed yet; set for the platform
// on first use.
QMargins assumedMargins;
bool assumedMarginsSet = false;

// The last framed window's margins, else the frame assumed for the platform.
QMargins lastOrAssumedMargins() { return lastFrameKnown ? lastFrameMargins : assumedFrameMargins(); }

// Whether a window manager frames the window as it frames the client's
// windows: not one without a frame of its own, nor a popup it never manages.
bool managerFrames(const QWidget* window) {
    if (window->windowFlags() & (Qt::FramelessWindowHint | Qt::BypassWindowManagerHint)) return false;
    const Qt::WindowType type = window->windowType();
    return type != Qt::Popup && type != Qt::ToolTip && type != Qt::SplashScreen;
}

// Whether the window system has framed the shown window: it tells a frame
// around it, or it shows it on the screen (exposed) with the frame it has,
// none where the manager draws none (or there is no manager at all). A
// manager that framed the client's windows may show one before it tells
// (or draws) its frame: that one is not framed yet.
bool framedAsShown(const QWidget* window) {
    if (!drawnFrameMarginsOf(window).isNull()) return true;
    const QWindow* handle = window->windowHandle();
    if (handle == nullptr || !handle->isExposed()) return false;
    return !managerFrames(window) || !lastFrameKnown || lastFrameMargins.isNull();
}

// The offset of a made window's content from its frame: the frame's where
// the window system has framed it, else (not framed yet, framed later) the
// one the last framed window got.
QPoint contentOffset(const QWidget* window) {
    if (framedAsShown(window)) {
        const QMargins margins = drawnFrameMarginsOf(window);
        return {margins.left(), margins.top()};
    }
    if (window->windowFlags().testFlag(Qt::FramelessWindowHint)) return {};
    const QMargins frame = lastOrAssumedMargins();
    return {frame.left(), frame.top()};
}

// The property of a window moved by its frame before its platform window
// was made.
constexpr char kMadeByItsFrameName[] = "tenmoriMadeByItsFrame";

// Whether a move places the window's frame: before its platform window is
// made Qt makes it with its frame where the window was moved to, and keeps
// it so until the window shows where the platform tells a window's frame as
// it makes it (offscreen), or (X11) while the window system tells no frame
// of a window made so: the window manager puts the frame where Qt asks for
// the window. Otherwise, once made, X11 keeps a window's content where it is
// put.
bool movesItsFrame(const QWidget* window) {
    if (!window->isWindow() || !window->testAttribute(Qt::WA_WState_Created)) return true;
    const QWindow* handle = window->windowHandle();
    return handle != nullptr && !handle->isExposed() && window->geometry().topLeft() == window->pos() &&
           (!handle->frameMargins().isNull() || window->property(kMadeByItsFrameName).toBool());
}

// Where the frame of a window stands by the geometry Qt tells.
QPoint toldFrameTopLeft(const QWidget* window) {
    return movesItsFrame(window) ? window->pos() : window->geometry().topLeft() - contentOffset(window);
}

bool framesAtOnce() { return QGuiApplication::platformName() != QLatin1String("xcb"); }

// How long, and for how many of the window system's events, a shown window
// is watched for the window manager's first placement of it at most.
constexpr qint64 kFramingWatchMs = 5000;
constexpr int kFramingWatchEvents = 64;
// How long a change of the frame around a window standing at its place is
// let settle before the window is put at its place for it.
constexpr int kReframeSettleMs = 100;
// How far, on each side, a frame a manager tells in passing as it first
// shows a window differs from the one it keeps, at most (fluxbox: a pixel
// taller or lower title bar or handle).
constexpr int kPassingFramePx = 2;

// Whether a frame differs from another by no more than a frame told in
// passing does.
bool passingFrameOf(const QMargins& told, const QMargins& kept) {
    const QMargins off = told - kept;
    return std::max({std::abs(off.left()), std::abs(off.top()), std::abs(off.right()), std::abs(off.bottom())}) <=
           kPassingFramePx;
}

// Puts a window at the place the client gave it, corrects the window
// manager's first placement of it once it is shown, and tells whether it
// still stands there. On X11 a window manager frames a window some time after
// it is mapped, and may put its frame elsewhere than the client asked (the
// client placed it by the frame it took the window to get); Qt meanwhile tells
// passing geometries (a window shown again is told where the manager left
// its content). Until the window stands framed at its place (with margins of
// zero where the manager draws no frame), or for a short bound of events and
// time, the window system's moves are looked at: the first that shows the
// window framed elsewhere is the manager's placement, and the window goes to
// its place again, computed for the frame it got (by a frame a pixel or two
// off the one it was placed by only once that has stood a moment: a manager
// may tell such a frame in passing as it first shows a window); a second
// one, a resize, a maximize, or a move by code ends the watch. After that
// nothing watches the window: it belongs to its user and the window manager
// (a maximize, a restore, a resize from any edge, a move are never undone).
//
// Whether the window stands at its place is built on what the client gave
// and on the moves seen, never on a frame read back: it stands there until a
// move is seen (by code, or by the window system once the window stood:
// the user, a pager, the manager) or it is resized. A frame the manager
// draws, takes away or changes, however late, moves the content by the
// frame's change or not at all: that is no move (one that changes right
// after the window stood puts the window at its place again for the frame
// it has then, unless the change was a maximize's). While the window is
// hidden its frame stands at its place, or where it stood after the last
// move seen.
class PlaceKeeper : public QObject {
public:
    PlaceKeeper(QWidget* window, FramePlace given)
        : QObject(window), window_(window), place_(std::move(given)), shown_(window->isVisible()) {
        window->installEventFilter(this);
    }

    void keep(FramePlace given) {
        place_ = std::move(given);
        standing_ = true;
        ++placement_;
        place();
        if (shown_) watchFraming();
    }
    int placement() const { return placement_; }
    // Whether the window stands where the client placed it: no move was
    // seen since, and it has the size it was placed with while shown.
    bool standing() const { return standing_ && (!shown_ || watching_ || window_->size() == placedSize_); }
    // Where the frame stands as the client knows it while the window is
    // hidden (or before it was ever shown).
    QPoint hiddenFrameTopLeft() const { return standing_ ? target(frameMarginsOf(window_)) : frameAt_; }

    void place() { placeFor(frameMarginsOf(window_)); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (placing_) return false;
        if (watched != window_) {
            // The manager shows the window (it maps it once it has framed
            // and placed it): what the window stands at now is its placement.
            if (event->type() == QEvent::Expose && watched == window_->windowHandle() &&
                window_->windowHandle()->isExposed()) {
                if (watching_) {
                    onFraming();
                } else {
                    onGeometry();
                }
            }
            return false;
        }
        switch (event->type()) {
            case QEvent::Show:
                shown_ = true;
                seen_ = false;
                // The window system shows a window again (a restore): it is
                // where the user left it.
                if (event->spontaneous()) {
                    watching_ = false;
                    return false;
                }
                // Shown again by the client once the desktop has let go of
                // it as hidden: the manager then takes it as a new window.
                DesktopWindows::current().awaitRelease(window_);
                if (!standing_) {
                    watching_ = false;
                    return false;
                }
                // A window placed before its platform window was made was made
                // there, its frame where the window manager is to put it; one
                // placed since (or of another size now) is placed again.
                if (!(placedUnmade_ && target(frameMarginsOf(window_)) == frameAt_ && window_->size() == placedSize_))
                    place();
                placedUnmade_ = false;
                watchFraming();
                return false;
            case QEvent::Hide:
                shown_ = false;
                watching_ = false;
                return false;
            case QEvent::Move:
            case QEvent::Resize:
                if (!shown_) return false;
                if (!event->spontaneous()) {
                    if (event->type() == QEvent::Move) {
                        // Moved by code: it stands where the code put it.
                        standing_ = false;
                        watching_ = false;
                        frameAt_ = toldFrameTopLeft(window_);
                    } else if (watching_) {
                        // Resized by code (fitted to the screen) before it
                        // stands framed: the place is taken for the new size.
                        place();
                    }
                    return false;
                }
                if (watching_) {
                    onFraming();
                } else {
                    onGeometry();
                }
                return false;
            case QEvent::Paint:
                // The window system may frame a window without moving it: the
                // first paint after that shows the frame it got.
                if (shown_ && watching_) onFraming();
                return false;
            case QEvent::WindowStateChange:
                // Maximized, full screen or minimized: the user's.
                if (window_->windowState() != Qt::WindowNoState) endWatch();
                return false;
            default:
                return false;
        }
    }

private:
    QPoint target(const QMargins& margins) const {
        return place_(window_->size().grownBy(margins), availableAreaOf(window_));
    }
    // Puts the window at its place for a frame of `margins`.
    void placeFor(const QMargins& margins) {
        placedMargins_ = margins;
        moveTo(target(margins));
    }
    // Puts the window's frame at `at`.
    void moveTo(const QPoint& at) {
        placing_ = true;
        moveFrameTo(window_, at);
        placing_ = false;
        frameAt_ = at;
        placedSize_ = window_->size();
        placedUnmade_ = !window_->testAttribute(Qt::WA_WState_Created);
        seen_ = false;
    }
    void watchFraming() {
        watching_ = !framesAtOnce() && managerFrames(window_) && window_->windowState() == Qt::WindowNoState;
        QWindow* handle = window_->windowHandle();
        if (watching_ && handle != nullptr && handle != watchedHandle_) {
            handle->installEventFilter(this);
            watchedHandle_ = handle;
        }
        corrected_ = false;
        watchedEvents_ = 0;
        watchClock_.start();
        settleClock_.invalidate();
    }
    // The watch ends: what the window system shows from now on is judged
    // against where the window stands now.
    void endWatch() {
        watching_ = false;
        seen_ = false;
        onGeometry();
    }
    // An event of the window system while the shown window is watched.
    void onFraming() {
        if (window_->size() != placedSize_ || window_->windowState() != Qt::WindowNoState) {
            // Resized by the manager or the user: theirs from now on.
            standing_ = false;
            frameAt_ = toldFrameTopLeft(window_);
            endWatch();
            return;
        }
        if (!framedAsShown(window_)) {
            // Not framed yet: the geometry told is a passing one.
            if (++watchedEvents_ > kFramingWatchEvents || watchClock_.hasExpired(kFramingWatchMs)) endWatch();
            return;
        }
        if (!frameSettled()) return;
        const QMargins margins = frameMarginsOf(window_);
        const QPoint at = target(margins);
        const QPoint told = toldFrameTopLeft(window_);
        if (told == at) {
            frameAt_ = at;
            endWatch();
        } else if (watchClock_.hasExpired(kFramingWatchMs) || ++watchedEvents_ > kFramingWatchEvents) {
            endWatch();
        } else if (!corrected_) {
            // The manager's placement of the window (decided at the latest
            // as the manager shows it, before anyone else can move it): it
            // goes to its place, computed for the frame it got.
            corrected_ = true;
            correctedFrom_ = told;
            placeFor(margins);
        } else if (told != correctedFrom_) {
            // Moved once more: by the user, a pager or the manager.
            standing_ = false;
            frameAt_ = told;
            endWatch();
        }
        // Else still where the manager put it: the correction is on its way.
    }
    // Whether the frame the window system tells around the framed window is
    // the one the window was placed by, one of another kind (further off
    // than a frame told in passing), or has stood for kReframeSettleMs: as
    // it first shows a window a manager may tell a frame in passing (a pixel
    // taller or lower, fluxbox) before the one it keeps, and a window judged
    // by that one would be moved twice. Until then the window is looked at
    // again as the frame has stood that long.
    bool frameSettled() {
        const QMargins told = drawnFrameMarginsOf(window_);
        if (told == placedMargins_ || !passingFrameOf(told, placedMargins_) || watchClock_.hasExpired(kFramingWatchMs))
            return true;
        if (!settleClock_.isValid() || told != settlingMargins_) {
            settlingMargins_ = told;
            settleClock_.start();
        }
        if (settleClock_.hasExpired(kReframeSettleMs)) return true;
        if (!settleQueued_) {
            settleQueued_ = true;
            QTimer::singleShot(kReframeSettleMs, this, [this] {
                settleQueued_ = false;
                if (shown_ && watching_) onFraming();
            });
        }
        return false;
    }
    // A geometry the window system tells of the shown window once its
    // placement is over. The first one (with the window on the screen) is
    // where it stands; a later one where the content moved while its frame
    // stayed as it was is a move by the user, a pager or the manager; one
    // where the frame changed moves the content by the change, or not at
    // all, and is no move.
    void onGeometry() {
        if (!shown_ || watching_) return;
        if (window_->size() != placedSize_) standing_ = false;
        const QWindow* handle = window_->windowHandle();
        if (handle == nullptr || !handle->isExposed()) return;
        const QPoint content = window_->geometry().topLeft();
        const QMargins margins = drawnFrameMarginsOf(window_);
        if (seen_ && content != contentAt_) {
            const QPoint framed(margins.left() - marginsAt_.left(), margins.top() - marginsAt_.top());
            if (margins == marginsAt_ || content - contentAt_ != framed) {
                standing_ = false;
                frameAt_ = content - QPoint(margins.left(), margins.top());
            }
        }
        // The manager changed the frame around the window right after it
        // framed the window at its place (a manager may tell passing frames
        // first): the window goes to its place for the frame it has now.
        const bool reframed = seen_ && !marginsAt_.isNull() && !margins.isNull() && margins != marginsAt_;
        seen_ = true;
        contentAt_ = content;
        marginsAt_ = margins;
        if (reframed && !watchClock_.hasExpired(kFramingWatchMs) && offPlaceByItsFrame()) queueReframe();
    }
    // Whether the window, standing at its place as placed (not maximized,
    // of the size it was placed with), is off it by the frame it has now.
    bool offPlaceByItsFrame() const {
        if (!shown_ || watching_ || !standing_ || window_->windowState() != Qt::WindowNoState ||
            window_->size() != placedSize_) {
            return false;
        }
        const QMargins margins = drawnFrameMarginsOf(window_);
        return window_->geometry().topLeft() - QPoint(margins.left(), margins.top()) != target(margins);
    }
    // The window goes to its place for its new frame once the change has
    // settled: a manager may change a window's frame first as it maximizes
    // it, and tell the new state and size after; a move asked for meanwhile
    // would end the maximize.
    void queueReframe() {
        if (reframeQueued_) return;
        reframeQueued_ = true;
        QTimer::singleShot(kReframeSettleMs, this, [this] {
            reframeQueued_ = false;
            if (!offPlaceByItsFrame()) return;
            placeFor(drawnFrameMarginsOf(window_));
            watchFraming();
        });
    }

    QWidget* window_;
    // The platform window whose showing is looked at.
    QPointer<QWindow> watchedHandle_;
    FramePlace place_;
    // Where the frame was put, or stood after the last move seen.
    QPoint frameAt_;
    // Where the manager had put the window when it was corrected.
    QPoint correctedFrom_;
    // The content and the frame the window system last showed once the
    // window's placement was over (seen_).
    QPoint contentAt_;
    QMargins marginsAt_;
    QSize placedSize_;
    // The frame the window was last placed by, and a frame told otherwise
    // since (settleClock_: since when).
    QMargins placedMargins_;
    QMargins settlingMargins_;
    QElapsedTimer watchClock_;
    QElapsedTimer settleClock_;
    int placement_ = 0;
    int watchedEvents_ = 0;
    bool shown_ = false;
    bool standing_ = true;
    bool watching_ = false;
    bool seen_ = false;
    bool corrected_ = false;
    bool placedUnmade_ = false;
    bool placing_ = false;
    bool reframeQueued_ = false;
    bool settleQueued_ = false;
};

PlaceKeeper* keeperOf(const QWidget* window) {
    if (window == nullptr) return nullptr;
    for (QObject* child : window->children()) {
        if (auto* keeper = dynamic_cast<PlaceKeeper*>(child)) return keeper;
    }
    return nullptr;
}

// The frame around the window: its own where the window system has drawn
// it, else the last one seen (left as it is: only a framed window tells it).
QMargins marginsFor(const QWidget* window) {
    return framedAsShown(window) ? drawnFrameMarginsOf(window) : lastOrAssumedMargins();
}

// The property of a window that keeps the size it had when its frame was
// first taken for the client's windows.
constexpr char kFramedSizeName[] = "tenmoriFramedSize";

// Whether the window's frame is the one the manager draws around a window
// as it shows: not maximized nor full screen, nor of another size than when
// its frame was first taken (a manager that maximizes a window in one
// direction, or changes the frame first and tells the new state after,
// draws that window its own way: without borders, or without a title bar).
bool framedAsItShows(const QWidget* window) {
    if (window->windowState() != Qt::WindowNoState) return false;
    const QVariant framedSize = window->property(kFramedSizeName);
    if (!framedSize.isValid()) {
        const_cast<QWidget*>(window)->setProperty(kFramedSizeName, window->size());
        return true;
    }
    return framedSize.toSize() == window->size();
}

constexpr char kScrollerName[] = "tenmoriContentScroller";
// The property of the scroll area that keeps the size the content had.
constexpr char kContentSizeName[] = "tenmoriContentSize";

}  // namespace

QMargins frameMarginsBetween(const QRect& frame, const QRect& content) {
    const QMargins margins(content.left() - frame.left(), content.top() - frame.top(), frame.right() - content.right(),
                           frame.bottom() - content.bottom());
    // A frame that does not enclose the content is not the window's own yet.
    if (margins.left() < 0 || margins.top() < 0 || margins.right() < 0 || margins.bottom() < 0) return {};
    return margins;
}

QMargins drawnFrameMarginsOf(const QWidget* window) {
    if (window == nullptr) return {};
    // On the screen, the window has the frame its platform window tells: the
    // widget's own view of it is renewed only when it moves.
    const QWindow* handle = window->windowHandle();
    if (handle != nullptr && handle->isExposed()) {
        return frameMarginsBetween(handle->frameGeometry(), handle->geometry());
    }
    return frameMarginsBetween(window->frameGeometry(), window->geometry());
}

QRect keepFrameInside(const QRect& frame, const QRect& available) {
    QRect placed = frame;
    if (placed.right() > available.right()) placed.moveRight(available.right());
    if (placed.bottom() > available.bottom()) placed.moveBottom(available.bottom());
    if (placed.left() < available.left()) placed.moveLeft(available.left());
    if (placed.top() < available.top()) placed.moveTop(available.top());
    return placed;
}

QPoint frameAtCorner(const QSize& frameSize, const QRect& available, Qt::Corner corner) {
    const bool right = corner == Qt::TopRightCorner || corner == Qt::BottomRightCorner;
    const bool bottom = corner == Qt::BottomLeftCorner || corner == Qt::BottomRightCorner;
    const QRect frame(QPoint(right ? available.x() + available.width() - frameSize.width() : available.x(),
                             bottom ? available.y() + available.height() - frameSize.height() : available.y()),
                      frameSize);
    return keepFrameInside(frame, available).topLeft();
}

QPoint frameCentred(const QSize& frameSize, const QRect& available) {
    const QRect frame(QPoint(available.x() + (available.width() - frameSize.width()) / 2,
                             available.y() + (available.height() - frameSize.height()) / 2),
                      frameSize);
    return keepFrameInside(frame, available).topLeft();
}

QMargins frameMarginsOf(const QWidget* window) {
    if (window == nullptr) return {};
    if (framedAsShown(window)) {
        const QMargins known = drawnFrameMarginsOf(window);
        if (managerFrames(window) && framedAsItShows(window)) {
            lastFrameMargins = known;
            lastFrameKnown = true;
        }
        return known;
    }
    return lastOrAssumedMargins();
}

QMargins assumedFrameMargins() {
    if (!assumedMarginsSet) {
        // A window manager on X11 frames every window; offscreen and other
        // platforms tell a window's frame as they make it.
        assumedMargins = QGuiApplication::platformName() == QLatin1String("xcb") ? kTypicalFrameMargins : QMargins();
        assumedMarginsSet = true;
    }
    return assumedMargins;
}

void setAssumedFrameMargins(const QMargins& margins) {
    assumedMargins = margins;
    assumedMarginsSet = true;
}

QPoint frameTopLeftOf(const QWidget* window) {
    if (window == nullptr) return {};
    if (!window->isVisible()) {
        if (const PlaceKeeper* keeper = keeperOf(window)) return keeper->hiddenFrameTopLeft();
    }
    return toldFrameTopLeft(window);
}

void moveFrameTo(QWidget* window, const QPoint& frameTopLeft) {
    if (window == nullptr) return;
    if (movesItsFrame(window)) {
        if (!window->testAttribute(Qt::WA_WState_Created)) window->setProperty(kMadeByItsFrameName, true);
        window->move(frameTopLeft);
        return;
    }
    // Qt moves the content by the frame it last took the window to have
    // (it learns of a new one only as the window moves).
    window->move(frameTopLeft + contentOffset(window) - (window->geometry().topLeft() - window->pos()));
}

QRect availableAreaOf(const QWidget* window) {
    const QScreen* screen = window != nullptr ? window->screen() : nullptr;
    if (screen == nullptr) screen = QGuiApplication::primaryScreen();
    return screen != nullptr ? screen->availableGeometry() : QRect();
}

namespace {

// Lays a window's content out again whenever the window's height changes.
class HeightFollower : public QObject {
public:
    HeightFollower(QWidget* window, std::function<void(int)> layOut)
        : QObject(window), window_(window), layOut_(std::move(layOut)) {
        window->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == window_ && event->type() == QEvent::Resize && window_->height() != laidOutHeight_) {
            laidOutHeight_ = window_->height();
            layOut_(laidOutHeight_);
        }
        return false;
    }

private:
    QWidget* window_;
    std::function<void(int)> layOut_;
    int laidOutHeight_ = -1;
};

}  // namespace

void allowLowerHeight(QWidget* window, int leastHeight, std::function<void(int height)> layOut) {
    if (window == nullptr) return;
    const QSize designed = window->size();
    window->setMinimumSize(designed.width(), std::min(leastHeight, designed.height()));
    window->setMaximumSize(designed);
    if (layOut) new HeightFollower(window, std::move(layOut));
}

QScrollArea* contentScrollerOf(const QWidget* window) {
    return window != nullptr
               ? window->findChild<QScrollArea*>(QString::fromLatin1(kScrollerName), Qt::FindDirectChildrenOnly)
               : nullptr;
}

QScrollArea* fitIntoArea(QWidget* window, const QRect& available) {
    if (window == nullptr || available.isEmpty()) return nullptr;
    const QSize room = available.size().shrunkBy(marginsFor(window)).expandedTo(QSize(1, 1));
    // The window's size for content of `size` that scrolls: the area's, and
    // room for the scroll bar beside the content where the area has it, so
    // that the content scrolls one way only.
    const auto scrolledSize = [&room](const QSize& size, const QScrollArea* scroller) {
        QSize shown = size.boundedTo(room);
        const int bar = scroller->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, scroller);
        if (shown.height() < size.height()) shown.setWidth(std::min(shown.width() + bar, room.width()));
        if (shown.width() < size.width()) shown.setHeight(std::min(shown.height() + bar, room.height()));
        return shown;
    };
    QScrollArea* scroller = contentScrollerOf(window);
    if (scroller != nullptr) {
        // Fitted before: the window shows as much of its content as the area takes.
        const QSize shown = scrolledSize(scroller->property(kContentSizeName).toSize(), scroller);
        window->setFixedSize(shown);
        scroller->setGeometry(QRect(QPoint(0, 0), shown));
        return scroller;
    }
    const QSize size = window->size();
    if (size.width() <= room.width() && size.height() <= room.height()) return nullptr;
    const QSize wanted = size.boundedTo(room);
    const QSize least =
        window->minimumSize().expandedTo(window->layout() != nullptr ? window->minimumSizeHint() : QSize(0, 0));
    if (window->maximumSize() != window->minimumSize() && least.width() <= wanted.width() &&
        least.height() <= wanted.height()) {
        const QSize before = window->size();
        window->resize(wanted);
        if (!window->isVisible()) {
            // A window not shown yet gets its resize event when it shows:
            // its content is laid out for the new size now.
            QResizeEvent resized(wanted, before);
            QCoreApplication::sendEvent(window, &resized);
        }
        return nullptr;
    }
    // The content keeps its size and places in a widget of its own inside
    // the scroll area; the window's background shows through both.
    auto* content = new QWidget;
    content->resize(size);
    const QList<QWidget*> children = window->findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
    for (QWidget* child : children) {
        if (child->isWindow()) continue;
        const bool shown = !child->isHidden();
        const QRect geometry = child->geometry();
        child->setParent(content);
        child->setGeometry(geometry);
        if (shown) child->show();
    }
    QLayout* layout = window->layout();
    // A layout goes with the widgets it arranges; its content then grows with
    // the scroll area and scrolls below its least size.
    if (layout != nullptr) content->setLayout(layout);
    scroller = new QScrollArea(window);
    scroller->setObjectName(QString::fromLatin1(kScrollerName));
    scroller->setProperty(kContentSizeName, size);
    scroller->setFrameShape(QFrame::NoFrame);
    scroller->setWidgetResizable(layout != nullptr);
    scroller->viewport()->setAutoFillBackground(false);
    content->setAutoFillBackground(false);
    scroller->setWidget(content);
    const QSize shown = scrolledSize(size, scroller);
    window->setMinimumSize(0, 0);
    window->setFixedSize(shown);
    scroller->setGeometry(QRect(QPoint(0, 0), shown));
    scroller->show();
    return scroller;
}

void placeForShowing(QWidget* window) {
    if (window == nullptr || !window->isWindow()) return;
    const QRect area = availableAreaOf(window);
    if (area.isEmpty()) return;
    // One shown maximized or full screen (back from the dock) is the window
    // manager's to size and place: a move or resize would take its state off.
    if (window->windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen)) return;
    // A window at the client's place is kept there (for the size it is
    // fitted to).
    const QSize before = window->size();
    fitIntoArea(window, area);
    if (standsAtPlace(window)) {
        if (window->size() != before) keeperOf(window)->place();
        return;
    }
    if (!window->testAttribute(Qt::WA_Moved)) {
        keepAtPlace(window,
                    [](const QSize& frameSize, const QRect& inside) { return frameCentred(frameSize, inside); });
        return;
    }
    // Where it was hidden (the user moved it), or where code put it before
    // it was first placed (Qt places a window's frame there as it makes it),
    // moved into the area.
    const PlaceKeeper* keeper = keeperOf(window);
    const QPoint from = keeper != nullptr ? keeper->hiddenFrameTopLeft() : window->pos();
    keepAtPlace(window, [from](const QSize& frameSize, const QRect& inside) {
        return keepFrameInside(QRect(from, frameSize), inside).topLeft();
    });
}

int keepAtPlace(QWidget* window, FramePlace place) {
    if (window == nullptr || !place) return 0;
    PlaceKeeper* keeper = keeperOf(window);
    if (keeper == nullptr) keeper = new PlaceKeeper(window, {});
    keeper->keep(std::move(place));
    return keeper->placement();
}

bool standsAtPlace(const QWidget* window, int placement) {
    const PlaceKeeper* keeper = keeperOf(window);
    return keeper != nullptr && keeper->standing() && (placement == 0 || keeper->placement() == placement);
}

void placeAtCorner(QWidget* window, Qt::Corner corner) {
    keepAtPlace(window, [corner](const QSize& frameSize, const QRect& area) {
        return area.isEmpty() ? QPoint() : frameAtCorner(frameSize, area, corner);
    });
}

}  // namespace tenmori
