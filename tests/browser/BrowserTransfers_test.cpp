// The browser window's transfers and item workers against the stand-in:
// uploads that show their finished items, downloads that never replace a
// file in the chosen folder, the status line, rename, new folders, tags and
// restore points.
#include <gtest/gtest.h>
#include <sys/mount.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <filesystem>
#include <functional>
#include <iostream>
#include <optional>
#include <regex>
#include <string>
#include <vector>

#include "api/ApiStorage.h"
#include "browser/BrowserTestSupport.h"
#include "browser/BrowserWindowFixture.h"
#include "browser/dialogs/QVDCreateFolderWindowController.h"
#include "browser/dialogs/QVDRenameWindowController.h"
#include "browser/dialogs/QVDTagInputWindowController.h"
#include "browser/state/FormTable.h"
#include "core/Messages.h"
#include "core/RestorePointList.h"
#include "core/ResultCodes.h"
#include "core/TextHelpers.h"
#include "ui/ModalDriver.h"
#include "ui/QVDArrayController.h"
#include "ui/QVDDownloadingWindowController.h"
#include "ui/QVDImageView.h"
#include "ui/QVDLabel.h"
#include "ui/QVDListViewItem.h"
#include "ui/QVDOutlineView.h"
#include "ui/QVDTextField.h"
#include "ui/QVDTreeController.h"
#include "ui/QVDTreeNode.h"

namespace tenmori {
namespace {

namespace fs = std::filesystem;

// Calls `seen` whenever a watched widget is shown or hidden (a window that
// changes its state does so while its caller waits).
class WhenShownOrHidden : public QObject {
public:
    explicit WhenShownOrHidden(std::function<void()> seen) : seen_(std::move(seen)) {}
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Show || event->type() == QEvent::Hide) seen_();
        return false;
    }

private:
    std::function<void()> seen_;
};

class BrowserTransfersTest : public test::ServiceFixture {
protected:
    static std::string myFolderId(test::LoggedInClient& client) {
        return client.app->records().myfolderData->getFileId();
    }
    static std::string addStored(const std::string& parentId, const std::string& name, const std::string& content,
                                 bool folder = false) {
        return svc().withState([&](fake::ServiceState& s) {
            fake::StorageNode& node = folder ? s.addFolder(parentId, name) : s.addFile(parentId, name, content);
            node.fileType = '9';
            return node.id;
        });
    }
    static std::vector<std::string> storedTags(const std::string& id) {
        return svc().withState([&](fake::ServiceState& s) { return s.findNode(id)->tags; });
    }
    static std::string storedName(const std::string& id) {
        return svc().withState([&](fake::ServiceState& s) { return s.findNode(id)->name; });
    }
    static std::string childId(const std::string& parentId, const std::string& name) {
        return svc().withState([&](fake::ServiceState& s) {
            const fake::StorageNode* node = s.findChild(parentId, name);
            return node != nullptr ? node->id : std::string();
        });
    }
    // The record of a stored item as the browser has it.
    static std::shared_ptr<FileData> detail(test::LoggedInClient& client, const std::string& id) {
        const ClientRecords& r = client.app->records();
        auto record = std::make_shared<FileData>();
        EXPECT_EQ(api::getFileDetail(record.get(), r.connectSettings.get(), r.clientData.get(), r.loginData.get(),
                                     r.loginData->getSessionId(), id.c_str()),
                  0);
        return record;
    }
    static BrowserItems itemsOf(test::LoggedInClient& client, const std::vector<std::string>& ids) {
        BrowserItems items;
        for (const std::string& id : ids) items.push_back(BrowserItem::fromFileData(*detail(client, id)));
        return items;
    }
    static bool finished(const WorkerState& state) {
        return test::spinUntil([&] { return !state.busy; }, 60000);
    }
    // The latest downloading window (null without one), and the state it shows (0 without one).
    static QVDDownloadingWindowController* downloadingWindow(test::TestBrowserWindow* browser) {
        auto* list = browser->downloadingScreenList();
        if (list == nullptr) return nullptr;
        auto it = list->find(std::to_string(browser->screenKeyMax()));
        if (it == list->end()) return nullptr;
        return dynamic_cast<QVDDownloadingWindowController*>(it->second.get());
    }
    static int downloadingState(test::TestBrowserWindow* browser) {
        const QVDDownloadingWindowController* window = downloadingWindow(browser);
        return window != nullptr ? window->getScreenMode() : 0;
    }
    // Lets the list show `folder` and the tree list its children.
    static QVDTreeNode* showFolder(test::TestBrowserWindow* browser, const FileData& folder) {
        browser->fileListFileData()->copy(&folder);
        browser->setFileListApiMode(1);
        QVDTreeNode* node = nullptr;
        for (const auto& child : browser->views.treeControllerOnlineStorage->rootNode(0)->children()) {
            if (child->getFileData() != nullptr &&
                std::string(child->getFileData()->getFileId()) == folder.getFileId()) {
                node = child.get();
            }
        }
        if (node == nullptr) return nullptr;
        node->setChildDummyFlg(false);
        // The stand-in writes service paths with one leading "/" where the
        // service writes two ("//マイフォルダ"): the node takes the stand-in's
        // form, so that records of the stand-in find it.
        node->setFullPath(QStringLiteral("オンラインストレージ") + QString::fromUtf8(folder.getFilePath()).mid(1));
        return node;
    }
    static QVDTreeNode* childTitled(QVDTreeNode* parent, const QString& title) {
        for (const auto& child : parent->children()) {
            if (child->title() == title) return child.get();
        }
        return nullptr;
    }
};

