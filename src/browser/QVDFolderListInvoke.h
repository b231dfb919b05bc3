#pragma once

#include <QColor>
#include <QHash>
#include <QPixmap>
#include <QString>
#include <QVariant>
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "browser/BrowserDialogOutcomes.h"
#include "browser/BrowserItem.h"
#include "browser/BrowserMenus.h"
#include "browser/BrowserWorkers.h"
#include "browser/ChildScreenFactories.h"
#include "browser/state/FormTable.h"
#include "browser/state/MenuRules.h"
#include "browser/state/NavigationHistory.h"
#include "browser/state/SyncUpdateMarks.h"
#include "platform/ui/Clock.h"
#include "ui/QVDExWindowController.h"

class QLabel;
class QLineEdit;
class QTableView;
class QTreeView;
class QWidget;

namespace tenmori {

class BrowserList;
class FileData;
class FileList;
class QVDArrayController;
class QVDButton;
class QVDImageView;
class QVDLink;
class QVDListViewItem;
class QVDLoadingWindowController;
class QVDTreeController;
class QVDTreeNode;

// Image key -> picture: the small images of the trees, the large and small
// images of the file list.
using ImageList = QHash<QString, QPixmap>;

// The breadcrumb's controls: the lead label in front of it, the panel
// holding the levels and six picture and link pairs.
struct BreadcrumbControls {
    QLabel* leadLabel = nullptr;
    QWidget* panel = nullptr;
    std::array<QVDImageView*, 6> pictures{};
    std::array<QVDLink*, 6> labels{};
};

// The storage browser's state and the operations that draw it.
//
// The browser window (QVDFolderListWindowController) derives from this class
// and owns the controls; every drawing operation here takes the controls it
// changes as arguments and returns 0, or 9005 when a control or record it
// needs is missing. The rules behind the drawing (paging, breadcrumb,
// navigation, history, image keys, badges, texts) live in browser/state/
// without widgets.
//
// The launchers (async...) and busy tests (is...) are empty here and
// overridden by the window. Everything runs on the GUI thread except
// getFileCountSumAndFileSizeSum, which the copy and move workers call.
//
// Where the code lives (one file per area; a later area adds its own file
// and declares its members in a section of its own below):
//   QVDFolderListInvoke.cpp            life cycle, records, image lists, activation, forced displays
//   QVDFolderListInvokeDisplay.cpp     trees, file list, paging bar, breadcrumb, header areas
//   QVDFolderListInvokeNavigation.cpp  page jump, reload, select all, history, go to a folder
//   QVDFolderListInvokeItems.cpp       making, adding, updating and removing list items
//   QVDFolderListInvokeTree.cpp        adding and removing tree nodes, virtual roots, tree animation
//   QVDFolderListInvokeOverlay.cpp     retrieving overlay, move questions, count and size sums
//   QVDFolderListInvokeAsync.cpp       the empty launchers and busy tests
//   QVDFolderListInvokeForms.cpp       form dispatch and the group screens
//   QVDFolderListInvokeClipboard.cpp   the clipboard: copy, cut, paste, the move and copy rules
//   QVDFolderListInvokeMenus.cpp       the context menus, their enable rules and commands
//   QVDFolderListInvokeScreens.cpp     dialogs and several-at-a-time screens
// Helpers: BrowserItem (items handed to operations), BrowserWorkers (worker
// flags), BrowserViews (the window's controls), TreeNodes, CountAndSize,
// BrowserImages; the rules without widgets in browser/state/.
class QVDFolderListInvoke : public QVDExWindowController {
    Q_OBJECT
public:
    // Screens several of which may be open, by key.
    using ScreenList = std::unordered_map<std::string, std::shared_ptr<QVDWindowController>>;

    explicit QVDFolderListInvoke(QObject* parent = nullptr);
    ~QVDFolderListInvoke() override;

    // ==== Life cycle (QVDFolderListInvoke.cpp) ================================
    // The records the window makes when it loads, in this order; each 0 or
    // 9004.
    int makeVirtualManualbackupfolderData();
    int makeVirtualAutobackupfolderData();
    int makeFileListFileData();
    int makePreviewScreenList();
    int makePropertyScreenList();
    int makeDownloadingScreenList();
    int makeHistoryList();
    int makeBrowserList();

    // The built-in images by key: the trees' small images with the loading
    // frames; the file list's large and small images. Each first empties
    // the list; 9005 for a null list.
    int initTreeImageList(ImageList* imageList);
    int initFileListImageList(ImageList* imageListLarge, ImageList* imageListSmall);

    // ==== Window activation and forced screens (QVDFolderListInvoke.cpp) ======
    void activateScreen();
    // The first open modal child comes to the front.
    void activateModalWindow();
    // Property, preview and detail windows, then the first visible of backup
    // state, restore state, auto-delete list, backup settings and about.
    void activateModelessWindow();
    // A finished backup or restore run asked to be shown (ids of
    // QVDExWindowController): opens its state screen. 0 or the first error;
    // a run not shown because a screen waits for a change's answer
    // (kScreenKept) is forgotten: the user asks for it again.
    int forceDisplayHistory();
    int forceDisplayAutoDeleteList();
    int forceDisplayAutoDeleteMailSettings();

