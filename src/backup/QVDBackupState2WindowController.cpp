/*
 * Shows one backup run, either live or read back from the history after it has ended.
 * initWithParam() sets the record and mode, exec() starts a run and disp() opens the window at
 * page one. A live run's messages pass through Events to the GUI thread and change labels or rows;
 * a finished run is read page by page on a detached worker, which hands a DetailPage back. Both
 * ways end in dispFileList(), which needs m_iPage and m_iOffset set beforehand.
 * autobackupCompleted() takes the window from live to finished.
 */
#include "backup/QVDBackupState2WindowController.h"

#include <QComboBox>
#include <QEvent>
#include <QHeaderView>
#include <QLabel>
#include <QMetaObject>
#include <QPointer>
#include <QProgressBar>
#include <algorithm>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "api/ApiStorage.h"
#include "backup/BackupRunNameClashes.h"
#include "backup/BackupScreenParts.h"
#include "core/BackupFileList.h"
#include "core/ErrorInfo.h"
#include "core/FileData.h"
#include "core/HistoryList.h"
#include "core/LoginData.h"
#include "core/ResultCodes.h"
#include "core/TextHelpers.h"
#include "platform/ui/Clock.h"
#include "storage/BackupSettings.h"
#include "storage/HistoryDetailFiles.h"
#include "storage/HistoryFiles.h"
#include "ui/ElidedLabel.h"
#include "ui/ErrorRule.h"
#include "ui/Frames.h"
#include "ui/ObjectLifetime.h"
#include "ui/QVDButton.h"
#include "ui/QVDCommon.h"
#include "ui/QVDErrorSkipDialogWindowController.h"
#include "ui/QVDTableView.h"
#include "ui/QVDWindow.h"
#include "ui/RunManagement.h"
#include "ui/SessionContext.h"
#include "ui/SessionEnd.h"

namespace tenmori {
namespace {

// Vertical positions count up from the window's bottom edge: the list covers 86 to 386 and the
// header row sits on top of it at 86 + 300 = 386. The list's width leaves a margin of 10 on both
// sides: 10 + 640 + 10 = 660.
constexpr int kBackupWindowWidth = 660;
constexpr int kBackupWindowHeight = 620;
constexpr int kBackupWindowListLeft = 10;
constexpr int kBackupWindowListWidth = 640;
constexpr int kBackupWindowListBottom = 86;
constexpr int kBackupWindowListHeight = 300;
constexpr int kHeaderHeight = 22;
constexpr char kProcessing[] = "処理中";
// An error status of the whole run, not of an entry. It widens filter 10 in filtersOf() to entries
// that have no reason of their own.
constexpr char kRunErrorStatusInterrupted = '1';
// Also a status of the whole run; together with a file count below 1 it brings up the no-access
// message after a load.
constexpr char kNoAccess = '4';

// The items of the status filter, in the order of the filter table.
const char* const kFilterTitles[QVDBackupState2WindowController::kFilterCount] = {
    "すべて",   "完了",       "差分なし",   "未完了・未実行", "アクセス不可", "禁止文字検出",
    "容量不足", "通信エラー", "メモリ不足", "不慮の事態",     "中断",         "未実行",
};

// Passes the length along, so the view needs no terminating zero.
QString textOf(std::string_view text) { return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())); }

// Turns a stored entry into a list row. Progress is left unset because dispListHeader() hides that
// column for finished runs.
BackupRunRow rowOfStoredEntry(const BackupFileData& entry, char runErrorStatus, std::string_view clash) {
    BackupRunRow row;
    row.clash = textOf(clash);
    row.relativePath = QString::fromUtf8(entry.getFileRelativePath());
    row.backupPath = QString::fromUtf8(entry.getBackupRelativePath());
    // Status and reason are worked out together, since the shown pair depends on the entry's own
    // values and on how the run as a whole ended.
    const BackupRowStatus status =
        backupRowStatusOf(entry.getStatus(), entry.getErrorReason(), entry.isError(), runErrorStatus);
    row.status = status.status;
    row.reason = status.reason;
    return row;
}

}  // namespace

// The run's news, handed to the window on the GUI thread. Entry changes are
// gathered: one redraw is queued at a time, however many entries move.
class QVDBackupState2WindowController::Events {
public:
    explicit Events(QVDBackupState2WindowController* window) : relay_(window) {}

    // Takes the run's messages as its observer and passes them on to the window's thread.
    void message(const BackupRunMessage& message) {
        if (message.code == kRunMsgEntryStatus || message.code == kRunMsgEntryProgress) {
            // The message itself is dropped: entriesChanged() reads the shown rows from the run
            // again, so changes skipped in between lose nothing.
            relay_.postOnce([](QVDBackupState2WindowController* w) { w->entriesChanged(); });
            return;
        }
        // Captured by value, because the reference is good only during this call while the window
        // handles the message later.
        relay_.post([message](QVDBackupState2WindowController* w) { w->bwAutobackup_ProgressChanged(message); });
    }

private:
    RunWindowRelay<QVDBackupState2WindowController> relay_;
};

