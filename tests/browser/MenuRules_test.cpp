/*
 * Checks which commands the right-click menu shows and enables, and where items may be pasted,
 * moved or copied. The tables spell command sets as short names, which maskOf and namesOf
 * translate to and from bit masks. For the folder rules, Folder and selected() build FileData
 * objects, a MenuRuleInput points at them, and matchFolderRow and evaluateMenuRules read that
 * input. Other tests start from finished menu flags: combineSearchResults merges those of several
 * items, and applyPasteRule settles the paste entry. The move and copy tests build items from id
 * paths and ask checkMovable and checkCopyable about one destination.
 */
#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "browser/BrowserFixtures.h"
#include "browser/state/MenuRules.h"
#include "browser/state/MoveCopyRules.h"
#include "core/FileData.h"

namespace tenmori::browser {
namespace {

using test::idOf;

// The short names of the twenty commands, in their order.
const char* const kShort[kMenuCommandCount] = {"C",  "X",  "V",  "Pv", "Rn", "Tg", "Dl", "Dw", "Gd", "Ad",
                                               "Pr", "Nf", "Rs", "Of", "On", "Oe", "Sa", "Se", "Sd", "Si"};

// Bit i stands for the name at index i of kShort, so "C V" sets bits 0 and 2 and gives 5. The
// order of the names does not matter, and an empty string gives 0.
uint32_t maskOf(const std::string& names) {
    std::istringstream in(names);
    std::string name;
    uint32_t mask = 0;
    while (in >> name) {
        bool known = false;
        for (int i = 0; i < kMenuCommandCount; ++i) {
            if (name == kShort[i]) {
                mask |= 1u << i;
                known = true;
            }
        }
        // A misspelt name in a table would otherwise just be missing from the mask and could hide
        // a wrong expectation. EXPECT is used because the ASSERT macros cannot return from a
        // function that returns a value.
        EXPECT_TRUE(known) << name;
    }
    return mask;
}

// The reverse of maskOf, always in bit order: 5 becomes "C V". Comparing two such strings makes a
// failure name the commands instead of showing two numbers.
std::string namesOf(uint32_t mask) {
    std::string names;
    for (int i = 0; i < kMenuCommandCount; ++i) {
        if ((mask >> i) & 1u) names += std::string(names.empty() ? "" : " ") + kShort[i];
    }
    return names;
}

// These two ids serve both as the start of the folders' id paths and as the my-folder and
// group-folder ids of the rule input. The rows for those areas match only because both sides use
// the same constants.
const std::string kMy = idOf("m");
const std::string kGroup = idOf("g");

// The current folder of a case.
struct Folder {
    // The defaults describe an ordinary folder of the current user, so a case names only the
    // fields that matter to its row.
    std::string idPath;
    char type = '9';
    char subFolder = '9';
    char parentType = '9';
    char storageFolder = 0;
    bool autoDelete = false;
    bool placementLimit = false;
    bool viewOnly = false;
    bool manualMark = false;
    bool virtualManual = false;
    bool virtualAuto = false;
    // Equals the account id given to the rule input. A case that sets "acct-2" therefore makes the
    // folder another user's.
    std::string accountId = "acct-1";

