/*
 * Lets the user tick targets across the pages of a list and returns them to the screen that opened
 * it. A worker fetches one page at a time; its completion rebuilds targetList_ and the table's
 * rows together, so a row index means the same target in both. Ticks are kept in checkedList_,
 * apart from the page, and are put back whenever a page is drawn. The add button turns them into
 * returnCheckList, which the opener reads once this screen closes.
 */
#include "mynumber/requests/QVDZARP0250WindowController.h"

#include <algorithm>

#include "api/ApiMyNumber.h"
#include "core/MyNumberTargetList.h"
#include "core/ResultCodes.h"
#include "mynumber/MyNumberViews.h"
#include "mynumber/requests/RequestRules.h"
#include "mynumber/requests/RequestTable.h"
#include "ui/Frames.h"
#include "ui/ImageResources.h"
#include "ui/Paging.h"
#include "ui/QVDButton.h"
#include "ui/QVDPagingControls.h"
#include "ui/QVDWindow.h"
#include "ui/SessionEnd.h"

namespace tenmori {

namespace {

constexpr double kSelectionMargin = 20;

// The column order has to match the texts dispScreen puts into each row: five columns, the last a
// tick box with an empty text. The parent given here owns the model, as Qt objects do.
RequestTableModel* makeSelectionModel(QObject* parent) {
    using K = RequestTableColumn::Kind;
    std::vector<RequestTableColumn> columns = {
        {QStringLiteral("社員・管理番号"), 130, K::Text}, {QStringLiteral("部署"), 170, K::Text},
        {QStringLiteral("氏名"), 190, K::Text},           {QStringLiteral("メールアドレス"), 260, K::Text},
        {QStringLiteral("選択"), 50, K::Check},
    };
    return new RequestTableModel(std::move(columns), {}, parent);
}

}  // namespace

// The worker fills this and the completion reads it. Each load has its own, so one answer is never
// written over another.
struct QVDZARP0250WindowController::Answer {
    MyNumberTargetList list;
};

QVDZARP0250WindowController::QVDZARP0250WindowController(QObject* parent) : QVDMyNumberWindowController(parent) {
    m_iFormGroup = 1;
}

QVDZARP0250WindowController::~QVDZARP0250WindowController() = default;

void QVDZARP0250WindowController::buildWindow(QVDWindow* window) {
    window->setFixedSize(kWidth, kHeight);
    window->setWindowFlag(Qt::WindowMinMaxButtonsHint, false);
    // Frames are measured from the bottom edge, so this is the heading's lower edge, 46 below the
    // window's top.
    const double top = kHeight - 46;
    mynumber::makeHeading(window, QRectF(kSelectionMargin, top, 400, 30), QStringLiteral("収集対象者の選択"));
    // The two buttons are 132 wide with 10 between them, which makes the 274 that the first one
    // starts from the right margin.
    btnAllCheck =
        mynumber::makeImageButton(window, QRectF(kWidth - kSelectionMargin - 274, top - 40, 132, 26), "imgBtnChkOnAll",
                                  nullptr, "imgBtnChkOnAllOv", QStringLiteral("すべて選択"));
    btnAllClear =
        mynumber::makeImageButton(window, QRectF(kWidth - kSelectionMargin - 132, top - 40, 132, 26), "imgBtnChkOffAll",
                                  nullptr, "imgBtnChkOffAllOv", QStringLiteral("すべて解除"));
    model_ = makeSelectionModel(this);
    pnlTargetList = new RequestTableView(model_, kRowHeight, window);
    const double listBottom = 100;
    setWidgetFrame(pnlTargetList,
                   QRectF(kSelectionMargin, listBottom, kWidth - 2 * kSelectionMargin, top - 50 - listBottom));
    pnlTargetList->onCheck = [this](int row, bool checked) { btnSelectCheck_Click(row, checked); };
    pagingControls = new QVDPagingControls(window);
    // The controls stand 32 below the list, at 68, and so stay above the button row, which reaches
    // up to 48.
    setWidgetFrame(pagingControls, QRectF(kWidth - kSelectionMargin - QVDPagingControls::kWidth, listBottom - 32,
                                          QVDPagingControls::kWidth, QVDPagingControls::kHeight));
    pagingControls->setPageHandler([this](int64_t page, bool typed) { paging_.onPage(page, typed); });
    btnBack = mynumber::makeImageButton(window, QRectF(kSelectionMargin, 16, 110, 30), "imgButtonBack", nullptr,
                                        "imgButtonBackOver", QStringLiteral("戻る"));
    btnBack->setTitleColor(QColor(64, 64, 64));  // dark on the grey picture
    btnFrom_ZARP0120 = mynumber::makeImageButton(window, QRectF((kWidth - 220) / 2, 16, 220, 32),
                                                 "imgBtnClcTgtUsrAddRgt", "imgBtnClcTgtUsrAddRgtIvd",
                                                 "imgBtnClcTgtUsrAddRgtOv", QStringLiteral("選択した従業員を追加"));

    connect(btnAllCheck, &QVDButton::clicked, this, [this] { btnAllCheck_Click(); });
    connect(btnAllClear, &QVDButton::clicked, this, [this] { btnAllClear_Click(); });
    connect(btnBack, &QVDButton::clicked, this, [this] { btnBack_Click(); });
    connect(btnFrom_ZARP0120, &QVDButton::clicked, this, [this] { btnFrom_ZARP0120_Click(); });
}

void QVDZARP0250WindowController::windowDidLoad() {
    QVDMyNumberWindowController::windowDidLoad();
    setPatternBackground(window(), "bgForm.png");
    // Until the first answer tells the total, the screen counts as page 1 of 1. showSelf reads the
    // current page to work out what to load.
    paging_.current = 1;
    paging_.last = 1;
    updataPagingLayout();
}

void QVDZARP0250WindowController::showSelf() {
    QVDMyNumberWindowController::showSelf();
    // Every show loads the current page again; the ticks are not touched by this, as they are kept
    // outside the page.
    asyncMyNumberTargetList();
}

// ---- ticks ----------------------------------------------------------------------------

bool QVDZARP0250WindowController::checkConfirm(const std::string& controlType, const std::string& controlNumber) const {
    // Looks the target up by its type and number and not by its row, so a tick is found again
    // wherever the target appears after a new load.
    return checkedList_.count(MyNumberTargetEntry::checkKeyOf(controlType, controlNumber, std::string())) != 0;
}

void QVDZARP0250WindowController::btnSelectCheck_Click(int row, bool checked) {
    // The row comes from the view and indexes targetList_ directly, so a row outside the page is
    // ignored.
    if (row < 0 || static_cast<size_t>(row) >= targetList_.size()) return;
    MyNumberTargetEntry& entry = targetList_[static_cast<size_t>(row)];
    if (checked) {
        // The number is worked out from the page and the row at the moment of ticking.
        // setCheckList sorts by it, so an entry ticked without it would end up in the wrong place.
        entry.number = request_rules::targetNumber(paging_.current, row);
        // A copy is stored, because targetList_ is cleared with the next page. Ticking the same
        // target twice replaces the entry and adds no second one.
        checkedList_[entry.checkKey()] = entry;
    } else {
        // Erasing a key that is not there does nothing, so clearing a page with unticked rows
        // needs no check.
        checkedList_.erase(entry.checkKey());
    }
}

void QVDZARP0250WindowController::btnAllCheck_Click() {
    // Covers the rows of the page shown; ticks on other pages stay. setChecked changes the tick in
    // the table and btnSelectCheck_Click the one in checkedList_, so both calls are needed to keep
    // them in step.
    for (int row = 0; row < model_->count(); ++row) {
        model_->setChecked(row, true);
        btnSelectCheck_Click(row, true);
    }
}

void QVDZARP0250WindowController::btnAllClear_Click() {
    // As with ticking all, just the current page is cleared and the targets chosen on other pages
    // remain chosen.
    for (int row = 0; row < model_->count(); ++row) {
        model_->setChecked(row, false);
        btnSelectCheck_Click(row, false);
    }
}

void QVDZARP0250WindowController::setCheckList() {
    MyNumberTargetEntries entries;
    entries.reserve(checkedList_.size());
    for (const auto& [key, entry] : checkedList_) entries.push_back(entry);
    // checkedList_ is ordered by its keys or not at all, so the entries are put back into list
    // order here: ticking number 12 and then number 3 returns 3 before 12.
    std::sort(entries.begin(), entries.end(),
              [](const MyNumberTargetEntry& a, const MyNumberTargetEntry& b) { return a.number < b.number; });
    // With nothing ticked this is an empty list, which is not the same as the missing value that
    // Back leaves.
    returnCheckList = std::move(entries);
}

void QVDZARP0250WindowController::btnFrom_ZARP0120_Click() {
    setCheckList();
    closeSelf(true, m_iTransitionFormId);
}

void QVDZARP0250WindowController::btnBack_Click() {
    // Resetting tells the opener that nothing was chosen, even if an earlier pass through the add
    // button had set a list.
    returnCheckList.reset();
    closeSelf(true, m_iTransitionFormId);
}

// ---- paging ---------------------------------------------------------------------------

void QVDZARP0250WindowController::btnPagingFirst_Click() { paging_.first(); }

void QVDZARP0250WindowController::btnPagingBack_Click() { paging_.back(); }

void QVDZARP0250WindowController::btnPagingNext_Click() { paging_.next(); }

void QVDZARP0250WindowController::btnPagingLast_Click() { paging_.toLast(); }

void QVDZARP0250WindowController::updataPagingLayout() { pagingControls->setPages(paging_.current, paging_.last); }

// ---- loading --------------------------------------------------------------------------

void QVDZARP0250WindowController::asyncMyNumberTargetList() {
    // One load runs at a time; a call during a running one is dropped, not queued.
    if (m_bGetMyNumberTargetListIsBusy) return;
    dispProcessingScreen("取得中", true);
    m_bGetMyNumberTargetListIsBusy = true;
    // The worker writes this code only on failure, so it has to be set to success before each
    // start.
    m_iGetMyNumberTargetListErrorCode = kOk;
    const int64_t offset = request_rules::offsetOfPage(paging_.current);
    // The ids are copied before the worker starts, so the call and any ending of the session use
    // the same ones. Without login data they stay empty.
    const SessionIds ids = m_p_cLoginData != nullptr ? sessionIdsOf(*m_p_cLoginData) : SessionIds{};
    auto answer = std::make_shared<Answer>();
    // Both lambdas hold the answer, so it lives until the completion has read it, whichever of
    // them is released first.
    startWorker([this, offset, ids, answer] { bwMyNumberTargetList_DoWork(offset, ids, answer.get()); },
                [this, answer] { bwMyNumberTargetList_RunWorkerCompleted(*answer); });
}

void QVDZARP0250WindowController::bwMyNumberTargetList_DoWork(int64_t offset, const SessionIds& ids, Answer* answer) {
    const int code = api::getMyNumberTargetList(&answer->list, m_p_cConnectSettings, m_p_cClientData,
                                                ids.sessionId.c_str(), request_rules::kPageSize, offset);
    if (code != kOk) {
        // This runs on the worker, before the completion sees the code, and gets the ids the
        // failed call was made with.
        endSessionAfter(code, m_p_cConnectSettings, m_p_cClientData, m_p_cLoginData, ids);
        m_iGetMyNumberTargetListErrorCode = code;
    }
}

void QVDZARP0250WindowController::bwMyNumberTargetList_RunWorkerCompleted(Answer& answer) {
    const int code = m_iGetMyNumberTargetListErrorCode;
    if (code == kOk) {
        // An answer that arrives while the pending flag is set is not drawn, but the state below
        // is reset all the same.
        if (!m_bGetMyNumberTargetListPending) dispScreen(answer.list);
    } else {
        applyMyNumberErrorRule(code);
    }
    // The flags are reset after success and failure alike; if busy stayed set,
    // asyncMyNumberTargetList would refuse every later load.
    m_bGetMyNumberTargetListIsBusy = false;
    m_iGetMyNumberTargetListErrorCode = kOk;
    paging_.paging = false;
    hideProcessingScreen();
}

int QVDZARP0250WindowController::dispScreen(const MyNumberTargetList& list) {
    const int count = list.getCount();
    // targetList_ and rows are rebuilt in the same loop and in the same order, because
    // btnSelectCheck_Click uses the table's row as an index into targetList_.
    targetList_.clear();
    targetList_.reserve(static_cast<size_t>(count));
    std::vector<RequestTableModel::Row> rows;
    rows.reserve(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) {
        const MyNumberTargetListData* target = list.getMyNumberTargetListData(i);
        MyNumberTargetEntry entry;
        // A std::string must not be built from a null pointer, so a missing type becomes an empty
        // text; the employee id below is treated the same way.
        entry.controlType = target->getControlType() != nullptr ? target->getControlType() : "";
        entry.controlNumber = target->getControlNumber();
        entry.department = target->getDepartment();
        entry.name = std::string(target->getLastName()) + " " + target->getFirstName();
        entry.email = target->getEmail();
        entry.employeeId = target->getEmployeeId() != nullptr ? target->getEmployeeId() : "";
        RequestTableModel::Row row;
        row.texts = {QString::fromStdString(entry.controlNumber), QString::fromStdString(entry.department),
                     QString::fromStdString(entry.name), QString::fromStdString(entry.email), QString()};
        // Brings back the ticks made earlier, for example when the user goes to page 2 and returns
        // to page 1.
        row.checked = checkConfirm(entry.controlType, entry.controlNumber);
        rows.push_back(std::move(row));
        // The entry is moved last, since the row's texts and the tick are read from it above.
        targetList_.push_back(std::move(entry));
    }
    model_->setRows(std::move(rows));
    // The last page follows from the total of the whole list, not from this page's count, and is
    // set before the paging controls are updated from it.
    paging_.last = lastPageFor(list.getTotal(), request_rules::kPageSize);
    updataPagingLayout();
    pnlTargetList->scrollToTop();
    return kOk;
}

}  // namespace tenmori
