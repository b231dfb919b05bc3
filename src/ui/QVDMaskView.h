#pragma once

#include <QWidget>

namespace tenmori {

// A view that lays one translucent colour over what lies below it (page
// thumbnails). Black at alpha 0.75 by default.
class QVDMaskView : public QWidget {
    Q_OBJECT
public:
    explicit QVDMaskView(QWidget* parent = nullptr);

    float red() const { return red_; }
    float green() const { return green_; }
    float blue() const { return blue_; }
    float alpha() const { return alpha_; }
    void setRed(float value) {
        red_ = value;
        update();
    }
    void setGreen(float value) {
        green_ = value;
        update();
    }
    void setBlue(float value) {
        blue_ = value;
        update();
    }
    void setAlpha(float value) {
        alpha_ = value;
        update();
    }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    float red_ = 0.0f;
    float green_ = 0.0f;
    float blue_ = 0.0f;
    float alpha_ = 0.75f;
};

}  // namespace tenmori
