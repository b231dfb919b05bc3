#pragma once

#include <QString>
#include <QStringList>
#include <vector>

class QDrag;
class QObject;

namespace tenmori {

// The views' own drag type: the dragged rows' numbers joined by commas
// ("0,3,4").
inline const QString kRowDragType = QStringLiteral("AppListTableViewDataType");

// A drag from `source` carrying `numbers` as kRowDragType; the caller adds
// a picture where it has one and runs it.
QDrag* newRowDrag(QObject* source, const QStringList& numbers);
QDrag* newRowDrag(QObject* source, const std::vector<int>& rows);

}  // namespace tenmori
