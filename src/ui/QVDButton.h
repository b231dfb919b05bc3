#pragma once

#include <QPixmap>
#include <QPushButton>
#include <QString>
#include <QVariant>

class QPainter;

namespace tenmori {

// A picture button: a normal image, one shown while the mouse is over it
// (when the hover swap is on) and one shown while it is disabled. Its title,
// if any, is drawn over the picture. A button whose picture is missing draws
// as a plain push button, so it never disappears. It also carries a text tag
// and five attached values for the rows of list screens.
class QVDButton : public QPushButton {
    Q_OBJECT
public:
    explicit QVDButton(QWidget* parent = nullptr);

    // Keep the image; what is shown does not change.
    void setNormalImage(const QPixmap& image) { normal_ = image; }
    void setHoverImage(const QPixmap& image) { hover_ = image; }
    void setInvalidImage(const QPixmap& image) { invalid_ = image; }
    QPixmap getNormalImage() const { return normal_; }
    QPixmap getHoverImage() const { return hover_; }
    QPixmap getInvalidImage() const { return invalid_; }
    // The picture drawn now.
    QPixmap shownImage() const { return shown_; }
    // Shows an image at once (the picture the button starts with).
    void setImage(const QPixmap& image);

    void setHoverChanged(bool changed) { hoverChanged_ = changed; }
    bool hoverChanged() const { return hoverChanged_; }

    // Enabling turns the hover swap on and shows the normal image; disabling
    // turns it off and shows the disabled image (the picture stays when no
    // disabled image is set, drawn greyed with its title). Hides QWidget::setEnabled: a button enabled or
    // disabled through a QWidget pointer or its parent follows the same rule.
    void setEnabled(bool enabled);

    // The whole title in this colour; the font stays.
    void setTitleColor(const QColor& color);

    // Whether the button draws its focus ring: it has the focus, reached
    // with the keyboard (Tab), as a desktop shows the control Return or
    // Space acts on.
    bool showsKeyboardFocus() const;

    QString strTag() const { return strTag_; }
    void setStrTag(const QString& tag) { strTag_ = tag; }
    QVariant param1() const { return params_[0]; }
    QVariant param2() const { return params_[1]; }
    QVariant param3() const { return params_[2]; }
    QVariant param4() const { return params_[3]; }
    QVariant param5() const { return params_[4]; }
    void setParam1(const QVariant& value) { params_[0] = value; }
    void setParam2(const QVariant& value) { params_[1] = value; }
    void setParam3(const QVariant& value) { params_[2] = value; }
    void setParam4(const QVariant& value) { params_[3] = value; }
    void setParam5(const QVariant& value) { params_[4] = value; }

protected:
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void changeEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void applyEnabledImages(bool enabled);
    // The picture with the title and the focus ring.
    void drawPicture(QPainter& painter, const QPixmap& picture) const;

    QPixmap normal_;
    QPixmap hover_;
    QPixmap invalid_;
    QPixmap shown_;
    bool hoverChanged_ = false;
    bool applyingEnabled_ = false;
    QString strTag_;
    QVariant params_[5];
};

}  // namespace tenmori
