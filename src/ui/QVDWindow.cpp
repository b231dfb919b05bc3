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
#include <utility>

#include "ui/Frames.h"
#include "ui/ModalStacking.h"
#include "ui/PressGuard.h"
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

bool usable(const QWidget* control) { return control != nullptr && control->isVisible() && control->isEnabled(); }

// Whether a widget holds a control taking Tab, at any depth.
bool holdsTabControl(const QWidget* widget) {
    for (const QObject* child : widget->children()) {
        const auto* inner = qobject_cast<const QWidget*>(child);
        if (inner == nullptr || inner->isWindow()) continue;
        if ((inner->focusPolicy() & Qt::TabFocus) || holdsTabControl(inner)) return true;
    }
    return false;
}

// A container of controls (a scroll area or a panel holding a form) is no
// field and no place for the keyboard. A field holding a control of its own
// (a number's text) is a field; a view whose parts take no Tab (a read-only
// text, an icon view) is a control.
bool isContainer(const QWidget* widget) { return !QVDWindow::isField(widget) && holdsTabControl(widget); }

// Tab or Backtab as a widget takes it to move the focus on or back.
bool movesTheFocus(const QKeyEvent* key) {
    if (key->modifiers() & (Qt::ControlModifier | Qt::AltModifier)) return false;
    return key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab;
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

// The labels of the buttons that step back or cancel, the one that steps
// back first: 戻る or "…へ戻る" (the screen it came from), then "…メニューへ"
// (the menu it came from, further back), then キャンセル, いいえ and 閉じる.
// A window drawing several takes the first of them. -1 for any other.
int wayBackRank(const QString& label) {
    if (label == QStringLiteral("戻る") || label.endsWith(QStringLiteral("へ戻る"))) return 0;
    if (label.endsWith(QStringLiteral("メニューへ"))) return 1;
    if (label == QStringLiteral("キャンセル")) return 2;
    if (label == QStringLiteral("いいえ")) return 3;
    if (label == QStringLiteral("閉じる")) return 4;
    return -1;
}

// What a button says: its title, else (a picture button, a cross) its
// accessible name or its tip.
QString labelOf(const QAbstractButton* button) {
    if (!button->text().isEmpty()) return button->text();
    if (!button->accessibleName().isEmpty()) return button->accessibleName();
    return button->toolTip();
}

}  // namespace

bool QVDWindow::reachable(const QWidget* control, bool underCover) const {
    if (control == nullptr || !control->isEnabled() || control->window() != this) return false;
    if (!underCover) return control->isVisible();
    // Shown but for the cover: every widget up to the window is shown, or
    // is one of the controls the cover hid.
    for (const QWidget* widget = control; widget != this; widget = widget->parentWidget()) {
        if (widget->isHidden() && !coveredControls_.contains(widget)) return false;
    }
    return true;
}

QPushButton* QVDWindow::wayBackAmong(bool underCover) const {
    QPushButton* found = nullptr;
    int foundRank = 0;
    for (QPushButton* button : findChildren<QPushButton*>()) {
        if (!reachable(button, underCover)) continue;
        const int rank = wayBackRank(labelOf(button));
        if (rank >= 0 && (found == nullptr || rank < foundRank)) {
            found = button;
            foundRank = rank;
        }
    }
    return found;
}

QPushButton* QVDWindow::wayBackButton() const {
    QPushButton* shown = wayBackAmong(false);
    return shown == nullptr && keyboardSuspended_ ? wayBackAmong(true) : shown;
}

QAbstractButton* QVDWindow::escapeTarget() const {
    // What the window shows first (a cover's own キャンセル), then what the
    // processing cover hides.
    for (const bool underCover : {false, true}) {
        if (underCover && !keyboardSuspended_) break;
        if (reachable(escapeButton_, underCover)) return escapeButton_;
        if (QPushButton* wayBack = wayBackAmong(underCover)) return wayBack;
    }
    return nullptr;
}

bool QVDWindow::isField(const QWidget* widget) {
    if (const auto* line = qobject_cast<const QLineEdit*>(widget)) return !line->isReadOnly();
    if (const auto* text = qobject_cast<const QTextEdit*>(widget)) return !text->isReadOnly();
    if (const auto* plain = qobject_cast<const QPlainTextEdit*>(widget)) return !plain->isReadOnly();
    return qobject_cast<const QAbstractSpinBox*>(widget) != nullptr ||
           qobject_cast<const QComboBox*>(widget) != nullptr ||
           qobject_cast<const QAbstractItemView*>(widget) != nullptr;
}

