#include "api/ApiRootFolders.h"

#include <gtest/gtest.h>

#include <string>

#include "api/ApiFixture.h"
#include "api/ApiSecurity.h"
#include "api/ApiStorage.h"
#include "core/FileData.h"
#include "core/FileList.h"
#include "core/TagData.h"
#include "fakeservice/FakeService.h"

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
    EXPECT_STREQ(autobackup_.getFileName(), "自動バックアップ");   // plan '1' keeps the service's name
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

// The destination a backup setup obtains for a new name lies in the
// account's backup area, never among the roots of the storage: my folder
// stays the user's own. On the plan with the security area it is a folder
// of the account's own folder there, reached by the run's detail and listed
// through the area; on other plans a folder of the automatic-backup folder.
TEST_F(ApiRootFoldersTest, BackupDestinationsStayOutOfTheRoots) {
    for (const char plan : {'1', '2'}) {
        SCOPED_TRACE(plan);
        svc().withState([&](fake::ServiceState& s) {
            s.findAccount(accountId_)->plan = plan;
            return 0;
        });
        login_.setPlan(plan);
        const std::string name = std::string("山田PCバックアップ") + plan;
        std::string destination;
        ASSERT_EQ(api::setUploadFolder(&destination, &settings_, &client_, sessionId_.c_str(), name.c_str()), 0);
        ASSERT_EQ(roots(), 0);
        EXPECT_STREQ(my_.getFileId(), myId_.c_str());
        EXPECT_STREQ(my_.getFileName(), "マイフォルダ");

        FileData detail;
        ASSERT_EQ(api::getFileDetail(&detail, &settings_, &client_, &login_, sessionId_.c_str(), destination.c_str()),
                  0);
        EXPECT_STREQ(detail.getFileName(), name.c_str());
        EXPECT_EQ(detail.getFileType(), '8');
        EXPECT_EQ(detail.getFileKind(), '1');

        FileList holder;
        if (plan == '2') {
            FileList top;
            ASSERT_EQ(api::getSecuritybackupFileList(&top, nullptr, &settings_, &client_, sessionId_.c_str(), "",
                                                     nullptr, nullptr, -1, -1, nullptr, nullptr, nullptr, nullptr,
                                                     false, nullptr, api::kSecurityListingTimeout),
                      0);
            ASSERT_EQ(top.getCount(), 1);
            EXPECT_STREQ(top.getFileData(0)->getAccountId(), accountId_.c_str());
            ASSERT_EQ(
                api::getSecuritybackupFileList(&holder, nullptr, &settings_, &client_, sessionId_.c_str(),
                                               top.getFileData(0)->getFileId(), nullptr, nullptr, -1, -1, "folder",
                                               nullptr, nullptr, nullptr, false, nullptr, api::kSecurityListingTimeout),
                0);
        } else {
            ASSERT_EQ(api::getFileList(&holder, nullptr, &settings_, &client_, &login_, sessionId_.c_str(),
                                       autobackupId_.c_str(), nullptr, nullptr, -1, -1, "folder", nullptr, nullptr,
                                       nullptr, '0', '0', '0', '1', '1', '1'),
                      0);
        }
        ASSERT_EQ(holder.getCount(), 1);
        EXPECT_EQ(holder.getFileData(0)->getFileId(), destination);

        // Asked again, the service gives the same folder.
        std::string again;
        ASSERT_EQ(api::setUploadFolder(&again, &settings_, &client_, sessionId_.c_str(), name.c_str()), 0);
        EXPECT_EQ(again, destination);
    }
}

