#pragma once

#include <QString>
#include <QStringList>
#include <vector>

class QDrag;
class QDropEvent;
class QObject;

namespace tenmori {

// The views' own drag type: the dragged rows' numbers joined by commas
// ("0,3,4").
inline const QString kRowDragType = QStringLiteral("AppListTableViewDataType");

// A drag from `source` carrying `numbers` as kRowDragType; the caller adds
// a picture where it has one and runs it.
QDrag* newRowDrag(QObject* source, const QStringList& numbers);
QDrag* newRowDrag(QObject* source, const std::vector<int>& rows);

// Takes a drag into one of the views (its entering, its moves, its drop)
// with the action the drop is: the views' own rows move; files are copied
// whatever their source proposed, since they are uploaded and the originals
// stay. A source that does not offer that action is refused.
void acceptDrop(QDropEvent* event);

}  // namespace tenmori
