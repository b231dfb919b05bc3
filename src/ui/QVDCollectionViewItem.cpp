/*
 * Links one item view of a grid to its row in the array controller. No position or selection is
 * stored here: the row is looked up from the view at each call, the selected state is read from
 * the view, and a change goes to the controller's selection model.
 */
#include "ui/QVDCollectionViewItem.h"

#include "ui/QVDArrayController.h"
#include "ui/QVDCollectionView.h"
#include "ui/QVDItemView.h"

namespace tenmori {

QVDCollectionViewItem::QVDCollectionViewItem(QVDCollectionView* grid, QVDItemView* view) : grid_(grid), view_(view) {}

QVDCollectionViewItem::~QVDCollectionViewItem() = default;

bool QVDCollectionViewItem::isSelected() const { return view_ != nullptr && view_->selected(); }

void QVDCollectionViewItem::setSelected(bool selected) {
    if (view_ == nullptr || grid_ == nullptr || view_->invalid()) return;
    QVDArrayController* controller = grid_->arrayController();
    const int position = row();
    if (controller == nullptr || position < 0 || position >= controller->count()) return;
    const QModelIndex first = controller->index(position, 0);
    // The range runs from column 0 to the last column; with a column count of 0 the max() keeps
    // the column at 0 instead of -1.
    const QModelIndex last = controller->index(position, std::max(0, controller->columnCount() - 1));
    controller->selectionModel()->select(
        QItemSelection(first, last),
        (selected ? QItemSelectionModel::Select : QItemSelectionModel::Deselect) | QItemSelectionModel::Rows);
}

int QVDCollectionViewItem::row() const { return grid_ != nullptr ? grid_->indexOfItemView(view_) : -1; }

QVDListViewItem* QVDCollectionViewItem::representedObject() const {
    if (grid_ == nullptr || grid_->arrayController() == nullptr) return nullptr;
    return grid_->arrayController()->itemAt(row());
}

}  // namespace tenmori
