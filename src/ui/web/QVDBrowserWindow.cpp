#include "ui/web/QVDBrowserWindow.h"

#include <QCloseEvent>
#include <QEvent>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QWebEngineCertificateError>
#include <QWebEnginePage>
#include <QWebEngineView>
#include <atomic>

#include "core/ServiceConfig.h"
#include "ui/ObjectLifetime.h"
#include "ui/web/WebEngineUse.h"

namespace tenmori {

namespace {
std::atomic<qint64> lastWindowNumber{0};

// Where the client is set to trust a CA file in place of the system store
// (ServiceConfig::caFile), the pages of a peer whose chain that CA signs
// for the page's host are shown too; every other certificate error is
// refused, as the engine does by default.
bool trustedByConfiguredCa(const QWebEngineCertificateError& error) {
    const std::string caFile = getServiceConfig().caFile;
    if (caFile.empty() || error.type() != QWebEngineCertificateError::CertificateAuthorityInvalid) return false;
    const QList<QSslCertificate> authorities = QSslCertificate::fromPath(QString::fromStdString(caFile), QSsl::Pem);
    if (authorities.isEmpty() || error.certificateChain().isEmpty()) return false;
    // The chain is checked against the configured CAs, the host included.
    const QSslConfiguration saved = QSslConfiguration::defaultConfiguration();
    QSslConfiguration withAuthorities = saved;
    withAuthorities.addCaCertificates(authorities);
    QSslConfiguration::setDefaultConfiguration(withAuthorities);
    const QList<QSslError> errors = QSslCertificate::verify(error.certificateChain(), error.url().host());
    QSslConfiguration::setDefaultConfiguration(saved);
    return errors.isEmpty();
}

}  // namespace

std::shared_ptr<QVDBrowserWindow> QVDBrowserWindow::open(const QUrl& url) {
    if (!url.isValid() || url.scheme() != QStringLiteral("https") || url.host().isEmpty()) {
        return nullptr;
    }
    std::shared_ptr<QVDBrowserWindow> browser(new QVDBrowserWindow(url, ++lastWindowNumber), DeleteLater{});
    return browser;
}

QVDBrowserWindow::QVDBrowserWindow(const QUrl& url, qint64 number) : number_(number) {
    noteWebEngineInUse();
    view_ = new QWebEngineView();
    view_->setAttribute(Qt::WA_QuitOnClose, false);
    view_->installEventFilter(this);
    // A page that closes itself closes the window.
    connect(view_->page(), &QWebEnginePage::windowCloseRequested, this, &QVDBrowserWindow::terminate);
    connect(view_->page(), &QWebEnginePage::certificateError, this, [](const QWebEngineCertificateError& error) {
        if (!trustedByConfiguredCa(error)) return;
        QWebEngineCertificateError accepted = error;
        accepted.acceptCertificate();
    });
    view_->resize(1024, 768);
    view_->load(url);
    view_->show();
    activate();
}

QVDBrowserWindow::~QVDBrowserWindow() {
    if (view_ != nullptr) {
        view_->removeEventFilter(this);
        delete view_;
        view_ = nullptr;
    }
}

void QVDBrowserWindow::terminate() {
    if (open_ && view_ != nullptr) {
        view_->close();
    }
}

void QVDBrowserWindow::activate() {
    if (open_ && view_ != nullptr) {
        view_->raise();
        view_->activateWindow();
    }
}

void QVDBrowserWindow::markClosed() {
    if (!open_) {
        return;
    }
    open_ = false;
    emit closed();
}

bool QVDBrowserWindow::eventFilter(QObject* watched, QEvent* event) {
    if (watched == view_ && event->type() == QEvent::Close) {
        markClosed();
    }
    return QObject::eventFilter(watched, event);
}

}  // namespace tenmori
