/*
 * Keeps the picker's rows in one vector and answers the view's questions about them by role. Ticks
 * change in two ways: setData takes the user's click and emits tickChanged, while refreshTicks
 * takes over a state decided elsewhere and emits only dataChanged, so the caller doesn't get its
 * own change reported back.
 */
#include "autodelete/AddressRowModel.h"

#include <QColor>

namespace tenmori {

AddressRowModel::AddressRowModel(QObject* parent) : QAbstractTableModel(parent) {}

void AddressRowModel::setRows(std::vector<Row> rows) {
    // The move must stay between the two reset calls, which tell the views to drop their old
    // indexes.
    beginResetModel();
    rows_ = std::move(rows);
    endResetModel();
}

void AddressRowModel::refreshTicks(const std::function<bool(const Row&)>& ticked) {
    for (Row& row : rows_) row.ticked = ticked(row);
    // Without rows the last index would be row -1, so nothing is emitted; otherwise one signal
    // spans the whole select column.
    if (!rows_.empty())
        emit dataChanged(index(0, kColumnSelect), index(count() - 1, kColumnSelect), {Qt::CheckStateRole});
}

int AddressRowModel::rowCount(const QModelIndex& parent) const {
    // The table is flat: a valid parent is a cell, and cells have no children.
    return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

int AddressRowModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : kColumnCount; }

// Alternates by entry and not by row, so an entry with several addresses keeps one tint.
QColor AddressRowModel::entryColour(int entry) { return entry % 2 == 0 ? QColor(238, 247, 248) : QColor(Qt::white); }

QVariant AddressRowModel::data(const QModelIndex& index, int role) const {
    // Stops an index beyond the rows here, since row() uses at() and would throw.
    if (!index.isValid() || index.row() >= count()) return {};
    const Row& shown = row(index.row());
    switch (role) {
        case Qt::DisplayRole:
        case Qt::ToolTipRole:
            // The name is empty on an entry's later rows, for the tooltip too.
            if (index.column() == kColumnName) return shown.firstOfEntry ? shown.userName : QString();
            if (index.column() == kColumnAddress) return shown.email;
            return {};
        case Qt::CheckStateRole:
            if (index.column() != kColumnSelect) return {};
            return shown.ticked ? Qt::Checked : Qt::Unchecked;
        case Qt::BackgroundRole:
            return entryColour(shown.entry);
        case kFirstOfEntryRole:
            return shown.firstOfEntry;
        case kLastOfEntryRole:
            return shown.lastOfEntry;
        default:
            return {};
    }
}

bool AddressRowModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    if (!index.isValid() || index.row() >= count() || index.column() != kColumnSelect || role != Qt::CheckStateRole) {
        return false;
    }
    const bool ticked = value.toInt() == Qt::Checked;
    Row& changed = rows_[static_cast<size_t>(index.row())];
    // A tick that is already as asked counts as accepted but emits nothing, so listeners hear of
    // real changes only.
    if (changed.ticked == ticked) return true;
    // Stored before either signal, so a listener that reads the row sees the new tick.
    changed.ticked = ticked;
    emit dataChanged(index, index, {Qt::CheckStateRole});
    emit tickChanged(index.row(), ticked);
    return true;
}

Qt::ItemFlags AddressRowModel::flags(const QModelIndex& index) const {
    if (!index.isValid()) return Qt::NoItemFlags;
    // No column has the selectable flag, so rows can be ticked but not selected.
    if (index.column() == kColumnSelect) return Qt::ItemIsEnabled | Qt::ItemIsUserCheckable;
    return Qt::ItemIsEnabled;
}

}  // namespace tenmori
