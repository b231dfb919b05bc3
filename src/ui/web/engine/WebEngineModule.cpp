// The web module (libtenmori_web.so): the client's web views on the web
// engine. The executable loads it from its own folder when the first web
// view is asked for (ui/web/WebEngineUse.cpp); it links the engine, Qt and
// OpenSSL only, nothing of the client.
#include <QByteArray>
#include <QList>
#include <QObject>
#include <QSslCertificate>
#include <QString>
#include <QUrl>
#include <QWebEngineCertificateError>
#include <QWebEngineCookieStore>
#include <QWebEngineNewWindowRequest>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineView>
#include <QWidget>
#include <QtGlobal>

#include "ui/web/WebModule.h"
#include "ui/web/engine/CaFileTrust.h"

namespace tenmori {

namespace {

// Where the client is set to trust a CA file in place of the system store,
// a page whose server the engine does not trust for want of a known CA is
// shown when the CAs of that file verify its chain for the page's host;
// every other certificate error is refused, as the engine does by default.
void answerCertificateError(QWebEngineCertificateError error, const QString& caFile) {
    if (error.type() == QWebEngineCertificateError::CertificateAuthorityInvalid) {
        QList<QByteArray> chain;
        for (const QSslCertificate& certificate : error.certificateChain()) chain.append(certificate.toDer());
        if (verifiedByCaFile(chain, error.url().host(), caFile)) {
            error.acceptCertificate();
            return;
        }
    }
    error.rejectCertificate();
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
                                 answerCertificateError(error, caFile);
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
