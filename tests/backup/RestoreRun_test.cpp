// The restore engine against the stand-in: pages, files on disk, the
// history and detail file, hostile paths, links, cancel and failure kinds.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <ctime>
#include <filesystem>
#include <iterator>
#include <map>
#include <mutex>
#include <regex>
#include <system_error>
#include <utility>
#include <vector>

#include "backup/RestoreRunFixture.h"
#include "common/TestEnv.h"
#include "common/ThreadsRefused.h"
#include "storage/HistoryFiles.h"

namespace tenmori::test {
namespace {

namespace fs = std::filesystem;

// Every file of the runs goes through a temporary name beside its place
// while it lives, as on a file system without files that have no name.
class TemporaryNamesOnly {
public:
    explicit TemporaryNamesOnly(bool on) {
        if (!on) return;
        RestoreRun::failFileStepsForTesting(
            [](RestoreRun::FileStep step) { return step == RestoreRun::FileStep::OpenUnnamed ? EOPNOTSUPP : 0; });
    }
    ~TemporaryNamesOnly() { RestoreRun::failFileStepsForTesting(nullptr); }
    TemporaryNamesOnly(const TemporaryNamesOnly&) = delete;
    TemporaryNamesOnly& operator=(const TemporaryNamesOnly&) = delete;
};

class RestoreRunTest : public RestoreRunFixture {
protected:
    // 110 empty folders first (a first page of folders only), then a folder
    // of 140 files of several sizes, one of them spanning three ranges.
    void buildLargeTree() {
        for (int i = 0; i < 110; ++i) addFolder(folderId, "d" + std::to_string(1000 + i));
        const std::string docs = addFolder(folderId, "文書");
        // The folder's own stored times, older than its files'.
        svc().withState([&](fake::ServiceState& s) {
            fake::StorageNode* node = s.findNode(docs);
            node->atime = 1400000007;
            node->mtime = 1400000000;
            return 0;
        });
        for (int i = 0; i < 140; ++i) {
            std::string content(static_cast<size_t>(i * 37 % 5000), static_cast<char>('a' + i % 26));
            if (i == 7) content = std::string(2 * RestoreRun::kRangeSize + 1, 'z');
            addTimedFile(docs, "f" + std::to_string(i) + ".txt", content, 1600000000 + i);
        }
        takePoint();
    }

    // Where the link at `path` leads; "" when there is no link.
    static std::string linkTargetOf(const std::string& path) {
        std::error_code error;
        return fs::read_symlink(path, error).string();
    }