    // The caller owns the result and has to keep it alive while a rule input points at it. The
    // file id is the same for every case and is not taken from idPath, so in the rows for my
    // folder and the group folder it is the id path that ties the folder to its area.
    std::unique_ptr<FileData> make() const {
        auto folder = std::make_unique<FileData>();
        folder->setFileId(idOf("cur").c_str());
        folder->setFileIdPath(idPath.c_str());
        folder->setFolderFlg('1');
        folder->setFileKind('1');
        folder->setFileType(type);
        folder->setStorageSubFolder(subFolder);
        folder->setParentFileType(parentType);
        folder->setStorageFolder(storageFolder);
        folder->setAutoDelete(autoDelete);
        folder->setFilePlacementLimit(placementLimit);
        folder->setViewOnly(viewOnly);
        folder->setManualbackupfolder(manualMark);
        folder->setVirtualManualbackupfolder(virtualManual);
        folder->setVirtualAutobackupfolder(virtualAuto);
        folder->setAccountId(accountId.c_str());
        return folder;
    }
};

// A selected item: "d" folder, "f" file, "o" Office file; then flags:
// "v" view-only, "l" placement limit, "8"/"4" its file type, "x" another
// user's, "0" sync configuration '0'.
std::unique_ptr<FileData> selected(const std::string& spec, int index) {
    auto item = std::make_unique<FileData>();
    const bool folder = spec[0] == 'd';
    // The index keeps the ids of a selection apart, so two "f" specs in one case are two different
    // files.
    item->setFileId(idOf("s" + std::to_string(index)).c_str());
    item->setFolderFlg(folder ? '1' : '2');
    item->setFileKind(folder ? '1' : '2');
    item->setExtension(spec[0] == 'o' ? "docx" : "txt");
    item->setFileType('9');
    item->setAccountId("acct-1");
    for (char flag : spec.substr(1)) {
        if (flag == 'v') item->setViewOnly(true);
        if (flag == 'l') item->setFilePlacementLimit(true);
        // The last such flag wins, because each one overwrites the type set before it.
        if (flag == '8' || flag == '4' || flag == '3') item->setFileType(flag);
        if (flag == 'x') item->setAccountId("acct-2");
        if (flag == '0') item->setSyncConfiguration('0');
    }
    return item;
}

// One row of the big table below: the folder and selection to build, the user's authority and
// plan, and the command names expected as enabled and as visible. The row field is the number that
// matchFolderRow must return.
struct RuleCase {
    int row;
    Folder folder;
    std::vector<std::string> selection;
    char authority;
    char plan;
    const char* enabled;
    const char* visible;
    // Placed last with a default, so that only the cases about the Office licence have to write
    // it.
    char licence = '1';
};

// The two sets differ in "Ad" alone. In the table it is visible with authority '0' on plans '1'
// and '2', and hidden with authority '1' or on plan '0'.
const char* const kFullAd = "C X V Pv Rn Tg Dl Dw Gd Ad Pr Nf Of On Oe";
const char* const kFull = "C X V Pv Rn Tg Dl Dw Gd Pr Nf Of On Oe";
const char* const kBackup = "Pv Dl Pr Rs";

// Designated initialisers must follow the order of the members in Folder; members left out keep
// their defaults.
Folder my(char sub = '9') { return Folder{.idPath = "//" + kMy, .subFolder = sub}; }
// Two ids in the path, the first being my folder's, put the folder one level below it. The storage
// sub-folder code then selects the row: '1' gives row 2, '2' gives row 3, and so on up to '7' for
// row 6.
Folder belowMy(char sub, char type = '9') {
    return Folder{.idPath = "//" + kMy + "/" + idOf("b"), .type = type, .subFolder = sub};
}
Folder belowGroup(char sub, char type = '9') {
    return Folder{.idPath = "//" + kGroup + "/" + idOf("b"), .type = type, .subFolder = sub};
}
// Lies under neither my folder nor the group folder. Left as it is, it falls through to row 20,
// where nothing is enabled or visible, so a change to one field shows which row that field leads
// to.
Folder elsewhere() { return Folder{.idPath = "//" + idOf("z") + "/" + idOf("y"), .subFolder = '0'}; }

// Takes the folder by value and hands the copy to the callable by reference, so a case can change
// single fields inside the table and get the changed folder back.
template <class Change>
Folder with(Folder folder, Change change) {
    change(folder);
    return folder;
}

// A folder marked as a manual backup, of this user or of `accountId`.
Folder manualBackup(const char* accountId = "acct-1") {
    // The pointer is captured by value, and the callable runs before this function returns. Only
    // the account differs between an own backup and another user's.
    return with(elsewhere(), [accountId](Folder& f) {
        f.manualMark = true;
        f.accountId = accountId;
    });
}

// Each case gives the expected row as well as both command sets, because enabled and visible are
// separate results. In row 1 with a folder selected and authority '1', for example, "Ad" is
// enabled but not visible.
TEST(BrowserMenuRules, FolderRowsBySelectionAuthorityAndPlan) {
    // Neighbouring cases mostly differ in one fact, so reading them in pairs shows its effect. In
    // row 1 an auto-delete folder takes "Ad" away from a selected file. In row 13 the item "d0"
    // has "Se" and "Sd" enabled where "d" has not. In row 15 "dx" alone enables nothing, but "dx"
    // with "d" enables "V", so one item of the user's own is enough there.
    const RuleCase cases[] = {
        // Row 1: my folder itself.
        {1, my(), {}, '0', '1', "V Nf Of On", "C X V Pv Rn Tg Dl Dw Ad Pr Nf Of On Oe"},
        {1, my(), {"o"}, '0', '1', "C X Pv Rn Tg Dl Dw Gd Ad Pr Of Oe", kFullAd},
        {1,
         with(my(), [](Folder& f) { f.autoDelete = true; }),
         {"f"},
         '0',
         '1',
         "C X Pv Rn Tg Dl Dw Gd Pr Of",
         kFullAd},
        {1, my(), {"f", "d"}, '0', '1', "C X Tg Dl Dw Pr Of", kFullAd},
        {1, my(), {"f", "o"}, '0', '1', "C X Pv Tg Dl Dw Ad Pr Of", kFullAd},
        {1, my(), {"d"}, '1', '1', "C X V Rn Tg Dl Dw Ad Pr Of", kFull},
        {1, my(), {"d"}, '0', '0', "C X V Rn Tg Dl Dw Ad Pr Of", kFull},
        // Rows 2 to 6: below my folder.
        {2, belowMy('1', '4'), {"f"}, '0', '1', "C V Rn Tg Dl Dw Ad Pr Of", kFullAd},
        {2, belowMy('1'), {"d"}, '1', '1', "C X V Rn Tg Dl Dw Pr Of", kFull},
        {2, belowMy('1'), {"d"}, '0', '1', "C X V Rn Tg Dl Dw Ad Pr Of", kFullAd},
        {3, belowMy('2', '5'), {"f", "f"}, '0', '1', "C Tg Dl Dw Pr Of", kFullAd},
        {4, belowMy('5', 'a'), {}, '0', '1', "Nf Of", kFullAd},
        {4, belowMy('5'), {"f"}, '0', '1', "C X Pv Rn Tg Dl Dw Gd Pr Of", kFullAd},
        {5,
         with(belowMy('6'), [](Folder& f) { f.placementLimit = true; }),
         {"f"},
         '0',
         '1',
         "Pv Dl Dw Pr",
         "C X V Pv Rn Tg Dl Dw Gd Ad Pr Nf"},
        {5, belowMy('6'), {}, '1', '1', "", "C X V Pv Rn Tg Dl Dw Gd Pr Nf"},
        {6, belowMy('7'), {}, '0', '1', "V Of On", kFullAd},
        {6, with(belowMy('7'), [](Folder& f) { f.parentType = 'c'; }), {}, '0', '1', "V Nf Of On", kFullAd},
        {6, belowMy('7', 'c'), {"d"}, '0', '1', "C V Rn Tg Dl Dw Ad Pr Of", kFullAd},
        // Row 7: folders of file type '2'.
        {7, with(elsewhere(), [](Folder& f) { f.type = '2'; }), {}, '0', '1', "Nf", kFullAd},
        {7, with(elsewhere(), [](Folder& f) { f.type = '2'; }), {"d"}, '0', '1', "C X V Rn Dl Dw Ad Pr", kFullAd},
        {7, with(elsewhere(), [](Folder& f) { f.type = '2'; }), {"f", "d"}, '0', '1', "C X Dl Dw Pr", kFullAd},
        {7, with(elsewhere(), [](Folder& f) { f.type = '2'; }), {"f"}, '1', '1', "V Dw Pr", kFull},
        {7, with(elsewhere(), [](Folder& f) { f.type = '2'; }), {"fv", "dv"}, '1', '1', "Pr", kFull},
        {7, with(elsewhere(), [](Folder& f) { f.type = '2'; }), {}, '1', '1', "", kFull},
        // Rows 8 to 12: below the group folder.
        {8, belowGroup('1', '4'), {"d", "f"}, '1', '1', "C Tg Dl Dw Pr Of", kFull},
        {9, belowGroup('2', '5'), {"f"}, '1', '1', "C V Rn Tg Dl Dw Pr Of", kFull},
        {9, belowGroup('2', '5'), {"f"}, '0', '1', "C V Rn Tg Dl Dw Ad Pr Of", kFullAd},
        {10,
         with(belowGroup('6', 'b'), [](Folder& f) { f.placementLimit = true; }),
         {"fl", "f"},
         '0',
         '1',
         "Dl Pr",
         "C X V Pv Rn Tg Dl Dw Gd Ad Pr Nf"},
        {10, belowGroup('6', 'b'), {"fl", "dl"}, '0', '1', "Dl Dw Pr", "C X V Pv Rn Tg Dl Dw Gd Ad Pr Nf"},
        {11, belowGroup('7', 'c'), {"f"}, '0', '1', "C V Rn Tg Dl Dw Pr Of", kFullAd},
        {11, belowGroup('7'), {}, '0', '1', "V Of On", kFullAd},
        {11, belowGroup('7', 'c'), {}, '1', '1', "Of", kFull},
        {11, belowGroup('7', 'c'), {"f"}, '1', '1', "C Tg Dw Pr Of", kFull},
        {11, belowGroup('7'), {"f"}, '1', '1', "C Pv Tg Dw Gd Pr Of", kFull},
        {11, belowGroup('7'), {"f", "f"}, '1', '1', "C Pv Tg Dw Pr Of", kFull},
        {11, belowGroup('7'), {"d"}, '1', '1', "C Tg Dw Pr Of", kFull},
        {12, belowGroup('9'), {"f"}, '0', '1', "C X Pv Rn Tg Dl Dw Gd Ad Pr Of", kFullAd},
        {12, with(belowGroup('9'), [](Folder& f) { f.viewOnly = true; }), {"f", "f"}, '1', '1', "Pv Pr", kFull},
        {12, with(belowGroup('9'), [](Folder& f) { f.viewOnly = true; }), {"f", "d"}, '1', '1', "Pr", kFull},
        {12, with(belowGroup('9'), [](Folder& f) { f.viewOnly = true; }), {}, '1', '1', "", kFull},
        {12, belowGroup('9'), {"dv"}, '1', '1', "Pr Of", kFull},
        {12, belowGroup('9'), {"d", "d"}, '1', '1', "C X V Tg Dl Dw Pr Of", kFull},
        {12, belowGroup('9'), {"f"}, '1', '1', "C X Pv Rn Tg Dl Dw Gd Pr Of", kFull},
        // Row 13: the sync-folder root.
        {13, with(elsewhere(), [](Folder& f) { f.type = 'd'; }), {}, '1', '1', "Sa", "C V Dw Pr Si"},
        {13,
         with(elsewhere(), [](Folder& f) { f.type = 'd'; }),
         {"d0"},
         '0',
         '1',
         "C V Dw Pr Se Sd Si",
         "C V Dw Pr Sa Se Sd Si"},
        {13,
         with(elsewhere(), [](Folder& f) { f.type = 'd'; }),
         {"d"},
         '0',
         '1',
         "C V Dw Pr Si",
         "C V Dw Pr Sa Se Sd Si"},
        {13,
         with(elsewhere(), [](Folder& f) { f.type = 'd'; }),
         {"d", "d"},
         '0',
         '1',
         "C Dw Pr",
         "C V Dw Pr Sa Se Sd Si"},
        // Row 14: inside a sync folder.
        {14,
         with(elsewhere(), [](Folder& f) { f.storageFolder = '5'; }),
         {"o"},
         '1',
         '1',
         "C X Pv Rn Dl Dw Ad Pr Of Oe",
         "C X V Pv Rn Dl Dw Pr Nf Of On Oe"},
        // Rows 15 and 16: the manual backups.
        {15, with(elsewhere(), [](Folder& f) { f.virtualManual = true; }), {"d"}, '0', '2', "V", "V Pv Dl Dw Gd Pr"},
        {15, with(elsewhere(), [](Folder& f) { f.virtualManual = true; }), {"dx"}, '0', '2', "", "V Pv Dl Dw Gd Pr"},
        {15,
         with(elsewhere(), [](Folder& f) { f.virtualManual = true; }),
         {"dx", "d"},
         '1',
         '2',
         "V",
         "V Pv Dl Dw Gd Pr"},
        {16, manualBackup(), {"f"}, '0', '2', "C X Pv Rn Tg Dl Dw Gd Ad Pr Of", kFullAd},
        {16, manualBackup("acct-2"), {"f"}, '0', '2', "Dl Dw Gd Ad Pr", kFullAd},
        {16, manualBackup("acct-2"), {"d"}, '0', '2', "Dl Dw Ad Pr", kFullAd},
        {16, manualBackup("acct-2"), {"f", "d"}, '0', '2', "Dl Dw Pr", kFullAd},
        {16, manualBackup(), {"f"}, '1', '2', "C X Pv Rn Tg Dl Dw Gd Pr Of", kFull},
        // Rows 17 to 20: the backup and security areas, anything else.
        {17, with(elsewhere(), [](Folder& f) { f.virtualAuto = true; }), {"d"}, '0', '2', "", kBackup},
        {18, with(elsewhere(), [](Folder& f) { f.type = '8'; }), {"f8"}, '0', '2', "Dl Ad Pr Rs", kBackup},
        {18, with(elsewhere(), [](Folder& f) { f.type = '3'; }), {"f8", "d8"}, '0', '2', "Dl Pr", kBackup},
        {19, with(elsewhere(), [](Folder& f) { f.subFolder = '4'; }), {"f"}, '0', '2', "Pv Dl Pr Rs", kBackup},
        {19, with(elsewhere(), [](Folder& f) { f.subFolder = '4'; }), {"d"}, '0', '2', "Dl Pr Rs", kBackup},
        {19, with(elsewhere(), [](Folder& f) { f.subFolder = '4'; }), {"f", "d"}, '0', '2', "Dl Pr", kBackup},
        {20, elsewhere(), {"f"}, '0', '1', "", ""},
        // Item types: ordinary items mixed with backup items keep download
        // only; a root folder (type '4') selected clears every file command.
        {1, my(), {"f", "f8"}, '0', '1', "Dw", kFullAd},
        {1, my(), {"d4"}, '0', '1', "", kFullAd},
        // Without an Office licence the Office entry is disabled.
        {1, my(), {}, '0', '1', "V Nf On", "C X V Pv Rn Tg Dl Dw Ad Pr Nf Of On Oe", '0'},
        {1, my(), {"o"}, '0', '1', "C X Pv Rn Tg Dl Dw Gd Ad Pr Oe", kFullAd, '0'},
    };
    int index = 0;
    for (const RuleCase& c : cases) {
        // Adds the case and its row to every failure inside this pass of the loop. The index
        // counts from 0 in table order.
        SCOPED_TRACE("case " + std::to_string(index++) + " row " + std::to_string(c.row));
        // The folder and the items own the objects, while the input holds plain pointers to them.
        // All of them live until the end of the loop body, which covers both calls below.
        const std::unique_ptr<FileData> folder = c.folder.make();
        std::vector<std::unique_ptr<FileData>> items;
        MenuRuleInput input;
        input.folder = folder.get();
        for (const std::string& spec : c.selection) {
            items.push_back(selected(spec, static_cast<int>(items.size())));
            // The pointer stays valid when the vector grows, because only the unique_ptr moves and
            // not the FileData it owns.
            input.selection.push_back(items.back().get());
        }
        // False for an empty selection as well as for several items.
        input.singleListItem = items.size() == 1;
        input.authority = c.authority;
        input.plan = c.plan;
        input.officeLicense = c.licence;
        input.accountId = "acct-1";
        input.myfolderId = kMy;
        input.groupfolderId = kGroup;
        // Checked apart from the flags, so that a failure tells a wrongly matched row from a wrong
        // rule within the right row. As this does not stop the test, the masks are still compared.
        EXPECT_EQ(matchFolderRow(input), c.row);
        const S_RIGHT_CLICK_MENU_INFO info = evaluateMenuRules(input);
        EXPECT_EQ(namesOf(info.enabledMask()), namesOf(maskOf(c.enabled)));
        EXPECT_EQ(namesOf(info.visibleMask()), namesOf(maskOf(c.visible)));
    }
}

// The folder is left unset while the item and authority '0' are given, so neither of these can
// switch on a command without a folder.
TEST(BrowserMenuRules, NoFolderLeavesEveryFlagOff) {
    MenuRuleInput input;
    auto item = selected("f", 0);
    input.selection.push_back(item.get());
    input.authority = '0';
    const S_RIGHT_CLICK_MENU_INFO info = evaluateMenuRules(input);
    EXPECT_EQ(info.enabledMask(), 0u);
    EXPECT_EQ(info.visibleMask(), 0u);
}

TEST(BrowserMenuRules, SearchResultsCombine) {
    // Builds the menu result of a single found item from two lists of names, in place of a full
    // rule evaluation.
    auto info = [](const char* enabled, const char* visible) {
        S_RIGHT_CLICK_MENU_INFO result;
        result.setEnabledMask(maskOf(enabled));
        result.setVisibleMask(maskOf(visible));
        return result;
    };
    const struct {
        std::vector<S_RIGHT_CLICK_MENU_INFO> perItem;
        // Handed in separately, as the menu flags of the items do not tell whether one of them is
        // a folder.
        bool anyFolder;
        const char* enabled;
        const char* visible;
    } cases[] = {
        // One item passes through.
        {{info("C V Rn Gd Nf Si Se", "C V Si")}, false, "C V Rn Gd Nf Se Si", "C V Si"},
        // Two files: copy and cut by OR, tags and auto-delete by AND, never
        // paste, rename or the sync commands; shown only when both show.
        {{info("C V Rn Tg Ad Si", "C V Ad"), info("X Tg Ad Dl Si", "C X Ad")}, false, "C X Tg Dl Ad", "C Ad"},
        // A folder among them: no auto-delete setting.
        {{info("C Tg Ad", "C"), info("C Tg Ad", "C")}, true, "C Tg", "C"},
        // Tag settings only when every item allows it.
        {{info("C Tg", ""), info("C", "")}, false, "C", ""},
        {{}, false, "", ""},
    };
    int index = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE("case " + std::to_string(index++));
        const S_RIGHT_CLICK_MENU_INFO combined = combineSearchResults(c.perItem, c.anyFolder);
        EXPECT_EQ(namesOf(combined.enabledMask()), namesOf(maskOf(c.enabled)));
        EXPECT_EQ(namesOf(combined.visibleMask()), namesOf(maskOf(c.visible)));
    }
}

// The paste flag is set before each call and read after it. The rule can clear a set flag but does
// not set a cleared one: the menu case with files to move or copy stays false when it starts
// false. A drag start loses paste even when its items are movable.
TEST(BrowserMenuRules, PasteRule) {
    const struct {
        PasteFacts facts;
        bool pasteBefore;
        bool pasteAfter;
    } cases[] = {
        // Menu: something to paste, and it may go there (local files:
        // LocalFilesBySubFolderCode).
        {{.itemType = kItemTypeMenu}, true, false},
        {{.itemType = kItemTypeMenu, .moveCopyFiles = true}, true, true},
        {{.itemType = kItemTypeMenu, .moveCopyFiles = true, .clipboardType = 1, .clipboardItemsFit = false},
         true,
         false},
        {{.itemType = kItemTypeMenu, .moveCopyFiles = true, .clipboardType = 2, .clipboardItemsFit = true}, true, true},
        {{.itemType = kItemTypeMenu, .moveCopyFiles = true}, false, false},
        // Drops (local files: LocalFilesBySubFolderCode).
        {{.itemType = kItemTypeDropTarget, .dragItemsMovable = true}, true, true},
        {{.itemType = kItemTypeDropTarget, .dragItemsMovable = false}, true, false},
        {{.itemType = kItemTypeDragStart, .dragItemsMovable = true}, true, false},
    };
    int index = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE("case " + std::to_string(index++));
        S_RIGHT_CLICK_MENU_INFO info;
        info.enabled[kCmdPaste] = c.pasteBefore;
        // Copy is switched on as a witness: it has to survive each case, which shows that the rule
        // leaves it alone.
        info.enabled[kCmdCopy] = true;
        applyPasteRule(&info, c.facts);
        EXPECT_EQ(info.enabled[kCmdPaste], c.pasteAfter);
        EXPECT_TRUE(info.enabled[kCmdCopy]);
    }
}

