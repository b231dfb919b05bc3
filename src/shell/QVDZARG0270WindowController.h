#pragma once

#include "ui/QVDExWindowController.h"

class QTextEdit;

namespace tenmori {

class QVDButton;

// The small notice that sync folders shared between contracts were
// updated, at the bottom right of the screen. OK closes it.
class QVDZARG0270WindowController : public QVDExWindowController {
    Q_OBJECT
public:
    static constexpr int kSize = 320;
    // The text of the notice.
    static const char* const kMessage;

    explicit QVDZARG0270WindowController(QObject* parent = nullptr);
    ~QVDZARG0270WindowController() override;

    void windowDidLoad() override;
    // Shows the window at the bottom right of the screen.
    void showSelf() override;
    void btnOK_Click();

    // The controls, for tests.
    QVDButton* btnOK() const { return m_p_btnOK; }
    QTextEdit* messageView() const { return m_p_txtMessage; }

protected:
    void buildWindow(QVDWindow* window) override;

private:
    void makeComponent();

    QVDButton* m_p_btnOK = nullptr;
    QTextEdit* m_p_txtMessage = nullptr;
};

}  // namespace tenmori
