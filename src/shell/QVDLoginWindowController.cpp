#include "shell/QVDLoginWindowController.h"

#include <QBrush>
#include <QLabel>
#include <QPalette>

#include "api/ApiServerFiles.h"
#include "api/ApiSession.h"
#include "core/ClientData.h"
#include "core/Log.h"
#include "core/LoginData.h"
#include "core/Messages.h"
#include "core/RecordText.h"
#include "core/ResultCodes.h"
#include "core/ServiceUrl.h"
#include "platform/ui/DesktopOpener.h"
#include "platform/ui/Ipv6Probe.h"
#include "shell/FormIds.h"
#include "shell/QVDAppDelegate.h"
#include "shell/QVDLoginLockWindowController.h"
#include "storage/ConnectSettings.h"
#include "storage/LoginSettings.h"
#include "ui/ErrorRule.h"
#include "ui/Fonts.h"
#include "ui/Frames.h"
#include "ui/ImageResources.h"
#include "ui/ObjectLifetime.h"
#include "ui/QVDButton.h"
#include "ui/QVDCommon.h"
#include "ui/QVDImageView.h"
#include "ui/QVDLabel.h"
#include "ui/QVDLink.h"
#include "ui/QVDTextField.h"
#include "ui/QVDWindow.h"

namespace tenmori {

namespace {

const char* const kFontFamily = "Lucida Grande";

// Texts of the window's own labels and switches.
const char* const kTitleText = "ログイン";
const char* const kLoginIdCaption = "ログインID";
const char* const kPasswordCaption = "パスワード";
const char* const kForgotText = "パスワードをお忘れの方はこちら";
const char* const kRegistText = "新規お申し込みはこちら";
const char* const kCommentText =
    "ログインIDとパスワードは、ご契約時にお送りした通知書または管理者からのご案内をご確認ください。";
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

// The frames of the mode area that are fixed (bottom-left based).
const QRectF kIpv6MessageFrame(149, 174, 440, 48);
const QRectF kModeSolkFrame(210, 90, 260, 39);

const char* textOrNull(const char* text) { return text != nullptr && *text != '\0' ? text : nullptr; }

QVDLabel* makeLabel(QWidget* parent, const char* text, double size, bool bold = false) {
    auto* label = new QVDLabel(parent);
    label->setScrollable(false);
    label->setFont(layoutFont(QString::fromLatin1(kFontFamily), size, bold));
    label->setText(QString::fromUtf8(text));
    return label;
}

void setButtonImages(QVDButton* button, const char* normal, const char* hover) {
    button->setNormalImage(imageNamed(normal));
    button->setImage(imageNamed(normal));
    button->setHoverImage(imageNamed(hover));
    button->setHoverChanged(true);
}

// The information line "ログイン" with the pairs of the login.
void writeLoginLine(const LoginData& login, char mode, const ConnectSettings* connectSettings) {
    const char* word = authModeInfo(mode).word;
    const char* message = getInfoMessage(kInfoLoginLine);
    const char* loginId = textOrNull(login.getLoginId());
    const char* accountId = textOrNull(login.getAccountId());
    if (mode == '2' || mode == '5') {
        writeInfoLogWithFiveStrings(TM_LOG_HERE, message, nullptr, "loginId", loginId, "accountId", accountId,
                                    "version", kClientVersion, "authMode", word, "appMode", "zar");
        return;
    }
    const std::optional<std::string> terminalId =
        connectSettings == nullptr ? std::nullopt : connectSettings->getTerminalAuthId();
    const bool terminalIdSet = terminalId.has_value() && !terminalId->empty();
    writeInfoLogWithSevenStrings(TM_LOG_HERE, message, nullptr, "loginId", loginId, "accountId", accountId, "version",
                                 kClientVersion, "authMode", word, "securityFolderAccess",
                                 login.getSecurityFolderAccess() == '1' ? "allow" : "deny", "terminalAuthId",
                                 terminalIdSet ? "set" : "unset", "appMode", "zar");
}

}  // namespace

const char* const QVDLoginWindowController::kLoggingInMessage = "ログイン中";

QVDLoginWindowController::QVDLoginWindowController(QObject* parent)
    : QVDExWindowController(parent), m_login(std::make_shared<LoginRun>()), m_checkIpv6Settings(makeWorkerTriple()) {}

QVDLoginWindowController::~QVDLoginWindowController() {
    if (m_p_cLoginLockWindowController != nullptr) m_p_cLoginLockWindowController->releaseClosedEvent();
}

// ---- the window ----------------------------------------------------------------

void QVDLoginWindowController::buildWindow(QVDWindow* window) {
    window->setObjectName(QStringLiteral("QVDLoginWindow"));
    window->setFixedSize(kWidth, kHeight);
    window->setWindowFlag(Qt::WindowMaximizeButtonHint, false);

    picAttentionBackGround = new QVDImageView(window);
    setWidgetFrame(picAttentionBackGround, QRectF(110, 80, 460, 146));
    picAttention = new QVDImageView(window);
    setWidgetFrame(picAttention, QRectF(122, 188, 22, 22));

    QVDLabel* title = makeLabel(window, kTitleText, 20, true);
    title->setAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
    setWidgetFrame(title, QRectF(40, 360, 600, 32));

    QVDLabel* idCaption = makeLabel(window, kLoginIdCaption, 13, true);
    idCaption->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    setWidgetFrame(idCaption, QRectF(140, 316, 100, 24));
    txtLoginId = new QVDTextField(window);
    txtLoginId->setFont(layoutFont(QString::fromLatin1(kFontFamily), 13));
    setWidgetFrame(txtLoginId, QRectF(250, 316, 290, 24));

    QVDLabel* passwordCaption = makeLabel(window, kPasswordCaption, 13, true);
    passwordCaption->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    setWidgetFrame(passwordCaption, QRectF(140, 280, 100, 24));
    txtLoginPass = new QVDTextField(window);
    txtLoginPass->setFont(layoutFont(QString::fromLatin1(kFontFamily), 13));
    // Masked; a masked field copies nothing to the clipboard.
    txtLoginPass->setEchoMode(QLineEdit::Password);
    setWidgetFrame(txtLoginPass, QRectF(250, 280, 290, 24));

    lnkForgot = new QVDLink(window);
    lnkForgot->setFont(layoutFont(QString::fromLatin1(kFontFamily), 12));
    lnkForgot->setText(QString::fromUtf8(kForgotText));
    setWidgetFrame(lnkForgot, QRectF(250, 258, 290, 18));

    btnNext = new QVDButton(window);
    btnNext->setText(QString::fromUtf8(kTitleText));
    btnNext->setDefault(true);
    btnNext->setTitleColor(Qt::white);
    setWidgetFrame(btnNext, QRectF(290, 228, 100, 28));
    QObject::connect(btnNext, &QPushButton::clicked, this, [this] { btnNext_Click(); });
    // Return in either field logs in, as the button does.
    QObject::connect(txtLoginId, &QLineEdit::returnPressed, this, [this] { btnNext_Click(); });
    QObject::connect(txtLoginPass, &QLineEdit::returnPressed, this, [this] { btnNext_Click(); });

    lnkRegist = new QVDLink(window);
    lnkRegist->setText(QString::fromUtf8(kRegistText));
    setWidgetFrame(lnkRegist, QRectF(450, 60, 180, 18));
    picRegist = new QVDImageView(window);
    setWidgetFrame(picRegist, QRectF(428, 60, 18, 18));

    lblAuthModeTitle = makeLabel(window, "", 14, true);
    setWidgetFrame(lblAuthModeTitle, QRectF(149, 186, 420, 24));
    lblIpv6Title = makeLabel(window, kIpv6Title, 14, true);
    setWidgetFrame(lblIpv6Title, QRectF(149, 200, 420, 22));
    lblIpv6Message = makeLabel(window, kIpv6Message, 12);
    lblIpv6Message->setWordWrap(true);
    lblIpv6Message->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    setWidgetFrame(lblIpv6Message, kIpv6MessageFrame);

    auto modeButton = [this, window](const QRectF& frame, void (QVDLoginWindowController::*handler)()) {
        auto* button = new QVDButton(window);
        button->setFont(layoutFont(QString::fromLatin1(kFontFamily), 12, true));
        setWidgetFrame(button, frame);
        QObject::connect(button, &QPushButton::clicked, this, [this, handler] { (this->*handler)(); });
        return button;
    };
    btnModeSolk = modeButton(kModeSolkFrame, &QVDLoginWindowController::btnModeSolk_Click);
    btnModeSolk->setText(QString::fromUtf8(kToSiblingLine));
    btnModeVarn = modeButton(kModeSolkFrame, &QVDLoginWindowController::btnModeVarn_Click);
    btnModeVarn->setText(QString::fromUtf8(kToVarnLine));
    btnSwitchKxE = modeButton(QRectF(210, 134, 260, 39), &QVDLoginWindowController::btnSwitchKxE_Click);
    btnModeNotKxE = modeButton(QRectF(210, 90, 260, 39), &QVDLoginWindowController::btnModeNotKxE_Click);
    btnModeNotKxE->setText(QString::fromUtf8(kToLineAuth));
    btnSwitch = new QVDButton(window);
    setWidgetFrame(btnSwitch, QRectF(20, 90, 100, 39));
    btnModeKxE = new QVDButton(window);
    setWidgetFrame(btnModeKxE, QRectF(560, 90, 100, 39));

    lblComment = makeLabel(window, kCommentText, 11);
    lblComment->setWordWrap(true);
    lblComment->setAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
    setWidgetFrame(lblComment, QRectF(40, 18, 600, 36));
}

void QVDLoginWindowController::windowDidLoad() {
    QVDExWindowController::windowDidLoad();
    QVDWindow* shown = window();
    QPalette colours = shown->palette();
    const QPixmap pattern = imageNamed("bgForm");
    if (!pattern.isNull()) colours.setBrush(QPalette::Window, QBrush(pattern));
    shown->setPalette(colours);
    shown->setAutoFillBackground(true);

    btnNext->setNormalImage(imageNamed("imgButtonLogin"));
    btnNext->setImage(imageNamed("imgButtonLogin"));
    btnNext->setHoverImage(imageNamed("imgButtonLoginOver"));
    btnNext->setHoverChanged(true);
    picAttention->setImage(imageNamed("imgAttention"));
    picAttentionBackGround->setImage(imageNamed("imgAttentionBackGround"));
    lnkForgot->setClickedEvent(this, [this](const QVariant&) { lnkForgot_LinkClicked(); });
    changeDisplayBottomArea();
}

void QVDLoginWindowController::showSelf() {
    const std::shared_ptr<QVDWindowController> keep = weak_from_this().lock();
    QVDExWindowController::showSelf();
    // Showing brings every control back: the mode area is drawn again.
    changeDisplayBottomArea();
    if (m_iShowCount > 1) return;

    const LoginSettings* remembered = m_p_cLoginSettings;
    if (remembered != nullptr && *remembered->getLoginId() != '\0' && *remembered->getPassword() != '\0' &&
        remembered->canLoginAutomatically()) {
        txtLoginId->setText(QString::fromUtf8(remembered->getLoginId()));
        txtLoginPass->setText(QString::fromUtf8(remembered->getPassword()));
        dispProcessingScreen(kLoggingInMessage, false);
        startLogin();
        return;
    }
    // What the captcha login left to show again.
    if (auto* delegate = dynamic_cast<QVDAppDelegate*>(applicationDelegate())) {
        std::optional<std::string> username = delegate->redispUsername();
        std::optional<std::string> password = delegate->redispPassword();
        if (username.has_value() && password.has_value()) {
            txtLoginId->setText(QString::fromStdString(*username));
            txtLoginPass->setText(QString::fromStdString(*password));
            wipeString(*password);
            delegate->setRedispUsername(std::nullopt);
            delegate->setRedispPassword(std::nullopt);
        }
    }
}

void QVDLoginWindowController::windowWillClose() {
    {
        // A login under way is cancelled; a session it opens is logged out again.
        std::lock_guard lock(m_login->handOver);
        if (m_login->isBusy.load()) m_login->cancellationPending.store(true);
    }
    // The lock notice does not outlive the window it stands in for.
    if (const std::shared_ptr<QVDLoginLockWindowController> notice = std::move(m_p_cLoginLockWindowController)) {
        notice->releaseClosedEvent();
        if (!notice->isClosed()) notice->closeSelf();
    }
    QVDExWindowController::windowWillClose();
}

// ---- the mode area ---------------------------------------------------------------

void QVDLoginWindowController::hideModeControls() {
    for (QWidget* control :
         std::initializer_list<QWidget*>{lblAuthModeTitle, lblIpv6Message, lblIpv6Title, btnModeSolk, btnModeVarn,
                                         btnSwitchKxE, btnModeNotKxE, btnSwitch, btnModeKxE, lnkRegist, picRegist}) {
        control->hide();
    }
}

void QVDLoginWindowController::changeDisplayBottomArea() {
    if (isClosed() || !isWindowLoaded()) return;
    lblComment->show();
    const char mode = m_p_cConnectSettings == nullptr ? '\0' : m_p_cConnectSettings->getAuthMode();
    switch (authModeInfo(mode).layout) {
        case LoginLayout::Default:
            _createDefaultBottomArea(mode);
            break;
        case LoginLayout::OfficeNetwork:
            _createKXEBottomArea(mode);
            break;
        case LoginLayout::SiblingLine:
            _createSolkBttomArea();
            break;
    }
}

void QVDLoginWindowController::_createDefaultBottomArea(char mode) {
    hideModeControls();
    shownLayout_ = LoginLayout::Default;
    if (mode == '1') {
        lblAuthModeTitle->setText(QString::fromUtf8(kTerminalModeTitle));
        lblAuthModeTitle->show();
        return;
    }
    if (mode != '2') return;
    lblIpv6Message->setText(QString::fromUtf8(kIpv6Message));
    setWidgetFrame(lblIpv6Message, kIpv6MessageFrame);
    lblIpv6Message->show();
    setWidgetFrame(btnModeSolk, kModeSolkFrame);
    setButtonImages(btnModeSolk, "imgBtnAuthChngSolk_vpn", "imgBtnAuthChngSolkOv_vpn");
    btnModeSolk->show();
}

void QVDLoginWindowController::_createKXEBottomArea(char mode) {
    hideModeControls();
    shownLayout_ = LoginLayout::OfficeNetwork;
    lblAuthModeTitle->setText(QString::fromUtf8(mode == '4' ? kOfficeInternetTitle : kOfficeDedicatedTitle));
    lblAuthModeTitle->show();
    if (mode == '4') {
        setButtonImages(btnSwitchKxE, "imgBtnAuthChngKxeNw", "imgBtnAuthChngKxeNwOv");
        btnSwitchKxE->setText(QString::fromUtf8(kToDedicatedNetwork));
    } else {
        setButtonImages(btnSwitchKxE, "imgBtnAuthChngInternet", "imgBtnAuthChngInternetOv");
        btnSwitchKxE->setText(QString::fromUtf8(kToInternet));
    }
    btnSwitchKxE->show();
    setButtonImages(btnModeNotKxE, "imgBtnAuthChngNotKxe", "imgBtnAuthChngNotKxeOv");
    btnModeNotKxE->show();
}

void QVDLoginWindowController::_createSolkBttomArea() {
    hideModeControls();
    shownLayout_ = LoginLayout::SiblingLine;
    lblIpv6Message->setText(QString::fromUtf8(kSiblingMessage));
    lblIpv6Message->show();
    setButtonImages(btnModeVarn, "imgBtnAuthChngVarn_vpn", "imgBtnAuthChngVarnOv_vpn");
    btnModeVarn->show();
}

void QVDLoginWindowController::switchMode(char mode) {
    if (m_p_cConnectSettings == nullptr) return;
    m_p_cConnectSettings->setAuthMode(mode);
    const int rc = m_p_cConnectSettings->save();
    if (rc != kOk) {
        // The new mode stays in memory; the area keeps showing the old one.
        QVDCommon::displayError(rc);
        return;
    }
    changeDisplayBottomArea();
}

void QVDLoginWindowController::btnModeSolk_Click() { switchMode('5'); }

void QVDLoginWindowController::btnModeVarn_Click() { switchMode('2'); }

void QVDLoginWindowController::btnSwitchKxE_Click() {
    if (m_p_cConnectSettings == nullptr) return;
    switchMode(m_p_cConnectSettings->getAuthMode() == '3' ? '4' : '3');
}

void QVDLoginWindowController::btnModeNotKxE_Click() { switchMode('2'); }

void QVDLoginWindowController::lnkForgot_LinkClicked() {
    std::string url;
    makeUrl(&url, kUrlPasswordReminder, m_p_cConnectSettings);
    DesktopOpener::current().openUrl(QString::fromStdString(url));
}

// ---- logging in --------------------------------------------------------------------

void QVDLoginWindowController::btnNext_Click() {
    if (txtLoginId->text().isEmpty() || txtLoginPass->text().isEmpty()) return;
    if (isLoginBusy() || isCheckIpv6SettingsBusy()) return;
    btnNext->setImage(imageNamed("imgButtonLogin"));
    dispProcessingScreen(kLoggingInMessage, false);
    startLogin();
}

void QVDLoginWindowController::startLogin() {
    const char mode = m_p_cConnectSettings == nullptr ? '\0' : m_p_cConnectSettings->getAuthMode();
    if (authModeInfo(mode).ipv6Check) {
        asyncCheckIpv6Settings();
    } else {
        asyncLogin();
    }
}

void QVDLoginWindowController::asyncCheckIpv6Settings() {
    if (m_checkIpv6Settings->isBusy.load()) return;
    m_checkIpv6Settings->isBusy.store(true);
    std::shared_ptr<WorkerTriple> run = m_checkIpv6Settings;
    ConnectSettings* connectSettings = m_p_cConnectSettings;
    auto clientData = std::make_shared<ClientData>();
    clientData->copy(m_p_cClientData);
    startWorker(
        [run, connectSettings, clientData] {
            if (run->cancellationPending.load()) return;
            run->errorCode.store(bwCheckIpv6Settings_DoWork(connectSettings, clientData.get()));
        },
        [this] { bwCheckIpv6Settings_RunWorkerCompleted(); });
}

int QVDLoginWindowController::bwCheckIpv6Settings_DoWork(ConnectSettings* connectSettings,
                                                         const ClientData* clientData) {
    std::vector<InterfaceAddress> entries;
    if (Ipv6Probe::current().interfaceAddresses(&entries) != kOk) return kErrIpv6LineInvalid;
    unsigned char confirmed = 0;
    const int rc =
        checkIpv6Line(&confirmed, nullptr, entries, connectSettings, clientData, nullptr, api::fetchNgnCheckFile);
    return rc == kOk && confirmed == 1 ? kOk : kErrIpv6LineInvalid;
}

void QVDLoginWindowController::bwCheckIpv6Settings_RunWorkerCompleted() {
    const int code = m_checkIpv6Settings->errorCode.load();
    const bool cancelled = m_checkIpv6Settings->cancellationPending.load();
    m_checkIpv6Settings->isBusy.store(false);
    m_checkIpv6Settings->cancellationPending.store(false);
    m_checkIpv6Settings->errorCode.store(kOk);
    if (code == kOk) {
        // The overlay stays up while the login runs.
        if (!cancelled) asyncLogin();
        return;
    }
    QVDCommon::displayError(code);
    hideProcessingScreen();
    changeDisplayBottomArea();
}

void QVDLoginWindowController::asyncLogin() {
    if (m_login->isBusy.load()) return;
    m_login->isBusy.store(true);
    LoginInput input;
    input.loginId = txtLoginId->text().toStdString();
    input.password = txtLoginPass->text().toStdString();
    input.connectSettings = m_p_cConnectSettings;
    input.clientData = std::make_shared<ClientData>();
    input.clientData->copy(m_p_cClientData);
    input.loginData = m_p_cLoginData;
    input.loginSettings = m_p_cLoginSettings;
    input.keep = applicationRecordsOf(this);
    std::shared_ptr<LoginRun> run = m_login;
    startWorker(
        [run, input = std::move(input)]() mutable {
            const int code = bwLogin_DoWork(run, std::move(input));
            run->errorCode.store(code);
        },
        [this] { bwLogin_RunWorkerCompleted(); });
}

void QVDLoginWindowController::_logout(ConnectSettings* connectSettings, ClientData* clientData,
                                       const SessionIds& session) {
    logOutOnService(connectSettings, clientData, session);
}

int QVDLoginWindowController::bwLogin_DoWork(const std::shared_ptr<LoginRun>& run, LoginInput input) {
    struct Wipe {
        std::string& text;
        ~Wipe() { wipeString(text); }
    } wipePassword{input.password};
    if (run->cancellationPending.load()) return kOk;
    ConnectSettings* connectSettings = input.connectSettings;
    ClientData* clientData = input.clientData.get();
    if (connectSettings == nullptr || clientData == nullptr || input.loginData == nullptr) return kErrBadArgument;

    // The shared login data is written only while the window still waits
    // for the worker: a closed window's login changes nothing of it.
    auto clearSharedLogin = [&run, &input] {
        std::lock_guard lock(run->handOver);
        if (!run->cancellationPending.load()) input.loginData->clear();
    };

    LoginData scratch;
    int rc = api::imageAuthLogin(&scratch, connectSettings, clientData, input.loginId.c_str(), input.password.c_str());
    if (rc != kOk) {
        if (rc == kErrAccountLocked) {
            run->accountReleaseTime = scratch.getAccountReleaseTime();
            run->accountRemainingTime = scratch.getAccountRemainingTime();
        }
        clearSharedLogin();
        return rc;
    }
    const SessionIds session = sessionIdsOf(scratch);
    const char mode = connectSettings->getAuthMode();
    writeLoginLine(scratch, mode, connectSettings);
    if (run->cancellationPending.load()) {
        // Nobody waits for this session any more: it is not left open.
        _logout(connectSettings, clientData, session);
        return kOk;
    }

    // The connection mode must fit the contract's edition.
    const char edition = scratch.getEditionType();
    if ((mode == '1' && edition == '2') || (mode == '4' && edition != '2')) {
        logOutOnService(connectSettings, clientData, session);
        connectSettings->setAuthMode(mode == '1' ? '3' : '2');
        saveConnectSettingsLocked(connectSettings);
        writeErrorLog(TM_LOG_HERE, getErrorMessage(kErrAuthModeNotInContract));
        clearSharedLogin();
        return kErrAuthModeNotInContract;
    }

    // The credentials for the next start.
    {
        std::unique_lock lock(run->handOver);
        if (run->cancellationPending.load()) {
            lock.unlock();
            _logout(connectSettings, clientData, session);
            return kOk;
        }
        if (input.loginSettings != nullptr) {
            input.loginSettings->setLoginId(input.loginId.c_str());
            input.loginSettings->setPassword(input.password.c_str());
            rc = input.loginSettings->save();
            if (rc != kOk) {
                input.loginData->clear();
                return rc;
            }
        }
    }

    // A stored terminal authentication id must still be valid.
    if (authModeInfo(mode).terminalKey && scratch.getPlan() == '2') {
        const std::optional<std::string> stored = connectSettings->getTerminalAuthId();
        if (stored.has_value() && !stored->empty()) {
            LoginData account;
            rc = api::getUserInfo(&account, connectSettings, clientData, session.sessionId.c_str());
            if (rc == kErrTerminalKeyInvalid || rc == kErrAccountSuspended) {
                endSessionAfter(rc, connectSettings, clientData, nullptr, session);
                clearSharedLogin();
                return rc;
            }
            if (rc != kOk && rc != kErrProvisionalRegistration) {
                logOutOnService(connectSettings, clientData, session, true);
                clearSharedLogin();
                return rc;
            }
        }
    }

    // The session is handed over, unless the window closed meanwhile.
    std::unique_lock lock(run->handOver);
    if (run->cancellationPending.load()) {
        lock.unlock();
        _logout(connectSettings, clientData, session);
        return kOk;
    }
    input.loginData->copy(&scratch);
    return rc;
}

void QVDLoginWindowController::bwLogin_RunWorkerCompleted() {
    const int code = m_login->errorCode.load();
    const bool cancelled = m_login->cancellationPending.load();
    m_iAccountReleaseTime = m_login->accountReleaseTime;
    m_iAccountRemainingTime = m_login->accountRemainingTime;
    m_login->isBusy.store(false);
    m_login->cancellationPending.store(false);
    m_login->errorCode.store(kOk);

    const char mode = m_p_cConnectSettings == nullptr ? '\0' : m_p_cConnectSettings->getAuthMode();
    switch (code) {
        case kOk:
        case kErrProvisionalRegistration:
            if (!cancelled) {
                const char plan = m_p_cLoginData == nullptr ? '\0' : m_p_cLoginData->getPlan();
                closeSelf(true, needsTerminalKey(mode, plan, m_p_cConnectSettings) ? kClosedOpenTerminalKey
                                                                                   : kClosedWizardDone);
            }
            break;
        case kInfoLineAuthPermission: {
            QVDCommon::displayInformation(kInfoLineAuthPermission);
            std::string url;
            makeUrl(&url, kUrlLoginPage, m_p_cConnectSettings);
            DesktopOpener::current().openUrl(QString::fromStdString(url));
            break;
        }
        case kErrLoginNeedsCaptcha:
            closeSelf(true, kClosedOpenCaptchaLogin);
            break;
        case kErrLoginRefused:
            QVDCommon::displayError(code);
            closeSelf(true, kClosedOpenCaptchaLogin);
            break;
        case kErrAuthModeMismatch:
            QVDCommon::displayError(code);
            if (m_p_cConnectSettings != nullptr) {
                m_p_cConnectSettings->setAuthMode('2');
                m_p_cConnectSettings->save();
            }
            break;
        case kErrAccountLocked:
            // 1004 has no text: the notice tells the user.
            openLoginLockForm();
            hideSelf();
            break;
        default:
            displayResultCode(code, m_p_bForceLogout);
            break;
    }
    hideProcessingScreen();
    changeDisplayBottomArea();
}

// ---- the account lock notice -------------------------------------------------------

void QVDLoginWindowController::openLoginLockForm() {
    if (m_p_cLoginLockWindowController != nullptr) return;
    auto notice = makeShared<QVDLoginLockWindowController>();
    m_p_cLoginLockWindowController = notice;
    const std::weak_ptr<QVDWindowController> weakSelf = weak_from_this();
    notice->setClosedEvent(std::make_shared<int>(0), [weakSelf](const QVariant&) {
        if (const auto self = std::dynamic_pointer_cast<QVDLoginWindowController>(weakSelf.lock())) {
            self->closedLoginLockForm();
        }
    });
    setSettingsToWindowController(notice.get());
    notice->setLocation(getLocation());
    notice->setAccountRemainingTime(m_iAccountRemainingTime);
    notice->showSelf();
    m_p_cVisibleWindowController = notice.get();
}

void QVDLoginWindowController::closedLoginLockForm() {
    if (isClosed()) return;
    const std::shared_ptr<QVDLoginLockWindowController> notice = std::move(m_p_cLoginLockWindowController);
    if (notice == nullptr) return;
    notice->releaseClosedEvent();
    const QPointF location = notice->getLocation();
    if (!(location.x() == 0 && location.y() == 0)) {
        setLocation(location);
        window()->move(windowOriginToQt(location, window()->frameGeometry().height()));
    }
    m_p_cVisibleWindowController = nullptr;
    showSelf();
}

}  // namespace tenmori
