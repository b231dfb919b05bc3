// The upload engine and its collection of local items against the stand-in.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <optional>
#include <regex>
#include <set>
#include <thread>

#include "browser/EngineFixture.h"
#include "browser/engine/UploadManager.h"
#include "browser/engine/UploadTargets.h"
#include "core/BackupFileList.h"
#include "core/TagList.h"
#include "core/TextHelpers.h"

namespace tenmori {
namespace {

using test::TreeMap;

constexpr const char* kUploadPath = "/service/qvd/folder/[^/]+/upload";

void makeTree(const std::string& root, const TreeMap& tree) {
    for (const auto& [path, content] : tree) {
        if (content == "/") {
            std::filesystem::create_directories(root + path);
        } else {
            std::filesystem::create_directories(std::filesystem::path(root + path).parent_path());
            test::writeWholeFile(root + path, content);
        }
    }
}

// The tree without the entries whose own name or a folder's above begins
// with "." (what the scan leaves out below a chosen folder).
TreeMap withoutDotNames(const TreeMap& tree) {
    TreeMap kept;
    for (const auto& [path, content] : tree) {
        if (path.find("/.") == std::string::npos) kept[path] = content;
    }
    return kept;
}

class UploadManagerTest : public test::EngineFixture {
protected:
    void SetUp() override {
        EngineFixture::SetUp();
        target = addFolder("", "アップロード先");
    }

    struct Outcome {
        int rc = -1;
        UploadManager::Counts counts;
        std::vector<std::pair<std::string, int>> added;  // top-level items reported: name, control
        std::string parentOfAdded;
    };

    Outcome upload(const std::vector<std::string>& paths, const std::string& tags = "",
                   const std::atomic<bool>* cancel = nullptr) {
        Outcome outcome;
        std::mutex mutex;
        UploadManager manager(settings, client_, *login, cancel);
        manager.setItemCallback([&](std::unique_ptr<FileData> record, int control) {
            std::lock_guard lock(mutex);
            outcome.added.emplace_back(record->getFileName(), control);
            if (record->getParentFileData() != nullptr)
                outcome.parentOfAdded = record->getParentFileData()->getFileId();
        });
        outcome.rc = manager.run(paths, *recordOf(target), tags, 3);
        outcome.counts = manager.getCounts();
        lastTwins = manager.nameTwins();
        std::sort(outcome.added.begin(), outcome.added.end());
        return outcome;
    }

