#include "ui/WindowDock.h"

#include <QEvent>
#include <QObject>
#include <QWidget>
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
                // Maximized or full screen as it was hidden: a desktop may
                // drop the state of a window taken off the screen. Asked
                // for as the window is shown (its first state).
                const Qt::WindowStates states = (window_->windowState() & ~kKeptStates) | keptStates_;
                if (states != window_->windowState()) window_->setWindowState(states);
                window_->show();
                return;
            }
        }
        DesktopWindows::current().bringBack(window_);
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
        hidden_ = true;
        keptStates_ = DesktopWindows::current().reportedStates(window_) & kKeptStates;
        window_->hide();
    }

    QWidget* window_;
    std::unique_ptr<ClockTimer> answer_;
    bool hidden_ = false;
    // The states the window had on the desktop as it was hidden.
    Qt::WindowStates keptStates_;
};

}  // namespace

void sendToDock(QWidget* window) {
    if (window != nullptr && window->isWindow()) DockWatch::of(window)->send();
}

void bringBackFromDock(QWidget* window) {
    if (window != nullptr && window->isWindow()) DockWatch::of(window)->bringBack();
}

}  // namespace tenmori