// An upload of a local tree: folders and files reach the service with the
// tags, and only the chosen items appear in the tree (folders) and the list
// as each finishes.
TEST_F(BrowserTransfersTest, UploadAddsTheFinishedChosenItemsToTreeAndList) {
    test::LoggedInClient client;
    test::TestBrowserWindow* browser = client.browser();
    ASSERT_NE(browser, nullptr);
    const FileData& my = *client.app->records().myfolderData;
    QVDTreeNode* myNode = showFolder(browser, my);
    ASSERT_NE(myNode, nullptr);

    test::TempDir local;
    fs::create_directories(local.file("写真/旅行"));
    test::writeWholeFile(local.file("写真/旅行/海.jpg"), "sea");
    test::writeWholeFile(local.file("写真/b.txt"), "bee");
    test::writeWholeFile(local.file("メモ.txt"), "memo");
    browser->runReal("upload");
    const std::vector<std::string> tags = {"旅行", "2024"};
    ASSERT_EQ(browser->asyncUpload({local.file("写真"), local.file("メモ.txt")}, &my, &tags, 3), 0);
    ASSERT_TRUE(finished(browser->workers()->upload));

    const std::string photos = childId(my.getFileId(), "写真");
    const std::string memo = childId(my.getFileId(), "メモ.txt");
    const std::string trip = childId(photos, "旅行");
    ASSERT_FALSE(photos.empty());
    ASSERT_FALSE(memo.empty());
    ASSERT_FALSE(trip.empty());
    EXPECT_FALSE(childId(trip, "海.jpg").empty());
    EXPECT_EQ(storedTags(memo), tags);
    // The chosen folder and file are listed; what lies below them is not.
    EXPECT_NE(browser->views.arrayController->findItem(photos.c_str()), nullptr);
    EXPECT_NE(browser->views.arrayController->findItem(memo.c_str()), nullptr);
    EXPECT_EQ(browser->views.arrayController->findItem(trip.c_str()), nullptr);
    QVDTreeNode* photosNode = childTitled(myNode, QStringLiteral("写真"));
    ASSERT_NE(photosNode, nullptr);
    EXPECT_EQ(childTitled(photosNode, QStringLiteral("旅行")), nullptr);
    EXPECT_EQ(childTitled(myNode, QStringLiteral("メモ.txt")), nullptr);
    EXPECT_TRUE(client.prompter.codes().empty());
    EXPECT_FALSE(browser->isUploading());
}

// An upload holding two names that differ only in their Unicode normal form
// sends the one its folder lists first and tells the user, in one error
// box, which item it did not send.
TEST_F(BrowserTransfersTest, UploadNamesTheTwinByNormalFormItDidNotSend) {
    test::LoggedInClient client;
    test::TestBrowserWindow* browser = client.browser();
    ASSERT_NE(browser, nullptr);
    const FileData& my = *client.app->records().myfolderData;
    test::TempDir local;
    const std::string composed = "ガイド資料.txt";
    std::string decomposed;
    ASSERT_EQ(convToNfd(&decomposed, 64, composed.c_str()), 0);
    fs::create_directories(local.file("資料"));
    test::writeWholeFile(local.file("資料/" + composed), "composed");
    test::writeWholeFile(local.file("資料/" + decomposed), "decomposed");
    std::string firstListed;
    for (const auto& entry : fs::directory_iterator(local.file("資料"))) {
        firstListed = entry.path().filename().string();
        break;
    }
    const bool composedFirst = firstListed == composed;
    browser->runReal("upload");
    ASSERT_EQ(browser->asyncUpload({local.file("資料")}, &my, nullptr, 3), 0);
    ASSERT_TRUE(finished(browser->workers()->upload));

    const std::string folder = childId(my.getFileId(), "資料");
    const std::string file = childId(folder, composed);
    ASSERT_FALSE(file.empty());
    EXPECT_EQ(svc().withState([&](fake::ServiceState& s) { return s.findNode(file)->content; }),
              composedFirst ? "composed" : "decomposed");
    ASSERT_EQ(client.prompter.count(), 1);
    EXPECT_EQ(client.prompter.last().text.toStdString(),
              std::string(getErrorMessage(kErrUploadNameTaken)) + "\n" +
                  local.file("資料/" + (composedFirst ? decomposed : composed)));
    EXPECT_FALSE(browser->isUploading());
}

