/*
 * A table model that holds one page of employee and family records for display. setPage copies
 * each record into a row of ready texts, raw status characters and a target entry, and data() then
 * answers from these copies alone. The check marks sit in a second list that runs parallel to the
 * rows, so both must be filled and cleared together. Marks are restored from the caller's set by
 * each target's key when a page arrives; setChecked changes only the model's own list.
 */
#include "mynumber/employees/EmployeeListModel.h"

#include <QColor>

#include "core/MyNumberEmployeeList.h"
#include "mynumber/MyNumberViews.h"

namespace tenmori {

namespace {

// Indexed by the column constants, as kTitles is. A new column needs an entry at the same position
// in both: a list that is too short still compiles and leaves width 0 or a null title at its end.
constexpr int kWidths[EmployeeListModel::kColumnCount] = {58, 75, 100, 100, 110, 110, 100, 100, 100, 425, 280, 153, 58};

const char* const kTitles[EmployeeListModel::kColumnCount] = {"",
                                                              "区分",
                                                              "部署",
                                                              "社員・管理番号",
                                                              "従業員・\n個人事業主氏名",
                                                              "家族氏名",
                                                              "個人番号\n登録状況",
                                                              "個人番号\n確認用ファイル",
                                                              "身元確認用\nファイル",
                                                              "住所",
                                                              "メールアドレス",
                                                              "個人番号\n登録日",
                                                              ""};

// A full name: the last name, one blank, the first name.
QString fullName(const char* last, const char* first) {
    return mynumber::recordText(last) + QLatin1Char(' ') + mynumber::recordText(first);
}

}  // namespace

// A column out of range gives width 0, and columnTitle gives an empty title, so neither reads past
// its table.
int EmployeeListModel::columnWidth(int column) { return column >= 0 && column < kColumnCount ? kWidths[column] : 0; }

QString EmployeeListModel::columnTitle(int column) {
    return column >= 0 && column < kColumnCount ? QString::fromUtf8(kTitles[column]) : QString();
}

// Any value but '1' counts as not registered, a zero character included. The number column and
// both file columns use this text.
QString EmployeeListModel::statusText(char status) {
    return status == '1' ? QStringLiteral("登録済み") : QStringLiteral("未登録");
}

// Must test the same value as statusText, or the colour would contradict the text.
QColor EmployeeListModel::statusColour(char status) {
    return status == '1' ? QColor(81, 163, 212) : QColor(221, 40, 127);
}

EmployeeListModel::EmployeeListModel(QObject* parent) : QAbstractTableModel(parent) {}

void EmployeeListModel::setPage(const MyNumberEmployeeList& page, const CheckedTargets& checked) {
    // The reset tells attached views to drop their indexes and read everything again. All changes
    // to the rows must stay between this and endResetModel.
    beginResetModel();
    rows_.clear();
    checked_.clear();
    const int count = page.getCount();
    rows_.reserve(static_cast<size_t>(count));
    checked_.reserve(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) {
        const MyNumberEmployeeListData* record = page.getMyNumberEmployeeListData(i);
        Row row;
        // A missing id is stored as an empty text, so no null pointer is carried into the row.
        row.employeeId = record->getEmployeeId() != nullptr ? record->getEmployeeId() : "";
        row.familyId = record->getFamilyId() != nullptr ? record->getFamilyId() : "";
        row.controlType = record->getControlType();
        row.family = record->getControlKind() == '1';
        row.myNumberStatus = record->getMyNumberStatus();
        row.myNumberFile = record->getMyNumberFile();
        row.identityFile = record->getIdentityFile();
        // For a family record this is the family member's name, and the employee's comes from
        // separate getters. For other records it is the employee's own name.
        const QString own = fullName(record->getLastName(), record->getFirstName());
        const QString employee =
            row.family ? fullName(record->getEmployeeLastName(), record->getEmployeeFirstName()) : own;
        row.texts[kColumnControlType] =
            row.controlType == '0' ? QStringLiteral("従業員") : QStringLiteral("個人事業主");
        row.texts[kColumnDepartment] = mynumber::recordText(record->getDepartment());
        row.texts[kColumnControlNumber] = mynumber::recordText(record->getControlNumber());
        row.texts[kColumnEmployeeName] = employee;
        // Rows that are not family records show a minus sign (U+2212) here instead of a name.
        row.texts[kColumnFamilyName] = row.family ? own : QString(QChar(0x2212));
        row.texts[kColumnMyNumber] = statusText(row.myNumberStatus);
        row.texts[kColumnMyNumberFile] = statusText(row.myNumberFile);
        row.texts[kColumnIdentityFile] = statusText(row.identityFile);
        row.texts[kColumnAddress] = mynumber::recordText(record->getAddress());
        row.texts[kColumnEmail] = mynumber::recordText(record->getEmail());
        row.texts[kColumnRegisteredDate] = mynumber::recordText(record->getMyNumberDate());

        // A reference into the row, so it must be filled and used before the row is moved into the
        // list below.
        MyNumberTargetEntry& target = row.target;
        // A zero character has to become an empty text: std::string(1, 0) would be a string of
        // length 1.
        target.controlType = row.controlType == 0 ? std::string() : std::string(1, row.controlType);
        target.controlNumber = row.texts[kColumnControlNumber].toStdString();
        target.department = row.texts[kColumnDepartment].toStdString();
        // The employee's name even on a family row; the family id is what carries the member.
        target.name = employee.toStdString();
        target.email = row.texts[kColumnEmail].toStdString();
        target.familyId = row.familyId;
        target.employeeId = row.employeeId;
        // Asked only once the entry is complete, because the key is taken from it. This keeps a
        // row checked when its page is loaded again with the same set.
        checked_.push_back(checked.count(target.checkKey()) != 0);
        rows_.push_back(std::move(row));
    }
    endResetModel();
}

// A row out of range is ignored. The signal names one cell and one role, so views need not refresh
// the rest; the caller's set of checked targets is not updated here.
void EmployeeListModel::setChecked(int row, bool checked) {
    if (row < 0 || row >= count()) return;
    checked_[static_cast<size_t>(row)] = checked;
    const QModelIndex cell = index(row, kColumnCheck);
    emit dataChanged(cell, cell, {Qt::CheckStateRole});
}

bool EmployeeListModel::isChecked(int row) const {
    return row >= 0 && row < count() && checked_[static_cast<size_t>(row)];
}

// The table is flat: a valid parent is a cell, and cells have no children.
int EmployeeListModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : count(); }

int EmployeeListModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : kColumnCount; }

QVariant EmployeeListModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= count()) return {};
    const Row& r = rows_[static_cast<size_t>(index.row())];
    const int column = index.column();
    switch (role) {
        case Qt::DisplayRole:
            // The check column and the button column have no text, so they are kept away from the
            // row's texts.
            return column > kColumnCheck && column < kColumnButtons ? QVariant(r.texts[column]) : QVariant();
        case Qt::CheckStateRole:
            return column == kColumnCheck ? QVariant(isChecked(index.row()) ? Qt::Checked : Qt::Unchecked) : QVariant();
        case Qt::ForegroundRole:
            // Coloured by the raw status character, not by the displayed text.
            if (column == kColumnMyNumber) return statusColour(r.myNumberStatus);
            if (column == kColumnMyNumberFile) return statusColour(r.myNumberFile);
            if (column == kColumnIdentityFile) return statusColour(r.identityFile);
            return {};
        case Qt::BackgroundRole:
            // The colour follows the position on the page, not the record.
            return mynumber::rowColour(index.row());
        case Qt::TextAlignmentRole:
            return QVariant(Qt::AlignLeft | Qt::AlignVCenter);
        default:
            return {};
    }
}

QVariant EmployeeListModel::headerData(int section, Qt::Orientation orientation, int role) const {
    // Only the column header has content; row headers stay empty.
    if (orientation != Qt::Horizontal) return {};
    if (role == Qt::DisplayRole) return columnTitle(section);
    if (role == Qt::TextAlignmentRole) return QVariant(Qt::AlignLeft | Qt::AlignVCenter);
    return {};
}

Qt::ItemFlags EmployeeListModel::flags(const QModelIndex& index) const {
    if (!index.isValid()) return Qt::NoItemFlags;
    // Cells are enabled but not selectable, and only the check column is marked as checkable.
    Qt::ItemFlags flags = Qt::ItemIsEnabled;
    if (index.column() == kColumnCheck) flags |= Qt::ItemIsUserCheckable;
    return flags;
}

}  // namespace tenmori
