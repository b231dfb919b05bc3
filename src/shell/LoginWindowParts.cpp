/*
 * Creates the controls of a login window's mode area once and then switches between three
 * arrangements of them. LoginModeArea::build() has to run first, because the draw methods use its
 * controls without testing them for null. A draw call hides the whole set, records its layout and
 * shows what the given mode needs, so nothing stays visible from the layout before.
 * switchLoginMode() touches only the settings; its result tells the caller whether to draw.
 */
#include "shell/LoginWindowParts.h"

#include <QBrush>
#include <QPalette>
#include <initializer_list>

#include "core/ResultCodes.h"
#include "storage/ConnectSettings.h"
#include "ui/Fonts.h"
#include "ui/Frames.h"
#include "ui/ImageResources.h"
#include "ui/QVDButton.h"
#include "ui/QVDCommon.h"
#include "ui/QVDImageView.h"
#include "ui/QVDLabel.h"
#include "ui/QVDLink.h"
#include "ui/QVDWindow.h"

namespace tenmori {

namespace {

const char* const kTerminalModeTitle = "端末認証（IPv4）モード";
const char* const kOfficeInternetTitle = "ケルヴォオフィス（インターネット）";
const char* const kOfficeDedicatedTitle = "ケルヴォオフィス（専用ネットワーク）";
const char* const kIpv6Title = "回線認証（IPv6）モード";
const char* const kIpv6Message =
    "回線認証（IPv6）モードでログインします。\nご契約いただいた回線に IPv6 で接続した状態でご利用ください。";
const char* const kSiblingMessage =
    "回線認証（IPv6）モード（ソルク回線）でログインします。\nソルク回線に IPv6 で接続した状態でご利用ください。";
const char* const kToSiblingLine = "ソルク回線をご利用の方はこちら";
const char* const kToVarnLine = "回線認証（IPv6）モードに戻る";
const char* const kToDedicatedNetwork = "専用ネットワークで接続する";
const char* const kToInternet = "インターネットで接続する";
const char* const kToLineAuth = "ケルヴォオフィス以外をご利用の方はこちら";

// The frames of the ID and password window's mode area (bottom-left based).
const QRectF kIpv6MessageFrame(149, 174, 440, 48);
const QRectF kModeSolkFrame(210, 90, 260, 39);

// Frames count y upwards from the bottom edge, so moving down means subtracting. With a lift of 74
// the message frame's y of 174 becomes 100 and a button's 90 becomes 16.
QRectF lowered(const QRectF& frame, double lift) { return frame.translated(0, -lift); }

}  // namespace

QVDLabel* makeLoginLabel(QWidget* parent, const char* text, double size, bool bold) {
    auto* label = new QVDLabel(parent);
    label->setScrollable(false);
    label->setFont(layoutFont(QString::fromLatin1(kLoginFontFamily), size, bold));
    label->setText(QString::fromUtf8(text));
    return label;
}

// All the pictures have to be replaced together: drawOfficeNetwork() uses one button for two
// pairs, and a leftover hover image would show the other mode's picture.
void setLoginButtonImages(QVDButton* button, const char* normal, const char* hover) {
    button->setNormalImage(imageNamed(normal));
    button->setImage(imageNamed(normal));
    button->setHoverImage(imageNamed(hover));
    button->setHoverChanged(true);
}

void setFormBackground(QVDWindow* window) {
    QPalette colours = window->palette();
    const QPixmap pattern = imageNamed("bgForm");
    // A picture that cannot be loaded leaves the palette's own window brush in place.
    if (!pattern.isNull()) colours.setBrush(QPalette::Window, QBrush(pattern));
    window->setPalette(colours);
    window->setAutoFillBackground(true);
}

bool switchLoginMode(ConnectSettings* connectSettings, char mode) {
    // Missing settings and a failed save both give false, but only the failed save brings up a
    // message.
    if (connectSettings == nullptr) return false;
    connectSettings->setAuthMode(mode);
    const int rc = connectSettings->save();
    if (rc != kOk) {
        // The new mode stays in memory; the area keeps showing the old one.
        QVDCommon::displayError(rc);
        return false;
    }
    return true;
}

// ---- the mode area ------------------------------------------------------------------

void LoginModeArea::build(QWidget* window, double lift) {
    // Kept as members because drawDefault() applies them again on later draws, when the lift is no
    // longer at hand.
    ipv6MessageFrame_ = lowered(kIpv6MessageFrame, lift);
    modeSolkFrame_ = lowered(kModeSolkFrame, lift);

    lnkRegist = new QVDLink(window);
    lnkRegist->setText(QString::fromUtf8(kRegistText));
    // The registration link and its icon are not lowered: they stay at y = 60 whatever the lift.
    setWidgetFrame(lnkRegist, QRectF(450, 60, 180, 18));
    picRegist = new QVDImageView(window);
    setWidgetFrame(picRegist, QRectF(428, 60, 18, 18));

    lblAuthModeTitle = makeLoginLabel(window, "", 14, true);
    setWidgetFrame(lblAuthModeTitle, lowered(QRectF(149, 186, 420, 24), lift));
    lblIpv6Title = makeLoginLabel(window, kIpv6Title, 14, true);
    setWidgetFrame(lblIpv6Title, lowered(QRectF(149, 200, 420, 22), lift));
    lblIpv6Message = makeLoginLabel(window, kIpv6Message, 12);
    lblIpv6Message->setWordWrap(true);
    lblIpv6Message->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    setWidgetFrame(lblIpv6Message, ipv6MessageFrame_);

    // A null text leaves the caption unset, as for btnSwitchKxE, whose caption depends on the mode
    // and comes from drawOfficeNetwork().
    auto modeButton = [window](const QRectF& frame, const char* text) {
        auto* button = new QVDButton(window);
        button->setFont(layoutFont(QString::fromLatin1(kLoginFontFamily), 12, true));
        if (text != nullptr) button->setText(QString::fromUtf8(text));
        setWidgetFrame(button, frame);
        return button;
    };
    // These two share one frame, which works because no layout shows both.
    btnModeSolk = modeButton(modeSolkFrame_, kToSiblingLine);
    btnModeVarn = modeButton(modeSolkFrame_, kToVarnLine);
    btnSwitchKxE = modeButton(lowered(QRectF(210, 134, 260, 39), lift), nullptr);
    btnModeNotKxE = modeButton(lowered(QRectF(210, 90, 260, 39), lift), kToLineAuth);
    btnSwitch = new QVDButton(window);
    setWidgetFrame(btnSwitch, lowered(QRectF(20, 90, 100, 39), lift));
    btnModeKxE = new QVDButton(window);
    setWidgetFrame(btnModeKxE, lowered(QRectF(560, 90, 100, 39), lift));
    // Qt shows child widgets along with their window unless they were hidden explicitly, so
    // without this call the controls would all appear at once.
    hideAll();
}

// Also hides the registration link and its icon, which no draw method shows again; code that wants
// them visible has to show them after each draw.
void LoginModeArea::hideAll() {
    for (QWidget* control :
         std::initializer_list<QWidget*>{lblAuthModeTitle, lblIpv6Message, lblIpv6Title, btnModeSolk, btnModeVarn,
                                         btnSwitchKxE, btnModeNotKxE, btnSwitch, btnModeKxE, lnkRegist, picRegist}) {
        control->hide();
    }
}

void LoginModeArea::drawDefault(char mode) {
    hideAll();
    shown_ = LoginLayout::Default;
    if (mode == '1') {
        lblAuthModeTitle->setText(QString::fromUtf8(kTerminalModeTitle));
        lblAuthModeTitle->show();
        return;
    }
    // Any other mode leaves the area empty, though shownLayout() still reports Default.
    if (mode != '2') return;
    // drawSiblingLine() writes its own text into this same label, so the text has to be set back
    // here.
    lblIpv6Message->setText(QString::fromUtf8(kIpv6Message));
    setWidgetFrame(lblIpv6Message, ipv6MessageFrame_);
    lblIpv6Message->show();
    setWidgetFrame(btnModeSolk, modeSolkFrame_);
    setLoginButtonImages(btnModeSolk, "imgBtnAuthChngSolk_vpn", "imgBtnAuthChngSolkOv_vpn");
    btnModeSolk->show();
}

void LoginModeArea::drawOfficeNetwork(char mode) {
    hideAll();
    shown_ = LoginLayout::OfficeNetwork;
    // Only '4' counts as the internet connection; '3' and whatever else arrives here get the
    // dedicated network's title.
    lblAuthModeTitle->setText(QString::fromUtf8(mode == '4' ? kOfficeInternetTitle : kOfficeDedicatedTitle));
    lblAuthModeTitle->show();
    // The switch offers the network not in use: the dedicated one in mode '4', otherwise the
    // internet.
    if (mode == '4') {
        setLoginButtonImages(btnSwitchKxE, "imgBtnAuthChngKxeNw", "imgBtnAuthChngKxeNwOv");
        btnSwitchKxE->setText(QString::fromUtf8(kToDedicatedNetwork));
    } else {
        setLoginButtonImages(btnSwitchKxE, "imgBtnAuthChngInternet", "imgBtnAuthChngInternetOv");
        btnSwitchKxE->setText(QString::fromUtf8(kToInternet));
    }
    btnSwitchKxE->show();
    setLoginButtonImages(btnModeNotKxE, "imgBtnAuthChngNotKxe", "imgBtnAuthChngNotKxeOv");
    btnModeNotKxE->show();
}

void LoginModeArea::drawSiblingLine() {
    hideAll();
    shown_ = LoginLayout::SiblingLine;
    lblIpv6Message->setText(QString::fromUtf8(kSiblingMessage));
    lblIpv6Message->show();
    setLoginButtonImages(btnModeVarn, "imgBtnAuthChngVarn_vpn", "imgBtnAuthChngVarnOv_vpn");
    btnModeVarn->show();
}

}  // namespace tenmori