// One page of a finished run as the page loader read it.
struct QVDBackupState2WindowController::DetailPage {
    BackupFileList list;
    // Per entry of the list: the name its own clashes with, if any.
    std::vector<std::string> clashes;
    // Entries that pass the filter over the whole run, not just on this page; stays 0 if the run
    // has no files.
    int64_t count = 0;
    // The worker's own copy, filled before the thread starts and adopted by the window after the
    // work is done, so neither side touches it while the other does.
    HistoryData record;
};

QVDBackupState2WindowController::QVDBackupState2WindowController(QObject* parent) : RunStateWindowController(parent) {
    m_iFormGroup = kFormGroup;
}

// Takes the observer away first, so that the run cannot report to a window that is being
// destroyed.
QVDBackupState2WindowController::~QVDBackupState2WindowController() {
    if (run_ != nullptr) run_->setObserver(nullptr);
}

// Keeps both the shared history entry and a copy of it. Drawing uses the copy; the shared entry is
// read again when the run completes. A null history leaves the copy and the run id as they were.
void QVDBackupState2WindowController::initWithParam(HistoryData* history, char mode) {
    // Its events name this window as their sender.
    setChildWindowController(this);
    // Not owned. autobackupCompleted() reads through this pointer, so the entry has to stay in
    // place until the run has ended.
    m_p_cSharedHistoryData = history;
    if (history != nullptr) {
        m_p_cHistoryData = *history;
        m_p_sClientAutobackupId = history->getClientAutobackupId();
    }
    m_chMode.store(mode);
    // Other modes get no run, which is why the methods below test run_ for null.
    if (mode == kBackupModeAutomatic || mode == kBackupModeManual) run_ = BackupRun::initWithParam(history, mode);
    _isBtnBack = false;
}

// An existing run answers for its own mode; m_chMode counts only when there is none.
char QVDBackupState2WindowController::getMode() const { return run_ != nullptr ? run_->getMode() : m_chMode.load(); }

// ---- the run --------------------------------------------------------------------------------

void QVDBackupState2WindowController::exec() {
    // A second call during a run has no effect, and neither has a call in display mode or without
    // a run.
    if (run_ == nullptr || run_->isBusy() || getMode() == kBackupModeDisplay) return;
    BackupRunRecords records;
    records.session = session();
    records.loginData = m_p_cLoginData;
    records.backupSettings = m_p_cBackupSettings;
    records.connectSettings = m_p_cConnectSettings;
    records.clientData = m_p_cClientData;
    records.forceLogout = m_p_bForceLogout;
    records.backupHistoryList = m_p_cBackupHistoryList;
    run_->setRecords(records);
    events_ = std::make_shared<Events>(this);
    // The observer holds its own reference to the Events object, which therefore lives as long as
    // the observer does, even if events_ is replaced.
    run_->setObserver([events = events_](const BackupRunMessage& message) { events->message(message); });
    startStatusTimer();
    // Called for its effect: the lines after it and the run's first messages use controls made in
    // buildWindow(), so these have to exist even if the window has not been opened yet.
    window();
    showWholeProgress(true);
    // Comes last, so that records, observer and status timer are in place before the run can send
    // its first message.
    run_->exec();
}

// Only passes the request on. The screen changes when the run reports its completion, not here.
void QVDBackupState2WindowController::cancel(char mode) {
    if (run_ != nullptr) run_->cancel(mode);
}

// Handles one message of the run on the GUI thread. Entry changes do not come this way, as Events
// sends them to entriesChanged(); codes without a case are ignored.
void QVDBackupState2WindowController::bwAutobackup_ProgressChanged(const BackupRunMessage& message) {
    window();
    const QString text = QString::fromStdString(message.text);
    switch (message.code) {
        case kRunMsgStartAt:
            lblBackupStartAt->setText(text);
            break;
        case kRunMsgEndAtCleared:
            lblBackupEndAt->clear();
            break;
        case kRunMsgFromFolder:
            lblFromFolder->setText(text);
            lblFromFolder->setToolTip(text);
            break;
        case kRunMsgToFolder:
            // The destination is a path on the service and goes through shownServicePath(), while
            // the local source folder above is shown as it comes.
            lblToFolder->setText(shownServicePath(text));
            lblToFolder->setToolTip(shownServicePath(text));
            break;
        case kRunMsgFileCount:
            dispFileCount();
            break;
        case kRunMsgFileSize:
            dispFileSize();
            break;
        case kRunMsgListReady:
            m_lFileCount = run_->fileCount();
            m_iAllPage = run_->allPage();
            // Page 0 means that nothing has set a page yet. Left at 0, pageText() would compute a
            // first row below 1.
            if (m_iPage == 0) m_iPage = 1;
            // A hidden window needs no drawing now, because disp() draws the list when it opens.
            if (isVisible()) dispFileList();
            break;
        case kRunMsgWarning: {
            // Told without stopping the run.
            auto dialog = makeShared<QVDErrorSkipDialogWindowController>();
            // The handler gets a plain pointer: a shared one would make the dialog own itself
            // through its own closed event and never be freed.
            QVDErrorSkipDialogWindowController* raw = dialog.get();
            dialog->setClosedEvent(shared_from_this(),
                                   [this, raw](const QVariant&) { closedErrorSkipDialogForm(raw); });
            dialog->setType(QVDErrorSkipDialogWindowController::kTypeInformation);
            dialog->setButtonType(QVDErrorSkipDialogWindowController::kButtonOk);
            dialog->setMessage(text);
            dialog->setMessageAreaHeight(140);
            // Holds the dialog until it is closed. Several warnings can be open at once, hence a
            // list; the entry goes in before showing so that the closed handler finds it.
            warnings_.push_back(dialog);
            dialog->showSelf();
            break;
        }
        case kRunMsgCompleted:
            autobackupCompleted(message);
            break;
        default:
            break;
    }
}

