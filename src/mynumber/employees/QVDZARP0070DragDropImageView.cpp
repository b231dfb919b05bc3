/*
 * A picture well that reacts to drags carrying exactly one local file and frames itself while such
 * a drag is over it. Entering tests only the shape of the payload, while the handler is asked
 * once, at the drop, and its answer decides whether the event is accepted. Entering sets the
 * highlight flag, leaving or dropping clears it, and painting reads it.
 */
#include "mynumber/employees/QVDZARP0070DragDropImageView.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QPainter>
#include <QUrl>

namespace tenmori {

QVDZARP0070DragDropImageView::QVDZARP0070DragDropImageView(QWidget* parent) : QVDImageView(parent) {
    setAcceptDrops(true);
}

QString QVDZARP0070DragDropImageView::localFileOf(const QMimeData* mime) {
    if (mime == nullptr || !mime->hasUrls()) return QString();
    const QList<QUrl> urls = mime->urls();
    if (urls.size() != 1 || !urls.front().isLocalFile()) return QString();
    return urls.front().toLocalFile();
}

void QVDZARP0070DragDropImageView::dragEnterEvent(QDragEnterEvent* event) {
    if (localFileOf(event->mimeData()).isEmpty()) {
        event->ignore();
        return;
    }
    setHighlight(true);
    event->setDropAction(Qt::CopyAction);
    event->accept();
}

void QVDZARP0070DragDropImageView::dragLeaveEvent(QDragLeaveEvent* event) {
    setHighlight(false);
    QVDImageView::dragLeaveEvent(event);
}

bool QVDZARP0070DragDropImageView::takeDrop(const QMimeData* mime) {
    // Qt sends no leave event after a drop, so the frame is cleared here, whatever the handler
    // answers.
    setHighlight(false);
    const QString path = localFileOf(mime);
    return !path.isEmpty() && dropHandler_ != nullptr && dropHandler_(path);
}

void QVDZARP0070DragDropImageView::dropEvent(QDropEvent* event) {
    if (takeDrop(event->mimeData())) {
        event->setDropAction(Qt::CopyAction);
        event->accept();
    } else {
        event->ignore();
    }
}

void QVDZARP0070DragDropImageView::paintEvent(QPaintEvent* event) {
    QVDImageView::paintEvent(event);
    if (!highlight_) return;
    QPainter painter(this);
    painter.setPen(QPen(QColor(12, 67, 183), 3));
    // The pen is three pixels wide and centred on the edge: in a well 200 wide it covers columns 0
    // to 2 and 197 to 199, so nothing is clipped.
    painter.drawRect(rect().adjusted(1, 1, -2, -2));
}

void QVDZARP0070DragDropImageView::setHighlight(bool on) {
    if (highlight_ == on) return;
    highlight_ = on;
    update();
}

}  // namespace tenmori
