// The download engine against the stand-in: whole trees in pages, names that
// must not become local paths, cancellation, session ends, filters.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <atomic>
#include <csignal>
#include <filesystem>
#include <iterator>
#include <optional>
#include <regex>
#include <thread>

#include "browser/EngineFixture.h"
#include "browser/engine/QVDRemoteFileManager.h"
#include "core/FileList.h"
#include "core/TempFolder.h"

namespace tenmori {
namespace {

using test::TreeMap;

constexpr const char* kDownloadPath = "/service/qvd/file/[^/]+/download";

std::string bytes(size_t size, char seed) {
    std::string text(size, '\0');
    for (size_t i = 0; i < size; ++i) text[i] = static_cast<char>(seed + static_cast<char>(i % 61));
    return text;
}

// The number in `name=<digits>` of a query, -1 when missing.
long long queryNumber(const std::string& query, const std::string& name) {
    std::smatch match;
    if (!std::regex_search(query, match, std::regex("(^|&)" + name + "=([0-9]+)"))) return -1;
    return std::stoll(match[2].str());
}

class RemoteFileManagerTest : public test::EngineFixture {
protected:
    std::unique_ptr<QVDRemoteFileManager> makeEngine(const std::atomic<bool>* cancel = nullptr) {
        return std::make_unique<QVDRemoteFileManager>(settings, client_, login, nullptr, nullptr, "NO_PARAM", 0,
                                                      cancel);
    }

