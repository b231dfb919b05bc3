#pragma once

#include <QString>
#include <atomic>
#include <string>

#include "mynumber/QVDMyNumberWindowController.h"

class QLabel;
class QPlainTextEdit;

namespace tenmori {

class QVDButton;
struct SessionIds;

// The import step of the employee CSV: the file's line count and Execute,
// which uploads the file in a worker. Rows the service refuses are listed in
// the error panel (the first twenty, with a note when there are more); any
// failure leaves Execute disabled, so a new attempt starts from the file
// choice. Its own id is 68; Back closes with 67.
class QVDZARP0221WindowController : public QVDMyNumberWindowController {
    Q_OBJECT
public:
    static constexpr int kWidth = 620;
    static constexpr int kHeight = 460;

    explicit QVDZARP0221WindowController(QObject* parent = nullptr);
    ~QVDZARP0221WindowController() override;

    void windowDidLoad() override;

    // The file to import and its line count (from the file check).
    void setCSVFilePath(const QString& path, int lineCount);
    // The error layout (the refused rows' panel) or the normal one; Execute
    // is enabled only in the normal layout.
    void updateLayout(bool errors);

    // Uploads the file; nothing while an upload runs.
    void asyncImportCSV();
    bool isImportCSVBusy() const { return m_bImportCSVIsBusy; }
    void btnExecute_Click() { asyncImportCSV(); }
    void btnBack_Click();
    void openZARP0222Window();

    QVDExWindowController* zarp0222Window() const { return m_p_cZARP0222Window.get(); }

    // ---- outlets ------------------------------------------------------------
    QLabel* lblImportDataCount = nullptr;
    QLabel* lblMsgConfirm = nullptr;
    QPlainTextEdit* lblErrorDetail = nullptr;
    QLabel* lblMsgErrShowTop20 = nullptr;
    QVDButton* btnBack = nullptr;
    QVDButton* btnExecute = nullptr;

protected:
    void buildWindow(QVDWindow* window) override;

private:
    struct Answer;
    void bwImportCSV_DoWork(const std::string& path, const SessionIds& ids, Answer* answer);
    void bwImportCSV_RunWorkerCompleted(const Answer& answer);
    void closedZARP0222Window();

    QString m_p_cFilePath;
    int lineCount_ = 0;
    std::atomic<bool> m_bImportCSVIsBusy{false};
    ScreenSlot m_p_cZARP0222Window;
};

}  // namespace tenmori
