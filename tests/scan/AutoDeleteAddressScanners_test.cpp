/*
 * Feeds hand-built XML text to the parsers for auto-delete details, mail notice recipients,
 * address groups and address entries, then reads the results back through the list objects. Small
 * helpers write one complete record each, so a test varies only ids, counts and the order of the
 * parts. The cases show a scan that goes forward through the text and takes as many records as the
 * count attribute announces, and that treats missing parts as empty, not as errors. Null arguments
 * and a failed allocation are reported through the return code.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ScanBodies.h"
#include "core/AddressGroupList.h"
#include "core/AddressGroupListData.h"
#include "core/AddressList.h"
#include "core/AddressListData.h"
#include "core/AutoDeleteFileList.h"
#include "core/AutoDeleteFileListData.h"
#include "core/AutoDeleteFolderListData.h"
#include "core/AutoDeleteMailNoticeList.h"
#include "core/AutoDeleteUserData.h"
#include "core/RecordList.h"
#include "scan/AutoDeleteAddressScanners.h"

namespace tenmori {
namespace {

using test::el;
using test::els;

// One folder record without an element around it, as records simply follow one another inside the
// counted block. The id is worked into the file id, both paths and the name, so a value read from
// the wrong record shows up.
std::string detailFolder(const std::string& id) {
    return els({{"account_id", "acc"},
                {"file_id", id},
                {"file_path", "/my/" + id},
                {"file_id_path", "/1/" + id},
                {"file_type", "1"},
                {"parent_file_type", "1"},
                {"storage_sub_folder", "0"},
                {"storage_folder", "1"},
                {"folder_name", "Folder " + id},
                {"save_time", "2024/01/02 03:04:05"},
                {"thumb_url", "t"},
                {"nickname", "N"},
                {"login_id", "L"},
                {"auto_delete", "1"},
                {"auto_delete_propriety", "1"},
                {"count_start_date_set", "1"},
                {"count_start_date", "2024/02/01"},
                {"auto_delete_date", "2025/02/01"},
                {"auto_delete_state", "1"},
                {"retention_period_unit", "2"},
                {"retention_period", "12"},
                {"auto_delete_days", "365"}});
}

// Differs from a folder record in having "file_name" instead of "folder_name" and in adding the
// modified time, size, extension and preview address. The count start date is empty and the delete
// date carries a time of day, unlike the folder's, so both forms of date pass through the scan.
std::string detailFile(const std::string& id) {
    return els({{"account_id", "acc"},
                {"file_id", id},
                {"file_path", "/my/" + id},
                {"file_id_path", "/1/" + id},
                {"file_type", "2"},
                {"parent_file_type", "1"},
                {"storage_sub_folder", "0"},
                {"storage_folder", "1"},
                {"file_name", "File " + id},
                {"save_time", "2024/01/02 03:04:05"},
                {"modified_time", "2024/01/03 00:00:00"},
                {"file_size", "2048"},
                {"extension", "pdf"},
                {"thumb_url", "t"},
                {"preview_url", "p"},
                {"nickname", "N"},
                {"login_id", "L"},
                {"auto_delete", "1"},
                {"auto_delete_propriety", "1"},
                {"count_start_date_set", "0"},
                {"count_start_date", ""},
                {"auto_delete_date", "2025/03/01 12:00:00"},
                {"auto_delete_state", "2"},
                {"retention_period_unit", "1"},
                {"retention_period", "30"},
                {"auto_delete_days", "30"}});
}

// List-wide values, which both detail tests put in front of the record blocks.
const std::string kDetailHeader = els({{"auto_delete_years_limit", "10"},
                                       {"auto_delete_days_limit", "3650"},
                                       {"auto_delete_setting_status", "1"},
                                       {"notification", "1"}});

TEST(AutoDeleteDetailListScan, HeaderFoldersAndFiles) {
    // The text has no root element around it; the scan accepts such a fragment. Both counts match
    // the number of records that follow.
    const std::string body = kDetailHeader + "<folders count=\"1\">" + detailFolder("D1") +
                             "</folders><files count=\"2\">" + detailFile("F1") + detailFile("F2") + "</files>";
    AutoDeleteFileList list;
    ASSERT_EQ(parseAutoDeleteDetailListXml(&list, body.c_str()), 0);
    EXPECT_STREQ(list.getAutoDeleteYearsLimit(), "10");
    EXPECT_STREQ(list.getAutoDeleteDaysLimit(), "3650");
    EXPECT_STREQ(list.getAutoDeleteSettingStatus(), "1");
    EXPECT_STREQ(list.getNotification(), "1");
    EXPECT_EQ(list.getFolderCount(), 1);
    EXPECT_EQ(list.getFileCount(), 2);
    const AutoDeleteFolderListData* d = list.getFolderListData(0);
    ASSERT_NE(d, nullptr);
    EXPECT_STREQ(d->getFolderName(), "Folder D1");
    EXPECT_STREQ(d->getFileIdPath(), "/1/D1");
    EXPECT_STREQ(d->getCountStartDate(), "2024/02/01");
    EXPECT_STREQ(d->getRetentionPeriodUnit(), "2");
    EXPECT_STREQ(d->getAutoDeleteDays(), "365");
    // The second file is read to show that the scan moves on to the next record: had it stayed on
    // the first, the id would be "F1". Folders and files are indexed separately, each from 0.
    const AutoDeleteFileListData* f = list.getFileListData(1);
    ASSERT_NE(f, nullptr);
    EXPECT_STREQ(f->getFileId(), "F2");
    EXPECT_STREQ(f->getFileName(), "File F2");
    EXPECT_STREQ(f->getFileSize(), "2048");
    EXPECT_STREQ(f->getExtension(), "pdf");
    EXPECT_STREQ(f->getPreviewUrl(), "p");
    // Dates exactly as sent.
    EXPECT_STREQ(f->getSaveTime(), "2024/01/02 03:04:05");
    EXPECT_STREQ(f->getModifiedTime(), "2024/01/03 00:00:00");
    EXPECT_STREQ(f->getAutoDeleteDate(), "2025/03/01 12:00:00");
    EXPECT_STREQ(f->getCountStartDateSet(), "0");
    EXPECT_STREQ(f->getRetentionPeriod(), "30");
}

TEST(AutoDeleteDetailListScan, FilesOnly) {
    // Without a folder block the scan must still find the files after the header.
    const std::string body = kDetailHeader + "<files count=\"1\">" + detailFile("F1") + "</files>";
    AutoDeleteFileList list;
    ASSERT_EQ(parseAutoDeleteDetailListXml(&list, body.c_str()), 0);
    EXPECT_EQ(list.getFolderCount(), 0);
    // An index past the end gives null, so callers can test the pointer.
    EXPECT_EQ(list.getFolderListData(0), nullptr);
    EXPECT_EQ(list.getFileCount(), 1);
    ASSERT_NE(list.getFileListData(0), nullptr);
    EXPECT_STREQ(list.getFileListData(0)->getFileId(), "F1");
}

TEST(AutoDeleteMailNoticeListScan, FlagCountAndRecipients) {
    const std::string recipients = els({{"user_name", "Taro"}, {"email", "taro@example"}}) +
                                   els({{"user_name", "Hanako"}, {"email", "hanako@example"}});
    struct Case {
        const char* name;
        std::string body;
        int recipients;
    };
    // The same two recipients are present in all cases; only the count differs. Without a count
    // none is taken. In the last case the count stands before the flag, where the scan no longer
    // finds it once it has read the flag, so the result is again 0 and not 2.
    const std::vector<Case> cases = {
        {"two", el("notification", "1") + "<users count=\"2\">" + recipients + "</users>", 2},
        {"no count", el("notification", "1") + recipients, 0},
        {"count before the flag", "<users count=\"2\">" + el("notification", "1") + recipients, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        AutoDeleteMailNoticeList list;
        // A count that is not found still gives 0 as the return code: the caller sees an empty
        // list and no error.
        ASSERT_EQ(parseAutoDeleteMailNoticeListXml(&list, c.body.c_str()), 0);
        EXPECT_EQ(list.getNotification(), 1);
        // The user count and the number of items held are separate values and have to agree.
        EXPECT_EQ(list.getUserCount(), c.recipients);
        ASSERT_EQ(list.getCount(), c.recipients);
    }
    // The lists in the loop are gone by now, so the first case is parsed again to check the values
    // of its first and last recipient.
    AutoDeleteMailNoticeList list;
    ASSERT_EQ(parseAutoDeleteMailNoticeListXml(&list, cases[0].body.c_str()), 0);
    EXPECT_STREQ(list.getAutoDeleteMailNoticeListData(0)->getUserName(), "Taro");
    EXPECT_STREQ(list.getAutoDeleteMailNoticeListData(1)->getEmail(), "hanako@example");
}

TEST(AddressGroupListScan, GroupsInOrder) {
    std::string groups;
    for (int i = 1; i <= 3; ++i) {
        groups += els({{"group_id", "G" + std::to_string(i)}, {"group_name", "Group " + std::to_string(i)}});
    }
    // The count decides, not the records present: three groups follow in each case, but a count of
    // 0 or no count at all yields none. The closing tag is left off, and the first case still
    // gives all three groups.
    const std::vector<std::pair<std::string, int>> cases = {
        {"<groups count=\"3\">" + groups, 3},
        {"<groups count=\"0\">" + groups, 0},
        {groups, 0},
    };
    for (const auto& [body, count] : cases) {
        SCOPED_TRACE(body.substr(0, 20));
        AddressGroupList list;
        ASSERT_EQ(parseAddressGroupListXml(&list, body.c_str()), 0);
        ASSERT_EQ(list.getCount(), count);
        for (int i = 0; i < count; ++i) {
            // Ids start at 1 and indexes at 0, so index 0 must hold "G1".
            EXPECT_EQ(std::string(list.getGroupListData(i)->getGroupId()), "G" + std::to_string(i + 1));
        }
    }
}

// Writes one address entry with its two nested blocks. Their counts are taken from the vectors and
// so match what follows; an empty vector gives a block with count 0, not a missing block.
std::string address(const std::string& id, const std::vector<std::string>& emails,
                    const std::vector<std::string>& groups) {
    std::string s = els({{"adr_id", id}, {"user_name", "User " + id}, {"furigana", "ユーザー"}});
    s += "<emails count=\"" + std::to_string(emails.size()) + "\">";
    for (const auto& e : emails) s += el("email", e);
    s += "</emails><groups count=\"" + std::to_string(groups.size()) + "\">";
    for (const auto& g : groups) s += els({{"group_id", g}, {"group_name", "Name " + g}});
    return s + "</groups>";
}

TEST(AddressListScan, EntriesWithTheirEmailsAndGroups) {
    // The entries have different shapes so that values slipping from one to another are noticed.
    // "A2" has no emails and stands before "A3", which has one: a scan that ignored the count of 0
    // would give "c@x" to "A2".
    const std::string body = "<address_list count=\"3\">" + address("A1", {"a@x", "b@x"}, {"G1"}) +
                             address("A2", {}, {"G2", "G3"}) + address("A3", {"c@x"}, {}) + "</address_list>";
    AddressList list;
    ASSERT_EQ(parseAddressListXml(&list, body.c_str()), 0);
    EXPECT_EQ(list.getAddressListCount(), 3);
    ASSERT_EQ(list.getCount(), 3);
    struct Expected {
        const char* id;
        std::vector<std::string> emails;
        std::vector<std::string> groups;
    };
    const std::vector<Expected> expected = {
        {"A1", {"a@x", "b@x"}, {"G1"}}, {"A2", {}, {"G2", "G3"}}, {"A3", {"c@x"}, {}}};
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        const AddressListData* entry = list.getAddressListData(i);
        EXPECT_STREQ(entry->getAdrId(), expected[i].id);
        EXPECT_STREQ(entry->getFurigana(), "ユーザー");
        EXPECT_EQ(entry->getEmailCount(), static_cast<int64_t>(expected[i].emails.size()));
        for (size_t e = 0; e < expected[i].emails.size(); ++e) {
            EXPECT_EQ(std::string(entry->getEmail(e)), expected[i].emails[e]);
        }
        // The index just past the last email must give null, which shows that no further address
        // was attached. For "A2" this is index 0.
        EXPECT_EQ(entry->getEmail(expected[i].emails.size()), nullptr);
        EXPECT_EQ(entry->getGroupCount(), static_cast<int64_t>(expected[i].groups.size()));
        for (size_t g = 0; g < expected[i].groups.size(); ++g) {
            EXPECT_EQ(std::string(entry->getGroupListData(g)->getGroupId()), expected[i].groups[g]);
        }
    }

    // An entry without "<furigana>" gets no addresses or groups but is kept.
    const std::string noReading = "<address_list count=\"1\">" + els({{"adr_id", "A9"}, {"user_name", "U"}}) +
                                  "<emails count=\"1\">" + el("email", "z@x") + "</emails>";
    // The email block has a valid count and content, yet the first email is null, so the missing
    // element stops the scan of this entry before its nested blocks. The parser still returns 0.
    // The variable's name ends in an underscore because "short" is a keyword.
    AddressList short_;
    ASSERT_EQ(parseAddressListXml(&short_, noReading.c_str()), 0);
    ASSERT_EQ(short_.getCount(), 1);
    EXPECT_EQ(short_.getAddressListData(0)->getEmail(0), nullptr);
}

TEST(AutoDeleteAddressScans, ArgumentsAndFailedAdds) {
    AutoDeleteFileList files;
    AutoDeleteMailNoticeList notices;
    AddressGroupList groups;
    AddressList addresses;
    // Each call has just one null argument, so neither check can hide behind the other. A null
    // body is an argument error, not an empty list.
    EXPECT_EQ(parseAutoDeleteDetailListXml(nullptr, ""), 9005);
    EXPECT_EQ(parseAutoDeleteDetailListXml(&files, nullptr), 9005);
    EXPECT_EQ(parseAutoDeleteMailNoticeListXml(nullptr, ""), 9005);
    EXPECT_EQ(parseAutoDeleteMailNoticeListXml(&notices, nullptr), 9005);
    EXPECT_EQ(parseAddressGroupListXml(nullptr, ""), 9005);
    EXPECT_EQ(parseAddressGroupListXml(&groups, nullptr), 9005);
    EXPECT_EQ(parseAddressListXml(nullptr, ""), 9005);
    EXPECT_EQ(parseAddressListXml(&addresses, nullptr), 9005);

    const std::string body = "<address_list count=\"1\">" + address("A1", {"a@x"}, {"G1"});
    // Set right before the parse, so that the one failure falls on an allocation made while the
    // list is being filled.
    list_faults::failNextAllocations(1);
    // An EXPECT lets the test go on to the reset below even if the code differs.
    EXPECT_EQ(parseAddressListXml(&addresses, body.c_str()), 9004);
    // Clears a failure that was not used up, which could otherwise hit a later test.
    list_faults::failNextAllocations(0);
    // The entry whose allocation failed must not remain in the list, not even partly filled.
    EXPECT_EQ(addresses.getCount(), 0);
}

}  // namespace
}  // namespace tenmori
