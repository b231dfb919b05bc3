// The storage browser's list menu, right-clicked as its user does through the
// X server, in the whole client: after a search, a right click below the
// results (which opens no menu, nothing being there to act on) leaves the
// menu of the result's row to open at the next right click on it, in the
// list and in the icons view, whether the menu before was closed with
// Escape, with a left click, or by that right click itself; and again once
// the search is left. Only a window system's pointer shows this: the test
// runs by hand under a window manager (scripts/with-window-manager
// [--frameless | --wm fluxbox | --wm icewm] <e2e-gui tests>
// --gtest_filter='ListMenus.*') and is skipped elsewhere.
#include <QElapsedTimer>
#include <QPoint>
#include <QWindow>
#include <memory>
#include <string>
#include <vector>

#include "WorkingDaySupport.h"
#include "common/WindowStacking.h"
#include "ui/QVDCollectionView.h"
#include "ui/QVDItemView.h"

namespace tenmori::day {
namespace {

// Moves the pointer to the global point and clicks `button` (1 left, 3
// right) there, through the X server.
bool clickAt(const QPoint& global, int button) {
    return test::runWindowTool("xdotool", {"mousemove", QString::number(global.x()), QString::number(global.y()),
                                           "sleep", "0.05", "click", QString::number(button)});
}

// Lets the client take in what the window system sent for `ms`.
void settleFor(int ms) {
    QElapsedTimer settling;
    settling.start();
    waitFor([&] { return settling.elapsed() > ms; }, ms + 1000);
}

bool menuShown(const QMenu* menu) {
    return menu->isVisible() && menu->windowHandle() != nullptr && menu->windowHandle()->isExposed();
}

class ListMenus : public WorkingDay {
protected:
    std::unique_ptr<Client> loggedIn() {
        setUpEarlier();
        auto client = std::make_unique<Client>();
        client->typeAndLogIn();
        EXPECT_TRUE(client->waitForBrowser()) << requestLog();
        return client;
    }
};

// How the menu before the right click below the results goes away.
enum class Between { Escape, LeftClick, Nothing };

// Where the list's rows and its empty part are on the screen, in one of
// its views.
struct View {
    bool icons;
    QPoint row(const QVDFolderListWindowController* browser, const std::string& name) const {
        if (!icons) return browser->views.tableViewFileList->viewport()->mapToGlobal(rowPoint(browser, name));
        const std::vector<QVDItemView*> views = browser->views.collectionViewFileList->itemViews();
        const int index = rowOf(browser, name);
        if (index < 0 || index >= static_cast<int>(views.size())) return {};
        return views[static_cast<size_t>(index)]->mapToGlobal(views[static_cast<size_t>(index)]->rect().center());
    }
    QPoint below(const QVDFolderListWindowController* browser) const {
        const QWidget* area =
            icons ? browser->views.collectionViewFileList->viewport() : browser->views.tableViewFileList->viewport();
        return area->mapToGlobal(QPoint(area->width() / 2, area->height() - 6));
    }
};

TEST_F(ListMenus, TheResultsMenuOpensAfterARightClickBelowTheResults) {
    const bool managed = qEnvironmentVariable("TENMORI_TEST_WINDOW_MANAGER") == QLatin1String("1");
    ASSERT_EQ(managed, test::underWindowManager()) << "the window manager's run is not on X11";
    if (!managed) GTEST_SKIP() << "no window system's pointer clicks here";
    const struct Row {
        const char* what;
        bool icons;
        Between between;
    } rows[] = {
        {"list, Escape between", false, Between::Escape},
        {"list, a left click between", false, Between::LeftClick},
        {"list, nothing between", false, Between::Nothing},
        {"icons, Escape between", true, Between::Escape},
        {"icons, a left click between", true, Between::LeftClick},
        {"icons, nothing between", true, Between::Nothing},
    };
    constexpr int kRounds = 3;
    // A new client for each row: a menu lost stays lost for the session.
    const auto run = [this](const Row& row) {
        const std::unique_ptr<Client> client = loggedIn();
        QVDFolderListWindowController* browser = client->browser();
        ASSERT_NE(browser, nullptr);
        client->readNotices({});
        ASSERT_TRUE(waitIdle(browser));
        QWidget* window = browser->window();
        ASSERT_TRUE(waitFor([&] { return window->windowHandle() != nullptr && window->windowHandle()->isExposed(); }));
        settleFor(300);
        const View view{row.icons};
        if (row.icons) clickButton(browser, browser->views.btnDispIcon);
        typeAndEnter(browser, browser->views.txtSearch, QStringLiteral("メモ"));
        ASSERT_EQ(rowNames(browser), std::vector<std::string>{"メモ.txt"});
        settleFor(300);
        QMenu* menu = browser->menus.cmsRightClickMenu;

        for (int round = 1; round <= kRounds; ++round) {
            SCOPED_TRACE(round);
            ASSERT_TRUE(clickAt(view.row(browser, "メモ.txt"), 3));
            ASSERT_TRUE(waitFor([&] { return menuShown(menu); }, 5000)) << "the row's menu did not open";
            switch (row.between) {
                case Between::Escape:
                    ASSERT_TRUE(test::runWindowTool("xdotool", {"key", "Escape"}));
                    break;
                case Between::LeftClick:
                    ASSERT_TRUE(clickAt(view.below(browser), 1));
                    break;
                case Between::Nothing:
                    break;
            }
            if (row.between != Between::Nothing) {
                ASSERT_TRUE(waitFor([&] { return !menu->isVisible(); }, 5000)) << "the menu stayed open";
                settleFor(200);
            }
            // Twice: with nothing between, the first only closes the menu.
            for (int below = 0; below < 2; ++below) {
                ASSERT_TRUE(clickAt(view.below(browser), 3));
                settleFor(500);
                EXPECT_FALSE(menu->isVisible()) << "a menu opened below the results";
            }
        }
        ASSERT_TRUE(clickAt(view.row(browser, "メモ.txt"), 3));
        EXPECT_TRUE(waitFor([&] { return menuShown(menu); }, 5000)) << "the row's menu did not open at the end";
        ASSERT_TRUE(test::runWindowTool("xdotool", {"key", "Escape"}));
        ASSERT_TRUE(waitFor([&] { return !menu->isVisible(); }, 5000));

        // The search left for another folder, chosen in the tree: its rows
        // open their menu too.
        QVDTreeController* tree = browser->views.treeControllerOnlineStorage;
        const QVDTreeNode* group = treeChild(tree->rootNode(0), "グループフォルダ");
        ASSERT_NE(group, nullptr);
        QVDOutlineView* outline = browser->views.outlineViewOnlineStorage;
        const QModelIndex index = tree->indexForNode(group);
        outline->scrollTo(index);
        ASSERT_TRUE(clickAt(outline->viewport()->mapToGlobal(outline->visualRect(index).center()), 1));
        ASSERT_TRUE(waitFor([&] { return browserIdle(browser) && listed(browser, "営業部"); }))
            << testing::PrintToString(rowNames(browser));
        settleFor(300);
        ASSERT_TRUE(clickAt(view.row(browser, "営業部"), 3));
        EXPECT_TRUE(waitFor([&] { return menuShown(menu); }, 5000)) << "the folder's row menu did not open";
        ASSERT_TRUE(test::runWindowTool("xdotool", {"key", "Escape"}));
        EXPECT_TRUE(waitFor([&] { return !menu->isVisible(); }, 5000));
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        run(row);
    }
}

}  // namespace
}  // namespace tenmori::day