// A download never replaces anything in the chosen folder: names taken
// there get "-1", "-2" ... (before the last dot, folders too), also a name
// that another program takes while the download runs.
TEST_F(BrowserTransfersTest, DownloadNumbersNamesTakenInTheDestination) {
    test::LoggedInClient client;
    test::TestBrowserWindow* browser = client.browser();
    ASSERT_NE(browser, nullptr);
    const std::string my = myFolderId(client);
    const std::string a = addStored(my, "a.txt", "new a");
    const std::string readme = addStored(my, "README", "new readme");
    const std::string album = addStored(my, "album.old", "", true);
    addStored(album, "p.jpg", "picture");
    const std::string late = addStored(my, "late.txt", "downloaded late");

    test::TempDir chosen;
    test::writeWholeFile(chosen.file("a.txt"), "old a");
    test::writeWholeFile(chosen.file("a-1.txt"), "old a1");
    test::writeWholeFile(chosen.file("README"), "old readme");
    fs::create_directories(chosen.file("album.old"));
    // The last file is held back by the service until another program has
    // taken its name in the chosen folder.
    fake::Fault stall;
    stall.stallBeforeHeaders = std::chrono::milliseconds(400);
    svc().injectFault("/service/qvd/file/" + late + "/download", 1, stall);

    browser->runReal("download");
    const BrowserItems items = itemsOf(client, {a, readme, album, late});
    const size_t detailsBefore = requestsTo("/service/qvd/file/" + a);
    ASSERT_EQ(browser->asyncDownload(client.app->records().myfolderData.get(), items, chosen.path(), "NO_PARAM"), 0);
    ASSERT_TRUE(test::spinUntil([&] { return requestsTo(".*/file/" + late + "/download") > 0; }));
    test::writeWholeFile(chosen.file("late.txt"), "another program's");
    ASSERT_TRUE(finished(browser->workers()->download));

    const std::pair<const char*, const char*> expected[] = {
        {"a.txt", "old a"},
        {"a-1.txt", "old a1"},
        {"a-2.txt", "new a"},
        {"README", "old readme"},
        {"README-1", "new readme"},
        {"album-1.old/p.jpg", "picture"},
        {"late.txt", "another program's"},
        {"late-1.txt", "downloaded late"},
    };
    for (const auto& [name, content] : expected) EXPECT_EQ(test::readWholeFile(chosen.file(name)), content) << name;
    EXPECT_TRUE(fs::is_empty(chosen.file("album.old")));
    EXPECT_EQ(downloadingState(browser), QVDDownloadingWindowController::kStateSaving);
    // Every file is in place: the window says the save is done, not that it begins.
    ASSERT_NE(downloadingWindow(browser), nullptr);
    EXPECT_TRUE(downloadingWindow(browser)->isSaveEnded());
    EXPECT_EQ(downloadingWindow(browser)->lblTitle->text(),
              QString::fromUtf8(QVDDownloadingWindowController::kSavedTitle));
    EXPECT_FALSE(browser->isDownloading());
    EXPECT_TRUE(client.prompter.codes().empty());
    // Each item's current record was asked for once before the transfer.
    EXPECT_EQ(requestsTo("/service/qvd/file/" + a), detailsBefore + 1);
}

// Items that cannot reach the chosen folder: a service name that would
// climb out of it is refused; a chosen path that is no folder stages
// nothing; an item that cannot be moved there counts as failed and stays
// staged where the user is told.
TEST_F(BrowserTransfersTest, DownloadRefusesClimbingNamesAndKeepsItemsThatCannotBeMoved) {
    test::LoggedInClient client;
    test::TestBrowserWindow* browser = client.browser();
    ASSERT_NE(browser, nullptr);
    browser->runReal("download");
    const std::string my = myFolderId(client);
    const std::string climbing = addStored(my, "../evil.txt", "evil");
    const std::string plain = addStored(my, "plain.txt", "kept content");

    {  // The climbing name: nothing written anywhere, the window shows failure.
        test::TempDir outer;
        const std::string chosen = outer.file("chosen");
        fs::create_directories(chosen);
        ASSERT_EQ(browser->asyncDownload(client.app->records().myfolderData.get(), itemsOf(client, {climbing}), chosen,
                                         "NO_PARAM"),
                  0);
        ASSERT_TRUE(finished(browser->workers()->download));
        EXPECT_TRUE(fs::is_empty(chosen));
        EXPECT_FALSE(fs::exists(outer.file("evil.txt")));
        EXPECT_EQ(downloadingState(browser), QVDDownloadingWindowController::kStateFailed);
        EXPECT_EQ(requestsTo(".*/file/" + climbing + "/download"), 0u);
    }
    {  // The chosen path is no folder: nothing can be staged there.
        test::TempDir outer;
        const std::string notAFolder = outer.file("a-file");
        test::writeWholeFile(notAFolder, "in the way");
        client.prompter.clear();
        ASSERT_EQ(browser->asyncDownload(client.app->records().myfolderData.get(), itemsOf(client, {plain}), notAFolder,
                                         "NO_PARAM"),
                  0);
        ASSERT_TRUE(finished(browser->workers()->download));
        EXPECT_EQ(downloadingState(browser), QVDDownloadingWindowController::kStateFailed);
        EXPECT_EQ(client.prompter.codes(), std::vector<int>{kErrMakeDirectory});
        EXPECT_EQ(test::readWholeFile(notAFolder), "in the way");
        EXPECT_EQ(std::distance(fs::directory_iterator(outer.path()), fs::directory_iterator()), 1);
        EXPECT_EQ(requestsTo(".*/file/" + plain + "/download"), 0u);
    }
    {  // A long name whose every free form in the chosen folder is too long
        // for the file system: the item stays staged, the user is told where.
        const std::string stem = [] {
            std::string text;
            for (int i = 0; i < 83; ++i) text += "あ";  // 249 bytes
            return text;
        }();
        const std::string name = stem + ".txt";  // 253 bytes: its part file still fits
        const std::string longName = addStored(my, name, "long content");
        test::TempDir chosen;
        test::writeWholeFile(chosen.file(name), "taken");
        for (int n = 1; n <= 9; ++n)
            test::writeWholeFile(chosen.file(stem + "-" + std::to_string(n) + ".txt"), "taken");
        client.prompter.clear();
        ASSERT_EQ(browser->asyncDownload(client.app->records().myfolderData.get(), itemsOf(client, {longName}),
                                         chosen.path(), "NO_PARAM"),
                  0);
        ASSERT_TRUE(finished(browser->workers()->download));
        EXPECT_EQ(downloadingState(browser), QVDDownloadingWindowController::kStateFailed);
        ASSERT_EQ(client.prompter.count(), 1);
        const std::string told = client.prompter.last().text.toStdString();
        EXPECT_NE(told.find(getErrorMessage(kErrRename)), std::string::npos) << told;
        const std::string kept = told.substr(told.rfind('\n') + 1);
        EXPECT_EQ(kept.substr(kept.rfind('/') + 1), name);
        EXPECT_EQ(test::readWholeFile(kept), "long content");
        // Kept in the hidden staging folder inside the chosen folder.
        EXPECT_EQ(fs::path(kept).parent_path().parent_path(), fs::path(chosen.path()));
        EXPECT_EQ(test::readWholeFile(chosen.file(name)), "taken");
    }
}

