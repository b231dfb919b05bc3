#include "ui/WindowPlacement.h"

#include <QCoreApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QLayout>
#include <QPointer>
#include <QResizeEvent>
#include <QScreen>
#include <QScrollArea>
#include <QStyle>
#include <QVariant>
#include <QWidget>
#include <algorithm>
#include <functional>
#include <utility>

namespace tenmori {

namespace {

// The margins the window system gave the client's last framed window.
QMargins lastFrameMargins;
// The frame taken while no window has been framed yet; set for the platform
// on first use.
QMargins assumedMargins;
bool assumedMarginsSet = false;

// The last framed window's margins, else the frame assumed for the platform.
QMargins lastOrAssumedMargins() { return lastFrameMargins.isNull() ? assumedFrameMargins() : lastFrameMargins; }

// Whether the frame a window shows is the one it keeps: the window system
// has framed it (or frames no window: elsewhere than on X11 a window's frame
// is known as the window is made), or it has no frame.
QPoint unframedContentOffset(const QWidget* window);

// Where the frame of a window stands by the geometry Qt tells.
QPoint toldFrameTopLeft(const QWidget* window) { return window->pos() - unframedContentOffset(window); }

bool framesAtOnce() { return QGuiApplication::platformName() != QLatin1String("xcb"); }
bool frameIsFinal(const QWidget* window) {
    return framesAtOnce() || window->windowFlags().testFlag(Qt::FramelessWindowHint) ||
           !drawnFrameMarginsOf(window).isNull();
}

// Keeps a window at the place the client gave it while the window system
// frames it. On X11 a window manager frames a window some time after it is
// mapped, and Qt meanwhile tells passing geometries: a window shown again
// whose frame the manager is still making is told at the top left of the
// screen (Qt reads the window's position while the frame still stands
// there), and a window hidden again is told where the manager left its
// content. Until the window first stands framed at its place after being
// shown, every move or resize is the window system's own and the window goes
// back to its place, computed for the frame it has by then; a move of the
// framed window later (the same frame elsewhere) is the user's and ends the
// keeping. While the window is hidden the window system's moves are not
// looked at: its frame stands where it stood when it was hidden, or at the
// place the client gives it meanwhile.
class PlaceKeeper : public QObject {
public:
    PlaceKeeper(QWidget* window, FramePlace given)
        : QObject(window), window_(window), place_(std::move(given)), shown_(window->isVisible()) {
        window->installEventFilter(this);
    }

    void keep(FramePlace given) {
        place_ = std::move(given);
        standing_ = true;
        settled_ = false;
        ++placement_;
        place();
    }
    int placement() const { return placement_; }
    bool standing() const { return standing_ && !movedSinceSettled(); }
    // Where the frame stands as the client knows it while the window is
    // hidden (or before it was ever shown).
    QPoint hiddenFrameTopLeft() const { return standing_ ? target(frameMarginsOf(window_)) : frameAt_; }

    void place() {
        const QMargins margins = frameMarginsOf(window_);
        const QPoint at = target(margins);
        placing_ = true;
        moveFrameTo(window_, at);
        placing_ = false;
        frameAt_ = at;
        placedMargins_ = margins;
        placedUnmade_ = !window_->testAttribute(Qt::WA_WState_Created);
        // Elsewhere than on X11 the window stands framed at its place at once.
        if (shown_ && framesAtOnce()) settled_ = true;
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched != window_ || placing_) return false;
        switch (event->type()) {
            case QEvent::Show:
                shown_ = true;
                settled_ = false;
                // A window placed before its platform window was made was made
                // there, its frame where the window manager is to put it; one
                // placed since (or of another size now) is placed again.
                if (standing_ && !(placedUnmade_ && target(placedMargins_) == frameAt_)) place();
                placedUnmade_ = false;
                settled_ = framesAtOnce();
                return false;
            case QEvent::Hide:
                // Taken before the window system unframes the window.
                if (movedSinceSettled()) standing_ = false;
                if (!standing_) frameAt_ = toldFrameTopLeft(window_);
                shown_ = false;
                settled_ = false;
                return false;
            case QEvent::Paint:
                // The window system may frame a window without moving it: the
                // first paint after that shows the frame it got.
                if (shown_ && standing_ && !settled_) settle();
                return false;
            case QEvent::Move:
            case QEvent::Resize:
                if (!shown_ || !standing_) return false;
                if (!settled_) {
                    settle();
                    return false;
                }
                // Moved with the frame it was placed with: the user's move.
                if (event->type() == QEvent::Move && frameMarginsOf(window_) == placedMargins_ &&
                    toldFrameTopLeft(window_) != frameAt_) {
                    standing_ = false;
                    return false;
                }
                // A new frame or size: the place is taken again for it.
                if (frameMarginsOf(window_) != placedMargins_ ||
                    toldFrameTopLeft(window_) != target(frameMarginsOf(window_)))
                    place();
                return false;
            default:
                return false;
        }
    }

private:
    // Whether the window, framed at its place, was moved since (by the user,
    // or by code as the user would) and its move not seen yet.
    bool movedSinceSettled() const {
        return shown_ && settled_ && frameMarginsOf(window_) == placedMargins_ && toldFrameTopLeft(window_) != frameAt_;
    }
    QPoint target(const QMargins& margins) const {
        return place_(window_->size().grownBy(margins), availableAreaOf(window_));
    }
    // Before the window first stands framed at its place: it goes back there
    // unless it does.
    void settle() {
        const QMargins margins = frameMarginsOf(window_);
        if (frameIsFinal(window_) && margins == placedMargins_ && toldFrameTopLeft(window_) == frameAt_) {
            settled_ = true;
            return;
        }
        place();
    }

    QWidget* window_;
    FramePlace place_;
    QPoint frameAt_;
    QMargins placedMargins_;
    int placement_ = 0;
    bool shown_ = false;
    bool standing_ = true;
    bool settled_ = false;
    bool placedUnmade_ = false;
    bool placing_ = false;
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
    const QMargins known = drawnFrameMarginsOf(window);
    return known.isNull() ? lastOrAssumedMargins() : known;
}

// The offset of the content from the frame of a window whose move places
// its content: created by the window system, not framed yet, framed later.
QPoint unframedContentOffset(const QWidget* window) {
    if (!window->isWindow() || !window->testAttribute(Qt::WA_WState_Created) ||
        window->windowFlags().testFlag(Qt::FramelessWindowHint) || !drawnFrameMarginsOf(window).isNull()) {
        return {};
    }
    const QMargins frame = lastOrAssumedMargins();
    return {frame.left(), frame.top()};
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
    return window != nullptr ? frameMarginsBetween(window->frameGeometry(), window->geometry()) : QMargins();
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
    const QMargins known = drawnFrameMarginsOf(window);
    if (!known.isNull()) {
        lastFrameMargins = known;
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
    if (window != nullptr) window->move(frameTopLeft + unframedContentOffset(window));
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
    // A window at the client's place is kept there (for the size it is
    // fitted to).
    fitIntoArea(window, area);
    if (standsAtPlace(window)) return;
    if (!window->testAttribute(Qt::WA_Moved)) {
        keepAtPlace(window,
                    [](const QSize& frameSize, const QRect& inside) { return frameCentred(frameSize, inside); });
        return;
    }
    // Where it was hidden (the user moved it), moved into the area.
    const PlaceKeeper* keeper = keeperOf(window);
    const QPoint from = keeper != nullptr ? keeper->hiddenFrameTopLeft() : frameTopLeftOf(window);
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
