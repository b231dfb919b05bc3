// The retrieving overlay over the browser, the move questions, and the
// count and size sums the copy and move workers check their limits with.

#include <QWindow>

#include "browser/CountAndSize.h"
#include "browser/QVDFolderListInvoke.h"
#include "core/FileData.h"
#include "core/Messages.h"
#include "core/ResultCodes.h"
#include "storage/MoveSettings.h"
#include "ui/ObjectLifetime.h"
#include "ui/QVDCommon.h"
#include "ui/QVDLoadingWindowController.h"
#include "ui/QVDWindow.h"

namespace tenmori {

void QVDFolderListInvoke::dispRetrieving() {
    QVDWindow* browserWindow = window();
    // The browser cannot be resized while the overlay covers it.
    if (!m_bResizeLocked) {
        m_sizeMinimumBeforeLock = browserWindow->minimumSize();
        m_sizeMaximumBeforeLock = browserWindow->maximumSize();
        m_bResizeLocked = true;
        browserWindow->setFixedSize(browserWindow->size());
    }
    if (m_p_cLoadingScreen == nullptr) {
        auto loading = makeShared<QVDLoadingWindowController>();
        QVDWindow* popup = loading->window();
        popup->setWindowFlags(Qt::Tool | Qt::FramelessWindowHint);
        // In front of the browser without a modal session.
        popup->winId();
        if (popup->windowHandle() != nullptr && browserWindow->windowHandle() != nullptr) {
            popup->windowHandle()->setTransientParent(browserWindow->windowHandle());
        }
        loading->dispRetrieving();
        m_p_cLoadingScreen = loading;
    }
    followWindowWithRetrieving();
}

void QVDFolderListInvoke::followWindowWithRetrieving() {
    if (m_p_cLoadingScreen == nullptr || !isWindowLoaded()) return;
    const std::shared_ptr<QVDWindowController> loading = m_p_cLoadingScreen;
    const QVDWindow* browserWindow = window();
    QVDWindow* popup = loading->window();
    if (browserWindow->isVisible() && !browserWindow->isMinimized()) {
        popup->setGeometry(browserWindow->frameGeometry());
        if (!popup->isVisible()) loading->showSelf();
    } else if (popup->isVisible()) {
        loading->hideSelf();
    }
}

void QVDFolderListInvoke::hideRetrieving() {
    if (m_p_cLoadingScreen != nullptr) closeLoadingScreen();
}

void QVDFolderListInvoke::closeLoadingScreen() {
    if (m_p_cLoadingScreen != nullptr) {
        const std::shared_ptr<QVDWindowController> loading = std::move(m_p_cLoadingScreen);
        m_p_cLoadingScreen.reset();
        loading->closeSelf();
    }
    if (m_bResizeLocked && isWindowLoaded()) {
        window()->setMinimumSize(m_sizeMinimumBeforeLock);
        window()->setMaximumSize(m_sizeMaximumBeforeLock);
    }
    m_bResizeLocked = false;
}

bool QVDFolderListInvoke::checkMoveCopyFiles() { return filePathExists() || !m_a_oSourceFileList.empty(); }

bool QVDFolderListInvoke::showMoveConfirmDialog(bool autoDeleteWarning) {
    if (autoDeleteWarning &&
        !QVDCommon::displayWarningConfirm(QString::fromUtf8(getErrorMessage(kAskMoveIntoAutoDelete)))) {
        return false;
    }
    if (m_p_cMoveSettings != nullptr && m_p_cMoveSettings->getHideMoveConfirmFlg()) return true;
    bool hideNextTime = false;
    const bool confirmed =
        QVDCommon::displayInfo2(QString::fromUtf8(getInfoMessage(kInfoMoveNumbersSameNames)), &hideNextTime);
    if (confirmed && hideNextTime && m_p_cMoveSettings != nullptr) {
        m_p_cMoveSettings->setHideMoveConfirmFlg(true);
        m_p_cMoveSettings->save();
    }
    return confirmed;
}

int QVDFolderListInvoke::getFileCountSumAndFileSizeSum(int64_t* fileCountSum, int64_t* fileSizeSum,
                                                       const BrowserItems& items) {
    std::vector<const FileData*> records;
    records.reserve(items.size());
    for (const BrowserItem& item : items) records.push_back(item.getFileData());
    return browser::sumFileCountAndSize(fileCountSum, fileSizeSum, records,
                                        {m_p_cConnectSettings, m_p_cClientData, m_p_cLoginData});
}

}  // namespace tenmori
