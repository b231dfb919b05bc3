#pragma once

#include <QString>
#include <atomic>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "backup/RunHistoryWindowController.h"

namespace tenmori {

class BackupFolderData;
class BackupManagement;
class QVDBackupState2WindowController;
class QVDConfirmExecutionWindowController;

// The list of the account's backup runs: times, the local folder, the
// file count and size, and the state. A run that ran has its detail (the
// registry's run window); the latest run of a configured folder that did
// not complete or did not run can be run again after a confirmation. The
// restore tab closes it so that the browser opens the restore state window.
class QVDBackupStateWindowController : public RunHistoryWindowController {
    Q_OBJECT
public:
    static constexpr int kRowPitch = 36;
    // The detail's status filters: every file, and the files not completed
    // or not run (a forced display).
    static constexpr int kFilterAll = 0;
    static constexpr int kFilterNotCompleted = 3;

    explicit QVDBackupStateWindowController(QObject* parent = nullptr);
    ~QVDBackupStateWindowController() override;

    void windowDidLoad() override;
    void windowWillClose() override;
    // The close box does nothing while a confirmation is open.
    bool windowShouldClose() const { return !confirmExecutionWindowExists(); }

    void tmrCheckAutobackup_Tick() { repairAndRedraw(); }
    void asyncLoadAutobackupHistory() { asyncLoadHistory(); }

    // Row buttons; `index` is the entry's place in the backup history.
    void btnDetail_Click(int64_t index);
    void btnRerun_Click(int64_t index);

    void openBackupState2Form(const HistoryData* record, int filteringStatusIndex = kFilterAll);
    void closedBackupState2Form(QVDBackupState2WindowController* sender);
    void visibleChangedBackupState2Form(QVDBackupState2WindowController* sender);

    // ---- the rerun -------------------------------------------------------------------------
    // Fetches the destination's path and asks in a dialog (one per run).
    void asyncOpenConfirmExecutionScreen(const std::string& clientAutobackupId);
    void openConfirmExecutionScreen(const std::string& clientAutobackupId, bool serverFileExistsCheckFlg,
                                    const QString& toFolderPath);
    void closedConfirmExecutionScreen(QVDConfirmExecutionWindowController* dialog);
    // Starts a manual run of the configured folder; 0 or a result code.
    int backup(BackupFolderData* folder);
    // A run started here ended: its folder's current run id is cleared.
    void completedBackup(const std::string& clientAutobackupId);
    bool confirmExecutionWindowExists() const { return !m_p_cConfirmExecutionWindowControllerList.empty(); }
    // An open confirmation comes to the front whenever the list does.
    void activateScreen() { activateModalWindow(); }
    void activateModalWindow();

    // Per entry of the history at the last redraw: whether it offers a rerun.
    const std::vector<bool>& rerunOffered() const { return rerunOffered_; }
    const std::vector<QVDButton*>& rerunButtons() const { return rerunButtons_; }
    const std::map<std::string, std::shared_ptr<QVDConfirmExecutionWindowController>>& confirmations() const {
        return m_p_cConfirmExecutionWindowControllerList;
    }
    // Whether a confirmation's fetch is under way.
    bool isOpeningConfirmation() const { return !openingConfirmations_.empty(); }

protected:
    void buildWindow(QVDWindow* window) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    HistoryList* shownHistory() const override { return m_p_cBackupHistoryList; }
    // A forced run shows its entries that did not complete.
    ForcedRun forcedRun() const override;
    void clearForcedRun() override { setForceDisplayClientAutobackupId(nullptr); }
    void openForcedRun(const HistoryData& record) override { openBackupState2Form(&record, kFilterNotCompleted); }
    char runMode(const char* runId) const override;
    const char* runIdOf(const HistoryData& entry) const override;
    int saveHistory(const HistoryList& history, const char* accountId) const override;
    int historyLoadWork(HistoryList* history, const std::string& accountId) override {
        return bwAutobackupHistory_DoWork(history, accountId);
    }
    void historyLoadEnded(int code) override { bwAutobackupHistory_RunWorkerCompleted(code); }
    int bwAutobackupHistory_DoWork(HistoryList* history, const std::string& accountId) {
        return repairHistoryOnLoad(history, accountId);
    }
    void bwAutobackupHistory_RunWorkerCompleted(int code) { historyLoaded(code); }
    void beforeRows(const HistoryList& history) override;
    int fillRow(QWidget* panel, const HistoryData& entry, int64_t index) override;
    bool topAfterTick(int64_t countBefore) const override;
    bool tabBlocked() const override { return confirmExecutionWindowExists(); }
    void rowsDropped() override { rerunButtons_.clear(); }

private:
    BackupManagement* registry() const;
    // The checks of a confirmed rerun and its start; 0 or a result code.
    int rerun(const std::string& clientAutobackupId);
    // Whether any backup run is going.
    bool backupRunning() const;
    // Logs and gives `code` (a refused rerun).
    int refused(int code) const;

    std::vector<bool> rerunOffered_;
    std::vector<QVDButton*> rerunButtons_;
    std::map<std::string, std::shared_ptr<QVDConfirmExecutionWindowController>>
        m_p_cConfirmExecutionWindowControllerList;
    std::set<std::string> openingConfirmations_;
    std::shared_ptr<std::atomic<bool>> m_bOpenConfirmExecutionScreenCancellationPending;
    // What the dialogs' and the runs' events hold on to in place of this window.
    std::shared_ptr<int> rerunToken_ = std::make_shared<int>(0);
};

}  // namespace tenmori
