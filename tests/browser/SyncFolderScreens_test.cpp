// The sync-folder screens of the file list's menu, driven through the real
// browser window with recording screens in their place: what each opener
// hands over, and how the tree and the list follow what the screen did.
#include <gtest/gtest.h>

#include <QAction>
#include <QMenu>
#include <QTimer>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "browser/BrowserFixtures.h"
#include "browser/BrowserTestSupport.h"
#include "browser/BrowserWindowFixture.h"
#include "browser/state/BrowserConstants.h"
#include "storage/WidgetSettings.h"
#include "ui/ModalDriver.h"
#include "ui/QVDArrayController.h"
#include "ui/QVDListViewItem.h"
#include "ui/QVDOutlineView.h"
#include "ui/QVDTreeController.h"
#include "ui/QVDTreeNode.h"

namespace tenmori {
namespace {

using test::BrowserRecords;
using test::idOf;
using test::RecordingChild;

// These ids tie a screen together: each is the key under which its recording factory is
// registered, the key of `made_`, and the number in the log lines. `kDelete`, for example, is
// logged as "open:1005" and "close:1005".
constexpr int kCreate = browser::kScreenSyncFolderCreate;
constexpr int kChange = browser::kScreenSyncFolderChange;
constexpr int kDelete = browser::kScreenSyncFolderDelete;
constexpr int kDetail = browser::kScreenSyncFolderDetail;

// The browser window counting the closed reactions of the sync-folder
// screens (they run shortly after the modal run has ended).
class SyncBrowser : public test::TestBrowserWindow {
public:
    // Counted after the base reaction has returned, so a test that sees the number rise can read
    // the tree and the list in their final state.
    int reactions = 0;

    void closedZARM0100Window() override {
        QVDFolderListWindowController::closedZARM0100Window();
        ++reactions;
    }
    void closedZARM0110Window() override {
        QVDFolderListWindowController::closedZARM0110Window();
        ++reactions;
    }
    void closedZARM0120Window() override {
        QVDFolderListWindowController::closedZARM0120Window();
        ++reactions;
    }
    void closedZARM0130Window() override {
        QVDFolderListWindowController::closedZARM0130Window();
        ++reactions;
    }
};

// A test lists folders with `listSyncRoot`, then calls `runScreen`, which opens a screen through
// the browser, lets the test fill its outcome while it is modal, and waits for the reaction.
// `nodes` and `rows` then read back what the browser made of that outcome. The recording screens
// write to `log_` and are found through `made_`.
class SyncFolderScreensTest : public ::testing::Test, protected test::BrowserWindowSeams {
protected:
    void SetUp() override {
        browser_ = makeShared<SyncBrowser>();
        records_.handTo(*browser_);
        browser_->setWidgetSettings(&widgetSettings_);
        browser_->window();
        // A test starts only once the file-list worker is idle, so that a listing still running
        // cannot replace the rows the test puts in.
        ASSERT_TRUE(test::spinUntil([this] { return !browser_->workers()->fileList.busy; }));
        // The factories get the addresses of this fixture's log and map, so they must not outlive
        // it; `TearDown` clears them for that reason.
        for (int form : {kCreate, kChange, kDelete, kDetail}) test::registerRecordingChild(form, 0, &log_, &made_);
        syncNode_ = findSyncNode();
        ASSERT_NE(syncNode_, nullptr);
        // The root's folders are known: new ones join the tree.
        syncNode_->setChildDummyFlg(false);
    }
    void TearDown() override {
        // The registry is shared between tests and its factories point into this fixture, so they
        // go before the fixture does.
        ChildScreenFactories::shared().clear();
        test::closeBrowserWindow(browser_);
    }

    // Looks only at the direct children of the first root and compares titles. Gives null when
    // there is no root or no child has the title, which `SetUp` turns into a failure before a test
    // can use the node.
    QVDTreeNode* findSyncNode() {
        QVDTreeNode* root = browser_->views.treeControllerOnlineStorage->rootNode(0);
        for (int i = 0; root != nullptr && i < root->childCount(); ++i) {
            if (root->childAt(i)->title() == QString::fromUtf8(browser::kSyncFolderTitle)) return root->childAt(i);
        }
        return nullptr;
    }

