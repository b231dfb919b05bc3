#include "shell/QVDLoginWindowController.h"

#include "api/ApiSession.h"
#include "core/ClientData.h"
#include "core/LoginData.h"
#include "core/RecordText.h"
#include "core/ResultCodes.h"
#include "core/ServiceUrl.h"
#include "platform/ui/DesktopOpener.h"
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
    const QString family = QString::fromLatin1(kLoginFontFamily);

    picAttentionBackGround = new QVDImageView(window);
    setWidgetFrame(picAttentionBackGround, QRectF(110, 80, 460, 146));
    picAttention = new QVDImageView(window);
    setWidgetFrame(picAttention, QRectF(122, 188, 22, 22));

    QVDLabel* title = makeLoginLabel(window, kLoginTitleText, 20, true);
    title->setAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
    setWidgetFrame(title, QRectF(40, 360, 600, 32));

    QVDLabel* idCaption = makeLoginLabel(window, kLoginIdCaption, 13, true);
    idCaption->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    setWidgetFrame(idCaption, QRectF(140, 316, 100, 24));
    txtLoginId = new QVDTextField(window);
    txtLoginId->setFont(layoutFont(family, 13));
    setWidgetFrame(txtLoginId, QRectF(250, 316, 290, 24));

    QVDLabel* passwordCaption = makeLoginLabel(window, kPasswordCaption, 13, true);
    passwordCaption->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    setWidgetFrame(passwordCaption, QRectF(140, 280, 100, 24));
    txtLoginPass = new QVDTextField(window);
    txtLoginPass->setFont(layoutFont(family, 13));
    // Masked; a masked field copies nothing to the clipboard.
    txtLoginPass->setEchoMode(QLineEdit::Password);
    setWidgetFrame(txtLoginPass, QRectF(250, 280, 290, 24));

    lnkForgot = new QVDLink(window);
    lnkForgot->setFont(layoutFont(family, 12));
    lnkForgot->setText(QString::fromUtf8(kForgotText));
    setWidgetFrame(lnkForgot, QRectF(250, 258, 290, 18));

    btnNext = new QVDButton(window);
    btnNext->setText(QString::fromUtf8(kLoginTitleText));
    btnNext->setDefault(true);
    btnNext->setTitleColor(Qt::white);
    setWidgetFrame(btnNext, QRectF(290, 228, 100, 28));
    QObject::connect(btnNext, &QPushButton::clicked, this, [this] { btnNext_Click(); });
    // Return in either field logs in, as the button does.
    QObject::connect(txtLoginId, &QLineEdit::returnPressed, this, [this] { btnNext_Click(); });
    QObject::connect(txtLoginPass, &QLineEdit::returnPressed, this, [this] { btnNext_Click(); });

    modeArea_.build(window, 0);
    lnkRegist = modeArea_.lnkRegist;
    picRegist = modeArea_.picRegist;
    lblAuthModeTitle = modeArea_.lblAuthModeTitle;
    lblIpv6Title = modeArea_.lblIpv6Title;
    lblIpv6Message = modeArea_.lblIpv6Message;
    btnModeSolk = modeArea_.btnModeSolk;
    btnModeVarn = modeArea_.btnModeVarn;
    btnSwitchKxE = modeArea_.btnSwitchKxE;
    btnModeNotKxE = modeArea_.btnModeNotKxE;
    btnSwitch = modeArea_.btnSwitch;
    btnModeKxE = modeArea_.btnModeKxE;
    QObject::connect(btnModeSolk, &QPushButton::clicked, this, [this] { btnModeSolk_Click(); });
    QObject::connect(btnModeVarn, &QPushButton::clicked, this, [this] { btnModeVarn_Click(); });
    QObject::connect(btnSwitchKxE, &QPushButton::clicked, this, [this] { btnSwitchKxE_Click(); });
    QObject::connect(btnModeNotKxE, &QPushButton::clicked, this, [this] { btnModeNotKxE_Click(); });

    lblComment = makeLoginLabel(window, kLoginCommentText, 11);
    lblComment->setWordWrap(true);
    lblComment->setAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
    setWidgetFrame(lblComment, QRectF(40, 18, 600, 36));
}

void QVDLoginWindowController::windowDidLoad() {
    QVDExWindowController::windowDidLoad();
    setFormBackground(window());
    setLoginButtonImages(btnNext, "imgButtonLogin", "imgButtonLoginOver");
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

void QVDLoginWindowController::_createDefaultBottomArea(char mode) { modeArea_.drawDefault(mode); }

void QVDLoginWindowController::_createKXEBottomArea(char mode) { modeArea_.drawOfficeNetwork(mode); }

void QVDLoginWindowController::_createSolkBttomArea() { modeArea_.drawSiblingLine(); }

void QVDLoginWindowController::switchMode(char mode) {
    if (switchLoginMode(m_p_cConnectSettings, mode)) changeDisplayBottomArea();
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
    return checkIpv6LineForLogin(connectSettings, clientData);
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

int QVDLoginWindowController::bwLogin_DoWork(const std::shared_ptr<LoginRun>& run, LoginInput input) {
    struct Wipe {
        std::string& text;
        ~Wipe() { wipeString(text); }
    } wipePassword{input.password};
    if (run->cancellationPending.load()) return kOk;
    if (input.connectSettings == nullptr || input.clientData == nullptr || input.loginData == nullptr) {
        return kErrBadArgument;
    }
    LoginData scratch;
    const int rc = api::imageAuthLogin(&scratch, input.connectSettings, input.clientData.get(), input.loginId.c_str(),
                                       input.password.c_str());
    if (rc != kOk) {
        if (rc == kErrLoginLocked) {
            run->accountReleaseTime = scratch.getAccountReleaseTime();
            run->accountRemainingTime = scratch.getAccountRemainingTime();
        }
        clearSharedLogin(*run, input.loginData);
        return rc;
    }
    return finishLogin(*run, input, scratch);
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
        case kErrLoginLocked:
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
