#include <QUrl>
#include <cerrno>
#include <new>

#include "core/Log.h"
#include "core/Messages.h"
#include "ui/QVDWindowController.h"
#include "ui/web/QVDBrowserWindow.h"

// QVDWindowController::launchSafari lives with the browser window, in the
// tenmori_ui_web library; the web engine itself is loaded with the first
// window (ui/web/WebEngineUse.h).
namespace tenmori {

namespace {
constexpr int kResultBrowserFailed = 1202;
}  // namespace

std::shared_ptr<QVDBrowserWindow> QVDWindowController::launchSafari(int* resultCode, qint64* pid, const char* url) {
    std::shared_ptr<QVDBrowserWindow> browser;
    int result = 0;
    try {
        browser = QVDBrowserWindow::open(QUrl(QString::fromUtf8(url != nullptr ? url : "")));
    } catch (const std::bad_alloc&) {
        browser.reset();
    }
    if (browser == nullptr) {
        result = kResultBrowserFailed;
        writeErrorLogWithInteger(TM_LOG_HERE, getErrorMessage(kResultBrowserFailed), nullptr, "errno", errno);
    } else if (pid != nullptr) {
        *pid = browser->windowNumber();
    }
    if (resultCode != nullptr) {
        *resultCode = result;
    }
    return browser;
}

}  // namespace tenmori
