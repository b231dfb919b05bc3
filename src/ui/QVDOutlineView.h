#pragma once

#include <QModelIndexList>
#include <QPointer>
#include <QTreeView>
#include <cstdint>

#include "ui/ClickCounter.h"

class QMenu;

namespace tenmori {

class QVDTreeController;

// The view of a folder tree. It keeps a single selection, remembers the row
// under the mouse at the last click or context-menu request, can forbid the
// root row (row 0), opens or closes a folder on a double click, and reports
// keys, context-menu requests and drags to the screen that owns it through
// its signals. Rows are counted as shown: row 0 is the first row of the
// tree, the rows of open folders follow their folder.
class QVDOutlineView : public QTreeView {
    Q_OBJECT
public:
    explicit QVDOutlineView(QWidget* parent = nullptr);
    ~QVDOutlineView() override;

    // Shows the tree controller's nodes and shares its selection.
    void setTreeController(QVDTreeController* controller);
    QVDTreeController* treeController() const { return controller_; }

    // Row under the mouse at the last mouse-down or context-menu request;
    // -1 when the mouse was over no row.
    int64_t mousePointRow() const { return mousePointRow_; }
    void setMousePointRow(int64_t row) { mousePointRow_ = row; }
    // Records the row at a position of the viewport as mousePointRow.
    void setClickedMousePointRow(const QPoint& position);
    // Whether a click may select, open or close row 0 (the root).
    bool rootSelectable() const { return rootSelectable_; }
    void setRootSelectable(bool selectable) { rootSelectable_ = selectable; }

    // Shown rows: the row at a viewport position (-1 for none), the item of
    // a row (invalid past the last), the row of an item (-1 when hidden).
    int64_t rowAtPoint(const QPoint& position) const;
    QModelIndex itemAtRow(int64_t row) const;
    int64_t rowForItem(const QModelIndex& index) const;
    int64_t numberOfRows() const;

    // The menu shown on a context-menu request (not owned; none by default).
    void setMenu(QMenu* menu);
    QMenu* menu() const;

signals:
    // A context menu was asked for (after mousePointRow is recorded, before
    // the menu shows).
    void setOutlineViewMenuSender(QVDOutlineView* view);
    void outlineViewKeyDownF5(QVDOutlineView* view);
    void outlineViewKeyDownCmndC(QVDOutlineView* view);
    void outlineViewKeyDownCmndV(QVDOutlineView* view);
    void outlineViewKeyDownCmndX(QVDOutlineView* view);
    // A drag the view took as it entered is over the view, until it leaves,
    // is dropped or cancelled (Qt then sends a leave), or the mouse presses
    // on the view again or a key is pressed in it. A drag the view refused
    // at its entry is told nothing: Qt sends such a view no move, leave or
    // drop.
    void outlineViewDraggingEntered(QVDOutlineView* view, QDragEnterEvent* event);
    void outlineViewDraggingExited(QVDOutlineView* view);
    // Rows are about to be dragged out (the shown rows of the selection);
    // a receiver clears *allow to refuse the drag.
    void dragStarting(QVDOutlineView* view, const QModelIndexList& items, bool* allow);
    // A drag moves over the view, after the view's own handling: the
    // receiver accepts or ignores the event (target: the row under it).
    void dragMoved(QVDOutlineView* view, QDragMoveEvent* event, const QModelIndex& target);
    // Something was dropped on the view: the receiver takes it and accepts.
    void dropped(QVDOutlineView* view, QDropEvent* event, const QModelIndex& target);
    // A drag the view started has ended, dropped somewhere or given up.
    void dragEnded(QVDOutlineView* view);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    void startDrag(Qt::DropActions supportedActions) override;
    QModelIndex moveCursor(CursorAction cursorAction, Qt::KeyboardModifiers modifiers) override;
    QItemSelectionModel::SelectionFlags selectionCommand(const QModelIndex& index,
                                                         const QEvent* event = nullptr) const override;

private:
    void leftMouseDown(QMouseEvent* event);
    // Ends the drag over the view, if one is, and tells so.
    void endDragOver();
    // At a mouse or key press: ends a drag still over the view as its leave
    // would.
    void endSilentDrag();
    bool rowMayBeClicked(int64_t row) const { return row >= 0 && (rootSelectable_ || row != 0); }
    bool isForbiddenRoot(const QModelIndex& index) const;

    QVDTreeController* controller_ = nullptr;
    int64_t mousePointRow_ = -1;
    bool rootSelectable_ = true;
    QPointer<QMenu> menu_;
    ClickCounter clicks_;
    // Set while the tree view's own handling of a click runs: it may pass a
    // double click on as a press, which must not count as another click.
    bool inOwnClickHandling_ = false;
    // Set while a drag the view took is over it.
    bool dragOver_ = false;
};

}  // namespace tenmori
