#pragma once

#include <QPixmap>
#include <QWidget>

namespace tenmori {

// A picture carrier inside an icon-view item (tag 1: the item's picture,
// tag 2: its badge). It draws nothing itself: the item view draws the
// picture scaled, framed and badged. A right click on it is the item's
// right click; other clicks go on to the item.
class QVDItemImageView : public QWidget {
    Q_OBJECT
public:
    explicit QVDItemImageView(int tag, QWidget* parent = nullptr);

    int tag() const { return tag_; }
    const QPixmap& image() const { return image_; }
    void setImage(const QPixmap& image) { image_ = image; }

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    int tag_;
    QPixmap image_;
};

}  // namespace tenmori
