// The browser window's two timers, its status message and holding the
// computer awake while transfers or backups run.

#include <QLabel>

#include "browser/QVDFolderListWindowController.h"
#include "core/BrowserList.h"
#include "core/ResultCodes.h"
#include "platform/ui/PowerEvents.h"
#include "ui/ApplicationDelegate.h"
#include "ui/QVDImageView.h"
#include "ui/web/QVDBrowserWindow.h"

namespace tenmori {

namespace {

// What the system shows as the reason the computer stays awake.
constexpr const char* kSleepInhibitReason = "ファイルの転送またはバックアップを実行中です。";

}  // namespace

void QVDFolderListWindowController::tmrMessage_Tick() {
    // The first running operation in this order.
    struct Running {
        bool (QVDFolderListWindowController::*check)() const;
        const char* message;
    };
    static constexpr Running kMessages[] = {
        {&QVDFolderListWindowController::isCopying, "コピー中です。"},
        {&QVDFolderListWindowController::isMoving, "移動中です。"},
        {&QVDFolderListWindowController::isDownloading, "ダウンロード中です。"},
        {&QVDFolderListWindowController::isUploading, "アップロード中です。"},
        {&QVDFolderListWindowController::isRestoring, "復元中です。"},
        {&QVDFolderListWindowController::isDeleting, "削除中です。"},
    };
    const char* message = nullptr;
    for (const Running& running : kMessages) {
        if ((this->*running.check)()) {
            message = running.message;
            break;
        }
    }
    if (views.lblMessage != nullptr) {
        views.lblMessage->setText(message != nullptr ? QString::fromUtf8(message) : QString());
        views.imgMessage->setHidden(message == nullptr);
    }
    if (m_bSleepCheckDone) updateSleepInhibitor();
}

void QVDFolderListWindowController::tmrBrowserMonitoring_Tick() {
    if (m_p_cBrowserList == nullptr || m_bBrowserMonitoringIsBusy) return;
    m_bBrowserMonitoringIsBusy = true;
    // Entries whose editor window has closed end their session; the count
    // is read anew each time, as the event loop may run meanwhile (an error
    // box, an edit opening another editor).
    for (int i = 0; !isClosed() && i < m_p_cBrowserList->getCount(); ++i) {
        BrowserData* entry = m_p_cBrowserList->getBrowserData(i);
        if (entry == nullptr || entry->isClosed()) continue;
        const QVDBrowserWindow* window = editorWindow(entry);
        if (window != nullptr && window->windowCount() > 0) continue;
        // The window is let go before the refresh, which may run the event loop.
        std::shared_ptr<QVDBrowserWindow> closing;
        if (auto it = m_editorWindows.find(entry->getBrowserApplication()); it != m_editorWindows.end()) {
            closing = std::move(it->second);
            m_editorWindows.erase(it);
        }
        closing.reset();
        closedBrowser(entry);
    }
    // Then the ended entries leave the list, last first.
    for (int i = isClosed() || m_p_cBrowserList == nullptr ? -1 : m_p_cBrowserList->getCount() - 1; i >= 0; --i) {
        const BrowserData* entry = m_p_cBrowserList->getBrowserData(i);
        if (entry == nullptr || entry->getBrowserApplication() != nullptr) continue;
        if (const int rc = m_p_cBrowserList->removeBrowserData(i); rc != kOk) {
            errorRule(rc);
            break;
        }
    }
    m_bBrowserMonitoringIsBusy = false;
}

void QVDFolderListWindowController::chkSleepSetting() {
    m_bSleepCheckDone = true;
    checkIdleSleep();
    updateSleepInhibitor();
}

void QVDFolderListWindowController::updateSleepInhibitor() {
    const ApplicationDelegate* application = applicationDelegate();
    const bool running = isCopying() || isMoving() || isDownloading() || isUploading() || isRestoring() ||
                         isDeleting() || (application != nullptr && application->isBackuping());
    if (running && m_sleepInhibitor == nullptr) {
        m_sleepInhibitor = PowerEvents::current().inhibitSleep(QString::fromUtf8(kSleepInhibitReason));
    } else if (!running) {
        m_sleepInhibitor.reset();
    }
}

}  // namespace tenmori
