// The folder trees' context menu through the real views against the
// stand-in (the clicked folder selected for the menu only, its items run on
// that folder after the menu closed), the keys of every view, the tree
// selection rule, the split views per plan and the error display worker.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QSplitter>
#include <QString>
#include <QTest>
#include <QUrl>
#include <atomic>
#include <memory>
#include <string>

#include "browser/BrowserTestSupport.h"
#include "browser/BrowsingFixture.h"
#include "browser/state/BrowserConstants.h"
#include "browser/state/SplitRules.h"
#include "common/WindowStacking.h"
#include "core/LoginData.h"
#include "shell/QVDAppDelegate.h"
#include "ui/QVDArrayController.h"
#include "ui/QVDButton.h"
#include "ui/QVDCollectionView.h"
#include "ui/QVDListViewItem.h"
#include "ui/QVDOutlineView.h"
#include "ui/QVDTableView.h"
#include "ui/QVDTreeController.h"

namespace tenmori {
namespace {

using test::BrowsingFixture;
using test::TestBrowserWindow;

class BrowserTreeMenuKeysTest : public BrowsingFixture {
protected:
    // The folders the tree menu tests work on: マイフォルダ expanded and
    // selected, and its sub-folders 元 and 宛先.
    struct MyFolders {
        QVDTreeNode* my = nullptr;
        QVDTreeNode* source = nullptr;
        QVDTreeNode* target = nullptr;
    };
    static void openMyFolders(TestBrowserWindow* browser, MyFolders* folders) {
        QVDTreeController* tree = browser->views.treeControllerOnlineStorage;
        folders->my = childNamed(browser, nullptr, "マイフォルダ");
        ASSERT_NE(folders->my, nullptr);
        browser->views.outlineViewOnlineStorage->expand(tree->indexForNode(folders->my));
        ASSERT_TRUE(waitIdle(browser));
        tree->selectNode(folders->my);
        ASSERT_TRUE(waitIdle(browser));
        folders->source = childNamed(browser, folders->my, "元");
        folders->target = childNamed(browser, folders->my, "宛先");
        ASSERT_NE(folders->source, nullptr);
        ASSERT_NE(folders->target, nullptr);
    }
    // Right-clicks the row of `node` (null: below the last row) of the
    // online-storage tree as the user does: the view records the row and
    // itself as the menu's sender, and the menu opens.
    static void rightClick(TestBrowserWindow* browser, QVDTreeNode* node) {
        QVDOutlineView* view = browser->views.outlineViewOnlineStorage;
        QPoint at(10, view->viewport()->height() - 2);
        if (node != nullptr) {
            const QModelIndex index = browser->views.treeControllerOnlineStorage->indexForNode(node);
            view->scrollTo(index);
            at = view->visualRect(index).center();
        }
        QContextMenuEvent event(QContextMenuEvent::Mouse, at, view->viewport()->mapToGlobal(at));
        QApplication::sendEvent(view->viewport(), &event);
    }
    // A click as the user gives it: under a window manager through the X
    // server (where a pop-up holds the mouse), else through the window.
    static void clickAt(QWidget* view, const QPoint& at, Qt::MouseButton button) {
        if (test::underWindowManager()) {
            const QPoint global = view->mapToGlobal(at);
            test::runWindowTool(
                QStringLiteral("xdotool"),
                {QStringLiteral("mousemove"), QString::number(global.x()), QString::number(global.y()),
                 QStringLiteral("click"), button == Qt::RightButton ? QStringLiteral("3") : QStringLiteral("1")});
            return;
        }
        QWidget* top = view->window();
        QTest::mouseClick(top->windowHandle(), button, Qt::NoModifier, view->mapTo(top, at));
    }
    // Whether the menu stands open a while after the click that opened it
    // (false at once where none opened).
    static bool staysOpen(const QMenu* menu) {
        if (!test::spinUntil([&] { return menu->isVisible(); }, test::underWindowManager() ? 2000 : 300)) return false;
        test::spinUntil([] { return false; }, 400);
        return menu->isVisible();
    }

