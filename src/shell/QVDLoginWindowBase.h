#pragma once

#include <functional>
#include <initializer_list>
#include <memory>
#include <string>

#include "shell/LoginSteps.h"
#include "shell/LoginWindowParts.h"
#include "shell/WorkerTriple.h"
#include "ui/QVDExWindowController.h"

namespace tenmori {

class QVDButton;
class QVDImageView;
class QVDLabel;
class QVDLink;
class QVDLoginLockWindowController;
class QVDTextField;

// What the ID and password login window and the captcha login window do
// alike: the login id and password fields, the login button and the link to
// the password reminder, the mode area with its switches, the IPv6 line
// check before a login in the line-authentication modes, the login worker
// and the steps after it, and the account lock notice.
//
// A window adds its own controls in buildWindow (with the builders below,
// in the order its controls stack), what a login needs besides the id and
// the password (readyToLogIn, asyncLogin), what a refused login does
// (loginFailed) and where the user goes once the lock notice closes
// (loginLockClosed).
class QVDLoginWindowBase : public QVDExWindowController, public LoginModeControls {
    Q_OBJECT
public:
    // The message of the processing overlay while logging in.
    static const char* const kLoggingInMessage;

    explicit QVDLoginWindowBase(QObject* parent = nullptr);
    ~QVDLoginWindowBase() override;

    void windowDidLoad() override;
    // Cancels a login under way (a session it opens is logged out again) and
    // closes the lock notice.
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
    virtual void asyncLogin() = 0;
    bool isCheckIpv6SettingsBusy() const { return m_checkIpv6Settings->isBusy.load(); }
    bool isLoginBusy() const { return m_login->isBusy.load(); }

    // The account lock notice, and its closing.
    void openLoginLockForm();
    void closedLoginLockForm();
    std::shared_ptr<QVDLoginLockWindowController> loginLockWindow() const { return m_p_cLoginLockWindowController; }

    // The layout the mode area shows now.
    LoginLayout shownLayout() const { return modeArea_.shownLayout(); }
    int accountRemainingTime() const { return m_iAccountRemainingTime; }

    // The controls (for the application's tests and pictures); the mode
    // area's come with LoginModeControls.
    QVDTextField* txtLoginId = nullptr;
    QVDTextField* txtLoginPass = nullptr;
    QVDButton* btnNext = nullptr;
    QVDLink* lnkForgot = nullptr;
    QVDLabel* lblComment = nullptr;
    QVDImageView* picAttention = nullptr;
    QVDImageView* picAttentionBackGround = nullptr;

protected:
    // Builders of the shared controls; `lift` moves the attention images and
    // the mode area down by that many points.
    void buildAttentionImages(QWidget* window, double lift);
    void buildTitle(QWidget* window, double y);
    void buildComment(QWidget* window, const char* text, double y);
    // A caption on the left and a text field of the login windows' font.
    QVDTextField* buildField(QWidget* window, const char* caption, double y);
    void buildLoginIdField(QWidget* window, double y);
    // Masked; a masked field copies nothing to the clipboard.
    void buildPasswordField(QWidget* window, double y);
    void buildForgotLink(QWidget* window, double y);
    // The login button; Return in any of `fields` logs in as the button does.
    void buildNextButton(QWidget* window, double y, std::initializer_list<QVDTextField*> fields);
    void buildModeArea(QWidget* window, double lift);

    // Whether the typed input is enough to log in (the id and the password by
    // default).
    virtual bool readyToLogIn() const;
    // The login input of the typed id and password and the window's records.
    LoginInput makeLoginInput() const;
    // What runs on the login worker after a failed login, before the shared
    // login record is cleared; what it returns is the worker's result.
    using AfterRefusal = std::function<int(int code, const LoginInput& input)>;
    // Runs the login worker for `input`.
    void startLoginWorker(LoginInput input, AfterRefusal afterRefusal = {});
    // What the window does with a failed login other than a lock.
    virtual void loginFailed(int code) = 0;
    // Where the user goes once the lock notice closes.
    virtual void loginLockClosed() = 0;

    // Starts the line check or the login, as the mode asks.
    void startLogin();
    // The steps of some failed logins.
    void openLoginPage();
    void resetAuthModeToDefault();

    std::shared_ptr<QVDLoginLockWindowController> m_p_cLoginLockWindowController;
    int m_iAccountReleaseTime = 0;
    int m_iAccountRemainingTime = 0;
    std::shared_ptr<LoginRun> m_login;
    std::shared_ptr<WorkerTriple> m_checkIpv6Settings;
    LoginModeArea modeArea_;

private:
    void switchMode(char mode);
    char authMode() const;

    static int bwLogin_DoWork(LoginRun& run, LoginInput input, const AfterRefusal& afterRefusal);
    void bwCheckIpv6Settings_RunWorkerCompleted();
    void bwLogin_RunWorkerCompleted();
};

}  // namespace tenmori
