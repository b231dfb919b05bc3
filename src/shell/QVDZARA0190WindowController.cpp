/*
 * Asks for an e-mail address typed twice, checks it and has a worker register it with the service.
 * Edits of either field lead to chkRegistButtonState, so the button works only while both hold
 * text; its click runs regist, which goes on to asyncSetEmail only when chkInputItem passes. The
 * worker leaves its result code in the record m_setEmail points to, where
 * bwSetEmail_RunWorkerCompleted reads it, sets bResult and decides whether the window closes. The
 * isBusy flag of that record admits one registration at a time.
 */
#include "shell/QVDZARA0190WindowController.h"

#include <QEvent>
#include <QTextCursor>
#include <algorithm>

#include "api/ApiSession.h"
#include "core/ClientData.h"
#include "core/LoginData.h"
#include "core/Messages.h"
#include "core/ResultCodes.h"
#include "shell/LoginSteps.h"
#include "shell/LoginWindowParts.h"
#include "ui/Fonts.h"
#include "ui/Frames.h"
#include "ui/ImageResources.h"
#include "ui/QVDButton.h"
#include "ui/QVDCommon.h"
#include "ui/QVDLabel.h"
#include "ui/QVDTextField.h"
#include "ui/QVDTextView.h"
#include "ui/QVDWindow.h"
#include "ui/Validators.h"

