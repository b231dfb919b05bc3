/*
 * Carries a login from the typed fields to the closing of the window, for the login windows that
 * derive from it. The button or Return starts it; in some modes a line check runs first and its
 * completion starts the login. Each worker gets copies of the input and a shared run record, and
 * its completion handler reads that record, resets it for the next attempt and picks the next
 * step. A locked account opens a notice in place of this window. Derived windows must build the
 * shared controls before windowDidLoad uses them.
 */
#include "shell/QVDLoginWindowBase.h"

#include "api/ApiSession.h"
#include "core/ClientData.h"
#include "core/LoginData.h"
#include "core/RecordText.h"
#include "core/ResultCodes.h"
#include "core/ServiceUrl.h"
#include "shell/FormIds.h"
#include "shell/QVDLoginLockWindowController.h"
#include "storage/ConnectSettings.h"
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

const char* const QVDLoginWindowBase::kLoggingInMessage = "ログイン中";

// The run records are held by shared_ptr because the worker closures hold them too: a worker that
// is still running when the window goes keeps its record alive.
QVDLoginWindowBase::QVDLoginWindowBase(QObject* parent)
    : QVDExWindowController(parent), m_login(std::make_shared<LoginRun>()), m_checkIpv6Settings(makeWorkerTriple()) {}

QVDLoginWindowBase::~QVDLoginWindowBase() {
    if (m_p_cLoginLockWindowController != nullptr) m_p_cLoginLockWindowController->releaseClosedEvent();
}

// ---- the window ----------------------------------------------------------------

void QVDLoginWindowBase::buildAttentionImages(QWidget* window, double lift) {
    // A larger lift gives a smaller y and so a lower place: a lift of 20 puts the background at 60
    // and the icon at 168. The icon is created second because Qt stacks later siblings on top.
    picAttentionBackGround = new QVDImageView(window);
    setWidgetFrame(picAttentionBackGround, QRectF(110, 80 - lift, 460, 146));
    picAttention = new QVDImageView(window);
    setWidgetFrame(picAttention, QRectF(122, 188 - lift, 22, 22));
}

void QVDLoginWindowBase::buildTitle(QWidget* window, double y) {
    QVDLabel* title = makeLoginLabel(window, kLoginTitleText, 20, true);
    title->setAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
    setWidgetFrame(title, QRectF(40, y, 600, 32));
}

void QVDLoginWindowBase::buildComment(QWidget* window, const char* text, double y) {
    lblComment = makeLoginLabel(window, text, 11);
    lblComment->setWordWrap(true);
    lblComment->setAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
    setWidgetFrame(lblComment, QRectF(40, y, 600, 36));
}

QVDTextField* QVDLoginWindowBase::buildField(QWidget* window, const char* caption, double y) {
    QVDLabel* label = makeLoginLabel(window, caption, 13, true);
    label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    setWidgetFrame(label, QRectF(140, y, 100, 24));
    auto* field = new QVDTextField(window);
    field->setFont(layoutFont(QString::fromLatin1(kLoginFontFamily), 13));
    setWidgetFrame(field, QRectF(250, y, 290, 24));
    return field;
}

void QVDLoginWindowBase::buildLoginIdField(QWidget* window, double y) {
    txtLoginId = buildField(window, kLoginIdCaption, y);
}

void QVDLoginWindowBase::buildPasswordField(QWidget* window, double y) {
    txtLoginPass = buildField(window, kPasswordCaption, y);
    txtLoginPass->setEchoMode(QLineEdit::Password);
}

void QVDLoginWindowBase::buildForgotLink(QWidget* window, double y) {
    lnkForgot = new QVDLink(window);
    lnkForgot->setFont(layoutFont(QString::fromLatin1(kLoginFontFamily), 12));
    lnkForgot->setText(QString::fromUtf8(kForgotText));
    setWidgetFrame(lnkForgot, QRectF(250, y, 290, 18));
}

void QVDLoginWindowBase::buildNextButton(QWidget* window, double y, std::initializer_list<QVDTextField*> fields) {
    btnNext = new QVDButton(window);
    btnNext->setText(QString::fromUtf8(kLoginTitleText));
    btnNext->setDefault(true);
    btnNext->setTitleColor(Qt::white);
    setWidgetFrame(btnNext, QRectF(290, y, 100, 28));
    QObject::connect(btnNext, &QPushButton::clicked, this, [this] { btnNext_Click(); });
    for (QVDTextField* field : fields) {
        // Return goes through the same handler as the button, so its checks also stop a Return
        // with an empty field or during a running login.
        QObject::connect(field, &QLineEdit::returnPressed, this, [this] { btnNext_Click(); });
        QVDWindow::setHandlesReturn(field);
    }
}

