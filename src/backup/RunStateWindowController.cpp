/*
 * Builds and drives the part of a run's detail window that does not depend on the kind of run.
 * buildRunFrame creates the widgets, which the later display methods fill in. Whether
 * isDisplayWindow() holds decides how the window is left: a finished run's window closes, while a
 * working run's window only hides so that its run continues. Loading the run's details is
 * bracketed by beginDetailLoad and endDetailLoad, which share a busy flag and a cancel flag that
 * closing the window also sets.
 */
#include "backup/RunStateWindowController.h"

#include <QEvent>
#include <QLabel>
#include <QProgressBar>
#include <algorithm>

#include "backup/BackupScreenParts.h"
#include "core/ResultCodes.h"
#include "core/TextHelpers.h"
#include "platform/ui/Clock.h"
#include "ui/Frames.h"
#include "ui/QVDButton.h"
#include "ui/QVDWindow.h"
#include "ui/SessionContext.h"

namespace tenmori {
namespace {

constexpr int kStatusTickMs = 1000;
constexpr char kProcessing[] = "処理中";
// The folder rows are stacked upwards from the times row: with timesY at 100, the from row sits at
// 74 and the to row at 48.
constexpr double kRowPitch = 26;

}  // namespace

RunStateWindowController::RunStateWindowController(QObject* parent)
    : QVDExWindowController(parent),
      m_bHistoryDetailIsBusy(std::make_shared<std::atomic<bool>>(false)),
      m_bHistoryDetailCancellationPending(std::make_shared<std::atomic<bool>>(false)) {
    // A run's window is shown as the detail of a run list: Escape presses
    // its 戻る, also while the processing cover hides it; like any screen
    // opened by another, it closes as its close control does should it
    // draw no way back (a working run's window only hides).
    setClosesOnEscape(true);
}

RunStateWindowController::~RunStateWindowController() = default;

// Only the two time labels are returned, for the caller to fill; the other widgets that change
// later are kept in members. The event filter installed here is what lets eventFilter see the
// window's close control.
RunStateWindowController::TimeLabels RunStateWindowController::buildRunFrame(QVDWindow* window, const Frame& frame,
                                                                             std::function<void()> backupTab,
                                                                             std::function<void()> restoreTab) {
    window->setFixedSize(frame.width, frame.height);
    window->setWindowFlag(Qt::WindowMinMaxButtonsHint, false);
    window->installEventFilter(this);

    std::tie(picBackupState, picRestoreState) =
        backupStateTabs(window, frame.tabsY, this, std::move(backupTab), std::move(restoreTab));

    TimeLabels times;
    const double y = frame.timesY;
    backupScreenLabel(window, QRectF(20, y, 90, 22), QStringLiteral("開始日時"));
    times.startAt = backupScreenLabel(window, QRectF(110, y, 200, 22), QString());
    backupScreenLabel(window, QRectF(330, y, 90, 22), QStringLiteral("終了日時"));
    times.endAt = backupScreenLabel(window, QRectF(420, y, 200, 22), QString());
    backupScreenLabel(window, QRectF(20, y - kRowPitch, 90, 22), frame.fromTitle);
    lblFromFolder = backupScreenLabel(window, QRectF(110, y - kRowPitch, 530, 22), QString());
    backupScreenLabel(window, QRectF(20, y - 2 * kRowPitch, 90, 22), frame.toTitle);
    lblToFolder = backupScreenLabel(window, QRectF(110, y - 2 * kRowPitch, 530, 22), QString());

    lblStatus = backupScreenLabel(window, QRectF(20, frame.statusY, 460, 22), QString());
    lblStatus2 = backupScreenLabel(window, QRectF(20, frame.statusY - 22, 300, 22), QString());
    pbWholeSituation = new QProgressBar(window);
    pbWholeSituation->setRange(0, 100);
    pbWholeSituation->setTextVisible(false);
    setWidgetFrame(pbWholeSituation, QRectF(480, frame.statusY + 2, 120, 18));
    lblWholeSituation = backupScreenLabel(window, QRectF(604, frame.statusY, 46, 22), QString());
    // The bar and its percentage stay hidden until showWholeProgress(true) is called.
    showWholeProgress(false);

    constexpr double listLeft = 10;
    btnListPrev = backupPageButton(window, QRectF(listLeft, frame.pagingY, 80, 26), false);
    btnListNext = backupPageButton(window, QRectF(frame.width - listLeft - 80, frame.pagingY, 80, 26), true);
    QObject::connect(btnListPrev, &QPushButton::clicked, this, [this] { btnListPrev_Click(); });
    QObject::connect(btnListNext, &QPushButton::clicked, this, [this] { btnListNext_Click(); });
    lblPage = backupScreenLabel(window, frame.pageLabel, QString());
    lblPage->setAlignment(Qt::AlignCenter);

    btnBack = backupScreenButton(window, QRectF(frame.width / 2 - 55, frame.backY, 110, 30), QStringLiteral("戻る"));
    QObject::connect(btnBack, &QPushButton::clicked, this, [this] { btnBack_Click(); });
    return times;
}

void RunStateWindowController::windowDidLoad() {
    QVDExWindowController::windowDidLoad();
    setBackupScreenBackground(window(), "bgForm");
    setButtonImages(btnBack, "imgButtonBack", "imgButtonBackOver", nullptr);
}

void RunStateWindowController::showSelf() {
    QVDExWindowController::showSelf();
    // pagesOf never gives less than 1, so a smaller count means no page total has been set from it
    // yet, and the processing cover goes up over the empty list.
    if (m_iAllPage < 1) dispProcessingScreen(kProcessing, true);
}

bool RunStateWindowController::eventFilter(QObject* watched, QEvent* event) {
    // The close control of a working run's window only hides it: the run goes on.
    if (event->type() == QEvent::Close && isWindowLoaded() && watched == window() && window()->isVisible() &&
        !isDisplayWindow()) {
        // Qt keeps a window open when its close event is ignored, and returning true stops the
        // event from reaching the window's own handling.
        event->ignore();
        hideSelf(true, 0);
        return true;
    }
    return QVDExWindowController::eventFilter(watched, event);
}

void RunStateWindowController::windowWillClose() {
    stopStatusTimer();
    // This only requests the stop: the busy flag stays set until the load itself reaches
    // endDetailLoad.
    m_bHistoryDetailCancellationPending->store(true);
    QVDExWindowController::windowWillClose();
}

void RunStateWindowController::leaveForTab(int form) {
    if (isDisplayWindow()) {
        closeSelf(true, form);
    } else {
        hideSelf(true, form);
    }
}

void RunStateWindowController::btnBack_Click() {
    if (isDisplayWindow()) {
        // Set before closing, because the run list's closed handler reads it to decide whether to
        // show itself again. The hiding branch leaves it alone: there the list comes back only
        // when the flag is not set.
        setIsBtnBack(true);
        closeSelf(false);
    } else {
        hideSelf(false, 0);
    }
}

void RunStateWindowController::startStatusTimer() {
    m_p_timerStatus = Clock::current().createTimer(kStatusTickMs, false, [this] { tmrStatus_Tick(); });
    m_p_timerStatus->start();
}

void RunStateWindowController::stopStatusTimer() {
    // The timer is null until startStatusTimer has run, and closing may come before that.
    if (m_p_timerStatus != nullptr) m_p_timerStatus->stop();
}

void RunStateWindowController::showWholeProgress(bool shown) {
    pbWholeSituation->setVisible(shown);
    lblWholeSituation->setVisible(shown);
}

void RunStateWindowController::dispRunStatus(const QString& text, int64_t elapsedSeconds, int64_t fileCount,
                                             int64_t completedFileCount) {
    // Called for its effect alone, ahead of the labels, which exist only once buildRunFrame has
    // made them.
    window();
    lblStatus->setText(text);
    lblStatus2->setText(QStringLiteral("経過時間：") + elapsedText(elapsedSeconds));
    const int percent = wholePercent(fileCount, completedFileCount);
    pbWholeSituation->setValue(percent);
    lblWholeSituation->setText(QStringLiteral("%1%").arg(percent));
}

void RunStateWindowController::showFolders(const QString& from, const QString& to) {
    lblFromFolder->setText(from);
    lblFromFolder->setToolTip(from);
    lblToFolder->setText(to);
    lblToFolder->setToolTip(to);
}

// Hours and minutes are left out when zero, seconds never: 3725 gives 1時間2分5秒, 3605 gives 1時間5秒
// and 0 gives 0秒.
QString RunStateWindowController::elapsedText(int64_t seconds) {
    QString text;
    const int64_t hours = seconds / 3600;
    const int64_t minutes = seconds % 3600 / 60;
    if (hours >= 1) text += QStringLiteral("%1時間").arg(hours);
    if (minutes > 0) text += QStringLiteral("%1分").arg(minutes);
    return text + QStringLiteral("%1秒").arg(seconds % 60);
}

// Multiplies before dividing to keep the fraction, so 3 of 8 files gives 37. The clamp keeps the
// result within 1 to 99: no files at all shows 1, and 8 of 8 still shows 99.
int RunStateWindowController::wholePercent(int64_t fileCount, int64_t completedFileCount) {
    const int64_t percent = fileCount > 0 ? completedFileCount * 100 / fileCount : 0;
    return static_cast<int>(std::clamp<int64_t>(percent, 1, 99));
}

// Rounds up, so one file more than a full page adds a page; zero files still count as one page.
int64_t RunStateWindowController::pagesOf(int64_t fileCount) {
    return std::max<int64_t>(1, (fileCount + kRowsPerPage - 1) / kRowsPerPage);
}

// Missing or unconvertible digits give an empty string, so the label stays blank instead of
// showing an error.
QString RunStateWindowController::datetimeText(const char* digits) {
    std::string text;
    if (!present(digits) || convDatetimeToDatetimestr(&text, digits) != kOk) return QString();
    return QString::fromStdString(text);
}

bool RunStateWindowController::beginDetailLoad() {
    // The exchange tests and claims the flag in one step, so of two callers only one gets true. A
    // caller given false must not start a load.
    if (m_bHistoryDetailIsBusy->exchange(true)) return false;
    m_bHistoryDetailCancellationPending->store(false);
    return true;
}

namespace {

std::atomic<int>& detailLoadsCounter() {
    static std::atomic<int> count{0};
    return count;
}

}  // namespace

int RunStateWindowController::detailLoadsAtWork() { return detailLoadsCounter().load(); }

std::shared_ptr<void> RunStateWindowController::detailLoadAtWork() {
    detailLoadsCounter().fetch_add(1);
    // The pointer holds null, yet its deleter still runs when the last copy goes, which lowers the
    // count on every way out of a load. Since the token compares equal to nullptr, it must not be
    // tested for success.
    return std::shared_ptr<void>(nullptr, [](void*) { detailLoadsCounter().fetch_sub(1); });
}

std::shared_ptr<SessionContext> RunStateWindowController::holdSession(bool* usable) const {
    // Locking keeps the session alive for as long as the caller holds the result. A live session
    // is usable until it has ended; with none to lock, the answer is usable only if no session was
    // ever handed over, as opposed to one that has since gone.
    std::shared_ptr<SessionContext> held = session_.lock();
    *usable = held != nullptr ? !held->hasEnded() : !sessionHanded_;
    return held;
}

bool RunStateWindowController::endDetailLoad() {
    // Read before the flags are reset, or a cancel request would be lost and the caller would
    // treat the load as completed.
    const bool cancelled = m_bHistoryDetailCancellationPending->load();
    m_bHistoryDetailIsBusy->store(false);
    m_bHistoryDetailCancellationPending->store(false);
    return cancelled;
}

}  // namespace tenmori
