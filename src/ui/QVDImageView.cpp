#include "ui/QVDImageView.h"

#include <QGuiApplication>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QStyleHints>

#include "ui/QVDPanel.h"

namespace tenmori {

QVDImageView::QVDImageView(QWidget* parent) : QWidget(parent) {}

QVDImageView::~QVDImageView() { releaseEvent(); }

void QVDImageView::setImage(const QPixmap& image) {
    image_ = image;
    update();
}

void QVDImageView::drawBorder(QPainter* painter, const QRect& area) const { drawViewBorder(painter, area, height()); }

void QVDImageView::setDoubleClickedEvent(QObject* target, EventHandler handler, QVariant userInfo) {
    doubleClicked_.set(target, std::move(handler), std::move(userInfo));
}

void QVDImageView::paintEvent(QPaintEvent* event) {
    QPainter painter(this);
    if (bordered_) {
        drawBorder(&painter, event->rect());
    }
    if (image_.isNull()) {
        return;
    }
    QSize size = image_.size() / image_.devicePixelRatio();
    if (size.width() > width() || size.height() > height()) {
        size.scale(this->size(), Qt::KeepAspectRatio);
    }
    const QRect target(QPoint((width() - size.width()) / 2, (height() - size.height()) / 2), size);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawPixmap(target, image_);
}

// Qt tells the second press of a double click apart (MouseButtonDblClick) but
// not a third one: a plain press soon after a double click is counted as the
// third click.
void QVDImageView::countClick(const QMouseEvent* event, bool doubleClick) {
    const quint64 now = event->timestamp();
    const auto interval = static_cast<quint64>(QGuiApplication::styleHints()->mouseDoubleClickInterval());
    if (doubleClick) {
        clickCount_ = 2;
    } else if (clickCount_ >= 2 && now - lastClickTime_ <= interval) {
        ++clickCount_;
    } else {
        clickCount_ = 1;
    }
    lastClickTime_ = now;
}

void QVDImageView::mousePressEvent(QMouseEvent* event) {
    countClick(event, false);
    event->accept();
}

void QVDImageView::mouseDoubleClickEvent(QMouseEvent* event) {
    countClick(event, true);
    event->accept();
}

void QVDImageView::mouseReleaseEvent(QMouseEvent* event) {
    // Not passed on: the image view's own release handling does not run.
    event->accept();
    if (clickCount_ == 2) {
        doubleClicked_.fire(this, true);
    }
}

}  // namespace tenmori
