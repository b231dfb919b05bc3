/*
 * Checks the scanners for the security area's file listing, file detail and restore points, the
 * last together with its backup area counterpart. A listing scan puts folders and then files into
 * one FileList, so the tests find records by index in that order. The detail scan instead updates
 * a FileData that may already hold values, and the tests fill it beforehand to see what is kept.
 * The scans return 0 on success and 9005 for a null argument; a restore point scan returns 9004
 * when an allocation fails.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ScanBodies.h"
#include "core/FileData.h"
#include "core/FileList.h"
#include "core/RecordList.h"
#include "core/RestorePointData.h"
#include "core/RestorePointList.h"
#include "core/TagData.h"
#include "scan/RestoreScanners.h"
#include "scan/SecurityScanners.h"

namespace tenmori {
namespace {

using test::el;
using test::els;

// The auto-delete date and state are sent whatever autoDelete says, so a test can tell that a scan
// drops them when the switch is "0". The folder_name is what a record shows when no owner name is
// used.
std::string securityFolder(const std::string& id, const std::string& nickname, const std::string& loginId,
                           const std::string& autoDelete = "0") {
    return els({{"account_id", "acc-" + id},
                {"file_id", id},
                {"file_path", "/sec/" + id},
                {"file_id_path", "/s/" + id},
                {"file_path_with_nickname", "/" + nickname + "/" + id},
                {"file_type", "8"},
                {"parent_file_type", "7"},
                {"storage_sub_folder", "1"},
                {"storage_folder", "3"},
                {"folder_name", "folder-" + id},
                {"save_time", "2024/01/02 03:04:05"},
                {"thumb_url", "t"},
                {"nickname", nickname},
                {"login_id", loginId},
                {"auto_delete", autoDelete},
                {"auto_delete_propriety", "1"},
                {"auto_delete_date", "2025/01/01 00:00:00"},
                {"auto_delete_state", "3"}});
}

// Only the id varies. Auto-delete is on here, so the date is expected to be stored, unlike for a
// folder built with the default "0".
std::string securityFile(const std::string& id) {
    return els({{"account_id", "acc-" + id},
                {"file_id", id},
                {"file_path", "/sec/" + id},
                {"file_id_path", "/s/" + id},
                {"file_path_with_nickname", "/N/" + id},
                {"file_type", "9"},
                {"parent_file_type", "8"},
                {"storage_sub_folder", "1"},
                {"storage_folder", "3"},
                {"file_name", "file-" + id},
                {"save_time", "2024/01/02 03:04:05"},
                {"modified_time", "2024/01/02 03:04:06"},
                {"file_size", "77"},
                {"extension", "xlsx"},
                {"thumb_url", "t"},
                {"preview_url", "p"},
                {"share_status", "2"},
                {"auto_delete", "1"},
                {"office_support_file", "1"},
                {"preview_support_file", "1"},
                {"auto_delete_propriety", "0"},
                {"auto_delete_date", "2025/01/01 00:00:00"},
                {"auto_delete_state", "1"},
                // A file never takes an owner's name, even when one is sent.
                {"nickname", "Owner"},
                {"login_id", "owner-id"}});
}

// Items are plain runs of elements with no wrapper of their own, so what splits one from the next
// is the count and the order of the elements. The counts are passed separately and must match the
// items for an ordinary reply.
std::string listing(const std::string& folders, int folderCount, const std::string& files, int fileCount) {
    return "<folders count=\"" + std::to_string(folderCount) + "\">" + folders + "</folders><files count=\"" +
           std::to_string(fileCount) + "\">" + files + "</files>";
}

// The three folders cover both values present, only a login id, and only a nickname.
TEST(SecuritybackupFileListScan, OwnerNamesOnlyForFoldersWithBothValues) {
    const std::string body = listing(
        securityFolder("A", "Hanako", "hanako01") + securityFolder("B", "", "b02") + securityFolder("C", "Jiro", ""), 3,
        securityFile("F"), 1);
    struct Case {
        bool ownerNames;
        std::vector<std::string> names;
    };
    // An owner name is built as nickname, '(', login id, ')': "Hanako" and "hanako01" give
    // "Hanako(hanako01)". With one of the two missing, the folder's own name stays, and a file
    // keeps its name in both modes.
    const std::vector<Case> cases = {
        {true, {"Hanako(hanako01)", "folder-B", "folder-C", "file-F"}},
        {false, {"folder-A", "folder-B", "folder-C", "file-F"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.ownerNames);
        FileList list;
        ASSERT_EQ(parseSecuritybackupFileListXml(&list, body.c_str(), c.ownerNames), 0);
        ASSERT_EQ(list.getCount(), 4);
        // Indexes 0 to 2 are the folders and 3 is the file, as the folder list comes first in the
        // body.
        for (int i = 0; i < 4; ++i) EXPECT_STREQ(list.getFileData(i)->getFileName(), c.names[i].c_str());
        // Nickname and login id are stored either way.
        EXPECT_STREQ(list.getFileData(0)->getNickname(), "Hanako");
        EXPECT_STREQ(list.getFileData(0)->getLoginId(), "hanako01");
    }
}

TEST(SecuritybackupFileListScan, FieldsKindsAndFlags) {
    // The two folders differ only in id and auto-delete switch, so a difference in date or state
    // comes from the switch.
    const std::string body =
        listing(securityFolder("A", "N", "L", "1") + securityFolder("B", "N", "L", "0"), 2, securityFile("F"), 1);
    FileList list;
    ASSERT_EQ(parseSecuritybackupFileListXml(&list, body.c_str(), false), 0);
    ASSERT_EQ(list.getCount(), 3);
    const FileData* a = list.getFileData(0);
    // The builders send no folder_flg, and their file_type is 8 or 9, so the kind and flag are not
    // plain copies of those elements: '1' marks a folder and '2' a file.
    EXPECT_EQ(a->getFileKind(), '1');
    EXPECT_EQ(a->getFolderFlg(), '1');
    EXPECT_STREQ(a->getAccountId(), "acc-A");
    EXPECT_STREQ(a->getFilePathWithNickname(), "/N/A");
    // The '/', ' ' and ':' are taken out: "2024/01/02 03:04:05" becomes 14 digits.
    EXPECT_STREQ(a->getSaveTime(), "20240102030405");
    EXPECT_STREQ(a->getAutoDeleteDate(), "20250101000000");
    EXPECT_EQ(a->getAutoDeleteState(), '3');
    const FileData* b = list.getFileData(1);
    EXPECT_STREQ(b->getFileId(), "B");
    EXPECT_STREQ(b->getAutoDeleteDate(), "");  // auto-delete off
    // The body did send the state 3; with auto-delete off, the record holds the zero character
    // instead.
    EXPECT_EQ(b->getAutoDeleteState(), 0);
    const FileData* f = list.getFileData(2);
    EXPECT_EQ(f->getFileKind(), '2');
    EXPECT_EQ(f->getFolderFlg(), '2');
    EXPECT_STREQ(f->getFileName(), "file-F");
    // The body carries the nickname "Owner" for this file, and the scan must not store it.
    EXPECT_STREQ(f->getNickname(), "");
    EXPECT_EQ(f->getFileSize(), 77);
    EXPECT_STREQ(f->getModifiedTime(), "20240102030406");
    EXPECT_EQ(f->getShareStatus(), '2');
    EXPECT_TRUE(f->isOfficeSupportFile());
    EXPECT_STREQ(f->getAutoDeleteDate(), "20250101000000");
}

TEST(SecuritybackupFileListScan, LongOwnerNameIsCutAtACharacter) {
    // 12,286 bytes of nickname: "nick(" + "あ" would pass 12,288 bytes.
    const std::string nickname(12286, 'n');
    // The nickname alone nearly fills the name, and the login id is a single character of 3 bytes,
    // so the cut falls inside the owner name.
    const std::string body = listing(securityFolder("A", nickname, "\xE3\x81\x82"), 1, "", 0);
    FileList list;
    ASSERT_EQ(parseSecuritybackupFileListXml(&list, body.c_str(), true), 0);
    // 12,286 bytes and '(' make 12,287, which leaves room for one byte. The 3-byte character is
    // dropped whole rather than split, and the ')' after it is not added either, although it would
    // fit.
    EXPECT_EQ(std::string(list.getFileData(0)->getFileName()), nickname + "(");
}

TEST(SecuritybackupFileDetailScan, AutoDeleteDecidesDateAndStateTagsAppended) {
    struct Case {
        const char* autoDelete;
        const char* date;
        char state;
    };
    // "1" overwrites the preset date and state with those of the reply. "0" leaves both presets
    // alone, although the reply carries values for them.
    const std::vector<Case> cases = {{"1", "20250101000000", '4'}, {"0", "keep", 'k'}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.autoDelete);
        // Body lookup: elements may come in any order.
        const std::string body = els({{"auto_delete_state", "4"},
                                      {"auto_delete_date", "2025/01/01 00:00:00"},
                                      {"file_id", "X"},
                                      {"account_id", "acc"},
                                      {"folder_flg", "2"},
                                      {"file_name", "report.docx"},
                                      {"file_size", "12"},
                                      {"auto_delete", c.autoDelete},
                                      {"parent_file_type", ""}}) +
                                 "<tags count=\"2\">" + el("tag_name", "red") + el("tag_name", "b &amp; w") + "</tags>";
        // The presets differ from what the body sends, so a field that was skipped can be told
        // from one that was written.
        FileData f;
        f.setAutoDeleteDate("keep");
        f.setAutoDeleteState('k');
        f.setParentFileType('p');  // an empty element keeps it
        // Already in the record before the scan, so it keeps index 0 and the two tags of the reply
        // follow at 1 and 2, making three.
        TagData existing;
        existing.setTagName("old");
        ASSERT_EQ(f.addTagData(&existing), 0);
        ASSERT_EQ(parseSecuritybackupFileDetailXml(&f, body.c_str()), 0);
        EXPECT_STREQ(f.getFileId(), "X");
        EXPECT_STREQ(f.getAccountId(), "acc");
        // Here the kind matches the folder_flg element, which the body sends as "2".
        EXPECT_EQ(f.getFileKind(), '2');
        EXPECT_EQ(f.getParentFileType(), 'p');
        EXPECT_STREQ(f.getAutoDeleteDate(), c.date);
        EXPECT_EQ(f.getAutoDeleteState(), c.state);
        ASSERT_EQ(f.getTagCount(), 3);
        EXPECT_STREQ(f.getTagData(1)->getTagName(), "red");
        // The entity is decoded: "b &amp; w" is stored as "b & w".
        EXPECT_STREQ(f.getTagData(2)->getTagName(), "b & w");
    }
}

TEST(RestorePointScans, DatesCountsAndFailures) {
    using Scanner = int (*)(RestorePointList*, const char*);
    // Both scanners have the same signature and must give the same results, so one table of cases
    // serves them both.
    const Scanner scanners[] = {parseRestorePointListXml, parseSecuritybackupRestorePointListXml};
    struct Case {
        const char* name;
        std::string body;
        std::vector<std::string> dates;
    };
    // The second date shows that the text is not checked as a date. Its ':' is removed, but '-'
    // and 'T' stay, so "2024-03-05T00:00" becomes "2024-03-05T0000".
    const std::string two = el("target_date", "2024/03/04 05:06:07") + el("target_date", "2024-03-05T00:00");
    // The count decides how many records are made. A count of 0 ignores the dates that follow, and
    // a count of 3 with two dates makes a third record with an empty date. Without a list element,
    // or without the closing quote of the count, no record is made.
    const std::vector<Case> cases = {
        {"two points",
         "<restore_points count=\"2\">" + two + "</restore_points>",
         {"20240304050607", "2024-03-05T0000"}},
        {"count 0", "<restore_points count=\"0\">" + two, {}},
        {"no list element", two, {}},
        {"count without its end", "<restore_points count=\"2" + two, {}},
        {"count above points", "<restore_points count=\"3\">" + two, {"20240304050607", "2024-03-05T0000", ""}},
    };
    for (Scanner scan : scanners) {
        for (const auto& c : cases) {
            SCOPED_TRACE(c.name);
            RestorePointList list;
            ASSERT_EQ(scan(&list, c.body.c_str()), 0);
            // Must stop the test on a mismatch, because the loop below reads a record for each
            // expected date.
            ASSERT_EQ(list.getCount(), static_cast<int>(c.dates.size()));
            for (size_t i = 0; i < c.dates.size(); ++i) {
                EXPECT_STREQ(list.getRestorePointData(static_cast<int>(i))->getTargetDate(), c.dates[i].c_str());
            }
        }
        // A new list for the failing calls, so that nothing left from the cases plays a part.
        RestorePointList list;
        EXPECT_EQ(scan(nullptr, cases[0].body.c_str()), 9005);
        EXPECT_EQ(scan(&list, nullptr), 9005);
        list_faults::failNextAllocations(1);
        EXPECT_EQ(scan(&list, cases[0].body.c_str()), 9004);
        // Clears the armed failure, so the next scanner starts its cases with allocations that
        // work.
        list_faults::failNextAllocations(0);
    }
}

// One argument is null at a time, so each 9005 can be traced to that argument.
TEST(SecurityScans, NullArguments) {
    FileList list;
    FileData file;
    EXPECT_EQ(parseSecuritybackupFileListXml(nullptr, "", true), 9005);
    EXPECT_EQ(parseSecuritybackupFileListXml(&list, nullptr, true), 9005);
    EXPECT_EQ(parseSecuritybackupFileDetailXml(nullptr, ""), 9005);
    EXPECT_EQ(parseSecuritybackupFileDetailXml(&file, nullptr), 9005);
}

}  // namespace
}  // namespace tenmori
