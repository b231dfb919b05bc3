/*
 * Lets the user view and change which accounts may handle MyNumber data, in one window with three
 * modes: list, edit and confirm. Each showing fetches all users through a worker, and
 * dispMyNumberAuthList builds row widgets for the current page only. As rows are deleted on every
 * redraw, ticks live on in m_p_cChangeList, which updateChangedMyNumberAuths must bring up to date
 * before rows go. Executing sends the entries still flagged as changed, refreshes the login data
 * and opens the completion screen. Workers write into a shared answer, and their completion
 * handlers update the window.
 */
#include "mynumber/QVDZARP0010WindowController.h"

#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <algorithm>
#include <array>

#include "api/ApiMyNumber.h"
#include "api/ApiSession.h"
#include "core/LoginData.h"
#include "core/MyNumberAuthList.h"
#include "core/ResultCodes.h"
#include "mynumber/MyNumberViews.h"
#include "mynumber/QVDMyNumberListViewItem.h"
#include "mynumber/QVDZARP0022WindowController.h"
#include "platform/ui/Clock.h"
#include "ui/ErrorRule.h"
#include "ui/Fonts.h"
#include "ui/Frames.h"
#include "ui/ImageResources.h"
#include "ui/Paging.h"
#include "ui/QVDButton.h"
#include "ui/QVDImageView.h"
#include "ui/QVDPagingControls.h"
#include "ui/QVDWindow.h"
#include "ui/SessionEnd.h"