// Local files (pasted from the file manager, or dropped) are refused in the
// storage sub-folders '1' and '2' only: the ordinary content of my folder and
// of the group folders ('9') and every other area take them.
TEST(BrowserMenuRules, LocalFilesBySubFolderCode) {
    const struct {
        char subFolder;
        bool allowed;
    } codes[] = {{'1', false}, {'2', false}, {'4', true}, {'5', true}, {'6', true}, {'7', true}, {'9', true}};
    // Both routes for local files are tried with each code, since the clipboard and a drag report
    // them through different facts.
    for (const auto& code : codes) {
        for (const int itemType : {kItemTypeMenu, kItemTypeDropTarget}) {
            SCOPED_TRACE(std::string("sub-folder ") + code.subFolder +
                         (itemType == kItemTypeMenu ? " paste" : " drop"));
            PasteFacts facts{.itemType = itemType, .folderStorageSubFolder = code.subFolder};
            // Needed for the menu route: without it paste is cleared whatever the folder is, as
            // the first case of PasteRule shows, and the allowed codes would fail.
            facts.moveCopyFiles = true;
            // Sets just the fact that belongs to the route under test, so that a result cannot
            // come from the other one.
            facts.clipboardHasLocalFiles = itemType == kItemTypeMenu;
            facts.dragCarriesLocalFiles = itemType == kItemTypeDropTarget;
            S_RIGHT_CLICK_MENU_INFO info;
            info.enabled[kCmdPaste] = true;
            applyPasteRule(&info, facts);
            EXPECT_EQ(info.enabled[kCmdPaste], code.allowed);
        }
    }
}

