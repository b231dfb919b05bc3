/*
 * Carries row numbers through a drag as comma-separated UTF-8 text, rows 3 and 5 as "3,5", and
 * decides at the drop between move and copy.
 */
#include "ui/RowDrag.h"

#include <QDrag>
#include <QDropEvent>
#include <QMimeData>

namespace tenmori {

QDrag* newRowDrag(QObject* source, const QStringList& numbers) {
    auto* data = new QMimeData;
    data->setData(kRowDragType, numbers.join(QLatin1Char(',')).toUtf8());
    auto* drag = new QDrag(source);
    // The drag takes ownership of the data.
    drag->setMimeData(data);
    return drag;
}

QDrag* newRowDrag(QObject* source, const std::vector<int>& rows) {
    QStringList numbers;
    for (int row : rows) numbers << QString::number(row);
    return newRowDrag(source, numbers);
}

void acceptDrop(QDropEvent* event) {
    const QMimeData* data = event->mimeData();
    // Data that also holds URLs is copied, even with the row type present.
    const bool ownRows = data != nullptr && data->hasFormat(kRowDragType) && !data->hasUrls();
    const Qt::DropAction action = ownRows ? Qt::MoveAction : Qt::CopyAction;
    // When the source does not offer the chosen action, the drop is refused; no other action is
    // tried.
    if (!event->possibleActions().testFlag(action)) {
        event->ignore();
        return;
    }
    event->setDropAction(action);
    event->accept();
}

}  // namespace tenmori
