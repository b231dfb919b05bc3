#pragma once

#include <QAbstractTableModel>
#include <QString>
#include <map>
#include <string>
#include <vector>

#include "mynumber/MyNumberTargets.h"

namespace tenmori {

class MyNumberEmployeeList;

// The rows of one page of the employee list, for the list's view: one
// model for the whole page, filled by one reset. Column 0 is the check box,
// 1 to 11 the texts, 12 the detail, edit and delete buttons (employees'
// own rows only). The check states come from the screen's checked list
// (keys of MyNumberTargetEntry::checkKey).
// The checked rows of the employee list by check key, kept across pages.
using CheckedTargets = std::map<std::string, MyNumberTargetEntry>;

class EmployeeListModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Column {
        kColumnCheck = 0,
        kColumnControlType,
        kColumnDepartment,
        kColumnControlNumber,
        kColumnEmployeeName,
        kColumnFamilyName,
        kColumnMyNumber,
        kColumnMyNumberFile,
        kColumnIdentityFile,
        kColumnAddress,
        kColumnEmail,
        kColumnRegisteredDate,
        kColumnButtons,
        kColumnCount
    };
    // The widths of the columns, the check and button columns 58 wide.
    static int columnWidth(int column);
    // The column titles.
    static QString columnTitle(int column);

    // One shown row.
    struct Row {
        std::string employeeId;
        std::string familyId;
        char controlType = 0;
        bool family = false;
        QString texts[kColumnCount];
        char myNumberStatus = 0;
        char myNumberFile = 0;
        char identityFile = 0;
        MyNumberTargetEntry target;  // the row's target entry (number 0)
    };

    explicit EmployeeListModel(QObject* parent = nullptr);

    // Replaces the rows with the page's records (one reset); `checked` holds
    // the check keys of the checked rows.
    void setPage(const MyNumberEmployeeList& page, const CheckedTargets& checked);
    // Sets one row's check box (no notice to the screen).
    void setChecked(int row, bool checked);
    bool isChecked(int row) const;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

    const Row& row(int index) const { return rows_.at(static_cast<size_t>(index)); }
    int count() const { return static_cast<int>(rows_.size()); }

    // The status texts and colours.
    static QString statusText(char status);
    static QColor statusColour(char status);

private:
    std::vector<Row> rows_;
    std::vector<bool> checked_;
};

}  // namespace tenmori
