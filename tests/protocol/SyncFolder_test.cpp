// Sync-folder endpoints against the stand-in: what each of the eight sends,
// how each maps the service's answers, and a folder created, changed,
// listed, left and deleted.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/SyncFolderData.h"
#include "core/SyncFolderMemberIdData.h"
#include "core/SyncFolderMemberIdList.h"
#include "core/SyncFolderNoticeList.h"
#include "core/SyncFolderSettingData.h"
#include "protocol/AccountAreaFixture.h"

namespace tenmori {
namespace {

// Builds a setting with no file id; a test that changes a folder sets the id itself with
// setFileId. Limit and used capacity stay strings, so a value such as "1 " or "" reaches the
// endpoint as written. Each member record lives for one pass of the loop, so this works only while
// addMember does not hold on to the pointer.
std::unique_ptr<SyncFolderSettingData> settingOf(const char* name, const char* limit, const char* used,
                                                 const char* message, std::initializer_list<std::string> memberIds) {
    auto setting = std::make_unique<SyncFolderSettingData>();
    setting->setFolderName(name);
    setting->setLimitCapacity(limit);
    setting->setUsedCapacity(used);
    setting->setMessage(message);
    for (const std::string& id : memberIds) {
        SyncFolderMemberIdData member;
        member.setAccountId(id.c_str());
        setting->addMember(&member);
    }
    return setting;
}

// Adds two more accounts to the service beside the one session() belongs to. That session acts as
// the folder owner, and the two accounts are there to be its members.
class SyncFolderEndpointTest : public test::AccountAreaFixture {
protected:
    void SetUp() override {
        AccountAreaFixture::SetUp();
        svc().withState([this](fake::ServiceState& s) {
            fake::Account& first = s.addAccount("member1", "pw", "First");
            first.email = "m1@example.test";
            // Everything needed from the first account is read before the second one is added, so
            // nothing depends on the reference staying valid across that insertion.
            member1_ = first.accountId;
            // Only the first member gets a session, because it alone makes calls of its own:
            // reading its notices and leaving a folder. The second member appears as an id in
            // member lists.
            member1Session_ = s.openSession(member1_);
            fake::Account& second = s.addAccount("member2", "pw", "Second");
            second.email = "m2@example.test";
            member2_ = second.accountId;
            return 0;
        });
    }

    // The setting stays with the caller. A temporary straight from settingOf also works, since it
    // lives until the whole call expression has ended.
    int create(const std::unique_ptr<SyncFolderSettingData>& setting, std::string* id) {
        return t().createSyncFolder(setting.get(), session(), id);
    }

