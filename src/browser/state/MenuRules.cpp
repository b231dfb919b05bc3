/*
 * Decides which context-menu commands are enabled and which are visible, working on bit masks with
 * one bit per command. The selection is first reduced to a set of facts, then the first matching
 * row of a constant folder table picks the rule for the enabled mask and supplies the visible
 * mask. The enabled mask is narrowed or adjusted for item types and the Office licence before both
 * are unpacked into the result. Paste is settled in a later step from clipboard and drag facts,
 * and search results are judged item by item and then merged. No state outlives a call.
 */
#include "browser/state/MenuRules.h"

#include <cstring>
#include <string_view>

#include "core/FileData.h"

namespace tenmori {

// Packs the flags for mask arithmetic: with only copy (bit 0) and paste (bit 2) enabled the result
// is 5. The twenty commands fit into 32 bits.
uint32_t S_RIGHT_CLICK_MENU_INFO::enabledMask() const {
    uint32_t mask = 0;
    for (int i = 0; i < browser::kMenuCommandCount; ++i) {
        if (enabled[i]) mask |= 1u << i;
    }
    return mask;
}

uint32_t S_RIGHT_CLICK_MENU_INFO::visibleMask() const {
    uint32_t mask = 0;
    for (int i = 0; i < browser::kMenuCommandCount; ++i) {
        if (visible[i]) mask |= 1u << i;
    }
    return mask;
}

// Overwrites every flag, so a bit that is 0 switches its command off. Bits from kMenuCommandCount
// upwards are ignored.
void S_RIGHT_CLICK_MENU_INFO::setEnabledMask(uint32_t mask) {
    for (int i = 0; i < browser::kMenuCommandCount; ++i) enabled[i] = (mask >> i) & 1u;
}

void S_RIGHT_CLICK_MENU_INFO::setVisibleMask(uint32_t mask) {
    for (int i = 0; i < browser::kMenuCommandCount; ++i) visible[i] = (mask >> i) & 1u;
}

namespace browser {

namespace {

// The bit position is the enum value, so reordering MenuCommand changes the masks but keeps these
// constants in step with them.
constexpr uint32_t bit(MenuCommand command) { return 1u << command; }

constexpr uint32_t C = bit(kCmdCopy);
constexpr uint32_t X = bit(kCmdCut);
constexpr uint32_t V = bit(kCmdPaste);
constexpr uint32_t Pv = bit(kCmdPreview);
constexpr uint32_t Rn = bit(kCmdRename);
constexpr uint32_t Tg = bit(kCmdTagSettings);
constexpr uint32_t Dl = bit(kCmdDelete);
constexpr uint32_t Dw = bit(kCmdDownload);
constexpr uint32_t Gd = bit(kCmdGenerationDownload);
constexpr uint32_t Ad = bit(kCmdAutoDeleteSetting);
constexpr uint32_t Pr = bit(kCmdProperty);
constexpr uint32_t Nf = bit(kCmdCreateFolder);
constexpr uint32_t Rs = bit(kCmdRestore);
constexpr uint32_t Of = bit(kCmdOffice);
constexpr uint32_t On = bit(kCmdOfficeNew);
constexpr uint32_t Oe = bit(kCmdOfficeEdit);
constexpr uint32_t Sa = bit(kCmdAddSyncFolder);
constexpr uint32_t Se = bit(kCmdEditSyncFolder);
constexpr uint32_t Sd = bit(kCmdDeleteSyncFolder);
constexpr uint32_t Si = bit(kCmdShowDetailOfSyncFolder);
constexpr uint32_t kSyncCommands = Sa | Se | Sd | Si;
// With twenty commands this is 0xFFFFF. The shift needs kMenuCommandCount to stay below 32.
constexpr uint32_t kAllCommands = (1u << kMenuCommandCount) - 1;
// The sixteen commands outside the sync-folder group, bits 0 to 15.
constexpr uint32_t kFileCommands = kAllCommands & ~kSyncCommands;

// The full visible set.
constexpr uint32_t F = C | X | V | Pv | Rn | Tg | Dl | Dw | Gd | Pr | Nf | Of | On | Oe;
constexpr uint32_t kPlacementVisible = C | X | V | Pv | Rn | Tg | Dl | Dw | Gd | Pr | Nf;
constexpr uint32_t kBackupVisible = Pv | Dl | Pr | Rs;

// What the rules read of the selection.
struct Selection {
    // Counts the entries that are not null, so it can be smaller than the size of the input
    // vector.
    size_t count = 0;
    bool anyFile = false;
    bool anyFolder = false;
    // The "all" flags start true and stay true for an empty selection. The rules therefore test
    // none() before they rely on one.
    bool allPlacementLimit = true;
    bool allViewOnly = true;
    bool anyViewOnly = false;
    bool anyOwn = false;
    bool anyType9 = false;
    bool allType9 = true;
    bool allType8 = true;
    bool anyOffice = false;
    // Set only for a single list item; a tree node leaves it false.
    bool syncConfigurationZero = false;