    // ==== Display operations (QVDFolderListInvokeDisplay.cpp) =================
    // Both trees; the first error.
    int dispFolderList(QVDTreeController* treeControllerOnlineStorage, QTreeView* outlineViewOnlineStorage,
                       QVDTreeController* treeControllerSecuritySpace, QTreeView* outlineViewSecuritySpace);
    // The online-storage tree: its root and the root folders, the first one
    // selected.
    int dispOnlineStorageFolderList(QVDTreeController* treeController, QTreeView* outlineView);
    // The security-area tree: its root and, on plan '2', the two virtual
    // backup roots; nothing selected.
    int dispSecuritySpaceFolderList(QVDTreeController* treeController, QTreeView* outlineView);
    // One page of the file list from `fileList` (at most 100 items); sets the
    // last page. `newDispMode` other than 0 switches the view first.
    int dispFileList(QVDArrayController* arrayController, QWidget* iconFileList, QWidget* listFileList,
                     QTableView* tableView, QVDButton* dispIconButton, QVDButton* dispListButton,
                     const FileList* fileList, int newDispMode, const ImageList* fileListLarge);
    // `syncOwnerMemberFolderSearchIdxList`: the page starts of a keyword
    // search in the sync-folder root; null when there is none.
    int dispPaging(QVDButton* pagingFirstButton, QVDButton* pagingBackButton, QLineEdit* currentPageTextField,
                   QLabel* pageSeparatorLabel, QLabel* lastPageLabel, QVDButton* pagingNextButton,
                   QVDButton* pagingLastButton, const std::vector<int64_t>* syncOwnerMemberFolderSearchIdxList);
    int initPankuzu(const BreadcrumbControls& breadcrumb);
    int dispPankuzu(const BreadcrumbControls& breadcrumb);
    // Places the levels the breadcrumb shows again, for the width its panel
    // has now (the window was resized: its layout gave every level the
    // width of an empty one).
    void placePankuzu(const BreadcrumbControls& breadcrumb);
    int dispSearchArea(QLineEdit* searchField, QWidget* searchButton);
    int dispNaviArea(QVDButton* naviBackButton, QVDButton* naviForwardButton, QVDButton* naviTopButton);
    int dispNickname(QLabel* nicknameLabel);
    // 1 list view, 2 icon view; the mode is stored in WindowSettings and
    // saved (the save's result).
    int changeFileListDispMode(QWidget* iconFileList, QWidget* listFileList, QVDButton* dispIconButton,
                               QVDButton* dispListButton, int newDispMode);

    // ==== Navigation (QVDFolderListInvokeNavigation.cpp) ======================
    // The page typed into the field: 1142 (logged, the field reset) for
    // anything but a page from 1 to the last; the same page loads nothing.
    int pageJump(QLineEdit* currentPageTextField);
    // Lists the current folder again (not the virtual roots). While another
    // listing runs, the folder is listed again once that one has ended (if
    // it is still the folder listed then).
    void reloadFileList(bool sleepFlg);
    // Runs `start` (which starts a listing) now, or, while another listing
    // runs, once that one has ended: the latest one asked for waits, in
    // place of any earlier one and of a re-list.
    void listWhenFree(std::function<void()> start);
    // At the end of a listing: starts the listing that waits for it, if
    // any. True when one started.
    bool startWaitingListing();
    void dropWaitingListings();
    void allSelectedFileList(QVDArrayController* arrayController);
    // Adds the folder to the back/forward history.
    void addHistory(const FileData* fileData);
    // Lists the folder with that id from its first page; nothing while a
    // listing runs (its mode, page and keyword stay).
    int gotoFileId(const char* fileId, bool addHistoryFlg);

    // ==== List items (QVDFolderListInvokeItems.cpp) ===========================
    // Fills `item` for the record: image key, flags, sync-folder update
    // mark, size and date texts, thumbnail, badge and row colour. 0, or the
    // failure of the size or date text (the item keeps what was filled).
    int makeListViewItem(QVDListViewItem* item, const FileData* fileData, const QString& defaultImageKey,
                         const QColor& backgroundColor, const ImageList* fileListLarge);
    // Adds an item for the record, or updates the listed item of the same
    // file id. 9005 without controller or record.
    int addListViewItem(QVDArrayController* arrayController, QWidget* iconFileList, QWidget* listFileList,
                        const ImageList* fileListLarge, const FileData* fileData);
    int addListViewItem(QVDArrayController* arrayController, QWidget* iconFileList, QWidget* listFileList,
                        const ImageList* fileListLarge, const BrowserItems& items);
    // Removes the last listed item with the record's file id.
    void deleteListViewItem(QVDArrayController* arrayController, QWidget* iconFileList, QWidget* listFileList,
                            const FileData* fileData);
    // Removes the item of each (by its previous record with `oldFileData`),
    // then colours the rows again.
    void deleteListViewItem(QVDArrayController* arrayController, QWidget* iconFileList, QWidget* listFileList,
                            const BrowserItems& items, bool oldFileData);

