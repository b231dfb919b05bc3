#include "shell/QVDImageAuthLoginWindowController.h"

#include <QImage>
#include <QPixmap>

#include "api/ApiServerFiles.h"
#include "api/ApiSession.h"
#include "core/BinaryData.h"
#include "core/ClientData.h"
#include "core/ImageAuthData.h"
#include "core/LoginData.h"
#include "core/RecordText.h"
#include "core/ResultCodes.h"
#include "core/ServiceUrl.h"
#include "platform/ui/DesktopOpener.h"
#include "shell/FormIds.h"
#include "shell/QVDAppDelegate.h"
#include "shell/QVDLoginLockWindowController.h"
#include "storage/ConnectSettings.h"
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

const char* const kLoggingInMessage = "ログイン中";
const char* const kCaptchaCaption = "画像認証";
const char* const kReloadText = "画像を更新";
const char* const kCaptchaComment =
    "ログインIDとパスワード、画像に表示されている文字を入力してください。\n"
    "文字が読みにくいときは「画像を更新」で別の画像を表示できます。";

}  // namespace

QVDImageAuthLoginWindowController::QVDImageAuthLoginWindowController(QObject* parent)
    : QVDExWindowController(parent),
      m_captcha(std::make_shared<CaptchaStore>()),
      m_login(std::make_shared<LoginRun>()),
      m_imageAuth(makeWorkerTriple()),
      m_checkIpv6Settings(makeWorkerTriple()) {}

QVDImageAuthLoginWindowController::~QVDImageAuthLoginWindowController() {
    if (m_p_cLoginLockWindowController != nullptr) m_p_cLoginLockWindowController->releaseClosedEvent();
}

// ---- the window ----------------------------------------------------------------

void QVDImageAuthLoginWindowController::buildWindow(QVDWindow* window) {
    window->setObjectName(QStringLiteral("QVDImageAuthLoginWindow"));
    window->setFixedSize(kWidth, kHeight);
    window->setWindowFlag(Qt::WindowMaximizeButtonHint, false);
    const QString family = QString::fromLatin1(kLoginFontFamily);
    const double lift = LoginModeArea::kCaptchaWindowLift;

    picAttentionBackGround = new QVDImageView(window);
    setWidgetFrame(picAttentionBackGround, QRectF(110, 80 - lift, 460, 146));
    picAttention = new QVDImageView(window);
    setWidgetFrame(picAttention, QRectF(122, 188 - lift, 22, 22));

    QVDLabel* title = makeLoginLabel(window, kLoginTitleText, 20, true);
    title->setAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
    setWidgetFrame(title, QRectF(40, 474, 600, 32));

    lblComment = makeLoginLabel(window, kCaptchaComment, 11);
    lblComment->setWordWrap(true);
    lblComment->setAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
    setWidgetFrame(lblComment, QRectF(40, 432, 600, 36));

    auto caption = [window](const char* text, double y) {
        QVDLabel* label = makeLoginLabel(window, text, 13, true);
        label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        setWidgetFrame(label, QRectF(140, y, 100, 24));
    };
    caption(kLoginIdCaption, 396);
    txtLoginId = new QVDTextField(window);
    txtLoginId->setFont(layoutFont(family, 13));
    setWidgetFrame(txtLoginId, QRectF(250, 396, 290, 24));

    caption(kPasswordCaption, 362);
    txtLoginPass = new QVDTextField(window);
    txtLoginPass->setFont(layoutFont(family, 13));
    // Masked; a masked field copies nothing to the clipboard.
    txtLoginPass->setEchoMode(QLineEdit::Password);
    setWidgetFrame(txtLoginPass, QRectF(250, 362, 290, 24));

    imgCaptcha = new QVDImageView(window);
    imgCaptcha->setBordered(true);
    setWidgetFrame(imgCaptcha, QRectF(250, 290, 180, 60));
    btnReload = new QVDButton(window);
    btnReload->setText(QString::fromUtf8(kReloadText));
    btnReload->setTitleColor(Qt::white);
    btnReload->setFont(layoutFont(family, 11, true));
    setWidgetFrame(btnReload, QRectF(440, 306, 100, 28));
    QObject::connect(btnReload, &QPushButton::clicked, this, [this] { btnReload_Click(); });

    caption(kCaptchaCaption, 256);
    txtCaptchaText = new QVDTextField(window);
    txtCaptchaText->setFont(layoutFont(family, 13));
    setWidgetFrame(txtCaptchaText, QRectF(250, 256, 290, 24));

    lnkForgot = new QVDLink(window);
    lnkForgot->setFont(layoutFont(family, 12));
    lnkForgot->setText(QString::fromUtf8(kForgotText));
    setWidgetFrame(lnkForgot, QRectF(250, 232, 290, 18));

    btnNext = new QVDButton(window);
    btnNext->setText(QString::fromUtf8(kLoginTitleText));
    btnNext->setDefault(true);
    btnNext->setTitleColor(Qt::white);
    setWidgetFrame(btnNext, QRectF(290, 196, 100, 28));
    QObject::connect(btnNext, &QPushButton::clicked, this, [this] { btnNext_Click(); });
    // Return in any of the three fields logs in, as the button does.
    for (QVDTextField* field : {txtLoginId, txtLoginPass, txtCaptchaText}) {
        QObject::connect(field, &QLineEdit::returnPressed, this, [this] { btnNext_Click(); });
    }

    modeArea_.build(window, lift);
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
}