void QVDLoginWindowBase::buildModeArea(QWidget* window, double lift) {
    modeArea_.build(window, lift);
    // Copies the control pointers the area has just created into this window's own
    // LoginModeControls part. It must come after build and before the connections below, which use
    // those pointers.
    static_cast<LoginModeControls&>(*this) = modeArea_;
    QObject::connect(btnModeSolk, &QPushButton::clicked, this, [this] { btnModeSolk_Click(); });
    QObject::connect(btnModeVarn, &QPushButton::clicked, this, [this] { btnModeVarn_Click(); });
    QObject::connect(btnSwitchKxE, &QPushButton::clicked, this, [this] { btnSwitchKxE_Click(); });
    QObject::connect(btnModeNotKxE, &QPushButton::clicked, this, [this] { btnModeNotKxE_Click(); });
}

void QVDLoginWindowBase::windowDidLoad() {
    QVDExWindowController::windowDidLoad();
    setFormBackground(window());
    // The button, both attention images and the link are used from here on without a null check,
    // so buildWindow must have called their builders.
    setLoginButtonImages(btnNext, "imgButtonLogin", "imgButtonLoginOver");
    picAttention->setImage(imageNamed("imgAttention"));
    picAttentionBackGround->setImage(imageNamed("imgAttentionBackGround"));
    lnkForgot->setClickedEvent(this, [this](const QVariant&) { lnkForgot_LinkClicked(); });
}

void QVDLoginWindowBase::windowWillClose() {
    {
        // A login under way is cancelled; a session it opens is logged out again.
        std::lock_guard lock(m_login->handOver);
        // The flag is set under the hand-over mutex, and the block ends before the notice is
        // closed, so the mutex is not held during the rest of the closing.
        m_login->cancelIfBusy();
    }
    // The lock notice does not outlive the window it stands in for.
    if (const std::shared_ptr<QVDLoginLockWindowController> notice = std::move(m_p_cLoginLockWindowController)) {
        // The event is released before closeSelf so that closing the notice from here does not
        // lead back into closedLoginLockForm. The member is already empty by now, so such a call
        // would find no notice and return.
        notice->releaseClosedEvent();
        if (!notice->isClosed()) notice->closeSelf();
    }
    QVDExWindowController::windowWillClose();
}

// ---- the mode area ---------------------------------------------------------------

char QVDLoginWindowBase::authMode() const {
    return m_p_cConnectSettings == nullptr ? '\0' : m_p_cConnectSettings->getAuthMode();
}

void QVDLoginWindowBase::changeDisplayBottomArea() {
    // Completion handlers call this at their end even when the window has just closed, and it may
    // be called before the controls exist; both cases end here.
    if (isClosed() || !isWindowLoaded()) return;
    lblComment->show();
    const char mode = authMode();
    switch (authModeInfo(mode).layout) {
        case LoginLayout::Default:
            modeArea_.drawDefault(mode);
            break;
        case LoginLayout::OfficeNetwork:
            modeArea_.drawOfficeNetwork(mode);
            break;
        case LoginLayout::SiblingLine:
            modeArea_.drawSiblingLine();
            break;
    }
}

void QVDLoginWindowBase::switchMode(char mode) {
    // The redraw follows only when switchLoginMode reports true; otherwise the area stays as
    // drawn.
    if (switchLoginMode(m_p_cConnectSettings, mode)) changeDisplayBottomArea();
}

void QVDLoginWindowBase::btnModeSolk_Click() { switchMode('5'); }

void QVDLoginWindowBase::btnModeVarn_Click() { switchMode('2'); }

void QVDLoginWindowBase::btnSwitchKxE_Click() {
    if (m_p_cConnectSettings == nullptr) return;
    // Toggles between two modes: '3' becomes '4', and '4' or any other mode becomes '3'.
    switchMode(m_p_cConnectSettings->getAuthMode() == '3' ? '4' : '3');
}

void QVDLoginWindowBase::btnModeNotKxE_Click() { switchMode('2'); }

void QVDLoginWindowBase::lnkForgot_LinkClicked() {
    std::string url;
    makeUrl(&url, kUrlPasswordReminder, m_p_cConnectSettings);
    QVDCommon::openPageInBrowser(url);
}

// ---- logging in --------------------------------------------------------------------

bool QVDLoginWindowBase::readyToLogIn() const {
    return !txtLoginId->text().isEmpty() && !txtLoginPass->text().isEmpty();
}

