#include "api/ApiAutoDelete.h"

#include <gtest/gtest.h>

#include <string>

#include "api/ApiFixture.h"
#include "core/AddressGroupList.h"
#include "core/AddressGroupListData.h"
#include "core/AddressList.h"
#include "core/AddressListData.h"
#include "core/AutoDeleteFileList.h"
#include "core/AutoDeleteFileListData.h"
#include "core/AutoDeleteMailNoticeList.h"
#include "core/AutoDeleteNoticeSetData.h"
#include "core/AutoDeleteSetData.h"
#include "core/AutoDeleteUserData.h"
#include "core/BinaryData.h"
#include "core/FileData.h"
#include "core/FileList.h"
#include "protocol/AddressXml.h"

namespace tenmori {
namespace {

// The fixture's administrator with a folder holding two files.
class ApiAutoDeleteTest : public test::ApiFixture {
protected:
    // The base set-up comes first because it assigns a fresh ServiceState; a folder or file added
    // before it would be lost, and its id would name nothing.
    void SetUp() override {
        ApiFixture::SetUp();
        svc().withState([this](fake::ServiceState& s) {
            folderId_ = s.addFolder("", "契約書").id;
            fileA_ = s.addFile(folderId_, "a.pdf", "aaa").id;
            fileB_ = s.addFile(folderId_, "b.pdf", "bbb").id;
            return 0;
        });
    }
    // The pointer belongs to sessionId_ and holds only as long as that string is not changed.
    const char* sid() const { return sessionId_.c_str(); }

    // Needs at least one recorded request, since back() on an empty list is undefined. Call it
    // right after the call under test, because a later request takes its place.
    std::string lastBody() const { return svc().requests().back().body; }

