/*
 * Adds click, key and drag rules on top of QTreeView. Left presses and double clicks meet in
 * leftMouseDown, which lets the base class handle the event and then selects or folds the row
 * itself. Row numbers come from walking the shown rows from the top. In a drag the base class
 * keeps its state and the drop indicator, while signals let the receiver decide; dragOver_ marks a
 * drag the view took until it leaves, is dropped, or is ended by a later press.
 */
#include "ui/QVDOutlineView.h"

#include <QContextMenuEvent>
#include <QDrag>
#include <QDropEvent>
#include <QMenu>
#include <QMimeData>

#include "ui/ImageAndTextCell.h"
#include "ui/PopupMenus.h"
#include "ui/QVDTreeController.h"
#include "ui/RowDrag.h"
#include "ui/ViewKeys.h"

namespace tenmori {

QVDOutlineView::QVDOutlineView(QWidget* parent) : QTreeView(parent) {
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setHeaderHidden(true);
    // leftMouseDown opens and closes rows itself; if the base class did so too, a double click
    // would toggle twice.
    setExpandsOnDoubleClick(false);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Qt then measures one row and uses its height for all, so the delegate must not give rows
    // different heights.
    setUniformRowHeights(true);
    setItemDelegate(new ImageAndTextCell(this));
    // Rows are dragged out and things dropped in; the screen decides what a
    // drop does (dragMoved, dropped): the model itself takes none.
    setDragEnabled(true);
    setAcceptDrops(true);
    setDragDropMode(QAbstractItemView::DragDrop);
    setDropIndicatorShown(true);
}

QVDOutlineView::~QVDOutlineView() = default;

void QVDOutlineView::setTreeController(QVDTreeController* controller) {
    // Fetched before setModel, which gives the view a new selection model and does not delete the
    // old one. Both the old one and the new one are dropped once the controller's is in place, but
    // only if the view is their parent; others belong to someone else.
    QItemSelectionModel* own = selectionModel();
    controller_ = controller;
    setModel(controller);
    if (controller != nullptr) {
        QItemSelectionModel* made = selectionModel();
        setSelectionModel(controller->selectionModel());
        if (made != nullptr && made != controller->selectionModel() && made->parent() == this) made->deleteLater();
    }
    // The last test matters when the same controller is set again: setModel then changes nothing
    // and this model may still be in use.
    if (own != nullptr && own->parent() == this && own != selectionModel()) own->deleteLater();
}

void QVDOutlineView::setClickedMousePointRow(const QPoint& position) { mousePointRow_ = rowAtPoint(position); }

int64_t QVDOutlineView::rowAtPoint(const QPoint& position) const {
    const QModelIndex index = indexAt(position);
    return index.isValid() ? rowForItem(index) : -1;
}

QModelIndex QVDOutlineView::itemAtRow(int64_t row) const {
    if (model() == nullptr || row < 0) return QModelIndex();
    // Steps down one shown row at a time, so the cost grows with the row number. With one open
    // root holding closed folders A and B, row 0 is the root, row 2 is B, and row 3 runs off the
    // end and gives an invalid index.
    QModelIndex index = model()->index(0, 0, rootIndex());
    for (int64_t i = 0; i < row && index.isValid(); ++i) index = indexBelow(index);
    return index;
}

int64_t QVDOutlineView::rowForItem(const QModelIndex& item) const {
    if (model() == nullptr || !item.isValid()) return -1;
    // The walk below visits column 0, so an item from another column is first mapped to its row's
    // first cell. An item inside a closed folder is not met, which gives -1.
    const QModelIndex wanted = item.sibling(item.row(), 0);
    int64_t row = 0;
    for (QModelIndex index = model()->index(0, 0, rootIndex()); index.isValid(); index = indexBelow(index), ++row) {
        if (index == wanted) return row;
    }
    return -1;
}

int64_t QVDOutlineView::numberOfRows() const {
    if (model() == nullptr) return 0;
    int64_t rows = 0;
    for (QModelIndex index = model()->index(0, 0, rootIndex()); index.isValid(); index = indexBelow(index)) ++rows;
    return rows;
}

void QVDOutlineView::mousePressEvent(QMouseEvent* event) {
    endSilentDrag();
    if (inOwnClickHandling_) {
        QTreeView::mousePressEvent(event);
        return;
    }
    if (event->button() != Qt::LeftButton) {
        // A right click only asks for the context menu; the selection stays.
        event->accept();
        return;
    }
    leftMouseDown(event);
}

void QVDOutlineView::mouseDoubleClickEvent(QMouseEvent* event) {
    endSilentDrag();
    // A double click with another button is swallowed, as its press is.
    if (inOwnClickHandling_ || event->button() != Qt::LeftButton) {
        event->accept();
        return;
    }
    leftMouseDown(event);
}

void QVDOutlineView::leftMouseDown(QMouseEvent* event) {
    const int count = clicks_.press(event);
    // The base class runs first for its own press and drag state; the selection it makes is
    // corrected below.
    inOwnClickHandling_ = true;
    if (event->type() == QEvent::MouseButtonDblClick) {
        QTreeView::mouseDoubleClickEvent(event);
    } else {
        QTreeView::mousePressEvent(event);
    }
    inOwnClickHandling_ = false;

    setClickedMousePointRow(event->position().toPoint());
    // A press beside the rows (-1) or on a root that may not be selected is recorded but goes no
    // further.
    if (!rowMayBeClicked(mousePointRow_)) return;
    const QModelIndex index = itemAtRow(mousePointRow_);
    // A count of 1 selects the row; any other count toggles it.
    if (count == 1) {
        // Exactly the clicked row, whatever modifiers were held.
        if (selectionModel() != nullptr) {
            // A Ctrl click on the selected row makes QTreeView deselect it; this selects it again.
            selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        }
    } else if (isExpanded(index)) {
        collapse(index);
    } else {
        expand(index);
    }
}

void QVDOutlineView::contextMenuEvent(QContextMenuEvent* event) {
    setClickedMousePointRow(event->pos());
    emit setOutlineViewMenuSender(this);
    // menu_ is read after the signal, so a receiver can still change the menu or call setMenu for
    // the recorded row.
    popUpMenu(menu_, event->globalPos());
    event->accept();
}

void QVDOutlineView::keyPressEvent(QKeyEvent* event) {
    endSilentDrag();
    const ViewKey key = viewKeyOf(event);
    // Clipboard keys are kept from QTreeView, which on a copy key would put the current item's
    // text on the clipboard.
    if (!isClipboardKey(key)) {
        QTreeView::keyPressEvent(event);
    }
    static constexpr ViewKeySignal<QVDOutlineView> kReported[] = {
        {ViewKey::F5, &QVDOutlineView::outlineViewKeyDownF5},
        {ViewKey::CommandC, &QVDOutlineView::outlineViewKeyDownCmndC},
        {ViewKey::CommandV, &QVDOutlineView::outlineViewKeyDownCmndV},
        {ViewKey::CommandX, &QVDOutlineView::outlineViewKeyDownCmndX},
    };
    // Accepting a reported key keeps it from going on to the parent when the base class had
    // ignored it.
    if (reportViewKey(this, key, kReported)) event->accept();
}

void QVDOutlineView::dragEnterEvent(QDragEnterEvent* event) {
    QTreeView::dragEnterEvent(event);
    if (event->isAccepted()) acceptDrop(event);
    // A refused drag leaves dragOver_ false, so no exit is signalled for a drag that was not
    // announced.
    if (!event->isAccepted()) return;
    dragOver_ = true;
    emit outlineViewDraggingEntered(this, event);
}

void QVDOutlineView::dragLeaveEvent(QDragLeaveEvent* event) {
    endDragOver();
    QTreeView::dragLeaveEvent(event);
}

void QVDOutlineView::endDragOver() {
    if (!dragOver_) return;
    // Cleared before the signal, so a receiver that leads back here does not cause a second one.
    dragOver_ = false;
    emit outlineViewDraggingExited(this);
}

void QVDOutlineView::endSilentDrag() {
    // The mouse and the keyboard are the drag's while a drag runs: a press
    // here means that a drag still over the view ended without a word (its
    // source went away). It ends as its leave would have ended it.
    if (!dragOver_) return;
    QDragLeaveEvent leave;
    dragLeaveEvent(&leave);
}

void QVDOutlineView::dragMoveEvent(QDragMoveEvent* event) {
    QTreeView::dragMoveEvent(event);
    if (event->isAccepted()) acceptDrop(event);
    // Sent even when the base class ignored the event, so the receiver can still accept it.
    emit dragMoved(this, event, indexAt(event->position().toPoint()));
}

void QVDOutlineView::dropEvent(QDropEvent* event) {
    // The receiver of the drop ends what the drag began.
    dragOver_ = false;
    // Ignored unless the receiver accepts it, so a drop that nobody takes is not reported as
    // taken.
    event->ignore();
    emit dropped(this, event, indexAt(event->position().toPoint()));
    // End the drag state and the drop indicator without the model's drop.
    QDragLeaveEvent leave;
    QTreeView::dragLeaveEvent(&leave);
}

void QVDOutlineView::startDrag(Qt::DropActions supportedActions) {
    QModelIndexList items;
    if (selectionModel() != nullptr) items = selectionModel()->selectedRows(0);
    if (items.isEmpty()) return;
    // With no receiver connected the drag goes ahead.
    bool allow = true;
    emit dragStarting(this, items, &allow);
    if (!allow) return;
    QStringList rows;
    for (const QModelIndex& item : items) rows << QString::number(rowForItem(item));
    // exec returns when the drag is over, so dragEnded follows the drop. QTreeView::startDrag is
    // not used: after a move it would remove the dragged rows itself.
    newRowDrag(this, rows)->exec(supportedActions);
    emit dragEnded(this);
}

bool QVDOutlineView::isForbiddenRoot(const QModelIndex& index) const {
    // Any cell of the first top-level row counts as the root; other top-level rows stay
    // selectable.
    return !rootSelectable_ && index.isValid() && model() != nullptr &&
           index.sibling(index.row(), 0) == model()->index(0, 0, rootIndex());
}

QModelIndex QVDOutlineView::moveCursor(CursorAction cursorAction, Qt::KeyboardModifiers modifiers) {
    const QModelIndex next = QTreeView::moveCursor(cursorAction, modifiers);
    // The keyboard stops below a root that may not be selected.
    return isForbiddenRoot(next) ? currentIndex() : next;
}

QItemSelectionModel::SelectionFlags QVDOutlineView::selectionCommand(const QModelIndex& index,
                                                                     const QEvent* event) const {
    // Covers selections made by the base class. leftMouseDown sets its selection directly, without
    // asking here, and relies on rowMayBeClicked instead.
    if (isForbiddenRoot(index)) return QItemSelectionModel::NoUpdate;
    return QTreeView::selectionCommand(index, event);
}

// The guarded pointer turns null if the menu's owner deletes it.
void QVDOutlineView::setMenu(QMenu* menu) { menu_ = menu; }

QMenu* QVDOutlineView::menu() const { return menu_; }

}  // namespace tenmori