void QVDImageAuthLoginWindowController::windowDidLoad() {
    QVDExWindowController::windowDidLoad();
    setFormBackground(window());
    lblComment->show();
    setLoginButtonImages(btnNext, "imgButtonLogin", "imgButtonLoginOver");
    setLoginButtonImages(btnReload, "imgButtonReload", "imgButtonReloadOver");
    picAttention->setImage(imageNamed("imgAttention"));
    picAttentionBackGround->setImage(imageNamed("imgAttentionBackGround"));
    lnkForgot->setClickedEvent(this, [this](const QVariant&) { lnkForgot_LinkClicked(); });
    asyncImageAuth();
    changeDisplayBottomArea();
}

void QVDImageAuthLoginWindowController::windowWillClose() {
    {
        // A login under way is cancelled; a session it opens is logged out again.
        std::lock_guard lock(m_login->handOver);
        m_login->cancelIfBusy();
    }
    m_imageAuth->cancelIfBusy();
    // The lock notice does not outlive the window it stands in for.
    if (const std::shared_ptr<QVDLoginLockWindowController> notice = std::move(m_p_cLoginLockWindowController)) {
        notice->releaseClosedEvent();
        if (!notice->isClosed()) notice->closeSelf();
    }
    QVDExWindowController::windowWillClose();
}

std::string QVDImageAuthLoginWindowController::captchaImageId() const {
    std::lock_guard lock(m_captcha->mutex);
    const char* id = m_captcha->imageAuth == nullptr ? nullptr : m_captcha->imageAuth->getImageId();
    return id == nullptr ? std::string() : std::string(id);
}

uint64_t QVDImageAuthLoginWindowController::captchaImageSize() const {
    std::lock_guard lock(m_captcha->mutex);
    return m_captcha->image == nullptr ? 0 : m_captcha->image->getSize();
}

// ---- the mode area ---------------------------------------------------------------

void QVDImageAuthLoginWindowController::changeDisplayBottomArea() {
    if (isClosed() || !isWindowLoaded()) return;
    lblComment->show();
    const char mode = m_p_cConnectSettings == nullptr ? '\0' : m_p_cConnectSettings->getAuthMode();
    switch (authModeInfo(mode).layout) {
        case LoginLayout::Default:
            _createDefaultBottomArea(mode);
            break;
        case LoginLayout::OfficeNetwork:
            _createKxEBottomArea(mode);
            break;
        case LoginLayout::SiblingLine:
            _createSolkBottomArea();
            break;
    }
}

void QVDImageAuthLoginWindowController::_createDefaultBottomArea(char mode) { modeArea_.drawDefault(mode); }

void QVDImageAuthLoginWindowController::_createKxEBottomArea(char mode) { modeArea_.drawOfficeNetwork(mode); }