// Lets go of the closed dialog. The pointer serves only for comparison and is not followed.
void QVDBackupState2WindowController::closedErrorSkipDialogForm(QVDErrorSkipDialogWindowController* dialog) {
    std::erase_if(warnings_, [dialog](const auto& held) { return held.get() == dialog; });
}

// Refreshes the rows in place. Unlike dispFileList() it neither replaces the rows nor scrolls to
// the top, so the reader's position survives the many updates of a run.
void QVDBackupState2WindowController::entriesChanged() {
    if (!showsRunRows() || !isVisible() || model_ == nullptr) return;
    const std::vector<BackupRunRow> rows = runRows();
    for (size_t k = 0; k < rows.size(); ++k) {
        // k counts from the top of the page, matching runRows(), which starts at m_iOffset. Paths
        // and clashes are not refreshed here.
        model_->updateRow(static_cast<int>(k), rows[k].progress, rows[k].status, rows[k].reason);
    }
}

// Turns the live window into one for a finished run. The timer stops first, so that no later tick
// writes a running text over the final status.
void QVDBackupState2WindowController::autobackupCompleted(const BackupRunMessage& message) {
    stopStatusTimer();
    showWholeProgress(false);
    if (m_p_cSharedHistoryData != nullptr) {
        // Other threads change history entries under this same lock, as the detail worker does, so
        // the copy must be taken under it to be whole.
        std::lock_guard lock(historyListLock(m_p_cBackupHistoryList));
        m_p_cHistoryData = *m_p_cSharedHistoryData;
    }
    lblBackupEndAt->setText(QString::fromStdString(message.text));
    dispStatus(QString::fromStdString(message.text2));
    m_chMode.store(kBackupModeDisplay);
    if (isVisible()) {
        cmbFilteringStatus->show();
        // Notes the filter as already drawn, so that choosing the same item again starts no load.
        m_lDisplayFilteringStatusIndex = cmbFilteringStatus->currentIndex();
        changePrevButtonState();
        changeNextButtonState();
    } else {
        // With nobody looking at the result, the window closes instead of turning into a display.
        closeSelf(false);
    }
}

// ---- building and showing --------------------------------------------------------------------

void QVDBackupState2WindowController::buildWindow(QVDWindow* window) {
    // The controls get the window as their Qt parent and are deleted with it; the member pointers
    // do not own them.
    Frame frame;
    frame.width = kBackupWindowWidth;
    frame.height = kBackupWindowHeight;
    frame.tabsY = 576;
    frame.timesY = 536;
    frame.fromTitle = QStringLiteral("バックアップ元");
    frame.toTitle = QStringLiteral("バックアップ先");
    frame.statusY = 434;
    frame.pagingY = 50;
    frame.pageLabel = QRectF(170, 52, 320, 22);
    frame.backY = 10;
    const TimeLabels times = buildRunFrame(
        window, frame, [this] { picBackupState_Click(); }, [this] { picRestoreState_Click(); });
    lblBackupStartAt = times.startAt;
    lblBackupEndAt = times.endAt;
    backupScreenLabel(window, QRectF(20, 458, 90, 22), QStringLiteral("ファイル数"));
    lblBackupFileCount = backupScreenLabel(window, QRectF(110, 458, 200, 22), QString());
    backupScreenLabel(window, QRectF(330, 458, 90, 22), QStringLiteral("合計サイズ"));
    lblBackupFileSizeText = backupScreenLabel(window, QRectF(420, 458, 200, 22), QString());
    cmbFilteringStatus = new QComboBox(window);
    // An item's position is its filter number in filtersOf(), so the titles and the cases there
    // must keep the same order.
    for (const char* title : kFilterTitles) cmbFilteringStatus->addItem(QString::fromUtf8(title));
    // Right-aligned with the list: 10 + 640 - 180 = 470, so the box ends at 650, where the list
    // ends.
    setWidgetFrame(cmbFilteringStatus, QRectF(kBackupWindowListLeft + kBackupWindowListWidth - 180, 410, 180, 24));
    // Filtering works on the stored detail, so the box stays hidden until a finished run is shown.
    cmbFilteringStatus->hide();
    // Connected after the items are added, because the first item added to an empty combo box
    // moves the index from -1 to 0 and would start a load.
    QObject::connect(cmbFilteringStatus, &QComboBox::currentIndexChanged, this,
                     [this](int) { cmbFilteringStatus_SelectedIndexChanged(); });

    const double headerY = kBackupWindowListBottom + kBackupWindowListHeight;
    // Neighbouring headers overlap by one unit so that their borders fall on one line: the first
    // covers 10 to 190, the second starts at 189. dispListHeader() moves them again to suit the
    // kind of run shown.
    lblFileRelativePathHeader = backupScreenHeader(window, QRectF(kBackupWindowListLeft, headerY, 180, kHeaderHeight),
                                                   QStringLiteral("バックアップ元"));
    lblBackupRelativePathHeader = backupScreenHeader(
        window, QRectF(kBackupWindowListLeft + 179, headerY, 181, kHeaderHeight), QStringLiteral("バックアップ先"));
    lblSituationHeader = backupScreenHeader(window, QRectF(kBackupWindowListLeft + 359, headerY, 141, kHeaderHeight),
                                            QStringLiteral("進捗"));
    lblStatusHeader = backupScreenHeader(window, QRectF(kBackupWindowListLeft + 499, headerY, 141, kHeaderHeight),
                                         QStringLiteral("状況"));

    pnlHistoryDetailList = new QVDTableView(window);
    // Setting a model does not hand over ownership, so the view is made its parent and deletes it.
    model_ = new BackupRunListModel(pnlHistoryDetailList);
    pnlHistoryDetailList->setModel(model_);
    pnlHistoryDetailList->setItemDelegate(new BackupRunListDelegate(pnlHistoryDetailList));
    // The four labels above serve as the visible header. The hidden one still carries the column
    // widths set in dispListHeader().
    pnlHistoryDetailList->horizontalHeader()->hide();
    pnlHistoryDetailList->verticalHeader()->setDefaultSectionSize(kRowHeight);
    pnlHistoryDetailList->setSelectionMode(QAbstractItemView::NoSelection);
    pnlHistoryDetailList->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    pnlHistoryDetailList->setFocusPolicy(Qt::NoFocus);
    setWidgetFrame(pnlHistoryDetailList, QRectF(kBackupWindowListLeft, kBackupWindowListBottom, kBackupWindowListWidth,
                                                kBackupWindowListHeight));
}

