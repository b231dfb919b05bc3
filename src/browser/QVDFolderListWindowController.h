#pragma once

#include <QImage>
#include <QPointer>
#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "browser/BrowserDialogOutcomes.h"
#include "browser/BrowserMenus.h"
#include "browser/BrowserViews.h"
#include "browser/BrowserWorkerArgs.h"
#include "browser/QVDFolderListInvoke.h"
#include "ui/BrowserScreen.h"
#include "ui/SyncFolderSearch.h"

class QMimeData;

namespace tenmori {

class BrowserData;
class ClockTimer;
class QVDListViewItem;
class QVDOutlineView;
class QVDTableView;
class GenerationList;
class QVDBrowserWindow;
class RestorePointList;
class SleepInhibitor;

// The storage browser window: the application opens it as form 13 after
// login and closes it at logout. It owns the controls (built in code by
// BrowserViews and BrowserMenus), starts the workers of every slow
// operation, and reacts when one of its child screens closes.
//
// Where the code lives. Each area has a section below and a .cpp of its
// own; a later area adds its members to its section and its code to its
// file, and fills the worker stubs its file holds:
//
//   QVDFolderListWindowController.cpp              life cycle: building, first display, showing,
//                                                  the close button, closing, size, activation,
//                                                  the error rule, what the application asks
//   QVDFolderListWindowControllerStatus.cpp        the two timers, the status message, holding
//                                                  the computer awake during transfers
//   QVDFolderListWindowControllerLaunchers.cpp     busy checks, the transfer guard, every launcher
//   QVDFolderListWindowControllerChildResults.cpp  what the browser does when a child screen closes
//   QVDFolderListWindowControllerLogout.cpp        logout from the settings menu and its worker
//   QVDFolderListWindowControllerTreeAndList.cpp   folder-tree and file-list loading (workers)
//   QVDFolderListWindowControllerEvents.cpp        toolbar, settings menu and file-list events
//   QVDFolderListWindowControllerTransfers.cpp     upload and download wiring and workers
//   QVDFolderListWindowControllerItemWorkers.cpp   rename, tags, new folder, restore points
//   QVDFolderListWindowControllerCommands.cpp      context-menu commands, keys, thumbnails, loaders
//   QVDFolderListWindowControllerDragDrop.cpp      drag and drop, online editing
//   QVDFolderListWindowControllerCopyMoveDelete.cpp copy, move, delete, generation downloads
//
// The dialogs, the clipboard and the context-menu rules belong to the base
// (QVDFolderListInvokeScreens.cpp, ...Clipboard.cpp, ...Menus.cpp).
//
// Workers. A launcher (async...) packs the worker's arguments into the
// worker's struct (BrowserWorkerArgs.h) and starts bwX_DoWork on a thread of
// its own through runWorker; bwX_RunWorkerCompleted then runs on the GUI
// thread, only while the window is open, and clears the worker's busy,
// cancel and result fields (m_workers->x, BrowserWorkers.h). Both are
// virtual: a worker's area fills them; tests replace them.
//
// GUI thread only, except the bwX_DoWork bodies.
class QVDFolderListWindowController : public QVDFolderListInvoke, public BrowserScreen {
    Q_OBJECT
public:
    using QVDFolderListInvoke::asyncFileList;
    using QVDFolderListInvoke::asyncFileListWithFileId;
    using QVDFolderListInvoke::gotoFileId;

    explicit QVDFolderListWindowController(QObject* parent = nullptr);
    ~QVDFolderListWindowController() override;

    // ==== Outlets ============================================================
    // The controls (BrowserViews.h) and the menus (BrowserMenus.h), made when
    // the window is built; owned by the window.
    BrowserViews views;
    BrowserMenus menus;

    // ==== Life cycle (QVDFolderListWindowController.cpp) ======================
    void windowDidLoad() override;
    // Shows the window, gives the online-storage tree the focus and tells
    // the user (1222) when the root folders are missing.
    void showSelf() override;
    // The close button: never closes the window; sends it to the dock
    // (ui/WindowDock.h) while a user is logged in. Always false.
    bool windowShouldClose();
    // Stops the timers, cancels every worker, closes every child screen.
    void windowWillClose() override;
    // The window came to the front: so does its open modal child.
    void windowActivated();
    // Stores the list's column widths and, while the window has its normal
    // size (neither maximized, full screen nor minimised as the desktop
    // reports it), that size: what is stored is always the normal size
    // (once loaded).
    void windowResize();
    // A resize by the user ended (a short pause after the last resize).
    void windowDidEndLiveResize();
    // The browser's error rule: shows the code; 9006, 1132 and 1133 close
    // the browser with open-form id 5. True when it closed.
    bool errorRule(int code);

    // ==== What the application asks (BrowserScreen) ===========================
    void stopTimer() override;
    bool isCopying() const override;
    bool isMoving() const override;
    bool isDownloading() const override;
    bool isUploading() const override;
    bool isDeleting() const override;
    bool isRestoring() const override;
    bool fileListIsBusy() const override { return QVDFolderListInvoke::fileListIsBusy(); }
    void setFileListApiMode(int mode) override { QVDFolderListInvoke::setFileListApiMode(mode); }
    void setSearchKeyword(const char* keyword) override;
    int gotoFileId(const char* fileId) override;
    void activateModelessWindow() override { QVDFolderListInvoke::activateModelessWindow(); }
    void forceDisplayHistory() override;
    void forceDisplayAutoDeleteList() override;
    void forceDisplayAutoDeleteMailSettings() override;
    void closeZARP0030Window() override { QVDFolderListInvoke::closeZARP0030Window(); }

    // ==== Status message and timers (QVDFolderListWindowControllerStatus.cpp) =
    // Every 0.1 s: the message of the first running operation; the
    // computer is held awake while a transfer or a backup runs.
    void tmrMessage_Tick();
    // Every 1 s: the online-editing sessions whose editor has closed
    // (skipped while a tick runs).
    void tmrBrowserMonitoring_Tick();
    // Once, 0.5 s after the first display: the computer is held awake from
    // then on while transfers or backups run.
    void chkSleepSetting();
    // Holds or lets go of the sleep inhibitor for what runs now.
    void updateSleepInhibitor();
    bool holdsSleepInhibitor() const { return m_sleepInhibitor != nullptr; }
    ClockTimer* messageTimer() const { return m_p_tmrMessage.get(); }
    ClockTimer* browserMonitoringTimer() const { return m_p_tmrBrowserMonitoring.get(); }

