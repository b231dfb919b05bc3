#include "shell/web/QVDZARA0180WindowController.h"

#include <QCheckBox>
#include <QPointer>
#include <QUrl>
#include <QWidget>
#include <string>

#include "api/ApiSession.h"
#include "core/ClientData.h"
#include "core/LoginData.h"
#include "core/ResultCodes.h"
#include "core/ServiceUrl.h"
#include "shell/LoginSteps.h"
#include "shell/LoginWindowParts.h"
#include "storage/ConnectSettings.h"
#include "ui/Fonts.h"
#include "ui/Frames.h"
#include "ui/ImageResources.h"
#include "ui/QVDButton.h"
#include "ui/QVDCommon.h"
#include "ui/QVDLabel.h"
#include "ui/QVDWindow.h"
#include "ui/web/WebEngineUse.h"

namespace tenmori {

namespace {

const char* const kTitleText = "ご利用規約";
const char* const kAgreementText = "ご利用規約に同意する";
const char* const kCloseText = "閉じる";
const char* const kProcessingMessage = "処理中";

}  // namespace

QVDZARA0180WindowController::QVDZARA0180WindowController(QObject* parent)
    : QVDExWindowController(parent), m_setAgreement(makeWorkerTriple()) {}

void QVDZARA0180WindowController::buildWindow(QVDWindow* window) {
    window->setObjectName(QStringLiteral("QVDZARA0180Window"));
    window->setFixedSize(kWidth, kHeight);
    window->setWindowFlag(Qt::WindowMaximizeButtonHint, false);
    // 閉じる with the box ticked agrees: Escape declines, as the title
    // bar's close control does, whatever the box says.
    window->setEscapeCloses(true);

    QVDLabel* title = makeLoginLabel(window, kTitleText, 20, true);
    title->setAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
    setWidgetFrame(title, QRectF(40, 514, 600, 32));

    WebViewOptions options;
    options.newWindowRequested = [screen = QPointer<QVDZARA0180WindowController>(this)](const QUrl& url) {
        if (screen != nullptr) screen->newWindowRequested(url);
    };
    wbMessage = makeWebView(window, options);
    if (wbMessage != nullptr) setWidgetFrame(wbMessage, QRectF(30, 110, 620, 390));

    chkAgreement = new QCheckBox(window);
    chkAgreement->setText(QString::fromUtf8(kAgreementText));
    chkAgreement->setFont(layoutFont(QString::fromLatin1(kLoginFontFamily), 13));
    setWidgetFrame(chkAgreement, QRectF(240, 70, 260, 24));
    QObject::connect(chkAgreement, &QCheckBox::toggled, this, [this] { agreementCheckChange(); });

    btnClose = new QVDButton(window);
    btnClose->setText(QString::fromUtf8(kCloseText));
    btnClose->setTitleColor(Qt::white);
    setWidgetFrame(btnClose, QRectF(280, 24, 120, 32));
    QObject::connect(btnClose, &QPushButton::clicked, this, [this] { close(); });
}

void QVDZARA0180WindowController::windowDidLoad() {
    QVDExWindowController::windowDidLoad();
    initView();
    std::string url;
    makeUrl(&url, kUrlTermsPage, m_p_cConnectSettings);
    pageUrl_ = QUrl(QString::fromStdString(url), QUrl::StrictMode);
    if (wbMessage == nullptr) {
        // No web engine (logged where it was loaded): the screen still lets
        // the user accept or decline.
        QVDCommon::displayError(kErrBrowserLaunch);
        return;
    }
    loadWebPage(wbMessage, pageUrl_);
}

void QVDZARA0180WindowController::initView() {
    setFormBackground(window());
    btnClose->setNormalImage(imageNamed("btnClose"));
    btnClose->setImage(imageNamed("btnClose"));
    btnClose->setHoverImage(imageNamed("btnCloseOver"));
    btnClose->setEnabled(false);
}

void QVDZARA0180WindowController::newWindowRequested(const QUrl& url) {
    // Not opened in this screen: the desktop's browser takes it (https
    // addresses only), else the user is told.
    QVDCommon::openPageInBrowser(url.toString(QUrl::FullyEncoded).toStdString());
}

void QVDZARA0180WindowController::agreementCheckChange() { changeCloseButtonState(); }

void QVDZARA0180WindowController::changeCloseButtonState() {
    // Enabling turns the hover image on, disabling turns it off.
    btnClose->setEnabled(chkAgreement->isChecked());
}

void QVDZARA0180WindowController::close() {
    if (chkAgreement->isChecked()) {
        asyncSetAgreement();
        return;
    }
    closeSelf(false);
}

void QVDZARA0180WindowController::asyncSetAgreement() {
    if (m_setAgreement->isBusy.load()) return;
    dispProcessingScreen(kProcessingMessage, false);
    m_setAgreement->isBusy.store(true);
    bResult = false;
    std::shared_ptr<WorkerTriple> run = m_setAgreement;
    startChange(
        [run, request = sessionRequestOf(this)] {
            // bwSetAgreement_DoWork: the answer goes into a record of the
            // worker's own, and what it changes to the shared login data on
            // the GUI thread.
            auto answer = std::make_shared<LoginData>();
            const int rc = api::setAgreement(request.connectSettings, request.clientData.get(), answer.get(),
                                             request.session.sessionId.c_str());
            if (rc == kOk) {
                updateSessionLogin(request, [answer](LoginData& login) {
                    if (answer->getNickname() != nullptr) login.setNickname(answer->getNickname());
                    if (answer->getRegistration() != 0) login.setRegistration(answer->getRegistration());
                });
            }
            endSessionAfter(rc, request.connectSettings, request.clientData.get(), request.loginData, request.session);
            run->errorCode.store(rc);
            return rc;
        },
        [this] { bwSetAgreement_RunWorkerCompleted(); }, {QStringLiteral("ご利用規約への同意を登録しました。")});
}

void QVDZARA0180WindowController::bwSetAgreement_RunWorkerCompleted() {
    const int code = m_setAgreement->errorCode.load();
    // Maintenance too is shown here, whatever the forced-logout flag says.
    if (code != kOk) QVDCommon::displayError(code);
    if (code == kOk) bResult = true;
    m_setAgreement->isBusy.store(false);
    m_setAgreement->errorCode.store(kOk);
    hideProcessingScreen();
    // After a communication error the button can be pressed again.
    if (isCommunicationError(code)) return;
    closeSelf(false);
}

}  // namespace tenmori
