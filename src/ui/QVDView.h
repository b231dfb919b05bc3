#pragma once

#include <QColor>
#include <QWidget>

namespace tenmori {

// A view with its origin at the top left (as every Qt widget) and an
// optional background fill under its subviews.
class QVDView : public QWidget {
    Q_OBJECT
public:
    explicit QVDView(QWidget* parent = nullptr);

    QColor backgroundFill() const { return fill_; }
    void setBackgroundFill(const QColor& color) {
        fill_ = color;
        update();
    }
    bool isFlipped() const { return true; }
    // Removes and deletes every subview, the last one first.
    void clear();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QColor fill_;
};

}  // namespace tenmori
