#include "ui/web/WebEngineUse.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QLibrary>
#include <QString>
#include <QWidget>
#include <QtGlobal>

#include <unistd.h>

#include "core/Log.h"

namespace tenmori {

namespace {

// The loaded module; it stays loaded until the process ends. Made and read
// on the GUI thread only.
WebModule* loadedModule = nullptr;

using WebModuleEntry = WebModule* (*)();

// The web module beside the executable, loaded at the first call; null
// (and a log line) when it cannot be loaded.
WebModule* webModule() {
    if (loadedModule != nullptr) return loadedModule;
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
    // The engine, loaded later, renders through a graphics context shared
    // with the application's, which the application object makes only when
    // asked before it exists.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
}

QWidget* makeWebView(QWidget* parent, const WebViewOptions& options) {
    WebModule* module = webModule();
    return module != nullptr ? module->makeView(parent, options) : nullptr;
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
