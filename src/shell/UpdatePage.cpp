/*
 * Picks the installer URL for a connection mode and opens its page in the browser. installerUrlFor
 * gives an empty string for a mode without a URL, and openInstallerPage turns that into
 * kErrBadArgument before anything is opened.
 */
#include "shell/UpdatePage.h"

#include <QString>
#include <QUrl>

#include "api/ApiServerFiles.h"
#include "core/ResultCodes.h"
#include "core/VersionData.h"
#include "platform/ui/DesktopOpener.h"

namespace tenmori {

namespace {
// A std::string can't be built from a null pointer, so a missing URL becomes an empty one.
std::string textOf(const char* text) { return text == nullptr ? std::string() : std::string(text); }
}  // namespace

std::string installerUrlFor(const VersionData& version, char authMode) {
    switch (authMode) {
        case '1':
            return textOf(version.getDownloadUrl());
        case '2':
            return textOf(version.getDownloadUrlIpv6());
        case '3':
            return textOf(version.getDownloadUrlKxe());
        case '4':
            return textOf(version.getDownloadUrlInternet());
        case '5':
            return textOf(version.getDownloadUrlIpv6Solk());
        default:
            return std::string();
    }
}

int openInstallerPage(const ConnectSettings* connectSettings, const std::string& installerUrl) {
    if (installerUrl.empty()) return kErrBadArgument;
    std::string page;
    const int rc = api::makeDownloadUrl(&page, connectSettings, installerUrl.c_str());
    if (rc != kOk) return rc;
    // Strict parsing makes a malformed address an invalid QUrl instead of repairing it.
    const QUrl url(QString::fromStdString(page), QUrl::StrictMode);
    if (DesktopOpener::current().openUrl(url)) return kOk;
    // Refused (not https) the announcement is at fault; else no browser took the page.
    return DesktopOpener::isOpenableUrl(url) ? kErrBrowserLaunch : kErrSystem;
}

}  // namespace tenmori
