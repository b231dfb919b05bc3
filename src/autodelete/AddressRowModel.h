#pragma once

#include <QAbstractTableModel>
#include <QString>
#include <functional>
#include <vector>

namespace tenmori {

// The rows of the address-book picker: one row per entry and e-mail
// address, in the order of the entries and of each entry's addresses.
// Column 0 is the entry's name (shown on its first row only), 1 the
// address, 2 the tick. One model for the whole list, filled by one reset,
// so a book of thousands of entries needs no widget per row.
class AddressRowModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Column { kColumnName = 0, kColumnAddress, kColumnSelect, kColumnCount };
    enum Role {
        kFirstOfEntryRole = Qt::UserRole + 1,  // the entry's first row
        kLastOfEntryRole,                      // the entry's last row
    };

    struct Row {
        QString userName;
        QString email;
        int entry = 0;  // the entry's place in the answer, from 0
        bool firstOfEntry = true;
        bool lastOfEntry = true;
        bool ticked = false;
    };

    explicit AddressRowModel(QObject* parent = nullptr);

    // Replaces every row (one reset).
    void setRows(std::vector<Row> rows);
    // Sets each row's tick to what `ticked` says, without reporting it.
    void refreshTicks(const std::function<bool(const Row&)>& ticked);
    const Row& row(int index) const { return rows_.at(static_cast<size_t>(index)); }
    int count() const { return static_cast<int>(rows_.size()); }

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    // A tick or an untick of the select column, reported by tickChanged.
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

    // The tint of an entry's rows: light blue-grey for entries 0, 2, 4 …
    static QColor entryColour(int entry);

signals:
    void tickChanged(int row, bool ticked);

private:
    std::vector<Row> rows_;
};

}  // namespace tenmori
