#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace tenmori {

class FileData;

namespace browser {

// The twenty commands of the file list's context menu, in this order. The
// keys, the tree menu and drag and drop ask the same rules.
enum MenuCommand : int {
    kCmdCopy,                    // C
    kCmdCut,                     // X
    kCmdPaste,                   // V
    kCmdPreview,                 // Pv
    kCmdRename,                  // Rn
    kCmdTagSettings,             // Tg
    kCmdDelete,                  // Dl
    kCmdDownload,                // Dw
    kCmdGenerationDownload,      // Gd
    kCmdAutoDeleteSetting,       // Ad
    kCmdProperty,                // Pr
    kCmdCreateFolder,            // Nf
    kCmdRestore,                 // Rs
    kCmdOffice,                  // Of (the submenu)
    kCmdOfficeNew,               // On
    kCmdOfficeEdit,              // Oe
    kCmdAddSyncFolder,           // Sa
    kCmdEditSyncFolder,          // Se
    kCmdDeleteSyncFolder,        // Sd
    kCmdShowDetailOfSyncFolder,  // Si
    kMenuCommandCount
};

// What the context menu's rules are asked for: 1 a context menu or a key,
// 2 a drop target while dragging, 0 the start of a drag.
inline constexpr int kItemTypeMenu = 1;
inline constexpr int kItemTypeDropTarget = 2;
inline constexpr int kItemTypeDragStart = 0;

}  // namespace browser

// The decision of the context-menu rules: the enabled flag and the visible
// flag of each of the twenty commands (browser::MenuCommand). All false
// when made; the rules only set.
struct S_RIGHT_CLICK_MENU_INFO {
    std::array<bool, browser::kMenuCommandCount> enabled{};
    std::array<bool, browser::kMenuCommandCount> visible{};

    bool isEnabled(browser::MenuCommand command) const { return enabled[command]; }
    bool isVisible(browser::MenuCommand command) const { return visible[command]; }
    // The flags as bit masks, bit n for command n.
    uint32_t enabledMask() const;
    uint32_t visibleMask() const;
    void setEnabledMask(uint32_t mask);
    void setVisibleMask(uint32_t mask);
};

namespace browser {

// What the rules read besides the clipboard: the folder the list shows, the
// records of the selected items, and the login.
struct MenuRuleInput {
    // The current folder; without one every flag stays false.
    const FileData* folder = nullptr;
    // The selected items' records, in selection order (null entries are
    // left out).
    std::vector<const FileData*> selection;
    // The selection is one item of the file list (a tree node is not): its
    // sync configuration may then enable editing and deleting a sync folder.
    bool singleListItem = false;
    char authority = 0;
    char plan = 0;
    char officeLicense = 0;
    std::string accountId;
    // The file ids of my folder and of the group folder.
    std::string myfolderId;
    std::string groupfolderId;
};

// The folder rules (the first matching row of the folder table decides the
// enabled and visible flags), then the adjustment for the item types of the
// selection and the one for the Office licence. Paste comes out as the rows
// give it: the browser then applies applyPasteRule with what it finds on
// the clipboards.
S_RIGHT_CLICK_MENU_INFO evaluateMenuRules(const MenuRuleInput& input);

// The row of the folder table that decides for the input (1 to 20), for
// tests and the log.
int matchFolderRow(const MenuRuleInput& input);

// What the clipboard and a drag mean for paste, found by the browser.
struct PasteFacts {
    // kItemTypeMenu, kItemTypeDropTarget or kItemTypeDragStart.
    int itemType = kItemTypeMenu;
    // The system clipboard holds local files or the browser's clipboard
    // holds items.
    bool moveCopyFiles = false;
    // The system clipboard holds local files.
    bool clipboardHasLocalFiles = false;
    // The browser's clipboard: 1 cut, 2 copy, 0 nothing.
    int clipboardType = 0;
    // The move rule (for a cut) or the copy rule (for a copy) lets the
    // clipboard's items go to the destination.
    bool clipboardItemsFit = false;
    // A drag carries local files.
    bool dragCarriesLocalFiles = false;
    // A drag carries items of the browser and the move rule lets them go to
    // the destination.
    bool dragItemsMovable = false;
    // The storage sub-folder of the current folder.
    char folderStorageSubFolder = 0;
};

// The paste adjustment: keeps paste enabled only when what would be pasted
// or dropped may go where it is asked to go. Local files never go into the
// storage sub-folders '1' and '2'. For a drop, paste enabled means the drop
// is accepted (as a move).
void applyPasteRule(S_RIGHT_CLICK_MENU_INFO* info, const PasteFacts& facts);

// Keyword-search results: each selected item was judged alone, as the only
// selected item of its own folder (`perItem`, in selection order). Copy,
// cut, paste, preview, rename, delete, download, generation download,
// property, create folder, restore and the three Office flags are enabled
// when one item enables them; tag settings, auto-delete setting and the
// sync-folder commands only when every item does; a command is shown only
// when every item shows it. Nothing selected gives all false. Two or
// more items enable no paste, rename, generation download, create folder,
// restore, Office new, Office edit and sync-folder command, and auto-delete
// setting only when no selected item is a folder.
S_RIGHT_CLICK_MENU_INFO combineSearchResults(const std::vector<S_RIGHT_CLICK_MENU_INFO>& perItem,
                                             bool anyFolderSelected);

}  // namespace browser
}  // namespace tenmori