    // A sync folder below the root, its parent attached as a listing gives it.
    std::unique_ptr<FileData> folder(const std::string& tag, const std::string& name, char syncConfiguration = '0') {
        test::Item item = test::Item::of(true, '9', 'd');
        item.id = idOf(tag);
        item.name = name;
        // Name path and id path have the same shape: for "s1" and 営業部 they are "//契約者間同期フォルダ/営業部"
        // and "//", the id of "sync", "/", the id of "s1". The rename test relies on the name path
        // ending in the folder's name.
        item.path = "//契約者間同期フォルダ/" + name;
        item.idPath = "//" + idOf("sync") + "/" + item.id;
        auto data = item.make();
        data->setSyncConfiguration(syncConfiguration);
        data->setStorageFolder('5');
        data->setParentFileData(&records_.syncFolder);
        return data;
    }
    // Lists the sync root with these folders (also in the tree), the ones
    // named selected.
    void listSyncRoot(const std::vector<std::pair<std::string, std::string>>& folders,
                      const std::vector<int>& selected) {
        // The listed folder and the listing mode together say what the list shows. The creation
        // test changes one or the other while the screen is open, and the new folder then stays
        // out of the list.
        browser_->fileListFileData()->copy(&records_.syncFolder);
        browser_->setFileListApiMode(browser::kApiModeFolderListing);
        QVDArrayController::Items list;
        for (const auto& [tag, name] : folders) {
            auto record = folder(tag, name);
            // The same record feeds the tree node and the row, so both start with equal id, name
            // and path, and a later rename or removal can be checked on both sides.
            browser_->addTreeNode(browser_->views.treeControllerOnlineStorage, browser_->views.outlineViewOnlineStorage,
                                  &records_.syncFolder, record.get());
            auto row = std::make_unique<QVDListViewItem>();
            row->setFileData(record.get());
            row->setFileName(QString::fromStdString(name));
            row->setImageKey(QStringLiteral("dir_sync"));
            list.push_back(std::move(row));
        }
        browser_->views.arrayController->setContent(std::move(list));
        // Set after the content, because the indexes are positions in the new rows.
        browser_->views.arrayController->setSelectionIndexes(selected);
    }
    // Reads the selection at the moment of the call. The openers kept as lambdas therefore hand
    // over what is selected when they run, not when the case table was built.
    BrowserItems selection() { return selectedListItems(*browser_->views.arrayController); }

    // The titles of the sync root's nodes and the names of the list's rows.
    std::vector<std::string> nodes() {
        std::vector<std::string> titles;
        for (int i = 0; i < syncNode_->childCount(); ++i)
            titles.push_back(syncNode_->childAt(i)->title().toStdString());
        return titles;
    }
    std::vector<std::string> rows() {
        std::vector<std::string> names;
        QVDArrayController* list = browser_->views.arrayController;
        for (int i = 0; i < list->count(); ++i) names.push_back(list->itemAt(i)->fileName().toStdString());
        return names;
    }

    // Runs `open`, answers the modal screen of `form` with `answer` and
    // waits for the browser's closed reaction; the opener's result.
    int runScreen(int form, const std::function<int()>& open, const std::function<void(RecordingChild&)>& answer) {
        // Taken before opening, so that reactions of earlier runs in the same test do not end the
        // wait below.
        const int before = browser_->reactions;
        bool answered = false;
        // Must be armed before `open` runs: the opener returns only after the modal run has ended,
        // so nothing after that call could answer the screen.
        test::answerNextModal([&](QWidget* modal) {
            auto screen = made_[form].lock();
            EXPECT_NE(screen, nullptr) << form;
            if (screen == nullptr) return;
            // Makes sure the modal window that appeared belongs to the screen made for this form,
            // and not to some other dialog.
            EXPECT_EQ(screen->window(), modal);
            answered = true;
            answer(*screen);
        });
        const int rc = open();
        EXPECT_TRUE(answered) << form;
        // The reaction comes after the opener has returned, so results may be read only after this
        // wait. A closed browser ends it too, since a session that ended in the screen closes the
        // browser and need not raise the count.
        EXPECT_TRUE(test::spinUntil([&] { return browser_->reactions > before || browser_->isClosed(); }, 3000));
        return rc;
    }

