/*
 * Shows the collection requests as a paged table and opens the child windows that work on one of
 * them. A show, a search and a page change all lead to asyncMyNumberRequestList, which copies the
 * query on the GUI thread, lets a worker call the service and passes the answer on to dispScreen.
 * The busy flag lets one load run at a time, while paging_ and the search title outlive a load and
 * shape the next one. Row buttons find their request through m_rowRequestIds, which is refilled
 * together with the table rows.
 */
#include "mynumber/requests/QVDZARP0100WindowController.h"

#include <cerrno>

#include "api/ApiMyNumber.h"
#include "core/Log.h"
#include "core/Messages.h"
#include "core/MyNumberRequestList.h"
#include "core/ResultCodes.h"
#include "mynumber/MyNumberViews.h"
#include "mynumber/requests/RequestRules.h"
#include "mynumber/requests/RequestTable.h"
#include "ui/Frames.h"
#include "ui/Paging.h"
#include "ui/QVDButton.h"
#include "ui/QVDCommon.h"
#include "ui/QVDPagingControls.h"
#include "ui/QVDTextField.h"
#include "ui/QVDWindow.h"
#include "ui/SessionEnd.h"

namespace tenmori {

namespace {

constexpr double kRequestListMargin = 20;

RequestTableModel* makeRequestListModel(QObject* parent) {
    using K = RequestTableColumn::Kind;
    // Six widths, 917 in all, inside a table frame 960 wide. dispScreen fills row.texts in this
    // same order, with an empty text for the button column, so a column added or moved here must
    // be changed there too.
    std::vector<RequestTableColumn> columns = {
        {QStringLiteral("タイトル"), 227, K::Text},       {QStringLiteral("目的"), 300, K::Text},
        {QStringLiteral("収集期限"), 100, K::Text},       {QStringLiteral("作成日"), 100, K::Text},
        {QStringLiteral("登録数／依頼数"), 130, K::Text}, {QString(), 60, K::Buttons},
    };
    // Buttons 20 high at y 5, 30 and 55 end at 75, inside the row height of 80.
    const QSize size(41, 20);
    // The position in this vector is the button index that onButton receives, so it must keep the
    // order of kButtonDetail, kButtonEdit and kButtonCancel, and that of row.buttons in
    // dispScreen.
    std::vector<RequestTableButton> buttons = {
        {"imgBtnDetSm", "imgBtnDetSmIvd", QRect(QPoint(6, 5), size), QString()},
        {"imgBtnEdtSm", "imgBtnEdtSmIvd", QRect(QPoint(6, 30), size), QString()},
        {"imgBtnCancSm", "imgBtnCancSmIvd", QRect(QPoint(6, 55), size), QStringLiteral("取消")},
    };
    return new RequestTableModel(std::move(columns), std::move(buttons), parent);
}

}  // namespace

// Made anew for each load: the worker fills it, and the completion step reads it afterwards.
struct QVDZARP0100WindowController::Answer {
    MyNumberRequestList list;
};

QVDZARP0100WindowController::QVDZARP0100WindowController(QObject* parent) : QVDMyNumberWindowController(parent) {
    m_iFormGroup = 1;
}

QVDZARP0100WindowController::~QVDZARP0100WindowController() = default;

void QVDZARP0100WindowController::buildWindow(QVDWindow* window) {
    window->setFixedSize(kWidth, kHeight);
    window->setWindowFlag(Qt::WindowMinMaxButtonsHint, false);
    // Frames count y upwards from the bottom edge. With a height of 620 the heading sits at 576,
    // the filter row at 532, and the list runs from 56 up to 520, which leaves 12 below the filter
    // row.
    const double top = kHeight - 44;
    mynumber::makeHeading(window, QRectF(kRequestListMargin, top, 300, 30), QStringLiteral("収集依頼一覧"));
    btnFrom_ZARP0120 = mynumber::makeImageButton(window, QRectF(kWidth - kRequestListMargin - 360, top, 180, 28),
                                                 "imgBtnMyNoClcReqCrtNw", nullptr, "imgBtnMyNoClcReqCrtNwOv",
                                                 QStringLiteral("新規作成"));
    btnFrom_ZARP0030 =
        mynumber::makeImageButton(window, QRectF(kWidth - kRequestListMargin - 160, top + 1, 160, 26),
                                  "imgBtnMyNoMgtMnu", nullptr, "imgBtnMyNoMgtMnuOv", QStringLiteral("管理メニューへ"));
    const double filterY = top - 44;
    mynumber::makeLabel(window, QRectF(kRequestListMargin, filterY, 70, 26), QStringLiteral("タイトル"));
    txtTitle = new QVDTextField(window);
    setWidgetFrame(txtTitle, QRectF(kRequestListMargin + 70, filterY, 320, 26));
    btnSearch = mynumber::makeImageButton(window, QRectF(kRequestListMargin + 400, filterY, 90, 26), "imgBtnSrchSm",
                                          "imgBtnSrchSmIvd", "imgBtnSrchSmOv", QStringLiteral("検索"));

    model_ = makeRequestListModel(this);
    pnlRequestList = new RequestTableView(model_, kRowHeight, window);
    const double listBottom = 56;
    setWidgetFrame(pnlRequestList,
                   QRectF(kRequestListMargin, listBottom, kWidth - 2 * kRequestListMargin, filterY - 12 - listBottom));
    // The handlers check the row themselves, so an index that no longer fits the page does
    // nothing.
    pnlRequestList->onButton = [this](int row, int button) {
        if (button == kButtonDetail) btnDetail_Click(row);
        if (button == kButtonEdit) btnEdit_Click(row);
        if (button == kButtonCancel) btnCancel_Click(row);
    };

    btnBack = mynumber::makeImageButton(window, QRectF(kRequestListMargin, 14, 110, 30), "imgButtonBack", nullptr,
                                        "imgButtonBackOver", QStringLiteral("戻る"));
    btnBack->setTitleColor(QColor(64, 64, 64));  // dark on the grey picture
    pagingControls = new QVDPagingControls(window);
    setWidgetFrame(pagingControls, QRectF(kWidth - kRequestListMargin - QVDPagingControls::kWidth, 17,
                                          QVDPagingControls::kWidth, QVDPagingControls::kHeight));
    // The header gives paging_ its busy test and asyncMyNumberRequestList as its loader, so the
    // page controls need no load call here.
    pagingControls->setPageHandler([this](int64_t page, bool typed) { paging_.onPage(page, typed); });

    connect(btnSearch, &QVDButton::clicked, this, [this] { btnSearch_Click(); });
    connect(btnBack, &QVDButton::clicked, this, [this] { btnBack_Click(); });
    connect(btnFrom_ZARP0030, &QVDButton::clicked, this, [this] { btnFrom_ZARP0030_Click(); });
    connect(btnFrom_ZARP0120, &QVDButton::clicked, this, [this] { btnFrom_ZARP0120_Click(); });
}

void QVDZARP0100WindowController::windowDidLoad() {
    QVDMyNumberWindowController::windowDidLoad();
    QPalette colours = window()->palette();
    colours.setColor(QPalette::Window, Qt::white);
    window()->setPalette(colours);
    window()->setAutoFillBackground(true);
    // Draws the page controls from the initial paging values; dispScreen draws them again once the
    // total is known.
    updataPagingLayout();
}

void QVDZARP0100WindowController::showSelf() {
    QVDMyNumberWindowController::showSelf();
    // The page and filter of the last load are kept, so a window shown again on page 3 asks for
    // page 3.
    asyncMyNumberRequestList();
}

// ---- buttons --------------------------------------------------------------------------

void QVDZARP0100WindowController::btnSearch_Click() {
    // Leaves before the page or the filter changes. Setting the page to 1 while page 3 is loading
    // would label the rows of page 3 as page 1.
    if (m_bGetMyNumberRequestListIsBusy) return;
    // A new filter changes how many pages there are, and the old page may lie beyond the new last
    // one.
    paging_.current = 1;
    // Makes the completion step report an empty result, and counts as busy for paging_ until that
    // step clears it.
    m_bSearch = true;
    // As typed: an empty text is no filter.
    m_p_cSearchTitle = txtTitle->text().toStdString();
    asyncMyNumberRequestList();
    // The completion step enables it again, after a failure as well.
    btnSearch->setEnabled(false);
}

void QVDZARP0100WindowController::btnBack_Click() { closeSelf(true, mynumber::kFormRequestMenu); }

// Differs from btnBack_Click only in the form id given to closeSelf, which names the menu to
// return to.
void QVDZARP0100WindowController::btnFrom_ZARP0030_Click() { closeSelf(true, mynumber::kFormMenu); }

void QVDZARP0100WindowController::btnFrom_ZARP0120_Click() { openZARP0120Window(); }

// With 3 rows, 0 to 2 open a window and -1 or 3 is ignored. Without the check, rowRequestId would
// throw from at().
void QVDZARP0100WindowController::btnDetail_Click(int row) {
    if (row >= 0 && static_cast<size_t>(row) < m_rowRequestIds.size()) openZARP0110Window(rowRequestId(row));
}

void QVDZARP0100WindowController::btnEdit_Click(int row) {
    if (row >= 0 && static_cast<size_t>(row) < m_rowRequestIds.size()) openZARP0130Window(rowRequestId(row));
}

void QVDZARP0100WindowController::btnCancel_Click(int row) {
    if (row >= 0 && static_cast<size_t>(row) < m_rowRequestIds.size()) openZARP0140Window(rowRequestId(row));
}

// ---- paging ---------------------------------------------------------------------------

void QVDZARP0100WindowController::btnPagingFirst_Click() { paging_.first(); }

void QVDZARP0100WindowController::btnPagingBack_Click() { paging_.back(); }

void QVDZARP0100WindowController::btnPagingNext_Click() { paging_.next(); }

void QVDZARP0100WindowController::btnPagingLast_Click() { paging_.toLast(); }

void QVDZARP0100WindowController::updataPagingLayout() { pagingControls->setPages(paging_.current, paging_.last); }

// ---- children -------------------------------------------------------------------------

void QVDZARP0100WindowController::openRequestChild(MyNumberScreen screen, ScreenSlot& slot,
                                                   void (QVDZARP0100WindowController::*closed)(),
                                                   const std::string& requestId, bool transition) {
    // The member pointer is captured by value, so the lambda can still call the right closed
    // handler long after this method has returned.
    auto child = makeChild(screen, slot, [this, closed] { (this->*closed)(); });
    if (child == nullptr) return;
    // An empty id means that no request exists yet, as for a new one, and setRequestId is then
    // left out.
    if (!requestId.empty()) {
        // requestId may refer into m_rowRequestIds, which dispScreen clears, so it is used before
        // showChild and not after it.
        if (auto* screenWindow = dynamic_cast<QVDMyNumberWindowController*>(child.get())) {
            screenWindow->setRequestId(requestId, std::string());
        }
    }
    // Has to be set before the child is shown. The detail window is the one child opened here
    // without it.
    if (transition) child->setTransitionFormId(mynumber::kFormRequestList);
    showChild(*child);
}

void QVDZARP0100WindowController::openZARP0110Window(const std::string& requestId) {
    openRequestChild(MyNumberScreen::ZARP0110, m_p_cZARP0110Window, &QVDZARP0100WindowController::closedZARP0110Window,
                     requestId, false);
}

void QVDZARP0100WindowController::openZARP0120Window() {
    openRequestChild(MyNumberScreen::ZARP0120, m_p_cZARP0120Window, &QVDZARP0100WindowController::closedZARP0120Window,
                     std::string(), true);
}

void QVDZARP0100WindowController::openZARP0130Window(const std::string& requestId) {
    openRequestChild(MyNumberScreen::ZARP0130, m_p_cZARP0130Window, &QVDZARP0100WindowController::closedZARP0130Window,
                     requestId, true);
}

void QVDZARP0100WindowController::openZARP0140Window(const std::string& requestId) {
    openRequestChild(MyNumberScreen::ZARP0140, m_p_cZARP0140Window, &QVDZARP0100WindowController::closedZARP0140Window,
                     requestId, true);
}

// Called through the lambda given to makeChild. Each child has a slot of its own, so each needs a
// handler that names its slot; the form id passed on is the same for all four.
void QVDZARP0100WindowController::closedZARP0110Window() {
    childClosed(m_p_cZARP0110Window, mynumber::kFormRequestList);
}

void QVDZARP0100WindowController::closedZARP0120Window() {
    childClosed(m_p_cZARP0120Window, mynumber::kFormRequestList);
}

void QVDZARP0100WindowController::closedZARP0130Window() {
    childClosed(m_p_cZARP0130Window, mynumber::kFormRequestList);
}

void QVDZARP0100WindowController::closedZARP0140Window() {
    childClosed(m_p_cZARP0140Window, mynumber::kFormRequestList);
}

// ---- loading --------------------------------------------------------------------------

void QVDZARP0100WindowController::asyncMyNumberRequestList() {
    // A call during a load is dropped, not queued.
    if (m_bGetMyNumberRequestListIsBusy) return;
    dispProcessingScreen("取得中", true);
    m_bGetMyNumberRequestListIsBusy = true;
    // The worker writes this only on failure, so an old code left here would turn a success into
    // an error.
    m_iGetMyNumberRequestListErrorCode = kOk;
    // What the worker sends is read here, on the GUI thread.
    Query query;
    query.offset = request_rules::offsetOfPage(paging_.current);
    // An empty text leaves query.title unset, and the worker then passes a null pointer instead of
    // an empty string.
    if (m_p_cSearchTitle && !m_p_cSearchTitle->empty()) query.title = m_p_cSearchTitle;
    // Copied at the start, so that the service call and endSessionAfter work with the same ids.
    // Without login data they are default values.
    const SessionIds ids = m_p_cLoginData != nullptr ? sessionIdsOf(*m_p_cLoginData) : SessionIds{};
    // Both lambdas hold the pointer, so the answer lives until the completion step is done with
    // it.
    auto answer = std::make_shared<Answer>();
    startWorker([this, query, ids, answer] { bwMyNumberRequestList_DoWork(query, ids, answer.get()); },
                [this, answer] { bwMyNumberRequestList_RunWorkerCompleted(*answer); });
}

void QVDZARP0100WindowController::bwMyNumberRequestList_DoWork(const Query& query, const SessionIds& ids,
                                                               Answer* answer) {
    // The c_str() pointers stay valid during the call because query and ids are the copies held by
    // the worker's lambda.
    const int code = api::getMyNumberRequestList(&answer->list, m_p_cConnectSettings, m_p_cClientData,
                                                 ids.sessionId.c_str(), "desc", nullptr, request_rules::kPageSize,
                                                 query.offset, query.title ? query.title->c_str() : nullptr);
    if (code != kOk) {
        // Runs on the worker. The code is only stored here; showing the error is left to the
        // completion step on the GUI thread.
        endSessionAfter(code, m_p_cConnectSettings, m_p_cClientData, m_p_cLoginData, ids);
        m_iGetMyNumberRequestListErrorCode = code;
    }
}

void QVDZARP0100WindowController::bwMyNumberRequestList_RunWorkerCompleted(Answer& answer) {
    const int code = m_iGetMyNumberRequestListErrorCode;
    if (code == kOk) {
        if (!m_bGetMyNumberRequestListPending) {
            dispScreen(answer.list);
            // Only a search reports an empty page; a plain load with no requests just shows an
            // empty table. dispScreen has already cleared the old rows by then.
            if (answer.list.getCount() == 0 && m_bSearch) {
                writeErrorLogWithInteger(TM_LOG_HERE, getErrorMessage(kErrSearchNoResult), nullptr, "errno", errno);
                QVDCommon::displayError(kErrSearchNoResult);
            }
        }
    } else {
        applyMyNumberErrorRule(code);
    }
    // Reset on success and failure alike. The busy test of paging_ reads both this flag and
    // m_bSearch, so one left set would keep it reporting busy.
    m_bGetMyNumberRequestListIsBusy = false;
    m_iGetMyNumberRequestListErrorCode = kOk;
    m_bSearch = false;
    paging_.paging = false;
    hideProcessingScreen();
    btnSearch->setEnabled(true);
}

int QVDZARP0100WindowController::dispScreen(const MyNumberRequestList& list) {
    std::vector<RequestTableModel::Row> rows;
    // The ids are rebuilt in the same loop as the rows, so table row i and m_rowRequestIds[i]
    // belong to the same request.
    m_rowRequestIds.clear();
    const int count = list.getCount();
    rows.reserve(static_cast<size_t>(count));
    m_rowRequestIds.reserve(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) {
        const MyNumberRequestListData* request = list.getMyNumberRequestListData(i);
        // A std::string must not be built from a null pointer, so a missing purpose becomes an
        // empty text.
        const std::string purpose = request->getPurpose() != nullptr ? request->getPurpose() : "";
        // Keeps the first 10 characters, enough for a date written YYYY/MM/DD, and drops a time
        // that follows; a shorter text stays whole.
        const QString created = mynumber::recordText(request->getCreateDate()).left(10);
        RequestTableModel::Row row;
        // The fifth text joins both counts: 3 registered of 10 requested reads "3件／10件".
        row.texts = {mynumber::recordText(request->getTitle()),
                     QString::fromStdString(request_rules::purposeSummary(purpose)),
                     mynumber::recordText(request->getRequestEnd()),
                     created,
                     mynumber::recordText(request->getRegistrationCount()) + QStringLiteral("件／") +
                         mynumber::recordText(request->getRequestCount()) + QStringLiteral("件"),
                     QString()};
        // The flag is a character, so it is compared with '0' and not with 0; any other character
        // marks the row as cancelled.
        if (request->getCancel() != '0') row.note = QStringLiteral("取り消し済み");
        const request_rules::RequestRowButtons shown =
            request_rules::requestRowButtons(request->getCancel(), request->getCancelPropriety());
        // A button that does not apply is hidden here, while the rows of the detail window show it
        // disabled.
        auto state = [](bool visible) { return visible ? RowButton::Enabled : RowButton::Hidden; };
        row.buttons = {state(shown.detail), state(shown.edit), state(shown.cancel)};
        rows.push_back(std::move(row));
        // A missing id is still stored, as an empty text, because skipping it would shift the ids
        // of all later rows.
        m_rowRequestIds.emplace_back(request->getRequestId() != nullptr ? request->getRequestId() : "");
    }
    model_->setRows(std::move(rows));
    // getCount() covers this page only, for example 100 of 250 requests, so the last page comes
    // from the total. It must be set before updataPagingLayout reads it.
    paging_.last = lastPageFor(list.getTotal(), request_rules::kPageSize);
    updataPagingLayout();
    pnlRequestList->scrollToTop();
    return kOk;
}

}  // namespace tenmori
