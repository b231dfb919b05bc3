#pragma once

#include <QString>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "backup/RestoreRun.h"
#include "core/HistoryData.h"
#include "ui/QVDExWindowController.h"
#include "ui/RunManagement.h"

class QLabel;
class QProgressBar;
class QScrollArea;
class QWidget;

namespace tenmori {

class ClockTimer;
class QVDButton;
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
class QVDRestoreState2WindowController : public QVDExWindowController, public RestoreRunWindow {
    Q_OBJECT
public:
    static constexpr int kFormGroup = 1;
    static constexpr int kRowsPerPage = 100;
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
    bool isBtnBack() const { return _isBtnBack; }
    // The engine of the run (null in display mode).
    std::shared_ptr<RestoreRun> run() const { return run_; }
    // The run's end: the registry's handler first, then the caller's.
    void setRestoreManagementCallbackEvent(RunEndHandler handler) { managementCallback_ = std::move(handler); }
    void setRestoreCompletedEvent(RunEndHandler handler) { completedCallback_ = std::move(handler); }

    // Shows the window at page 1: a run's live entries, or a finished run's
    // detail file.
    void disp();

    void windowDidLoad() override;
    void showSelf() override;
    void windowWillClose() override;

    // ---- handlers ----------------------------------------------------------
    void picBackupState_Click();
    void picRestoreState_Click() {}
    void btnListPrev_Click();
    void btnListNext_Click();
    void btnBack_Click();
    void tmrStatus_Tick();

    // ---- drawing -----------------------------------------------------------
    void dispFileList();
    void dispListHeader();
    void dispPageCount();
    void changePagingButtonEnabled();
    int dispHistoryData(const HistoryData& record);
    void dispStatus(const QString& text);
    void dispStatus(int64_t fileCount, int64_t completedFileCount, int64_t elapsedSeconds, int64_t completedFileSize);
    // "1時間1分5秒" and the like.
    static QString elapsedText(int64_t seconds);
    // The page counter's text for a page of entries (display or run form).
    static QString pageCountText(bool display, int page, int64_t fileCount);

    // What the page shows (tests and renders).
    int page() const { return m_iPage; }
    int allPage() const { return m_iAllPage; }
    int64_t offset() const { return m_iOffset; }
    const std::vector<RestoreRunRow>& shownRows() const { return shownRows_; }
    const std::vector<QVDStatusLabel*>& statusViews() const { return m_pa_lblStatusList; }

    // ---- outlets -----------------------------------------------------------
    QVDButton* picBackupState = nullptr;
    QVDButton* picRestoreState = nullptr;
    QLabel* lblRestoreStartAt = nullptr;
    QLabel* lblRestoreEndAt = nullptr;
    QLabel* lblFromFolder = nullptr;
    QLabel* lblToFolder = nullptr;
    QLabel* lblStatus = nullptr;
    QLabel* lblStatus2 = nullptr;
    QScrollArea* pnlHistoryDetailList = nullptr;
    QVDButton* btnBack = nullptr;
    QLabel* lblFileRelativePathHeader = nullptr;
    QLabel* lblRestoreRelativePathHeader = nullptr;
    QLabel* lblRestoreTargetHeader = nullptr;
    QLabel* lblSituationHeader = nullptr;
    QLabel* lblStatusHeader = nullptr;
    QVDButton* btnListPrev = nullptr;
    QVDButton* btnListNext = nullptr;
    QLabel* lblPage = nullptr;
    QProgressBar* pbWholeSituation = nullptr;
    QLabel* lblWholeSituation = nullptr;

protected:
    void buildWindow(QVDWindow* window) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    class Events;
    bool isDisplayWindow() const { return getMode() == '4'; }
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
    int64_t m_iOffset = 0;
    int m_iPage = 0;
    int m_iAllPage = 0;
    int64_t m_lFileCount = 0;
    std::vector<RestoreRunRow> shownRows_;
    std::vector<QProgressBar*> m_pa_pbSituationList;
    std::vector<QVDStatusLabel*> m_pa_lblStatusList;
    std::unique_ptr<ClockTimer> m_p_timerStatus;
    std::shared_ptr<std::atomic<bool>> m_bRestoreHistoryDetailIsBusy;
    std::shared_ptr<std::atomic<bool>> m_bRestoreHistoryDetailCancellationPending;
    bool m_bErrorSkipFlg = false;
    bool _isBtnBack = false;
    RunEndHandler managementCallback_;
    RunEndHandler completedCallback_;
};

}  // namespace tenmori
