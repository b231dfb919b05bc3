#include "ui/WindowDock.h"

#include <QCoreApplication>
#include <QDialog>
#include <QEvent>
#include <QMetaObject>
#include <QObject>
#include <QPointer>
#include <QSize>
#include <QVariant>
#include <QWidget>
#include <QWindow>
#include <memory>

#include "platform/ui/Clock.h"
#include "platform/ui/DesktopWindows.h"

namespace tenmori {

namespace {

// The states a window hidden by the dock comes back with.
constexpr Qt::WindowStates kKeptStates = Qt::WindowMaximized | Qt::WindowFullScreen;

bool reportedMinimised(const QWidget* window) {
    return (DesktopWindows::current().reportedStates(window) & Qt::WindowMinimized) != 0;
}

// What the dock knows of one window: whether it hid the window, and the
// wait for the desktop's answer to a minimise. A child of the window.
class DockWatch final : public QObject {
public:
    explicit DockWatch(QWidget* window) : QObject(window), window_(window) { window->installEventFilter(this); }

    static DockWatch* of(QWidget* window) {
        for (QObject* child : window->children()) {
            if (auto* watch = dynamic_cast<DockWatch*>(child)) return watch;
        }
        return new DockWatch(window);
    }

    void send() {
        DesktopWindows& desktop = DesktopWindows::current();
        if (!window_->isVisible() || reportedMinimised(window_)) return;
        if (!desktop.canBringBackMinimised()) {
            hide();
            return;
        }
        desktop.minimise(window_);
        if (reportedMinimised(window_)) return;
        // The desktop answers later, or not at all.
        if (answer_ == nullptr) {
            answer_ = Clock::current().createTimer(kMinimiseAnswerMs, true, [this] { minimiseUnanswered(); });
        }
        answer_->start();
    }

    void bringBack() {
        if (answer_ != nullptr) answer_->stop();
        if (hidden_) {
            hidden_ = false;
            if (!window_->isVisible()) {
                // A new window to the desktop takes the size it shows with
                // as its normal size, also where it is to be maximized: it
                // gets that size first (which takes Qt's maximized state
                // off, asked for again below).
                if (renewed_ && keptStates_ != Qt::WindowNoState && normalSize_.isValid() &&
                    window_->size() != normalSize_) {
                    window_->resize(normalSize_);
                }
                // Maximized or full screen as it was hidden: a desktop may
                // drop the state of a window taken off the screen. Asked
                // for as the window is shown (its first state).
                const Qt::WindowStates states =
                    (window_->windowState() & ~(kKeptStates | Qt::WindowMinimized)) | keptStates_;
                if (states != window_->windowState()) window_->setWindowState(states);
                window_->show();
                // At the size it was left: it stood on the screen at that
                // size, and its placement may have fitted it into the
                // screen by a frame read from the hidden window, which a
                // window manager may have changed only half-way (weston's,
                // after an un-maximize: 64x32 px too large).
                if (keptStates_ == Qt::WindowNoState && normalSize_.isValid() && window_->size() != normalSize_) {
                    window_->resize(normalSize_);
                }
                return;
            }
        }
        DesktopWindows::current().bringBack(window_);
    }

    // Takes the shown window off the screen and shows it again at once, as
    // it was.
    void showAgain() {
        if (!window_->isVisible()) return;
        hide();
        bringBack();
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        // The desktop carried the minimise out (or its user brought the
        // window back meanwhile): nothing left to wait for.
        if (watched == window_ && event->type() == QEvent::WindowStateChange && answer_ != nullptr &&
            answer_->isActive() && reportedMinimised(window_)) {
            answer_->stop();
        }
        return QObject::eventFilter(watched, event);
    }

private:
    void minimiseUnanswered() {
        if (window_->isVisible() && !reportedMinimised(window_)) hide();
    }
    void hide() {
        DesktopWindows& desktop = DesktopWindows::current();
        hidden_ = true;
        keptStates_ = desktop.reportedStates(window_) & kKeptStates;
        normalSize_ = (window_->windowState() & kKeptStates) ? window_->normalGeometry().size() : window_->size();
        window_->hide();
        renewed_ = desktop.renew(window_, keptStates_);
    }

    QWidget* window_;
    std::unique_ptr<ClockTimer> answer_;
    bool hidden_ = false;
    // Whether the desktop takes the hidden window as a new one as it shows.
    bool renewed_ = false;
    // The states the window had on the desktop as it was hidden, and its
    // size when neither maximized nor full screen.
    Qt::WindowStates keptStates_;
    QSize normalSize_;
};

// The property of a platform window whose minimises are watched.
constexpr char kMinimiseWatchedName[] = "tenmoriMinimiseWatched";

// Takes a window a minimise reached off the screen and shows it again at
// once, as it was; a dialog waiting for its answer is left as it is.
void undoMinimise(QWidget* window) {
    const auto* dialog = qobject_cast<const QDialog*>(window);
    if (window == nullptr || (dialog != nullptr && dialog->isModal())) return;
    DockWatch::of(window)->showAgain();
}

// Watches the application's windows, where the desktop cannot give a
// minimised window back: as they show, and as a minimise reaches them (Qt's
// window takes the request, the window system may tell the window's state).
class MinimiseWatch final : public QObject {
public:
    explicit MinimiseWatch(QObject* owner) : QObject(owner) { QCoreApplication::instance()->installEventFilter(this); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        const bool shown = event->type() == QEvent::Show && !event->spontaneous();
        if ((!shown && event->type() != QEvent::WindowStateChange) || !watched->isWidgetType()) return false;
        auto* window = static_cast<QWidget*>(watched);
        QWindow* handle = window->windowHandle();
        if (!window->isWindow() || handle == nullptr || DesktopWindows::current().canBringBackMinimised()) {
            return false;
        }
        if (!shown) {
            if (window->isMinimized()) later(window);
            return false;
        }
        // Before the window system maps it.
        if (handle->flags() & Qt::WindowMinimizeButtonHint) {
            handle->setFlags(handle->flags() & ~Qt::WindowMinimizeButtonHint);
        }
        if (!handle->property(kMinimiseWatchedName).toBool()) {
            handle->setProperty(kMinimiseWatchedName, true);
            connect(handle, &QWindow::windowStateChanged, this, [this, window](Qt::WindowState state) {
                if (state == Qt::WindowMinimized) later(window);
            });
        }
        return false;
    }

private:
    // Once the minimise has gone out, from the event loop.
    void later(QWidget* window) {
        QMetaObject::invokeMethod(
            this, [shown = QPointer<QWidget>(window)] { undoMinimise(shown); }, Qt::QueuedConnection);
    }
};

}  // namespace

void sendToDock(QWidget* window) {
    if (window != nullptr && window->isWindow()) DockWatch::of(window)->send();
}

void bringBackFromDock(QWidget* window) {
    if (window != nullptr && window->isWindow()) DockWatch::of(window)->bringBack();
}

void keepMinimisesUndoable(QObject* owner) {
    if (owner != nullptr && QCoreApplication::instance() != nullptr) new MinimiseWatch(owner);
}

}  // namespace tenmori
