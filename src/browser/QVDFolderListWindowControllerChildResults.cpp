// What the browser window does when one of its child screens closes: the
// location it opened at becomes the next child's, a request to close the
// parent closes the browser, and a confirmed dialog starts its operation.

#include <cstring>

#include "browser/QVDFolderListWindowController.h"
#include "browser/state/BrowserConstants.h"
#include "core/BrowserList.h"
#include "core/FileData.h"
#include "core/ResultCodes.h"
#include "ui/QVDArrayController.h"
#include "ui/QVDListViewItem.h"
#include "ui/QVDOutlineView.h"
#include "ui/QVDTreeController.h"
#include "ui/QVDTreeNode.h"

namespace tenmori {

// Returns true once the browser has been told to close, and the caller must then stop. Both
// conditions are needed: a child that asks for the parent to close but names no form (id 0) leaves
// the browser open.
bool QVDFolderListWindowController::closeForChild(const QVDWindowController& child) {
    if (!child.getParentClose() || child.getOpenFormId() == 0) return false;
    closeSelf(true, child.getOpenFormId());
    return true;
}

// ---- pattern A: the modeless group-A screens -------------------------------------------

void QVDFolderListWindowController::reactionA(std::shared_ptr<QVDWindowController>& field) {
    // Let go of the screen whatever follows; keep it for the reaction.
    const std::shared_ptr<QVDWindowController> child = std::move(field);
    field.reset();
    // The member is emptied before this check, so a second call for the same screen finds null and
    // does nothing, and a closed browser still drops its hold on the child.
    if (child == nullptr || isClosed()) return;
    // Taken before the close check, so the location is recorded even when the browser itself is
    // about to close.
    m_pointLocation = child->getLocation();
    if (closeForChild(*child)) return;
    activateSelf();
    // Reached only when the browser stays. With form id 5 and no parent-close request, form 5
    // opens beside the browser; with the request, closeForChild has already closed the browser
    // with 5 and this line is not reached.
    if (child->getOpenFormId() != 0) errorRule(openForm(child->getFormGroup(), child->getOpenFormId()));
}

void QVDFolderListWindowController::closedAboutScreen() { reactionA(m_p_cAboutScreen); }

void QVDFolderListWindowController::closedBackupSettingsScreen() { reactionA(m_p_cBackupSettingsScreen); }

void QVDFolderListWindowController::closedBackupStateScreen() { reactionA(m_p_cBackupStateScreen); }

void QVDFolderListWindowController::closedNoticeSettingsScreen() { reactionA(m_p_cNoticeSettingsScreen); }

void QVDFolderListWindowController::closedOtherSettingsScreen() { reactionA(m_p_cOtherSettingsScreen); }

void QVDFolderListWindowController::closedRestoreStateScreen() { reactionA(m_p_cRestoreStateScreen); }

void QVDFolderListWindowController::closedAutoDeleteListScreen() { reactionA(m_p_cAutoDeleteListScreen); }

// ---- the MyNumber and mail-notice screens ---------------------------------------------

void QVDFolderListWindowController::reactionP(std::shared_ptr<QVDWindowController>& field, bool updateTheMenu) {
    const std::shared_ptr<QVDWindowController> child = std::move(field);
    field.reset();
    // This reaction is narrower than reactionA: it takes no location, does not activate the
    // browser and ignores getParentClose. Of the form ids, only the login one has an effect.
    if (child == nullptr || isClosed()) return;
    // Runs before the login check, so the menu is updated even when the browser closes right
    // after.
    if (updateTheMenu) updateMenu();
    if (child->getOpenFormId() == kOpenFormIdLogin) closeSelf(true, kOpenFormIdLogin);
}

void QVDFolderListWindowController::closedZARN0200Window() { reactionP(m_p_cZARN0200Window, false); }

void QVDFolderListWindowController::closedZARP0010Window() { reactionP(m_p_cZARP0010Window, true); }

void QVDFolderListWindowController::closedZARP0030Window() { reactionP(m_p_cZARP0030Window, false); }

// ---- pattern D: the Office screens --------------------------------------------------------

ChildScreenOutcome QVDFolderListWindowController::reactionD(std::shared_ptr<QVDWindowController>& field, int formId) {
    // The screen's modal run has ended with its window.
    const std::shared_ptr<QVDWindowController> child = std::move(field);
    field.reset();
    // The callers go on only when proceed is set, so an empty outcome has to mean that nothing is
    // started.
    if (child == nullptr || isClosed()) return {};
    m_pointLocation = child->getLocation();
    if (closeForChild(*child)) return {};
    activateSelf();
    // The raw pointer stays valid for this call because the local shared pointer holds the child
    // until the method returns.
    return childOutcome(formId, child.get());
}

void QVDFolderListWindowController::closedOfficeNewScreen() {
    const ChildScreenOutcome outcome = reactionD(m_p_cOfficeNewScreen, browser::kFormOfficeNew);
    if (outcome.proceed) errorRule(asyncOfficeFileEdit(outcome.fileId.c_str(), "0"));
}

void QVDFolderListWindowController::closedOfficeExclusiveControlScreen() {
    const ChildScreenOutcome outcome =
        reactionD(m_p_cOfficeExclusiveControlScreen, browser::kFormOfficeExclusiveControl);
    // Same path as for closedOfficeNewScreen; only the form id and the second argument differ, "1"
    // here against "0" there.
    if (outcome.proceed) errorRule(asyncOfficeFileEdit(outcome.fileId.c_str(), "1"));
}

// ---- the sync-folder screens ------------------------------------------------------------

namespace {

// Compares the id text, not the pointers, so two separate records of one folder match. A missing
// record or id matches nothing, not even another missing one.
bool sameFileId(const FileData* a, const FileData* b) {
    return a != nullptr && b != nullptr && a->getFileId() != nullptr && b->getFileId() != nullptr &&
           std::strcmp(a->getFileId(), b->getFileId()) == 0;
}

}  // namespace

void QVDFolderListWindowController::tmiAddSyncFolder_Click() {
    commandResult(openZARM0100Window(m_p_cFileListFileData.get()));
}

void QVDFolderListWindowController::tmiEditSyncFolder_Click() {
    // Works on the selection alone, while the delete and detail commands also pass the folder now
    // listed.
    commandResult(openZARM0110Window(selectedListItems(*views.arrayController)));
}

void QVDFolderListWindowController::tmiDeleteSyncFolder_Click() {
    commandResult(openZARM0120Window(selectedListItems(*views.arrayController), m_p_cFileListFileData.get()));
}

void QVDFolderListWindowController::tmiShowDetailOfSyncFolder_Click() {
    commandResult(openZARM0130Window(selectedListItems(*views.arrayController), m_p_cFileListFileData.get()));
}

bool QVDFolderListWindowController::reactionS(std::shared_ptr<QVDWindowController>& field, int screenKey,
                                              ChildScreenOutcome* outcome, SyncFolderHandOver* handed) {
    // The screen's modal run has ended with its window; its location is not
    // taken.
    const std::shared_ptr<QVDWindowController> child = std::move(field);
    // The hand-over for this screen key is fetched before any early return, so it is filled in
    // even when the result is false. The outcome is written only on the way to true, so callers
    // must not use it after false.
    field.reset();
    *handed = takeSyncFolderHandOver(screenKey);
    if (child == nullptr || isClosed()) return false;
    // Only the login form id closes the browser here; getParentClose is not consulted, and no
    // other form is opened.
    if (child->getOpenFormId() == kOpenFormIdLogin) {
        closeSelf(true, kOpenFormIdLogin);
        return false;
    }
    *outcome = childOutcome(screenKey, child.get());
    return true;
}

void QVDFolderListWindowController::syncFolderAdded(const FileData* parentFileData, const FileData* added) {
    if (added == nullptr) return;
    // The hand-over may carry no parent, in which case the new record's own parent decides where
    // the node goes.
    if (parentFileData == nullptr) parentFileData = added->getParentFileData();
    // The tree is updated whichever folder is listed; the checks below concern the list alone.
    addTreeNode(views.treeControllerOnlineStorage, views.outlineViewOnlineStorage, parentFileData, added);
    // The list gets a row only when it shows the parent folder itself. If the folder was added
    // under "F1" while the list shows "F2" or search results, only the tree changes.
    if (fileListApiMode() == browser::kApiModeSearch || !sameFileId(m_p_cFileListFileData.get(), parentFileData)) {
        return;
    }
    errorRule(addListViewItem(views.arrayController, views.lvIconFileList, views.lvListFileList,
                              &m_pa_htImageListFileListLarge, added));
}

void QVDFolderListWindowController::syncFolderRenamed(const BrowserItem& item, const std::string& newName) {
    const FileData* record = item.getFileData();
    // An empty name means no rename was reported, which lets closedZARM0130Window call this
    // without checking first.
    if (record == nullptr || newName.empty()) return;
    // The null test has to come first, because a string cannot be compared with a null pointer. An
    // unchanged name ends here, so the rename steps are not run for nothing.
    if (record->getFileName() != nullptr && newName == record->getFileName()) return;
    // The same steps as after a rename from the list.
    bwRename_ProgressChanged(item, newName, browser::kControlFileList);
}

void QVDFolderListWindowController::syncFolderDeleted(const FileData* listedParent, const FileData* deleted) {
    if (deleted == nullptr) return;
    deleteTreeNode(views.treeControllerOnlineStorage, views.outlineViewOnlineStorage, deleted);
    // The row goes only if the deleted folder's parent matches the one in the hand-over. That
    // record is used, not m_p_cFileListFileData as it stands now.
    if (sameFileId(deleted->getParentFileData(), listedParent)) {
        deleteListViewItem(views.arrayController, views.lvIconFileList, views.lvListFileList, deleted);
    }
}

void QVDFolderListWindowController::closedZARM0100Window() {
    ChildScreenOutcome outcome;
    SyncFolderHandOver handed;
    if (!reactionS(m_p_cZARM0100Window, browser::kScreenSyncFolderCreate, &outcome, &handed)) return;
    syncFolderAdded(handed.parentFileData.get(), outcome.addFileData.get());
    // Independent of the add above: the reload also runs when the outcome asks for it but carries
    // no added record.
    if (outcome.reloadList) reloadFileList(false);
}

void QVDFolderListWindowController::closedZARM0110Window() {
    ChildScreenOutcome outcome;
    SyncFolderHandOver handed;
    if (!reactionS(m_p_cZARM0110Window, browser::kScreenSyncFolderChange, &outcome, &handed)) return;
    syncFolderRenamed(handed.item, outcome.chgFolderName);
}

void QVDFolderListWindowController::closedZARM0120Window() {
    ChildScreenOutcome outcome;
    SyncFolderHandOver handed;
    if (!reactionS(m_p_cZARM0120Window, browser::kScreenSyncFolderDelete, &outcome, &handed)) return;
    syncFolderDeleted(handed.parentFileData.get(), outcome.deleteFileData.get());
}

void QVDFolderListWindowController::closedZARM0130Window() {
    // The detail screen changes or deletes the folder through screens of its
    // own and reports what they did; the tree and the list follow as after
    // those screens opened from the menu.
    ChildScreenOutcome outcome;
    SyncFolderHandOver handed;
    if (!reactionS(m_p_cZARM0130Window, browser::kScreenSyncFolderDetail, &outcome, &handed)) return;
    // Either call may have nothing to do, since an empty name or a null record ends it at once. A
    // single visit to the detail screen can therefore lead to a rename, a deletion, both or
    // neither.
    syncFolderRenamed(handed.item, outcome.chgFolderName);
    syncFolderDeleted(handed.parentFileData.get(), outcome.deleteFileData.get());
}

// ---- pattern M: the modal dialogs ----------------------------------------------------------

bool QVDFolderListWindowController::reactionM(std::shared_ptr<QVDWindowController>& field, bool execFlg) {
    // The dialog's modal run has ended with its window.
    const std::shared_ptr<QVDWindowController> child = std::move(field);
    field.reset();
    // True comes back only if the child existed, the browser stays open and execFlg was set. The
    // closers below rely on this and start their operation on true alone.
    if (child == nullptr || isClosed()) return false;
    m_pointLocation = child->getLocation();
    if (closeForChild(*child)) return false;
    activateSelf();
    return execFlg;
}

void QVDFolderListWindowController::closedRestoreSettings2Screen() {
    // The restore screen starts the restore itself.
    reactionM(m_p_cRestoreSettings2Screen, false);
}

void QVDFolderListWindowController::closedTagInputScreen(const TagInputOutcome& outcome) {
    if (!reactionM(m_p_cTagInputScreen, outcome.execFlg)) return;
    // Mode 1 uploads the paths with the tags, and mode 2 sets the tags on existing items. With any
    // other mode the dialog closes and nothing is started.
    if (outcome.mode == 1) {
        errorRule(asyncUpload(outcome.pathList, outcome.fileData.get(), &outcome.tags, outcome.toControl));
    } else if (outcome.mode == 2) {
        errorRule(asyncTagSettings(outcome.items, outcome.tags));
    }
}

void QVDFolderListWindowController::closedRenameScreen(const RenameOutcome& outcome) {
    if (!reactionM(m_p_cRenameScreen, outcome.execFlg)) return;
    errorRule(asyncRename(outcome.item, outcome.fileName, outcome.fromControl));
}

void QVDFolderListWindowController::closedCreateFolderScreen(const CreateFolderOutcome& outcome) {
    if (!reactionM(m_p_cCreateFolderScreen, outcome.execFlg)) return;
    errorRule(asyncCreateFolder(outcome.parentFileData.get(), outcome.fromControl, outcome.fileName));
}

void QVDFolderListWindowController::closedDeleteConfirmScreen(const DeleteConfirmOutcome& outcome) {
    if (!reactionM(m_p_cDeleteConfirmScreen, outcome.execFlg)) return;
    errorRule(asyncDelete(outcome.items, outcome.parentFileData.get(), outcome.fromControl));
}

void QVDFolderListWindowController::closedGenerationDownloadSettingsScreen(const GenerationDownloadOutcome& outcome) {
    if (!reactionM(m_p_cGenerationDownloadSettingsScreen, outcome.execFlg)) return;
    // Set before either branch, so it already holds when the work starts.
    m_bGenerationDownloadFlg = true;
    // The selection is read now, after the dialog has closed, and is not part of the outcome.
    const BrowserItems selected = selectedListItems(*views.arrayController);
    // With a generation list the download starts directly from the chosen number and size. Without
    // one, the restore file list is requested first, by file id and target date.
    if (outcome.hasGenerationList) {
        errorRule(asyncGenerationDownload(m_p_cFileListFileData.get(), selected, outcome.downloadPath,
                                          outcome.generationNumber, outcome.generationFileSize));
    } else {
        asyncGetRestoreFileList(m_p_cFileListFileData.get(), selected, outcome.downloadPath, outcome.fromFileId,
                                outcome.targetDate);
    }
}

// ---- previews, properties, downloading windows ------------------------------------------

void QVDFolderListWindowController::closedPreviewScreen(QVDWindowController* sender, const std::string& screenKey) {
    if (isClosed() || sender == nullptr || m_pa_htPreviewScreenList == nullptr) return;
    if (sender->getOpenFormId() == kOpenFormIdLogin) {
        // The session has ended: every other preview and detail window goes,
        // then the browser.
        const ScreenList others = *m_pa_htPreviewScreenList;
        // The loop runs over the copy, so emptying the member cannot disturb it, and the copy
        // keeps the windows alive until they have been closed.
        m_pa_htPreviewScreenList->clear();
        for (const auto& [key, screen] : others) {
            // The sender is closing already and must not be closed again; it is recognised by its
            // key or by its pointer.
            if (key == screenKey || screen == nullptr || screen.get() == sender) continue;
            // Released before closeSelf, so that closing this window does not lead back into
            // closedPreviewScreen in the middle of the loop.
            screen->releaseClosedEvent();
            screen->closeSelf();
        }
        closeSelf(true, kOpenFormIdLogin);
        return;
    }
    if (!screenKey.empty()) closePreviewScreen(screenKey);
}

void QVDFolderListWindowController::closedPropertyScreen(QVDWindowController* sender, const std::string& screenKey) {
    if (isClosed() || sender == nullptr) return;
    m_pointLocation = sender->getLocation();
    closePropertyScreen(screenKey);
    // Other property windows are not closed one by one here, unlike the previews in
    // closedPreviewScreen.
    if (sender->getOpenFormId() == kOpenFormIdLogin) closeSelf(true, kOpenFormIdLogin);
}

namespace {
// Gives every node of `nodes` and below that holds the folder `fileId` the size.
void sizeNodes(const QVDTreeNode::Nodes& nodes, const std::string& fileId, int64_t size) {
    for (const auto& node : nodes) {
        FileData* record = node->getFileData();
        if (record != nullptr && fileId == record->getFileId()) record->setFileSize(size);
        // The search goes on below a match and below nodes without a record, so each node that
        // holds this folder gets the size, however many there are.
        sizeNodes(node->children(), fileId, size);
    }
}
}  // namespace

void QVDFolderListWindowController::folderSizeKnown(const std::string& fileId, int64_t size) {
    if (fileId.empty()) return;
    if (views.arrayController != nullptr) {
        // The list and the trees are updated separately, since each may hold a record of its own
        // for the same folder. The list gives at most one item, while a tree may yield several
        // nodes.
        if (QVDListViewItem* item = views.arrayController->findItem(fileId.c_str())) {
            if (FileData* record = item->getFileData()) record->setFileSize(size);
        }
    }
    for (QVDTreeController* tree : {views.treeControllerOnlineStorage, views.treeControllerSecuritySpace}) {
        if (tree != nullptr) sizeNodes(tree->rootNodes(), fileId, size);
    }
}

void QVDFolderListWindowController::closedDownloadingScreen(QVDWindowController* sender, const std::string& screenKey) {
    if (isClosed() || sender == nullptr) return;
    m_pointLocation = sender->getLocation();
    closeDownloadingScreen(screenKey);
    // The counter restarts only once no downloading window is left. With three windows listed and
    // one closed, it keeps its value, so a new key cannot collide with one still in use.
    if (m_pa_htDownloadingScreenList != nullptr && m_pa_htDownloadingScreenList->empty()) m_lScreenKeyMax = 0;
}

// ---- online editing ----------------------------------------------------------------------

void QVDFolderListWindowController::closedBrowser(BrowserData* browserData) {
    if (isClosed() || browserData == nullptr) return;
    // The editor is the client's own window and has closed: the session is
    // over. No process is ended here.
    browserData->setClosed(true);
    browserData->setBrowserApplication(nullptr);
    browserData->setProcessId(0);
    // The session data above is cleared in every case; from here on only the list is at stake.
    // Search results and a browser with no listed folder are left as they are.
    if (fileListApiMode() == browser::kApiModeSearch || m_p_cFileListFileData == nullptr) return;
    const char* parentId = browserData->getParentFolderId();
    // A missing parent id counts as empty text. If the edited file lies in "P1" and the list now
    // shows "P2", there is no row to refresh.
    if (std::string(parentId != nullptr ? parentId : "") != m_p_cFileListFileData->getFileId()) return;
    if (views.arrayController == nullptr || views.arrayController->count() == 0) return;
    int rc = kOk;
    // Type '1' reloads the whole list and type '2' asks for the edited file's row alone. Any other
    // type changes nothing, and rc stays kOk for the call to errorRule.
    if (browserData->getListUpdateType() == '1') {
        reloadFileList(true);
    } else if (browserData->getListUpdateType() == '2') {
        rc = asyncFileListItem(browserData->getFileId());
    }
    errorRule(rc);
}

}  // namespace tenmori