    // ==== Tree nodes (QVDFolderListInvokeTree.cpp) ============================
    // Adds a folder node under the parent's node, when the parent's children
    // have been fetched and it has no node of that id yet.
    void addTreeNode(QVDTreeController* treeController, QTreeView* outlineView, const FileData* parentFileData,
                     const FileData* fileData);
    // Each item goes to the security-area tree or the online-storage tree.
    void addTreeNode(QVDTreeController* treeControllerOnlineStorage, QTreeView* outlineViewOnlineStorage,
                     QVDTreeController* treeControllerSecuritySpace, QTreeView* outlineViewSecuritySpace,
                     const FileData* parentFileData, const BrowserItems& items);
    void deleteTreeNode(QVDTreeController* treeController, QTreeView* outlineView, const FileData* fileData);
    void deleteTreeNode(QVDTreeController* treeControllerOnlineStorage, QTreeView* outlineViewOnlineStorage,
                        QVDTreeController* treeControllerSecuritySpace, QTreeView* outlineViewSecuritySpace,
                        const BrowserItems& items, bool oldFileData);
    // The children of a virtual backup root node from the backup-folder
    // lists. 0.
    int dispSecuritySpaceFolderListDummy(QVDTreeNode* node);
    // The node's loading animation: `tick` runs every 0.07 s until
    // hideLoadingTreeIcon (the browser window steps the image key).
    void dispLoadingTreeIcon(QVDTreeNode* node, std::function<void(QVDTreeNode*)> tick);
    void hideLoadingTreeIcon(QVDTreeNode* node);

    // ==== Overlay, move confirmation, sums (QVDFolderListInvokeOverlay.cpp) ===
    // The busy layer over the browser's content while a list loads: a view
    // inside the browser's window (QVDLoadingWindowController), so it goes
    // wherever the window goes and nothing of it stands on the desktop
    // besides the window. The window keeps its size limits meanwhile: a
    // resize resizes the layer with it.
    void dispRetrieving();
    void hideRetrieving();
    void closeLoadingScreen();
    bool isRetrievingShown() const { return m_p_cLoadingScreen != nullptr; }
    // Local files on the system clipboard (the clipboard part of the
    // browser reads them).
    bool filePathExists();
    // Whether something can be pasted: local files on the clipboard or items
    // of the browser's own copy or cut.
    bool checkMoveCopyFiles();
    // The move questions; true to go ahead.
    bool showMoveConfirmDialog(bool autoDeleteWarning);
    // The entries and bytes a copy or move of the items takes (worker
    // thread). 0, 9005, or the listing's failure after the session-end steps.
    int getFileCountSumAndFileSizeSum(int64_t* fileCountSum, int64_t* fileSizeSum, const BrowserItems& items);

    // ==== Launchers and busy tests (QVDFolderListInvokeAsync.cpp) =============
    // Empty here; the browser window starts its workers in its overrides.
    // The short forms of asyncFileList and asyncFileListWithFileId call the
    // full ones with display mode 0; a class overriding a full form adds
    // `using QVDFolderListInvoke::asyncFileList;` (and ...WithFileId) so
    // the short form stays visible.
    virtual void asyncLogout();
    virtual void asyncOnlineStorageFolderList(QVDTreeNode* node);
    virtual void asyncSecuritySpaceFolderList(QVDTreeNode* node);
    int asyncFileList(const FileData* fileData, bool addHistoryFlg, bool sleepFlg);
    virtual int asyncFileList(const FileData* fileData, bool addHistoryFlg, int newDispMode, bool sleepFlg);
    int asyncFileListWithFileId(const char* fileId, bool addHistoryFlg);
    virtual int asyncFileListWithFileId(const char* fileId, bool addHistoryFlg, int newDispMode);
    virtual int asyncUpload(const std::vector<std::string>& pathList, const FileData* toFileData,
                            const std::vector<std::string>* tags, int toControl);
    virtual int asyncCopy(const BrowserItems& items, const FileData* toFileData, int fromControl, int toControl);
    virtual int asyncMove(const BrowserItems& items, const FileData* fromFileData, const FileData* toFileData,
                          int fromControl, int toControl);
    virtual int asyncDelete(const BrowserItems& items, const FileData* parentFileData, int fromControl);
    virtual int asyncRename(const BrowserItem& item, const std::string& fileName, int fromControl);
    virtual int asyncTagSettings(const BrowserItems& items, const std::vector<std::string>& tags);
    virtual int asyncDownload(const FileData* fileData, const BrowserItems& items, const std::string& downloadPath,
                              const std::string& targetDate);
    virtual int asyncCreateFolder(const FileData* parentFileData, int fromControl, const std::string& fileName);
    virtual int asyncLoadRestorePoint(const FileData* fileData, int procMode);
    virtual int asyncSize(const BrowserItems& items);
    virtual int asyncTag(const BrowserItems& items);
    virtual void asyncFileListThumb(ImageList* imageListLarge, ImageList* imageListSmall, const std::string& fileId,
                                    int64_t page, const BrowserItems& items);
    virtual void asyncEachFileListThumb(ImageList* imageListLarge, ImageList* imageListSmall, const std::string& fileId,
                                        int64_t page, const BrowserItem& item, bool retrieveAll);
    virtual void asyncThumb(ImageList* imageList, const BrowserItems& items);
    virtual void asyncEachThumb(ImageList* imageList, QVDTreeNode* node, bool retrieveAll);
    virtual void asyncDispError(int resultCode);
    virtual int asyncGetFileDetail(const FileData* fileData, int procMode);
    virtual bool isCopying() const;
    virtual bool isMoving() const;
    virtual bool isDownloading() const;
    virtual bool isUploading() const;
    virtual bool isRestoring() const;
    virtual bool isDeleting() const;