    // Every part file (".0" to ".9" behind a name) below a folder.
    static std::vector<std::string> partFiles(const std::string& folder) {
        std::vector<std::string> found;
        for (auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
            if (std::regex_match(entry.path().filename().string(), std::regex(".*\\.[0-9]"))) {
                found.push_back(entry.path().string());
            }
        }
        return found;
    }
};

// A folder of 2,500 entries comes in pages of 1000 behind a count; two
// selected folders and two selected files of the same names get "-1"; sizes
// around one range; the tree arrives byte for byte, never more than three
// transfers at once.
TEST_F(RemoteFileManagerTest, NestedFolderArrivesInPagesByteForByte) {
    const std::string home = addFolder("", "ホーム");
    const std::string other = addFolder("", "other");
    const std::string data = addFolder(home, "データ");
    std::string largeId;
    std::string exactId;
    int files = 0;
    // 50 folders, each with 3 files and 23 sub-folders holding one more
    // folder each: 2,500 entries, most of them folders (made locally).
    for (int d = 0; d < 50; ++d) {
        const std::string top = addFolder(data, "d" + std::to_string(d));
        for (int f = 0; f < 3; ++f) {
            std::string content = "top file " + std::to_string(d) + "/" + std::to_string(f) + "\n";
            if (d == 7 && f == 1) content = bytes(2097152 + 1, 'a');
            if (d == 8 && f == 1) content = bytes(2097152, 'b');
            if (d == 9 && f == 1) content.clear();
            const std::string id = addFile(top, "ファイル" + std::to_string(f) + ".txt", content);
            if (d == 7 && f == 1) largeId = id;
            if (d == 8 && f == 1) exactId = id;
            ++files;
        }
        // One folder repeats the name of the selection's parent: only the
        // front of a path is the parent's.
        for (int s = 0; s < 23; ++s)
            addFolder(addFolder(top, d == 0 && s == 0 ? "ホーム" : "s" + std::to_string(s)), "inner");
    }
    ASSERT_EQ(serverTree(data).size(), 2500u);
    const std::string otherData = addFolder(other, "データ");
    addFile(otherData, "x.txt", "other x");
    const std::string homeSame = addFile(home, "same.txt", "home same");
    const std::string otherSame = addFile(other, "same.txt", "other same");

    FileList items;
    for (const std::string& id : {data, otherData, homeSame, otherSame}) items.addFileData(recordOf(id).get());

    svc().setGauge(kDownloadPath);
    std::vector<QVDRemoteFileManager::Counts> reports;
    auto engine = makeEngine();
    std::mutex reportsMutex;
    engine->setProgressCallback([&](const QVDRemoteFileManager::Counts& counts) {
        std::lock_guard lock(reportsMutex);
        reports.push_back(counts);
    });
    ASSERT_EQ(engine->downloadRemoteFile(&items), 0);

    const int64_t total = 1 + 2500 + 1 + 1 + 1 + 1;
    EXPECT_EQ(engine->getDownloadStartedCount(), total);
    EXPECT_EQ(engine->getDownloadCompletedCount(), total);
    EXPECT_EQ(engine->getDownloadSucceededCount(), total);
    EXPECT_EQ(engine->getDownloadFailedCount(), 0);
    ASSERT_EQ(reports.size(), static_cast<size_t>(total));
    EXPECT_EQ(reports.back().completed, total);
    EXPECT_LE(svc().gaugePeak(), 3);

    // One count, then pages of 1000 from offset 0.
    std::vector<std::pair<long long, long long>> listings;
    for (const auto& request : requestsMatching("/service/qvd/folder/" + data + "/all_list")) {
        listings.emplace_back(queryNumber(request.query, "limit"), queryNumber(request.query, "offset"));
    }
    const std::vector<std::pair<long long, long long>> pages = {{0, 0}, {1000, 0}, {1000, 1000}, {1000, 2000}};
    EXPECT_EQ(listings, pages);
    // Ranges: two for 2 MiB + 1, one for exactly 2 MiB, none for 0 bytes.
    auto offsetsOf = [&](const std::string& id) {
        std::vector<std::string> offsets;
        for (const auto& request : requestsMatching("/service/qvd/file/" + id + "/download")) {
            offsets.push_back(request.header("X-QVD-File-Offset"));
        }
        return offsets;
    };
    EXPECT_EQ(offsetsOf(largeId), (std::vector<std::string>{"0", "2097152"}));
    EXPECT_EQ(offsetsOf(exactId), (std::vector<std::string>{"0"}));
    EXPECT_EQ(requestsMatching(kDownloadPath).size(), static_cast<size_t>(files + 3));

    // The staged names, then the trees in the chosen folder.
    const std::string staging = engine->getDownloadDir();
    const std::vector<std::string> saved = {staging + "/データ", staging + "/データ-1", staging + "/same.txt",
                                            staging + "/same-1.txt"};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(items.getFileData(i)->getSaveFilePath(), saved[static_cast<size_t>(i)]);
    }
    EXPECT_STREQ(items.getFileData(1)->getDownloadFilePath(), (staging + "/データ").c_str());
    test::TempDir chosen;
    ASSERT_EQ(moveDownloadedItems(items, chosen.path(), nullptr), 0);
    EXPECT_EQ(engine->deleteRemoteFile(), 0);
    EXPECT_FALSE(std::filesystem::exists(staging));
    EXPECT_TRUE(localTree(chosen.path() + "/データ") == serverTree(data));
    EXPECT_EQ(localTree(chosen.path() + "/データ-1"), serverTree(otherData));
    EXPECT_EQ(test::readWholeFile(chosen.path() + "/same.txt"), "home same");
    EXPECT_EQ(test::readWholeFile(chosen.path() + "/same-1.txt"), "other same");
}

// Names the service gives never leave the folder they belong in: a name with
// "/" (even one that would land in a real sub-folder), ".." and a name that
// reads as an absolute path are refused and counted as failed; the run goes on.
TEST_F(RemoteFileManagerTest, ServerNamesThatAreNotPlainNamesAreRefused) {
    const std::string home = addFolder("", "home");
    const std::string box = addFolder(home, "box");
    const std::string a = addFolder(box, "a");
    addFile(box, "ok.txt", "fine");
    const std::string bad[] = {"a/b", "..", "/etc/evil", "."};
    for (const std::string& name : bad) addFile(box, name, "evil");
    const std::string topDots = addFile(home, "..", "evil too");

    FileList items;
    items.addFileData(recordOf(box).get());
    items.addFileData(recordOf(topDots).get());
    auto engine = makeEngine();
    ASSERT_EQ(engine->downloadRemoteFile(&items), 0);
    EXPECT_EQ(engine->getDownloadSucceededCount(), 3);  // box, box/a, box/ok.txt
    EXPECT_EQ(engine->getDownloadFailedCount(), 5);
    EXPECT_EQ(engine->getDownloadCompletedCount(), 8);
    EXPECT_TRUE(requestsMatching("/service/qvd/file/" + topDots + "/download").empty());

    // Nothing beside the staging folder in the private temporary folder,
    // nothing in it but what belongs there.
    std::string temporary;
    ASSERT_EQ(getTemporaryFolder(&temporary, false), 0);
    const std::string staging = engine->getDownloadDir();
    const TreeMap expected = {{"/box", "/"}, {"/box/a", "/"}, {"/box/ok.txt", "fine"}};
    EXPECT_EQ(localTree(staging), expected);
    size_t besides = 0;
    for (auto& entry : std::filesystem::directory_iterator(temporary)) besides += entry.path() != staging ? 1 : 0;
    EXPECT_EQ(besides, 0u);
    EXPECT_FALSE(std::filesystem::exists("/etc/evil"));
    const std::string log = logText();
    size_t refusals = 0;
    for (size_t at = log.find("downloadRemoteFile"); at != std::string::npos;
         at = log.find("downloadRemoteFile", at + 1)) {
        ++refusals;
    }
    EXPECT_EQ(refusals, 5u);
    engine->deleteRemoteFile();
}

// A cancel in the middle: no new file starts, the running ones stop after
// their range, nothing incomplete stays (no part file, nothing under a final
// name), and a cancelled file is never a success.
TEST_F(RemoteFileManagerTest, CancelInTheMiddleLeavesOnlyCompleteFiles) {
    const std::string home = addFolder("", "home");
    const std::string folder = addFolder(home, "big");
    std::map<std::string, std::string> contents;
    for (int i = 0; i < 6; ++i) {
        const std::string name = "file" + std::to_string(i) + ".bin";
        contents[name] = bytes(2 * 2097152 + 5, static_cast<char>('A' + i));
        addFile(folder, name, contents[name]);
    }
    // The ranges are held until the cancel is set: three files are surely
    // in the middle then.
    std::atomic<bool> release{false};
    fake::Fault held;
    held.holdUntil = &release;
    svc().injectFault(kDownloadPath, 100, held);

    FileList items;
    items.addFileData(recordOf(folder).get());
    std::atomic<bool> cancel{false};
    auto engine = makeEngine(&cancel);
    int rc = -1;
    std::thread run([&] { rc = engine->downloadRemoteFile(&items); });
    const bool running = test::waitFor([] { return requestsMatching(kDownloadPath).size() >= 3; });
    cancel = true;
    release = true;
    run.join();
    ASSERT_TRUE(running) << "three transfers never ran at once";
    svc().clearFaults();

    EXPECT_EQ(rc, 0);
    const auto counts = engine->getCounts();
    EXPECT_GE(counts.cancelled, 1);
    EXPECT_EQ(counts.succeeded + counts.failed + counts.cancelled, counts.completed);
    EXPECT_EQ(counts.started, counts.completed);
    EXPECT_LE(counts.started, 1 + 3);  // the folder and the three files that were running
    const std::string staging = engine->getDownloadDir();
    EXPECT_TRUE(partFiles(staging).empty());
    int64_t complete = 0;
    for (auto& entry : std::filesystem::directory_iterator(staging + "/big")) {
        EXPECT_EQ(test::readWholeFile(entry.path().string()), contents[entry.path().filename().string()]);
        ++complete;
    }
    EXPECT_EQ(counts.succeeded, 1 + complete);
    engine->deleteRemoteFile();
}

// The service ends the session while a folder is listed: 1132 forgets the
// terminal id (1133 keeps it), both log out, write the logout line and clear
// the login; nothing is transferred.
TEST_F(RemoteFileManagerTest, SessionEndDuringListing) {
    struct Case {
        int errorCode;
        int result;
        const char* terminalAfter;
    };
    const Case cases[] = {{4, 1132, ""}, {67, 1133, "TERM-1"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.result);
        SetUp();
        settings_.setTerminalAuthId("TERM-1");
        const std::string folder = addFolder(addFolder("", "home"), "f");
        addFile(folder, "a.txt", "a");
        svc().injectFault("/service/qvd/folder/[^/]+/all_list", 1, statusFault(401, c.errorCode));
        FileList items;
        items.addFileData(recordOf(folder).get());
        auto engine = makeEngine();
        EXPECT_EQ(engine->downloadRemoteFile(&items), c.result);
        // Logging out also forgets the account id of the connection: the
        // account's entry is looked up by its id.
        std::string account;
        std::string terminal = "?";
        settings_.getTerminalAuthData(settings_.searchTerminalAuthData(accountId_.c_str()), &account, &terminal);
        EXPECT_EQ(terminal, c.terminalAfter);
        EXPECT_EQ(login->getSessionId(), nullptr);
        EXPECT_EQ(engine->getDownloadStartedCount(), 0);
        EXPECT_TRUE(requestsMatching(kDownloadPath).empty());
        const auto logouts = requestsMatching("/service/qvd/login");
        ASSERT_EQ(logouts.size(), 1u);
        EXPECT_EQ(logouts[0].method, "DELETE");
        EXPECT_NE(logText().find("ログアウト"), std::string::npos);
        EXPECT_NE(logText().find("adm001"), std::string::npos);
        EXPECT_NE(logText().find(accountId_), std::string::npos);
        engine->deleteRemoteFile();
    }
}

// Items and entries the engine does not take are failed without a request;
// a path that is too long is failed (1203 logged) and the run goes on.
TEST_F(RemoteFileManagerTest, RefusedItemsAndEntriesFailWithoutRequest) {
    struct Case {
        const char* what;
        std::function<void(fake::StorageNode&)> change;
        char authority;
    };
    const Case cases[] = {
        {"view-only file for a user", [](fake::StorageNode& n) { n.viewOnly = true; }, '1'},
        {"file type other than stored items", [](fake::StorageNode& n) { n.fileType = '1'; }, '0'},
        {"placement area without its flag", [](fake::StorageNode& n) { n.storageSubFolder = '6'; }, '0'},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SetUp();
        const std::string home = addFolder("", "home");
        const std::string id = addFile(home, "x.txt", "x");
        svc().withState([&](fake::ServiceState& s) {
            c.change(*s.findNode(id));
            return 0;
        });
        login->setAuthority(c.authority);
        FileList items;
        items.addFileData(recordOf(id).get());
        auto engine = makeEngine();
        EXPECT_EQ(engine->downloadRemoteFile(&items), 0);
        EXPECT_EQ(engine->getDownloadFailedCount(), 1);
        EXPECT_EQ(engine->getDownloadCompletedCount(), 1);
        EXPECT_TRUE(requestsMatching(kDownloadPath).empty());
        engine->deleteRemoteFile();
    }

    // Entries below a selected folder: a view-only entry for a user; and
    // folders nested so deep that their paths pass the limit.
    SetUp();
    login->setAuthority('1');
    const std::string top = addFolder(addFolder("", "home"), "top");
    const std::string hidden = addFile(top, "view-only.txt", "v");
    svc().withState([&](fake::ServiceState& s) {
        s.findNode(hidden)->viewOnly = true;
        return 0;
    });
    addFile(top, "open.txt", "o");
    std::string deep = top;
    for (int level = 0; level < 5; ++level) deep = addFolder(deep, std::string(200, static_cast<char>('k' + level)));
    addFile(deep, "deep.txt", "d");
    FileList items;
    items.addFileData(recordOf(top).get());
    auto engine = makeEngine();
    EXPECT_EQ(engine->downloadRemoteFile(&items), 0);
    // top, open.txt and the folders that still fit; the view-only file, the
    // deepest folders and deep.txt fail.
    const auto counts = engine->getCounts();
    EXPECT_EQ(counts.completed, 9);
    EXPECT_GE(counts.failed, 3);
    EXPECT_EQ(counts.succeeded + counts.failed, 9);
    EXPECT_NE(logText().find("パスが長すぎる"), std::string::npos);
    EXPECT_EQ(test::readWholeFile(engine->getDownloadDir() + "/top/open.txt"), "o");
    EXPECT_EQ(requestsMatching(kDownloadPath).size(), 1u);
    engine->deleteRemoteFile();
}

// Every entry that fails in a partial download leaves a log line with its
// name and code, whether the service refused it, the engine did not take it
// or its bytes were wrong; the entries that arrive leave none.
TEST_F(RemoteFileManagerTest, EachFailedEntryIsLoggedWithItsNameAndCode) {
    const std::string home = addFolder("", "home");
    const std::string top = addFolder(home, "top");
    const std::string gone = addFile(top, "消えた.txt", "gone");
    const std::string hidden = addFile(top, "閲覧のみ.txt", "v");
    const std::string changed = addFile(top, "変更済み.bin", bytes(100, 'c'));
    addFile(top, "届いた.txt", "arrives");
    svc().withState([&](fake::ServiceState& s) {
        s.findNode(hidden)->viewOnly = true;
        return 0;
    });
    fake::Fault missing;
    missing.status = 404;
    svc().injectFault("/service/qvd/file/" + gone + "/download", 1, missing);
    fake::Fault shorter;
    shorter.status = 200;
    shorter.body = "abc";
    shorter.extraHeaders = {{"X-QVD-File-Size", "3"}};
    svc().injectFault("/service/qvd/file/" + changed + "/download", 1, shorter);
    login->setAuthority('1');
    FileList items;
    items.addFileData(recordOf(top).get());
    auto engine = makeEngine();
    ASSERT_EQ(engine->downloadRemoteFile(&items), 0);
    EXPECT_EQ(engine->getDownloadFailedCount(), 3);
    EXPECT_EQ(engine->getDownloadSucceededCount(), 2);  // top, 届いた.txt
    const std::string log = logText();
    const struct {
        const char* name;
        int code;
    } rows[] = {{"消えた.txt", 1106}, {"閲覧のみ.txt", kErrNoAccessRight}, {"変更済み.bin", kErrFileRead}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const std::regex line("[^\\n]*\\tfilename:" + std::string(row.name) + "\\tcode:" + std::to_string(row.code) +
                              "\\t[^\\n]*\\n");
        EXPECT_TRUE(std::regex_search(log, line)) << log;
    }
    EXPECT_EQ(log.find("届いた.txt"), std::string::npos);
    engine->deleteRemoteFile();
}

// A range of another length than asked for (the stored file changed since
// it was listed) fails the file: it is neither kept nor counted a success.
TEST_F(RemoteFileManagerTest, RangeOfAnotherLengthFailsTheFile) {
    const std::string home = addFolder("", "home");
    const std::string changed = addFile(home, "changed.bin", bytes(100, 'c'));
    const std::string intact = addFile(home, "intact.bin", bytes(100, 'i'));
    fake::Fault shorter;
    shorter.status = 200;
    shorter.body = "abc";
    shorter.extraHeaders = {{"X-QVD-File-Size", "3"}};
    svc().injectFault("/service/qvd/file/" + changed + "/download", 1, shorter);
    FileList items;
    items.addFileData(recordOf(changed).get());
    items.addFileData(recordOf(intact).get());
    auto engine = makeEngine();
    ASSERT_EQ(engine->downloadRemoteFile(&items), 0);
    EXPECT_EQ(engine->getDownloadFailedCount(), 1);
    EXPECT_EQ(engine->getDownloadSucceededCount(), 1);
    const TreeMap expected = {{"/intact.bin", bytes(100, 'i')}};
    EXPECT_EQ(localTree(engine->getDownloadDir()), expected);
    engine->deleteRemoteFile();
}

// A range the disk does not take (here a file size limit in the middle of
// the second range) fails its file: no part file stays, nothing counts as a
// success; the files that fit arrive.
TEST_F(RemoteFileManagerTest, ARangeTheDiskRefusesFailsTheFile) {
    const std::string home = addFolder("", "home");
    const std::string large = addFile(home, "large.bin", bytes(2 * 2097152 + 5, 'l'));
    const std::string small = addFile(home, "small.bin", bytes(1000, 's'));
    FileList items;
    items.addFileData(recordOf(large).get());
    items.addFileData(recordOf(small).get());
    auto engine = makeEngine();
    struct rlimit old {};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &old), 0);
    void (*oldHandler)(int) = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit lowered = old;
    lowered.rlim_cur = 2097152 + 4096;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &lowered), 0);
    const int rc = engine->downloadRemoteFile(&items);
    ::setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, oldHandler);
    ASSERT_EQ(rc, 0);
    EXPECT_EQ(engine->getDownloadFailedCount(), 1);
    EXPECT_EQ(engine->getDownloadSucceededCount(), 1);
    const TreeMap expected = {{"/small.bin", bytes(1000, 's')}};
    EXPECT_EQ(localTree(engine->getDownloadDir()), expected);
    EXPECT_TRUE(partFiles(engine->getDownloadDir()).empty());
    engine->deleteRemoteFile();
}

