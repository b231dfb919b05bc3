/*
 * Checks how the browser turns one item into what its list and tree show: badge, image key, size
 * and save-time text, and the mark for an unseen sync update. Most tests run a table of cases
 * through a function that takes plain values or a FileData, so the rows do not depend on each
 * other. The sync marks keep state instead: load() reads an account's notice file into memory, and
 * later questions are answered from there. Asking about an item inside an updated sync folder
 * changes both that state and the file, so the order of calls matters in those tests.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "browser/BrowserFixtures.h"
#include "browser/state/ItemRules.h"
#include "browser/state/SyncUpdateMarks.h"
#include "common/TestEnv.h"
#include "core/Common.h"
#include "core/SyncFolderNoticeList.h"
#include "ui/ImageTables.h"

namespace tenmori::browser {
namespace {

using test::idOf;
using test::Item;

// The first sixteen rows are all combinations of the first four flags, so a further flag of that
// kind would need new rows here. The number after the bar grows by 20 for each part of the badge:
// share, attachment and view-only together give 60.
TEST(BrowserItemRules, BadgeTable) {
    // share, attachment, auto-delete, view-only, unseen sync update
    const struct {
        bool s, a, d, v, u;
        const char* key;
    } cases[] = {
        {1, 1, 1, 1, 0, "icnBadgeShareAttachAutoDeleteViewOnly|80"},
        {1, 1, 1, 0, 0, "icnBadgeShareAttachAutoDelete|60"},
        {1, 1, 0, 1, 0, "icnBadgeShareAttachViewOnly|60"},
        {1, 0, 1, 1, 0, "icnBadgeShareAutoDeleteViewOnly|60"},
        {0, 1, 1, 1, 0, "icnBadgeAttachAutoDeleteViewOnly|60"},
        {1, 1, 0, 0, 0, "icnBadgeShareAttach|40"},
        {1, 0, 1, 0, 0, "icnBadgeShareAutoDelete|40"},
        {1, 0, 0, 1, 0, "icnBadgeShareViewOnly|40"},
        {0, 0, 1, 1, 0, "icnBadgeAutoDeleteViewOnly|40"},
        {0, 1, 0, 1, 0, "icnBadgeAttachViewOnly|40"},
        {0, 1, 1, 0, 0, "icnBadgeAttachAutoDelete|40"},
        {1, 0, 0, 0, 0, "icnShareBadge|20"},
        {0, 1, 0, 0, 0, "icnAttachBadge|20"},
        {0, 0, 1, 0, 0, "icnAutoDeleteBadge|20"},
        {0, 0, 0, 1, 0, "icnViewOnlyBadge|20"},
        {0, 0, 0, 0, 0, ""},
        // The update badge only when no other badge applies.
        {0, 0, 0, 0, 1, "icnUpdateBadge|20"},
        {1, 0, 0, 0, 1, "icnShareBadge|20"},
        {1, 0, 1, 1, 1, "icnBadgeShareAutoDeleteViewOnly|60"},
    };
    for (const auto& c : cases) {
        const Badge badge = badgeFor(c.s, c.a, c.d, c.v, c.u);
        // Spells the flags of the failing row: share with view-only reads "flags S--V-".
        const std::string where = std::string("flags ") + (c.s ? "S" : "-") + (c.a ? "A" : "-") + (c.d ? "D" : "-") +
                                  (c.v ? "V" : "-") + (c.u ? "U" : "-");
        EXPECT_STREQ(badge.key, c.key) << where;
        // The image is the key's name part; no image without a badge.
        const std::string key = c.key;
        // In "icnShareBadge|20" the bar is at index 13, which leaves "icnShareBadge". The empty
        // key has no bar, so find gives npos and substr returns the empty string, which is the
        // image expected without a badge.
        EXPECT_EQ(badge.image, key.substr(0, key.find('|'))) << where;
    }
}

// Several items satisfy two rules at once, which pins the order of the rules. The manual-backup
// folder and the type '3' user folder keep their own keys although a thumbnail URL is set. The
// thumbnail in turn wins over the default key, and folder or file decides only when the default is
// empty.
TEST(BrowserItemRules, ImageKeysOfListItems) {
    Item manualChild = Item::of(true, '8', '8');
    manualChild.path = "//セキュリティフォルダ/【手動バックアップ】/pc1";
    Item manualChildWithThumb = manualChild;
    manualChildWithThumb.thumbUrl = "/img/icon/dir.png";
    Item autoUser = Item::of(true, '3', '1');
    autoUser.thumbUrl = "/img/icon/dir.png";
    Item pdf = Item::of(false);
    pdf.thumbUrl = "/img/icon/pdf.png";
    Item noThumbFile = Item::of(false);
    Item noThumbFolder = Item::of(true);
    // Has the same types as manualChild and differs only in its path, so it shows that the types
    // alone do not give the manual key.
    Item backupOutsideManual = Item::of(true, '8', '8');
    backupOutsideManual.path = "//セキュリティフォルダ/other";

    const struct {
        const char* what;
        const Item* item;
        const char* defaultKey;
        const char* key;
    } cases[] = {
        {"manual-backup folder under a backup-area parent", &manualChild, "default", "ManualUserFolder"},
        {"the manual rule wins over a thumbnail", &manualChildWithThumb, "default", "ManualUserFolder"},
        {"automatic-backup user folder", &autoUser, "default", "AutoUserFolder"},
        {"thumbnail URL", &pdf, "default", "pdf"},
        {"no thumbnail, default key", &noThumbFile, "default", "default"},
        {"no thumbnail, no default, file", &noThumbFile, "", "file"},
        {"no thumbnail, no default, folder", &noThumbFolder, "", "dir"},
        {"backup item outside the manual area", &backupOutsideManual, "", "dir"},
    };
    for (const auto& c : cases) {
        const auto data = c.item->make();
        EXPECT_EQ(listImageKey(*data, c.defaultKey), c.key) << c.what;
    }
}

// The "/img/icon/" part is cut out even from the middle of a URL, and the text before it stays:
// "/thumb/abc/img/icon/x.png" also loses ".png" and ends as "/thumb/abcx".
TEST(BrowserItemRules, ImageKeyFromTheThumbnailUrl) {
    const struct {
        const char* url;
        const char* key;
    } cases[] = {
        {"/img/icon/pdf.png", "pdf"},
        {"/img/icon/dir_sync_owner.png", "dir_sync_owner"},
        {"/img/icon/archive.tar.gz", "archive.tar"},  // only the last extension goes
        {"/img/icon/word", "word"},
        {"/img/icon/odd.", "odd."},  // a dot at the end is no extension
        {"/thumb/abc/img/icon/x.png", "/thumb/abcx"},
        {"", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(thumbnailImageKey(c.url), c.key) << c.url;

    // The tree has no default key to pass in: a folder without a thumbnail gets "dir". The second
    // make() is needed to build data that carries the new URL.
    Item folder = Item::of(true);
    EXPECT_EQ(treeFolderImageKey(*folder.make()), "dir");
    folder.thumbUrl = "/img/icon/dir_group.png";
    EXPECT_EQ(treeFolderImageKey(*folder.make()), "dir_group");
}

// The first entry has both the manual mark and type '3', which shows that the mark wins. With
// neither of them the file kind decides, '1' for "dir" and '2' for "file".
TEST(BrowserItemRules, ImageKeysOfBackupFolderEntries) {
    FileData manual;
    manual.setManualbackupfolder(true);
    manual.setFileType('3');
    FileData autoUser;
    autoUser.setFileType('3');
    FileData folder;
    folder.setFileKind('1');
    FileData file;
    file.setFileKind('2');
    EXPECT_EQ(backupEntryImageKey(manual), "ManualUserFolder");
    EXPECT_EQ(backupEntryImageKey(autoUser), "AutoUserFolder");
    EXPECT_EQ(backupEntryImageKey(folder), "dir");
    EXPECT_EQ(backupEntryImageKey(file), "file");
}

// Units step by 1024, so 1536 bytes read "1.5KB" and 2 * 1048576 bytes read "2.0MB", while plain
// bytes have no decimals. A folder has no size text even when its size is 4096. The two backup
// rows differ in the parent type: under '3' the time is shown, under '8' it is blank.
TEST(BrowserItemRules, SizeAndSaveTimeTexts) {
    const struct {
        const char* what;
        bool folder;
        char type;
        char parentType;
        int64_t size;
        bool virtualManualListed;
        const char* sizeText;
        const char* timeText;
    } cases[] = {
        {"file", false, '9', '9', 1536, false, "1.5KB", "2024/01/31 23:59:58"},
        {"small file", false, '9', '9', 12, false, "12B", "2024/01/31 23:59:58"},
        {"folder", true, '9', '9', 4096, false, "", "2024/01/31 23:59:58"},
        {"root top", true, '1', '0', 0, false, "", "2024/01/31 23:59:58"},
        {"group top", true, '2', '0', 0, false, "", ""},
        {"sync root", true, 'd', '0', 0, false, "", ""},
        {"backup item under an automatic user folder", false, '8', '3', 2 * 1048576, false, "2.0MB",
         "2024/01/31 23:59:58"},
        {"backup item elsewhere", false, '8', '8', 10, false, "10B", ""},
        {"listed in the virtual manual root", false, '9', '9', 10, true, "10B", ""},
    };
    for (const auto& c : cases) {
        Item item = Item::of(c.folder, c.type, c.parentType, c.size);
        const auto data = item.make();
        // A start value that no row expects: an empty result must have been written by the
        // function, not left over from before the call.
        std::string size = "stale", time = "stale";
        ASSERT_EQ(listSizeText(*data, &size), 0) << c.what;
        ASSERT_EQ(listSaveTimeText(*data, c.virtualManualListed, &time), 0) << c.what;
        EXPECT_EQ(size, c.sizeText) << c.what;
        EXPECT_EQ(time, c.timeText) << c.what;
    }
    // A negative size is reported through the return code instead of a text. Only the code is
    // checked, so callers should not rely on what the string holds afterwards.
    Item broken = Item::of(false, '9', '9', -1);
    std::string size;
    EXPECT_EQ(listSizeText(*broken.make(), &size), 9005);
}

TEST(BrowserItemRules, ImageTables) {
    EXPECT_EQ(builtInImages().size(), 26u);
    EXPECT_STREQ(builtInImages().front().key, "default");
    EXPECT_STREQ(builtInImages().front().image, "icnThumbDefault");
    EXPECT_EQ(runningImages().size(), 7u);
    // The numbered frames form a ring, with "Running_6" going back to "Running_1". A key that is
    // not a numbered frame, and a null key, start the ring at its first frame.
    const struct {
        const char* key;
        const char* next;
    } frames[] = {{"Running_1", "Running_2"}, {"Running_5", "Running_6"}, {"Running_6", "Running_1"},
                  {"Running", "Running_1"},   {"dir", "Running_1"},       {nullptr, "Running_1"}};
    for (const auto& f : frames) EXPECT_STREQ(nextRunningFrame(f.key), f.next) << (f.key ? f.key : "null");
}

// Each test starts with a notice file that holds the ids syncA and syncB, one to a line. The list
// object is used only to find the file's path, and the tests must pass the same kAccount to load()
// to read that file.
class SyncUpdateMarksTest : public ::testing::Test {
protected:
    void SetUp() override {
        SyncFolderNoticeList list(kAccount);
        ASSERT_EQ(list.getFilepath(&path_, kLocationDataFolder, true), 0);
        test::writeWholeFile(path_, idOf("syncA") + "\n" + idOf("syncB") + "\n");
    }
    void TearDown() override { test::removeTree(path_); }

    static constexpr const char* kAccount = "acct-sync";
    std::string path_;
};

TEST_F(SyncUpdateMarksTest, ReadOncePerPageAndFoldersOpenedAreForgotten) {
    SyncUpdateMarks marks;
    ASSERT_EQ(marks.load(kAccount), 0);
    // The page works from what was read: removing the file now changes nothing.
    const std::string saved = test::readWholeFile(path_);
    test::removeTree(path_);
    const std::string root = "//契約者間同期フォルダ";
    const std::string rootIds = "//" + idOf("root");
    // These rows only ask and must not use up a mark, because syncA and syncB are needed again
    // below. The id syncB is in the notice file, yet it gets no mark here, since its path lies
    // outside the sync area.
    const struct {
        const char* what;
        std::string path;
        std::string idPath;
        std::string id;
        bool mark;
    } cases[] = {
        {"an updated sync folder", root + "/A", rootIds + "/" + idOf("syncA"), idOf("syncA"), true},
        {"a sync folder without update", root + "/C", rootIds + "/" + idOf("syncC"), idOf("syncC"), false},
        {"outside the sync area", "//マイフォルダ/B", "//" + idOf("my") + "/" + idOf("syncB"), idOf("syncB"), false},
        {"the sync root itself", root, rootIds, idOf("root"), false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(marks.markForItem(c.path.c_str(), c.idPath.c_str(), c.id.c_str()), c.mark) << c.what;

    // An item inside an updated sync folder: that folder counts as seen,
    // in this page and in the file.
    test::writeWholeFile(path_, saved);
    // The second id of the path names the sync folder, here syncB, and the third names the item
    // itself. The item gets no mark of its own, but the call removes syncB from memory and from
    // the file, leaving syncA alone in both.
    const std::string inside = rootIds + "/" + idOf("syncB") + "/" + idOf("file");
    EXPECT_FALSE(marks.markForItem((root + "/B/f.txt").c_str(), inside.c_str(), idOf("file").c_str()));
    EXPECT_FALSE(marks.isUnseen(idOf("syncB")));
    EXPECT_TRUE(marks.isUnseen(idOf("syncA")));
    EXPECT_EQ(test::readWholeFile(path_), idOf("syncA") + "\n");
    // A short id path is no sync folder.
    EXPECT_FALSE(marks.markForItem((root + "/A/f").c_str(), "//x", idOf("f").c_str()));
    EXPECT_TRUE(marks.isUnseen(idOf("syncA")));
}

// A missing file counts as an empty list: load() still succeeds and the marks count as loaded.
TEST_F(SyncUpdateMarksTest, MissingFileGivesNoMarks) {
    test::removeTree(path_);
    SyncUpdateMarks marks;
    EXPECT_EQ(marks.load(kAccount), 0);
    EXPECT_TRUE(marks.isLoaded());
    EXPECT_FALSE(marks.isUnseen(idOf("syncA")));
}

}  // namespace
}  // namespace tenmori::browser
