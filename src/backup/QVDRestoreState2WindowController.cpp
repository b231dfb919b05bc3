/*
 * Feeds one restore window from either of two sources: a live RestoreRun, whose news Events passes
 * to the GUI thread, or a finished run's detail file, read a page at a time on a worker thread.
 * Both fill shownRows_, which dispFileList turns into widgets. initWithParam has to come first, as
 * exec and disp use the record, id and mode it stores. Once exec has made run_, it stays set after
 * the run ends, so a run watched to its end goes on showing the engine's rows although its mode is
 * then '4'. The outlets are null until buildWindow has run, which is why code that may run earlier
 * calls window() or tests them.
 */
#include "backup/QVDRestoreState2WindowController.h"

#include <QCloseEvent>
#include <QLabel>
#include <QMetaObject>
#include <QPointer>
#include <QProgressBar>
#include <QScrollArea>
#include <QScrollBar>
#include <algorithm>
#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <thread>
#include <unordered_set>
#include <vector>

#include "backup/BackupScreenParts.h"
#include "core/BackupFileList.h"
#include "core/HistoryList.h"
#include "core/LoginData.h"
#include "core/ResultCodes.h"
#include "core/TextHelpers.h"
#include "storage/HistoryDetailFiles.h"
#include "ui/ElidedLabel.h"
#include "ui/ErrorRule.h"
#include "ui/Fonts.h"
#include "ui/Frames.h"
#include "ui/ObjectLifetime.h"
#include "ui/QVDButton.h"
#include "ui/QVDCommon.h"
#include "ui/QVDStatusLabel.h"
#include "ui/QVDWindow.h"
#include "ui/SessionContext.h"

namespace tenmori {

namespace {

constexpr int kWidth = 660;
constexpr int kHeight = 600;
constexpr int kListLeft = 10;
constexpr int kListWidth = 640;
constexpr int kListBottom = 96;
constexpr int kListHeight = 300;
// Counted in QString units: a text of 1000 stays whole, one of 1001 becomes its first 1000 and an
// ellipsis.
constexpr int kToolTipCut = 1000;

// An entry's path as the list shows it: its place, '/' between the names,
// or where it has none the path as the service sent it.
QString shownPath(const RestoreRunRow& row) {
    return QString::fromStdString(row.place.empty() ? row.relativePath : row.place);
}

QString toolTipOf(const QString& text) {
    return text.size() > kToolTipCut ? text.left(kToolTipCut) + QStringLiteral("…") : text;
}

// A row of a finished run, from its entry in the detail file.
RestoreRunRow rowOfEntry(const BackupFileData& entry) {
    // The place stays empty here, because it depends on other entries of the run; placeStoredRows
    // fills it once the whole page has been read. A status other than '1' or '2' counts as not
    // run, and a reason is taken only for an incomplete entry.
    RestoreRunRow row;
    row.relativePath = orEmpty(entry.getFileRelativePath());
    row.folder = entry.getFolderFlg();
    row.target = entry.getTargetFlg();
    if (entry.getStatus() == '1') {
        row.status = kRestoreRowDone;
    } else if (entry.getStatus() == '2') {
        row.status = kRestoreRowIncomplete;
        row.reason = entry.getErrorReason();
    } else {
        row.status = kRestoreRowNotRun;
    }
    return row;
}

// The places of the rows of a stored run from `offset` on, whose file keeps
// only the paths the service sent: a ':' stands between two names where
// the path before it is an entry of the run of its own, listed before the
// rows (a folder's entry comes before the entries below it); any other ':'
// is part of a name.
void placeStoredRows(std::vector<RestoreRunRow>* rows, const std::string& accountId, const std::string& runId,
                     int64_t offset) {
    using Paths = std::unordered_set<std::string, TextHash, std::equal_to<>>;
    // Every part of a path that ends before a ':' is a possible folder: "a:b:c" asks for "a" and
    // "a:b". The search starts at 1, so a ':' in first position never counts as a separator and no
    // empty path is asked for. Rows that share a folder add it once.
    Paths wanted;
    for (const RestoreRunRow& row : *rows) {
        for (size_t colon = row.relativePath.find(':', 1); colon != std::string::npos;
             colon = row.relativePath.find(':', colon + 1)) {
            wanted.insert(row.relativePath.substr(0, colon));
        }
    }
    Paths listed;
    if (!wanted.empty()) {
        // The walk covers the entries before the page and the page itself, as a folder may stand
        // on the same page as its contents. With offset 100 and 100 rows it stops at index 200.
        const int64_t end = offset + static_cast<int64_t>(rows->size());
        int64_t index = 0;
        visitRestoreHistoryDetailList(accountId.c_str(), runId.c_str(), [&](std::string_view path) {
            if (index++ >= end) return false;
            // Moving the node from one set to the other avoids copying the path, and it empties
            // `wanted` as folders are found, so the walk can end as soon as none is left to look
            // for.
            if (const auto it = wanted.find(path); it != wanted.end()) listed.insert(wanted.extract(it));
            return !wanted.empty();
        });
    }
    // One character replaces another, so a position in `place` is the same position in
    // `relativePath`. The lookup must use `relativePath`, since `place` may already hold a '/'
    // further left. With "docs" listed but "docs:a" not, "docs:a:b.txt" becomes "docs/a:b.txt".
    for (RestoreRunRow& row : *rows) {
        row.place = row.relativePath;
        for (size_t colon = row.place.find(':', 1); colon != std::string::npos;
             colon = row.place.find(':', colon + 1)) {
            if (listed.find(std::string_view(row.relativePath).substr(0, colon)) != listed.end())
                row.place[colon] = '/';
        }
    }
}

}  // namespace

// The run's news, handed to the window on the GUI thread. Row changes are
// gathered: one redraw is queued at a time, however many entries move.
class QVDRestoreState2WindowController::Events final : public RestoreRunListener {
public:
    explicit Events(QVDRestoreState2WindowController* window) : relay_(window) {}

