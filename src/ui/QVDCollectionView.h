#pragma once

#include <QItemSelection>
#include <QModelIndex>
#include <QPointer>
#include <QScrollArea>
#include <QSize>
#include <memory>
#include <vector>

#include "ui/ObjectLifetime.h"

namespace tenmori {

class QVDArrayController;
class QVDCollectionViewItem;
class QVDItemView;

// The icon view of a file list: a grid with one item view per item of an
// array controller, in the controller's order, sharing its selection. It
// reports keys, clicks, right clicks, selection changes and drags to the
// screen that owns it through its signals, and remembers which item view,
// if any, was under the mouse at the last right click.
//
// Clicks select as a grid does: a plain click selects the item alone (on an
// item already selected, when the mouse goes up without a drag), Control
// adds or removes it, Shift adds the run from the last clicked item. Items
// marked invalid refuse every change.
class QVDCollectionView : public QScrollArea {
    Q_OBJECT
public:
    explicit QVDCollectionView(QWidget* parent = nullptr);
    ~QVDCollectionView() override;

    void setArrayController(QVDArrayController* controller);
    QVDArrayController* arrayController() const;

    // The item views exist only while `holder` (a widget around the grid
    // that a screen hides to show another view of the same list) is not
    // hidden: a hidden grid builds nothing for the pages listed meanwhile,
    // and is built from the controller when the holder is shown again.
    // Without a holder (the default) the views always exist.
    void buildViewsOnlyWhileShown(QWidget* holder);

    // The size of every item; 140 x 105 unless set.
    void setMinItemSize(const QSize& size);
    QSize minItemSize() const { return itemSize_; }

    // The item views in the controller's order, and their controllers.
    std::vector<QVDItemView*> itemViews() const;
    QVDCollectionViewItem* itemAt(int index) const;
    int count() const { return static_cast<int>(items_.size()); }
    // Position of an item view (its row in the controller); -1 for none.
    int indexOfItemView(const QVDItemView* view) const;
    QVDCollectionViewItem* itemForView(const QVDItemView* view) const;

    // The item view under the mouse at the last right mouse-down; null when
    // it was over the empty area, and after loading.
    QVDItemView* rightMouseDownItem() const { return rightMouseDownItem_; }
    // The first item view, in order, whose frame contains the point (grid
    // coordinates, those of widget()); null for none.
    QVDItemView* itemAtPoint(const QPoint& point) const;

    // Handling of the item views' mouse-downs (called by QVDItemView).
    void itemMouseDown(QVDItemView* view, Qt::KeyboardModifiers modifiers, int clickCount);
    void itemMouseUp(QVDItemView* view, Qt::KeyboardModifiers modifiers);
    void itemRightMouseDown(QVDItemView* view);
    void startDragFromItem(QVDItemView* view);

signals:
    void collectionViewKeyDownF5(QVDCollectionView* view);
    void collectionViewKeyDownCmndA(QVDCollectionView* view);
    void collectionViewKeyDownCmndC(QVDCollectionView* view);
    void collectionViewKeyDownCmndV(QVDCollectionView* view);
    void collectionViewKeyDownCmndX(QVDCollectionView* view);
    // A right mouse-down anywhere in the grid, after rightMouseDownItem is
    // recorded (on an item also before collectionItemViewRightClick).
    void collectionViewRightClick(QVDCollectionView* view);
    // A drag enters the grid; sent before the grid's own handling.
    void collectionViewDraggingEntered(QVDCollectionView* view, QDragEnterEvent* event);
    // An item was selected or deselected.
    void collectionViewSelectionDidChange(QVDCollectionViewItem* item);
    // Mouse-downs on an item, after the grid's selection handling: click
    // count 1, and 2 or more.
    void collectionItemViewClick(QVDItemView* view);
    void collectionItemViewDoubleClick(QVDItemView* view);
    void collectionItemViewRightClick(QVDItemView* view);
    // Items are about to be dragged out (their rows); a receiver clears
    // *allow to refuse the drag.
    void dragStarting(QVDCollectionView* view, const std::vector<int>& rows, bool* allow);
    // A drag moves over the grid, after the grid's own handling: the
    // receiver accepts or ignores the event (target: the item under it).
    void dragMoved(QVDCollectionView* view, QDragMoveEvent* event, const QModelIndex& target);
    // Something was dropped on the grid: the receiver takes it and accepts.
    void dropped(QVDCollectionView* view, QDropEvent* event, const QModelIndex& target);
    // A drag the grid started has ended, dropped somewhere or given up.
    void dragEnded(QVDCollectionView* view);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    void rebuild();
    bool viewsWanted() const;
    void insertViews(int first, int last);
    void removeViews(int first, int last);
    void refreshViews(int first, int last);
    void syncSelection(const QItemSelection& selected, const QItemSelection& deselected);
    void layoutItems();
    void selectAlone(int row);
    bool acceptsDrag(const QDropEvent* event) const;
    QModelIndex targetAt(const QPoint& viewportPosition) const;

    QPointer<QVDArrayController> controller_;
    QPointer<QWidget> holder_;
    std::vector<QMetaObject::Connection> connections_;
    QWidget* content_;
    // Items and their views go through the event loop: a receiver of an
    // item's message may empty the list while the item is still handling.
    std::vector<std::unique_ptr<QVDCollectionViewItem, DeleteLater>> items_;
    QPointer<QVDItemView> rightMouseDownItem_;
    QSize itemSize_{140, 105};
    int anchor_ = -1;
    // A plain click on a selected item selects it alone at mouse-up.
    int selectAloneOnRelease_ = -1;
};

}  // namespace tenmori
