#include "ui/QVDButton.h"

#include <QEnterEvent>
#include <QEvent>
#include <QIcon>
#include <QPainter>
#include <QPen>
#include <QStyle>
#include <QStyleOption>
#include <QStyleOptionButton>
#include <QStylePainter>

namespace tenmori {

QVDButton::QVDButton(QWidget* parent) : QPushButton(parent) { setFlat(true); }

void QVDButton::setImage(const QPixmap& image) {
    shown_ = image;
    update();
}

void QVDButton::applyEnabledImages(bool enabled) {
    if (enabled) {
        hoverChanged_ = true;
        setImage(normal_);
    } else {
        hoverChanged_ = false;
        if (!invalid_.isNull()) {
            setImage(invalid_);
        }
    }
}

void QVDButton::setEnabled(bool enabled) {
    applyEnabledImages(enabled);
    applyingEnabled_ = true;
    QPushButton::setEnabled(enabled);
    applyingEnabled_ = false;
}

void QVDButton::changeEvent(QEvent* event) {
    QPushButton::changeEvent(event);
    if (event->type() == QEvent::EnabledChange && !applyingEnabled_) {
        applyEnabledImages(isEnabled());
    }
}

void QVDButton::setTitleColor(const QColor& color) {
    QPalette colours = palette();
    colours.setColor(QPalette::ButtonText, color);
    colours.setColor(QPalette::Disabled, QPalette::ButtonText, color);
    setPalette(colours);
}

void QVDButton::enterEvent(QEnterEvent* event) {
    QPushButton::enterEvent(event);
    // The pointer is tracked only while the window has the keyboard.
    if (hoverChanged_ && !hover_.isNull() && window()->isActiveWindow()) {
        setImage(hover_);
    }
}

void QVDButton::leaveEvent(QEvent* event) {
    QPushButton::leaveEvent(event);
    if (hoverChanged_ && !normal_.isNull()) {
        setImage(normal_);
    }
}

void QVDButton::paintEvent(QPaintEvent* event) {
    // Until an image is shown explicitly, the normal image stands for the
    // picture a layout would have given the button.
    const QPixmap& picture = shown_.isNull() ? normal_ : shown_;
    if (picture.isNull()) {
        // No picture (none set, or its image is missing): a plain button
        // with its title, never an invisible one.
        QStylePainter painter(this);
        QStyleOptionButton option;
        initStyleOption(&option);
        option.features &= ~QStyleOptionButton::Flat;
        painter.drawControl(QStyle::CE_PushButton, option);
        return;
    }
    (void)event;
    QPainter painter(this);
    if (isEnabled() || !invalid_.isNull()) {
        drawPicture(painter, picture);
        return;
    }
    // Disabled without a disabled picture of its own: the picture and its
    // title greyed as the style greys a disabled button's icon, so that it
    // never looks like a button that can be pressed.
    const qreal scale = devicePixelRatioF();
    QPixmap drawn(size() * scale);
    drawn.setDevicePixelRatio(scale);
    drawn.fill(Qt::transparent);
    {
        QPainter inner(&drawn);
        drawPicture(inner, picture);
    }
    QStyleOption option;
    option.initFrom(this);
    painter.drawPixmap(0, 0, style()->generatedIconPixmap(QIcon::Disabled, drawn, &option));
}

void QVDButton::drawPicture(QPainter& painter, const QPixmap& picture) const {
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawPixmap(rect(), picture);
    if (!text().isEmpty()) {
        painter.setFont(font());
        painter.setPen(palette().color(QPalette::ButtonText));
        painter.drawText(rect(), Qt::AlignCenter, text());
    }
    if (showsKeyboardFocus()) {
        // The focus ring of a picture button reached with Tab.
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(palette().color(QPalette::Highlight), 2));
        painter.setBrush(Qt::NoBrush);
        painter.drawRoundedRect(QRectF(rect()).adjusted(1.5, 1.5, -1.5, -1.5), 4, 4);
    }
}

bool QVDButton::showsKeyboardFocus() const {
    return hasFocus() && window() != nullptr && window()->testAttribute(Qt::WA_KeyboardFocusChange);
}

}  // namespace tenmori
