#include "ui/PressGuard.h"

#include <QApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QObject>
#include <QPointer>
#include <QStyleHints>
#include <QVariant>
#include <QWidget>
#include <QWidgetList>
#include <QWindow>
#include <QWindowList>
#include <algorithm>

namespace tenmori {

namespace {

// The window's property holding the timestamp its guard counts from;
// absent once the window took a press.
constexpr const char* kGuardedFrom = "tenmoriPressGuardFrom";

// Windows a person answers: screens, dialogs, message boxes, tool windows.
// Menus and other pop-ups take the release of the press that opened them.
bool guardedKind(const QWidget* window) {
    switch (window->windowType()) {
        case Qt::Window:
        case Qt::Dialog:
        case Qt::Sheet:
        case Qt::Tool:
            return true;
        default:
            return false;
    }
}

// The client's top-level widget whose window the window system's event
// goes to, else null. `watched` is compared by its address only, never
// called: events also reach objects of libraries the sanitizers cannot see
// into (a web page's items).
QWidget* clientWindowOf(const QObject* watched) {
    const void* address = watched;
    const QWindowList windows = QGuiApplication::topLevelWindows();
    const bool isWindow = std::any_of(windows.begin(), windows.end(), [address](const QWindow* window) {
        return static_cast<const void*>(window) == address;
    });
    if (!isWindow) return nullptr;
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (static_cast<const void*>(widget->windowHandle()) == address) return widget;
    }
    return nullptr;
}

// Watches the mouse buttons as the window system hands them to the
// client's windows (before Qt passes them on to a control, which might take
// the focus or a click from them) and the windows' showing.
class PressGuard : public QObject {
public:
    explicit PressGuard(QObject* parent) : QObject(parent) {}

    static PressGuard* instance() {
        static QPointer<PressGuard> guard;
        if (guard == nullptr && qApp != nullptr) {
            guard = new PressGuard(qApp);
            qApp->installEventFilter(guard);
        }
        return guard;
    }

    // The window counts from the last button seen; none seen yet: nothing
    // to continue.
    void arm(QWidget* window) const {
        if (seenButton_) window->setProperty(kGuardedFrom, QVariant::fromValue<quint64>(lastButton_));
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        const QEvent::Type type = event->type();
        const bool press = type == QEvent::MouseButtonPress || type == QEvent::MouseButtonDblClick;
        if (!press && type != QEvent::MouseButtonRelease && type != QEvent::Show) return false;
        QWidget* window = clientWindowOf(watched);
        if (window == nullptr) return false;
        if (type == QEvent::Show) {
            // A window the client shows; the window system's own showing
            // (a restore) brings back what the user saw.
            if (!event->spontaneous() && guardedKind(window)) arm(window);
            return false;
        }
        auto* mouse = static_cast<QMouseEvent*>(event);
        lastButton_ = mouse->timestamp();
        seenButton_ = true;
        if (!press) return false;
        if (guardedKind(window) && early(window, mouse->timestamp())) {
            mouse->accept();
            return true;
        }
        // The first press the window takes ends its guard.
        window->setProperty(kGuardedFrom, QVariant());
        return false;
    }

private:
    // Whether the press comes within the double-click interval of the last
    // button before the window's showing. A stamp before that one (another
    // clock, a wrapped one) is no continuation.
    static bool early(const QWidget* window, quint64 stamp) {
        const QVariant from = window->property(kGuardedFrom);
        if (!from.isValid()) return false;
        const quint64 start = from.value<quint64>();
        const auto interval = static_cast<quint64>(QGuiApplication::styleHints()->mouseDoubleClickInterval());
        return stamp >= start && stamp - start < interval;
    }

    // The timestamp of the last mouse button pressed or released on any
    // window of the client.
    quint64 lastButton_ = 0;
    bool seenButton_ = false;
};

}  // namespace

void guardPressesOfShownWindows() { PressGuard::instance(); }

void guardPressesAfterChange(QWidget* window) {
    PressGuard* guard = PressGuard::instance();
    if (guard != nullptr && window != nullptr && window->isVisible()) guard->arm(window);
}

}  // namespace tenmori
