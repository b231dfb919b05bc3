/*
 * Takes a shared folder through its life with two parties, the fixture's administrator as owner
 * and a second account as invited member, and checks the result of each call. Both use the same
 * settings and client; the session id passed in decides who is acting. The folder id returned by
 * the creation ties the later steps together, so they must run in the order given. A second
 * scenario swaps in the service's sample data, and a last test sends unusable arguments and
 * expects no request.
 */
#include "api/ApiSyncFolder.h"

#include <gtest/gtest.h>

#include <string>

#include "api/ApiFixture.h"
#include "core/SyncFolderData.h"
#include "core/SyncFolderMemberIdData.h"
#include "core/SyncFolderMemberIdList.h"
#include "core/SyncFolderNoticeList.h"
#include "core/SyncFolderSettingData.h"
#include "fakeservice/FakeService.h"

namespace tenmori {
namespace {

// The fixture's administrator owns the folders; a user of another contract
// is invited, with a session of its own.
class ApiSyncFolderTest : public test::ApiFixture {
protected:
    // The member's account and session are made directly in the service's state, so the tests
    // start without a login request for it.
    void SetUp() override {
        ApiFixture::SetUp();
        svc().withState([this](fake::ServiceState& s) {
            fake::Account& member = s.addAccount("usr002", "password", "Member");
            member.email = "member@example.jp";
            memberId_ = member.accountId;
            memberSession_ = s.openSession(member.accountId);
            return 0;
        });
    }
    const char* sid() const { return sessionId_.c_str(); }
    // Used where the invited user acts: reading the notices and leaving the folder. The owner's
    // calls take sid().
    const char* memberSid() const { return memberSession_.c_str(); }

