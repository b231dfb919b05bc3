#pragma once

#include <atomic>
#include <cstdint>
#include <memory>

#include "mynumber/QVDMyNumberWindowController.h"

namespace tenmori {

class QVDButton;

// The MyNumber menu, the entry of every MyNumber screen: employee
// registration (the registration menu), employee management (the employee
// list) and collection-status management (the request menu), and Close.
//
// Each time it is shown it asks the service for the first row of the
// employee list; the two management buttons are enabled only when the
// service counts one or more employees. The storage browser opens it with
// bMenuStart set: refusals of the account then close it on that first check.
class QVDZARP0030WindowController : public QVDMyNumberWindowController {
    Q_OBJECT
public:
    // The bottom-left based frames of the layout.
    static constexpr int kWidth = 460;
    static constexpr int kHeight = 330;

    explicit QVDZARP0030WindowController(QObject* parent = nullptr);
    ~QVDZARP0030WindowController() override;

    void windowDidLoad() override;
    void showSelf() override;

    void btnFrom_ZARP0040_Click();
    void btnFrom_ZARP0050_Click();
    void btnFrom_ZARP0090_Click();
    void btnClose_Click();

    void openZARP0040Window();
    void openZARP0050Window();
    void openZARP0090Window(int transitionFormId);

    // The employee check; nothing while one runs.
    void asyncMyNumberEmployeeList();
    bool isMyNumberEmployeeListBusy() const { return m_bGetMyNumberEmployeeListIsBusy; }

    // The children shown now (null when none).
    QVDExWindowController* zarp0040Window() const { return m_p_cZARP0040Window.get(); }
    QVDExWindowController* zarp0050Window() const { return m_p_cZARP0050Window.get(); }
    QVDExWindowController* zarp0090Window() const { return m_p_cZARP0090Window.get(); }

    // ---- outlets ------------------------------------------------------------
    QVDButton* btnFrom_ZARP0040 = nullptr;
    QVDButton* btnFrom_ZARP0050 = nullptr;
    QVDButton* btnFrom_ZARP0090 = nullptr;
    QVDButton* btnClose = nullptr;

protected:
    void buildWindow(QVDWindow* window) override;

private:
    struct Answer {
        int64_t total = 0;
    };
    void bwMyNumberEmployeeList_DoWork(const struct SessionIds& ids, Answer* answer);
    void bwMyNumberEmployeeList_RunWorkerCompleted(const Answer& answer);
    void setManagementEnabled(bool enabled);

    void closedZARP0040Window();
    void closedZARP0050Window();
    void closedZARP0090Window();

    ScreenSlot m_p_cZARP0040Window;
    ScreenSlot m_p_cZARP0050Window;
    ScreenSlot m_p_cZARP0090Window;
    std::atomic<bool> m_bGetMyNumberEmployeeListIsBusy{false};
    std::atomic<bool> m_bGetMyNumberEmployeeListPending{false};
    std::atomic<int> m_iGetMyNumberEmployeeListErrorCode{0};
};

}  // namespace tenmori
