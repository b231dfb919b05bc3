/*
 * Shows the rows of an array controller as a grid of item views, where a view's index in items_ is
 * its row in the controller. Model signals insert, remove, refresh or rebuild the views, and each
 * change of their number lays out the grid again. Clicks set the selection on the items; changes
 * of the controller's selection come back through syncSelection(), which updates the views and
 * tells the screen. Keys, right clicks, drags and drops are passed on as signals. While a holder
 * widget is hidden, the grid keeps no views.
 */
#include "ui/QVDCollectionView.h"

#include <QDrag>
#include <QDragEnterEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QScrollBar>
#include <QUrl>
#include <algorithm>

#include "ui/QVDArrayController.h"
#include "ui/QVDCollectionViewItem.h"
#include "ui/QVDItemView.h"
#include "ui/RowDrag.h"
#include "ui/ViewKeys.h"

namespace tenmori {

QVDCollectionView::QVDCollectionView(QWidget* parent) : QScrollArea(parent), content_(new QWidget) {
    // layoutItems() sizes content_ itself, so the scroll area must not resize it.
    setWidgetResizable(false);
    setFocusPolicy(Qt::StrongFocus);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    QPalette white = palette();
    white.setColor(QPalette::Window, Qt::white);
    white.setColor(QPalette::Base, Qt::white);
    setPalette(white);
    setBackgroundRole(QPalette::Base);
    content_->setAutoFillBackground(true);
    content_->setPalette(white);
    setWidget(content_);
    content_->installEventFilter(this);
    viewport()->installEventFilter(this);
    // The scroll area routes its viewport's drag events to the drag handlers below, and they
    // arrive only if the viewport accepts drops.
    viewport()->setAcceptDrops(true);
}

QVDCollectionView::~QVDCollectionView() {
    // QObject's own destructor would cut these connections later, when the members the lambdas use
    // are already gone.
    for (const auto& connection : connections_) disconnect(connection);
}

void QVDCollectionView::setArrayController(QVDArrayController* controller) {
    // Without this, a replaced controller would go on inserting and removing views here.
    for (const auto& connection : connections_) disconnect(connection);
    connections_.clear();
    controller_ = controller;
    if (controller != nullptr) {
        connections_ = {
            connect(controller, &QAbstractItemModel::rowsInserted, this,
                    [this](const QModelIndex&, int first, int last) { insertViews(first, last); }),
            connect(controller, &QAbstractItemModel::rowsRemoved, this,
                    [this](const QModelIndex&, int first, int last) { removeViews(first, last); }),
            connect(controller, &QAbstractItemModel::modelReset, this, [this] { rebuild(); }),
            connect(controller, &QAbstractItemModel::layoutChanged, this, [this] { rebuild(); }),
            connect(controller, &QAbstractItemModel::rowsMoved, this, [this] { rebuild(); }),
            connect(controller, &QAbstractItemModel::dataChanged, this,
                    [this](const QModelIndex& topLeft, const QModelIndex& bottomRight) {
                        refreshViews(topLeft.row(), bottomRight.row());
                    }),
            connect(controller->selectionModel(), &QItemSelectionModel::selectionChanged, this,
                    [this](const QItemSelection& selected, const QItemSelection& deselected) {
                        syncSelection(selected, deselected);
                    }),
        };
    }
    // Drops the previous controller's views; with a null controller the grid ends up empty.
    rebuild();
}

QVDArrayController* QVDCollectionView::arrayController() const { return controller_; }

void QVDCollectionView::buildViewsOnlyWhileShown(QWidget* holder) {
    // The event filter is how the grid learns that the holder is shown or hidden, so the old
    // holder must lose it first.
    if (holder_ != nullptr) holder_->removeEventFilter(this);
    holder_ = holder;
    if (holder != nullptr) holder->installEventFilter(this);
    rebuild();
}

// isHidden() is the holder's own state: a holder that merely sits in a hidden ancestor still
// counts as shown and keeps its views.
bool QVDCollectionView::viewsWanted() const { return holder_ == nullptr || !holder_->isHidden(); }

void QVDCollectionView::setMinItemSize(const QSize& size) {
    // At least 1 x 1, because layoutItems() divides by the width.
    itemSize_ = size.expandedTo(QSize(1, 1));
    for (const auto& item : items_) item->view()->resize(itemSize_);
    layoutItems();
}

std::vector<QVDItemView*> QVDCollectionView::itemViews() const {
    std::vector<QVDItemView*> views;
    views.reserve(items_.size());
    for (const auto& item : items_) views.push_back(item->view());
    return views;
}

QVDCollectionViewItem* QVDCollectionView::itemAt(int index) const {
    if (index < 0 || index >= count()) return nullptr;
    return items_[static_cast<size_t>(index)].get();
}

int QVDCollectionView::indexOfItemView(const QVDItemView* view) const {
    if (view == nullptr) return -1;
    for (size_t i = 0; i < items_.size(); ++i) {
        if (items_[i]->view() == view) return static_cast<int>(i);
    }
    return -1;
}

QVDCollectionViewItem* QVDCollectionView::itemForView(const QVDItemView* view) const {
    // An unknown or null view gives index -1, which itemAt() turns into null.
    return itemAt(indexOfItemView(view));
}

QVDItemView* QVDCollectionView::itemAtPoint(const QPoint& point) const {
    for (const auto& item : items_) {
        if (item->view() != nullptr && item->view()->geometry().contains(point)) return item->view();
    }
    return nullptr;
}

// Starts from nothing: the remembered rows and the right-clicked view refer to the old views.
// While the holder is hidden, insertViews() returns at once, so the same call then just empties
// the grid.
void QVDCollectionView::rebuild() {
    rightMouseDownItem_ = nullptr;
    anchor_ = -1;
    selectAloneOnRelease_ = -1;
    if (!items_.empty()) removeViews(0, count() - 1);
    if (controller_ != nullptr && controller_->count() > 0) {
        insertViews(0, controller_->count() - 1);
    }
    // Needed when nothing was removed or inserted, since neither helper has then laid out the
    // grid.
    layoutItems();
}

void QVDCollectionView::insertViews(int first, int last) {
    if (controller_ == nullptr || first < 0 || last < first || !viewsWanted()) return;
    std::vector<std::unique_ptr<QVDCollectionViewItem, DeleteLater>> made;
    for (int row = first; row <= last; ++row) {
        auto* view = new QVDItemView(this, content_);
        view->resize(itemSize_);
        view->showItem(controller_->itemAt(row));
        // A row may be selected before its view exists, and no selection signal follows for it, so
        // the state is read here.
        view->setSelected(controller_->isSelected(controller_->itemAt(row)));
        // A child added to a parent that is already visible stays hidden until it is shown.
        view->show();
        made.emplace_back(new QVDCollectionViewItem(this, view));
    }
    // The clamp keeps the insertion point inside the vector: with 3 views, a first row of 5
    // becomes 3.
    items_.insert(items_.begin() + std::min(first, count()), std::make_move_iterator(made.begin()),
                  std::make_move_iterator(made.end()));
    // Row numbers after the insertion have shifted, so the anchor may now mean another item.
    anchor_ = -1;
    layoutItems();
}

void QVDCollectionView::removeViews(int first, int last) {
    first = std::max(first, 0);
    // Rows without a view are skipped: in an empty grid last becomes -1 and the method returns.
    last = std::min(last, count() - 1);
    if (last < first) return;
    for (int i = first; i <= last; ++i) {
        QVDItemView* view = items_[static_cast<size_t>(i)]->view();
        if (view == nullptr) continue;
        // The view lives on until the event loop deletes it, so the QPointer would not turn null
        // by itself yet.
        if (view == rightMouseDownItem_) rightMouseDownItem_ = nullptr;
        // Hiding takes the view off the screen at once; the deletion waits because one of its own
        // event handlers may still be running.
        view->hide();
        view->deleteLater();
    }
    items_.erase(items_.begin() + first, items_.begin() + last + 1);
    anchor_ = -1;
    selectAloneOnRelease_ = -1;
    layoutItems();
}

void QVDCollectionView::refreshViews(int first, int last) {
    if (controller_ == nullptr) return;
    // Bounded by the views as well as the rows, since a hidden grid has rows but no views.
    for (int row = std::max(first, 0); row <= last && row < count(); ++row) {
        QVDItemView* view = items_[static_cast<size_t>(row)]->view();
        if (view != nullptr) view->showItem(controller_->itemAt(row));
    }
}

void QVDCollectionView::syncSelection(const QItemSelection& selected, const QItemSelection& deselected) {
    if (controller_ == nullptr) return;
    // Rows from both lists are merged, and duplicates dropped, because one row can appear in
    // several ranges.
    std::vector<int> rows;
    for (const QItemSelection* changes : {&selected, &deselected}) {
        for (const QItemSelectionRange& range : *changes) {
            for (int row = range.top(); row <= range.bottom(); ++row) rows.push_back(row);
        }
    }
    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    for (int row : rows) {
        // Looked up anew for each row: a receiver of the signal below may have changed the list,
        // and a row past its end gives null.
        QVDCollectionViewItem* item = itemAt(row);
        if (item == nullptr || item->view() == nullptr) continue;
        // The controller's present state decides, not the list the row came from, so a row that
        // changed again meanwhile ends up right.
        const bool state = controller_->isSelected(controller_->itemAt(row));
        // A view already in that state sends no signal, so receivers hear of real changes only.
        if (state == item->view()->selected()) continue;
        item->view()->setSelected(state);
        emit collectionViewSelectionDidChange(item);
    }
}

void QVDCollectionView::layoutItems() {
    // With a viewport 500 wide and items of 140 x 105 there are 500 / 140 = 3 columns, and item 4
    // goes to column 1, row 1, at (140, 105). A viewport narrower than one item still gets one
    // column.
    const int columns = std::max(1, viewport()->width() / itemSize_.width());
    for (int i = 0; i < count(); ++i) {
        QVDItemView* view = items_[static_cast<size_t>(i)]->view();
        if (view == nullptr) continue;
        view->move((i % columns) * itemSize_.width(), (i / columns) * itemSize_.height());
    }
    // Rounds up: 7 items in 3 columns need (7 + 2) / 3 = 3 rows.
    const int rows = (count() + columns - 1) / columns;
    // Filling at least the viewport leaves no gap around a short list, so clicks beside the items
    // land on content_.
    content_->resize(std::max(viewport()->width(), columns * itemSize_.width()),
                     std::max(viewport()->height(), rows * itemSize_.height()));
}

void QVDCollectionView::selectAlone(int row) {
    for (int i = 0; i < count(); ++i) {
        // The others are deselected first, and only those that are selected, which avoids needless
        // changes.
        if (i != row && itemAt(i)->isSelected()) itemAt(i)->setSelected(false);
    }
    if (QVDCollectionViewItem* item = itemAt(row)) item->setSelected(true);
}

void QVDCollectionView::itemMouseDown(QVDItemView* view, Qt::KeyboardModifiers modifiers, int clickCount) {
    setFocus(Qt::MouseFocusReason);
    // Changing the selection emits signals, and a receiver may delete the view before the click is
    // reported.
    const QPointer<QVDItemView> alive(view);
    const int row = indexOfItemView(view);
    selectAloneOnRelease_ = -1;
    if (row >= 0) {
        QVDCollectionViewItem* item = itemAt(row);
        if (modifiers.testFlag(Qt::ControlModifier)) {
            item->setSelected(!item->isSelected());
            anchor_ = row;
        } else if (modifiers.testFlag(Qt::ShiftModifier) && anchor_ >= 0 && anchor_ < count()) {
            // With the anchor at 2, a click on 5 selects 2 to 5. The anchor stays at 2 for the
            // next Shift click, and items selected outside the run stay selected. Without a valid
            // anchor, a Shift click is handled as a plain one.
            for (int i = std::min(anchor_, row); i <= std::max(anchor_, row); ++i) itemAt(i)->setSelected(true);
        } else if (item->isSelected()) {
            selectAloneOnRelease_ = row;  // a drag may take the whole selection
            anchor_ = row;
        } else {
            selectAlone(row);
            anchor_ = row;
        }
    }
    if (alive == nullptr) return;
    if (clickCount <= 1) {
        emit collectionItemViewClick(view);
    } else {
        emit collectionItemViewDoubleClick(view);
    }
}

void QVDCollectionView::itemMouseUp(QVDItemView* view, Qt::KeyboardModifiers) {
    const int row = indexOfItemView(view);
    // Still set only if neither a drag nor a removal of views came between press and release; the
    // release must also belong to the pressed row.
    if (row >= 0 && row == selectAloneOnRelease_) selectAlone(row);
    selectAloneOnRelease_ = -1;
}

void QVDCollectionView::itemRightMouseDown(QVDItemView* view) {
    rightMouseDownItem_ = view;
    // A receiver of the first signal may delete the view, so it is checked before the second.
    const QPointer<QVDItemView> alive(view);
    emit collectionViewRightClick(this);
    if (alive != nullptr) emit collectionItemViewRightClick(view);
}

void QVDCollectionView::startDragFromItem(QVDItemView* view) {
    // The drag takes the whole selection, so the pending reduction to one item is dropped.
    selectAloneOnRelease_ = -1;
    if (controller_ == nullptr) return;
    const std::vector<int> rows = controller_->selectionIndexes();
    if (rows.empty()) return;
    bool allow = true;
    // Receivers must be connected directly: the answer is read from a local variable as soon as
    // the signal returns.
    emit dragStarting(this, rows, &allow);
    if (!allow) return;
    QDrag* drag = newRowDrag(this, rows);
    if (view != nullptr) drag->setPixmap(view->grab());
    // exec() returns when the drag is over, which is why dragEnded can follow directly.
    drag->exec(Qt::CopyAction | Qt::MoveAction | Qt::LinkAction);
    emit dragEnded(this);
}

void QVDCollectionView::keyPressEvent(QKeyEvent* event) {
    const ViewKey key = viewKeyOf(event);
    // Keys that viewKeyOf() does not recognise keep the scroll area's normal handling.
    if (key == ViewKey::None) {
        QScrollArea::keyPressEvent(event);
        return;
    }
    static constexpr ViewKeySignal<QVDCollectionView> kReported[] = {
        {ViewKey::F5, &QVDCollectionView::collectionViewKeyDownF5},
        {ViewKey::CommandA, &QVDCollectionView::collectionViewKeyDownCmndA},
        {ViewKey::CommandC, &QVDCollectionView::collectionViewKeyDownCmndC},
        {ViewKey::CommandV, &QVDCollectionView::collectionViewKeyDownCmndV},
        {ViewKey::CommandX, &QVDCollectionView::collectionViewKeyDownCmndX},
    };
    reportViewKey(this, key, kReported);
    // A recognised key is accepted whether or not the table lists it, so it does not travel on to
    // the parent widget.
    event->accept();
}

void QVDCollectionView::resizeEvent(QResizeEvent* event) {
    QScrollArea::resizeEvent(event);
    // The grid is laid out again and redrawn whole.
    layoutItems();
    content_->update();
}

bool QVDCollectionView::eventFilter(QObject* watched, QEvent* event) {
    if (watched == holder_ && holder_ != nullptr) {
        const QEvent::Type type = event->type();
        // Showing the holder can send both events; comparing the counts keeps the second from
        // building everything again.
        if ((type == QEvent::Show || type == QEvent::ShowToParent) && controller_ != nullptr &&
            count() != controller_->count()) {
            rebuild();
        } else if (type == QEvent::HideToParent && !items_.empty()) {
            // viewsWanted() is already false here, so rebuild() only removes. A plain Hide event,
            // which also comes when an ancestor is hidden, leaves the views alone.
            rebuild();  // hidden on purpose: the views go
        }
        return QScrollArea::eventFilter(watched, event);
    }
    if ((watched == content_ || watched == viewport()) && event->type() == QEvent::MouseButtonPress) {
        auto* mouse = static_cast<QMouseEvent*>(event);
        // Item frames are in content coordinates, so a viewport position needs the scroll offset:
        // scrolled down by 200, y 50 becomes 250.
        const QPoint point = watched == content_ ? mouse->position().toPoint()
                                                 : content_->mapFrom(viewport(), mouse->position().toPoint());
        setFocus(Qt::MouseFocusReason);
        if (mouse->button() == Qt::RightButton) {
            rightMouseDownItem_ = itemAtPoint(point);
            emit collectionViewRightClick(this);
            return true;
        }
        if (mouse->button() == Qt::LeftButton && itemAtPoint(point) == nullptr) {
            // A click on the empty area clears the selection.
            for (int i = 0; i < count(); ++i) {
                if (itemAt(i)->isSelected()) itemAt(i)->setSelected(false);
            }
            // A Shift click after this has no run to extend and acts as a plain click.
            anchor_ = -1;
            return true;
        }
    }
    return QScrollArea::eventFilter(watched, event);
}

bool QVDCollectionView::acceptsDrag(const QDropEvent* event) const {
    const QMimeData* data = event->mimeData();
    if (data == nullptr) return false;
    if (data->hasFormat(kRowDragType)) return true;
    // Files of this machine, not links to web pages.
    const QList<QUrl> urls = data->urls();
    // One local file among several URLs is enough.
    return std::any_of(urls.begin(), urls.end(), [](const QUrl& url) { return url.isLocalFile(); });
}

QModelIndex QVDCollectionView::targetAt(const QPoint& viewportPosition) const {
    const QVDItemView* view = itemAtPoint(content_->mapFrom(viewport(), viewportPosition));
    const int row = indexOfItemView(view);
    // The empty area gives row -1 and so an invalid index.
    return row >= 0 && controller_ != nullptr ? controller_->index(row, 0) : QModelIndex();
}

void QVDCollectionView::dragEnterEvent(QDragEnterEvent* event) {
    emit collectionViewDraggingEntered(this, event);
    if (acceptsDrag(event)) {
        // Qt sends no move or drop events for a drag whose enter event was refused.
        acceptDrop(event);
    } else {
        event->ignore();
    }
}

void QVDCollectionView::dragMoveEvent(QDragMoveEvent* event) {
    if (acceptsDrag(event)) {
        acceptDrop(event);
    } else {
        event->ignore();
    }
    emit dragMoved(this, event, targetAt(event->position().toPoint()));
}

void QVDCollectionView::dropEvent(QDropEvent* event) {
    // Refused in advance, so a drop that no receiver accepts counts as not taken.
    event->ignore();
    emit dropped(this, event, targetAt(event->position().toPoint()));
}

}  // namespace tenmori
