/*
 * Converts rectangles and window origins between the layouts' bottom-left coordinates and Qt's
 * top-left ones. The container is the parent widget, or the main screen for a widget without a
 * parent. Its height is read at each call, so a parent needs its final height before its children
 * are placed: they are not moved when it changes later.
 */
#include "ui/Frames.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>
#include <algorithm>
#include <cmath>

#include "ui/WindowPlacement.h"

namespace tenmori {

QRect flipFrame(const QRectF& frame, double containerHeight) {
    // A box 20 high at y 10 in a container of 100 gets its top at 100 - 10 - 20 = 70.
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
    double top = flipY(origin.y(), frameHeight, mainScreenHeight());
    // A window taller than the one whose place it takes would rise above the
    // screen: its title bar stays inside the available area, where it can be
    // taken and moved.
    const QRect area = availableAreaOf(nullptr);
    // On a screen 1000 high whose available area begins at 25, a window 950 high with origin y 100
    // would have its top at -50 and is put at 25 instead. windowOriginFromQt then gives 25, not
    // 100, so a limited origin does not survive the way there and back.
    if (!area.isEmpty()) top = std::max(top, static_cast<double>(area.top()));
    return QPoint(static_cast<int>(std::lround(origin.x())), static_cast<int>(std::lround(top)));
}

QPointF windowOriginFromQt(const QPoint& topLeft, double frameHeight) {
    return QPointF(topLeft.x(), flipY(topLeft.y(), frameHeight, mainScreenHeight()));
}

}  // namespace tenmori