// Files of a folder run up to the parallel-transfer count at once, the
// first one behind the folder alone; without the setting one at a time.
TEST_F(RemoteFileManagerTest, ParallelTransfersFollowTheSetting) {
    struct Case {
        const char* setting;  // null: no setting file
        int peak;
    };
    const Case cases[] = {{"3", 3}, {"0", 1}, {nullptr, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.setting != nullptr ? c.setting : "none");
        SetUp();
        if (c.setting != nullptr) {
            setMultiplicity(c.setting);
        } else {
            svc().withState([](fake::ServiceState& s) {
                s.removeWebFile(fake::kMultiplicityFilePath);
                return 0;
            });
        }
        const std::string folder = addFolder(addFolder("", "home"), "f");
        for (int i = 0; i < 7; ++i) addFile(folder, "f" + std::to_string(i), std::string(10, 'x'));
        svc().setGauge(kDownloadPath);
        // The answers wait until as many downloads as allowed are in flight
        // (and a little more each, where a wrong count would show).
        fake::Fault slow;
        slow.stallBeforeHeaders = std::chrono::milliseconds(40);
        std::optional<test::GaugeGate> gate(std::in_place, kDownloadPath, 7, c.peak, slow);
        FileList items;
        items.addFileData(recordOf(folder).get());
        auto engine = makeEngine();
        EXPECT_EQ(engine->downloadRemoteFile(&items), 0);
        gate.reset();
        EXPECT_EQ(engine->getDownloadSucceededCount(), 8);
        EXPECT_EQ(svc().gaugePeak(), c.peak);
        engine->deleteRemoteFile();
    }
}

