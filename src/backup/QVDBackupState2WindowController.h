#pragma once

#include <QString>
#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "backup/BackupRun.h"
#include "backup/BackupRunList.h"
#include "core/HistoryData.h"
#include "ui/QVDExWindowController.h"

class QComboBox;
class QLabel;
class QProgressBar;

namespace tenmori {

class BackupFileList;
class ClockTimer;
class QVDButton;
class QVDErrorSkipDialogWindowController;
class QVDTableView;

// The window of one backup run. While the run works (modes '1', '2', '3'
// once a cancel was asked) it stays hidden unless the user opens the run's
// detail; it then shows the run live: start, source and destination, the
// entries counted so far and their size, the status line with the elapsed
// time and the whole progress, and the run's entries a hundred per page
// with their progress and status. Its close control and Back only hide it.
// When the run ends a hidden window closes and a shown one turns into a
// display window ('4'), which is also how a finished run's detail opens:
// its entries then come page by page from the run's file list, filtered by
// the status chosen in the combo box.
//
// The engine is the window's `BackupRun`; the window only follows it. GUI
// thread; getMode and runId from any thread.
class QVDBackupState2WindowController : public QVDExWindowController {
    Q_OBJECT
public:
    static constexpr int kFormGroup = 1;
    static constexpr int kRowsPerPage = 100;
    static constexpr int kRowHeight = 40;
    // The restore state screen the second tab asks for.
    static constexpr int kFormRestoreState = 4;
    // The status filter: index 0 (all) to 11; the registry opens a run's
    // detail with 0, the completion dialog with 3 (not completed or not run).
    static constexpr int kFilterCount = 12;
    static constexpr int kFilterNotCompleted = 3;

    explicit QVDBackupState2WindowController(QObject* parent = nullptr);
    ~QVDBackupState2WindowController() override;

    // The run of the history's own entry `history` (kept, not copied) in
    // `mode`: '1' automatic or '2' manual makes the run's engine, '4' shows a
    // finished run. Once, before the records are handed over.
    void initWithParam(HistoryData* history, char mode);
    // Starts the run (nothing in mode '4').
    void exec();
    // Any mode but '4': the mode becomes `mode` and the run is asked to stop.
    void cancel(char mode);
    // Shows the window at page 1: the run's live entries, or a finished
    // run's file list.
    void disp();

    char getMode() const;
    const std::string& runId() const { return m_p_sClientAutobackupId; }
    const std::string& getClientAutobackupId() const { return m_p_sClientAutobackupId; }
    // The window's copy of the run's history entry.
    const HistoryData& getHistoryData() const { return m_p_cHistoryData; }
    bool getErrorSkipFlg() const { return run_ != nullptr && run_->getErrorSkipFlg(); }
    // The engine (null for a finished run's display window).
    std::shared_ptr<BackupRun> run() const { return run_; }
    void setFilteringStatusIndex(int64_t index) { m_lFilteringStatusIndex = index; }
    bool isBtnBack() const { return _isBtnBack; }
    void setIsBtnBack(bool value) { _isBtnBack = value; }

    void windowDidLoad() override;
    void showSelf() override;
    void windowWillClose() override;

    // ---- handlers ----------------------------------------------------------
    void picBackupState_Click() {}
    void picRestoreState_Click();
    void btnListPrev_Click();
    void btnListNext_Click();
    void btnBack_Click();
    void cmbFilteringStatus_SelectedIndexChanged();
    void tmrStatus_Tick();

    // ---- drawing -----------------------------------------------------------
    void dispFileList();
    int dispListHeader();
    void changePrevButtonState();
    void changeNextButtonState();
    int dispHistoryData(const HistoryData& record);
    void dispFileCount();
    void dispFileSize();
    void dispStatus(const QString& text);
    void dispStatus(int64_t fileCount, int64_t completedFileCount, int64_t elapsedSeconds, int64_t completedFileSize);
    // "1時間2分5秒", "3秒" and the like.
    static QString elapsedText(int64_t seconds);
    // "1〜100件目を表示（全 250件）", or "（全 0件）" without entries.
    static QString pageText(int page, int64_t fileCount);
    // The whole progress in percent, never 0 nor 100 while a run works.
    static int wholePercent(int64_t fileCount, int64_t completedFileCount);
    // The two filters of a filter index for the history reader (seven bytes
    // each); `runErrorStatus` is the run's own reason.
    struct Filters {
        std::array<char, 7> status;
        std::array<char, 7> error;
    };
    static Filters filtersOf(int64_t index, char runErrorStatus);

