/*
 * Runs a login window that asks for the text shown in a picture besides the login id and password.
 * asyncImageAuth fetches an image id and its picture into the CaptchaStore, and asyncLogin sends
 * that id with the typed answer. The store is shared with both workers and guarded by its mutex. A
 * reload does not start during a login, and readyToLogIn is false during a reload. After a refusal
 * the login worker fetches the replacement itself, and loginFailed only has to draw it.
 */
#include "shell/QVDImageAuthLoginWindowController.h"

#include <QImage>
#include <QPixmap>

#include "api/ApiServerFiles.h"
#include "api/ApiSession.h"
#include "core/BinaryData.h"
#include "core/ClientData.h"
#include "core/ImageAuthData.h"
#include "core/LoginData.h"
#include "core/ResultCodes.h"
#include "shell/FormIds.h"
#include "shell/QVDAppDelegate.h"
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

const char* const kCaptchaCaption = "画像認証";
const char* const kReloadText = "画像を更新";
// The second line quotes the caption in kReloadText, so the two strings must change together.
const char* const kCaptchaComment =
    "ログインIDとパスワード、画像に表示されている文字を入力してください。\n"
    "文字が読みにくいときは「画像を更新」で別の画像を表示できます。";

}  // namespace

// The store is held by shared_ptr because workers take their own reference and may still be
// writing to it after this controller has gone.
QVDImageAuthLoginWindowController::QVDImageAuthLoginWindowController(QObject* parent)
    : QVDLoginWindowBase(parent), m_captcha(std::make_shared<CaptchaStore>()), m_imageAuth(makeWorkerTriple()) {}

QVDImageAuthLoginWindowController::~QVDImageAuthLoginWindowController() = default;

// ---- the window ----------------------------------------------------------------

void QVDImageAuthLoginWindowController::buildWindow(QVDWindow* window) {
    window->setObjectName(QStringLiteral("QVDImageAuthLoginWindow"));
    window->setFixedSize(kWidth, kHeight);
    window->setWindowFlag(Qt::WindowMaximizeButtonHint, false);
    const double lift = LoginModeArea::kCaptchaWindowLift;
    buildAttentionImages(window, lift);
    buildTitle(window, 474);
    buildComment(window, kCaptchaComment, 432);
    buildLoginIdField(window, 396);
    buildPasswordField(window, 362);

    imgCaptcha = new QVDImageView(window);
    imgCaptcha->setBordered(true);
    // The picture spans x 250 to 430 and the reload button starts at 440, a gap of 10. Both are
    // centred on y = 320: 290 + 60 / 2 and 306 + 28 / 2.
    setWidgetFrame(imgCaptcha, QRectF(250, 290, 180, 60));
    btnReload = new QVDButton(window);
    btnReload->setText(QString::fromUtf8(kReloadText));
    btnReload->setTitleColor(Qt::white);
    btnReload->setFont(layoutFont(QString::fromLatin1(kLoginFontFamily), 11, true));
    setWidgetFrame(btnReload, QRectF(440, 306, 100, 28));
    QObject::connect(btnReload, &QPushButton::clicked, this, [this] { btnReload_Click(); });
    txtCaptchaText = buildField(window, kCaptchaCaption, 256);

    buildForgotLink(window, 232);
    buildNextButton(window, 196, {txtLoginId, txtLoginPass, txtCaptchaText});
    buildModeArea(window, lift);
}

void QVDImageAuthLoginWindowController::windowDidLoad() {
    QVDLoginWindowBase::windowDidLoad();
    lblComment->show();
    setLoginButtonImages(btnReload, "imgButtonReload", "imgButtonReloadOver");
    // The first captcha is requested here; until it arrives captchaImageId is empty and
    // readyToLogIn stays false.
    asyncImageAuth();
    changeDisplayBottomArea();
}

void QVDImageAuthLoginWindowController::windowWillClose() {
    // The worker looks at the cancel flag only before it starts fetching, so a fetch already under
    // way runs to its end. Its completion then skips drawing the picture.
    m_imageAuth->cancelIfBusy();
    QVDLoginWindowBase::windowWillClose();
}

