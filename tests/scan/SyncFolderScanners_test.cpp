#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ScanBodies.h"
#include "core/RecordList.h"
#include "core/SyncFolderData.h"
#include "core/SyncFolderMemberIdData.h"
#include "core/SyncFolderMemberIdList.h"
#include "core/SyncFolderNoticeList.h"
#include "core/SyncFolderSettingData.h"
#include "scan/SyncFolderScanners.h"

namespace tenmori {
namespace {

using test::el;
using test::els;

// The texts that contain the id tell two folders in one list apart: "S1" gives "Shared S1" and
// "/sync/S1". The two paths are in the body although the notice scanner skips them, so the test
// can see that they are not stored.
std::string updatedFolder(const std::string& id) {
    return els({{"file_id", id},
                {"file_path", "/sync/" + id},
                {"file_id_path", "/s/" + id},
                {"file_type", "5"},
                {"parent_file_type", "4"},
                {"storage_sub_folder", "0"},
                {"storage_folder", "5"},
                {"folder_name", "Shared " + id},
                {"create_date", "2024/01/02 03:04:05"},
                {"update_date", "2024/06/07 08:09:10"},
                {"thumb_url", "t"},
                {"sync_configuration", "2"}});
}

TEST(SyncFolderNoticeScan, UpdatedFoldersInDocumentOrder) {
    // A file id ahead of the list is not taken: the items start at the list.
    const std::string body = "<result>" + el("file_id", "not-a-folder") + "<folders count=\"2\">" +
                             updatedFolder("S1") + updatedFolder("S2") + "</folders></result>";
    SyncFolderNoticeList list("user");
    ASSERT_EQ(parseSyncFolderNoticeXml(&list, body.c_str()), 0);
    // The pointers fetched below are used unchecked, so a wrong count has to end the test here.
    ASSERT_EQ(list.getSyncFolderCount(), 2);
    const SyncFolderData* f = list.getSyncFolderData(0);
    EXPECT_STREQ(f->getFileId(), "S1");
    EXPECT_STREQ(list.getSyncFolderData(1)->getFileId(), "S2");
    EXPECT_STREQ(f->getFilePath(), "");  // passed over
    EXPECT_STREQ(f->getFileIdPath(), "");
    // The type and storage fields are single characters, not numbers: the digit '5' is stored, not
    // the value 5.
    EXPECT_EQ(f->getFileType(), '5');
    EXPECT_EQ(f->getParentFileType(), '4');
    EXPECT_EQ(f->getStorageSubFolder(), '0');
    EXPECT_EQ(f->getStorageFolder(), '5');
    EXPECT_STREQ(f->getFolderName(), "Shared S1");
    // The notice scanner drops the separators from dates, so "2024/01/02 03:04:05" becomes 14
    // digits. The detail scanner further down keeps them.
    EXPECT_STREQ(f->getCreateDate(), "20240102030405");
    EXPECT_STREQ(f->getUpdateDate(), "20240607080910");
    EXPECT_EQ(f->getSyncConfiguration(), '2');
}

TEST(SyncFolderNoticeScan, CountsAndFailures) {
    // A folder follows in all four rows, but only count 1 lets it in; a count that is 0, empty or
    // absent gives an empty list and still returns 0. No row closes the list, so the scanner does
    // not depend on "</folders>".
    const std::vector<std::pair<std::string, int>> cases = {
        {"<folders count=\"0\">" + updatedFolder("S1"), 0},
        {updatedFolder("S1"), 0},
        {"<folders count=\"\">" + updatedFolder("S1"), 0},
        {"<folders count=\"1\">" + updatedFolder("S1"), 1},
    };
    for (const auto& [body, count] : cases) {
        SCOPED_TRACE(body.substr(0, 20));
        SyncFolderNoticeList list("user");
        ASSERT_EQ(parseSyncFolderNoticeXml(&list, body.c_str()), 0);
        EXPECT_EQ(list.getSyncFolderCount(), count);
    }
    SyncFolderNoticeList list("user");
    EXPECT_EQ(parseSyncFolderNoticeXml(nullptr, ""), 9005);
    EXPECT_EQ(parseSyncFolderNoticeXml(&list, nullptr), 9005);
    list_faults::failNextAllocations(1);
    // The last row is the one that adds a folder. With the other three no append would happen, and
    // the armed failure would not show.
    EXPECT_EQ(parseSyncFolderNoticeXml(&list, cases[3].first.c_str()), 9004);
    list_faults::failNextAllocations(0);
}

// The login and the address are derived from the id, as in "m1", "login-m1" and "m1@example". A
// value taken from a neighbouring member would not match.
std::string member(const std::string& id) {
    return els({{"account_id", id}, {"login_id", "login-" + id}, {"email", id + "@example"}});
}

TEST(SyncFolderMemberIdHistoryScan, MembersFromTheListElement) {
    struct Case {
        const char* name;
        std::string body;
        std::vector<std::string> ids;
    };
    // A member stands outside the list in the first and last rows and must be ignored. Without
    // that rule "own" would become the first of the two members.
    const std::vector<Case> cases = {
        {"two", member("own") + "<members count=\"2\">" + member("m1") + member("m2") + "</members>", {"m1", "m2"}},
        {"count 0", "<members count=\"0\">" + member("m1"), {}},
        {"no list", member("m1"), {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SyncFolderMemberIdList list;
        ASSERT_EQ(parseSyncFolderMemberIdHistoryXml(&list, c.body.c_str()), 0);
        ASSERT_EQ(list.getCount(), static_cast<int>(c.ids.size()));
        for (size_t i = 0; i < c.ids.size(); ++i) {
            const SyncFolderMemberIdData* m = list.getSyncFolderMemberIdData(static_cast<int>(i));
            EXPECT_EQ(std::string(m->getAccountId()), c.ids[i]);
            EXPECT_EQ(std::string(m->getLoginId()), "login-" + c.ids[i]);
            EXPECT_EQ(std::string(m->getEmail()), c.ids[i] + "@example");
        }
    }
}

std::string folderDetail(const std::string& members) {
    return "<result>" + el("file_id", "outside") + "<file>" +
           els({{"file_id", "S1"},
                {"file_path", "/sync/S1"},
                {"file_id_path", "/s/S1"},
                {"file_type", "5"},
                {"parent_file_type", "4"},
                {"storage_sub_folder", "0"},
                {"storage_folder", "5"},
                {"folder_name", "Shared"},
                {"limit_capacity", "10GB"},
                {"used_capacity", "1GB"},
                {"message", "hello &amp; welcome"},
                {"create_date", "2024/01/02 03:04:05"},
                {"update_date", "2024/02/03 04:05:06"},
                {"thumb_url", "t"},
                {"sync_configuration", "1"},
                {"account_id", "owner"},
                {"login_id", "owner-login"},
                {"email", "owner@example"}}) +
           members + "</file></result>";
}

TEST(SyncFolderDetailScan, FolderOwnerAndMembers) {
    struct Case {
        const char* name;
        std::string members;
        std::vector<std::string> ids;
    };
    // The folder and its owner are expected in full in all three rows, so a missing list or an
    // empty count costs only the members. With the empty count, m1 is in the body but is not
    // added.
    const std::vector<Case> cases = {
        {"two members", "<members count=\"2\">" + member("m1") + member("m2") + "</members>", {"m1", "m2"}},
        {"no member list", "", {}},
        {"empty count", "<members count=\"\">" + member("m1") + "</members>", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string body = folderDetail(c.members);
        SyncFolderSettingData folder;
        ASSERT_EQ(parseSyncFolderDetailXml(&folder, body.c_str()), 0);
        EXPECT_STREQ(folder.getFileId(), "S1");
        // This scanner does store the id path, which the notice scanner passes over.
        EXPECT_STREQ(folder.getFileIdPath(), "/s/S1");
        EXPECT_STREQ(folder.getStorageFolder(), "5");
        EXPECT_STREQ(folder.getFolderName(), "Shared");
        EXPECT_STREQ(folder.getLimitCapacity(), "10GB");
        // Entities are decoded on the way: "&amp;" in the body arrives as "&".
        EXPECT_STREQ(folder.getMessage(), "hello & welcome");
        EXPECT_STREQ(folder.getCreateDate(), "2024/01/02 03:04:05");  // as sent
        EXPECT_STREQ(folder.getSyncConfiguration(), "1");
        EXPECT_STREQ(folder.getAccountId(), "owner");
        EXPECT_STREQ(folder.getLoginId(), "owner-login");
        EXPECT_STREQ(folder.getEmail(), "owner@example");
        ASSERT_EQ(folder.getMemberCount(), static_cast<int>(c.ids.size()));
        for (size_t i = 0; i < c.ids.size(); ++i) {
            EXPECT_EQ(std::string(folder.getMember(static_cast<int>(i))->getAccountId()), c.ids[i]);
        }
    }
    // Without "<file>" nothing is read.
    SyncFolderSettingData folder;
    const std::string body = el("file_id", "S1") + "<members count=\"1\">" + member("m1");
    // The reply is accepted although nothing was found, so callers can't tell this case by the
    // result code. They have to look at the file id, which stays empty.
    ASSERT_EQ(parseSyncFolderDetailXml(&folder, body.c_str()), 0);
    EXPECT_STREQ(folder.getFileId(), "");
    EXPECT_EQ(folder.getMemberCount(), 0);
}

TEST(SyncFolderScans, NullArguments) {
    SyncFolderMemberIdList members;
    SyncFolderSettingData folder;
    // The body is empty but not null here, so the 9005 can only come from the missing output
    // object.
    EXPECT_EQ(parseSyncFolderMemberIdHistoryXml(nullptr, ""), 9005);
    EXPECT_EQ(parseSyncFolderMemberIdHistoryXml(&members, nullptr), 9005);
    EXPECT_EQ(parseSyncFolderDetailXml(nullptr, ""), 9005);
    EXPECT_EQ(parseSyncFolderDetailXml(&folder, nullptr), 9005);
}

}  // namespace
}  // namespace tenmori
