// The browser window's launchers: the transfer guard, the own busy flags,
// the copies the workers get, the move check.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "browser/BrowserTestSupport.h"
#include "browser/BrowserWindowFixture.h"
#include "core/Messages.h"
#include "ui/RunManagement.h"

namespace tenmori {
namespace {

using test::BrowserRecords;
using test::idOf;
using test::Item;

// A restore registry with one run whose mode the test sets.
class OneRestoreRun final : public QVDRestoreManagement {
public:
    // Its mode is fixed and its id matches the one checkExecRestore knows. What the cases switch
    // is the outer mode member.
    struct Run final : RestoreRunWindow {
        char getMode() const override { return '1'; }
        std::string getClientRestoreId() const override { return "R0000000000000000000000000000001"; }
    };
    // '0' lets the guard pass and '1' makes it refuse with 1150.
    char mode = '0';

    std::vector<std::shared_ptr<RestoreRunWindow>> getRestoreState2WindowControllerList() const override {
        return {std::make_shared<Run>()};
    }
    // Only the id of the one run gets the set mode; another id counts as not running. The id must
    // not be null, since a std::string is made from it.
    char checkExecRestore(const char* id) override {
        return std::string(id) == "R0000000000000000000000000000001" ? mode : '0';
    }
    void cancelRestore(const char*) override {}
    void closeAllErrorSkipDialogs() override {}
    std::optional<std::string> getForceDisplayClientRestoreId() const override { return std::nullopt; }
    void setForceDisplayClientRestoreId(const char*) override {}
};

// A browser window with the records of one account, not shown.
class LauncherTest : public ::testing::Test {
protected:
    void SetUp() override {
        browser_ = makeShared<test::TestBrowserWindow>();
        records_.handTo(*browser_);
        // A plain pointer to a member of the fixture, so the window must be gone before the
        // fixture is. TearDown sees to that.
        browser_->setRestoreManagement(&restores_);
        // Log lines found later were then written by this test and not by an earlier one.
        test::removeTree(test::dataFolder() + "/QVD.log");
    }
    // The order matters. A worker held at a closed gate would not end, so the gate opens first,
    // then the flags are waited for, and only then is the window dropped.
    void TearDown() override {
        browser_->gate->release();
        test::spinUntil([this] { return !anyBusy(); });
        browser_.reset();
        test::spinUntil([] { return true; });
    }

    // The thumbnail workers are left out, so a test that starts them has to wait for them itself.
    // A flag that a test sets by hand counts here like a real one.
    bool anyBusy() const {
        const BrowserWorkers& w = *browser_->workers();
        for (const WorkerState* s : {&w.copy, &w.move, &w.upload, &w.delete_, &w.rename, &w.tagSettings, &w.download,
                                     &w.createFolder, &w.restorePoint, &w.getFileDetail, &w.tag, &w.fileList}) {
            if (s->busy) return true;
        }
        return false;
    }

    static std::unique_ptr<FileData> folder(const std::string& tag, const std::string& name) {
        Item item = Item::of(true);
        item.id = idOf(tag);
        item.name = name;
        item.path = "//マイフォルダ/" + name;
        return item.make();
    }
    // A list item of a file in the folder `parentTag`.
    static BrowserItem fileIn(const std::string& tag, const std::string& name, const std::string& parentTag) {
        Item item = Item::of(false);
        item.id = idOf(tag);
        item.name = name;
        auto record = item.make();
        // The parent's id is what decides whether a move would change anything. The parent's name
        // is the same in each case, so parentTag alone tells the folders apart.
        record->setParentFileData(folder(parentTag, "親").get());
        return BrowserItem::fromFileData(*record);
    }