// Returns a copy made under the lock, since a worker may replace the ImageAuthData, and the text
// its pointer refers to, once the lock is released. An empty string means there is no captcha to
// log in with.
std::string QVDImageAuthLoginWindowController::captchaImageId() const {
    std::lock_guard lock(m_captcha->mutex);
    const char* id = m_captcha->imageAuth == nullptr ? nullptr : m_captcha->imageAuth->getImageId();
    return id == nullptr ? std::string() : std::string(id);
}

uint64_t QVDImageAuthLoginWindowController::captchaImageSize() const {
    std::lock_guard lock(m_captcha->mutex);
    return m_captcha->image == nullptr ? 0 : m_captcha->image->getSize();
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
    // The ids are read here on the calling thread, so the worker receives a fixed value; without a
    // login record they are default ones.
    const SessionIds session = loginData == nullptr ? SessionIds{} : sessionIdsOf(*loginData);
    // The worker never reads `keep`; capturing it holds the records behind the raw pointers for
    // the length of the run.
    ClientRecords keep = applicationRecordsOf(this);
    startWorker([run, captcha, connectSettings, clientData, loginData, session,
                 keep] { bwImageAuth_DoWork(*run, *captcha, connectSettings, clientData.get(), loginData, session); },
                [this] { bwImageAuth_RunWorkerCompleted(); });
}

void QVDImageAuthLoginWindowController::bwImageAuth_DoWork(WorkerTriple& run, CaptchaStore& store,
                                                           ConnectSettings* connectSettings, ClientData* clientData,
                                                           LoginData* loginData, const SessionIds& session) {
    if (run.cancellationPending.load()) return;
    const int rc = _getImageAuth(store, connectSettings, clientData, loginData, session);
    // Only failures are written, so a success relies on the kOk that the previous completion left
    // in errorCode.
    if (rc != kOk) run.errorCode.store(rc);
}

// Used by the reload worker and, after a refusal, by the login worker. Both requests fill local
// objects, and the store changes only once both have succeeded, so id and picture belong together.
// No lock is held during the requests, which keeps the window from waiting on the network.
int QVDImageAuthLoginWindowController::_getImageAuth(CaptchaStore& store, ConnectSettings* connectSettings,
                                                     ClientData* clientData, LoginData* loginData,
                                                     const SessionIds& session) {
    auto imageAuth = std::make_unique<ImageAuthData>();
    auto image = std::make_unique<BinaryData>();
    int rc = api::imageAuthImageId(imageAuth.get(), connectSettings, clientData);
    // The picture's location comes from the first answer, so the order of the two requests is
    // fixed.
    if (rc == kOk) rc = api::getBinary(image.get(), connectSettings, clientData, imageAuth->getCaptcha());
    if (rc == kOk) {
        std::lock_guard lock(store.mutex);
        store.imageAuth = std::move(imageAuth);
        store.image = std::move(image);
        return kOk;
    }
    // Done before the lock is taken; its return value is dropped, and the caller gets the code of
    // the failed request.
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
        // The failed fetch has emptied the store, so the old picture goes too; its text could no
        // longer be sent.
        imgCaptcha->setImage(QPixmap());
        if (code == kErrMaintenance) {
            displayResultCode(code, m_p_bForceLogout);
            closeSelf(true, kClosedByUser);
        } else {
            // Codes that do not end the session leave the window open, so the user can press
            // reload.
            QVDCommon::displayError(code);
            if (isSessionEndCode(code)) closeSelf(true, kFormSessionEnded);
        }
    } else if (!cancelled) {
        dispScreen();
    }
    hideProcessingScreen();
    // Reached on every path, including those that called closeSelf. The reset of errorCode matters
    // because a later successful run does not write it.
    m_imageAuth->isBusy.store(false);
    m_imageAuth->cancellationPending.store(false);
    m_imageAuth->errorCode.store(kOk);
}

