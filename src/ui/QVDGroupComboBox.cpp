/*
 * Widens the box on mouse entry and shrinks it on exit, then corrects its x so that the right edge
 * fits kRightEdgeLimit, with shiftBy moving the caption by the same distance.
 */
#include "ui/QVDGroupComboBox.h"

#include <QEnterEvent>
#include <QStyle>
#include <QStyleOptionComboBox>

namespace tenmori {

QVDGroupComboBox::QVDGroupComboBox(QWidget* parent) : QComboBox(parent) {}

bool QVDGroupComboBox::inActiveWindow() const { return window() != nullptr && window()->isActiveWindow(); }

void QVDGroupComboBox::enterEvent(QEnterEvent* event) {
    QComboBox::enterEvent(event);
    if (inActiveWindow()) {
        mouseEntered();
    }
}

void QVDGroupComboBox::leaveEvent(QEvent* event) {
    QComboBox::leaveEvent(event);
    if (inActiveWindow()) {
        mouseExited();
    }
}

void QVDGroupComboBox::mouseEntered() {
    resize(static_cast<int>(maxSize_.width() + kWideningMargin), height());
    // Read back after the resize, since size limits on the widget can change the width asked for.
    const int right = x() + width();
    if (right >= kRightEdgeLimit) {
        // With x 600 and a width of 188 the right edge is 788, so the shift is 735 - 788 = -53.
        shiftBy(kRightEdgeLimit - right);
    }
}

void QVDGroupComboBox::mouseExited() {
    resize(fittingWidth(), height());
    const int right = x() + width();
    if (right <= kRightEdgeLimit) {
        // At x 547 and width 100 the shift is 735 - 647 = 88.
        shiftBy(kRightEdgeLimit - right);
    }
}

int QVDGroupComboBox::fittingWidth() const {
    QStyleOptionComboBox option;
    initStyleOption(&option);
    const QFontMetrics metrics = fontMetrics();
    const QSize text(metrics.horizontalAdvance(currentText()), metrics.height());
    return style()->sizeFromContents(QStyle::CT_ComboBox, &option, text, this).width();
}

void QVDGroupComboBox::shiftBy(int dx) {
    if (dx == 0) {
        return;
    }
    move(x() + dx, y());
    if (lblGroupName_ != nullptr) {
        lblGroupName_->move(lblGroupName_->x() + dx, lblGroupName_->y());
    }
}

}  // namespace tenmori
