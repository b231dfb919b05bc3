#include "ui/web/WebEngineUse.h"

#include <QByteArray>
#include <QWebEngineCookieStore>
#include <QWebEngineProfile>
#include <QtGlobal>
#include <atomic>

#include <unistd.h>

namespace tenmori {

namespace {
std::atomic<bool> inUse{false};
}  // namespace

void prepareWebEngine() {
    if (::geteuid() == 0 && !qEnvironmentVariableIsSet("QTWEBENGINE_DISABLE_SANDBOX")) {
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    }
}

void noteWebEngineInUse() { inUse = true; }

bool webEngineInUse() { return inUse; }

void clearWebData() {
    // The default profile keeps no data on disk: without a web view in this
    // run there are no cookies.
    if (!webEngineInUse()) return;
    QWebEngineProfile::defaultProfile()->cookieStore()->deleteAllCookies();
}

}  // namespace tenmori