    // ==== Launchers and busy rules (QVDFolderListWindowControllerLaunchers.cpp)
    // The transfer guard: 1145 copying, 1146 moving, 1148 downloading, 1149
    // uploading, 1150 restoring, 1147 deleting, checked in that order; the
    // first that holds is logged with the launcher's name and returned.
    int transferGuard(const char* launcher) const;

    void asyncLogout() override;
    void asyncOnlineStorageFolderList(QVDTreeNode* node) override;
    void asyncSecuritySpaceFolderList(QVDTreeNode* node) override;
    int asyncFileList(const FileData* fileData, bool addHistoryFlg, int newDispMode, bool sleepFlg) override;
    int asyncFileListWithFileId(const char* fileId, bool addHistoryFlg, int newDispMode) override;
    int asyncUpload(const std::vector<std::string>& pathList, const FileData* toFileData,
                    const std::vector<std::string>* tags, int toControl) override;
    int asyncCopy(const BrowserItems& items, const FileData* toFileData, int fromControl, int toControl) override;
    int asyncMove(const BrowserItems& items, const FileData* fromFileData, const FileData* toFileData, int fromControl,
                  int toControl) override;
    int asyncDelete(const BrowserItems& items, const FileData* parentFileData, int fromControl) override;
    int asyncRename(const BrowserItem& item, const std::string& fileName, int fromControl) override;
    int asyncTagSettings(const BrowserItems& items, const std::vector<std::string>& tags) override;
    int asyncDownload(const FileData* fileData, const BrowserItems& items, const std::string& downloadPath,
                      const std::string& targetDate) override;
    int asyncCreateFolder(const FileData* parentFileData, int fromControl, const std::string& fileName) override;
    int asyncLoadRestorePoint(const FileData* fileData, int procMode) override;
    int asyncTag(const BrowserItems& items) override;
    void asyncFileListThumb(ImageList* imageListLarge, ImageList* imageListSmall, const std::string& fileId,
                            int64_t page, const BrowserItems& items) override;
    void asyncEachFileListThumb(ImageList* imageListLarge, ImageList* imageListSmall, const std::string& fileId,
                                int64_t page, const BrowserItem& item, bool retrieveAll) override;
    void asyncThumb(ImageList* imageList, const BrowserItems& items) override;
    void asyncEachThumb(ImageList* imageList, QVDTreeNode* node, bool retrieveAll) override;
    void asyncDispError(int resultCode) override;
    int asyncGetFileDetail(const FileData* fileData, int procMode) override;
    int asyncGenerationDownload(const FileData* fileData, const BrowserItems& items, const std::string& downloadPath,
                                const std::string& generationNumber, int64_t generationFileSize);

    // ==== Child-screen results (QVDFolderListWindowControllerChildResults.cpp)
    // Pattern A: the modeless group-A screens.
    void closedAboutScreen() override;
    void closedBackupSettingsScreen() override;
    void closedBackupStateScreen() override;
    void closedNoticeSettingsScreen() override;
    void closedOtherSettingsScreen() override;
    void closedRestoreStateScreen() override;
    void closedAutoDeleteListScreen() override;
    // The MyNumber and mail-notice screens.
    void closedZARN0200Window() override;
    void closedZARP0010Window() override;
    void closedZARP0030Window() override;
    // Pattern D: the Office screens.
    void closedOfficeNewScreen() override;
    void closedOfficeExclusiveControlScreen() override;
    // The sync-folder screens: the tree and the list follow what they did
    // (a folder added, renamed, or deleted or left).
    void closedZARM0100Window() override;
    void closedZARM0110Window() override;
    void closedZARM0120Window() override;
    void closedZARM0130Window() override;
    // The sync-folder items of the file list's menu: their screens for the
    // listed folder and the list's selection; a failure goes through the
    // error rule.
    void tmiAddSyncFolder_Click();
    void tmiEditSyncFolder_Click();
    void tmiDeleteSyncFolder_Click();
    void tmiShowDetailOfSyncFolder_Click();
    // Pattern M: the modal dialogs, with what they reported (their openers
    // read it from the dialog kept in the base's field).
    void closedRestoreSettings2Screen();
    void closedTagInputScreen(const TagInputOutcome& outcome) override;
    void closedRenameScreen(const RenameOutcome& outcome) override;
    void closedCreateFolderScreen(const CreateFolderOutcome& outcome) override;
    void closedDeleteConfirmScreen(const DeleteConfirmOutcome& outcome) override;
    void closedGenerationDownloadSettingsScreen(const GenerationDownloadOutcome& outcome);
    // The screens several of which may be open, by their key.
    void closedPreviewScreen(QVDWindowController* sender, const std::string& screenKey) override;
    void closedPropertyScreen(QVDWindowController* sender, const std::string& screenKey) override;
    void closedDownloadingScreen(QVDWindowController* sender, const std::string& screenKey) override;
    void folderSizeKnown(const std::string& fileId, int64_t size) override;
    // An online-editing session whose editor window has closed.
    void closedBrowser(BrowserData* browserData);

    // ==== Logout (QVDFolderListWindowControllerLogout.cpp) ====================
    // The questions about what runs, then the logout worker.
    void tmiLogout_Click();

