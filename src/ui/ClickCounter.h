#pragma once

#include <QGuiApplication>
#include <QMouseEvent>
#include <QPointF>
#include <QStyleHints>

namespace tenmori {

// Counts the clicks of a run of mouse presses, as the click count of a
// mouse-down: 1 for a single click, 2 for a double click, 3 for a triple
// click. Qt reports the second press of a run as a double-click event and
// any further press as a plain press; a press counts on when it comes
// within the double-click interval and near the previous one.
class ClickCounter {
public:
    // Call for every press and double-click event of the counted button;
    // returns the click count of this press.
    int press(const QMouseEvent* event) {
        const quint64 now = event->timestamp();
        const auto interval = static_cast<quint64>(QGuiApplication::styleHints()->mouseDoubleClickInterval());
        const QPointF position = event->position();
        const bool near = (position - last_).manhattanLength() <= QGuiApplication::styleHints()->startDragDistance();
        if (event->type() == QEvent::MouseButtonDblClick) {
            count_ = count_ >= 1 ? count_ + 1 : 2;
        } else if (count_ >= 1 && now >= time_ && now - time_ <= interval && near) {
            ++count_;
        } else {
            count_ = 1;
        }
        time_ = now;
        last_ = position;
        return count_;
    }
    int count() const { return count_; }

private:
    int count_ = 0;
    quint64 time_ = 0;
    QPointF last_;
};

}  // namespace tenmori
