// The browser's file list and folder trees against the stand-in, through
// the real window: the pages of a large folder, sorting, keyword searches
// (parents read once each), the lazily loaded trees, a deep breadcrumb and
// the failures of a listing.
#include <gtest/gtest.h>

#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <functional>
#include <string_view>

#include "browser/BrowsingFixture.h"
#include "browser/state/BrowserConstants.h"
#include "core/FileList.h"
#include "ui/QVDButton.h"
#include "ui/QVDLink.h"
#include "ui/QVDOutlineView.h"
#include "ui/QVDTableView.h"

namespace tenmori {
namespace {

using test::BrowsingFixture;
using Window = QVDFolderListWindowController;

class BrowserTreeAndListTest : public BrowsingFixture {};

// A folder of 250 items lists 100 a page: offsets 0, 100 and 200, last
// page 3; each paging button lists the page it names, and next on the
// last page lists that page again.
TEST_F(BrowserTreeAndListTest, AFolderOf250ItemsListsInThreePages) {
    const std::string bulk = addFolder(myFolderId(), "大量フォルダ");
    addFiles(bulk, "項目", 250);
    std::unique_ptr<test::LoggedInClient> client;
    ASSERT_NO_FATAL_FAILURE(startClient(&client));
    test::TestBrowserWindow* browser = client->browser();
    ASSERT_NE(browser, nullptr);
    svc().clearRequests();
    openListed(browser, "大量フォルダ");
    ASSERT_EQ(listedFolderName(browser), "大量フォルダ");

    struct Step {
        const char* what;
        void (Window::*button)();
        int64_t page;
        const char* offset;
        size_t items;
        const char* first;
        bool nextEnabled;
        bool backEnabled;
    };
    const Step steps[] = {
        {"opened", nullptr, 1, "0", 100, "項目_001.txt", true, false},
        {"next", &Window::btnPagingNext_Click, 2, "100", 100, "項目_101.txt", true, true},
        {"next", &Window::btnPagingNext_Click, 3, "200", 50, "項目_201.txt", false, true},
        {"next on the last page", &Window::btnPagingNext_Click, 3, "200", 50, "項目_201.txt", false, true},
        {"first", &Window::btnPagingFirst_Click, 1, "0", 100, "項目_001.txt", true, false},
        {"last", &Window::btnPagingLast_Click, 3, "200", 50, "項目_201.txt", false, true},
        {"back", &Window::btnPagingBack_Click, 2, "100", 100, "項目_101.txt", true, true},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        if (step.button != nullptr) {
            svc().clearRequests();
            (browser->*step.button)();
            ASSERT_TRUE(waitIdle(browser));
        }
        const auto listings = requestsMatching("/service/qvd/folder/" + bulk + "/list");
        ASSERT_EQ(listings.size(), 1u);
        EXPECT_EQ(param(listings[0], "offset"), step.offset);
        EXPECT_EQ(param(listings[0], "limit"), "100");
        EXPECT_EQ(param(listings[0], "sort_by"), "name");
        EXPECT_EQ(param(listings[0], "order_by"), "asc");
        EXPECT_EQ(browser->currentPage(), step.page);
        EXPECT_EQ(browser->lastPage(), 3);
        const std::vector<std::string> names = listedNames(browser);
        ASSERT_EQ(names.size(), step.items);
        EXPECT_EQ(names.front(), step.first);
        EXPECT_EQ(browser->views.txtCurrentPage->text(), QString::number(step.page));
        EXPECT_EQ(browser->views.lblLastPage->text(), "3");
        EXPECT_EQ(browser->views.btnPagingNext->isEnabled(), step.nextEnabled);
        EXPECT_EQ(browser->views.btnPagingBack->isEnabled(), step.backEnabled);
    }
    EXPECT_TRUE(client->prompter.codes().empty());
}

// The name and saved-time headers sort: a second click on the same header
// turns the order round; a new header starts ascending; every sort lists
// from page 1. The other headers do nothing.
TEST_F(BrowserTreeAndListTest, HeadersSortByNameAndSavedTimeInBothOrders) {
    const std::string folder = addFolder(myFolderId(), "並び替え");
    // The later the name, the older the file.
    addFiles(folder, "文書", 150, [](int n) {
        const int t = 10000 - n;
        char stamp[32];
        std::snprintf(stamp, sizeof stamp, "20240101%02d%02d%02d", t / 3600 % 24, t / 60 % 60, t % 60);
        return std::string(stamp);
    });
    std::unique_ptr<test::LoggedInClient> client;
    ASSERT_NO_FATAL_FAILURE(startClient(&client));
    test::TestBrowserWindow* browser = client->browser();
    ASSERT_NE(browser, nullptr);
    openListed(browser, "並び替え");
    browser->btnPagingNext_Click();
    ASSERT_TRUE(waitIdle(browser));
    ASSERT_EQ(browser->currentPage(), 2);

    QVDArrayController* list = browser->views.arrayController;
    const int nameColumn = list->columnForKey(QStringLiteral("fileNameThumb"));
    const int timeColumn = list->columnForKey(QStringLiteral("saveTime"));
    const int badgeColumn = list->columnForKey(QStringLiteral("badge"));
    struct Case {
        int column;
        const char* sort;  // null: no listing
        const char* order;
        const char* first;
        const char* nameHeader;
        const char* timeHeader;
    };
    const Case cases[] = {
        {nameColumn, "name", "desc", "文書_150.txt", "ファイル名▽", "最終保存日時"},
        {nameColumn, "name", "asc", "文書_001.txt", "ファイル名△", "最終保存日時"},
        {timeColumn, "save_time", "asc", "文書_150.txt", "ファイル名", "最終保存日時△"},
        {timeColumn, "save_time", "desc", "文書_001.txt", "ファイル名", "最終保存日時▽"},
        {badgeColumn, nullptr, nullptr, "文書_001.txt", "ファイル名", "最終保存日時▽"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.column) + (c.sort ? std::string(" ") + c.sort + " " + c.order : " none"));
        svc().clearRequests();
        // Through the header, as the user clicks it.
        emit browser->views.tableViewFileList->horizontalHeader()->sectionClicked(c.column);
        ASSERT_TRUE(waitIdle(browser));
        const auto listings = requestsMatching("/service/qvd/folder/" + folder + "/list");
        if (c.sort == nullptr) {
            EXPECT_TRUE(listings.empty());
        } else {
            ASSERT_EQ(listings.size(), 1u);
            EXPECT_EQ(param(listings[0], "sort_by"), c.sort);
            EXPECT_EQ(param(listings[0], "order_by"), c.order);
            EXPECT_EQ(param(listings[0], "offset"), "0");
        }
        EXPECT_EQ(browser->currentPage(), 1);
        EXPECT_EQ(listedNames(browser).front(), c.first);
        EXPECT_EQ(list->headerData(nameColumn, Qt::Horizontal).toString().toStdString(), c.nameHeader);
        EXPECT_EQ(list->headerData(timeColumn, Qt::Horizontal).toString().toStdString(), c.timeHeader);
    }
}

// A keyword search lists the results of the folder listed and reads the
// parent of the results once per parent, however many results it holds;
// back then lists the searched folder again without moving in the history.
TEST_F(BrowserTreeAndListTest, ASearchReadsEachParentOnceAndBackListsTheSearchedFolder) {
    const std::string my = myFolderId();
    const std::string a = addFolder(my, "検索A");
    const std::string b = addFolder(my, "検索B");
    const std::string c = addFolder(a, "検索C");
    addFiles(a, "ヒット語A", 2);
    addFiles(b, "ヒット語B", 3);
    addFiles(c, "ヒット語C", 1);
    addFolder(my, "ヒット語フォルダ");
    std::unique_ptr<test::LoggedInClient> client;
    ASSERT_NO_FATAL_FAILURE(startClient(&client));
    test::TestBrowserWindow* browser = client->browser();
    ASSERT_NE(browser, nullptr);
    // History: my folder, 検索A, my folder again.
    openListed(browser, "検索A");
    browser->trvOnlineStorage_AfterSelect(childNamed(browser, nullptr, "マイフォルダ"));
    ASSERT_TRUE(waitIdle(browser));
    ASSERT_EQ(browser->history().index(), 2);

    svc().clearRequests();
    browser->views.txtSearch->setText(QString::fromUtf8("ヒット語"));
    browser->btnSearch_Click();
    ASSERT_TRUE(waitIdle(browser));
    EXPECT_TRUE(client->prompter.codes().empty());

    const auto searches = requestsMatching("/service/qvd/filesearch");
    ASSERT_EQ(searches.size(), 1u);
    EXPECT_EQ(param(searches[0], "keyword"), "ヒット語");
    EXPECT_EQ(param(searches[0], "target_folder_id"), my);
    EXPECT_EQ(param(searches[0], "search_type"), "partial_match");
    EXPECT_EQ(param(searches[0], "offset"), "0");
    EXPECT_EQ(param(searches[0], "limit"), "100");
    // One detail request per distinct parent.
    for (const std::string& parent : {my, a, b, c}) {
        EXPECT_EQ(requestsMatching("/service/qvd/file/" + parent).size(), 1u) << parent;
    }
    EXPECT_EQ(requestsMatching("/service/qvd/file/[^/]+").size(), 4u);

    EXPECT_EQ(browser->fileListApiMode(), browser::kApiModeSearch);
    EXPECT_EQ(listedFolderName(browser), "マイフォルダ");  // the scope stays
    EXPECT_EQ(listedNames(browser).size(), 7u);
    const struct {
        const char* item;
        const char* parent;
    } parents[] = {{"ヒット語フォルダ", "マイフォルダ"},
                   {"ヒット語A_002.txt", "検索A"},
                   {"ヒット語B_003.txt", "検索B"},
                   {"ヒット語C_001.txt", "検索C"}};
    for (const auto& p : parents) {
        QVDListViewItem* item = listItemNamed(browser, p.item);
        ASSERT_NE(item, nullptr) << p.item;
        ASSERT_NE(item->getFileData()->getParentFileData(), nullptr) << p.item;
        EXPECT_STREQ(item->getFileData()->getParentFileData()->getFileName(), p.parent) << p.item;
    }
    EXPECT_EQ(browser->views.lblBreadcrumb[0]->text().toStdString(), "検索結果：マイフォルダ");
    EXPECT_FALSE(browser->views.lblBreadcrumb[0]->getLinkEnabled());
    test::renderShot(browser->window(), "browser_search_results");

    svc().clearRequests();
    browser->btnNaviBack_Click();
    ASSERT_TRUE(waitIdle(browser));
    EXPECT_EQ(browser->history().index(), 2);
    EXPECT_EQ(browser->fileListApiMode(), browser::kApiModeFolderListing);
    EXPECT_EQ(listedFolderName(browser), "マイフォルダ");
    EXPECT_EQ(requestsMatching("/service/qvd/folder/" + my + "/list").size(), 1u);
}

// The search text: blanks only start nothing; a search that finds nothing
// shows the empty page, then 1141.
TEST_F(BrowserTreeAndListTest, SearchTextsAndASearchWithoutResults) {
    std::unique_ptr<test::LoggedInClient> client;
    ASSERT_NO_FATAL_FAILURE(startClient(&client));
    test::TestBrowserWindow* browser = client->browser();
    ASSERT_NE(browser, nullptr);
    ASSERT_FALSE(listedNames(browser).empty());
    const struct {
        const char* text;
        size_t searches;
        std::vector<int> shown;
    } cases[] = {
        {"", 0, {}},
        {"   ", 0, {}},
        {"どこにも ない", 1, {1141}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string("'") + c.text + "'");
        svc().clearRequests();
        client->prompter.clear();
        browser->views.txtSearch->setText(QString::fromUtf8(c.text));
        browser->btnSearch_Click();
        ASSERT_TRUE(waitIdle(browser));
        EXPECT_EQ(requestsMatching("/service/qvd/filesearch").size(), c.searches);
        EXPECT_EQ(client->prompter.codes(), c.shown);
        EXPECT_FALSE(browser->isRetrievingShown());
    }
    EXPECT_EQ(param(requestsMatching("/service/qvd/filesearch")[0], "keyword"), "どこにも ない");
    EXPECT_TRUE(listedNames(browser).empty());
    EXPECT_EQ(browser->lastPage(), 1);
    EXPECT_EQ(browser->views.lblBreadcrumb[0]->text().toStdString(), "検索結果：マイフォルダ");
}

// Tree nodes load their sub-folders when they first open, 100 a page: a
// folder of exactly 100 costs a second, empty page; one of 101 two pages;
// one without sub-folders becomes a leaf. Opening a node again loads
// nothing.
TEST_F(BrowserTreeAndListTest, TreeNodesLoadTheirSubFoldersOnceWhenTheyOpen) {
    const std::string my = myFolderId();
    const struct {
        const char* name;
        int subFolders;
        std::vector<std::string> offsets;
    } cases[] = {
        {"子100", 100, {"0", "100"}},
        {"子101", 101, {"0", "100"}},
        {"子0", 0, {"0"}},
    };
    std::vector<std::string> ids;
    for (const auto& c : cases) {
        ids.push_back(addFolder(my, c.name));
        for (int n = 1; n <= c.subFolders; ++n) {
            char name[32];
            std::snprintf(name, sizeof name, "サブ_%03d", n);
            addFolder(ids.back(), name);
        }
    }
    std::unique_ptr<test::LoggedInClient> client;
    ASSERT_NO_FATAL_FAILURE(startClient(&client));
    test::TestBrowserWindow* browser = client->browser();
    ASSERT_NE(browser, nullptr);
    QVDOutlineView* outline = browser->views.outlineViewOnlineStorage;
    QVDTreeController* tree = browser->views.treeControllerOnlineStorage;

    // My folder opens through the view.
    QVDTreeNode* myNode = childNamed(browser, nullptr, "マイフォルダ");
    ASSERT_NE(myNode, nullptr);
    ASSERT_TRUE(myNode->childDummyFlg());
    svc().clearRequests();
    outline->expand(tree->indexForNode(myNode));
    ASSERT_TRUE(waitIdle(browser));
    const auto myListings = requestsMatching("/service/qvd/folder/" + my + "/list");
    ASSERT_EQ(myListings.size(), 1u);
    EXPECT_EQ(param(myListings[0], "kind"), "folder");
    EXPECT_FALSE(myNode->childDummyFlg());
    EXPECT_NE(myNode->imageKey(), QStringLiteral("Running_1"));

    for (size_t i = 0; i < std::size(cases); ++i) {
        const auto& c = cases[i];
        SCOPED_TRACE(c.name);
        QVDTreeNode* node = childNamed(browser, myNode, c.name);
        ASSERT_NE(node, nullptr);
        EXPECT_TRUE(node->childDummyFlg());
        EXPECT_FALSE(node->isLeaf());
        svc().clearRequests();
        outline->expand(tree->indexForNode(node));
        ASSERT_TRUE(waitIdle(browser));
        EXPECT_EQ(listingOffsets(ids[i]), c.offsets);
        EXPECT_EQ(node->childCount(), c.subFolders);
        EXPECT_FALSE(node->childDummyFlg());
        EXPECT_EQ(node->isLeaf(), c.subFolders == 0);
        if (c.subFolders > 0) {
            EXPECT_EQ(node->childAt(0)->title(), QString::fromUtf8("サブ_001"));
            EXPECT_EQ(node->childAt(c.subFolders - 1)->fullPath(),
                      node->fullPath() + "/" + node->childAt(c.subFolders - 1)->title());
            EXPECT_TRUE(node->childAt(0)->childDummyFlg());
        }
        // Closed and opened again: nothing more is asked.
        outline->collapse(tree->indexForNode(node));
        svc().clearRequests();
        outline->expand(tree->indexForNode(node));
        ASSERT_TRUE(waitIdle(browser));
        EXPECT_TRUE(listingOffsets(ids[i]).empty());
    }
    EXPECT_TRUE(client->prompter.codes().empty());
}

// The tree highlights the listed folder's node (none while that node is not
// shown), and a click on a node's label lists it, also when the node was
// made current by an earlier click on its expand arrow or stayed current
// while a folder was listed from elsewhere. The arrow itself lists nothing.
TEST_F(BrowserTreeAndListTest, TheTreeHighlightsTheListedFolderAndAClickListsItsNode) {
    const std::string my = myFolderId();
    const std::string child = addFolder(my, "子");
    addFolder(child, "孫");
    const std::string documents = idOf({"マイフォルダ", "書類"});
    std::unique_ptr<test::LoggedInClient> client;
    ASSERT_NO_FATAL_FAILURE(startClient(&client));
    test::TestBrowserWindow* browser = client->browser();
    ASSERT_NE(browser, nullptr);
    browser->window()->show();
    QVDOutlineView* outline = browser->views.outlineViewOnlineStorage;
    QVDTreeController* tree = browser->views.treeControllerOnlineStorage;
    QVDTreeNode* myNode = childNamed(browser, nullptr, "マイフォルダ");
    ASSERT_NE(myNode, nullptr);

    const auto highlightedId = [&] {
        const QVDTreeNode* node = tree->selectedNode();
        return node != nullptr && node->getFileData() != nullptr ? std::string(node->getFileData()->getFileId())
                                                                 : std::string();
    };
    const auto listedId = [&] {
        return browser->fileListFileData() != nullptr ? std::string(browser->fileListFileData()->getFileId())
                                                      : std::string();
    };
    // A click on the node's label, or on its expand arrow.
    const auto click = [&](const char* title, bool onArrow) {
        QVDTreeNode* node = std::string_view(title) == "マイフォルダ" ? myNode : childNamed(browser, myNode, title);
        ASSERT_NE(node, nullptr) << title;
        const QRect rect = outline->visualRect(tree->indexForNode(node));
        ASSERT_FALSE(rect.isEmpty()) << title;
        const QPoint at = onArrow ? QPoint(rect.left() - outline->indentation() / 2, rect.center().y()) : rect.center();
        QTest::mouseClick(outline->viewport(), Qt::LeftButton, {}, at);
    };

    const struct {
        const char* step;
        std::function<void()> act;
        std::string listed;       // the folder listed after the step
        std::string highlighted;  // the tree's highlighted folder ("" none)
    } steps[] = {
        {"the first view", [] {}, my, my},
        // As the first view after the setup wizard: a folder listed whose
        // node is not shown (my folder is closed).
        {"a folder listed from elsewhere", [&] { ASSERT_EQ(browser->gotoFileId(documents.c_str()), 0); }, documents,
         ""},
        {"my folder's label", [&] { click("マイフォルダ", false); }, my, my},
        {"my folder listed from elsewhere again", [&] { ASSERT_EQ(browser->gotoFileId(documents.c_str()), 0); },
         documents, ""},
        {"my folder's expand arrow", [&] { click("マイフォルダ", true); }, documents, ""},
        {"my folder's label after its arrow", [&] { click("マイフォルダ", false); }, my, my},
        {"a sub-folder's expand arrow", [&] { click("子", true); }, my, my},
        {"the sub-folder's label after its arrow", [&] { click("子", false); }, child, child},
    };
    for (const auto& s : steps) {
        SCOPED_TRACE(s.step);
        s.act();
        ASSERT_TRUE(waitIdle(browser));
        QCoreApplication::processEvents();
        EXPECT_EQ(listedId(), s.listed);
        EXPECT_EQ(highlightedId(), s.highlighted);
        if (!highlightedId().empty()) {
            EXPECT_EQ(highlightedId(), listedId());
        }
    }
    EXPECT_TRUE(outline->isExpanded(tree->indexForNode(myNode)));
    EXPECT_TRUE(client->prompter.codes().empty());
}

// A folder eight levels deep: the breadcrumb shows "…" with the whole path
// and the last six levels, the folder listed without a link; a link lists
// its folder with a history entry.
TEST_F(BrowserTreeAndListTest, ABreadcrumbEightLevelsDeep) {
    std::string parent = myFolderId();
    std::vector<std::string> ids;
    for (int level = 1; level <= 7; ++level) {
        parent = addFolder(parent, "階層" + std::to_string(level));
        ids.push_back(parent);
    }
    std::unique_ptr<test::LoggedInClient> client;
    ASSERT_NO_FATAL_FAILURE(startClient(&client));
    test::TestBrowserWindow* browser = client->browser();
    ASSERT_NE(browser, nullptr);
    const int historyBefore = browser->history().count();
    ASSERT_TRUE(picturesAskedFor(browser));
    svc().clearRequests();
    ASSERT_EQ(browser->gotoFileId(ids.back().c_str()), 0);
    ASSERT_TRUE(waitIdle(browser));
    // By id: its record first, then its page; no history entry.
    EXPECT_EQ(requestsMatching("/service/qvd/file/" + ids.back()).size(), 1u) << requestLog();
    EXPECT_EQ(listedFolderName(browser), "階層7");
    EXPECT_EQ(browser->history().count(), historyBefore);
    EXPECT_FALSE(browser->isRetrievingShown());

    const BrowserViews& v = browser->views;
    EXPECT_EQ(v.lblBreadcrumbParent->text(), QString::fromUtf8("…"));
    EXPECT_EQ(v.lblBreadcrumbParent->toolTip().toStdString(),
              "//マイフォルダ/階層1/階層2/階層3/階層4/階層5/階層6/階層7");
    for (int n = 0; n < 6; ++n) {
        SCOPED_TRACE(n);
        EXPECT_EQ(v.lblBreadcrumb[static_cast<size_t>(n)]->text().toStdString(), "階層" + std::to_string(n + 2));
        EXPECT_EQ(v.lblBreadcrumb[static_cast<size_t>(n)]->getLinkEnabled(), n < 5);
        if (n < 5) {
            EXPECT_EQ(std::string(v.lblBreadcrumb[static_cast<size_t>(n)]->getFileId()), ids[n + 1]);
        }
    }
    test::renderShot(browser->window(), "browser_deep_breadcrumb");

    browser->lblBreadcrumb_LinkClicked(1);
    ASSERT_TRUE(waitIdle(browser));
    EXPECT_EQ(listedFolderName(browser), "階層2");
    EXPECT_EQ(browser->history().entries().back(), ids[1]);
    // The last label is no link: nothing is read for it.
    ASSERT_TRUE(picturesAskedFor(browser));
    svc().clearRequests();
    browser->lblBreadcrumb_LinkClicked(6);
    QCoreApplication::processEvents();
    EXPECT_FALSE(browser->fileListIsBusy());
    std::string read;
    for (const auto& request : requestsMatching("/service/qvd/(file|folder)/.*")) read += " " + request.path;
    EXPECT_EQ(read, "");
    EXPECT_EQ(listedFolderName(browser), "階層2");
}

// Failures of a listing follow the error rule: the codes that end the
// session close the browser with 5 after the logout on the service and go
// back to the login window; a folder that is gone shows 1139 and keeps the
// list (or the node) as it was.
TEST_F(BrowserTreeAndListTest, FailuresOfAListingFollowTheErrorRule) {
    struct Case {
        const char* what;
        bool tree;
        int status;
        int errorCode;
        int shown;
        bool closes;
    };
    const Case cases[] = {
        {"1132 in the list", false, 401, 4, 1132, true},
        {"1133 in the list", false, 401, 67, 1133, true},
        {"maintenance in the list", false, 503, -1, 9006, true},
        {"a folder gone from the list", false, 404, -1, 1139, false},
        {"1133 in a tree", true, 401, 67, 1133, true},
        {"a folder gone from a tree", true, 404, -1, 1139, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::unique_ptr<test::LoggedInClient> client;
        ASSERT_NO_FATAL_FAILURE(startClient(&client));
        std::shared_ptr<test::TestBrowserWindow> browser = client->lastBrowser();
        ASSERT_NE(browser, nullptr);
        const std::vector<std::string> before = listedNames(browser.get());
        ASSERT_FALSE(before.empty());
        QVDTreeNode* myNode = childNamed(browser.get(), nullptr, "マイフォルダ");
        ASSERT_NE(myNode, nullptr);
        svc().clearRequests();
        fake::Fault fault;
        fault.status = c.status;
        fault.errorCode = c.errorCode;
        svc().injectFault("/service/qvd/folder/.+/list", 1, fault);
        if (c.tree) {
            browser->trvOnlineStorage_BeforeExpand(myNode);
        } else {
            browser->btnReload_Click();
        }
        ASSERT_TRUE(waitIdle(browser.get()));
        client->settle();
        EXPECT_EQ(client->prompter.codes(), std::vector<int>{c.shown});
        EXPECT_EQ(browser->isClosed(), c.closes);
        EXPECT_EQ(client->loginWindowOpen(), c.closes);
        size_t logouts = 0;
        for (const auto& request : requestsMatching("/service/qvd/login")) logouts += request.method == "DELETE";
        if (c.shown == 1132 || c.shown == 1133) {
            EXPECT_GE(logouts, 1u);
        }
        if (c.closes) {
            EXPECT_EQ(browser->getOpenFormId(), 5);
        } else {
            EXPECT_EQ(listedNames(browser.get()), before);
            EXPECT_FALSE(browser->isRetrievingShown());
            EXPECT_TRUE(myNode->childDummyFlg());
            EXPECT_EQ(myNode->imageKey(), QStringLiteral("dir_my"));
        }
        svc().clearFaults();
    }
}

// A picture of the browser listing a folder in the list view.
TEST_F(BrowserTreeAndListTest, RendersAListedFolder) {
    std::unique_ptr<test::LoggedInClient> client;
    ASSERT_NO_FATAL_FAILURE(startClient(&client));
    test::TestBrowserWindow* browser = client->browser();
    ASSERT_NE(browser, nullptr);
    openListed(browser, "書類");
    ASSERT_EQ(listedFolderName(browser), "書類");
    browser->views.arrayController->setSelectionIndexes({0, 1});
    const QImage shot = test::renderShot(browser->window(), "browser_listed_folder");
    EXPECT_EQ(shot.size(), browser->window()->size());
    EXPECT_FALSE(browser->views.lblStatus->text().isEmpty());
}

}  // namespace
}  // namespace tenmori
