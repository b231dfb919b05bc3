/*
 * Shows the account's restore runs as rows of a history window and opens a run's detail window
 * from its row. The base class calls the overrides here for what differs for restores: the
 * columns, the cells of a row, a run's id and mode, and how the history is saved. Rows come from
 * the shared restore history list; a clicked entry is copied under that list's lock before it is
 * used. Detail windows are obtained from the RestoreManagement registry, and without one no detail
 * opens.
 */
#include "backup/QVDRestoreStateWindowController.h"

#include <QLabel>
#include <mutex>

#include "backup/QVDRestoreState2WindowController.h"
#include "backup/RestoreManagement.h"
#include "backup/RunHistoryRules.h"
#include "core/HistoryData.h"
#include "core/HistoryList.h"
#include "core/ResultCodes.h"
#include "core/TextHelpers.h"
#include "storage/HistoryFiles.h"
#include "ui/ElidedLabel.h"
#include "ui/QVDButton.h"
#include "ui/QVDEvent.h"
#include "ui/SessionEnd.h"

namespace tenmori {

QVDRestoreStateWindowController::QVDRestoreStateWindowController(QObject* parent)
    : RunHistoryWindowController(kFormRestoreState, kRowPitch, parent) {}

QVDRestoreStateWindowController::~QVDRestoreStateWindowController() = default;

// The cast gives null both when no registry is set and when it is of another type, so callers must
// test the result.
RestoreManagement* QVDRestoreStateWindowController::registry() const {
    return dynamic_cast<RestoreManagement*>(restoreManagement());
}

// '0' means that no run is under way for the id, and it is also the answer while there is no
// registry.
char QVDRestoreStateWindowController::runMode(const char* runId) const {
    return m_p_cRestoreManagement != nullptr ? m_p_cRestoreManagement->checkExecRestore(runId) : '0';
}

const char* QVDRestoreStateWindowController::runIdOf(const HistoryData& entry) const {
    return entry.getClientRestoreId();
}

int QVDRestoreStateWindowController::saveHistory(const HistoryList& history, const char* accountId) const {
    return saveRestoreHistoryList(&history, accountId);
}

void QVDRestoreStateWindowController::buildWindow(QVDWindow* window) {
    // Each entry is left edge, width and title. Neighbours overlap by a pixel or two: 88 + 91 =
    // 179 while the next column starts at 178. fillRow repeats these numbers for its cells, so
    // both places must change together.
    buildHistoryWindow(
        window,
        {{0, 90, "開始日時"}, {88, 91, "終了日時"}, {178, 207, "復元元"}, {384, 207, "復元先"}, {590, 210, "状況"}});
}

int QVDRestoreStateWindowController::fillRow(QWidget* panel, const HistoryData& entry, int64_t index) {
    int rc = kOk;
    addDatetimeCell(panel, 0, 90, entry.getStartAt(), &rc);
    // A time that cannot be shown ends the row here with its code; cells added before it stay in
    // the panel.
    if (rc != kOk) return rc;
    QLabel* endAt = addDatetimeCell(panel, 88, 91, entry.getEndAt(), &rc);
    if (rc != kOk) return rc;
    keepEndAt(endAt);
    addToolTip(
        addCell(panel, 178, 207, shownServicePath(QString::fromUtf8(orEmpty(entry.getFromFolder()))), Qt::AlignLeft));
    addToolTip(addCell(panel, 384, 207, QString::fromUtf8(orEmpty(entry.getToFolder())), Qt::AlignLeft));
    const int width = panel->width();
    // The state cell takes what is left of the row: 210 in a panel 800 wide, the width of its
    // column in buildWindow.
    QLabel* stateCell = addCell(panel, 590, width - 590, QString(), Qt::AlignLeft);
    addStatus(stateCell, 130, historyStatusViewState(entry.getStatus(), false), entry.getErrorStatus());
    // In a panel 800 wide the button starts at 800 - 77 + 5 = 728; its top is (40 + 1 - 28) / 2 =
    // 6, the half pixel being cut by integer division.
    keepDetail(addRowButton(panel, QRect(width - 77 + 5, (kRowPitch + 1 - 28) / 2, 52, 28), QStringLiteral("詳細"),
                            "imgButtonDetail", "imgButtonDetailOver", [this, index] { btnDetail_Click(index); }));
    return kOk;
}

// ---- opening and closing -----------------------------------------------------------------------------

RunHistoryWindowController::ForcedRun QVDRestoreStateWindowController::forcedRun() const {
    // A restore history's entry is found by its run's id with key '1'.
    return {forceDisplayClientRestoreId(), '1'};
}

void QVDRestoreStateWindowController::windowWillClose() {
    putAwayDetail<QVDRestoreState2WindowController>();
    RunHistoryWindowController::windowWillClose();
}

// ---- the detail window --------------------------------------------------------------------------------

void QVDRestoreStateWindowController::btnDetail_Click(int64_t index) {
    if (m_p_cRestoreHistoryList == nullptr) return;
    HistoryData record;
    {
        // The lock covers only the lookup and the copy. The window is opened from the copy after
        // the lock is released, so the list may change meanwhile.
        std::lock_guard guard(settingsSaveLock(m_p_cRestoreHistoryList));
        const HistoryData* entry = m_p_cRestoreHistoryList->getHistoryData(index);
        // The list may have become shorter since the row was drawn; the click then does nothing.
        if (entry == nullptr) return;
        record.copy(entry);
    }
    openRestoreState2Form(&record);
    hideSelf();
}

void QVDRestoreStateWindowController::openRestoreState2Form(const HistoryData* record) {
    RestoreManagement* runs = registry();
    if (runs == nullptr || record == nullptr) return;
    const QPointF location = isWindowLoaded() ? getLocation() : QPointF();
    // The lambda holds the record and the location by reference, so it may run only while this
    // call lasts.
    openDetail<QVDRestoreState2WindowController>(
        [&](EventHandler closed, EventHandler visibleChanged, std::shared_ptr<void> token) {
            return runs->dispRestore(record, location, std::move(closed), std::move(visibleChanged), std::move(token));
        });
}

void QVDRestoreStateWindowController::closedRestoreState2Form(QVDRestoreState2WindowController* sender) {
    detailClosed(sender);
}

void QVDRestoreStateWindowController::visibleChangedRestoreState2Form(QVDRestoreState2WindowController* sender) {
    detailVisibleChanged(sender);
}

}  // namespace tenmori
