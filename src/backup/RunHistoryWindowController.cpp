/*
 * Runs a window that lists a run history in pages, repairs entries whose run is gone and redraws
 * on a timer. showSelf opens one forced run or starts asyncLoadHistory, whose detached worker
 * posts its result back to the GUI thread; historyLoaded then draws through dispScreen. The tick
 * and the page buttons end in dispScreen too. Entries are read and changed under settingsSaveLock,
 * while rows are filled from copies after its release. buildHistoryWindow has to run before any
 * drawing, because dispScreen uses the widgets it creates.
 */
#include "backup/RunHistoryWindowController.h"

#include <QLabel>
#include <QMetaObject>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <algorithm>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <utility>

#include "backup/BackupScreenParts.h"
#include "backup/RunHistoryRules.h"
#include "core/HistoryData.h"
#include "core/HistoryList.h"
#include "core/LoginData.h"
#include "core/ResultCodes.h"
#include "core/TextHelpers.h"
#include "platform/ui/Clock.h"
#include "ui/ElidedLabel.h"
#include "ui/ErrorRule.h"
#include "ui/Fonts.h"
#include "ui/Frames.h"
#include "ui/QVDButton.h"
#include "ui/QVDStatusLabel.h"
#include "ui/QVDWindow.h"
#include "ui/RunManagement.h"
#include "ui/SessionContext.h"
#include "ui/SessionEnd.h"

