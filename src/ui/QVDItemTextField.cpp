/*
 * Lets the field handle a press first, then sends a copy of a right press to the parent widget.
 */
#include "ui/QVDItemTextField.h"

#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QMouseEvent>

namespace tenmori {

QVDItemTextField::QVDItemTextField(QWidget* parent) : QLineEdit(parent) {}

void QVDItemTextField::mousePressEvent(QMouseEvent* event) {
    QLineEdit::mousePressEvent(event);
    if (event->button() != Qt::RightButton || parentWidget() == nullptr) {
        return;
    }
    QWidget* holder = parentWidget();
    // Rebuilt because the local position must be in the holder's coordinates: (5, 3) in a field at
    // (10, 20) becomes (15, 23).
    QMouseEvent passed(event->type(), mapTo(holder, event->position()), event->scenePosition(), event->globalPosition(),
                       event->button(), event->buttons(), event->modifiers());
    QCoreApplication::sendEvent(holder, &passed);
}

void QVDItemTextField::contextMenuEvent(QContextMenuEvent* event) {
    // Not the field's edit menu: the request travels on to the view.
    event->ignore();
}

}  // namespace tenmori