    // After a search, a right click below the results, where no command of
    // the list's menu applies, opens no menu: not an empty one that would
    // hold the mouse unseen. The right click on a result that follows opens
    // the list's menu and it stays open, and so does the ≡ menu; round after
    // round.
    void aMenuWithNothingToOfferStaysShut() {
        addFiles(myFolderId(), "ヒット語", 2);
        std::unique_ptr<test::LoggedInClient> client;
        ASSERT_NO_FATAL_FAILURE(startClient(&client));
        TestBrowserWindow* browser = client->browser();
        ASSERT_NE(browser, nullptr);
        QWidget* window = browser->window();
        window->show();
        window->raise();
        window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window, 5000));
        test::spinUntil([] { return false; }, test::underWindowManager() ? 300 : 0);
        browser->views.txtSearch->setText(QString::fromUtf8("ヒット語"));
        browser->btnSearch_Click();
        ASSERT_TRUE(waitIdle(browser));
        ASSERT_EQ(listedNames(browser).size(), 2u);
        QWidget* rows = browser->views.tableViewFileList->viewport();
        QMenu* listMenu = browser->menus.cmsRightClickMenu;
        QMenu* settingsMenu = browser->menus.cmsSettingsMenu;
        QWidget* menuButton = browser->views.btnMenu;
        for (int round = 0; round < 3; ++round) {
            SCOPED_TRACE(round);
            clickAt(rows, QPoint(40, rows->height() - 10), Qt::RightButton);
            test::spinUntil([] { return false; }, test::underWindowManager() ? 400 : 0);
            EXPECT_FALSE(listMenu->isVisible()) << "an empty menu opened";
            EXPECT_EQ(QApplication::activePopupWidget(), nullptr);

            clickAt(rows,
                    browser->views.tableViewFileList->visualRect(browser->views.arrayController->index(0, 0)).center(),
                    Qt::RightButton);
            EXPECT_TRUE(staysOpen(listMenu)) << "the list's menu closed as it opened";
            listMenu->hide();
            clickAt(menuButton, menuButton->rect().center(), Qt::LeftButton);
            EXPECT_TRUE(staysOpen(settingsMenu)) << "the ≡ menu closed as it opened";
            settingsMenu->hide();
            ASSERT_TRUE(test::spinUntil([] { return QApplication::activePopupWidget() == nullptr; }, 2000));
        }
        EXPECT_TRUE(client->prompter.codes().empty());
    }

    static std::vector<std::string> shownItems(const QMenu* menu) {
        std::vector<std::string> shown;
        for (const QAction* action : menu->actions()) {
            if (action->isVisible()) shown.push_back(action->text().toStdString());
        }
        return shown;
    }
    static std::string startedLast(TestBrowserWindow* browser) {
        const auto started = browser->gate->startedNow();
        return started.empty() ? "" : started.back();
    }
};

