/*
 * Draws one page of the targets it holds into a request table and keeps the paging bar in step.
 * Page changes and removals set currentPage_ and end in draw, which corrects the page and rebuilds
 * the rows; code that changes the targets directly has to call draw itself. The list can also give
 * its place to the purpose field, which must be set before the functions that show or hide it are
 * called.
 */
#include "mynumber/requests/RequestTargetTable.h"

#include <QPlainTextEdit>
#include <algorithm>
#include <utility>
#include <vector>

#include "mynumber/requests/RequestRules.h"
#include "mynumber/requests/RequestTable.h"
#include "ui/Frames.h"
#include "ui/Paging.h"
#include "ui/QVDPagingControls.h"

namespace tenmori {

namespace {

// The column order here is the order in which draw must push each row's texts.
RequestTableModel* makeTargetModel(RequestTargetTable::Columns shown, QObject* parent) {
    using K = RequestTableColumn::Kind;
    std::vector<RequestTableColumn> columns;
    std::vector<RequestTableButton> buttons;
    if (shown.remove) {
        columns.emplace_back(QString(), 41, K::Buttons);
        buttons.push_back({"imgBtnCls", nullptr, QRect(10, (RequestTargetTable::kRowHeight - 20) / 2, 20, 20), {}});
    }
    if (shown.status)
        columns.emplace_back(QStringLiteral("ステータス"), 100, K::Text, Qt::AlignCenter, QColor(Qt::red));
    const int nameWidth = shown.remove && shown.status ? 150 : shown.remove || shown.status ? 170 : 190;
    columns.emplace_back(QStringLiteral("社員・管理番号"), 130, K::Text);
    columns.emplace_back(QStringLiteral("部署"), 140, K::Text);
    columns.emplace_back(QStringLiteral("氏名"), nameWidth, K::Text);
    columns.emplace_back(QStringLiteral("メールアドレス"), 220, K::Text);
    return new RequestTableModel(std::move(columns), std::move(buttons), parent);
}

}  // namespace

RequestTargetTable::RequestTargetTable(QWidget* parent, const QRectF& listFrame, const QRectF& pagingFrame,
                                       Columns columns)
    : QObject(parent), columns_(columns) {
    model = makeTargetModel(columns, this);
    view = new RequestTableView(model, kRowHeight, parent);
    setWidgetFrame(view, listFrame);
    // Only reports the row, counted within the page shown; the target stays until removeRow is
    // called. onDelete is looked up at the click, so it may be set after construction.
    view->onButton = [this](int row, int button) {
        if (button == kButtonDelete && onDelete) onDelete(row);
    };
    paging = new QVDPagingControls(parent);
    setWidgetFrame(paging, pagingFrame);
    paging->setPageHandler([this](int64_t page, bool) { showPage(page); });
}

void RequestTargetTable::showPage(int64_t page) {
    currentPage_ = page;
    draw();
}

void RequestTargetTable::draw() {
    // An empty list counts as one page, which keeps the clamp's upper bound from falling below its
    // lower one. If page 3 is current and only 200 targets remain, the clamp gives page 2.
    lastPage_ = std::max<int64_t>(1, targets_.pageCount());
    currentPage_ = std::clamp<int64_t>(currentPage_, 1, lastPage_);
    std::vector<RequestTableModel::Row> rows;
    for (const MyNumberTargetEntry& entry : targets_.page(currentPage_)) {
        RequestTableModel::Row row;
        if (columns_.remove) {
            // The delete column shows no text, but an empty one must hold its place, or the later
            // texts would shift one column left.
            row.texts.emplace_back();
            row.buttons = {request_rules::targetRemovable(entry.status) ? RowButton::Enabled : RowButton::Hidden};
        }
        if (columns_.status) row.texts.push_back(QString::fromStdString(request_rules::statusText(entry.status)));
        row.texts.push_back(QString::fromStdString(entry.controlNumber));
        row.texts.push_back(QString::fromStdString(entry.department));
        row.texts.push_back(QString::fromStdString(entry.name));
        // The address with four blanks behind it, as the lists show it.
        row.texts.push_back(QString::fromStdString(entry.email + "    "));
        rows.push_back(std::move(row));
    }
    model->setRows(std::move(rows));
    paging->setPages(currentPage_, lastPage_);
    view->scrollToTop();
}

void RequestTargetTable::removeRow(int row) {
    if (targets_.empty()) return;
    currentPage_ = targets_.removeAt(currentPage_, row);
    draw();
}

// ---- the purpose in the list's place -------------------------------------------------

void RequestTargetTable::togglePurpose() {
    // isHidden tells whether the widget itself is hidden, so the answer holds even while its
    // parent is not on screen.
    const bool shown = purpose->isHidden();
    purpose->setVisible(shown);
    view->setVisible(!shown);
    if (shown) {
        purpose->raise();
        purpose->setFocus();
    }
}

void RequestTargetTable::showList() {
    purpose->hide();
    view->show();
}

// Holds a single snapshot, which a second call overwrites. Without an earlier call, putBackShown
// shows the list and hides the purpose.
void RequestTargetTable::keepShown() {
    purposeHidden_ = purpose->isHidden();
    listHidden_ = view->isHidden();
}

void RequestTargetTable::putBackShown() {
    purpose->setHidden(purposeHidden_);
    view->setHidden(listHidden_);
}

}  // namespace tenmori
