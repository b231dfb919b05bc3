/*
 * Shows one collection request, its header fields above a paged, filterable table of the employees
 * it covers, and opens the windows that act on the request or on one employee. A show, a change of
 * filter or a page change leads to asyncMyNumberRequestDetailList, whose worker fills an Answer
 * that dispScreen then spreads over labels, table and row data. The cancel flags from that answer
 * are kept as members, since they decide which header buttons are visible and which row buttons
 * are enabled. m_rowEmployeeIds and m_rowDetails run parallel to the table rows and turn a clicked
 * row into an employee.
 */
#include "mynumber/requests/QVDZARP0110WindowController.h"

#include <QComboBox>
#include <QLabel>
#include <QPlainTextEdit>

#include "api/ApiMyNumber.h"
#include "core/MyNumberRequestDetailList.h"
#include "core/ResultCodes.h"
#include "mynumber/MyNumberViews.h"
#include "mynumber/requests/RequestRules.h"
#include "mynumber/requests/RequestTable.h"
#include "ui/Fonts.h"
#include "ui/Frames.h"
#include "ui/ImageResources.h"
#include "ui/Paging.h"
#include "ui/QVDButton.h"
#include "ui/QVDPagingControls.h"
#include "ui/QVDWindow.h"
#include "ui/SessionEnd.h"