    // ==== Form dispatch (QVDFolderListInvokeForms.cpp) ========================
    // The screens opened by form id (browser/state/FormTable.h), made by the
    // factories other libraries register (ChildScreenFactories.h). Every
    // operation returns 0 or the first non-zero result of a step.
    int openForm(int formGroup, int formId);
    int openFormA(int formId);
    // Closes every other group-A screen (kGroupARule), then opens the form;
    // the run ids are those of the backup or restore run to show (forms 2, 4).
    // A screen waiting for a change's answer is not closed (closeGroupAScreen):
    // kScreenKept, and the form does not open.
    int openFormA(int formId, const char* forceDisplayClientAutobackupId, const char* forceDisplayClientRestoreId);
    int openFormB(int formId);
    int openFormC(int formId);
    int openFormZ(int formId);
    // 29: param1 the listed folder's id; 30: param1 the document, param2
    // the nickname of the user editing it.
    int openFormD(int formId, const char* param1 = nullptr, const char* param2 = nullptr, const char* param3 = nullptr);
    int closeAllFormA();
    int closeAllFormB() { return 0; }
    int closeAllFormC() { return 0; }
    int closeAllFormZ() { return 0; }
    int closeAllFormD() { return 0; }
    // Rebuilds the window's menu; nothing here.
    virtual void updateMenu() {}

    // Each screen: open (make it, or bring the open one forward), close
    // (its closed event cleared first, so no closed reaction runs) and the
    // closed reaction, which the browser window implements; here it only
    // lets the screen go.
    int openAboutScreen();
    int closeAboutScreen();  // only hides the about window while it exports the log
    virtual void closedAboutScreen();
    int openBackupSettingsScreen();
    int closeBackupSettingsScreen();
    virtual void closedBackupSettingsScreen();
    int openBackupStateScreen() { return openBackupStateScreen(nullptr); }
    int openBackupStateScreen(const char* forceDisplayClientAutobackupId);
    int closeBackupStateScreen();
    virtual void closedBackupStateScreen();
    int openNoticeSettingsScreen();
    int closeNoticeSettingsScreen();
    virtual void closedNoticeSettingsScreen();
    int openOtherSettingsScreen();
    int closeOtherSettingsScreen();
    virtual void closedOtherSettingsScreen();
    int openRestoreStateScreen() { return openRestoreStateScreen(nullptr); }
    int openRestoreStateScreen(const char* forceDisplayClientRestoreId);
    int closeRestoreStateScreen();
    virtual void closedRestoreStateScreen();
    int openAutoDeleteListScreen();
    int closeAutoDeleteListScreen();
    virtual void closedAutoDeleteListScreen();
    // Modal: returns when the screen has closed. Closed by the group-A rule.
    int openZARN0200Window();
    virtual void closedZARN0200Window();
    int openZARP0010Window();
    int closeZARP0010Window();
    virtual void closedZARP0010Window();
    int openZARP0030Window();
    int closeZARP0030Window();
    virtual void closedZARP0030Window();
    // Modal: return when the screen has closed.
    int openOfficeNewScreen(const char* parentFileId);
    int closeOfficeNewScreen();
    virtual void closedOfficeNewScreen();
    int openOfficeExclusiveControlScreen(const char* fileId, const char* nickname);
    int closeOfficeExclusiveControlScreen();
    virtual void closedOfficeExclusiveControlScreen();
    // Form 20 has no screen.
    int openAdvancedSearchScreen() { return 0; }
    int closeAdvancedSearchScreen() { return 0; }
    // The origin the next child screen gets.
    QPointF childLocation() const { return m_pointLocation; }

    // ==== Clipboard and paste (QVDFolderListInvokeClipboard.cpp) ==============
    // The browser's own copy and cut, paste and the move and copy rules.
    // Every operation returns 0 or a result code; a missing argument or an
    // empty selection returns 0 and changes nothing. A copy or cut replaces
    // the clipboard; a paste of a copy leaves it, a finished move clears it
    // (clearClipboard). Local files on the system clipboard: QVDPasteboard.