namespace tenmori {

namespace {

constexpr int kListLeft = 10;
// Wider than the columns: the rows' button cells at their right edge leave
// the state cell room for a state with its reason.
constexpr int kListWidth = 840;
constexpr int kListBottom = 60;
constexpr int kListHeight = 400;
// The list with the same margin on both sides: 10 * 2 + 840 = 860.
constexpr int kWidth = kListLeft * 2 + kListWidth;
constexpr int kHeight = 560;
constexpr int kToolTipCut = 1000;

}  // namespace

// The cancel flag lives behind a shared pointer because the load worker takes its own reference to
// it and reads it from another thread.
RunHistoryWindowController::RunHistoryWindowController(int ownFormId, int rowPitch, QObject* parent)
    : QVDExWindowController(parent),
      ownFormId_(ownFormId),
      rowPitch_(rowPitch),
      rowFont_(layoutFont(QStringLiteral("Lucida Grande"), 10)),
      historyIsBusy_(std::make_shared<std::atomic<bool>>(false)),
      historyCancellationPending_(std::make_shared<std::atomic<bool>>(false)) {
    m_iFormGroup = kFormGroup;
}

RunHistoryWindowController::~RunHistoryWindowController() = default;

// ---- building and opening --------------------------------------------------------------------

void RunHistoryWindowController::buildHistoryWindow(QVDWindow* window, const std::vector<Column>& columns) {
    window->setFixedSize(kWidth, kHeight);
    window->setWindowFlag(Qt::WindowMinMaxButtonsHint, false);

    std::tie(picBackupState, picRestoreState) = backupStateTabs(
        window, 516, this, [this] { picBackupState_Click(); }, [this] { picRestoreState_Click(); });

    const double headerY = kListBottom + kListHeight;
    for (const Column& column : columns) {
        // The last header reaches the list's right edge.
        const int width = &column == &columns.back() ? kListWidth - column.x : column.width;
        backupScreenHeader(window, QRectF(kListLeft + column.x, headerY, width, 22), QString::fromUtf8(column.title));
    }
    pnlHistoryList = new QScrollArea(window);
    pnlHistoryList->setWidgetResizable(false);
    pnlHistoryList->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    pnlHistoryList->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setWidgetFrame(pnlHistoryList, QRectF(kListLeft, kListBottom, kListWidth, kListHeight));
    // An empty placeholder that dispScreen replaces with the first page of rows.
    pnlHistoryList->setWidget(new QWidget());

    btnListPrev = backupPageButton(window, QRectF(kListLeft, 20, 80, 26), false);
    btnListNext = backupPageButton(window, QRectF(kListLeft + kListWidth - 80, 20, 80, 26), true);
    QObject::connect(btnListPrev, &QPushButton::clicked, this, [this] { btnListPrev_Click(); });
    QObject::connect(btnListNext, &QPushButton::clicked, this, [this] { btnListNext_Click(); });
    lblPage = backupScreenLabel(window, QRectF(kWidth / 2 - 100, 22, 200, 22), QString());
    lblPage->setAlignment(Qt::AlignCenter);
}

void RunHistoryWindowController::windowDidLoad() {
    QVDExWindowController::windowDidLoad();
    setBackupScreenBackground(window(), "bgForm");
    // The tick may fire before the first load has finished; repairAndRedraw returns without doing
    // anything while a load is busy.
    checkTimer_ = Clock::current().createTimer(kTickMs, false, [this] { repairAndRedraw(); });
    checkTimer_->start();
}

void RunHistoryWindowController::windowWillClose() {
    // The worker tests this flag before it begins the load work. A load already past that test
    // still reports back, and historyLoaded then clears the flags and draws nothing because the
    // window is closed.
    if (historyIsBusy_->load()) historyCancellationPending_->store(true);
    if (checkTimer_ != nullptr) checkTimer_->stop();
    if (pageTimer_ != nullptr) pageTimer_->stop();
    QVDExWindowController::windowWillClose();
}

// ---- showing ---------------------------------------------------------------------------------------

void RunHistoryWindowController::showSelf() {
    // Taken before anything is loaded, so that the controller stays tied to the session its
    // history belongs to.
    takeHistorySession();
    QVDExWindowController::showSelf();
    dispProcessingScreen("取得中", true);
    const ForcedRun forced = forcedRun();
    HistoryList* history = shownHistory();
    if (present(forced.id) && history != nullptr) {
        HistoryData record;
        bool found = false;
        {
            std::lock_guard guard(settingsSaveLock(history));
            if (const HistoryData* entry = history->findHistoryData(forced.key, forced.id)) {
                // Copied under the guard, because the entry itself may be changed by another
                // thread once the guard is released, while openForcedRun still needs its values.
                record.copy(entry);
                found = true;
            }
        }
        // Cleared whether or not the entry was found, so the next showSelf does not look for the
        // same run again.
        clearForcedRun();
        // An id that names no run shows the list.
        if (found) {
            openForcedRun(record);
            hideSelf();
            return;
        }
    }
    asyncLoadHistory();
}

// ---- the load worker ----------------------------------------------------------------------------

void RunHistoryWindowController::takeHistorySession() {
    // Only the first call counts. showSelf and asyncLoadHistory both call this, so a load started
    // without showSelf has its session as well, and a later call cannot switch to another one.
    if (historySessionTaken_) return;
    historySessionTaken_ = true;
    const RunManagementRecords* registry = ownFormId_ == kFormRestoreState
                                               ? static_cast<const RunManagementRecords*>(m_p_cRestoreManagement)
                                               : static_cast<const RunManagementRecords*>(m_p_cBackupManagement);
    const std::shared_ptr<SessionContext> session = registry != nullptr ? registry->session() : nullptr;
    // Held weakly, so an open window does not keep a session alive. The flag beside it records
    // that there was a session, which lets historySessionEnded tell one that has gone from one
    // that never existed.
    historySession_ = session;
    historySessionHanded_ = session != nullptr;
}

bool RunHistoryWindowController::historySessionEnded() const {
    // A registry made without a session (no login behind it) ends nothing.
    if (!historySessionHanded_) return false;
    // A session that has already been destroyed counts as ended, just like one that still exists
    // but says so itself.
    const std::shared_ptr<SessionContext> session = historySession_.lock();
    return session == nullptr || session->hasEnded();
}

void RunHistoryWindowController::asyncLoadHistory() {
    // Testing and setting in one step lets a second call return while a load is under way.
    // historyLoaded sets the flag back, so each load has to end there or no further load or tick
    // redraw will run.
    if (historyIsBusy_->exchange(true)) return;
    historyCancellationPending_->store(false);
    takeHistorySession();
    HistoryList* history = shownHistory();
    // The account is the history's own: after a logout and another login
    // the login data names the new account.
    std::shared_ptr<SessionContext> session = historySession_.lock();
    std::string accountId;
    // A living session names the account. The login data is used only when no session was ever
    // handed over; when the session has gone, the id stays empty.
    if (session != nullptr) {
        accountId = session->accountId();
    } else if (!historySessionEnded() && loginData() != nullptr) {
        accountId = orEmpty(loginData()->getAccountId());
    }
    // The worker keeps the session, its history and its registry (which it
    // asks about runs) until it has ended.
    std::shared_ptr<void> registry;
    // The two registries have different types, so the owning pointer is held as void; it serves
    // just to keep the registry alive.
    if (session != nullptr) {
        registry = ownFormId_ == kFormRestoreState ? std::shared_ptr<void>(session->sharedRestoreManagement())
                                                   : std::shared_ptr<void>(session->sharedBackupManagement());
    }
    std::shared_ptr<std::atomic<bool>> cancel = historyCancellationPending_;
    QPointer<RunHistoryWindowController> self(this);
    // Needs the controller to be owned by a shared pointer already. This reference keeps it alive
    // for the raw pointer `window` that the worker calls through.
    std::shared_ptr<QVDWindowController> keep = shared_from_this();
    std::thread([self, keep, cancel, history, accountId, session, registry, window = this]() mutable {
        // A load cancelled before its work began reports kOk, so closing the window early does not
        // show up as an error.
        const int rc = cancel->load() ? kOk : window->historyLoadWork(history, accountId);
        // The session and the registry are let go on the GUI thread, where
        // they were made.
        QMetaObject::invokeMethod(
            keep.get(),
            [self, rc, session = std::move(session), registry = std::move(registry)] {
                // The call is queued and may run after the worker has dropped its reference, hence
                // the check that the controller still exists.
                if (self != nullptr) self->historyLoadEnded(rc);
            },
            Qt::QueuedConnection);
    }).detach();
}

int RunHistoryWindowController::repairHistoryOnLoad(HistoryList* history, const std::string& accountId) {
    if (history == nullptr || historySessionEnded()) return kOk;
    // Under the history's guard: a run that starts now adds its entry and
    // registers its window under the same guard, so a run just started is
    // never taken for a stale one.
    std::lock_guard guard(settingsSaveLock(history));
    // Entries are changed in place, so a failed save returns its code while the repaired states
    // remain in memory.
    const int changed = repairStaleRunsOnLoad(
        *history, [this](const HistoryData& entry) { return runIdOf(entry); },
        [this](const char* id) { return runMode(id); });
    // The session is asked a second time because it may have ended during the repair, and the
    // history of an ended session is not to be written.
    return changed > 0 && !historySessionEnded() ? saveHistory(*history, accountId.c_str()) : kOk;
}

void RunHistoryWindowController::historyLoaded(int code) {
    // Both flags are reset before the closed check, so that a window closed during the load does
    // not stay marked as busy.
    historyIsBusy_->store(false);
    historyCancellationPending_->store(false);
    if (isClosed()) return;
    // Drawing may fail too; its code takes the place of the load's, and one error path below
    // handles both.
    if (code == kOk) code = dispScreen();
    if (code != kOk) applyErrorRule(this, code);
}

// ---- drawing -------------------------------------------------------------------------------------

int RunHistoryWindowController::dispScreen() {
    window();
    // These lists point to widgets of the page now shown, which is deleted further down, so they
    // are emptied before new rows are added.
    m_p_lblStatusList.clear();
    m_p_lblEndAtList.clear();
    m_p_pnlRowList.clear();
    detailButtons_.clear();

    // The page's entries, copied under the history's guard.
    std::vector<std::pair<int64_t, HistoryData>> rows;
    HistoryList* history = shownHistory();
    entryCount_ = 0;
    if (history != nullptr) {
        std::lock_guard guard(settingsSaveLock(history));
        entryCount_ = history->getCount();
        m_iPageAll = historyPageCount(entryCount_);
        // The history may have shrunk since the last drawing, so the page number is brought back
        // into range before it is used.
        m_iPage = std::clamp(m_iPage, 1, m_iPageAll);
        // Called under the same guard as the copying below, so what it derives from the history
        // fits the rows that are copied.
        beforeRows(*history);
        // With 250 entries there are 3 pages; page 3 starts at 2 * 100 = 200 and ends at min(250,
        // 300) = 250, which gives 50 rows.
        const int64_t first = static_cast<int64_t>(m_iPage - 1) * kHistoryRowsPerPage;
        const int64_t last = std::min<int64_t>(entryCount_, first + kHistoryRowsPerPage);
        for (int64_t i = first; i < last; ++i) {
            // The index counts from the start of the whole history, not of the page, and is handed
            // on to fillRow.
            rows.emplace_back(i, HistoryData());
            rows.back().second.copy(history->getHistoryData(i));
        }
    } else {
        m_iPageAll = 1;
        m_iPage = 1;
    }

    auto* document = new QWidget();
    document->setAutoFillBackground(true);
    document->setPalette(QPalette(Qt::white));
    const int width = pnlHistoryList->viewport()->width();
    const int rowCount = static_cast<int>(rows.size());
    // At least as high as the viewport, so that a short or empty page still has a white background
    // down to the bottom.
    document->resize(width, std::max(pnlHistoryList->viewport()->height(), rowPitch_ * rowCount));
    for (int k = 0; k < rowCount; ++k) {
        const auto& [index, entry] = rows[static_cast<size_t>(k)];
        auto* panel = new QWidget(document);
        // One pixel higher than the pitch, so neighbouring rows share a border line: with a pitch
        // of 40, row 0 covers 0 to 40 and row 1 starts at 40.
        panel->setGeometry(0, rowPitch_ * k, width, rowPitch_ + 1);
        panel->setAutoFillBackground(true);
        panel->setPalette(QPalette(historyRowColor(entry.getStatus(), k)));
        m_p_pnlRowList.push_back(panel);
        const int rc = fillRow(panel, entry, index);
        if (rc != kOk) {
            // The rows built so far go away with the new document, so nothing may keep pointing to
            // them; rowsDropped is called before they are deleted. The former page stays in the
            // scroll area.
            m_p_lblStatusList.clear();
            m_p_lblEndAtList.clear();
            m_p_pnlRowList.clear();
            detailButtons_.clear();
            rowsDropped();
            delete document;
            return rc;
        }
    }
    // takeWidget passes ownership to the caller, so the old page has to be deleted here; setWidget
    // then gives the new one to the scroll area.
    delete pnlHistoryList->takeWidget();
    pnlHistoryList->setWidget(document);
    lblPage->setText(QStringLiteral("%1 / %2").arg(m_iPage).arg(m_iPageAll));
    changePrevButtonState();
    changeNextButtonState();
    pnlHistoryList->verticalScrollBar()->setValue(0);
    hideProcessingScreen();
    return kOk;
}

QLabel* RunHistoryWindowController::addCell(QWidget* panel, int x, int width, const QString& text,
                                            Qt::Alignment alignment) {
    auto* label = new ElidedLabel(text, panel);
    label->setFont(rowFont_);
    label->setFrameShape(QFrame::Box);
    label->setAlignment(alignment | Qt::AlignVCenter);
    label->setGeometry(x, 0, width, rowPitch_ + 1);
    return label;
}

// On a failed conversion this returns null with the code in `rc`. An empty date leaves `rc`
// untouched, so the caller must have set it to kOk beforehand.
QLabel* RunHistoryWindowController::addDatetimeCell(QWidget* panel, int x, int width, const char* digits, int* rc) {
    // The date above the time; an empty date gives an empty cell.
    QString text;
    if (present(digits)) {
        std::string shown;
        *rc = convDatetimeToDatetimestr(&shown, digits);
        if (*rc != kOk) return nullptr;
        text = QString::fromStdString(shown).replace(QLatin1Char(' '), QStringLiteral("\r\n"));
    }
    return addCell(panel, x, width, text, Qt::AlignHCenter);
}

void RunHistoryWindowController::addToolTip(QLabel* cell) {
    const QString text = cell->text();
    // A text of exactly 1000 characters is shown whole; a longer one is cut to its first 1000 and
    // gets the ellipsis.
    cell->setToolTip(text.size() > kToolTipCut ? text.left(kToolTipCut) + QStringLiteral("…") : text);
}

QVDStatusLabel* RunHistoryWindowController::addStatus(QWidget* parent, int width, int state, char reason) {
    // Placed at (1, 1) and two pixels lower than a cell (pitch - 1 against pitch + 1), so the
    // cell's frame stays visible above and below it.
    auto* status = new QVDStatusLabel(QSize(width, rowPitch_ - 1), parent);
    status->move(1, 1);
    status->setFont(rowFont_);
    // State 0 shows nothing, so the reason is dropped with it.
    status->setStatus(state, state == 0 ? 0 : reason);
    m_p_lblStatusList.push_back(status);
    return status;
}

QVDButton* RunHistoryWindowController::addRowButton(QWidget* panel, const QRect& frame, const QString& title,
                                                    const char* image, const char* hover,
                                                    std::function<void()> clicked) {
    auto* button = backupScreenButton(panel, QRectF(), title);
    setButtonImages(button, image, hover, nullptr);
    // Set after creation, because `frame` is meant directly in the panel's own coordinates.
    button->setGeometry(frame);
    QObject::connect(button, &QPushButton::clicked, this, std::move(clicked));
    return button;
}

void RunHistoryWindowController::changePrevButtonState() { btnListPrev->setEnabled(m_iPage > 1); }

void RunHistoryWindowController::changeNextButtonState() { btnListNext->setEnabled(m_iPage < m_iPageAll); }

void RunHistoryWindowController::repairAndRedraw() {
    if (isClosed() || !isWindowLoaded() || historyIsBusy_->load()) return;
    if (HistoryList* history = shownHistory()) {
        std::lock_guard guard(settingsSaveLock(history));
        // Changes the states in memory only; the count is not used and nothing is saved here. The
        // guard ends with this block, before dispScreen takes it for itself.
        repairStaleRunsOnTick(
            *history, [this](const HistoryData& entry) { return runIdOf(entry); },
            [this](const char* id) { return runMode(id); });
    }
    // Both values are read first because dispScreen scrolls to the top and overwrites entryCount_.
    // topAfterTick gets the old count and decides whether the list stays at the top or returns to
    // the former position.
    const int position = pnlHistoryList->verticalScrollBar()->value();
    const int64_t before = entryCount_;
    const int rc = dispScreen();
    if (rc != kOk) {
        applyErrorRule(this, rc);
        return;
    }
    if (!topAfterTick(before)) pnlHistoryList->verticalScrollBar()->setValue(position);
}

// ---- paging and tabs -------------------------------------------------------------------------------

void RunHistoryWindowController::changePage(int delta) {
    dispProcessingScreen("取得中", true);
    m_iPage = std::clamp(m_iPage + delta, 1, m_iPageAll);
    // Drawing from a timer lets control return to the event loop first, so the processing screen
    // can be painted before the rows are built. The window may close in the meantime, hence the
    // check.
    pageTimer_ = Clock::current().createTimer(kPageDelayMs, true, [this] {
        if (isClosed()) return;
        const int rc = dispScreen();
        if (rc != kOk) applyErrorRule(this, rc);
    });
    pageTimer_->start();
}

void RunHistoryWindowController::btnListPrev_Click() {
    if (m_iPage <= 1) return;
    // Disabled at once, so a quick second click cannot skip a page; dispScreen sets the button
    // again from the new page number.
    btnListPrev->setEnabled(false);
    changePage(-1);
}

void RunHistoryWindowController::btnListNext_Click() {
    if (m_iPage >= m_iPageAll) return;
    btnListNext->setEnabled(false);
    changePage(1);
}

void RunHistoryWindowController::tabClicked(int formId) {
    // A click on the window's own tab does nothing; any other tab closes this window and passes on
    // the form to open next.
    if (formId == ownFormId_ || tabBlocked()) return;
    closeSelf(false, formId);
}

bool RunHistoryWindowController::closeWithParent(const QVDWindowController* sender) {
    // False tells the caller that the sender did not ask for its opener to close, so nothing was
    // done here.
    if (!sender->getParentClose()) return false;
    // The detail asks for another form, or for the end of its opener.
    if (sender->getOpenFormId() != 0) {
        closeSelf(false, sender->getOpenFormId());
    } else {
        closeSelf(true);
    }
    return true;
}

}  // namespace tenmori