// Results staged on another file system reach the chosen folder whole,
// under numbered names where the names are taken, with the user's normal
// permissions; the staging folder goes afterwards.
TEST_F(RemoteFileManagerTest, ResultsMoveAcrossFileSystemsUnderFreeNames) {
    char pattern[] = "/dev/shm/tenmori-run-XXXXXX";
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    test::ScopedEnv runtime("XDG_RUNTIME_DIR", pattern);
    const std::string home = addFolder("", "home");
    const std::string folder = addFolder(home, "写真");
    addFile(addFolder(folder, "旅行"), "a.jpg", bytes(3 * 1024 * 1024, 'j'));
    const std::string file = addFile(home, "メモ.txt", "memo");

    test::TempDir chosen;
    std::filesystem::create_directory(chosen.file("写真"));
    test::writeWholeFile(chosen.file("メモ.txt"), "older memo");
    FileList items;
    items.addFileData(recordOf(folder).get());
    items.addFileData(recordOf(file).get());
    auto engine = makeEngine();
    ASSERT_EQ(engine->downloadRemoteFile(&items), 0);
    ASSERT_EQ(engine->getDownloadDir().rfind(pattern, 0), 0u);
    ASSERT_EQ(moveDownloadedItems(items, chosen.path(), nullptr), 0);
    EXPECT_EQ(engine->deleteRemoteFile(), 0);
    test::removeTree(pattern);

    EXPECT_EQ(localTree(chosen.file("写真-1")), serverTree(folder));
    EXPECT_EQ(test::readWholeFile(chosen.file("メモ-1.txt")), "memo");
    EXPECT_EQ(test::readWholeFile(chosen.file("メモ.txt")), "older memo");
    const mode_t mask = ::umask(0);
    ::umask(mask);
    EXPECT_EQ(test::fileMode(chosen.file("メモ-1.txt")), static_cast<int>(0666 & ~mask));
    EXPECT_EQ(test::fileMode(chosen.file("写真-1/旅行")), static_cast<int>(0777 & ~mask));
    size_t entries = 0;
    for (auto& entry : std::filesystem::directory_iterator(chosen.path())) entries += entry.exists() ? 1 : 0;
    EXPECT_EQ(entries, 4u);  // no copy left under a working name
}

