#include "ui/QVDWindow.h"

#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMargins>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRect>
#include <QShowEvent>
#include <QTextEdit>
#include <QWindow>

#include "ui/Frames.h"
#include "ui/ModalStacking.h"
#include "ui/SharedPaletteStyle.h"
#include "ui/WindowPlacement.h"

namespace tenmori {

namespace {

// Places the window each time the client shows it, before the window system
// maps it: without a place of its own a window would be left to wherever the
// window manager puts it (often the screen's corner, over other windows).
class ShowPlacer : public QObject {
public:
    explicit ShowPlacer(QVDWindow* window) : QObject(window), window_(window) { window->installEventFilter(this); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        // A spontaneous show is the window system's (a restore from the
        // taskbar): the window is where the user left it.
        if (watched == window_ && event->type() == QEvent::Show && !event->spontaneous()) placeForShowing(window_);
        return false;
    }

private:
    QVDWindow* window_;
};

// A control a person types or chooses a value in: a writable text, a
// choice, a number, a list. Buttons, check boxes and read-only texts are not.
bool isField(const QWidget* widget) {
    if (const auto* line = qobject_cast<const QLineEdit*>(widget)) return !line->isReadOnly();
    if (const auto* text = qobject_cast<const QTextEdit*>(widget)) return !text->isReadOnly();
    if (const auto* plain = qobject_cast<const QPlainTextEdit*>(widget)) return !plain->isReadOnly();
    return qobject_cast<const QAbstractSpinBox*>(widget) != nullptr ||
           qobject_cast<const QComboBox*>(widget) != nullptr ||
           qobject_cast<const QAbstractItemView*>(widget) != nullptr;
}

bool usable(const QWidget* control) { return control != nullptr && control->isVisible() && control->isEnabled(); }

// Focus reasons of a person's own move of the focus.
bool movedByUser(Qt::FocusReason reason) {
    return reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason || reason == Qt::MouseFocusReason ||
           reason == Qt::ShortcutFocusReason;
}

// The window's own push buttons marked default, in the order they were made.
QList<QPushButton*> defaultButtonsOf(const QWidget* window) {
    QList<QPushButton*> found;
    for (QPushButton* button : window->findChildren<QPushButton*>()) {
        if (button->isDefault() && button->window() == window) found.append(button);
    }
    return found;
}

QPushButton* usableDefaultButtonOf(const QWidget* window) {
    for (QPushButton* button : defaultButtonsOf(window)) {
        if (usable(button)) return button;
    }
    return nullptr;
}

}  // namespace

// Tells each window of the client how the focus came to its controls, so
// that it knows a button the user chose from one the window system chose.
// Installed once for the whole application, by the first window made.
class FocusWatch : public QObject {
public:
    explicit FocusWatch(QObject* parent) : QObject(parent) {}

    static void install() {
        static QPointer<FocusWatch> watch;
        if (watch != nullptr || qApp == nullptr) return;
        watch = new FocusWatch(qApp);
        qApp->installEventFilter(watch);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::FocusIn) return false;
        // Only the application's focus widget is asked about: focus events
        // also reach objects of libraries whose types the sanitizers cannot
        // see (a web page's items), which are not looked into.
        QWidget* widget = QApplication::focusWidget();
        if (widget == nullptr || static_cast<QObject*>(widget) != watched) return false;
        if (auto* window = qobject_cast<QVDWindow*>(widget->window())) {
            window->noteFocus(widget, static_cast<QFocusEvent*>(event)->reason());
        }
        return false;
    }
};

QVDWindow::QVDWindow(QWidget* parent) : QWidget(parent, Qt::Window) {
    // The windows' own palettes must not fill the picture cache.
    useSharedPaletteStyle();
    // The client lives in the tray: closing its last window never ends it.
    setAttribute(Qt::WA_QuitOnClose, false);
    new ShowPlacer(this);
    keepModalWindowsOnTop();
    FocusWatch::install();
}

void QVDWindow::noteFocus(QWidget* widget, Qt::FocusReason reason) {
    // The focus coming back (the window activated again, a popup closed)
    // keeps what the user chose; anything else forgets it.
    if (movedByUser(reason)) {
        userFocus_ = widget;
    } else if (widget != userFocus_) {
        userFocus_ = nullptr;
    }
}

bool QVDWindow::showLeavingKeyboard() {
    QWidget* active = QApplication::activeWindow();
    keyboardKeeper_ = active != this && active != nullptr && active->isVisible() ? active : nullptr;
    setAttribute(Qt::WA_ShowWithoutActivating, keyboardKeeper_ != nullptr);
    show();
    return keyboardKeeper_ != nullptr;
}

