#pragma once

#include <QComboBox>
#include <QPointer>
#include <QSizeF>

namespace tenmori {

// The address-group chooser. While the mouse is over it (in the active
// window) it widens to its longest entry, `maxSize` width + 38; when that
// would take its right edge past x 735 of its parent, it and its caption
// move left. On leaving it shrinks to fit its current text, and both move
// right until its right edge is at 735 again.
class QVDGroupComboBox : public QComboBox {
    Q_OBJECT
public:
    static constexpr int kRightEdgeLimit = 735;
    static constexpr double kWideningMargin = 38;

    explicit QVDGroupComboBox(QWidget* parent = nullptr);

    // The drawn size of the widest entry, set by the screen.
    QSizeF maxSize() const { return maxSize_; }
    void setMaxSize(const QSizeF& size) { maxSize_ = size; }
    // The caption left of the box, moved with it.
    QWidget* lblGroupName() const { return lblGroupName_; }
    void setLblGroupName(QWidget* label) { lblGroupName_ = label; }

    void mouseEntered();
    void mouseExited();
    // The width that fits the current text.
    int fittingWidth() const;

protected:
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    void shiftBy(int dx);
    bool inActiveWindow() const;

    QSizeF maxSize_;
    QPointer<QWidget> lblGroupName_;
};

}  // namespace tenmori
