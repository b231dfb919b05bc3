#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <iterator>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "api/ApiStorage.h"
#include "backup/BackupRunFixture.h"
#include "core/Md5.h"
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

    // "status/reason" of an entry of a run list ("-" for none), "<missing>"
    // when the list does not hold it.
    static std::string stateOf(const BackupFileList& list, const std::string& relative) {
        const BackupFileData* entry = entryOf(list, relative);
        if (entry == nullptr) return "<missing>";
        std::string state(1, entry->getStatus() != 0 ? entry->getStatus() : '-');
        state += "/";
        state += entry->getErrorReason() != 0 ? entry->getErrorReason() : '-';
        return state;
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
// are never sent (whatever the hidden-files switch), a link to a file in the
// source is read through as that file under the link's name, a link to a
// folder in the source is not listed (the folder is, at its own place),
// loops, dangling links and FIFOs are left out, and a name that is not UTF-8
// fails its entry with "forbidden character" while the run goes on. Every
// file goes as not hidden. (Links leading out of the source: below.)
TEST_F(BackupCompareTest, TheScanReadsLocalNamesAndLinksByThePlatformsRules) {
    test::TempDir local;
    const std::string src = local.file("src");
    test::writeBackupTree(local.path(), {{"/src/plain.txt", "plain"},
                                         {"/src/.hidden.txt", "dot"},
                                         {"/src/.dotdir/inner.txt", "dot"},
                                         {"/src/._plain.txt", "fork"},
                                         {"/src/folder/target.txt", "target"}});
    ASSERT_EQ(::symlink((src + "/folder/target.txt").c_str(), (src + "/tofile.txt").c_str()), 0);
    ASSERT_EQ(::symlink((src + "/folder").c_str(), (src + "/todir").c_str()), 0);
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
        {"src/folder/target.txt", true, "target", 0},
        {"src/todir", false, nullptr, 0},
        {"src/todir/target.txt", false, nullptr, 0},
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

// Links in a backup source, one source per row: a link is followed only
// into the source; one leading out is listed as not backed up with the
// reason "no access" and nothing behind it is read or sent; a folder is
// listed once, at its own place, however many links lead to it, so loops
// and doubled links (each folder of a chain linking twice to the next)
// cost nothing. The run's file list says the same as the run.
TEST_F(BackupCompareTest, LinksAreFollowedOnlyIntoTheSource) {
    struct Row {
        const char* source;
        std::vector<std::pair<std::string, std::string>> links;   // link -> target, below the local folder
        std::vector<std::pair<const char*, const char*>> states;  // relative path -> "status/reason"
        int64_t listed;
        int code;
    };
    const std::vector<Row> rows = {
        {"s1",
         {{"/s1/etc", "/outside"}},
         {{"s1/etc", "2/4"}, {"s1/etc/secret.txt", "<missing>"}, {"s1/plain.txt", "1/-"}},
         4,
         kErrNoReadPermission},
        {"s2",
         {{"/s2/pw", "/outside/secret.txt"}},
         {{"s2/pw", "2/4"}, {"s2/plain.txt", "1/-"}},
         4,
         kErrNoReadPermission},
        {"s3",
         {{"/s3/alias", "/s3/real"}},
         {{"s3/alias", "<missing>"}, {"s3/alias/r.txt", "<missing>"}, {"s3/real/r.txt", "1/-"}},
         3,
         kOk},
        {"s4", {{"/s4/copy.txt", "/s4/real/r.txt"}}, {{"s4/copy.txt", "1/-"}, {"s4/real/r.txt", "1/-"}}, 4, kOk},
        {"s5", {{"/s5/real/up", "/s5"}}, {{"s5/real/up", "<missing>"}, {"s5/real/r.txt", "1/-"}}, 3, kOk},
        {"s6",
         {{"/s6/d0/a", "/s6/d1"},
          {"/s6/d0/b", "/s6/d1"},
          {"/s6/d1/a", "/s6/d2"},
          {"/s6/d1/b", "/s6/d2"},
          {"/s6/d2/a", "/s6/d3"},
          {"/s6/d2/b", "/s6/d3"}},
         {{"s6/d0/a", "<missing>"}, {"s6/d0/a/a/f.txt", "<missing>"}, {"s6/d3/f.txt", "1/-"}},
         3 + 4 + 4,
         kOk},
    };
    test::TempDir local;
    test::writeBackupTree(local.path(), {{"/outside/secret.txt", "secret!"}});
    for (const Row& row : rows) {
        SCOPED_TRACE(row.source);
        const std::string src = local.file(row.source);
        test::writeBackupTree(local.path(), {{"/" + std::string(row.source) + "/plain.txt", "plain"},
                                             {"/" + std::string(row.source) + "/real/r.txt", "real"}});
        if (std::string(row.source) == "s6") {
            for (int i = 0; i < 4; ++i) {
                test::writeBackupTree(local.path(), {{"/s6/d" + std::to_string(i) + "/f.txt", "f"}});
            }
        }
        for (const auto& [link, target] : row.links) {
            ASSERT_EQ(::symlink((local.path() + target).c_str(), (local.path() + link).c_str()), 0);
        }
        svc().clearRequests();
        const std::shared_ptr<BackupRun> run = runBackup(src);
        EXPECT_EQ(run->getCompletionCode(), row.code);
        const BackupFileList* list = run->runList();
        ASSERT_NE(list, nullptr);
        EXPECT_EQ(list->getCount(), row.listed);
        const std::unique_ptr<BackupFileList> saved = savedList(*run);
        const TreeMap stored = serverTree(destinationId);
        for (const auto& [relative, state] : row.states) {
            SCOPED_TRACE(relative);
            EXPECT_EQ(stateOf(*list, relative), state);
            EXPECT_EQ(stateOf(*saved, relative), state);
            // What was not backed up is not on the service either.
            EXPECT_EQ(stored.count("/" + std::string(relative)) != 0, std::string(state) == "1/-");
        }
        for (const auto& [path, content] : stored) EXPECT_NE(content, "secret!") << path;
        for (const std::string& name : uploadedNames()) EXPECT_NE(name, "secret.txt");
    }
}

// Two files whose names differ only in their Unicode normal form, which the
// service would keep under one NFC name: the one listed first goes, the
// other fails with the reason "other", never "forbidden character", which
// its name does not hold (and so do a folder's clash and what lies in it),
// the run says so, and a second run does not take the failed one for
// unchanged.
TEST_F(BackupCompareTest, ANameHeldInAnotherNormalFormFailsAndNeverEndsDone) {
    test::TempDir local;
    const std::string src = local.file("src");
    const std::string composed = "\xC3\xA9.txt";
    const std::string decomposed = "e\xCC\x81.txt";
    test::writeBackupTree(local.path(), {{"/src/" + composed, "composed"},
                                         {"/src/" + decomposed, "decomposed"},
                                         {"/src/\xC3\xA9/a.txt", "a"},
                                         {"/src/e\xCC\x81/b.txt", "b"}});
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        svc().clearRequests();
        const std::shared_ptr<BackupRun> run = runBackup(src);
        EXPECT_EQ(run->getCompletionCode(), kErrSystem);
        EXPECT_EQ(run->getHistoryData()->getErrorStatus(), kReasonOther);
        const BackupFileList* list = run->runList();
        ASSERT_NE(list, nullptr);
        const std::unique_ptr<BackupFileList> saved = savedList(*run);
        int done = 0;
        int failed = 0;
        for (const auto& entry : *saved) {
            const std::string state = stateOf(*saved, entry->getFileRelativePath());
            EXPECT_EQ(state, stateOf(*list, entry->getFileRelativePath()));
            EXPECT_NE(state, "2/3");
            if (state == "2/9") ++failed;
            if (state == (round == 0 ? "1/-" : "4/-") && !entry->getFolderFlg()) ++done;
        }
        // One file of each pair and the first folder's file are backed up;
        // the other file, the other folder and its file fail.
        EXPECT_EQ(done, 2);
        EXPECT_EQ(failed, 3);
        EXPECT_EQ(uploadedNames().size(), round == 0 ? 2u : 0u);
    }
    const TreeMap stored = serverTree(destinationId);
    ASSERT_EQ(stored.count("/src/" + composed), 1u);
    EXPECT_TRUE(stored.at("/src/" + composed) == "composed" || stored.at("/src/" + composed) == "decomposed");
    EXPECT_EQ(stored.count("/src/" + decomposed), 0u);
}

// A service that lost the destination may give its id to another folder
// later. A run that found the destination gone leaves the runs to it no
// claim on that id: the next run, to the new folder of the same id, sends
// every file, to be held md5 for md5. The same folder kept sends nothing.
TEST_F(BackupCompareTest, RunsToALostFolderGiveNothingToAFolderGivenItsId) {
    struct Row {
        const char* name;
        bool lost;
    };
    const Row rows[] = {{"the same folder", false}, {"lost, then its id given to another folder", true}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        test::TempDir local;
        const std::string src = local.file(std::string("src-") + (row.lost ? "lost" : "kept"));
        const TreeMap tree = {{"/a.txt", "a"}, {"/sub/b.txt", "bb"}};
        test::writeBackupTree(src, tree);
        ASSERT_EQ(runBackup(src)->getCompletionCode(), kOk);
        ASSERT_EQ(sentNames().size(), 2u);
        if (row.lost) {
            const fake::StorageNode lost = loseFolder(destinationId);
            EXPECT_EQ(runBackup(src)->getCompletionCode(), kErrBackupDestinationInvalid);
            giveIdAgain(lost, "新しいフォルダ");
        }
        svc().clearRequests();
        const std::shared_ptr<BackupRun> run = runBackup(src);
        EXPECT_EQ(run->getCompletionCode(), kOk);
        const std::set<std::string> every = {"a.txt", "b.txt"};
        EXPECT_EQ(sentNames(), row.lost ? every : std::set<std::string>());
        const std::string top = "/" + std::filesystem::path(src).filename().string();
        const TreeMap stored = storedFiles(destinationId);
        for (const auto& [path, content] : tree) {
            ASSERT_EQ(stored.count(top + path), 1u) << path;
            EXPECT_EQ(mallocMd5String(stored.at(top + path).c_str()), mallocMd5File((src + path).c_str())) << path;
        }
    }
}

// A run list keeps the low 32 bits of a time. A file dated before 1970 or
// from 2106 on is compared as the list keeps it: unchanged since the earlier
// run, it is not sent again; a file whose time changed is.
TEST_F(BackupCompareTest, TimesAreComparedAsTheRunListKeepsThem) {
    const int64_t times[] = {
        -86400 * 365 * 20,         -1,          0, 1700000000, 2147483648LL, 4294967295LL, 4294967296LL,
        4294967296LL + 1700000000, 8589934592LL};
    test::TempDir local;
    const std::string src = local.file("src");
    for (size_t i = 0; i < std::size(times); ++i) {
        const std::string name = "/src/t" + std::to_string(i) + ".txt";
        test::writeBackupTree(local.path(), {{name, "time"}});
        test::setFileTime(local.path() + name, times[i]);
        struct stat st {};
        ASSERT_EQ(::stat((local.path() + name).c_str(), &st), 0);
        ASSERT_EQ(st.st_mtime, times[i]) << "the file system cannot keep that time";
    }
    test::writeBackupTree(local.path(), {{"/src/touched.txt", "time"}});
    test::setFileTime(src + "/touched.txt", 4294967296LL + 7);
    writeEarlierRun(src, [](const BackupFileData&) { return kEntryDone; });
    test::setFileTime(src + "/touched.txt", 4294967296LL + 8);

    const std::shared_ptr<BackupRun> run = runBackup(src);
    EXPECT_EQ(run->getCompletionCode(), kOk);
    EXPECT_EQ(sentNames(), std::set<std::string>{"touched.txt"});
    const BackupFileList* list = run->runList();
    ASSERT_NE(list, nullptr);
    for (size_t i = 0; i < std::size(times); ++i) {
        EXPECT_EQ(stateOf(*list, "src/t" + std::to_string(i) + ".txt"), "4/-") << times[i];
    }
}

// An earlier run's file list that breaks off half-way gives nothing, not the
// records before the break: no file is taken for unchanged on a damaged list.
TEST_F(BackupCompareTest, ADamagedEarlierListGivesNothing) {
    test::TempDir local;
    const std::string src = local.file("src");
    TreeMap tree;
    for (int i = 0; i < 20; ++i) tree["/src/f" + std::to_string(i) + ".txt"] = "f";
    test::writeBackupTree(local.path(), tree);
    const std::string id = writeEarlierRun(src, [](const BackupFileData&) { return kEntryDone; });
    std::string listPath;
    for (const auto& item : std::filesystem::recursive_directory_iterator(test::dataFolder())) {
        if (item.path().filename() == "QVDBackupHistoryFileList.dat" && item.path().parent_path().filename() == id) {
            listPath = item.path().string();
        }
    }
    ASSERT_FALSE(listPath.empty());
    std::filesystem::resize_file(listPath, std::filesystem::file_size(listPath) / 2);

    const std::shared_ptr<BackupRun> run = runBackup(src);
    EXPECT_EQ(run->getCompletionCode(), kOk);
    EXPECT_EQ(sentNames().size(), 20u);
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