bool QVDWindow::event(QEvent* event) {
    if (event->type() == QEvent::WindowActivate && keyboardKeeper_ != nullptr) {
        const QPointer<QWidget> keeper = keyboardKeeper_;
        keyboardKeeper_ = nullptr;
        // A window system that activates each window it maps, before the
        // window is on screen: nobody chose this window yet.
        const bool onScreen = windowHandle() != nullptr && windowHandle()->isExposed();
        if (!onScreen && keeper->isVisible()) keeper->activateWindow();
    } else if (event->type() == QEvent::Hide && !event->spontaneous()) {
        keyboardKeeper_ = nullptr;
    }
    return QWidget::event(event);
}

void QVDWindow::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (!event->spontaneous()) startKeyboard();
}

void QVDWindow::startKeyboard() {
    // Where the focus is, else where the window system would put it: the
    // first control in the focus chain that takes Tab.
    const auto firstInChain = [this](const auto& takes) -> QWidget* {
        for (QWidget* next = nextInFocusChain(); next != this; next = next->nextInFocusChain()) {
            if (next->window() == this && usable(next) && (next->focusPolicy() & Qt::TabFocus) && takes(next)) {
                return next;
            }
        }
        return nullptr;
    };
    QWidget* focus = focusWidget();
    // The screen gave the window itself the keyboard.
    if (focus == this) return;
    if (focus == nullptr || !focus->isVisible()) focus = firstInChain([](const QWidget*) { return true; });
    if (focus != nullptr && isField(focus)) return;
    if (defaultButtonsOf(this).isEmpty() && qobject_cast<QPushButton*>(focus) == nullptr) return;
    QWidget* start = firstInChain(isField);
    if (start == nullptr) start = usableDefaultButtonOf(this);
    if (start == nullptr) start = this;
    start->setFocus(Qt::OtherFocusReason);
}

void QVDWindow::closeEvent(QCloseEvent* event) {
    event->accept();
    emit windowWillClose();
}

namespace {
constexpr const char* kHandlesReturn = "tenmoriHandlesReturn";
}  // namespace

void QVDWindow::setHandlesReturn(QWidget* field) {
    if (field != nullptr) field->setProperty(kHandlesReturn, true);
}

bool QVDWindow::hasCloseControl() const {
    const Qt::WindowFlags flags = windowFlags();
    return !flags.testFlag(Qt::CustomizeWindowHint) || flags.testFlag(Qt::WindowCloseButtonHint);
}

void QVDWindow::keyPressEvent(QKeyEvent* event) {
    const bool plain = (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
    if (plain && (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)) {
        QWidget* focus = focusWidget();
        auto* focusedButton = qobject_cast<QPushButton*>(focus);
        if (usable(focusedButton) && focusedButton == userFocus_) {
            event->accept();
            focusedButton->click();
            return;
        }
        QPushButton* defaultButton = usableDefaultButtonOf(this);
        if (defaultButton != nullptr && (focus == nullptr || !focus->property(kHandlesReturn).toBool())) {
            event->accept();
            defaultButton->click();
            return;
        }
    } else if (plain && event->key() == Qt::Key_Escape && isVisible()) {
        if (usable(escapeButton_)) {
            event->accept();
            escapeButton_->click();
            return;
        }
        if ((windowModality() != Qt::NonModal || closesOnEscape_) && hasCloseControl()) {
            event->accept();
            close();
            return;
        }
    }
    QWidget::keyPressEvent(event);
}

void QVDWindow::mousePressEvent(QMouseEvent* event) {
    event->accept();
    if (formMoved_) {
        // Kept from the lower left corner, so that a grab at exactly that
        // corner point means "no move".
        grabPoint_ = flipPoint(event->position(), height());
    }
}

void QVDWindow::mouseMoveEvent(QMouseEvent* event) {
    event->accept();
    if (!formMoved_ || !(event->buttons() & Qt::LeftButton)) {
        return;
    }
    if (grabPoint_.x() > 0 || grabPoint_.y() > 0) {
        // The grab point stays under the mouse: the window's top left goes to
        // the mouse position less the grab point (measured from the top) and
        // less the frame's border above and left of the content.
        const QPointF global = event->globalPosition();
        const QPoint frameOffset = geometry().topLeft() - frameGeometry().topLeft();
        const QPointF grabFromTop = flipPoint(grabPoint_, height());
        move((global - grabFromTop).toPoint() - frameOffset);
    }
}

void QVDWindow::mouseReleaseEvent(QMouseEvent* event) {
    event->accept();
    if (formMoved_) {
        grabPoint_ = QPointF(0, 0);
    }
}

}  // namespace tenmori
