#pragma once

#include <memory>
#include <string>

#include "backup/RunHistoryWindowController.h"

namespace tenmori {

class QVDRestoreState2WindowController;
class RestoreManagement;

// The list of the account's restore runs: times, the restored item on the
// service, the local folder and the state. Every row opens the run's detail
// (its run window); the backup tab closes it so that the browser opens the
// backup state window.
class QVDRestoreStateWindowController : public RunHistoryWindowController {
    Q_OBJECT
public:
    static constexpr int kRowPitch = 40;

    explicit QVDRestoreStateWindowController(QObject* parent = nullptr);
    ~QVDRestoreStateWindowController() override;

    void windowWillClose() override;

    // `index` is the entry's place in the restore history.
    void btnDetail_Click(int64_t index);
    void tmrCheckRestore_Tick() { repairAndRedraw(); }
    void asyncLoadRestoreHistory() { asyncLoadHistory(); }
    void openRestoreState2Form(const HistoryData* record);
    void closedRestoreState2Form(QVDRestoreState2WindowController* sender);
    void visibleChangedRestoreState2Form(QVDRestoreState2WindowController* sender);

protected:
    void buildWindow(QVDWindow* window) override;
    HistoryList* shownHistory() const override { return m_p_cRestoreHistoryList; }
    ForcedRun forcedRun() const override;
    void clearForcedRun() override { setForceDisplayClientRestoreId(nullptr); }
    void openForcedRun(const HistoryData& record) override { openRestoreState2Form(&record); }
    char runMode(const char* runId) const override;
    const char* runIdOf(const HistoryData& entry) const override;
    int saveHistory(const HistoryList& history, const char* accountId) const override;
    int historyLoadWork(HistoryList* history, const std::string& accountId) override {
        return bwRestoreHistory_DoWork(history, accountId);
    }
    void historyLoadEnded(int code) override { bwRestoreHistory_RunWorkerCompleted(code); }
    int bwRestoreHistory_DoWork(HistoryList* history, const std::string& accountId) {
        return repairHistoryOnLoad(history, accountId);
    }
    void bwRestoreHistory_RunWorkerCompleted(int code) { historyLoaded(code); }
    int fillRow(QWidget* panel, const HistoryData& entry, int64_t index) override;

private:
    RestoreManagement* registry() const;
};

}  // namespace tenmori