// Tells each window of the client how the focus came to its controls, so
// that it knows a control the user chose from one Qt or the code chose, and
// when the user types or clicks where its keyboard is. Installed once for
// the whole application, by the first window made.
//
// Qt gives the Tab reason to its own moves as well: a focused control that
// is disabled, hidden or deleted hands the focus on to the next one as Tab
// would. A Tab or Backtab move is the user's only while the user's Tab or
// Backtab press is being handled, from a control that is still there. The
// mouse and shortcut reasons come from the user's press and mnemonic only.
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
    // Only the application's focus widget (or its active window) is asked
    // about: events also reach objects of libraries whose types the
    // sanitizers cannot see (a web page's items), which are not looked into.
    bool eventFilter(QObject* watched, QEvent* event) override {
        switch (event->type()) {
            case QEvent::KeyPress:
                if (movesTheFocus(static_cast<QKeyEvent*>(event))) {
                    // The press reaches the window system's window first,
                    // then the control with the focus (the window itself
                    // where no control has it), which moves the focus.
                    QWidget* from = QApplication::focusWidget();
                    if (from == nullptr) from = QApplication::activeWindow();
                    if (from != nullptr && watched == from) tabFrom_ = from;
                    break;
                }
                tabFrom_ = nullptr;
                noteInput(watched);
                break;
            case QEvent::MouseButtonPress:
            case QEvent::MouseButtonDblClick:
            case QEvent::InputMethod:
                tabFrom_ = nullptr;
                noteInput(watched);
                break;
            case QEvent::KeyRelease:
            case QEvent::MouseButtonRelease:
            case QEvent::Shortcut:
                tabFrom_ = nullptr;
                break;
            case QEvent::FocusIn:
                noteFocusIn(watched, static_cast<QFocusEvent*>(event)->reason());
                break;
            default:
                break;
        }
        return false;
    }

private:
    static QVDWindow* windowOf(const QWidget* widget) { return qobject_cast<QVDWindow*>(widget->window()); }

    // The user types or clicks in the control with the focus.
    static void noteInput(const QObject* watched) {
        QWidget* focus = QApplication::focusWidget();
        if (focus == nullptr || watched != focus) return;
        if (QVDWindow* window = windowOf(focus)) window->noteInput();
    }

    void noteFocusIn(const QObject* watched, Qt::FocusReason reason) {
        QWidget* widget = QApplication::focusWidget();
        if (widget == nullptr || watched != widget) return;
        // One press moves the focus once.
        const QPointer<QWidget> tabFrom = std::exchange(tabFrom_, nullptr);
        bool byUser = false;
        switch (reason) {
            case Qt::MouseFocusReason:
            case Qt::ShortcutFocusReason:
                byUser = true;
                break;
            case Qt::TabFocusReason:
            case Qt::BacktabFocusReason:
                byUser = usable(tabFrom);
                break;
            default:
                break;
        }
        if (QVDWindow* window = windowOf(widget)) window->noteFocus(widget, byUser);
    }

    // Where the user's Tab or Backtab press being handled came from.
    QPointer<QWidget> tabFrom_;
};

QVDWindow::QVDWindow(QWidget* parent) : QWidget(parent, Qt::Window) {
    // The windows' own palettes must not fill the picture cache.
    useSharedPaletteStyle();
    // The client lives in the tray: closing its last window never ends it.
    setAttribute(Qt::WA_QuitOnClose, false);
    new ShowPlacer(this);
    keepModalWindowsOnTop();
    FocusWatch::install();
    guardPressesOfShownWindows();
}

void QVDWindow::noteFocus(QWidget* widget, bool byUser) {
    // The focus coming back (the window activated again, a popup closed)
    // keeps what the user chose; anything else forgets it.
    if (byUser) {
        userFocus_ = widget;
    } else if (widget != userFocus_) {
        userFocus_ = nullptr;
    }
    if (widget != startText_) watchStartText(nullptr);
}

void QVDWindow::noteInput() { watchStartText(nullptr); }