// Downloads stage in a hidden folder inside the chosen folder, not in the
// runtime folder (a size-capped memory file system on most desktops), so a
// file larger than that folder arrives and the move into place is a rename.
// The download counts as running until every item is in place.
TEST_F(BrowserTransfersTest, DownloadStagesInsideTheChosenFolderAndEndsWithEveryItemInPlace) {
    test::TempDir runtimeFolder;
    const bool small = ::mount("tenmori-test", runtimeFolder.path().c_str(), "tmpfs", 0, "size=2m") == 0;
    struct Unmount {
        std::string path;
        bool mounted;
        ~Unmount() {
            if (mounted) ::umount2(path.c_str(), MNT_DETACH);
        }
    } unmount{runtimeFolder.path(), small};
    if (!small) std::cerr << "no tmpfs of 2 MiB could be mounted: the runtime folder is an ordinary one\n";
    test::ScopedEnv runtime("XDG_RUNTIME_DIR", runtimeFolder.path().c_str());

    test::LoggedInClient client;
    test::TestBrowserWindow* browser = client.browser();
    ASSERT_NE(browser, nullptr);
    browser->runReal("download");
    const std::string my = myFolderId(client);
    std::string bigContent(3 * 1024 * 1024, '\0');
    for (size_t i = 0; i < bigContent.size(); ++i) bigContent[i] = static_cast<char>('a' + i % 23);
    const std::string big = addStored(my, "大きな.bin", bigContent);
    std::vector<std::string> ids{big};
    constexpr int kSmallFiles = 40;
    for (int n = 0; n < kSmallFiles; ++n) ids.push_back(addStored(my, "s" + std::to_string(n) + ".txt", "small"));

    std::atomic<bool> release{false};
    fake::Fault hold;
    hold.holdUntil = &release;
    svc().injectFault("/service/qvd/file/" + big + "/download", 1, hold);
    struct Release {
        std::atomic<bool>& flag;
        ~Release() { flag = true; }
    } releaseAtTheEnd{release};
    test::TempDir chosen;
    ASSERT_EQ(browser->asyncDownload(client.app->records().myfolderData.get(), itemsOf(client, ids), chosen.path(),
                                     "NO_PARAM"),
              0);
    ASSERT_TRUE(test::spinUntil([&] { return requestsTo(".*/file/" + big + "/download") > 0; }, 60000))
        << "the large file's transfer never started";

    auto entriesOf = [](const std::string& folder) {
        std::vector<std::string> names;
        std::error_code ec;
        for (const auto& entry : fs::directory_iterator(folder, ec)) names.push_back(entry.path().filename());
        return names;
    };
    auto hidden = [&] {
        std::vector<std::string> found;
        for (const std::string& name : entriesOf(chosen.path())) {
            if (name.rfind(".tenmori-download.", 0) == 0) found.push_back(name);
        }
        return found;
    };
    EXPECT_EQ(hidden().size(), 1u);
    EXPECT_EQ(test::fileMode(chosen.file(hidden().empty() ? "" : hidden().front())), 0700);
    for (const std::string& name : entriesOf(runtimeFolder.file("TenmoriTemp"))) {
        EXPECT_NE(name.rfind("remote.", 0), 0u) << name;
    }

    // The moment the downloading window turns to its end, while the worker
    // waits for it: every item is in its place already.
    auto* screens = browser->downloadingScreenList();
    ASSERT_TRUE(screens != nullptr && screens->size() == 1u);
    auto* screen = dynamic_cast<QVDDownloadingWindowController*>(screens->begin()->second.get());
    ASSERT_NE(screen, nullptr);
    auto placed = [&] {
        size_t count = 0;
        for (const std::string& name : entriesOf(chosen.path())) count += name[0] != '.' ? 1 : 0;
        return count;
    };
    std::optional<size_t> placedAtTheEnd;
    WhenShownOrHidden watch([&] {
        if (!placedAtTheEnd && screen->getScreenMode() != QVDDownloadingWindowController::kStateDownloading) {
            placedAtTheEnd = placed();
        }
    });
    for (QWidget* part : screen->window()->findChildren<QWidget*>()) part->installEventFilter(&watch);
    release = true;

    ASSERT_TRUE(finished(browser->workers()->download));
    ASSERT_TRUE(placedAtTheEnd.has_value()) << "the downloading window never showed the end";
    EXPECT_EQ(*placedAtTheEnd, ids.size());
    EXPECT_FALSE(browser->isDownloading());
    EXPECT_EQ(test::readWholeFile(chosen.file("大きな.bin")), bigContent);
    EXPECT_EQ(test::readWholeFile(chosen.file("s7.txt")), "small");
    EXPECT_TRUE(hidden().empty());
    EXPECT_EQ(downloadingState(browser), QVDDownloadingWindowController::kStateSaving);
    EXPECT_TRUE(client.prompter.codes().empty());
}

