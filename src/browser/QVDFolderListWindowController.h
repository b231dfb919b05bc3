#pragma once

#include <QPointer>
#include <cstdint>
#include <functional>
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

namespace tenmori {

class BrowserData;
class ClockTimer;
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
    // The close button: never closes the window; minimises it while a user
    // is logged in. Always false.
    bool windowShouldClose();
    // Stops the timers, cancels every worker, closes every child screen.
    void windowWillClose() override;
    // The window came to the front: so does its open modal child.
    void windowActivated();
    // Stores the window's size and the list's column widths (once loaded).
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
    // Pattern M: the modal dialogs, with what they reported (their openers
    // read it from the dialog kept in the base's field).
    void closedRestoreSettings2Screen();
    void closedTagInputScreen(const TagInputOutcome& outcome);
    void closedRenameScreen(const RenameOutcome& outcome);
    void closedCreateFolderScreen(const CreateFolderOutcome& outcome);
    void closedDeleteConfirmScreen(const DeleteConfirmOutcome& outcome);
    void closedGenerationDownloadSettingsScreen(const GenerationDownloadOutcome& outcome);
    // The screens several of which may be open, by their key.
    void closedPreviewScreen(QVDWindowController* sender, const std::string& screenKey);
    void closedPropertyScreen(QVDWindowController* sender, const std::string& screenKey);
    void closedDownloadingScreen(QVDWindowController* sender, const std::string& screenKey);
    // An online-editing session whose editor window has closed.
    void closedBrowser(BrowserData* browserData);

    // ==== Logout (QVDFolderListWindowControllerLogout.cpp) ====================
    // The questions about what runs, then the logout worker.
    void tmiLogout_Click();

    // ==== Folder trees and file list (QVDFolderListWindowControllerTreeAndList.cpp)
    // A folder of the online-storage tree was selected (also the first root
    // folder when the window loads).
    virtual void trvOnlineStorage_AfterSelect(QVDTreeNode* node);

    // ==== Toolbar, settings menu and file-list events (...Events.cpp) ========
    void updateMenu() override;

    // ==== Upload and download (QVDFolderListWindowControllerTransfers.cpp) ====
    // The download worker's start and completion notices: a new downloading
    // window opens; the latest one shows the outcome of the counts.
    void downloadStarted();
    void downloadCompleted(int64_t downloadSucceededCount, int64_t downloadFailedCount);
    // Items a download could not move into the chosen folder stayed where
    // they were staged: the latest downloading window shows the corrected
    // counts and the user is told where the items are.
    void downloadItemsKept(int64_t downloadSucceededCount, int64_t downloadFailedCount,
                           const std::vector<std::string>& keptPaths);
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
    // Refreshes the one list item of that file id. 0 or a result code.
    virtual int asyncFileListItem(const char* fileId);

    // ==== Drag and drop, online editing (QVDFolderListWindowControllerDragDrop.cpp)
    // Opens the document for editing ("0") or a copy of it ("1").
    virtual int asyncOfficeFileEdit(const char* fileId, const char* editType);

    // ==== Copy, move, delete, generation downloads (...CopyMoveDelete.cpp) ===
    // Fetches the item's record at the target date, then downloads the
    // items at that date. 0.
    virtual int asyncGetRestoreFileList(const FileData* fileData, const BrowserItems& items,
                                        const std::string& downloadPath, const std::string& fromFileId,
                                        const std::string& targetDate);

