#include "ui/ModalStacking.h"

#include <QApplication>
#include <QEvent>
#include <QObject>
#include <QPointer>
#include <QTimer>
#include <QVariant>
#include <QWidget>
#include <QWindow>
#include <algorithm>
#include <vector>

#include "platform/ui/DesktopWindows.h"

namespace tenmori {

namespace {

constexpr char kKeptBelowName[] = "tenmoriKeptBelowModal";

// A window a person sees as one of its own: not a menu, a tool tip or the
// like.
bool isOwnWindow(const QWidget* widget) {
    if (!widget->isWindow()) return false;
    const Qt::WindowType type = widget->windowType();
    return type == Qt::Window || type == Qt::Dialog || type == Qt::Tool;
}

bool isModalWindow(const QWidget* widget) { return isOwnWindow(widget) && widget->windowModality() != Qt::NonModal; }

class ModalStacking : public QObject {
public:
    explicit ModalStacking(QObject* parent) : QObject(parent) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        const QEvent::Type type = event->type();
        if (type != QEvent::Show && type != QEvent::Hide && type != QEvent::WindowActivate) return false;
        if (!watched->isWidgetType()) return false;
        auto* widget = static_cast<QWidget*>(watched);
        if (!isOwnWindow(widget)) return false;
        if (type == QEvent::Show) {
            shown(widget);
        } else if (type == QEvent::Hide) {
            hidden(widget);
        } else if (!isModalWindow(widget) && modalUp() && !ownedByModal(widget)) {
            // The window system activated a window the modal run blocks (a
            // new window, a click on it): the modal windows come back up.
            queueRaise();
        }
        return false;
    }

private:
    void shown(QWidget* window) {
        if (isModalWindow(window)) {
            if (!tracked(window)) {
                modals_.emplace_back(window);
                connect(window, &QObject::destroyed, this, [this] { modalGone(); });
            }
            queueRaise();
            return;
        }
        if (modalUp() && !ownedByModal(window)) queueRaise();
    }

    void hidden(QWidget* window) {
        if (!tracked(window)) return;
        modals_.erase(std::remove(modals_.begin(), modals_.end(), window), modals_.end());
        modalGone();
    }

    void modalGone() {
        prune();
        if (modalUp()) return;
        // The last modal window went: the others take their places back.
        std::vector<QPointer<QWidget>> kept;
        kept.swap(keptBelow_);
        for (const QPointer<QWidget>& window : kept) {
            if (window == nullptr) continue;
            window->setProperty(kKeptBelowName, QVariant());
            setWindowFlagKeepingVisibility(window, Qt::WindowStaysOnTopHint, true);
        }
    }

    void keepBelow(QWidget* window) {
        if (!window->windowFlags().testFlag(Qt::WindowStaysOnTopHint) || keptBelow(window)) return;
        setWindowFlagKeepingVisibility(window, Qt::WindowStaysOnTopHint, false);
        keptBelow_.emplace_back(window);
        window->setProperty(kKeptBelowName, true);
    }

    bool keptBelow(const QWidget* window) const {
        return std::find(keptBelow_.begin(), keptBelow_.end(), window) != keptBelow_.end();
    }

    bool tracked(const QWidget* window) const {
        return std::find(modals_.begin(), modals_.end(), window) != modals_.end();
    }

    void prune() {
        modals_.erase(std::remove_if(modals_.begin(), modals_.end(),
                                     [](const QPointer<QWidget>& modal) { return modal == nullptr; }),
                      modals_.end());
    }

    bool modalUp() const {
        return std::any_of(modals_.begin(), modals_.end(),
                           [](const QPointer<QWidget>& modal) { return modal != nullptr && modal->isVisible(); });
    }

    // A window a modal window opened for itself (its parent chain holds it).
    bool ownedByModal(const QWidget* window) const {
        for (const QWidget* owner = window->parentWidget(); owner != nullptr; owner = owner->parentWidget()) {
            if (tracked(owner->window())) return true;
        }
        return false;
    }

    // After the window that came up has raised and activated itself.
    void queueRaise() {
        if (raiseQueued_) return;
        raiseQueued_ = true;
        QTimer::singleShot(0, this, [this] {
            raiseQueued_ = false;
            raiseModals();
        });
    }

    void raiseModals() {
        prune();
        if (!modalUp()) return;
        // Windows that keep themselves above others would cover the modal
        // windows: they give that up first (on screen, through their
        // platform windows).
        for (QWidget* other : QApplication::topLevelWidgets()) {
            if (other->isVisible() && isOwnWindow(other) && !isModalWindow(other) && !ownedByModal(other)) {
                keepBelow(other);
            }
        }
        QWidget* top = nullptr;
        // In the order they came up: the last one ends above the others.
        for (const QPointer<QWidget>& modal : modals_) {
            if (!modal->isVisible()) continue;
            modal->raise();
            top = modal;
        }
        if (top != nullptr) top->activateWindow();
    }

    std::vector<QPointer<QWidget>> modals_;
    std::vector<QPointer<QWidget>> keptBelow_;
    bool raiseQueued_ = false;
};

QPointer<ModalStacking>& installed() {
    static QPointer<ModalStacking> stacking;
    return stacking;
}

}  // namespace

void keepModalWindowsOnTop() {
    QPointer<ModalStacking>& stacking = installed();
    if (stacking != nullptr || qApp == nullptr) return;
    stacking = new ModalStacking(qApp);
    qApp->installEventFilter(stacking);
}

bool isKeptBelowModalWindows(const QWidget* window) {
    return window != nullptr && window->property(kKeptBelowName).toBool();
}

void setWindowFlagKeepingVisibility(QWidget* window, Qt::WindowType flag, bool on) {
    if (window == nullptr || window->windowFlags().testFlag(flag) == on) return;
    QWindow* platformWindow = window->windowHandle();
    if (window->isVisible() && platformWindow != nullptr) {
        // Changing a widget's flags hides it: a window on screen takes the
        // flag through its platform window.
        Qt::WindowFlags flags = window->windowFlags();
        flags.setFlag(flag, on);
        window->overrideWindowFlags(flags);
        platformWindow->setFlag(flag, on);
        // A manager may hold the window above others against Qt's request.
        if (flag == Qt::WindowStaysOnTopHint && !on) DesktopWindows::current().leaveTopLayer(window);
        return;
    }
    window->setWindowFlag(flag, on);
}

}  // namespace tenmori
