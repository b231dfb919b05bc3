// The toolbar, the settings menu and the file list's events: the buttons,
// the search field, paging, the view switch, the menu items and their
// visibility, clicks, keys, drags and column changes; and the connections
// from the controls to these handlers and to the trees' handlers.

#include <QAction>
#include <QCursor>
#include <QDropEvent>
#include <QGuiApplication>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QUrl>
#include <string>

#include "browser/QVDFolderListWindowController.h"
#include "browser/QVDPasteboard.h"
#include "browser/state/BrowserConstants.h"
#include "browser/state/FormTable.h"
#include "browser/state/NavigationRules.h"
#include "browser/state/Paging.h"
#include "core/FileData.h"
#include "core/FileList.h"
#include "core/LoginData.h"
#include "core/ResultCodes.h"
#include "core/ServiceUrl.h"
#include "core/TextHelpers.h"
#include "storage/ConnectSettings.h"
#include "storage/WindowSettings.h"
#include "ui/ApplicationDelegate.h"
#include "ui/PopupMenus.h"
#include "ui/QVDArrayController.h"
#include "ui/QVDButton.h"
#include "ui/QVDCollectionView.h"
#include "ui/QVDCommon.h"
#include "ui/QVDItemView.h"
#include "ui/QVDLink.h"
#include "ui/QVDListViewItem.h"
#include "ui/QVDOutlineView.h"
#include "ui/QVDTableView.h"
#include "ui/QVDTreeController.h"
#include "ui/QVDTreeNode.h"
#include "ui/RowDrag.h"

