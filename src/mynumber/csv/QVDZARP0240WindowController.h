#pragma once

#include <QString>
#include <atomic>
#include <memory>
#include <string>
#include <vector>

#include "mynumber/QVDMyNumberWindowController.h"
#include "mynumber/csv/CsvColumnChooser.h"
#include "ui/MyNumberCsvOutputScreen.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QScrollArea;
class QTextEdit;
class QWidget;

namespace tenmori {

class BinaryData;
class MyNumberEmployeeCSVDownloadData;
class QVDButton;
class QVDMyNumberCSVListViewItem;
class QVDSecureTextView;
struct SessionIds;

// The MyNumber CSV output: the administrator chooses how the service builds
// the CSV of the employees handed in (two fixed layouts, the encrypted file
// for the tax package after a data check and a password, or the columns
// chosen in the column chooser), confirms a file name in a save dialog, and
// the client saves the service's bytes unchanged. The application opens it
// modally for the employee list; while the output runs the screen is hidden,
// the modal run has ended and the application's CSV progress window shows
// the state. It closes when the output is over, on Close, 3219 (parent-close,
// id 0), the end of the session (5), or a data check that cannot go on (46).
class QVDZARP0240WindowController : public QVDMyNumberWindowController, public MyNumberCsvOutputScreen {
    Q_OBJECT
public:
    static constexpr int kWidth = 640;
    static constexpr int kHeight = 560;

    explicit QVDZARP0240WindowController(QObject* parent = nullptr);
    ~QVDZARP0240WindowController() override;

    void setUserIdList(const std::vector<std::string>& userIdList) override {
        m_p_cMyNumberEmployeeIdList = userIdList;
    }
    void setTargetCnt(int targetCnt) override { targetCnt_ = targetCnt; }
    int targetCnt() const { return targetCnt_; }

    void windowDidLoad() override;

    void comboBoxSelectionDidChange();
    void btnCsvOutput_Click();
    void btnClose_Click();
    void btnAgrement();
    void textDidChange();
    void btnAddCsvItem_Click();
    void btnDeleteCsvItem_Click();
    void btnUp_Click();
    void btnDown_Click();
    // A toggle of a column row (the list views call it).
    void listViewItemSelected(CsvColumnChooser::Side side, int row, bool selected);

    void checkEnbaleOutpuBtn();
    // The layout of the mode chosen: the manual one for the user's columns
    // and for the tax package's password, the normal one otherwise.
    void applyModeLayout();
    void showNormalLayout() { updateLayout(false); }
    void showManualLayout() { updateLayout(true); }
    void updateLayout(bool manual);
    void resetTatsuzinDataInputValue();
    // The password check; true when it passed (else its message was shown).
    bool checkInputPassword();

    void asyncGetCSVList();
    void asyncOutputCSVCheckTatsuzinData();
    void asyncOutputCSV();
    bool isBusy() const { return m_bGetCSVItemIsBusy || m_bOutputCSVCheckTatsuzinDataIsBusy || m_bOutputCSVIsBusy; }

    int mode() const;
    int tatsuzinStatus() const { return m_iOutputCSVTatsuzinDataStatus; }
    const CsvColumnChooser& chooser() const { return chooser_; }
    // The rows of a column list as shown.
    const std::vector<QVDMyNumberCSVListViewItem*>& columnRows(CsvColumnChooser::Side side) const {
        return side == CsvColumnChooser::Side::Left ? leftRows_ : rightRows_;
    }
    const std::string& tatsuzinDataRequestId() const { return m_p_cTatsuzinDataRequestId; }

    // ---- outlets ------------------------------------------------------------------
    QComboBox* cbOutputMode = nullptr;
    QVDButton* btnCsvOutput = nullptr;
    QVDButton* btnClose = nullptr;
    QLabel* lblTitle = nullptr;
    QLabel* lblMessage = nullptr;
    QLabel* lblTarget = nullptr;
    QLabel* lblTargetCount = nullptr;
    QWidget* vManualOutputView = nullptr;
    QCheckBox* btnTitleOutput = nullptr;
    // The two column lists: one QVDMyNumberCSVListViewItem per column.
    QScrollArea* svCsvItemListLeft = nullptr;
    QScrollArea* svCsvItemListRight = nullptr;
    QVDButton* btnAddCsvItem = nullptr;
    QVDButton* btnDeleteCsvItem = nullptr;
    QVDButton* btnUp = nullptr;
    QVDButton* btnDown = nullptr;
    QWidget* vTatsuzinDataInputBackground = nullptr;
    QWidget* vErrorMessageView = nullptr;
    QTextEdit* tvErrorMessage = nullptr;
    QLabel* lblTop20TipMessage = nullptr;
    QWidget* vInputPasswordView = nullptr;
    QVDSecureTextView* tvPassword = nullptr;
    QVDSecureTextView* tvRetryPassword = nullptr;
    QCheckBox* chkAgrement = nullptr;
    QLabel* lblTatsuzinTipMessage = nullptr;

protected:
    void buildWindow(QVDWindow* window) override;

private:
    struct ColumnsAnswer;
    struct CheckAnswer;
    struct OutputAnswer;
    void bwGetCSVList_DoWork(const SessionIds& ids, ColumnsAnswer* answer);
    void bwGetCSVList_RunWorkerCompleted(const ColumnsAnswer& answer);
    void bwOutputCSVCheckTatsuzinData_DoWork(const SessionIds& ids, CheckAnswer* answer);
    void bwOutputCSVCheckTatsuzinData_RunWorkerCompleted(const CheckAnswer& answer);
    void bwOutputCSV_DoWork(const SessionIds& ids, OutputAnswer* answer);
    // The output's bytes, exactly as served, written over the chosen file in
    // one atomic step, then wiped from memory. On the worker: the
    // completion only reports the write's result.
    static void downloadCsvCompleted(BinaryData& data, OutputAnswer* answer);
    void bwOutputCSV_ProgressChanged(int progress);
    void bwOutputCSV_RunWorkerCompleted(const OutputAnswer& answer);
    void createCSVDownloadRequestData();
    void createCSVDownloadTatsuzinDataCheckRequestData();
    void createCSVDownloadTatsuzinDataRequestData();
    void refreshColumnLists();
    void disableOperation();
    // The error rule of the three workers; true when the screen closes.
    bool outputErrorRule(int code);

    std::vector<std::string> m_p_cMyNumberEmployeeIdList;
    int targetCnt_ = 0;
    CsvColumnChooser chooser_;
    std::unique_ptr<MyNumberEmployeeCSVDownloadData> m_p_cMyNumberEmployeeCSVDownloadData;
    std::unique_ptr<MyNumberEmployeeCSVDownloadData> m_p_cMyNumberEmployeeCSVDownloadDataOKT;
    int m_iOutputCSVTatsuzinDataStatus = 0;
    std::string m_p_cTatsuzinDataRequestId;
    std::atomic<bool> m_bGetCSVItemIsBusy{false};
    std::atomic<int> m_iGetCSVItemErrorCode{0};
    std::atomic<bool> m_bOutputCSVCheckTatsuzinDataIsBusy{false};
    std::atomic<int> m_iOutputCSVCheckTatsuzinDataErrorCode{0};
    std::atomic<bool> m_bOutputCSVIsBusy{false};
    std::atomic<int> m_iOutputCSVErrorCode{0};
    void fillColumnList(CsvColumnChooser::Side side);
    std::vector<QVDMyNumberCSVListViewItem*> leftRows_;
    std::vector<QVDMyNumberCSVListViewItem*> rightRows_;
};

}  // namespace tenmori
