/*
 * Registers this computer with a terminal key and confirms it in a second small window. Showing
 * the key window fetches the terminal list, a list and a typed key enable the register button, and
 * the button sends the key and saves the settings on success. Three workers (list, key, logout)
 * each share a WorkerTriple with the window: the start sets isBusy, the work leaves its result in
 * errorCode, and the completion reads the fields before endWorker clears them. A close by the user
 * without a stored terminal id is held back until a logout has run. The confirmation reports its
 * closing through an event, and its close-parent flag decides whether the key window ends too or
 * shows again.
 */
#include "shell/QVDTerminalAuthKeyInputWindowController.h"

#include <QCloseEvent>
#include <cerrno>
#include <string>

#include "api/ApiSession.h"
#include "core/ClientData.h"
#include "core/Log.h"
#include "core/LoginData.h"
#include "core/Messages.h"
#include "core/ResultCodes.h"
#include "core/TerminalList.h"
#include "shell/LoginSteps.h"
#include "shell/LoginWindowParts.h"
#include "storage/ConnectSettings.h"
#include "ui/ErrorRule.h"
#include "ui/Fonts.h"
#include "ui/Frames.h"
#include "ui/ImageResources.h"
#include "ui/ObjectLifetime.h"
#include "ui/QVDButton.h"
#include "ui/QVDLabel.h"
#include "ui/QVDTextField.h"
#include "ui/QVDWindow.h"
#include "ui/Validators.h"

