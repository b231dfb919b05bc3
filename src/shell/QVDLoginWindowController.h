#pragma once

#include "shell/QVDLoginWindowBase.h"

namespace tenmori {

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
class QVDLoginWindowController : public QVDLoginWindowBase {
    Q_OBJECT
public:
    // The window's size; the application centres its first window for it.
    static constexpr int kWidth = 680;
    static constexpr int kHeight = 420;

    explicit QVDLoginWindowController(QObject* parent = nullptr);
    ~QVDLoginWindowController() override;

    void windowDidLoad() override;
    // The first showing logs in by itself (see the class comment).
    void showSelf() override;

    void asyncLogin() override;

protected:
    void buildWindow(QVDWindow* window) override;
    void loginFailed(int code) override;
    // The window shows again.
    void loginLockClosed() override;
};

}  // namespace tenmori
