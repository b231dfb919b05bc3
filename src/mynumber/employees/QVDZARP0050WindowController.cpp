/*
 * Runs the employee list: it searches, pages, keeps the checked rows and opens the screens for
 * single employees, collection requests and CSV output. Each load goes through
 * asyncMyNumberEmployeeList, which refuses to start while another runs, builds a query from the
 * flags and conditions and hands it to a worker. The completion method reads the same flags to
 * tell a page load from a menu load: a page is shown by dispScreen, a menu load gathers its
 * targets and opens the next screen. Flags must therefore be set before the load starts, and the
 * menu flags are dropped before that screen opens.
 */
#include "mynumber/employees/QVDZARP0050WindowController.h"

#include <QComboBox>
#include <QLabel>
#include <QMenu>
#include <algorithm>
#include <cerrno>
#include <unordered_map>

#include "api/ApiMyNumber.h"
#include "core/Log.h"
#include "core/Messages.h"
#include "core/ResultCodes.h"
#include "mynumber/MyNumberViews.h"
#include "mynumber/employees/MyNumberNotices.h"
#include "platform/ui/Clock.h"
#include "ui/ApplicationDelegate.h"
#include "ui/Frames.h"
#include "ui/Paging.h"
#include "ui/PopupMenus.h"
#include "ui/QVDButton.h"
#include "ui/QVDCommon.h"
#include "ui/QVDPagingControls.h"
#include "ui/QVDTextField.h"
#include "ui/QVDWindow.h"
#include "ui/SessionEnd.h"

