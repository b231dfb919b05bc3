// The browser window's life cycle: building, the first display, showing,
// the close button, closing, the stored size, activation, the error rule
// and what the application asks of the browser.

#include "browser/QVDFolderListWindowController.h"

#include <QCloseEvent>
#include <QEvent>
#include <QLabel>
#include <QRect>
#include <QSize>
#include <QSplitter>

#include "browser/state/BrowserConstants.h"
#include "core/BrowserList.h"
#include "core/FileData.h"
#include "core/LoginData.h"
#include "core/Messages.h"
#include "core/ResultCodes.h"
#include "platform/ui/Clock.h"
#include "platform/ui/DesktopWindows.h"
#include "platform/ui/PowerEvents.h"
#include "storage/WindowSettings.h"
#include "ui/ErrorRule.h"
#include "ui/QVDArrayController.h"
#include "ui/QVDCollectionView.h"
#include "ui/QVDCommon.h"
#include "ui/QVDImageView.h"
#include "ui/QVDItemView.h"
#include "ui/QVDOutlineView.h"
#include "ui/QVDTableView.h"
#include "ui/QVDTreeController.h"
#include "ui/QVDTreeNode.h"
#include "ui/QVDWindow.h"
#include "ui/WindowDock.h"
#include "ui/WindowPlacement.h"

