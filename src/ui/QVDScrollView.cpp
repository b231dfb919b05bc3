/*
 * Slides the horizontal scroll bar to a requested position, with one animation object made on the
 * first call and used again.
 */
#include "ui/QVDScrollView.h"

#include <QPropertyAnimation>
#include <QScrollBar>
#include <cmath>

namespace tenmori {

QVDScrollView::QVDScrollView(QWidget* parent) : QScrollArea(parent) {}

void QVDScrollView::scrollToXPosition(float x) {
    QScrollBar* bar = horizontalScrollBar();
    if (animation_ == nullptr) {
        animation_ = new QPropertyAnimation(bar, "value", this);
    }
    // A scroll still running is stopped, and the new one starts from wherever the bar stands.
    animation_->stop();
    animation_->setDuration(kScrollAnimationMs);
    animation_->setStartValue(bar->value());
    animation_->setEndValue(static_cast<int>(std::lround(x)));
    animation_->start();
}

}  // namespace tenmori