void QVDBackupState2WindowController::windowDidLoad() {
    RunStateWindowController::windowDidLoad();
    // Restores the chosen filter with signals off; otherwise setting the index could start a load
    // while the window is still being set up.
    cmbFilteringStatus->blockSignals(true);
    cmbFilteringStatus->setCurrentIndex(static_cast<int>(m_lFilteringStatusIndex));
    cmbFilteringStatus->blockSignals(false);
}

void QVDBackupState2WindowController::windowWillClose() {
    // A working run whose window really closes is cancelled; it still ends
    // with the service and in the history.
    if (run_ != nullptr) {
        // The observer goes before the cancel, so that the run's closing messages do not reach a
        // window that is going away.
        run_->setObserver(nullptr);
        if (run_->isBusy()) run_->cancel(kBackupModeCancel);
    }
    RunStateWindowController::windowWillClose();
}

// ---- the buttons and the filter ------------------------------------------------------------

void QVDBackupState2WindowController::picRestoreState_Click() { leaveForTab(kFormRestoreState); }

// Offset 0 is the first page, so there is nothing before it.
void QVDBackupState2WindowController::btnListPrev_Click() {
    if (m_iOffset <= 0) return;
    showPage(m_iPage - 1);
}

void QVDBackupState2WindowController::btnListNext_Click() {
    // A finished run's total here counts its files without regard to the filter. The filtered page
    // count is checked in changeNextButtonState(), which disables the button on the last filtered
    // page.
    const int64_t total = showsRunRows() ? run_->fileCount() : m_p_cHistoryData.getFileCount();
    if (m_iOffset + kRowsPerPage >= total) return;
    showPage(m_iPage + 1);
}

void QVDBackupState2WindowController::cmbFilteringStatus_SelectedIndexChanged() {
    const int64_t selected = cmbFilteringStatus->currentIndex();
    // Compares with the filter last drawn, not the one last chosen; dispFileList() brings the two
    // together once the rows are there.
    if (selected == m_lDisplayFilteringStatusIndex) return;
    m_lFilteringStatusIndex = selected;
    readsFile_ = true;
    // Back to the first page, since the old offset may lie beyond the end of a shorter filtered
    // list.
    showPage(1);
}

// Moves to a page and puts the overlay up until dispFileList() takes it down. A finished run is
// drawn later, when the worker returns; a live one is drawn at once from memory.
void QVDBackupState2WindowController::showPage(int page) {
    dispProcessingScreen(kProcessing, true);
    m_iPage = std::max(1, page);
    // Page and offset must change together. If a page held 20 rows, page 3 would start at offset 2
    // * 20 = 40. The cast comes first so that the product is computed in 64 bits.
    m_iOffset = static_cast<int64_t>(m_iPage - 1) * kRowsPerPage;
    if (isDisplayWindow()) {
        readsFile_ = true;
        asyncLoadAutobackupHistoryDetail();
    } else {
        dispFileList();
    }
}

// ---- opening ----------------------------------------------------------------------------------