    // A folder node of the online-storage tree (control 1) or of the
    // security-area tree (control 2); the node's parent folder is kept.
    int copyInOnlineStorage(QVDTreeNode* node);
    int cutInOnlineStorage(QVDTreeNode* node);
    int copyInSecuritySpace(QVDTreeNode* node);
    int cutInSecuritySpace(QVDTreeNode* node);
    // The selected items of the file list (control 3); the listed folder is
    // kept as their parent.
    int copyInFileList(QVDArrayController* arrayController);
    int cutInFileList(QVDArrayController* arrayController);
    // Pastes the clipboard into the node's folder or the given folder: a
    // copy asks first when the folder deletes automatically (1152) and
    // starts asyncCopy; a cut asks the move questions (1151, 1401) and
    // starts asyncMove towards control 1, 2 or 3. The tree forms do nothing
    // unless checkMoveCopyFiles. The launcher's result.
    int pasteInOnlineStorage(QVDTreeNode* node);
    int pasteInSecuritySpace(QVDTreeNode* node);
    int pasteInFileList(const FileData* destination);
    // What a paste command does: local files on the system clipboard are
    // uploaded into the destination (through the tag input when
    // checkOpenTagInputScreen asks for it); otherwise the matching paste
    // above. `toControl` 1 or 2 with the tree's node, 3 with the folder.
    int pasteClipboard(int toControl, QVDTreeNode* node, const FileData* destination);
    // Uploads open the tag input first: the upload setting is '1' and the
    // destination is not inside a sync folder.
    bool checkOpenTagInputScreen(const FileData* destination) const;
    // The move and copy rules (browser/state/MoveCopyRules.h) for the
    // items' records and the login's plan.
    bool checkMovable(const BrowserItems& items, const FileData* destination, int checkMode) const;
    bool checkCopyable(const BrowserItems& items, const FileData* destination, int checkMode) const;
    // The clipboard: 1, 2 or 3 where the items came from (0 after a move);
    // 1 cut, 2 copy, 0 nothing; the items; a copy of their parent folder.
    int clipboardSourceControl() const { return m_iSourceControl; }
    int clipboardSourceType() const { return m_iSourceType; }
    const BrowserItems& clipboardItems() const { return m_a_oSourceFileList; }
    const FileData* clipboardSourceParent() const { return m_p_cSourceParentFileData.get(); }
    // Empties the clipboard (a finished move).
    void clearClipboard();

    // ==== Context-menu rules (QVDFolderListInvokeMenus.cpp) ===================
    // The enable and visibility flags of the file-list and tree commands
    // (browser/state/MenuRules.h); the keys and drag and drop ask the same.
    //
    // Fills `info` for the current folder and the selected items (tree
    // nodes or list items), asked as `itemType` (browser::kItemTypeMenu,
    // ...DropTarget, ...DragStart): the folder rules, the item types, paste
    // (the clipboards, or the drag) and the Office licence. Nothing without
    // folder or record. A drag check resets m_bDataFormatsFileDrop.
    void checkRightClickMenuEnabled(const FileData* folder, const BrowserItems& selected, S_RIGHT_CLICK_MENU_INFO* info,
                                    int itemType);
    // The same for keyword-search results: each item judged alone in its
    // own folder, then combined.
    void checkRightClickMenuEnabled(const BrowserItems& selected, S_RIGHT_CLICK_MENU_INFO* info, int itemType);
    // The flags of the file list's selection as the menu, keys and drags
    // see them: search results or the listed folder.
    S_RIGHT_CLICK_MENU_INFO fileListMenuInfo(QVDArrayController* arrayController, int itemType);
    // Builds the file list's menu before it opens: every item hidden, then
    // enabled and shown by the flags, and the separators that go with the
    // shown items. 9005 without controller.
    int makeRightClickMenu(QVDArrayController* arrayController, const BrowserMenus& menus);
    // Builds a tree's menu for the clicked node: copy and cut as for the
    // node selected in its parent folder, paste as for the node's folder
    // with nothing selected; all three disabled without a node. 9005
    // without the menu.
    int makeTreeRightClickMenu(QVDTreeNode* node, const BrowserMenus& menus);
    // The file-list commands: nothing (0) without a selection, else the
    // result of what they start.
    int previewInFileList(QVDArrayController* arrayController);
    int renameInFileList(QVDArrayController* arrayController);
    int tagSettingsInFileList(QVDArrayController* arrayController);
    int deleteInFileList(QVDArrayController* arrayController);
    // Asks for a local folder, then downloads the items into it.
    int downloadInFileList(QVDArrayController* arrayController, const FileData* baseFileData);
    int propertyInFileList(QVDArrayController* arrayController);
    int restoreInFileList(QVDArrayController* arrayController);
    int generationDownloadInFileList(QVDArrayController* arrayController);
    int createFolderInFileList(const FileData* folder);

