#include "ui/QVDWindow.h"

#include <QCloseEvent>
#include <QKeyEvent>
#include <QMargins>
#include <QMouseEvent>
#include <QPushButton>
#include <QRect>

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
        if (watched != window_) return false;
        // A spontaneous show is the window system's (a restore from the
        // taskbar): the window is where the user left it.
        if (event->type() == QEvent::Show && !event->spontaneous()) {
            place();
            checkFrame_ = true;
        } else if (event->type() == QEvent::Paint && checkFrame_) {
            const QMargins margins = drawnFrameMarginsOf(window_);
            if (margins.isNull()) return false;  // not framed yet
            const QRect frame = window_->geometry().marginsAdded(margins);
            checkFrame_ = false;
            // The window system may frame a window without moving it: a
            // frame larger than the one it was placed with may reach out of
            // the area, and the window is placed again by the frame it got
            // (before anyone could move it).
            const QRect area = availableAreaOf(window_);
            if (!area.isEmpty() && !area.contains(frame)) place();
        }
        return false;
    }

private:
    void place() {
        // A window that stood where the client put it stands where it is
        // put now; one moved otherwise meanwhile is no longer placed.
        const bool stood = window_->standsWherePlaced();
        placeForShowing(window_);
        if (stood) window_->notePlaced();
    }

    QVDWindow* window_;
    bool checkFrame_ = false;
};

}  // namespace

QVDWindow::QVDWindow(QWidget* parent) : QWidget(parent, Qt::Window) {
    // The windows' own palettes must not fill the picture cache.
    useSharedPaletteStyle();
    // The client lives in the tray: closing its last window never ends it.
    setAttribute(Qt::WA_QuitOnClose, false);
    new ShowPlacer(this);
    keepModalWindowsOnTop();
}

void QVDWindow::notePlaced() {
    placedAt_ = frameTopLeftOf(this);
    placed_ = true;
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

bool QVDWindow::standsWherePlaced() const { return placed_ && frameTopLeftOf(this) == placedAt_; }

bool QVDWindow::hasCloseControl() const {
    const Qt::WindowFlags flags = windowFlags();
    return !flags.testFlag(Qt::CustomizeWindowHint) || flags.testFlag(Qt::WindowCloseButtonHint);
}

void QVDWindow::keyPressEvent(QKeyEvent* event) {
    const bool plain = (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
    const auto usable = [](const QAbstractButton* button) {
        return button != nullptr && button->isVisible() && button->isEnabled();
    };
    if (plain && (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)) {
        QWidget* focus = focusWidget();
        auto* focusedButton = qobject_cast<QPushButton*>(focus);
        if (usable(focusedButton)) {
            event->accept();
            focusedButton->click();
            return;
        }
        if (focus == nullptr || !focus->property(kHandlesReturn).toBool()) {
            for (QPushButton* button : findChildren<QPushButton*>()) {
                if (button->isDefault() && usable(button)) {
                    event->accept();
                    button->click();
                    return;
                }
            }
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