void QVDBackupState2WindowController::disp() {
    // Opening starts at the first page, but the chosen filter is kept.
    m_iPage = 1;
    m_iOffset = 0;
    if (isDisplayWindow()) {
        window();
        cmbFilteringStatus->show();
        // Signals are off so that setting the index does not start a load besides the one below.
        cmbFilteringStatus->blockSignals(true);
        cmbFilteringStatus->setCurrentIndex(static_cast<int>(m_lFilteringStatusIndex));
        cmbFilteringStatus->blockSignals(false);
        readsFile_ = true;
        asyncLoadAutobackupHistoryDetail();
    } else {
        dispFileList();
    }
    // Does not wait for the worker: a finished run's window opens first and gets its rows when the
    // load completes.
    showSelf();
}

// Translates a filter number into the status and error values an entry may have. Filter 5, for
// instance, gives the status list '2', '5' and the error list '3', so an entry needs one of those
// statuses and that error. Number 0 and unknown numbers let everything pass.
QVDBackupState2WindowController::Filters QVDBackupState2WindowController::filtersOf(int64_t index,
                                                                                    char runErrorStatus) {
    // Up to seven values each; '0' ends a list and "0" alone lets everything
    // pass; a 0 byte stands for an entry without a value.
    auto list = [](std::initializer_list<char> values) {
        std::array<char, 7> bytes;
        // The padding is the character '0', not a 0 byte, because a 0 byte is itself a value to
        // match: {'1', 0} becomes '1', 0, '0', '0' and so on.
        bytes.fill('0');
        size_t i = 0;
        // There is no bounds check, so a list must not exceed seven values; the longest below has
        // two.
        for (char value : values) bytes[i++] = value;
        return bytes;
    };
    switch (index) {
        case 1:
            return {list({'1'}), list({})};
        case 2:
            return {list({'4'}), list({})};
        case 3:
            return {list({'2', '5'}), list({})};
        case 4:
            return {list({'2'}), list({'4'})};
        case 5:
            return {list({'2', '5'}), list({'3'})};
        case 6:
            return {list({'2'}), list({'2'})};
        case 7:
            return {list({'2'}), list({'5'})};
        case 8:
            return {list({'2'}), list({'6'})};
        case 9:
            return {list({'2'}), list({'9'})};
        case 10:
            // In an interrupted run, entries with status '2' and no error value count as
            // interrupted too; otherwise only those marked '1' do.
            return runErrorStatus == kRunErrorStatusInterrupted ? Filters{list({'2'}), list({'1', 0})}
                                                                : Filters{list({'2'}), list({'1'})};
        case 11:
            return {list({'5'}), list({0})};
        default:
            return {list({}), list({})};
    }
}

