#pragma once

#include "mynumber/QVDMyNumberWindowController.h"

namespace tenmori {

class QVDButton;

// Tells the administrator that the changed MyNumber handling authorities
// were saved. Calls no service and holds no data: back to the authority
// list (parent-close, 40) or Close (parent-close, id 0), which ends the
// authority management altogether.
class QVDZARP0022WindowController : public QVDMyNumberWindowController {
    Q_OBJECT
public:
    static constexpr int kWidth = 520;
    // Its message (it also tells the change made once the sending screen
    // has gone).
    static constexpr const char* kMessage = "マイナンバー取り扱い権限の設定変更が完了しました。";
    static constexpr int kHeight = 240;

    explicit QVDZARP0022WindowController(QObject* parent = nullptr);
    ~QVDZARP0022WindowController() override;

    void windowDidLoad() override;

    void btnClose_Click();
    void btnBack_Click();

    // ---- outlets ------------------------------------------------------------
    QVDButton* btnClose = nullptr;
    QVDButton* btnGoToZARP0010 = nullptr;

protected:
    void buildWindow(QVDWindow* window) override;
};

}  // namespace tenmori
