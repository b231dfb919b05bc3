/*
 * Paints the cells of the address list and turns clicks on the check box into changes of the
 * model. Painting takes colour, text, tick and the entry's borders from AddressRowModel's roles,
 * so the delegate keeps no state of its own. A click writes the opposite tick back through
 * setData, and the model's dataChanged then makes the view repaint the cell. Drawing and hit test
 * both go through checkRect, which keeps the visible box and the clickable area the same.
 */
#include "autodelete/AddressRowDelegate.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPainter>

#include "autodelete/AddressRowModel.h"
#include "ui/Fonts.h"

namespace tenmori {

namespace {
const QColor kBorder(0xc0, 0xc8, 0xd0);
constexpr int kTextGap = 6;
}  // namespace

AddressRowDelegate::AddressRowDelegate(QObject* parent) : QStyledItemDelegate(parent) {}

QRect AddressRowDelegate::checkRect(const QRect& cell) {
    // Centres the box: a cell at (100, 40) of 60 by 30 gives x = 100 + 40 / 2 = 120 and y = 40 +
    // 10 / 2 = 45. In a cell lower than 20 the offset turns negative and the box sticks out
    // evenly.
    return {cell.x() + (cell.width() - kCheckSize) / 2, cell.y() + (cell.height() - kCheckSize) / 2, kCheckSize,
            kCheckSize};
}

void AddressRowDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const {
    const QRect cell = option.rect;
    const bool nameColumn = index.column() == AddressRowModel::kColumnName;
    // Pen and font are changed below; the painter is shared with the cells drawn next, so its
    // state is put back at the end.
    painter->save();
    painter->fillRect(cell, index.data(Qt::BackgroundRole).value<QColor>());
    // The name cell reaches over all rows of its entry: no line inside it.
    painter->setPen(kBorder);
    painter->drawLine(cell.topLeft(), cell.bottomLeft());
    painter->drawLine(cell.topRight(), cell.bottomRight());
    // For an entry of three addresses the name column gets its top line on the first row and its
    // bottom line on the third; the other columns get both on each row.
    if (!nameColumn || index.data(AddressRowModel::kFirstOfEntryRole).toBool()) {
        painter->drawLine(cell.topLeft(), cell.topRight());
    }
    if (!nameColumn || index.data(AddressRowModel::kLastOfEntryRole).toBool()) {
        painter->drawLine(cell.bottomLeft(), cell.bottomRight());
    }
    if (index.column() == AddressRowModel::kColumnSelect) {
        QStyleOptionButton check;
        check.rect = checkRect(cell);
        check.state = QStyle::State_Enabled |
                      (index.data(Qt::CheckStateRole).toInt() == Qt::Checked ? QStyle::State_On : QStyle::State_Off);
        const QWidget* widget = option.widget;
        // The option may carry no widget; the application's style then draws the box.
        QStyle* style = widget != nullptr ? widget->style() : QApplication::style();
        style->drawPrimitive(QStyle::PE_IndicatorCheckBox, &check, painter, widget);
    } else {
        const QRect textRect = cell.adjusted(kTextGap, 0, -kTextGap, 0);
        painter->setPen(Qt::black);
        // The font has to be set before the text is shortened, because fontMetrics measures with
        // the painter's current font.
        painter->setFont(layoutFont(QStringLiteral("Lucida Grande"), 12));
        const QString text =
            painter->fontMetrics().elidedText(index.data(Qt::DisplayRole).toString(), Qt::ElideRight, textRect.width());
        painter->drawText(textRect, Qt::AlignLeft | Qt::AlignVCenter, text);
    }
    painter->restore();
}

bool AddressRowDelegate::editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                                     const QModelIndex& index) {
    if (index.column() != AddressRowModel::kColumnSelect || event->type() != QEvent::MouseButtonRelease) {
        return QStyledItemDelegate::editorEvent(event, model, option, index);
    }
    // The cast relies on the event type checked above.
    const auto* mouse = static_cast<QMouseEvent*>(event);
    // Only the release is tested, with the left button and inside the box; elsewhere in the cell
    // the tick stays as it is.
    if (mouse->button() != Qt::LeftButton || !checkRect(option.rect).contains(mouse->position().toPoint())) {
        return false;
    }
    const bool ticked = index.data(Qt::CheckStateRole).toInt() == Qt::Checked;
    return model->setData(index, ticked ? Qt::Unchecked : Qt::Checked, Qt::CheckStateRole);
}

}  // namespace tenmori
