/*
 * A plain-text label that acts as a link: a mouse press fires the stored click event while the
 * link is enabled. Enabling and disabling switch the underline and the text colour, and
 * changeEvent underlines a font that was set from outside. The destructor releases the click
 * event.
 */
#include "ui/QVDLink.h"

#include <QEvent>
#include <QMouseEvent>

namespace tenmori {

QVDLink::QVDLink(QWidget* parent) : QLabel(parent) {
    setFrameShape(QFrame::NoFrame);
    setAutoFillBackground(false);
    setTextInteractionFlags(Qt::NoTextInteraction);
    setTextFormat(Qt::PlainText);
    setUnderline();
}

QVDLink::~QVDLink() { releaseEvent(); }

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

void QVDLink::setUnderlined(bool underlined) {
    QFont changed = font();
    changed.setUnderline(underlined);
    // setFont sends FontChange to changeEvent before it returns. setLinkEnabled(false) removes the
    // underline while linkEnabled_ is still true, so without this flag changeEvent would put the
    // underline straight back.
    settingUnderline_ = true;
    setFont(changed);
    settingUnderline_ = false;
}

void QVDLink::setUnderline() { setUnderlined(true); }

void QVDLink::unsetUnderline() { setUnderlined(false); }

void QVDLink::changeEvent(QEvent* event) {
    QLabel::changeEvent(event);
    if (event->type() == QEvent::FontChange && !settingUnderline_ && linkEnabled_ && !font().underline()) {
        setUnderline();
    }
}

void QVDLink::setFileId(const char* fileId) {
    // Null and "" both mean no identifier; when none is stored they leave fileId_ untouched.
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
