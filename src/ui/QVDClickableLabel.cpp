/*
 * Keeps a label's tooltip in step with its text and reports a press of whichever mouse button to
 * the delegate, if one is set.
 */
#include "ui/QVDClickableLabel.h"

#include <QMouseEvent>

#include "ui/PlainText.h"

namespace tenmori {

QVDClickableLabel::QVDClickableLabel(QWidget* parent) : QVDLabel(parent) {}

void QVDClickableLabel::setText(const QString& text) {
    QVDLabel::setText(text);
    setToolTip(plainToolTip(text));
}

void QVDClickableLabel::mousePressEvent(QMouseEvent* event) {
    // The label's own press handling (selection) does not run.
    event->accept();
    if (delegate_ != nullptr) {
        delegate_->didClick(this);
    }
}

QVDClickableLabel* QVDClickableLabel::creatQVDClickableLabelWithFrame(const QRectF& frame, QWidget* parent) {
    // With a parent, Qt's object tree deletes the label; with a null parent the caller owns it.
    auto* label = new QVDClickableLabel(parent);
    setUpRowLabel(label, frame);
    return label;
}

}  // namespace tenmori