namespace tenmori {

namespace {

// The refusals of the account that close the screen on its first fetch
// after the browser opened it; later fetches leave it open.
constexpr std::array<int, 4> kFirstFetchClosing = {kErrLoginIdOrPassword, kErrLoginIdStopped, kErrPlanRefusesAuthMode,
                                                   kErrWithdrawing};

// The texts that differ between the modes; the other header titles and the button captions are
// fixed in buildWindow.
struct ModeTexts {
    const char* title;
    const char* message;
    const char* statusHeader;
};

// Ordered list, edit, confirm: applyModeControls picks the entry by mode minus one, so the order
// must follow the mode constants.
constexpr ModeTexts kModeTexts[] = {
    {"マイナンバー取り扱い権限管理",
     "マイナンバー取り扱い権限の設定変更する場合は、「設定を変更する」ボタンを選択してください。", "権限付与状況"},
    {"マイナンバー取り扱い権限　設定変更",
     "マイナンバー取り扱い権限を付与するログインIDを選択し、「次へ」ボタンを選択してください。", "現在の選択状況"},
    {"マイナンバー取り扱い権限　設定変更　確認", "マイナンバー取り扱い権限の設定を変更します。", "現在の選択状況"},
};

// Bottom-left based frames of the layout.
constexpr double kHeaderY = 470;
constexpr double kHeaderHeight = 22;
constexpr double kListY = 96;
// The list reaches up to the lower edge of the header: 470 - 96 = 374, counted from the bottom of
// the window.
constexpr double kListHeight = kHeaderY - kListY;
constexpr double kPagingY = 62;

bool closesOnFirstFetch(int code) {
    return std::find(kFirstFetchClosing.begin(), kFirstFetchClosing.end(), code) != kFirstFetchClosing.end();
}

// One title cell of the table header. It gets no frame here; updateMyNumberAuthListLayout places
// it, since the positions depend on the mode.
QLabel* headerCell(QWidget* parent, const QString& text) {
    auto* label = new QLabel(text, parent);
    label->setAlignment(Qt::AlignCenter);
    label->setFont(layoutFont(QStringLiteral("Lucida Grande"), 10));
    label->setFrameShape(QFrame::Box);
    label->setStyleSheet(QStringLiteral("QLabel { background: rgb(96, 125, 160); color: white; }"));
    return label;
}

}  // namespace

// What the list worker fills and its completion reads. Both lambdas share ownership, so it lives
// until the later of them is gone.
struct QVDZARP0010WindowController::ListAnswer {
    MyNumberAuthList list;
};

// Prepared on the GUI thread with the changed users and a copy of the login data. The worker then
// overwrites that copy, so the live login record is not touched off the GUI thread by the refresh.
struct QVDZARP0010WindowController::SetAnswer {
    // The changed users; empty: nothing is sent.
    MyNumberAuthList changed;
    // The login data as the service has it after the change.
    std::shared_ptr<LoginData> login;
    // Set only after both service calls succeeded; until then `login` holds just the old values
    // and must not be taken over.
    bool refreshed = false;
};

QVDZARP0010WindowController::QVDZARP0010WindowController(QObject* parent) : QVDMyNumberWindowController(parent) {
    m_iFormGroup = 1;
}

QVDZARP0010WindowController::~QVDZARP0010WindowController() = default;

// Creates the controls of all three modes at once. Which of them show, and where the table parts
// sit, is left to applyModeControls and updateMyNumberAuthListLayout, which windowDidLoad runs
// afterwards.
void QVDZARP0010WindowController::buildWindow(QVDWindow* window) {
    window->setFixedSize(kWidth, kHeight);
    window->setWindowFlag(Qt::WindowMinMaxButtonsHint, false);
    lblTitle = mynumber::makeHeading(window, QRectF(30, kHeight - 60, 700, 30), QString());
    lblMessage = mynumber::makeLabel(window, QRectF(30, kHeight - 100, kWidth - 60, 26), QString());
    icnNotification = new QVDImageView(window);
    icnNotification->setImage(imageNamed("icnNotification"));
    setWidgetFrame(icnNotification, QRectF(kTableX, kHeaderY + 36, 24, 24));
    lblNotificationMessage =
        mynumber::makeLabel(window, QRectF(kTableX + 30, kHeaderY + 34, kTableWidth - 30, 28),
                            QStringLiteral("「実行」ボタンを選択すると、現在の選択状況のとおりに権限が設定されます。"));
    lblNotificationMessage->setStyleSheet(QStringLiteral("QLabel { color: rgb(200, 40, 40); }"));

    listHeaderBackground = new QWidget(window);
    listHeaderBackground->setAutoFillBackground(true);
    QPalette header = listHeaderBackground->palette();
    header.setColor(QPalette::Window, QColor(96, 125, 160));
    listHeaderBackground->setPalette(header);
    listTitleLoginId = headerCell(window, QStringLiteral("ログインID"));
    listTitleEmail = headerCell(window, QStringLiteral("メールアドレス"));
    listTitleNickName = headerCell(window, QStringLiteral("ニックネーム"));
    listTitleCheckbox = headerCell(window, QStringLiteral("権限付与"));
    listTitleCurrentStatus = headerCell(window, QString());

    pnlMyNumberAuthList = new QScrollArea(window);
    pnlMyNumberAuthList->setFrameShape(QFrame::Box);
    pnlMyNumberAuthList->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Made without a parent because setWidget below hands it to the scroll area, which then owns
    // it and, through it, the rows.
    listDocument_ = new QWidget();
    listDocument_->setAutoFillBackground(true);
    QPalette white = listDocument_->palette();
    white.setColor(QPalette::Window, Qt::white);
    listDocument_->setPalette(white);
    pnlMyNumberAuthList->setWidget(listDocument_);
    // The document's size is set by hand in dispMyNumberAuthList; a resizable widget would be
    // fitted to the viewport by the scroll area instead.
    pnlMyNumberAuthList->setWidgetResizable(false);

    pagingControls = new QVDPagingControls(window);
    // A typed page goes through the range check of pageJump. With a single page, 1 is both first
    // and last, and the first branch takes it.
    pagingControls->setPageHandler([this](int64_t page, bool typed) {
        if (typed) {
            pageJump(page);
        } else if (page == 1) {
            btnPagingFirst_Click();
        } else if (page == m_lLastPage) {
            btnPagingLast_Click();
        } else {
            goToPage(page);
        }
    });

    btnClose = mynumber::makeImageButton(window, QRectF(kWidth - 12 - 24, kHeight - 12 - 24, 24, 24), "imgBtnClSm",
                                         nullptr, "imgBtnClSmOv");
    btnClose->setToolTip(QStringLiteral("閉じる"));
    btnNextToEdit = mynumber::makeImageButton(window, QRectF((kWidth - 150) / 2.0, 18, 150, 32), "imgBtnSetChng",
                                              nullptr, "imgBtnSetChngOv", QStringLiteral("設定を変更する"));
    btnBack = mynumber::makeImageButton(window, QRectF(kWidth / 2.0 - 130, 18, 110, 30), "imgButtonBack", nullptr,
                                        "imgButtonBackOver", QStringLiteral("戻る"));
    btnBack->setTitleColor(QColor(64, 64, 64));
    btnNextToConfirm = mynumber::makeImageButton(window, QRectF(kWidth / 2.0 + 20, 18, 110, 30), "imgButtonNext",
                                                 nullptr, "imgButtonNextOver", QStringLiteral("次へ"));
    btnExecute = mynumber::makeImageButton(window, QRectF(kWidth / 2.0 + 20, 17, 120, 32), "imgBtnExec",
                                           "imgBtnExecIvd", "imgBtnExecOv", QStringLiteral("実行"));

    connect(btnClose, &QVDButton::clicked, this, [this] { btnClose_Click(); });
    connect(btnNextToEdit, &QVDButton::clicked, this, [this] { btnNextToEdit_Click(); });
    connect(btnBack, &QVDButton::clicked, this, [this] { btnBack_Click(); });
    connect(btnNextToConfirm, &QVDButton::clicked, this, [this] { btnNextToConfirm_Click(); });
    connect(btnExecute, &QVDButton::clicked, this, [this] { btnExecute_Click(); });
}

void QVDZARP0010WindowController::windowDidLoad() {
    QVDMyNumberWindowController::windowDidLoad();
    setPatternBackground(window(), "bgForm.png");
    applyModeControls();
    updateMyNumberAuthListLayout();
    updatePagingLayout();
    window()->setFocus();
}

// The reset comes first, so the timers, the ticks and the fetched list are gone before the base
// class closes a child that is still shown.
void QVDZARP0010WindowController::windowWillClose() {
    resetDisplayMode();
    QVDMyNumberWindowController::windowWillClose();
}

// Every showing fetches the list anew, including the return from the completion screen, because
// actOnClosed shows this screen through this override.
void QVDZARP0010WindowController::showSelf() {
    QVDMyNumberWindowController::showSelf();
    asyncMyNumberAuthList();
}

// ---- buttons --------------------------------------------------------------------------

void QVDZARP0010WindowController::btnClose_Click() { closeSelf(true, mynumber::kFormAuthorityList); }

// Runs a mode change after a short delay behind the processing overlay. The overlay is taken away
// before `change` runs: hiding it shows every control again, so applyModeControls has to come
// later to hide those of the other modes.
void QVDZARP0010WindowController::changeMode(std::function<void()> change) {
    dispProcessingScreen("処理中", true);
    // Kept in a member so that resetDisplayMode can drop a change still waiting. The isClosed
    // check covers a timer that fires after the window has closed.
    modeTimer_ = Clock::current().createTimer(kLayoutDelayMs, true, [this, change = std::move(change)] {
        if (isClosed()) return;
        hideProcessingScreen();
        change();
    });
    modeTimer_->start();
}

void QVDZARP0010WindowController::btnNextToEdit_Click() {
    changeMode([this] {
        m_pDisplayMode = kModeEdit;
        updataScreenLayout();
    });
}

// The ticks of the page on view are recorded here, as confirm mode offers no check box and
// btnExecute_Click sends only what the change list holds.
void QVDZARP0010WindowController::btnNextToConfirm_Click() {
    changeMode([this] {
        m_pDisplayMode = kModeConfirm;
        updateChangedMyNumberAuths();
        updataScreenLayout();
    });
}

// Goes back one mode. From confirm the change list is kept, so the edit rows come back ticked;
// from edit to list every change is dropped.
void QVDZARP0010WindowController::btnBack_Click() {
    changeMode([this] {
        if (m_pDisplayMode == kModeConfirm) {
            // The ticks stay.
            m_pDisplayMode = kModeEdit;
            updataScreenLayout();
            return;
        }
        m_pDisplayMode = kModeList;
        updataScreenLayout();
        // Has to be done before the redraw timer started by updataScreenLayout fires: that redraw
        // records the rows' ticks again, and rows not yet reset would put the dropped changes back
        // into a new change list.
        resetChangedMyNumberAuths();
    });
}

void QVDZARP0010WindowController::btnExecute_Click() { asyncSetMyNumberAuth(); }

// ---- paging ---------------------------------------------------------------------------

void QVDZARP0010WindowController::goToPage(int64_t page) {
    // Recorded before the redraw, which deletes the rows and their check boxes with them.
    updateChangedMyNumberAuths();
    m_lCurrentPage = page;
    dispMyNumberAuthList();
}

void QVDZARP0010WindowController::btnPagingFirst_Click() { goToPage(1); }

void QVDZARP0010WindowController::btnPagingBack_Click() {
    // On page 1 the page stays the same and is simply drawn again; btnPagingNext_Click does
    // likewise on the last page.
    goToPage(m_lCurrentPage > 1 ? m_lCurrentPage - 1 : m_lCurrentPage);
}

void QVDZARP0010WindowController::btnPagingNext_Click() {
    goToPage(m_lCurrentPage < m_lLastPage ? m_lCurrentPage + 1 : m_lCurrentPage);
}

void QVDZARP0010WindowController::btnPagingLast_Click() { goToPage(m_lLastPage); }

void QVDZARP0010WindowController::pageJump(int64_t page) {
    // The paging bar has refused anything but another page of the list (1142).
    if (page < 1 || page > m_lLastPage || page == m_lCurrentPage) return;
    goToPage(page);
}

void QVDZARP0010WindowController::updatePagingLayout() { pagingControls->setPages(m_lCurrentPage, m_lLastPage); }

// ---- the change list ------------------------------------------------------------------

void QVDZARP0010WindowController::updateChangedMyNumberAuths() {
    // Created on first use, together with an empty index. The index maps an account id to a
    // position in the list, so the two must always be cleared together.
    if (m_p_cChangeList == nullptr) {
        m_p_cChangeList = std::make_unique<MyNumberAuthList>();
        m_changeIndex.clear();
    }
    for (QVDMyNumberListViewItem* row : rows_) {
        auto found = m_changeIndex.find(row->accountId());
        if (found != m_changeIndex.end()) {
            // An entry once listed stays, with only its flag following the row. For example, a
            // user ticked on page 1 and unticked later remains listed as unchanged, which keeps
            // the positions of the later entries valid; asyncSetMyNumberAuth leaves such entries
            // out.
            m_p_cChangeList->getMyNumberAuthData(found->second)->setChanged(row->isAuthChanged());
        } else if (row->isAuthChanged()) {
            if (m_p_cChangeList->addMyNumberAuthData(&row->getMyNumberAuthData()) == kOk) {
                // Indexed only after a successful add, when the new entry is the last one: the
                // third entry gets position 2. A failed add leaves no index that points at another
                // user.
                m_changeIndex.emplace(row->accountId(), m_p_cChangeList->getCount() - 1);
            }
        }
    }
}

// Forgets the changes of all pages by dropping list and index, then puts back the rows on view,
// which still hold their own state. Rows of other pages need nothing, as they are built anew from
// the fetched entries.
void QVDZARP0010WindowController::resetChangedMyNumberAuths() {
    m_p_cChangeList.reset();
    m_changeIndex.clear();
    for (QVDMyNumberListViewItem* row : rows_) {
        if (row->isAuthChanged()) row->reset();
    }
}

// ---- the list -------------------------------------------------------------------------

void QVDZARP0010WindowController::asyncMyNumberAuthList() {
    // One fetch at a time: a call during a running one is ignored, and the flag is cleared by the
    // completion or by resetDisplayMode.
    if (m_bGetMyNumberAuthListIsBusy) return;
    // The answer will replace the rows, so their ticks are saved now and laid over the new entries
    // in dispMyNumberAuthList.
    updateChangedMyNumberAuths();
    dispProcessingScreen("取得中", true);
    m_bGetMyNumberAuthListIsBusy = true;
    m_iGetMyNumberAuthListErrorCode = kOk;
    // Read here on the GUI thread and passed by value, so the worker uses one fixed set of ids
    // even if the login changes meanwhile.
    const SessionIds ids = m_p_cLoginData != nullptr ? sessionIdsOf(*m_p_cLoginData) : SessionIds{};
    auto answer = std::make_shared<ListAnswer>();
    startWorker([this, ids, answer] { bwMyNumberAuthList_DoWork(ids, answer.get()); },
                [this, answer] { bwMyNumberAuthList_RunWorkerCompleted(*answer); });
}

void QVDZARP0010WindowController::bwMyNumberAuthList_DoWork(const SessionIds& ids, ListAnswer* answer) {
    // Limit 0: every user in one answer.
    const int code =
        api::getMyNumberAuthList(&answer->list, m_p_cConnectSettings, m_p_cClientData, ids.sessionId.c_str(), 0, 0);
    // The worker shows nothing itself; it leaves the code in the member for
    // bwMyNumberAuthList_RunWorkerCompleted, which runs the error rule.
    if (code != kOk) {
        endSessionAfter(code, m_p_cConnectSettings, m_p_cClientData, m_p_cLoginData, ids);
        m_iGetMyNumberAuthListErrorCode = code;
    }
}

// Takes over a good answer or applies the error rule, then ends the busy state in either case. On
// an error the list fetched earlier, if there is one, stays in place.
void QVDZARP0010WindowController::bwMyNumberAuthList_RunWorkerCompleted(ListAnswer& answer) {
    const int code = m_iGetMyNumberAuthListErrorCode;
    if (code == kOk) {
        if (!m_bGetMyNumberAuthListPending) {
            // Built completely before it replaces the old list. The announced total is carried
            // over separately, because it may differ from the number of entries received.
            auto list = std::make_unique<MyNumberAuthList>();
            list->setTotal(std::to_string(answer.list.getTotal()).c_str());
            for (int i = 0; i < answer.list.getCount(); ++i)
                list->addMyNumberAuthData(answer.list.getMyNumberAuthData(i));
            m_p_cMyNumberAuthList = std::move(list);
            dispMyNumberAuthList();
        }
    } else {
        // The error box (3219 withdraws the authority there, the screen stays);
        // 9006, 1132 and 1133 close with 5.
        const bool closing = applyErrorRule(this, code);
        // m_bMenuStart is still true only for the first fetch, as it is cleared at the end of this
        // method. kErrWithdrawing, for instance, closes the screen on that fetch but merely shows
        // its error on a later one. `closing` prevents a second close.
        if (!closing && m_bMenuStart && closesOnFirstFetch(code)) closeSelf(true);
    }
    m_bGetMyNumberAuthListIsBusy = false;
    m_iGetMyNumberAuthListErrorCode = kOk;
    hideProcessingScreen();
    // After hideProcessingScreen, which makes every control visible; this call hides those that do
    // not belong to the mode.
    updataScreenLayout();
    m_bMenuStart = false;
}

// Deletes the row widgets and empties rows_ in one go, so no pointer to a deleted row remains.
// Ticks that are to survive must have been recorded before.
void QVDZARP0010WindowController::removeRows() {
    for (QVDMyNumberListViewItem* row : rows_) delete row;
    rows_.clear();
}

// Rebuilds the rows of the current page from the fetched list, with recorded changes taking
// precedence. Does nothing before the first successful fetch or after resetDisplayMode, when no
// list is held.
void QVDZARP0010WindowController::dispMyNumberAuthList() {
    if (m_p_cMyNumberAuthList == nullptr) return;
    const MyNumberAuthList& list = *m_p_cMyNumberAuthList;
    const int64_t total = list.getTotal();
    // Never past the users held, whatever total the service announced.
    const int64_t drawable = std::min<int64_t>(total, list.getCount());
    // Zero-based and half open: page 1 covers 0 up to kPageSize, page 2 kPageSize up to twice
    // that, cut off at the users held.
    const int64_t first = (m_lCurrentPage - 1) * kPageSize;
    const int64_t end = std::min<int64_t>(drawable, m_lCurrentPage * kPageSize);

    removeRows();
    // Measured from the header cells, so these must be placed first. QRect::right() is left +
    // width - 1, hence the + 1.
    const int rowWidth = listTitleCurrentStatus->geometry().right() - listTitleLoginId->geometry().left() + 1;
    const int viewportHeight = pnlMyNumberAuthList->viewport()->height();
    // A page beyond the users held gives a negative difference; it becomes 0, and the loop below
    // then draws no rows.
    const int count = static_cast<int>(std::max<int64_t>(end - first, 0));
    // At least as tall as the viewport, so a short page still shows the white background down to
    // the bottom.
    listDocument_->resize(pnlMyNumberAuthList->viewport()->width(), std::max(kRowPitch * count, viewportHeight));
    for (int64_t i = first; i < end; ++i) {
        const MyNumberAuthData* fetched = list.getMyNumberAuthData(i);
        const MyNumberAuthData* entry = fetched;
        // A user found in the change list is drawn from that entry, so the tick reappears after
        // paging or a new fetch. The null check is needed because the lookup builds a std::string
        // from the id.
        if (const char* accountId = fetched->getAccountId(); accountId != nullptr) {
            auto changed = m_changeIndex.find(accountId);
            if (changed != m_changeIndex.end()) entry = m_p_cChangeList->getMyNumberAuthData(changed->second);
        }
        auto* row = new QVDMyNumberListViewItem(listDocument_);
        row->setMyNumberAuthData(*entry);
        // Counted within the page, so position and row colour start afresh at the top of every
        // page.
        const int index = static_cast<int>(i - first);
        row->setGeometry(0, index * kRowPitch, rowWidth, QVDMyNumberListViewItem::kHeight);
        row->setBackgroundColor(mynumber::rowColour(index));
        presentRow(*row);
        // Needed because Qt does not show a child widget added to a parent that is already
        // visible.
        row->show();
        rows_.push_back(row);
    }
    pnlMyNumberAuthList->verticalScrollBar()->setValue(0);
    // Counted from the announced total, not from the users held. The page numbers go to the paging
    // bar only now, after the new last page is known.
    m_lLastPage = lastPageFor(total, kPageSize);
    updatePagingLayout();
}

// Searches the page on view only: a user on another page has no row and gives null.
QVDMyNumberListViewItem* QVDZARP0010WindowController::rowOfLoginId(const std::string& loginId) const {
    for (QVDMyNumberListViewItem* row : rows_) {
        if (row->loginId() == loginId) return row;
    }
    return nullptr;
}

// ---- layouts --------------------------------------------------------------------------

void QVDZARP0010WindowController::presentRow(QVDMyNumberListViewItem& row) const {
    // Reads the mode at the moment of the call, so m_pDisplayMode has to be set before rows are
    // drawn or laid out. Whatever is neither confirm nor edit is presented as list.
    if (m_pDisplayMode == kModeConfirm) {
        row.disableCheckbox();
    } else if (m_pDisplayMode == kModeEdit) {
        row.showCheckbox();
    } else {
        row.hideCheckbox();
    }
}

// Sets visibility and texts from the mode alone, so it can be repeated at will, as it is after
// each overlay. btnNextToConfirm and btnExecute start at the same x and overlap btnNextToEdit, so
// no two of the three may show together.
void QVDZARP0010WindowController::applyModeControls() {
    btnClose->hide();
    btnNextToEdit->hide();
    btnNextToConfirm->hide();
    btnBack->hide();
    btnExecute->hide();
    const bool list = m_pDisplayMode == kModeList;
    const bool confirm = m_pDisplayMode == kModeConfirm;
    btnClose->setVisible(list);
    btnNextToEdit->setVisible(list);
    btnBack->setVisible(!list);
    btnNextToConfirm->setVisible(m_pDisplayMode == kModeEdit);
    btnExecute->setVisible(confirm);
    lblNotificationMessage->setVisible(confirm);
    icnNotification->setVisible(confirm);
    // The clamp keeps the index within the three entries even for a mode value outside the range.
    const ModeTexts& texts = kModeTexts[std::clamp<int64_t>(m_pDisplayMode, kModeList, kModeConfirm) - 1];
    lblTitle->setText(QString::fromUtf8(texts.title));
    lblMessage->setText(QString::fromUtf8(texts.message));
    listTitleCurrentStatus->setText(QString::fromUtf8(texts.statusHeader));
    listTitleCheckbox->setVisible(!list);
}

void QVDZARP0010WindowController::updateMyNumberAuthListLayout() {
    using Row = QVDMyNumberListViewItem;
    const bool list = m_pDisplayMode == kModeList;
    // In list mode the check box column goes and the narrower table is
    // centred again.
    const double x = list ? kTableX + Row::kCheckboxWidth / 2.0 : kTableX;
    // Removing the 51 wide column also removes one shared border, hence the + 1: a table of 700
    // becomes 650, which equals 170 + 200 + 200 + 83 less three overlaps.
    const double width = list ? kTableWidth - Row::kCheckboxWidth + 1 : kTableWidth;
    double cellX = x;
    auto place = [&](QWidget* cell, double cellWidth) {
        setWidgetFrame(cell, QRectF(cellX, kHeaderY, cellWidth, kHeaderHeight));
        // Each cell starts on the last pixel of the one before, so their borders coincide. In edit
        // mode the cells begin at x + 0, 169, 368, 567 and 617, and the last ends at x + 700;
        // without the check box column the status cell begins at x + 567.
        cellX += cellWidth - 1;
    };
    place(listTitleLoginId, Row::kLoginIdWidth);
    place(listTitleEmail, Row::kEmailWidth);
    place(listTitleNickName, Row::kNicknameWidth);
    if (!list) place(listTitleCheckbox, Row::kCheckboxWidth);
    place(listTitleCurrentStatus, Row::kCurrentWidth);
    setWidgetFrame(listHeaderBackground, QRectF(x, kHeaderY, width, kHeaderHeight));
    // Sent behind its siblings, as it spans the whole header and would otherwise cover title cells
    // created before it.
    listHeaderBackground->lower();
    // The scroll bar sits outside the table.
    const int scrollBar = pnlMyNumberAuthList->verticalScrollBar()->sizeHint().width();
    setWidgetFrame(pnlMyNumberAuthList, QRectF(x, kListY, width + scrollBar + 2, kListHeight));
    setWidgetFrame(pagingControls, QRectF(x + width - QVDPagingControls::kWidth, kPagingY, QVDPagingControls::kWidth,
                                          QVDPagingControls::kHeight));
    // Only the width follows the layout; the height depends on the number of rows and is set by
    // dispMyNumberAuthList.
    listDocument_->resize(pnlMyNumberAuthList->viewport()->width(), listDocument_->height());
    // The rows on view are adapted at once, so they match the header until the delayed redraw
    // replaces them.
    for (Row* row : rows_) {
        row->resize(static_cast<int>(width), Row::kHeight);
        presentRow(*row);
    }
}

// Applies the current mode in two steps: controls and table frames immediately, the rows after
// kLayoutDelayMs. Callers set m_pDisplayMode first.
void QVDZARP0010WindowController::updataScreenLayout() {
    applyModeControls();
    updateMyNumberAuthListLayout();
    // The page drawn again after the layout: page 1 with the ticks kept.
    redrawTimer_ = Clock::current().createTimer(kLayoutDelayMs, true, [this] {
        if (isClosed()) return;
        m_lCurrentPage = 1;
        // rows_ still holds the page drawn before, whatever m_lCurrentPage says, so its ticks can
        // be saved here just before the redraw deletes it.
        updateChangedMyNumberAuths();
        dispMyNumberAuthList();
    });
    redrawTimer_->start();
}

// Returns the screen to an empty list mode, both on closing and before the completion screen
// opens. Ticks are discarded, not recorded, and a new fetch is needed before rows appear again.
void QVDZARP0010WindowController::resetDisplayMode() {
    m_pDisplayMode = kModeList;
    m_lCurrentPage = 1;
    m_lLastPage = 1;
    // With the flag cleared, the fetch of the next showSelf is not turned away by
    // asyncMyNumberAuthList.
    m_bGetMyNumberAuthListIsBusy = false;
    m_iGetMyNumberAuthListErrorCode = kOk;
    m_bSetMyNumberAuthIsBusy = false;
    m_iSetMyNumberAuthErrorCode = kOk;
    m_iUpdateUserInfoErroCode = kOk;
    m_p_cChangeList.reset();
    m_changeIndex.clear();
    m_p_cMyNumberAuthList.reset();
    modeTimer_.reset();
    redrawTimer_.reset();
    // The state above is reset in any case, but the widgets used below exist only once the window
    // has been loaded.
    if (!isWindowLoaded()) return;
    removeRows();
    applyModeControls();
    updateMyNumberAuthListLayout();
    updatePagingLayout();
}

// ---- executing ------------------------------------------------------------------------

void QVDZARP0010WindowController::asyncSetMyNumberAuth() {
    // A second click while a change is under way is ignored, so the same change is not sent twice.
    if (m_bSetMyNumberAuthIsBusy) return;
    dispProcessingScreen("処理中", true);
    m_bSetMyNumberAuthIsBusy = true;
    m_iSetMyNumberAuthErrorCode = kOk;
    m_iUpdateUserInfoErroCode = kOk;
    // The changed users, copied here while the overlay covers the window.
    auto answer = std::make_shared<SetAnswer>();
    if (m_p_cChangeList != nullptr) {
        for (int i = 0; i < m_p_cChangeList->getCount(); ++i) {
            const MyNumberAuthData* entry = m_p_cChangeList->getMyNumberAuthData(i);
            // Entries whose tick was taken back are skipped: with two users ticked and one of them
            // unticked again, only one is copied. Without a change list the answer stays empty.
            if (entry->isChanged()) answer->changed.addMyNumberAuthData(entry);
        }
    }
    const SessionIds ids = m_p_cLoginData != nullptr ? sessionIdsOf(*m_p_cLoginData) : SessionIds{};
    std::shared_ptr<const LoginData> login = loginCopy();
    // Created even when there is no login to copy, so the worker always has a record for
    // getUserInfo to fill.
    answer->login = std::make_shared<LoginData>();
    if (login != nullptr) answer->login->copy(login.get());
    startChange([this, ids, answer] { return bwSetMyNumberAuth_DoWork(ids, answer.get()); },
                [this, answer] { bwSetMyNumberAuth_RunWorkerCompleted(*answer); },
                {QString::fromUtf8(QVDZARP0022WindowController::kMessage), nullptr,
                 [this, answer] { takeRefreshedLogin(*answer); }});
}

// Runs in the worker: sends the changes, then fetches the login data. The two failures go into
// separate members, so the completion can tell a change that was refused from one that was made
// but whose refresh failed.
int QVDZARP0010WindowController::bwSetMyNumberAuth_DoWork(const SessionIds& ids, SetAnswer* answer) {
    // No net change: nothing is sent, the completion opens all the same.
    if (answer->changed.getCount() == 0) return kChangeUntold;
    int code = api::setMyNumberAuth(&answer->changed, m_p_cConnectSettings, m_p_cClientData, ids.sessionId.c_str());
    if (code != kOk) {
        endSessionAfter(code, m_p_cConnectSettings, m_p_cClientData, m_p_cLoginData, ids);
        m_iSetMyNumberAuthErrorCode = code;
        return code;
    }
    // The login data again: a change of one's own authority reaches the
    // browser's menus. The worker fills its own copy.
    code = api::getUserInfo(answer->login.get(), m_p_cConnectSettings, m_p_cClientData, ids.sessionId.c_str());
    if (code != kOk) {
        endSessionAfter(code, m_p_cConnectSettings, m_p_cClientData, m_p_cLoginData, ids);
        m_iUpdateUserInfoErroCode = code;
        // Another refresh failure is not told: the change has been made.
        return isSessionEndCode(code) ? code : kOk;
    }
    answer->refreshed = true;
    return kOk;
}

// Copies the refreshed login data into the live record, provided the session is still the one
// asked for. If the user has logged in again under another session id, or either id is null, the
// data is dropped.
void QVDZARP0010WindowController::takeRefreshedLogin(const SetAnswer& answer) {
    if (!answer.refreshed || m_p_cLoginData == nullptr) return;
    const char* session = m_p_cLoginData->getSessionId();
    const char* asked = answer.login->getSessionId();
    // A login made meanwhile keeps its own record.
    if (session != nullptr && asked != nullptr && std::string(session) == asked) {
        m_p_cLoginData->copy(answer.login.get());
    }
}

// Opens the completion screen unless the change failed or the refresh found the session ended.
// With nothing to send, both codes are kOk and `refreshed` is false, so the login data stays as it
// is and the screen opens all the same.
void QVDZARP0010WindowController::bwSetMyNumberAuth_RunWorkerCompleted(SetAnswer& answer) {
    const int updateCode = m_iSetMyNumberAuthErrorCode;
    const int refreshCode = m_iUpdateUserInfoErroCode;
    bool opened = false;
    if (updateCode != kOk) {
        // Shown; the screen stays in confirm mode with its ticks unless the
        // session ended.
        applyErrorRule(this, updateCode);
    } else if (isSessionEndCode(refreshCode)) {
        applyErrorRule(this, refreshCode);
    } else {
        // Another refresh failure is not shown: the change has been made.
        takeRefreshedLogin(answer);
        openZARP0022Window();
        opened = true;
    }
    m_bSetMyNumberAuthIsBusy = false;
    m_iSetMyNumberAuthErrorCode = kOk;
    m_iUpdateUserInfoErroCode = kOk;
    hideProcessingScreen();
    // The overlay showed every control again.
    if (!isClosed()) {
        applyModeControls();
        // resetDisplayMode has set the pages back to 1 of 1, so the paging bar is given these
        // values again once the overlay is gone.
        if (opened) updatePagingLayout();
    }
}

// ---- the completion screen ------------------------------------------------------------

void QVDZARP0010WindowController::openZARP0022Window() {
    // Done before the child is made, so this screen is already back in list mode with no old ticks
    // when it is shown again.
    resetDisplayMode();
    auto child = makeChild(MyNumberScreen::ZARP0022, m_p_cZARP0022Window, [this] { closedZARP0022Window(); });
    if (child == nullptr) return;
    showChild(*child);
}

// Passes no exceptions, so the closed rule alone decides on the child's form id and parent-close
// flag.
void QVDZARP0010WindowController::closedZARP0022Window() {
    // Back (40) shows this screen again, which fetches the list anew; Close
    // (parent-close, 0) closes it too.
    childClosed(m_p_cZARP0022Window, mynumber::kFormAuthorityList);
}

}  // namespace tenmori
