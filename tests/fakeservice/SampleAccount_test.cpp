// The demo's sample account holds what the demo shows.
#include <gtest/gtest.h>

#include <regex>
#include <set>
#include <string>

#include "fakeservice/FakeService.h"
#include "fakeservice/MyNumberState.h"
#include "fakeservice/ServerFiles.h"

using namespace tenmori::fake;

namespace {

TEST(SampleAccount, HoldsJapaneseFoldersHundredsOfFilesNoticesAndBackups) {
    ServiceState state;
    addSampleAccount(state);
    const Account* account = state.findAccountByLoginId(kSampleLoginId);
    ASSERT_NE(account, nullptr);
    EXPECT_EQ(account->password, kSamplePassword);
    EXPECT_EQ(account->authority, '0');
    EXPECT_EQ(account->plan, '2');
    EXPECT_FALSE(account->email.empty());

    // The four roots of the storage, one of each type.
    std::set<char> rootTypes;
    for (const StorageNode* root : state.children("")) {
        EXPECT_TRUE(root->folder);
        rootTypes.insert(root->fileType);
    }
    EXPECT_EQ(rootTypes, (std::set<char>{'1', '2', 'd', '3'}));

    size_t files = 0;
    size_t japaneseFolders = 0;
    for (const StorageNode* root : state.children("")) {
        for (const StorageNode* node : state.descendants(root->id)) {
            if (!node->folder) {
                ++files;
                EXPECT_FALSE(node->content.empty());
            } else if (static_cast<unsigned char>(node->name[0]) >= 0xE0) {
                ++japaneseFolders;  // a three-byte UTF-8 character first
            }
        }
    }
    EXPECT_GE(files, 200u);
    EXPECT_LE(files, 700u);
    EXPECT_GE(japaneseFolders, 10u);

    // The my folder's documents hold the folder of records the list pages
    // through, named in an order that differs from their save times'.
    const StorageNode* my = nullptr;
    for (const StorageNode* root : state.children("")) {
        if (root->fileType == '1') my = root;
    }
    ASSERT_NE(my, nullptr);
    const StorageNode* documents = state.findChild(my->id, kSampleArchiveParent);
    ASSERT_NE(documents, nullptr);
    const StorageNode* archive = state.findChild(documents->id, kSampleArchiveFolder);
    ASSERT_NE(archive, nullptr);
    const std::vector<const StorageNode*> records = state.children(archive->id);
    ASSERT_EQ(records.size(), static_cast<size_t>(kSampleArchiveItems));
    std::set<std::string> names;
    std::set<std::string> saveTimes;
    for (const StorageNode* record : records) {
        names.insert(record->name);
        saveTimes.insert(record->saveTime);
    }
    EXPECT_EQ(names.size(), records.size());
    EXPECT_EQ(saveTimes.size(), records.size());
    EXPECT_EQ(*names.begin(), "記録_001.txt");

    EXPECT_GE(state.notices.messages.size(), 2u);
    EXPECT_FALSE(state.notices.shares.empty());
    size_t runs = 0;
    for (const auto& [id, run] : state.backupRuns) {
        EXPECT_EQ(run.accountId, account->accountId);
        EXPECT_TRUE(run.ended);
        ++runs;
    }
    EXPECT_EQ(runs, 2u);
    EXPECT_EQ(state.restorePoints.size(), 4u);
    for (const RestorePoint& point : state.restorePoints) EXPECT_FALSE(point.entries.empty());

    // The security area: the owner's top folder, the manual backups with
    // their contracts (stored items, in the service's paths) and a
    // computer's automatic backups.
    const std::vector<const SecurityNode*> tops = state.security.children("");
    ASSERT_EQ(tops.size(), 1u);
    EXPECT_EQ(state.security.fileTypeOf(*tops[0]), '3');
    std::set<std::string> securityNames;
    for (const SecurityNode* node : state.security.below(tops[0]->id)) {
        securityNames.insert(node->name);
        if (node->name == "契約書_01.pdf") {
            EXPECT_EQ(state.security.fileTypeOf(*node), '9');
            EXPECT_EQ(state.security.pathOf(*node, state.serviceShapedPaths),
                      "//セキュリティフォルダ/【手動バックアップ】/管理者フォルダ/契約書/契約書_01.pdf");
        }
        if (node->name == kSampleSecurityComputer) {
            EXPECT_EQ(state.security.fileTypeOf(*node), '8');
        }
    }
    for (const char* name :
         {kManualBackupName, "管理者フォルダ", kSampleSecurityFolder, "契約書_01.pdf", kSampleSecurityComputer}) {
        EXPECT_EQ(securityNames.count(name), 1u) << name;
    }
    // The version file of the web site is there for the update check.
    EXPECT_NE(state.findWebFile(kVersionFilePath), nullptr);
}

// The sample's MyNumber records keep their birthdays as the service does,
// "yyyy/MM/dd", for the employees and their families alike.
TEST(SampleAccount, MyNumberBirthdaysAsTheServiceKeepsThem) {
    ServiceState state;
    addSampleAccount(state);
    const std::regex date("[0-9]{4}/[0-9]{2}/[0-9]{2}");
    size_t people = 0;
    for (const auto& [id, employee] : state.myNumber.employees) {
        EXPECT_TRUE(std::regex_match(employee.birthday, date)) << employee.birthday;
        ++people;
        for (const MyNumberFamily& member : employee.families) {
            EXPECT_TRUE(std::regex_match(member.birthday, date)) << member.birthday;
            ++people;
        }
    }
    EXPECT_GE(people, 5u);
}

}  // namespace