void QVDImageAuthLoginWindowController::_createSolkBottomArea() { modeArea_.drawSiblingLine(); }

void QVDImageAuthLoginWindowController::switchMode(char mode) {
    if (switchLoginMode(m_p_cConnectSettings, mode)) changeDisplayBottomArea();
}

void QVDImageAuthLoginWindowController::btnModeSolk_Click() { switchMode('5'); }

void QVDImageAuthLoginWindowController::btnModeVarn_Click() { switchMode('2'); }

void QVDImageAuthLoginWindowController::btnSwitchKxE_Click() {
    if (m_p_cConnectSettings == nullptr) return;
    switchMode(m_p_cConnectSettings->getAuthMode() == '3' ? '4' : '3');
}

void QVDImageAuthLoginWindowController::btnModeNotKxE_Click() { switchMode('2'); }

void QVDImageAuthLoginWindowController::lnkForgot_LinkClicked() {
    std::string url;
    makeUrl(&url, kUrlPasswordReminder, m_p_cConnectSettings);
    DesktopOpener::current().openUrl(QString::fromStdString(url));
}

// ---- the captcha -----------------------------------------------------------------

void QVDImageAuthLoginWindowController::btnReload_Click() { asyncImageAuth(); }

void QVDImageAuthLoginWindowController::asyncImageAuth() {
    // A login under way may fetch a captcha itself: no second fetch meanwhile.
    if (m_imageAuth->isBusy.load() || m_login->isBusy.load()) return;
    m_imageAuth->isBusy.store(true);
    std::shared_ptr<WorkerTriple> run = m_imageAuth;
    std::shared_ptr<CaptchaStore> captcha = m_captcha;
    ConnectSettings* connectSettings = m_p_cConnectSettings;
    auto clientData = std::make_shared<ClientData>();
    clientData->copy(m_p_cClientData);
    LoginData* loginData = m_p_cLoginData;
    ClientRecords keep = applicationRecordsOf(this);
    startWorker(
        [run, captcha, connectSettings, clientData, loginData, keep] {
            if (run->cancellationPending.load()) return;
            const int rc = _getImageAuth(*captcha, connectSettings, clientData.get(), loginData);
            if (rc != kOk) run->errorCode.store(rc);
        },
        [this] { bwImageAuth_RunWorkerCompleted(); });
}

int QVDImageAuthLoginWindowController::_getImageAuth(CaptchaStore& store, ConnectSettings* connectSettings,
                                                     ClientData* clientData, LoginData* loginData) {
    auto imageAuth = std::make_unique<ImageAuthData>();
    auto image = std::make_unique<BinaryData>();
    int rc = api::imageAuthImageId(imageAuth.get(), connectSettings, clientData);
    if (rc == kOk) rc = api::getBinary(image.get(), connectSettings, clientData, imageAuth->getCaptcha());
    if (rc == kOk) {
        std::lock_guard lock(store.mutex);
        store.imageAuth = std::move(imageAuth);
        store.image = std::move(image);
        return kOk;
    }
    const SessionIds session = loginData == nullptr ? SessionIds{} : sessionIdsOf(*loginData);
    endSessionAfter(rc, connectSettings, clientData, loginData, session);
    // Without a captcha the login button does nothing until a reload brings one.
    std::lock_guard lock(store.mutex);
    store.imageAuth.reset();
    store.image.reset();
    return rc;
}

void QVDImageAuthLoginWindowController::bwImageAuth_RunWorkerCompleted() {
    const int code = m_imageAuth->errorCode.load();
    const bool cancelled = m_imageAuth->cancellationPending.load();
    if (code != kOk) {
        imgCaptcha->setImage(QPixmap());
        if (code == kErrMaintenance) {
            displayResultCode(code, m_p_bForceLogout);
            closeSelf(true, kClosedByUser);
        } else {
            QVDCommon::displayError(code);
            if (isSessionEndCode(code)) closeSelf(true, kFormSessionEnded);
        }
    } else if (!cancelled) {
        dispScreen();
    }
    hideProcessingScreen();
    m_imageAuth->isBusy.store(false);
    m_imageAuth->cancellationPending.store(false);
    m_imageAuth->errorCode.store(kOk);
}

