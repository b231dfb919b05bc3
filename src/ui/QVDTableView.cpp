/*
 * Adapts Qt's table view to file lists whose owner decides what clicks, keys and drops mean. Mouse
 * presses are recorded and reported before Qt changes the selection, while drag moves are reported
 * after Qt's handling so that the receiver has the last word. The indexAt override stretches each
 * row to the right, and the context menu and drop targets build on it. Dragging out collects the
 * selected rows, asks the receiver for permission, paints a picture through the cell delegate and
 * reports the end.
 */
#include "ui/QVDTableView.h"

#include <QContextMenuEvent>
#include <QDrag>
#include <QDropEvent>
#include <QHeaderView>
#include <QMenu>
#include <QMimeData>
#include <QPainter>
#include <algorithm>

#include "ui/ImageAndTextCell.h"
#include "ui/PopupMenus.h"
#include "ui/QVDArrayController.h"
#include "ui/RowColors.h"
#include "ui/RowDrag.h"
#include "ui/ViewKeys.h"

namespace tenmori {

QVDTableView::QVDTableView(QWidget* parent) : QTableView(parent) {
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setShowGrid(false);
    setWordWrap(false);
    setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    verticalHeader()->hide();
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    // The stripes and the drag picture take their row step from this size too, so a change here
    // moves all of them together.
    verticalHeader()->setDefaultSectionSize(20);
    horizontalHeader()->setHighlightSections(false);
    // A view does not own its delegate; the parent given here is what deletes it.
    setItemDelegate(new ImageAndTextCell(this));
    useAlternatingRowColors(this);
    // Rows are dragged out and things dropped in; the screen decides what a
    // drop does (dragMoved, dropped): the model itself takes none.
    setDragEnabled(true);
    setAcceptDrops(true);
    setDragDropMode(QAbstractItemView::DragDrop);
    setDropIndicatorShown(true);
}

QVDTableView::~QVDTableView() = default;

// Qt gives the view a new selection model with each new model and does not delete the old one. The
// controller's shared selection therefore goes in after setModel, and leftover selection models
// are deleted if this view is their parent, which spares one shared with other views.
void QVDTableView::setArrayController(QVDArrayController* controller) {
    QItemSelectionModel* own = selectionModel();
    controller_ = controller;
    setModel(controller);
    if (controller != nullptr) {
        QItemSelectionModel* made = selectionModel();
        setSelectionModel(controller->selectionModel());
        if (made != nullptr && made != controller->selectionModel() && made->parent() == this) made->deleteLater();
    }
    if (own != nullptr && own->parent() == this && own != selectionModel()) own->deleteLater();
}

void QVDTableView::recordMouseDown(const QMouseEvent* event) {
    // Only the height counts, so a press right of the last column still records its row; below the
    // last row it is -1.
    mouseDownRow_ = rowAt(event->position().toPoint().y());
    mouseDownCmnd_ = event->modifiers().testFlag(Qt::ControlModifier);
    mouseDownShift_ = event->modifiers().testFlag(Qt::ShiftModifier);
}

void QVDTableView::mousePressEvent(QMouseEvent* event) {
    // Qt's double-click handling can call mousePressEvent itself. The flag sends such a call
    // straight to the base class, so one click is not recorded and reported twice.
    if (inOwnClickHandling_) {
        QTableView::mousePressEvent(event);
        return;
    }
    if (event->button() != Qt::LeftButton) {
        // A right click only asks for the context menu (which selects).
        event->accept();
        return;
    }
    recordMouseDown(event);
    // Receivers can already read the recorded row and keys, but the selection is still the one
    // from before the click.
    emit tableViewClick(this);
    inOwnClickHandling_ = true;
    QTableView::mousePressEvent(event);
    inOwnClickHandling_ = false;
}

void QVDTableView::mouseDoubleClickEvent(QMouseEvent* event) {
    if (inOwnClickHandling_ || event->button() != Qt::LeftButton) {
        event->accept();
        return;
    }
    recordMouseDown(event);
    emit tableViewClick(this);
    inOwnClickHandling_ = true;
    QTableView::mouseDoubleClickEvent(event);
    inOwnClickHandling_ = false;
}

// Qt finds no item right of the last column. As its own mouse handling asks this virtual method,
// filling in that area makes clicks there select the row as well.
QModelIndex QVDTableView::indexAt(const QPoint& position) const {
    const QModelIndex index = QTableView::indexAt(position);
    const int row = rowAt(position.y());
    if (index.isValid() || model() == nullptr || row < 0) return index;
    // Right of the last visible column the row goes on.
    const QHeaderView* header = horizontalHeader();
    // Goes by visual order from the right, because columns can be moved or hidden. The first
    // visible one decides: if it ends at 300, a point at 450 gets that column's item, and a point
    // left of 300 keeps Qt's answer.
    for (int visual = header->count() - 1; visual >= 0; --visual) {
        const int column = header->logicalIndex(visual);
        if (header->isSectionHidden(column)) continue;
        if (position.x() < columnViewportPosition(column) + columnWidth(column)) return index;
        return model()->index(row, column);
    }
    return index;
}

void QVDTableView::contextMenuEvent(QContextMenuEvent* event) {
    const QModelIndex under = indexAt(event->pos());
    const int row = under.isValid() ? under.row() : -1;
    QItemSelectionModel* selection = selectionModel();
    if (selection != nullptr && model() != nullptr) {
        if (row < 0) {
            selection->clearSelection();
        } else if (!selection->isSelected(model()->index(row, 0))) {
            selection->setCurrentIndex(model()->index(row, 0),
                                       QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        }
        viewport()->update();
    }
    popUpMenu(menu_, event->globalPos());
    event->accept();
}

void QVDTableView::keyPressEvent(QKeyEvent* event) {
    const ViewKey key = viewKeyOf(event);
    // Clipboard keys skip the base class, whose own Copy would put the current cell's text on the
    // clipboard.
    if (!isClipboardKey(key)) {
        QTableView::keyPressEvent(event);
    }
    static constexpr ViewKeySignal<QVDTableView> kReported[] = {
        {ViewKey::F5, &QVDTableView::tableViewKeyDownF5},
        {ViewKey::CommandA, &QVDTableView::tableViewKeyDownCmndA},
        {ViewKey::CommandC, &QVDTableView::tableViewKeyDownCmndC},
        {ViewKey::CommandV, &QVDTableView::tableViewKeyDownCmndV},
        {ViewKey::CommandX, &QVDTableView::tableViewKeyDownCmndX},
    };
    // Accepting keeps a reported key from going on to the parent widget when the base class had no
    // use for it.
    if (reportViewKey(this, key, kReported)) event->accept();
}

void QVDTableView::dragEnterEvent(QDragEnterEvent* event) {
    emit tableViewDraggingEntered(this, event);
    QTableView::dragEnterEvent(event);
    if (event->isAccepted()) acceptDrop(event);
}

QModelIndex QVDTableView::dropTargetAt(const QPoint& position) const {
    const QModelIndex index = indexAt(position);
    if (!index.isValid()) return index;
    // The margins in which the view draws its drop indicator between rows.
    const QRect rect = visualRect(index);
    // A 20 high row gives 20 / 5.5, rounded to 4: drops at offsets 4 to 15 go into the row, and
    // those at 0 to 3 or 16 to 19 count as between rows.
    const int margin = std::clamp(qRound(rect.height() / 5.5), 2, 12);
    if (position.y() - rect.top() < margin || rect.bottom() - position.y() < margin) return QModelIndex();
    return index;
}

void QVDTableView::dragMoveEvent(QDragMoveEvent* event) {
    // The base class moves the drop indicator and scrolls near the edges; it goes first so that it
    // cannot undo the receiver's answer.
    QTableView::dragMoveEvent(event);
    if (event->isAccepted()) acceptDrop(event);
    emit dragMoved(this, event, dropTargetAt(event->position().toPoint()));
}

void QVDTableView::dropEvent(QDropEvent* event) {
    // Refused unless a receiver accepts it, so a drop that nobody takes is not reported as done to
    // the drag's source.
    event->ignore();
    emit dropped(this, event, dropTargetAt(event->position().toPoint()));
    // End the drag state and the drop indicator without the model's drop.
    QDragLeaveEvent leave;
    QTableView::dragLeaveEvent(&leave);
}

// Paints each row's cell with the view's own delegate, so the picture looks like the list. Without
// a model, rows or a usable size it returns a null pixmap.
QPixmap QVDTableView::dragImageForRowsWithIndexes(const std::vector<int>& wanted, QPoint* offset) const {
    if (offset != nullptr) *offset = QPoint(0, 0);
    if (model() == nullptr || wanted.empty()) return QPixmap();
    std::vector<int> rows = wanted;
    std::sort(rows.begin(), rows.end());
    const int cellWidth = columnWidth(0);
    const int cellHeight = rowHeight(rows.front());
    const int rowStep = verticalHeader()->defaultSectionSize();
    int nameColumn = 0;
    // Without a controller or that column, column 0 gives the width.
    if (controller_ != nullptr && controller_->columnForKey(QStringLiteral("fileNameThumb")) >= 0) {
        nameColumn = controller_->columnForKey(QStringLiteral("fileNameThumb"));
    }
    const int width = columnWidth(nameColumn);
    if (width <= 0 || rowStep <= 0) return QPixmap();
    // Three rows 20 apart make a picture 60 high, with the third cell painted at 40.
    QPixmap image(width, rowStep * static_cast<int>(rows.size()));
    image.fill(Qt::transparent);
    QPainter painter(&image);
    QStyleOptionViewItem option;
    initViewItemOption(&option);
    // The dragged rows are normally selected; without these flags they are painted as plain cells.
    option.state &= ~(QStyle::State_Selected | QStyle::State_HasFocus | QStyle::State_MouseOver);
    for (size_t i = 0; i < rows.size(); ++i) {
        const QModelIndex index = model()->index(rows[i], 0);
        option.rect = QRect(0, static_cast<int>(i) * rowStep, cellWidth, cellHeight);
        itemDelegateForIndex(index)->paint(&painter, option, index);
    }
    return image;
}

void QVDTableView::startDrag(Qt::DropActions supportedActions) {
    std::vector<int> rows;
    if (selectionModel() != nullptr) {
        for (const QModelIndex& index : selectionModel()->selectedRows(0)) rows.push_back(index.row());
    }
    // The selection lists its rows in no promised order; receivers and the picture get them
    // ascending.
    std::sort(rows.begin(), rows.end());
    if (rows.empty()) return;
    bool allow = true;
    // The answer comes back through a local variable, so the receiver must be connected directly;
    // a queued call would come after the check.
    emit dragStarting(this, rows, &allow);
    if (!allow) return;
    QDrag* drag = newRowDrag(this, rows);
    QPoint offset;
    drag->setPixmap(dragImageForRowsWithIndexes(rows, &offset));
    drag->setHotSpot(offset);
    // Runs until the drag is over, which is why dragEnded can follow at once. A refused or empty
    // drag returns earlier and sends no dragEnded.
    drag->exec(supportedActions);
    emit dragEnded(this);
}

void QVDTableView::paintEvent(QPaintEvent* event) {
    if (alternatingRowColors() && model() != nullptr) {
        // The stripes run the whole width and go on below the last row;
        // the cells are drawn over them.
        const int rows = model()->rowCount(rootIndex());
        // The topmost visible row and its position tie the stripes to the rows while scrolling: 20
        // high rows scrolled by 50 pixels give row 2 at -10. An empty table starts with row 0 at
        // the top.
        int first = rows > 0 ? rowAt(0) : -1;
        const int top = first >= 0 ? rowViewportPosition(first) : 0;
        if (first < 0) first = 0;
        QPainter painter(viewport());
        paintRowStripes(&painter, viewport()->rect(), top, verticalHeader()->defaultSectionSize(), first);
    }
    QTableView::paintEvent(event);
}

// The pointer clears itself when the menu is destroyed elsewhere, and menu() then returns null.
void QVDTableView::setMenu(QMenu* menu) { menu_ = menu; }

QMenu* QVDTableView::menu() const { return menu_; }

}  // namespace tenmori
