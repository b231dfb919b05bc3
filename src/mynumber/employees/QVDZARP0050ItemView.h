#pragma once

#include <QString>
#include <QWidget>

class QTableView;

namespace tenmori {

class EmployeeListModel;

// What the employee list's view tells the list screen.
class QVDZARP0050ItemViewDelegate {
public:
    virtual ~QVDZARP0050ItemViewDelegate() = default;
    // The check box of the page's row `row` was turned on or off.
    virtual void clickedCheckbox(int row, bool checked) = 0;
    // The detail, edit or delete button of an employee's own row.
    virtual void clickedDetail(const QString& employeeId) = 0;
    virtual void clickedEdit(const QString& employeeId) = 0;
    virtual void clickedDelete(const QString& employeeId) = 0;
};

// The employee list's rows: one model shown by three views side by side,
// the check box column on the left and the button column on the right
// staying in view while the eleven text columns between them scroll
// sideways; the three scroll up and down together. Rows are 80 points high
// under a title row of 53; family members' rows have no buttons.
class QVDZARP0050ItemView : public QWidget {
    Q_OBJECT
public:
    static constexpr int kRowHeight = 80;
    static constexpr int kTitleHeight = 53;
    static constexpr int kEdgeWidth = 58;
    // The three buttons of a row: 41 x 20 at x 8; their tops in the row.
    static constexpr int kButtonWidth = 41;
    static constexpr int kButtonHeight = 20;
    static constexpr int kDetailTop = 6;
    static constexpr int kEditTop = 30;
    static constexpr int kDeleteTop = 55;

    explicit QVDZARP0050ItemView(QWidget* parent = nullptr);

    void setModel(EmployeeListModel* model);
    void setDelegate(QVDZARP0050ItemViewDelegate* delegate) { delegate_ = delegate; }

    // The clicks, as the views report them (tests call them too): the check
    // box of a row; a point inside a row's button cell.
    void clickCheckbox(int row);
    void clickButtonCell(int row, int yInRow);

    // Scrolls to the top and to the left edge.
    void scrollToTop();

    QTableView* leftColumn = nullptr;
    QTableView* centerColumns = nullptr;
    QTableView* rightColumn = nullptr;

protected:
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    EmployeeListModel* model_ = nullptr;
    QVDZARP0050ItemViewDelegate* delegate_ = nullptr;
};

}  // namespace tenmori