// The menu of a folder in my folder: the folder is selected while the menu
// is open, nothing is listed, and the old selection comes back when the
// menu closes. Its items then act on the right-clicked folder: copy (the
// system clipboard emptied), paste into another folder (the copy worker),
// cut; below the last row every item is disabled.
TEST_F(BrowserTreeMenuKeysTest, TreeMenuActsOnTheClickedFolderAndPutsTheSelectionBack) {
    const std::string my = myFolderId();
    addFolder(my, "元");
    addFolder(my, "宛先");
    std::unique_ptr<test::LoggedInClient> client;
    ASSERT_NO_FATAL_FAILURE(startClient(&client));
    TestBrowserWindow* browser = client->browser();
    ASSERT_NE(browser, nullptr);
    QVDTreeController* tree = browser->views.treeControllerOnlineStorage;
    const BrowserMenus& m = browser->menus;
    MyFolders folders;
    ASSERT_NO_FATAL_FAILURE(openMyFolders(browser, &folders));
    QVDTreeNode* myNode = folders.my;
    QVDTreeNode* source = folders.source;
    QVDTreeNode* target = folders.target;
    const size_t startedBefore = browser->gate->startedCount();
    browser->runReal("copy");

    // Files copied elsewhere are forgotten by the browser's own copy.
    auto* files = new QMimeData;
    files->setUrls({QUrl::fromLocalFile(QStringLiteral("/tmp/elsewhere.txt"))});
    QApplication::clipboard()->setMimeData(files);

    struct Step {
        const char* what;
        QVDTreeNode* node;  // right-clicked (null: below the last row)
        bool copy, cut, paste;
        QAction* chosen;  // the item chosen after the menu closed (null: none)
    };
    const Step steps[] = {
        {"copy the source", source, true, true, true, m.tmiTreeCopy},
        {"paste it into the target", target, true, true, true, m.tmiTreePaste},
        {"below the last row", nullptr, false, false, false, nullptr},
        // The copied folder may be pasted into itself.
        {"cut the source", source, true, true, true, m.tmiTreeCut},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        rightClick(browser, s.node);
        ASSERT_TRUE(test::spinUntil([&] { return m.cmsTreeRightClickMenu->isVisible(); }, 2000));
        EXPECT_EQ(tree->rightClickNode(), s.node);
        EXPECT_EQ(tree->selectedNode(), s.node != nullptr ? s.node : myNode);
        EXPECT_EQ(shownItems(m.cmsTreeRightClickMenu), (std::vector<std::string>{"コピー", "切り取り", "貼り付け"}));
        EXPECT_EQ(m.tmiTreeCopy->isEnabled(), s.copy);
        EXPECT_EQ(m.tmiTreeCut->isEnabled(), s.cut);
        EXPECT_EQ(m.tmiTreePaste->isEnabled(), s.paste);
        if (s.chosen == m.tmiTreePaste) test::renderShot(m.cmsTreeRightClickMenu, "browser_tree_menu");
        m.cmsTreeRightClickMenu->hide();
        EXPECT_EQ(tree->selectedNode(), myNode);
        if (s.chosen != nullptr) s.chosen->trigger();
        ASSERT_TRUE(waitIdle(browser));
        EXPECT_EQ(listedFolderName(browser), "マイフォルダ");
    }
    // Copy and cut recorded the right-clicked folder from the tree; the
    // paste copied it into the other folder.
    EXPECT_EQ(browser->clipboardSourceType(), 1);
    EXPECT_EQ(browser->clipboardSourceControl(), browser::kControlOnlineStorageTree);
    EXPECT_EQ(test::namesOf(browser->clipboardItems()), "元");
    const QMimeData* systemClipboard = QApplication::clipboard()->mimeData();
    EXPECT_TRUE(systemClipboard == nullptr || !systemClipboard->hasUrls());
    // Nothing was listed meanwhile; one copy ran.
    const std::shared_ptr<BrowserWorkers> workers = browser->workers();
    ASSERT_TRUE(test::spinUntil([&] { return !workers->copy.busy; }));
    const auto started = browser->gate->startedNow();
    std::vector<std::string> since;
    for (size_t i = startedBefore; i < started.size(); ++i) {
        if (started[i].rfind("copy:", 0) == 0 || started[i].rfind("fileList:", 0) == 0) since.push_back(started[i]);
    }
    EXPECT_EQ(since, std::vector<std::string>{"copy: 元 -> 宛先"});
    // The service holds the copy.
    EXPECT_FALSE(idOf({"マイフォルダ", "宛先", "元"}).empty());
    EXPECT_TRUE(client->prompter.codes().empty());
}