// Reads the current page of a finished run. The GUI thread gathers copies of what is needed, the
// worker looks up the destination and reads the stored detail, and the result is queued back to
// the GUI thread.
void QVDBackupState2WindowController::asyncLoadAutobackupHistoryDetail() {
    // Pairs with endDetailLoad() in the completion. Once this has returned true, each path below
    // has to reach that completion.
    if (!beginDetailLoad()) return;
    // The worker holds the session while it uses the session's history, so
    // that a logout meanwhile cannot free the list under it; the history of
    // an ended session is left alone.
    bool sessionUsable = false;
    std::shared_ptr<SessionContext> session = holdSession(&sessionUsable);
    // reacquisitionHistoryData: the record as the history holds it now.
    HistoryList* history = sessionUsable ? m_p_cBackupHistoryList : nullptr;
    if (history != nullptr) {
        std::lock_guard lock(historyListLock(history));
        // If the history no longer has the run, the copy held so far is used.
        if (const HistoryData* entry = history->findHistoryData('2', m_p_sClientAutobackupId.c_str())) {
            m_p_cHistoryData = *entry;
        }
    }
    // Worked out after the record is refreshed, because filter 10 depends on the run's error
    // status.
    const Filters filters = filtersOf(m_lFilteringStatusIndex, m_p_cHistoryData.getErrorStatus());
    const std::string accountId =
        sessionUsable && m_p_cBackupSettings != nullptr ? m_p_cBackupSettings->getAccountId() : "";
    const std::string runId = m_p_sClientAutobackupId;
    const int64_t offset = m_iOffset;
    auto page = std::make_shared<DetailPage>();
    page->record = m_p_cHistoryData;
    // The worker signs its request with a private copy of the login, so changes made on the GUI
    // thread meanwhile do not reach it. The shared login is passed on only to end the session.
    auto login = std::make_shared<LoginData>();
    if (m_p_cLoginData != nullptr) login->copy(m_p_cLoginData);
    ConnectSettings* connectSettings = m_p_cConnectSettings;
    ClientData* clientData = m_p_cClientData;
    LoginData* sharedLogin = m_p_cLoginData;
    std::shared_ptr<std::atomic<bool>> cancel = detailLoadCancel();
    QPointer<QVDBackupState2WindowController> self(this);
    // Keeps the window alive until the worker has queued its result. The queued call itself holds
    // only the QPointer, so it does not prolong the window's life and is skipped if the window is
    // gone.
    std::shared_ptr<QVDWindowController> keep = shared_from_this();
    std::thread([self, keep, cancel, accountId, runId, offset, page, filters, session, history, login, connectSettings,
                 clientData, sharedLogin, atWork = detailLoadAtWork()] {
        // bwAutobackupHistoryDetail_DoWork
        int rc = kOk;
        // The steps sit in an inner lambda so that an early return leaves only the work; the
        // result is still sent below and the load is ended.
        [&] {
            // A cancelled load keeps kOk as its code. The completion learns of the cancel from
            // endDetailLoad() instead.
            if (cancel->load()) return;
            HistoryData& record = page->record;
            if (present(record.getToFolderId()) && connectSettings != nullptr && clientData != nullptr) {
                FileData destination;
                const SessionIds ids = sessionIdsOf(*login);
                const int detail = api::getFileDetail(&destination, connectSettings, clientData, login.get(),
                                                      ids.sessionId.c_str(), record.getToFolderId());
                // Only a code that ends the session stops the load here. After other failures the
                // stored destination name stays and the list is still read.
                if (endsSession(detail)) {
                    rc = endSessionAfter(detail, connectSettings, clientData, sharedLogin, ids);
                    return;
                }
                // The session is checked again because it may have ended during the request to the
                // service.
                if (detail == kOk && history != nullptr && (session == nullptr || !session->hasEnded())) {
                    // The destination as it is called now.
                    record.setToFolder(destination.getFilePath());
                    std::lock_guard lock(historyListLock(history));
                    // Looked up again by id: the lock was not held during the request, so the list
                    // may have changed and an earlier pointer could be stale.
                    if (HistoryData* entry = history->findHistoryData('2', runId.c_str())) {
                        entry->setToFolder(destination.getFilePath());
                    }
                    // Still under the history lock, so the list cannot change while it is written.
                    // If saving fails, the load ends with that error.
                    rc = saveBackupHistoryList(history, accountId.c_str());
                    if (rc != kOk) return;
                }
            }
            if (cancel->load()) return;
            // A run without files has no detail to read; the page goes back empty with a count of
            // 0 and no error.
            if (record.getFileCount() < 1) return;
            rc = getBackupHistoryDetailList(&page->list, accountId.c_str(), runId.c_str(), filters.status.data(),
                                            filters.error.data(), kRowsPerPage, offset);
            if (rc != kOk || cancel->load()) return;
            // Clashes are matched to entries by position, so they are built from this very list.
            page->clashes = storedNameClashes(page->list, accountId.c_str(), runId.c_str());
            if (cancel->load()) return;
            uint64_t count = 0;
            // The page holds at most kRowsPerPage entries, so the filtered total for the page
            // count needs its own query.
            rc = getBackupHistoryDetailCount(&count, accountId.c_str(), runId.c_str(), filters.status.data(),
                                             filters.error.data());
            page->count = static_cast<int64_t>(count);
        }();
        // Widgets may be touched only on the GUI thread, hence the queued call.
        QMetaObject::invokeMethod(
            keep.get(),
            [self, rc, page] {
                if (self != nullptr) self->bwAutobackupHistoryDetail_RunWorkerCompleted(rc, page);
            },
            Qt::QueuedConnection);
    }).detach();
}

// Takes the worker's result on the GUI thread: record and labels first, then rows and page count.
void QVDBackupState2WindowController::bwAutobackupHistoryDetail_RunWorkerCompleted(int code,
                                                                                   std::shared_ptr<DetailPage> page) {
    // Comes before the checks that return, so that the load is ended even for a closed window.
    const bool cancelled = endDetailLoad();
    if (isClosed()) return;
    m_p_cHistoryData = page->record;
    // A record that cannot be shown takes the same error path as a failed load.
    if (code == kOk) code = dispHistoryData(m_p_cHistoryData);
    if (code != kOk) {
        // Read before the flag is set below. A maintenance error is therefore still told the first
        // time, and kept quiet once a forced logout is already under way.
        const bool forced = m_p_bForceLogout != nullptr && m_p_bForceLogout->load();
        if (code != kErrMaintenance || !forced) QVDCommon::displayError(code);
        if (endsSession(code) && m_p_bForceLogout != nullptr) m_p_bForceLogout->store(true);
        if (isVisible()) closeSelf(false);
        return;
    }
    // A cancelled load may hold only part of a page, so the rows and the count on screen are left
    // alone.
    if (cancelled) return;
    m_lFileCount = page->count;
    m_iAllPage = pagesOf(m_lFileCount);
    std::vector<BackupRunRow> rows;
    rows.reserve(static_cast<size_t>(page->list.getCount()));
    size_t k = 0;
    for (const auto& entry : page->list) {
        // The clash list can be shorter than the page, so entries beyond its end count as having
        // none.
        const std::string_view clash = k < page->clashes.size() ? std::string_view(page->clashes[k]) : "";
        rows.push_back(rowOfStoredEntry(*entry, m_p_cHistoryData.getErrorStatus(), clash));
        ++k;
    }
    // Must come before dispFileList(), which fills the model itself only for a live run.
    model_->setRows(std::move(rows));
    dispFileList();
    if (m_p_cHistoryData.getErrorStatus() == kNoAccess && m_p_cHistoryData.getFileCount() < 1) {
        // A source that could not be read at all: said, and the window stays.
        QVDCommon::displayError(kErrBackupSourceNoRight);
    }
}

