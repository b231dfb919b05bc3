/*
 * Sends a right press straight to the parent item view and ignores other presses and double
 * clicks, so that Qt propagates them to the parent widget with translated positions.
 */
#include "ui/QVDItemImageView.h"

#include <QMouseEvent>

#include "ui/QVDItemView.h"

namespace tenmori {

QVDItemImageView::QVDItemImageView(int tag, QWidget* parent) : QWidget(parent), tag_(tag) {}

void QVDItemImageView::mousePressEvent(QMouseEvent* event) {
    auto* item = qobject_cast<QVDItemView*>(parentWidget());
    if (event->button() == Qt::RightButton && item != nullptr) {
        item->rightMouseDown();
        event->accept();
        return;
    }
    event->ignore();  // the item view takes it
}

void QVDItemImageView::mouseDoubleClickEvent(QMouseEvent* event) { event->ignore(); }

}  // namespace tenmori
