#pragma once

#include <QColor>
#include <QLabel>

namespace tenmori {

// A text box that can be neither edited nor selected, used as a coloured box
// (the frame and the bar of the progress bar).
class QVDPanel2 : public QLabel {
    Q_OBJECT
public:
    explicit QVDPanel2(QWidget* parent = nullptr);

    // Fills the box with the colour; an invalid colour draws no background.
    void setBackgroundColor(const QColor& color);
    QColor backgroundColor() const { return background_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QColor background_;
};

}  // namespace tenmori
