#include "ui/PressGuard.h"

#include <QCoreApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QObject>
#include <QPointer>
#include <QStyleHints>
#include <QVariant>
#include <QWidget>
#include <QWindow>

namespace tenmori {

namespace {

// The window property holding the timestamp the guard of a shown window
// counts from; absent once the window took a press.
constexpr const char* kGuardedFrom = "tenmoriPressGuardFrom";

// Windows a person answers: screens, dialogs, message boxes, tool windows.
// Menus and other pop-ups take the release of the press that opened them.
bool guardedKind(const QWindow* window) {
    switch (window->type()) {
        case Qt::Window:
        case Qt::Dialog:
        case Qt::Sheet:
        case Qt::Tool:
            return true;
        default:
            return false;
    }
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
    void arm(QWindow* window) const {
        if (seenButton_) window->setProperty(kGuardedFrom, QVariant::fromValue<quint64>(lastButton_));
    }

protected:
    // Only windows are looked at (a flag of the object, no call into it):
    // events also reach objects of libraries the sanitizers cannot see into.
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (!watched->isWindowType()) return false;
        auto* window = static_cast<QWindow*>(watched);
        switch (event->type()) {
            case QEvent::Show:
                // A window the client shows; the window system's own
                // showing (a restore) brings back what the user saw.
                if (!event->spontaneous() && guardedKind(window)) arm(window);
                return false;
            case QEvent::MouseButtonPress:
            case QEvent::MouseButtonDblClick:
                return refusePress(window, static_cast<QMouseEvent*>(event));
            case QEvent::MouseButtonRelease:
                noteButton(static_cast<QMouseEvent*>(event)->timestamp());
                return false;
            default:
                return false;
        }
    }

private:
    bool refusePress(QWindow* window, QMouseEvent* press) {
        const quint64 stamp = press->timestamp();
        noteButton(stamp);
        if (guardedKind(window) && early(window, stamp)) {
            press->accept();
            return true;
        }
        // The first press the window takes ends its guard.
        window->setProperty(kGuardedFrom, QVariant());
        return false;
    }

    void noteButton(quint64 stamp) {
        lastButton_ = stamp;
        seenButton_ = true;
    }

    // Whether the press comes within the double-click interval of the last
    // button before the window's showing. A stamp before that one (another
    // clock, a wrapped one) is no continuation.
    static bool early(const QWindow* window, quint64 stamp) {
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
    QWindow* handle = window != nullptr && window->isVisible() ? window->windowHandle() : nullptr;
    if (guard != nullptr && handle != nullptr) guard->arm(handle);
}

}  // namespace tenmori