namespace tenmori {

namespace {

constexpr double kDetailMargin = 20;
constexpr double kDetailCaptionWidth = 90;

RequestTableModel* makeDetailModel(QObject* parent) {
    using K = RequestTableColumn::Kind;
    // dispScreen fills row.texts in this order, with an empty text for the button column. The
    // status is the one column with its own alignment and colour.
    std::vector<RequestTableColumn> columns = {
        {QStringLiteral("ステータス"), 100, K::Text, Qt::AlignCenter, QColor(Qt::red)},
        {QStringLiteral("社員・管理番号"), 110, K::Text},
        {QStringLiteral("部署"), 100, K::Text},
        {QStringLiteral("氏名"), 140, K::Text},
        {QStringLiteral("メールアドレス"), 220, K::Text},
        {QString(), 174, K::Buttons},
    };
    // The button column of 174 is split into 78 and 96, with one button centred in each part: the
    // first starts at (78 - 40) / 2 = 19, the second at 78 + 41 / 2 = 98, as the integer division
    // drops the half. The order must match kButtonOpen and kButtonReset.
    std::vector<RequestTableButton> buttons = {
        {"imgBtnOpSm", "imgBtnOpSmIvd", QRect((78 - 40) / 2, 5, 40, 20), QStringLiteral("開く")},
        {"imgBtnRstSm", "imgBtnRstSmIvd", QRect(78 + (96 - 55) / 2, 5, 55, 20), QStringLiteral("再発行")},
    };
    return new RequestTableModel(std::move(columns), std::move(buttons), parent);
}

// Used for texts that may run over several lines: read-only, but still open to scrolling and
// selecting. The parent widget owns the view.
QPlainTextEdit* makeReadOnlyText(QWidget* parent, const QRectF& frame) {
    auto* view = new QPlainTextEdit(parent);
    view->setReadOnly(true);
    view->setFont(layoutFont(QStringLiteral("Lucida Grande"), 12));
    setWidgetFrame(view, frame);
    return view;
}

}  // namespace

// Holds a whole reply, header fields and rows together, so that dispScreen shows both from the
// same load.
struct QVDZARP0110WindowController::Answer {
    MyNumberRequestDetailList list;
};

QVDZARP0110WindowController::QVDZARP0110WindowController(QObject* parent) : QVDMyNumberWindowController(parent) {
    m_iFormGroup = 1;
}

QVDZARP0110WindowController::~QVDZARP0110WindowController() = default;

void QVDZARP0110WindowController::buildWindow(QVDWindow* window) {
    window->setFixedSize(kWidth, kHeight);
    window->setWindowFlag(Qt::WindowMinMaxButtonsHint, false);
    // y counts upwards from the bottom edge and is lowered row by row, so the order of the steps
    // below is the order of the rows on screen.
    double y = kHeight - 46;
    mynumber::makeHeading(window, QRectF(kDetailMargin, y, 400, 30), QStringLiteral("収集依頼の詳細"));
    btnFrom_ZARP0130 =
        mynumber::makeImageButton(window, QRectF(kWidth - kDetailMargin - 330, y, 160, 28), "imgBtnMyNoClcReqEdt",
                                  nullptr, "imgBtnMyNoClcReqEdtOv", QStringLiteral("依頼内容を変更"));
    btnFrom_ZARP0140 =
        mynumber::makeImageButton(window, QRectF(kWidth - kDetailMargin - 160, y, 160, 28), "imgBtnMyNoClcReqCanc",
                                  nullptr, "imgBtnMyNoClcReqCancOv", QStringLiteral("依頼を取り消す"));
    const double valueX = kDetailMargin + kDetailCaptionWidth;
    const double valueWidth = kWidth - valueX - kDetailMargin;
    // Captures y by reference and places the caption at its current value, so y has to be lowered
    // before each call.
    auto caption = [&](const char* text) {
        mynumber::makeLabel(window, QRectF(kDetailMargin, y, kDetailCaptionWidth, 24), QString::fromUtf8(text))
            ->setFont(layoutFont(QStringLiteral("Lucida Grande"), 12, true));
    };
    y -= 36;
    caption("タイトル");
    txtTitle = mynumber::makeLabel(window, QRectF(valueX, y, valueWidth, 24), {});
    y -= 28;
    caption("目的");
    txtPurpose = mynumber::makeLabel(window, QRectF(valueX, y, valueWidth - 130, 24), {});
    btnDispPurpose =
        mynumber::makeImageButton(window, QRectF(kWidth - kDetailMargin - 120, y, 120, 24), "imgBtnSrchBxOp", nullptr,
                                  "imgBtnSrchBxOpOv", QStringLiteral("全文を表示"));
    // Kept because y moves on, while the pop-up built further down is placed relative to this row.
    const double purposeY = y;
    y -= 28;
    caption("収集期間");
    txtRequestPeriod = mynumber::makeLabel(window, QRectF(valueX, y, 300, 24), {});
    mynumber::makeLabel(window, QRectF(valueX + 320, y, 60, 24), QStringLiteral("作成日"))
        ->setFont(layoutFont(QStringLiteral("Lucida Grande"), 12, true));
    txtCreateDate = mynumber::makeLabel(window, QRectF(valueX + 380, y, 200, 24), {});
    // A larger step than for the other rows because the comment box is 46 high and y is its lower
    // edge: its top ends 4 below the row above.
    y -= 50;
    caption("コメント");
    txtComment = makeReadOnlyText(window, QRectF(valueX, y, valueWidth, 46));
    y -= 40;
    mynumber::makeLabel(window, QRectF(kWidth - kDetailMargin - 260, y, 90, 26), QStringLiteral("ステータス"));
    cbFilter = new QComboBox(window);
    // detailFilterOf turns the index of the chosen item into the filter for the service, so the
    // order of these items has a meaning and must not change alone.
    cbFilter->addItems({QStringLiteral("すべて"), QStringLiteral("収集依頼済み"), QStringLiteral("未確認"),
                        QStringLiteral("差し戻し"), QStringLiteral("承認済み"), QStringLiteral("拒否")});
    setWidgetFrame(cbFilter, QRectF(kWidth - kDetailMargin - 170, y, 170, 26));

    model_ = makeDetailModel(this);
    pnlRequestList = new RequestTableView(model_, kRowHeight, window);
    const double listBottom = 56;
    // The list takes the height left between the bottom bar and the filter row, less a gap of 10.
    setWidgetFrame(pnlRequestList, QRectF(kDetailMargin, listBottom, kWidth - 2 * kDetailMargin, y - 10 - listBottom));
    pnlRequestList->onButton = [this](int row, int button) {
        if (button == kButtonOpen) btnOpen_Click(row);
        if (button == kButtonReset) btnReset_Click(row);
    };
    // The whole purpose, over the list while it is shown.
    txtDispPurpose = makeReadOnlyText(window, QRectF(valueX, purposeY - 160, valueWidth, 156));
    txtDispPurpose->setStyleSheet(QStringLiteral("QPlainTextEdit { background: rgb(255, 255, 240); }"));

    btnBack = mynumber::makeImageButton(window, QRectF(kDetailMargin, 14, 110, 30), "imgButtonBack", nullptr,
                                        "imgButtonBackOver", QStringLiteral("戻る"));
    btnBack->setTitleColor(QColor(64, 64, 64));  // dark on the grey picture
    pagingControls = new QVDPagingControls(window);
    setWidgetFrame(pagingControls, QRectF(kWidth - kDetailMargin - QVDPagingControls::kWidth, 17,
                                          QVDPagingControls::kWidth, QVDPagingControls::kHeight));
    pagingControls->setPageHandler([this](int64_t page, bool typed) { paging_.onPage(page, typed); });

    connect(btnDispPurpose, &QVDButton::clicked, this, [this] { btnDispPurpose_Click(); });
    connect(btnFrom_ZARP0130, &QVDButton::clicked, this, [this] { btnFrom_ZARP0130_Click(); });
    connect(btnFrom_ZARP0140, &QVDButton::clicked, this, [this] { btnFrom_ZARP0140_Click(); });
    connect(btnBack, &QVDButton::clicked, this, [this] { btnBack_Click(); });
    // Connected after addItems on purpose: filling an empty combo box moves its index from -1 to 0
    // and emits this signal, which would start a load while the window is still being built.
    connect(cbFilter, &QComboBox::currentIndexChanged, this, [this] { comboBoxSelectionDidChange(); });
}

void QVDZARP0110WindowController::windowDidLoad() {
    QVDMyNumberWindowController::windowDidLoad();
    setPatternBackground(window(), "bgForm.png");
    // A child widget appears together with its window unless it is hidden first, and
    // applyHeaderVisibility does not run until a load completes or the purpose button is clicked.
    txtDispPurpose->hide();
    updataPagingLayout();
}

void QVDZARP0110WindowController::showSelf() {
    QVDMyNumberWindowController::showSelf();
    // Loads on each show, with the page and the filter that are set at that moment.
    asyncMyNumberRequestDetailList();
}

// Brings the pop-up and both header buttons in line with the members. It runs after a load and
// after a click on the purpose button, and can be repeated freely because it only reads state.
void QVDZARP0110WindowController::applyHeaderVisibility() {
    txtDispPurpose->setVisible(m_bPurposeShown);
    // Puts the pop-up above the table, which covers part of the same area.
    if (m_bPurposeShown) txtDispPurpose->raise();
    btnFrom_ZARP0130->setVisible(request_rules::editVisible(m_iCancel));
    btnFrom_ZARP0140->setVisible(request_rules::cancelVisible(m_iCancel, m_iCancelPropriety));
}

// ---- buttons --------------------------------------------------------------------------

void QVDZARP0110WindowController::btnDispPurpose_Click() {
    // The click only flips the flag; the method below does the showing and hiding, so the flag and
    // the widget cannot drift apart.
    m_bPurposeShown = !m_bPurposeShown;
    applyHeaderVisibility();
}

// A row outside the page now loaded is ignored.
void QVDZARP0110WindowController::btnOpen_Click(int row) {
    if (row >= 0 && static_cast<size_t>(row) < m_rowEmployeeIds.size()) openZARP0060Window(rowEmployeeId(row));
}

void QVDZARP0110WindowController::btnReset_Click(int row) {
    // One check covers both lookups, since dispScreen adds one entry to m_rowEmployeeIds and one
    // to m_rowDetails for each row.
    if (row >= 0 && static_cast<size_t>(row) < m_rowEmployeeIds.size()) {
        openZARP0260Window(rowEmployeeId(row), rowDetail(row));
    }
}

void QVDZARP0110WindowController::btnFrom_ZARP0130_Click() { openZARP0130Window(); }

void QVDZARP0110WindowController::btnFrom_ZARP0140_Click() { openZARP0140Window(); }

// Names the request list as the form to return to, the same id that the list window passes to
// childClosed.
void QVDZARP0110WindowController::btnBack_Click() { closeSelf(true, mynumber::kFormRequestList); }

void QVDZARP0110WindowController::comboBoxSelectionDidChange() { asyncMyNumberRequestDetailList(); }

// ---- paging ---------------------------------------------------------------------------

void QVDZARP0110WindowController::btnPagingFirst_Click() { paging_.first(); }

void QVDZARP0110WindowController::btnPagingBack_Click() { paging_.back(); }

void QVDZARP0110WindowController::btnPagingNext_Click() { paging_.next(); }

void QVDZARP0110WindowController::btnPagingLast_Click() { paging_.toLast(); }

// Reads both values from paging_, so paging_.last has to be up to date before the call.
void QVDZARP0110WindowController::updataPagingLayout() { pagingControls->setPages(paging_.current, paging_.last); }

// ---- children -------------------------------------------------------------------------

void QVDZARP0110WindowController::openZARP0060Window(const std::string& employeeId) {
    // The lambda names the slot through this, so the single closedChild serves all four children.
    auto child = makeChild(MyNumberScreen::ZARP0060, m_p_cZARP0060Window, [this] { closedChild(m_p_cZARP0060Window); });
    if (child == nullptr) return;
    if (auto* screen = dynamic_cast<QVDMyNumberWindowController*>(child.get())) {
        // The title is taken from the label, which holds what the last dispScreen put there.
        screen->setRequestTitle(txtTitle->text().toStdString());
        screen->setRequestId(m_sRequestId, employeeId);
    }
    // Tells the child that it was opened from the detail window; the list window passes
    // kFormRequestList to the same kinds of child.
    child->setTransitionFormId(mynumber::kFormRequestDetail);
    showChild(*child);
}

void QVDZARP0110WindowController::openZARP0130Window() {
    auto child = makeChild(MyNumberScreen::ZARP0130, m_p_cZARP0130Window, [this] { closedChild(m_p_cZARP0130Window); });
    if (child == nullptr) return;
    if (auto* screen = dynamic_cast<QVDMyNumberWindowController*>(child.get())) {
        // The change concerns the request as a whole, so the employee id stays empty.
        screen->setRequestId(m_sRequestId, std::string());
    }
    child->setTransitionFormId(mynumber::kFormRequestDetail);
    showChild(*child);
}

void QVDZARP0110WindowController::openZARP0140Window() {
    auto child = makeChild(MyNumberScreen::ZARP0140, m_p_cZARP0140Window, [this] { closedChild(m_p_cZARP0140Window); });
    if (child == nullptr) return;
    if (auto* screen = dynamic_cast<QVDMyNumberWindowController*>(child.get())) {
        // As with editing, no single employee is meant, hence the empty second argument.
        screen->setRequestId(m_sRequestId, std::string());
    }
    child->setTransitionFormId(mynumber::kFormRequestDetail);
    showChild(*child);
}

void QVDZARP0110WindowController::openZARP0260Window(const std::string& employeeId, const RequestTargetDetail& detail) {
    auto child = makeChild(MyNumberScreen::ZARP0260, m_p_cZARP0260Window, [this] { closedChild(m_p_cZARP0260Window); });
    if (child == nullptr) return;
    if (auto* screen = dynamic_cast<QVDMyNumberWindowController*>(child.get())) {
        // Unlike editing and cancelling, a reissue is for one employee, so both ids are passed.
        screen->setRequestId(m_sRequestId, employeeId);
    }
    // setDetailData belongs to this one window class, so a second cast is needed. detail refers to
    // an entry of m_rowDetails, which the next dispScreen clears, and so it is handed over before
    // the child is shown.
    if (auto* reissue = dynamic_cast<QVDZARP0260WindowController*>(child.get())) reissue->setDetailData(detail);
    showChild(*child);
}

void QVDZARP0110WindowController::closedChild(ScreenSlot& slot) { childClosed(slot, mynumber::kFormRequestDetail); }

// ---- loading --------------------------------------------------------------------------

void QVDZARP0110WindowController::asyncMyNumberRequestDetailList() {
    // Only one load runs at a time; a call made meanwhile returns without effect.
    if (m_bGetMyNumberRequestDetailListIsBusy) return;
    dispProcessingScreen("取得中", true);
    // Set before the worker starts, so a second call on the GUI thread already finds it.
    m_bGetMyNumberRequestDetailListIsBusy = true;
    // The worker stores a code only when the call fails, so the value has to start as kOk.
    m_iGetMyNumberRequestDetailListErrorCode = kOk;
    // The filter and the page are read here, on the GUI thread, never by the
    // worker.
    Query query;
    query.requestId = m_sRequestId;
    query.offset = request_rules::offsetOfPage(paging_.current);
    query.filter = request_rules::detailFilterOf(cbFilter->currentIndex());
    // The ids are copied for the worker. Without login data the call goes out with default ones.
    const SessionIds ids = m_p_cLoginData != nullptr ? sessionIdsOf(*m_p_cLoginData) : SessionIds{};
    // Shared by both lambdas, so it is still there when the completion step runs after the worker
    // has finished.
    auto answer = std::make_shared<Answer>();
    startWorker([this, query, ids, answer] { bwMyNumberRequestDetailList_DoWork(query, ids, answer.get()); },
                [this, answer] { bwMyNumberRequestDetailList_RunWorkerCompleted(*answer); });
}

void QVDZARP0110WindowController::bwMyNumberRequestDetailList_DoWork(const Query& query, const SessionIds& ids,
                                                                     Answer* answer) {
    // query and ids belong to the worker's lambda, which keeps the c_str() pointers valid until
    // the call returns.
    const int code = api::getMyNumberRequestDetailList(
        &answer->list, m_p_cConnectSettings, m_p_cClientData, ids.sessionId.c_str(), query.requestId.c_str(),
        request_rules::kPageSize, query.offset, nullptr, nullptr, query.filter.c_str());
    if (code != kOk) {
        // Gets the ids with which the call was made. No widget is touched here, because this runs
        // off the GUI thread.
        endSessionAfter(code, m_p_cConnectSettings, m_p_cClientData, m_p_cLoginData, ids);
        m_iGetMyNumberRequestDetailListErrorCode = code;
    }
}

void QVDZARP0110WindowController::bwMyNumberRequestDetailList_RunWorkerCompleted(Answer& answer) {
    // Read before the member is set back to kOk below.
    const int code = m_iGetMyNumberRequestDetailListErrorCode;
    bool closing = false;
    if (code == kOk) {
        if (!m_bGetMyNumberRequestDetailListPending) dispScreen(answer.list);
    } else {
        // A true result means that the window is going away, and the header buttons are then left
        // as they are.
        closing = applyMyNumberErrorRule(code);
    }
    // The clean-up runs on success and on failure; a busy flag left set would block every later
    // load.
    m_bGetMyNumberRequestDetailListIsBusy = false;
    m_iGetMyNumberRequestDetailListErrorCode = kOk;
    paging_.paging = false;
    hideProcessingScreen();
    // After a fill or a failure the pop-up is closed.
    m_bPurposeShown = false;
    // After a failure that keeps the window open, the buttons follow the cancel flags of the last
    // successful load.
    if (!closing) applyHeaderVisibility();
}

// Fills the header first, because the cancel flag read there also decides the row buttons further
// down.
int QVDZARP0110WindowController::dispScreen(const MyNumberRequestDetailList& list) {
    const std::string purpose = list.getPurpose();
    txtTitle->setText(QString::fromStdString(list.getTitle()));
    // The label has room for one line, so it gets the first; the pop-up gets the whole text.
    txtPurpose->setText(QString::fromStdString(request_rules::firstLine(purpose)));
    txtDispPurpose->setPlainText(QString::fromStdString(purpose));
    // The first operand is made a std::string because + cannot join plain character pointers. The
    // result reads "start ~ end".
    txtRequestPeriod->setText(
        QString::fromStdString(std::string(list.getRequestStart()) + " ~ " + list.getRequestEnd()));
    txtCreateDate->setText(QString::fromStdString(list.getCreateDate()));
    txtComment->setPlainText(QString::fromStdString(list.getComment()));
    // Kept as members because applyHeaderVisibility needs them again after this answer is gone,
    // for instance on a click on the purpose button.
    m_iCancel = list.getCancel();
    m_iCancelPropriety = list.getCancelPropriety();

    const int count = list.getCount();
    std::vector<RequestTableModel::Row> rows;
    rows.reserve(static_cast<size_t>(count));
    // Both lists are emptied along with the old rows, so that row numbers refer to the new page
    // only.
    m_rowEmployeeIds.clear();
    m_rowDetails.clear();
    // Depends on the request alone, so it is worked out once for all rows; reissuing also depends
    // on the status of each employee.
    const bool open = request_rules::openEnabled(m_iCancel);
    auto state = [](bool enabled) { return enabled ? RowButton::Enabled : RowButton::Disabled; };
    for (int i = 0; i < count; ++i) {
        const MyNumberRequestDetailData* target = list.getMyNumberRequestDetailData(i);
        // Collected for the reissue window. The control type and the kana name are stored only for
        // it, as the table does not show them.
        RequestTargetDetail detail;
        detail.controlType = target->getControlType();
        detail.controlNumber = target->getControlNumber();
        detail.department = target->getDepartment();
        detail.email = target->getEmail();
        // Last name, a space, first name; the space is there even if one part is empty.
        detail.fullName = std::string(target->getLastName()) + " " + target->getFirstName();
        detail.fullNameKana = std::string(target->getLastNameKana()) + " " + target->getFirstNameKana();
        RequestTableModel::Row row;
        // Takes its texts from detail, so it must come before detail is moved into m_rowDetails.
        row.texts = {QString::fromStdString(request_rules::statusText(target->getEmployeeStatus())),
                     QString::fromStdString(detail.controlNumber),
                     QString::fromStdString(detail.department),
                     QString::fromStdString(detail.fullName),
                     QString::fromStdString(detail.email),
                     QString()};
        // In the order of the table's buttons, open and then reissue.
        row.buttons = {state(open), state(request_rules::resetEnabled(m_iCancel, target->getEmployeeStatus()))};
        rows.push_back(std::move(row));
        // Both lists get an entry in every pass, which keeps their indexes equal to the table row.
        m_rowEmployeeIds.emplace_back(target->getEmployeeId());
        m_rowDetails.push_back(std::move(detail));
    }
    model_->setRows(std::move(rows));
    // Uses the total over all pages, since count covers only the rows of this one.
    paging_.last = lastPageFor(list.getTotal(), request_rules::kPageSize);
    updataPagingLayout();
    // A new page starts at its first row, wherever the old one had been scrolled to.
    pnlRequestList->scrollToTop();
    return kOk;
}

}  // namespace tenmori
