/*
 * Checks the rules behind the browser window as plain calls, with no window, login or service:
 * paging, the visit history, the navigation buttons, the login name text, the breadcrumb and the
 * reading of id paths. Most tests walk a table of inputs with the expected answers and put the
 * case into the failure message, so one failing row can be told from the others. The history tests
 * differ: they drive one object through a sequence, and a step depends on those before it. Several
 * rules share the same path form, display names or ids after a leading "//", and the breadcrumb
 * and up-button tests need both kinds of path to line up level by level.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "browser/BrowserFixtures.h"
#include "browser/state/BrowserConstants.h"
#include "browser/state/NavigationHistory.h"
#include "browser/state/NavigationRules.h"
#include "browser/state/Paging.h"
#include "core/FileList.h"
#include "ui/Breadcrumb.h"
#include "ui/DisplayText.h"
#include "ui/IdPath.h"

namespace tenmori::browser {
namespace {

using test::idOf;

// A page holds 100 entries and a partly filled one counts in full, so 100 entries end on page 1,
// 101 on page 2 and 1001 on page 11. An empty or negative total still gives page 1, which keeps
// the current page from ever lying beyond the last one.
TEST(BrowserPaging, LastPageFromTheListingTotal) {
    const struct {
        int64_t total;
        int64_t lastPage;
    } cases[] = {{0, 1}, {-3, 1}, {1, 1}, {99, 1}, {100, 1}, {101, 2}, {200, 2}, {250, 3}, {1001, 11}};
    for (const auto& c : cases) EXPECT_EQ(lastPageFor(c.total), c.lastPage) << c.total;
}

// In the ordinary mode first and back go together (current above 1), as do next and last (current
// below last). In the sync-folder search the last page is ignored: on page 3 with 3 index entries
// next is off although the last page is given as 9.
TEST(BrowserPaging, ButtonsAndLabelsOfThePagingBar) {
    const struct {
        int64_t current;
        int64_t last;
        bool syncSearch;
        // With -1 in the sync search next stays off even on page 1 of 9, since there is no index
        // list to follow.
        int64_t indexCount;  // -1: no index list
        bool first, back, next, lastButton, labels;
    } cases[] = {
        {1, 1, false, -1, false, false, false, false, true},
        {1, 3, false, -1, false, false, true, true, true},
        {2, 3, false, -1, true, true, true, true, true},
        {3, 3, false, -1, true, true, false, false, true},
        // Sync-folder search: no first/last, next follows the index list.
        {1, 1, true, 3, false, false, true, false, false},
        {2, 1, true, 3, false, true, true, false, false},
        {3, 9, true, 3, false, true, false, false, false},
        {1, 9, true, -1, false, false, false, false, false},
    };
    for (const auto& c : cases) {
        const PagingBar bar = pagingBarFor(c.current, c.last, c.syncSearch, c.indexCount);
        const std::string where = std::to_string(c.current) + "/" + std::to_string(c.last) +
                                  (c.syncSearch ? " sync search " : " ") + std::to_string(c.indexCount);
        EXPECT_EQ(bar.firstEnabled, c.first) << where;
        EXPECT_EQ(bar.backEnabled, c.back) << where;
        EXPECT_EQ(bar.nextEnabled, c.next) << where;
        EXPECT_EQ(bar.lastEnabled, c.lastButton) << where;
        EXPECT_EQ(bar.labelsVisible, c.labels) << where;
        // The page field has no column of its own: it must be enabled exactly when the labels are
        // visible, so it is checked against the same value.
        EXPECT_EQ(bar.pageFieldEnabled, c.labels) << where;
    }
}

// Both conditions are needed: mode 2 and a folder of type 'd'. A missing folder answers false and
// must not be read.
TEST(BrowserPaging, SyncFolderSearchModeNeedsSearchResultsInTheSyncRoot) {
    FileData syncRoot;
    syncRoot.setFileType('d');
    FileData folder;
    folder.setFileType('9');
    EXPECT_TRUE(isSyncFolderSearchMode(2, &syncRoot));
    EXPECT_FALSE(isSyncFolderSearchMode(1, &syncRoot));
    EXPECT_FALSE(isSyncFolderSearchMode(2, &folder));
    EXPECT_FALSE(isSyncFolderSearchMode(2, nullptr));
}

// All rows are typed while page 3 of 5 is shown, so 1 to 5 is the accepted range and 3 itself is
// answered as the same page, not as a load. The text must consist of ASCII digits alone: a leading
// zero is accepted, but blanks, signs and a decimal point are not, and a number too large for
// int64_t is refused instead of wrapping into the range.
TEST(BrowserPaging, PageNumbersTypedIntoThePageField) {
    const struct {
        const char* text;
        PageJump result;
        int64_t page;
    } cases[] = {
        {"2", PageJump::Load, 2},
        {"02", PageJump::Load, 2},
        {"3", PageJump::SamePage, 3},
        {"5", PageJump::Load, 5},
        {"0", PageJump::Invalid, 0},
        {"6", PageJump::Invalid, 0},
        {"", PageJump::Invalid, 0},
        {"abc", PageJump::Invalid, 0},
        {" 2", PageJump::Invalid, 0},
        {"2 ", PageJump::Invalid, 0},
        {"-1", PageJump::Invalid, 0},
        {"1.5", PageJump::Invalid, 0},
        {"２", PageJump::Invalid, 0},  // a full-width digit is no digit
        {"99999999999999999999999", PageJump::Invalid, 0},
    };
    for (const auto& c : cases) {
        int64_t page = 0;
        EXPECT_EQ(checkPageJump(c.text, 3, 5, &page), c.result) << '"' << c.text << '"';
        // The page is compared for accepted input alone; what the output holds after an invalid
        // entry is left open here.
        if (c.result != PageJump::Invalid) {
            EXPECT_EQ(page, c.page) << c.text;
        }
    }
}

// The virtual backup roots are paged from the list held in memory.
TEST(BrowserPaging, VirtualRootsArePagedLocally) {
    // A page starts at entry (page - 1) * 100: page 2 of 130 starts at index 100 and has 30
    // entries. A page past the end, such as page 4 of 250, is no error but an empty list.
    const struct {
        int entries;
        int64_t page;
        int expectedCount;
        int firstIndex;
    } cases[] = {
        {0, 1, 0, 0},     {1, 1, 1, 0},      {100, 1, 100, 0},  {100, 2, 0, 0}, {101, 2, 1, 100},
        {130, 1, 100, 0}, {130, 2, 30, 100}, {250, 3, 50, 200}, {250, 4, 0, 0},
    };
    for (const auto& c : cases) {
        FileList source;
        for (int i = 0; i < c.entries; ++i) {
            FileData entry;
            // The id carries the entry's position, so the first and last id of a copied page prove
            // which slice was taken and that its order was kept.
            entry.setFileId(("entry-" + std::to_string(i)).c_str());
            ASSERT_EQ(source.addFileData(&entry), 0);
        }
        // The copied page must report this total and not its own length: page 2 of 130 has 30
        // entries but still says 130, the figure the last page is worked out from.
        source.setResultAllCount(c.entries);
        FileList page;
        ASSERT_EQ(copyLocalPage(&page, &source, c.page), 0);
        const std::string where = std::to_string(c.entries) + " entries, page " + std::to_string(c.page);
        ASSERT_EQ(page.getCount(), c.expectedCount) << where;
        EXPECT_EQ(page.getResultAllCount(), c.entries) << where;
        if (c.expectedCount > 0) {
            EXPECT_STREQ(page.getFileData(0)->getFileId(), ("entry-" + std::to_string(c.firstIndex)).c_str()) << where;
            // Both ends are checked, as a start that is right does not prove the end: page 3 of
            // 250 runs from entry-200 to entry-249.
            EXPECT_STREQ(page.getFileData(c.expectedCount - 1)->getFileId(),
                         ("entry-" + std::to_string(c.firstIndex + c.expectedCount - 1)).c_str())
                << where;
        }
    }
    // Bad arguments give 9005, unlike a page past the end. Page 0 lies below the first page, and
    // for INT64_MAX the start index (page - 1) * 100 does not fit into int64_t, so it has to be
    // refused before it is used.
    FileList source;
    FileList page;
    EXPECT_EQ(copyLocalPage(&page, &source, 0), 9005);
    EXPECT_EQ(copyLocalPage(nullptr, &source, 1), 9005);
    EXPECT_EQ(copyLocalPage(&page, nullptr, 1), 9005);
    EXPECT_EQ(copyLocalPage(&page, &source, INT64_MAX), 9005);
}

// Each step: visit an id ("+x"), go back ("<") or forward (">"); then the
// expected entries, index, answer of the step and button states.
TEST(BrowserHistory, VisitsBackAndForward) {
    struct Step {
        std::string action;
        std::string shown;  // what back/forward answered ("" for a visit)
        std::vector<std::string> entries;
        int index;
        bool canBack;
        bool canForward;
    };
    // One history runs through all rows, so their order matters and a row cannot be moved or
    // removed alone. At either end a step answers "" and leaves the entries and the index as they
    // were.
    const std::vector<Step> steps = {
        {"+a", "", {"a"}, 0, false, false},
        {"<", "", {"a"}, 0, false, false},  // nothing before the first entry
        {"+b", "", {"a", "b"}, 1, true, false},
        {"+c", "", {"a", "b", "c"}, 2, true, false},
        {"<", "b", {"a", "b", "c"}, 1, true, true},
        {"<", "a", {"a", "b", "c"}, 0, false, true},
        {">", "b", {"a", "b", "c"}, 1, true, true},
        // A new visit after going back drops the forward entries.
        {"+d", "", {"a", "b", "d"}, 2, true, false},
        {">", "", {"a", "b", "d"}, 2, true, false},
    };
    NavigationHistory history;
    for (const Step& step : steps) {
        // Emptied for each step, so that a visit, which answers nothing, compares equal to "".
        std::string shown;
        if (step.action[0] == '+') history.add(step.action.substr(1));
        if (step.action == "<") shown = history.back(false);
        if (step.action == ">") shown = history.forward();
        EXPECT_EQ(shown, step.shown) << step.action;
        EXPECT_EQ(history.entries(), step.entries) << step.action;
        EXPECT_EQ(history.index(), step.index) << step.action;
        EXPECT_EQ(history.canGoBack(), step.canBack) << step.action;
        EXPECT_EQ(history.canGoForward(), step.canForward) << step.action;
    }
}

// The history holds ten entries and drops the oldest when an eleventh comes, with the index
// staying on the newest. After twelve visits f1 and f2 are gone and the index is 9.
TEST(BrowserHistory, KeepsTheLastTenVisits) {
    NavigationHistory history;
    for (int i = 1; i <= 12; ++i) history.add("f" + std::to_string(i));
    ASSERT_EQ(history.count(), 10);
    EXPECT_EQ(history.entries().front(), "f3");
    EXPECT_EQ(history.entries().back(), "f12");
    EXPECT_EQ(history.index(), 9);
    // The 11th entry after going back three steps and visiting anew.
    for (int i = 0; i < 3; ++i) history.back(false);
    // Index 6 is f9. The next visit first drops f10 to f12, leaving seven entries, and then adds
    // its own, which gives a count of 8 and index 7; the limit of ten plays no part here.
    EXPECT_EQ(history.index(), 6);
    history.add("new");
    EXPECT_EQ(history.count(), 8);
    EXPECT_EQ(history.entries().back(), "new");
    EXPECT_EQ(history.index(), 7);
    EXPECT_FALSE(history.canGoForward());
}

// The flag says that search results are on show. Back then answers the current entry and leaves
// the index at 1, because the searched folder was never left; the next plain back moves on to "a".
// At index 0 the answer is empty even with the flag set.
TEST(BrowserHistory, BackWhileSearchResultsShowTheSearchedFolderAgain) {
    NavigationHistory history;
    history.add("a");
    history.add("b");
    EXPECT_EQ(history.back(true), "b");
    EXPECT_EQ(history.index(), 1);
    EXPECT_EQ(history.back(false), "a");
    EXPECT_EQ(history.back(true), "");  // index 0: nothing
}

// The virtual backup roots switch the button off whatever the folder type: '9' has it normally but
// not as a virtual root. Type '3' depends on the plan, with up on plan '2' and no up on plan '1'.
TEST(BrowserNavigation, UpButtonByFolderKindAndPlan) {
    const struct {
        char fileType;
        char plan;
        int virtualRoot;  // 0 none, 1 manual, 2 automatic
        bool up;
    } cases[] = {
        {'9', '1', 0, true},  {'8', '2', 0, true},  {'1', '2', 0, false}, {'2', '2', 0, false},
        {'d', '1', 0, false}, {'3', '1', 0, false}, {'3', '2', 0, true},  {'1', '2', 1, false},
        {'9', '2', 1, false}, {'9', '2', 2, false}, {'4', '1', 0, true},
    };
    for (const auto& c : cases) {
        FileData folder;
        folder.setFileType(c.fileType);
        folder.setVirtualManualbackupfolder(c.virtualRoot == 1);
        folder.setVirtualAutobackupfolder(c.virtualRoot == 2);
        EXPECT_EQ(naviButtonsFor(0, 0, &folder, c.plan).up, c.up)
            << "type " << c.fileType << " plan " << c.plan << " virtual " << c.virtualRoot;
    }
    // With no folder there is nothing to go up from, so the button is off.
    EXPECT_FALSE(naviButtonsFor(0, 0, nullptr, '2').up);
}

// The folder the up button lists: the parent (the second id from the end)
// in the storage's areas, the virtual backup roots for the tops of the
// backup areas, nothing for an id path without a parent's id.
TEST(BrowserNavigation, UpTargetByPathKindAndAuthority) {
    // The ids come from idOf because the id path reader accepts full-length ids alone; the row
    // with "//p/s" shows that short ones give no target.
    const std::string parent = idOf("parent");
    const std::string self = idOf("self");
    const std::string twoLevels = "//" + parent + "/" + self;
    // The last id in the path is the folder itself and the one before it the parent. The type '3'
    // rows differ by plan and authority: on plan '2' authority '0' goes to the virtual automatic
    // root, while authority '1', and plan '1', keep the real parent.
    const struct {
        const char* what;
        std::string path;
        std::string idPath;
        char fileType;
        char parentType;
        char plan;
        char authority;
        std::string target;
    } cases[] = {
        {"below my folder", "//マイフォルダ/a", twoLevels, '9', '1', '2', '0', parent},
        {"below a group folder", "//グループフォルダ/a/b", "//" + idOf("top") + "/" + parent + "/" + self, '9', '9',
         '1', '1', parent},
        {"off plan 2 the automatic-backup folder keeps its parent", "//自動バックアップフォルダ/pc", twoLevels, '3',
         '3', '1', '0', parent},
        {"a manual-backup folder under the backup area", "//セキュリティフォルダ/【手動バックアップ】/管理者フォルダ",
         twoLevels, '8', '8', '2', '1', kVirtualManualbackupfolderId},
        {"an administrator's automatic-backup user folder", "//セキュリティフォルダ/pc", twoLevels, '3', '3', '2', '0',
         kVirtualAutobackupfolderId},
        {"a user's automatic-backup user folder", "//セキュリティフォルダ/pc", twoLevels, '3', '3', '2', '1', parent},
        {"an id path with the item's id alone", "//マイフォルダ", "//" + self, '1', '0', '2', '0', ""},
        {"an id path of short ids", "//マイフォルダ/a", "//p/s", '9', '1', '2', '0', ""},
        {"no id path", "//マイフォルダ/a", "", '9', '1', '2', '0', ""},
    };
    for (const auto& c : cases) {
        FileData folder;
        folder.setFilePath(c.path.c_str());
        folder.setFileIdPath(c.idPath.c_str());
        folder.setFileType(c.fileType);
        folder.setParentFileType(c.parentType);
        // An empty target means there is no folder to list, which is the expected answer whenever
        // the parent's id cannot be read from the id path.
        EXPECT_EQ(upTargetFor(folder, c.plan, c.authority), c.target) << c.what;
    }
}

// Back needs an index above 0 and forward an index below count - 1, so at index 9 of 10 forward is
// off. The empty history, index 0 of 0, must give neither, which a careless unsigned count - 1
// would break.
TEST(BrowserNavigation, BackAndForwardFollowTheHistoryIndex) {
    const struct {
        int index, count;
        bool back, forward;
    } cases[] = {{0, 0, false, false}, {0, 1, false, false}, {0, 2, false, true},
                 {1, 2, true, false},  {4, 10, true, true},  {9, 10, true, false}};
    FileData folder;
    folder.setFileType('9');
    for (const auto& c : cases) {
        const NaviButtons buttons = naviButtonsFor(c.index, c.count, &folder, '1');
        EXPECT_EQ(buttons.back, c.back) << c.index << "/" << c.count;
        EXPECT_EQ(buttons.forward, c.forward) << c.index << "/" << c.count;
    }
}

// The owner matters inside the security area alone: acct-2's folder can be searched under the
// group folder but not under the security folder. The security folder itself and the virtual roots
// are off even for the account's own entries.
TEST(BrowserNavigation, SearchAreaInsideAndOutsideTheSecurityArea) {
    const struct {
        const char* what;
        char fileType;
        // The virtual rows use 0, the null character, which is not the digit '0'.
        char subFolder;
        int virtualRoot;
        const char* account;
        const char* path;
        bool enabled;
    } cases[] = {
        {"my folder", '9', '1', 0, "acct-1", "//マイフォルダ/a", true},
        {"another user's folder outside the security area", '9', '1', 0, "acct-2", "//グループフォルダ/x", true},
        {"own backup folder", '8', '4', 0, "acct-1", "//セキュリティフォルダ/b", true},
        {"another user's backup folder", '8', '4', 0, "acct-2", "//セキュリティフォルダ/b", false},
        {"the security folder itself", '8', '4', 0, "acct-1", "//セキュリティフォルダ", false},
        {"virtual manual root", '1', 0, 1, "acct-1", "//手動バックアップ", false},
        {"virtual automatic root", '1', 0, 2, "acct-1", "//自動バックアップ", false},
    };
    for (const auto& c : cases) {
        FileData folder;
        folder.setFileType(c.fileType);
        folder.setStorageSubFolder(c.subFolder);
        folder.setVirtualManualbackupfolder(c.virtualRoot == 1);
        folder.setVirtualAutobackupfolder(c.virtualRoot == 2);
        folder.setAccountId(c.account);
        folder.setFilePath(c.path);
        EXPECT_EQ(searchAreaEnabled(&folder, "acct-1"), c.enabled) << c.what;
    }
}

// The mark stands on the sorted column and the other header stays bare. An empty order is shown
// like "desc", with ▽.
TEST(BrowserNavigation, ColumnHeadersShowTheSort) {
    const struct {
        const char* sort;
        const char* order;
        const char* name;
        const char* saveTime;
    } cases[] = {
        {"name", "asc", "ファイル名△", "最終保存日時"},       {"name", "desc", "ファイル名▽", "最終保存日時"},
        {"name", "", "ファイル名▽", "最終保存日時"},          {"save_time", "asc", "ファイル名", "最終保存日時△"},
        {"save_time", "desc", "ファイル名", "最終保存日時▽"},
    };
    for (const auto& c : cases) {
        const auto headers = columnHeadersFor(c.sort, c.order);
        // Stops the test before an empty optional is read below.
        ASSERT_TRUE(headers.has_value()) << c.sort;
        EXPECT_EQ(headers->fileName, c.name) << c.sort << " " << c.order;
        EXPECT_EQ(headers->saveTime, c.saveTime) << c.sort << " " << c.order;
    }
    // A sort key without a column of its own gives no headers at all, rather than headers without
    // a mark.
    EXPECT_FALSE(columnHeadersFor("size", "asc").has_value());
}

// The limit counts characters, not bytes: fifteen kanji take 45 bytes in UTF-8 and still stay
// whole. The sixteenth is replaced by "…", and a null nickname reads as an empty one.
TEST(BrowserTexts, NicknameIsCutAfterFifteenCharacters) {
    const struct {
        const char* nickname;
        const char* text;
    } cases[] = {
        {"山田", "山田さんがログイン中"},
        {"一二三四五六七八九十一二三四五", "一二三四五六七八九十一二三四五さんがログイン中"},
        {"一二三四五六七八九十一二三四五六", "一二三四五六七八九十一二三四五…さんがログイン中"},
        {"abcdefghijklmnopqrstu", "abcdefghijklmno…さんがログイン中"},
        {"", "さんがログイン中"},
        {nullptr, "さんがログイン中"},
    };
    for (const auto& c : cases) EXPECT_EQ(nicknameText(c.nickname), c.text);
}

// Starts from a single "/" and each level adds another before its name, so pathOf(2, "L") gives
// "//L1/L2" with the leading "//" that the path rules expect.
std::string pathOf(int levels, const std::string& prefix) {
    std::string path = "/";
    for (int i = 1; i <= levels; ++i) path += "/" + prefix + std::to_string(i);
    return path;
}

// Built in the same shape as pathOf, so level n of the display path belongs to the id made from
// "id" and n.
std::string idPathOf(int levels) {
    std::string path = "/";
    for (int i = 1; i <= levels; ++i) path += "/" + idOf("id" + std::to_string(i));
    return path;
}

// At most the last six levels are shown. With 8 levels firstLevel is 8 - 6 + 1 = 3, so L3 to L8
// appear, the lead text is "…" and its tool tip holds the whole path. With 6 or fewer nothing is
// cut and the lead stays empty.
TEST(BrowserBreadcrumb, OneToEightLevels) {
    for (int levels = 1; levels <= 8; ++levels) {
        const Breadcrumb crumb = folderBreadcrumb(pathOf(levels, "L"), idPathOf(levels));
        const int shown = std::min(levels, 6);
        const int firstLevel = levels - shown + 1;
        ASSERT_EQ(static_cast<int>(crumb.levels.size()), shown) << levels;
        EXPECT_FALSE(crumb.searchResult);
        EXPECT_EQ(crumb.leadText, levels >= 7 ? "…" : "") << levels;
        EXPECT_EQ(crumb.leadToolTip, levels >= 7 ? pathOf(levels, "L") : "") << levels;
        for (int i = 0; i < shown; ++i) {
            const BreadcrumbLevel& level = crumb.levels[i];
            EXPECT_EQ(level.text, "L" + std::to_string(firstLevel + i)) << levels;
            // The ids have to be cut from the same end as the names; otherwise a link would open a
            // folder other than the one it names.
            EXPECT_EQ(level.fileId, idOf("id" + std::to_string(firstLevel + i))) << levels;
            // The last level is the folder on show, so it is the one without a link.
            EXPECT_EQ(level.linkEnabled, i + 1 < shown) << levels << " level " << i;
            EXPECT_EQ(level.toolTip, "");
        }
    }
}

TEST(BrowserBreadcrumb, LongNamesAndPaths) {
    // Ten characters stay whole; eleven show ten and "…" with the name as
    // tool tip.
    const Breadcrumb crumb = folderBreadcrumb("//マイフォルダ/一二三四五六七八九十/一二三四五六七八九十一",
                                              "//" + idOf("a") + "/" + idOf("b") + "/" + idOf("c"));
    ASSERT_EQ(crumb.levels.size(), 3u);
    EXPECT_EQ(crumb.levels[1].text, "一二三四五六七八九十");
    EXPECT_EQ(crumb.levels[1].toolTip, "");
    EXPECT_EQ(crumb.levels[2].text, "一二三四五六七八九十…");
    EXPECT_EQ(crumb.levels[2].toolTip, "一二三四五六七八九十一");

    // The lead tool tip keeps 1000 characters of a longer path.
    std::string deep = "/";
    // Each level adds 9 characters including its "/", so the path has 1 + 120 * 9 = 1081
    // characters, enough to pass the limit of 1000.
    for (int i = 0; i < 120; ++i) deep += "/フォルダ名" + std::to_string(i % 10) + "です";
    const Breadcrumb deepCrumb = folderBreadcrumb(deep, "");
    EXPECT_EQ(deepCrumb.leadText, "…");
    // 1000 characters of the path and the "…" after them.
    EXPECT_EQ(characterCount(deepCrumb.leadToolTip), 1001u);
    // The "…" takes three bytes in UTF-8, hence the last three bytes of the string.
    EXPECT_EQ(deepCrumb.leadToolTip.substr(deepCrumb.leadToolTip.size() - 3), "…");
    // An id path that does not match the display path gives links without
    // folder rather than links to the wrong folder.
    for (const BreadcrumbLevel& level : deepCrumb.levels) EXPECT_EQ(level.fileId, "");
}

// The ten-character limit applies to the searched text without the "検索結果：" before it: of 13
// characters ten remain. The tool tip gives the full text, without that prefix, and is empty when
// nothing was cut.
TEST(BrowserBreadcrumb, SearchResults) {
    const Breadcrumb crumb = searchBreadcrumb("報告書フォルダ二〇二四年度");
    EXPECT_TRUE(crumb.searchResult);
    ASSERT_EQ(crumb.levels.size(), 1u);
    EXPECT_EQ(crumb.levels[0].text, "検索結果：報告書フォルダ二〇二…");
    EXPECT_EQ(crumb.levels[0].toolTip, "報告書フォルダ二〇二四年度");
    EXPECT_FALSE(crumb.levels[0].linkEnabled);
    EXPECT_EQ(searchBreadcrumb("短い").levels[0].toolTip, "");
}

TEST(BrowserBreadcrumb, LabelsWrapToASecondRow) {
    // The label is 15 wider than its text and stops at 133, which a text of 118 just reaches.
    EXPECT_EQ(breadcrumbLabelWidth(40), 55);
    EXPECT_EQ(breadcrumbLabelWidth(118), 133);
    EXPECT_EQ(breadcrumbLabelWidth(500), 133);
    // Picture 16 wide, label 2 after it; a 300 wide panel.
    const auto places = layoutBreadcrumb(300, 0, 16, 2, {100, 100, 100, 50});
    // A label starts 16 + 2 = 18 after its picture, and the next picture starts where the label
    // ends: 18 + 100 = 118. The second label ends at 236, so a third one on the same row would
    // start at 254.
    ASSERT_EQ(places.size(), 4u);
    EXPECT_EQ(places[0].pictureX, 0);
    EXPECT_EQ(places[0].labelX, 18);
    EXPECT_EQ(places[1].pictureX, 118);
    EXPECT_EQ(places[1].labelX, 136);
    EXPECT_EQ(places[1].y, 0);
    // 254 + 100 passes 300: second row from the first picture's x.
    EXPECT_EQ(places[2].pictureX, 0);
    EXPECT_EQ(places[2].labelX, 18);
    EXPECT_EQ(places[2].y, 15);
    EXPECT_EQ(places[3].pictureX, 118);
    EXPECT_EQ(places[3].y, 15);
}

// Levels are counted from the end, 0 being the item itself. The reader steps back over full-length
// ids and checks the separators it meets, so damage within the part it reads fails, while "//x/"
// before two good ids does no harm.
TEST(BrowserIdPath, ComponentsAndIdsFromTheEnd) {
    const std::string a = idOf("a"), b = idOf("b"), c = idOf("c");
    const struct {
        std::string path;
        int levelsUp;
        bool found;
        std::string id;
    } cases[] = {
        {"//" + a + "/" + b + "/" + c, 0, true, c},
        {"//" + a + "/" + b + "/" + c, 1, true, b},
        {"//" + a + "/" + b + "/" + c, 2, true, a},
        {"//" + a + "/" + b + "/" + c, 3, false, ""},  // above the root
        {"//" + a, 0, true, a},
        {"//" + a, 1, false, ""},
        {"", 0, false, ""},
        {"/", 0, false, ""},
        {"//", 0, false, ""},
        {"//short/ids", 1, false, ""},
        {a + "/" + b, 0, false, ""},                       // no leading "//"
        {"//" + a + b, 1, false, ""},                      // no separator between the ids
        {"//" + a + "/" + b.substr(0, 31), 1, false, ""},  // a cut id
        {"//x/" + a + "/" + b, 1, true, a},                // only the ids asked for are read
    };
    for (const auto& test : cases) {
        // Preset so that a failed call is seen to empty the output instead of leaving the old id
        // for the caller to use.
        std::string id = "stale";
        EXPECT_EQ(idFromEnd(test.path, test.levelsUp, &id), test.found) << test.path << " up " << test.levelsUp;
        EXPECT_EQ(id, test.id) << test.path;
    }

    // Components are counted from 0 at each "/", and the leading "//" makes 0 and 1 empty, so the
    // root's name is number 2. An empty path still has component 0, which is why that row is found
    // with an empty text.
    const struct {
        const char* path;
        size_t index;
        bool found;
        const char* component;
    } components[] = {
        {"//契約者間同期フォルダ/X/f", 2, true, "契約者間同期フォルダ"},
        {"//契約者間同期フォルダ/X/f", 3, true, "X"},
        {"//契約者間同期フォルダ/X/f", 4, true, "f"},
        {"//契約者間同期フォルダ/X/f", 5, false, ""},
        {"//契約者間同期フォルダ", 3, false, ""},
        {"", 0, true, ""},
        {"", 2, false, ""},
    };
    for (const auto& test : components) {
        std::string component = "stale";
        EXPECT_EQ(pathComponent(test.path, test.index, &component), test.found) << test.path << " " << test.index;
        EXPECT_EQ(component, test.component) << test.path << " " << test.index;
    }
    EXPECT_EQ(rootFolderName("//マイフォルダ/a"), "マイフォルダ");
    // A single "/" splits into two empty components, so there is no number 2 and the name is
    // empty.
    EXPECT_EQ(rootFolderName("/"), "");
}

}  // namespace
}  // namespace tenmori::browser