// ---- drawing ------------------------------------------------------------------------------

std::vector<BackupRunRow> QVDBackupState2WindowController::runRows() const {
    // Builds the current page from the running backup's own list; without a run or a list the
    // result is empty.
    std::vector<BackupRunRow> rows;
    const BackupFileList* list = run_ != nullptr ? run_->runList() : nullptr;
    if (list == nullptr) return rows;
    // Clips the last page: with 45 entries, offset 40 and 20 rows a page, the end is min(45, 60) =
    // 45 and five rows result.
    const int64_t end = std::min(list->getCount(), m_iOffset + kRowsPerPage);
    for (int64_t i = m_iOffset; i < end; ++i) {
        const BackupFileData* entry = list->getBackupFileData(i);
        BackupRunRow row;
        row.relativePath = QString::fromUtf8(entry->getFileRelativePath());
        // The live list offers one path for both columns; a separate backup path is read only from
        // stored entries.
        row.backupPath = row.relativePath;
        // The run is asked by position in the whole list, not by row on the page.
        row.progress = run_->entrySituation(i);
        row.status = run_->entryStatus(i);
        row.reason = run_->entryErrorStatus(i);
        row.clash = textOf(run_->nameClashOf(i));
        rows.push_back(std::move(row));
    }
    return rows;
}

int QVDBackupState2WindowController::dispListHeader() {
    const double y = kBackupWindowListBottom + kBackupWindowListHeight;
    const bool live = showsRunRows();
    // Either layout fills the list's 640: a live run has 180 + 180 + 140 + 140, a finished one 250
    // + 250 + 140 with the progress column hidden.
    const int width = live ? 180 : 250;
    setWidgetFrame(lblFileRelativePathHeader, QRectF(kBackupWindowListLeft, y, width, kHeaderHeight));
    // Starts one unit early and is one wider, to share its border with both neighbours. For a
    // finished run it covers 259 to 510 and the status header starts at 509.
    setWidgetFrame(lblBackupRelativePathHeader, QRectF(kBackupWindowListLeft + width - 1, y, width + 1, kHeaderHeight));
    lblSituationHeader->setVisible(live);
    setWidgetFrame(lblStatusHeader, QRectF(kBackupWindowListLeft + 499, y, 141, kHeaderHeight));
    QHeaderView* columns = pnlHistoryDetailList->horizontalHeader();
    columns->resizeSection(BackupRunListModel::kRelativePath, width);
    columns->resizeSection(BackupRunListModel::kBackupPath, width);
    columns->resizeSection(BackupRunListModel::kSituation, live ? 140 : 0);
    columns->setSectionHidden(BackupRunListModel::kSituation, !live);
    columns->resizeSection(BackupRunListModel::kStatus, 140);
    return kOk;
}

// Draws the current page and everything that depends on it. A live run's rows are fetched here; a
// finished run's rows are already in the model.
void QVDBackupState2WindowController::dispFileList() {
    window();
    dispListHeader();
    if (showsRunRows()) {
        m_lFileCount = run_->runList() != nullptr ? run_->fileCount() : 0;
        m_iAllPage = run_->allPage();
        model_->setRows(runRows());
    }
    pnlHistoryDetailList->scrollToTop();
    lblPage->setText(pageText(m_iPage, m_lFileCount));
    changePrevButtonState();
    changeNextButtonState();
    // From now on this filter counts as drawn, which is what
    // cmbFilteringStatus_SelectedIndexChanged() compares with.
    if (isDisplayWindow()) m_lDisplayFilteringStatusIndex = cmbFilteringStatus->currentIndex();
    // The overlay goes only once there is a page to show. For a live run the list-ready message
    // draws again when the list is there.
    if (m_iAllPage >= 1) {
        hideProcessingScreen();
        if (isDisplayWindow()) {
            showWholeProgress(false);
        } else {
            cmbFilteringStatus->hide();
        }
    }
    // The overlay brings every control back when it goes: the progress
    // column's header shows only with the run's own rows.
    lblSituationHeader->setVisible(showsRunRows());
}

void QVDBackupState2WindowController::changePrevButtonState() { btnListPrev->setEnabled(m_iPage > 1); }

void QVDBackupState2WindowController::changeNextButtonState() {
    const int64_t total = showsRunRows() ? run_->fileCount() : m_p_cHistoryData.getFileCount();
    // Both limits are needed: m_iAllPage follows the filter, total does not. With 45 files, 20
    // rows a page and a filter that leaves 12, there is one page, so the button is off although 20
    // < 45.
    btnListNext->setEnabled(m_iPage < m_iAllPage && m_iOffset + kRowsPerPage < total);
}

