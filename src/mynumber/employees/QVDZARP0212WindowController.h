#pragma once

#include "mynumber/QVDMyNumberWindowController.h"

namespace tenmori {

class QVDButton;

// The registration completion: back to the registration menu (45), on to
// the employee list (46) or a further registration on an empty form (64).
class QVDZARP0212WindowController : public QVDMyNumberWindowController {
    Q_OBJECT
public:
    static constexpr int kWidth = 520;
    // Its message (it also tells the change made once the sending screen
    // has gone).
    static constexpr const char* kMessage = "従業員・個人事業主の登録が完了しました。";
    static constexpr int kHeight = 260;

    explicit QVDZARP0212WindowController(QObject* parent = nullptr);
    ~QVDZARP0212WindowController() override;

    void windowDidLoad() override;

    void btnGoToZARP0040_Click() { closeSelf(true, mynumber::kFormRegistrationMenu); }
    void btnGoToZARP0050_Click() { closeSelf(true, mynumber::kFormEmployeeList); }
    void btnGoToZARP0210_Click() { closeSelf(true, mynumber::kFormManualRegistration); }

    QVDButton* btnGoToZARP0040 = nullptr;
    QVDButton* btnGoToZARP0050 = nullptr;
    QVDButton* btnGoToZARP0210 = nullptr;

protected:
    void buildWindow(QVDWindow* window) override;
};

}  // namespace tenmori
