// The session-end steps of workers, and the display paths of stored items.
#include <gtest/gtest.h>

#include <regex>

#include "browser/EngineFixture.h"
#include "core/FileData.h"
#include "core/FileList.h"
#include "core/LoginData.h"
#include "ui/ClientPath.h"
#include "ui/SessionEnd.h"

namespace tenmori {
namespace {

class SessionEndTest : public test::EngineFixture {};

TEST_F(SessionEndTest, StepsFollowTheCode) {
    struct Case {
        int code;
        bool forgets;   // the terminal id of the account is emptied
        bool endsHere;  // logout on the service, logout line, login cleared
    };
    const Case cases[] = {{1132, true, true}, {1133, false, true}, {9006, false, false}, {1106, false, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        SetUp();
        settings_.setTerminalAuthId("TERM-1");
        const SessionIds ids = sessionIdsOf(*login);
        EXPECT_EQ(endSessionAfter(c.code, &settings_, &client_, login.get(), ids), c.code);

        std::string account;
        std::string terminal;
        ASSERT_TRUE(
            settings_.getTerminalAuthData(settings_.searchTerminalAuthData(accountId_.c_str()), &account, &terminal));
        EXPECT_EQ(terminal, c.forgets ? "" : "TERM-1");
        const auto logouts = requestsMatching("/service/qvd/login");
        ASSERT_EQ(logouts.size(), c.endsHere ? 1u : 0u);
        if (c.endsHere) {
            EXPECT_EQ(logouts[0].method, "DELETE");
            EXPECT_EQ(logouts[0].header("X-QVD-Session-id"), sessionId_);
            EXPECT_TRUE(std::regex_search(logText(), std::regex("ログアウト.*loginId:adm001\taccountId:" + accountId_)))
                << logText();
            EXPECT_EQ(login->getSessionId(), nullptr);
            EXPECT_EQ(login->getAccountId(), nullptr);
            // The session is gone on the service too.
            const bool open =
                svc().withState([&](fake::ServiceState& s) { return s.accountOfSession(sessionId_) != nullptr; });
            EXPECT_FALSE(open);
        } else {
            EXPECT_STREQ(login->getSessionId(), sessionId_.c_str());
            EXPECT_EQ(logText().find("ログアウト"), std::string::npos);
        }
    }
}

// 1132 from a worker that does not end the session itself: only the terminal
// id goes, saved, and another record is saved under a lock of its own.
TEST_F(SessionEndTest, ForgettingTheTerminalIdOnlyOn1132) {
    settings_.setTerminalAuthId("TERM-1");
    EXPECT_EQ(forgetTerminalAuthId(1133, &settings_), 1133);
    EXPECT_EQ(settings_.getTerminalAuthId().value_or("?"), "TERM-1");
    EXPECT_EQ(forgetTerminalAuthId(1132, &settings_), 1132);
    EXPECT_EQ(settings_.getTerminalAuthId().value_or("?"), "");
    EXPECT_TRUE(requestsMatching("/service/qvd/login").empty());
    ConnectSettings other;
    EXPECT_EQ(&settingsSaveLock(&settings_), &settingsSaveLock(&settings_));
    EXPECT_NE(&settingsSaveLock(&settings_), &settingsSaveLock(&other));
}

TEST(ClientPath, BackupAreasShowBelowTheVirtualRoots) {
    struct Case {
        const char* what;
        const char* path;
        const char* idPath;
        char fileType;
        char authority;
        bool own;
        const char* displayPath;
        const char* shownIdPath;
    };
    const Case cases[] = {
        {"administrator's own manual backup", "//セキュリティフォルダ/【手動バックアップ】/管理者フォルダ/docs/a.txt",
         "//11/22/33/44", '8', '0', true, "//手動バックアップ/管理者フォルダ(admin01)/docs/a.txt",
         "//virtualManualbackupfolder/33/44"},
        {"user's automatic backup", "//セキュリティフォルダ/PC1/x", "//5/6", '3', '1', true, "//自動バックアップ/PC1/x",
         "//5/6"},
        {"administrator's own automatic backup", "//セキュリティフォルダ/PC1/x", "//5/6", '3', '0', true,
         "//自動バックアップ/管理者フォルダ(admin01)/PC1/x", "//virtualAutobackupfolder/5/6"},
        {"another user's automatic backup seen by an administrator", "//セキュリティフォルダ/PC2/y", "//5/7", '3', '0',
         false, "//自動バックアップ/利用者フォルダ(user07)/PC2/y", "//virtualAutobackupfolder/5/7"},
        {"the automatic-backup root itself", "//自動バックアップ", "//virtualAutobackupfolder", '3', '0', true,
         "//自動バックアップ", "//virtualAutobackupfolder"},
        {"outside the security area", "//マイフォルダ/a", "//1/2", '9', '0', true, "//マイフォルダ/a", "//1/2"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        LoginData login;
        login.setAccountId("ACC-OWN");
        login.setLoginId("admin01");
        login.setAuthority(c.authority);
        FileData item;
        item.setFilePath(c.path);
        item.setFileIdPath(c.idPath);
        item.setFileType(c.fileType);
        item.setAccountId(c.own ? "ACC-OWN" : "ACC-OTHER");
        FileList autoFolders;
        FileData owner;
        owner.setAccountId("ACC-OTHER");
        owner.setLoginId("user07");
        autoFolders.addFileData(&owner);
        const ClientDisplayPath shown = convertFilePathToClientPath(item, login, &autoFolders, nullptr);
        EXPECT_EQ(shown.displayPath, c.displayPath);
        EXPECT_EQ(shown.idPath, c.shownIdPath);
    }
}

TEST(ClientPath, UniqueTextsAreUuids) {
    const std::string a = getUniqString();
    EXPECT_TRUE(std::regex_match(a, std::regex("[0-9A-F]{8}-[0-9A-F]{4}-4[0-9A-F]{3}-[89AB][0-9A-F]{3}-[0-9A-F]{12}")))
        << a;
    EXPECT_NE(a, getUniqString());
}

}  // namespace
}  // namespace tenmori