// ---- the move and copy rules -------------------------------------------------------------

std::unique_ptr<FileData> stored(const std::string& idPath, char storageFolder = 0, char type = '9') {
    auto item = std::make_unique<FileData>();
    const size_t slash = idPath.rfind('/');
    item->setFileId(idPath.substr(slash + 1).c_str());
    item->setFileIdPath(idPath.c_str());
    item->setStorageFolder(storageFolder);
    item->setFileType(type);
    return item;
}

// The paths form two trees. Under R lie A and C, and B lies inside A; under S lie the sync folders
// SX and SY, whose items carry storage folder '5'. Moving B into A is refused as it is there
// already, while copying it there is allowed. Copying A into B is refused too, since B lies inside
// A.
TEST(BrowserMoveCopyRules, IdPathTable) {
    const std::string R = "//" + idOf("r");
    const std::string A = R + "/" + idOf("a");
    const std::string B = A + "/" + idOf("b");
    const std::string C = R + "/" + idOf("c");
    const std::string S = "//" + idOf("s");
    const std::string SX = S + "/" + idOf("x");
    const std::string SY = S + "/" + idOf("y");
    const struct {
        const char* what;
        std::vector<std::pair<std::string, char>> items;  // id path, storage folder
        std::string destination;
        char destinationStorage;
        // With kCheckAny one item that may go is enough for ordinary items, and with kCheckEvery
        // each must pass. Mode 0 allows even a folder into its own sub-folder.
        int mode;
        char plan;
        bool movable;
        bool copyable;
    } cases[] = {
        {"into itself", {{A, 0}}, A, 0, kCheckAny, '1', false, true},
        {"into its sub-folder", {{A, 0}}, B, 0, kCheckAny, '1', false, false},
        {"into the folder holding it", {{B, 0}}, A, 0, kCheckAny, '1', false, true},
        {"into a sibling", {{B, 0}}, C, 0, kCheckAny, '1', true, true},
        {"within one sync folder",
         {{SX + "/" + idOf("i"), '5'}},
         SX + "/" + idOf("k"),
         '5',
         kCheckAny,
         '1',
         true,
         true},
        {"between two sync folders", {{SX + "/" + idOf("i"), '5'}}, SY, '5', kCheckAny, '1', false, true},
        {"out of a sync folder", {{SX + "/" + idOf("i"), '5'}}, C, 0, kCheckAny, '1', false, true},
        {"into a sync folder", {{B, 0}}, SX, '5', kCheckAny, '1', false, true},
        {"storage folder 3 off plan 2", {{B, '3'}}, C, 0, kCheckAny, '1', false, true},
        {"storage folder 3 on plan 2", {{B, '3'}}, C, 0, kCheckAny, '2', true, true},
        {"one normal pass among refusals", {{B, 0}, {C, 0}}, C, 0, kCheckAny, '1', true, true},
        {"one sync pass among refusals",
         {{SX + "/" + idOf("i"), '5'}, {SX + "/" + idOf("k"), '5'}},
         SX + "/" + idOf("k"),
         '5',
         kCheckAny,
         '1',
         false,
         true},
        {"every item must go", {{B, 0}, {C, 0}}, C, 0, kCheckEvery, '1', false, true},
        {"copy: every item below", {{A, 0}, {R, 0}}, B, 0, kCheckAny, '1', false, false},
        {"copy: every item must go", {{A, 0}, {C, 0}}, B, 0, kCheckEvery, '1', false, false},
        {"no items", {}, C, 0, kCheckAny, '1', true, true},
        {"other modes", {{A, 0}}, B, 0, 0, '1', true, true},
        {"a short id path is read safely", {{"//" + std::string(38, 'q'), 0}}, C, 0, kCheckAny, '1', true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Keeps the items alive for the checks, which get plain pointers.
        std::vector<std::unique_ptr<FileData>> owned;
        std::vector<const FileData*> items;
        for (const auto& [path, storage] : c.items) {
            owned.push_back(stored(path, storage));
            items.push_back(owned.back().get());
        }
        const auto destination = stored(c.destination, c.destinationStorage);
        EXPECT_EQ(checkMovable(items, destination.get(), c.mode, c.plan), c.movable);
        // Takes no plan, unlike the move check: an item in storage folder '3' can be copied on
        // plan '1' but moved only on plan '2'.
        EXPECT_EQ(checkCopyable(items, destination.get(), c.mode), c.copyable);
        // Without a destination both checks refuse, even for an empty item list or mode 0, which
        // are allowed when there is one.
        EXPECT_FALSE(checkMovable(items, nullptr, c.mode, c.plan));
        EXPECT_FALSE(checkCopyable(items, nullptr, c.mode));
    }
}

// The prefix is the first two ids of a path, so "//a/b/c" is cut to "//a/b". With fewer than two
// ids, or an empty second one as in "//a/", the result is empty. Extra characters before the
// leading "//" are dropped, which turns "x//a/b" into "//a/b".
TEST(BrowserMoveCopyRules, PrefixTable) {
    const struct {
        const char* path;
        const char* prefix;
    } cases[] = {
        {"//a/b/c", "//a/b"}, {"//a/b", "//a/b"},  {"//a", ""}, {"//a/", ""}, {"", ""},
        {"x//a/b", "//a/b"},  {"///a/b", "//a/b"},
    };
    for (const auto& c : cases) EXPECT_EQ(idPathPrefix(c.path), c.prefix) << c.path;
}

}  // namespace
}  // namespace tenmori::browser
