#pragma once

// The rows of a backup run window's page: a table model of at most one page
// of a run's entries (relative path, path in the backup, progress, status)
// and the delegate that draws the progress bar and the status cell.

#include <QAbstractTableModel>
#include <QString>
#include <QStyledItemDelegate>
#include <vector>

namespace tenmori {

// One row as the window shows it.
struct BackupRunRow {
    QString relativePath;
    QString backupPath;
    int progress = 0;  // percent
    int status = 0;    // the status label's number
    char reason = 0;   // the reason character, 0 for none
    // The name of the entry of the same folder this one's name clashes with
    // (the service would keep both under one name); empty for none.
    QString clash;
};

class BackupRunListModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Column { kRelativePath, kBackupPath, kSituation, kStatus, kColumnCount };
    // The roles of the progress and status columns.
    static constexpr int kProgressRole = Qt::UserRole + 1;
    static constexpr int kStatusRole = Qt::UserRole + 2;
    static constexpr int kReasonRole = Qt::UserRole + 3;
    // A tool tip shows at most this many characters, then "…".
    static constexpr int kToolTipCut = 1000;

    explicit BackupRunListModel(QObject* parent = nullptr);
    ~BackupRunListModel() override;

    // Replaces the rows.
    void setRows(std::vector<BackupRunRow> rows);
    // Takes a row's progress and status; a change redraws the row.
    void updateRow(int row, int progress, int status, char reason);
    const std::vector<BackupRunRow>& rows() const { return rows_; }

    // The tool tip of a cell's text.
    static QString toolTipOf(const QString& text);
    // What a row whose name clashes with `name` says of it.
    static QString clashText(const QString& name);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

private:
    std::vector<BackupRunRow> rows_;
};

// Draws a row's cells: the paths as text, the progress as a bar, the status
// as the status label draws it (icon, coloured word, reason below).
class BackupRunListDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
};

}  // namespace tenmori