namespace tenmori {

namespace {

using employee_list::kPageSize;

// What the list does for a child's id besides the rule.
enum class ListAction { CloseForRequestList };

// Read by closedZARP0120Window: when ZARP0120 closes with the request list's id, this list closes
// as well instead of staying open.
constexpr ClosedRoute<ListAction> kFromZARP0120[] = {{mynumber::kFormRequestList, ListAction::CloseForRequestList}};

// The oldest year of the registration-date lists.
constexpr int kListFirstDateYear = 2016;

// Bottom-left based frames of the two layouts.
constexpr double kListMargin = 20;
constexpr double kListRowsWidth = QVDZARP0050WindowController::kWidth - 2 * kListMargin;
// Heights count from the window's bottom. With the search box open the rows end at 56 + 250 = 306,
// folded at 56 + 450 = 506, so folding gives them 200 more.
constexpr double kListRowsBottom = 56;
constexpr double kListOpenHeight = 250;
constexpr double kListFoldedHeight = 450;
constexpr double kListButtonRowGap = 8;
constexpr double kListSearchHeight = 212;

// The pointer belongs to the string inside the optional and lasts as long as that string is
// neither changed nor destroyed.
const char* optionalText(const std::optional<std::string>& text) { return text ? text->c_str() : nullptr; }

QComboBox* makeCombo(QWidget* parent, const QRectF& frame, const QStringList& items) {
    auto* combo = new QComboBox(parent);
    combo->addItems(items);
    setWidgetFrame(combo, frame);
    return combo;
}

QVDTextField* makeField(QWidget* parent, const QRectF& frame) {
    auto* field = new QVDTextField(parent);
    setWidgetFrame(field, frame);
    return field;
}

std::optional<std::string> choiceCondition(const QComboBox* combo) {
    // The first entry stands for no condition and so does an empty list with index -1. The others
    // are sent from zero: index 1 becomes "0", index 2 becomes "1".
    if (combo->currentIndex() <= 0) return std::nullopt;
    return std::to_string(combo->currentIndex() - 1);
}

}  // namespace

QVDZARP0050WindowController::QVDZARP0050WindowController(QObject* parent) : QVDMyNumberWindowController(parent) {
    m_iFormGroup = 1;
}

QVDZARP0050WindowController::~QVDZARP0050WindowController() = default;

// ---- building -------------------------------------------------------------------------

void QVDZARP0050WindowController::buildWindow(QVDWindow* window) {
    window->setFixedSize(kWidth, kHeight);
    window->setWindowFlag(Qt::WindowMinMaxButtonsHint, false);
    const double top = kHeight - 40;
    btnFrom_ZARP0030 = mynumber::makeImageButton(window, QRectF(kListMargin, top, 160, 26), "imgBtnMyNoMgtMnu", nullptr,
                                                 "imgBtnMyNoMgtMnuOv", QStringLiteral("管理メニューへ"));
    mynumber::makeHeading(window, QRectF(200, top - 2, 400, 30), QStringLiteral("従業員一覧"));
    // The two fold buttons share one frame; updataScreenLayout shows the one that applies.
    btnDispOn = mynumber::makeImageButton(window, QRectF(kWidth - kListMargin - 150, top, 150, 26), "imgBtnSrchBxOp",
                                          nullptr, "imgBtnSrchBxOpOv", QStringLiteral("検索条件を開く"));
    btnDispOff = mynumber::makeImageButton(window, QRectF(kWidth - kListMargin - 150, top, 150, 26), "imgBtnSrchBxCls",
                                           nullptr, "imgBtnSrchBxClsOv", QStringLiteral("検索条件を閉じる"));

    viSearchView = new QWidget(window);
    viSearchView->setObjectName(QStringLiteral("viSearchView"));
    viSearchView->setStyleSheet(
        QStringLiteral("#viSearchView { background: rgb(244, 246, 249); border: 1px solid rgb(201, 206, 214); }"));
    setWidgetFrame(viSearchView, QRectF(kListMargin, top - 10 - kListSearchHeight, kListRowsWidth, kListSearchHeight));
    buildSearchView(viSearchView);
    imgBkImageDispOff = new QLabel(window);
    imgBkImageDispOff->setStyleSheet(QStringLiteral("background: rgb(244, 246, 249);"));
    setWidgetFrame(imgBkImageDispOff, QRectF(kListMargin, top - 10 - 4, kListRowsWidth, 4));

    // The y of 0 in this row of buttons is provisional: updataScreenLayout puts them above the
    // rows, wherever those end.
    btnFrom_ZARP0040 = mynumber::makeImageButton(window, QRectF(kListMargin, 0, 152, 26), "imgBtnAddEmp", nullptr,
                                                 "imgBtnAddEmpOv", QStringLiteral("従業員を追加"));
    btnAllCheck = mynumber::makeImageButton(window, QRectF(kListMargin + 170, 0, 132, 26), "imgBtnChkOnAll", nullptr,
                                            "imgBtnChkOnAllOv", QStringLiteral("すべて選択"));
    btnAllClear = mynumber::makeImageButton(window, QRectF(kListMargin + 310, 0, 132, 26), "imgBtnChkOffAll", nullptr,
                                            "imgBtnChkOffAllOv", QStringLiteral("すべて解除"));

    pnlEmployeeList = new QVDZARP0050ItemView(window);
    // The view shows this model and reports clicks to this object, which keeps its own target
    // entries beside the model's rows.
    model_ = new EmployeeListModel(this);
    pnlEmployeeList->setModel(model_);
    pnlEmployeeList->setDelegate(this);

    btnMyNumberRequestClickMenu =
        mynumber::makeImageButton(window, QRectF(kListMargin, 14, 180, 28), "imgBtnMyNoCltReq", nullptr,
                                  "imgBtnMyNoCltReqOv", QStringLiteral("収集依頼"));
    btnCsvDownloadClickMenu =
        mynumber::makeImageButton(window, QRectF(kListMargin + 190, 14, 180, 28), "imgBtnMyNoCsvOut",
                                  "imgBtnMyNoCsvOutIvd", "imgBtnMyNoCsvOutOv", QStringLiteral("CSV出力"));
    pagingControls = new QVDPagingControls(window);
    setWidgetFrame(pagingControls, QRectF(kWidth - kListMargin - QVDPagingControls::kWidth, 16,
                                          QVDPagingControls::kWidth, QVDPagingControls::kHeight));
    // The paging bar reports both its buttons and typed numbers here; onPage treats the two
    // differently.
    pagingControls->setPageHandler([this](int64_t page, bool typed) { onPage(page, typed); });

    // Both menus offer the same three scopes: everyone, the search result or the checked rows.
    // updateMenuItems sets which can be chosen each time a menu opens.
    cmsMyNumberRequestClickMenu = new QMenu(window);
    tmiMyNumberRequestAllEmployeeId = cmsMyNumberRequestClickMenu->addAction(QStringLiteral("全従業員"));
    tmiMyNumberRequestSearchEmployeeId = cmsMyNumberRequestClickMenu->addAction(QStringLiteral("検索結果の従業員"));
    tmiMyNumberRequestCheckEmployeeId = cmsMyNumberRequestClickMenu->addAction(QStringLiteral("選択した従業員"));
    cmsCsvDownloadClickMenu = new QMenu(window);
    tmiCsvDownloadAllEmployeeId = cmsCsvDownloadClickMenu->addAction(QStringLiteral("全従業員"));
    tmiCsvDownloadSearchEmployeeId = cmsCsvDownloadClickMenu->addAction(QStringLiteral("検索結果の従業員"));
    tmiCsvDownloadCheckEmployeeId = cmsCsvDownloadClickMenu->addAction(QStringLiteral("選択した従業員"));

    connect(btnFrom_ZARP0030, &QVDButton::clicked, this, [this] { btnFrom_ZARP0030_Click(); });
    connect(btnFrom_ZARP0040, &QVDButton::clicked, this, [this] { btnFrom_ZARP0040_Click(); });
    connect(btnDispOn, &QVDButton::clicked, this, [this] { btnDispOn_Click(); });
    connect(btnDispOff, &QVDButton::clicked, this, [this] { btnDispOff_Click(); });
    connect(btnAllCheck, &QVDButton::clicked, this, [this] { btnAllCheck_Click(); });
    connect(btnAllClear, &QVDButton::clicked, this, [this] { btnAllClear_Click(); });
    connect(btnSearch, &QVDButton::clicked, this, [this] { btnSearch_Click(); });
    connect(btnMyNumberRequestClickMenu, &QVDButton::clicked, this, [this] { btnMyNumberRequestClickMenu_Click(); });
    connect(btnCsvDownloadClickMenu, &QVDButton::clicked, this, [this] { btnCsvDownloadClickMenu_Click(); });
    connect(tmiMyNumberRequestAllEmployeeId, &QAction::triggered, this,
            [this] { tmiMyNumberRequestAllEmployeeId_Click(); });
    connect(tmiMyNumberRequestSearchEmployeeId, &QAction::triggered, this,
            [this] { tmiMyNumberRequestSearchEmployeeId_Click(); });
    connect(tmiMyNumberRequestCheckEmployeeId, &QAction::triggered, this,
            [this] { tmiMyNumberRequestCheckEmployeeId_Click(); });
    connect(tmiCsvDownloadAllEmployeeId, &QAction::triggered, this, [this] { tmiCsvDownloadAllEmployeeId_Click(); });
    connect(tmiCsvDownloadSearchEmployeeId, &QAction::triggered, this,
            [this] { tmiCsvDownloadSearchEmployeeId_Click(); });
    connect(tmiCsvDownloadCheckEmployeeId, &QAction::triggered, this,
            [this] { tmiCsvDownloadCheckEmployeeId_Click(); });
}

void QVDZARP0050WindowController::buildSearchView(QWidget* box) {
    const double w = kListRowsWidth;
    const double h = kListSearchHeight;
    auto label = [box](double x, double y, double width, const char* text) {
        mynumber::makeLabel(box, QRectF(x, y, width, 24), QString::fromUtf8(text));
    };
    const QStringList type = {QStringLiteral("すべて"), QStringLiteral("従業員"), QStringLiteral("個人事業主")};
    const QStringList state = {QString(QChar(0x2212)), QStringLiteral("未登録"), QStringLiteral("登録済")};
    // Five rows, 36 apart, counted from the bottom: with a height of 212 they sit at 172, 136,
    // 100, 64 and 28.
    double y = h - 40;
    label(14, y, 40, "区分");
    cmbControlType = makeCombo(box, QRectF(60, y, 130, 26), type);
    label(210, y, 110, "社員・管理番号");
    txtControlNumber = makeField(box, QRectF(320, y, 150, 26));
    label(490, y, 40, "部署");
    txtDepartment = makeField(box, QRectF(530, y, 200, 26));
    y -= 36;
    label(14, y, 40, "氏名");
    txtLastName = makeField(box, QRectF(60, y, 130, 26));
    txtFirstName = makeField(box, QRectF(200, y, 130, 26));
    label(350, y, 60, "氏名カナ");
    txtLastNameKana = makeField(box, QRectF(420, y, 130, 26));
    txtFirstNameKana = makeField(box, QRectF(560, y, 130, 26));
    y -= 36;
    label(14, y, 40, "住所");
    txtAddress = makeField(box, QRectF(60, y, 630, 26));
    y -= 36;
    label(14, y, 80, "個人番号");
    cmbMyNumberStatus = makeCombo(box, QRectF(100, y, 110, 26), state);
    label(230, y, 160, "個人番号確認用ファイル");
    cmbMyNumberFile = makeCombo(box, QRectF(390, y, 110, 26), state);
    label(520, y, 130, "身元確認用ファイル");
    cmbIdentityFile = makeCombo(box, QRectF(650, y, 110, 26), state);
    y -= 36;
    label(14, y, 110, "個人番号登録日");
    double x = 130;
    // Lays out the from lists, then the to lists. x runs 130, 216, 282; the mark between them goes
    // to 348 and the second group starts at 376. The lists stay empty until initComboBox fills
    // them.
    for (auto* lists : {&cmbMyNumberDateFrom, &cmbMyNumberDateTo}) {
        const double widths[] = {80, 60, 60};
        for (size_t part = 0; part < 3; ++part) {
            (*lists)[part] = makeCombo(box, QRectF(x, y, widths[part], 26), {});
            x += widths[part] + 6;
        }
        if (lists == &cmbMyNumberDateFrom) {
            label(x, y, 24, "〜");
            x += 28;
        }
    }
    btnSearch = mynumber::makeImageButton(box, QRectF(w - 14 - 120, 14, 120, 28), "imgBtnSrch", "imgBtnSrchIvd",
                                          "imgBtnSrchOv", QStringLiteral("検索"));
}

void QVDZARP0050WindowController::initComboBox() {
    const QString dash(QChar(0x2212));
    const int thisYear = Clock::current().now().date().year();
    for (auto* lists : {&cmbMyNumberDateFrom, &cmbMyNumberDateTo}) {
        QComboBox* year = (*lists)[0];
        year->clear();
        // The dash must stay at index 0, because dateChoice takes index 0 as not chosen.
        year->addItem(dash);
        // Newest first: in 2018 the entries are the dash, 2018, 2017 and 2016.
        for (int y = thisYear; y >= kListFirstDateYear; --y) year->addItem(QString::number(y));
        for (size_t part = 1; part < 3; ++part) {
            QComboBox* list = (*lists)[part];
            list->clear();
            list->addItem(dash);
            // Each month offers 31 days, since the lists do not know of each other; the
            // combination goes to checkSearchDates on a search.
            const int last = part == 1 ? 12 : 31;
            for (int n = 1; n <= last; ++n) list->addItem(QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0')));
        }
    }
}

void QVDZARP0050WindowController::windowDidLoad() {
    QVDMyNumberWindowController::windowDidLoad();
    QPalette colours = window()->palette();
    colours.setColor(QPalette::Window, Qt::white);
    window()->setPalette(colours);
    window()->setAutoFillBackground(true);
    // The notice can arrive while this screen is behind another, so it only raises a flag;
    // showSelf acts on it. Passing this as the context ends the connection when the screen is
    // destroyed.
    connect(&MyNumberNotices::shared(), &MyNumberNotices::closedCompRegistWindow, this,
            [this] { isCloseCompRegist = true; });
    initComboBox();
    for (QComboBox* combo : {cmbControlType, cmbMyNumberStatus, cmbMyNumberFile, cmbIdentityFile}) {
        combo->setCurrentIndex(0);
    }
    updataScreenLayout();
    updataPagingLayout();
}

void QVDZARP0050WindowController::windowWillClose() { QVDMyNumberWindowController::windowWillClose(); }

void QVDZARP0050WindowController::showSelf() {
    QVDMyNumberWindowController::showSelf();
    // Cleared before the load, so that the query starts with no conditions and page 1. The flag
    // drops at once: later returns keep the user's search.
    if (isCloseCompRegist) {
        clearSearchCondition();
        isCloseCompRegist = false;
    }
    asyncMyNumberEmployeeList();
}

// ---- layout ---------------------------------------------------------------------------

void QVDZARP0050WindowController::updataScreenLayout() {
    // 0 is the open search box, 1 the folded one; the two button handlers set it.
    const bool open = m_iDispType == 0;
    btnDispOn->setVisible(!open);
    btnDispOn->setEnabled(!open);
    btnDispOff->setVisible(open);
    btnDispOff->setEnabled(open);
    viSearchView->setVisible(open);
    imgBkImageDispOff->setVisible(!open);
    const double listHeight = open ? kListOpenHeight : kListFoldedHeight;
    setWidgetFrame(pnlEmployeeList, QRectF(kListMargin, kListRowsBottom, kListRowsWidth, listHeight));
    // Open gives 56 + 250 + 8 = 314, folded 514. In this bottom-up frame moveTop sets the lower
    // edge and keeps the size.
    const double buttonsY = kListRowsBottom + listHeight + kListButtonRowGap;
    for (QVDButton* button : {btnFrom_ZARP0040, btnAllCheck, btnAllClear}) {
        QRectF frame = widgetFrame(button);
        frame.moveTop(buttonsY);
        setWidgetFrame(button, frame);
    }
    pnlEmployeeList->scrollToTop();
}

void QVDZARP0050WindowController::updataPagingLayout() { pagingControls->setPages(m_lCurrentPage, m_lLastPage); }

void QVDZARP0050WindowController::btnDispOn_Click() {
    m_iDispType = 0;
    updataScreenLayout();
}

void QVDZARP0050WindowController::btnDispOff_Click() {
    m_iDispType = 1;
    updataScreenLayout();
}

// ---- search ---------------------------------------------------------------------------

employee_list::DateChoice QVDZARP0050WindowController::dateChoice(const std::array<QComboBox*, 3>& lists) const {
    employee_list::DateChoice choice;
    for (size_t part = 0; part < 3; ++part) {
        // A part counts as chosen from index 1 up. With 2024 chosen and the other two on the dash,
        // chosen is true, false, false and the parts still carry the dash text.
        choice.chosen[part] = lists[part]->currentIndex() > 0;
        choice.parts[part] = lists[part]->currentIndex() >= 0 ? lists[part]->currentText().toStdString() : "";
    }
    return choice;
}

bool QVDZARP0050WindowController::checkInputValue() {
    // Any code but kOk stops the search; the two below also tell the user why.
    const int code = employee_list::checkSearchDates(dateChoice(cmbMyNumberDateFrom), dateChoice(cmbMyNumberDateTo));
    if (code == kErrEnterProperly) {
        std::string text;
        formatErrorMessage(&text, code, "個人番号登録日");
        QVDCommon::displayErrorMessage(QString::fromStdString(text));
    } else if (code == kErrSearchDateOrder) {
        QVDCommon::displayErrorMessage(
            QString::fromStdString(substituteMessage(getErrorMessage(code), {"終了日", "開始日"})));
    }
    return code == kOk;
}

// Copies the fields into searchConditions_, which later loads use in place of the fields. Text
// typed after a search thus changes nothing while paging until the next search. An empty text
// field is stored as empty text, while a choice left on its first entry is stored as no condition.
void QVDZARP0050WindowController::takeSearchConditions() {
    employee_list::SearchConditions& c = searchConditions_;
    c.controlType = choiceCondition(cmbControlType);
    c.controlNumber = txtControlNumber->text().toStdString();
    c.department = txtDepartment->text().toStdString();
    c.lastName = txtLastName->text().toStdString();
    c.firstName = txtFirstName->text().toStdString();
    c.lastNameKana = txtLastNameKana->text().toStdString();
    c.firstNameKana = txtFirstNameKana->text().toStdString();
    c.address = txtAddress->text().toStdString();
    c.myNumberStatus = choiceCondition(cmbMyNumberStatus);
    c.myNumberFileStatus = choiceCondition(cmbMyNumberFile);
    c.identityFileStatus = choiceCondition(cmbIdentityFile);
    c.dateFrom = dateChoice(cmbMyNumberDateFrom).condition();
    c.dateTo = dateChoice(cmbMyNumberDateTo).condition();
}

void QVDZARP0050WindowController::btnSearch_Click() {
    // Checked before anything changes, so a refused search leaves the page and the last conditions
    // as they were.
    if (m_bGetMyNumberEmployeeListIsBusy || !checkInputValue()) return;
    isSearchButtonClick = true;
    // A new search can have fewer pages than the old one, so it starts at the first.
    m_lCurrentPage = 1;
    isSearching = true;
    takeSearchConditions();
    asyncMyNumberEmployeeList();
    // Switched on again in the completion method, whatever the result.
    btnSearch->setEnabled(false);
}

// Empties the stored conditions as well as the fields, since loads read the stored ones. It starts
// no load itself; the caller has to.
void QVDZARP0050WindowController::clearSearchCondition() {
    searchConditions_ = {};
    for (QVDTextField* field :
         {txtControlNumber, txtDepartment, txtLastName, txtFirstName, txtLastNameKana, txtFirstNameKana, txtAddress}) {
        field->clear();
    }
    for (QComboBox* combo : {cmbControlType, cmbMyNumberStatus, cmbMyNumberFile, cmbIdentityFile}) {
        combo->setCurrentIndex(0);
    }
    for (auto* lists : {&cmbMyNumberDateFrom, &cmbMyNumberDateTo}) {
        for (QComboBox* combo : *lists) combo->setCurrentIndex(0);
    }
    m_lCurrentPage = 1;
    updataPagingLayout();
}

// ---- loading --------------------------------------------------------------------------

void QVDZARP0050WindowController::asyncMyNumberEmployeeList() {
    // One load at a time: the flags and the error code are shared by start and completion and
    // would mix between two loads.
    if (m_bGetMyNumberEmployeeListIsBusy) return;
    dispProcessingScreen("取得中", true);
    m_bGetMyNumberEmployeeListIsBusy = true;
    // The worker writes this only on failure, so it must start at kOk.
    m_iGetMyNumberEmployeeListErrorCode = kOk;
    Query query;
    // Loads for everyone leave the conditions out, loads for the search result take them; both set
    // limit 0 and no offset.
    if (isAllList) {
        query.limit = 0;
    } else if (isSearchList) {
        query.limit = 0;
        query.conditions = searchConditions_;
    } else {
        query.conditions = searchConditions_;
        // Page 1 starts at 0, page 3 at twice the page size.
        query.offset = (m_lCurrentPage - 1) * kPageSize;
    }
    const SessionIds ids = m_p_cLoginData != nullptr ? sessionIdsOf(*m_p_cLoginData) : SessionIds{};
    // Query and ids are copied for the worker, so later changes on the GUI thread do not reach it.
    // The answer is shared by both steps and lives until the completion has run.
    auto answer = std::make_shared<Answer>();
    startWorker([this, query, ids, answer] { bwMyNumberEmployeeList_DoWork(query, ids, answer.get()); },
                [this, answer] { bwMyNumberEmployeeList_RunWorkerCompleted(*answer); });
}

void QVDZARP0050WindowController::bwMyNumberEmployeeList_DoWork(const Query& query, const SessionIds& ids,
                                                                Answer* answer) {
    // The pointers below point into query, which the worker's closure holds for the whole call; a
    // condition that is not set goes out as null.
    const employee_list::SearchConditions& c = query.conditions;
    const int code = api::getMyNumberEmployeeList(
        answer->list.get(), m_p_cConnectSettings, m_p_cClientData, ids.sessionId.c_str(), nullptr, nullptr, query.limit,
        query.offset, optionalText(c.controlType), optionalText(c.controlNumber), optionalText(c.department),
        optionalText(c.lastName), optionalText(c.firstName), optionalText(c.lastNameKana),
        optionalText(c.firstNameKana), optionalText(c.address), optionalText(c.myNumberStatus),
        optionalText(c.myNumberFileStatus), optionalText(c.identityFileStatus), optionalText(c.dateFrom),
        optionalText(c.dateTo), "1", "1", nullptr);
    if (code != kOk) {
        endSessionAfter(code, m_p_cConnectSettings, m_p_cClientData, m_p_cLoginData, ids);
        // The completion method picks the code up from here; the answered list is then not used.
        m_iGetMyNumberEmployeeListErrorCode = code;
    }
}

// Takes over the result and decides from the flags what comes next. The order matters: data first,
// then the busy flag and the checks, then the display, which may already start another load.
void QVDZARP0050WindowController::bwMyNumberEmployeeList_RunWorkerCompleted(Answer& answer) {
    const int code = m_iGetMyNumberEmployeeListErrorCode;
    const bool menuFetch = isAllList || isSearchList;
    // The menu flags win over the paging flags when both are set.
    const employee_list::FetchKind kind = menuFetch                ? employee_list::FetchKind::MenuAll
                                          : isPaging || isPageJamp ? employee_list::FetchKind::Paging
                                                                   : employee_list::FetchKind::Page;
    bool closing = false;
    if (code != kOk) {
        closing = applyMyNumberErrorRule(code);
    } else {
        // Only a successful load replaces the list; after a failure the previous one stays.
        m_p_cMyNumberEmployeeList = std::move(answer.list);
        if (menuFetch) {
            const MyNumberEmployeeList& rows = *m_p_cMyNumberEmployeeList;
            if (isCsvList) {
                if (isAllList) {
                    // Everyone: the count alone is kept and the id list stays empty. For a search
                    // result each row adds one id instead.
                    m_iAllTargetCnt = rows.getTotal();
                } else {
                    requestCsvList.reserve(static_cast<size_t>(rows.getCount()));
                    for (int i = 0; i < rows.getCount(); ++i) {
                        const MyNumberEmployeeListData* row = rows.getMyNumberEmployeeListData(i);
                        requestCsvList.push_back(
                            employee_list::csvIdOf(row->getEmployeeId() != nullptr ? row->getEmployeeId() : "",
                                                   row->getFamilyId() != nullptr ? row->getFamilyId() : ""));
                    }
                }
            } else {
                // One entry per control number, a later row replacing an earlier one.
                std::unordered_map<std::string, size_t> byControlNumber;
                // Starts empty, because places in the map count from the list's beginning.
                requestList.clear();
                for (int i = 0; i < rows.getCount(); ++i) {
                    const MyNumberEmployeeListData* row = rows.getMyNumberEmployeeListData(i);
                    MyNumberTargetEntry entry;
                    entry.controlType = std::string(1, row->getControlType());
                    entry.controlNumber = row->getControlNumber();
                    entry.department = row->getDepartment();
                    entry.email = row->getEmail();
                    entry.employeeId = row->getEmployeeId() != nullptr ? row->getEmployeeId() : "";
                    entry.familyId = row->getFamilyId() != nullptr ? row->getFamilyId() : "";
                    // A family member's entry takes the employee's name, so the name stays the
                    // employee's when such a row replaces an earlier one.
                    entry.name = entry.familyId.empty()
                                     ? std::string(row->getLastName()) + " " + row->getFirstName()
                                     : std::string(row->getEmployeeLastName()) + " " + row->getEmployeeFirstName();
                    entry.number = i;
                    // The place is the next free one and is used only for a new number. Rows A, B,
                    // A give two entries: the third row overwrites place 0, leaving A with number
                    // 2 and B with number 1.
                    const auto [it, added] = byControlNumber.emplace(entry.controlNumber, requestList.size());
                    if (added) {
                        requestList.push_back(std::move(entry));
                    } else {
                        requestList[it->second] = std::move(entry);
                    }
                }
            }
        }
        // An empty result counts as success and is reported here, for menu loads as well as pages.
        if (m_p_cMyNumberEmployeeList->getTotal() == 0) {
            QVDCommon::displayWarning(QString::fromUtf8(getErrorMessage(kErrSearchNoResult)));
        }
        if (isSearchButtonClick) isSearch = true;
    }
    // Dropped before the display: dispScreen may start a new load, which would be refused while
    // this is still set.
    m_bGetMyNumberEmployeeListIsBusy = false;
    m_iGetMyNumberEmployeeListErrorCode = kOk;
    btnSearch->setEnabled(true);
    // Settled before dispScreen, because the model's boxes are set from checkedList_.
    if (employee_list::keepsChecks(kind, isBack)) {
        isBack = false;
        isPaging = false;
        isPageJamp = false;
    } else {
        checkedList_.clear();
    }
    isSearching = false;
    // The screen is on its way out, so nothing more is shown or opened.
    if (closing) return;

    if (menuFetch) {
        hideProcessingScreen();
        updataScreenLayout();
        // Remembered and cleared before a screen opens, so that the next load is a page load
        // again.
        const bool csv = isCsvList;
        isAllList = false;
        isSearchList = false;
        isCsvList = false;
        const bool open = code == kOk && m_p_cMyNumberEmployeeList->getCount() > 0;
        if (open && csv) {
            openZARP0240Window();
        } else if (open) {
            openZARP0120Window(requestList);
        } else {
            // Nothing will open, so ids or a count gathered so far must not reach a later CSV
            // output.
            requestCsvList.clear();
            m_iAllTargetCnt = 0;
        }
        return;
    }
    // The rows of the last good page stay on show.
    if (code != kOk) {
        hideProcessingScreen();
        return;
    }
    if (m_p_cMyNumberEmployeeList->getTotal() == 0) {
        m_lCurrentPage = 1;
        m_lLastPage = 1;
        updataPagingLayout();
    }
    dispScreen();
    // If dispScreen has started another load, its completion hides the processing screen.
    if (!m_bGetMyNumberEmployeeListIsBusy) hideProcessingScreen();
    updataScreenLayout();
}

int QVDZARP0050WindowController::dispScreen() {
    model_->setPage(*m_p_cMyNumberEmployeeList, checkedList_);
    // Entry i belongs to model row i; clickedCheckbox relies on that, so both are rebuilt
    // together.
    targetList_.clear();
    targetList_.reserve(static_cast<size_t>(model_->count()));
    for (int i = 0; i < model_->count(); ++i) targetList_.push_back(model_->row(i).target);
    m_lLastPage = lastPageFor(m_p_cMyNumberEmployeeList->getTotal(), kPageSize);
    if (model_->count() == 0) {
        // A page that no longer exists falls back to page 1.
        pagingControls->txtCurrentPage->setText(QString::number(m_lCurrentPage));
        // The field now holds the page just asked for, so pageJump measures it against the new
        // last page. On an error the message is shown first, then page 1 is loaded.
        const int code = pageJump();
        if (code != kOk) {
            QVDCommon::displayError(code);
            btnPagingFirst_Click();
        }
    }
    // A load that has just begun will set the page numbers itself.
    if (!m_bGetMyNumberEmployeeListIsBusy) updataPagingLayout();
    pnlEmployeeList->scrollToTop();
    return kOk;
}

// ---- paging ---------------------------------------------------------------------------

void QVDZARP0050WindowController::startPaging(int64_t page) {
    // Tested before the page changes, so the page number keeps matching the rows being loaded.
    if (m_bGetMyNumberEmployeeListIsBusy) return;
    isPaging = true;
    m_lCurrentPage = page;
    asyncMyNumberEmployeeList();
}

void QVDZARP0050WindowController::btnPagingFirst_Click() { startPaging(1); }

void QVDZARP0050WindowController::btnPagingBack_Click() {
    // On page 1 this loads page 1 again; the next button does the same at the last page.
    startPaging(m_lCurrentPage > 1 ? m_lCurrentPage - 1 : m_lCurrentPage);
}

void QVDZARP0050WindowController::btnPagingNext_Click() {
    startPaging(m_lCurrentPage < m_lLastPage ? m_lCurrentPage + 1 : m_lCurrentPage);
}

void QVDZARP0050WindowController::btnPagingLast_Click() { startPaging(m_lLastPage); }

void QVDZARP0050WindowController::onPage(int64_t page, bool typed) {
    if (!typed) {
        startPaging(page);
        return;
    }
    if (m_bGetMyNumberEmployeeListIsBusy) return;
    // The first page jump after a detail, edit or delete screen does not keep
    // the checked rows, unless that screen changed nothing.
    isPageJamp = true;
    // After a saved edit, isOpenedScreen is true and isBack false: this jump runs as a plain load
    // and lowers isOpenedScreen, so the following jump counts as a page jump again.
    if (isOpenedScreen && !isBack) {
        isPageJamp = false;
        isOpenedScreen = false;
    }
    m_lCurrentPage = page;
    asyncMyNumberEmployeeList();
}

int QVDZARP0050WindowController::pageJump() {
    int64_t page = 0;
    // Three outcomes: an invalid number is logged and the field goes back to the current page,
    // Load starts the typed path of onPage, and otherwise nothing is loaded and kOk comes back.
    const PageJump jump =
        checkPageJump(pagingControls->txtCurrentPage->text().toStdString(), m_lCurrentPage, m_lLastPage, &page);
    if (jump == PageJump::Invalid) {
        writeErrorLogWithInteger(TM_LOG_HERE, getErrorMessage(kErrPageNumber), nullptr, "errno", errno);
        pagingControls->txtCurrentPage->setText(QString::number(m_lCurrentPage));
        return kErrPageNumber;
    }
    if (jump == PageJump::Load) onPage(page, true);
    return kOk;
}

// ---- checks ---------------------------------------------------------------------------

bool QVDZARP0050WindowController::checkConfirm(const std::string& controlType, const std::string& controlNumber,
                                               const std::string& familyId) const {
    if (checkedList_.empty()) return false;
    return checkedList_.count(MyNumberTargetEntry::checkKeyOf(controlType, controlNumber, familyId)) != 0;
}

void QVDZARP0050WindowController::clickedCheckbox(int row, bool checked) {
    if (row < 0 || static_cast<size_t>(row) >= targetList_.size()) return;
    MyNumberTargetEntry& entry = targetList_[static_cast<size_t>(row)];
    if (checked) {
        // Page and row are turned into a place in the whole result now, while the page is known;
        // openZARP0120Window sorts by it later.
        entry.number = employee_list::positionInResult(row, m_lCurrentPage);
        // Stored as a copy under its key, so the check outlives the page; checking twice replaces
        // the entry.
        checkedList_[entry.checkKey()] = entry;
    } else {
        checkedList_.erase(entry.checkKey());
    }
}

void QVDZARP0050WindowController::btnAllCheck_Click() {
    for (int row = 0; row < model_->count(); ++row) {
        // The box and the recorded check are two steps, as in the view's clickCheckbox.
        model_->setChecked(row, true);
        clickedCheckbox(row, true);
    }
}

void QVDZARP0050WindowController::btnAllClear_Click() {
    // Clears this page only; checks made on other pages stay.
    for (int row = 0; row < model_->count(); ++row) {
        model_->setChecked(row, false);
        clickedCheckbox(row, false);
    }
}

// ---- menus ----------------------------------------------------------------------------

void QVDZARP0050WindowController::updateMenuItems() {
    const bool search =
        employee_list::searchItemEnabled(isSearch, m_p_cMyNumberEmployeeList->getCount(), hasSearchCondition());
    const bool checked = !checkedList_.empty();
    tmiMyNumberRequestAllEmployeeId->setEnabled(true);
    tmiMyNumberRequestSearchEmployeeId->setEnabled(search);
    tmiMyNumberRequestCheckEmployeeId->setEnabled(checked);
    tmiCsvDownloadAllEmployeeId->setEnabled(true);
    tmiCsvDownloadSearchEmployeeId->setEnabled(search);
    tmiCsvDownloadCheckEmployeeId->setEnabled(checked);
}

void QVDZARP0050WindowController::btnMyNumberRequestClickMenu_Click() {
    // Worked out at each opening, since checks and results change in between.
    updateMenuItems();
    popUpMenu(cmsMyNumberRequestClickMenu,
              btnMyNumberRequestClickMenu->mapToGlobal(QPoint(0, btnMyNumberRequestClickMenu->height())));
}

void QVDZARP0050WindowController::btnCsvDownloadClickMenu_Click() {
    updateMenuItems();
    popUpMenu(cmsCsvDownloadClickMenu,
              btnCsvDownloadClickMenu->mapToGlobal(QPoint(0, btnCsvDownloadClickMenu->height())));
}

void QVDZARP0050WindowController::tmiMyNumberRequestAllEmployeeId_Click() {
    // Tested before the flag is set: a flag raised during a running load would make that load end
    // as a menu load.
    if (m_bGetMyNumberEmployeeListIsBusy) return;
    isAllList = true;
    asyncMyNumberEmployeeList();
}

void QVDZARP0050WindowController::tmiMyNumberRequestSearchEmployeeId_Click() {
    if (m_bGetMyNumberEmployeeListIsBusy) return;
    isSearchList = true;
    asyncMyNumberEmployeeList();
}

void QVDZARP0050WindowController::tmiMyNumberRequestCheckEmployeeId_Click() {
    // Checked rows need no load, for their entries were kept when they were checked.
    // openZARP0120Window puts them in result order.
    MyNumberTargetEntries targets;
    targets.reserve(checkedList_.size());
    for (const auto& [key, entry] : checkedList_) targets.push_back(entry);
    openZARP0120Window(targets);
}

void QVDZARP0050WindowController::tmiCsvDownloadAllEmployeeId_Click() {
    if (m_bGetMyNumberEmployeeListIsBusy) return;
    // isCsvList only changes where the result goes; isAllList still decides what is loaded.
    isCsvList = true;
    isAllList = true;
    asyncMyNumberEmployeeList();
}

void QVDZARP0050WindowController::tmiCsvDownloadSearchEmployeeId_Click() {
    if (m_bGetMyNumberEmployeeListIsBusy) return;
    isCsvList = true;
    isSearchList = true;
    asyncMyNumberEmployeeList();
}

void QVDZARP0050WindowController::tmiCsvDownloadCheckEmployeeId_Click() {
    // The ids go straight to the CSV screen, in the order of the map and not of the list.
    for (const auto& [key, entry] : checkedList_) {
        requestCsvList.push_back(employee_list::csvIdOf(entry.employeeId, entry.familyId));
    }
    openZARP0240Window();
}

void QVDZARP0050WindowController::openZARP0240Window() {
    // This screen comes from the application and not from makeChild, so it has no slot here and no
    // close handler.
    if (ApplicationDelegate* app = applicationDelegate()) {
        app->openZARP0240Window(requestCsvList, m_iAllTargetCnt, getLocation());
    }
    // Cleared with or without an application object, so the next output starts with no ids and no
    // count.
    isCsvList = false;
    isAllList = false;
    isSearchList = false;
    requestCsvList.clear();
    m_iAllTargetCnt = 0;
}

// ---- rows and children ------------------------------------------------------------------

void QVDZARP0050WindowController::clickedDetail(const QString& employeeId) {
    openZARP0060Window(employeeId.toStdString());
}

void QVDZARP0050WindowController::clickedEdit(const QString& employeeId) {
    openZARP0070Window(employeeId.toStdString());
}

void QVDZARP0050WindowController::clickedDelete(const QString& employeeId) {
    openZARP0080Window(employeeId.toStdString());
}

void QVDZARP0050WindowController::openRowChild(MyNumberScreen screen, ScreenSlot& slot,
                                               void (QVDZARP0050WindowController::*closed)(),
                                               const std::string& employeeId, bool folders) {
    // A child already open is left alone with its employee; only the flag below is set again.
    if (slot == nullptr) {
        // The closing method comes as a member pointer, so each of the three screens gets its own
        // handler.
        auto child = makeChild(screen, slot, [this, closed] { (this->*closed)(); });
        if (child == nullptr) return;
        if (folders) {
            child->setAutobackupfolderList(m_p_cAutobackupfolderList);
            child->setManualbackupfolderList(m_p_cManualbackupfolderList);
            child->setSyncfolderData(m_p_cSyncfolderData);
        }
        child->setTransitionFormId(mynumber::kFormEmployeeList);
        if (auto* screenWindow = dynamic_cast<QVDMyNumberWindowController*>(child.get())) {
            screenWindow->setRequestId(std::string(), employeeId);
        }
        showChild(*child);
    }
    isOpenedScreen = true;
}

void QVDZARP0050WindowController::openZARP0060Window(const std::string& employeeId) {
    openRowChild(MyNumberScreen::ZARP0060, m_p_cZARP0060Window, &QVDZARP0050WindowController::closedZARP0060Window,
                 employeeId, true);
}

void QVDZARP0050WindowController::openZARP0070Window(const std::string& employeeId) {
    openRowChild(MyNumberScreen::ZARP0070, m_p_cZARP0070Window, &QVDZARP0050WindowController::closedZARP0070Window,
                 employeeId, true);
}

void QVDZARP0050WindowController::openZARP0080Window(const std::string& employeeId) {
    openRowChild(MyNumberScreen::ZARP0080, m_p_cZARP0080Window, &QVDZARP0050WindowController::closedZARP0080Window,
                 employeeId, false);
}

void QVDZARP0050WindowController::openZARP0120Window(const MyNumberTargetEntries& targets) {
    auto child = makeChild(MyNumberScreen::ZARP0120, m_p_cZARP0120Window, [this] { closedZARP0120Window(); });
    if (child == nullptr) return;
    child->setTransitionFormId(mynumber::kFormEmployeeList);
    if (auto* screenWindow = dynamic_cast<QVDMyNumberWindowController*>(child.get())) {
        MyNumberTargetEntries sorted = targets;
        // Gives the order of the whole result even if rows were checked on different pages in
        // another order; equal numbers keep their order.
        std::stable_sort(sorted.begin(), sorted.end(), [](const MyNumberTargetEntry& a, const MyNumberTargetEntry& b) {
            return a.number < b.number;
        });
        screenWindow->setTargetList(sorted);
    }
    showChild(*child);
}

void QVDZARP0050WindowController::closedRowChild(ScreenSlot& slot) {
    if (isClosed() || slot == nullptr) return;
    // A child that saved a change makes the next load drop the checked rows.
    const auto* child = dynamic_cast<const QVDMyNumberWindowController*>(slot.get());
    // isBack ends up false only for a finished child; it is read here, before childClosed is given
    // the slot.
    isBack = child == nullptr || !child->isFinished();
    childClosed(slot, mynumber::kFormEmployeeList);
}

void QVDZARP0050WindowController::closedZARP0060Window() { closedRowChild(m_p_cZARP0060Window); }

void QVDZARP0050WindowController::closedZARP0070Window() { closedRowChild(m_p_cZARP0070Window); }

void QVDZARP0050WindowController::closedZARP0080Window() { closedRowChild(m_p_cZARP0080Window); }

void QVDZARP0050WindowController::closedZARP0120Window() {
    if (isClosed()) return;
    // Coming back from ZARP0120 counts as no change, so the next load is told that nothing was
    // edited.
    isBack = true;
    requestList.clear();
    // The route table answers only for the request list's id; childClosed deals with other ids by
    // the common rule.
    if (childClosed<ListAction>(m_p_cZARP0120Window, mynumber::kFormEmployeeList, kFromZARP0120)) {
        closeSelf(true, mynumber::kFormRequestList);
    }
}

void QVDZARP0050WindowController::btnFrom_ZARP0030_Click() { closeSelf(true, mynumber::kFormMenu); }

void QVDZARP0050WindowController::btnFrom_ZARP0040_Click() { closeSelf(true, mynumber::kFormRegistrationMenu); }

}  // namespace tenmori
