#pragma once

#include <QModelIndexList>
#include <QPixmap>
#include <QPointer>
#include <QTableView>
#include <cstdint>
#include <vector>

class QMenu;

namespace tenmori {

class QVDArrayController;

// The list view of a file list: rows of an array controller in the
// application's alternating colours, cells drawn by ImageAndTextCell. A row
// answers the mouse across the whole width of the view, also right of its
// last column where its stripe goes on (a click selects it, a right click
// gives its menu, a double click opens it, a drop goes into it). It
// remembers the row and the command (Control) and Shift keys of the last
// mouse-down, reports clicks, keys and drags to the screen that owns it
// through its signals, selects the right-clicked row before its context
// menu shows, and drags the dragged rows' name cells as the drag picture.
class QVDTableView : public QTableView {
    Q_OBJECT
public:
    explicit QVDTableView(QWidget* parent = nullptr);
    ~QVDTableView() override;

    // Shows the controller's items and shares its selection.
    void setArrayController(QVDArrayController* controller);
    QVDArrayController* arrayController() const { return controller_; }

    // Row under the mouse at the last mouse-down (-1 for none) and the keys
    // held then.
    int64_t mouseDownRow() const { return mouseDownRow_; }
    void setMouseDownRow(int64_t row) { mouseDownRow_ = row; }
    bool mouseDownCmnd() const { return mouseDownCmnd_; }
    void setMouseDownCmnd(bool held) { mouseDownCmnd_ = held; }
    bool mouseDownShift() const { return mouseDownShift_; }
    void setMouseDownShift(bool held) { mouseDownShift_ = held; }

    // The drag picture of rows: their column-0 cells stacked in ascending
    // row order, the first at the top, one row height apart, as wide as the
    // "fileNameThumb" column; null for no rows. The offset is zero.
    QPixmap dragImageForRowsWithIndexes(const std::vector<int>& rows, QPoint* offset = nullptr) const;

    // The row a drop at `position` (viewport coordinates) goes into: the row
    // under it, or none (the folder listed) over empty space and near a
    // row's top or bottom edge, where the view marks the gap between rows.
    QModelIndex dropTargetAt(const QPoint& position) const;

    // The item under a point of the viewport: right of the last column, the
    // row's last column.
    QModelIndex indexAt(const QPoint& position) const override;

    // The menu shown on a context-menu request (not owned; none by default).
    void setMenu(QMenu* menu);
    QMenu* menu() const;

signals:
    // A mouse-down (any click count), before the view's own click handling.
    void tableViewClick(QVDTableView* view);
    void tableViewKeyDownF5(QVDTableView* view);
    void tableViewKeyDownCmndA(QVDTableView* view);
    void tableViewKeyDownCmndC(QVDTableView* view);
    void tableViewKeyDownCmndV(QVDTableView* view);
    void tableViewKeyDownCmndX(QVDTableView* view);
    // A drag enters the view; sent before the view's own handling.
    void tableViewDraggingEntered(QVDTableView* view, QDragEnterEvent* event);
    // Rows are about to be dragged out; a receiver clears *allow to refuse.
    void dragStarting(QVDTableView* view, const std::vector<int>& rows, bool* allow);
    // A drag moves over the view, after the view's own handling: the
    // receiver accepts or ignores the event (target: dropTargetAt).
    void dragMoved(QVDTableView* view, QDragMoveEvent* event, const QModelIndex& target);
    // Something was dropped on the view: the receiver takes it and accepts.
    void dropped(QVDTableView* view, QDropEvent* event, const QModelIndex& target);
    // A drag the view started has ended, dropped somewhere or given up.
    void dragEnded(QVDTableView* view);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    void startDrag(Qt::DropActions supportedActions) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void recordMouseDown(const QMouseEvent* event);

    QVDArrayController* controller_ = nullptr;
    int64_t mouseDownRow_ = -1;
    bool mouseDownCmnd_ = false;
    bool mouseDownShift_ = false;
    QPointer<QMenu> menu_;
    bool inOwnClickHandling_ = false;
};

}  // namespace tenmori
