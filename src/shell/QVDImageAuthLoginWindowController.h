#pragma once

#include <memory>
#include <mutex>
#include <string>

#include "shell/LoginSteps.h"
#include "shell/LoginWindowParts.h"
#include "shell/WorkerTriple.h"
#include "ui/QVDExWindowController.h"

namespace tenmori {

class BinaryData;
class ImageAuthData;
class QVDButton;
class QVDImageView;
class QVDLabel;
class QVDLink;
class QVDLoginLockWindowController;
class QVDTextField;

// The login window with a captcha (form 10 of the application's router). It
// opens after the service refused a login of the ID and password window.
//
// Besides the login id and the password the user types the characters of a
// captcha image the window fetches from the service when it loads and again
// after every refused attempt (or on the reload button). It shares the mode
// area, the mode switches, the IPv6 line check and the steps after a
// successful login with the ID and password window, but never logs in by
// itself. It closes with 19 (logged in) or 16 (a terminal key must be
// registered); with 5 to go back to the ID and password window, to which it
// hands the typed login id and password through the application where that
// window is to show them again; and with no id in maintenance. A locked
// account shows the lock notice, after which the user returns to the ID and
// password window.
class QVDImageAuthLoginWindowController : public QVDExWindowController {
    Q_OBJECT
public:
    static constexpr int kWidth = 680;
    static constexpr int kHeight = 520;

    explicit QVDImageAuthLoginWindowController(QObject* parent = nullptr);
    ~QVDImageAuthLoginWindowController() override;

    void windowDidLoad() override;
    void windowWillClose() override;

    // Handlers.
    void btnNext_Click();
    void btnReload_Click();
    void lnkForgot_LinkClicked();
    void btnModeSolk_Click();
    void btnModeVarn_Click();
    void btnSwitchKxE_Click();
    void btnModeNotKxE_Click();

    // Redraws the mode area for the current connection mode (nothing once
    // the window is closed).
    void changeDisplayBottomArea();

    // The workers: the captcha, the IPv6 line check and the login.
    void asyncImageAuth();
    void asyncCheckIpv6Settings();
    void asyncLogin();
    bool isImageAuthBusy() const { return m_imageAuth->isBusy.load(); }
    bool isCheckIpv6SettingsBusy() const { return m_checkIpv6Settings->isBusy.load(); }
    bool isLoginBusy() const { return m_login->isBusy.load(); }
    // Shows the captcha image of the record the window holds.
    void dispScreen();

    // The account lock notice, and its closing.
    void openLoginLockForm();
    void closedLoginLockForm();
    std::shared_ptr<QVDLoginLockWindowController> loginLockWindow() const { return m_p_cLoginLockWindowController; }

    // The captcha the window holds now: its image id ("" without a captcha)
    // and the size of its image.
    std::string captchaImageId() const;
    uint64_t captchaImageSize() const;
    LoginLayout shownLayout() const { return modeArea_.shownLayout(); }

    // The controls (for the application's tests and pictures).
    QVDTextField* txtLoginId = nullptr;
    QVDTextField* txtLoginPass = nullptr;
    QVDTextField* txtCaptchaText = nullptr;
    QVDImageView* imgCaptcha = nullptr;
    QVDButton* btnReload = nullptr;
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
    // The captcha record and its image, a pair replaced and dropped
    // together; shared with the workers, which replace it.
    struct CaptchaStore {
        mutable std::mutex mutex;
        std::unique_ptr<ImageAuthData> imageAuth;
        std::unique_ptr<BinaryData> image;
    };

    void _createDefaultBottomArea(char mode);
    void _createKxEBottomArea(char mode);
    void _createSolkBottomArea();
    void switchMode(char mode);
    // Starts the line check or the login, as the mode asks.
    void startLogin();
    // Hands the typed login id and password to the application, for the ID
    // and password window to show them again.
    void handCredentialsBack();

    // Fetches a new captcha and its image into `store` (worker thread). A
    // failure drops the captcha the store held and runs the session-end
    // steps of 1132 and 1133 (`loginData` may be null).
    static int _getImageAuth(CaptchaStore& store, ConnectSettings* connectSettings, ClientData* clientData,
                             LoginData* loginData);
    void bwImageAuth_RunWorkerCompleted();
    void bwCheckIpv6Settings_RunWorkerCompleted();
    static int bwLogin_DoWork(const std::shared_ptr<LoginRun>& run, const std::shared_ptr<CaptchaStore>& captcha,
                              LoginInput input);
    void bwLogin_RunWorkerCompleted();

    std::shared_ptr<QVDLoginLockWindowController> m_p_cLoginLockWindowController;
    std::shared_ptr<CaptchaStore> m_captcha;
    int m_iAccountReleaseTime = 0;
    int m_iAccountRemainingTime = 0;
    std::shared_ptr<LoginRun> m_login;
    std::shared_ptr<WorkerTriple> m_imageAuth;
    std::shared_ptr<WorkerTriple> m_checkIpv6Settings;
    LoginModeArea modeArea_;
};

}  // namespace tenmori
