// The web module (libtenmori_web.so): the client's web views on the web
// engine. The executable loads it from its own folder when the first web
// view is asked for (ui/web/WebEngineUse.cpp); it links the engine and Qt
// only, nothing of the client.
#include <QList>
#include <QObject>
#include <QSsl>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QSslError>
#include <QWebEngineCertificateError>
#include <QWebEngineCookieStore>
#include <QWebEngineNewWindowRequest>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineView>
#include <QWidget>
#include <QtGlobal>

#include "ui/web/WebModule.h"

namespace tenmori {

namespace {

// Where the client is set to trust a CA file in place of the system store,
// the pages of a peer whose chain that CA signs for the page's host are
// shown too; every other certificate error is refused, as the engine does
// by default.
bool trustedByCa(const QWebEngineCertificateError& error, const QString& caFile) {
    if (error.type() != QWebEngineCertificateError::CertificateAuthorityInvalid) return false;
    const QList<QSslCertificate> authorities = QSslCertificate::fromPath(caFile, QSsl::Pem);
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

class EngineModule final : public WebModule {
public:
    QWidget* makeView(QWidget* parent, const WebViewOptions& options) override {
        auto* view = new QWebEngineView(parent);
        QWebEnginePage* page = view->page();
        if (options.closeWhenPageCloses) {
            QObject::connect(page, &QWebEnginePage::windowCloseRequested, view, &QWidget::close);
        }
        if (options.newWindowRequested) {
            QObject::connect(page, &QWebEnginePage::newWindowRequested, view,
                             [handler = options.newWindowRequested](QWebEngineNewWindowRequest& request) {
                                 handler(request.requestedUrl());
                             });
        }
        if (!options.caFile.isEmpty()) {
            QObject::connect(page, &QWebEnginePage::certificateError, view,
                             [caFile = options.caFile](const QWebEngineCertificateError& error) {
                                 if (!trustedByCa(error, caFile)) return;
                                 QWebEngineCertificateError accepted = error;
                                 accepted.acceptCertificate();
                             });
        }
        return view;
    }

    void load(QWidget* view, const QUrl& url) override {
        if (auto* web = qobject_cast<QWebEngineView*>(view)) web->load(url);
    }

    void deleteAllCookies() override { QWebEngineProfile::defaultProfile()->cookieStore()->deleteAllCookies(); }
};

}  // namespace

}  // namespace tenmori

extern "C" Q_DECL_EXPORT tenmori::WebModule* tenmori_web_module() {
    static tenmori::EngineModule module;
    return &module;
}