    std::string folderId_;
    std::string fileA_;
    std::string fileB_;
};

TEST_F(ApiAutoDeleteTest, RuleStatusListAndMailNotice) {
    // The current state of the chosen files.
    AutoDeleteFileList before;
    // The ids go as a repeated file_id[] key, one pair for each file.
    const std::string form = "file_id[]=" + fileA_ + "&file_id[]=" + fileB_;
    ASSERT_EQ(api::getAutoDeleteDetailList(&before, &settings_, &client_, sid(), form.c_str()), 0);
    ASSERT_EQ(before.getFileCount(), 2);
    // Neither file has a rule yet, hence "0"; the same request gives "1" once the rule below is
    // stored.
    EXPECT_STREQ(before.getAutoDeleteSettingStatus(), "0");

    // A rule of three years for both (stored: sent without the caution
    // flag, which only has it checked).
    AutoDeleteSetData rule;
    rule.setAutoDeleteType("1");
    rule.setAutoDeleteCaution("0");
    rule.setCountStartType("0");
    rule.setSavePeriodType("0");
    rule.setSavePeriod("3");
    rule.setFileId(fileA_.c_str());
    // setFileId adds to the ids already held instead of replacing them, which is how one rule
    // reaches both files; the status list further down counts 2.
    rule.setFileId(fileB_.c_str());
    ASSERT_EQ(api::setAutoDeleteData(&rule, &settings_, &client_, sid()), 0);

    AutoDeleteFileList after;
    ASSERT_EQ(api::getAutoDeleteDetailList(&after, &settings_, &client_, sid(), form.c_str()), 0);
    EXPECT_STREQ(after.getAutoDeleteSettingStatus(), "1");
    // Stops the test on a missing entry, as the next line dereferences it.
    ASSERT_NE(after.getFileListData(0), nullptr);
    EXPECT_STREQ(after.getFileListData(0)->getRetentionPeriod(), "3");

    // The status list of files counted from their own save dates; of the
    // folder, once it has a rule of its own: the files below it.
    FileList items;
    // Starts at -1, which no count can be, so the 2 below must have been written by the call.
    int64_t total = -1;
    // A null folder id asks across folders: the path then has no id in it, unlike the folder's
    // list below.
    ASSERT_EQ(api::getAutoDeleteList(&items, &total, &settings_, &client_, sid(), nullptr, 10, 0, '2', '0'), 0);
    EXPECT_EQ(items.getCount(), 2);
    EXPECT_EQ(total, 2);
    EXPECT_EQ(svc().requests().back().path, "/service/qvd/auto_delete/list");
    AutoDeleteSetData folderRule;
    folderRule.setAutoDeleteType("1");
    folderRule.setAutoDeleteCaution("0");
    // Count start type "1" goes with a start date, while the files' rule above uses "0" and gives
    // none.
    folderRule.setCountStartType("1");
    folderRule.setCountStartDate("2025/04/01");
    folderRule.setSavePeriodType("0");
    folderRule.setSavePeriod("1");
    folderRule.setFileId(folderId_.c_str());
    ASSERT_EQ(api::setAutoDeleteData(&folderRule, &settings_, &client_, sid()), 0);
    FileList inFolder;
    // The last four arguments are limit, offset, rule type and year limit: 1, 0, '1' and '2'
    // become limit=1&offset=0&auto_delete_type=1&years_limit=2 in the target.
    ASSERT_EQ(api::getAutoDeleteList(&inFolder, &total, &settings_, &client_, sid(), folderId_.c_str(), 1, 0, '1', '2'),
              0);
    EXPECT_EQ(inFolder.getCount(), 1);
    // The total counts what matches, not what was returned: the limit of 1 cuts the page to one
    // file, while both files below the folder still count.
    EXPECT_EQ(total, 2);
    EXPECT_EQ(svc().requests().back().target,
              "/service/qvd/auto_delete/" + folderId_ + "/list?limit=1&offset=0&auto_delete_type=1&years_limit=2");

    // The mail notice to two recipients, then listed back.
    AutoDeleteNoticeSetData notice;
    notice.setNotification("1");
    notice.setEmail("kato@example.jp");
    notice.setUserName("加藤");
    notice.setEmail("mori@example.jp");
    notice.setUserName("森");
    ASSERT_EQ(api::setAutoDeleteNoticeData(&notice, &settings_, &client_, sid()), 0);
    AutoDeleteMailNoticeList recipients;
    ASSERT_EQ(api::getAutoDeleteMailNoticeList(&recipients, &settings_, &client_, sid(), nullptr, nullptr, 0, 0), 0);
    EXPECT_EQ(recipients.getNotification(), 1);
    ASSERT_EQ(recipients.getCount(), 2);
    EXPECT_STREQ(recipients.getAutoDeleteMailNoticeListData(1)->getUserName(), "森");
    EXPECT_STREQ(recipients.getAutoDeleteMailNoticeListData(1)->getEmail(), "mori@example.jp");

    // The service's limit on ruled files is its answer, after one request.
    svc().withState([](fake::ServiceState& s) {
        // The two files ruled above already use up a limit of 2, so a rule for a third must be
        // refused.
        s.autoDelete.maxFiles = 2;
        return 0;
    });
    // The lambda returns the id by value, so the string does not depend on the service's state
    // afterwards.
    const std::string third =
        svc().withState([this](fake::ServiceState& s) { return s.addFile(folderId_, "c.pdf", "c").id; });
    AutoDeleteSetData more;
    more.setAutoDeleteType("1");
    more.setCountStartType("0");
    more.setSavePeriodType("1");
    more.setSavePeriod("30");
    more.setFileId(third.c_str());
    // Forgets the earlier requests, so that the count of 1 below belongs to the refused call
    // alone.
    svc().clearRequests();
    EXPECT_EQ(api::setAutoDeleteData(&more, &settings_, &client_, sid()), 3274);
    EXPECT_EQ(svc().requestCount(), 1u);
    // The recorder is not cleared in this test, so zero also shows that none of the earlier calls
    // was retried.
    EXPECT_EQ(pauses_.count(), 0u);
}

TEST_F(ApiAutoDeleteTest, StatusListCsvJob) {
    AutoDeleteSetData rule;
    rule.setAutoDeleteType("1");
    rule.setCountStartType("0");
    rule.setSavePeriodType("1");
    rule.setSavePeriod("10");
    rule.setFileId(fileA_.c_str());
    ASSERT_EQ(api::setAutoDeleteData(&rule, &settings_, &client_, sid()), 0);

    // Without an earlier request id a job starts: save_file_name 1, no request_id.
    std::string requestId;
    std::string fileName;
    // The null third argument is what starts a job. Both outputs are needed afterwards: the
    // request id to ask for the job's state and to confirm it, the name to find the saved file.
    ASSERT_EQ(
        api::writeAutoDeleteListCsv(&requestId, &fileName, nullptr, folderId_.c_str(), &settings_, &client_, sid()), 0);
    EXPECT_EQ(lastBody(), "save_file_name=1");
    ASSERT_FALSE(requestId.empty());
    ASSERT_FALSE(fileName.empty());

    // The job runs ("0") until it is confirmed.
    std::string status;
    std::string errorStatus;
    ASSERT_EQ(api::csvUpdate(&status, &errorStatus, &settings_, &client_, sid(), requestId.c_str()), 0);
    EXPECT_EQ(status, "0");

    // With it the job is confirmed: save_file_name 0 and that request_id; the outputs stay.
    const std::string started = requestId;
    // The id goes in through a copy because requestId is also the output; its own c_str() would
    // point into the very string the call may write to.
    ASSERT_EQ(api::writeAutoDeleteListCsv(&requestId, &fileName, started.c_str(), folderId_.c_str(), &settings_,
                                          &client_, sid()),
              0);
    EXPECT_EQ(lastBody(), "save_file_name=0&request_id=" + started);
    EXPECT_EQ(requestId, started);
    // Counts the folder's children with the job's file name: exactly 1 shows that the list was
    // saved, and that starting and confirming together did not save it twice.
    const size_t saved = svc().withState([&](fake::ServiceState& s) {
        size_t n = 0;
        for (const auto* node : s.children(folderId_)) n += node->name == fileName ? 1 : 0;
        return n;
    });
    EXPECT_EQ(saved, 1u);
    // Saved: done ("1"), and no storage shortage (error status "0").
    ASSERT_EQ(api::csvUpdate(&status, &errorStatus, &settings_, &client_, sid(), requestId.c_str()), 0);
    EXPECT_EQ(status, "1");
    EXPECT_NE(errorStatus, "0");

    BinaryData zip;
    ASSERT_EQ(api::downloadZIPForAuto_delete(&zip, &settings_, &client_, sid()), 0);
    // PK 03 04 is the signature of a local file header in the ZIP format, so the archive begins
    // with an entry; one without entries would begin with PK 05 06.
    EXPECT_EQ(zip.view().substr(0, 4), std::string("PK\x03\x04", 4));
}

TEST_F(ApiAutoDeleteTest, AddressBookGroupsAndEntries) {
    std::string groupId;
    ASSERT_EQ(api::addGroupName(&groupId, &settings_, &client_, sid(), "営業部"), 0);
    ASSERT_FALSE(groupId.empty());
    std::string again;
    // The second call with the same name ends in 3282 and adds no second group, as the count of 1
    // further down confirms.
    EXPECT_EQ(api::addGroupName(&again, &settings_, &client_, sid(), "営業部"), 3282);

    AddressListData entry;
    // With <, > and & in the name, the XML is well formed only if makeAddressXml escapes them, and
    // the list below must give back the same text.
    entry.setUserName("山田 <太郎> & co");
    entry.setFurigana("やまだ");
    entry.setEmail("yamada@example.jp");
    AddressGroupListData group;
    group.setGroupId(groupId.c_str());
    // The group has its id before it is handed to the entry; this ties the new address to 営業部,
    // where the list by group must find it.
    entry.createGroupListData(&group);
    std::string xml;
    ASSERT_EQ(makeAddressXml(&xml, &entry), 0);
    ASSERT_EQ(api::addAddressName(&settings_, &client_, sid(), xml.c_str()), 0);
    // rfind with position 0 is a prefix test, so a charset parameter may follow the type.
    EXPECT_EQ(svc().requests().back().header("Content-Type").rfind("application/xml", 0), 0u);

    AddressGroupList groups;
    ASSERT_EQ(api::getAddressGroupList(&groups, &settings_, &client_, sid(), nullptr, nullptr, 0, 0), 0);
    ASSERT_EQ(groups.getCount(), 1);
    EXPECT_STREQ(groups.getGroupListData(0)->getGroupName(), "営業部");

    // Without filter and group neither is sent.
    AddressList all;
    // The filter is left out as null and the group as an empty string; both forms must keep the
    // parameter out of the query instead of sending it empty.
    ASSERT_EQ(api::getAddressList(&all, &settings_, &client_, sid(), nullptr, nullptr, 0, 0, nullptr, ""), 0);
    const std::string query = svc().requests().back().query;
    EXPECT_EQ(query.find("filter"), std::string::npos);
    EXPECT_EQ(query.find("group"), std::string::npos);
    ASSERT_EQ(all.getCount(), 1);
    EXPECT_STREQ(all.getAddressListData(0)->getUserName(), "山田 <太郎> & co");

    AddressList inGroup;
    ASSERT_EQ(api::getAddressList(&inGroup, &settings_, &client_, sid(), nullptr, nullptr, 0, 0, "ya", groupId.c_str()),
              0);
    EXPECT_NE(svc().requests().back().query.find("&filter=ya&group=" + groupId), std::string::npos);
    EXPECT_EQ(inGroup.getCount(), 1);
    AddressList otherRow;
    // The single entry, read やまだ, is found under "ya" and not under "ka", so the filter does
    // narrow the result.
    ASSERT_EQ(api::getAddressList(&otherRow, &settings_, &client_, sid(), nullptr, nullptr, 0, 0, "ka", nullptr), 0);
    EXPECT_EQ(otherRow.getCount(), 0);
}

TEST_F(ApiAutoDeleteTest, InvalidArgumentsSendNothing) {
    ConnectSettings* cs = &settings_;
    ClientData* cd = &client_;
    const char* s = sid();
    const char* f = folderId_.c_str();
    FileList items;
    int64_t total = 0;
    std::string a;
    std::string b;
    BinaryData data;
    AutoDeleteFileList detail;
    AutoDeleteSetData rule;
    AutoDeleteMailNoticeList notices;
    AutoDeleteNoticeSetData notice;
    AddressGroupList groups;
    AddressList addresses;
    // The calls run while the array is built, in the order written, and each result keeps its
    // place. Add a call here only if its arguments must be refused with 9005 before a request is
    // made.
    const int results[] = {
        api::getAutoDeleteList(&items, nullptr, cs, cd, s, f, 0, 0, '0', '0'),  // no total-count pointer
        api::getAutoDeleteList(nullptr, &total, cs, cd, s, f, 0, 0, '0', '0'),
        api::getAutoDeleteList(&items, &total, nullptr, cd, s, f, 0, 0, '0', '0'),
        api::getAutoDeleteList(&items, &total, cs, cd, "", f, 0, 0, '0', '0'),
        api::writeAutoDeleteListCsv(nullptr, &b, nullptr, f, cs, cd, s),
        api::writeAutoDeleteListCsv(&a, &b, nullptr, "", cs, cd, s),
        api::writeAutoDeleteListCsv(&a, &b, nullptr, f, cs, nullptr, s),
        api::csvUpdate(&a, &b, cs, cd, s, ""),
        api::csvUpdate(&a, &b, cs, cd, nullptr, "R1"),
        api::downloadZIPForAuto_delete(nullptr, cs, cd, s),
        api::getAutoDeleteDetailList(&detail, cs, cd, s, ""),
        api::getAutoDeleteDetailList(nullptr, cs, cd, s, "file_id[]=1"),
        api::setAutoDeleteData(nullptr, cs, cd, s),
        api::setAutoDeleteData(&rule, cs, cd, ""),
        api::getAutoDeleteMailNoticeList(nullptr, cs, cd, s, nullptr, nullptr, 0, 0),
        api::setAutoDeleteNoticeData(&notice, nullptr, cd, s),
        api::getAddressGroupList(&groups, cs, cd, "", nullptr, nullptr, 0, 0),
        api::getAddressList(nullptr, cs, cd, s, nullptr, nullptr, 0, 0, nullptr, nullptr),
        api::addGroupName(nullptr, cs, cd, s, "g"),
        api::addGroupName(&a, cs, cd, s, ""),
        api::addAddressName(cs, cd, s, ""),
        api::addAddressName(cs, cd, nullptr, "<request/>"),
    };
    // The index in the message counts from 0: "call 8" is csvUpdate with a null session id.
    for (size_t i = 0; i < std::size(results); ++i) EXPECT_EQ(results[i], 9005) << "call " << i;
    // Checked once after all the calls, so a call that does reach the service fails the test here
    // without being named.
    EXPECT_EQ(svc().requestCount(), 0u);
    EXPECT_EQ(logLines(), 0);
}

}  // namespace
}  // namespace tenmori
