/*
 * Lays out the login window and decides how a login starts and what follows when it fails. The
 * first showing either logs in at once with the remembered credentials or puts back what the
 * captcha login left; beyond the base's work, later showings only redraw the mode area. asyncLogin
 * passes the input to a worker started through the base class, and loginFailed turns the code of a
 * failed login into a page, a message or a close that leads to the captcha login.
 */
#include "shell/QVDLoginWindowController.h"

#include "core/RecordText.h"
#include "core/ResultCodes.h"
#include "shell/FormIds.h"
#include "shell/QVDAppDelegate.h"
#include "storage/LoginSettings.h"
#include "ui/ErrorRule.h"
#include "ui/QVDCommon.h"
#include "ui/QVDTextField.h"
#include "ui/QVDWindow.h"

namespace tenmori {

QVDLoginWindowController::QVDLoginWindowController(QObject* parent) : QVDLoginWindowBase(parent) {}

QVDLoginWindowController::~QVDLoginWindowController() = default;

// ---- the window ----------------------------------------------------------------

void QVDLoginWindowController::buildWindow(QVDWindow* window) {
    window->setObjectName(QStringLiteral("QVDLoginWindow"));
    window->setFixedSize(kWidth, kHeight);
    window->setWindowFlag(Qt::WindowMaximizeButtonHint, false);
    buildAttentionImages(window, 0);
    buildTitle(window, 360);
    buildLoginIdField(window, 316);
    buildPasswordField(window, 280);
    buildForgotLink(window, 258);
    // The list takes the two field pointers as they are at this moment, so this call must stay
    // below the two that make the fields.
    buildNextButton(window, 228, {txtLoginId, txtLoginPass});
    buildModeArea(window, 0);
    buildComment(window, kLoginCommentText, 18);
}

void QVDLoginWindowController::windowDidLoad() {
    QVDLoginWindowBase::windowDidLoad();
    changeDisplayBottomArea();
}

void QVDLoginWindowController::showSelf() {
    // Holds a reference of its own, so the controller outlives this method even if something
    // called here drops the last other one; it is empty when no shared_ptr owns the object.
    const std::shared_ptr<QVDWindowController> keep = weak_from_this().lock();
    QVDLoginWindowBase::showSelf();
    // Showing brings every control back: the mode area is drawn again.
    changeDisplayBottomArea();
    // A later showing, such as the one after the lock notice, must not start an automatic login
    // again.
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
        // Name and password are used as a pair or not at all; once in the fields, they are taken
        // out of the delegate so that they return only once.
        if (username.has_value() && password.has_value()) {
            txtLoginId->setText(QString::fromStdString(*username));
            txtLoginPass->setText(QString::fromStdString(*password));
            wipeString(*password);
            delegate->setRedispUsername(std::nullopt);
            delegate->setRedispPassword(std::nullopt);
        }
    }
}

// ---- logging in --------------------------------------------------------------------

void QVDLoginWindowController::asyncLogin() {
    // While a login runs, further requests are dropped, so this method starts no second worker on
    // m_login.
    if (m_login->isBusy.load()) return;
    startLoginWorker(makeLoginInput());
}

void QVDLoginWindowController::loginFailed(int code) {
    switch (code) {
        case kInfoLineAuthPermission:
            openLoginPage();
            break;
        case kErrLoginNeedsCaptcha:
            closeSelf(true, kClosedOpenCaptchaLogin);
            break;
        case kErrLoginRefused:
            QVDCommon::displayError(code);
            closeSelf(true, kClosedOpenCaptchaLogin);
            break;
        case kErrAuthModeMismatch:
            QVDCommon::displayError(code);
            resetAuthModeToDefault();
            break;
        default:
            displayResultCode(code, m_p_bForceLogout);
            break;
    }
}

void QVDLoginWindowController::loginLockClosed() { showSelf(); }

}  // namespace tenmori