    // ==== Folder trees and file list (QVDFolderListWindowControllerTreeAndList.cpp)
    // A node of a tree was selected (also the first root folder when the
    // window loads): its folder is listed from page 1 with a history entry.
    // The virtual backup roots load their folder lists first.
    virtual void trvOnlineStorage_AfterSelect(QVDTreeNode* node);
    virtual void trvSecuritySpace_AfterSelect(QVDTreeNode* node);
    // A node is about to open: its sub-folders are fetched, once, while the
    // node shows the loading animation. One node per tree at a time.
    void trvOnlineStorage_BeforeExpand(QVDTreeNode* node);
    void trvSecuritySpace_BeforeExpand(QVDTreeNode* node);
    // Dragging over a tree. Enter keeps a selection from listing meanwhile;
    // over answers kDragOperationMove when the node under the pointer takes
    // what is dragged (the paste rule), else kDragOperationNone; a drop on
    // the selected node uploads local files (or asks for tags first) or
    // moves the browser's own dragged items after the move questions; a
    // drag of a node may start when it may be cut or downloaded.
    void trvOnlineStorage_DragEnter();
    void trvSecuritySpace_DragEnter();
    void trvOnlineStorage_DragLeave();
    void trvSecuritySpace_DragLeave();
    int trvOnlineStorage_DragOver(QVDTreeNode* node, const QMimeData* data);
    int trvSecuritySpace_DragOver(QVDTreeNode* node, const QMimeData* data);
    void trvOnlineStorage_DragDrop(const QMimeData* data);
    void trvSecuritySpace_DragDrop(const QMimeData* data);
    bool trvOnlineStorage_ItemDrag(QVDTreeNode* node);
    bool trvSecuritySpace_ItemDrag(QVDTreeNode* node);
    // The keys of a tree: kKeyReload, kKeyCopy, kKeyPaste, kKeyCut.
    void trvOnlineStorage_KeyDown(int keyCode);
    void trvSecuritySpace_KeyDown(int keyCode);
    // Breadcrumb link 1 to 5 (the sixth shows the folder listed).
    void lblBreadcrumb_LinkClicked(int number);
    // The trees' view events: a node opens; the selection changed (lists
    // the selected node's folder unless it was the node selected last).
    // While a node's sub-folders load (expand or collapse meanwhile), the
    // next selection change only clears m_bIsExpanding. The top row of a
    // tree lists nothing.
    void outlineViewItemWillExpand(QVDOutlineView* view, QVDTreeNode* node);
    void outlineViewItemWillCollapse();
    void outlineViewSelectionDidChange(QVDOutlineView* view);
    // A click on a node's label: a node other than the listed folder's is
    // listed even when the click did not change the selection.
    void outlineViewClicked(QVDOutlineView* view, QVDTreeNode* node);
    // Each tree highlights the listed folder's node when it is shown, else
    // nothing; a listing's end calls it, and so does an expand that took a
    // click's selection.
    void treesFollowListedFolder();
    const std::string& prevSelectedFileId() const { return m_pa_chPrevSelectedFileId; }

    // ==== Toolbar, settings menu and file-list events (...Events.cpp) ========
    // The header's buttons. Buttons that list something do nothing while a
    // listing runs, so the page, sort and mode stay those of the list shown;
    // reload lists the folder again once that listing has ended.
    void btnNaviBack_Click();
    void btnNaviForward_Click();
    void btnNaviTop_Click();
    void btnReload_Click();
    void btnSearch_Click();
    void btnDispIcon_Click();
    void btnDispList_Click();
    void btnMenu_Click();
    // Which MyNumber items the settings menu shows.
    void updateMenu() override;
    // The paging bar.
    void btnPagingFirst_Click();
    void btnPagingBack_Click();
    void btnPagingNext_Click();
    void btnPagingLast_Click();
    void txtCurrentPage_Enter();
    // The settings menu's items (logout above).
    void tmiHistory_Click();
    void tmiSettings_Click();
    void tmiAutoDeleteList_Click();
    void tmiAutoDeleteMailNotice_Click();
    void tmiAdvancedSearch_Click();
    void tmiAbout_Click();
    void tmiAdminSettings_Click();
    void tmiFileOutput_Click();
    // The file list: a header click sorts by name or saved time; a column
    // resize stores the widths; a selection change shows the count (and
    // size) of what is selected.
    void lvFileList_ColumnClick(int column);
    void lvFileList_ColumnWidthChanged(int column);
    void lvFileList_ItemSelectionChanged();
    // Dragging into the list: over answers kDragOperationMove when the item
    // under the pointer (null: the folder listed) takes what is dragged; a
    // drop uploads local files (or asks for tags first) or moves the
    // browser's own dragged items. A drag out of the list starts (true) when
    // the selection may be cut or downloaded; it is kept for the drop.
    void lvFileList_DragEnter(QWidget* view);
    int lvFileList_DragOver(const QMimeData* data, QVDListViewItem* item);
    void lvFileList_DragDrop(const QMimeData* data);
    bool lvFileList_ItemDrag();
    // The keys of either view: kKeyReload, kKeySelectAll, kKeyCopy,
    // kKeyPaste, kKeyCut.
    void lvFileList_KeyDown(int command);
    // A double click in the table (its mouse-down row) or on an icon
    // (QVDItemView): opens a folder, previews a file.
    void lvFileList_MouseDoubleClick(QObject* sender);
    // A click in the table selects the row alone (not with Ctrl or Shift).
    void lvFileList_Click(QVDTableView* view);
    // A right click on the icon view or on an icon: the selection, then the
    // context menu.
    void lvFileList_RightClick(QObject* sender);
    // Connects the controls to the handlers of these two areas.
    void connectBrowserEvents();

    // What the context-menu rules are asked for: the start of a drag, a
    // command of the keyboard or a double click, a drop target.
    static constexpr int kRulesForDragStart = 0;
    static constexpr int kRulesForCommand = 1;
    static constexpr int kRulesForDropTarget = 2;
    // The entries of the context-menu rules the events read.
    struct CommandFlags {
        bool copy = false;
        bool cut = false;
        bool paste = false;
        bool preview = false;
        bool download = false;
        bool generationDownload = false;
    };

    // ==== Upload and download (QVDFolderListWindowControllerTransfers.cpp) ====
    // The download worker's start and completion notices: a new downloading
    // window opens; the latest one shows the outcome of the counts.
    void downloadStarted();
    void downloadCompleted(int64_t downloadSucceededCount, int64_t downloadFailedCount);
    // Items a download could not move into the chosen folder stayed where
    // they were staged: the user is told where they are (the end notice
    // before it counted them as failed).
    void downloadItemsKept(const std::vector<std::string>& keptPaths);
    // Every item of the download is in the chosen folder (or kept where the
    // user was told): the latest downloading window says the save has ended.
    void downloadSaved();
    // The downloading windows, keyed "1", "2", ... (m_lScreenKeyMax): a new
    // one, and the state of the latest one for the counts (3 some failed, 2
    // saved when something succeeded or nothing failed, else 4 failed).
    int openDownloadingScreen();
    void changeDownloadingScreen(int64_t downloadSucceededCount, int64_t downloadFailedCount);
    // A finished top-level item of an upload (its parent is the target):
    // a folder into its tree, and into the list when the list shows the
    // target (not search results), with its thumbnail.
    void bwEachUpload_ProgressChanged(const FileData& record, int toControl);
    // Every 0.07 s while a tree node loads: the next frame of its picture
    // ("Running_1" ... "Running_6", then "Running_1" again).
    void tmrDispLoadingTreeIcon_Tick(QVDTreeNode* node);

