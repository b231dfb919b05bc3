/*
 * Shows a long list through a few row widgets placed on one tall document widget. rows_ has a slot
 * for each index, empty while that row is not made. Scrolling, resizing, setRows and refreshRows
 * lead to makeRowsInView, which drops rows far from the view and has the owner's maker fill the
 * missing ones. A row's position follows from its index alone.
 */
#include "syncfolder/SyncFolderMemberListView.h"

#include <QScrollBar>
#include <algorithm>

namespace tenmori {

namespace {

using Row = QVDSyncFolderMemberListItemView;

// Rows made beyond the visible ones, above and below.
constexpr int kSpareRows = 4;

// A row may be telling its owner about a click when the owner redraws:
// it goes once the event is done.
void dropRow(QPointer<Row>& row) {
    if (row) {
        row->hide();
        // Deletion waits for the event loop, so the delegate is cut now to keep the leaving row
        // from calling its owner.
        row->setDelegate(nullptr);
        row->deleteLater();
    }
    row = nullptr;
}

}  // namespace

SyncFolderMemberListView::SyncFolderMemberListView(QWidget* parent) : QScrollArea(parent) {
    setWidgetResizable(false);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setFrameShape(QFrame::Box);
    document_ = new QWidget();
    document_->setAutoFillBackground(true);
    QPalette palette = document_->palette();
    palette.setColor(QPalette::Window, Qt::white);
    document_->setPalette(palette);
    setWidget(document_);
    connect(verticalScrollBar(), &QScrollBar::valueChanged, this, [this] { makeRowsInView(); });
}

void SyncFolderMemberListView::setRows(int count, RowMaker maker) {
    // QPointer does not own its widget: emptying the slots without this would leave the old rows
    // on the document.
    for (QPointer<Row>& row : rows_) dropRow(row);
    rows_.assign(static_cast<size_t>(std::max(count, 0)), nullptr);
    maker_ = std::move(maker);
    layoutDocument();
    verticalScrollBar()->setValue(0);
    makeRowsInView();
}

void SyncFolderMemberListView::refreshRows() {
    for (QPointer<Row>& row : rows_) dropRow(row);
    makeRowsInView();
}

Row* SyncFolderMemberListView::rowAt(int index) const {
    if (index < 0 || index >= rowCount()) return nullptr;
    return rows_[static_cast<size_t>(index)].data();
}

int SyncFolderMemberListView::indexOf(const Row* row) const {
    if (row == nullptr) return -1;
    // Made rows sit at their index's place.
    const int index = row->y() / Row::kRowPitch;
    // A row at y 87 gives 87 / 29 = 3; comparing with the slot turns down rows already dropped or
    // belonging to another list.
    return rowAt(index) == row ? index : -1;
}

int SyncFolderMemberListView::madeRowCount() const {
    return static_cast<int>(std::count_if(rows_.begin(), rows_.end(), [](const QPointer<Row>& row) { return row; }));
}

void SyncFolderMemberListView::scrollToRow(int index) {
    if (index < 0 || index >= rowCount()) return;
    ensureVisible(0, index * Row::kRowPitch + Row::kRowHeight / 2, 0, Row::kRowHeight);
    makeRowsInView();
}

void SyncFolderMemberListView::resizeEvent(QResizeEvent* event) {
    QScrollArea::resizeEvent(event);
    layoutDocument();
    makeRowsInView();
}

void SyncFolderMemberListView::layoutDocument() {
    // Neighbouring rows overlap by one point, so the last one adds that point back: 3 rows take 3
    // * 29 + 1 = 88.
    const int rowsHeight = rows_.empty() ? 0 : rowCount() * Row::kRowPitch + (Row::kRowHeight - Row::kRowPitch);
    const int width = viewport()->width();
    document_->resize(width, std::max(rowsHeight, viewport()->height()));
    for (const QPointer<Row>& row : rows_) {
        if (row) row->resize(width, Row::kRowHeight);
    }
}

void SyncFolderMemberListView::makeRowsInView() {
    if (rows_.empty()) return;
    const int top = verticalScrollBar()->value();
    // With top at 290 and a viewport 300 high, rows 6 (10 - 4) to 24 (20 + 4) are kept, if the
    // list is that long.
    const int first = std::max(0, top / Row::kRowPitch - kSpareRows);
    const int last = std::min(rowCount() - 1, (top + viewport()->height()) / Row::kRowPitch + kSpareRows);
    // Rows far from the view go, so that a long list keeps few widgets.
    for (int i = 0; i < rowCount(); ++i) {
        if (i >= first && i <= last) {
            // Jumps over the rows to keep; the loop's ++i goes on with the one after them.
            i = last;
            continue;
        }
        dropRow(rows_[static_cast<size_t>(i)]);
    }
    for (int i = first; i <= last; ++i) {
        QPointer<Row>& slot = rows_[static_cast<size_t>(i)];
        if (slot) continue;
        auto* row = new Row(document_);
        row->setGeometry(0, i * Row::kRowPitch, viewport()->width(), Row::kRowHeight);
        // The slot is still empty here, so the maker has to use the row it is given: rowAt(i)
        // gives null until it returns.
        if (maker_) maker_(i, row);
        row->show();
        slot = row;
    }
}

}  // namespace tenmori
