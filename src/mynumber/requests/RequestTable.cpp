/*
 * Holds the rows of a table, paints them and turns mouse clicks into callbacks. Rows enter through
 * one model reset; the delegate then paints each cell straight from the row structures, not
 * through item roles. A left click goes the other way: the view finds the cell, tests the point
 * against the geometry used for painting, then changes the model or calls a callback. Columns and
 * buttons must be complete when the model is built, because the view and its delegate read widths
 * and pictures from them once.
 */
#include "mynumber/requests/RequestTable.h"

#include <QHeaderView>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <utility>

#include "mynumber/MyNumberViews.h"
#include "ui/Fonts.h"
#include "ui/ImageResources.h"

namespace tenmori {

namespace {

constexpr int kCellPadding = 4;
constexpr int kCheckSize = 16;

// Centres the box with integer division: a cell 41 wide and 30 high puts it 12 from the left and 7
// from the top. Painting and hit-testing both call this, so the box drawn and the box clicked stay
// together.
QRect checkRect(const QRect& cell) {
    return QRect(cell.x() + (cell.width() - kCheckSize) / 2, cell.y() + (cell.height() - kCheckSize) / 2, kCheckSize,
                 kCheckSize);
}

// Paints every cell: the stripe, the texts (with the red note of the first
// column), the check boxes and the row buttons.
class RequestTableDelegate : public QStyledItemDelegate {
public:
    // Loads the pictures once, in the order of the model's buttons, so that one index serves both
    // lists. A button without an invalid picture keeps a null pixmap, which tells paintButtons to
    // fade the normal one.
    RequestTableDelegate(const RequestTableModel* model, QObject* parent) : QStyledItemDelegate(parent) {
        for (const RequestTableButton& button : model->buttons()) {
            Pictures pictures;
            pictures.normal = imageNamed(button.normal);
            if (button.invalid != nullptr) pictures.invalid = imageNamed(button.invalid);
            pictures_.push_back(std::move(pictures));
        }
    }

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        // The cast holds only while the view is set directly on a RequestTableModel; a proxy model
        // in between would break it.
        const auto* model = static_cast<const RequestTableModel*>(index.model());
        const RequestTableModel::Row& row = model->row(index.row());
        const RequestTableColumn& column = model->columns().at(static_cast<size_t>(index.column()));
        const QRect cell = option.rect;
        // The same painter serves the other cells, so pen, brush, font and render hints changed
        // below must not leak into them.
        painter->save();
        painter->fillRect(cell, mynumber::rowColour(index.row()));
        painter->setPen(QColor(214, 220, 226));
        painter->drawLine(cell.topRight(), cell.bottomRight());
        switch (column.kind) {
            case RequestTableColumn::Kind::Text:
                paintText(painter, option, model, index, row, column);
                break;
            case RequestTableColumn::Kind::Check:
                paintCheck(painter, cell, row.checked);
                break;
            case RequestTableColumn::Kind::Buttons:
                paintButtons(painter, cell, model, row);
                break;
        }
        painter->restore();
    }

private:
    struct Pictures {
        QPixmap normal;
        QPixmap invalid;
    };

    static void paintText(QPainter* painter, const QStyleOptionViewItem& option, const RequestTableModel* model,
                          const QModelIndex& index, const RequestTableModel::Row& row,
                          const RequestTableColumn& column) {
        QRect area = option.rect.adjusted(kCellPadding, 2, -kCellPadding, -2);
        painter->setFont(option.font);
        // The note takes one line off the top. With a font 14 high and an area starting at y 2,
        // the note covers 2 to 15 and the text starts at 16; QRect::bottom() is the last row
        // inside, hence the + 1.
        if (index.column() == 0 && !row.note.isEmpty()) {
            const QRect noteArea(area.x(), area.y(), area.width(), option.fontMetrics.height());
            painter->setPen(Qt::red);
            painter->drawText(noteArea, Qt::AlignLeft | Qt::AlignTop, row.note);
            area.setTop(noteArea.bottom() + 1);
        }
        // Sets the pen even when the column has no colour of its own, since a note leaves it red.
        painter->setPen(column.colour.isValid() ? column.colour : option.palette.color(QPalette::Text));
        painter->drawText(area, static_cast<int>(column.alignment) | Qt::TextWordWrap,
                          model->text(index.row(), index.column()));
    }