    // The service hands out these ids, so expected bodies and results are built from them and not
    // from literals.
    std::string member1_, member1Session_, member2_;
};

// The rows depend on their order: the three creations fill folderId, otherId and plainId, and the
// detail, change, withdrawal and deletion rows use those ids. Moving a row above the one that
// fills its id would send an empty id.
TEST_F(SyncFolderEndpointTest, RequestOfEachEndpoint) {
    std::string accountId, folderId, otherId, plainId;
    SyncFolderMemberIdList history;
    SyncFolderSettingData detail;
    SyncFolderNoticeList notices("user");
    // The space and the ampersand in the name have to arrive as %20 and %26; a bare ampersand
    // would end the folder_name field and start another.
    const auto limited = settingOf("Sales 2&Co", "1", "500", "Hello", {member1_, member2_});
    // Not exactly "1": no used capacity, and the flag goes as it is.
    const auto blank = settingOf("Blank", "1 ", "500", "", {});
    // With the flag "0" the used capacity "500" must not appear in the body. The four Japanese
    // letters of the message are three UTF-8 bytes each, so they become twelve percent escapes.
    const auto unlimited = settingOf("Plain", "0", "500", "ようこそ", {member1_});
    // An empty flag is still sent, as limit_capacity= with nothing after it, and again the used
    // capacity is left out.
    const auto changed = settingOf("Sales 3", "", "9", "Bye", {member2_});
    struct Row {
        const char* name;
        std::function<int()> call;
        const char* method;
        std::function<std::string()> target;  // evaluated after the call (an id it returned)
        std::function<std::string()> body;
    };
    // Wraps a fixed string as a function, so that fixed and late values fit the same field. The
    // string is captured by copy, because the argument is gone by the time the function runs.
    const auto text = [](std::string value) { return [value] { return value; }; };
    // The member ids are known when the table is built and can be joined into fixed text. The
    // folder ids are still empty at that point, so rows that need them use lambdas that read the
    // variables later.
    const Row rows[] = {
        {"member check",
         [&] { return t().checkSyncFolderMemberId(&accountId, "member1", "m1@example.test", session()); }, "POST",
         text("/service/qvd/sync/id/check"), text("login_id=member1&email=m1%40example.test")},
        {"create with a limit and two members", [&] { return create(limited, &folderId); }, "POST",
         text("/service/qvd/sync"),
         text("folder_name=Sales%202%26Co&limit_capacity=1&used_capacity=500&account_id[]=" + member1_ +
              "&account_id[]=" + member2_ + "&message=Hello")},
        {"create with a flag that is not exactly 1", [&] { return create(blank, &otherId); }, "POST",
         text("/service/qvd/sync"), text("folder_name=Blank&limit_capacity=1%20&message=")},
        {"create without a limit", [&] { return create(unlimited, &plainId); }, "POST", text("/service/qvd/sync"),
         text("folder_name=Plain&limit_capacity=0&account_id[]=" + member1_ +
              "&message=%E3%82%88%E3%81%86%E3%81%93%E3%81%9D")},
        {"member history",
         [&] { return t().getSyncFolderMemberIdHistory(&history, session(), nullptr, "desc", 20, -1); }, "GET",
         text("/service/qvd/sync/history/list?order_by=&sort_by=desc&limit=20&offset="), text("")},
        {"detail", [&] { return t().getSyncFolderDetail(&detail, session(), folderId.c_str()); }, "GET",
         [&] { return "/service/qvd/sync/" + folderId; }, text("")},
        {"change",
         [&] {
             // Set inside the call because folderId is filled only when the first creation row has
             // run.
             changed->setFileId(folderId.c_str());
             return t().editSyncFolder(changed.get(), session());
         },
         "PUT", [&] { return "/service/qvd/sync/" + folderId; },
         [&] { return "folder_name=Sales%203&limit_capacity=&account_id[]=" + member2_ + "&message=Bye"; }},
        {"update notice", [&] { return t().getSyncFolderNotice(&notices, session()); }, "GET",
         text("/service/qvd/sync/update"), text("")},
        {"withdrawal of a member",
         [&] { return t().withdrawalFromSyncFolder(plainId.c_str(), member1Session_.c_str()); }, "POST",
         text("/service/qvd/sync/withdrawal"), [&] { return "file_id=" + plainId; }},
        {"deletion", [&] { return t().deleteSyncFolder(otherId.c_str(), session()); }, "POST",
         text("/service/qvd/sync/delete"), [&] { return "file_id=" + otherId; }},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // target() and body() are arguments here, so they are evaluated before sentRequest can run
        // row.call. A row can therefore use ids returned by earlier rows, but not one that its own
        // call returns.
        const fake::RecordedRequest request = sentRequest(row.call, row.method, row.target(), row.body());
        // The form content type is expected on the GET rows too, although their body is empty.
        EXPECT_EQ(request.header("Content-Type"), "application/x-www-form-urlencoded");
        EXPECT_EQ(request.header("X-QVD-Terminal-auth-id"), kTerminalAuthId);
        EXPECT_EQ(request.header("X-QVD-Filepart-Size"), "0");
        EXPECT_FALSE(request.hasHeader("X-QVD-Autobackup-id"));
    }
    EXPECT_EQ(accountId, member1_);
    EXPECT_EQ(logLines(), 0);
}

// Each entry spoils one argument and leaves the rest usable, so a wrong result points at that
// argument. The null and zero ordering arguments of the history call are allowed; StatusTables
// passes the same ones and gets as far as the service.
TEST_F(SyncFolderEndpointTest, RequiredArguments) {
    std::string id;
    SyncFolderMemberIdList history;
    const auto owned = settingOf("F", "0", "", "", {});
    SyncFolderSettingData* setting = owned.get();
    SyncFolderNoticeList notices("user");
    const char* s = session();
    const std::function<int()> calls[] = {
        [&] { return t().checkSyncFolderMemberId(nullptr, "l", "e", s); },
        [&] { return t().checkSyncFolderMemberId(&id, "", "e", s); },
        [&] { return t().checkSyncFolderMemberId(&id, "l", nullptr, s); },
        [&] { return t().checkSyncFolderMemberId(&id, "l", "e", ""); },
        [&] { return t().getSyncFolderMemberIdHistory(nullptr, s, nullptr, nullptr, 0, 0); },
        [&] { return t().createSyncFolder(nullptr, s, &id); },
        [&] { return t().createSyncFolder(setting, nullptr, &id); },
        // Without a place for the new id the folder would be made while the caller hears of a failure.
        [&] { return t().createSyncFolder(setting, s, nullptr); },
        [&] { return t().getSyncFolderDetail(setting, s, ""); },
        [&] { return t().getSyncFolderDetail(nullptr, s, "SY1"); },
        // The setting's file id names the folder to change.
        [&] { return t().editSyncFolder(setting, s); },
        [&] { return t().editSyncFolder(nullptr, s); },
        [&] { return t().deleteSyncFolder("", s); },
        [&] { return t().withdrawalFromSyncFolder("SY1", nullptr); },
        [&] { return t().getSyncFolderNotice(nullptr, s); },
        [&] { return t().getSyncFolderNotice(&notices, ""); },
    };
    for (const auto& call : calls) EXPECT_EQ(call(), 9005);
    // The zero request count shows that 9005 is decided before anything is sent, and is not a
    // refusal that came back from the service.
    EXPECT_EQ(svc().requestCount(), 0u);
    EXPECT_EQ(logLines(), 0);
}

// Every endpoint maps 401/10, 404, 409/7, 409/31 and 409/43 alike; the
// other 409 codes belong to some of them only.
TEST_F(SyncFolderEndpointTest, StatusTables) {
    std::string id;
    SyncFolderMemberIdList history;
    const auto setting = settingOf("F", "0", "", "", {});
    // Without a file id the change call would stop at its argument check with 9005 and never meet
    // the prepared answers.
    setting->setFileId("SY1");
    SyncFolderSettingData detail;
    SyncFolderNoticeList notices("user");
    struct Endpoint {
        const char* name;
        std::string pattern;
        std::function<int()> call;
    };
    // The position in this array selects the column of each expected list below, so a new or moved
    // endpoint means editing every row. Detail and change share a path and differ in the method,
    // so each one is driven by its own call.
    const Endpoint endpoints[] = {
        {"check", "/service/qvd/sync/id/check",
         [&] { return t().checkSyncFolderMemberId(&id, "member1", "m1@example.test", session()); }},
        {"history", "/service/qvd/sync/history/list",
         [&] { return t().getSyncFolderMemberIdHistory(&history, session(), nullptr, nullptr, 0, 0); }},
        {"create", "/service/qvd/sync", [&] { return create(setting, &id); }},
        {"detail", "/service/qvd/sync/SY1", [&] { return t().getSyncFolderDetail(&detail, session(), "SY1"); }},
        {"change", "/service/qvd/sync/SY1", [&] { return t().editSyncFolder(setting.get(), session()); }},
        {"delete", "/service/qvd/sync/delete", [&] { return t().deleteSyncFolder("SY1", session()); }},
        {"withdraw", "/service/qvd/sync/withdrawal", [&] { return t().withdrawalFromSyncFolder("SY1", session()); }},
        {"notice", "/service/qvd/sync/update", [&] { return t().getSyncFolderNotice(&notices, session()); }},
    };
    struct Row {
        int status;
        int errorCode;
        std::vector<int> expected;  // in the order of `endpoints`
    };
    // 9003 is the result where an endpoint has no meaning for an answer. For example 409/21 gives
    // 3267 for create and change and 9003 for the other six, while 407 and 409/50 give 9003
    // everywhere.
    const Row rows[] = {
        {401, 10, {1009, 1009, 1009, 1009, 1009, 1009, 1009, 1009}},
        {404, -1, {1106, 1106, 1106, 1106, 1106, 1106, 1106, 1106}},
        {407, -1, {9003, 9003, 9003, 9003, 9003, 9003, 9003, 9003}},
        {409, 7, {1001, 1001, 1001, 1001, 1001, 1001, 1001, 1001}},
        {409, 21, {9003, 9003, 3267, 9003, 3267, 9003, 9003, 9003}},
        {409, 27, {9003, 9003, 3267, 9003, 3267, 9003, 9003, 9003}},
        {409, 29, {9003, 9003, 9003, 9003, 9003, 3309, 9003, 9003}},
        {409, 31, {1005, 1005, 1005, 1005, 1005, 1005, 1005, 1005}},
        {409, 32, {9003, 9003, 1208, 1208, 1208, 1208, 1208, 1208}},
        {409, 43, {1209, 1209, 1209, 1209, 1209, 1209, 1209, 1209}},
        {409, 121, {9003, 9003, 3268, 9003, 3268, 9003, 9003, 9003}},
        {409, 122, {9003, 9003, 3269, 9003, 3269, 9003, 9003, 9003}},
        {409, 123, {3270, 9003, 3270, 9003, 3270, 9003, 9003, 9003}},
        {409, 50, {9003, 9003, 9003, 9003, 9003, 9003, 9003, 9003}},
    };
    // The table is written by answer but checked by endpoint, so each pass takes one column out of
    // it. For "delete", e is 5, and the row 409/29 contributes 3309.
    for (size_t e = 0; e < std::size(endpoints); ++e) {
        SCOPED_TRACE(endpoints[e].name);
        std::vector<test::StatusCase> own;
        for (const Row& row : rows) own.push_back({row.status, row.errorCode, row.expected[e]});
        checkStatusTable(endpoints[e].pattern, own, endpoints[e].call);
    }
    // Each failure is logged under the endpoint's own name (the last table's here).
    EXPECT_NE(logText().find("\tgetSyncFolderNotice\t"), std::string::npos);
    // The same id and lists were handed to all the failing calls, so their being empty shows that
    // a failed call leaves its output alone.
    EXPECT_EQ(id, "");
    EXPECT_EQ(history.getCount(), 0);
    EXPECT_EQ(notices.getSyncFolderCount(), 0);
}

// The owner checks a member, creates a folder for it, changes it (a second
// member, a new name); the members see the updates; one leaves; the owner
// deletes it once no Office file inside is being edited.
TEST_F(SyncFolderEndpointTest, CreatedChangedListedAndLeft) {
    std::string candidate;
    ASSERT_EQ(t().checkSyncFolderMemberId(&candidate, "member1", "m1@example.test", session()), 0);
    EXPECT_EQ(candidate, member1_);
    // Login id and e-mail address must belong together: the login exists, but the other address is
    // enough to be refused.
    EXPECT_EQ(t().checkSyncFolderMemberId(&candidate, "member1", "other@example.test", session()), 3270);

    std::string folderId;
    ASSERT_EQ(create(settingOf("Projects", "1", "2048", "Welcome & enjoy", {member1_}), &folderId), 0);
    ASSERT_FALSE(folderId.empty());
    std::string duplicate;
    // The owner already has a folder called "Projects", so the second one is refused by name
    // although its other settings differ.
    EXPECT_EQ(create(settingOf("Projects", "0", "", "", {}), &duplicate), 3267);
    EXPECT_EQ(create(settingOf("Huge", "1", "99999999", "", {}), &duplicate), 3268);
    // Neither refused creation wrote to the id, so a caller can tell from the empty string that no
    // folder was made.
    EXPECT_EQ(duplicate, "");

    SyncFolderSettingData detail;
    ASSERT_EQ(t().getSyncFolderDetail(&detail, session(), folderId.c_str()), 0);
    EXPECT_STREQ(detail.getFolderName(), "Projects");
    EXPECT_STREQ(detail.getLimitCapacity(), "1");
    EXPECT_STREQ(detail.getUsedCapacity(), "2048");
    EXPECT_STREQ(detail.getMessage(), "Welcome & enjoy");
    EXPECT_EQ(detail.getAccountId(), accountId_);
    ASSERT_EQ(detail.getMemberCount(), 1);
    EXPECT_EQ(detail.getMember(0)->getAccountId(), member1_);
    EXPECT_STREQ(detail.getMember(0)->getEmail(), "m1@example.test");

    // The member is told of the new folder once.
    SyncFolderNoticeList told("member1");
    ASSERT_EQ(t().getSyncFolderNotice(&told, member1Session_.c_str()), 0);
    ASSERT_EQ(told.getSyncFolderCount(), 1);
    EXPECT_EQ(told.getSyncFolderData(0)->getFileId(), folderId);
    EXPECT_STREQ(told.getSyncFolderData(0)->getFolderName(), "Projects");
    // Reading the notices uses them up: the same member asking again straight away gets an empty
    // list.
    SyncFolderNoticeList quiet("member1");
    ASSERT_EQ(t().getSyncFolderNotice(&quiet, member1Session_.c_str()), 0);
    EXPECT_EQ(quiet.getSyncFolderCount(), 0);

    // Changed: a new name, no limit, a second member.
    const auto change = settingOf("Projects 2024", "0", "2048", "", {member1_, member2_});
    change->setFileId(folderId.c_str());
    ASSERT_EQ(t().editSyncFolder(change.get(), session()), 0);
    SyncFolderSettingData after;
    ASSERT_EQ(t().getSyncFolderDetail(&after, session(), folderId.c_str()), 0);
    EXPECT_STREQ(after.getFolderName(), "Projects 2024");
    EXPECT_STREQ(after.getUsedCapacity(), "");
    ASSERT_EQ(after.getMemberCount(), 2);
    EXPECT_EQ(after.getMember(1)->getAccountId(), member2_);
    // A change raises a new notice even for a member who has already been told of the folder.
    SyncFolderNoticeList changed("member1");
    ASSERT_EQ(t().getSyncFolderNotice(&changed, member1Session_.c_str()), 0);
    ASSERT_EQ(changed.getSyncFolderCount(), 1);
    EXPECT_STREQ(changed.getSyncFolderData(0)->getFolderName(), "Projects 2024");

    // The members chosen before, for the next folder.
    SyncFolderMemberIdList history;
    ASSERT_EQ(t().getSyncFolderMemberIdHistory(&history, session(), nullptr, nullptr, 0, 0), 0);
    // The first member was named in both the creation and the change but is listed once, ahead of
    // the second.
    ASSERT_EQ(history.getCount(), 2);
    EXPECT_EQ(history.getSyncFolderMemberIdData(0)->getAccountId(), member1_);
    EXPECT_STREQ(history.getSyncFolderMemberIdData(1)->getLoginId(), "member2");

    // The first member leaves; the owner sees one member and the update.
    ASSERT_EQ(t().withdrawalFromSyncFolder(folderId.c_str(), member1Session_.c_str()), 0);
    // Leaving twice gives 1106 although the folder still exists, as the detail call below shows;
    // what is gone is the membership.
    EXPECT_EQ(t().withdrawalFromSyncFolder(folderId.c_str(), member1Session_.c_str()), 1106);
    SyncFolderSettingData left;
    ASSERT_EQ(t().getSyncFolderDetail(&left, session(), folderId.c_str()), 0);
    ASSERT_EQ(left.getMemberCount(), 1);
    EXPECT_EQ(left.getMember(0)->getAccountId(), member2_);
    SyncFolderNoticeList ownerTold("owner");
    ASSERT_EQ(t().getSyncFolderNotice(&ownerTold, session()), 0);
    // The owner asks here for the first time, and after a creation, a change and a withdrawal the
    // folder still takes up one entry.
    ASSERT_EQ(ownerTold.getSyncFolderCount(), 1);
    EXPECT_EQ(ownerTold.getSyncFolderData(0)->getFileId(), folderId);

    // Deleted once no Office file inside is being edited.
    svc().withState([&](fake::ServiceState& s) {
        // The flag is set directly in the service's state, since none of the endpoints used here
        // can open a file for editing.
        s.syncFolders.folders.at(folderId).officeFileInUse = true;
        return 0;
    });
    EXPECT_EQ(t().deleteSyncFolder(folderId.c_str(), session()), 3309);
    svc().withState([&](fake::ServiceState& s) {
        // The lookup with at() needs the folder to be there, so the refused deletion must not have
        // removed it.
        s.syncFolders.folders.at(folderId).officeFileInUse = false;
        return 0;
    });
    ASSERT_EQ(t().deleteSyncFolder(folderId.c_str(), session()), 0);
    SyncFolderSettingData gone;
    EXPECT_EQ(t().getSyncFolderDetail(&gone, session(), folderId.c_str()), 1106);
    // The refusals above, each one line: 3270, 3267, 3268, 1106, 3309, 1106.
    EXPECT_EQ(logLines(), 6);
}

}  // namespace
}  // namespace tenmori
