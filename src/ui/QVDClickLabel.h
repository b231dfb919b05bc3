#pragma once

#include <QLabel>
#include <QPointF>

#include "ui/QVDEvent.h"

namespace tenmori {

// A label with three events (click and mouse down on a press, mouse up on a
// release) and the positions of the last press and release. The user info
// "sender" passes the label itself.
class QVDClickLabel : public QLabel {
    Q_OBJECT
public:
    explicit QVDClickLabel(QWidget* parent = nullptr);
    ~QVDClickLabel() override;

    void setClickEvent(QObject* target, EventHandler handler, QVariant userInfo = {});
    void setMouseDownEvent(QObject* target, EventHandler handler, QVariant userInfo = {});
    void setMouseUpEvent(QObject* target, EventHandler handler, QVariant userInfo = {});
    void releaseClickEvent() { click_.release(); }
    void releaseMouseDownEvent() { mouseDown_.release(); }
    void releaseMouseUpEvent() { mouseUp_.release(); }
    void releaseEvent();

    // Window coordinates, measured from the window's lower left corner.
    QPointF getMouseDownPoint() const { return mouseDownPoint_; }
    QPointF getMouseUpPoint() const { return mouseUpPoint_; }

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    QPointF windowPoint(const QMouseEvent* event) const;

    ControlEvent click_;
    ControlEvent mouseDown_;
    ControlEvent mouseUp_;
    QPointF mouseDownPoint_;
    QPointF mouseUpPoint_;
};

}  // namespace tenmori
