/*
 * Runs the three scanners for recursive file listings over bodies built by small helpers, and
 * checks the FileList they fill. Data goes from item helper to list wrapper to scanner, and each
 * case then compares the records by index. The recurring question is where a read stops: elements
 * may be missing, switched off by another element, or fewer than the announced count, and the scan
 * has to stay in step with the items. The announced count, not the number of items present,
 * decides how many records are made. The last test runs all three scanners through null arguments
 * and a failed allocation, which must give 9005 and 9004.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ScanBodies.h"
#include "core/FileData.h"
#include "core/FileList.h"
#include "core/RecordList.h"
#include "scan/RecursiveListScanners.h"

namespace tenmori {
namespace {

using test::el;
using test::els;

// One item of a storage recursive listing in the service's order.
std::string allFileItem(const std::string& id, const std::string& autoDelete, const std::string& storageFolder,
                        const std::string& folderFlag, bool placementLimit = true) {
    // Paths, URLs and names contain the id, so a value from the wrong item is noticed. The size,
    // 5368709120, is above what 32 bits can hold (4294967295), so a narrower conversion would
    // change it.
    std::string s = els({{"file_id", id},
                         {"file_path", "/my/" + id},
                         {"file_id_path", "/1/" + id},
                         {"file_type", "2"},
                         {"parent_file_type", "1"},
                         {"storage_sub_folder", "0"},
                         {"storage_folder", storageFolder},
                         {"file_name", "name " + id + " &amp; co"},
                         {"save_time", "2024/01/02 03:04:05"},
                         {"modified_time", "2023/12/31 23:59:58"},
                         {"file_size", "5368709120"},
                         {"thumb_url", "https://t/" + id},
                         {"preview_url", "https://p/" + id},
                         {"share_status", "1"},
                         {"extension", "docx"},
                         {"view_only", "1"},
                         {"auto_delete", autoDelete}});
    // Left out completely rather than written empty, because the case that uses it is about a
    // search that finds no such element in its own item.
    if (placementLimit) s += el("file_placement_limit", "1");
    // The date, state and sync setting are written whatever the flags say. When a flag switches
    // them off, the scanner therefore has real values to pass over, and a wrongly kept one shows
    // up.
    s += els({{"auto_delete_propriety", "1"},
              {"auto_delete_date", "2025/02/03 00:00:00"},
              {"auto_delete_state", "2"},
              {"folder_flg", folderFlag},
              {"sync_configuration", "3"},
              {"exclusion", "1"},
              {"office_support_file", "1"},
              {"preview_support_file", "0"}});
    return s;
}

// The total is 99 regardless of the count, so a scanner that took its number of records from the
// wrong attribute would be caught.
std::string filesList(int count, const std::string& items) {
    return "<files count=\"" + std::to_string(count) + "\" total=\"99\">" + items + "</files>";
}

// A complete item with every optional part present. The total size stands before the list element
// and is also beyond 32 bits.
TEST(AllFileListScan, ReadsEveryFieldOfAnItem) {
    const std::string body = "<result>" + el("total_files_size", "123456789012") +
                             filesList(1, allFileItem("A", "1", "1", "2")) + "</result>";
    FileList list;
    ASSERT_EQ(parseAllFileListXml(&list, body.c_str()), 0);
    EXPECT_EQ(list.getTotalFilesSize(), 123456789012LL);
    ASSERT_EQ(list.getCount(), 1);
    const FileData* f = list.getFileData(0);
    EXPECT_STREQ(f->getFileId(), "A");
    EXPECT_STREQ(f->getFilePath(), "/my/A");
    EXPECT_STREQ(f->getFileIdPath(), "/1/A");
    EXPECT_EQ(f->getFileType(), '2');
    EXPECT_EQ(f->getParentFileType(), '1');
    EXPECT_EQ(f->getStorageSubFolder(), '0');
    EXPECT_EQ(f->getStorageFolder(), '1');
    // The name is written with "&amp;" and must be stored decoded, as "name A & co".
    EXPECT_STREQ(f->getFileName(), "name A & co");
    EXPECT_STREQ(f->getSaveTime(), "20240102030405");
    EXPECT_STREQ(f->getModifiedTime(), "20231231235958");
    EXPECT_EQ(f->getFileSize(), 5368709120LL);
    EXPECT_STREQ(f->getThumbUrl(), "https://t/A");
    EXPECT_STREQ(f->getPreviewUrl(), "https://p/A");
    EXPECT_EQ(f->getShareStatus(), '1');
    EXPECT_STREQ(f->getExtension(), "docx");
    EXPECT_TRUE(f->isViewOnly());
    EXPECT_TRUE(f->isAutoDelete());
    EXPECT_TRUE(f->isFilePlacementLimit());
    EXPECT_TRUE(f->isAutoDeletePropriety());
    EXPECT_STREQ(f->getAutoDeleteDate(), "20250203000000");
    EXPECT_EQ(f->getAutoDeleteState(), '2');
    EXPECT_EQ(f->getFolderFlg(), '2');
    // The body does carry a 3 here. It is dropped because the storage folder is '1' and the folder
    // flag '2', while keeping it takes '5' and '1' together.
    EXPECT_EQ(f->getSyncConfiguration(), 0);  // not a sync folder
    EXPECT_TRUE(f->isExclusion());
    EXPECT_TRUE(f->isOfficeSupportFile());
    EXPECT_FALSE(f->isPreviewSupportFile());
}

// Three elements depend on their surroundings: the placement limit may be absent, the auto-delete
// date and state count only when auto-delete is on, and the sync setting counts only for a folder
// inside sync storage.
TEST(AllFileListScan, ConditionalAndGuardedElements) {
    struct Case {
        const char* name;
        std::string item;
        bool placementLimit;
        const char* autoDeleteDate;
        char autoDeleteState;
        char syncConfiguration;
    };
    // The last three rows take the sync rule apart. Storage folder 5 with folder flag 1 keeps '3';
    // 5 with flag 2 gives 0, and so does storage folder 1 with flag 1. Neither condition is enough
    // without the other.
    const std::vector<Case> cases = {
        {"auto-delete set", allFileItem("a", "1", "1", "2"), true, "20250203000000", '2', 0},
        {"auto-delete off: date and state passed over", allFileItem("b", "0", "1", "2"), true, "", 0, 0},
        {"placement limit missing", allFileItem("c", "1", "1", "2", false), false, "20250203000000", '2', 0},
        {"sync folder", allFileItem("d", "1", "5", "1"), true, "20250203000000", '2', '3'},
        {"file inside a sync folder", allFileItem("e", "1", "5", "2"), true, "20250203000000", '2', 0},
        {"folder outside sync", allFileItem("f", "1", "1", "1"), true, "20250203000000", '2', 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The case's item followed by a plain one: whatever the first item
        // leaves unread must not leak into the second.
        const std::string body = filesList(2, c.item + allFileItem("next", "0", "1", "2"));
        FileList list;
        ASSERT_EQ(parseAllFileListXml(&list, body.c_str()), 0);
        ASSERT_EQ(list.getCount(), 2);
        const FileData* f = list.getFileData(0);
        // The second item does have a placement limit. If the search ran on past the end of the
        // first item, it would find that one, report true here and lose the rest of the first
        // item's fields.
        EXPECT_EQ(f->isFilePlacementLimit(), c.placementLimit);
        EXPECT_STREQ(f->getAutoDeleteDate(), c.autoDeleteDate);
        EXPECT_EQ(f->getAutoDeleteState(), c.autoDeleteState);
        EXPECT_EQ(f->getSyncConfiguration(), c.syncConfiguration);
        const FileData* n = list.getFileData(1);
        EXPECT_STREQ(n->getFileId(), "next");
        // The plain item has auto-delete off, so its own date is passed over; a date here could
        // also be one left from the item before.
        EXPECT_STREQ(n->getAutoDeleteDate(), "");
        EXPECT_EQ(n->getFolderFlg(), '2');
        // In the body this element follows the sync setting, which is passed over for this item.
        // Reading it correctly shows that the scan was still in place after the skip.
        EXPECT_TRUE(n->isExclusion());
    }
}

// The total size and the list are read independently: a body may have either one alone, and a
// total that is absent is reported as 0. None of these bodies is an error.
TEST(AllFileListScan, CountsAndTotals) {
    const std::string two = allFileItem("1", "0", "1", "2") + allFileItem("2", "0", "1", "2");
    struct Case {
        const char* name;
        std::string body;
        int64_t total;
        std::vector<std::string> ids;
    };
    // A list element without the total attribute is not taken as a list, so its two items are
    // ignored. Zero and negative counts add nothing. With count 1 the scan stops after the first
    // item; with count 3 and two items a third record is still added, with an empty id.
    const std::vector<Case> cases = {
        {"total without list", el("total_files_size", "77"), 77, {}},
        {"count without total attribute", "<files count=\"2\">" + two + "</files>", 0, {}},
        {"count 0", filesList(0, two), 0, {}},
        {"negative count", filesList(-1, two), 0, {}},
        {"count below items", filesList(1, two), 0, {"1"}},
        {"count above items", filesList(3, two), 0, {"1", "2", ""}},
        {"empty body", "", 0, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FileList list;
        ASSERT_EQ(parseAllFileListXml(&list, c.body.c_str()), 0);
        EXPECT_EQ(list.getTotalFilesSize(), c.total);
        // Fatal, since the loop below reads a record for each expected id and relies on the list
        // being that long.
        ASSERT_EQ(list.getCount(), static_cast<int64_t>(c.ids.size()));
        for (size_t i = 0; i < c.ids.size(); ++i) {
            EXPECT_STREQ(list.getFileData(static_cast<int64_t>(i))->getFileId(), c.ids[i].c_str());
        }
    }
}

TEST(AllFileListScan, PathsAreWholeNamesAreCut) {
    // 20,001 bytes with the slash, well beyond the 12,288 bytes allowed for a name, so a path that
    // was put through the same cut would come back shorter.
    const std::string longPath = "/" + std::string(20000, 'p');
    const std::string longName = std::string(12287, 'n') + "\xE3\x81\x82";  // 12,290 bytes
    // The item has just four elements. The scan must get past all the absent ones and still return
    // 0 with the record in the list.
    const std::string body = filesList(
        1, els({{"file_id", "x"}, {"file_path", longPath}, {"file_id_path", longPath}, {"file_name", longName}}));
    FileList list;
    ASSERT_EQ(parseAllFileListXml(&list, body.c_str()), 0);
    const FileData* f = list.getFileData(0);
    EXPECT_EQ(std::string(f->getFilePath()), longPath);
    EXPECT_EQ(std::string(f->getFileIdPath()), longPath);
    // Cut to 12,288 bytes, but never inside the three-byte character.
    EXPECT_EQ(std::string(f->getFileName()), std::string(12287, 'n'));
}

// This listing adds the owner's account, nickname and login and a path containing the nickname.
// The item has no placement limit or exclusion element, and the fields behind those places must
// still be read.
TEST(SecuritybackupAllFileListScan, OwnerFieldsAndNoStorageOnlyFields) {
    const std::string item = els({{"account_id", "acc1"},
                                  {"file_id", "F1"},
                                  {"file_path", "/sec/a"},
                                  {"file_id_path", "/9/F1"},
                                  {"file_path_with_nickname", "/Taro/a"},
                                  {"file_type", "7"},
                                  {"parent_file_type", "6"},
                                  {"storage_sub_folder", "2"},
                                  {"storage_folder", "5"},
                                  {"file_name", "a"},
                                  {"save_time", "2024/05/06 07:08:09"},
                                  {"modified_time", "2024/05/06 07:08:10"},
                                  {"file_size", "10"},
                                  {"thumb_url", "t"},
                                  {"preview_url", "p"},
                                  {"share_status", "0"},
                                  {"extension", "txt"},
                                  {"view_only", "1"},
                                  {"auto_delete", "1"},
                                  {"auto_delete_propriety", "1"},
                                  {"auto_delete_date", "2024/06/01 00:00:00"},
                                  {"auto_delete_state", "1"},
                                  {"folder_flg", "1"},
                                  {"sync_configuration", "1"},
                                  {"office_support_file", "1"},
                                  {"preview_support_file", "1"},
                                  {"nickname", "Taro"},
                                  {"login_id", "taro@example"}});
    const std::string body = el("total_files_size", "10") + filesList(1, item);
    FileList list;
    ASSERT_EQ(parseSecuritybackupAllFileListXml(&list, body.c_str()), 0);
    EXPECT_EQ(list.getTotalFilesSize(), 10);
    ASSERT_EQ(list.getCount(), 1);
    const FileData* f = list.getFileData(0);
    EXPECT_STREQ(f->getAccountId(), "acc1");
    EXPECT_STREQ(f->getFilePathWithNickname(), "/Taro/a");
    EXPECT_STREQ(f->getNickname(), "Taro");
    EXPECT_STREQ(f->getLoginId(), "taro@example");
    // Auto-delete is on in this item, and the date gets the same 14-digit form as in the storage
    // listing.
    EXPECT_STREQ(f->getAutoDeleteDate(), "20240601000000");
    EXPECT_EQ(f->getFolderFlg(), '1');
    EXPECT_TRUE(f->isOfficeSupportFile());
    EXPECT_TRUE(f->isPreviewSupportFile());
    // Not read by this scanner even when present.
    EXPECT_FALSE(f->isViewOnly());
    // The item has storage folder 5 and folder flag 1, the very pair for which the storage scanner
    // keeps the sync setting. The 0 therefore comes from this scanner not reading it, not from the
    // condition.
    EXPECT_EQ(f->getSyncConfiguration(), 0);
}

// A folder is named by folder_name instead of file_name and has no size or extension. There is no
// folder_flg or auto_delete element either, so those two values have to come from the scanner.
std::string autoDeleteFolder(const std::string& id) {
    return els({{"account_id", "o" + id},
                {"file_id", id},
                {"file_path", "/d/" + id},
                {"file_id_path", "/i/" + id},
                {"file_type", "1"},
                {"parent_file_type", "1"},
                {"storage_sub_folder", "0"},
                {"storage_folder", "1"},
                {"folder_name", "folder " + id},
                {"save_time", "2024/01/01 00:00:00"},
                {"thumb_url", "t"},
                {"share_status", "0"},
                {"nickname", "N"},
                {"login_id", "L"},
                {"auto_delete_propriety", "1"},
                {"count_start_date_set", "1"},
                {"count_start_date", "2024/02/01 00:00:00"},
                {"auto_delete_date", "2025/02/01 00:00:00"},
                {"auto_delete_state", "1"},
                {"auto_delete_days", "30"}});
}

// Differs from the folder in having file_name, modification time, size, extension and attachment,
// and in the order of its elements. Its start date is empty, matching the flag that says none is
// set.
std::string autoDeleteFile(const std::string& id) {
    return els({{"account_id", "o" + id},
                {"file_id", id},
                {"file_path", "/d/" + id},
                {"file_id_path", "/i/" + id},
                {"file_type", "2"},
                {"parent_file_type", "1"},
                {"storage_sub_folder", "0"},
                {"storage_folder", "1"},
                {"file_name", "file " + id},
                {"save_time", "2024/01/01 00:00:00"},
                {"modified_time", "2024/01/01 00:00:01"},
                {"file_size", "2048"},
                {"extension", "pdf"},
                {"share_status", "0"},
                {"attachment", "1"},
                {"thumb_url", "t"},
                {"preview_url", "p"},
                {"nickname", "N"},
                {"login_id", "L"},
                {"auto_delete_propriety", "1"},
                {"count_start_date_set", "0"},
                {"count_start_date", ""},
                {"auto_delete_date", "2025/03/01 12:00:00"},
                {"auto_delete_state", "2"},
                {"auto_delete_days", "7"}});
}

// Wraps items in either list element. The count is given separately so that it can disagree with
// the items, and the total of 50 is larger than any count used.
std::string section(const std::string& name, int count, const std::string& items) {
    return "<" + name + " count=\"" + std::to_string(count) + "\" total=\"50\">" + items + "</" + name + ">";
}

// Records are expected in the order of the sections: the folder at index 0, then F1 and F2 at 1
// and 2.
TEST(AutoDeleteListScan, FoldersThenFilesWithForcedFlags) {
    const std::string body = section("folders", 1, autoDeleteFolder("D1")) +
                             section("files", 2, autoDeleteFile("F1") + autoDeleteFile("F2"));
    FileList list;
    ASSERT_EQ(parseAutoDeleteListXml(&list, body.c_str()), 0);
    ASSERT_EQ(list.getCount(), 3);
    const FileData* d = list.getFileData(0);
    EXPECT_STREQ(d->getFileId(), "D1");
    // The text of folder_name is stored in the same field as a file's name, so callers read both
    // kinds of record through getFileName.
    EXPECT_STREQ(d->getFileName(), "folder D1");
    // Nothing in the body states this flag or the next one. The section an item was read from
    // decides the first, '1' for folders and '2' for files, and auto-delete is set for both.
    EXPECT_EQ(d->getFolderFlg(), '1');
    EXPECT_TRUE(d->isAutoDelete());
    EXPECT_TRUE(d->isCountStartDateSet());
    EXPECT_STREQ(d->getCountStartDate(), "20240201000000");
    EXPECT_STREQ(d->getAutoDeleteDate(), "20250201000000");
    EXPECT_EQ(d->getAutoDeleteDays(), 30);
    EXPECT_STREQ(d->getAccountId(), "oD1");
    const FileData* f = list.getFileData(2);
    EXPECT_STREQ(f->getFileId(), "F2");
    EXPECT_STREQ(f->getFileName(), "file F2");
    EXPECT_EQ(f->getFolderFlg(), '2');
    EXPECT_TRUE(f->isAutoDelete());
    EXPECT_TRUE(f->isAttachment());
    EXPECT_EQ(f->getFileSize(), 2048);
    EXPECT_STREQ(f->getExtension(), "pdf");
    EXPECT_STREQ(f->getAutoDeleteDate(), "20250301120000");
    EXPECT_EQ(f->getAutoDeleteState(), '2');
    EXPECT_EQ(f->getAutoDeleteDays(), 7);
}

// A folder section that is absent, empty or too short must not stop the file section from being
// read, nor shift where it begins.
TEST(AutoDeleteListScan, SectionsStartAtTheirOwnListElements) {
    struct Case {
        const char* name;
        std::string body;
        std::vector<std::pair<std::string, char>> items;  // file id, folder flag
    };
    // In the row with two announced folders, F1 appears twice, first flagged '1' and then '2',
    // because the flag follows the section being read and not the item. The last row has counts
    // but no total attributes, so neither section is recognised and the list stays empty.
    const std::vector<Case> cases = {
        {"files only", section("files", 1, autoDeleteFile("F1")), {{"F1", '2'}}},
        // Two folders announced, one present: the second is filled from the
        // file that follows; the file section still starts at its own element.
        {"folder count above folders",
         section("folders", 2, autoDeleteFolder("D1")) + section("files", 1, autoDeleteFile("F1")),
         {{"D1", '1'}, {"F1", '1'}, {"F1", '2'}}},
        {"folders count 0",
         section("folders", 0, autoDeleteFolder("D1")) + section("files", 1, autoDeleteFile("F1")),
         {{"F1", '2'}}},
        {"no total attributes",
         "<folders count=\"1\">" + autoDeleteFolder("D1") + "</folders><files count=\"1\">" + autoDeleteFile("F1") +
             "</files>",
         {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FileList list;
        ASSERT_EQ(parseAutoDeleteListXml(&list, c.body.c_str()), 0);
        ASSERT_EQ(list.getCount(), static_cast<int64_t>(c.items.size()));
        for (size_t i = 0; i < c.items.size(); ++i) {
            const FileData* f = list.getFileData(static_cast<int64_t>(i));
            EXPECT_STREQ(f->getFileId(), c.items[i].first.c_str());
            EXPECT_EQ(f->getFolderFlg(), c.items[i].second);
            EXPECT_TRUE(f->isAutoDelete());
        }
    }
}

TEST(RecursiveListScans, ArgumentsAndFailedAppends) {
    using Scanner = int (*)(FileList*, const char*);
    // The three scanners share one signature, which lets a single loop put them through the same
    // checks.
    const Scanner scanners[] = {parseAllFileListXml, parseSecuritybackupAllFileListXml, parseAutoDeleteListXml};
    // One body serves all three: it has a files list for the first two and both sections for the
    // auto-delete scanner. The number of records therefore differs by scanner, which is why the
    // final check asks just for more than zero.
    const std::string body = section("folders", 1, autoDeleteFolder("D1")) +
                             section("files", 2, autoDeleteFile("F1") + autoDeleteFile("F2"));
    for (Scanner scan : scanners) {
        FileList list;
        // The argument checks run before the allocation fault is armed, so 9005 here owes nothing
        // to a failed append.
        EXPECT_EQ(scan(nullptr, body.c_str()), 9005);
        EXPECT_EQ(scan(&list, nullptr), 9005);
        // Makes the first append fail, which for the auto-delete scanner is the folder record. No
        // record may remain in the list afterwards.
        list_faults::failNextAllocations(1);
        EXPECT_EQ(scan(&list, body.c_str()), 9004);
        // Has to come before the repeated scan, so that the second run meets no leftover fault and
        // tests the recovery alone.
        list_faults::failNextAllocations(0);
        EXPECT_EQ(list.getCount(), 0);
        // The scan after a failure starts from nothing of the failed one.
        EXPECT_EQ(scan(&list, body.c_str()), 0);
        EXPECT_GT(list.getCount(), 0);
    }
}

}  // namespace
}  // namespace tenmori
