#pragma once

#include <QPoint>
#include <QPointF>
#include <QRect>
#include <QRectF>
#include <QSize>

class QWidget;

namespace tenmori {

// Frames and points of the client's layouts are given bottom-left based: y
// grows upward from the bottom of the container (a parent view, a window, or
// the main screen for window origins). Qt measures from the top left. Every
// conversion between the two goes through flipY.

// The top edge, in Qt's terms, of a box of `height` whose bottom edge sits
// `y` above the bottom of a container of `containerHeight` (and back: the
// conversion is its own inverse).
inline double flipY(double y, double height, double containerHeight) { return containerHeight - y - height; }

// A point inside a container of the given height, between bottom-left and
// Qt's top-left based coordinates (its own inverse, like flipY).
inline QPointF flipPoint(const QPointF& point, double containerHeight) {
    return QPointF(point.x(), flipY(point.y(), 0.0, containerHeight));
}

// A bottom-left based frame inside a container of the given height, as a Qt
// rectangle (coordinates rounded to whole pixels).
QRect flipFrame(const QRectF& frame, double containerHeight);
// A Qt rectangle inside a container of the given height, bottom-left based.
QRectF unflipFrame(const QRect& rect, double containerHeight);

// Places a child widget at a bottom-left based frame inside its parent (the
// parent's current height); a widget without a parent is placed on the main
// screen.
void setWidgetFrame(QWidget* widget, const QRectF& frame);
// The widget's frame inside its parent, bottom-left based.
QRectF widgetFrame(const QWidget* widget);

// Height of the main screen, the container of window origins (0 when there
// is no screen).
double mainScreenHeight();

// Window frame origins (the lower left corner of the whole window) on the
// main screen, to and from the Qt top-left position of a frame of the given
// height.
QPoint windowOriginToQt(const QPointF& origin, double frameHeight);
QPointF windowOriginFromQt(const QPoint& topLeft, double frameHeight);

}  // namespace tenmori