void QVDImageAuthLoginWindowController::dispScreen() {
    QImage picture;
    {
        std::lock_guard lock(m_captcha->mutex);
        if (m_captcha->image != nullptr) {
            const std::string_view bytes = m_captcha->image->view();
            picture.loadFromData(reinterpret_cast<const uchar*>(bytes.data()), static_cast<int>(bytes.size()));
        }
    }
    imgCaptcha->setImage(QPixmap::fromImage(picture));
}

// ---- logging in --------------------------------------------------------------------

void QVDImageAuthLoginWindowController::btnNext_Click() {
    if (txtLoginId->text().isEmpty() || txtLoginPass->text().isEmpty() || txtCaptchaText->text().isEmpty()) return;
    if (captchaImageId().empty() || isImageAuthBusy()) return;
    if (isLoginBusy() || isCheckIpv6SettingsBusy()) return;
    btnNext->setImage(imageNamed("imgButtonLogin"));
    dispProcessingScreen(kLoggingInMessage, false);
    startLogin();
}

void QVDImageAuthLoginWindowController::startLogin() {
    const char mode = m_p_cConnectSettings == nullptr ? '\0' : m_p_cConnectSettings->getAuthMode();
    if (authModeInfo(mode).ipv6Check) {
        asyncCheckIpv6Settings();
    } else {
        asyncLogin();
    }
}

void QVDImageAuthLoginWindowController::asyncCheckIpv6Settings() {
    if (m_checkIpv6Settings->isBusy.load()) return;
    m_checkIpv6Settings->isBusy.store(true);
    std::shared_ptr<WorkerTriple> run = m_checkIpv6Settings;
    ConnectSettings* connectSettings = m_p_cConnectSettings;
    auto clientData = std::make_shared<ClientData>();
    clientData->copy(m_p_cClientData);
    ClientRecords keep = applicationRecordsOf(this);
    startWorker(
        [run, connectSettings, clientData, keep] {
            if (run->cancellationPending.load()) return;
            run->errorCode.store(checkIpv6LineForLogin(connectSettings, clientData.get()));
        },
        [this] { bwCheckIpv6Settings_RunWorkerCompleted(); });
}