    // ==== Dialogs and several-at-a-time screens (QVDFolderListInvokeScreens.cpp)
    // Previews, details, properties, downloads, tag input, rename, new
    // folder, delete confirmation, generation download, the auto-delete and
    // sync-folder screens, online-editing sessions.
    //
    // Previews (or file details, for files without a preview), one per file
    // id: an open one comes to the front; 1144 (logged) when the new ones
    // would make more than 10, and nothing opens then.
    int openPreviewScreen(const BrowserItems& items);
    // A property window keyed by the file id for one item, else by a unique
    // text: an open one comes to the front. No limit.
    int openPropertyScreen(const BrowserItems& items);
    // (The downloading windows are the browser window's: openDownloadingScreen,
    // changeDownloadingScreen.)
    // The tag input, modal 0.1 s after the call: mode 1 uploads the local
    // paths into the folder, mode 2 sets the tags of the items. An open one
    // is reused.
    int openTagInputScreen(const std::vector<std::string>& pathList, const FileData* toFileData, int toControl);
    int openTagInputScreen(const BrowserItems& items, const std::string& tags, int toControl);
    int openTagInputScreen(const std::vector<std::string>& pathList, const FileData* toFileData,
                           const BrowserItems& items, const std::string& tags, int toControl);
    // The modal dialogs; each returns when its dialog has closed, after the
    // closed reaction (closedXxx with what the dialog reported).
    int openRenameScreen(const BrowserItem& item, const std::string& fileName, int fromControl);
    int openCreateFolderScreen(const FileData* parentFileData, int fromControl);
    int openDeleteConfirmScreen(const BrowserItems& items, const FileData* parentFileData, int fromControl);
    // The auto-delete settings of the selected items: a folder first
    // selected opens the folder screens (ZARN0160, confirmed in ZARN0161),
    // a file the file screens (ZARN0165, ZARN0166); each runs modal, and
    // the values entered go back and forth between a screen and its
    // confirmation. A confirmed setting reloads the list. 0 (nothing
    // without a selection).
    int autoDeleteFolderPath(QVDArrayController* arrayController);
    int openZARN0160Window();
    int openZARN0161Window();
    int openZARN0165Window();
    int openZARN0166Window();
    void closedZARN0160Window();
    void closedZARN0161Window();
    void closedZARN0165Window();
    void closedZARN0166Window();
    // The sync-folder screens of the file list's menu (kScreenSyncFolder...):
    // create a folder in the listed one, change, delete (or leave) and show
    // the first selected folder. Each opens only when none of its kind is
    // open (an open one comes to the front), runs modal and returns when it
    // has closed. 0 (nothing opens without a selection or without a screen
    // registered for it). The creation screen starts at the location
    // (0, 0).
    int openZARM0100Window(const FileData* parentFileData);
    int openZARM0110Window(const BrowserItems& selected);
    int openZARM0120Window(const BrowserItems& selected, const FileData* parentFileData);
    int openZARM0130Window(const BrowserItems& selected, const FileData* parentFileData);
    // Their closed reactions, which the browser window implements; here
    // they only let the screen go.
    virtual void closedZARM0100Window();
    virtual void closedZARM0110Window();
    virtual void closedZARM0120Window();
    virtual void closedZARM0130Window();
    // The editing sessions end with the browser window (its openBrowser
    // opens them); nothing to do here.
    int closeBrowser() { return 0; }
    // The closed reactions, which the browser window implements; here they
    // only let the screen go.
    virtual void closedPreviewScreen(QVDWindowController* sender, const std::string& screenKey);
    virtual void closedPropertyScreen(QVDWindowController* sender, const std::string& screenKey);
    virtual void closedDownloadingScreen(QVDWindowController* sender, const std::string& screenKey);
    // A property window worked out the size of a folder: the browser's
    // items of that folder keep it. GUI thread.
    virtual void folderSizeKnown(const std::string& fileId, int64_t size);
    virtual void closedTagInputScreen(const TagInputOutcome& outcome);
    virtual void closedRenameScreen(const RenameOutcome& outcome);
    virtual void closedCreateFolderScreen(const CreateFolderOutcome& outcome);
    virtual void closedDeleteConfirmScreen(const DeleteConfirmOutcome& outcome);
    // The close operations: each clears the screen's closed event, closes it
    // and lets it go; 0 (also when it is not open).
    int closePreviewScreen(const std::string& screenKey);
    int closePropertyScreen(const std::string& screenKey);
    int closeDownloadingScreen(const std::string& screenKey);
    int closeRestoreSettings2Screen();
    int closeTagInputScreen();
    int closeRenameScreen();
    int closeCreateFolderScreen();
    int closeDeleteConfirmScreen();
    int closeGenerationDownloadSettingsScreen();
    // The copy-settings window closes without asking anything.
    int closeCopySettingsWindow();

    // ==== Properties =========================================================
    bool fileListIsBusy() const { return m_workers->fileList.busy; }
    void setFileListIsBusy(bool busy) { m_workers->fileList.busy = busy; }
    // 1 folder listing, 2 keyword search results.
    int fileListApiMode() const { return m_iFileListApiMode; }
    void setFileListApiMode(int mode) { m_iFileListApiMode = mode; }
    const std::string& searchKeyword() const { return m_sSearchKeyword; }
    void setSearchKeyword(const std::string& keyword) { m_sSearchKeyword = keyword; }

    // Read access for the window's parts and for tests.
    const std::shared_ptr<BrowserWorkers>& workers() const { return m_workers; }
    FileData* fileListFileData() const { return m_p_cFileListFileData.get(); }
    FileData* virtualManualbackupfolderData() const { return m_p_cVirtualManualbackupfolderData.get(); }
    FileData* virtualAutobackupfolderData() const { return m_p_cVirtualAutobackupfolderData.get(); }
    int64_t currentPage() const { return m_lCurrentPage; }
    int64_t lastPage() const { return m_lLastPage; }
    const browser::NavigationHistory& history() const { return m_history; }

protected:
    // ==== Data model =========================================================
    // Every field is zero, false, empty or null after construction unless a
    // default is given. The shared records (login data, settings, root
    // folders, backup-folder lists, forced-logout flag, location) come from
    // QVDWindowController and QVDExWindowController.

    // ---- Virtual backup roots: the records behind the "手動バックアップ" and
    // "自動バックアップ" nodes of the security-area tree (plan '2').
    std::unique_ptr<FileData> m_p_cVirtualManualbackupfolderData;
    std::unique_ptr<FileData> m_p_cVirtualAutobackupfolderData;

    // ---- Current folder: the folder (or search scope) the file list shows;
    // refilled by each listing, never replaced.
    std::unique_ptr<FileData> m_p_cFileListFileData;