    static void paintCheck(QPainter* painter, const QRect& cell, bool checked) {
        const QRect box = checkRect(cell);
        painter->setRenderHint(QPainter::Antialiasing);
        painter->setPen(QColor(120, 130, 140));
        painter->setBrush(Qt::white);
        painter->drawRoundedRect(box, 3, 3);
        if (!checked) return;
        QPen tick(QColor(46, 111, 192), 2.2);
        painter->setPen(tick);
        painter->drawPolyline(QPolygonF({QPointF(box.x() + 3.5, box.y() + 8.5), QPointF(box.x() + 7, box.y() + 12),
                                         QPointF(box.x() + 13, box.y() + 4)}));
    }

    void paintButtons(QPainter* painter, const QRect& cell, const RequestTableModel* model,
                      const RequestTableModel::Row& row) const {
        for (size_t i = 0; i < model->buttons().size(); ++i) {
            // A row may carry fewer states than the table has buttons; buttonState applies the
            // same rule to clicks.
            const RowButton state = i < row.buttons.size() ? row.buttons[i] : RowButton::Hidden;
            if (state == RowButton::Hidden) continue;
            const RequestTableButton& button = model->buttons()[i];
            // The frame is relative to the cell: one at (10, 5) in a cell at (0, 60) is painted at
            // (10, 65).
            const QRect frame = button.frame.translated(cell.topLeft());
            const Pictures& pictures = pictures_[i];
            const bool enabled = state == RowButton::Enabled;
            if (!enabled && !pictures.invalid.isNull()) {
                painter->drawPixmap(frame, pictures.invalid);
            } else {
                painter->setOpacity(enabled ? 1.0 : 0.4);
                painter->drawPixmap(frame, pictures.normal);
            }
            if (!button.caption.isEmpty()) {
                painter->setOpacity(enabled ? 1.0 : 0.6);
                painter->setPen(Qt::white);
                painter->setFont(layoutFont(QStringLiteral("Lucida Grande"), 10, true));
                painter->drawText(frame, Qt::AlignCenter, button.caption);
            }
            // The invalid-picture branch sets no opacity, so after a faded button it relies on
            // this reset.
            painter->setOpacity(1.0);
        }
    }

    std::vector<Pictures> pictures_;
};

}  // namespace

// ---- the model ---------------------------------------------------------------------------

RequestTableModel::RequestTableModel(std::vector<RequestTableColumn> columns, std::vector<RequestTableButton> buttons,
                                     QObject* parent)
    : QAbstractTableModel(parent), columns_(std::move(columns)), buttons_(std::move(buttons)) {}

// The old ticks and button states go with the old rows. The swap must stay between the two reset
// calls, which make the view drop its indexes and read everything anew.
void RequestTableModel::setRows(std::vector<Row> rows) {
    beginResetModel();
    rows_ = std::move(rows);
    endResetModel();
}

// Ignores a row outside the table. The change is signalled for the check cells alone, so the row's
// texts and buttons need no repaint.
void RequestTableModel::setChecked(int row, bool checked) {
    if (row < 0 || row >= count()) return;
    rows_[static_cast<size_t>(row)].checked = checked;
    for (int column = 0; column < columnCount(); ++column) {
        if (columns_[static_cast<size_t>(column)].kind == RequestTableColumn::Kind::Check) {
            const QModelIndex cell = index(row, column);
            emit dataChanged(cell, cell);
        }
    }
}

// Texts match columns by position; a row with too few gives an empty string for the rest.
QString RequestTableModel::text(int row, int column) const {
    if (row < 0 || row >= count()) return {};
    const std::vector<QString>& texts = rows_[static_cast<size_t>(row)].texts;
    return column >= 0 && static_cast<size_t>(column) < texts.size() ? texts[static_cast<size_t>(column)] : QString();
}

// Positions outside the rows or the row's states read as Hidden, so clickButton can refuse them
// without range checks of its own.
RowButton RequestTableModel::buttonState(int row, int button) const {
    if (row < 0 || row >= count() || button < 0) return RowButton::Hidden;
    const std::vector<RowButton>& states = rows_[static_cast<size_t>(row)].buttons;
    return static_cast<size_t>(button) < states.size() ? states[static_cast<size_t>(button)] : RowButton::Hidden;
}

int RequestTableModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : count(); }

int RequestTableModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(columns_.size());
}