    // ==== Rename, tags, new folder, restore points (...ItemWorkers.cpp) ======
    // The GUI-thread steps of these workers.
    void bwRename_ProgressChanged(const BrowserItem& item, const std::string& fileName, int fromControl);
    void bwCreateFolder_ProgressChanged(const FileData& parentFileData, int fromControl, const FileData& fileData);
    // Mode 1 opens the restore wizard, mode 2 the generation-download
    // settings, with the item's restore points; both run modally.
    void bwRestorePoint_ProgressChanged(int procMode, const FileData& fileData,
                                        const RestorePointList& restorePointList);
    // Opens the tag input with the tags of the selection (control 0).
    void bwTag_ProgressChanged(const BrowserItems& items, const std::string& tags);

    // ==== Context-menu commands, keys, thumbnails, loaders (...Commands.cpp) =
    // Refreshes the one list item of that file id after 3 s (the file was
    // edited online). 0, also while the loader is busy.
    virtual int asyncFileListItem(const char* fileId);
    // Forgets the member folders and page starts (a new search begins).
    void releaseSyncOwnerMemberFolderLists();
    // The busy layer's cancel button: the sync-root search stops.
    void cancelSearch();
    // The settings menu opens: the administrator settings item is enabled
    // and the two auto-delete items shown for an administrator (the latter
    // not on plan '0').
    void cmsSettingsMenu_Opening();
    // The tree menu opens for the tree in m_treeRightClickMenuSender: the
    // folder under the mouse is selected for the menu without listing it
    // (the old selection is kept to put back), then the menu is made.
    void cmsTreeRightClickMenu_Opening();
    // The file list's menu opens: its items as the rules allow them.
    void cmsRightClickMenu_Opening();
    // The tree menu closed: each tree that had a right-clicked node gets its
    // old selection back, again without listing it.
    void cmsTreeRightClickMenu_Closed();
    // The tree whose context menu is asked for (its view sends itself).
    void setOutlineViewMenuSender(QWidget* view);
    // The tree menu's items: copy, cut or paste on the right-clicked node of
    // the tree whose menu it was (nothing for another sender). Copy and cut
    // empty the system clipboard; paste uploads the files on it (control 1
    // or 2) or pastes the browser's own clipboard.
    void tmiTreeCopy_Click();
    void tmiTreeCut_Click();
    void tmiTreePaste_Click();
    // What every menu command does with its operation's result: nothing for
    // 0; otherwise the error box (not for 9006 during a forced logout), and
    // 9006, 1132 and 1133 close the browser with open-form id 5.
    void commandResult(int code);
    // Tells the user (information 1301) when the computer goes to sleep by
    // itself when idle: backups do not run while it sleeps.
    void checkIdleSleep();
    // The MyNumber items of the settings menu: the handling-authority
    // screen (40) and the MyNumber menu screen (44).
    void tmiMyNumberAuth_Click();
    void tmiMyNumberInfo_Click();
    // The item loader's wait before it reads the file (tests shorten it).
    void setFileListItemDelayMs(int ms) { m_iFileListItemDelayMs = ms; }
    ImageList* treeImages() { return &m_pa_htImageListTreeSmall; }
    ImageList* fileListImagesLarge() { return &m_pa_htImageListFileListLarge; }
    ImageList* fileListImagesSmall() { return &m_pa_htImageListFileListSmall; }
    const std::vector<int64_t>& syncSearchPageStarts() const { return m_p_cSyncOwnerMemberFolderSearchIdxList; }

    // ==== Drag and drop, online editing (QVDFolderListWindowControllerDragDrop.cpp)
    // Opens the document for editing ("0") or a copy of it ("1"): asks the
    // service for the edit address and opens it in an editor window. Does
    // nothing while an edit request runs. 0.
    virtual int asyncOfficeFileEdit(const char* fileId, const char* editType);
    // The office menu: a new document in the listed folder (form 29), the
    // first selected file edited in place.
    void tmiOfficeNew_Click();
    void tmiOfficeEdit_Click();
    // Opens `url` in an editor window of the client's own and records it in
    // the browser list with the file id, the listed folder and the list
    // update type ('1' reload the list, '2' refresh the item). Only https
    // addresses on the service's hosts are opened. 0, 9005 without an
    // address or file id, or 1202 (logged) when no window opened.
    int openBrowser(const std::string& url, const std::string& fileId, char listUpdateType);
    // The editor window of a browser-list entry (null when none).
    QVDBrowserWindow* editorWindow(const BrowserData* entry) const;
    // Closes every editor window (the browser is closing).
    void closeEditorWindows();

    // ==== Copy, move, delete, generation downloads (...CopyMoveDelete.cpp) ===
    // Fetches the restore file list of the item at the target date (its total
    // size becomes the first list item's size), then downloads the items at
    // that date. 0 (also when it is busy already).
    virtual int asyncGetRestoreFileList(const FileData* fileData, const BrowserItems& items,
                                        const std::string& downloadPath, const std::string& fromFileId,
                                        const std::string& targetDate);
    // The generation-download screen for an item with its stored generations
    // or its restore points, run modally: returns once it has closed (its
    // closed reaction, closedGenerationDownloadSettingsScreen, follows). An
    // open one only comes forward. 0.
    int openGenerationDownloadSettingsScreen(const FileData* fileData, const GenerationList& generationList);
    int openGenerationDownloadSettingsScreen(const FileData* fileData, const RestorePointList& restorePointList);

