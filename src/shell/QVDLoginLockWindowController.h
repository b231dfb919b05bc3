#pragma once

#include "ui/QVDExWindowController.h"

namespace tenmori {

class QVDButton;
class QVDLabel;

// The notice a login window shows in its place when the service refused the
// login because the account is locked: how long the lock still lasts, and a
// button back to the login. It always closes without the close-parent flag
// and without a form id, by its button or by the title bar.
class QVDLoginLockWindowController : public QVDExWindowController {
    Q_OBJECT
public:
    static constexpr int kWidth = 680;
    static constexpr int kHeight = 420;
    // The notice's text; "__TIME__" stands for the remaining lock time.
    static const char* const kMessageText;

    explicit QVDLoginLockWindowController(QObject* parent = nullptr);

    // Set before the window loads: the text is composed once, at load.
    int getAccountRemainingTime() const { return m_iAccountRemainingTime; }
    void setAccountRemainingTime(int value) { m_iAccountRemainingTime = value; }

    void windowDidLoad() override;
    void windowWillClose() override;
    void btnToLogin_Click();

    QVDLabel* lblCaptchaMessage = nullptr;
    QVDButton* btnToLogin = nullptr;

protected:
    void buildWindow(QVDWindow* window) override;

private:
    int m_iAccountRemainingTime = 0;
};

// `text` with every "__TIME__" replaced by the remaining time in decimal.
QString composeLockMessage(const QString& text, int remainingTime);

}  // namespace tenmori