// Fills the labels from a record and returns the first failing code, which the caller treats like
// a failed load.
int QVDBackupState2WindowController::dispHistoryData(const HistoryData& record) {
    window();
    std::string start;
    // Converted before any label is set, so a bad start time leaves the old texts standing. The
    // end time below has no such check.
    int rc = convDatetimeToDatetimestr(&start, record.getStartAt());
    if (rc != kOk) return rc;
    lblBackupStartAt->setText(QString::fromStdString(start));
    lblBackupEndAt->setText(datetimeText(record.getEndAt()));
    showFolders(QString::fromUtf8(record.getFromFolder()), shownServicePath(QString::fromUtf8(record.getToFolder())));
    // For these two statuses count and size are left blank instead of showing the record's
    // numbers.
    if (record.getStatus() == '3' || record.getStatus() == '4') {
        lblBackupFileCount->clear();
        lblBackupFileSizeText->clear();
    } else {
        lblBackupFileCount->setText(QStringLiteral("%1ファイル").arg(record.getFileCount()));
        lblBackupFileSizeText->setText(QString::fromUtf8(record.getFileSizeText()));
        lblBackupFileCount->setStyleSheet(QStringLiteral("color: black"));
        lblBackupFileSizeText->setStyleSheet(QStringLiteral("color: black"));
    }
    // A record without a status gets an empty line and counts as success; getStatusText() is not
    // asked.
    if (record.getStatus() == 0) {
        dispStatus(QString());
        return kOk;
    }
    std::string text;
    rc = record.getStatusText(&text);
    if (rc != kOk) return rc;
    dispStatus(QString::fromStdString(text));
    return kOk;
}

// Shows a fixed text, such as a run's final status, and empties the second line. The overload with
// numbers is for a run in progress.
void QVDBackupState2WindowController::dispStatus(const QString& text) {
    lblStatus->setText(text);
    lblStatus->setStyleSheet(QStringLiteral("color: black"));
    lblStatus2->clear();
}

// Until the search for files has ended the number is still growing, so it is shown as being
// calculated. A negative count is shown as 0.
void QVDBackupState2WindowController::dispFileCount() {
    if (run_ == nullptr) return;
    window();
    const int64_t count = std::max<int64_t>(0, run_->fileCount());
    if (run_->searchTargetEnded()) {
        lblBackupFileCount->setText(QStringLiteral("%1ファイル").arg(count));
        lblBackupFileCount->setStyleSheet(QStringLiteral("color: black"));
    } else {
        lblBackupFileCount->setText(QStringLiteral("計算中（%1ファイル）").arg(count));
    }
}

void QVDBackupState2WindowController::dispFileSize() {
    if (run_ == nullptr) return;
    window();
    std::string size;
    // If the size cannot be put into words, the label keeps its last text.
    if (getSizeText(&size, run_->fileSize()) != kOk) return;
    if (run_->searchTargetEnded()) {
        lblBackupFileSizeText->setText(QString::fromStdString(size));
        lblBackupFileSizeText->setStyleSheet(QStringLiteral("color: black"));
    } else {
        lblBackupFileSizeText->setText(QStringLiteral("計算中（%1）").arg(QString::fromStdString(size)));
    }
}

// Pages count from 1. With 20 rows a page, page 3 of 45 files runs from 3 * 20 - 19 = 41 to
// min(45, 60) = 45. Without files only the total is given.
QString QVDBackupState2WindowController::pageText(int page, int64_t fileCount) {
    if (fileCount < 1) return QStringLiteral("（全 %1件）").arg(fileCount);
    const int64_t first = static_cast<int64_t>(page) * kRowsPerPage - (kRowsPerPage - 1);
    const int64_t last = std::min<int64_t>(fileCount, static_cast<int64_t>(page) * kRowsPerPage);
    return QStringLiteral("%1〜%2件目を表示（全 %3件）").arg(first).arg(last).arg(fileCount);
}

// During the search the total is not final, so only a running text appears; after it, 12 of 45
// files done reads as those two numbers. The last value, the completed size, is not used.
void QVDBackupState2WindowController::dispStatus(int64_t fileCount, int64_t completedFileCount, int64_t elapsedSeconds,
                                                 int64_t) {
    const QString text =
        run_ != nullptr && !run_->searchTargetEnded()
            ? QStringLiteral("実行中")
            : QStringLiteral("現在%1ファイル中%2ファイルが完了しています。").arg(fileCount).arg(completedFileCount);
    dispRunStatus(text, elapsedSeconds, fileCount, completedFileCount);
}

// Polls the run for the figures that change with time. Count and size are redrawn here only until
// the search ends.
void QVDBackupState2WindowController::tmrStatus_Tick() {
    if (run_ == nullptr || isDisplayWindow()) return;
    if (!run_->searchTargetEnded()) {
        dispFileCount();
        dispFileSize();
    }
    // Held at 0 or more, as the computer's clock may be set back during a run and the difference
    // would then be negative.
    const int64_t elapsed =
        std::max<int64_t>(0, Clock::current().now().toSecsSinceEpoch() - static_cast<int64_t>(run_->startTime()));
    dispStatus(std::max<int64_t>(0, run_->fileCount()), run_->completedFileCount(), elapsed, run_->completedFileSize());
}

}  // namespace tenmori
