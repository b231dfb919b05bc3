/*
 * Fixes the label's look in its constructor; plain text format shows markup in a message
 * literally.
 */
#include "ui/QVDWordWrapLabel.h"

namespace tenmori {

QVDWordWrapLabel::QVDWordWrapLabel(QWidget* parent) : QLabel(parent) {
    setFrameShape(QFrame::NoFrame);
    setAutoFillBackground(false);
    setTextInteractionFlags(Qt::NoTextInteraction);
    setTextFormat(Qt::PlainText);
    setWordWrap(true);
}

}  // namespace tenmori