// Names up to the longest a folder allows (255 bytes) arrive, in a folder
// and alone: the part file beside each never needs a longer name.
TEST_F(RemoteFileManagerTest, NamesOfTheLongestLengthArrive) {
    std::string japanese;
    while (japanese.size() + 3 <= 250) japanese += "\xe3\x81\x82";  // "あ"
    const std::string names[] = {
        std::string(251, 'a') + ".txt",  // 255 bytes
        std::string(250, 'b') + ".txt",  // 254
        japanese + "x.txt",              // 254, cut inside no character
        std::string(245, 'c') + ".txt",  // 249
    };
    const std::string home = addFolder("", "home");
    const std::string folder = addFolder(home, "長い名前");
    std::vector<std::string> ids;
    for (size_t k = 0; k < std::size(names); ++k) {
        ids.push_back(addFile(k % 2 == 0 ? folder : home, names[k], bytes(100 + k, 'l')));
    }
    FileList items;
    items.addFileData(recordOf(folder).get());
    items.addFileData(recordOf(ids[1]).get());
    items.addFileData(recordOf(ids[3]).get());
    auto engine = makeEngine();
    ASSERT_EQ(engine->downloadRemoteFile(&items), 0);
    EXPECT_EQ(engine->getDownloadFailedCount(), 0);
    EXPECT_EQ(engine->getDownloadSucceededCount(), 5);
    test::TempDir chosen;
    ASSERT_EQ(moveDownloadedItems(items, chosen.path(), nullptr), 0);
    EXPECT_EQ(engine->deleteRemoteFile(), 0);
    for (size_t k = 0; k < std::size(names); ++k) {
        const std::string place = k % 2 == 0 ? chosen.file("長い名前/" + names[k]) : chosen.file(names[k]);
        EXPECT_EQ(test::readWholeFile(place), bytes(100 + k, 'l')) << names[k].size() << " bytes";
    }
    EXPECT_TRUE(partFiles(chosen.path()).empty());
}

}  // namespace
}  // namespace tenmori