// While a folder's sub-folders load (a paste refreshes its target so), the
// menu of another folder still selects that folder while it is open, lists
// nothing, and puts the old selection back when it closes.
TEST_F(BrowserTreeMenuKeysTest, TheMenusSelectionHoldsWhileSubFoldersLoad) {
    const std::string my = myFolderId();
    addFolder(my, "元");
    const std::string targetId = addFolder(my, "宛先");
    addFolder(targetId, "下");
    std::unique_ptr<test::LoggedInClient> client;
    ASSERT_NO_FATAL_FAILURE(startClient(&client));
    TestBrowserWindow* browser = client->browser();
    QVDTreeController* tree = browser->views.treeControllerOnlineStorage;
    QVDOutlineView* view = browser->views.outlineViewOnlineStorage;
    MyFolders folders;
    ASSERT_NO_FATAL_FAILURE(openMyFolders(browser, &folders));
    QVDTreeNode* myNode = folders.my;
    QVDTreeNode* source = folders.source;
    QVDTreeNode* target = folders.target;

    // The target's sub-folders are held by the stand-in while the menu opens.
    std::atomic<bool> release{false};
    struct Release {
        std::atomic<bool>& flag;
        ~Release() { flag = true; }
    } releaseOnExit{release};
    fake::Fault hold;
    hold.holdUntil = &release;
    svc().injectFault("/service/qvd/folder/" + targetId + "/list", 1, hold);
    const std::shared_ptr<BrowserWorkers> workers = browser->workers();
    view->expand(tree->indexForNode(target));
    ASSERT_TRUE(
        test::spinUntil([&] { return !requestsMatching("/service/qvd/folder/" + targetId + "/list").empty(); }));
    ASSERT_TRUE(workers->onlineStorageFolderList.busy);
    const size_t startedBefore = browser->gate->startedCount();

    rightClick(browser, source);
    const BrowserMenus& m = browser->menus;
    ASSERT_TRUE(test::spinUntil([&] { return m.cmsTreeRightClickMenu->isVisible(); }));
    EXPECT_EQ(tree->rightClickNode(), source);
    EXPECT_EQ(tree->selectedNode(), source);
    m.cmsTreeRightClickMenu->hide();
    EXPECT_EQ(tree->selectedNode(), myNode);

    release = true;
    ASSERT_TRUE(waitIdle(browser));
    EXPECT_EQ(tree->selectedNode(), myNode);
    EXPECT_EQ(listedFolderName(browser), "マイフォルダ");
    const auto started = browser->gate->startedNow();
    for (size_t i = startedBefore; i < started.size(); ++i) {
        EXPECT_NE(started[i].rfind("fileList:", 0), 0u) << started[i];
    }
    ASSERT_NE(childNamed(browser, target, "下"), nullptr);
}

TEST_F(BrowserTreeMenuKeysTest, AMenuWithNothingToOfferStaysShut) { aMenuWithNothingToOfferStaysShut(); }

// The same with the clicks through the X server, where a pop-up holds the
// mouse (run by hand: scripts/with-window-manager [--frameless] <browser
// tests> --gtest_filter='*WindowManager*').
TEST_F(BrowserTreeMenuKeysTest, AMenuWithNothingToOfferStaysShutUnderAWindowManager) {
    if (!test::underWindowManager()) GTEST_SKIP() << "no X server takes the clicks";
    aMenuWithNothingToOfferStaysShut();
}

