#pragma once

#include <atomic>
#include <string>

#include "mynumber/QVDMyNumberWindowController.h"

class QLabel;
class QWidget;

namespace tenmori {

class QVDButton;
struct SessionIds;

// What the request detail hands the password re-issue about one target
// (the texts of the detail's row).
struct RequestTargetDetail {
    std::string controlType;
    std::string controlNumber;
    std::string department;
    std::string email;
    std::string fullName;      // last name, one blank, first name
    std::string fullNameKana;  // the same of the kana names
};

// The re-issue of one target employee's request password: the employee's
// texts and one button that asks the service for a new password. Nothing of
// the service's answer is kept or shown. Success opens the completion; the
// request cancelled or the status changed meanwhile lead back to the
// request detail (55).
class QVDZARP0260WindowController : public QVDMyNumberWindowController {
    Q_OBJECT
public:
    static constexpr int kWidth = 560;
    static constexpr int kHeight = 400;

    explicit QVDZARP0260WindowController(QObject* parent = nullptr);
    ~QVDZARP0260WindowController() override;

    // The target's texts (the ids come with setRequestId).
    void setDetailData(const RequestTargetDetail& detail);

    void windowDidLoad() override;
    void windowWillClose() override;
    void showSelf() override;

    void btnBack_Click();
    void btnResetPwd_Click();
    void asyncResetMyNumberRequestPassword();
    bool isResetBusy() const { return m_bResetMyNumberRequestPasswordIsBusy; }
    // 9005 without details (nothing shown), else 0.
    int dispScreen();
    void openZARP0261Window();

    // ---- outlets ------------------------------------------------------------------
    QLabel* lblControlNumber = nullptr;
    QLabel* lblDepartmentTitle = nullptr;
    QLabel* lblDepartment = nullptr;
    QLabel* lblName = nullptr;
    QLabel* lblNameKana = nullptr;
    QLabel* lblEmail = nullptr;
    QWidget* cvResetLocationArea = nullptr;
    QVDButton* btnBack = nullptr;
    QVDButton* btnResetPwd = nullptr;

protected:
    void buildWindow(QVDWindow* window) override;

private:
    struct Query {
        std::string requestId;
        std::string employeeId;
    };
    void bwResetMyNumberRequestPassword_DoWork(const Query& query, const SessionIds& ids);
    void bwResetMyNumberRequestPassword_RunWorkerCompleted();
    void closedZARP0261Window();
    // The department line follows the control type (the overlay shows every
    // control again).
    void applyDepartmentVisibility();

    ScreenSlot m_p_cZARP0261Window;
    bool m_bHasDetail = false;
    RequestTargetDetail m_p_cDelailData;
    std::atomic<bool> m_bResetMyNumberRequestPasswordIsBusy{false};
    std::atomic<bool> m_bResetMyNumberRequestPasswordIsPending{false};
    std::atomic<int> m_iResetMyNumberRequestPasswordErrorCode{0};
};

}  // namespace tenmori
