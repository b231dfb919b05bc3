/*
 * Paints an optional background and can delete its direct child widgets.
 */
#include "ui/QVDView.h"

#include <QPainter>

namespace tenmori {

QVDView::QVDView(QWidget* parent) : QWidget(parent) {}

void QVDView::clear() {
    // This list is a copy, so deleting children does not disturb the loop.
    const QList<QWidget*> children = findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
    for (auto it = children.rbegin(); it != children.rend(); ++it) {
        delete *it;
    }
}

void QVDView::paintEvent(QPaintEvent*) {
    if (fill_.isValid()) {
        QPainter painter(this);
        painter.fillRect(rect(), fill_);
    }
}

}  // namespace tenmori