void QVDImageAuthLoginWindowController::bwCheckIpv6Settings_RunWorkerCompleted() {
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

void QVDImageAuthLoginWindowController::asyncLogin() {
    if (m_login->isBusy.load()) return;
    const std::string imageId = captchaImageId();
    if (imageId.empty()) {
        // The captcha went while the line was checked: nothing to log in with.
        hideProcessingScreen();
        return;
    }
    m_login->isBusy.store(true);
    LoginInput input;
    input.loginId = txtLoginId->text().toStdString();
    input.password = txtLoginPass->text().toStdString();
    input.imageId = imageId;
    input.imageAnswer = txtCaptchaText->text().toStdString();
    input.connectSettings = m_p_cConnectSettings;
    input.clientData = std::make_shared<ClientData>();
    input.clientData->copy(m_p_cClientData);
    input.loginData = m_p_cLoginData;
    input.loginSettings = m_p_cLoginSettings;
    input.keep = applicationRecordsOf(this);
    std::shared_ptr<LoginRun> run = m_login;
    std::shared_ptr<CaptchaStore> captcha = m_captcha;
    startWorker(
        [run, captcha, input = std::move(input)]() mutable {
            const int code = bwLogin_DoWork(run, captcha, std::move(input));
            run->errorCode.store(code);
        },
        [this] { bwLogin_RunWorkerCompleted(); });
}

int QVDImageAuthLoginWindowController::bwLogin_DoWork(const std::shared_ptr<LoginRun>& run,
                                                      const std::shared_ptr<CaptchaStore>& captcha, LoginInput input) {
    struct Wipe {
        std::string& text;
        ~Wipe() { wipeString(text); }
    } wipePassword{input.password};
    if (run->cancellationPending.load()) return kOk;
    if (input.connectSettings == nullptr || input.clientData == nullptr || input.loginData == nullptr) {
        return kErrBadArgument;
    }
    LoginData scratch;
    int rc = api::imageAuthLogin(&scratch, input.connectSettings, input.clientData.get(), input.loginId.c_str(),
                                 input.password.c_str(), input.imageId.c_str(), input.imageAnswer.c_str());
    if (rc == kOk) return finishLogin(*run, input, scratch);
    if (rc == kErrLoginRefused || rc == kErrLoginNeedsCaptcha || rc == kErrLoginIdStopped) {
        // Every refused attempt gets a fresh captcha; a failed fetch is what the window shows.
        const int fetched = _getImageAuth(*captcha, input.connectSettings, input.clientData.get(), nullptr);
        if (fetched != kOk) rc = fetched;
    } else if (rc == kErrLoginLocked) {
        run->accountReleaseTime = scratch.getAccountReleaseTime();
        run->accountRemainingTime = scratch.getAccountRemainingTime();
    }
    clearSharedLogin(*run, input.loginData);
    return rc;
}

void QVDImageAuthLoginWindowController::handCredentialsBack() {
    auto* application = dynamic_cast<QVDAppDelegate*>(applicationDelegate());
    if (application == nullptr) return;
    application->setRedispUsername(txtLoginId->text().toStdString());
    application->setRedispPassword(txtLoginPass->text().toStdString());
}

void QVDImageAuthLoginWindowController::bwLogin_RunWorkerCompleted() {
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
            handCredentialsBack();
            closeSelf(true, kFormSessionEnded);
            break;
        }
        case kErrLineAuthPendingUser:
            QVDCommon::displayError(code);
            handCredentialsBack();
            closeSelf(true, kFormSessionEnded);
            break;
        case kErrMaintenance:
            displayResultCode(code, m_p_bForceLogout);
            closeSelf(true, kClosedByUser);
            break;
        case kErrLoginRefused:
        case kErrLoginNeedsCaptcha:
        case kErrLoginIdStopped:
            QVDCommon::displayError(code);
            dispScreen();
            break;
        case kErrLoginLocked:
            // 1004 has no text: the notice tells the user.
            openLoginLockForm();
            hideSelf();
            break;
        case kErrAuthModeNotInContract:
            handCredentialsBack();
            QVDCommon::displayError(code);
            closeSelf(true, kFormSessionEnded);
            break;
        case kErrTerminalKeyInvalid:
        case kErrAccountSuspended:
            QVDCommon::displayError(code);
            closeSelf(true, kFormSessionEnded);
            break;
        case kErrAuthModeMismatch:
            QVDCommon::displayError(code);
            handCredentialsBack();
            if (m_p_cConnectSettings != nullptr) {
                m_p_cConnectSettings->setAuthMode('2');
                m_p_cConnectSettings->save();
            }
            closeSelf(true, kFormSessionEnded);
            break;
        default:
            QVDCommon::displayError(code);
            break;
    }
    hideProcessingScreen();
    changeDisplayBottomArea();
}

// ---- the account lock notice -------------------------------------------------------

void QVDImageAuthLoginWindowController::openLoginLockForm() {
    if (m_p_cLoginLockWindowController != nullptr) return;
    auto notice = makeShared<QVDLoginLockWindowController>();
    m_p_cLoginLockWindowController = notice;
    const std::weak_ptr<QVDWindowController> weakSelf = weak_from_this();
    notice->setClosedEvent(std::make_shared<int>(0), [weakSelf](const QVariant&) {
        if (const auto self = std::dynamic_pointer_cast<QVDImageAuthLoginWindowController>(weakSelf.lock())) {
            self->closedLoginLockForm();
        }
    });
    setSettingsToWindowController(notice.get());
    notice->setLocation(getLocation());
    notice->setAccountRemainingTime(m_iAccountRemainingTime);
    notice->showSelf();
    m_p_cVisibleWindowController = notice.get();
}

void QVDImageAuthLoginWindowController::closedLoginLockForm() {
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
    // After a lock the user starts again at the ID and password window.
    closeSelf(true, kFormSessionEnded);
}

}  // namespace tenmori