    // What the window shows (tests and renders).
    int page() const { return m_iPage; }
    int64_t allPage() const { return m_iAllPage; }
    int64_t offset() const { return m_iOffset; }
    int64_t fileCount() const { return m_lFileCount; }
    BackupRunListModel* listModel() const { return model_; }
    bool isDisplayWindow() const { return getMode() == '4'; }

    // ---- outlets -----------------------------------------------------------
    QVDButton* picBackupState = nullptr;
    QVDButton* picRestoreState = nullptr;
    QLabel* lblBackupStartAt = nullptr;
    QLabel* lblBackupEndAt = nullptr;
    QLabel* lblFromFolder = nullptr;
    QLabel* lblToFolder = nullptr;
    QLabel* lblBackupFileCount = nullptr;
    QLabel* lblBackupFileSizeText = nullptr;
    QLabel* lblStatus = nullptr;
    QLabel* lblStatus2 = nullptr;
    QVDTableView* pnlHistoryDetailList = nullptr;
    QVDButton* btnBack = nullptr;
    QLabel* lblFileRelativePathHeader = nullptr;
    QLabel* lblBackupRelativePathHeader = nullptr;
    QLabel* lblSituationHeader = nullptr;
    QLabel* lblStatusHeader = nullptr;
    QVDButton* btnListPrev = nullptr;
    QVDButton* btnListNext = nullptr;
    QLabel* lblPage = nullptr;
    QComboBox* cmbFilteringStatus = nullptr;
    QProgressBar* pbWholeSituation = nullptr;
    QLabel* lblWholeSituation = nullptr;

protected:
    void buildWindow(QVDWindow* window) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    class Events;
    struct DetailPage;
    // Whether the rows come from the run in memory (a run that works, or
    // one that ended while its window was shown and was not paged since).
    bool showsRunRows() const { return run_ != nullptr && !readsFile_; }
    void bwAutobackup_ProgressChanged(const BackupRunMessage& message);
    void entriesChanged();
    void autobackupCompleted(const BackupRunMessage& message);
    void showPage(int page);
    void asyncLoadAutobackupHistoryDetail();
    void bwAutobackupHistoryDetail_RunWorkerCompleted(int code, std::shared_ptr<DetailPage> page);
    void closedErrorSkipDialogForm(QVDErrorSkipDialogWindowController* dialog);
    std::vector<BackupRunRow> runRows() const;

    HistoryData* m_p_cSharedHistoryData = nullptr;
    HistoryData m_p_cHistoryData;
    std::atomic<char> m_chMode{'4'};
    std::string m_p_sClientAutobackupId;
    std::shared_ptr<BackupRun> run_;
    std::shared_ptr<Events> events_;
    BackupRunListModel* model_ = nullptr;
    // Entries read from the file once the run has ended and the user paged.
    bool readsFile_ = false;
    int64_t m_iOffset = 0;
    int m_iPage = 0;
    int64_t m_iAllPage = 0;
    int64_t m_lFileCount = 0;
    int64_t m_lFilteringStatusIndex = 0;
    int64_t m_lDisplayFilteringStatusIndex = -1;
    std::unique_ptr<ClockTimer> m_p_timerStatus;
    std::shared_ptr<std::atomic<bool>> m_bAutobackupHistoryDetailIsBusy;
    std::shared_ptr<std::atomic<bool>> m_bAutobackupHistoryDetailCancellationPending;
    std::vector<std::shared_ptr<QVDErrorSkipDialogWindowController>> warnings_;
    bool _isBtnBack = false;
};

}  // namespace tenmori
