#pragma once

#include <QString>
#include <atomic>
#include <string>

#include "mynumber/QVDMyNumberWindowController.h"
#include "mynumber/csv/EmployeeCsvAnalysis.h"

class QLineEdit;

namespace tenmori {

class QVDButton;

// The CSV file choice of the employee import: a local ".csv" file, checked
// in a worker (text in UTF-8 or Shift-JIS, not blank) before the import
// screen opens with it. Its own id is 67; Back closes with 45.
class QVDZARP0220WindowController : public QVDMyNumberWindowController {
    Q_OBJECT
public:
    static constexpr int kWidth = 620;
    static constexpr int kHeight = 260;

    explicit QVDZARP0220WindowController(QObject* parent = nullptr);
    ~QVDZARP0220WindowController() override;

    void windowDidLoad() override;

    void btnSelectFromPC_Click() { openSelectPanel(); }
    void openSelectPanel();
    void selectedCSVFile(const QString& path);
    void btnNext_Click() { asyncAnalyzeCSVData(); }
    void btnBack_Click();
    // Checks the chosen file; nothing while a check runs.
    void asyncAnalyzeCSVData();
    bool isAnalyzeCSVDataBusy() const { return m_bAnalyzeCSVDataIsBusy; }
    void openZARP0221Window(int lineCount);

    QVDExWindowController* zarp0221Window() const { return m_p_cZARP0221Window.get(); }

    // ---- outlets ------------------------------------------------------------
    QLineEdit* txtCSVFilePath = nullptr;
    QVDButton* btnSelectFromPC = nullptr;
    QVDButton* btnBack = nullptr;
    QVDButton* btnNext = nullptr;

protected:
    void buildWindow(QVDWindow* window) override;

private:
    static employee_csv::CsvAnalysis bwAnalyzeCSVData_DoWork(const std::string& path);
    void bwAnalyzeCSVData_RunWorkerCompleted(int code, int lineCount);
    void closedZARP0221Window();

    std::atomic<bool> m_bAnalyzeCSVDataIsBusy{false};
    ScreenSlot m_p_cZARP0221Window;
};

}  // namespace tenmori