    std::string target;
    std::vector<UploadManager::NameTwin> lastTwins;  // of the last upload
};

// A tree with Japanese names, hidden entries and an empty folder: folders
// are made one at a time, each alone, parents first; then the files, at most
// three at once; every item gets the tags; only the chosen items are
// reported back.
TEST_F(UploadManagerTest, TreeGoesUpFoldersFirstThenFilesInParallel) {
    test::TempDir local;
    const TreeMap tree = {
        {"/写真", "/"},
        {"/写真/旅行", "/"},
        {"/写真/旅行/海.jpg", "sea"},
        {"/写真/旅行/山.jpg", "mountain"},
        {"/写真/旅行/.隠し", "hidden file"},
        {"/写真/空のフォルダ", "/"},
        {"/写真/.秘密", "/"},
        {"/写真/.秘密/中身.txt", "inside a hidden folder"},
        {"/写真/a.txt", "a"},
        {"/写真/b.txt", "b"},
        {"/写真/c.txt", "c"},
        {"/写真/d.txt", std::string(3 * 1024 * 1024 + 7, 'd')},
        {"/メモ.txt", "memo"},
        {"/.設定", "a hidden file chosen on its own"},
    };
    makeTree(local.path(), tree);
    svc().setGauge("/service/qvd/folder/[^/]+(/upload)?");
    // The files' answers wait until three of them are in flight.
    std::optional<test::GaugeGate> gate(std::in_place, kUploadPath, 30, 3);

    const Outcome out = upload({local.file("写真"), local.file("メモ.txt"), local.file(".設定")}, "仕事,,2024年,");
    gate.reset();
    ASSERT_EQ(out.rc, 0);
    TreeMap expected = withoutDotNames(tree);
    expected["/.設定"] = tree.at("/.設定");
    EXPECT_EQ(serverTree(target), expected);
    EXPECT_EQ(out.counts.items, 11);
    EXPECT_EQ(out.counts.succeeded, 11);
    EXPECT_EQ(out.counts.completed, 11);
    const std::vector<std::pair<std::string, int>> added = {{".設定", 3}, {"メモ.txt", 3}, {"写真", 3}};
    EXPECT_EQ(out.added, added);
    EXPECT_EQ(out.parentOfAdded, target);

    // Folders: each alone from its start to its end. Files: never more than
    // three, and more than one at a time.
    const auto events = svc().gaugeEvents();
    const std::regex create("/service/qvd/folder/[^/]+");
    int folders = 0;
    for (size_t i = 0; i < events.size(); ++i) {
        if (!events[i].begin || !std::regex_match(events[i].path, create)) continue;
        ++folders;
        EXPECT_EQ(events[i].inFlight, 1) << events[i].path;
        ASSERT_LT(i + 1, events.size());
        EXPECT_FALSE(events[i + 1].begin) << "a request began while a folder was being made";
    }
    EXPECT_EQ(folders, 3);
    EXPECT_EQ(svc().gaugePeak(), 3);

    // Tags on everything that went up, in the order given.
    svc().withState([&](fake::ServiceState& s) {
        for (const fake::StorageNode* node : s.descendants(target)) {
            EXPECT_EQ(node->tags, (std::vector<std::string>{"仕事", "2024年"})) << node->name;
        }
        return 0;
    });
}

// A sub-folder the user may not read: the rest goes up, the folder is
// counted without permission (1042) and its refusal is logged. Run as an
// unprivileged user, since root reads every folder.
TEST_F(UploadManagerTest, UnreadableSubFolderIsCountedAndTheRestGoesUp) {
    test::SharedTempDir shared;
    const std::string top = shared.path() + "/上";
    makeTree(shared.path(), {{"/上/ok.txt", "ok"}, {"/上/日本語.txt", "にほんご"}, {"/上/locked/secret.txt", "s"}});
    for (const char* folder : {"", "/上"}) ::chmod((shared.path() + folder).c_str(), 0755);
    ::chmod((top + "/ok.txt").c_str(), 0644);
    ::chmod((top + "/日本語.txt").c_str(), 0644);
    ::chmod((top + "/locked").c_str(), 0);

    const std::unique_ptr<FileData> where = recordOf(target);
    const std::string out = test::runUnprivileged(shared, svc(), [&] {
        UploadManager manager(settings, client_, *login, nullptr);
        const int rc = manager.run({top}, *where, "", 1);
        const auto counts = manager.getCounts();
        return "rc=" + std::to_string(rc) + " items=" + std::to_string(counts.items) +
               " noauth=" + std::to_string(counts.noAuthority) + " ok=" + std::to_string(counts.succeeded);
    });
    EXPECT_EQ(out, "rc=1042 items=4 noauth=1 ok=3");
    const TreeMap expected = {{"/上", "/"}, {"/上/ok.txt", "ok"}, {"/上/日本語.txt", "にほんご"}};
    EXPECT_EQ(serverTree(target), expected);
    const std::string log = test::readWholeFile(shared.path() + "/data/OKT varn/KorviTenmoriZAR_Tool/QVD.log");
    EXPECT_NE(log.find("アクセスする権限がありません"), std::string::npos);
    EXPECT_NE(log.find(top + "/locked"), std::string::npos);
}

// A folder the service refuses to make: nothing below it is sent (no
// folder, no file, no request with a made-up parent), all of it counts as
// failed, its siblings go up, and the refusal's code is the result.
TEST_F(UploadManagerTest, ItemsBelowARefusedFolderAreNotSent) {
    test::TempDir local;
    makeTree(local.path(), {{"/top/ok.txt", "ok"},
                            {"/top/bad", "/"},
                            {"/top/bad/inner", "/"},
                            {"/top/bad/inner/deep.txt", "deep"},
                            {"/top/bad/x.txt", "x"},
                            {"/top/good/y.txt", "y"}});
    svc().withState([](fake::ServiceState& s) {
        s.refusedFolderNames.insert("bad");
        return 0;
    });
    const Outcome out = upload({local.file("top")});
    EXPECT_EQ(out.rc, 1041);
    EXPECT_EQ(out.counts.prohibitedFolderName, 1);
    EXPECT_EQ(out.counts.failed, 4);  // bad, inner, deep.txt, x.txt
    EXPECT_EQ(out.counts.succeeded, 4);
    const TreeMap expected = {{"/top", "/"}, {"/top/good", "/"}, {"/top/good/y.txt", "y"}, {"/top/ok.txt", "ok"}};
    EXPECT_EQ(serverTree(target), expected);
    for (const auto& request : requestsMatching(kUploadPath)) {
        EXPECT_EQ(request.path.find("SKIPPED"), std::string::npos);
        EXPECT_NE(request.path, "/service/qvd/folder//upload");
    }
    EXPECT_EQ(requestsMatching(kUploadPath).size(), 2u);
}

// The result follows the counters in their order of priority, else the last
// other failure; 1132 also forgets the terminal id.
TEST_F(UploadManagerTest, ResultCodePriority) {
    struct Case {
        const char* what;
        int unreadable;  // of the four files (5: the folder itself), run as an unprivileged user
        bool refuseSub;  // the service refuses the sub-folder's name
        std::vector<std::pair<const char*, fake::Fault>> faults;
        int result;
    };
    const fake::Fault viewOnly = statusFault(409, 84);
    const fake::Fault editing = statusFault(409, 83);
    const Case cases[] = {
        {"every item unreadable", 5, false, {}, 1043},
        {"some unreadable, a refused name", 2, true, {{kUploadPath, viewOnly}}, 1042},
        {"a refused name and a view-only target", 0, true, {{kUploadPath, viewOnly}}, 1041},
        {"editing and view only", 0, false, {{kUploadPath, viewOnly}, {kUploadPath, editing}}, 1180},
        {"view only and another failure", 0, false, {{kUploadPath, viewOnly}, {kUploadPath, statusFault(500)}}, 1179},
        {"another failure", 0, false, {{kUploadPath, statusFault(500)}}, 1038},
        {"terminal key no longer valid", 0, false, {{kUploadPath, statusFault(401, 4)}}, 1132},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SetUp();
        settings_.setTerminalAuthId("TERM-1");
        test::SharedTempDir shared;
        // One folder holding a sub-folder and four files.
        const std::string folder = shared.path() + "/box";
        TreeMap tree = {{"/box", "/"}, {"/box/sub", "/"}};
        for (int i = 0; i < 4; ++i) tree["/box/f" + std::to_string(i) + ".txt"] = "file " + std::to_string(i);
        makeTree(shared.path(), tree);
        for (int i = 0; i < 4; ++i) {
            ::chmod((folder + "/f" + std::to_string(i) + ".txt").c_str(), i < c.unreadable ? 0 : 0644);
        }
        ::chmod(folder.c_str(), c.unreadable > 4 ? 0 : 0755);
        if (c.refuseSub) {
            svc().withState([](fake::ServiceState& s) {
                s.refusedFolderNames.insert("sub");
                return 0;
            });
        }
        for (const auto& [path, fault] : c.faults) svc().injectFault(path, 1, fault);
        const std::unique_ptr<FileData> where = recordOf(target);
        auto run = [&] {
            UploadManager manager(settings, client_, *login, nullptr);
            return "rc=" + std::to_string(manager.run({folder}, *where, "", 1));
        };
        const std::string out = c.unreadable > 0 ? test::runUnprivileged(shared, svc(), run) : run();
        EXPECT_EQ(out, "rc=" + std::to_string(c.result));
        EXPECT_EQ(settings_.getTerminalAuthId().value_or("?"), c.result == 1132 ? "" : "TERM-1");
    }
}

// A cancel while files go up: no item starts after it, a running file stops
// before its next chunk and is counted as cancelled, the result is 0.
TEST_F(UploadManagerTest, CancelStopsStartingAndStopsRunningFiles) {
    test::TempDir local;
    TreeMap tree;
    for (int i = 0; i < 6; ++i) tree["/f" + std::to_string(i) + ".bin"] = std::string(5 * 1024 * 1024, 'a');
    makeTree(local.path(), tree);
    std::vector<std::string> paths;
    for (const auto& [path, content] : tree) paths.push_back(local.path() + path);
    // The first chunks are answered only once the cancel is set: every
    // file then still has chunks to go.
    std::atomic<bool> cancel{false};
    fake::Fault held;
    held.holdUntil = &cancel;
    svc().injectFault(kUploadPath, 3, held);
    svc().setGauge(kUploadPath);

    Outcome out;
    std::thread run([&] { out = upload(paths, "", &cancel); });
    const bool threeRunning = test::waitFor([] { return svc().gaugePeak() >= 3; });
    cancel = true;
    run.join();
    svc().clearFaults();  // the fault points at this test's flag
    ASSERT_TRUE(threeRunning);
    EXPECT_EQ(out.rc, 0);
    EXPECT_EQ(out.counts.started, 3);
    EXPECT_EQ(out.counts.cancelled, 3);
    EXPECT_EQ(out.counts.succeeded, 0);
    EXPECT_EQ(requestsMatching(kUploadPath).size(), 3u);
    EXPECT_TRUE(serverTree(target).empty());
}

// The decomposed form of a name (its bytes differ from the composed form's
// wherever a voiced sound mark is).
std::string nfdOf(const std::string& name) {
    std::string decomposed;
    EXPECT_EQ(convToNfd(&decomposed, static_cast<int64_t>(name.size()) * 4 + 1, name.c_str()), 0);
    EXPECT_NE(decomposed, name);
    return decomposed;
}

// The name of `folder`'s entry that a listing shows first of `a` and `b`.
std::string listedFirst(const std::string& folder, const std::string& a, const std::string& b) {
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        const std::string name = entry.path().filename().string();
        if (name == a || name == b) return name;
    }
    return std::string();
}

// Makes the files `first` and `second` in `folder` so that its listing
// shows `first` before `second` (the file system picks the order: by the
// order of making, or by the names). False when neither order of making
// gives it.
bool makeListedInOrder(const std::string& folder, const std::string& first, const std::string& firstContent,
                       const std::string& second, const std::string& secondContent) {
    for (const bool firstMadeFirst : {true, false}) {
        std::filesystem::create_directories(folder);
        if (firstMadeFirst) test::writeWholeFile(folder + "/" + first, firstContent);
        test::writeWholeFile(folder + "/" + second, secondContent);
        if (!firstMadeFirst) test::writeWholeFile(folder + "/" + first, firstContent);
        if (listedFirst(folder, first, second) == first) return true;
        std::filesystem::remove(folder + "/" + first);
        std::filesystem::remove(folder + "/" + second);
    }
    return false;
}

// Two names of one upload that differ only in their Unicode normal form
// would be one name on the service: the first goes up with its own content,
// the second is not sent (nor anything below it), is counted and logged,
// and is named with the item holding its name; nothing is stored over the
// first. Chosen files meet in the upload's target, whatever the order they
// were chosen in; in a folder the order of its listing decides, at its top
// and further down.
TEST_F(UploadManagerTest, TwinsByNormalFormSendTheFirstAndNameTheSecond) {
    struct Case {
        const char* what;
        bool folderPaste;
        bool composedFirst;
    };
    const Case cases[] = {
        {"folder paste, composed first", true, true},
        {"folder paste, decomposed first", true, false},
        {"file paste, composed first", false, true},
        {"file paste, decomposed first", false, false},
    };
    // Names with voiced sound marks: the file system decides their order in
    // a listing, so one of them is found listed in the order wanted.
    const std::vector<std::string> stems = {"ガイド資料", "データ", "ビデオ", "グラフ",   "ドライブ",
                                            "ゲーム",     "バッグ", "ゴール", "ジグザグ", "ボード"};
    using Twins = std::vector<std::pair<std::string, std::string>>;  // not sent, held by
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SetUp();
        test::TempDir local;
        const std::string top = local.file("top");
        TreeMap expected;
        Twins twins;
        if (c.folderPaste) {
            // Further down: a pair of files and a pair of folders, in
            // whatever order the file system lists them.
            const std::string deep = top + "/中/奥";
            const std::string guide = "ガイド.txt";
            makeTree(top, {{"/中/奥/" + nfdOf(guide), "deep decomposed"},
                           {"/中/奥/" + guide, "deep composed"},
                           {"/中/データ/a.txt", "in the composed folder"},
                           {"/中/" + nfdOf("データ") + "/b.txt", "in the decomposed folder"}});
            const bool deepComposedFirst = listedFirst(deep, guide, nfdOf(guide)) == guide;
            const bool folderComposedFirst = listedFirst(top + "/中", "データ", nfdOf("データ")) == "データ";
            expected = {{"/top", "/"},
                        {"/top/中", "/"},
                        {"/top/中/奥", "/"},
                        {"/top/中/奥/" + guide, deepComposedFirst ? "deep composed" : "deep decomposed"},
                        {"/top/中/データ", "/"}};
            if (folderComposedFirst) {
                expected["/top/中/データ/a.txt"] = "in the composed folder";
                twins.emplace_back(top + "/中/" + nfdOf("データ"), top + "/中/データ");
            } else {
                expected["/top/中/データ/b.txt"] = "in the decomposed folder";
                twins.emplace_back(top + "/中/データ", top + "/中/" + nfdOf("データ"));
            }
            twins.emplace_back(deep + "/" + (deepComposedFirst ? nfdOf(guide) : guide),
                               deep + "/" + (deepComposedFirst ? guide : nfdOf(guide)));
        }
        // The pair the case is about, at the top of the chosen folder or
        // chosen itself.
        std::filesystem::create_directories(top);
        std::string nfc;
        auto firstOf = [&c](const std::string& name) { return c.composedFirst ? name : nfdOf(name); };
        auto secondOf = [&c](const std::string& name) { return c.composedFirst ? nfdOf(name) : name; };
        bool arranged = false;
        for (const std::string& stem : stems) {
            nfc = stem + ".txt";
            if (!c.folderPaste) {
                // Chosen in this order.
                test::writeWholeFile(top + "/" + firstOf(nfc), "first");
                test::writeWholeFile(top + "/" + secondOf(nfc), "second");
                arranged = true;
            } else {
                arranged = makeListedInOrder(top, firstOf(nfc), "first", secondOf(nfc), "second");
            }
            if (arranged) break;
        }
        ASSERT_TRUE(arranged) << "no name listed in the order wanted";
        const std::string first = top + "/" + firstOf(nfc);
        const std::string second = top + "/" + secondOf(nfc);
        twins.emplace_back(second, first);

        const Outcome out = c.folderPaste ? upload({top}) : upload({first, second});
        EXPECT_EQ(out.rc, 0);
        if (c.folderPaste) {
            expected["/top/" + nfc] = "first";
            EXPECT_EQ(out.counts.items, 11);
            EXPECT_EQ(out.counts.nameTaken, 3);
            EXPECT_EQ(out.counts.failed, 4);  // the three twins and what the folder twin holds
            EXPECT_EQ(out.counts.succeeded, 7);
            EXPECT_EQ(out.added, (std::vector<std::pair<std::string, int>>{{"top", 3}}));
        } else {
            expected["/" + nfc] = "first";
            EXPECT_EQ(out.counts.items, 2);
            EXPECT_EQ(out.counts.nameTaken, 1);
            EXPECT_EQ(out.counts.failed, 1);
            EXPECT_EQ(out.counts.succeeded, 1);
            EXPECT_EQ(out.added, (std::vector<std::pair<std::string, int>>{{nfc, 3}}));
        }
        EXPECT_EQ(serverTree(target), expected);
        // Nothing was stored over a first: no file has a former content.
        svc().withState([&](fake::ServiceState& s) {
            for (const fake::StorageNode* node : s.descendants(target)) EXPECT_TRUE(node->generations.empty());
            return 0;
        });
        Twins named;
        for (const UploadManager::NameTwin& twin : lastTwins) named.emplace_back(twin.path, twin.heldBy);
        std::sort(named.begin(), named.end());
        std::sort(twins.begin(), twins.end());
        EXPECT_EQ(named, twins);
        const std::string log = test::readWholeFile(test::dataFolder() + "/QVD.log");
        EXPECT_NE(log.find("sameNameAs"), std::string::npos);
        EXPECT_NE(log.find(second), std::string::npos);
    }
}

