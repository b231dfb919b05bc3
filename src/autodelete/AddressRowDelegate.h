#pragma once

#include <QStyledItemDelegate>

namespace tenmori {

// Draws the picker's address rows: each entry's rows in the entry's tint,
// bordered cells, the name once over the entry's rows, and a check box that
// a click toggles.
class AddressRowDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    static constexpr int kCheckSize = 20;

    explicit AddressRowDelegate(QObject* parent = nullptr);

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    bool editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                     const QModelIndex& index) override;

    // Where the check box of a select cell is drawn.
    static QRect checkRect(const QRect& cell);
};

}  // namespace tenmori