    // Files left beside their places by an unfinished download: hidden
    // ones (the tests restore none), or ones named like the temporary files
    // of earlier versions.
    static std::vector<std::string> temporaryLeftovers(const std::string& folder) {
        std::vector<std::string> found;
        const std::regex temporary(R"(\..*|.*\.[0-9]+$)");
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
    // A folder keeps its stored time though its files were written after it.
    EXPECT_EQ(mtimeOf(target + "/文書"), 1400000000);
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

// A file or a folder inside the backed-up folder is restored from the point
// the folder's run left, as the browser's "復元" on it asks: the item alone,
// into the chosen folder.
TEST_F(RestoreRunTest, AnItemInsideTheBackedUpFolderIsRestoredFromItsPoint) {
    const std::string documents = addFolder(folderId, "文書");
    const std::string inner = addTimedFile(documents, "中.txt", "inner", 1600000000);
    addTimedFile(folderId, "上.txt", "top", 1600000001);
    takePoint();
    struct Row {
        const char* what;
        std::string itemId;
        char folderFlag;
        TreeMap restored;
    };
    const Row rows[] = {
        {"a file in a folder of it", inner, '2', {{"/中.txt", "inner"}}},
        {"a folder of it", documents, '1', {{"/中.txt", "inner"}}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        const std::string target = makeLocalFolder("restore-item");
        HistoryData* record = addRun(target);
        record->setFromFileId(row.itemId.c_str());
        record->setFolderFlg(row.folderFlag);
        const auto run = runToEnd(*record);
        EXPECT_EQ(run->outcome().result, kOk);
        EXPECT_EQ(run->outcome().status, '1');
        EXPECT_EQ(localTree(target), row.restored);
    }
}

// A file restored over one that is there takes its place with the
// permission bits it had (the umask takes none of them); a new one gets the
// user's, as any file the user makes.
TEST_F(RestoreRunTest, ReplacesChangedFilesKeepingTheirPermissionsAndLeavesNoTemporaryFile) {
    const std::string docs = addFolder(folderId, "docs");
    addTimedFile(docs, "a.txt", "original a", 1500000000);
    addTimedFile(folderId, "b.bin", std::string(RestoreRun::kRangeSize + 5, 'b'), 1500000100);
    addTimedFile(folderId, "shared.txt", "shared", 1500000200);
    addTimedFile(folderId, "new.txt", "new", 1500000300);
    takePoint();
    // Files without a name until complete, and temporary names where the
    // file system has no such files.
    for (const bool temporaryNamesOnly : {false, true}) {
        SCOPED_TRACE(temporaryNamesOnly ? "temporary names" : "files without a name");
        const TemporaryNamesOnly way(temporaryNamesOnly);
        const std::string target = makeLocalFolder(temporaryNamesOnly ? "restore-over-named" : "restore-over");
        fs::create_directories(target + "/docs");
        writeWholeFile(target + "/docs/a.txt", "changed locally, longer than before");
        writeWholeFile(target + "/b.bin", "short");
        writeWholeFile(target + "/shared.txt", "open to the group");
        writeWholeFile(target + "/mine.txt", "not in the restore point");
        const mode_t umask = ::umask(022);
        ::umask(umask);
        struct Case {
            const char* path;
            int before;  // -1: no file there
            int after;
        };
        const Case cases[] = {
            {"/docs/a.txt", 0600, 0600},
            {"/b.bin", 0750, 0750},
            {"/shared.txt", 0666, 0666},
            {"/new.txt", -1, static_cast<int>(0666 & ~umask)},
        };
        for (const Case& c : cases) {
            if (c.before >= 0) {
                ASSERT_EQ(::chmod((target + c.path).c_str(), static_cast<mode_t>(c.before)), 0) << c.path;
            }
        }

        const auto run = runToEnd(*addRun(target));
        EXPECT_EQ(run->outcome().status, '1');
        EXPECT_EQ(readWholeFile(target + "/docs/a.txt"), "original a");
        EXPECT_EQ(readWholeFile(target + "/b.bin"), std::string(RestoreRun::kRangeSize + 5, 'b'));
        EXPECT_EQ(readWholeFile(target + "/shared.txt"), "shared");
        EXPECT_EQ(readWholeFile(target + "/mine.txt"), "not in the restore point");
        for (const Case& c : cases) {
            EXPECT_EQ(fileMode(target + c.path), c.after) << c.path;
        }
        EXPECT_TRUE(temporaryLeftovers(target).empty());
    }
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
        {"..:..:escaped.txt", false}, {"a:/etc:x", false}, {"a::b.txt", false},     {"..", true}, {"", false},
        {"ok:..:..:up.txt", false},   {".", true},         {"ok:.:dot.txt", false},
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
        entry.atime = 1000000000;
        entry.mtime = 1000000000;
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
    // Nothing beside the destination or above it, and the destination keeps
    // its own times.
    EXPECT_EQ(localTree(outer), (TreeMap{{"/in", "/"}, {"/in/dest", "/"}, {"/in/dest/fine.txt", "fine"}}));
    EXPECT_NE(mtimeOf(target), 1000000000);
    EXPECT_EQ(run->outcome().result, kErrSystem);
    EXPECT_EQ(run->outcome().reason, '9');
}

TEST_F(RestoreRunTest, NeverWritesThroughALinkAtTheTemporaryOrTheFinalName) {
    addTimedFile(folderId, "linked.txt", "restored", 1500000000);
    addTimedFile(folderId, "planted.txt", "restored too", 1500000000);
    takePoint();
    for (const bool temporaryNamesOnly : {false, true}) {
        SCOPED_TRACE(temporaryNamesOnly ? "temporary names" : "files without a name");
        const TemporaryNamesOnly way(temporaryNamesOnly);
        const std::string outer = makeLocalFolder(temporaryNamesOnly ? "restore-links-named" : "restore-links");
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
        // The link at the final name stays as it was: its entry fails.
        EXPECT_EQ(linkTargetOf(target + "/linked.txt"), outer + "/victim");
        EXPECT_FALSE(fs::exists(fs::symlink_status(target + "/planted.txt")) &&
                     fs::is_symlink(fs::symlink_status(target + "/planted.txt")));
    }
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

// An entry of a restore point made by hand: a file with its content, or a
// folder when `content` is null.
fake::RestoreEntry pointEntry(const std::string& relativePath, const char* content) {
    fake::RestoreEntry entry;
    entry.fileId = "id-" + relativePath;
    entry.relativePath = relativePath;
    entry.name = relativePath.substr(relativePath.rfind(':') + 1);
    entry.folder = content == nullptr;
    if (content != nullptr) entry.content = content;
    entry.atime = 1500000007;
    entry.mtime = 1500000000;
    return entry;
}

// Hand-made files "f1000", "f1001", ... holding "x".
std::vector<fake::RestoreEntry> numberedFiles(int count) {
    std::vector<fake::RestoreEntry> entries;
    for (int i = 0; i < count; ++i) entries.push_back(pointEntry("f" + std::to_string(1000 + i), "x"));
    return entries;
}

// Holds the next download of the hand-made entry `relativePath` until
// `release` is set; the path of its requests.
std::string holdDownloadOf(const std::string& relativePath, std::atomic<bool>* release) {
    fake::Fault hold;
    hold.holdUntil = release;
    const std::string path = "/service/qvd/autobackup/id-" + relativePath + "/download";
    ServiceFixture::svc().injectFault(path, 1, hold);
    return path;
}

// What lstat tells of a path: kind, size, inode and both times, or nothing
// for a missing path. Taken without reading the path, so that taking it
// changes no access time.
std::string statOf(const std::string& path) {
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0) return "missing";
    return std::to_string(st.st_mode) + " " + std::to_string(st.st_size) + " " + std::to_string(st.st_ino) + " " +
           std::to_string(st.st_mtim.tv_sec) + "." + std::to_string(st.st_mtim.tv_nsec) + " " +
           std::to_string(st.st_atim.tv_sec) + "." + std::to_string(st.st_atim.tv_nsec);
}

// Links planted in the chosen folder, all leading outside it: at a folder's
// name, at a nested folder's name, at a file's name. Whether or not missing
// files are fetched, nothing outside changes (no new entry, the same
// contents and times), the link stays as it was and its entry fails for want
// of access; the entries below it fail too, or are no targets when missing
// files are not fetched. The rest of the restore point is restored.
TEST_F(RestoreRunTest, LinksInTheChosenFolderAreNeverFollowed) {
    takePointOf({pointEntry("sub", nullptr), pointEntry("sub:new.txt", "new"),
                 pointEntry("sub:victim.txt", "overwritten"), pointEntry("deep", nullptr),
                 pointEntry("deep:inner", nullptr), pointEntry("deep:inner:new.txt", "new"),
                 pointEntry("deep:inner:victim.txt", "overwritten"), pointEntry("file.txt", "overwritten"),
                 pointEntry("fine.txt", "restored")});
    struct Case {
        const char* name;
        const char* realFolder;  // made in the chosen folder before the link
        const char* link;        // below the chosen folder
        bool toFile;             // the link leads to the outside file, else to its folder
        std::vector<std::string> below;
    };
    const Case cases[] = {
        {"link at a folder's name", nullptr, "sub", false, {"sub:new.txt", "sub:victim.txt"}},
        {"link at a nested folder's name",
         "deep",
         "deep/inner",
         false,
         {"deep:inner:new.txt", "deep:inner:victim.txt"}},
        {"link at a file's name", nullptr, "file.txt", true, {}},
    };
    int n = 0;
    for (const Case& c : cases) {
        for (const bool fetchMissing : {true, false}) {
            SCOPED_TRACE(std::string(c.name) + (fetchMissing ? ", missing files fetched" : ", only existing files"));
            const std::string outer = makeLocalFolder("restore-planted-" + std::to_string(n++));
            const std::string outside = outer + "/outside";
            const std::string target = outer + "/dest";
            fs::create_directories(outside + "/dir");
            fs::create_directories(target);
            writeWholeFile(outside + "/dir/victim.txt", "keep");
            const struct timespec old[2] = {{1000000000, 0}, {1000000000, 0}};
            for (const char* item : {"/dir/victim.txt", "/dir", ""}) {
                ASSERT_EQ(::utimensat(AT_FDCWD, (outside + item).c_str(), old, 0), 0);
            }
            writeWholeFile(target + "/fine.txt", "earlier");
            if (c.realFolder != nullptr) fs::create_directories(target + "/" + c.realFolder);
            const std::string linkTarget = outside + (c.toFile ? "/dir/victim.txt" : "/dir");
            fs::create_symlink(linkTarget, target + "/" + c.link);
            std::vector<std::string> watched;
            for (const char* item : {"", "/dir", "/dir/victim.txt", "/dir/new.txt"}) watched.push_back(outside + item);
            std::vector<std::string> before;
            for (const std::string& path : watched) before.push_back(statOf(path));

            HistoryData* record = addRun(target);
            record->setDownloadNotExistFile(fetchMissing);
            const auto run = runToEnd(*record);

            std::vector<std::string> after;
            for (const std::string& path : watched) after.push_back(statOf(path));
            EXPECT_EQ(after, before);
            EXPECT_EQ(readWholeFile(outside + "/dir/victim.txt"), "keep");
            EXPECT_EQ(linkTargetOf(target + "/" + c.link), linkTarget);

            std::map<std::string, std::pair<char, char>> detail;
            const std::unique_ptr<BackupFileList> owned = detailOf(*record);
            for (int64_t i = 0; i < owned->getCount(); ++i) {
                const BackupFileData* entry = owned->getBackupFileData(i);
                detail[entry->getFileRelativePath()] = {entry->getStatus(), entry->getErrorReason()};
            }
            std::string atLink = c.link;
            std::replace(atLink.begin(), atLink.end(), '/', ':');
            EXPECT_EQ(detail[atLink], std::make_pair('2', '4'));
            for (const std::string& entry : c.below) {
                EXPECT_EQ(detail[entry], fetchMissing ? std::make_pair('2', '4') : std::make_pair('3', '\0')) << entry;
            }
            EXPECT_EQ(detail["fine.txt"], std::make_pair('1', '\0'));
            EXPECT_EQ(readWholeFile(target + "/fine.txt"), "restored");
            EXPECT_EQ(run->outcome().status, '2');
            EXPECT_EQ(run->outcome().reason, '4');
        }
    }
}

// Names up to the longest a file may have (255 bytes) are restored, however
// close to it they come, in one byte or three-byte characters: the temporary
// file beside each fits too, and two long names that differ only at their
// end, restored side by side, each get their own.
TEST_F(RestoreRunTest, NamesUpToTheLongestAllowedAreRestored) {
    std::string kana;
    for (int i = 0; i < 85; ++i) kana += "あ";
    const std::vector<std::string> names = {
        "a",
        std::string(244, 'b'),
        std::string(245, 'c'),
        std::string(250, 'd'),
        std::string(255, 'e'),
        std::string(254, 'e') + "f",
        kana,                                               // 255 bytes
        kana.substr(0, 84 * 3) + "xy",                      // 254 bytes
        "z" + kana.substr(0, 83 * 3) + "\xF0\x9F\x8C\xB8",  // 254 bytes, a four-byte character last
    };
    std::vector<fake::RestoreEntry> entries;
    for (size_t i = 0; i < names.size(); ++i) {
        entries.push_back(pointEntry(names[i], ("content " + std::to_string(i)).c_str()));
    }
    takePointOf(entries);
    const std::string target = makeLocalFolder("restore-long-names");
    HistoryData* record = addRun(target);
    const auto run = runToEnd(*record);

    EXPECT_EQ(run->outcome().status, '1');
    const std::unique_ptr<BackupFileList> detail = detailOf(*record);
    ASSERT_EQ(detail->getCount(), static_cast<int64_t>(entries.size()));
    for (int64_t i = 0; i < detail->getCount(); ++i) {
        EXPECT_EQ(detail->getBackupFileData(i)->getStatus(), '1')
            << detail->getBackupFileData(i)->getFileRelativePath();
    }
    TreeMap expected;
    for (size_t i = 0; i < entries.size(); ++i) expected["/" + names[i]] = "content " + std::to_string(i);
    EXPECT_EQ(localTree(target), expected);
}

// Something of the other kind at an entry's place: a folder where a file
// goes, a file where a folder goes. The entry fails, what is there stays as
// it was (content and times), the entries below a folder that could not be
// made fail for want of access, and the run does not end as completed, even
// when the folder is all the restore point holds.
TEST_F(RestoreRunTest, SomethingOfTheOtherKindInTheWayFailsTheEntryAndStaysIntact) {
    struct Case {
        const char* name;
        std::vector<fake::RestoreEntry> entries;
        bool folderInTheWay;  // else a file
        std::map<std::string, std::pair<char, char>> detail;
    };
    const Case cases[] = {
        {"a folder where a file goes", {pointEntry("report", "restored")}, true, {{"report", {'2', '9'}}}},
        {"a file where a folder goes",
         {pointEntry("report", nullptr), pointEntry("report:below.txt", "below"), pointEntry("fine.txt", "fine")},
         false,
         {{"report", {'2', '9'}}, {"report:below.txt", {'2', '4'}}, {"fine.txt", {'1', '\0'}}}},
        {"a file where the only folder goes", {pointEntry("report", nullptr)}, false, {{"report", {'2', '9'}}}},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        svc().withState([](fake::ServiceState& s) {
            s.restorePoints.clear();
            return 0;
        });
        takePointOf(c.entries);
        const std::string target = makeLocalFolder("restore-in-the-way-" + std::to_string(n++));
        const std::string inTheWay = target + (c.folderInTheWay ? "/report/inside" : "/report");
        if (c.folderInTheWay) fs::create_directories(target + "/report");
        writeWholeFile(inTheWay, "mine");
        const struct timespec old[2] = {{1000000000, 0}, {1000000000, 0}};
        ASSERT_EQ(::utimensat(AT_FDCWD, (target + "/report").c_str(), old, 0), 0);
        const std::string before = statOf(target + "/report");

        HistoryData* record = addRun(target);
        const auto run = runToEnd(*record);
        // Taken before anything reads the file, which may change its access time.
        if (!c.folderInTheWay) {
            EXPECT_EQ(statOf(target + "/report"), before);
        }
        EXPECT_EQ(mtimeOf(target + "/report"), 1000000000);
        EXPECT_EQ(readWholeFile(inTheWay), "mine");
        EXPECT_TRUE(temporaryLeftovers(target).empty());
        std::map<std::string, std::pair<char, char>> detail;
        const std::unique_ptr<BackupFileList> owned = detailOf(*record);
        for (int64_t i = 0; i < owned->getCount(); ++i) {
            const BackupFileData* entry = owned->getBackupFileData(i);
            detail[entry->getFileRelativePath()] = {entry->getStatus(), entry->getErrorReason()};
        }
        EXPECT_EQ(detail, c.detail);
        EXPECT_EQ(run->outcome().status, '2');
        EXPECT_EQ(run->outcome().reason, '9');
    }
}

// Names beside one another that a temporary file could be taken for: each
// entry gets its own content however its name relates to the others' (a
// file and the names "<file>.<seconds>" of the next two minutes, restored
// first, which earlier versions took as the file's temporary names; hidden
// names), and a name of the form of the client's own temporary files is
// refused and made nowhere.
TEST_F(RestoreRunTest, NamesLikeTemporaryNamesEachKeepTheirOwnContent) {
    setMultiplicity("1");
    struct Case {
        std::string name;
        bool restored;
    };
    std::vector<Case> cases;
    const std::time_t now = std::time(nullptr);
    for (std::time_t t = now - 5; t < now + 120; ++t) cases.push_back({"a." + std::to_string(t), true});
    for (const char* name : {"a", ".a", ".a.1717200000", ".b.restoring-", ".b.restoring-AbCdEf", "b"}) {
        cases.push_back({name, true});
    }
    cases.push_back({".b.restoring-AbCdEfGhIjKl", false});
    cases.push_back({".b.restoring-AbCdEfGhIjKl.txt", true});
    std::vector<fake::RestoreEntry> entries;
    for (const Case& c : cases) entries.push_back(pointEntry(c.name, ("content of " + c.name).c_str()));
    takePointOf(entries);

    const std::string target = makeLocalFolder("restore-name-collisions");
    HistoryData* record = addRun(target);
    const auto run = runToEnd(*record);

    TreeMap expected;
    for (const Case& c : cases) {
        if (c.restored) expected["/" + c.name] = "content of " + c.name;
    }
    EXPECT_EQ(localTree(target), expected);
    std::map<std::string, char> statuses;
    const std::unique_ptr<BackupFileList> detail = detailOf(*record);
    for (int64_t i = 0; i < detail->getCount(); ++i) {
        statuses[detail->getBackupFileData(i)->getFileRelativePath()] = detail->getBackupFileData(i)->getStatus();
    }
    ASSERT_EQ(statuses.size(), cases.size());
    for (const Case& c : cases) EXPECT_EQ(statuses[c.name], c.restored ? '1' : '2') << c.name;
    EXPECT_EQ(run->outcome().status, '2');
}

// A restore ended by force in the middle of a file (the client killed, here
// a process of its own) leaves nothing at or beside the file's place: the
// file has no name until it is complete. Where the file system has no such
// files, it leaves its temporary file beside the place instead. Either way
// the next restore into the folder removes what of that form the client's
// restores left in the folders it writes into, and nothing more: a user's
// hidden file, a link and a folder of that form, and a leftover in a folder
// the restore does not write into stay as they are.
TEST_F(RestoreRunTest, TheNextRestoreRemovesWhatARestoreKilledInTheMiddleOfAFileLeft) {
    setMultiplicity("1");
    const std::string big(2 * RestoreRun::kRangeSize, 'q');
    takePointOf({pointEntry("sub", nullptr), pointEntry("big.bin", big.c_str()), pointEntry("sub:small.txt", "small")});
    const std::string bigDownload = "/service/qvd/autobackup/id-big.bin/download";
    struct Case {
        const char* way;
        bool temporaryNamesOnly;
        size_t leftByTheKilledRun;  // each of the first range's size
    };
    const Case cases[] = {
        {"files without a name until complete", false, 0},
        {"temporary names (a file system without files that have no name)", true, 1},
    };
    // Each held request is let go once its process is gone; the flags outlive the holds.
    std::atomic<bool> releases[std::size(cases)] = {};
    for (size_t n = 0; n < std::size(cases); ++n) {
        const Case& c = cases[n];
        SCOPED_TRACE(c.way);
        const TemporaryNamesOnly way(c.temporaryNamesOnly);
        const std::string target = makeLocalFolder("restore-killed-" + std::to_string(n));
        svc().clearRequests();
        // The first range goes, the second is held until the process is gone.
        fake::Fault pass;
        pass.stallBeforeHeaders = std::chrono::milliseconds(1);
        svc().injectFault(bigDownload, 1, pass);
        std::atomic<bool>& release = releases[n];
        holdDownloadOf("big.bin", &release);

        HistoryData* killed = addRun(target);
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            const auto run = RestoreRun::create(records(), *killed);
            run->asyncRestore();
            run->waitUntilFinished(std::chrono::seconds(60));
            ::_exit(0);
        }
        const bool held = waitFor([&] { return requestsMatching(bigDownload).size() == 2; });
        ::kill(child, SIGKILL);
        int status = 0;
        ::waitpid(child, &status, 0);
        release = true;
        ASSERT_TRUE(held);
        const std::vector<std::string> left = temporaryLeftovers(target);
        ASSERT_EQ(left.size(), c.leftByTheKilledRun);
        for (const std::string& path : left) {
            EXPECT_EQ(fs::file_size(path), RestoreRun::kRangeSize) << "the first range was written";
        }
        EXPECT_FALSE(fs::exists(fs::symlink_status(target + "/big.bin")));

        // What must stay, and one more leftover of the form in a folder the
        // restore writes into.
        const std::string leftoverForm = ".x.restoring-AbCdEfGhIjKl";
        writeWholeFile(target + "/.hidden", "mine");
        writeWholeFile(target + "/outside", "outside");
        fs::create_symlink(target + "/outside", target + "/" + leftoverForm);
        fs::create_directories(target + "/.y.restoring-AbCdEfGhIjKl");
        fs::create_directories(target + "/untouched");
        writeWholeFile(target + "/untouched/" + leftoverForm, "not written into");
        writeWholeFile(target + "/sub/" + leftoverForm, "left");

        const auto run = runToEnd(*addRun(target));
        EXPECT_EQ(run->outcome().status, '1');
        // Large contents compared by what they hold, not shown whole.
        TreeMap tree = localTree(target);
        for (auto& [path, content] : tree) {
            if (content.size() > 100) {
                content = content == big ? "<big>" : "<" + std::to_string(content.size()) + " bytes>";
            }
        }
        EXPECT_EQ(tree, (TreeMap{{"/.hidden", "mine"},
                                 {"/outside", "outside"},
                                 {"/" + leftoverForm, "outside"},
                                 {"/.y.restoring-AbCdEfGhIjKl", "/"},
                                 {"/untouched", "/"},
                                 {"/untouched/" + leftoverForm, "not written into"},
                                 {"/big.bin", "<big>"},
                                 {"/sub", "/"},
                                 {"/sub/small.txt", "small"}}));
        EXPECT_TRUE(fs::is_symlink(fs::symlink_status(target + "/" + leftoverForm)));
    }
}

// The chosen folder is opened once, when the run starts: a folder put at its
// path while the run goes (the chosen one moved away and a link to another
// folder put in its place) gets nothing, and the rest of the run goes into
// the folder the user chose, wherever it is now.
TEST_F(RestoreRunTest, TheRunKeepsTheFolderChosenWhenItStarted) {
    setMultiplicity("1");
    takePointOf({pointEntry("first.txt", "first"), pointEntry("second.txt", "second")});
    const std::string outer = makeLocalFolder("restore-swapped");
    const std::string target = outer + "/dest";
    fs::create_directories(target);
    fs::create_directories(outer + "/elsewhere");
    std::atomic<bool> release{false};
    const std::string firstDownload = holdDownloadOf("first.txt", &release);

    const auto run = RestoreRun::create(records(), *addRun(target));
    run->asyncRestore();
    const bool held = waitFor([&] { return requestsMatching(firstDownload).size() == 1; });
    fs::rename(target, outer + "/moved");
    fs::create_symlink(outer + "/elsewhere", target);
    release = true;
    ASSERT_TRUE(held);
    ASSERT_TRUE(run->waitUntilFinished(std::chrono::seconds(60)));

    EXPECT_EQ(run->outcome().status, '1');
    EXPECT_EQ(localTree(outer + "/elsewhere"), TreeMap{});
    EXPECT_EQ(localTree(outer + "/moved"), (TreeMap{{"/first.txt", "first"}, {"/second.txt", "second"}}));
}

// While a run goes, its detail file on disk lists every entry that has
// ended, on every page, as a client ended by force at that moment leaves it.
TEST_F(RestoreRunTest, TheDetailFileOnDiskListsEveryEndedEntryWhileTheRunGoes) {
    setMultiplicity("2");
    std::vector<fake::RestoreEntry> entries = numberedFiles(150);
    entries.push_back(pointEntry("last.txt", "last"));
    takePointOf(entries);
    std::atomic<bool> release{false};
    const std::string lastDownload = holdDownloadOf("last.txt", &release);

    HistoryData* record = addRun(makeLocalFolder("restore-detail-on-disk"));
    const auto run = RestoreRun::create(records(), *record);
    run->asyncRestore();
    const bool held =
        waitFor([&] { return requestsMatching(lastDownload).size() == 1 && run->completedFileCount() == 150; });
    std::map<std::string, char> statuses;
    if (held) {
        const std::unique_ptr<BackupFileList> detail = detailOf(*record);
        for (int64_t i = 0; i < detail->getCount(); ++i) {
            statuses[detail->getBackupFileData(i)->getFileRelativePath()] = detail->getBackupFileData(i)->getStatus();
        }
    }
    release = true;
    ASSERT_TRUE(held);
    ASSERT_TRUE(run->waitUntilFinished(std::chrono::seconds(60)));
    ASSERT_EQ(statuses.size(), entries.size());
    for (int i = 0; i < 150; ++i) EXPECT_EQ(statuses["f" + std::to_string(1000 + i)], '1') << i;
    EXPECT_NE(statuses["last.txt"], '1');
}

// The next page of the list is asked for while the entries of the page
// before still transfer, not once the last of them has ended.
TEST_F(RestoreRunTest, TheNextPageIsAskedForWhileThePageBeforeTransfers) {
    setMultiplicity("2");
    takePointOf(numberedFiles(150));
    std::atomic<bool> release{false};
    const std::string lastOfFirstPage = holdDownloadOf("f1099", &release);

    const std::string target = makeLocalFolder("restore-next-page");
    const auto run = RestoreRun::create(records(), *addRun(target));
    run->asyncRestore();
    const bool asked = waitFor([&] {
        return requestsMatching(lastOfFirstPage).size() == 1 &&
               requestsMatching("/service/qvd/autobackup/.*/restore").size() >= 2;
    });
    release = true;
    ASSERT_TRUE(run->waitUntilFinished(std::chrono::seconds(60)));
    EXPECT_TRUE(asked) << "the second page was asked for while the first page's last file was held";
    EXPECT_EQ(run->outcome().status, '1');
    EXPECT_EQ(run->fileCount(), 150);
}

// The second page's request is held: the first passes, the one after it
// waits for `release`. Gives the path of the page requests.
std::string holdSecondPage(std::atomic<bool>* release) {
    static const std::atomic<bool> passes{true};
    const std::string pages = "/service/qvd/autobackup/.*/restore";
    fake::Fault first;
    first.holdUntil = &passes;
    ServiceFixture::svc().injectFault(pages, 1, first);
    fake::Fault second;
    second.holdUntil = release;
    ServiceFixture::svc().injectFault(pages, 1, second);
    return pages;
}

TEST_F(RestoreRunTest, ACancelEndsTheRunWithoutWaitingForThePageAskedAhead) {
    setMultiplicity("2");
    takePointOf(numberedFiles(150));
    std::atomic<bool> release{false};
    const std::string pages = holdSecondPage(&release);

    const auto run = RestoreRun::create(records(), *addRun(makeLocalFolder("restore-cancel-ahead")));
    run->asyncRestore();
    const bool asked = waitFor([&] { return requestsMatching(pages).size() == 2; });
    run->cancel();
    const bool ended = run->waitUntilFinished(std::chrono::seconds(5));
    const int pending = RestoreRun::pageRequestsAtWork();
    release = true;
    ASSERT_TRUE(asked);
    EXPECT_TRUE(ended) << "the cancelled run waited for the page the service held";
    EXPECT_EQ(pending, 1) << "the held page's request is still out when the run has ended";
    ASSERT_TRUE(run->waitUntilFinished(std::chrono::seconds(60)));
    EXPECT_EQ(run->outcome().status, '2');
    EXPECT_EQ(run->outcome().reason, '1');
    EXPECT_TRUE(waitFor([] { return RestoreRun::pageRequestsAtWork() == 0; }));
    // The page that came after the end changed nothing of the run.
    EXPECT_EQ(run->fileCount(), 100);
}

// A run that cannot get a thread it needs ends failed, with the failure in
// its history, instead of ending the client: at its start, or when it asks
// for a page ahead while the page before transfers.
TEST_F(RestoreRunTest, ARunThatCannotStartAThreadEndsFailedInItsHistory) {
    setMultiplicity("2");
    takePointOf(numberedFiles(250));
    for (const bool atStart : {true, false}) {
        SCOPED_TRACE(atStart ? "no thread for the run" : "no thread for the third page");
        svc().clearFaults();
        std::atomic<bool> release{false};
        const std::string pages = holdSecondPage(&release);
        HistoryData* record = addRun(makeLocalFolder(atStart ? "no-thread-start" : "no-thread-page"));
        const std::string runId = record->getClientRestoreId();
        const auto run = RestoreRun::create(records(), *record);
        if (atStart) {
            ThreadsRefused refused;
            run->asyncRestore();
        } else {
            run->asyncRestore();
            ASSERT_TRUE(waitFor([&] { return requestsMatching(pages).size() >= 2 && run->fileCount() == 100; }));
            // Every transfer thread of the run stands by now.
            ThreadsRefused refused;
            release = true;
            EXPECT_TRUE(run->waitUntilFinished(std::chrono::seconds(60)));
        }
        release = true;
        ASSERT_TRUE(run->waitUntilFinished(std::chrono::seconds(60)));
        EXPECT_EQ(run->outcome().result, kErrSystem);
        EXPECT_EQ(run->outcome().status, '2');
        EXPECT_EQ(run->outcome().reason, '9');
        HistoryList saved;
        ASSERT_EQ(getRestoreHistoryList(&saved, accountId_.c_str(), -1, -1), kOk);
        const HistoryData* entry = saved.findHistoryData('1', runId.c_str());
        ASSERT_NE(entry, nullptr);
        EXPECT_EQ(entry->getStatus(), '2');
        EXPECT_EQ(entry->getErrorStatus(), '9');
    }
}

// The file system's refusals as a restore writes its files, each met once,
// by the first file of seven restored one at a time: where the system has
// no files without a name, the run goes on through temporary names and
// fetches nothing twice; any other failure fails that file alone, and a
// file it would replace stays whole. A file that replaces one has its data
// on the disk before it takes its place; new files are not synced.
TEST_F(RestoreRunTest, FileWritingFailuresFailTheirEntryOrTurnTheRunToTemporaryNames) {
    using Step = RestoreRun::FileStep;
    setMultiplicity("1");
    takePointOf(numberedFiles(7));
    struct Failure {
        Step step;
        int error;
    };
    struct Case {
        const char* what;
        std::vector<Failure> failures;  // each on the step's first call
        bool temporaryNames;            // the file system has no files without a name
        bool replacing;                 // "f1000" is there before the run
        bool firstFails;
        bool fallsBack;  // the run turns to temporary names
    };
    const Case cases[] = {
        {"EOPNOTSUPP from the open", {{Step::OpenUnnamed, EOPNOTSUPP}}, false, false, false, true},
        {"EISDIR from the open", {{Step::OpenUnnamed, EISDIR}}, false, false, false, true},
        {"EINVAL from the open", {{Step::OpenUnnamed, EINVAL}}, false, false, false, true},
        {"EACCES from the open", {{Step::OpenUnnamed, EACCES}}, false, false, false, false},
        {"ENOENT from both links",
         {{Step::LinkByHandle, ENOENT}, {Step::LinkByPath, ENOENT}},
         false,
         false,
         false,
         true},
        {"EPERM from both links", {{Step::LinkByHandle, EPERM}, {Step::LinkByPath, EPERM}}, false, false, false, true},
        {"ENOENT, then EPERM", {{Step::LinkByHandle, ENOENT}, {Step::LinkByPath, EPERM}}, false, false, false, true},
        {"ENOENT, then EACCES", {{Step::LinkByHandle, ENOENT}, {Step::LinkByPath, EACCES}}, false, false, true, false},
        {"ENAMETOOLONG from the link", {{Step::LinkByHandle, ENAMETOOLONG}}, false, false, true, false},
        {"ENOSPC from the link", {{Step::LinkByHandle, ENOSPC}}, false, false, true, false},
        {"EDQUOT from the link", {{Step::LinkByHandle, EDQUOT}}, false, false, true, false},
        {"EMLINK from the link", {{Step::LinkByHandle, EMLINK}}, false, false, true, false},
        {"EACCES from the link", {{Step::LinkByHandle, EACCES}}, false, false, true, false},
        {"EIO from the link", {{Step::LinkByHandle, EIO}}, false, false, true, false},
        {"EXDEV from the link", {{Step::LinkByHandle, EXDEV}}, false, false, true, false},
        {"a failing close of a new file", {{Step::Close, EIO}}, false, false, true, false},
        {"a failing close of a file that replaces one", {{Step::Close, EIO}}, false, true, true, false},
        {"a failing sync of a file that replaces one", {{Step::Sync, EIO}}, false, true, true, false},
        {"a file replaced", {}, false, true, false, false},
        {"temporary names: a failing close of a new file", {{Step::Close, EIO}}, true, false, true, true},
        {"temporary names: a failing close of a file that replaces one", {{Step::Close, EIO}}, true, true, true, true},
        {"temporary names: a failing sync of a file that replaces one", {{Step::Sync, EIO}}, true, true, true, true},
        {"temporary names: a file replaced", {}, true, true, false, true},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string target = makeLocalFolder("restore-file-steps-" + std::to_string(n++));
        if (c.replacing) writeWholeFile(target + "/f1000", "old");
        std::mutex mutex;
        std::map<Step, int> calls;
        RestoreRun::failFileStepsForTesting([&](Step step) {
            std::lock_guard lock(mutex);
            const int call = calls[step]++;
            if (c.temporaryNames && step == Step::OpenUnnamed) return EOPNOTSUPP;
            for (const Failure& failure : c.failures) {
                if (failure.step == step && call == 0) return failure.error;
            }
            return 0;
        });
        svc().clearRequests();
        HistoryData* record = addRun(target);
        const auto run = runToEnd(*record);
        RestoreRun::failFileStepsForTesting(nullptr);

        // Each file fetched once.
        EXPECT_EQ(requestsMatching("/service/qvd/autobackup/.*/download").size(), 7u);
        EXPECT_EQ(calls[Step::OpenUnnamed], c.fallsBack ? 1 : 7);
        EXPECT_EQ(calls[Step::Sync], c.replacing ? 1 : 0);
        TreeMap expected;
        for (int i = 1001; i < 1007; ++i) expected["/f" + std::to_string(i)] = "x";
        if (!c.firstFails) expected["/f1000"] = "x";
        if (c.firstFails && c.replacing) expected["/f1000"] = "old";
        EXPECT_EQ(localTree(target), expected);
        const std::unique_ptr<BackupFileList> detail = detailOf(*record);
        ASSERT_EQ(detail->getCount(), 7);
        EXPECT_EQ(detail->getBackupFileData(0)->getStatus(), c.firstFails ? '2' : '1');
        EXPECT_EQ(detail->getBackupFileData(0)->getErrorReason(), c.firstFails ? '9' : '\0');
        for (int64_t i = 1; i < 7; ++i) EXPECT_EQ(detail->getBackupFileData(i)->getStatus(), '1') << i;
        EXPECT_EQ(run->outcome().status, c.firstFails ? '2' : '1');
    }
}

}  // namespace
}  // namespace tenmori::test
