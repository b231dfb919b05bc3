// tenmori: the desktop client of the online storage and backup service.
#include <QApplication>
#include <QWebEngineCookieStore>
#include <QWebEngineProfile>
#include <memory>

#include "app/DemoShots.h"
#include "app/Forms.h"
#include "browser/ChildScreenFactories.h"
#include "shell/ClientMain.h"
#include "ui/FormFactories.h"

int main(int argc, char** argv) {
    // The browser's web views share one graphics context; set before the
    // application object exists.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("tenmori"));

    tenmori::prepareDemo();
    tenmori::QVDAppDelegate::Services services;
    services.forms = std::make_shared<tenmori::FormFactories>();
    // The cookies of the client's web views go at every logout.
    services.deleteCookies = [] { QWebEngineProfile::defaultProfile()->cookieStore()->deleteAllCookies(); };
    tenmori::registerForms(*services.forms);
    tenmori::registerServices(services);
    tenmori::registerBrowserScreens(tenmori::ChildScreenFactories::shared());
    return tenmori::runClient(app, std::move(services),
                              [](tenmori::QVDAppDelegate& delegate) { tenmori::scheduleDemoShots(delegate); });
}
