#pragma once

#include <QPixmap>
#include <QString>
#include <QWidget>

#include "ui/QVDEvent.h"

namespace tenmori {

// An image view: the picture scaled down to fit (never up), centred; an
// optional thin black frame, a double-click event and a text tag.
class QVDImageView : public QWidget {
    Q_OBJECT
public:
    explicit QVDImageView(QWidget* parent = nullptr);
    ~QVDImageView() override;

    void setImage(const QPixmap& image);
    QPixmap image() const { return image_; }

    void setBordered(bool bordered) {
        bordered_ = bordered;
        update();
    }
    bool bordered() const { return bordered_; }
    void drawBorder(QPainter* painter, const QRect& area) const;

    QString strTag() const { return strTag_; }
    void setStrTag(const QString& tag) { strTag_ = tag; }

    // Fires on the release of an exact double click; the user info "sender"
    // passes the image view itself.
    void setDoubleClickedEvent(QObject* target, EventHandler handler, QVariant userInfo = {});
    void releaseDoubleClickedEvent() { doubleClicked_.release(); }
    void releaseEvent() { releaseDoubleClickedEvent(); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void countClick(const QMouseEvent* event, bool doubleClick);

    QPixmap image_;
    bool bordered_ = false;
    QString strTag_;
    ControlEvent doubleClicked_;
    int clickCount_ = 0;
    quint64 lastClickTime_ = 0;
};

}  // namespace tenmori
