/*
 * Fills the exposed part of the widget with one colour built from four float channels at each
 * paint.
 */
#include "ui/QVDMaskView.h"

#include <QPaintEvent>
#include <QPainter>
#include <algorithm>

namespace tenmori {

QVDMaskView::QVDMaskView(QWidget* parent) : QWidget(parent) {}

void QVDMaskView::paintEvent(QPaintEvent* event) {
    QPainter painter(this);
    // Clamped here and not in the setters: a red of 1.5 is painted as 1.0, while red() still
    // returns 1.5.
    const auto unit = [](float v) { return static_cast<double>(std::clamp(v, 0.0f, 1.0f)); };
    painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    painter.fillRect(event->rect(), QColor::fromRgbF(unit(red_), unit(green_), unit(blue_), unit(alpha_)));
}

}  // namespace tenmori
