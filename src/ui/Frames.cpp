#include "ui/Frames.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>
#include <cmath>

namespace tenmori {

QRect flipFrame(const QRectF& frame, double containerHeight) {
    const double top = flipY(frame.y(), frame.height(), containerHeight);
    return QRect(static_cast<int>(std::lround(frame.x())), static_cast<int>(std::lround(top)),
                 static_cast<int>(std::lround(frame.width())), static_cast<int>(std::lround(frame.height())));
}

QRectF unflipFrame(const QRect& rect, double containerHeight) {
    return QRectF(rect.x(), flipY(rect.y(), rect.height(), containerHeight), rect.width(), rect.height());
}

double mainScreenHeight() {
    const QScreen* screen = QGuiApplication::primaryScreen();
    return screen != nullptr ? screen->geometry().height() : 0.0;
}

void setWidgetFrame(QWidget* widget, const QRectF& frame) {
    if (widget == nullptr) {
        return;
    }
    const QWidget* parent = widget->parentWidget();
    const double containerHeight = parent != nullptr ? parent->height() : mainScreenHeight();
    widget->setGeometry(flipFrame(frame, containerHeight));
}

QRectF widgetFrame(const QWidget* widget) {
    if (widget == nullptr) {
        return {};
    }
    const QWidget* parent = widget->parentWidget();
    const double containerHeight = parent != nullptr ? parent->height() : mainScreenHeight();
    return unflipFrame(widget->geometry(), containerHeight);
}

QPoint windowOriginToQt(const QPointF& origin, double frameHeight) {
    const double top = flipY(origin.y(), frameHeight, mainScreenHeight());
    return QPoint(static_cast<int>(std::lround(origin.x())), static_cast<int>(std::lround(top)));
}

QPointF windowOriginFromQt(const QPoint& topLeft, double frameHeight) {
    return QPointF(topLeft.x(), flipY(topLeft.y(), frameHeight, mainScreenHeight()));
}

}  // namespace tenmori
