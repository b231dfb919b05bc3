#pragma once

#include <QAbstractTableModel>
#include <QColor>
#include <QRect>
#include <QString>
#include <QTableView>
#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

namespace tenmori {

// The tables of the collection-request screens (request list, request
// detail, target selection, new request, edit, their confirmations and the
// cancellation): one model per table, rebuilt by one reset for each page,
// under one view. Rows alternate RGB 238, 247, 248 (even rows, from 0) and
// white. A column holds a text, a check box or the row's buttons, which the
// view paints and hit-tests itself: no widget per row.

// One column of a table.
struct RequestTableColumn {
    enum class Kind { Text, Check, Buttons };
    RequestTableColumn(QString columnTitle, int columnWidth, Kind columnKind = Kind::Text,
                       Qt::Alignment columnAlignment = Qt::AlignLeft | Qt::AlignVCenter, QColor textColour = {})
        : title(std::move(columnTitle)),
          width(columnWidth),
          kind(columnKind),
          alignment(columnAlignment),
          colour(textColour) {}
    QString title;
    int width = 100;
    Kind kind = Kind::Text;
    Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignVCenter;
    QColor colour;  // the text colour; invalid: the view's own
};

// One button of the button column: its pictures, its place inside the cell
// (top-left based) and a caption drawn over the picture (may be empty).
struct RequestTableButton {
    const char* normal = nullptr;
    const char* invalid = nullptr;  // may be null: the normal picture greyed
    QRect frame;
    QString caption;
};

// How one row shows one button.
enum class RowButton : uint8_t { Hidden, Disabled, Enabled };

class RequestTableModel : public QAbstractTableModel {
    Q_OBJECT
public:
    struct Row {
        std::vector<QString> texts;  // one per column; check and button columns ignore theirs
        QString note;                // a red note at the top of the first column (may be empty)
        bool checked = false;
        std::vector<RowButton> buttons;  // one per button of the table; missing ones are hidden
    };

    RequestTableModel(std::vector<RequestTableColumn> columns, std::vector<RequestTableButton> buttons,
                      QObject* parent = nullptr);

    // Replaces every row (one reset).
    void setRows(std::vector<Row> rows);
    void clear() { setRows({}); }
    // Sets one row's check box without telling anyone.
    void setChecked(int row, bool checked);

    const Row& row(int index) const { return rows_.at(static_cast<size_t>(index)); }
    int count() const { return static_cast<int>(rows_.size()); }
    QString text(int row, int column) const;
    bool isChecked(int row) const { return row >= 0 && row < count() && rows_[static_cast<size_t>(row)].checked; }
    RowButton buttonState(int row, int button) const;

    const std::vector<RequestTableColumn>& columns() const { return columns_; }
    const std::vector<RequestTableButton>& buttons() const { return buttons_; }

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

private:
    std::vector<RequestTableColumn> columns_;
    std::vector<RequestTableButton> buttons_;
    std::vector<Row> rows_;
};

// The view of a request table: fixed row height, the column widths of the
// model, no selection. A click on a check box turns it and reports it; a
// click on an enabled button reports it.
class RequestTableView : public QTableView {
    Q_OBJECT
public:
    RequestTableView(RequestTableModel* model, int rowHeight, QWidget* parent = nullptr);

    RequestTableModel* tableModel() const { return model_; }

    // Reported clicks (tests call the click functions directly).
    std::function<void(int row, bool checked)> onCheck;
    std::function<void(int row, int button)> onButton;
    // Turns a row's check box and reports it.
    void clickCheck(int row);
    // Reports a button when the row shows it enabled; false otherwise.
    bool clickButton(int row, int button);

    void scrollToTop();

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    RequestTableModel* model_;
};

}  // namespace tenmori
