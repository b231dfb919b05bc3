#pragma once

#include <QObject>
#include <QRectF>
#include <cstdint>
#include <functional>

#include "mynumber/requests/RequestTargetPages.h"

class QPlainTextEdit;
class QWidget;

namespace tenmori {

class QVDPagingControls;
class RequestTableModel;
class RequestTableView;

// The target employees of a request shown a page of 100 at a time: the
// table of the page shown and its paging bar, paged locally over the
// targets it holds. The new request, the edit, their confirmations and the
// cancellation show their targets through it; the screens change the
// targets and draw again.
class RequestTargetTable : public QObject {
    Q_OBJECT
public:
    struct Columns {
        bool remove = false;  // a delete button for a row that may still be removed
        bool status = false;  // the collection status
    };
    static constexpr int kRowHeight = 30;
    // The button of the delete column.
    static constexpr int kButtonDelete = 0;

    // Builds the table inside `parent` at `listFrame` and the paging bar at
    // `pagingFrame` (bottom-left based frames).
    RequestTargetTable(QWidget* parent, const QRectF& listFrame, const QRectF& pagingFrame, Columns columns);

    RequestTargetPages& targets() { return targets_; }
    const RequestTargetPages& targets() const { return targets_; }

    // Draws the page shown (brought back to the last page when it lies
    // beyond it) and the paging bar; the list scrolls to its top.
    void draw();
    // Shows page `page` (from 1).
    void showPage(int64_t page);
    // Removes row `row` of the page shown and draws again.
    void removeRow(int row);

    int64_t currentPage() const { return currentPage_; }
    int64_t lastPage() const { return lastPage_; }

    // The paging buttons.
    void first() { showPage(1); }
    void back() { showPage(currentPage_ > 1 ? currentPage_ - 1 : 1); }
    void next() { showPage(currentPage_ < lastPage_ ? currentPage_ + 1 : currentPage_); }
    void last() { showPage(lastPage_); }

    // A row's delete button (the screen decides what follows).
    std::function<void(int row)> onDelete;

    // The whole purpose of the request, which the purpose button shows in
    // the list's place; set by the screens that have one.
    QPlainTextEdit* purpose = nullptr;
    // The purpose button: the whole purpose (raised and focused) in the
    // list's place, or the list again.
    void togglePurpose();
    // The list shown, the purpose hidden.
    void showList();
    // Which of the two is hidden, kept before a request or a load and put
    // back after a failed one (the processing overlay shows every control
    // again).
    void keepShown();
    void putBackShown();

    RequestTableModel* model = nullptr;
    RequestTableView* view = nullptr;
    QVDPagingControls* paging = nullptr;

private:
    Columns columns_;
    RequestTargetPages targets_;
    int64_t currentPage_ = 1;
    int64_t lastPage_ = 1;
    bool purposeHidden_ = true;
    bool listHidden_ = false;
};

}  // namespace tenmori