    // The text is converted before posting, so the queued call owns its copy and the caller's
    // string need not outlive this call.
    void restoreLabelChanged(Label label, const std::string& text) override {
        relay_.post([label, text = QString::fromStdString(text)](QVDRestoreState2WindowController* w) {
            w->restoreLabelChanged(label, text);
        });
    }
    void restorePageAdded(bool firstPage) override {
        relay_.post([firstPage](QVDRestoreState2WindowController* w) { w->restorePageAdded(firstPage); });
    }
    // The index can be dropped because restoreRowsChanged reads the whole visible page again; one
    // queued call therefore serves any number of changed rows.
    void restoreRowChanged(int64_t) override {
        relay_.postOnce([](QVDRestoreState2WindowController* w) { w->restoreRowsChanged(); });
    }
    void restoreFinished(const RestoreRunOutcome& outcome) override {
        relay_.post([outcome](QVDRestoreState2WindowController* w) { w->restoreCompleted(outcome); });
    }

private:
    RunWindowRelay<QVDRestoreState2WindowController> relay_;
};

QVDRestoreState2WindowController::QVDRestoreState2WindowController(QObject* parent) : RunStateWindowController(parent) {
    m_iFormGroup = kFormGroup;
}

QVDRestoreState2WindowController::~QVDRestoreState2WindowController() = default;

void QVDRestoreState2WindowController::initWithParam(const HistoryData* record, char mode) {
    // Its events name this window as their sender.
    setChildWindowController(this);
    // With a null record the present entry and id stay as they are, but the mode is still set.
    if (record != nullptr) {
        m_p_cHistoryData.copy(record);
        m_p_sClientRestoreId = orEmpty(record->getClientRestoreId());
    }
    m_chMode = mode;
    _isBtnBack = false;
}

// ---- the run ------------------------------------------------------------------------------

void QVDRestoreState2WindowController::exec() {
    // The run_ test makes a second call do nothing, even after the first run has ended.
    if (getMode() == '4' || run_ != nullptr) return;
    RestoreRunRecords records;
    records.session = session();
    records.loginData = m_p_cLoginData;
    records.connectSettings = m_p_cConnectSettings;
    records.clientData = m_p_cClientData;
    records.restoreHistoryList = m_p_cRestoreHistoryList;
    records.forceLogout = m_p_bForceLogout;
    run_ = RestoreRun::create(records, m_p_cHistoryData);
    events_ = std::make_shared<Events>(this);
    // The listener is set before asyncRestore, so the run's first news already has a receiver.
    run_->setListener(events_);
    // exec may run before the window is built; the labels and the progress bar are then null and
    // are left alone.
    if (lblFromFolder != nullptr) {
        lblFromFolder->clear();
        lblToFolder->clear();
    }
    startStatusTimer();
    if (pbWholeSituation != nullptr) showWholeProgress(true);
    run_->asyncRestore();
}

void QVDRestoreState2WindowController::cancel(char mode) {
    if (getMode() == '4') return;
    // The mode is stored even if the run is not busy, and restoreCompleted later replaces it with
    // '4'. It is atomic because other threads read it through getMode.
    m_chMode = mode;
    if (run_ != nullptr && run_->isBusy()) run_->cancel();
}

void QVDRestoreState2WindowController::restoreLabelChanged(RestoreRunListener::Label label, const QString& text) {
    // Called for its effect, not its result: news can come while the window has never been shown,
    // and the labels below must exist before they are set.
    window();
    switch (label) {
        case RestoreRunListener::Label::StartAt:
            lblRestoreStartAt->setText(text);
            break;
        case RestoreRunListener::Label::EndAt:
            lblRestoreEndAt->setText(text);
            break;
        case RestoreRunListener::Label::FromFolder:
            // The source is a service path and is rewritten for display; the destination is a
            // local folder and is shown as it comes.
            lblFromFolder->setText(shownServicePath(text));
            lblFromFolder->setToolTip(shownServicePath(text));
            break;
        case RestoreRunListener::Label::ToFolder:
            lblToFolder->setText(text);
            lblToFolder->setToolTip(text);
            break;
    }
}

void QVDRestoreState2WindowController::restorePageAdded(bool firstPage) {
    if (run_ == nullptr) return;
    m_lFileCount = run_->fileCount();
    m_iAllPage = pagesOf(m_lFileCount);
    // Page 0 means that disp has not chosen a page yet.
    if (m_iPage == 0) m_iPage = 1;
    // Rows are drawn only for the first page. Later pages change just the page total and the Next
    // button, so the user's scroll position is kept. A hidden window draws nothing, as disp reads
    // the rows afresh when it opens.
    if (firstPage && isVisible()) dispFileList();
    changePagingButtonEnabled();
}

void QVDRestoreState2WindowController::restoreRowsChanged() {
    if (run_ == nullptr || !isVisible()) return;
    const std::vector<RestoreRunRow> rows = run_->rows(m_iOffset, kRowsPerPage);
    // Existing widgets are updated in place rather than rebuilt. The bound on the label list
    // matters because the engine may hold more rows now than when dispFileList last ran. That
    // method adds one label and one bar, or a null, for each shown row, so the same index fits all
    // three lists.
    for (size_t k = 0; k < rows.size() && k < m_pa_lblStatusList.size(); ++k) {
        m_pa_lblStatusList[k]->setStatus(rows[k].status, rows[k].reason);
        if (m_pa_pbSituationList[k] != nullptr) m_pa_pbSituationList[k]->setValue(rows[k].progress);
        shownRows_[k] = rows[k];
    }
}

void QVDRestoreState2WindowController::restoreCompleted(const RestoreRunOutcome& outcome) {
    stopStatusTimer();
    window();
    showWholeProgress(false);
    m_bErrorSkipFlg = outcome.errorSkip;
    // The entry gets its end values before the callbacks below, so that a handler reading
    // getHistoryData sees the finished run.
    m_p_cHistoryData.setEndAt(outcome.endAt.c_str());
    m_p_cHistoryData.setStatus(outcome.status);
    m_p_cHistoryData.setErrorStatus(outcome.reason);
    lblRestoreEndAt->setText(datetimeText(outcome.endAt.c_str()));
    std::string statusText;
    m_p_cHistoryData.getStatusText(&statusText);
    dispStatus(QString::fromStdString(statusText));

    // A failed save wins over the run's own result, so it is shown even if the run succeeded or
    // its error is marked errorSkip.
    const int shown = outcome.saveResult != kOk ? outcome.saveResult : outcome.result;
    // A run of a session that has ended shows nothing and tells nobody, as
    // its run saved nothing: the user may have logged in again since.
    const std::shared_ptr<SessionContext> own = session();
    const bool ended = own != nullptr && own->hasEnded();
    // Failures the registry's dialog reports are not shown here.
    if (!ended && (outcome.saveResult != kOk || (outcome.result != kOk && !outcome.errorSkip))) {
        displayResultCode(shown, m_p_bForceLogout);
    }
    // A callback may drop the last outside reference to this window; `keep` holds it until the
    // method returns.
    const std::shared_ptr<QVDWindowController> keep = shared_from_this();
    if (managementCallback_ && !ended) managementCallback_(this);
    if (completedCallback_ && !ended) completedCallback_(this);
    // Set after the callbacks, so handlers still find the mode the run ended in, such as '3' after
    // a cancel.
    m_chMode = '4';
    if (isClosed()) return;
    if (isVisible()) {
        dispPageCount();
    } else {
        // A window nobody has open has no further use once its run is over, so it closes itself; a
        // visible one stays and only refreshes its page text.
        closeSelf(false, 0);
    }
}

// ---- building and showing ----------------------------------------------------------------

void QVDRestoreState2WindowController::buildWindow(QVDWindow* window) {
    Frame frame;
    frame.width = kWidth;
    frame.height = kHeight;
    frame.tabsY = 556;
    frame.timesY = 516;
    frame.fromTitle = QStringLiteral("復元元");
    frame.toTitle = QStringLiteral("復元先");
    frame.statusY = 436;
    frame.pagingY = 60;
    frame.pageLabel = QRectF(200, 62, 260, 22);
    frame.backY = 14;
    const TimeLabels times = buildRunFrame(
        window, frame, [this] { picBackupState_Click(); }, [this] { picRestoreState_Click(); });
    lblRestoreStartAt = times.startAt;
    lblRestoreEndAt = times.endAt;

    // Frames here count y upwards from the bottom, so the header row starts where the list ends,
    // at 96 + 300 = 396.
    const double headerY = kListBottom + kListHeight;
    lblFileRelativePathHeader = backupScreenHeader(window, QRectF(kListLeft, headerY, 360, 22), QString());
    // Each column starts one pixel inside the one before, so that neighbouring borders fall on one
    // line: 180 wide gives 179, and 179 + 181 - 1 gives 359.
    lblRestoreRelativePathHeader =
        backupScreenHeader(window, QRectF(kListLeft + 179, headerY, 181, 22), QStringLiteral("復元先"));
    lblRestoreTargetHeader =
        backupScreenHeader(window, QRectF(kListLeft + 359, headerY, 80, 22), QStringLiteral("対象"));
    lblSituationHeader = backupScreenHeader(window, QRectF(kListLeft + 359, headerY, 141, 22), QStringLiteral("進捗"));
    lblStatusHeader = backupScreenHeader(window, QRectF(kListLeft + 499, headerY, 141, 22), QStringLiteral("状況"));

    pnlHistoryDetailList = new QScrollArea(window);
    pnlHistoryDetailList->setWidgetResizable(false);
    pnlHistoryDetailList->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setWidgetFrame(pnlHistoryDetailList, QRectF(kListLeft, kListBottom, kListWidth, kListHeight));
    auto* document = new QWidget();
    document->setAutoFillBackground(true);
    pnlHistoryDetailList->setWidget(document);
}

void QVDRestoreState2WindowController::windowWillClose() {
    // A run whose window closes still ends, and writes its history.
    if (run_ != nullptr && run_->isBusy()) run_->cancel();
    RunStateWindowController::windowWillClose();
}

// ---- the buttons ---------------------------------------------------------------------------

void QVDRestoreState2WindowController::picBackupState_Click() { leaveForTab(kFormBackupState); }

void QVDRestoreState2WindowController::btnListPrev_Click() {
    if (m_iOffset <= 0) return;
    // Disabled at once so that a second click cannot skip a page during loading;
    // changePagingButtonEnabled sets the right state after the page is drawn.
    btnListPrev->setEnabled(false);
    showPage(m_iPage - 1);
}

void QVDRestoreState2WindowController::btnListNext_Click() {
    // With 200 entries and offset 100, 100 + 100 reaches the count, so this is the last page.
    if (m_iOffset + kRowsPerPage >= m_lFileCount) return;
    btnListNext->setEnabled(false);
    showPage(m_iPage + 1);
}

void QVDRestoreState2WindowController::showPage(int page) {
    dispProcessingScreen("処理中", true);
    m_iPage = std::max(1, page);
    // Page 3 starts at entry 200. The offset must be set before either branch, since both read
    // their rows from it.
    m_iOffset = static_cast<int64_t>(m_iPage - 1) * kRowsPerPage;
    if (isDisplayWindow() && run_ == nullptr) {
        asyncLoadRestoreHistoryDetail();
    } else {
        dispFileList();
    }
}

// ---- opening --------------------------------------------------------------------------------

void QVDRestoreState2WindowController::disp() {
    showSelf();
    if (run_ != nullptr) {
        m_lFileCount = run_->fileCount();
    } else {
        uint64_t count = 0;
        // A finished run's total is counted from its detail file. If that fails, the error is
        // shown, the processing screen is taken away and no rows are loaded.
        const int rc = getRestoreHistoryDetailCount(&count, orEmpty(loginData() ? loginData()->getAccountId() : ""),
                                                    m_p_sClientRestoreId.c_str());
        if (rc != kOk) {
            QVDCommon::displayError(rc);
            hideProcessingScreen();
            return;
        }
        m_lFileCount = static_cast<int64_t>(count);
        m_p_cHistoryData.setFileCount(m_lFileCount);
    }
    m_iPage = 1;
    m_iAllPage = pagesOf(m_lFileCount);
    m_iOffset = 0;
    if (run_ == nullptr) {
        asyncLoadRestoreHistoryDetail();
    } else {
        dispFileList();
    }
}

void QVDRestoreState2WindowController::asyncLoadRestoreHistoryDetail() {
    // When the base class refuses a new load, nothing is started here.
    if (!beginDetailLoad()) return;
    // The worker gets copies of the account, run id and offset, so it never reads members the GUI
    // thread may change meanwhile.
    const std::string accountId = loginData() != nullptr ? orEmpty(loginData()->getAccountId()) : "";
    const std::string runId = m_p_sClientRestoreId;
    const int64_t offset = m_iOffset;
    // The record as the history holds it now (the run may have ended since).
    HistoryData record;
    record.copy(&m_p_cHistoryData);
    bool sessionUsable = false;
    // Kept in a named local so that the session stays held while its history list is searched. The
    // list's lock covers both the search and the copy, because `entry` points into the list.
    const std::shared_ptr<SessionContext> session = holdSession(&sessionUsable);
    if (sessionUsable && m_p_cRestoreHistoryList != nullptr) {
        std::lock_guard guard(historyListLock(m_p_cRestoreHistoryList));
        if (const HistoryData* entry = m_p_cRestoreHistoryList->findHistoryData('1', runId.c_str())) {
            record.copy(entry);
        }
    }
    std::shared_ptr<std::atomic<bool>> cancel = detailLoadCancel();
    QPointer<QVDRestoreState2WindowController> self(this);
    // Holds the window while the worker runs, so that keep.get() is a valid target for the queued
    // call at the end.
    std::shared_ptr<QVDWindowController> keep = shared_from_this();
    std::thread([self, keep, cancel, accountId, runId, offset, record, atWork = detailLoadAtWork()] {
        // bwRestoreHistoryDetail_DoWork
        BackupFileList page;
        int rc = kOk;
        std::vector<RestoreRunRow> rows;
        // A cancelled load skips the read but still reports back with kOk and no rows, because
        // endDetailLoad has to run on the GUI thread in every case.
        if (!cancel->load()) {
            rc = getRestoreHistoryDetailList(&page, accountId.c_str(), runId.c_str(), kRowsPerPage, offset);
        }
        if (rc == kOk) {
            for (int64_t i = 0; i < page.getCount(); ++i) rows.push_back(rowOfEntry(*page.getBackupFileData(i)));
            // Done on the worker as well, since it may walk the detail file from its start up to
            // this page.
            placeStoredRows(&rows, accountId, runId, offset);
        }
        QMetaObject::invokeMethod(
            keep.get(),
            [self, rc, rows = std::move(rows), record]() mutable {
                if (self != nullptr) self->bwRestoreHistoryDetail_RunWorkerCompleted(rc, std::move(rows), record);
            },
            Qt::QueuedConnection);
    }).detach();
}

void QVDRestoreState2WindowController::bwRestoreHistoryDetail_RunWorkerCompleted(int code,
                                                                                 std::vector<RestoreRunRow> rows,
                                                                                 HistoryData record) {
    // Comes before the closed test, so the load is marked as ended even if the window has gone.
    const bool cancelled = endDetailLoad();
    if (isClosed()) return;
    // The record may be a fresh copy from the history, so the count taken from the detail file is
    // put back before it replaces the window's own.
    record.setFileCount(m_lFileCount);
    m_p_cHistoryData.copy(&record);
    if (code == kOk) code = dispHistoryData(m_p_cHistoryData);
    if (code != kOk) {
        // True means the rule has dealt with the code; otherwise a visible window is closed, as it
        // has nothing valid to show.
        if (applyErrorRule(this, code)) return;
        if (isVisible()) closeSelf(false);
        return;
    }
    // A cancelled load has refreshed the times, folders and status by now, but its empty row list
    // must not replace the rows on screen.
    if (cancelled) return;
    shownRows_ = std::move(rows);
    dispFileList();
}

int QVDRestoreState2WindowController::dispHistoryData(const HistoryData& record) {
    lblRestoreStartAt->setText(datetimeText(record.getStartAt()));
    lblRestoreEndAt->setText(datetimeText(record.getEndAt()));
    showFolders(shownServicePath(QString::fromUtf8(orEmpty(record.getFromFolder()))),
                QString::fromUtf8(orEmpty(record.getToFolder())));
    // Status 0 is not passed to getStatusText; the status line is cleared instead. If the text
    // cannot be made, the times and folders are already set and the caller handles the code.
    if (record.getStatus() != 0) {
        std::string text;
        const int rc = record.getStatusText(&text);
        if (rc != kOk) return rc;
        dispStatus(QString::fromStdString(text));
    } else {
        dispStatus(QString());
    }
    return kOk;
}

// ---- drawing ----------------------------------------------------------------------------------

void QVDRestoreState2WindowController::dispListHeader() {
    // Mode '4' alone is not enough: a run that ended while watched still has its engine, and keeps
    // the layout with the progress column.
    const bool display = isDisplayWindow() && run_ == nullptr;
    const double y = kListBottom + kListHeight;
    if (display) {
        lblFileRelativePathHeader->setText(QStringLiteral("復元元"));
        setWidgetFrame(lblFileRelativePathHeader, QRectF(kListLeft, y, 180, 22));
        setWidgetFrame(lblRestoreRelativePathHeader, QRectF(kListLeft + 179, y, 181, 22));
        lblRestoreRelativePathHeader->show();
        lblRestoreTargetHeader->hide();
        lblSituationHeader->hide();
        // Without the progress column the status column takes its room too: 359 + 281 = 640, the
        // list's width.
        setWidgetFrame(lblStatusHeader, QRectF(kListLeft + 359, y, 281, 22));
    } else {
        lblFileRelativePathHeader->setText(QStringLiteral("復元ファイル"));
        setWidgetFrame(lblFileRelativePathHeader, QRectF(kListLeft, y, 360, 22));
        lblRestoreRelativePathHeader->hide();
        lblRestoreTargetHeader->hide();
        setWidgetFrame(lblSituationHeader, QRectF(kListLeft + 359, y, 141, 22));
        lblSituationHeader->show();
        setWidgetFrame(lblStatusHeader, QRectF(kListLeft + 499, y, 141, 22));
    }
}

void QVDRestoreState2WindowController::dispFileList() {
    window();
    const bool display = run_ == nullptr;
    // Live rows are copied from the engine at each draw; in display form the completed load has
    // already set shownRows_.
    if (!display) shownRows_ = run_->rows(m_iOffset, kRowsPerPage);
    // These lists point at children of the old document, which is deleted below, so they are
    // emptied before the new widgets are added.
    m_pa_pbSituationList.clear();
    m_pa_lblStatusList.clear();
    auto* document = new QWidget();
    document->setAutoFillBackground(true);
    document->setPalette(QPalette(Qt::white));
    dispListHeader();

    const int visibleWidth = pnlHistoryDetailList->viewport()->width();
    const int rowCount = static_cast<int>(shownRows_.size());
    // The extra pixel leaves room for the last row's lower border: 100 rows need 40 * 100 + 1 =
    // 4001. A short page is stretched to the viewport so that no gap shows beneath it.
    const int height = std::max(pnlHistoryDetailList->viewport()->height(), kRowPitch * rowCount + 1);
    document->resize(visibleWidth, height);
    const QFont font = layoutFont(QStringLiteral("Lucida Grande"), 12);
    for (int k = 0; k < rowCount; ++k) {
        const RestoreRunRow& row = shownRows_[static_cast<size_t>(k)];
        auto* panel = new QWidget(document);
        panel->setGeometry(0, kRowPitch * k, visibleWidth, kRowPitch + 1);
        panel->setAutoFillBackground(true);
        panel->setPalette(QPalette(k % 2 == 0 ? QColor(238, 247, 248) : QColor(Qt::white)));
        const QString path = shownPath(row);
        int x = 0;
        const auto addColumn = [&](int width) {
            auto* cell = new QLabel(path, panel);
            cell->setFont(font);
            cell->setFrameShape(QFrame::Box);
            cell->setToolTip(toolTipOf(path));
            cell->setGeometry(x, 0, width, kRowPitch + 1);
            // One less than the width, so the next cell shares this one's border, matching the
            // header positions.
            x += width - 1;
        };
        addColumn(display ? 180 : 360);
        if (display) {
            addColumn(181);
            // The null keeps this list in step with the status labels; restoreRowsChanged tests
            // for it.
            m_pa_pbSituationList.push_back(nullptr);
        } else {
            auto* column = new QLabel(panel);
            column->setFrameShape(QFrame::Box);
            column->setGeometry(x, 0, 141, kRowPitch + 1);
            auto* bar = new QProgressBar(column);
            bar->setRange(0, 100);
            bar->setValue(row.progress);
            bar->setTextVisible(false);
            // Centres the bar in its cell: (141 - 120) / 2 = 10 from the left and (41 - 23) / 2 =
            // 9 from the top.
            bar->setGeometry((141 - 120) / 2, (kRowPitch + 1 - 23) / 2, 120, 23);
            // An entry that is not a target shows a bar only if the run also downloads files that
            // do not exist locally.
            bar->setVisible(run_->downloadNotExistFile() || row.target);
            m_pa_pbSituationList.push_back(bar);
            x += 140;
        }
        auto* status = new QVDStatusLabel(QSize(visibleWidth - x, kRowPitch + 1), panel);
        status->move(x, 0);
        status->setFont(font);
        status->setStatus(row.status, row.reason);
        m_pa_lblStatusList.push_back(status);
    }
    // takeWidget hands the old document back to the caller, so it has to be deleted here; its rows
    // go with it.
    delete pnlHistoryDetailList->takeWidget();
    pnlHistoryDetailList->setWidget(document);
    pnlHistoryDetailList->verticalScrollBar()->setValue(0);
    dispPageCount();
    changePagingButtonEnabled();
    // While the page total is still 0, the processing screen stays up; for a live run the first
    // restorePageAdded then draws the list and removes it.
    if (m_iAllPage >= 1) {
        hideProcessingScreen();
        if (display) showWholeProgress(false);
    }
}

QString QVDRestoreState2WindowController::pageCountText(bool display, int page, int64_t fileCount) {
    // Page 2 begins at 2 * 100 - 99 = 101. With 150 entries it ends at 150, because the last
    // number is capped by the count.
    const int64_t first = static_cast<int64_t>(page) * kRowsPerPage - (kRowsPerPage - 1);
    int64_t last =
        fileCount < static_cast<int64_t>(page) * kRowsPerPage ? fileCount : static_cast<int64_t>(page) * kRowsPerPage;
    if (page < 1) last = 1;
    if (display) {
        if (fileCount == 0) return QStringLiteral("（全 %1件）").arg(fileCount);
        return QStringLiteral("%1～%2件目を表示（全 %3件）").arg(first).arg(last).arg(fileCount);
    }
    // The run form shows nothing while there are no entries, whereas the display form still states
    // a total of 0.
    if (fileCount == 0) return QString();
    return QStringLiteral("%1～%2件目を表示").arg(first).arg(last);
}

void QVDRestoreState2WindowController::dispPageCount() {
    const bool display = isDisplayWindow();
    // The engine's count is read directly, as it can be newer than m_lFileCount, which is
    // refreshed only when a page is added or the window opens.
    const int64_t count = run_ != nullptr ? run_->fileCount() : m_lFileCount;
    lblPage->setText(pageCountText(display, m_iPage, count));
}

void QVDRestoreState2WindowController::changePagingButtonEnabled() {
    window();
    btnListPrev->setEnabled(m_iPage > 1);
    btnListNext->setEnabled(m_iPage < m_iAllPage);
}

void QVDRestoreState2WindowController::dispStatus(const QString& text) {
    window();
    lblStatus->setText(text);
    // The second line holds text from the running status, which would be out of place beside a
    // plain status.
    lblStatus2->clear();
}

void QVDRestoreState2WindowController::dispStatus(int64_t fileCount, int64_t completedFileCount, int64_t elapsedSeconds,
                                                  int64_t) {
    dispRunStatus(QStringLiteral("現在%1ファイル中%2ファイル(フォルダ除く)が完了しています。")
                      .arg(fileCount)
                      .arg(completedFileCount),
                  elapsedSeconds, fileCount, completedFileCount);
}

void QVDRestoreState2WindowController::tmrStatus_Tick() {
    if (run_ == nullptr || isClosed()) return;
    window();
    const std::time_t started = run_->startTime();
    // A start time of 0 means the run has not begun, so no time has passed; the lower bound keeps
    // the figure from going negative if the system clock is set back.
    const int64_t elapsed = started == 0 ? 0 : std::max<int64_t>(0, std::time(nullptr) - started);
    // The total here is backupFileCount, not the fileCount used for paging, as the status text
    // says that folders are left out.
    dispStatus(run_->backupFileCount(), run_->completedFileCount(), elapsed, run_->completedFileSize());
}

}  // namespace tenmori
