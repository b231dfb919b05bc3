/*
 * Paints a panel in two steps, the background first and the optional frame over it, both within
 * the rectangle of the paint event.
 */
#include "ui/QVDPanel.h"

#include <QPaintEvent>
#include <QPainter>

namespace tenmori {

void drawViewBorder(QPainter* painter, const QRect& area, int viewHeight) {
    if (painter == nullptr || area.height() < viewHeight) {
        return;
    }
    painter->save();
    painter->setCompositionMode(QPainter::CompositionMode_SourceOver);
    painter->setRenderHint(QPainter::Antialiasing, false);
    painter->setPen(QPen(Qt::black, 1));
    painter->setBrush(Qt::NoBrush);
    // drawRect with a 1-pixel pen reaches one pixel past the given width and height, so both
    // shrink by 1 to keep the line inside.
    painter->drawRect(area.adjusted(0, 0, -1, -1));
    painter->restore();
}

QVDPanel::QVDPanel(QWidget* parent) : QWidget(parent), background_(palette().color(QPalette::Window)) {}

void QVDPanel::setBackgroundColor(const QColor& color) {
    background_ = color;
    repaint();
}

void QVDPanel::drawBorder(QPainter* painter, const QRect& area) const { drawViewBorder(painter, area, height()); }

void QVDPanel::paintEvent(QPaintEvent* event) {
    QPainter painter(this);
    const QRect area = event->rect();
    if (background_.isValid()) {
        // Source replaces the pixels beneath, alpha included; SourceOver blends a translucent
        // colour with them.
        painter.setCompositionMode(opaque_ ? QPainter::CompositionMode_Source : QPainter::CompositionMode_SourceOver);
        painter.fillRect(area, background_);
    }
    if (bordered_) {
        drawBorder(&painter, area);
    }
}

}  // namespace tenmori