void QVDImageAuthLoginWindowController::dispScreen() {
    QImage picture;
    {
        // The view points into the stored bytes, so decoding happens under the lock; the QImage
        // then owns its pixels and is drawn after release. With no stored image, or bytes Qt
        // cannot decode, the picture stays null and the view is blanked.
        std::lock_guard lock(m_captcha->mutex);
        if (m_captcha->image != nullptr) {
            const std::string_view bytes = m_captcha->image->view();
            picture.loadFromData(reinterpret_cast<const uchar*>(bytes.data()), static_cast<int>(bytes.size()));
        }
    }
    imgCaptcha->setImage(QPixmap::fromImage(picture));
}

// ---- logging in --------------------------------------------------------------------

bool QVDImageAuthLoginWindowController::readyToLogIn() const {
    // Needs an answer, a stored image id and no reload in progress, since a reload could swap the
    // id for one that the typed text does not match.
    return QVDLoginWindowBase::readyToLogIn() && !txtCaptchaText->text().isEmpty() && !captchaImageId().empty() &&
           !isImageAuthBusy();
}

void QVDImageAuthLoginWindowController::asyncLogin() {
    if (m_login->isBusy.load()) return;
    // Copied once, so the check below and the request use the same id.
    const std::string imageId = captchaImageId();
    if (imageId.empty()) {
        // The captcha went while the line was checked: nothing to log in with.
        hideProcessingScreen();
        return;
    }
    LoginInput input = makeLoginInput();
    input.imageId = imageId;
    input.imageAnswer = txtCaptchaText->text().toStdString();
    std::shared_ptr<CaptchaStore> captcha = m_captcha;
    // Captures the store rather than `this`, so it does not depend on the window. If a refused
    // login is followed by a good fetch, kErrLoginRefused is returned and loginFailed draws the
    // new picture; if that fetch meets maintenance, kErrMaintenance is returned and the window
    // closes.
    startLoginWorker(std::move(input), [captcha](int code, const LoginInput& sent) {
        if (code != kErrLoginRefused && code != kErrLoginNeedsCaptcha && code != kErrLoginIdStopped) return code;
        // Every refused attempt gets a fresh captcha; a failed fetch is what the window shows.
        const int fetched = _getImageAuth(*captcha, sent.connectSettings, sent.clientData.get(), nullptr, SessionIds{});
        return fetched != kOk ? fetched : code;
    });
}

// Puts the typed id and password on the application delegate, which outlasts this window; with
// another kind of delegate nothing is stored.
void QVDImageAuthLoginWindowController::handCredentialsBack() {
    auto* application = dynamic_cast<QVDAppDelegate*>(applicationDelegate());
    if (application == nullptr) return;
    application->setRedispUsername(txtLoginId->text().toStdString());
    application->setRedispPassword(txtLoginPass->text().toStdString());
}

// Refused attempts and unlisted codes keep the window open; the other cases close it. Where the
// credentials are handed back, that comes before closeSelf because they are read from this
// window's fields.
void QVDImageAuthLoginWindowController::loginFailed(int code) {
    switch (code) {
        case kInfoLineAuthPermission:
            openLoginPage();
            handCredentialsBack();
            closeSelf(true, kFormSessionEnded);
            break;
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
            // The login worker has already stored the new captcha, so drawing it is enough and no
            // fetch starts here.
            dispScreen();
            break;
        case kErrAuthModeNotInContract:
            handCredentialsBack();
            QVDCommon::displayError(code);
            closeSelf(true, kFormSessionEnded);
            break;
        // Closes without handing the credentials back, unlike the authentication-mode cases around
        // it.
        case kErrTerminalKeyInvalid:
        case kErrAccountSuspended:
            QVDCommon::displayError(code);
            closeSelf(true, kFormSessionEnded);
            break;
        case kErrAuthModeMismatch:
            QVDCommon::displayError(code);
            handCredentialsBack();
            resetAuthModeToDefault();
            closeSelf(true, kFormSessionEnded);
            break;
        default:
            QVDCommon::displayError(code);
            break;
    }
}

void QVDImageAuthLoginWindowController::loginLockClosed() { closeSelf(true, kFormSessionEnded); }

}  // namespace tenmori
