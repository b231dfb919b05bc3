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
#include "backup/RunStateWindowController.h"
#include "core/HistoryData.h"

class QComboBox;
class QLabel;

namespace tenmori {

class BackupFileList;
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
class QVDBackupState2WindowController : public RunStateWindowController {
    Q_OBJECT
public:
    static constexpr int kFormGroup = 1;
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

    char getMode() const override;
    const std::string& runId() const { return m_p_sClientAutobackupId; }
    const std::string& getClientAutobackupId() const { return m_p_sClientAutobackupId; }
    // The window's copy of the run's history entry.
    const HistoryData& getHistoryData() const { return m_p_cHistoryData; }
    bool getErrorSkipFlg() const { return run_ != nullptr && run_->getErrorSkipFlg(); }
    // The engine (null for a finished run's display window).
    std::shared_ptr<BackupRun> run() const { return run_; }
    void setFilteringStatusIndex(int64_t index) { m_lFilteringStatusIndex = index; }

    void windowDidLoad() override;
    void windowWillClose() override;

    // ---- handlers ----------------------------------------------------------
    void picBackupState_Click() {}
    void picRestoreState_Click();
    void btnListPrev_Click() override;
    void btnListNext_Click() override;
    void cmbFilteringStatus_SelectedIndexChanged();
    void tmrStatus_Tick() override;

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
    // "1〜100件目を表示（全 250件）", or "（全 0件）" without entries.
    static QString pageText(int page, int64_t fileCount);
    // The two filters of a filter index for the history reader (seven bytes
    // each); `runErrorStatus` is the run's own reason.
    struct Filters {
        std::array<char, 7> status;
        std::array<char, 7> error;
    };
    static Filters filtersOf(int64_t index, char runErrorStatus);

    // The rows the window shows (tests and renders).
    BackupRunListModel* listModel() const { return model_; }

    // ---- outlets -----------------------------------------------------------
    QLabel* lblBackupStartAt = nullptr;
    QLabel* lblBackupEndAt = nullptr;
    QLabel* lblBackupFileCount = nullptr;
    QLabel* lblBackupFileSizeText = nullptr;
    QVDTableView* pnlHistoryDetailList = nullptr;
    QLabel* lblFileRelativePathHeader = nullptr;
    QLabel* lblBackupRelativePathHeader = nullptr;
    QLabel* lblSituationHeader = nullptr;
    QLabel* lblStatusHeader = nullptr;
    QComboBox* cmbFilteringStatus = nullptr;

protected:
    void buildWindow(QVDWindow* window) override;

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
    int64_t m_lFilteringStatusIndex = 0;
    int64_t m_lDisplayFilteringStatusIndex = -1;
    std::vector<std::shared_ptr<QVDErrorSkipDialogWindowController>> warnings_;
};

}  // namespace tenmori
