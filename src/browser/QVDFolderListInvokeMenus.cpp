// The context menus of the file list and the folder trees, the rules that
// enable and show their commands (shared with the keys and drag and drop),
// and the file-list commands the menu items start.

#include <QAction>
#include <QMenu>

#include "browser/QVDFolderListInvoke.h"
#include "browser/state/BrowserConstants.h"
#include "browser/state/MoveCopyRules.h"
#include "core/FileData.h"
#include "core/LoginData.h"
#include "core/ResultCodes.h"
#include "platform/ui/FolderPicker.h"
#include "ui/QVDArrayController.h"
#include "ui/QVDListViewItem.h"
#include "ui/QVDTreeNode.h"
#include "ui/QVDWindow.h"

namespace tenmori {

using browser::MenuCommand;

namespace {

// Turns a null C string into an empty one. Its results fill std::string values such as
// openRenameScreen's name, and building a std::string from a null pointer is undefined.
const char* textOf(const char* text) { return text != nullptr ? text : ""; }

}  // namespace

// Collects the facts on folder, selection and login, lets evaluateMenuRules decide the commands,
// and then settles paste in a second pass, because that one also depends on the clipboard or a
// drag. itemType picks the source: kItemTypeMenu asks about the clipboard, another value about the
// drag. With a null folder or info it returns without writing, so a caller's info keeps what it
// held.
void QVDFolderListInvoke::checkRightClickMenuEnabled(const FileData* folder, const BrowserItems& selected,
                                                     S_RIGHT_CLICK_MENU_INFO* info, int itemType) {
    if (folder == nullptr || info == nullptr) return;
    const LoginData* login = loginData();
    browser::MenuRuleInput input;
    input.folder = folder;
    for (const BrowserItem& item : selected) {
        // Items without a record are left out, so input.selection can be shorter than selected.
        // One list item without a record gives an empty selection, while singleListItem below is
        // still true.
        if (item.getFileData() != nullptr) input.selection.push_back(item.getFileData());
    }
    // The size test comes first because front() on an empty selection is undefined. A single item
    // taken from a tree does not count.
    input.singleListItem = selected.size() == 1 && !selected.front().isTreeNode();
    // Without a login the four fields keep the defaults of MenuRuleInput, and the rules still run.
    if (login != nullptr) {
        input.authority = login->getAuthority();
        input.plan = login->getPlan();
        input.officeLicense = login->getOfficeLicense();
        input.accountId = textOf(login->getAccountId());
    }
    if (myfolderData() != nullptr) input.myfolderId = textOf(myfolderData()->getFileId());
    if (groupfolderData() != nullptr) input.groupfolderId = textOf(groupfolderData()->getFileId());
    *info = browser::evaluateMenuRules(input);
    // The clipboard and drag facts matter to paste alone, so they are not gathered when the rules
    // have already refused it.
    if (!info->isEnabled(browser::kCmdPaste)) return;

    // Paste goes into the first selected item, else into the folder.
    const FileData* destination = input.selection.empty() ? folder : input.selection.front();
    // The facts are only collected here; applyPasteRule turns them into the final state of paste.
    // A fact that the branches below do not reach keeps its default.
    browser::PasteFacts facts;
    facts.itemType = itemType;
    facts.folderStorageSubFolder = folder->getStorageSubFolder();
    if (itemType == browser::kItemTypeMenu) {
        facts.moveCopyFiles = checkMoveCopyFiles();
        facts.clipboardHasLocalFiles = filePathExists();
        facts.clipboardType = m_iSourceType;
        // Source type 1 is tested with the move rules and type 2 with the copy rules, both against
        // the same destination. Any other type leaves clipboardItemsFit at its default.
        if (m_iSourceType == 1) {
            facts.clipboardItemsFit = checkMovable(m_a_oSourceFileList, destination, browser::kCheckAny);
        } else if (m_iSourceType == 2) {
            facts.clipboardItemsFit = checkCopyable(m_a_oSourceFileList, destination, browser::kCheckAny);
        }
    } else if (m_bDataFormatsFileDrop) {
        // The flag answers one question only: it is cleared as it is read. A later drag check
        // looks at m_dropItems unless the flag has been set again.
        facts.dragCarriesLocalFiles = true;
        m_bDataFormatsFileDrop = false;
    } else {
        // The empty test keeps checkMovable from being asked about no items, so a drag without
        // items counts as not movable.
        facts.dragItemsMovable = !m_dropItems.empty() && checkMovable(m_dropItems, destination, browser::kCheckAny);
    }
    browser::applyPasteRule(info, facts);
}

// Search results can lie in different folders, so each item is judged alone against its own parent
// and the answers are combined afterwards. Three results give three calls with one item each, and
// in each of these the item itself is the paste destination. A result without a record or parent
// adds a default info, which still takes part in the combination.
void QVDFolderListInvoke::checkRightClickMenuEnabled(const BrowserItems& selected, S_RIGHT_CLICK_MENU_INFO* info,
                                                     int itemType) {
    if (info == nullptr) return;
    std::vector<S_RIGHT_CLICK_MENU_INFO> perItem;
    bool anyFolder = false;
    for (const BrowserItem& item : selected) {
        const FileData* record = item.getFileData();
        S_RIGHT_CLICK_MENU_INFO one;
        if (record != nullptr && record->getParentFileData() != nullptr) {
            checkRightClickMenuEnabled(record->getParentFileData(), {item}, &one, itemType);
        }
        // One record of kind '1' is enough: the flag stays set for the remaining items and goes
        // into the combination.
        anyFolder |= record != nullptr && record->getFileKind() == '1';
        perItem.push_back(one);
    }
    *info = browser::combineSearchResults(perItem, anyFolder);
}

// Chooses the overload by list mode: in search mode each item's parent counts, otherwise the
// listed folder does. Without a controller the default info comes back. It evaluates the selection
// as it is at the time of the call, so the result should not be kept across selection changes.
S_RIGHT_CLICK_MENU_INFO QVDFolderListInvoke::fileListMenuInfo(QVDArrayController* arrayController, int itemType) {
    S_RIGHT_CLICK_MENU_INFO info;
    if (arrayController == nullptr) return info;
    const BrowserItems selected = selectedListItems(*arrayController);
    if (m_iFileListApiMode == browser::kApiModeSearch) {
        checkRightClickMenuEnabled(selected, &info, itemType);
    } else {
        checkRightClickMenuEnabled(m_p_cFileListFileData.get(), selected, &info, itemType);
    }
    return info;
}

// Brings the menu in line with the current selection just before it is used. Missing arguments
// return kErrBadArgument before any action is touched.
int QVDFolderListInvoke::makeRightClickMenu(QVDArrayController* arrayController, const BrowserMenus& menus) {
    if (arrayController == nullptr || menus.cmsRightClickMenu == nullptr) return kErrBadArgument;
    const S_RIGHT_CLICK_MENU_INFO info = fileListMenuInfo(arrayController, browser::kItemTypeMenu);
    // Hiding everything first means that an action named in none of the tables below stays hidden,
    // so a new menu item needs an entry in one of them to appear.
    for (QAction* action : menus.cmsRightClickMenu->actions()) action->setVisible(false);
    // Pairs each action with the command whose rule governs it. The order here has no effect on
    // the order in the menu.
    const std::pair<QAction*, MenuCommand> commands[] = {
        {menus.tmiCopy, browser::kCmdCopy},
        {menus.tmiCut, browser::kCmdCut},
        {menus.tmiPaste, browser::kCmdPaste},
        {menus.tmiPreview, browser::kCmdPreview},
        {menus.tmiRename, browser::kCmdRename},
        {menus.tmiTagSettings, browser::kCmdTagSettings},
        {menus.tmiDelete, browser::kCmdDelete},
        {menus.tmiDownload, browser::kCmdDownload},
        {menus.tmiGenerationDownload, browser::kCmdGenerationDownload},
        {menus.tmiAutoDeleteSetting, browser::kCmdAutoDeleteSetting},
        {menus.tmiProperty, browser::kCmdProperty},
        {menus.tmiCreateFolder, browser::kCmdCreateFolder},
        {menus.tmiRestore, browser::kCmdRestore},
        {menus.tmiOffice, browser::kCmdOffice},
        {menus.tmiOfficeNew, browser::kCmdOfficeNew},
        {menus.tmiOfficeEdit, browser::kCmdOfficeEdit},
        {menus.tmiAddSyncFolder, browser::kCmdAddSyncFolder},
        {menus.tmiEditSyncFolder, browser::kCmdEditSyncFolder},
        {menus.tmiDeleteSyncFolder, browser::kCmdDeleteSyncFolder},
        {menus.tmiShowDetailOfSyncFolder, browser::kCmdShowDetailOfSyncFolder},
    };
    for (const auto& [action, command] : commands) {
        if (action == nullptr) continue;
        // Enabled and visible are separate answers of the rules, so a command can be shown greyed
        // out.
        action->setEnabled(info.isEnabled(command));
        action->setVisible(info.isVisible(command));
    }
    // The Office submenu's items the rules do not name stay hidden.
    for (QAction* action : {menus.tmiOfficeCopy, menus.tmiOfficeUpdate}) {
        if (action != nullptr) action->setVisible(false);
    }
    // True as soon as one of the given commands is visible, whether or not it is enabled.
    auto shown = [&info](std::initializer_list<MenuCommand> any) {
        for (MenuCommand command : any) {
            if (info.isVisible(command)) return true;
        }
        return false;
    };
    // A separator follows its group, so that no line is left standing for a group that is hidden.
    // If cut is the only visible command, tss2 shows and the other six separators stay hidden.
    // This must run after the rules, because it reads the same info.
    const std::pair<QAction*, bool> separators[] = {
        {menus.tssOffice, shown({browser::kCmdOffice})},
        {menus.tssSyncFolder, shown({browser::kCmdShowDetailOfSyncFolder})},
        {menus.tss1,
         shown({browser::kCmdPreview, browser::kCmdDownload, browser::kCmdGenerationDownload, browser::kCmdRestore})},
        {menus.tss2, shown({browser::kCmdCopy, browser::kCmdCut, browser::kCmdPaste})},
        {menus.tss3, shown({browser::kCmdDelete, browser::kCmdRename, browser::kCmdTagSettings})},
        {menus.tss4, shown({browser::kCmdAutoDeleteSetting})},
        {menus.tss5, shown({browser::kCmdCreateFolder})},
    };
    for (const auto& [separator, visible] : separators) {
        if (separator != nullptr) separator->setVisible(visible);
    }
    return kOk;
}

// Looks at the clicked node in two roles. Copy and cut treat it as an item inside its parent,
// whereas paste treats it as the folder that receives the items. Two evaluations are therefore
// needed, and each menu item reads only the one that fits it.
int QVDFolderListInvoke::makeTreeRightClickMenu(QVDTreeNode* node, const BrowserMenus& menus) {
    if (menus.cmsTreeRightClickMenu == nullptr) return kErrBadArgument;
    // Without a node (a click below the last row) all three stay disabled.
    S_RIGHT_CLICK_MENU_INFO asItem;
    S_RIGHT_CLICK_MENU_INFO asFolder;
    if (node != nullptr) {
        const BrowserItem clicked = BrowserItem::fromTreeNode(*node);
        // A node without a parent record cannot be judged as an item, so copy and cut stay
        // disabled for it while paste may still be enabled.
        if (clicked.getParentNodeFileData() != nullptr) {
            checkRightClickMenuEnabled(clicked.getParentNodeFileData(), {clicked}, &asItem, browser::kItemTypeMenu);
        }
        if (node->getFileData() != nullptr) {
            // The empty selection makes the node's own folder the paste destination.
            checkRightClickMenuEnabled(node->getFileData(), {}, &asFolder, browser::kItemTypeMenu);
        }
    }
    for (QAction* action : menus.cmsTreeRightClickMenu->actions()) action->setVisible(false);
    const std::pair<QAction*, bool> items[] = {
        {menus.tmiTreeCopy, asItem.isEnabled(browser::kCmdCopy)},
        {menus.tmiTreeCut, asItem.isEnabled(browser::kCmdCut)},
        {menus.tmiTreePaste, asFolder.isEnabled(browser::kCmdPaste)},
    };
    // Unlike in the list menu, these three are shown even when disabled; only the enabled state
    // follows the rules.
    for (const auto& [action, enabled] : items) {
        if (action == nullptr) continue;
        action->setEnabled(enabled);
        action->setVisible(true);
    }
    return kOk;
}

// ---- the file-list commands -------------------------------------------------------------------

int QVDFolderListInvoke::previewInFileList(QVDArrayController* arrayController) {
    // A missing controller or an empty selection is not an error for the list commands: they
    // return kOk and start nothing.
    if (arrayController == nullptr) return kOk;
    const BrowserItems selected = selectedListItems(*arrayController);
    return selected.empty() ? kOk : openPreviewScreen(selected);
}

int QVDFolderListInvoke::renameInFileList(QVDArrayController* arrayController) {
    if (arrayController == nullptr) return kOk;
    const BrowserItems selected = selectedListItems(*arrayController);
    // Only the first selected item is renamed, however many are selected. Its record is needed for
    // the name that the dialog starts with.
    if (selected.empty() || selected.front().getFileData() == nullptr) return kOk;
    return openRenameScreen(selected.front(), textOf(selected.front().getFileData()->getFileName()),
                            browser::kControlFileList);
}

int QVDFolderListInvoke::tagSettingsInFileList(QVDArrayController* arrayController) {
    if (arrayController == nullptr) return kOk;
    const BrowserItems selected = selectedListItems(*arrayController);
    return selected.empty() ? kOk : asyncTag(selected);
}

int QVDFolderListInvoke::deleteInFileList(QVDArrayController* arrayController) {
    if (arrayController == nullptr) return kOk;
    const BrowserItems selected = selectedListItems(*arrayController);
    if (selected.empty()) return kOk;
    // The listed folder goes along as the parent, and kControlFileList comes back in the dialog's
    // outcome to tell where the request began.
    return openDeleteConfirmScreen(selected, m_p_cFileListFileData.get(), browser::kControlFileList);
}

int QVDFolderListInvoke::downloadInFileList(QVDArrayController* arrayController, const FileData* baseFileData) {
    if (arrayController == nullptr) return kOk;
    const BrowserItems selected = selectedListItems(*arrayController);
    if (selected.empty()) return kOk;
    // The picker opens only once there is something to download. It gets a parent window only if
    // the browser's window is loaded, and an empty path, meaning that no folder was chosen, ends
    // the command with kOk.
    const QString path = FolderPicker::current().chooseFolder(isWindowLoaded() ? window() : nullptr, QString(), {});
    if (path.isEmpty()) return kOk;
    return asyncDownload(baseFileData, selected, path.toStdString(), "NO_PARAM");
}

int QVDFolderListInvoke::propertyInFileList(QVDArrayController* arrayController) {
    if (arrayController == nullptr) return kOk;
    const BrowserItems selected = selectedListItems(*arrayController);
    return selected.empty() ? kOk : openPropertyScreen(selected);
}

int QVDFolderListInvoke::restoreInFileList(QVDArrayController* arrayController) {
    if (arrayController == nullptr) return kOk;
    const BrowserItems selected = selectedListItems(*arrayController);
    if (selected.empty()) return kOk;
    // Only the first selected item is used. The generation download calls the same loader with 2
    // instead of 1, so the number keeps the two uses apart.
    return asyncLoadRestorePoint(selected.front().getFileData(), 1);
}

int QVDFolderListInvoke::generationDownloadInFileList(QVDArrayController* arrayController) {
    if (arrayController == nullptr) return kOk;
    const BrowserItems selected = selectedListItems(*arrayController);
    if (selected.empty()) return kOk;
    const FileData* item = selected.front().getFileData();
    // Items of the security space go through the restore points, all others through the file
    // detail. In both cases only the first selected item counts.
    if (item != nullptr && item->isSecuritySpace()) return asyncLoadRestorePoint(item, 2);
    return asyncGetFileDetail(item, 3);
}

int QVDFolderListInvoke::createFolderInFileList(const FileData* folder) {
    // The pointer is tested before its first character is read. A folder with a null or empty id
    // opens no dialog and still returns kOk.
    if (folder == nullptr || folder->getFileId() == nullptr || folder->getFileId()[0] == '\0') return kOk;
    return openCreateFolderScreen(folder, browser::kControlFileList);
}

}  // namespace tenmori