// On a plan without the security area the automatic backups lie in the
// storage: each folder of the automatic-backup folder is listed as the
// storage's, with the storage's calls, never as an item of the security area.
TEST_F(ApiRootFoldersTest, TheSampleAccountsAutomaticBackupsListAsStorage) {
    svc().withState([this](fake::ServiceState& s) {
        s = fake::ServiceState();
        fake::addSampleAccount(s);
        fake::Account* account = s.findAccountByLoginId(fake::kSampleLoginId);
        account->plan = '1';
        accountId_ = account->accountId;
        sessionId_ = s.openSession(accountId_);
        return 0;
    });
    login_.setAccountId(accountId_.c_str());
    login_.setLoginId(fake::kSampleLoginId);
    login_.setSessionId(sessionId_.c_str());
    std::string destination;
    ASSERT_EQ(api::setUploadFolder(&destination, &settings_, &client_, sessionId_.c_str(), "trial-pc"), 0);
    ASSERT_EQ(roots(), 0);
    FileList backups;
    ASSERT_EQ(
        api::getFileList(&backups, nullptr, &settings_, &client_, &login_, sessionId_.c_str(), autobackup_.getFileId(),
                         nullptr, nullptr, -1, -1, "folder", nullptr, nullptr, nullptr, '0', '0', '0', '1', '1', '1'),
        0);
    ASSERT_EQ(backups.getCount(), 2);  // the sample's desktop and the new destination
    for (const auto& folder : backups) {
        SCOPED_TRACE(folder->getFilePath());
        EXPECT_FALSE(folder->isSecuritySpace());
        FileList inside;
        EXPECT_EQ(api::getFileList(&inside, nullptr, &settings_, &client_, &login_, sessionId_.c_str(),
                                   folder->getFileId(), nullptr, nullptr, -1, -1, nullptr, nullptr, nullptr, nullptr,
                                   '0', '0', '0', '1', '1', '1'),
                  0);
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

// The security area of a contract: the administrator adm001 and the users
// usr001 (with a manual-backup folder) and usr002 (without one).
class ApiManualBackupTest : public test::ApiFixture {
protected:
    void SetUp() override {
        ApiFixture::SetUp();
        svc().withState([this](fake::ServiceState& s) {
            fake::Account& one = s.addAccount("usr001", "password", "User One");
            one.authority = '1';
            fake::Account& two = s.addAccount("usr002", "password", "User Two");
            two.authority = '1';
            userOne_ = {one.accountId, s.openSession(one.accountId)};
            userTwo_ = {two.accountId, s.openSession(two.accountId)};

            fake::SecurityArea& area = s.security;
            const std::string admin = area.add("", "Admin", true, accountId_).id;
            const std::string adminManual = area.add(admin, "【手動バックアップ】", true, accountId_).id;
            fake::SecurityNode& adminFolder = area.add(adminManual, "管理者フォルダ", true, accountId_);
            adminFolder.parentFileType = '8';
            adminFolderId_ = adminFolder.id;

            const std::string first = area.add("", "User One", true, one.accountId).id;
            const std::string firstManual = area.add(first, "【手動バックアップ】", true, one.accountId).id;
            fake::SecurityNode& firstFolder = area.add(firstManual, "利用者フォルダ", true, one.accountId);
            firstFolder.parentFileType = '8';
            userOneFolderId_ = firstFolder.id;
            userOneFolderParentId_ = first;

            const std::string second = area.add("", "User Two", true, two.accountId).id;
            area.add(second, "Documents", true, two.accountId);
            return 0;
        });
    }

    // Logs `login_` in as one of the users.
    void loginAs(const std::pair<std::string, std::string>& user, const char* loginId) {
        login_.setAccountId(user.first.c_str());
        login_.setSessionId(user.second.c_str());
        login_.setLoginId(loginId);
        login_.setAuthority('1');
        settings_.setAccountId(user.first.c_str());
    }

    int manual(FileData* folder, bool create) {
        return api::getManualbackupfolder(folder, &settings_, &client_, &login_, create);
    }

    std::pair<std::string, std::string> userOne_, userTwo_;  // account id, session id
    std::string adminFolderId_, userOneFolderId_, userOneFolderParentId_;
};

TEST_F(ApiManualBackupTest, OwnFolderIsFoundByItsPath) {
    FileData folder;
    ASSERT_EQ(manual(&folder, false), 0);
    EXPECT_STREQ(folder.getFileId(), adminFolderId_.c_str());
    EXPECT_STREQ(folder.getFileName(), "管理者フォルダ");
    EXPECT_TRUE(folder.isManualbackupfolder());
    EXPECT_STREQ(folder.getAccountId(), accountId_.c_str());
    // The top of the area, the user's folder, the manual-backup folder; only folders below the top.
    const auto log = svc().requests();
    ASSERT_EQ(log.size(), 3u);
    EXPECT_EQ(log[0].path, "/service/qvd/securitybackup/folder/list");
    EXPECT_NE(log[0].query.find("&kind=&"), std::string::npos);
    EXPECT_NE(log[1].query.find("kind=folder"), std::string::npos);
    EXPECT_NE(log[2].query.find("kind=folder"), std::string::npos);

    loginAs(userOne_, "usr001");
    ASSERT_EQ(manual(&folder, false), 0);
    EXPECT_STREQ(folder.getFileId(), userOneFolderId_.c_str());
}

TEST_F(ApiManualBackupTest, MissingFolderIsRefusedOrCreated) {
    // usr001's folder of the right name, but not marked as directly inside
    // a manual-backup folder: it does not count.
    svc().withState([this](fake::ServiceState& s) {
        s.security.find(userOneFolderId_)->parentFileType = '1';
        return 0;
    });
    loginAs(userOne_, "usr001");
    FileData folder;
    folder.setFileId("kept");
    EXPECT_EQ(manual(&folder, false), 1106);
    EXPECT_STREQ(folder.getFileId(), "kept");
    EXPECT_NE(logText().find("\tgetManualbackupfolder\t"), std::string::npos);
    EXPECT_NE(logText().find("(RUREV217)"), std::string::npos);

    // usr002 has no manual-backup folder. With the create flag the service
    // is asked for it, the user's folder is made in it and read back.
    loginAs(userTwo_, "usr002");
    svc().clearRequests();
    ASSERT_EQ(manual(&folder, true), 0);
    EXPECT_STREQ(folder.getFileName(), "利用者フォルダ");
    EXPECT_TRUE(folder.isManualbackupfolder());
    EXPECT_STREQ(folder.getAccountId(), userTwo_.first.c_str());
    const std::string createdId = folder.getFileId();
    const auto log = svc().requests();
    ASSERT_EQ(log.size(), 5u);  // top, own folder, defaultfolder, create, detail
    EXPECT_EQ(log[2].path, "/service/qvd/defaultfolder");
    EXPECT_NE(log[2].query.find("target_folder=backup"), std::string::npos);
    EXPECT_EQ(log[3].method, "POST");
    EXPECT_NE(log[3].body.find("exists_flg=1"), std::string::npos);
    EXPECT_EQ(log[4].path, "/service/qvd/securitybackup/file/" + createdId);

    // Found from now on, without creating anything.
    FileData again;
    svc().clearRequests();
    ASSERT_EQ(manual(&again, false), 0);
    EXPECT_EQ(again.getFileId(), createdId);
    EXPECT_EQ(svc().requestCount(), 3u);
}

TEST_F(ApiManualBackupTest, TopFoldersAreLabelled) {
    FileList top;
    ASSERT_EQ(api::getSecuritySpacefolderList(&top, &settings_, &client_, &login_), 0);
    ASSERT_EQ(top.getCount(), 3);
    EXPECT_STREQ(top.getFileData(0)->getFileName(), "管理者フォルダ(adm001)");
    EXPECT_STREQ(top.getFileData(1)->getFileName(), "利用者フォルダ(usr001)");
    EXPECT_STREQ(top.getFileData(2)->getFileName(), "利用者フォルダ(usr002)");
    EXPECT_STREQ(top.getFileData(1)->getFilePath(), "/User One");  // the path keeps the service's name
}

TEST_F(ApiManualBackupTest, AdministratorSeesEveryUsersFolder) {
    FileData own;
    FileList list;
    ASSERT_EQ(api::getManualbackupfolderList(&own, &list, &settings_, &client_, &login_, false, true), 0);
    EXPECT_STREQ(own.getFileName(), "管理者フォルダ(adm001)");
    ASSERT_EQ(list.getCount(), 2);  // usr002 has none and is left out
    EXPECT_EQ(list.getResultAllCount(), 2);
    EXPECT_STREQ(list.getFileData(0)->getFileId(), adminFolderId_.c_str());
    EXPECT_STREQ(list.getFileData(0)->getFileName(), "管理者フォルダ(adm001)");
    const FileData* other = list.getFileData(1);
    EXPECT_STREQ(other->getFileId(), userOneFolderId_.c_str());
    EXPECT_STREQ(other->getFileName(), "利用者フォルダ(usr001)");
    EXPECT_STREQ(other->getLoginId(), "usr001");
    EXPECT_TRUE(other->isManualbackupfolder());

    // Without the all-users flag, only the own folder.
    FileList mine;
    ASSERT_EQ(api::getManualbackupfolderList(&own, &mine, &settings_, &client_, &login_, false, false), 0);
    ASSERT_EQ(mine.getCount(), 1);
    EXPECT_EQ(mine.getResultAllCount(), 1);

    // The variant that also gives the top of the area.
    FileList withRoot, topList;
    ASSERT_EQ(
        api::getManualbackupfolderListWithRoot(&own, &withRoot, &topList, &settings_, &client_, &login_, false, true),
        0);
    EXPECT_EQ(withRoot.getCount(), 2);
    ASSERT_EQ(topList.getCount(), 3);
    EXPECT_STREQ(topList.getFileData(2)->getFileName(), "利用者フォルダ(usr002)");
}

TEST_F(ApiManualBackupTest, UserGetsOneEntryAndFailuresStopTheList) {
    loginAs(userOne_, "usr001");
    for (bool allUsers : {false, true}) {
        FileData own;
        FileList list;
        ASSERT_EQ(api::getManualbackupfolderList(&own, &list, &settings_, &client_, &login_, false, allUsers), 0);
        ASSERT_EQ(list.getCount(), 1);
        EXPECT_STREQ(list.getFileData(0)->getFileName(), "利用者フォルダ(usr001)");
    }

    // A login without an account id: nothing, and nothing asked.
    svc().clearRequests();
    LoginData anonymous;
    anonymous.setSessionId(sessionId_.c_str());
    FileData own;
    FileList list;
    EXPECT_EQ(api::getManualbackupfolderList(&own, &list, &settings_, &client_, &anonymous, true, true), 0);
    EXPECT_EQ(list.getCount(), 0);
    EXPECT_EQ(svc().requestCount(), 0u);

    // The administrator's walk stops at the first refusal; what was added stays.
    login_.setAccountId(accountId_.c_str());
    login_.setSessionId(sessionId_.c_str());
    login_.setLoginId("adm001");
    login_.setAuthority('0');
    svc().injectFault("/service/qvd/securitybackup/folder/" + userOneFolderParentId_ + "/list", 1, statusFault(409, 9));
    EXPECT_EQ(api::getManualbackupfolderList(&own, &list, &settings_, &client_, &login_, false, true), 1135);
    ASSERT_EQ(list.getCount(), 1);
    EXPECT_STREQ(list.getFileData(0)->getFileId(), adminFolderId_.c_str());
}

}  // namespace
}  // namespace tenmori
