#pragma once

#include <QPointer>
#include <memory>
#include <mutex>
#include <string>

#include "shell/LoginSteps.h"
#include "shell/LoginWindowParts.h"
#include "shell/WorkerTriple.h"
#include "ui/QVDExWindowController.h"
#include "ui/SessionContext.h"

class QLabel;

namespace tenmori {

class QVDButton;
class QVDImageView;
class QVDLabel;
class QVDLink;
class QVDLoginLockWindowController;
class QVDTextField;

// The ID and password login window (form 1 of the application's router).
//
// The user types a login id and a password, or the window logs in by itself
// on its first showing with the credentials remembered from the last login
// (only while the secret store holds the password). The mode area shows the
// connection mode and the switches it allows. In the two line-authentication
// modes the IPv6 line check runs first. The login worker logs in, writes the
// login line, checks that the mode fits the contract, remembers the
// credentials and, where the mode and the plan need one, checks the stored
// terminal authentication id. The window then closes with 19 (logged in), 16
// (a terminal key must be registered) or 14 (the captcha login follows);
// a locked account shows the lock notice in its place.
//
// Closing the window while the login runs cancels it: a session the service
// opened meanwhile is logged out again, nothing is remembered.
class QVDLoginWindowController : public QVDExWindowController {
    Q_OBJECT
public:
    // The window's size; the application centres its first window for it.
    static constexpr int kWidth = 680;
    static constexpr int kHeight = 420;
    // The message of the processing overlay while logging in.
    static const char* const kLoggingInMessage;

    explicit QVDLoginWindowController(QObject* parent = nullptr);
    ~QVDLoginWindowController() override;

    void windowDidLoad() override;
    // The first showing logs in by itself (see the class comment).
    void showSelf() override;
    void windowWillClose() override;

    // Handlers.
    void btnNext_Click();
    void lnkForgot_LinkClicked();
    void btnModeSolk_Click();
    void btnModeVarn_Click();
    void btnSwitchKxE_Click();
    void btnModeNotKxE_Click();

    // Redraws the mode area for the current connection mode (nothing once
    // the window is closed).
    void changeDisplayBottomArea();

    // The workers: the IPv6 line check and the login.
    void asyncCheckIpv6Settings();
    void asyncLogin();
    bool isCheckIpv6SettingsBusy() const { return m_checkIpv6Settings->isBusy.load(); }
    bool isLoginBusy() const { return m_login->isBusy.load(); }

    // The account lock notice, and its closing.
    void openLoginLockForm();
    void closedLoginLockForm();
    std::shared_ptr<QVDLoginLockWindowController> loginLockWindow() const { return m_p_cLoginLockWindowController; }

    // The layout the mode area shows now.
    LoginLayout shownLayout() const { return modeArea_.shownLayout(); }
    int accountRemainingTime() const { return m_iAccountRemainingTime; }

    // The controls (for the application's tests and pictures).
    QVDTextField* txtLoginId = nullptr;
    QVDTextField* txtLoginPass = nullptr;
    QVDButton* btnNext = nullptr;
    QVDLink* lnkForgot = nullptr;
    QVDLink* lnkRegist = nullptr;
    QVDImageView* picRegist = nullptr;
    QVDLabel* lblAuthModeTitle = nullptr;
    QVDLabel* lblIpv6Message = nullptr;
    QVDLabel* lblIpv6Title = nullptr;
    QVDButton* btnModeSolk = nullptr;
    QVDButton* btnModeVarn = nullptr;
    QVDButton* btnSwitchKxE = nullptr;
    QVDButton* btnModeNotKxE = nullptr;
    QVDButton* btnSwitch = nullptr;
    QVDButton* btnModeKxE = nullptr;
    QVDLabel* lblComment = nullptr;
    QVDImageView* picAttention = nullptr;
    QVDImageView* picAttentionBackGround = nullptr;

protected:
    void buildWindow(QVDWindow* window) override;

private:
    void _createDefaultBottomArea(char mode);
    void _createKXEBottomArea(char mode);
    void _createSolkBttomArea();
    // Sets the mode, saves it and redraws the area; a failed save is shown.
    void switchMode(char mode);
    // Starts the line check or the login, as the mode asks.
    void startLogin();

    static int bwCheckIpv6Settings_DoWork(ConnectSettings* connectSettings, const ClientData* clientData);
    void bwCheckIpv6Settings_RunWorkerCompleted();
    static int bwLogin_DoWork(const std::shared_ptr<LoginRun>& run, LoginInput input);
    void bwLogin_RunWorkerCompleted();

    std::shared_ptr<QVDLoginLockWindowController> m_p_cLoginLockWindowController;
    int m_iAccountReleaseTime = 0;
    int m_iAccountRemainingTime = 0;
    std::shared_ptr<LoginRun> m_login;
    std::shared_ptr<WorkerTriple> m_checkIpv6Settings;
    LoginModeArea modeArea_;
};

}  // namespace tenmori