    std::string memberId_;
    std::string memberSession_;
};

TEST_F(ApiSyncFolderTest, FolderFromInvitationToDeletion) {
    // The member to invite.
    std::string accountId;
    // The login id and the mail address have to belong together: the same login id with another
    // address gives 3270 below.
    ASSERT_EQ(api::checkSyncFolderMemberId(&accountId, "usr002", "member@example.jp", &settings_, &client_, sid()), 0);
    EXPECT_EQ(accountId, memberId_);
    EXPECT_EQ(api::checkSyncFolderMemberId(&accountId, "usr002", "other@example.jp", &settings_, &client_, sid()),
              3270);

    // Create with the member.
    SyncFolderSettingData setting;
    setting.setFolderName("共有 プロジェクト");
    setting.setLimitCapacity("1");
    setting.setUsedCapacity("500");
    setting.setMessage("よろしく");
    SyncFolderMemberIdData member;
    // This string was also handed to the refused check above, so the creation relies on that
    // refusal leaving the id in place.
    member.setAccountId(accountId.c_str());
    setting.addMember(&member);
    std::string folderId;
    // Asserted, because the id returned here is used in each later step on this folder.
    ASSERT_EQ(api::createSyncFolder(&setting, &settings_, &client_, sid(), &folderId), 0);
    ASSERT_FALSE(folderId.empty());

    SyncFolderMemberIdList history;
    ASSERT_EQ(api::getSyncFolderMemberIdHistory(&history, &settings_, &client_, sid(), nullptr, nullptr, 0, 0), 0);
    // No separate call fills the history; the creation with this member is what puts the one entry
    // there.
    ASSERT_EQ(history.getCount(), 1);
    EXPECT_STREQ(history.getSyncFolderMemberIdData(0)->getLoginId(), "usr002");

    // Detail, then a change of name and limit.
    SyncFolderSettingData detail;
    ASSERT_EQ(api::getSyncFolderDetail(&detail, &settings_, &client_, sid(), folderId.c_str()), 0);
    EXPECT_STREQ(detail.getFolderName(), "共有 プロジェクト");
    EXPECT_STREQ(detail.getUsedCapacity(), "500");
    ASSERT_EQ(detail.getMemberCount(), 1);
    detail.setFolderName("共有 2024");
    detail.setLimitCapacity("0");
    // The change is made on the record read from the service. That record names its folder, while
    // the setting used for the creation was never given an id, and an edit without one is refused
    // with 9005.
    ASSERT_EQ(api::editSyncFolder(&detail, &settings_, &client_, sid()), 0);
    EXPECT_EQ(svc().requests().back().method, "PUT");
    EXPECT_EQ(svc().requests().back().path, "/service/qvd/sync/" + folderId);

    // The member hears of the folder once.
    SyncFolderNoticeList notice(memberId_.c_str());
    ASSERT_EQ(api::getSyncFolderNotice(&notice, &settings_, &client_, memberSid()), 0);
    ASSERT_EQ(notice.getSyncFolderCount(), 1);
    // The notice is read for the first time after the edit, so it shows the new name and not the
    // one used at the creation.
    EXPECT_STREQ(notice.getSyncFolderData(0)->getFolderName(), "共有 2024");
    // A new list, so a count of 0 cannot be confused with entries left from the first reading.
    SyncFolderNoticeList none(memberId_.c_str());
    ASSERT_EQ(api::getSyncFolderNotice(&none, &settings_, &client_, memberSid()), 0);
    EXPECT_EQ(none.getSyncFolderCount(), 0);

    // The member leaves; the owner deletes.
    ASSERT_EQ(api::withdrawalFromSyncFolder(folderId.c_str(), &settings_, &client_, memberSid()), 0);
    // Read into a new record, since detail still lists the member who has just left.
    SyncFolderSettingData fresh;
    ASSERT_EQ(api::getSyncFolderDetail(&fresh, &settings_, &client_, sid(), folderId.c_str()), 0);
    EXPECT_EQ(fresh.getMemberCount(), 0);
    ASSERT_EQ(api::deleteSyncFolder(folderId.c_str(), &settings_, &client_, sid()), 0);
    // Cleared so that the count covers the lookup of the deleted folder alone: 1106 after one
    // request, without a retry.
    svc().clearRequests();
    EXPECT_EQ(api::getSyncFolderDetail(&fresh, &settings_, &client_, sid(), folderId.c_str()), 1106);
    EXPECT_EQ(svc().requestCount(), 1u);
    EXPECT_EQ(pauses_.count(), 0u);
}

// The sample account's folder shared by a partner of another contract opens
// its detail: the partner owns it, the sample account is one of its members.
TEST_F(ApiSyncFolderTest, TheSampleAccountsSharedFolderHasItsDetail) {
    std::string session;
    std::string sharedId;
    svc().withState([&](fake::ServiceState& s) {
        // Replaces the whole state, so the accounts and sessions made in SetUp are gone and sid()
        // cannot be used here. The test opens a session for the sample account instead.
        s = fake::ServiceState();
        fake::addSampleAccount(s);
        session = s.openSession(s.findAccountByLoginId(fake::kSampleLoginId)->accountId);
        const fake::StorageNode* root = nullptr;
        for (const fake::StorageNode* node : s.children("")) {
            if (node->fileType == 'd') root = node;
        }
        // Each child overwrites the id, so the last one is kept. With no children it stays empty,
        // which the ASSERT after the block catches.
        for (const fake::StorageNode* node : s.children(root->id)) sharedId = node->id;
        return 0;
    });
    ASSERT_FALSE(sharedId.empty());
    SyncFolderSettingData detail;
    ASSERT_EQ(api::getSyncFolderDetail(&detail, &settings_, &client_, session.c_str(), sharedId.c_str()), 0);
    EXPECT_STREQ(detail.getFolderName(), "取引先との共有");
    EXPECT_STREQ(detail.getLoginId(), fake::kSamplePartners[0].loginId);
    EXPECT_STREQ(detail.getSyncConfiguration(), "1");  // not the sample account's own
    // Once true it stays true, so the sample account may stand anywhere in the member list.
    bool sampleIsMember = false;
    for (int i = 0; i < detail.getMemberCount(); ++i) {
        sampleIsMember = sampleIsMember || std::string(detail.getMember(i)->getLoginId()) == fake::kSampleLoginId;
    }
    EXPECT_TRUE(sampleIsMember);
}

TEST_F(ApiSyncFolderTest, InvalidArgumentsSendNothing) {
    ConnectSettings* cs = &settings_;
    ClientData* cd = &client_;
    const char* s = sid();
    std::string text;
    SyncFolderMemberIdList members;
    SyncFolderSettingData setting;
    setting.setFolderName("f");
    SyncFolderSettingData unnamed;  // no file id: no folder to change
    SyncFolderNoticeList notice(memberId_.c_str());
    // The id "SY1" belongs to no folder made here; that does not matter, as each call is refused
    // before anything is sent. The setting has a name, so its rows fail for the null argument
    // beside it.
    const int results[] = {
        api::checkSyncFolderMemberId(nullptr, "usr002", "m@example.jp", cs, cd, s),
        api::checkSyncFolderMemberId(&text, "", "m@example.jp", cs, cd, s),
        api::checkSyncFolderMemberId(&text, "usr002", nullptr, cs, cd, s),
        api::checkSyncFolderMemberId(&text, "usr002", "m@example.jp", cs, cd, ""),
        api::getSyncFolderMemberIdHistory(nullptr, cs, cd, s, nullptr, nullptr, 0, 0),
        api::getSyncFolderMemberIdHistory(&members, nullptr, cd, s, nullptr, nullptr, 0, 0),
        api::createSyncFolder(nullptr, cs, cd, s, &text),
        api::createSyncFolder(&setting, cs, cd, s, nullptr),  // the new id would be lost
        api::getSyncFolderDetail(&setting, cs, cd, s, ""),
        api::getSyncFolderDetail(nullptr, cs, cd, s, "SY1"),
        api::editSyncFolder(&unnamed, cs, cd, s),
        api::editSyncFolder(&setting, cs, nullptr, s),
        api::withdrawalFromSyncFolder("", cs, cd, s),
        api::withdrawalFromSyncFolder("SY1", cs, cd, nullptr),
        api::deleteSyncFolder(nullptr, cs, cd, s),
        api::deleteSyncFolder("SY1", nullptr, nullptr, s),
        api::getSyncFolderNotice(nullptr, cs, cd, s),
        api::getSyncFolderNotice(&notice, cs, cd, ""),
    };
    // The table was filled by running the calls in order, so the number printed is the zero-based
    // row that failed.
    for (size_t i = 0; i < std::size(results); ++i) EXPECT_EQ(results[i], 9005) << "call " << i;
    EXPECT_EQ(svc().requestCount(), 0u);
    EXPECT_EQ(logLines(), 0);
}

}  // namespace
}  // namespace tenmori