// The size a property window works out for a folder stays with the
// browser's items of that folder: its row in the list and its tree node.
TEST_F(BrowserTransfersTest, PropertyWindowsFolderSizeStaysWithTheBrowsersItems) {
    test::LoggedInClient client;
    test::TestBrowserWindow* browser = client.browser();
    ASSERT_NE(browser, nullptr);
    const FileData& my = *client.app->records().myfolderData;
    QVDTreeNode* myNode = showFolder(browser, my);
    ASSERT_NE(myNode, nullptr);
    test::TempDir local;
    fs::create_directories(local.file("集計/内"));
    test::writeWholeFile(local.file("集計/a.txt"), std::string(1000, 'a'));
    test::writeWholeFile(local.file("集計/内/b.txt"), std::string(234, 'b'));
    browser->runReal("upload");
    ASSERT_EQ(browser->asyncUpload({local.file("集計")}, &my, nullptr, 3), 0);
    ASSERT_TRUE(finished(browser->workers()->upload));
    const std::string folder = childId(my.getFileId(), "集計");
    QVDListViewItem* row = browser->views.arrayController->findItem(folder.c_str());
    QVDTreeNode* node = childTitled(myNode, QStringLiteral("集計"));
    ASSERT_NE(row, nullptr);
    ASSERT_NE(node, nullptr);

    ASSERT_EQ(browser->openPropertyScreen({BrowserItem::fromListItem(*row)}), 0);
    auto sizes = [&] {
        return std::to_string(row->getFileData()->getFileSize()) + "/" +
               std::to_string(node->getFileData()->getFileSize());
    };
    EXPECT_TRUE(test::spinUntil([&] { return sizes() == "1234/1234"; }, 20000)) << "row/node sizes: " << sizes();
    EXPECT_TRUE(client.prompter.codes().empty());
}

// A download takes what it needs when it is launched, on the GUI thread:
// whether the items are asked for first (off for a restore-point or
// generation download) and the two backup-folder lists. What the GUI
// thread changes after the launch reaches no worker.
TEST_F(BrowserTransfersTest, DownloadTakesItsStateWhenItIsLaunched) {
    test::LoggedInClient client;
    test::TestBrowserWindow* browser = client.browser();
    ASSERT_NE(browser, nullptr);
    browser->runReal("download");
    const std::string file = addStored(myFolderId(client), "g.txt", "as listed");
    FileList* autoList = browser->autobackupfolderList();
    ASSERT_NE(autoList, nullptr);
    FileData backupFolder;
    backupFolder.setFileId("auto-folder");
    backupFolder.setFileName("端末A");
    autoList->clear();
    ASSERT_EQ(autoList->addFileData(&backupFolder), 0);
    const BrowserItems items = itemsOf(client, {file});
    const size_t details = requestsTo("/service/qvd/file/" + file);
    test::TempDir chosen;

    browser->m_bGenerationDownloadFlg = true;
    browser->gate->close();
    ASSERT_EQ(browser->asyncDownload(client.app->records().myfolderData.get(), items, chosen.path(), "NO_PARAM"), 0);
    // A listing the client asked for as it opened may pass the gate too.
    const auto downloadStarted = [&] {
        const std::vector<std::string> started = browser->gate->startedNow();
        return std::any_of(started.begin(), started.end(),
                           [](const std::string& what) { return what.rfind("download:", 0) == 0; });
    };
    ASSERT_TRUE(test::spinUntil(downloadStarted))
        << "the worker never started: " << testing::PrintToString(browser->gate->startedNow());
    // Meanwhile on the GUI thread: the flag is cleared, the list reloaded.
    browser->m_bGenerationDownloadFlg = false;
    autoList->clear();
    browser->gate->release();
    ASSERT_TRUE(finished(browser->workers()->download));

    EXPECT_EQ(requestsTo("/service/qvd/file/" + file), details) << "the items were asked for again";
    EXPECT_EQ(test::readWholeFile(chosen.file("g.txt")), "as listed");
    const std::shared_ptr<const DownloadArgs> handed = browser->lastDownloadArgs();
    ASSERT_NE(handed, nullptr);
    EXPECT_FALSE(handed->refresh);
    ASSERT_NE(handed->autobackupfolderList, nullptr);
    ASSERT_EQ(handed->autobackupfolderList->getCount(), 1);
    EXPECT_STREQ(handed->autobackupfolderList->getFileData(0)->getFileId(), "auto-folder");
}

