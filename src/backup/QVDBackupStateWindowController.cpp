#include "backup/QVDBackupStateWindowController.h"

#include <QLabel>
#include <mutex>

#include "backup/RunHistoryRules.h"
#include "core/BackupFolderData.h"
#include "core/HistoryData.h"
#include "core/HistoryList.h"
#include "core/ResultCodes.h"
#include "core/TextHelpers.h"
#include "storage/BackupSettings.h"
#include "storage/HistoryFiles.h"
#include "ui/RunManagement.h"

namespace tenmori {

QVDBackupStateWindowController::QVDBackupStateWindowController(QObject* parent)
    : RunHistoryWindowController(kFormBackupState, kRowPitch, parent) {}

QVDBackupStateWindowController::~QVDBackupStateWindowController() = default;

char QVDBackupStateWindowController::runMode(const char* runId) const {
    return m_p_cBackupManagement != nullptr ? m_p_cBackupManagement->checkExecBackup(runId) : '0';
}

const char* QVDBackupStateWindowController::runIdOf(const HistoryData& entry) const {
    return entry.getClientAutobackupId();
}

int QVDBackupStateWindowController::saveHistory(const HistoryList& history, const char* accountId) const {
    return saveBackupHistoryList(&history, accountId);
}

void QVDBackupStateWindowController::buildWindow(QVDWindow* window) {
    buildHistoryWindow(window, {{0, 90, "開始日時"},
                                {88, 91, "終了日時"},
                                {178, 250, "バックアップ元"},
                                {427, 80, "ファイル数"},
                                {506, 80, "サイズ"},
                                {585, 215, "状況"}});
}

void QVDBackupStateWindowController::showSelf() {
    RunHistoryWindowController::showSelf();
    dispProcessingScreen("取得中", true);
    // A forced detail needs the backup registry's detail windows; until
    // then the list is shown.
    setForceDisplayClientAutobackupId(nullptr);
    asyncLoadHistory();
}

void QVDBackupStateWindowController::beforeRows(const HistoryList& history) {
    BackupSettings* settings = m_p_cBackupSettings;
    rerunOffered_ = rerunCandidates(history, [settings](const char* folder) -> const char* {
        const BackupFolderData* configured = settings != nullptr ? settings->searchBackupFolderData(folder) : nullptr;
        return configured != nullptr ? orEmpty(configured->getAddDate()) : nullptr;
    });
}

int QVDBackupStateWindowController::fillRow(QWidget* panel, const HistoryData& entry, int64_t) {
    int rc = kOk;
    addDatetimeCell(panel, 0, 90, entry.getStartAt(), &rc);
    if (rc != kOk) return rc;
    QLabel* endAt = addDatetimeCell(panel, 88, 91, entry.getEndAt(), &rc);
    if (rc != kOk) return rc;
    keepEndAt(endAt);
    addToolTip(addCell(panel, 178, 250, QString::fromUtf8(orEmpty(entry.getFromFolder())), Qt::AlignLeft));
    // A run that did not run or waits has no count and no size.
    const bool counted = entry.getStatus() != '3' && entry.getStatus() != '4';
    addCell(panel, 427, 80, counted ? QStringLiteral("%1ファイル").arg(entry.getFileCount()) : QString(),
            Qt::AlignHCenter);
    addCell(panel, 506, 80, counted ? QString::fromUtf8(orEmpty(entry.getFileSizeText())) : QString(),
            Qt::AlignHCenter);
    QLabel* stateCell = addCell(panel, 585, panel->width() - 585, QString(), Qt::AlignLeft);
    const char reason = entry.getStatus() == '4' ? 0 : entry.getErrorStatus();
    addStatus(stateCell, 110, historyStatusViewState(entry.getStatus(), true), reason);
    return kOk;
}

bool QVDBackupStateWindowController::topAfterTick(int64_t countBefore) const {
    // On the first page a new run stays in view.
    return m_iPage == 1 && countBefore != 0 && countBefore != entryCount_;
}

}  // namespace tenmori