namespace tenmori {

namespace {

// The columns of the list view: name, settings information, size, saved time.
constexpr int kListColumns = 4;

// The search field holds nothing to search for: empty or blanks only.
bool blankKeyword(const QString& text) {
    // Text of no characters never enters the loop and so counts as blank. Just the ASCII space is
    // skipped: "  a" is a keyword, and so is a lone tab or a full-width space.
    for (const QChar c : text) {
        if (c != QLatin1Char(' ')) return false;
    }
    return true;
}

}  // namespace

// ---- helpers ------------------------------------------------------------------------

std::vector<std::string> QVDFolderListWindowController::localFilesOf(const QMimeData* data) {
    // A URL for which localPathOf gives no path is left out, so three URLs of which one has no
    // path give two paths, in the order of the drag. An empty result means there is no file to
    // take, and lvFileList_DragOver and lvFileList_DragDrop use that to tell a file drop from a
    // drag of rows.
    std::vector<std::string> paths;
    if (data == nullptr || !data->hasUrls()) return paths;
    for (const QUrl& url : data->urls()) {
        if (std::optional<std::string> path = QVDPasteboard::localPathOf(url, true)) paths.push_back(std::move(*path));
    }
    return paths;
}

// Both the request mode and the listed folder decide this. In this mode btnPagingNext_Click takes
// its limit from the sync-folder lists instead of m_lLastPage, and lvFileList_ColumnClick refuses
// to sort.
bool QVDFolderListWindowController::syncFolderSearchMode() const {
    return browser::isSyncFolderSearchMode(m_iFileListApiMode, m_p_cFileListFileData.get());
}

BrowserItems QVDFolderListWindowController::selectedItems() const { return selectedListItems(*views.arrayController); }

// The null folder makes commandFlags use the rule check that takes no folder. The same happens in
// a plain listing while m_p_cFileListFileData is still null.
QVDFolderListWindowController::CommandFlags QVDFolderListWindowController::listCommandFlags(
    const BrowserItems& selection, int itemType) {
    // Search results are judged by themselves, a listing with its folder.
    const bool search = m_iFileListApiMode == browser::kApiModeSearch;
    return commandFlags(search ? nullptr : m_p_cFileListFileData.get(), selection, itemType);
}

// The first selected item's record wins over the listed folder, and its type is not looked at
// here, so the paste rule has to be asked beforehand, as lvFileList_DragOver and the paste key do.
// The pointer stays owned by the item or by this controller, and it is null when there is neither
// a selected record nor a listed folder.
const FileData* QVDFolderListWindowController::listDestination() const {
    const std::vector<QVDListViewItem*> selected = views.arrayController->selectedItems();
    if (!selected.empty() && selected.front()->getFileData() != nullptr) return selected.front()->getFileData();
    return m_p_cFileListFileData.get();
}

// The folder stays the same; what differs between callers is the page, sort, search mode or
// keyword. They store those members first and then call this, so a change made after the call
// comes too late to be part of the request's setup.
int QVDFolderListWindowController::listCurrentFolder(int newDispMode) {
    return asyncFileList(m_p_cFileListFileData.get(), false, newDispMode, false);
}

// ---- header buttons ---------------------------------------------------------------

void QVDFolderListWindowController::btnNaviBack_Click() {
    // The test comes before m_history is asked, so that a click refused during a running listing
    // leaves the history as it was.
    if (fileListIsBusy()) return;
    // Back from search results shows the searched folder again.
    const std::string fileId = m_history.back(m_iFileListApiMode == browser::kApiModeSearch);
    // An empty id means there is no entry to go back to, and the click then does nothing.
    if (fileId.empty()) return;
    errorRule(QVDFolderListInvoke::gotoFileId(fileId.c_str(), false));
}

void QVDFolderListWindowController::btnNaviForward_Click() {
    if (fileListIsBusy()) return;
    const std::string fileId = m_history.forward();
    if (fileId.empty()) return;
    errorRule(QVDFolderListInvoke::gotoFileId(fileId.c_str(), false));
}

void QVDFolderListWindowController::btnNaviTop_Click() {
    // The record and the login data are both dereferenced to find the target, because the folder
    // above depends on the plan and the authority as well as on the folder itself.
    if (fileListIsBusy() || m_p_cFileListFileData == nullptr || m_p_cLoginData == nullptr) return;
    const std::string target =
        browser::upTargetFor(*m_p_cFileListFileData, m_p_cLoginData->getPlan(), m_p_cLoginData->getAuthority());
    if (target.empty()) return;
    // This root can be shown only from a loaded, non-empty folder list. With a null list or a
    // count of 0 the load is started and the handler ends here; with one entry or more it goes on
    // to gotoFileId like any other target.
    if (target == browser::kVirtualManualbackupfolderId &&
        (m_p_cManualbackupfolderList == nullptr || m_p_cManualbackupfolderList->getCount() == 0)) {
        // The backup folders are loaded first; that opens the root.
        errorRule(asyncFolders(3, nullptr));
        return;
    }
    errorRule(QVDFolderListInvoke::gotoFileId(target.c_str(), true));
}

void QVDFolderListWindowController::btnReload_Click() { reloadFileList(false); }

void QVDFolderListWindowController::btnSearch_Click() {
    // The text is checked before any state changes, so a blank keyword or a click during a running
    // listing leaves the present mode, page and keyword untouched.
    const QString text = views.txtSearch->text();
    if (blankKeyword(text) || fileListIsBusy()) return;
    // In a folder of type 'd' these three lists belong to the previous search. btnPagingNext_Click
    // uses the size of the index list as its page limit, so entries left over from an old keyword
    // would let the user page past the results of the new one.
    if (m_p_cFileListFileData != nullptr && m_p_cFileListFileData->getFileType() == 'd') {
        m_p_cSyncOwnerMemberFolderIdList.clear();
        m_p_cSyncOwnerMemberFolderSearchIdxList.clear();
        m_p_cSyncOwnerMemberFolderSearchOffsetList.clear();
    }
    // Mode, page and keyword are set together before listCurrentFolder. Starting at page 1 matters
    // because the page reached in the folder, say 4, means nothing for the new results.
    m_iFileListApiMode = browser::kApiModeSearch;
    m_lCurrentPage = 1;
    m_sSearchKeyword = text.toStdString();
    // The overlay now (a sync-folder search may take long); the worker
    // does not show it again.
    dispRetrieving();
    adjustRetrieving();
    m_bSerchModeFlg = true;
    errorRule(listCurrentFolder());
}

// A switch of view goes back to page 1 sorted by name, ascending. The new mode travels with the
// request and is not applied here, so the old view stays up with its old contents until the answer
// is there.
void QVDFolderListWindowController::switchDispMode(int newDispMode) {
    if (fileListIsBusy()) return;
    m_sSort = browser::kSortName;
    m_sOrder = browser::kOrderAsc;
    m_lCurrentPage = 1;
    // The view changes when the list arrives.
    errorRule(listCurrentFolder(newDispMode));
}

// The hidden test makes a click on the button of the view already shown do nothing. Without it
// such a click would throw away the user's sort order and page through switchDispMode.
void QVDFolderListWindowController::btnDispIcon_Click() {
    if (views.lvIconFileList->isHidden()) switchDispMode(browser::kDispModeIcon);
}

void QVDFolderListWindowController::btnDispList_Click() {
    if (views.lvListFileList->isHidden()) switchDispMode(browser::kDispModeList);
}

void QVDFolderListWindowController::btnMenu_Click() {
    // Visibility is worked out at each opening, so the menu follows the login data of that moment.
    // The menu is placed at the button's lower left corner, in screen coordinates.
    updateMenu();
    popUpMenu(menus.cmsSettingsMenu, views.btnMenu->mapToGlobal(QPoint(0, views.btnMenu->height())));
}

// The inherited update runs first, then these three items are set. They need plan '2': authority
// '0' shows tmiMyNumber and tmiMyNumberAuth, and a my-number authority of '1' shows tmiMyNumber
// and tmiMyNumberInfo. A user with both sees all three; with another plan or no login data all
// three are hidden. tmiMyNumber is therefore visible exactly when at least one of the other two
// is.
void QVDFolderListWindowController::updateMenu() {
    QVDFolderListInvoke::updateMenu();
    bool myNumber = false;
    bool auth = false;
    bool info = false;
    if (m_p_cLoginData != nullptr && m_p_cLoginData->getPlan() == '2') {
        if (m_p_cLoginData->getAuthority() == '0') myNumber = auth = true;
        if (m_p_cLoginData->getMynumberAuth() == '1') myNumber = info = true;
    }
    menus.tmiMyNumber->setVisible(myNumber);
    menus.tmiMyNumberAuth->setVisible(auth);
    menus.tmiMyNumberInfo->setVisible(info);
}

// ---- paging -------------------------------------------------------------------------

void QVDFolderListWindowController::btnPagingFirst_Click() {
    if (fileListIsBusy()) return;
    m_lCurrentPage = 1;
    errorRule(listCurrentFolder());
}

void QVDFolderListWindowController::btnPagingBack_Click() {
    if (fileListIsBusy()) return;
    // The page never goes below 1 here. On page 1 the button still requests the list again, which
    // works as a reload.
    if (m_lCurrentPage > 1) --m_lCurrentPage;
    errorRule(listCurrentFolder());
}

void QVDFolderListWindowController::btnPagingNext_Click() {
    if (fileListIsBusy()) return;
    // With three entries in the index list, page 2 moves to 3 and page 3 stays where it is. The
    // cast keeps the comparison signed, since size() is unsigned. At the limit the current page is
    // simply listed again.
    if (syncFolderSearchMode()) {
        // The sync-folder search counts its pages itself.
        if (m_lCurrentPage < static_cast<int64_t>(m_p_cSyncOwnerMemberFolderSearchIdxList.size())) ++m_lCurrentPage;
    } else if (m_lCurrentPage < m_lLastPage) {
        ++m_lCurrentPage;
    }
    errorRule(listCurrentFolder());
}

void QVDFolderListWindowController::btnPagingLast_Click() {
    if (fileListIsBusy()) return;
    m_lCurrentPage = m_lLastPage;
    errorRule(listCurrentFolder());
}

void QVDFolderListWindowController::txtCurrentPage_Enter() {
    // The field also reports the end of editing when it merely loses the focus, so this can run
    // without the user asking for a jump. An emptied field is ignored.
    if (fileListIsBusy() || views.txtCurrentPage->text().isEmpty()) return;
    errorRule(pageJump(views.txtCurrentPage));
}

// ---- settings menu -------------------------------------------------------------------

void QVDFolderListWindowController::openSettingsForm(int formId, bool groupB) {
    // The screen opens at its default place.
    m_pointLocation = QPointF(0, 0);
    // Two openers share this entry point, and groupB chooses between them; the advanced search
    // passes true and so goes through openFormB. The location has to be reset before the opener
    // runs, or a position left by an earlier action would still be there.
    errorRule(groupB ? openFormB(formId) : openFormA(formId));
}

void QVDFolderListWindowController::tmiHistory_Click() { openSettingsForm(browser::kFormBackupState); }

void QVDFolderListWindowController::tmiSettings_Click() { openSettingsForm(browser::kFormBackupSettings); }

void QVDFolderListWindowController::tmiAutoDeleteList_Click() { openSettingsForm(browser::kFormAutoDeleteList); }

void QVDFolderListWindowController::tmiAutoDeleteMailNotice_Click() { openSettingsForm(browser::kFormZARN0200); }

void QVDFolderListWindowController::tmiAdvancedSearch_Click() { openSettingsForm(browser::kFormAdvancedSearch, true); }

void QVDFolderListWindowController::tmiAbout_Click() { openSettingsForm(browser::kFormAbout); }

void QVDFolderListWindowController::tmiAdminSettings_Click() {
    std::string url;
    makeUrl(&url, kUrlAdminPageFromBrowser, m_p_cConnectSettings);
    // The user is told when no browser takes the page.
    QVDCommon::openPageInBrowser(url);
}

void QVDFolderListWindowController::tmiFileOutput_Click() { errorRule(startFileOutput()); }

// ---- list columns and selection ---------------------------------------------------------

void QVDFolderListWindowController::lvFileList_ColumnClick(int column) {
    // The index comes from the header and is checked against the column table before use. A
    // sync-folder search is not sorted, so its headers do nothing.
    if (fileListIsBusy() || syncFolderSearchMode()) return;
    const auto& columns = views.arrayController->columns();
    if (column < 0 || column >= static_cast<int>(columns.size())) return;
    std::string key;
    // The column is recognised by its key and not by its position. A click on a column with
    // another key returns before the sort, the page or the list is touched.
    if (columns[static_cast<size_t>(column)].key == QStringLiteral("fileNameThumb")) {
        key = browser::kSortName;
    } else if (columns[static_cast<size_t>(column)].key == QStringLiteral("saveTime")) {
        key = browser::kSortSaveTime;
    } else {
        return;
    }
    // Sorted by name ascending, a click on the name column gives name descending, and a further
    // click on saved time gives saved time ascending: a new key starts ascending, the same key
    // flips. The page goes back to 1 because a new order puts different items on each page.
    if (m_sSort != key) {
        m_sSort = key;
        m_sOrder = browser::kOrderAsc;
    } else {
        m_sOrder = m_sOrder == browser::kOrderAsc ? browser::kOrderDesc : browser::kOrderAsc;
    }
    m_lCurrentPage = 1;
    errorRule(listCurrentFolder());
}

// The header reports widths changed by code as well as by the user. Changes before m_bWindowLoaded
// is set or while m_bWindowResizing is set are skipped, so that laying out the window does not
// overwrite the stored widths.
void QVDFolderListWindowController::lvFileList_ColumnWidthChanged(int column) {
    if (!m_bWindowLoaded || m_bWindowResizing || column < 0 || column >= kListColumns ||
        m_p_cWindowSettings == nullptr) {
        return;
    }
    const QVDTableView* table = views.tableViewFileList;
    // All four widths are read again whichever column moved, because changing one section may also
    // change another. The sections are addressed by index, so 0 to 3 must stay in the order given
    // at kListColumns.
    m_p_cWindowSettings->setFileNameWidth(table->columnWidth(0));
    m_p_cWindowSettings->setSettingsInfoWidth(table->columnWidth(1));
    m_p_cWindowSettings->setFileSizeWidth(table->columnWidth(2));
    m_p_cWindowSettings->setSaveTimeWidth(table->columnWidth(3));
    errorRule(m_p_cWindowSettings->save());
}

void QVDFolderListWindowController::lvFileList_ItemSelectionChanged() {
    // This runs for selections made by code too, such as the highlight that follows a drag, so it
    // has to cope with an empty selection and with items that have no record.
    const std::vector<QVDListViewItem*> selected = views.arrayController->selectedItems();
    if (selected.empty()) {
        views.lblStatus->clear();
        return;
    }
    const QString count = QString::fromUtf8("%1項目を選択").arg(static_cast<qlonglong>(selected.size()));
    // Two files of 1000 and 500 bytes are summed to 1500 and shown with the count. An item without
    // a record adds nothing to the sum but is still counted, since the count was taken from the
    // whole selection. The first folder found ends the sum at once.
    int64_t bytes = 0;
    for (const QVDListViewItem* item : selected) {
        const FileData* record = item->getFileData();
        if (record == nullptr) continue;
        // With a folder among them only the count is shown.
        if (record->getFolderFlg() == '1') {
            views.lblStatus->setText(count);
            return;
        }
        bytes += record->getFileSize();
    }
    std::string size;
    // When the size cannot be turned into text the error is reported and the label keeps what it
    // showed before.
    const int rc = getSizeText(&size, bytes);
    if (rc != kOk) {
        errorRule(rc);
        return;
    }
    views.lblStatus->setText(count + QString::fromUtf8("　サイズ：") + QString::fromStdString(size));
}

// ---- dragging into and out of the list ------------------------------------------------------

void QVDFolderListWindowController::lvFileList_DragEnter(QWidget* view) {
    if (view != nullptr) view->setFocus();
}

// m_bDataFormatsFileDrop must be fresh: lvFileList_DragOver sets it from the same data just before
// asking. Having the row format is not enough, because the dragged items themselves are in
// m_dropItems; once that is empty, rows carry nothing that could be moved.
bool QVDFolderListWindowController::dropCarriesSomething(const QMimeData* data) const {
    // Files of this machine, or the rows of a drag this browser started.
    return m_bDataFormatsFileDrop || (data != nullptr && data->hasFormat(kRowDragType) && !m_dropItems.empty());
}

void QVDFolderListWindowController::internalDragEnded() {
    // The items of a drag are the drag's own: a later drop from elsewhere
    // never moves them.
    m_dropItems.clear();
    // The source folder goes together with the items, just as lvFileList_ItemDrag set them
    // together. A record left behind would name the wrong source for the next move.
    m_p_cSourceParentFileData.reset();
}

// The selection serves as highlight and as memory of the target. lvFileList_DragDrop is not told
// where the drop fell and reads it through listDestination, so each path here must leave the
// selection either on the permitted item or empty. An empty selection stands for the listed
// folder.
int QVDFolderListWindowController::lvFileList_DragOver(const QMimeData* data, QVDListViewItem* item) {
    m_bDataFormatsFileDrop = !localFilesOf(data).empty();
    if (!dropCarriesSomething(data)) {
        views.arrayController->clearSelection();
        return browser::kDragOperationNone;
    }
    // Search results have no folder of their own to receive a drop. With no item under the pointer
    // either, the rules would have neither a folder nor an item to judge, so this case is answered
    // first.
    const bool search = m_iFileListApiMode == browser::kApiModeSearch;
    // Over the empty space of search results nothing may be dropped.
    if (item == nullptr && search) {
        views.arrayController->clearSelection();
        return browser::kDragOperationNone;
    }
    // Over empty space the target list stays empty and the paste rule is judged for the listed
    // folder alone. Over an item the rule is judged for that item, not for the items being
    // dragged.
    BrowserItems target;
    if (item != nullptr) target.push_back(BrowserItem::fromListItem(*item));
    const int answer =
        listCommandFlags(target, kRulesForDropTarget).paste ? browser::kDragOperationMove : browser::kDragOperationNone;
    if (item != nullptr && answer == browser::kDragOperationMove) {
        views.arrayController->selectItem(item);
    } else {
        views.arrayController->clearSelection();
    }
    return answer;
}

void QVDFolderListWindowController::lvFileList_DragDrop(const QMimeData* data) {
    // This relies on the selection left by the last lvFileList_DragOver: the item under the
    // pointer, or none for the listed folder.
    const FileData* destination = listDestination();
    if (destination == nullptr) return;
    const std::vector<std::string> paths = localFilesOf(data);
    int rc = kOk;
    // Files are looked at first, so data with both file paths and rows is uploaded and not moved.
    // Null data, passed for a refused drop, gives no paths and ends at the test in the other
    // branch.
    if (!paths.empty()) {
        rc = uploadOrAskTags(paths, destination, browser::kControlFileList);
    } else {
        if (data == nullptr || !data->hasFormat(kRowDragType) || m_dropItems.empty()) return;
        // The question comes after the content checks, so nobody is asked about a drop that
        // carries nothing. Declining is not an error and leaves everything in place.
        if (!showMoveConfirmDialog(destination->isAutoDelete())) return;
        rc = asyncMove(m_dropItems, m_p_cSourceParentFileData.get(), destination, m_iSourceControl,
                       browser::kControlFileList);
    }
    errorRule(rc);
}

// The answer decides whether the drag starts at all. One of the three permissions is enough: a
// selection that may be downloaded but not cut can still be dragged, while one that may merely be
// copied cannot.
bool QVDFolderListWindowController::lvFileList_ItemDrag() {
    const BrowserItems selection = selectedItems();
    const CommandFlags flags = listCommandFlags(selection, kRulesForDragStart);
    if (!flags.cut && !flags.download && !flags.generationDownload) return false;
    // The items are remembered by value, because lvFileList_DragOver changes the selection while
    // the drag goes on and the drop could not find them there any more.
    m_dropItems = selection;
    m_iSourceControl = browser::kControlFileList;
    // A copy of the folder record is kept, so that a listing arriving during the drag cannot
    // change the source of the move. Without a listed folder the record stays as constructed.
    auto source = std::make_unique<FileData>();
    if (m_p_cFileListFileData != nullptr) source->copy(m_p_cFileListFileData.get());
    m_p_cSourceParentFileData = std::move(source);
    return true;
}

// ---- keys and clicks ----------------------------------------------------------------------

void QVDFolderListWindowController::lvFileList_KeyDown(int command) {
    // Branches that break end in errorRule with their result; those that return either have
    // nothing to report or were not permitted.
    int rc = kOk;
    switch (command) {
        case browser::kKeyReload:
            reloadFileList(false);
            return;
        case browser::kKeySelectAll:
            allSelectedFileList(views.arrayController);
            return;
        case browser::kKeyCopy:
        case browser::kKeyCut: {
            // A shortcut does not pass through the menu, so the same rule is asked here. A
            // forbidden copy or cut ends silently.
            const CommandFlags flags = listCommandFlags(selectedItems(), kRulesForCommand);
            const bool copy = command == browser::kKeyCopy;
            if (!(copy ? flags.copy : flags.cut)) return;
            // Pasting looks for file paths on the system pasteboard first, so paths left there
            // would hide the items just copied. They are cleared only after success; a failed copy
            // or cut leaves them available.
            rc = copy ? copyItems(browser::kControlFileList, nullptr) : cutItems(browser::kControlFileList, nullptr);
            // The browser's own clipboard wins over files copied elsewhere.
            if (rc == kOk) clearPasteboard();
            break;
        }
        case browser::kKeyPaste: {
            if (!listCommandFlags(selectedItems(), kRulesForCommand).paste) return;
            // With an item selected the paste goes to its record, otherwise to the listed folder.
            // It is read after the rule has allowed the paste for that same selection.
            const FileData* destination = listDestination();
            if (filePathExists()) {
                rc = uploadOrAskTags(pasteboardFilePaths(), destination, browser::kControlFileList);
            } else {
                rc = pasteItems(browser::kControlFileList, nullptr, destination);
            }
            break;
        }
        default:
            return;
    }
    errorRule(rc);
}

void QVDFolderListWindowController::lvFileList_MouseDoubleClick(QObject* sender) {
    // The item stays null for a sender of another type, and for an index that itemAt answers with
    // null; either way the double click is dropped. The table is asked for the row of its last
    // mouse press, where a negative value means no row.
    QVDListViewItem* item = nullptr;
    if (auto* table = qobject_cast<QVDTableView*>(sender)) {
        if (table->mouseDownRow() < 0) return;
        item = views.arrayController->itemAt(static_cast<int>(table->mouseDownRow()));
    } else if (auto* icon = qobject_cast<QVDItemView*>(sender)) {
        const int index = views.collectionViewFileList->indexOfItemView(icon);
        if (index < 0) return;
        item = views.arrayController->itemAt(index);
    }
    if (item == nullptr) return;
    // The item is selected before anything else because previewItems gets no argument and works on
    // the array controller: with several items selected, the one clicked must be the one
    // previewed.
    views.arrayController->selectItem(item);
    const FileData* record = item->getFileData();
    if (record == nullptr) return;
    int rc = kOk;
    // Opening a folder leaves any search behind. From page 3 of search results this gives mode
    // folder listing, page 1 and no keyword. The busy test stands just in this branch, so a
    // running listing does not hold up a preview.
    if (record->getFileKind() == '1') {
        if (fileListIsBusy()) return;
        m_iFileListApiMode = browser::kApiModeFolderListing;
        m_lCurrentPage = 1;
        m_sSearchKeyword.clear();
        rc = asyncFileList(record, true, false);
    } else if (listCommandFlags({BrowserItem::fromListItem(*item)}, kRulesForCommand).preview) {
        rc = previewItems();
    }
    errorRule(rc);
}

void QVDFolderListWindowController::lvFileList_Click(QVDTableView* view) {
    // With Command or Shift held the selection is being extended, and selecting a single item here
    // would undo that. A plain click on a row that is already selected leaves the whole selection
    // alone.
    if (view == nullptr || view->mouseDownCmnd() || view->mouseDownShift() || view->mouseDownRow() < 0) return;
    QVDListViewItem* item = views.arrayController->itemAt(static_cast<int>(view->mouseDownRow()));
    if (item != nullptr && !views.arrayController->isSelected(item)) views.arrayController->selectItem(item);
}

void QVDFolderListWindowController::lvFileList_RightClick(QObject* sender) {
    if (auto* grid = qobject_cast<QVDCollectionView*>(sender)) {
        // An icon's own right click handles an icon.
        if (grid->rightMouseDownItem() != nullptr) return;
        views.arrayController->clearSelection();
    } else if (auto* icon = qobject_cast<QVDItemView*>(sender)) {
        const int index = views.collectionViewFileList->indexOfItemView(icon);
        if (index < 0) return;
        QVDListViewItem* item = views.arrayController->itemAt(index);
        // An icon outside the selection becomes the selection; one inside it leaves the others
        // selected, so the menu can act on all of them.
        if (item != nullptr && !views.arrayController->isSelected(item)) views.arrayController->selectItem(item);
    } else {
        return;
    }
    popUpMenu(menus.cmsRightClickMenu, QCursor::pos());
}

// ---- connections ------------------------------------------------------------------------

void QVDFolderListWindowController::connectBrowserEvents() {
    // Call this once, when the views, the menus and the trees' controllers exist. Connections to
    // lambdas are not checked for duplicates, so a second call would make the handlers run twice
    // per signal. Passing this as the context ends the connections when the controller is
    // destroyed.
    BrowserViews& v = views;
    const std::pair<QVDButton*, void (QVDFolderListWindowController::*)()> buttons[] = {
        {v.btnNaviBack, &QVDFolderListWindowController::btnNaviBack_Click},
        {v.btnNaviForward, &QVDFolderListWindowController::btnNaviForward_Click},
        {v.btnNaviTop, &QVDFolderListWindowController::btnNaviTop_Click},
        {v.btnReload, &QVDFolderListWindowController::btnReload_Click},
        {v.btnSearch, &QVDFolderListWindowController::btnSearch_Click},
        {v.btnDispIcon, &QVDFolderListWindowController::btnDispIcon_Click},
        {v.btnDispList, &QVDFolderListWindowController::btnDispList_Click},
        {v.btnMenu, &QVDFolderListWindowController::btnMenu_Click},
        {v.btnPagingFirst, &QVDFolderListWindowController::btnPagingFirst_Click},
        {v.btnPagingBack, &QVDFolderListWindowController::btnPagingBack_Click},
        {v.btnPagingNext, &QVDFolderListWindowController::btnPagingNext_Click},
        {v.btnPagingLast, &QVDFolderListWindowController::btnPagingLast_Click},
    };
    // The handler is copied into the lambda by name because the array is gone when this function
    // returns, and because a structured binding cannot be captured directly before C++20.
    for (const auto& [button, handler] : buttons) {
        QObject::connect(button, &QPushButton::clicked, this, [this, handler = handler] { (this->*handler)(); });
    }
    QObject::connect(v.txtSearch, &QLineEdit::returnPressed, this, [this] { btnSearch_Click(); });
    // The page field jumps when its editing ends (Return or leaving it).
    QObject::connect(v.txtCurrentPage, &QLineEdit::editingFinished, this, [this] { txtCurrentPage_Enter(); });

    const std::pair<QAction*, void (QVDFolderListWindowController::*)()> items[] = {
        {menus.tmiHistory, &QVDFolderListWindowController::tmiHistory_Click},
        {menus.tmiSettings, &QVDFolderListWindowController::tmiSettings_Click},
        {menus.tmiAutoDeleteList, &QVDFolderListWindowController::tmiAutoDeleteList_Click},
        {menus.tmiAutoDeleteMailNotice, &QVDFolderListWindowController::tmiAutoDeleteMailNotice_Click},
        {menus.tmiAbout, &QVDFolderListWindowController::tmiAbout_Click},
        {menus.tmiAdminSettings, &QVDFolderListWindowController::tmiAdminSettings_Click},
        {menus.tmiFileOutput, &QVDFolderListWindowController::tmiFileOutput_Click},
    };
    for (const auto& [action, handler] : items) {
        // An action that was not created is passed over, so the table may list items that a given
        // menu does not have.
        if (action == nullptr) continue;
        QObject::connect(action, &QAction::triggered, this, [this, handler = handler] { (this->*handler)(); });
    }

    // The file list.
    QVDTableView* table = v.tableViewFileList;
    QObject::connect(table->horizontalHeader(), &QHeaderView::sectionClicked, this,
                     [this](int column) { lvFileList_ColumnClick(column); });
    QObject::connect(table->horizontalHeader(), &QHeaderView::sectionResized, this,
                     [this](int column, int, int) { lvFileList_ColumnWidthChanged(column); });
    // The connection belongs to this selection model object. If the controller were given another
    // model later, the status line would stop following the selection until it was connected
    // again.
    QObject::connect(v.arrayController->selectionModel(), &QItemSelectionModel::selectionChanged, this,
                     [this] { lvFileList_ItemSelectionChanged(); });
    QObject::connect(table, &QVDTableView::tableViewClick, this,
                     [this](QVDTableView* view) { lvFileList_Click(view); });
    QObject::connect(table, &QAbstractItemView::doubleClicked, this,
                     [this, table] { lvFileList_MouseDoubleClick(table); });
    QVDCollectionView* grid = v.collectionViewFileList;
    // The keys of the three kinds of view, each to its view's handler with
    // its key code (the trees have no select-all). A key acts only for the
    // window's own view of its kind.
    const std::pair<void (QVDTableView::*)(QVDTableView*), int> tableKeys[] = {
        {&QVDTableView::tableViewKeyDownF5, browser::kKeyReload},
        {&QVDTableView::tableViewKeyDownCmndA, browser::kKeySelectAll},
        {&QVDTableView::tableViewKeyDownCmndC, browser::kKeyCopy},
        {&QVDTableView::tableViewKeyDownCmndV, browser::kKeyPaste},
        {&QVDTableView::tableViewKeyDownCmndX, browser::kKeyCut},
    };
    for (const auto& [signal, key] : tableKeys) {
        QObject::connect(table, signal, this, [this, key = key](QVDTableView* sender) {
            if (sender == views.tableViewFileList) lvFileList_KeyDown(key);
        });
    }
    const std::pair<void (QVDCollectionView::*)(QVDCollectionView*), int> gridKeys[] = {
        {&QVDCollectionView::collectionViewKeyDownF5, browser::kKeyReload},
        {&QVDCollectionView::collectionViewKeyDownCmndA, browser::kKeySelectAll},
        {&QVDCollectionView::collectionViewKeyDownCmndC, browser::kKeyCopy},
        {&QVDCollectionView::collectionViewKeyDownCmndV, browser::kKeyPaste},
        {&QVDCollectionView::collectionViewKeyDownCmndX, browser::kKeyCut},
    };
    for (const auto& [signal, key] : gridKeys) {
        QObject::connect(grid, signal, this, [this, key = key](QVDCollectionView* sender) {
            if (sender == views.collectionViewFileList) lvFileList_KeyDown(key);
        });
    }
    QObject::connect(grid, &QVDCollectionView::collectionItemViewDoubleClick, this,
                     [this](QVDItemView* icon) { lvFileList_MouseDoubleClick(icon); });
    QObject::connect(grid, &QVDCollectionView::collectionViewRightClick, this,
                     [this](QVDCollectionView* view) { lvFileList_RightClick(view); });
    QObject::connect(grid, &QVDCollectionView::collectionItemViewRightClick, this,
                     [this](QVDItemView* icon) { lvFileList_RightClick(icon); });

    // Drags into and out of the list (both views).
    auto dragMoved = [this](QDragMoveEvent* event, const QModelIndex& target) {
        // An invalid index means the pointer is over empty space, which lvFileList_DragOver
        // expects as a null item. The question is asked again at each move, since the answer
        // changes with the item below the pointer.
        QVDListViewItem* item = target.isValid() ? QVDArrayController::itemFromIndex(target) : nullptr;
        if (lvFileList_DragOver(event->mimeData(), item) == browser::kDragOperationMove) {
            acceptDrop(event);
        } else {
            event->ignore();
        }
    };
    // A drop refused (its source does not offer the action it is) starts nothing.
    auto dropped = [this](QDropEvent* event) {
        // acceptDrop has to come first because it settles what isAccepted answers. A refused drop
        // still reaches the handler, but with null data, which it treats as nothing to do.
        acceptDrop(event);
        lvFileList_DragDrop(event->isAccepted() ? event->mimeData() : nullptr);
    };
    QObject::connect(table, &QVDTableView::tableViewDraggingEntered, this,
                     [this](QVDTableView* view, QDragEnterEvent*) { lvFileList_DragEnter(view); });
    QObject::connect(
        table, &QVDTableView::dragMoved, this,
        [dragMoved](QVDTableView*, QDragMoveEvent* event, const QModelIndex& target) { dragMoved(event, target); });
    QObject::connect(table, &QVDTableView::dropped, this,
                     [dropped](QVDTableView*, QDropEvent* event, const QModelIndex&) { dropped(event); });
    // The answer goes back through the pointer, so the handler must run inside the emit. A queued
    // connection would write it after the view had moved on.
    QObject::connect(table, &QVDTableView::dragStarting, this,
                     [this](QVDTableView*, const std::vector<int>&, bool* allow) { *allow = lvFileList_ItemDrag(); });
    QObject::connect(table, &QVDTableView::dragEnded, this, [this] { internalDragEnded(); });
    QObject::connect(grid, &QVDCollectionView::dragEnded, this, [this] { internalDragEnded(); });
    QObject::connect(grid, &QVDCollectionView::collectionViewDraggingEntered, this,
                     [this](QVDCollectionView* view, QDragEnterEvent*) { lvFileList_DragEnter(view); });
    QObject::connect(grid, &QVDCollectionView::dragMoved, this,
                     [dragMoved](QVDCollectionView*, QDragMoveEvent* event, const QModelIndex& target) {
                         dragMoved(event, target);
                     });
    QObject::connect(grid, &QVDCollectionView::dropped, this,
                     [dropped](QVDCollectionView*, QDropEvent* event, const QModelIndex&) { dropped(event); });
    QObject::connect(
        grid, &QVDCollectionView::dragStarting, this,
        [this](QVDCollectionView*, const std::vector<int>&, bool* allow) { *allow = lvFileList_ItemDrag(); });

    // The trees.
    for (QVDOutlineView* outline : {v.outlineViewOnlineStorage, v.outlineViewSecuritySpace}) {
        // Worked out once for each tree and captured by value, so the lambdas below keep the right
        // answer after the loop has gone on to the other tree.
        const bool securitySpace = outline == v.outlineViewSecuritySpace;
        // Qt emits expanded when the branch has already opened, so despite its name the handler
        // cannot prevent the expansion.
        QObject::connect(outline, &QTreeView::expanded, this, [this, outline](const QModelIndex& index) {
            outlineViewItemWillExpand(outline, QVDTreeController::nodeFromIndex(index));
        });
        QObject::connect(outline, &QTreeView::collapsed, this, [this] { outlineViewItemWillCollapse(); });
        QObject::connect(outline->treeController()->selectionModel(), &QItemSelectionModel::selectionChanged, this,
                         [this, outline] { outlineViewSelectionDidChange(outline); });
        // The selection signal stays silent when the node clicked is already the selected one;
        // this connection reports that click as well. A click that changes the selection reaches
        // both handlers.
        QObject::connect(outline, &QAbstractItemView::clicked, this, [this, outline](const QModelIndex& index) {
            outlineViewClicked(outline, QVDTreeController::nodeFromIndex(index));
        });
        const std::pair<void (QVDOutlineView::*)(QVDOutlineView*), int> treeKeys[] = {
            {&QVDOutlineView::outlineViewKeyDownF5, browser::kKeyReload},
            {&QVDOutlineView::outlineViewKeyDownCmndC, browser::kKeyCopy},
            {&QVDOutlineView::outlineViewKeyDownCmndV, browser::kKeyPaste},
            {&QVDOutlineView::outlineViewKeyDownCmndX, browser::kKeyCut},
        };
        for (const auto& [signal, key] : treeKeys) {
            QObject::connect(outline, signal, this, [this, key = key](QVDOutlineView* sender) {
                // The view that sent the key chooses the handler, and a sender that is neither of
                // the window's two trees is ignored.
                if (sender == views.outlineViewOnlineStorage) {
                    trvOnlineStorage_KeyDown(key);
                } else if (sender == views.outlineViewSecuritySpace) {
                    trvSecuritySpace_KeyDown(key);
                }
            });
        }
        QObject::connect(outline, &QVDOutlineView::outlineViewDraggingEntered, this, [this, securitySpace] {
            if (securitySpace) {
                trvSecuritySpace_DragEnter();
            } else {
                trvOnlineStorage_DragEnter();
            }
        });
        QObject::connect(outline, &QVDOutlineView::outlineViewDraggingExited, this, [this, securitySpace] {
            if (securitySpace) {
                trvSecuritySpace_DragLeave();
            } else {
                trvOnlineStorage_DragLeave();
            }
        });
        QObject::connect(outline, &QVDOutlineView::dragMoved, this,
                         [this, securitySpace](QVDOutlineView*, QDragMoveEvent* event, const QModelIndex& target) {
                             QVDTreeNode* node = QVDTreeController::nodeFromIndex(target);
                             // Both trees answer in the same terms as the list: anything other
                             // than a move makes the event ignored, and Qt then shows that a drop
                             // is not possible there.
                             const int answer = securitySpace ? trvSecuritySpace_DragOver(node, event->mimeData())
                                                              : trvOnlineStorage_DragOver(node, event->mimeData());
                             if (answer == browser::kDragOperationMove) {
                                 acceptDrop(event);
                             } else {
                                 event->ignore();
                             }
                         });
        QObject::connect(outline, &QVDOutlineView::dropped, this,
                         [this, securitySpace](QVDOutlineView*, QDropEvent* event, const QModelIndex&) {
                             // As with the list, the drop is settled before the handler sees it,
                             // and the target index is not passed on, so the tree's handler has to
                             // know its target from the preceding drag-over calls.
                             acceptDrop(event);
                             const QMimeData* data = event->isAccepted() ? event->mimeData() : nullptr;
                             if (securitySpace) {
                                 trvSecuritySpace_DragDrop(data);
                             } else {
                                 trvOnlineStorage_DragDrop(data);
                             }
                         });
        QObject::connect(outline, &QVDOutlineView::dragEnded, this, [this] { internalDragEnded(); });
        QObject::connect(outline, &QVDOutlineView::dragStarting, this,
                         [this, outline, securitySpace](QVDOutlineView*, const QModelIndexList&, bool* allow) {
                             // The node offered for dragging is the tree's selected one; the index
                             // list of the signal is not used.
                             QVDTreeNode* node = outline->treeController()->selectedNode();
                             *allow = securitySpace ? trvSecuritySpace_ItemDrag(node) : trvOnlineStorage_ItemDrag(node);
                         });
    }

    // Breadcrumb links 1 to 5.
    for (int number = 1; number <= 5; ++number) {
        // Links are numbered from 1 while the array starts at 0: number 1 is entry 0 and number 5
        // is entry 4. The number is captured by value, because the loop variable changes with the
        // next round.
        v.lblBreadcrumb[static_cast<size_t>(number - 1)]->setClickedEvent(
            this, [this, number](const QVariant&) { lblBreadcrumb_LinkClicked(number); });
    }
}

// ---- the commands the events start ----------------------------------------------------

QVDFolderListWindowController::CommandFlags QVDFolderListWindowController::commandFlags(const FileData* folder,
                                                                                        const BrowserItems& selection,
                                                                                        int itemType) {
    // The rules' item types are the events' kRulesFor... numbers.
    S_RIGHT_CLICK_MENU_INFO info;
    // A null folder selects the check that judges the items by themselves. The info is new for
    // each call, so no permission is carried over from an earlier question.
    if (folder == nullptr) {
        checkRightClickMenuEnabled(selection, &info, itemType);
    } else {
        checkRightClickMenuEnabled(folder, selection, &info, itemType);
    }
    CommandFlags flags;
    flags.copy = info.isEnabled(browser::kCmdCopy);
    flags.cut = info.isEnabled(browser::kCmdCut);
    flags.paste = info.isEnabled(browser::kCmdPaste);
    flags.preview = info.isEnabled(browser::kCmdPreview);
    flags.download = info.isEnabled(browser::kCmdDownload);
    flags.generationDownload = info.isEnabled(browser::kCmdGenerationDownload);
    return flags;
}

// The node matters to the two trees alone; the list copies its own selection, which is why
// lvFileList_KeyDown passes null. Any control number other than the trees' falls to the list.
int QVDFolderListWindowController::copyItems(int control, QVDTreeNode* node) {
    switch (control) {
        case browser::kControlOnlineStorageTree:
            return copyInOnlineStorage(node);
        case browser::kControlSecuritySpaceTree:
            return copyInSecuritySpace(node);
        default:
            return copyInFileList(views.arrayController);
    }
}

int QVDFolderListWindowController::cutItems(int control, QVDTreeNode* node) {
    switch (control) {
        case browser::kControlOnlineStorageTree:
            return cutInOnlineStorage(node);
        case browser::kControlSecuritySpaceTree:
            return cutInSecuritySpace(node);
        default:
            return cutInFileList(views.arrayController);
    }
}

// The trees paste into the node and ignore toFileData, while the list pastes into toFileData and
// ignores the node. A caller therefore has to fill the argument that fits its control.
int QVDFolderListWindowController::pasteItems(int control, QVDTreeNode* node, const FileData* toFileData) {
    switch (control) {
        case browser::kControlOnlineStorageTree:
            return pasteInOnlineStorage(node);
        case browser::kControlSecuritySpaceTree:
            return pasteInSecuritySpace(node);
        default:
            return pasteInFileList(toFileData);
    }
}

int QVDFolderListWindowController::previewItems() { return previewInFileList(views.arrayController); }

std::vector<std::string> QVDFolderListWindowController::pasteboardFilePaths() {
    // A missing path list becomes an empty one, so callers cannot tell an unreadable pasteboard
    // from one without files; filePathExists is asked beforehand for that reason.
    return QVDPasteboard::getFilePathListWithDecodeFlg(true).value_or(std::vector<std::string>{});
}

void QVDFolderListWindowController::clearPasteboard() { QVDPasteboard::clear(); }

int QVDFolderListWindowController::startFileOutput() {
    ApplicationDelegate* application = applicationDelegate();
    // Without an application delegate nothing is started and the result is kOk, so the menu item
    // then shows no error.
    return application != nullptr ? application->asyncOutputFile() : kOk;
}

}  // namespace tenmori