    // ==== Read access for the window's parts and for tests ====================
    bool windowLoaded() const { return m_bWindowLoaded; }
    bool windowResizing() const { return m_bWindowResizing; }
    bool miniaturized() const { return m_bMiniaturizable; }
    bool generationDownloadFlg() const { return m_bGenerationDownloadFlg.load(); }
    bool isDownloadingFlag() const { return m_bIsDownloading; }
    // The child screens, for the window's parts and tests.
    const std::shared_ptr<QVDWindowController>& childScreen(browser::GroupAScreen screen) {
        return groupAField(screen);
    }
    std::shared_ptr<QVDWindowController>& officeNewScreen() { return m_p_cOfficeNewScreen; }
    std::shared_ptr<QVDWindowController>& officeExclusiveControlScreen() { return m_p_cOfficeExclusiveControlScreen; }
    std::shared_ptr<QVDWindowController>& generationDownloadSettingsScreen() {
        return m_p_cGenerationDownloadSettingsScreen;
    }
    std::shared_ptr<QVDWindowController>& tagInputScreen() { return m_p_cTagInputScreen; }
    std::shared_ptr<QVDWindowController>& renameScreen() { return m_p_cRenameScreen; }
    std::shared_ptr<QVDWindowController>& createFolderScreen() { return m_p_cCreateFolderScreen; }
    std::shared_ptr<QVDWindowController>& deleteConfirmScreen() { return m_p_cDeleteConfirmScreen; }
    std::shared_ptr<QVDWindowController>& restoreSettings2Screen() { return m_p_cRestoreSettings2Screen; }
    std::shared_ptr<QVDWindowController>& copySettingsWindow() { return m_p_cCopySettingsWindow; }
    ScreenList* previewScreenList() const { return m_pa_htPreviewScreenList.get(); }
    ScreenList* propertyScreenList() const { return m_pa_htPropertyScreenList.get(); }
    ScreenList* downloadingScreenList() const { return m_pa_htDownloadingScreenList.get(); }
    int64_t screenKeyMax() const { return m_lScreenKeyMax; }
    void setScreenKeyMax(int64_t value) { m_lScreenKeyMax = value; }
    BrowserList* browserList() const { return m_p_cBrowserList.get(); }

protected:
    void buildWindow(QVDWindow* window) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

    // Starts `work` with `args` on a thread of its own, then `done` on the
    // GUI thread while the window is open.
    template <class Self, class Args>
    void runWorker(std::shared_ptr<const Args> args, void (Self::*work)(const std::shared_ptr<const Args>&),
                   void (Self::*done)(const std::shared_ptr<const Args>&)) {
        Self* self = static_cast<Self*>(this);
        startWorker([self, args, work] { (self->*work)(args); }, [self, args, done] { (self->*done)(args); });
    }
    // The ids of the session the window runs in, for a worker's arguments.
    SessionIds sessionIds() const;

    // ---- Operations of other areas that the tree, list and toolbar events
    // start (virtual: tests record them).
    // The context-menu rules for `selection` in `folder` (null: search
    // results) asked for kRulesFor....
    virtual CommandFlags commandFlags(const FileData* folder, const BrowserItems& selection, int itemType);
    // The browser's own copy, cut and paste (kControl...): a tree's `node`,
    // else the list's selection; paste into `node` or, for the list, into
    // `toFileData`; and the preview of the list's selection. 0 or a result
    // code.
    virtual int copyItems(int control, QVDTreeNode* node);
    virtual int cutItems(int control, QVDTreeNode* node);
    virtual int pasteItems(int control, QVDTreeNode* node, const FileData* toFileData);
    virtual int previewItems();
    // The local files on the system clipboard (decoded paths), and
    // emptying it after the browser's own copy or cut.
    virtual std::vector<std::string> pasteboardFilePaths();
    virtual void clearPasteboard();
    // Whether an upload into `toFileData` asks for tags first, and the tag
    // input screen that then uploads.
    virtual bool checkOpenTagInputScreen(const FileData* toFileData);
    virtual void openTagInputScreen(const std::vector<std::string>& pathList, const FileData* toFileData,
                                    int toControl);
    // Fills a virtual backup node of the security-area tree: modes 1 and 3
    // load the manual-backup folders, 2 and 4 the security-area folders;
    // 1 and 2 then select the node, 3 and 4 list it. Mode 3 without a node
    // lists the folder of the first breadcrumb link. Dropped while busy;
    // the worker shows its own failures, so this gives 0.
    virtual int asyncFolders(int mode, QVDTreeNode* node);
    // Re-reads the four root folders and rebuilds the online-storage tree
    // (F5 in that tree). Dropped while busy.
    virtual void asyncRootFolders();
    // The busy layer in the form the listing needs: searching (with its
    // cancel button) for a search in the sync root, else retrieving.
    virtual void adjustRetrieving();
    // Keyword search inside the root of the sync folders shared between
    // contracts (the file-list worker's thread): collects the member
    // folders once per search (0, 9005, 1139 when they cannot be listed,
    // or the listing's code), then fills one page of at most 100 results
    // (0 or the failing search's code).
    virtual int makeSyncOwnerMemberFolderIdList(const FileData* syncFolderData, const SessionIds& session);
    virtual int searchSyncFolder(FileList* fileList, const FileData* syncFolderData, const std::string& keyword,
                                 int64_t page, const SessionIds& session);
    // The walk state of the sync-root search, lent to the worker and given
    // back on the GUI thread, where the lists live.
    syncsearch::Pages takeSyncSearchPages();
    void giveBackSyncSearchPages(syncsearch::Pages pages);
    // The application's log and settings export (it asks for the folder
    // and reports its own end). 0 or a result code.
    virtual int startFileOutput();

