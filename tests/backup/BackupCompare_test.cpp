#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <set>
#include <string>

#include "api/ApiStorage.h"
#include "backup/BackupRunFixture.h"
#include "core/ResultCodes.h"

namespace tenmori {
namespace {

using test::TreeMap;

class BackupCompareTest : public test::BackupRunFixture {
protected:
    static std::set<std::string> sentNames() {
        const std::vector<std::string> names = uploadedNames();
        return {names.begin(), names.end()};
    }

    // The files below a backup destination of the storage or of the
    // security area, by their paths below it.
    static TreeMap storedFiles(const std::string& destination) {
        return svc().withState([&](fake::ServiceState& s) {
            TreeMap files;
            if (const fake::StorageNode* top = s.findNode(destination)) {
                const std::string root = s.pathOf(*top);
                for (const fake::StorageNode* node : s.descendants(destination)) {
                    if (!node->folder) files[s.pathOf(*node).substr(root.size())] = node->content;
                }
            } else if (const fake::SecurityNode* area = s.security.find(destination)) {
                const std::string root = s.security.pathOf(*area);
                for (const fake::SecurityNode* node : s.security.below(destination)) {
                    if (!node->folder) files[s.security.pathOf(*node).substr(root.size())] = node->content;
                }
            }
            return files;
        });
    }

