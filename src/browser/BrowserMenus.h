#pragma once

class QAction;
class QMenu;
class QWidget;

namespace tenmori {

// The browser window's three menus, made in code: the settings menu of the
// menu button, the file list's context menu and the folder trees' context
// menu. The window connects the items to its handlers; which items are
// enabled and shown follows the context-menu rules.
struct BrowserMenus {
    // Settings menu.
    QMenu* cmsSettingsMenu = nullptr;
    QAction* tmiHistory = nullptr;
    QAction* tmiAdminSettings = nullptr;
    QAction* tmiSettings = nullptr;
    QAction* tmiAutoDeleteList = nullptr;
    QAction* tmiAutoDeleteMailNotice = nullptr;
    QAction* tmiAbout = nullptr;
    QAction* tmiFileOutput = nullptr;
    QAction* tmiLogout = nullptr;
    QAction* tmiMyNumber = nullptr;  // a submenu with the two items below
    QAction* tmiMyNumberAuth = nullptr;
    QAction* tmiMyNumberInfo = nullptr;

    // File-list context menu.
    QMenu* cmsRightClickMenu = nullptr;
    QAction* tmiPreview = nullptr;
    QAction* tmiDownload = nullptr;
    QAction* tmiGenerationDownload = nullptr;
    QAction* tmiRestore = nullptr;
    QAction* tss1 = nullptr;
    QAction* tmiCopy = nullptr;
    QAction* tmiCut = nullptr;
    QAction* tmiPaste = nullptr;
    QAction* tss2 = nullptr;
    QAction* tmiDelete = nullptr;
    QAction* tmiRename = nullptr;
    QAction* tss3 = nullptr;
    QAction* tmiTagSettings = nullptr;
    QAction* tmiAutoDeleteSetting = nullptr;
    QAction* tmiCreateFolder = nullptr;
    QAction* tss4 = nullptr;
    QAction* tmiProperty = nullptr;
    QAction* tssOffice = nullptr;
    QAction* tmiOffice = nullptr;  // a submenu with the four items below
    QAction* tmiOfficeNew = nullptr;
    QAction* tmiOfficeEdit = nullptr;
    QAction* tmiOfficeCopy = nullptr;
    QAction* tmiOfficeUpdate = nullptr;
    QAction* tssSyncFolder = nullptr;
    QAction* tmiAddSyncFolder = nullptr;
    QAction* tmiEditSyncFolder = nullptr;
    QAction* tmiDeleteSyncFolder = nullptr;
    QAction* tmiShowDetailOfSyncFolder = nullptr;
    QAction* tss5 = nullptr;

    // Folder-tree context menu.
    QMenu* cmsTreeRightClickMenu = nullptr;
    QAction* tmiTreeCopy = nullptr;
    QAction* tmiTreeCut = nullptr;
    QAction* tmiTreePaste = nullptr;
};

// Makes the menus (parented to `window`) with their items.
void buildBrowserMenus(QWidget* window, BrowserMenus* menus);

}  // namespace tenmori
