#pragma once

// What the ID and password login window and the captcha login window share
// on screen: their font and texts, the form background, and the mode area
// (the name of the connection mode, the explanation of the line modes and
// the switches the mode allows).

#include <QRectF>

#include "shell/LoginSteps.h"

class QWidget;

namespace tenmori {

class ConnectSettings;
class QVDButton;
class QVDImageView;
class QVDLabel;
class QVDLink;
class QVDWindow;

// The font of the login windows.
inline constexpr const char* kLoginFontFamily = "Lucida Grande";

// Texts of the login windows.
inline constexpr const char* kLoginTitleText = "ログイン";
inline constexpr const char* kLoginIdCaption = "ログインID";
inline constexpr const char* kPasswordCaption = "パスワード";
inline constexpr const char* kForgotText = "パスワードをお忘れの方はこちら";
inline constexpr const char* kRegistText = "新規お申し込みはこちら";
inline constexpr const char* kLoginCommentText =
    "ログインIDとパスワードは、ご契約時にお送りした通知書または管理者からのご案内をご確認ください。";

// A label of the login windows' font, without background.
QVDLabel* makeLoginLabel(QWidget* parent, const char* text, double size, bool bold = false);
// The normal (and current) and hover images of a button, hover on.
void setLoginButtonImages(QVDButton* button, const char* normal, const char* hover);
// The window's background pattern "bgForm.png".
void setFormBackground(QVDWindow* window);

// Sets the connection mode, saves it and tells whether the mode area is to be
// drawn again; a failed save is shown (the new mode stays in memory).
bool switchLoginMode(ConnectSettings* connectSettings, char mode);

// The controls of a login window's mode area.
struct LoginModeControls {
    QVDLabel* lblAuthModeTitle = nullptr;
    QVDLabel* lblIpv6Message = nullptr;
    QVDLabel* lblIpv6Title = nullptr;
    QVDButton* btnModeSolk = nullptr;
    QVDButton* btnModeVarn = nullptr;
    QVDButton* btnSwitchKxE = nullptr;
    QVDButton* btnModeNotKxE = nullptr;
    QVDButton* btnSwitch = nullptr;
    QVDButton* btnModeKxE = nullptr;
    QVDLink* lnkRegist = nullptr;
    QVDImageView* picRegist = nullptr;
};

// The mode area of a login window. The captcha window has it `lift` points
// lower than the ID and password window, below its captcha.
class LoginModeArea : public LoginModeControls {
public:
    // The lift of the captcha login window's mode area.
    static constexpr double kCaptchaWindowLift = 74;

    // Makes the controls in `window` (hidden until a layout is drawn).
    void build(QWidget* window, double lift);

    // The three layouts: the default one (modes '1', '2' and any other), the
    // office network's ('3', '4') and the sibling operator's line ('5').
    // Each hides every control of the others first.
    void drawDefault(char mode);
    void drawOfficeNetwork(char mode);
    void drawSiblingLine();
    LoginLayout shownLayout() const { return shown_; }

private:
    void hideAll();

    // The frames of the line explanation and of the switch to the sibling
    // operator's line in mode '2' (bottom-left based).
    QRectF ipv6MessageFrame_;
    QRectF modeSolkFrame_;
    LoginLayout shown_ = LoginLayout::Default;
};

}  // namespace tenmori