    // Deletes the stored file of that name below a destination.
    static void removeStored(const std::string& destination, const std::string& name) {
        svc().withState([&](fake::ServiceState& s) {
            for (const fake::StorageNode* node : s.descendants(destination)) {
                if (node->name == name) {
                    s.removeNode(std::string(node->id));
                    return 0;
                }
            }
            for (const fake::SecurityNode* node : s.security.below(destination)) {
                if (node->name == name) {
                    s.security.remove(std::string(node->id));
                    return 0;
                }
            }
            return 0;
        });
    }
};

// A re-run against an earlier run whose listing order has changed since
// (its files recorded in reverse), with one file recorded as not completed:
// each file is compared by its path, and only what changed, what is new and
// what did not complete goes again. The file saved by writing a new copy
// and renaming it over the old one (same size, new time), which the changed
// order puts behind its new neighbours, goes too.
TEST_F(BackupCompareTest, AReRunSendsWhatChangedAndWhatDidNotComplete) {
    test::TempDir local;
    const std::string src = local.file("src");
    test::writeBackupTree(local.path(), {{"/src/unchanged.txt", "same"},
                                         {"/src/touched.txt", "touch"},
                                         {"/src/grown.txt", "grow"},
                                         {"/src/failed.txt", "fail"},
                                         {"/src/renamed.txt", "old!"},
                                         {"/src/sub/kept.txt", "kept"}});
    for (const char* name : {"unchanged.txt", "touched.txt", "grown.txt", "failed.txt", "renamed.txt"}) {
        test::setFileTime(src + "/" + name, 1700000000);
    }
    test::setFileTime(src + "/sub/kept.txt", 1700000000);
    writeEarlierRun(
        src,
        [](const BackupFileData& entry) {
            return std::string(entry.getFileName()) == "failed.txt" ? kEntryNotCompleted : kEntryDone;
        },
        true);

    test::setFileTime(src + "/touched.txt", 1700000100);
    test::writeWholeFile(src + "/grown.txt", "grown");
    test::setFileTime(src + "/grown.txt", 1700000000);
    test::writeWholeFile(src + "/a-new.txt", "new");
    test::writeWholeFile(src + "/renamed.txt.part", "new!");
    test::setFileTime(src + "/renamed.txt.part", 1700000200);
    ASSERT_EQ(::rename((src + "/renamed.txt.part").c_str(), (src + "/renamed.txt").c_str()), 0);

    const std::shared_ptr<BackupRun> run = runBackup(src);
    EXPECT_EQ(run->getCompletionCode(), kOk);
    const std::set<std::string> expected = {"touched.txt", "grown.txt", "failed.txt", "renamed.txt", "a-new.txt"};
    EXPECT_EQ(sentNames(), expected);
    const BackupFileList* list = run->runList();
    ASSERT_NE(list, nullptr);
    const struct {
        const char* relative;
        char status;
    } cases[] = {
        {"src/unchanged.txt", kEntryNoDifference},
        {"src/sub/kept.txt", kEntryNoDifference},
        {"src/touched.txt", kEntryDone},
        {"src/grown.txt", kEntryDone},
        {"src/failed.txt", kEntryDone},
        {"src/renamed.txt", kEntryDone},
        {"src/a-new.txt", kEntryDone},
    };
    for (const auto& c : cases) {
        const BackupFileData* entry = entryOf(*list, c.relative);
        ASSERT_NE(entry, nullptr) << c.relative;
        EXPECT_EQ(entry->getStatus(), c.status) << c.relative;
    }
    EXPECT_EQ(serverTree(destinationId).at("/src/renamed.txt"), "new!");
}

// The scan's rules for this platform, one tree: names beginning with "."
// are never sent (whatever the hidden-files switch), links are read through
// (a link to a file as that file under the link's name, a link to a folder
// as that folder, never into a folder further up the path), dangling links
// and FIFOs are left out, and a name that is not UTF-8 fails its entry with
// "forbidden character" while the run goes on. Every file goes as not hidden.
TEST_F(BackupCompareTest, TheScanReadsLocalNamesAndLinksByThePlatformsRules) {
    test::TempDir local;
    const std::string src = local.file("src");
    test::writeBackupTree(local.path(), {{"/src/plain.txt", "plain"},
                                         {"/src/.hidden.txt", "dot"},
                                         {"/src/.dotdir/inner.txt", "dot"},
                                         {"/src/._plain.txt", "fork"},
                                         {"/outside/target.txt", "target"},
                                         {"/outside/folder/in.txt", "in"}});
    ASSERT_EQ(::symlink((local.path() + "/outside/target.txt").c_str(), (src + "/tofile.txt").c_str()), 0);
    ASSERT_EQ(::symlink((local.path() + "/outside/folder").c_str(), (src + "/todir").c_str()), 0);
    ASSERT_EQ(::symlink(src.c_str(), (src + "/cycle").c_str()), 0);
    ASSERT_EQ(::symlink((local.path() + "/missing").c_str(), (src + "/dangling").c_str()), 0);
    ASSERT_EQ(::mkfifo((src + "/fifo").c_str(), 0600), 0);
    test::writeWholeFile(src + "/bad\xff.txt", "latin1");
    backupSettings->setHideFileBackupFlg(true);

    const std::shared_ptr<BackupRun> run = runBackup(src);
    const BackupFileList* list = run->runList();
    ASSERT_NE(list, nullptr);
    const TreeMap sent = serverTree(destinationId);
    const struct {
        const char* relative;
        bool listed;
        const char* stored;  // what the service holds under the name, null: nothing
        char reason;
    } cases[] = {
        {"src/plain.txt", true, "plain", 0},
        {"src/.hidden.txt", false, nullptr, 0},
        {"src/.dotdir", false, nullptr, 0},
        {"src/.dotdir/inner.txt", false, nullptr, 0},
        {"src/._plain.txt", false, nullptr, 0},
        {"src/tofile.txt", true, "target", 0},
        {"src/todir", true, "/", 0},
        {"src/todir/in.txt", true, "in", 0},
        {"src/cycle", false, nullptr, 0},
        {"src/dangling", false, nullptr, 0},
        {"src/fifo", false, nullptr, 0},
        {"src/bad\xff.txt", true, nullptr, kReasonForbiddenCharacter},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.relative);
        const BackupFileData* entry = entryOf(*list, c.relative);
        EXPECT_EQ(entry != nullptr, c.listed);
        const auto stored = sent.find("/" + std::string(c.relative));
        EXPECT_EQ(stored != sent.end(), c.stored != nullptr);
        if (c.stored != nullptr && stored != sent.end()) {
            EXPECT_EQ(stored->second, c.stored);
        }
        if (entry != nullptr) {
            EXPECT_EQ(entry->getErrorReason(), c.reason);
        }
    }
    EXPECT_EQ(list->getCount(), 5);
    // The one refused name makes the run end with its kind of failure.
    EXPECT_EQ(run->getCompletionCode(), kErrBackupFolderNameForbidden);
    EXPECT_EQ(run->getHistoryData()->getErrorStatus(), '3');
    for (const auto& request : requestsMatching(test::kBackupUploadPath)) {
        EXPECT_EQ(fieldOf(request, "hidden_flg"), "0");
    }
}

// With the check against the service on, a file recorded as done is sent
// again when its stored copy was deleted on the service; the markers of the
// run are gone once it has ended. The destination is the one the setup
// obtains: on the plan with the security area the markers list it through
// that area.
TEST_F(BackupCompareTest, AFileDeletedOnTheServiceIsSentAgain) {
    for (const char plan : {'1', '2'}) {
        SCOPED_TRACE(plan);
        svc().withState([&](fake::ServiceState& s) {
            s.findAccount(accountId_)->plan = plan;
            return 0;
        });
        login_.setPlan(plan);
        ASSERT_EQ(api::setUploadFolder(&destinationId, &settings_, &client_, sessionId_.c_str(),
                                       (std::string("業務PC") + plan).c_str()),
                  kOk);
        backupSettings->setToFolderId(destinationId.c_str());
        backupSettings->setServerFileExistsCheckFlg(true);
        test::TempDir local;
        const std::string src = local.file("src");
        const TreeMap tree = {{"/src/a.txt", "a"}, {"/src/sub/b.txt", "b"}, {"/src/sub/c.txt", "c"}};
        test::writeBackupTree(local.path(), tree);
        ASSERT_EQ(runBackup(src)->getCompletionCode(), kOk);
        EXPECT_EQ(storedFiles(destinationId), tree);
        removeStored(destinationId, "b.txt");
        svc().clearRequests();

        const std::shared_ptr<BackupRun> run = runBackup(src);
        EXPECT_EQ(run->getCompletionCode(), kOk);
        EXPECT_EQ(sentNames(), std::set<std::string>{"b.txt"});
        EXPECT_EQ(storedFiles(destinationId), tree);
        const BackupFileList* list = run->runList();
        ASSERT_NE(list, nullptr);
        EXPECT_EQ(entryOf(*list, "src/a.txt")->getStatus(), kEntryNoDifference);
        EXPECT_EQ(entryOf(*list, "src/sub/c.txt")->getStatus(), kEntryNoDifference);
        EXPECT_EQ(entryOf(*list, "src/sub/b.txt")->getStatus(), kEntryDone);
        std::string markers;
        ASSERT_EQ(BackupRun::makeServerFileListOutputPath(&markers, test::kBackupAddDate, false), kOk);
        EXPECT_FALSE(std::filesystem::exists(markers));
        EXPECT_EQ(prompts.count(), 0);
    }
}

}  // namespace
}  // namespace tenmori
