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

// Keeps a window in its corner while the window system frames it: on each
// move or resize that the user did not make, the frame goes back into the
// corner with the margins it has now.
class CornerKeeper : public QObject {
public:
    CornerKeeper(QWidget* window, Qt::Corner corner) : QObject(window), window_(window), corner_(corner) {
        window->installEventFilter(this);
    }
    void place() {
        const QMargins margins = frameMarginsOf(window_);
        const QRect area = availableAreaOf(window_);
        if (area.isEmpty()) return;
        placing_ = true;
        moveFrameTo(window_, frameAtCorner(window_->size().grownBy(margins), area, corner_));
        placing_ = false;
        placedAt_ = window_->pos();
        placedMargins_ = margins;
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched != window_ || placing_) return false;
        const QEvent::Type type = event->type();
        if (type == QEvent::Paint) {
            // The window system may frame a window without moving it: the
            // first paint after that shows the frame it got.
            const QMargins margins = drawnFrameMarginsOf(window_);
            if (margins.isNull()) return false;
            if (margins != placedMargins_ || window_->pos() != placedAt_) {
                place();
                return false;
            }
            // Framed in its corner and on the screen: from now on a person
            // may move it.
            framedInCorner_ = true;
            return false;
        }
        if (type == QEvent::Hide) {
            // Shown again, it is framed and placed again.
            framedInCorner_ = false;
            return false;
        }
        if (type != QEvent::Move && type != QEvent::Resize && type != QEvent::Show) return false;
        const QMargins margins = drawnFrameMarginsOf(window_);
        if (!margins.isNull()) lastFrameMargins = margins;
        const bool moved = window_->pos() != placedAt_;
        // A move the user made (the same frame elsewhere, once the window
        // stood framed in its corner) ends the keeping. Before that, a move
        // is the window system's own placing as it frames the window (a
        // window manager may put a new window at the top left of the
        // screen): the window goes back into its corner.
        if (type == QEvent::Move && framedInCorner_ && margins == placedMargins_ && moved) {
            window_->removeEventFilter(this);
            deleteLater();
            return false;
        }
        if (margins != placedMargins_ || type != QEvent::Move || moved) place();
        return false;
    }

private:
    QPointer<QWidget> window_;
    Qt::Corner corner_;
    QPoint placedAt_;
    QMargins placedMargins_;
    bool placing_ = false;
    bool framedInCorner_ = false;
};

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
    return window != nullptr ? window->pos() - unframedContentOffset(window) : QPoint();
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
    fitIntoArea(window, area);
    const QSize frameSize = window->size().grownBy(marginsFor(window));
    // QWidget::pos and move are the frame's top-left corner.
    const QPoint placed = window->testAttribute(Qt::WA_Moved)
                              ? keepFrameInside(QRect(frameTopLeftOf(window), frameSize), area).topLeft()
                              : frameCentred(frameSize, area);
    if (placed != frameTopLeftOf(window)) moveFrameTo(window, placed);
}

void placeAtCorner(QWidget* window, Qt::Corner corner) {
    if (window == nullptr) return;
    for (QObject* child : window->children()) {
        if (auto* keeper = dynamic_cast<CornerKeeper*>(child)) {
            window->removeEventFilter(keeper);
            delete keeper;
        }
    }
    (new CornerKeeper(window, corner))->place();
}

}  // namespace tenmori
