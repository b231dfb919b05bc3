// The update the notice flow starts: the download page of the installer the
// service announced opens in the user's browser.
#include "core/ResultCodes.h"
#include "shell/QVDAppDelegate.h"
#include "shell/UpdatePage.h"

namespace tenmori {

void QVDAppDelegate::setInstallerDownloadUrl(const char* url) {
    m_pa_chInstallerDownloadUrl = url == nullptr ? "" : url;
}

void QVDAppDelegate::asyncUpdate() {
    // Nothing here waits for the network: the page opens at once, and the
    // busy flag only keeps a second request out while it does.
    if (m_update->isBusy.exchange(true)) return;
    const int rc = m_update->cancellationPending.load() ? kOk : bwUpdate_DoWork();
    if (rc != kOk) displayError(rc);
    m_update->errorCode = 0;
    m_update->cancellationPending = false;
    m_update->isBusy = false;
}

int QVDAppDelegate::bwUpdate_DoWork() {
    // Opening the installer's page waits for nothing: it runs on the GUI thread.
    return openInstallerPage(records_.connectSettings.get(), m_pa_chInstallerDownloadUrl);
}

}  // namespace tenmori