void QVDLoginWindowBase::btnNext_Click() {
    if (!readyToLogIn()) return;
    // The line check and the login are two stages of one attempt with separate busy flags, so both
    // must be clear before a new attempt starts.
    if (isLoginBusy() || isCheckIpv6SettingsBusy()) return;
    btnNext->setImage(imageNamed("imgButtonLogin"));
    dispProcessingScreen(kLoggingInMessage, false);
    startLogin();
}

void QVDLoginWindowBase::startLogin() {
    // With the check, asyncLogin is called later by bwCheckIpv6Settings_RunWorkerCompleted, and
    // only if the check returned kOk.
    if (authModeInfo(authMode()).ipv6Check) {
        asyncCheckIpv6Settings();
    } else {
        asyncLogin();
    }
}

void QVDLoginWindowBase::asyncCheckIpv6Settings() {
    if (m_checkIpv6Settings->isBusy.load()) return;
    m_checkIpv6Settings->isBusy.store(true);
    std::shared_ptr<WorkerTriple> run = m_checkIpv6Settings;
    ConnectSettings* connectSettings = m_p_cConnectSettings;
    auto clientData = std::make_shared<ClientData>();
    // The worker gets its own copy of the client data, so what the check does to it does not touch
    // the window's record.
    clientData->copy(m_p_cClientData);
    ClientRecords keep = applicationRecordsOf(this);
    // The worker body never reads `keep`; it is captured so that it lives as long as the closure,
    // which also carries the raw settings pointer.
    startWorker(
        [run, connectSettings, clientData, keep] {
            // Leaves the error code untouched; the completion handler recognises this case by the
            // cancel flag.
            if (run->cancellationPending.load()) return;
            run->errorCode.store(checkIpv6LineForLogin(connectSettings, clientData.get()));
        },
        [this] { bwCheckIpv6Settings_RunWorkerCompleted(); });
}

