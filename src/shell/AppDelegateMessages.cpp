// The application's message boxes, questions and web pages.
#include <QString>
#include <string>

#include "core/LoginData.h"
#include "core/Messages.h"
#include "core/ServiceUrl.h"
#include "platform/ui/DesktopOpener.h"
#include "shell/QVDAppDelegate.h"
#include "storage/ConnectSettings.h"
#include "ui/QVDCommon.h"

namespace tenmori {

void QVDAppDelegate::displayError(int code) const { QVDCommon::displayError(code); }

bool QVDAppDelegate::displayWarningConfirm(int code) const {
    return QVDCommon::displayWarningConfirm(QString::fromUtf8(getErrorMessage(code)));
}

bool QVDAppDelegate::displayWarningConfirm2(int code) const {
    return QVDCommon::displayWarningConfirm2(QString::fromUtf8(getErrorMessage(code)));
}

void QVDAppDelegate::openPage(int kind) {
    std::string url;
    makeUrl(&url, kind, records_.connectSettings.get(), nullptr);
    // Nothing is shown when the page cannot be opened.
    DesktopOpener::current().openUrl(QString::fromStdString(url));
}

}  // namespace tenmori