    bool none() const { return count == 0; }
    bool one() const { return count == 1; }
    bool several() const { return count >= 2; }
};

// Folds the records into one set of facts, so the rules below need not walk the selection again,
// whatever its size.
Selection summarize(const MenuRuleInput& input) {
    Selection s;
    for (const FileData* item : input.selection) {
        if (item == nullptr) continue;
        ++s.count;
        // Only folder flag '2' makes a file; every other value counts as a folder.
        const bool file = item->getFolderFlg() == '2';
        s.anyFile |= file;
        s.anyFolder |= !file;
        s.allPlacementLimit &= item->isFilePlacementLimit();
        s.allViewOnly &= item->isViewOnly();
        s.anyViewOnly |= item->isViewOnly();
        // Without the test for an empty login id, a record with an empty account id would count as
        // the user's own.
        s.anyOwn |= !input.accountId.empty() && input.accountId == item->getAccountId();
        s.anyType9 |= item->getFileType() == '9';
        s.allType9 &= item->getFileType() == '9';
        s.allType8 &= item->getFileType() == '8';
        s.anyOffice |= item->isOfficeFile();
    }
    // The count leaves out null entries, so the single record may stand anywhere in the vector and
    // has to be searched for.
    if (s.count == 1 && input.singleListItem) {
        for (const FileData* item : input.selection) {
            if (item != nullptr) s.syncConfigurationZero = item->getSyncConfiguration() == '0';
        }
    }
    return s;
}

// How a rule treats the auto-delete setting: never, when the current folder
// has none ([Ad]), or so for administrators only.
enum class AdMode { None, WhenFree, AdminOnly };

// Which folders a row matches.
enum class Match {
    MyFolderPath,       // the my-folder path, storage sub-folder `code`
    BelowMyFolder,      // below my folder, storage sub-folder `code`
    BelowGroupFolder,   // below the group folder, storage sub-folder `code`
    FileType,           // file type `code` (or `code2`)
    SyncFolderContent,  // file type `code`, storage folder '5'
    VirtualManualRoot,  // the virtual manual-backup root
    ManualBackup,       // the marked manual-backup folder or a folder of that area
    VirtualAutoRoot,    // the virtual automatic-backup root, administrator on plan '2'
    SubFolder,          // storage sub-folder `code`
    Anything,
};

// How a row enables the commands.
enum class Enable {
    TopOrPlain,      // folder type `topType`: the top rule R, else the plain rule P
    TopOrPlainSub7,  // as TopOrPlain; P with no selection only V Of On unless the parent type is `topType`
    Plain,           // P
    Placement,       // L
    SharedArea,      // the folders of file type '2'
    GroupSub7,       // the group folder's sub-folder '7'
    GroupSub9,       // the group folder's sub-folder '9'
    SyncRoot,        // the sync-folder root
    // paste only; an administrator needs one selected item of their own
    VirtualManualRoot,
    // P, or O for an administrator in another user's folder
    ManualBackup,
    BackupArea,    // K
    SecurityArea,  // S
    Nothing,
};

struct FolderRow {
    // The row number reported by matchFolderRow. The search goes by position in the table, not by
    // this value.
    int order;
    Match match;
    // Compared with the storage sub-folder or the file type, depending on `match`; 0 in the rows
    // whose match needs no code.
    char code;
    char code2;
    Enable enable;
    // The folder type that counts as top; 0 when the row has no top rule.
    char topType;
    AdMode topAd;      // the auto-delete setting of the top rule
    AdMode plainAd;    // the auto-delete setting of the plain rule
    // Taken off before the item-type adjustment, which can still switch the auto-delete setting
    // on.
    uint32_t removed;  // commands the row never enables
    uint32_t visible;
    bool adVisibleRule;  // auto-delete setting shown to administrators on a plan other than '0'
    bool gdHiddenWithoutSelection;
    uint32_t adminVisible;  // further commands shown to administrators
};

// Rows overlap, so their order is part of the rules. A folder of file type '2' below the group
// folder with sub-folder '1' fits rows 7 and 8 and gets row 7. The narrower virtual roots stand
// before the general backup rows, and row 20 must stay last because it accepts every folder.
constexpr FolderRow kFolderRows[] = {
    {1, Match::MyFolderPath, '9', 0, Enable::Plain, 0, AdMode::None, AdMode::WhenFree, 0, F, true, true, 0},
    {2, Match::BelowMyFolder, '1', 0, Enable::TopOrPlain, '4', AdMode::WhenFree, AdMode::AdminOnly, 0, F, true, false,
     0},
    {3, Match::BelowMyFolder, '2', 0, Enable::TopOrPlain, '5', AdMode::WhenFree, AdMode::AdminOnly, 0, F, true, false,
     0},
    {4, Match::BelowMyFolder, '5', 0, Enable::TopOrPlain, 'a', AdMode::None, AdMode::None, 0, F, true, false, 0},
    {5, Match::BelowMyFolder, '6', 0, Enable::Placement, 0, AdMode::None, AdMode::None, 0, kPlacementVisible, true,
     false, 0},
    {6, Match::BelowMyFolder, '7', 0, Enable::TopOrPlainSub7, 'c', AdMode::WhenFree, AdMode::WhenFree, 0, F, true,
     false, 0},
    {7, Match::FileType, '2', 0, Enable::SharedArea, 0, AdMode::None, AdMode::WhenFree, 0, F, true, false, 0},
    {8, Match::BelowGroupFolder, '1', 0, Enable::TopOrPlain, '4', AdMode::WhenFree, AdMode::AdminOnly, 0, F, true,
     false, 0},
    {9, Match::BelowGroupFolder, '2', 0, Enable::TopOrPlain, '5', AdMode::AdminOnly, AdMode::AdminOnly, 0, F, true,
     false, 0},
    {10, Match::BelowGroupFolder, '6', 0, Enable::Placement, 0, AdMode::None, AdMode::None, 0, kPlacementVisible, true,
     false, 0},
    {11, Match::BelowGroupFolder, '7', 0, Enable::GroupSub7, 'c', AdMode::None, AdMode::WhenFree, 0, F, true, false, 0},
    {12, Match::BelowGroupFolder, '9', 0, Enable::GroupSub9, 0, AdMode::None, AdMode::WhenFree, 0, F, true, false, 0},
    {13, Match::FileType, 'd', 0, Enable::SyncRoot, 0, AdMode::None, AdMode::None, 0, C | V | Dw | Pr | Si, false,
     false, Sa | Se | Sd},
    {14, Match::SyncFolderContent, '9', 0, Enable::Plain, 0, AdMode::None, AdMode::WhenFree, Tg | Gd,
     C | X | V | Pv | Rn | Dl | Dw | Pr | Nf | Of | On | Oe, false, false, 0},
    {15, Match::VirtualManualRoot, 0, 0, Enable::VirtualManualRoot, 0, AdMode::None, AdMode::None, 0,
     V | Pv | Dl | Dw | Gd | Pr, false, false, 0},
    {16, Match::ManualBackup, 0, 0, Enable::ManualBackup, 0, AdMode::None, AdMode::WhenFree, 0, F, true, false, 0},
    {17, Match::VirtualAutoRoot, 0, 0, Enable::Nothing, 0, AdMode::None, AdMode::None, 0, kBackupVisible, false, false,
     0},
    {18, Match::FileType, '3', '8', Enable::BackupArea, 0, AdMode::None, AdMode::None, 0, kBackupVisible, false, false,
     0},
    {19, Match::SubFolder, '4', 0, Enable::SecurityArea, 0, AdMode::None, AdMode::None, 0, kBackupVisible, false, false,
     0},
    {20, Match::Anything, 0, 0, Enable::Nothing, 0, AdMode::None, AdMode::None, 0, 0, false, false, 0},
};

bool startsWith(std::string_view text, std::string_view prefix) {
    return text.size() >= prefix.size() && text.compare(0, prefix.size(), prefix) == 0;
}

// The id path of the root folder with that id, "//" and the id; empty
// without an id (nothing then lies below it).
std::string rootIdPath(const std::string& rootId) { return rootId.empty() ? std::string() : "//" + rootId; }

// Needs a folder that is not null; both public callers check that first. The root paths are built
// from the ids of the input on each call.
bool matches(const FolderRow& row, const MenuRuleInput& input) {
    const FileData& folder = *input.folder;
    const std::string_view idPath = folder.getFileIdPath();
    const std::string myRoot = rootIdPath(input.myfolderId);
    const std::string groupRoot = rootIdPath(input.groupfolderId);
    const char subFolder = folder.getStorageSubFolder();
    switch (row.match) {
        case Match::MyFolderPath:
            // The empty test matters because every path starts with an empty prefix. This match
            // takes in the my-folder root itself, not just what lies below it.
            return !myRoot.empty() && startsWith(idPath, myRoot) && subFolder == row.code;
        case Match::BelowMyFolder:
            // The added slash leaves out the root itself, and also keeps "//123" from counting as
            // below "//12". With an empty root the prefix would shrink to "/", hence the first
            // test.
            return !myRoot.empty() && startsWith(idPath, myRoot + "/") && subFolder == row.code;
        case Match::BelowGroupFolder:
            return !groupRoot.empty() && startsWith(idPath, groupRoot + "/") && subFolder == row.code;
        case Match::FileType:
            return folder.getFileType() == row.code || (row.code2 != 0 && folder.getFileType() == row.code2);
        case Match::SyncFolderContent:
            return folder.getFileType() == row.code && folder.getStorageFolder() == '5';
        case Match::VirtualManualRoot:
            return folder.isVirtualManualbackupfolder();
        case Match::ManualBackup:
            return folder.isManualbackupfolder() || folder.isInManualbackupfolder();
        case Match::VirtualAutoRoot:
            // For any other plan or authority the virtual automatic-backup root falls through to
            // the later rows.
            return input.plan == '2' && input.authority == '0' && folder.isVirtualAutobackupfolder();
        case Match::SubFolder:
            return subFolder == row.code;
        case Match::Anything:
            return true;
    }
    return false;
}

const FolderRow& matchRow(const MenuRuleInput& input) {
    for (const FolderRow& row : kFolderRows) {
        if (matches(row, input)) return row;
    }
    // Row 20 matches everything, so the loop already returns it; this line gives the function a
    // result on every path.
    return kFolderRows[std::size(kFolderRows) - 1];
}

// Gives the Ad bit or 0, ready to be joined into a rule's mask. A current folder that already has
// the setting yields 0 in every mode.
uint32_t autoDelete(AdMode mode, const MenuRuleInput& input) {
    const bool free = !input.folder->isAutoDelete();
    switch (mode) {
        case AdMode::None:
            return 0;
        case AdMode::WhenFree:
            return free ? Ad : 0;
        case AdMode::AdminOnly:
            return free && input.authority == '0' ? Ad : 0;
    }
    return 0;
}

// The plain rule P.
uint32_t plainRule(const Selection& s, uint32_t ad) {
    // With nothing selected the commands act on the current folder, so only paste, create folder
    // and the Office entries remain.
    if (s.none()) return V | Nf | Of | On;
    if (s.one()) {
        if (s.anyFolder) return C | X | V | Rn | Tg | Dl | Dw | ad | Pr | Of;
        // Generation download needs exactly one file, and Office edit needs that file to be an
        // Office file.
        return C | X | Pv | Rn | Tg | Dl | Dw | Gd | ad | Pr | Of | (s.anyOffice ? Oe : 0);
    }
    // Several files keep preview and the auto-delete setting. One folder among them drops both, so
    // two files and a folder give C X Tg Dl Dw Pr Of.
    if (!s.anyFolder) return C | X | Pv | Tg | Dl | Dw | ad | Pr | Of;
    return C | X | Tg | Dl | Dw | Pr | Of;
}

// The sub-folder top rule R.
uint32_t topRule(const Selection& s, uint32_t ad) {
    // Cut is absent from every branch here, unlike in the plain rule, and the auto-delete setting
    // needs exactly one selected item.
    if (s.none()) return Nf | Of;
    if (s.one()) return C | V | Rn | Tg | Dl | Dw | ad | Pr | Of;
    return C | Tg | Dl | Dw | Pr | Of;
}

// The placement rule L.
uint32_t placementRule(const Selection& s, const FileData& folder) {
    if (s.none()) return 0;
    const bool typeB = folder.getFileType() == 'b';
    uint32_t mask = Dl | Pr;
    if (s.anyFile && !typeB) mask |= Pv;
    // In a folder of type 'b' every selected item must carry the placement limit itself, elsewhere
    // the current folder's own flag decides. Two items in a 'b' folder, one without the limit,
    // give only delete and property.
    if (typeB ? s.allPlacementLimit : folder.isFilePlacementLimit()) mask |= Dw;
    return mask;
}

// The rule O: an administrator looking at another user's manual backup.
uint32_t otherOwnersBackupRule(const Selection& s, const FileData& folder, uint32_t ad) {
    if (s.none()) return 0;
    if (s.one()) {
        if (s.anyFile) return Dl | Dw | Gd | ad | Pr;
        // For a single folder the auto-delete setting is offered only directly in the marked
        // manual-backup folder, not deeper in that area.
        return Dl | Dw | Pr | (folder.isManualbackupfolder() ? ad : 0);
    }
    if (!s.anyFolder) return Dl | Dw | ad | Pr;
    return Dl | Dw | Pr;
}

// Computes the enabled mask from the row's rule alone. Row removals, item types and the Office
// licence are applied afterwards by evaluateMenuRules, so a bit returned here is not final.
uint32_t enabledByRow(const FolderRow& row, const MenuRuleInput& input, const Selection& s) {
    const FileData& folder = *input.folder;
    const bool admin = input.authority == '0';
    // The test for 0 keeps a folder with an unset type from counting as top in rows without a top
    // type.
    const bool top = row.topType != 0 && folder.getFileType() == row.topType;
    switch (row.enable) {
        case Enable::TopOrPlain:
            return top ? topRule(s, autoDelete(row.topAd, input)) : plainRule(s, autoDelete(row.plainAd, input));
        case Enable::TopOrPlainSub7:
            if (top) return topRule(s, autoDelete(row.topAd, input));
            // With nothing selected, create folder is left out unless the parent is of the top
            // type. Any selection goes on to the plain rule.
            if (s.none() && folder.getParentFileType() != row.topType) return V | Of | On;
            return plainRule(s, autoDelete(row.plainAd, input));
        case Enable::Plain:
            return plainRule(s, autoDelete(row.plainAd, input));
        case Enable::Placement:
            return placementRule(s, folder);
        case Enable::SharedArea:
            if (admin) {
                if (s.none()) return Nf;
                if (s.one()) return C | X | V | Rn | Dl | Dw | autoDelete(AdMode::WhenFree, input) | Pr;
                return C | X | Dl | Dw | Pr;
            }
            if (s.none()) return 0;
            // One item that is not view-only is enough to get past this line and enable download
            // for the whole selection.
            if (s.allViewOnly) return Pr;
            return s.one() ? (V | Dw | Pr) : (Dw | Pr);
        case Enable::GroupSub7:
            if (admin) {
                // Passes 0, so an administrator gets no auto-delete setting at the top level here,
                // whatever the folder's state.
                if (top) return topRule(s, 0);
                if (s.none() && folder.getParentFileType() != row.topType) return V | Of | On;
                return plainRule(s, autoDelete(row.plainAd, input));
            }
            if (s.none()) return Of;
            // A top-level folder or a folder in the selection rules out preview and generation
            // download. Users other than administrators get no command here that cuts, pastes,
            // renames or deletes.
            if (top || s.anyFolder) return C | Tg | Dw | Pr | Of;
            return s.one() ? (C | Pv | Tg | Dw | Gd | Pr | Of) : (C | Pv | Tg | Dw | Pr | Of);
        case Enable::GroupSub9:
            if (admin) return plainRule(s, autoDelete(AdMode::WhenFree, input));
            // A view-only current folder overrides whatever the selected items would allow.
            if (folder.isViewOnly()) {
                if (s.none()) return 0;
                return s.anyFolder ? Pr : (Pv | Pr);
            }
            // These two lines cover selections made of folders only. Two folders of which one is
            // view-only fit neither and take the plain rule, which leaves paste out; two without
            // view-only keep paste.
            if (!s.none() && !s.anyFile && s.allViewOnly) return Pr | Of;
            if (s.several() && !s.anyFile && !s.anyViewOnly) return C | X | V | Tg | Dl | Dw | Pr | Of;
            return plainRule(s, 0);
        case Enable::SyncRoot:
            if (s.none()) return Sa;
            // Editing and deleting a sync folder need a sync configuration of '0', which is read
            // only for a single list item. The same folder picked in the tree gets copy, paste,
            // download, property and details.
            if (s.one()) return C | V | Dw | Pr | Si | (s.syncConfigurationZero ? (Se | Sd) : 0);
            return C | Dw | Pr;
        case Enable::VirtualManualRoot:
            // This paste bit survives adjustForItemTypes only when every selected item has file
            // type '9'.
            if (admin) return s.one() && s.anyOwn ? V : 0;
            return s.none() ? 0 : V;
        case Enable::ManualBackup: {
            if (!admin) return plainRule(s, 0);
            // Ownership is judged by the current folder, not by the selected items. An empty login
            // id owns nothing, so such an administrator gets rule O.
            const bool ownFolder = !input.accountId.empty() && input.accountId == folder.getAccountId();
            const uint32_t ad = autoDelete(AdMode::WhenFree, input);
            return ownFolder ? plainRule(s, ad) : otherOwnersBackupRule(s, folder, ad);
        }
        case Enable::BackupArea:
            if (s.none()) return 0;
            return s.one() ? (Dl | Pr | Rs) : (Dl | Pr);
        case Enable::SecurityArea:
            // The backup area and this one offer restore for a single item only; here a selection
            // of files alone also gets preview.
            if (s.none()) return 0;
            if (s.one()) return s.anyFile ? (Pv | Dl | Pr | Rs) : (Dl | Pr | Rs);
            return s.anyFolder ? (Dl | Pr) : (Pv | Dl | Pr);
        case Enable::Nothing:
            return 0;
    }
    return 0;
}

// Visibility depends on the folder row, the login and, in row 1, on whether anything is selected.
// It is worked out apart from the enabled mask, so a command can be shown but greyed out, such as
// paste in row 5.
uint32_t visibleByRow(const FolderRow& row, const MenuRuleInput& input, const Selection& s) {
    uint32_t mask = row.visible;
    if (row.adVisibleRule && input.authority == '0' && input.plan != '0') mask |= Ad;
    if (row.gdHiddenWithoutSelection && s.none()) mask &= ~Gd;
    if (input.authority == '0') mask |= row.adminVisible;
    return mask;
}

// The item-type adjustment.
uint32_t adjustForItemTypes(uint32_t enabled, const MenuRuleInput& input, const Selection& s) {
    // An empty selection has no item types to judge, and its allType8 is true, so it must leave
    // before the tests below.
    if (s.none()) return enabled;
    // Mixing type '9' with other types leaves download, generation download and the sync-folder
    // commands, as far as the row enabled them.
    if (s.anyType9 && !s.allType9) return enabled & (Dw | Gd | kSyncCommands);
    if (s.anyType9) return enabled;
    // No item is of type '9' here. Unless all are of type '8', only sync-folder commands remain.
    if (!s.allType8) return enabled & ~kFileCommands;
    enabled &= ~(C | X | V | Pv | Rn | Tg | Dw | Gd);
    if (s.one()) {
        // Sets the auto-delete bit from the folder alone, even when the row did not give it. A row
        // result of Dl Pr Rs in a folder without the setting becomes Dl Pr Rs Ad.
        enabled = (enabled & ~Ad) | (input.folder->isAutoDelete() ? 0 : Ad);
        return enabled & ~(Nf | Of | On | Oe);
    }
    return enabled & ~(Ad | Nf | Rs | Of | On | Oe);
}

}  // namespace

// Gives 0 without a folder, a number no row has.
int matchFolderRow(const MenuRuleInput& input) {
    if (input.folder == nullptr) return 0;
    return matchRow(input).order;
}

S_RIGHT_CLICK_MENU_INFO evaluateMenuRules(const MenuRuleInput& input) {
    S_RIGHT_CLICK_MENU_INFO info;
    // Has to come first, because matching and the rules read the folder without a test of their
    // own.
    if (input.folder == nullptr) return info;
    const Selection s = summarize(input);
    const FolderRow& row = matchRow(input);
    // The order counts: the row's removals come before the item-type adjustment, and the licence
    // test comes last so that nothing can enable the Office submenu again.
    uint32_t enabled = enabledByRow(row, input, s) & ~row.removed;
    enabled = adjustForItemTypes(enabled, input, s);
    if (input.officeLicense != '1') enabled &= ~Of;
    info.setEnabledMask(enabled);
    info.setVisibleMask(visibleByRow(row, input, s));
    return info;
}

// Can only take paste away. If the folder rules left it disabled, no clipboard or drag content
// brings it back, so this runs after evaluateMenuRules.
void applyPasteRule(S_RIGHT_CLICK_MENU_INFO* info, const PasteFacts& facts) {
    if (info == nullptr || !info->enabled[kCmdPaste]) return;
    const bool localFilesRefused = facts.folderStorageSubFolder == '1' || facts.folderStorageSubFolder == '2';
    bool keep = false;
    if (facts.itemType == kItemTypeMenu) {
        // Local files on the system clipboard block paste in sub-folders '1' and '2', even when
        // the browser's own clipboard holds items that would fit.
        keep = facts.moveCopyFiles && !(facts.clipboardHasLocalFiles && localFilesRefused);
        // After a cut or copy in the browser the fit of those items decides. With clipboard type 0
        // the previous line stands.
        if (keep && (facts.clipboardType == 1 || facts.clipboardType == 2)) keep = facts.clipboardItemsFit;
    } else if (facts.dragCarriesLocalFiles) {
        // Applies to a drop target and to the start of a drag alike. A drag that starts without
        // local files matches no branch and loses paste.
        keep = !localFilesRefused;
    } else if (facts.itemType == kItemTypeDropTarget) {
        keep = facts.dragItemsMovable;
    }
    info->enabled[kCmdPaste] = keep;
}

S_RIGHT_CLICK_MENU_INFO combineSearchResults(const std::vector<S_RIGHT_CLICK_MENU_INFO>& perItem,
                                             bool anyFolderSelected) {
    S_RIGHT_CLICK_MENU_INFO combined;
    // Must return before the masks are used: they start with every bit set, so an empty list would
    // come out with all commands visible.
    if (perItem.empty()) return combined;
    constexpr uint32_t kAll =
        C | X | V | Pv | Rn | Tg | Dl | Dw | Gd | Ad | Pr | Nf | Rs | Of | On | Oe | kSyncCommands;
    // These commands need the consent of every item; for the others one item is enough. If the
    // first item enables Dw and Tg and the second only Dl, the result is Dw and Dl.
    constexpr uint32_t kByAnd = Tg | Ad | kSyncCommands;
    constexpr uint32_t kByOr = kAll & ~kByAnd;
    uint32_t anyEnabled = 0;
    uint32_t allEnabled = kAll;
    uint32_t allVisible = kAll;
    for (const S_RIGHT_CLICK_MENU_INFO& info : perItem) {
        anyEnabled |= info.enabledMask();
        allEnabled &= info.enabledMask();
        allVisible &= info.visibleMask();
    }
    // For a single item both masks are equal, so its enabled flags pass through unchanged.
    uint32_t enabled = (anyEnabled & kByOr) | (allEnabled & kByAnd);
    if (perItem.size() >= 2) {
        // Each item was judged as if selected alone, so the commands meant for a single item have
        // to be taken off here.
        enabled &= ~(V | Rn | Gd | Nf | Rs | On | Oe | kSyncCommands);
        if (anyFolderSelected) enabled &= ~Ad;
    }
    combined.setEnabledMask(enabled);
    // Visible flags are not trimmed for several items, so rename can stay shown while it is
    // disabled.
    combined.setVisibleMask(allVisible);
    return combined;
}

}  // namespace browser
}  // namespace tenmori
