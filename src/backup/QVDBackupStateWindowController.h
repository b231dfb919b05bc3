#pragma once

#include <vector>

#include "backup/RunHistoryWindowController.h"

namespace tenmori {

// The list of the account's backup runs: times, the local folder, the
// file count and size, and the state. The restore tab closes it so that
// the browser opens the restore state window. Which runs may be run again
// is worked out for every redraw (rerunCandidates); the rerun itself and a
// run's detail come with the backup registry's detail windows.
class QVDBackupStateWindowController : public RunHistoryWindowController {
    Q_OBJECT
public:
    static constexpr int kRowPitch = 36;

    explicit QVDBackupStateWindowController(QObject* parent = nullptr);
    ~QVDBackupStateWindowController() override;

    void showSelf() override;
    void tmrCheckAutobackup_Tick() { repairAndRedraw(); }
    void asyncLoadAutobackupHistory() { asyncLoadHistory(); }

    // Per entry of the history at the last redraw: whether it offers a rerun.
    const std::vector<bool>& rerunOffered() const { return rerunOffered_; }

protected:
    void buildWindow(QVDWindow* window) override;
    HistoryList* shownHistory() const override { return m_p_cBackupHistoryList; }
    char runMode(const char* runId) const override;
    const char* runIdOf(const HistoryData& entry) const override;
    int saveHistory(const HistoryList& history, const char* accountId) const override;
    void beforeRows(const HistoryList& history) override;
    int fillRow(QWidget* panel, const HistoryData& entry, int64_t index) override;
    bool topAfterTick(int64_t countBefore) const override;

private:
    std::vector<bool> rerunOffered_;
};

}  // namespace tenmori
