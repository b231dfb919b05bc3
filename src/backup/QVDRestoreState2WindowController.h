#pragma once

#include <QString>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "backup/RestoreRun.h"
#include "backup/RunStateWindowController.h"
#include "core/HistoryData.h"
#include "ui/RunManagement.h"

class QLabel;
class QProgressBar;
class QScrollArea;

namespace tenmori {

class QVDStatusLabel;

// The window of one restore run. While the run works ('2', '3' once a
// cancel was asked) the window stays hidden unless the user opens the
// run's detail; it then shows the run live: times, source and destination,
// the status line, the whole progress and the run's entries a hundred per
// page. When the run ends the window turns into a display window ('4'),
// which is also how a finished run's detail is opened: its entries then
// come page by page from the run's detail file.
//
// The registry makes it, keeps it, and hears of the run's end first; the
// caller who started the run second. GUI thread; getMode and
// getClientRestoreId from any thread.
class QVDRestoreState2WindowController : public RunStateWindowController, public RestoreRunWindow {
    Q_OBJECT
public:
    static constexpr int kFormGroup = 1;
    static constexpr int kRowPitch = 40;
    // The state screens the tabs lead to.
    static constexpr int kFormBackupState = 2;

    using RunEndHandler = std::function<void(QVDRestoreState2WindowController* window)>;

    explicit QVDRestoreState2WindowController(QObject* parent = nullptr);
    ~QVDRestoreState2WindowController() override;

    // The run's history entry (copied) and the mode: '2' a run to start,
    // '4' a finished run to show.
    void initWithParam(const HistoryData* record, char mode);
    // Starts the run (nothing in mode '4').
    void exec();
    // Any mode but '4': the mode becomes `mode` and a busy run is asked to stop.
    void cancel(char mode);

    char getMode() const override { return m_chMode.load(); }
    std::string getClientRestoreId() const override { return m_p_sClientRestoreId; }
    std::string runId() const { return m_p_sClientRestoreId; }
    const HistoryData& getHistoryData() const { return m_p_cHistoryData; }
    bool getErrorSkipFlg() const { return m_bErrorSkipFlg; }
    // The engine of the run (null in display mode).
    std::shared_ptr<RestoreRun> run() const { return run_; }
    // The run's end: the registry's handler first, then the caller's.
    void setRestoreManagementCallbackEvent(RunEndHandler handler) { managementCallback_ = std::move(handler); }
    void setRestoreCompletedEvent(RunEndHandler handler) { completedCallback_ = std::move(handler); }

    // Shows the window at page 1: a run's live entries, or a finished run's
    // detail file.
    void disp();

    void windowWillClose() override;

    // ---- handlers ----------------------------------------------------------
    void picBackupState_Click();
    void picRestoreState_Click() {}
    void btnListPrev_Click() override;
    void btnListNext_Click() override;
    void tmrStatus_Tick() override;

    // ---- drawing -----------------------------------------------------------
    void dispFileList();
    void dispListHeader();
    void dispPageCount();
    void changePagingButtonEnabled();
    int dispHistoryData(const HistoryData& record);
    void dispStatus(const QString& text);
    void dispStatus(int64_t fileCount, int64_t completedFileCount, int64_t elapsedSeconds, int64_t completedFileSize);
    // The page counter's text for a page of entries (display or run form).
    static QString pageCountText(bool display, int page, int64_t fileCount);

    // What the page shows (tests and renders).
    const std::vector<RestoreRunRow>& shownRows() const { return shownRows_; }
    const std::vector<QVDStatusLabel*>& statusViews() const { return m_pa_lblStatusList; }

    // ---- outlets -----------------------------------------------------------
    QLabel* lblRestoreStartAt = nullptr;
    QLabel* lblRestoreEndAt = nullptr;
    QScrollArea* pnlHistoryDetailList = nullptr;
    QLabel* lblFileRelativePathHeader = nullptr;
    QLabel* lblRestoreRelativePathHeader = nullptr;
    QLabel* lblRestoreTargetHeader = nullptr;
    QLabel* lblSituationHeader = nullptr;
    QLabel* lblStatusHeader = nullptr;

protected:
    void buildWindow(QVDWindow* window) override;

private:
    class Events;
    void restoreLabelChanged(RestoreRunListener::Label label, const QString& text);
    void restoreRowsChanged();
    void restorePageAdded(bool firstPage);
    void restoreCompleted(const RestoreRunOutcome& outcome);
    void asyncLoadRestoreHistoryDetail();
    void bwRestoreHistoryDetail_RunWorkerCompleted(int code, std::vector<RestoreRunRow> rows, HistoryData record);
    void showPage(int page);

    HistoryData m_p_cHistoryData;
    std::atomic<char> m_chMode{'2'};
    std::string m_p_sClientRestoreId;
    std::shared_ptr<RestoreRun> run_;
    std::shared_ptr<Events> events_;
    std::vector<RestoreRunRow> shownRows_;
    std::vector<QProgressBar*> m_pa_pbSituationList;
    std::vector<QVDStatusLabel*> m_pa_lblStatusList;
    bool m_bErrorSkipFlg = false;
    RunEndHandler managementCallback_;
    RunEndHandler completedCallback_;
};

}  // namespace tenmori