namespace tenmori {

namespace {

// These narrow literals hold UTF-8 text, so they have to reach Qt through QString::fromUtf8;
// reading them as Latin-1 would garble the Japanese.
const char* const kTitleText = "端末認証キーの登録";
const char* const kMessageText =
    "このパソコンでご利用になるには、端末認証キーの登録が必要です。\n"
    "「コルヴィ・てんもり」の契約者（管理者）から発行された端末認証キーを入力してください。";
const char* const kKeyCaption = "端末認証キー";
const char* const kCancelText = "キャンセル";
const char* const kNextText = "登録";
const char* const kFetchingMessage = "取得中";
const char* const kProcessingMessage = "処理中";
const char* const kLoggingOutMessage = "ログアウト中";

const char* const kCompletedTitle = "登録完了";
// Used twice: as the label of the confirmation window and as the message handed to startChange
// with the registration.
const char* const kCompletedMessage = "端末認証キーの登録が完了しました。\nこのパソコンで引き続きご利用いただけます。";
const char* const kCloseText = "閉じる";

// The codes of the registration after which the session is over.
bool endsRegistration(int code) {
    // Both halves of the registration ask this: the worker logs out and clears the login for these
    // codes, and the completion closes the window. A code added here gets both.
    return code == kErrLoginIdStopped || code == kErrPlanRefusesAuthMode || code == kErrTerminalKeyInvalid ||
           code == kErrAccountSuspended;
}

// The codes of the registration that are passed on as they are; any other
// failure is a system error.
bool keptAsIs(int code) {
    return code == kErrTerminalKeyWrong || code == kErrMaintenance || isCommunicationError(code) ||
           endsRegistration(code);
}

}  // namespace

// Each worker has its own triple, so cancelling or finishing one leaves the others alone. They are
// shared pointers because a running worker keeps its own reference.
QVDTerminalAuthKeyInputWindowController::QVDTerminalAuthKeyInputWindowController(QObject* parent)
    : QVDExWindowController(parent),
      m_terminalList(makeWorkerTriple()),
      m_logout(makeWorkerTriple()),
      m_authTerminal(makeWorkerTriple()) {}

QVDTerminalAuthKeyInputWindowController::~QVDTerminalAuthKeyInputWindowController() {
    // completedScreen() hands out shared pointers, so the confirmation can outlive this window; it
    // must not report its closing here any more.
    if (m_p_cTerminalAuthKeyCompletedScreen != nullptr) m_p_cTerminalAuthKeyCompletedScreen->releaseClosedEvent();
}

// ---- the window ----------------------------------------------------------------

void QVDTerminalAuthKeyInputWindowController::buildWindow(QVDWindow* window) {
    window->setObjectName(QStringLiteral("QVDTerminalAuthKeyInputWindow"));
    window->setFixedSize(kWidth, kHeight);
    window->setWindowFlag(Qt::WindowMaximizeButtonHint, false);
    // A close the user asks for goes through windowShouldClose.
    window->installEventFilter(this);
    const QString family = QString::fromLatin1(kLoginFontFamily);

    QVDLabel* title = makeLoginLabel(window, kTitleText, 20, true);
    title->setAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
    setWidgetFrame(title, QRectF(40, 360, 600, 32));

    lblMessage = makeLoginLabel(window, kMessageText, 13);
    lblMessage->setWordWrap(true);
    lblMessage->setAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
    setWidgetFrame(lblMessage, QRectF(60, 280, 560, 60));

    QVDLabel* caption = makeLoginLabel(window, kKeyCaption, 13, true);
    caption->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    // The caption ends at 120 + 110 = 230 and the field starts at 240. The field ends at 560,
    // which leaves 120 on the right as on the left of a window 680 wide.
    setWidgetFrame(caption, QRectF(120, 214, 110, 24));
    txtTerminalKey = new QVDTextField(window);
    txtTerminalKey->setFont(layoutFont(family, 13));
    setWidgetFrame(txtTerminalKey, QRectF(240, 214, 320, 24));
    // textChanged also fires for text set by code, so the button follows the field however it was
    // filled.
    QObject::connect(txtTerminalKey, &QLineEdit::textChanged, this, [this] { txtTerminalKey_TextChanged(); });

    btnCancel = new QVDButton(window);
    btnCancel->setText(QString::fromUtf8(kCancelText));
    // The two buttons are centred as a pair: 200 + 120 + 40 + 120 + 200 = 680, which is kWidth.
    setWidgetFrame(btnCancel, QRectF(200, 110, 120, 32));
    QObject::connect(btnCancel, &QPushButton::clicked, this, [this] { btnCancel_Click(); });

    btnNext = new QVDButton(window);
    btnNext->setText(QString::fromUtf8(kNextText));
    btnNext->setTitleColor(Qt::white);
    btnNext->setDefault(true);
    setWidgetFrame(btnNext, QRectF(360, 110, 120, 32));
    QObject::connect(btnNext, &QPushButton::clicked, this, [this] { btnNext_Click(); });
}

void QVDTerminalAuthKeyInputWindowController::windowDidLoad() {
    QVDExWindowController::windowDidLoad();
    setFormBackground(window());
    setLoginButtonImages(btnCancel, "imgButtonCancel", "imgButtonCancelOver");
    btnCancel->setEnabled(true);
    btnNext->setNormalImage(imageNamed("imgButtonNext"));
    btnNext->setInvalidImage(imageNamed("imgButtonNext2"));
    btnNext->setHoverImage(imageNamed("imgButtonNextOver"));
    // The button starts with its disabled picture because there is neither a list nor a key yet;
    // changeNextButtonEnabled takes over from here.
    btnNext->setImage(imageNamed("imgButtonNext2"));
    btnNext->setEnabled(false);
}

void QVDTerminalAuthKeyInputWindowController::showSelf() {
    // Holds a reference to this controller to the end of the method, so that it still exists for
    // the fetch even if showing the window drops the last other owner.
    const std::shared_ptr<QVDWindowController> keep = weak_from_this().lock();
    QVDExWindowController::showSelf();
    asyncTerminalList();
}

bool QVDTerminalAuthKeyInputWindowController::eventFilter(QObject* watched, QEvent* event) {
    // closeSelf hides the window before it closes it: only a window on
    // screen is asked (its title-bar button, Cancel). While the key's
    // registration is in flight the title-bar button asks nothing: the
    // window waits for the answer (QVDWindow::closeEvent).
    const bool waitsForChange = event->spontaneous() && window()->changeInFlight();
    // windowShouldClose comes last because it is more than a question: it can start the logout, so
    // it may run only when the other conditions hold.
    if (event->type() == QEvent::Close && watched == window() && window()->isVisible() && !waitsForChange &&
        !windowShouldClose()) {
        event->ignore();
        return true;
    }
    return QVDExWindowController::eventFilter(watched, event);
}

bool QVDTerminalAuthKeyInputWindowController::windowShouldClose() {
    // m_bClosingLogout is never set back. The first close starts the logout and is refused; a
    // second one while the logout is still running finds the flag set and goes through.
    if (terminalIdStored() || m_bClosingLogout) return true;
    m_bClosingLogout = true;
    asyncLogout();
    return false;
}

void QVDTerminalAuthKeyInputWindowController::windowWillClose() {
    // The workers are asked to cancel but not waited for. They look at the flag only between
    // steps, so a request already sent still runs to its answer.
    m_terminalList->cancelIfBusy();
    m_logout->cancelIfBusy();
    m_authTerminal->cancelIfBusy();
    closeTerminalAuthKeyCompletedScreen();
    QVDExWindowController::windowWillClose();
}

bool QVDTerminalAuthKeyInputWindowController::terminalIdStored() const {
    // Missing settings, a missing id and an empty id all count as not stored, and a close then
    // logs out first.
    const std::optional<std::string> id =
        m_p_cConnectSettings == nullptr ? std::nullopt : m_p_cConnectSettings->getTerminalAuthId();
    return id.has_value() && !id->empty();
}

void QVDTerminalAuthKeyInputWindowController::txtTerminalKey_TextChanged() { changeNextButtonEnabled(); }

void QVDTerminalAuthKeyInputWindowController::changeNextButtonEnabled() {
    // Not re-evaluated when the list arrives: the key has to change again.
    const bool enabled = m_p_cTerminalList != nullptr && lengthTrimmingStringsQvdRule(txtTerminalKey->text()) > 0;
    // Only the enabled state sets pictures here; for the disabled one the button relies on the
    // invalid image set in windowDidLoad.
    if (enabled) {
        btnNext->setNormalImage(imageNamed("imgButtonNext"));
        btnNext->setHoverImage(imageNamed("imgButtonNextOver"));
    }
    btnNext->setEnabled(enabled);
}

void QVDTerminalAuthKeyInputWindowController::btnNext_Click() { asyncAuthTerminal(); }

void QVDTerminalAuthKeyInputWindowController::btnCancel_Click() {
    if (isClosed()) return;
    // close() from code gives an event that is not spontaneous, so eventFilter puts Cancel through
    // windowShouldClose even while the key's registration is in flight.
    window()->close();
}

// A completion has to copy errorCode and cancellationPending before it calls this; afterwards a
// failure would read as kOk. Clearing isBusy is what allows the same worker to start again.
void QVDTerminalAuthKeyInputWindowController::endWorker(WorkerTriple& run) {
    hideProcessingScreen();
    run.isBusy.store(false);
    run.cancellationPending.store(false);
    run.errorCode.store(kOk);
}

// ---- the workers -------------------------------------------------------------------

void QVDTerminalAuthKeyInputWindowController::asyncTerminalList() {
    if (m_terminalList->isBusy.load()) return;
    dispProcessingScreen(kFetchingMessage, true);
    m_terminalList->isBusy.store(true);
    std::shared_ptr<WorkerTriple> run = m_terminalList;
    // The worker fills a list of its own, and only the completion puts it into m_p_cTerminalList,
    // so the window never sees a half-filled one.
    auto fetched = std::make_shared<TerminalList>();
    // The session data is copied into the work when it is created, and the work does not use the
    // window itself.
    startWorker(
        [run, fetched, input = sessionRequestOf(this)] {
            // bwTerminalList_DoWork
            if (run->cancellationPending.load()) return;
            int rc = api::getTerminalList(fetched.get(), input.connectSettings, input.clientData.get(),
                                          input.session.sessionId.c_str(), 0, 0);
            if (rc != kOk) {
                endSessionAfter(rc, input.connectSettings, input.clientData.get(), input.loginData, input.session);
                run->errorCode.store(rc);
                return;
            }
            if (run->cancellationPending.load()) return;
            // An empty answer is a successful call but still a failure here: without a terminal in
            // the list m_p_cTerminalList stays null and the register button cannot be enabled.
            if (fetched->getCount() == 0) {
                writeErrorLogWithInteger(TM_LOG_HERE, getErrorMessage(kErrNoTerminalKeyIssued), nullptr, "errno",
                                         errno);
                run->errorCode.store(kErrNoTerminalKeyIssued);
            }
        },
        [this, fetched] { bwTerminalList_RunWorkerCompleted(fetched); });
}

void QVDTerminalAuthKeyInputWindowController::bwTerminalList_RunWorkerCompleted(
    const std::shared_ptr<TerminalList>& fetched) {
    const int code = m_terminalList->errorCode.load();
    const bool cancelled = m_terminalList->cancellationPending.load();
    // A cancelled fetch leaves errorCode at kOk, so the code alone does not prove success. With
    // three terminals fetched and a cancellation just after, the list is dropped and no error
    // shows.
    if (code == kOk && !cancelled && fetched->getCount() > 0) m_p_cTerminalList = fetched;
    endWorker(*m_terminalList);
    // 9006, 1132 and 1133 close the window with 5; 1134 and the others leave only Cancel.
    if (code != kOk) applyErrorRule(this, code);
}

void QVDTerminalAuthKeyInputWindowController::asyncAuthTerminal() {
    if (m_authTerminal->isBusy.load()) return;
    dispProcessingScreen(kProcessingMessage, true);
    m_authTerminal->isBusy.store(true);
    std::shared_ptr<WorkerTriple> run = m_authTerminal;
    // The key exactly as typed.
    std::string key = txtTerminalKey->text().toStdString();
    // The text field is read before the work starts, so later typing does not change the key being
    // sent. Unlike the other two workers, this work also returns its result to startChange, while
    // the completion reads errorCode.
    startChange(
        [run, key = std::move(key), input = sessionRequestOf(this)] {
            // bwAuthTerminal_DoWork
            if (run->cancellationPending.load()) return kChangeUntold;
            int rc = api::authTerminal(input.connectSettings, input.clientData.get(), input.session.sessionId.c_str(),
                                       key.c_str());
            // kOk now needs both the service's yes and a successful save. The code of a failed
            // save goes on unchanged, because the keptAsIs test below sees only the service's own
            // failures.
            if (rc == kOk) {
                // The service's id is the account's now: keep it on disk.
                rc = saveConnectSettingsLocked(input.connectSettings);
            } else if (endsRegistration(rc)) {
                forgetTerminalAuthId(rc, input.connectSettings);
                // The result of this logout is not looked at, so rc still tells why the
                // registration ended and the completion shows that reason.
                logOutOnService(input.connectSettings, input.clientData.get(), input.session);
                clearLoginOf(input.loginData, input.session);
            } else if (!keptAsIs(rc)) {
                writeErrorLogWithInteger(TM_LOG_HERE, getErrorMessage(kErrSystem), nullptr, "errno", errno);
                rc = kErrSystem;
            }
            // Stored even after a cancellation: the completion gets the real code, and only the
            // value returned to startChange is replaced by kChangeUntold.
            run->errorCode.store(rc);
            // Declined meanwhile (the window's close logs out): its answer
            // concerns nobody now.
            return run->cancellationPending.load() ? kChangeUntold : rc;
        },
        [this] { bwAuthTerminal_RunWorkerCompleted(); }, {QString::fromUtf8(kCompletedMessage)});
}

void QVDTerminalAuthKeyInputWindowController::bwAuthTerminal_RunWorkerCompleted() {
    const int code = m_authTerminal->errorCode.load();
    const bool cancelled = m_authTerminal->cancellationPending.load();
    endWorker(*m_authTerminal);
    if (code == kOk) {
        // Work cancelled before its request also arrives here with kOk, so without this test a key
        // that was never sent would be confirmed.
        if (!cancelled) {
            // The confirmation opens first, as it takes over this window's location, and only then
            // does this window hide.
            openTerminalAuthKeyCompletedScreen();
            hideSelf();
        }
        return;
    }
    // A wrong key, a communication error or a failed save leave the window
    // for another try with the key as typed.
    displayResultCode(code, m_p_bForceLogout);
    // After these codes another try with a key makes no sense, so the window ends and asks for the
    // login form once the message has been shown.
    if (code == kErrMaintenance || endsRegistration(code)) closeSelf(true, kOpenFormIdLogin);
}

void QVDTerminalAuthKeyInputWindowController::asyncLogout() {
    if (m_logout->isBusy.load()) return;
    dispProcessingScreen(kLoggingOutMessage, true);
    m_logout->isBusy.store(true);
    std::shared_ptr<WorkerTriple> run = m_logout;
    startWorker(
        [run, input = sessionRequestOf(this)] {
            // bwLogout_DoWork
            if (run->cancellationPending.load()) return;
            int rc = kOk;
            // Without a session id there is nothing to end on the service; rc stays kOk and only
            // the local login is cleared.
            if (!input.session.sessionId.empty()) {
                rc = api::logout(input.connectSettings, input.clientData.get(), input.session.sessionId.c_str());
            }
            // Maintenance is the one failure that stops here and leaves the login data alone.
            // After a communication error, for example, the logout is still logged, the login
            // cleared and errorCode left at kOk, so the user gets out.
            if (rc == kErrMaintenance) {
                run->errorCode.store(rc);
                return;
            }
            writeInfoLogWithThreeStrings(
                TM_LOG_HERE, getInfoMessage(kInfoLogoutLine), nullptr, "loginId",
                input.session.loginId.empty() ? nullptr : input.session.loginId.c_str(), "accountId",
                input.session.accountId.empty() ? nullptr : input.session.accountId.c_str(), "version", kClientVersion);
            clearLoginOf(input.loginData, input.session);
        },
        [this] { bwLogout_RunWorkerCompleted(); });
}

void QVDTerminalAuthKeyInputWindowController::bwLogout_RunWorkerCompleted() {
    const int code = m_logout->errorCode.load();
    const bool cancelled = m_logout->cancellationPending.load();
    endWorker(*m_logout);
    if (code == kErrMaintenance) {
        displayResultCode(code, m_p_bForceLogout);
        closeSelf(true, kOpenFormIdLogin);
        return;
    }
    // A cancellation comes from windowWillClose, so the window is closing already and must not be
    // closed a second time.
    if (!cancelled) closeSelf(true, kOpenFormIdLogin);
}

// ---- the confirmation ---------------------------------------------------------------

void QVDTerminalAuthKeyInputWindowController::openTerminalAuthKeyCompletedScreen() {
    // One confirmation at a time: a second request brings the open one to the front.
    if (m_p_cTerminalAuthKeyCompletedScreen != nullptr) {
        m_p_cTerminalAuthKeyCompletedScreen->activateSelf();
        return;
    }
    auto completed = makeShared<QVDTerminalAuthKeyCompletedWindowController>();
    m_p_cTerminalAuthKeyCompletedScreen = completed;
    // This window owns the confirmation, and the confirmation owns this handler. A strong pointer
    // in it would close the circle and keep both alive.
    const std::weak_ptr<QVDWindowController> weakSelf = weak_from_this();
    completed->setClosedEvent(std::make_shared<int>(0), [weakSelf](const QVariant&) {
        if (const auto self = std::dynamic_pointer_cast<QVDTerminalAuthKeyInputWindowController>(weakSelf.lock())) {
            self->closedTerminalAuthKeyCompletedScreen();
        }
    });
    // Settings and location are handed over before showSelf, so the confirmation appears complete
    // and in the place of the key window.
    setSettingsToWindowController(completed.get());
    completed->setLocation(getLocation());
    completed->showSelf();
    m_p_cVisibleWindowController = completed.get();
}

void QVDTerminalAuthKeyInputWindowController::closedTerminalAuthKeyCompletedScreen() {
    // Moving the pointer out empties the member, so a repeated call ends at the null test, while
    // the local copy keeps the confirmation alive for the questions below.
    const std::shared_ptr<QVDTerminalAuthKeyCompletedWindowController> completed =
        std::move(m_p_cTerminalAuthKeyCompletedScreen);
    if (completed == nullptr || isClosed()) return;
    completed->releaseClosedEvent();
    m_p_cVisibleWindowController = nullptr;
    const QPointF location = completed->getLocation();
    // A location of (0, 0) is taken as none: the key window then stays where it was, while (120,
    // 80) would move it there.
    if (!(location.x() == 0 && location.y() == 0)) moveToLocation(location);
    if (completed->getParentClose()) {
        closeSelf(true);
    } else {
        // The key entry shows again; the list is the one it has.
        QVDExWindowController::showSelf();
    }
}

void QVDTerminalAuthKeyInputWindowController::closeTerminalAuthKeyCompletedScreen() {
    const std::shared_ptr<QVDTerminalAuthKeyCompletedWindowController> completed =
        std::move(m_p_cTerminalAuthKeyCompletedScreen);
    if (completed == nullptr) return;
    // Released before the close, so that closing the confirmation from here does not report back
    // to a window that is going away itself.
    completed->releaseClosedEvent();
    m_p_cVisibleWindowController = nullptr;
    if (!completed->isClosed()) completed->closeSelf();
}

// ---- the completion window -----------------------------------------------------------

QVDTerminalAuthKeyCompletedWindowController::QVDTerminalAuthKeyCompletedWindowController(QObject* parent)
    : QVDExWindowController(parent) {}

void QVDTerminalAuthKeyCompletedWindowController::buildWindow(QVDWindow* window) {
    window->setObjectName(QStringLiteral("QVDTerminalAuthKeyCompletedWindow"));
    window->setFixedSize(kWidth, kHeight);
    window->setWindowFlag(Qt::WindowMaximizeButtonHint, false);

    QVDLabel* title = makeLoginLabel(window, kCompletedTitle, 18, true);
    title->setAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
    setWidgetFrame(title, QRectF(20, 186, 440, 30));

    lblMessage = makeLoginLabel(window, kCompletedMessage, 13);
    lblMessage->setWordWrap(true);
    lblMessage->setAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
    setWidgetFrame(lblMessage, QRectF(30, 100, 420, 70));

    btnClose = new QVDButton(window);
    btnClose->setText(QString::fromUtf8(kCloseText));
    btnClose->setTitleColor(Qt::white);
    btnClose->setDefault(true);
    // Centred: 180 + 120 + 180 = 480, which is kWidth of this window.
    setWidgetFrame(btnClose, QRectF(180, 30, 120, 32));
    QObject::connect(btnClose, &QPushButton::clicked, this, [this] { btnClose_Click(); });
}

void QVDTerminalAuthKeyCompletedWindowController::windowDidLoad() {
    QVDExWindowController::windowDidLoad();
    // Only the button ends the whole registration; the title bar closes
    // without the close-parent flag.
    m_bParentClose = false;
    setFormBackground(window());
    setLoginButtonImages(btnClose, "btnClose", "btnCloseOver");
    btnClose->setEnabled(true);
}

// The true sets the close-parent flag, which closedTerminalAuthKeyCompletedScreen reads to end the
// key window as well.
void QVDTerminalAuthKeyCompletedWindowController::btnClose_Click() { closeSelf(true); }

}  // namespace tenmori