    // Declared before `browser_`, which is given its address, so that it is destroyed after the
    // fixture's hold on the browser is gone.
    WidgetSettings widgetSettings_{BrowserRecords::kAccount};
    std::shared_ptr<SyncBrowser> browser_;
    // Not owned: it points into the browser's tree and is looked up anew for each test. The tests
    // remove children of this node but never the node itself.
    QVDTreeNode* syncNode_ = nullptr;
    test::ScreenLog log_;
    // Weak, so that the fixture does not keep a finished screen alive; one test checks that the
    // entry expires.
    std::map<int, std::weak_ptr<RecordingChild>> made_;
};

// A missing record reads as "null", which keeps it apart from a record with an empty name and lets
// the case tables use plain strings.
std::string nameOf(const FileData* record) { return record == nullptr ? "null" : record->getFileName(); }

// ---- opening -----------------------------------------------------------------------------------

TEST_F(SyncFolderScreensTest, OpenersHandOverTheListedFolderAndTheSelection) {
    // Selected as {1, 0} on purpose: the expected item is still 営業部 and the expected items
    // "営業部,開発部", so the selection is handed over in list order and the first row counts as the
    // item.
    listSyncRoot({{"s1", "営業部"}, {"s2", "開発部"}}, {1, 0});
    const FileData* listed = browser_->fileListFileData();
    // Each screen gets a different share. Creation gets only the parent, change only the first
    // selected item, deletion the parent and that item, and the detail screen the whole selection
    // as well. In `fileId` a tag such as "s1" stands for `idOf("s1")`, while "" means that an
    // empty id is expected.
    const struct {
        int form;
        std::function<int()> open;
        const char* parent;  // what the screen was handed
        const char* item;
        const char* fileId;
        const char* items;
    } cases[] = {
        {kCreate, [&] { return browser_->openZARM0100Window(listed); }, "契約者間同期フォルダ", "null", "", ""},
        {kChange, [&] { return browser_->openZARM0110Window(selection()); }, "null", "営業部", "s1", ""},
        {kDelete, [&] { return browser_->openZARM0120Window(selection(), listed); }, "契約者間同期フォルダ", "営業部",
         "s1", ""},
        {kDetail, [&] { return browser_->openZARM0130Window(selection(), listed); }, "契約者間同期フォルダ", "営業部",
         "s1", "営業部,開発部"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.form);
        log_.clear();
        // Set again in each round, away from the origin, so that the creation screen's reset to
        // (0, 0) shows and the others can be seen to leave (40, 50) alone.
        browser_->setLocation(QPointF(40, 50));
        ChildScreenParams seen;
        EXPECT_EQ(runScreen(c.form, c.open,
                            [&](RecordingChild& screen) {
                                // Copied while the screen is open, because `made_` does not keep
                                // it alive for a look afterwards.
                                seen = screen.params;
                                screen.finish(true, 0);
                            }),
                  0);
        EXPECT_EQ(log_, (test::ScreenLog{"open:" + std::to_string(c.form), "close:" + std::to_string(c.form)}));
        EXPECT_EQ(nameOf(seen.parentFileData.get()), c.parent);
        EXPECT_EQ(nameOf(seen.selectListViewItem.getFileData()), c.item);
        EXPECT_EQ(seen.fileId, *c.fileId ? idOf(c.fileId) : "");
        EXPECT_EQ(test::namesOf(seen.items), c.items);
        // Only the creation screen starts at the origin; none takes the
        // location back.
        EXPECT_EQ(browser_->childLocation(), c.form == kCreate ? QPointF(0, 0) : QPointF(40, 50));
    }
    // Closed without an outcome: the tree and the list are as they were.
    EXPECT_EQ(nodes(), (std::vector<std::string>{"営業部", "開発部"}));
    EXPECT_EQ(rows(), (std::vector<std::string>{"営業部", "開発部"}));
    EXPECT_TRUE(prompter_.codes().empty());

    // Without a selection the item screens open nothing.
    browser_->views.arrayController->setSelectionIndexes({});
    // The result is 0 here as well as after a normal run, so it does not show whether a screen
    // opened. The reaction count of 4 at the end does.
    EXPECT_EQ(browser_->openZARM0110Window(selection()), 0);
    EXPECT_EQ(browser_->openZARM0120Window(selection(), listed), 0);
    EXPECT_EQ(browser_->openZARM0130Window(selection(), listed), 0);

    // Without screens registered nothing opens and nothing is reported.
    ChildScreenFactories::shared().clear();
    log_.clear();
    // A row is selected again so that the missing factories are the only reason left for nothing
    // to open.
    browser_->views.arrayController->setSelectionIndexes({0});
    EXPECT_EQ(browser_->openZARM0100Window(listed), 0);
    EXPECT_EQ(browser_->openZARM0110Window(selection()), 0);
    EXPECT_EQ(browser_->openZARM0120Window(selection(), listed), 0);
    EXPECT_EQ(browser_->openZARM0130Window(selection(), listed), 0);
    EXPECT_TRUE(log_.empty());
    // One reaction for each of the four screens run in the loop; the calls without a selection and
    // those without factories added none.
    EXPECT_EQ(browser_->reactions, 4);
    EXPECT_TRUE(prompter_.codes().empty());
}

TEST_F(SyncFolderScreensTest, MenuItemsOpenTheirScreensForTheListedFolderAndSelection) {
    const BrowserMenus& m = browser_->menus;
    const struct {
        std::vector<int> selected;
        QAction* action;
        int form;
        const char* item;
    } cases[] = {
        {{}, m.tmiAddSyncFolder, kCreate, "null"},
        {{1}, m.tmiEditSyncFolder, kChange, "開発部"},
        {{1}, m.tmiDeleteSyncFolder, kDelete, "開発部"},
        {{0}, m.tmiShowDetailOfSyncFolder, kDetail, "営業部"},
    };
    // The picture of the menu in the sync root with one folder selected.
    listSyncRoot({{"s1", "営業部"}, {"s2", "開発部"}}, {0});
    // Fits the actions to the current selection, so it is called again after each change of the
    // selection below.
    ASSERT_EQ(browser_->makeRightClickMenu(browser_->views.arrayController, m), 0);
    for (QAction* shown :
         {m.tmiAddSyncFolder, m.tmiEditSyncFolder, m.tmiDeleteSyncFolder, m.tmiShowDetailOfSyncFolder}) {
        EXPECT_TRUE(shown->isVisible()) << shown->text().toStdString();
    }
    m.cmsRightClickMenu->popup(QPoint(0, 0));
    // `popup` returns at once, unlike `exec`, so the picture has to wait until the menu is
    // visible.
    ASSERT_TRUE(test::spinUntil([&] { return m.cmsRightClickMenu->isVisible(); }, 2000));
    test::renderShot(m.cmsRightClickMenu, "browser_sync_folder_menu");
    m.cmsRightClickMenu->hide();

    for (const auto& c : cases) {
        SCOPED_TRACE(c.form);
        listSyncRoot({{"s1", "営業部"}, {"s2", "開発部"}}, c.selected);
        ASSERT_EQ(browser_->makeRightClickMenu(browser_->views.arrayController, m), 0);
        // A disabled `QAction` ignores `trigger`, and the run below would then have no screen to
        // answer.
        ASSERT_TRUE(c.action->isEnabled());
        ChildScreenParams seen;
        runScreen(
            c.form,
            [&] {
                // `trigger` has no result to pass on; the 0 only satisfies the signature
                // `runScreen` expects.
                c.action->trigger();
                return 0;
            },
            [&](RecordingChild& screen) {
                seen = screen.params;
                screen.finish(true, 0);
            });
        EXPECT_EQ(nameOf(seen.selectListViewItem.getFileData()), c.item);
        // The change screen is opened without a parent, so there is none to compare.
        if (c.form != kChange) {
            EXPECT_EQ(nameOf(seen.parentFileData.get()), "契約者間同期フォルダ");
        }
    }
    EXPECT_TRUE(prompter_.codes().empty());
}

// A sync-folder screen acts on the browser: when the browser closes (the
// session ended elsewhere) the screen closes with it, and no reaction runs.
TEST_F(SyncFolderScreensTest, OpenScreenClosesWithTheBrowser) {
    listSyncRoot({{"s1", "営業部"}}, {0});
    bool answered = false;
    // The answer closes the browser and leaves the screen untouched, so the screen can only end
    // because the browser takes it along.
    test::answerNextModal([&](QWidget*) {
        answered = true;
        browser_->closeSelf(true, QVDWindowController::kOpenFormIdLogin);
    });
    // A screen left open would hold the modal run: closed late, and noted.
    bool leftOpen = false;
    // The timer fires inside the modal run's own event loop. It is started before the opener,
    // which would otherwise block with nothing left to end it.
    QTimer safety;
    safety.setSingleShot(true);
    QObject::connect(&safety, &QTimer::timeout, [&] {
        if (auto screen = made_[kDelete].lock(); screen != nullptr && !screen->isClosed()) {
            leftOpen = true;
            screen->finish(false, 0);
        }
    });
    safety.start(2000);
    EXPECT_EQ(browser_->openZARM0120Window(selection(), browser_->fileListFileData()), 0);
    safety.stop();
    EXPECT_TRUE(answered);
    EXPECT_FALSE(leftOpen);
    test::spinUntil([] { return true; });
    EXPECT_EQ(log_, (test::ScreenLog{"open:1005", "close:1005"}));
    // Once closed, nothing may hold on to the screen, so the weak entry has to expire.
    EXPECT_TRUE(test::spinUntil([&] { return made_[kDelete].expired(); }, 1000));
    EXPECT_EQ(browser_->reactions, 0);
}

// ---- what the tree and the list do afterwards ------------------------------------------------

TEST_F(SyncFolderScreensTest, CreatedFolderJoinsTheTreeAndTheListWhileItsParentIsListed) {
    // The node joins the tree in all three cases, but the row is added only if the browser still
    // lists the parent folder, in listing mode, when the screen closes.
    const struct {
        const char* what;
        int apiModeAtClose;
        bool listMovedOn;  // another folder is listed when the screen closes
        bool inList;
    } cases[] = {
        {"listed", browser::kApiModeFolderListing, false, true},
        {"search results", browser::kApiModeSearch, false, false},
        {"other folder listed", browser::kApiModeFolderListing, true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        listSyncRoot({{"s1", "営業部"}}, {});
        // Takes out the node an earlier round created, leaving 営業部 as the only child, so that each
        // case starts from the same tree.
        while (syncNode_->childCount() > 1)
            browser_->views.treeControllerOnlineStorage->removeNode(syncNode_->childAt(1));
        auto created = folder("s9", "新規プロジェクト");
        EXPECT_EQ(runScreen(
                      kCreate, [&] { return browser_->openZARM0100Window(browser_->fileListFileData()); },
                      [&](RecordingChild& screen) {
                          // Changed while the screen is open, after the opener took its
                          // parameters. The reaction therefore has to go by the browser's state at
                          // closing, not at opening.
                          browser_->setFileListApiMode(c.apiModeAtClose);
                          if (c.listMovedOn) browser_->fileListFileData()->copy(&records_.myFolder);
                          auto reported = std::make_shared<FileData>();
                          reported->copy(created.get());
                          screen.outcome.addFileData = reported;
                          screen.finish(true, 0);
                      }),
                  0);
        EXPECT_EQ(nodes(), (std::vector<std::string>{"営業部", "新規プロジェクト"}));
        EXPECT_EQ(rows(), c.inList ? (std::vector<std::string>{"営業部", "新規プロジェクト"})
                                   : (std::vector<std::string>{"営業部"}));
    }
    EXPECT_TRUE(prompter_.codes().empty());
}

TEST_F(SyncFolderScreensTest, ChangedNameRenamesTheNodeAndTheRow) {
    const struct {
        int form;
        const char* reported;
        const char* name;  // of the node and the row afterwards
    } cases[] = {
        {kChange, "営業本部", "営業本部"},
        {kChange, "営業部", "営業部"},  // the same name: nothing to rename
        {kChange, "", "営業部"},        // no change made
        {kDetail, "営業第二部", "営業第二部"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.reported);
        // Runs from the last child to the first because each removal shifts the ones behind it.
        // The nodes are rebuilt in each round, since the previous one may have renamed 営業部.
        for (int i = syncNode_->childCount() - 1; i >= 0; --i) {
            browser_->views.treeControllerOnlineStorage->removeNode(syncNode_->childAt(i));
        }
        listSyncRoot({{"s1", "営業部"}, {"s2", "開発部"}}, {0});
        runScreen(
            c.form,
            [&] {
                return c.form == kChange ? browser_->openZARM0110Window(selection())
                                         : browser_->openZARM0130Window(selection(), browser_->fileListFileData());
            },
            [&](RecordingChild& screen) {
                screen.outcome.chgFolderName = c.reported;
                // The change screen finishes with false and the detail screen with true, yet both
                // renames are expected: the reported name decides, not this flag.
                screen.finish(c.form == kDetail, 0);
            });
        EXPECT_EQ(nodes(), (std::vector<std::string>{c.name, "開発部"}));
        EXPECT_EQ(rows(), (std::vector<std::string>{c.name, "開発部"}));
        // Only the last part of the path follows the name: 営業本部 gives "//契約者間同期フォルダ/営業本部". Row and
        // node are checked separately, as a rename has to reach the records of both.
        const std::string path = std::string("//契約者間同期フォルダ/") + c.name;
        EXPECT_EQ(browser_->views.arrayController->itemAt(0)->getFileData()->getFilePath(), path);
        EXPECT_EQ(syncNode_->childAt(0)->getFileData()->getFilePath(), path);
        // The node's name is built from title and image key, joined by "|", so it has to change
        // along with the title.
        EXPECT_EQ(syncNode_->childAt(0)->name().toStdString(),
                  std::string(c.name) + "|" + syncNode_->childAt(0)->imageKey().toStdString());
    }
}

TEST_F(SyncFolderScreensTest, DeletedFolderLeavesTheTreeAndTheListOfItsParent) {
    // The node goes in every case, while the row goes only if the reported folder's parent is the
    // listed one. With another parent, 営業部 leaves the tree but stays in the list.
    const struct {
        const char* what;
        int form;
        bool parentIsListed;  // the reported folder's parent is the one listed
        bool rowRemoved;
    } cases[] = {
        {"deleted", kDelete, true, true},
        {"parent not listed", kDelete, false, false},
        {"deleted from the detail screen", kDetail, true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        for (int i = syncNode_->childCount() - 1; i >= 0; --i) {
            browser_->views.treeControllerOnlineStorage->removeNode(syncNode_->childAt(i));
        }
        listSyncRoot({{"s1", "営業部"}, {"s2", "開発部"}}, {0});
        auto open = [&] {
            return c.form == kDelete ? browser_->openZARM0120Window(selection(), browser_->fileListFileData())
                                     : browser_->openZARM0130Window(selection(), browser_->fileListFileData());
        };
        runScreen(c.form, open, [&](RecordingChild& screen) {
            // A new record with the same id, not the one handed to the screen, so the node and the
            // row have to be found by what the record says and not by its address.
            auto deleted = folder("s1", "営業部");
            if (!c.parentIsListed) deleted->setParentFileData(&records_.myFolder);
            screen.outcome.deleteFileData = std::move(deleted);
            screen.finish(true, 0);
        });
        EXPECT_EQ(nodes(), (std::vector<std::string>{"開発部"}));
        EXPECT_EQ(rows(),
                  c.rowRemoved ? (std::vector<std::string>{"開発部"}) : (std::vector<std::string>{"営業部", "開発部"}));
    }

    // The session ended in the screen: the browser closes with 5 and its
    // tree stays as it was.
    listSyncRoot({{"s2", "開発部"}}, {0});
    runScreen(
        kDelete, [&] { return browser_->openZARM0120Window(selection(), browser_->fileListFileData()); },
        [&](RecordingChild& screen) {
            // A deleted folder is reported together with the login form id. The form id takes
            // precedence: the browser closes and 開発部 stays in the tree.
            screen.outcome.deleteFileData = folder("s2", "開発部");
            screen.finish(true, QVDWindowController::kOpenFormIdLogin);
        });
    // The reaction count may already have ended the wait in `runScreen`, so the closing is awaited
    // on its own before the form id is read.
    ASSERT_TRUE(test::spinUntil([&] { return browser_->isClosed(); }, 2000));
    EXPECT_EQ(browser_->getOpenFormId(), QVDWindowController::kOpenFormIdLogin);
    EXPECT_EQ(nodes(), (std::vector<std::string>{"開発部"}));
}

}  // namespace
}  // namespace tenmori