    // ---- Sort: "name" or "save_time", "asc" or "desc" (set when the window
    // loads).
    std::string m_sSort;
    std::string m_sOrder;

    // ---- Paging: the page shown and the last page, from 1.
    int64_t m_lCurrentPage = 1;
    int64_t m_lLastPage = 1;

    // ---- Listings asked for while another ran: the one the user chose
    // last; else a re-list of the folder of that id (after a wait when
    // asked so).
    std::function<void()> m_waitingListing;
    std::string m_sRelistFileId;
    bool m_bRelistSleep = false;

    // ---- History: the folders shown (file ids, at most 10) and the index of
    // the one shown (m_pa_historyList, m_iDispHistoryIdx).
    browser::NavigationHistory m_history;

    // ---- Clipboard: what the browser's own copy or cut holds. Source
    // control 1 online-storage tree, 2 security-area tree, 3 file list; type
    // 1 cut (move), 2 copy, 0 nothing; a copy of the items' parent folder.
    int m_iSourceControl = 0;
    std::unique_ptr<FileData> m_p_cSourceParentFileData;
    int m_iSourceType = 0;
    BrowserItems m_a_oSourceFileList;

    // ---- Drag and drop: the items dragged inside the browser, and whether
    // the drag carries local files.
    BrowserItems m_dropItems;
    bool m_bDataFormatsFileDrop = false;

    // ---- Worker state: one busy / cancel / result triple per worker
    // (BrowserWorkers.h); shared with the workers so it outlives the window.
    std::shared_ptr<BrowserWorkers> m_workers;

    // ---- Child screens: the single open instance of each (null when
    // closed), held by their common base; the comment names the screen's
    // class (cast with std::static_pointer_cast where its own members are
    // needed).
    std::shared_ptr<QVDWindowController> m_p_cAboutScreen;             // QVDAboutWindowController
    std::shared_ptr<QVDWindowController> m_p_cBackupSettingsScreen;    // QVDBackupSettingsWindowController
    std::shared_ptr<QVDWindowController> m_p_cBackupStateScreen;       // QVDBackupStateWindowController
    std::shared_ptr<QVDWindowController> m_p_cNoticeSettingsScreen;    // QVDNoticeSettingsWindowController
    std::shared_ptr<QVDWindowController> m_p_cOtherSettingsScreen;     // QVDOtherSettingsWindowController
    std::shared_ptr<QVDWindowController> m_p_cRestoreSettings2Screen;  // QVDRestoreSettings2WindowController
    std::shared_ptr<QVDWindowController>
        m_p_cGenerationDownloadSettingsScreen;                      // QVDGenerationDownloadSettingsWindowController
    std::shared_ptr<QVDWindowController> m_p_cRestoreStateScreen;   // QVDRestoreStateWindowController
    std::shared_ptr<QVDWindowController> m_p_cTagInputScreen;       // QVDTagInputWindowController
    std::shared_ptr<QVDWindowController> m_p_cRenameScreen;         // QVDRenameWindowController
    std::shared_ptr<QVDWindowController> m_p_cCreateFolderScreen;   // QVDCreateFolderWindowController
    std::shared_ptr<QVDWindowController> m_p_cDeleteConfirmScreen;  // QVDDeleteConfirmWindowController
    std::shared_ptr<QVDWindowController> m_p_cOfficeNewScreen;      // QVDOfficeNewWindowController
    std::shared_ptr<QVDWindowController>
        m_p_cOfficeExclusiveControlScreen;                           // QVDOfficeExclusiveControlWindowController
    std::shared_ptr<QVDWindowController> m_p_cAutoDeleteListScreen;  // QVDAutoDeleteListWindowController
    std::shared_ptr<QVDWindowController> m_p_cCopySettingsWindow;    // QVDCopySettingsWindowController
    std::shared_ptr<QVDWindowController> m_p_cZARN0160Window;        // QVDZARN0160WindowController
    std::shared_ptr<QVDWindowController> m_p_cZARN0161Window;        // QVDZARN0161WindowController
    std::shared_ptr<QVDWindowController> m_p_cZARN0165Window;        // QVDZARN0165WindowController
    std::shared_ptr<QVDWindowController> m_p_cZARN0166Window;        // QVDZARN0166WindowController
    std::shared_ptr<QVDWindowController> m_p_cZARN0200Window;        // QVDZARN0200WindowController
    std::shared_ptr<QVDWindowController> m_p_cZARP0010Window;        // QVDZARP0010WindowController
    std::shared_ptr<QVDWindowController> m_p_cZARP0030Window;        // QVDZARP0030WindowController
    std::shared_ptr<QVDWindowController> m_p_cZARM0100Window;        // QVDZARM0100WindowController
    std::shared_ptr<QVDWindowController> m_p_cZARM0110Window;        // QVDZARM0110WindowController
    std::shared_ptr<QVDWindowController> m_p_cZARM0120Window;        // QVDZARM0120WindowController
    std::shared_ptr<QVDWindowController> m_p_cZARM0130Window;        // QVDZARM0130WindowController
    // The busy layer while a list loads (dispRetrieving to hideRetrieving).
    std::unique_ptr<QVDLoadingWindowController> m_p_cLoadingScreen;

