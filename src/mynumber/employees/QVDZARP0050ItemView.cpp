/*
 * Draws the employee list as three tables over one model and turns mouse clicks into calls to the
 * list screen. setModel gives each table the same model and hides the columns that belong to the
 * others; the scroll bars are tied together so the rows stay level. Releases on the two edge
 * tables arrive through eventFilter, which finds the row and passes it to clickCheckbox or
 * clickButtonCell. These change the model or call the delegate, so both must be set before clicks
 * have their full effect.
 */
#include "mynumber/employees/QVDZARP0050ItemView.h"

#include <QHeaderView>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <QTableView>

#include "mynumber/employees/EmployeeListModel.h"
#include "ui/Fonts.h"
#include "ui/ImageResources.h"

namespace tenmori {

namespace {

// Paints the detail, edit and delete buttons of an employee's own row.
class RowButtonsDelegate : public QStyledItemDelegate {
public:
    explicit RowButtonsDelegate(QObject* parent) : QStyledItemDelegate(parent) {
        detail_ = imageNamed("imgBtnDetSm");
        edit_ = imageNamed("imgBtnEdtSm");
        delete_ = imageNamed("imgBtnDelSm");
    }
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        // Painted before the family check, so rows without buttons get their background as well.
        painter->fillRect(option.rect, index.data(Qt::BackgroundRole).value<QColor>());
        // The cast is unchecked: this delegate may only serve a view whose model is an
        // EmployeeListModel itself, with no proxy in between.
        const auto* model = static_cast<const EmployeeListModel*>(index.model());
        if (model->row(index.row()).family) return;
        const int x = option.rect.x() + 8;
        const int y = option.rect.y();
        const QSize size(QVDZARP0050ItemView::kButtonWidth, QVDZARP0050ItemView::kButtonHeight);
        painter->drawPixmap(QRect(QPoint(x, y + QVDZARP0050ItemView::kDetailTop), size), detail_);
        painter->drawPixmap(QRect(QPoint(x, y + QVDZARP0050ItemView::kEditTop), size), edit_);
        painter->drawPixmap(QRect(QPoint(x, y + QVDZARP0050ItemView::kDeleteTop), size), delete_);
    }

private:
    QPixmap detail_;
    QPixmap edit_;
    QPixmap delete_;
};

QTableView* makeTable(QWidget* parent) {
    auto* table = new QTableView(parent);
    table->setSelectionMode(QAbstractItemView::NoSelection);
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table->setFocusPolicy(Qt::NoFocus);
    table->verticalHeader()->hide();
    // Fixed heights keep row n at the same place in all three tables; a row that grew with its
    // text would shift its neighbours.
    table->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    table->verticalHeader()->setDefaultSectionSize(QVDZARP0050ItemView::kRowHeight);
    table->horizontalHeader()->setFixedHeight(QVDZARP0050ItemView::kTitleHeight);
    table->horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    table->horizontalHeader()->setHighlightSections(false);
    table->horizontalHeader()->setStyleSheet(
        QStringLiteral("QHeaderView::section { background: rgb(242, 242, 242); border: none; "
                       "border-right: 1px solid rgb(220, 220, 220); padding-left: 4px; }"));
    table->horizontalHeader()->setFont(layoutFont(QStringLiteral("Lucida Grande"), 11));
    table->setFont(layoutFont(QStringLiteral("Lucida Grande"), 12));
    table->setWordWrap(true);
    table->setShowGrid(false);
    table->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    // Pixel units in each table let a scroll position be handed from one bar to another as it is.
    table->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    return table;
}

}  // namespace

QVDZARP0050ItemView::QVDZARP0050ItemView(QWidget* parent) : QWidget(parent) {
    centerColumns = makeTable(this);
    leftColumn = makeTable(this);
    rightColumn = makeTable(this);
    for (QTableView* edge : {leftColumn, rightColumn}) {
        edge->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        edge->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        edge->setFrameShape(QFrame::NoFrame);
        // Mouse events of a table go to its viewport, so the filter has to sit there and not on
        // the table.
        edge->viewport()->installEventFilter(this);
    }
    centerColumns->setFrameShape(QFrame::NoFrame);
    centerColumns->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    rightColumn->setItemDelegateForColumn(EmployeeListModel::kColumnButtons, new RowButtonsDelegate(this));
    // The three scroll up and down together, led by the middle one.
    QScrollBar* lead = centerColumns->verticalScrollBar();
    for (QTableView* edge : {leftColumn, rightColumn}) {
        // Connected both ways, so a wheel turn over an edge column moves the middle too. It ends
        // by itself, because a scroll bar emits valueChanged only when its value really changes.
        connect(lead, &QScrollBar::valueChanged, edge->verticalScrollBar(), &QScrollBar::setValue);
        connect(edge->verticalScrollBar(), &QScrollBar::valueChanged, lead, &QScrollBar::setValue);
    }
}

