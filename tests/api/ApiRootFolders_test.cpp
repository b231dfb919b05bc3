#include "api/ApiRootFolders.h"

#include <gtest/gtest.h>

#include <string>

#include "api/ApiFixture.h"
#include "core/FileData.h"
#include "core/FileList.h"
#include "core/TagData.h"

namespace tenmori {
namespace {

class ApiRootFoldersTest : public test::ApiFixture {
protected:
    // The root of the storage: one folder of each type, two group folders,
    // and a file whose type code looks like a folder's.
    void SetUp() override {
        ApiFixture::SetUp();
        svc().withState([this](fake::ServiceState& s) {
            auto folder = [&s](const char* name, char type) -> std::string {
                fake::StorageNode& node = s.addFolder("", name);
                node.fileType = type;
                return node.id;
            };
            myId_ = folder("マイフォルダ", '1');
            firstGroupId_ = folder("Group A", '2');
            autobackupId_ = folder("自動バックアップ", '3');
            syncId_ = folder("Sync", 'd');
            secondGroupId_ = folder("Group B", '2');
            s.addFile("", "top.txt", "x").fileType = '3';
            return 0;
        });
    }

    int roots() { return api::getRootFolders(&my_, &group_, &sync_, &autobackup_, &settings_, &client_, &login_); }

    FileData my_, group_, sync_, autobackup_;
    std::string myId_, firstGroupId_, secondGroupId_, autobackupId_, syncId_;
};

TEST_F(ApiRootFoldersTest, OneListingFillsTheFourFolders) {
    // A record that held an earlier folder with a tag: the result is exactly the new folder.
    TagData tag;
    tag.setTagName("stale");
    group_.setFileId("old");
    ASSERT_EQ(group_.addTagData(&tag), 0);

    ASSERT_EQ(roots(), 0);
    const auto log = svc().requests();
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0].target,
              "/service/qvd/folder/list?order_by=&sort_by=&limit=0&offset=&kind=&from_date_time=&to_date_time="
              "&file_placement_view_only_disable=0&ftp_disable=0&sync_root_disable=0&sync_stop_disable=1"
              "&sync_withdrawal_disable=1&sync_planfree_disable=1");

    EXPECT_STREQ(my_.getFileId(), myId_.c_str());
    EXPECT_STREQ(group_.getFileId(), secondGroupId_.c_str());  // the last of a type wins
    EXPECT_EQ(group_.getTagCount(), 0);
    EXPECT_STREQ(sync_.getFileId(), syncId_.c_str());
    EXPECT_STREQ(autobackup_.getFileId(), autobackupId_.c_str());  // the file of type '3' is no folder
    EXPECT_STREQ(autobackup_.getFileName(), "自動バックアップ");        // plan '1' keeps the service's name
    EXPECT_STREQ(my_.getAccountId(), accountId_.c_str());
}

TEST_F(ApiRootFoldersTest, SecurityPlanLabelsTheAutomaticBackupFolder) {
    const struct {
        char authority;
        const char* name;
    } rows[] = {{'0', "管理者フォルダ(adm001)"}, {'1', "利用者フォルダ(adm001)"}, {'2', "利用者フォルダ(adm001)"}};
    login_.setPlan('2');
    for (const auto& row : rows) {
        login_.setAuthority(row.authority);
        ASSERT_EQ(roots(), 0);
        EXPECT_STREQ(autobackup_.getFileName(), row.name);
        EXPECT_STREQ(autobackup_.getFilePath(), "/自動バックアップ");  // the path keeps the service's name
        EXPECT_STREQ(my_.getFileName(), "マイフォルダ");
    }
}

TEST_F(ApiRootFoldersTest, MissingTypesAndFailuresLeaveRecordsAsTheyWere) {
    svc().withState([](fake::ServiceState& s) {
        s = fake::ServiceState();
        return 0;
    });
    // The session is gone with the state: the listing answers 401/3.
    sync_.setFileId("kept");
    EXPECT_EQ(roots(), 9003);
    EXPECT_STREQ(sync_.getFileId(), "kept");

    svc().withState([this](fake::ServiceState& s) {
        fake::Account& account = s.addAccount("adm001", "password");
        accountId_ = account.accountId;
        sessionId_ = s.openSession(account.accountId);
        s.addFolder("", "Mine").fileType = '1';
        return 0;
    });
    login_.setSessionId(sessionId_.c_str());
    ASSERT_EQ(roots(), 0);
    EXPECT_STREQ(my_.getFileName(), "Mine");
    EXPECT_STREQ(sync_.getFileId(), "kept");
    EXPECT_STREQ(group_.getFileId(), "");

    // A communication error is tried again; a refusal is returned at once.
    svc().clearRequests();
    svc().injectFault("/service/qvd/folder/list", 1, statusFault(407));
    EXPECT_EQ(roots(), 0);
    EXPECT_EQ(svc().requestCount(), 2u);
    svc().injectFault("/service/qvd/folder/list", 1, statusFault(409, 31));
    EXPECT_EQ(roots(), 1005);

    FileData other;
    EXPECT_EQ(api::getRootFolders(&my_, &group_, nullptr, &autobackup_, &settings_, &client_, &login_), 9005);
    EXPECT_EQ(api::getRootFolders(&my_, &group_, &other, &autobackup_, &settings_, &client_, nullptr), 9005);
}

}  // namespace
}  // namespace tenmori