    // ---- The workers: each area fills its own (see the file map above). -----
    // Logout (...Logout.cpp).
    virtual void bwLogout_DoWork(const std::shared_ptr<const LogoutArgs>& args);
    virtual void bwLogout_RunWorkerCompleted(const std::shared_ptr<const LogoutArgs>& args);
    // Folder trees and file list (...TreeAndList.cpp).
    virtual void bwOnlineStorageFolderList_DoWork(const std::shared_ptr<const FolderListArgs>& args);
    virtual void bwOnlineStorageFolderList_RunWorkerCompleted(const std::shared_ptr<const FolderListArgs>& args);
    virtual void bwSecuritySpaceFolderList_DoWork(const std::shared_ptr<const FolderListArgs>& args);
    virtual void bwSecuritySpaceFolderList_RunWorkerCompleted(const std::shared_ptr<const FolderListArgs>& args);
    virtual void bwFileList_DoWork(const std::shared_ptr<const FileListArgs>& args);
    virtual void bwFileList_RunWorkerCompleted(const std::shared_ptr<const FileListArgs>& args);
    // Upload and download (...Transfers.cpp).
    virtual void bwUpload_DoWork(const std::shared_ptr<const UploadArgs>& args);
    virtual void bwUpload_RunWorkerCompleted(const std::shared_ptr<const UploadArgs>& args);
    virtual void bwDownload_DoWork(const std::shared_ptr<const DownloadArgs>& args);
    virtual void bwDownload_RunWorkerCompleted(const std::shared_ptr<const DownloadArgs>& args);
    // Rename, tags, new folder, restore points (...ItemWorkers.cpp).
    virtual void bwRename_DoWork(const std::shared_ptr<const RenameArgs>& args);
    virtual void bwRename_RunWorkerCompleted(const std::shared_ptr<const RenameArgs>& args);
    virtual void bwTagSettings_DoWork(const std::shared_ptr<const TagSettingsArgs>& args);
    virtual void bwTagSettings_RunWorkerCompleted(const std::shared_ptr<const TagSettingsArgs>& args);
    virtual void bwCreateFolder_DoWork(const std::shared_ptr<const CreateFolderArgs>& args);
    virtual void bwCreateFolder_RunWorkerCompleted(const std::shared_ptr<const CreateFolderArgs>& args);
    virtual void bwRestorePoint_DoWork(const std::shared_ptr<const RestorePointArgs>& args);
    virtual void bwRestorePoint_RunWorkerCompleted(const std::shared_ptr<const RestorePointArgs>& args);
    // The tags of the selection (...ItemWorkers.cpp).
    virtual void bwTag_DoWork(const std::shared_ptr<const TagArgs>& args);
    virtual void bwTag_RunWorkerCompleted(const std::shared_ptr<const TagArgs>& args);
    // Commands, thumbnails, loaders (...Commands.cpp).
    virtual void bwFileListThumb_DoWork(const std::shared_ptr<const FileListThumbArgs>& args);
    virtual void bwFileListThumb_RunWorkerCompleted(const std::shared_ptr<const FileListThumbArgs>& args);
    virtual void bwEachFileListThumb_DoWork(const std::shared_ptr<const EachFileListThumbArgs>& args);
    virtual void bwEachFileListThumb_RunWorkerCompleted(const std::shared_ptr<const EachFileListThumbArgs>& args);
    virtual void bwThumb_DoWork(const std::shared_ptr<const ThumbArgs>& args);
    virtual void bwThumb_RunWorkerCompleted(const std::shared_ptr<const ThumbArgs>& args);
    virtual void bwEachThumb_DoWork(const std::shared_ptr<const EachThumbArgs>& args);
    virtual void bwEachThumb_RunWorkerCompleted(const std::shared_ptr<const EachThumbArgs>& args);
    virtual void bwDispError_DoWork(const std::shared_ptr<const DispErrorArgs>& args);
    virtual void bwDispError_RunWorkerCompleted(const std::shared_ptr<const DispErrorArgs>& args);
    virtual void bwFolders_DoWork(const std::shared_ptr<const FoldersArgs>& args);
    virtual void bwFolders_RunWorkerCompleted(const std::shared_ptr<const FoldersArgs>& args);
    virtual void bwRootFolders_DoWork(const std::shared_ptr<const RootFoldersArgs>& args);
    virtual void bwRootFolders_RunWorkerCompleted(const std::shared_ptr<const RootFoldersArgs>& args);
    virtual void bwFileListItem_DoWork(const std::shared_ptr<const FileListItemArgs>& args);
    virtual void bwFileListItem_RunWorkerCompleted(const std::shared_ptr<const FileListItemArgs>& args);
    // Connects the menus' opening and closing, their items and the page
    // field (called when the window is built).
    void connectCommands();
    // Starts the file list's thumbnail batch (nothing else runs one).
    void startFileListThumb(std::shared_ptr<const FileListThumbArgs> args);
    // Thumbnail steps on the GUI thread (...Commands.cpp).
    void startEachFileListThumb(std::shared_ptr<EachFileListThumbArgs> args);
    void startEachThumb(std::shared_ptr<EachThumbArgs> args);
    void fileListThumbArrived(const EachFileListThumbArgs& args, bool received, const QImage& image);
    void treeThumbArrived(const EachThumbArgs& args, bool received, const QImage& image);
    // Whether the file list still shows that page of that folder (always
    // for page 0).
    bool showsListing(const std::string& folderId, int64_t page) const;
    std::atomic<int> m_iFileListItemDelayMs{3000};
    // Copy, move, delete, generation downloads (...CopyMoveDelete.cpp).
    virtual void bwCopy_DoWork(const std::shared_ptr<const CopyArgs>& args);
    virtual void bwCopy_RunWorkerCompleted(const std::shared_ptr<const CopyArgs>& args);
    virtual void bwMove_DoWork(const std::shared_ptr<const MoveArgs>& args);
    virtual void bwMove_RunWorkerCompleted(const std::shared_ptr<const MoveArgs>& args);
    virtual void bwDelete_DoWork(const std::shared_ptr<const DeleteArgs>& args);
    virtual void bwDelete_RunWorkerCompleted(const std::shared_ptr<const DeleteArgs>& args);
    virtual void bwGenerationDownload_DoWork(const std::shared_ptr<const GenerationDownloadArgs>& args);
    virtual void bwGenerationDownload_RunWorkerCompleted(const std::shared_ptr<const GenerationDownloadArgs>& args);
    // Online editing (...DragDrop.cpp).
    virtual void bwOfficeFileEdit_DoWork(const std::shared_ptr<const OfficeFileEditArgs>& args);
    virtual void bwOfficeFileEdit_RunWorkerCompleted(const std::shared_ptr<const OfficeFileEditArgs>& args);
    // The edit worker's steps on the GUI thread: -3 open the editor (url,
    // file id, list update type), -2 the document is being edited by
    // another user (file id, nickname). The worker's result code.
    virtual int bwOfficeFileEdit_ProgressChanged(int step, const std::string& text1, const std::string& text2,
                                                 char listUpdateType, const OfficeFileEditArgs& args);
    // The file detail leads to the generation download.
    virtual void bwGetFileDetail_DoWork(const std::shared_ptr<const GetFileDetailArgs>& args);
    virtual void bwGetFileDetail_RunWorkerCompleted(const std::shared_ptr<const GetFileDetailArgs>& args);
    virtual void bwGetRestoreFileList_DoWork(const std::shared_ptr<const GetRestoreFileListArgs>& args);
    virtual void bwGetRestoreFileList_RunWorkerCompleted(const std::shared_ptr<const GetRestoreFileListArgs>& args);

