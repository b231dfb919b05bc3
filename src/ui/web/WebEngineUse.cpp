#include "ui/web/WebEngineUse.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QLibrary>
#include <QOpenGLContext>
#include <QString>
#include <QSurfaceFormat>
#include <QWidget>
#include <QtGlobal>

#include <unistd.h>

#include "core/Log.h"
#include "core/ServiceConfig.h"

// Qt's own slot for the context every graphics context of the process
// shares with (QOpenGLContext::globalShareContext); the application object
// fills it at its start when asked before it exists.
Q_GUI_EXPORT void qt_gl_set_global_share_context(QOpenGLContext* context);

namespace tenmori {

namespace {

// The loaded module; it stays loaded until the process ends. Made and read
// on the GUI thread only.
WebModule* loadedModule = nullptr;

using WebModuleEntry = WebModule* (*)();

// The context made here for the engine's views to share with, let go with
// the application object.
QOpenGLContext* sharedContext = nullptr;

void deleteSharedContext() {
    qt_gl_set_global_share_context(nullptr);
    delete sharedContext;
    sharedContext = nullptr;
}

// The engine renders its views through a graphics context shared with the
// application's. Asked for before the application object exists, that
// context would be made at every start, with the graphics driver it loads
// (about 45 ms and 57 MiB of a start here), though most runs show no web
// page: it is made here instead, just before the engine is loaded, as the
// application object would have made it.
void shareGraphicsContext() {
    if (QOpenGLContext::globalShareContext() != nullptr) return;
    sharedContext = new QOpenGLContext;
    sharedContext->setFormat(QSurfaceFormat::defaultFormat());
    // Kept also when it cannot be made (no graphics here): the engine then
    // draws without the graphics card.
    sharedContext->create();
    qt_gl_set_global_share_context(sharedContext);
    qAddPostRoutine(deleteSharedContext);
}

// The web module beside the executable, loaded at the first call; null
// (and a log line) when it cannot be loaded.
WebModule* webModule() {
    if (loadedModule != nullptr) return loadedModule;
    shareGraphicsContext();
    const QString path = QCoreApplication::applicationDirPath() + QLatin1Char('/') + QLatin1String(kWebModuleFile);
    QLibrary library(path);
    const auto entry = reinterpret_cast<WebModuleEntry>(library.resolve(kWebModuleEntry));
    loadedModule = entry != nullptr ? entry() : nullptr;
    if (loadedModule == nullptr) {
        writeLogWithValues(kLogLevelError, TM_LOG_HERE, "the web module could not be loaded", nullptr, "module",
                           path.toUtf8().constData(), "reason", library.errorString().toUtf8().constData());
    }
    return loadedModule;
}

}  // namespace

void prepareWebEngine() {
    if (::geteuid() == 0 && !qEnvironmentVariableIsSet("QTWEBENGINE_DISABLE_SANDBOX")) {
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    }
}

QWidget* makeWebView(QWidget* parent, const WebViewOptions& options) {
    WebModule* module = webModule();
    if (module == nullptr) return nullptr;
    WebViewOptions trusting = options;
    trusting.caFile = QString::fromStdString(getServiceConfig().caFile);
    return module->makeView(parent, trusting);
}

void loadWebPage(QWidget* view, const QUrl& url) {
    if (view != nullptr && loadedModule != nullptr) loadedModule->load(view, url);
}

bool webEngineInUse() { return loadedModule != nullptr; }

void clearWebData() {
    // The default profile keeps no data on disk: without a web view in this
    // run there are no cookies.
    if (loadedModule != nullptr) loadedModule->deleteAllCookies();
}

}  // namespace tenmori
