#pragma once

#include <memory>
#include <mutex>
#include <string>

#include "shell/QVDLoginWindowBase.h"

namespace tenmori {

class BinaryData;
class ImageAuthData;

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
class QVDImageAuthLoginWindowController : public QVDLoginWindowBase {
    Q_OBJECT
public:
    static constexpr int kWidth = 680;
    static constexpr int kHeight = 520;

    explicit QVDImageAuthLoginWindowController(QObject* parent = nullptr);
    ~QVDImageAuthLoginWindowController() override;

    void windowDidLoad() override;
    void windowWillClose() override;

    // Handlers.
    void btnReload_Click();

    // The workers: the captcha (the line check and the login are shared).
    void asyncImageAuth();
    void asyncLogin() override;
    bool isImageAuthBusy() const { return m_imageAuth->isBusy.load(); }
    // Shows the captcha image of the record the window holds.
    void dispScreen();

    // The captcha the window holds now: its image id ("" without a captcha)
    // and the size of its image.
    std::string captchaImageId() const;
    uint64_t captchaImageSize() const;

    // The controls of the captcha (the others are shared).
    QVDTextField* txtCaptchaText = nullptr;
    QVDImageView* imgCaptcha = nullptr;
    QVDButton* btnReload = nullptr;

protected:
    void buildWindow(QVDWindow* window) override;
    bool readyToLogIn() const override;
    void loginFailed(int code) override;
    // After a lock the user starts again at the ID and password window.
    void loginLockClosed() override;

private:
    // The captcha record and its image, a pair replaced and dropped
    // together; shared with the workers, which replace it.
    struct CaptchaStore {
        mutable std::mutex mutex;
        std::unique_ptr<ImageAuthData> imageAuth;
        std::unique_ptr<BinaryData> image;
    };

    // Hands the typed login id and password to the application, for the ID
    // and password window to show them again.
    void handCredentialsBack();

    // Fetches a new captcha and its image into `store` (worker thread). A
    // failure drops the captcha the store held and runs the session-end
    // steps of 1132 and 1133 for `session` (`loginData` may be null).
    static int _getImageAuth(CaptchaStore& store, ConnectSettings* connectSettings, ClientData* clientData,
                             LoginData* loginData, const SessionIds& session);
    // The reload's worker: a new captcha unless cancelled.
    static void bwImageAuth_DoWork(WorkerTriple& run, CaptchaStore& store, ConnectSettings* connectSettings,
                                   ClientData* clientData, LoginData* loginData, const SessionIds& session);
    void bwImageAuth_RunWorkerCompleted();

    std::shared_ptr<CaptchaStore> m_captcha;
    std::shared_ptr<WorkerTriple> m_imageAuth;
};

}  // namespace tenmori