namespace tenmori {

namespace {

const char* const kTitleText = "メールアドレスの登録";
const char* const kMessageText =
    "サービスからのご案内をお送りするメールアドレスを登録してください。\n"
    "確認のため、同じメールアドレスを2回入力してください。";
const char* const kEmailCaption = "メールアドレス";
const char* const kRetryCaption = "メールアドレス（確認用）";
const char* const kRegistButtonText = "登録";
const char* const kProcessingMessage = "処理中";

}  // namespace

// Defined here for the whole interface, so a program with another AgreementScreen has to link this
// file too.
AgreementScreen::~AgreementScreen() = default;

QVDZARA0190WindowController::QVDZARA0190WindowController(QObject* parent)
    : QVDExWindowController(parent), m_setEmail(makeWorkerTriple()) {}

// The frames count y upwards from the bottom edge: of the 420 in height, the title at 360 is at
// the top and the button at 100 near the foot.
void QVDZARA0190WindowController::buildWindow(QVDWindow* window) {
    window->setObjectName(QStringLiteral("QVDZARA0190Window"));
    window->setFixedSize(kWidth, kHeight);
    window->setWindowFlag(Qt::WindowMaximizeButtonHint, false);
    const QString family = QString::fromLatin1(kLoginFontFamily);

    QVDLabel* title = makeLoginLabel(window, kTitleText, 20, true);
    title->setAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
    setWidgetFrame(title, QRectF(40, 360, 600, 32));

    QVDLabel* message = makeLoginLabel(window, kMessageText, 13);
    message->setWordWrap(true);
    message->setAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
    setWidgetFrame(message, QRectF(60, 290, 560, 50));

    QVDLabel* emailCaption = makeLoginLabel(window, kEmailCaption, 13, true);
    emailCaption->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    setWidgetFrame(emailCaption, QRectF(90, 232, 190, 24));
    txtEmail = new QVDTextField(window);
    txtEmail->setFont(layoutFont(family, 13));
    setWidgetFrame(txtEmail, QRectF(290, 232, 300, 24));
    QObject::connect(txtEmail, &QLineEdit::textChanged, this, [this] { controlTextDidChange(); });

    QVDLabel* retryCaption = makeLoginLabel(window, kRetryCaption, 13, true);
    retryCaption->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    setWidgetFrame(retryCaption, QRectF(90, 192, 190, 24));
    txtEmailRetry = new QVDTextView(window);
    txtEmailRetry->setObjectName(QStringLiteral("email2View"));
    txtEmailRetry->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    txtEmailRetry->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setWidgetFrame(txtEmailRetry, QRectF(290, 192, 300, 24));
    QObject::connect(txtEmailRetry, &QPlainTextEdit::textChanged, this, [this] { textDidChange(); });
    // QPlainTextEdit has no signal for the end of editing, as QLineEdit has, so eventFilter
    // watches for the loss of focus.
    txtEmailRetry->installEventFilter(this);

    btnRegist = new QVDButton(window);
    btnRegist->setText(QString::fromUtf8(kRegistButtonText));
    btnRegist->setTitleColor(Qt::white);
    setWidgetFrame(btnRegist, QRectF(280, 100, 120, 32));
    QObject::connect(btnRegist, &QPushButton::clicked, this, [this] { regist(); });
}

void QVDZARA0190WindowController::windowDidLoad() {
    QVDExWindowController::windowDidLoad();
    initView();
}

void QVDZARA0190WindowController::initView() {
    setFormBackground(window());
    btnRegist->setNormalImage(imageNamed("imgBtnRegist"));
    btnRegist->setImage(imageNamed("imgBtnRegist"));
    btnRegist->setInvalidImage(imageNamed("imgBtnRegistInvalid"));
    btnRegist->setHoverImage(imageNamed("imgBtnRegistOver"));
    // Both fields start empty, and no change signal comes to say so.
    btnRegist->setEnabled(false);
    txtEmailRetry->disablePasteWithErrorMessage(QString::fromUtf8(getErrorMessage(kErrEmailRetypePasted)));
    txtEmailRetry->setFont(layoutFont(QStringLiteral("Helvetica Neue"), 13.5));
    // As high as the e-mail field, its one line in view.
    txtEmailRetry->centreOneLine();
}

bool QVDZARA0190WindowController::eventFilter(QObject* watched, QEvent* event) {
    if (watched == txtEmailRetry && event->type() == QEvent::FocusOut) textDidEndEditing();
    return QVDExWindowController::eventFilter(watched, event);
}

void QVDZARA0190WindowController::chkRegistButtonState() {
    // Plain lengths: the checks of the button judge blank addresses.
    btnRegist->setEnabled(!txtEmail->text().isEmpty() && !txtEmailRetry->toPlainText().isEmpty());
}

void QVDZARA0190WindowController::controlTextDidChange() { chkRegistButtonState(); }

void QVDZARA0190WindowController::textDidEndEditing() { chkRegistButtonState(); }

void QVDZARA0190WindowController::textDidChange() {
    // setPlainText below emits textChanged before it returns and so lands here again. Without this
    // exit the replacement would be handled as if it had been typed.
    if (m_bRetyping) return;
    const QString content = txtEmailRetry->toPlainText();
    if (content.isEmpty()) {
        // The remembered address goes too, or Return in the emptied field would bring it back.
        m_p_cEmailTmp.clear();
        chkRegistButtonState();
        return;
    }
    // Clears the flag on leaving the function, after the last replacement of the text.
    struct Retyping {
        bool& flag;
        explicit Retyping(bool& f) : flag(f) { flag = true; }
        ~Retyping() { flag = false; }
    } retyping(m_bRetyping);
    const QChar last = content.back();
    QString handled;
    if (last == QLatin1Char('\t') || last == QLatin1Char('\n')) {
        // Tab and Return leave the field as it was before them.
        handled = content;
        handled.remove(last);
        if (handled.isEmpty()) handled = m_p_cEmailTmp;
        txtEmailRetry->setPlainText(handled);
        if (last == QLatin1Char('\t')) {
            txtEmail->setFocus(Qt::TabFocusReason);
        } else {
            txtEmailRetry->selectAll();
        }
    } else {
        // A line break or tab that came in elsewhere (typed in the middle) goes.
        const int caret = txtEmailRetry->textCursor().position();
        handled = content;
        handled.remove(QLatin1Char('\n'));
        handled.remove(QLatin1Char('\t'));
        if (handled != content) {
            txtEmailRetry->setPlainText(handled);
            QTextCursor cursor = txtEmailRetry->textCursor();
            // setPlainText moved the cursor to the start, hence the position saved before it. The
            // text is shorter now and QTextCursor refuses a position past the end: a saved 4 in
            // "a\n\nb" becomes 2 in "ab".
            cursor.setPosition(std::min(caret, static_cast<int>(handled.size())));
            txtEmailRetry->setTextCursor(cursor);
        }
    }
    m_p_cEmailTmp = handled;
    chkRegistButtonState();
}

void QVDZARA0190WindowController::regist() {
    if (!chkInputItem()) return;
    asyncSetEmail(txtEmail->text());
}

// Stops at the first failure, so one message is shown at most: length, then characters or form,
// then equality.
bool QVDZARA0190WindowController::chkInputItem() {
    const QString address = txtEmail->text();
    if (!isEmpty(address)) {
        const int check = isValidEmail(address);
        if (check == kInputLength) {
            QVDCommon::displayError(kErrEmailTooLong);
            return false;
        }
        if (check == kInputCharacter || check == kInputFormat) {
            QVDCommon::displayError(kErrEmailFormat);
            return false;
        }
    }
    if (address != txtEmailRetry->toPlainText()) {
        QVDCommon::displayError(kErrEmailMismatch);
        return false;
    }
    return true;
}

void QVDZARA0190WindowController::asyncSetEmail(const QString& address) {
    // A call during a running registration is dropped, since both runs would share one error code.
    if (m_setEmail->isBusy.load()) return;
    dispProcessingScreen(kProcessingMessage, false);
    m_setEmail->isBusy.store(true);
    bResult = false;
    // The worker holds its own reference to the record and can store its code even if this
    // controller is gone by then.
    std::shared_ptr<WorkerTriple> run = m_setEmail;
    // The worker's function does not capture this: the address and the session request are
    // gathered here, before it starts.
    startChange(
        [run, email = address.toStdString(), request = sessionRequestOf(this)] {
            // bwSetEmail_DoWork: the answer goes into a record of the
            // worker's own, and what it changes to the shared login data on
            // the GUI thread.
            auto answer = std::make_shared<LoginData>();
            const int rc = api::setEmail(request.connectSettings, request.clientData.get(), answer.get(), email.c_str(),
                                         request.session.sessionId.c_str());
            if (rc == kOk) {
                // The answer is captured by shared pointer, so it lives until this update has run.
                // A field the service left null keeps its present value in the login data.
                updateSessionLogin(request, [answer](LoginData& login) {
                    if (answer->getNickname() != nullptr) login.setNickname(answer->getNickname());
                    if (answer->getEmail() != nullptr) login.setEmail(answer->getEmail());
                });
            }
            endSessionAfter(rc, request.connectSettings, request.clientData.get(), request.loginData, request.session);
            // Stored before the function ends, because the completion takes no argument and reads
            // the code from the record.
            run->errorCode.store(rc);
            return rc;
        },
        [this] { bwSetEmail_RunWorkerCompleted(); },
        {QStringLiteral("メールアドレス「%1」を登録しました。").arg(address)});
}

void QVDZARA0190WindowController::bwSetEmail_RunWorkerCompleted() {
    // Read before anything else, as errorCode is set back to kOk below for the next run.
    const int code = m_setEmail->errorCode.load();
    // Maintenance too is shown here, whatever the forced-logout flag says.
    if (code != kOk) QVDCommon::displayError(code);
    if (code == kOk) bResult = true;
    m_setEmail->isBusy.store(false);
    m_setEmail->errorCode.store(kOk);
    hideProcessingScreen();
    // These two failures leave the window open with the typed text. Success and the other failures
    // close it, and bResult tells the opener which it was.
    if (isCommunicationError(code) || code == kErrEmailTaken) return;
    closeSelf(false);
}

}  // namespace tenmori