namespace tenmori {

namespace {

// A resize counts as ended after this pause.
constexpr int kLiveResizeEndMs = 300;
// The states in which the window does not have its normal size.
constexpr Qt::WindowStates kStatesOfAnotherSize = Qt::WindowMaximized | Qt::WindowFullScreen | Qt::WindowMinimized;
// The first sleep check follows the first display after this delay.
constexpr int kSleepCheckDelayMs = 500;

bool hasFileId(const FileData* folder) {
    return folder != nullptr && folder->getFileId() != nullptr && *folder->getFileId() != '\0';
}

}  // namespace

QVDFolderListWindowController::QVDFolderListWindowController(QObject* parent) : QVDFolderListInvoke(parent) {}

QVDFolderListWindowController::~QVDFolderListWindowController() = default;

void QVDFolderListWindowController::buildWindow(QVDWindow* window) {
    buildBrowserViews(window, &views);
    buildBrowserMenus(window, &menus);
    window->installEventFilter(this);
    QObject::connect(menus.tmiLogout, &QAction::triggered, this, [this] { tmiLogout_Click(); });
    QObject::connect(menus.tmiOfficeNew, &QAction::triggered, this, [this] { tmiOfficeNew_Click(); });
    QObject::connect(menus.tmiOfficeEdit, &QAction::triggered, this, [this] { tmiOfficeEdit_Click(); });
    connectCommands();
    connectBrowserEvents();
}

// ---- first display -------------------------------------------------------------

void QVDFolderListWindowController::windowDidLoad() {
    const int rc = loadWindow();
    // Always reached, also after a failure above.
    m_bWindowLoaded = true;
    if (QVDTreeNode* root = views.treeControllerOnlineStorage->rootNode(0)) {
        if (QVDTreeNode* first = root->childAt(0)) trvOnlineStorage_AfterSelect(first);
    }
    m_p_tmrSleepCheck = Clock::current().createTimer(kSleepCheckDelayMs, true, [this] { chkSleepSetting(); });
    m_p_tmrSleepCheck->start();
    if (rc != kOk) errorRule(rc);
}

int QVDFolderListWindowController::loadWindow() {
    QVDFolderListInvoke::windowDidLoad();
    QVDWindow* shown = window();

    // The list view and the trees show their context menus themselves
    // (connectCommands hands them the menus); the icon view opens the
    // file list's menu from its right mouse-down (lvFileList_RightClick).
    views.tableViewFileList->setContextMenuPolicy(Qt::DefaultContextMenu);
    views.collectionViewFileList->setContextMenuPolicy(Qt::CustomContextMenu);
    views.outlineViewOnlineStorage->setContextMenuPolicy(Qt::DefaultContextMenu);
    views.outlineViewSecuritySpace->setContextMenuPolicy(Qt::DefaultContextMenu);
    views.tableViewFileList->setAlternatingRowColors(true);

    using Maker = int (QVDFolderListInvoke::*)();
    static constexpr Maker kMakers[] = {
        &QVDFolderListInvoke::makeVirtualManualbackupfolderData,
        &QVDFolderListInvoke::makeVirtualAutobackupfolderData,
        &QVDFolderListInvoke::makeFileListFileData,
        &QVDFolderListInvoke::makePreviewScreenList,
        &QVDFolderListInvoke::makePropertyScreenList,
        &QVDFolderListInvoke::makeDownloadingScreenList,
        &QVDFolderListInvoke::makeHistoryList,
        &QVDFolderListInvoke::makeBrowserList,
    };
    for (Maker maker : kMakers) {
        const int rc = (this->*maker)();
        if (rc != kOk) return rc;
    }

    m_p_cSourceParentFileData = std::make_unique<FileData>();
    m_sSort = browser::kSortName;
    m_sOrder = browser::kOrderAsc;
    initTreeImageList(&m_pa_htImageListTreeSmall);
    initFileListImageList(&m_pa_htImageListFileListLarge, &m_pa_htImageListFileListSmall);
    views.treeControllerOnlineStorage->setImageList(m_pa_htImageListTreeSmall);
    views.treeControllerSecuritySpace->setImageList(m_pa_htImageListTreeSmall);
    views.arrayController->setImageList(m_pa_htImageListFileListSmall);

    // The stored size, then centred on the screen; the stored column widths.
    QSize size = kBrowserDefaultSize;
    if (m_p_cWindowSettings != nullptr && m_p_cWindowSettings->getWindowWidth() > 0 &&
        m_p_cWindowSettings->getWindowHeight() > 0) {
        size = QSize(m_p_cWindowSettings->getWindowWidth(), m_p_cWindowSettings->getWindowHeight());
    }
    shown->resize(size);
    // The browser's one place as it opens: centred by its frame, instead of
    // the opener's location the window took as it loaded.
    keepAtPlace(shown, [](const QSize& frameSize, const QRect& area) { return frameCentred(frameSize, area); });
    if (m_p_cWindowSettings != nullptr) {
        views.tableViewFileList->setColumnWidth(0, m_p_cWindowSettings->getFileNameWidth());
        views.tableViewFileList->setColumnWidth(1, m_p_cWindowSettings->getSettingsInfoWidth());
        views.tableViewFileList->setColumnWidth(2, m_p_cWindowSettings->getFileSizeWidth());
        views.tableViewFileList->setColumnWidth(3, m_p_cWindowSettings->getSaveTimeWidth());
    }

    int rc = dispNickname(views.lblNickname);
    if (rc != kOk) return rc;
    views.lblStatus->clear();
    views.lblMessage->clear();
    views.imgMessage->setHidden(true);

    const int dispMode = m_p_cWindowSettings != nullptr ? m_p_cWindowSettings->getFileListDispMode() : 0;
    rc = changeFileListDispMode(views.lvIconFileList, views.lvListFileList, views.btnDispIcon, views.btnDispList,
                                dispMode == browser::kDispModeIcon ? browser::kDispModeIcon : browser::kDispModeList);
    if (rc != kOk) return rc;

    // Only plan '2' has the security area's tree.
    if (m_p_cLoginData == nullptr || m_p_cLoginData->getPlan() != '2') {
        views.outlineViewSecuritySpace->setHidden(true);
    }
    applySplitRules(views, m_p_cLoginData != nullptr ? m_p_cLoginData->getPlan() : 0);

    rc = dispFolderList(views.treeControllerOnlineStorage, views.outlineViewOnlineStorage,
                        views.treeControllerSecuritySpace, views.outlineViewSecuritySpace);
    if (rc != kOk) return rc;
    initPankuzu(views.breadcrumb());
    startTimers();
    return kOk;
}

void QVDFolderListWindowController::startTimers() {
    m_p_tmrMessage = Clock::current().createTimer(100, false, [this] { tmrMessage_Tick(); });
    m_p_tmrMessage->start();
    m_p_tmrBrowserMonitoring = Clock::current().createTimer(1000, false, [this] { tmrBrowserMonitoring_Tick(); });
    m_p_tmrBrowserMonitoring->start();
}

// ---- showing ------------------------------------------------------------------------

void QVDFolderListWindowController::showSelf() {
    window();
    // A first display that ended the session has closed the window already.
    if (isClosed()) return;
    QVDFolderListInvoke::showSelf();
    views.outlineViewOnlineStorage->setFocus();
    const bool administratorWithSync =
        m_p_cLoginData != nullptr && m_p_cLoginData->getAuthority() == '0' && m_p_cLoginData->getPlan() != '0';
    if (!hasFileId(m_p_cMyfolderData) || !hasFileId(m_p_cGroupfolderData) ||
        (administratorWithSync && !hasFileId(m_p_cSyncfolderData))) {
        QVDCommon::displayError(kErrFolderTreeMissing);
    }
}

bool QVDFolderListWindowController::windowShouldClose() {
    if (m_p_cLoginData != nullptr && m_p_cLoginData->getLoginId() != nullptr && *m_p_cLoginData->getLoginId() != '\0') {
        sendToDock(window());
    }
    return false;
}

bool QVDFolderListWindowController::eventFilter(QObject* watched, QEvent* event) {
    if (!isWindowLoaded() || watched != window()) return QVDFolderListInvoke::eventFilter(watched, event);
    switch (event->type()) {
        case QEvent::Close:
            // The title bar's close button; closeSelf closes from the code.
            if (event->spontaneous()) {
                event->ignore();
                windowShouldClose();
                return true;
            }
            break;
        case QEvent::Resize:
            layoutBrowserViews(views, window()->size());
            placePankuzu(views.breadcrumb());
            if (m_bWindowLoaded) {
                m_bWindowResizing = true;
                if (m_p_tmrLiveResize == nullptr) {
                    m_p_tmrLiveResize =
                        Clock::current().createTimer(kLiveResizeEndMs, true, [this] { windowDidEndLiveResize(); });
                }
                m_p_tmrLiveResize->start();
            }
            break;
        case QEvent::WindowStateChange: {
            // As the desktop reports it: the desktop keeps the window's
            // other states in the dock, and nothing is asked of it here.
            const bool wasMinimized = m_bMiniaturizable;
            m_bMiniaturizable = (DesktopWindows::current().reportedStates(window()) & Qt::WindowMinimized) != 0;
            if (!m_bMiniaturizable && wasMinimized && !fileListIsBusy() && !m_workers->folders.busy) {
                // Back from the dock: the busy layer of a loading that has
                // ended meanwhile goes; one that still runs comes back with
                // the window.
                hideRetrieving();
            }
            break;
        }
        case QEvent::WindowActivate:
            windowActivated();
            break;
        default:
            break;
    }
    return QVDFolderListInvoke::eventFilter(watched, event);
}

void QVDFolderListWindowController::windowActivated() { activateScreen(); }

// ---- size -------------------------------------------------------------------------

void QVDFolderListWindowController::windowDidEndLiveResize() {
    m_bWindowResizing = false;
    windowResize();
}

void QVDFolderListWindowController::windowResize() {
    if (!m_bWindowLoaded || m_p_cWindowSettings == nullptr) return;
    // Neither maximized, full screen nor minimised as the desktop reports it
    // (not as the client last asked: a manager's own controls change it).
    if (!(DesktopWindows::current().reportedStates(window()) & kStatesOfAnotherSize)) {
        const QSize size = window()->size();
        m_p_cWindowSettings->setWindowWidth(size.width());
        m_p_cWindowSettings->setWindowHeight(size.height());
    }
    m_p_cWindowSettings->setFileNameWidth(views.tableViewFileList->columnWidth(0));
    m_p_cWindowSettings->setSettingsInfoWidth(views.tableViewFileList->columnWidth(1));
    m_p_cWindowSettings->setFileSizeWidth(views.tableViewFileList->columnWidth(2));
    m_p_cWindowSettings->setSaveTimeWidth(views.tableViewFileList->columnWidth(3));
    errorRule(m_p_cWindowSettings->save());
}

// ---- closing ----------------------------------------------------------------------

void QVDFolderListWindowController::windowWillClose() {
    stopTimer();
    m_p_tmrSleepCheck.reset();
    m_p_tmrLiveResize.reset();
    m_sleepInhibitor.reset();
    m_workers->cancelAll();
    dropWaitingListings();

    closeAboutScreen();
    closeAdvancedSearchScreen();
    closeBackupSettingsScreen();
    closeBackupStateScreen();
    closeNoticeSettingsScreen();
    closeOtherSettingsScreen();
    closeScreenList(m_pa_htPreviewScreenList.get());
    closeRestoreSettings2Screen();
    closeRestoreStateScreen();
    closeAutoDeleteListScreen();
    closeTagInputScreen();
    closeRenameScreen();
    closeCreateFolderScreen();
    closeDeleteConfirmScreen();
    closeScreenList(m_pa_htPropertyScreenList.get());
    closeScreenList(m_pa_htDownloadingScreenList.get());
    closeCopySettingsWindow();
    QVDFolderListInvoke::closeZARP0010Window();
    QVDFolderListInvoke::closeZARP0030Window();
    // These would outlive the browser and act on it: they close with it.
    closeChildScreen(m_p_cZARN0200Window);
    closeGenerationDownloadSettingsScreen();
    closeOfficeNewScreen();
    closeOfficeExclusiveControlScreen();
    for (auto* field : {&m_p_cZARM0100Window, &m_p_cZARM0110Window, &m_p_cZARM0120Window, &m_p_cZARM0130Window}) {
        closeChildScreen(*field);
    }
    m_syncFolderHandOvers.clear();
    // The editors belong to the session that ends here.
    closeEditorWindows();

    QVDFolderListInvoke::windowWillClose();
}

void QVDFolderListWindowController::closeScreenList(ScreenList* list) {
    if (list == nullptr) return;
    // Copies: a close may change the list.
    const ScreenList screens = *list;
    list->clear();
    for (const auto& [key, screen] : screens) {
        if (screen == nullptr) continue;
        screen->releaseClosedEvent();
        screen->closeSelf();
    }
}

void QVDFolderListWindowController::stopTimer() {
    m_p_tmrMessage.reset();
    m_p_tmrBrowserMonitoring.reset();
}

// ---- the error rule ---------------------------------------------------------------

bool QVDFolderListWindowController::errorRule(int code) { return applyErrorRule(this, code); }

// ---- what the application asks -----------------------------------------------------

void QVDFolderListWindowController::setSearchKeyword(const char* keyword) {
    QVDFolderListInvoke::setSearchKeyword(keyword != nullptr ? keyword : "");
}

void QVDFolderListWindowController::forceDisplayHistory() { errorRule(QVDFolderListInvoke::forceDisplayHistory()); }

void QVDFolderListWindowController::forceDisplayAutoDeleteList() {
    errorRule(QVDFolderListInvoke::forceDisplayAutoDeleteList());
}

void QVDFolderListWindowController::forceDisplayAutoDeleteMailSettings() {
    errorRule(QVDFolderListInvoke::forceDisplayAutoDeleteMailSettings());
}

SessionIds QVDFolderListWindowController::sessionIds() const {
    return m_p_cLoginData != nullptr ? sessionIdsOf(*m_p_cLoginData) : SessionIds{};
}

}  // namespace tenmori
