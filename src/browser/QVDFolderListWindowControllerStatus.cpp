// The browser window's two timers, its status message and holding the
// computer awake while transfers or backups run.

#include <QLabel>

#include "browser/QVDFolderListWindowController.h"
#include "platform/ui/PowerEvents.h"
#include "ui/ApplicationDelegate.h"
#include "ui/QVDImageView.h"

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
    if (m_bBrowserMonitoringIsBusy) return;
    m_bBrowserMonitoringIsBusy = true;
    // The online-editing sessions are looked at here once online editing
    // keeps its editor windows (QVDFolderListWindowControllerDragDrop.cpp).
    m_bBrowserMonitoringIsBusy = false;
}

void QVDFolderListWindowController::chkSleepSetting() {
    m_bSleepCheckDone = true;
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
