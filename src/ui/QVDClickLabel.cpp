/*
 * Turns presses and releases on a label into calls of stored handlers. A press records its
 * position, then fires the click event and the mouse-down event in that order; a release records
 * its position and fires mouse up. Positions are stored before firing, so a handler can read the
 * current one.
 */
#include "ui/QVDClickLabel.h"

#include <QMouseEvent>
#include <QPointer>

#include "ui/Frames.h"

namespace tenmori {

QVDClickLabel::QVDClickLabel(QWidget* parent) : QLabel(parent) {}

QVDClickLabel::~QVDClickLabel() { releaseEvent(); }

void QVDClickLabel::setClickEvent(QObject* target, EventHandler handler, QVariant userInfo) {
    click_.set(target, std::move(handler), std::move(userInfo));
}

void QVDClickLabel::setMouseDownEvent(QObject* target, EventHandler handler, QVariant userInfo) {
    mouseDown_.set(target, std::move(handler), std::move(userInfo));
}

void QVDClickLabel::setMouseUpEvent(QObject* target, EventHandler handler, QVariant userInfo) {
    mouseUp_.set(target, std::move(handler), std::move(userInfo));
}

void QVDClickLabel::releaseEvent() {
    releaseClickEvent();
    releaseMouseDownEvent();
    releaseMouseUpEvent();
}

QPointF QVDClickLabel::windowPoint(const QMouseEvent* event) const {
    // The y axis is turned over against the window's height: in a window 600 high, a press 100
    // below the top gives y 500.
    const QWidget* top = window();
    return flipPoint(mapTo(top, event->position()), top->height());
}

void QVDClickLabel::mousePressEvent(QMouseEvent* event) {
    QLabel::mousePressEvent(event);
    mouseDownPoint_ = windowPoint(event);
    QPointer<QVDClickLabel> self(this);
    click_.fire(this, true);
    // The click handler may have removed the label.
    if (!self.isNull()) {
        mouseDown_.fire(this, true);
    }
}

void QVDClickLabel::mouseReleaseEvent(QMouseEvent* event) {
    QLabel::mouseReleaseEvent(event);
    mouseUpPoint_ = windowPoint(event);
    mouseUp_.fire(this, true);
}

}  // namespace tenmori
