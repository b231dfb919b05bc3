#include "ui/QVDLink.h"

#include <QMouseEvent>

namespace tenmori {

QVDLink::QVDLink(QWidget* parent) : QLabel(parent) {
    setFrameShape(QFrame::NoFrame);
    setAutoFillBackground(false);
    setTextInteractionFlags(Qt::NoTextInteraction);
    setTextFormat(Qt::PlainText);
    setUnderline();
}

QVDLink::~QVDLink() {
    releaseEvent();
}

void QVDLink::setClickedEvent(QObject* target, EventHandler handler, QVariant userInfo) {
    clicked_.set(target, std::move(handler), std::move(userInfo));
}

void QVDLink::setTextColor(const QColor& color) {
    QPalette colours = palette();
    colours.setColor(QPalette::WindowText, color);
    setPalette(colours);
}

void QVDLink::setLinkEnabled(bool enabled) {
    if (enabled) {
        setUnderline();
        if (enabledColor_.isValid()) {
            setTextColor(enabledColor_);
        }
    } else {
        unsetUnderline();
        if (disabledColor_.isValid()) {
            setTextColor(disabledColor_);
        }
    }
    linkEnabled_ = enabled;
}

void QVDLink::setUnderline() {
    QFont underlined = font();
    underlined.setUnderline(true);
    setFont(underlined);
}

void QVDLink::unsetUnderline() {
    QFont plain = font();
    plain.setUnderline(false);
    setFont(plain);
}

void QVDLink::setFileId(const char* fileId) {
    if (fileId != nullptr && *fileId != '\0') {
        fileId_.set(fileId);
    } else if (fileId_.present()) {
        fileId_.set("");
    }
}

void QVDLink::mousePressEvent(QMouseEvent* event) {
    // The label's own press handling does not run.
    event->accept();
    if (linkEnabled_) {
        clicked_.fire(this, false);
    }
}

}  // namespace tenmori
