/*
 * Centres the text block by giving the label equal top and bottom margins. The margins depend on
 * height, text and font, so setText, resizeEvent and changeEvent each call updateVerticalCentring
 * after the base class has taken the change.
 */
#include "ui/QVDLabel.h"

#include <QEvent>

#include "ui/Fonts.h"
#include "ui/Frames.h"
#include "ui/QVDTextFieldCell.h"

namespace tenmori {

QVDLabel::QVDLabel(QWidget* parent) : ElidedLabel(parent, Qt::ElideNone) {
    setAutoFillBackground(false);
    setTextInteractionFlags(Qt::NoTextInteraction);
    setWordWrap(true);
    setTextFormat(Qt::PlainText);
    updateVerticalCentring();
}

void QVDLabel::setText(const QString& text) {
    QLabel::setText(text);
    updateVerticalCentring();
}

void QVDLabel::updateVerticalCentring() {
    // Only the horizontal part of the alignment survives; the vertical part is chosen anew below.
    const Qt::Alignment horizontal = alignment() & Qt::AlignHorizontal_Mask;
    const int dy = QVDTextFieldCell::verticalInset(height(), text(), font());
    if (dy >= 0) {
        // An inset of 12 in a label 40 high leaves 16 for the text.
        setContentsMargins(0, dy, 0, dy);
        setAlignment(horizontal | Qt::AlignTop);
    } else {
        // The text is taller than the label: centred, clipped at both ends.
        setContentsMargins(0, 0, 0, 0);
        setAlignment(horizontal | Qt::AlignVCenter);
    }
}

void QVDLabel::paintEvent(QPaintEvent* event) {
    // The flag test limits the change to the first drawing; clearing scrollable_ afterwards does
    // not take selection away again.
    if (scrollable_ && !(textInteractionFlags() & Qt::TextSelectableByMouse)) {
        setTextInteractionFlags(Qt::TextSelectableByMouse);
    }
    ElidedLabel::paintEvent(event);
}

void QVDLabel::resizeEvent(QResizeEvent* event) {
    ElidedLabel::resizeEvent(event);
    updateVerticalCentring();
}

void QVDLabel::changeEvent(QEvent* event) {
    ElidedLabel::changeEvent(event);
    if (event->type() == QEvent::FontChange) {
        updateVerticalCentring();
    }
}

void QVDLabel::setUpRowLabel(QVDLabel* label, const QRectF& frame) {
    label->setStyleSheet(QString());
    label->setFrameShape(QFrame::Box);
    label->setLineWidth(1);
    label->setFont(layoutFont(QStringLiteral("Lucida Grande"), 12));
    label->setAlignment(Qt::AlignLeft);
    const QRectF placed(frame.x(), 0, frame.width(), frame.height());
    if (label->parentWidget() != nullptr) {
        setWidgetFrame(label, placed);
    } else {
        // Not in a row yet: the row it goes into is as high as the label.
        label->setGeometry(placed.toRect());
    }
    // Called directly because setAlignment above dropped the vertical part, and a frame of
    // unchanged size brings no resize event to restore it.
    label->updateVerticalCentring();
}

QVDLabel* QVDLabel::creatQVDLabelWithFrame(const QRectF& frame, QWidget* parent) {
    auto* label = new QVDLabel(parent);
    setUpRowLabel(label, frame);
    return label;
}

}  // namespace tenmori