void QVDWindow::watchStartText(QLineEdit* field) {
    if (field == startText_) return;
    disconnect(startTextChanges_);
    startText_ = field;
    if (field == nullptr) return;
    // A text the window puts there later (a load finishing), before the
    // user typed, is selected as well.
    startTextChanges_ = connect(field, &QLineEdit::textChanged, this, [this, field] {
        if (startText_ == field && focusWidget() == field && !field->isModified()) field->selectAll();
    });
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
    if (!event->spontaneous() && !keyboardSuspended_) startKeyboard();
}

void QVDWindow::startKeyboard() {
    // The first control in the focus chain that takes Tab, where the window
    // system would put the focus; a container is passed, the search goes on
    // to the controls it holds (which are in the chain themselves).
    const auto firstInChain = [this](const auto& takes) -> QWidget* {
        for (QWidget* next = nextInFocusChain(); next != this; next = next->nextInFocusChain()) {
            if (next->window() == this && usable(next) && (next->focusPolicy() & Qt::TabFocus) && !isContainer(next) &&
                takes(next)) {
                return next;
            }
        }
        return nullptr;
    };
    watchStartText(nullptr);
    QWidget* focus = focusWidget();
    // The screen gave the window itself the keyboard.
    if (focus == this) return;
    if (!usable(focus) || isContainer(focus)) {
        focus = firstInChain([](const QWidget*) { return true; });
    }
    if (focus != nullptr && isField(focus)) {
        startIn(focus);
        return;
    }
    if (defaultButtonsOf(this).isEmpty() && qobject_cast<QPushButton*>(focus) == nullptr) {
        // Where the window system would put it, but never on a container.
        if (focus != nullptr) startIn(focus);
        return;
    }
    QWidget* start = firstInChain(isField);
    if (start == nullptr) start = usableDefaultButtonOf(this);
    // A control that shows it has the keyboard (a choice, a read-only path)
    // rather than nothing visible.
    if (start == nullptr)
        start = firstInChain([](const QWidget* next) { return !qobject_cast<const QPushButton*>(next); });
    if (start == nullptr) start = this;
    startIn(start);
}

void QVDWindow::suspendKeyboard() {
    if (keyboardSuspended_) return;
    keyboardSuspended_ = true;
    // The controls shown now are the ones the cover hides.
    coveredControls_.clear();
    for (QWidget* child : findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        if (!child->isWindow() && !child->isHidden()) coveredControls_.append(child);
    }
    // Taken off before the controls go, so that it does not pass from one
    // going control to the next; the window itself keeps it.
    QWidget* focus = focusWidget();
    if (focus == nullptr || focus == this) return;
    suspendedFocus_ = focus;
    focus->clearFocus();
}

void QVDWindow::resumeKeyboard() {
    if (!keyboardSuspended_) return;
    keyboardSuspended_ = false;
    coveredControls_.clear();
    const QPointer<QWidget> suspended = std::exchange(suspendedFocus_, nullptr);
    // A window hidden meanwhile starts it when it is shown; the window
    // itself keeps it.
    if (!isVisible() || focusWidget() == this) return;
    // A control the screen gave the keyboard meanwhile has it.
    QWidget* focus = focusWidget();
    if (!usable(focus)) focus = suspended;
    if (!usable(focus) || focus->window() != this) {
        startKeyboard();
    } else if (focus == startText_) {
        startIn(startText_);
    } else if (!focus->hasFocus()) {
        focus->setFocus(Qt::OtherFocusReason);
    }
}

void QVDWindow::startIn(QWidget* start) {
    if (!start->hasFocus()) start->setFocus(Qt::OtherFocusReason);
    // A text in the field where it starts is selected, as Tab selects it:
    // typing replaces it.
    auto* text = qobject_cast<QLineEdit*>(start);
    if (text != nullptr && !text->hasSelectedText()) text->selectAll();
    watchStartText(text);
}

void QVDWindow::closeEvent(QCloseEvent* event) {
    // The title bar's close while a change is in flight: the window stays
    // for the answer. A close by code goes through.
    if (changeInFlight_ && event->spontaneous()) {
        event->ignore();
        return;
    }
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
        if (changeInFlight_) {
            // The window stays for the change's answer: only a button it
            // shows to cancel the change takes Escape.
            event->accept();
            if (reachable(escapeButton_, false)) escapeButton_->click();
            return;
        }
        if (escapeCloses_) {
            event->accept();
            close();
            return;
        }
        QAbstractButton* wayBack = escapeTarget();
        if (wayBack != nullptr) {
            event->accept();
            wayBack->click();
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