QVariant RequestTableModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= count()) return {};
    switch (role) {
        case Qt::DisplayRole:
            return text(index.row(), index.column());
        case Qt::BackgroundRole:
            return mynumber::rowColour(index.row());
        default:
            return {};
    }
}

QVariant RequestTableModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || section < 0 || section >= columnCount()) return {};
    if (role == Qt::DisplayRole) return columns_[static_cast<size_t>(section)].title;
    if (role == Qt::TextAlignmentRole) return QVariant::fromValue(Qt::Alignment(Qt::AlignCenter));
    return {};
}

// Leaves out the selectable flag the base class would grant, so cells stay unselectable whatever
// the view's selection mode.
Qt::ItemFlags RequestTableModel::flags(const QModelIndex& index) const {
    return index.isValid() ? Qt::ItemIsEnabled : Qt::NoItemFlags;
}

// ---- the view ----------------------------------------------------------------------------

RequestTableView::RequestTableView(RequestTableModel* model, int rowHeight, QWidget* parent)
    : QTableView(parent), model_(model) {
    // The model comes first, because widths can be set only once the header knows its columns.
    // Neither setModel nor setItemDelegate takes ownership: the delegate gets the view as parent,
    // and the model must be kept alive elsewhere.
    setModel(model);
    setItemDelegate(new RequestTableDelegate(model, this));
    setSelectionMode(QAbstractItemView::NoSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setFocusPolicy(Qt::NoFocus);
    setShowGrid(false);
    setWordWrap(true);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    verticalHeader()->hide();
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->setDefaultSectionSize(rowHeight);
    horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    horizontalHeader()->setHighlightSections(false);
    horizontalHeader()->setStretchLastSection(true);
    horizontalHeader()->setFont(layoutFont(QStringLiteral("Lucida Grande"), 11, true));
    horizontalHeader()->setStyleSheet(
        QStringLiteral("QHeaderView::section { background: rgb(229, 236, 243); border: none; "
                       "border-right: 1px solid rgb(201, 206, 214); padding: 3px; }"));
    setFont(layoutFont(QStringLiteral("Lucida Grande"), 12));
    for (int column = 0; column < model->columnCount(); ++column) {
        setColumnWidth(column, model->columns()[static_cast<size_t>(column)].width);
    }
}

// The model changes before the callback runs, so a callback that reads isChecked sees the new
// state.
void RequestTableView::clickCheck(int row) {
    if (row < 0 || row >= model_->count()) return;
    const bool checked = !model_->isChecked(row);
    model_->setChecked(row, checked);
    if (onCheck) onCheck(row, checked);
}

// True means the button was enabled, even when no callback is set.
bool RequestTableView::clickButton(int row, int button) {
    if (model_->buttonState(row, button) != RowButton::Enabled) return false;
    if (onButton) onButton(row, button);
    return true;
}

void RequestTableView::scrollToTop() { verticalScrollBar()->setValue(0); }

// Acts on release, after the base class's own handling. The event position, indexAt and visualRect
// share viewport coordinates, so they compare directly even when the list is scrolled.
void RequestTableView::mouseReleaseEvent(QMouseEvent* event) {
    QTableView::mouseReleaseEvent(event);
    if (event->button() != Qt::LeftButton) return;
    const QPoint at = event->position().toPoint();
    const QModelIndex index = indexAt(at);
    if (!index.isValid()) return;
    const RequestTableColumn& column = model_->columns().at(static_cast<size_t>(index.column()));
    const QRect cell = visualRect(index);
    if (column.kind == RequestTableColumn::Kind::Check) {
        // Four extra pixels on each side turn the 16-pixel box into a 24-pixel target; clicks
        // elsewhere in the cell do nothing.
        if (checkRect(cell).adjusted(-4, -4, 4, 4).contains(at)) clickCheck(index.row());
    } else if (column.kind == RequestTableColumn::Kind::Buttons) {
        // Undoes the shift made in painting: a click at (15, 70) in a cell at (0, 60) becomes (15,
        // 10), inside a 20 by 20 frame at (10, 5).
        const QPoint inCell = at - cell.topLeft();
        for (size_t i = 0; i < model_->buttons().size(); ++i) {
            if (model_->buttons()[i].frame.contains(inCell)) clickButton(index.row(), static_cast<int>(i));
        }
    }
}

}  // namespace tenmori
