#pragma once

#include "mynumber/QVDMyNumberWindowController.h"

namespace tenmori {

class QVDButton;

// The edit completion: one button that tells the employee list to clear its
// search ("closedCompRegistWindow") and returns the whole chain to the list
// (46). The delete completion is the same screen with its own caption.
class QVDZARP0072WindowController : public QVDMyNumberWindowController {
    Q_OBJECT
public:
    static constexpr int kWidth = 560;
    static constexpr int kHeight = 300;
    // The message above the button (it also tells the edit made once the
    // sending screen has gone).
    static constexpr const char* kMessage = "従業員・個人事業主の情報を更新しました。";

    explicit QVDZARP0072WindowController(QObject* parent = nullptr);
    ~QVDZARP0072WindowController() override;

    void windowDidLoad() override;
    void btnGoToZARP0050_Click();

    QVDButton* btnGoToZARP0050 = nullptr;

protected:
    void buildWindow(QVDWindow* window) override;
    // The window's title and the message above the button.
    virtual QString completionTitle() const;
    virtual QString completionMessage() const;
};

}  // namespace tenmori