void QVDZARP0050ItemView::setModel(EmployeeListModel* model) {
    model_ = model;
    for (QTableView* table : {leftColumn, centerColumns, rightColumn}) {
        table->setModel(model);
        for (int column = 0; column < EmployeeListModel::kColumnCount; ++column) {
            table->setColumnWidth(column, EmployeeListModel::columnWidth(column));
        }
    }
    // Across the three tables each column is visible exactly once: the check box left, the buttons
    // right, the rest in the middle.
    for (int column = 0; column < EmployeeListModel::kColumnCount; ++column) {
        leftColumn->setColumnHidden(column, column != EmployeeListModel::kColumnCheck);
        rightColumn->setColumnHidden(column, column != EmployeeListModel::kColumnButtons);
        centerColumns->setColumnHidden(
            column, column == EmployeeListModel::kColumnCheck || column == EmployeeListModel::kColumnButtons);
    }
}

void QVDZARP0050ItemView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    const int w = width();
    const int h = height();
    // The edge columns leave the middle's horizontal scroll bar free.
    const int barHeight = centerColumns->horizontalScrollBar()->sizeHint().height();
    // With a width of 900 the edges take 58 each and the middle gets 784.
    leftColumn->setGeometry(0, 0, kEdgeWidth, h - barHeight);
    rightColumn->setGeometry(w - kEdgeWidth, 0, kEdgeWidth, h - barHeight);
    centerColumns->setGeometry(kEdgeWidth, 0, w - 2 * kEdgeWidth, h);
}

bool QVDZARP0050ItemView::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::MouseButtonRelease) return QWidget::eventFilter(watched, event);
    const auto* mouse = static_cast<QMouseEvent*>(event);
    // Other buttons are not consumed and reach the table as usual.
    if (mouse->button() != Qt::LeftButton) return false;
    const QPoint at = mouse->position().toPoint();
    if (watched == leftColumn->viewport()) {
        const QModelIndex index = leftColumn->indexAt(at);
        if (index.isValid()) clickCheckbox(index.row());
        return true;
    }
    if (watched == rightColumn->viewport()) {
        const QModelIndex index = rightColumn->indexAt(at);
        // visualRect follows the scrolling. Scrolled down by 30, row 1 begins at y 50, so a
        // release at y 85 gives 35, inside the edit button.
        if (index.isValid()) clickButtonCell(index.row(), at.y() - rightColumn->visualRect(index).y());
        return true;
    }
    return false;
}

void QVDZARP0050ItemView::clickCheckbox(int row) {
    if (model_ == nullptr || row < 0 || row >= model_->count()) return;
    const bool checked = !model_->isChecked(row);
    // The model changes first, so a delegate that looks at it already finds the new state.
    model_->setChecked(row, checked);
    if (delegate_ != nullptr) delegate_->clickedCheckbox(row, checked);
}

void QVDZARP0050ItemView::clickButtonCell(int row, int yInRow) {
    if (model_ == nullptr || row < 0 || row >= model_->count() || delegate_ == nullptr) return;
    const EmployeeListModel::Row& r = model_->row(row);
    if (r.family) return;
    const QString id = QString::fromStdString(r.employeeId);
    // The bottom edge is excluded: detail covers 6 to 25, edit 30 to 49, delete 55 to 74. A click
    // between them does nothing; the x position is not looked at.
    auto inside = [yInRow](int top) { return yInRow >= top && yInRow < top + kButtonHeight; };
    if (inside(kDetailTop)) delegate_->clickedDetail(id);
    if (inside(kEditTop)) delegate_->clickedEdit(id);
    if (inside(kDeleteTop)) delegate_->clickedDelete(id);
}

void QVDZARP0050ItemView::scrollToTop() {
    centerColumns->verticalScrollBar()->setValue(0);
    centerColumns->horizontalScrollBar()->setValue(0);
}

}  // namespace tenmori