    // ==== Read access for the window's parts and for tests ====================
    bool windowLoaded() const { return m_bWindowLoaded; }
    bool windowResizing() const { return m_bWindowResizing; }
    bool miniaturized() const { return m_bMiniaturizable; }
    bool generationDownloadFlg() const { return m_bGenerationDownloadFlg; }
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
    virtual void bwGetFileDetail_DoWork(const std::shared_ptr<const GetFileDetailArgs>& args);
    virtual void bwGetFileDetail_RunWorkerCompleted(const std::shared_ptr<const GetFileDetailArgs>& args);
    // Copy, move, delete, generation downloads (...CopyMoveDelete.cpp).
    virtual void bwCopy_DoWork(const std::shared_ptr<const CopyArgs>& args);
    virtual void bwCopy_RunWorkerCompleted(const std::shared_ptr<const CopyArgs>& args);
    virtual void bwMove_DoWork(const std::shared_ptr<const MoveArgs>& args);
    virtual void bwMove_RunWorkerCompleted(const std::shared_ptr<const MoveArgs>& args);
    virtual void bwDelete_DoWork(const std::shared_ptr<const DeleteArgs>& args);
    virtual void bwDelete_RunWorkerCompleted(const std::shared_ptr<const DeleteArgs>& args);
    virtual void bwGenerationDownload_DoWork(const std::shared_ptr<const GenerationDownloadArgs>& args);
    virtual void bwGenerationDownload_RunWorkerCompleted(const std::shared_ptr<const GenerationDownloadArgs>& args);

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
    int downloadItems(const SessionIds& sessionIds, const FileData* base, const BrowserItems& items,
                      const std::string& folder, const std::string& targetDate, int generationNumber, bool refresh,
                      WorkerState& state);

    // ==== Data model =========================================================
    // Besides the base's state (QVDFolderListInvoke.h). Everything is zero,
    // false, empty or null until the window loads. Worker triples live in
    // m_workers (BrowserWorkers.h): officeFileEdit, fileListItem, folders,
    // getRestoreFileList, getFileDetail, rootFolders and the sync-folder
    // search's cancel flag are this window's.

    // ---- Drag state of each folder tree (tree events).
    bool m_bOnlineStorageTreeNoProcessing = false;
    bool m_bSecuritySpaceTreeNoProcessing = false;

    // ---- Upload: per-file workers started and finished; server folders an
    // upload made, by local folder path; items skipped, by reason.
    int m_iEachUploadStartedCount = 0;
    int m_iEachUploadCompletedCount = 0;
    std::unordered_map<std::string, std::string> m_pa_htUploadParentFolderIdList;
    int64_t m_lNoauthorityFolderFileCount = 0;
    int64_t m_lFolderNameProhibitedCharactersCount = 0;
    int64_t m_lBackupFileEditingCount = 0;
    int64_t m_lFailedProcessViewOnlyCount = 0;

    // ---- Thumbnails: workers started and finished, for the file list and
    // for the trees.
    int m_iEachFileListThumbStartedCount = 0;
    int m_iEachFileListThumbCompletedCount = 0;
    int m_iEachThumbStartedCount = 0;
    int m_iEachThumbCompletedCount = 0;

    // ---- Window: loaded to the end of windowDidLoad (sizes are stored only
    // then); a resize by the user under way (column widths are not stored
    // meanwhile); minimised (the file-list worker then leaves the retrieving
    // state shown).
    bool m_bWindowLoaded = false;
    bool m_bWindowResizing = false;
    bool m_bMiniaturizable = false;

    // ---- Download: from the download worker's start notice to its
    // completion notice (isDownloading); the next download was started from
    // the generation-download screen.
    bool m_bIsDownloading = false;
    bool m_bGenerationDownloadFlg = false;

    // ---- Trees: their contents and pictures; the tree whose context menu
    // is open; the file id of the tree node selected last.
    ImageList m_pa_htImageListTreeSmall;
    ImageList m_pa_htImageListFileListLarge;
    ImageList m_pa_htImageListFileListSmall;
    QPointer<QWidget> m_treeRightClickMenuSender;
    std::string m_pa_chPrevSelectedFileId;

    // ---- Online editing: re-entry guard of the monitoring tick.
    bool m_bBrowserMonitoringIsBusy = false;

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
    // A child closing with the parent-close flag and a form id closes the
    // browser with it; true when it did.
    bool closeForChild(const QVDWindowController& child);
    // Closes every key of a list with the close operation of its kind.
    void closeScreenList(ScreenList* list);
    // The generation-download settings opened with restore points closed:
    // its outcome goes to closedGenerationDownloadSettingsScreen.
    void closedGenerationScreenOfRestorePoints();
};

}  // namespace tenmori