    // ---- Lists of screens several of which may be open: previews and file
    // details by file id; property windows by file id (one item) or a unique
    // text; downloading windows by the decimal text of a number drawn from
    // m_lScreenKeyMax.
    std::unique_ptr<ScreenList> m_pa_htPreviewScreenList;
    std::unique_ptr<ScreenList> m_pa_htPropertyScreenList;
    std::unique_ptr<ScreenList> m_pa_htDownloadingScreenList;
    int64_t m_lScreenKeyMax = 0;

    // ---- Online editing: the web-browser sessions opened for editing.
    std::unique_ptr<BrowserList> m_p_cBrowserList;

    // ---- Auto-delete hand-off: the items selected when the settings
    // started, the values entered so far, the mail-notice choice and the
    // thumbnails carried between the settings and confirmation screens.
    BrowserItems requestFiles;
    QVariantMap autoSettingData;
    char autoDeleteMailNotice = 0;
    QVariantList imageList;

    // ---- Sync-folder screens: what the open one was handed (the listed
    // folder and the first selected item), by its key; its closed reaction
    // takes it (takeSyncFolderHandOver).
    struct SyncFolderHandOver {
        std::shared_ptr<const FileData> parentFileData;
        BrowserItem item;
    };
    std::unordered_map<int, SyncFolderHandOver> m_syncFolderHandOvers;
    SyncFolderHandOver takeSyncFolderHandOver(int screenKey);
    // Brings the open screen forward, or makes it (keeping what it was
    // handed), shows it and runs it modal.
    int openSyncFolderScreen(int screenKey, std::shared_ptr<QVDWindowController>& field,
                             void (QVDFolderListInvoke::*closed)(), const ChildScreenParams& params);

    // ---- Online editing: the web windows of the sessions, by process id;
    // the timer that starts the tag input's modal run.
    std::unique_ptr<ClockTimer> m_p_tmrTagInputModal;

    // ---- Tree state: a node is about to expand or collapse.
    bool m_bIsExpanding = false;

    // ---- Properties: how the list was obtained (1 folder listing, 2 search
    // results) and the keyword of the last search. The file-list worker's
    // busy flag is m_workers->fileList.busy.
    int m_iFileListApiMode = 1;
    std::string m_sSearchKeyword;

    // ---- Breadcrumb: how many levels it shows (0 before the first
    // listing), and whether they are the one level of search results.
    size_t m_pankuzuLevels = 0;
    bool m_bPankuzuSearch = false;

    // ---- Sync-folder update marks of the listed page, read once per page.
    browser::SyncUpdateMarks m_syncUpdateMarks;

    // ---- Form dispatch helpers (QVDFolderListInvokeForms.cpp).
    // The field of a group-A screen.
    std::shared_ptr<QVDWindowController>& groupAField(browser::GroupAScreen screen);
    // Closes one group-A screen with its close operation, for another
    // screen to take its place. A screen whose window, or the window of a
    // screen it shows in its place, holds its user for a change's answer
    // (QVDWindow::changeInFlight) is not closed: that window comes to the
    // front and kScreenKept is returned, so that the answer is shown. The
    // session's end and the browser's own closing close the screens
    // directly.
    int closeGroupAScreen(browser::GroupAScreen screen);
    // Closes the screen in `field`: its closed event cleared, told to close,
    // let go. 0 (also without a screen).
    int closeChildScreen(std::shared_ptr<QVDWindowController>& field);
    // Makes the screen of `formId` with its factory, hands it the shared
    // records (`records` adds the screen's own), registers `closed` as its
    // closed reaction and keeps it in `field`. Null when no factory makes it
    // (logged).
    std::shared_ptr<QVDExWindowController> makeChildScreen(int formId, std::shared_ptr<QVDWindowController>& field,
                                                           void (QVDFolderListInvoke::*closed)(),
                                                           const ChildScreenParams& params);
    // Brings the open screen forward, or makes and shows one.
    int openModelessScreen(int formId, std::shared_ptr<QVDWindowController>& field,
                           void (QVDFolderListInvoke::*closed)());
    // What the screen of that form reports (empty without an outcome hook).
    ChildScreenOutcome childOutcome(int formId, const QVDWindowController* screen) const;
    // Stands for the browser in its children's closed events without
    // keeping it alive (the children live inside its life).
    std::shared_ptr<void> childEventTarget() { return std::shared_ptr<void>(std::shared_ptr<void>(), this); }

    // The windows several of which may be open, made for the openers; tests
    // make their own. The openers hand the real windows their values.
    enum class ListedScreen { Preview, FileDetail, Property };
    virtual std::shared_ptr<QVDExWindowController> makeListedScreen(ListedScreen kind);

    // Paste into the folder: copy or move the clipboard's items.
    int pasteInto(const FileData* destination, int moveToControl);

private:
    // The display path of an item as the client shows it.
    QString clientDisplayPath(const FileData* fileData) const;
    // The item colour at a position of the list.
    static QColor rowColor(int position, bool listViewShown);
    void recolorRows(QVDArrayController* arrayController, bool listViewShown);
    // The file-list label and picture positions of the breadcrumb.
    void layoutBreadcrumbLevels(const BreadcrumbControls& breadcrumb, int count);
};

}  // namespace tenmori
