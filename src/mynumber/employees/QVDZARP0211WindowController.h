#pragma once

#include <atomic>
#include <memory>

#include "mynumber/QVDMyNumberWindowController.h"

class QLabel;
class QScrollArea;
class QVBoxLayout;
class QWidget;

namespace tenmori {

class MyNumberEmployeeDetailData;
class QVDButton;
struct SessionIds;

// The registration confirmation: the person and the family members
// read-only; Execute sends the registration in a worker and opens the
// completion screen. Its own id is 65; Back closes with 64 (the form shows
// its input again), and so does a control number already registered (3218).
class QVDZARP0211WindowController : public QVDMyNumberWindowController {
    Q_OBJECT
public:
    static constexpr int kWidth = 840;
    static constexpr int kHeight = 640;

    explicit QVDZARP0211WindowController(QObject* parent = nullptr);
    ~QVDZARP0211WindowController() override;

    void windowDidLoad() override;

    // Keeps its own copy of the record.
    void setMyNumberEmployeeData(const MyNumberEmployeeDetailData* record);
    // True once the registration succeeded and the completion opened.
    bool isFinishedMyNumberEmployeeData() const { return isFinished(); }

    // Sends the record; nothing while a send runs.
    void asyncAddMyNumberEmployeeData();
    bool isAddMyNumberEmployeeDataBusy() const { return m_bAddMyNumberEmployeeDataIsBusy; }
    void btnExecute_Click() { asyncAddMyNumberEmployeeData(); }
    void btnBack_Click();
    void btnBackToZARP0040_Click();
    void openZARP0212Window();

    QVDExWindowController* zarp0212Window() const { return m_p_cZARP0212Window.get(); }

    // ---- outlets ------------------------------------------------------------
    QLabel* lblControlType = nullptr;
    QLabel* lblControlNumber = nullptr;
    QWidget* departmentRow = nullptr;
    QLabel* lblDepartment = nullptr;
    QLabel* lblFullName = nullptr;
    QLabel* lblFullNameKana = nullptr;
    QLabel* lblEmail = nullptr;
    QLabel* lblAddress = nullptr;
    QLabel* lblBirthday = nullptr;
    QWidget* familySection = nullptr;
    QLabel* lblFamilyCount = nullptr;
    QScrollArea* svInputView = nullptr;
    QVDButton* btnBack = nullptr;
    QVDButton* btnExecute = nullptr;

protected:
    void buildWindow(QVDWindow* window) override;

private:
    void bwAddMyNumberEmployeeData_DoWork(const MyNumberEmployeeDetailData& record, const SessionIds& ids, int* code);
    void bwAddMyNumberEmployeeData_RunWorkerCompleted(int code);
    void closedZARP0212Window();

    std::unique_ptr<MyNumberEmployeeDetailData> m_p_cMyNumberEmployeeData;
    QVBoxLayout* familyLayout_ = nullptr;
    std::atomic<bool> m_bAddMyNumberEmployeeDataIsBusy{false};
    ScreenSlot m_p_cZARP0212Window;
};

}  // namespace tenmori