    // ---- What the workers share (...Transfers.cpp). --------------------------
    // Runs `step` on the GUI thread while the calling worker waits (a
    // worker's progress step); nothing when the window has closed. Whether
    // it ran.
    bool progressStep(const std::function<void()>& step);
    // A download on the worker's thread: the start notice, the items'
    // current names and sizes unless `refresh` is off, the engine (with the
    // target date, "" or "NO_PARAM" for none, and the generation, 0 for the
    // current file) into staging, the end notice, then each staged item
    // moved into `folder` without replacing anything. Items are copied, each
    // with its parent (a node's parent node, else the record's parent, else
    // `base`). Returns the run's result code.
    int downloadItems(const DownloadRunArgs& args, const std::string& targetDate, int generationNumber, bool refresh,
                      WorkerState& state);
    // Fills what every download run takes (GUI thread).
    void packDownloadRun(DownloadRunArgs* args, const FileData* fileData, const BrowserItems& items,
                         const std::string& downloadPath) const;

    // ==== Data model =========================================================
    // Besides the base's state (QVDFolderListInvoke.h). Everything is zero,
    // false, empty or null until the window loads. Worker triples live in
    // m_workers (BrowserWorkers.h): officeFileEdit, fileListItem, folders,
    // getRestoreFileList, getFileDetail, rootFolders and the sync-folder
    // search's cancel flag are this window's.

    // ---- Each folder tree: while set (a drag over it, its context menu), a
    // selection in it lists nothing.
    bool m_bOnlineStorageTreeNoProcessing = false;
    bool m_bSecuritySpaceTreeNoProcessing = false;

    // ---- Upload: per-file workers started and finished; server folders an
    // upload made, by local folder path; items skipped, by reason; whether
    // the run added rows to the list.
    int m_iEachUploadStartedCount = 0;
    int m_iEachUploadCompletedCount = 0;
    std::unordered_map<std::string, std::string> m_pa_htUploadParentFolderIdList;
    int64_t m_lNoauthorityFolderFileCount = 0;
    int64_t m_lFolderNameProhibitedCharactersCount = 0;
    int64_t m_lBackupFileEditingCount = 0;
    int64_t m_lFailedProcessViewOnlyCount = 0;
    bool m_bUploadAddedListItems = false;

    // ---- Thumbnails: workers started and finished, for the file list and
    // for the trees.
    int m_iEachFileListThumbStartedCount = 0;
    int m_iEachFileListThumbCompletedCount = 0;
    int m_iEachThumbStartedCount = 0;
    int m_iEachThumbCompletedCount = 0;
    // The batch of the page shown, while the batch of an earlier page ends.
    std::shared_ptr<const FileListThumbArgs> m_pendingFileListThumb;

    // ---- Window: loaded to the end of windowDidLoad (sizes are stored only
    // then); a resize by the user under way (column widths are not stored
    // meanwhile); minimised as the desktop last reported it.
    bool m_bWindowLoaded = false;
    bool m_bWindowResizing = false;
    bool m_bMiniaturizable = false;

    // ---- Download: from the download worker's start notice to its
    // completion notice (isDownloading); the next download was started from
    // the generation-download screen.
    bool m_bIsDownloading = false;
    std::atomic<bool> m_bGenerationDownloadFlg{false};

    // ---- Trees: their contents and pictures; the tree whose context menu
    // is open; the file id of the tree node selected last.
    ImageList m_pa_htImageListTreeSmall;
    ImageList m_pa_htImageListFileListLarge;
    ImageList m_pa_htImageListFileListSmall;
    QPointer<QWidget> m_treeRightClickMenuSender;
    std::string m_pa_chPrevSelectedFileId;
    // Set while the window moves a tree's selection itself (the listed
    // folder's node, an opened backup root): the change lists nothing.
    bool m_bTreesFollowingList = false;
    // The page the list shows (listedPageKey).
    std::string m_sListedPageKey;

    // ---- Online editing: re-entry guard of the monitoring tick; the editor
    // windows, by the handle their browser-list entry keeps.
    bool m_bBrowserMonitoringIsBusy = false;
    std::map<const void*, std::shared_ptr<QVDBrowserWindow>> m_editorWindows;

    // ---- Keyword search inside the sync-folder root: every member folder's
    // id, and per page the folder index and offset it starts at (the page
    // count of that mode).
    std::vector<std::string> m_p_cSyncOwnerMemberFolderIdList;
    std::vector<int64_t> m_p_cSyncOwnerMemberFolderSearchIdxList;
    std::vector<int64_t> m_p_cSyncOwnerMemberFolderSearchOffsetList;

    // ---- Copy and move: the distinct result codes of items that failed
    // without stopping the run.
    std::vector<int> m_p_cCopySkipErrorList;
    std::vector<int> m_p_cMoveSkipErrorList;

    // ---- Search: the search button has shown the retrieving state already.
    bool m_bSerchModeFlg = false;

    // ---- Timers (Clock seam): the status message every 0.1 s, the
    // online-editing monitor every 1 s, the first sleep check, the end of a
    // resize by the user.
    std::unique_ptr<ClockTimer> m_p_tmrMessage;
    std::unique_ptr<ClockTimer> m_p_tmrBrowserMonitoring;
    std::unique_ptr<ClockTimer> m_p_tmrSleepCheck;
    std::unique_ptr<ClockTimer> m_p_tmrLiveResize;

    // ---- Held while transfers or backups run (see chkSleepSetting).
    std::unique_ptr<SleepInhibitor> m_sleepInhibitor;
    bool m_bSleepCheckDone = false;

private:
    // A node chosen in a tree (a new selection or a click): lists its folder
    // unless it is the folder listed or asked for last.
    void treeNodeChosen(QVDOutlineView* view, QVDTreeNode* node);
    // The first display's steps 1 to 17; the first failure of a checked step.
    int loadWindow();
    void startTimers();
    // Runs the pattern-A reaction for the screen in `field`.
    void reactionA(std::shared_ptr<QVDWindowController>& field);
    // Pattern M's common part; true when the dialog's operation may start.
    bool reactionM(std::shared_ptr<QVDWindowController>& field, bool execFlg);
    // The reaction of the MyNumber and mail-notice screens.
    void reactionP(std::shared_ptr<QVDWindowController>& field, bool updateTheMenu);
    // Pattern D; the screen's outcome (nothing to do unless `proceed`).
    ChildScreenOutcome reactionD(std::shared_ptr<QVDWindowController>& field, int formId);
    // The sync-folder screens' common part: the screen let go with what it
    // was handed; false when nothing more is to be done (the browser has
    // closed, or closes with the session's end).
    bool reactionS(std::shared_ptr<QVDWindowController>& field, int screenKey, ChildScreenOutcome* outcome,
                   SyncFolderHandOver* handed);
    // The steps that follow a sync-folder screen: the new folder's node under
    // its parent and, while the parent is listed (not search results), its
    // row; a changed name on the item's node and row; the deleted folder's
    // node and, when its parent is `listedParent`, its row.
    void syncFolderAdded(const FileData* parentFileData, const FileData* added);
    void syncFolderRenamed(const BrowserItem& item, const std::string& newName);
    void syncFolderDeleted(const FileData* listedParent, const FileData* deleted);
    // A child closing with the parent-close flag and a form id closes the
    // browser with it; true when it did.
    bool closeForChild(const QVDWindowController& child);
    // Closes every key of a list with the close operation of its kind.
    void closeScreenList(ScreenList* list);