    BrowserRecords records_;
    OneRestoreRun restores_;
    std::shared_ptr<test::TestBrowserWindow> browser_;
};

TEST_F(LauncherTest, TransferGuardRefusesInItsOrderAndLogs) {
    struct Case {
        const char* what;
        bool copy, move, download, upload, restore, del;
        int code;
    };
    // The order of the checks is copy, move, download, upload, restore, delete. It does not follow
    // the codes: delete has 1147 but comes last, so restore and delete together give 1150. The
    // cases with several flags pin which one wins.
    const Case cases[] = {
        {"copy", true, false, false, false, false, false, 1145},
        {"copy and delete: copy first", true, false, false, false, false, true, 1145},
        {"move", false, true, false, false, false, false, 1146},
        {"move before the rest", false, true, true, true, true, true, 1146},
        {"download (its start notice)", false, false, true, false, false, false, 1148},
        {"download before upload", false, false, true, true, false, false, 1148},
        {"upload", false, false, false, true, false, false, 1149},
        {"upload before restore", false, false, false, true, true, false, 1149},
        {"restore", false, false, false, false, true, false, 1150},
        {"restore before delete", false, false, false, false, true, true, 1150},
        {"delete", false, false, false, false, false, true, 1147},
    };
    auto target = folder("dst", "宛先");
    const BrowserItems items = {fileIn("f1", "a.txt", "src")};
    // Every guarded launcher answers the same; none starts its worker.
    const std::vector<std::pair<const char*, std::function<int()>>> launchers = {
        {"asyncRename", [&] { return browser_->asyncRename(items[0], "b.txt", 3); }},
        {"asyncTagSettings", [&] { return browser_->asyncTagSettings(items, {"t"}); }},
        {"asyncCreateFolder", [&] { return browser_->asyncCreateFolder(target.get(), 3, "新規"); }},
        {"asyncLoadRestorePoint", [&] { return browser_->asyncLoadRestorePoint(target.get(), 1); }},
        {"asyncGetFileDetail", [&] { return browser_->asyncGetFileDetail(target.get(), 1); }},
        {"asyncDownload", [&] { return browser_->asyncDownload(target.get(), items, "/tmp", ""); }},
        {"asyncGenerationDownload",
         [&] { return browser_->asyncGenerationDownload(target.get(), items, "/tmp", "3", 10); }},
    };
    BrowserWorkers& w = *browser_->workers();
    for (const Case& c : cases) {
        w.copy.busy = c.copy;
        w.move.busy = c.move;
        // For a download the guard looks at the start notice and not at the worker's busy flag, so
        // the case has to send the notice.
        if (c.download) browser_->downloadStarted();
        w.upload.busy = c.upload;
        restores_.mode = c.restore ? '1' : '0';
        w.delete_.busy = c.del;
        for (const auto& [name, launch] : launchers) {
            EXPECT_EQ(launch(), c.code) << c.what << " / " << name;
            const std::string log = test::readWholeFile(test::dataFolder() + "/QVD.log");
            EXPECT_NE(log.find(std::string("\t") + name + "\t"), std::string::npos) << c.what << " / " << name;
            EXPECT_NE(log.find(getErrorMessage(c.code)), std::string::npos) << c.what;
        }
        // Takes back the start notice. With the flags cleared as well, the next case starts from
        // an idle window.
        browser_->downloadCompleted(0, 0);
        w.copy.busy = w.move.busy = w.upload.busy = w.delete_.busy = false;
    }
    EXPECT_EQ(browser_->gate->startedCount(), 0u);

    // The download launcher's own flag is not the guard's: while the worker
    // has not told its start, a rename may go.
    w.download.busy = true;
    EXPECT_EQ(browser_->asyncRename(items[0], "b.txt", 3), 0);
    EXPECT_TRUE(test::spinUntil([this] { return browser_->gate->startedCount() == 1; }));
    // No worker stands behind this flag, so nothing else clears it, and TearDown would wait for it
    // in vain.
    w.download.busy = false;
}

// A second request of the same kind while the first worker runs: the
// guarded transfers are refused by the guard, everything else is dropped.
// The worker owns copies: what the caller changes or frees afterwards does
// not reach it.
TEST_F(LauncherTest, SecondStartIsRefusedOrDroppedAndTheWorkerOwnsItsCopies) {
    // second is the code of the repeated request: 1145, 1146, 1147 or 1149 for a refusal, 0 when
    // it is silently dropped. started is the beginning of the text that the one worker reports.
    struct Case {
        const char* name;
        std::function<int(const FileData&)> launch;
        int second;
        const char* started;  // what the one worker got
    };
    const std::vector<std::string> tags = {"見積", "2024"};
    const Case cases[] = {
        {"upload", [&](const FileData& f) { return browser_->asyncUpload({"/home/u/a.txt"}, &f, &tags, 3); }, 1149,
         "upload: 元の名前 paths=1 tags=見積;2024;"},
        {"copy", [&](const FileData& f) { return browser_->asyncCopy({fileIn("f1", "a.txt", "p")}, &f, 3, 1); }, 1145,
         "copy: a.txt -> 元の名前"},
        {"move", [&](const FileData& f) { return browser_->asyncMove({fileIn("f1", "a.txt", "p")}, &f, &f, 3, 1); },
         1146, "move: a.txt 元の名前 -> 元の名前"},
        {"delete", [&](const FileData& f) { return browser_->asyncDelete({fileIn("f1", "a.txt", "p")}, &f, 3); }, 1147,
         "delete: a.txt in 元の名前"},
        {"rename", [&](const FileData& f) { return browser_->asyncRename(BrowserItem::fromFileData(f), "新", 3); }, 0,
         "rename: 元の名前 -> 新"},
        {"download", [&](const FileData& f) { return browser_->asyncDownload(&f, {}, "/tmp/x", ""); }, 0,
         "download: 元の名前 to /tmp/x"},
        {"create folder", [&](const FileData& f) { return browser_->asyncCreateFolder(&f, 1, "子"); }, 0,
         "createFolder: 元の名前/子"},
        {"restore points", [&](const FileData& f) { return browser_->asyncLoadRestorePoint(&f, 2); }, 0,
         "restorePoint: 元の名前"},
        {"file detail", [&](const FileData& f) { return browser_->asyncGetFileDetail(&f, 1); }, 0,
         "getFileDetail: 元の名前"},
        {"tags", [&](const FileData& f) { return browser_->asyncTag({BrowserItem::fromFileData(f)}); }, 0,
         "tag: 元の名前"},
        {"file list", [&](const FileData& f) { return browser_->asyncFileList(&f, true, 2, false); }, 0,
         "fileList: 元の名前"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        browser_->gate->started.clear();
        // With the gate closed the first worker cannot finish. Otherwise it might be done before
        // the second request, which would then start normally.
        browser_->gate->close();
        auto record = folder("dst", "元の名前");
        ASSERT_EQ(c.launch(*record), 0);
        // The caller changes its record and lets it go.
        record->setFileName("変更後");
        // The worker's text must still have the name from before the change, although the record
        // is renamed and freed while the worker is held.
        record.reset();
        auto other = folder("other", "二つ目");
        // A target with another name, so a wrongly started second worker would be seen as a
        // further entry.
        EXPECT_EQ(c.launch(*other), c.second);
        ASSERT_TRUE(test::spinUntil([this] { return browser_->gate->startedCount() == 1; }));
        browser_->gate->release();
        // Waits for the flags to clear before counting, so that a second worker starting late
        // would be counted too.
        ASSERT_TRUE(test::spinUntil([this] { return !anyBusy(); }));
        const std::vector<std::string> started = browser_->gate->startedNow();
        ASSERT_EQ(started.size(), 1u);
        // rfind with position 0 tests for a prefix: the expected text must stand at the very
        // start, and what follows it is left open.
        EXPECT_EQ(started[0].rfind(c.started, 0), 0u) << started[0];
    }
}

TEST_F(LauncherTest, FileListingDropsASecondRequestAndStopsTheThumbnails) {
    BrowserWorkers& w = *browser_->workers();
    browser_->gate->close();
    auto first = folder("a", "一つ目");
    // Cleared by hand, so that a true after the call can only come from the listing.
    w.fileListThumb.cancellationPending = false;
    EXPECT_EQ(browser_->asyncFileListWithFileId(first->getFileId(), true, 1), 0);
    // A new listing makes the pictures of the old one useless, so starting it asks the thumbnail
    // worker to stop.
    EXPECT_TRUE(w.fileListThumb.cancellationPending);
    ASSERT_TRUE(test::spinUntil([this] { return browser_->gate->startedCount() == 1; }));
    EXPECT_EQ(browser_->gate->startedNow()[0], "fileList:  id=" + idOf("a") + " history=1 mode=1");
    // Thumbnails of the new list start; a second listing is dropped and
    // leaves them running.
    browser_->asyncFileListThumb(nullptr, nullptr, idOf("a"), 1, {});
    EXPECT_FALSE(w.fileListThumb.cancellationPending);
    // The dropped request also returns 0, so the caller is not told. It must not set the stop
    // flag: the thumbnails belong to the listing that goes on.
    EXPECT_EQ(browser_->asyncFileList(folder("b", "二つ目").get(), false, false), 0);
    EXPECT_FALSE(w.fileListThumb.cancellationPending);
    browser_->gate->release();
    // anyBusy does not cover the thumbnails, so their flag is asked for separately.
    ASSERT_TRUE(test::spinUntil([this] { return !anyBusy() && !browser_->workers()->fileListThumb.busy; }));
    EXPECT_EQ(browser_->gate->startedCount(), 1u);
}

TEST_F(LauncherTest, MoveStartsOnlyWhenSomethingMoves) {
    auto target = folder("dst", "宛先");
    auto file = Item::of(false).make();
    file->setFileId(idOf("file").c_str());
    struct Case {
        const char* what;
        BrowserItems items;
        const FileData* to;
        bool starts;
    };
    // A move is dropped when the destination is a file, when there are no items, when every item
    // already lies in the destination, or when an item is the destination itself. One item from
    // elsewhere is enough to send the whole array, and an item without a known parent counts as
    // coming from elsewhere.
    const Case cases[] = {
        {"to a file", {fileIn("f1", "a.txt", "src")}, file.get(), false},
        {"no items", {}, target.get(), false},
        {"already in the destination",
         {fileIn("f1", "a.txt", "dst"), fileIn("f2", "b.txt", "dst")},
         target.get(),
         false},
        {"onto itself", {fileIn("dst", "宛先", "src")}, target.get(), false},
        {"one of two from elsewhere: the whole array goes",
         {fileIn("f1", "a.txt", "dst"), fileIn("f2", "b.txt", "src")},
         target.get(),
         true},
        {"no parent known", {BrowserItem::fromFileData(*folder("f3", "c"))}, target.get(), true},
    };
    for (const Case& c : cases) {
        browser_->gate->started.clear();
        // The result is 0 whether or not a worker starts, so the difference has to be read from
        // the gate and the busy flag.
        EXPECT_EQ(browser_->asyncMove(c.items, target.get(), c.to, 3, 1), 0) << c.what;
        if (c.starts) {
            ASSERT_TRUE(test::spinUntil([this] { return browser_->gate->startedCount() == 1; })) << c.what;
            // namesOf is given the full array, so a.txt, which already lies in the destination,
            // must be passed on together with b.txt.
            EXPECT_EQ(browser_->gate->startedNow()[0].rfind("move: " + test::namesOf(c.items), 0), 0u) << c.what;
        } else {
            EXPECT_FALSE(browser_->workers()->move.busy) << c.what;
        }
        ASSERT_TRUE(test::spinUntil([this] { return !anyBusy(); }));
        if (!c.starts) {
            // Checked after the wait, so a worker that started late would be noticed.
            EXPECT_EQ(browser_->gate->startedCount(), 0u) << c.what;
        }
    }
}

// The generation download gives the first item the generation's size.
TEST_F(LauncherTest, GenerationDownloadTakesTheGenerationSize) {
    const BrowserItems items = {fileIn("f1", "a.txt", "p"), fileIn("f2", "b.txt", "p")};
    // The folder record is a temporary that is gone after this statement, while the worker reports
    // later. It has to work from its own copy.
    EXPECT_EQ(browser_->asyncGenerationDownload(folder("p", "親").get(), items, "/tmp", "4", 4321), 0);
    ASSERT_TRUE(test::spinUntil([this] { return browser_->gate->startedCount() == 1; }));
    EXPECT_EQ(browser_->gate->startedNow()[0], "generationDownload: a.txt,b.txt size=4321");
    // The size 4321 went into the worker's copy of the first item. The caller's item keeps its 0,
    // so the list would not show the size of an old generation.
    EXPECT_EQ(items[0].getFileData()->getFileSize(), 0);
}

}  // namespace
}  // namespace tenmori