void QVDLoginWindowBase::bwCheckIpv6Settings_RunWorkerCompleted() {
    // Result and cancel flag are read before the resets below, because the same record serves the
    // next check.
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

LoginInput QVDLoginWindowBase::makeLoginInput() const {
    LoginInput input;
    // The fields are read here, before the worker starts, so the worker never touches a widget.
    input.loginId = txtLoginId->text().toStdString();
    input.password = txtLoginPass->text().toStdString();
    input.connectSettings = m_p_cConnectSettings;
    input.clientData = std::make_shared<ClientData>();
    input.clientData->copy(m_p_cClientData);
    input.loginData = m_p_cLoginData;
    input.loginSettings = m_p_cLoginSettings;
    input.keep = applicationRecordsOf(this);
    return input;
}

void QVDLoginWindowBase::startLoginWorker(LoginInput input, AfterRefusal afterRefusal) {
    // There is no busy check here, so callers must make sure that no login is running: a second
    // worker would share the same run record.
    m_login->isBusy.store(true);
    std::shared_ptr<LoginRun> run = m_login;
    startWorker(
        [run, input = std::move(input), afterRefusal = std::move(afterRefusal)]() mutable {
            const int code = bwLogin_DoWork(*run, std::move(input), afterRefusal);
            run->errorCode.store(code);
        },
        [this] { bwLogin_RunWorkerCompleted(); });
}

int QVDLoginWindowBase::bwLogin_DoWork(LoginRun& run, LoginInput input, const AfterRefusal& afterRefusal) {
    // The destructor wipes the password on every return below. It refers to this function's own
    // by-value `input`, which outlives it, and finishLogin and afterRefusal still see the password
    // because they run before the wipe.
    struct Wipe {
        std::string& text;
        ~Wipe() { wipeString(text); }
    } wipePassword{input.password};
    // A cancelled run reports kOk, but the completion handler also looks at the cancel flag and
    // then does not close the window as logged in.
    if (run.cancellationPending.load()) return kOk;
    if (input.connectSettings == nullptr || input.clientData == nullptr || input.loginData == nullptr) {
        return kErrBadArgument;
    }
    // The captcha's image id and answer go along only where the window has a captcha.
    const bool captcha = !input.imageId.empty();
    // The service's answer goes into a local record first; only finishLogin gets it, so a refused
    // login does not write its answer into the shared login record.
    LoginData scratch;
    int rc = api::imageAuthLogin(&scratch, input.connectSettings, input.clientData.get(), input.loginId.c_str(),
                                 input.password.c_str(), captcha ? input.imageId.c_str() : nullptr,
                                 captcha ? input.imageAnswer.c_str() : nullptr);
    if (rc == kOk) return finishLogin(run, input, scratch);
    if (rc == kErrLoginLocked) {
        // The lock times are taken before afterRefusal runs, since that may return another code.
        // The window shows the notice only if the final code is still kErrLoginLocked.
        run.accountReleaseTime = scratch.getAccountReleaseTime();
        run.accountRemainingTime = scratch.getAccountRemainingTime();
    }
    if (afterRefusal) rc = afterRefusal(rc, input);
    clearSharedLogin(run, input.loginData);
    return rc;
}

void QVDLoginWindowBase::bwLogin_RunWorkerCompleted() {
    // Everything is copied out before the reset, and the busy flag is cleared before the switch,
    // so the steps below already see an idle login.
    const int code = m_login->errorCode.load();
    const bool cancelled = m_login->cancellationPending.load();
    m_iAccountReleaseTime = m_login->accountReleaseTime;
    m_iAccountRemainingTime = m_login->accountRemainingTime;
    m_login->isBusy.store(false);
    m_login->cancellationPending.store(false);
    m_login->errorCode.store(kOk);

    switch (code) {
        case kOk:
        // A provisional registration closes the window just as a full login does.
        case kErrProvisionalRegistration:
            if (!cancelled) {
                // Without a login record the plan is passed on as '\0'.
                const char plan = m_p_cLoginData == nullptr ? '\0' : m_p_cLoginData->getPlan();
                closeSelf(true, needsTerminalKey(authMode(), plan, m_p_cConnectSettings) ? kClosedOpenTerminalKey
                                                                                         : kClosedWizardDone);
            }
            break;
        case kErrLoginLocked:
            // 1004 has no text: the notice tells the user.
            openLoginLockForm();
            hideSelf();
            break;
        default:
            loginFailed(code);
            break;
    }
    // Reached by every outcome. When the window closed above, the redraw returns at its own check.
    hideProcessingScreen();
    changeDisplayBottomArea();
}

void QVDLoginWindowBase::openLoginPage() {
    QVDCommon::displayInformation(kInfoLineAuthPermission);
    std::string url;
    makeUrl(&url, kUrlLoginPage, m_p_cConnectSettings);
    QVDCommon::openPageInBrowser(url);
}

void QVDLoginWindowBase::resetAuthModeToDefault() {
    if (m_p_cConnectSettings == nullptr) return;
    // '2' is the mode btnModeVarn_Click selects too. Nothing is redrawn here; for a call from
    // loginFailed, the completion handler redraws the area afterwards.
    m_p_cConnectSettings->setAuthMode('2');
    m_p_cConnectSettings->save();
}

// ---- the account lock notice -------------------------------------------------------

void QVDLoginWindowBase::openLoginLockForm() {
    // One notice at a time: a second call leaves the open one as it is.
    if (m_p_cLoginLockWindowController != nullptr) return;
    auto notice = makeShared<QVDLoginLockWindowController>();
    m_p_cLoginLockWindowController = notice;
    // The window owns the notice, so a strong pointer in the notice's event would make the two
    // keep each other alive. If the window is gone, the lock fails and the event does nothing.
    const std::weak_ptr<QVDWindowController> weakSelf = weak_from_this();
    notice->setClosedEvent(std::make_shared<int>(0), [weakSelf](const QVariant&) {
        if (const auto self = std::dynamic_pointer_cast<QVDLoginWindowBase>(weakSelf.lock())) {
            self->closedLoginLockForm();
        }
    });
    setSettingsToWindowController(notice.get());
    notice->setLocation(getLocation());
    // Must come before showSelf, since the notice composes its text once, at load.
    notice->setAccountRemainingTime(m_iAccountRemainingTime);
    notice->showSelf();
    m_p_cVisibleWindowController = notice.get();
}

void QVDLoginWindowBase::closedLoginLockForm() {
    if (isClosed()) return;
    // The local pointer keeps the notice alive until this function returns, as it may be called
    // from the notice's own closed event. Emptying the member also lets openLoginLockForm open a
    // new one.
    const std::shared_ptr<QVDLoginLockWindowController> notice = std::move(m_p_cLoginLockWindowController);
    if (notice == nullptr) return;
    notice->releaseClosedEvent();
    const QPointF location = notice->getLocation();
    // The window follows a notice the user has dragged: one left at (300, 200) brings it there.
    // Exactly (0, 0) counts as no location, while (0, 5) still moves it.
    if (!(location.x() == 0 && location.y() == 0)) moveToLocation(location);
    m_p_cVisibleWindowController = nullptr;
    // Comes last, so the derived window decides where to go with the notice already detached and
    // the location settled.
    loginLockClosed();
}

}  // namespace tenmori
