// The restore engine against the stand-in: pages, files on disk, the
// history and detail file, hostile paths, links, cancel and failure kinds.
#include <gtest/gtest.h>
#include <unistd.h>

#include <ctime>
#include <filesystem>
#include <regex>

#include "backup/RestoreRunFixture.h"
#include "common/TestEnv.h"
#include "storage/HistoryFiles.h"

namespace tenmori::test {
namespace {

namespace fs = std::filesystem;

class RestoreRunTest : public RestoreRunFixture {
protected:
    // 110 empty folders first (a first page of folders only), then a folder
    // of 140 files of several sizes, one of them spanning three ranges.
    void buildLargeTree() {
        for (int i = 0; i < 110; ++i) addFolder(folderId, "d" + std::to_string(1000 + i));
        const std::string docs = addFolder(folderId, "文書");
        for (int i = 0; i < 140; ++i) {
            std::string content(static_cast<size_t>(i * 37 % 5000), static_cast<char>('a' + i % 26));
            if (i == 7) content = std::string(2 * RestoreRun::kRangeSize + 1, 'z');
            addTimedFile(docs, "f" + std::to_string(i) + ".txt", content, 1600000000 + i);
        }
        takePoint();
    }

    // Files left beside their places by an unfinished download.
    static std::vector<std::string> temporaryLeftovers(const std::string& folder) {
        std::vector<std::string> found;
        const std::regex temporary(R"(.*\.[0-9]+$)");
        for (const auto& item : fs::recursive_directory_iterator(folder)) {
            if (std::regex_match(item.path().filename().string(), temporary)) found.push_back(item.path());
        }
        return found;
    }
};

TEST_F(RestoreRunTest, RestoresEveryPageIntoAnEmptyFolderAndRecordsTheRun) {
    buildLargeTree();
    const std::string target = makeLocalFolder("restore-empty");
    HistoryData* record = addRun(target);
    const auto run = runToEnd(*record);

    const RestoreRunOutcome outcome = run->outcome();
    EXPECT_EQ(outcome.result, kOk);
    EXPECT_EQ(outcome.status, '1');
    EXPECT_EQ(localTree(target), serverTree(folderId));
    EXPECT_EQ(mtimeOf(target + "/文書/f12.txt"), 1600000012);
    EXPECT_EQ(run->backupFileCount(), 251);
    EXPECT_EQ(run->completedFileCount(), 140);

    // Three pages and the empty one that ends the list.
    const auto pages = requestsMatching("/service/qvd/autobackup/.*/restore");
    ASSERT_EQ(pages.size(), 4u);
    EXPECT_NE(pages[2].query.find("offset=200"), std::string::npos);

    // The history on disk: the run completed, its detail file all done.
    HistoryList saved;
    ASSERT_EQ(getRestoreHistoryList(&saved, accountId_.c_str(), -1, -1), kOk);
    ASSERT_EQ(saved.getCount(), 1);
    EXPECT_EQ(saved.getHistoryData(0)->getStatus(), '1');
    EXPECT_EQ(record->getFileCount(), 251);
    const std::unique_ptr<BackupFileList> owned = detailOf(*record);
    const BackupFileList& detail = *owned;
    ASSERT_EQ(detail.getCount(), 251);
    for (int64_t i = 0; i < detail.getCount(); ++i) {
        ASSERT_EQ(detail.getBackupFileData(i)->getStatus(), '1') << i;
    }
    // Folders first.
    EXPECT_STREQ(detail.getBackupFileData(0)->getFileRelativePath(), "d1000");
}

TEST_F(RestoreRunTest, ReplacesChangedFilesAndLeavesNoTemporaryFile) {
    const std::string docs = addFolder(folderId, "docs");
    addTimedFile(docs, "a.txt", "original a", 1500000000);
    addTimedFile(folderId, "b.bin", std::string(RestoreRun::kRangeSize + 5, 'b'), 1500000100);
    takePoint();
    const std::string target = makeLocalFolder("restore-over");
    fs::create_directories(target + "/docs");
    writeWholeFile(target + "/docs/a.txt", "changed locally, longer than before");
    writeWholeFile(target + "/b.bin", "short");
    writeWholeFile(target + "/mine.txt", "not in the restore point");

    const auto run = runToEnd(*addRun(target));
    EXPECT_EQ(run->outcome().status, '1');
    EXPECT_EQ(readWholeFile(target + "/docs/a.txt"), "original a");
    EXPECT_EQ(readWholeFile(target + "/b.bin"), std::string(RestoreRun::kRangeSize + 5, 'b'));
    EXPECT_EQ(readWholeFile(target + "/mine.txt"), "not in the restore point");
    EXPECT_TRUE(temporaryLeftovers(target).empty());
}

TEST_F(RestoreRunTest, AShortPageSkipsNothing) {
    const std::string docs = addFolder(folderId, "docs");
    for (int i = 0; i < 180; ++i) addTimedFile(docs, "n" + std::to_string(i), std::to_string(i), 1400000000);
    takePoint();
    svc().withState([](fake::ServiceState& s) {
        s.restorePageSizes = {60};
        return 0;
    });
    const std::string target = makeLocalFolder("restore-short");
    const auto run = runToEnd(*addRun(target));
    EXPECT_EQ(run->outcome().status, '1');
    EXPECT_EQ(run->fileCount(), 181);
    EXPECT_EQ(localTree(target), serverTree(folderId));
    const auto pages = requestsMatching("/service/qvd/autobackup/.*/restore");
    ASSERT_GE(pages.size(), 2u);
    EXPECT_NE(pages[1].query.find("offset=60"), std::string::npos) << pages[1].query;
}

TEST_F(RestoreRunTest, HostileRelativePathsFailTheirEntryAndMakeNothingOutside) {
    struct Case {
        const char* relativePath;
        bool folder;
    };
    const Case cases[] = {
        {"..:..:escaped.txt", false}, {"a:/etc:x", false}, {"a::b.txt", false}, {"..", true}, {"", false},
        {"ok:..:..:up.txt", false},
    };
    std::vector<fake::RestoreEntry> entries;
    int n = 0;
    for (const Case& c : cases) {
        fake::RestoreEntry entry;
        entry.fileId = "hostile" + std::to_string(n++);
        entry.relativePath = c.relativePath;
        entry.name = "x";
        entry.folder = c.folder;
        entry.content = "payload";
        entries.push_back(entry);
    }
    fake::RestoreEntry fine;
    fine.fileId = "fine";
    fine.relativePath = "fine.txt";
    fine.name = "fine.txt";
    fine.content = "fine";
    entries.push_back(fine);
    takePointOf(entries);

    const std::string outer = makeLocalFolder("restore-hostile");
    const std::string target = outer + "/in/dest";
    fs::create_directories(target);
    HistoryData* record = addRun(target);
    const auto run = runToEnd(*record);

    EXPECT_EQ(readWholeFile(target + "/fine.txt"), "fine");
    const std::unique_ptr<BackupFileList> owned = detailOf(*record);
    const BackupFileList& detail = *owned;
    ASSERT_EQ(detail.getCount(), static_cast<int64_t>(entries.size()));
    for (int64_t i = 0; i < detail.getCount(); ++i) {
        const BackupFileData* entry = detail.getBackupFileData(i);
        if (std::string(entry->getFileRelativePath()) == "fine.txt") continue;
        EXPECT_EQ(entry->getStatus(), '2') << entry->getFileRelativePath();
        EXPECT_EQ(entry->getErrorReason(), '9') << entry->getFileRelativePath();
    }
    // Nothing beside the destination or above it.
    EXPECT_EQ(localTree(outer), (TreeMap{{"/in", "/"}, {"/in/dest", "/"}, {"/in/dest/fine.txt", "fine"}}));
    EXPECT_EQ(run->outcome().result, kErrSystem);
    EXPECT_EQ(run->outcome().reason, '9');
}

TEST_F(RestoreRunTest, NeverWritesThroughALinkAtTheTemporaryOrTheFinalName) {
    addTimedFile(folderId, "linked.txt", "restored", 1500000000);
    addTimedFile(folderId, "planted.txt", "restored too", 1500000000);
    takePoint();
    const std::string outer = makeLocalFolder("restore-links");
    const std::string target = outer + "/dest";
    fs::create_directories(target);
    writeWholeFile(outer + "/victim", "keep me");
    writeWholeFile(outer + "/victim2", "keep me too");
    fs::create_symlink(outer + "/victim", target + "/linked.txt");
    // Links at every temporary name the next minute could give.
    const std::time_t now = std::time(nullptr);
    for (std::time_t t = now; t < now + 60; ++t) {
        fs::create_symlink(outer + "/victim2", target + "/planted.txt." + std::to_string(static_cast<long>(t)));
    }

    runToEnd(*addRun(target));
    EXPECT_EQ(readWholeFile(outer + "/victim"), "keep me");
    EXPECT_EQ(readWholeFile(outer + "/victim2"), "keep me too");
    // The link at the final name was replaced by the restored file.
    EXPECT_FALSE(fs::is_symlink(target + "/linked.txt"));
    EXPECT_EQ(readWholeFile(target + "/linked.txt"), "restored");
    EXPECT_FALSE(fs::exists(fs::symlink_status(target + "/planted.txt")) &&
                 fs::is_symlink(fs::symlink_status(target + "/planted.txt")));
}

TEST_F(RestoreRunTest, AFolderWhereAFileGoesFailsTheEntryAndStaysIntact) {
    addTimedFile(folderId, "report.txt", "restored", 1500000000);
    takePoint();
    const std::string target = makeLocalFolder("restore-folder-in-way");
    fs::create_directories(target + "/report.txt");
    writeWholeFile(target + "/report.txt/inside", "mine");

    HistoryData* record = addRun(target);
    const auto run = runToEnd(*record);
    EXPECT_EQ(readWholeFile(target + "/report.txt/inside"), "mine");
    EXPECT_TRUE(temporaryLeftovers(target).empty());
    const std::unique_ptr<BackupFileList> owned = detailOf(*record);
    const BackupFileList& detail = *owned;
    ASSERT_EQ(detail.getCount(), 1);
    EXPECT_EQ(detail.getBackupFileData(0)->getStatus(), '2');
    EXPECT_EQ(detail.getBackupFileData(0)->getErrorReason(), '9');
    EXPECT_EQ(run->outcome().status, '2');
}

TEST_F(RestoreRunTest, CancelStopsBeforeTheNextRangeAndEndsTheRunAsInterrupted) {
    setMultiplicity("1");
    addTimedFile(folderId, "big.bin", std::string(3 * RestoreRun::kRangeSize, 'q'), 1500000000);
    for (int i = 0; i < 5; ++i) addTimedFile(folderId, "s" + std::to_string(i), "small", 1500000000);
    takePoint();
    std::atomic<bool> release{false};
    fake::Fault hold;
    hold.holdUntil = &release;
    svc().injectFault("/service/qvd/autobackup/.*/download", 1, hold);

    const std::string target = makeLocalFolder("restore-cancel");
    HistoryData* record = addRun(target);
    std::shared_ptr<RestoreRun> run = RestoreRun::create(records(), *record);
    run->asyncRestore();
    ASSERT_TRUE(waitFor([] { return requestsMatching("/service/qvd/autobackup/.*/download").size() == 1; }));
    run->cancel();
    release = true;
    ASSERT_TRUE(run->waitUntilFinished(std::chrono::seconds(30)));

    EXPECT_EQ(requestsMatching("/service/qvd/autobackup/.*/download").size(), 1u);
    EXPECT_EQ(run->outcome().status, '2');
    EXPECT_EQ(run->outcome().reason, '1');
    EXPECT_EQ(run->outcome().result, kOk);
    EXPECT_TRUE(temporaryLeftovers(target).empty());
    EXPECT_FALSE(fs::exists(target + "/big.bin"));
    HistoryList saved;
    ASSERT_EQ(getRestoreHistoryList(&saved, accountId_.c_str(), -1, -1), kOk);
    ASSERT_EQ(saved.getCount(), 1);
    EXPECT_EQ(saved.getHistoryData(0)->getStatus(), '2');
    EXPECT_EQ(saved.getHistoryData(0)->getErrorStatus(), '1');
}

TEST_F(RestoreRunTest, FailureKindsGiveTheRunsResultAndReason) {
    struct Case {
        const char* name;
        bool dropOneDownload;
        bool hostileEntry;
        bool deleteItem;
        int result;
        char reason;
    };
    const Case cases[] = {
        {"communication", true, false, false, kCommErrorFirst, '5'},
        {"item deleted", false, false, true, kErrRestoreTargetInvalid, '7'},
        {"two kinds", true, true, false, kErrSystem, '9'},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        svc().clearFaults();
        const std::string id = addFolder("", std::string("top-") + c.name);
        folderId = id;
        std::vector<fake::RestoreEntry> entries;
        for (const char* name : {"one.txt", "two.txt"}) {
            fake::RestoreEntry entry;
            entry.fileId = addFile(id, name, name);
            entry.relativePath = name;
            entry.name = name;
            entry.content = name;
            entries.push_back(entry);
        }
        if (c.hostileEntry) {
            fake::RestoreEntry entry;
            entry.fileId = "hostile";
            entry.relativePath = "..:x";
            entries.push_back(entry);
        }
        takePointOf(entries);
        if (c.dropOneDownload) {
            fake::Fault drop;
            drop.dropBeforeResponse = true;
            svc().injectFault("/service/qvd/autobackup/" + entries[0].fileId + "/download", 100, drop);
        }
        if (c.deleteItem) {
            svc().withState([&](fake::ServiceState& s) {
                s.removeNode(id);
                return 0;
            });
        }
        const auto run = runToEnd(*addRun(makeLocalFolder(std::string("restore-kind-") + c.name)));
        EXPECT_EQ(run->outcome().result, c.result);
        EXPECT_EQ(run->outcome().reason, c.reason);
        EXPECT_TRUE(run->outcome().errorSkip);
        EXPECT_EQ(run->outcome().status, '2');
    }
}

}  // namespace
}  // namespace tenmori::test