// A right click in the list view selects the row under the mouse (none
// below the rows) and opens the file list's menu made by the rules.
TEST_F(BrowserTreeMenuKeysTest, ListViewRightClickOpensTheFileListMenu) {
    std::unique_ptr<test::LoggedInClient> client;
    ASSERT_NO_FATAL_FAILURE(startClient(&client));
    TestBrowserWindow* browser = client->browser();
    ASSERT_NE(browser, nullptr);
    QVDTableView* table = browser->views.tableViewFileList;
    const BrowserMenus& m = browser->menus;
    const int row = rowOf(browser, "メモ.txt");
    ASSERT_GE(row, 0);
    const struct {
        const char* what;
        int row;  // -1: below the rows
        std::vector<std::string> selected;
        bool copyShown;
    } cases[] = {
        {"a file", row, {"メモ.txt"}, true},
        {"below the rows", -1, {}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QPoint at(10, table->viewport()->height() - 2);
        if (c.row >= 0) at = table->visualRect(browser->views.arrayController->index(c.row, 0)).center();
        QContextMenuEvent event(QContextMenuEvent::Mouse, at, table->viewport()->mapToGlobal(at));
        QApplication::sendEvent(table->viewport(), &event);
        ASSERT_TRUE(test::spinUntil([&] { return m.cmsRightClickMenu->isVisible(); }, 2000));
        std::vector<std::string> selected;
        for (const QVDListViewItem* item : browser->views.arrayController->selectedItems()) {
            selected.push_back(item->getFileData()->getFileName());
        }
        EXPECT_EQ(selected, c.selected);
        EXPECT_EQ(m.tmiCopy->isVisible(), c.copyShown);
        EXPECT_EQ(m.tmiCopy->isEnabled(), c.row >= 0);
        EXPECT_EQ(m.tmiPreview->isEnabled(), c.row >= 0);
        m.cmsRightClickMenu->hide();
    }
}

// Each view's keys reach its own handler with their key code: the icon
// view as the list, the trees on their selected node (F5 in the
// online-storage tree reloads the roots; a tree has no select-all).
TEST_F(BrowserTreeMenuKeysTest, KeysOfTheIconViewAndTheTrees) {
    std::unique_ptr<test::LoggedInClient> client;
    ASSERT_NO_FATAL_FAILURE(startClient(&client));
    TestBrowserWindow* browser = client->browser();
    ASSERT_NE(browser, nullptr);
    browser->recordCommands = true;
    browser->flags.copy = browser->flags.cut = browser->flags.paste = true;
    QVDTreeController* tree = browser->views.treeControllerOnlineStorage;
    ASSERT_NE(childNamed(browser, nullptr, "マイフォルダ"), nullptr);
    const std::string memo = "メモ.txt";
    ASSERT_GE(rowOf(browser, memo), 0);
    QWidget* grid = browser->views.collectionViewFileList;
    QWidget* online = browser->views.outlineViewOnlineStorage;
    QWidget* security = browser->views.outlineViewSecuritySpace;
    const std::string treeRules =
        "rules:1:" +
        std::string(tree->rootNode(0)->getFileData() != nullptr ? tree->rootNode(0)->getFileData()->getFileName()
                                                                : "search") +
        ":マイフォルダ";

    const Qt::KeyboardModifiers ctrl = Qt::ControlModifier;
    const struct {
        const char* what;
        QWidget* view;
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        std::vector<std::string> commands;
    } cases[] = {
        {"icon view Ctrl-C", grid, Qt::Key_C, ctrl, {"rules:1:マイフォルダ:" + memo, "copy:3", "clearPasteboard"}},
        {"icon view Ctrl-X", grid, Qt::Key_X, ctrl, {"rules:1:マイフォルダ:" + memo, "cut:3", "clearPasteboard"}},
        {"icon view Ctrl-V", grid, Qt::Key_V, ctrl, {"rules:1:マイフォルダ:" + memo, "paste:3:" + memo}},
        {"tree F5", online, Qt::Key_F5, Qt::NoModifier, {"rootFolders"}},
        {"tree Ctrl-C", online, Qt::Key_C, ctrl, {treeRules, "copy:1:マイフォルダ", "clearPasteboard"}},
        {"tree Ctrl-X", online, Qt::Key_X, ctrl, {treeRules, "cut:1:マイフォルダ", "clearPasteboard"}},
        {"tree Ctrl-V", online, Qt::Key_V, ctrl, {"rules:1:マイフォルダ:", "paste:1:マイフォルダ"}},
        {"tree Ctrl-A", online, Qt::Key_A, ctrl, {}},
        {"security-area tree, nothing selected", security, Qt::Key_C, ctrl, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QApplication::clipboard()->clear();
        // F5 builds the tree anew: its nodes are looked up each time.
        QVDTreeNode* myNode = childNamed(browser, nullptr, "マイフォルダ");
        ASSERT_NE(myNode, nullptr);
        tree->selectNode(myNode);
        ASSERT_TRUE(waitIdle(browser));
        browser->views.arrayController->setSelectionIndexes({rowOf(browser, memo)});
        browser->commands.clear();
        QTest::keyClick(c.view, c.key, c.modifiers);
        ASSERT_TRUE(waitIdle(browser));
        EXPECT_EQ(browser->commands, c.commands);
    }
    // Ctrl-A in the icon view selects every item.
    browser->views.arrayController->clearSelection();
    QTest::keyClick(grid, Qt::Key_A, ctrl);
    EXPECT_EQ(browser->views.arrayController->selectedItems().size(), listedNames(browser).size());
    EXPECT_TRUE(client->prompter.codes().empty());
}

// A tree selection lists its folder, except the tree's top row, the folder
// listed already, and while a node's sub-folders load. Opening a node
// whose sub-folders are loaded already holds nothing back: the next click
// lists.
TEST_F(BrowserTreeMenuKeysTest, TreeSelectionListsExceptTheTopRowAndTheFolderListed) {
    const std::string my = myFolderId();
    const std::string a = addFolder(my, "甲");
    addFolder(a, "甲の下");
    addFolder(my, "乙");
    std::unique_ptr<test::LoggedInClient> client;
    ASSERT_NO_FATAL_FAILURE(startClient(&client));
    TestBrowserWindow* browser = client->browser();
    ASSERT_NE(browser, nullptr);
    QVDOutlineView* view = browser->views.outlineViewOnlineStorage;
    QVDTreeController* tree = browser->views.treeControllerOnlineStorage;
    QVDTreeNode* myNode = childNamed(browser, nullptr, "マイフォルダ");
    ASSERT_NE(myNode, nullptr);
    view->expand(tree->indexForNode(myNode));
    ASSERT_TRUE(waitIdle(browser));
    QVDTreeNode* first = childNamed(browser, myNode, "甲");
    QVDTreeNode* second = childNamed(browser, myNode, "乙");
    ASSERT_NE(first, nullptr);
    // Loaded once; collapsed again.
    view->expand(tree->indexForNode(first));
    ASSERT_TRUE(waitIdle(browser));
    view->collapse(tree->indexForNode(first));

    auto countListings = [&] {
        size_t n = 0;
        for (const std::string& s : browser->gate->startedNow()) n += s.rfind("fileList:", 0) == 0;
        return n;
    };
    struct Step {
        const char* what;
        std::function<void()> act;
        bool lists;
        std::string listed;
    };
    const Step steps[] = {
        {"a folder", [&] { tree->selectNode(first); }, true, "甲"},
        {"the folder listed, again",
         [&] {
             tree->clearSelection();
             tree->selectNode(first);
         },
         false, "甲"},
        {"the top row", [&] { tree->selectNode(tree->rootNode(0)); }, false, "甲"},
        {"a loaded node opened, then a folder",
         [&] {
             view->expand(tree->indexForNode(first));
             tree->selectNode(second);
         },
         true, "乙"},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        const size_t before = countListings();
        s.act();
        ASSERT_TRUE(waitIdle(browser));
        EXPECT_EQ(countListings() > before, s.lists);
        EXPECT_EQ(listedFolderName(browser), s.listed);
    }
    EXPECT_TRUE(client->prompter.codes().empty());
}

// The split of the two trees follows the plan: on plan '2' both trees take
// the window's growth and the divider moves; otherwise neither and it stays.
// The split beside the trees gives the growth to the file area.
TEST_F(BrowserTreeMenuKeysTest, SplitViewsPerPlan) {
    using browser::SplitKind;
    const struct {
        SplitKind kind;
        bool sideBySide;
        char plan;
        bool first, others, movable;
    } rules[] = {
        {SplitKind::Trees, false, '2', true, true, true},      {SplitKind::Trees, false, '1', false, false, false},
        {SplitKind::Trees, false, '0', false, false, false},   {SplitKind::BodyFooter, false, '2', true, false, false},
        {SplitKind::Other, true, '1', false, true, true},      {SplitKind::Other, false, '2', false, true, false},
        {SplitKind::BodyFooter, true, '1', true, false, true},
    };
    for (const auto& r : rules) {
        SCOPED_TRACE(std::to_string(static_cast<int>(r.kind)) + " plan " + r.plan);
        const browser::SplitRule rule = browser::splitRuleFor(r.kind, r.sideBySide, r.plan);
        EXPECT_EQ(rule.firstPaneResizes, r.first);
        EXPECT_EQ(rule.otherPanesResize, r.others);
        EXPECT_EQ(rule.dividerMovable, r.movable);
    }

    std::unique_ptr<test::LoggedInClient> client;

    ASSERT_NO_FATAL_FAILURE(startClient(&client));
    TestBrowserWindow* browser = client->browser();
    ASSERT_NE(browser, nullptr);
    QSplitter* trees = browser->views.splitViewTree;
    QSplitter* body = browser->views.svBodyFooter;
    for (const char plan : {'1', '2'}) {
        SCOPED_TRACE(std::string("plan ") + plan);
        applySplitRules(browser->views, plan);
        const bool securityPlan = plan == '2';
        EXPECT_EQ(trees->handle(1)->isEnabled(), securityPlan);
        EXPECT_EQ(trees->widget(0)->sizePolicy().verticalStretch() > 0, securityPlan);
        EXPECT_EQ(trees->widget(1)->sizePolicy().verticalStretch() > 0, securityPlan);
        EXPECT_TRUE(body->handle(1)->isEnabled());
        EXPECT_EQ(body->widget(0)->sizePolicy().horizontalStretch(), 0);
        EXPECT_GT(body->widget(1)->sizePolicy().horizontalStretch(), 0);
    }
    // The window made for the sample account has its plan's rule.
    applySplitRules(browser->views, client->app->records().loginData->getPlan());
    const int treeWidth = body->sizes().at(0);
    browser->window()->resize(browser->window()->width() + 200, browser->window()->height());
    QApplication::processEvents();
    EXPECT_EQ(body->sizes().at(0), treeWidth);
}

// The busy layer is part of the browser's window, never a window of its
// own: minimised or hidden, nothing of it stands on the desktop; back from
// minimised, it goes once no listing runs, and while one runs it stands over
// the whole window again.
TEST_F(BrowserTreeMenuKeysTest, BackFromMinimisedTheBusyLayerGoesUnlessAListingRuns) {
    std::unique_ptr<test::LoggedInClient> client;
    ASSERT_NO_FATAL_FAILURE(startClient(&client));
    TestBrowserWindow* browser = client->browser();
    ASSERT_NE(browser, nullptr);
    QWidget* window = browser->window();
    ASSERT_TRUE(window->isVisible());
    for (const bool listing : {true, false}) {
        SCOPED_TRACE(listing ? "a listing runs" : "nothing runs");
        browser->workers()->fileList.busy = listing;
        browser->dispRetrieving();
        ASSERT_TRUE(browser->isRetrievingShown());
        QWidget* layer = browser->loadingLayer();
        EXPECT_TRUE(layer->isVisible());
        EXPECT_FALSE(layer->isWindow());
        EXPECT_EQ(layer->window(), window);
        window->setWindowState(Qt::WindowMinimized);
        EXPECT_TRUE(browser->miniaturized());
        window->setWindowState(Qt::WindowNoState);
        EXPECT_FALSE(browser->miniaturized());
        EXPECT_EQ(browser->isRetrievingShown(), listing);
        if (listing) {
            EXPECT_TRUE(browser->loadingLayer()->isVisible());
            EXPECT_EQ(browser->loadingLayer()->geometry(), window->rect());
        }
        browser->workers()->fileList.busy = false;
        browser->hideRetrieving();
    }
    // A hidden browser the same: shown again, the layer of the listing that
    // still runs comes with it.
    browser->workers()->fileList.busy = true;
    window->hide();
    browser->dispRetrieving();
    ASSERT_TRUE(browser->isRetrievingShown());
    EXPECT_FALSE(browser->loadingLayer()->isVisible());
    window->show();
    EXPECT_TRUE(browser->loadingLayer()->isVisible());
    window->hide();
    EXPECT_FALSE(browser->loadingLayer()->isVisible());
    window->show();
    browser->workers()->fileList.busy = false;
    browser->hideRetrieving();
}

// The error display worker shows its code on the GUI thread through the
// browser's error rule: the box for any code, and the codes that end the
// session close the browser; 0 shows nothing.
TEST_F(BrowserTreeMenuKeysTest, ErrorDisplayWorkerShowsTheCodeThroughTheErrorRule) {
    const struct {
        int code;
        bool shown;
        bool closes;
    } cases[] = {{0, false, false}, {1144, true, false}, {1132, true, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        std::unique_ptr<test::LoggedInClient> client;
        ASSERT_NO_FATAL_FAILURE(startClient(&client));
        TestBrowserWindow* browser = client->browser();
        ASSERT_NE(browser, nullptr);
        std::weak_ptr<QVDWindowController> alive = browser->weak_from_this();
        browser->asyncDispError(c.code);
        // Shown from the worker's step (a code of 0 shows nothing at all).
        const bool shown = test::spinUntil([&] { return !client->prompter.codes().empty(); }, c.shown ? 5000 : 500);
        EXPECT_EQ(shown, c.shown);
        if (shown) {
            EXPECT_EQ(client->prompter.codes().front(), c.code);
        }
        auto closed = [&] {
            auto window = alive.lock();
            return window == nullptr || window->isClosed();
        };
        if (c.closes) {
            EXPECT_TRUE(test::spinUntil(closed));
        } else {
            EXPECT_FALSE(closed());
        }
    }
}

}  // namespace
}  // namespace tenmori
