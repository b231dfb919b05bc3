#pragma once

#include <QString>
#include <atomic>
#include <map>
#include <string>

#include "mynumber/QVDMyNumberWindowController.h"

namespace tenmori {

class QVDButton;
struct SessionIds;
class QVDLabel;
class QVDTextView;

// Sends an employee's registration within a collection request back, with
// a written reason of at most 200 characters. Opened by the employee
// detail, which it names again at the top; closes back to it (47) after
// every send, whatever the service answered.
class QVDZARP0270WindowController : public QVDMyNumberWindowController {
    Q_OBJECT
public:
    static constexpr int kWidth = 600;
    static constexpr int kHeight = 470;

    explicit QVDZARP0270WindowController(QObject* parent = nullptr);
    ~QVDZARP0270WindowController() override;

    // The opener's title, the request, the employee and the texts it shows
    // under "controlType", "department", "name", "kanaName" and "e-mail".
    void setTitle(const std::string& title, const std::string& requestId, const std::string& employeeId,
                  const std::map<std::string, QString>& employeeDetail);

    void windowDidLoad() override;
    void showSelf() override;
    int dispScreen();

    void btnBack_Click();
    void btnRemand_Click();
    void textDidChange();
    // Blanks and tabs (not line breaks) trimmed off both ends of the reason.
    void inputTextBlankCheck();
    void asyncRemandMyNumberEmployee();
    bool isBusy() const { return m_bRemandMyNumberEmployeeIsBusy; }

    // ---- outlets ------------------------------------------------------------
    QVDLabel* lblTitle = nullptr;
    QVDLabel* lblDepartment = nullptr;
    QVDLabel* lblName = nullptr;
    QVDLabel* lblNameKana = nullptr;
    QVDLabel* lblEmail = nullptr;
    QWidget* departmentView = nullptr;
    QVDTextView* txtRemandReason = nullptr;
    QVDButton* btnBack = nullptr;
    QVDButton* btnRemand = nullptr;

protected:
    void buildWindow(QVDWindow* window) override;

private:
    // Worker thread: sends the record back with the reason.
    void bwRemandMyNumberEmployee_DoWork(const SessionIds& ids, const std::string& reason);
    void bwRemandMyNumberEmployee_RunWorkerCompleted();
    QString detail(const char* key) const;

    std::string m_p_cTitle;
    std::map<std::string, QString> m_p_cEmployeeDetailData;
    std::atomic<bool> m_bRemandMyNumberEmployeeIsBusy{false};
    std::atomic<int> m_iRemandMyNumberEmployeeErrorCode{0};
};

}  // namespace tenmori