    // ---- Folder trees and file list (...TreeAndList.cpp).
    struct ListRequest;
    // A folder-tree worker's body and completion for either tree.
    void runFolderListWorker(const FolderListArgs& args, bool securitySpace);
    void folderListCompleted(bool securitySpace);
    // A folder-tree worker's progress step on the GUI thread (waited for).
    void folderListProgress(bool securitySpace, int step, const std::string& folderId, const FileList* page);
    // The file-list worker's steps: what it lists, the listing itself,
    // the parents of search results, its progress and display steps.
    int listFolder(const ListRequest& request, const FileData& folder, FileList* page, const SessionIds& session);
    int searchInFolder(const ListRequest& request, const FileData& folder, FileList* page, const SessionIds& session);
    int attachSearchParents(FileList* page, const SessionIds& session);
    void fileListProgress(int step, const FileList* page, int newDispMode, int* result);
    // Shows a listed page; the page shown again keeps the user's place in
    // the list (listedPageKey names a page: folder, mode, keyword, page,
    // sort).
    int displayFileListPage(const FileList* page, int newDispMode);
    std::string listedPageKey() const;
    // Both trees share these.
    QVDTreeController* treeController(bool securitySpace) const;
    void beforeExpand(QVDTreeNode* node, bool securitySpace);
    void listTreeNode(QVDTreeNode* node);
    int treeDragOver(QVDTreeNode* node, const QMimeData* data, bool securitySpace);
    void treeDragDrop(const QMimeData* data, bool securitySpace);
    // Whether a drag brings files of this machine (m_bDataFormatsFileDrop,
    // set by the drag-over) or the rows of the browser's own running drag.
    bool dropCarriesSomething(const QMimeData* data) const;
    // The browser's own drag has ended: its items go.
    void internalDragEnded();
    bool treeItemDrag(QVDTreeNode* node, bool securitySpace);
    void treeKeyDown(int keyCode, bool securitySpace);
    // Copy, cut or paste (kKeyCopy, kKeyCut, kKeyPaste) on a node of a tree,
    // as far as the rules allow: the keys' selected node, the tree menu's
    // right-clicked node.
    void treeCommand(int keyCode, bool securitySpace, QVDTreeNode* node);
    // A tree menu item: the command on the tree menu's node (...Commands.cpp).
    void treeMenuCommand(int keyCode);
    // Uploads local files into a folder, or opens the tag input first. 0 or
    // the launcher's result.
    int uploadOrAskTags(const std::vector<std::string>& pathList, const FileData* toFileData, int toControl);

    // ---- Toolbar and list events (...Events.cpp).
    // The local files a drag or the clipboard carries (their paths).
    static std::vector<std::string> localFilesOf(const QMimeData* data);
    // The list's selection as items, and the rules' answer for it.
    BrowserItems selectedItems() const;
    CommandFlags listCommandFlags(const BrowserItems& selection, int itemType);
    // Where a paste or drop into the list goes: the first selected item's
    // folder record, else the folder listed.
    const FileData* listDestination() const;
    // Lists the folder shown again from the page now set. 0 or the result.
    int listCurrentFolder(int newDispMode = 0);
    bool syncFolderSearchMode() const;
    // Opens a settings-menu form at its default place.
    void openSettingsForm(int formId, bool groupB = false);
    void switchDispMode(int newDispMode);

    // ---- Copy, move, delete, generation downloads (...CopyMoveDelete.cpp).
    // The state of one copy run, shared by its levels.
    struct CopyRun;
    // What the same-name dialog answered.
    struct CopyAnswer {
        bool result = false;
        bool isChecked = false;
        char overwriteFlg = 0;
    };
    // Copies one item into `target` (worker thread); see the .cpp.
    int bwCopyEachFile_DoWork(CopyRun& run, const FileData& target, const FileData& item, FileList* confirmFileList,
                              bool needConfirmItem, char* overwriteFlg, bool* isCheckedForAll);
    // Merges the source folder into the target's folder of the same name.
    int bwCopyOverwriteSameNameFolder_DoWork(CopyRun& run, const FileData& target, const FileData& source,
                                             char* overwriteFlg, bool* isCheckedForAll);
    // Copies each entry of `entries` into `target` as a level of a merge does.
    int copyLevel(CopyRun& run, const FileData& target, const std::vector<const FileData*>& entries,
                  FileList* confirmFileList, bool confirmEach, char* levelFlg, bool* levelChecked, char* overwriteFlg,
                  bool* isCheckedForAll);
    // The same-name dialog for one item (GUI thread).
    CopyAnswer showCopyConfirmScreen(const QString& fileName, const QString& folderPath);
    // The GUI-thread steps the copy, move and delete workers wait for.
    void bwCopy_ProgressChanged(const FileData& target);
    void bwMove_ProgressChanged(bool failed, const BrowserItems& items, const FileData* fromFileData,
                                const FileData* toFileData);
    void bwDelete_ProgressChanged(const BrowserItems& items, const FileData* parentFileData);
    void bwGetFileDetail_ProgressChanged(const FileData& fileData, int procMode);
    // Reloads a folder's node of the trees: its children go and are fetched
    // again when it expands.
    void refreshFolderNode(const FileData* folder);
    // Whether the list shows the folder.
    bool listShows(const FileData* folder) const;
    int openGenerationDownloadSettingsScreen(const FileData* fileData, std::unique_ptr<GenerationList> generationList,
                                             const RestorePointList* restorePointList);
};

}  // namespace tenmori