// Chosen folders of one name from different places (a paste of a search's
// results) go into one storage folder: a name in the one chosen later that
// differs only in its normal form from a name in the one chosen first, or
// is that very name (unless both are folders, which are one folder there),
// at their top or further down, is a twin as within one folder; so is a
// name of two chosen items from different places. The first is sent, the
// other is not (nor anything below it), and is named with the first;
// nothing is stored over the first.
TEST_F(UploadManagerTest, TwinsAcrossChosenFoldersOfOneName) {
    enum Form { Composed, Decomposed };
    enum Where { Chosen, Top, Deep };  // the pair itself chosen, or below chosen folders "資料"
    struct Case {
        const char* what;
        Form first;
        Form second;
        Where where;
        bool firstFolder;
        bool secondFolder;
    };
    const Case cases[] = {
        {"files at the top, composed first", Composed, Decomposed, Top, false, false},
        {"files at the top, decomposed first", Decomposed, Composed, Top, false, false},
        {"folders further down, composed first", Composed, Decomposed, Deep, true, true},
        {"files further down, decomposed first", Decomposed, Composed, Deep, false, false},
        {"one file name at the top", Composed, Composed, Top, false, false},
        {"one file name further down", Decomposed, Decomposed, Deep, false, false},
        {"a file and a folder of one name", Composed, Composed, Top, false, true},
        {"a folder and a file of one name", Composed, Composed, Deep, true, false},
        {"one folder name further down: one folder", Composed, Composed, Deep, true, true},
        {"chosen files of one name", Composed, Composed, Chosen, false, false},
        {"chosen folders of one name: one folder", Composed, Composed, Chosen, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SetUp();
        test::TempDir local;
        const std::string one = local.file("一") + "/資料";
        const std::string two = local.file("二") + "/資料";
        const std::string below = c.where == Deep ? "/中" : "";
        const std::string nfc = c.firstFolder ? "データ" : "ガイド.txt";
        const std::string first = below + "/" + (c.first == Composed ? nfc : nfdOf(nfc));
        const std::string second = below + "/" + (c.second == Composed ? nfc : nfdOf(nfc));
        const bool oneFolder = c.firstFolder && c.secondFolder && c.first == c.second;
        // Each folder also holds a file of its own.
        makeTree(one, {{c.firstFolder ? first + "/a.txt" : first, "first"}, {"/一だけ.txt", "one"}});
        makeTree(two, {{c.secondFolder ? second + "/b.txt" : second, "second"}, {"/二だけ.txt", "two"}});

        const Outcome out = c.where == Chosen ? upload({one + first, two + second}) : upload({one, two});
        EXPECT_EQ(out.rc, 0);
        const std::string into = c.where == Chosen ? "" : "/資料";
        TreeMap expected;
        if (c.where != Chosen) expected = {{into, "/"}, {into + "/一だけ.txt", "one"}, {into + "/二だけ.txt", "two"}};
        if (c.where == Deep) expected[into + below] = "/";
        if (c.firstFolder) {
            expected[into + below + "/" + nfc] = "/";
            expected[into + below + "/" + nfc + "/a.txt"] = "first";
            if (oneFolder) expected[into + below + "/" + nfc + "/b.txt"] = "second";
        } else {
            expected[into + below + "/" + nfc] = "first";
        }
        EXPECT_EQ(serverTree(target), expected);
        svc().withState([&](fake::ServiceState& s) {
            for (const fake::StorageNode* node : s.descendants(target)) EXPECT_TRUE(node->generations.empty());
            return 0;
        });
        EXPECT_EQ(out.counts.nameTaken, oneFolder ? 0 : 1);
        EXPECT_EQ(out.counts.failed, oneFolder ? 0 : c.secondFolder ? 2 : 1);
        std::vector<std::pair<std::string, std::string>> named;
        for (const UploadManager::NameTwin& twin : lastTwins) named.emplace_back(twin.path, twin.heldBy);
        using Named = std::vector<std::pair<std::string, std::string>>;
        const Named expectedNamed = oneFolder ? Named() : Named{{two + second, one + first}};
        EXPECT_EQ(named, expectedNamed);
    }
}

TEST(UploadTags, CommaTextGivesTheNonEmptyParts) {
    struct Case {
        const char* text;
        std::vector<std::string> tags;
    };
    const Case cases[] = {
        {"", {}}, {"一つ", {"一つ"}}, {"a,,b", {"a", "b"}}, {",x,", {"x"}}, {" a , b", {" a ", " b"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        TagList list;
        ASSERT_EQ(makeUploadTagList(&list, c.text), 0);
        std::vector<std::string> names;
        for (int i = 0; i < list.getCount(); ++i) names.emplace_back(list.getTagData(i)->getTagName());
        EXPECT_EQ(names, c.tags);
    }
}

// The collection: every folder before any file, each folder before what it
// holds, dot names below a chosen folder left out, a chosen dot name kept.
TEST(UploadTargets, FoldersFirstParentsBeforeChildren) {
    test::TempDir local;
    makeTree(local.path(), {{"/a/b/c/f1", "1"},
                            {"/a/f2", "2"},
                            {"/a/.h/f3", "3"},
                            {"/a/.f4", "4"},
                            {"/e", "/"},
                            {"/g.txt", "g"},
                            {"/.dot", "d"}});
    BackupFileList list;
    ASSERT_EQ(
        searchUploadTargetFile(&list, {local.file("g.txt"), local.file("a"), local.file(".dot"), local.file("e")}), 0);
    std::vector<std::string> folders;
    std::vector<std::string> files;
    bool fileSeen = false;
    for (int64_t i = 0; i < list.getCount(); ++i) {
        const BackupFileData* item = list.getBackupFileData(i);
        const std::string path = std::string(item->getFilePath()).substr(local.path().size());
        if (item->getFolderFlg()) {
            EXPECT_FALSE(fileSeen) << path;
            folders.push_back(path);
        } else {
            fileSeen = true;
            files.push_back(path);
        }
    }
    EXPECT_EQ(folders, (std::vector<std::string>{"/a", "/a/b", "/a/b/c", "/e"}));
    std::sort(files.begin(), files.end());
    EXPECT_EQ(files, (std::vector<std::string>{"/.dot", "/a/b/c/f1", "/a/f2", "/g.txt"}));
    EXPECT_EQ(list.getFolderCount(), 4);
    EXPECT_EQ(list.getFileCount(), 4);
    BackupFileList missing;
    EXPECT_EQ(searchUploadTargetFile(&missing, {local.file("a"), local.file("nothing")}), 1106);
}

}  // namespace
}  // namespace tenmori