// A chosen folder on another file system: the item is copied there and
// then takes its name, without replacing anything.
TEST_F(BrowserTransfersTest, DownloadIntoAnotherFileSystem) {
    test::TempDir mountPoint;
    if (::mount("tenmori-test", mountPoint.path().c_str(), "tmpfs", 0, "size=8m") != 0) {
        GTEST_SKIP() << "a tmpfs cannot be mounted here (" << std::strerror(errno)
                     << "): the move across file systems is not run";
    }
    struct Unmount {
        std::string path;
        ~Unmount() { ::umount2(path.c_str(), MNT_DETACH); }
    } unmount{mountPoint.path()};
    test::LoggedInClient client;
    test::TestBrowserWindow* browser = client.browser();
    ASSERT_NE(browser, nullptr);
    browser->runReal("download");
    const std::string my = myFolderId(client);
    const std::string doc = addStored(my, "doc.txt", "across");
    const std::string folder = addStored(my, "folder", "", true);
    addStored(folder, "inner.txt", "inside");
    test::writeWholeFile(mountPoint.file("doc.txt"), "already there");

    ASSERT_EQ(browser->asyncDownload(client.app->records().myfolderData.get(), itemsOf(client, {doc, folder}),
                                     mountPoint.path(), "NO_PARAM"),
              0);
    ASSERT_TRUE(finished(browser->workers()->download));
    EXPECT_EQ(test::readWholeFile(mountPoint.file("doc.txt")), "already there");
    EXPECT_EQ(test::readWholeFile(mountPoint.file("doc-1.txt")), "across");
    EXPECT_EQ(test::readWholeFile(mountPoint.file("folder/inner.txt")), "inside");
    size_t entries = 0;
    for (const auto& entry : fs::directory_iterator(mountPoint.path())) entries += entry.exists() ? 1 : 0;
    EXPECT_EQ(entries, 3u);  // no copy left under a working name
    EXPECT_EQ(downloadingState(browser), QVDDownloadingWindowController::kStateSaving);
}

// The status line names the first running operation in a fixed order.
TEST_F(BrowserTransfersTest, StatusLineShowsTheFirstRunningOperation) {
    test::LoggedInClient client;
    test::TestBrowserWindow* browser = client.browser();
    ASSERT_NE(browser, nullptr);
    struct Case {
        bool copy, move, download, upload, remove;
        const char* text;
    };
    const Case cases[] = {
        {false, false, false, false, false, ""},
        {true, true, true, true, true, "コピー中です。"},
        {false, true, true, true, true, "移動中です。"},
        {false, false, true, true, true, "ダウンロード中です。"},
        {false, false, false, true, true, "アップロード中です。"},
        {false, false, false, false, true, "削除中です。"},
        {true, false, false, false, true, "コピー中です。"},
        {false, false, true, false, false, "ダウンロード中です。"},
    };
    BrowserWorkers& w = *browser->workers();
    for (const Case& c : cases) {
        w.copy.busy = c.copy;
        w.move.busy = c.move;
        w.upload.busy = c.upload;
        w.delete_.busy = c.remove;
        if (c.download) {
            browser->downloadStarted();
        } else if (browser->isDownloading()) {
            browser->downloadCompleted(1, 0);
        }
        browser->tmrMessage_Tick();
        EXPECT_EQ(browser->views.lblMessage->text(), QString::fromUtf8(c.text)) << c.text;
        EXPECT_EQ(browser->views.imgMessage->isHidden(), *c.text == '\0') << c.text;
    }
    if (browser->isDownloading()) browser->downloadCompleted(0, 0);
    w.copy.busy = w.move.busy = w.upload.busy = w.delete_.busy = false;
}

