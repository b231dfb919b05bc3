// The application's message boxes, questions and web pages.
#include <QString>
#include <string>

#include "core/LoginData.h"
#include "core/Messages.h"
#include "core/ServiceUrl.h"
#include "shell/QVDAppDelegate.h"
#include "storage/ConnectSettings.h"
#include "ui/QVDCommon.h"

namespace tenmori {

void QVDAppDelegate::displayError(int code) const { QVDCommon::displayError(code); }

bool QVDAppDelegate::displayWarningConfirm(int code) const {
    return QVDCommon::displayWarningConfirm(QString::fromUtf8(getErrorMessage(code)));
}

void QVDAppDelegate::openPage(int kind) {
    std::string url;
    makeUrl(&url, kind, records_.connectSettings.get(), nullptr);
    // The user is told when no browser takes the page.
    QVDCommon::openPageInBrowser(url);
}

}  // namespace tenmori
