/*
 * Paints a label as a coloured box, the fill first and the label's own content over it.
 */
#include "ui/QVDPanel2.h"

#include <QPainter>

namespace tenmori {

QVDPanel2::QVDPanel2(QWidget* parent) : QLabel(parent) {
    setTextInteractionFlags(Qt::NoTextInteraction);
    setFocusPolicy(Qt::NoFocus);
}

void QVDPanel2::setBackgroundColor(const QColor& color) {
    background_ = color;
    update();
}

void QVDPanel2::paintEvent(QPaintEvent* event) {
    if (background_.isValid()) {
        // Scoped to end before QLabel opens its own painter on the widget.
        QPainter painter(this);
        painter.fillRect(rect(), background_);
    }
    QLabel::paintEvent(event);
}

}  // namespace tenmori