// The name dialogs refuse a name with each of their check codes and send
// nothing; an accepted rename reaches the service and the row and node of
// the item, and a new folder appears in tree and list.
TEST_F(BrowserTransfersTest, RenameAndNewFolderChecksThenTheirWorkers) {
    test::LoggedInClient client;
    test::TestBrowserWindow* browser = client.browser();
    ASSERT_NE(browser, nullptr);
    const FileData& my = *client.app->records().myfolderData;
    QVDTreeNode* myNode = showFolder(browser, my);
    ASSERT_NE(myNode, nullptr);
    const std::string file = addStored(my.getFileId(), "old.txt", "x");
    const std::string folder = addStored(my.getFileId(), "古いフォルダ", "", true);
    const auto fileRecord = detail(client, file);
    const auto folderRecord = detail(client, folder);
    fileRecord->setParentFileData(&my);
    folderRecord->setParentFileData(&my);
    browser->addListViewItem(browser->views.arrayController, browser->views.lvIconFileList,
                             browser->views.lvListFileList, nullptr, fileRecord.get());
    browser->addListViewItem(browser->views.arrayController, browser->views.lvIconFileList,
                             browser->views.lvListFileList, nullptr, folderRecord.get());
    browser->addTreeNode(browser->views.treeControllerOnlineStorage, browser->views.outlineViewOnlineStorage, &my,
                         folderRecord.get());

    struct Case {
        QString name;
        int code;
    };
    const Case refused[] = {
        {QStringLiteral("a:b.txt"), kErrNameRefused},
        {QStringLiteral(".hidden"), 1013},
        {QString(256, QLatin1Char('n')), 1014},
    };
    const size_t before = svc().requestCount();
    for (const Case& c : refused) {
        auto rename = makeShared<QVDRenameWindowController>();
        rename->setItem(BrowserItem::fromFileData(*fileRecord));
        rename->setFileName(QStringLiteral("old.txt"));
        rename->setFromControl(3);
        rename->window();
        rename->txtFileName->setText(c.name);
        EXPECT_EQ(rename->exec(), c.code) << c.name.left(20).toStdString();
        EXPECT_FALSE(rename->getExecFlg());
        rename->closeSelf();
        auto create = makeShared<QVDCreateFolderWindowController>();
        create->setParentFileData(&my);
        create->setFromControl(3);
        create->window();
        create->txtFileName->setText(c.name);
        EXPECT_EQ(create->exec(), c.code) << c.name.left(20).toStdString();
        create->closeSelf();
    }
    EXPECT_EQ(svc().requestCount(), before);

    browser->runReal("rename");
    browser->runReal("createFolder");
    const std::string fileName = "新しい$名前.txt";
    ASSERT_EQ(browser->asyncRename(BrowserItem::fromFileData(*fileRecord), fileName, 3), 0);
    ASSERT_TRUE(finished(browser->workers()->rename));
    EXPECT_EQ(storedName(file), fileName);
    QVDListViewItem* row = browser->views.arrayController->findItem(file.c_str());
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->fileName().toStdString(), fileName);
    EXPECT_EQ(std::string(row->getFileData()->getFilePath()).substr(std::string(my.getFilePath()).size()),
              "/" + fileName);

    ASSERT_EQ(browser->asyncRename(BrowserItem::fromFileData(*folderRecord), "新しいフォルダ名", 3), 0);
    ASSERT_TRUE(finished(browser->workers()->rename));
    QVDTreeNode* renamedNode = childTitled(myNode, QStringLiteral("新しいフォルダ名"));
    ASSERT_NE(renamedNode, nullptr);
    EXPECT_TRUE(renamedNode->fullPath().endsWith(QStringLiteral("/新しいフォルダ名")));
    EXPECT_EQ(childTitled(myNode, QStringLiteral("古いフォルダ")), nullptr);

    // A name the service refuses (taken in the folder) is shown; nothing changes.
    ASSERT_EQ(browser->asyncRename(BrowserItem::fromFileData(*detail(client, file)), "新しいフォルダ名", 3), 0);
    ASSERT_TRUE(finished(browser->workers()->rename));
    ASSERT_EQ(client.prompter.count(), 1);
    EXPECT_NE(client.prompter.last().code, 0);
    EXPECT_EQ(storedName(file), fileName);

    ASSERT_EQ(browser->asyncCreateFolder(&my, 3, "作ったフォルダ"), 0);
    ASSERT_TRUE(finished(browser->workers()->createFolder));
    const std::string created = childId(my.getFileId(), "作ったフォルダ");
    ASSERT_FALSE(created.empty());
    EXPECT_NE(browser->views.arrayController->findItem(created.c_str()), nullptr);
    EXPECT_NE(childTitled(myNode, QStringLiteral("作ったフォルダ")), nullptr);
    EXPECT_EQ(client.prompter.count(), 1);
}

// Tag settings replace every tag of the items with exactly the new ones;
// the tags of a selection are gathered item by item for the tag input.
TEST_F(BrowserTransfersTest, TagSettingsReplaceTheServiceTags) {
    test::LoggedInClient client;
    test::TestBrowserWindow* browser = client.browser();
    ASSERT_NE(browser, nullptr);
    const std::string my = myFolderId(client);
    const std::string one = addStored(my, "one.txt", "1");
    const std::string two = addStored(my, "two.txt", "2");
    svc().withState([&](fake::ServiceState& s) {
        s.findNode(one)->tags = {"A"};
        s.findNode(two)->tags = {"A", "B"};
        return 0;
    });
    browser->runReal("tag");
    ASSERT_EQ(browser->asyncTag(itemsOf(client, {one, two})), 0);
    ASSERT_TRUE(test::spinUntil([&] { return browser->tagInputScreen() != nullptr; }));
    auto* input = dynamic_cast<QVDTagInputWindowController*>(browser->tagInputScreen().get());
    ASSERT_NE(input, nullptr);
    EXPECT_EQ(input->getTags(), QStringLiteral("A,A,B"));
    EXPECT_EQ(input->getMode(), QVDTagInputWindowController::kModeTagSettings);
    browser->closeTagInputScreen();
    ASSERT_TRUE(finished(browser->workers()->tag));

    browser->runReal("tagSettings");
    struct Case {
        std::vector<std::string> typed;
        std::vector<std::string> stored;
    };
    const Case cases[] = {
        {{"", "x", "", "y", ""}, {"x", "y"}},
        {{}, {}},
    };
    for (const Case& c : cases) {
        ASSERT_EQ(browser->asyncTagSettings(itemsOf(client, {one, two}), c.typed), 0);
        ASSERT_TRUE(finished(browser->workers()->tagSettings));
        EXPECT_EQ(storedTags(one), c.stored);
        EXPECT_EQ(storedTags(two), c.stored);
    }
    EXPECT_TRUE(client.prompter.codes().empty());
}

// Restore points: none gives 1034 and opens nothing; with points the
// restore wizard opens modally with them.
TEST_F(BrowserTransfersTest, RestorePointLookup) {
    test::LoggedInClient client;
    test::TestBrowserWindow* browser = client.browser();
    ASSERT_NE(browser, nullptr);
    client.app->records().loginData->setPlan('1');
    browser->runReal("restorePoint");
    const std::string folder = addStored(myFolderId(client), "backup", "", true);
    const auto record = detail(client, folder);
    ChildScreenParams seen;
    bool opened = false;
    ChildScreenFactory factory;
    static test::ScreenLog log;
    factory.make = [] { return makeShared<test::RecordingChild>(browser::kScreenRestoreSettings2, 0, &log); };
    factory.prepare = [&](QVDExWindowController&, const ChildScreenParams& params) { seen = params; };
    ChildScreenFactories::shared().set(browser::kScreenRestoreSettings2, factory);

    ASSERT_EQ(browser->asyncLoadRestorePoint(record.get(), 1), 0);
    ASSERT_TRUE(finished(browser->workers()->restorePoint));
    EXPECT_EQ(client.prompter.codes(), std::vector<int>{kErrNoRestorableGeneration});
    EXPECT_EQ(browser->restoreSettings2Screen(), nullptr);

    svc().withState([&](fake::ServiceState& s) {
        s.restorePoints.push_back({folder, "2024/05/06 07:08:09", {}});
        return 0;
    });
    test::answerNextModal([&](QWidget*) {
        opened = true;
        browser->restoreSettings2Screen()->closeSelf();
    });
    ASSERT_EQ(browser->asyncLoadRestorePoint(record.get(), 1), 0);
    ASSERT_TRUE(finished(browser->workers()->restorePoint));
    EXPECT_TRUE(opened);
    ASSERT_NE(seen.restorePointList, nullptr);
    EXPECT_EQ(seen.restorePointList->getCount(), 1);
    EXPECT_EQ(std::string(seen.fileData->getFileId()), folder);
    EXPECT_EQ(client.prompter.count(), 1);
}

// The browser while a download runs: the status line and the downloading
// window, rendered for a person to look at.
TEST_F(BrowserTransfersTest, RendersTheBrowserDuringADownload) {
    test::LoggedInClient client;
    test::TestBrowserWindow* browser = client.browser();
    ASSERT_NE(browser, nullptr);
    const std::string big = addStored(myFolderId(client), "大きな資料.pdf", std::string(4096, 'p'));
    // The transfer is held until the pictures are taken.
    std::atomic<bool> release{false};
    fake::Fault hold;
    hold.holdUntil = &release;
    svc().injectFault("/service/qvd/file/" + big + "/download", 1, hold);
    struct Release {
        std::atomic<bool>& flag;
        ~Release() { flag = true; }
    } releaseAtTheEnd{release};
    test::TempDir chosen;
    browser->runReal("download");
    ASSERT_EQ(browser->asyncDownload(client.app->records().myfolderData.get(), itemsOf(client, {big}), chosen.path(),
                                     "NO_PARAM"),
              0);
    ASSERT_TRUE(test::spinUntil([&] { return requestsTo(".*/file/" + big + "/download") > 0; }, 60000))
        << "the transfer never started";
    EXPECT_TRUE(browser->isDownloading());
    browser->tmrMessage_Tick();
    EXPECT_EQ(browser->views.lblMessage->text(), QStringLiteral("ダウンロード中です。"));
    test::renderShot(browser->window(), "browser_downloading");
    auto* list = browser->downloadingScreenList();
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->size(), 1u);
    test::renderShot(list->begin()->second->window(), "browser_downloading_window");
    release = true;
    ASSERT_TRUE(finished(browser->workers()->download));
    test::renderShot(list->begin()->second->window(), "browser_downloaded_window");
    EXPECT_EQ(test::readWholeFile(chosen.file("大きな資料.pdf")), std::string(4096, 'p'));
}

}  // namespace
}  // namespace tenmori
