// The browser's toolbar, settings menu and file-list events through the
// real window against the stand-in: back, forward and up over a history of
// visits, drops of local files and of the browser's own items, the keys and
// clicks of the list, the selection status, the settings menu and the view
// buttons.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QDir>
#include <QDrag>
#include <QDragEnterEvent>
#include <QDragLeaveEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QElapsedTimer>
#include <QFontMetrics>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QSize>
#include <QTest>
#include <QTimer>
#include <QUrl>
#include <atomic>
#include <vector>

#include "browser/BrowsingFixture.h"
#include "browser/state/BrowserConstants.h"
#include "common/TestEnv.h"
#include "common/WindowStacking.h"
#include "core/TextHelpers.h"
#include "platform/ui/DesktopWindows.h"
#include "platform/ui/FolderPicker.h"
#include "shell/FormIds.h"
#include "shell/QVDAppDelegate.h"
#include "shell/ShellTables.h"
#include "storage/ConnectSettings.h"
#include "storage/WidgetSettings.h"
#include "storage/WindowSettings.h"
#include "ui/Breadcrumb.h"
#include "ui/ModalDriver.h"
#include "ui/QVDButton.h"
#include "ui/QVDCollectionView.h"
#include "ui/QVDItemView.h"
#include "ui/QVDLink.h"
#include "ui/QVDOutlineView.h"
#include "ui/QVDTableView.h"

namespace tenmori {
namespace {

using test::BrowsingFixture;
using Window = QVDFolderListWindowController;

class BrowserEventsTest : public BrowsingFixture {
protected:
    static void press(test::TestBrowserWindow* browser, void (Window::*button)()) {
        (browser->*button)();
        ASSERT_TRUE(waitIdle(browser));
    }
    // Expands my folder in the storage tree: its node and its folder 書類.
    static void expandMyFolder(test::TestBrowserWindow* browser, QVDTreeNode** myNode, QVDTreeNode** papers) {
        *myNode = childNamed(browser, nullptr, "マイフォルダ");
        ASSERT_NE(*myNode, nullptr);
        browser->views.outlineViewOnlineStorage->expand(
            browser->views.treeControllerOnlineStorage->indexForNode(*myNode));
        ASSERT_TRUE(waitIdle(browser));
        *papers = childNamed(browser, *myNode, "書類");
        ASSERT_NE(*papers, nullptr);
    }
    // Waits until the stand-in has seen no new request for 300 ms (at most
    // 10 s): what the last listing still fetches (its tree node's folders,
    // pictures) is not counted as the next click's.
    static bool requestsSettled() {
        size_t seen = svc().requestCount();
        QElapsedTimer quiet;
        quiet.start();
        return test::spinUntil(
            [&] {
                if (svc().requestCount() != seen) {
                    seen = svc().requestCount();
                    quiet.restart();
                }
                return quiet.elapsed() > 300;
            },
            10000);
    }
    // Two local files to drop or paste.
    static QList<QUrl> localFiles() {
        const std::string folder = test::testRoot() + "/local";
        test::writeWholeFile(folder + "/a.txt", "a");
        test::writeWholeFile(folder + "/b.txt", "b");
        return {QUrl::fromLocalFile(QString::fromStdString(folder + "/a.txt")),
                QUrl::fromLocalFile(QString::fromStdString(folder + "/b.txt"))};
    }
    // Waits for the upload the test window holds at its gate to finish.
    static bool uploadDone(test::TestBrowserWindow* browser) {
        const std::shared_ptr<BrowserWorkers> workers = browser->workers();
        return test::spinUntil([&] { return !workers->upload.busy && !workers->move.busy; });
    }
};

// Twelve visits (folders opened from the list, and up): the history keeps
// the last ten; back walks them to the oldest and stops there, forward
// walks them back to the newest and stops there; a new visit after going
// back drops the entries ahead. Up lists the parent folder.
TEST_F(BrowserEventsTest, BackForwardAndUpAcrossTwelveVisits) {
    const std::string my = myFolderId();
    std::vector<std::string> visited;
    for (int n = 1; n <= 5; ++n) visited.push_back(addFolder(my, "訪問0" + std::to_string(n)));
    addFolder(visited[0], "奥");
    std::unique_ptr<test::LoggedInClient> client;
    ASSERT_NO_FATAL_FAILURE(startClient(&client));
    test::TestBrowserWindow* browser = client->browser();
    ASSERT_NE(browser, nullptr);

    // Visit 1 is my folder itself; up does nothing there.
    EXPECT_FALSE(browser->views.btnNaviTop->isEnabled());
    ASSERT_TRUE(picturesAskedFor(browser));
    svc().clearRequests();
    press(browser, &Window::btnNaviTop_Click);
    EXPECT_EQ(svc().requestCount(), 0u);

    struct Visit {
        const char* open;  // null: up
        const char* listed;
    };
    const Visit visits[] = {
        {"訪問01", "訪問01"}, {"奥", "奥"},
        {nullptr, "訪問01"},  {nullptr, "マイフォルダ"},
        {"訪問02", "訪問02"}, {nullptr, "マイフォルダ"},
        {"訪問03", "訪問03"}, {nullptr, "マイフォルダ"},
        {"訪問04", "訪問04"}, {nullptr, "マイフォルダ"},
        {"訪問05", "訪問05"},
    };
    for (const Visit& visit : visits) {
        SCOPED_TRACE(visit.listed);
        if (visit.open != nullptr) {
            openListed(browser, visit.open);
        } else {
            ASSERT_TRUE(browser->views.btnNaviTop->isEnabled());
            press(browser, &Window::btnNaviTop_Click);
        }
        EXPECT_EQ(listedFolderName(browser), visit.listed);
    }
    ASSERT_EQ(browser->history().count(), 10);
    ASSERT_EQ(browser->history().index(), 9);
    EXPECT_FALSE(browser->views.btnNaviForward->isEnabled());

    const char* const backwards[] = {"マイフォルダ", "訪問04",       "マイフォルダ", "訪問03", "マイフォルダ",
                                     "訪問02",       "マイフォルダ", "訪問01",       "奥"};
    for (const char* expected : backwards) {
        SCOPED_TRACE(std::string("back to ") + expected);
        press(browser, &Window::btnNaviBack_Click);
        EXPECT_EQ(listedFolderName(browser), expected);
        EXPECT_EQ(browser->history().count(), 10);
    }
    EXPECT_EQ(browser->history().index(), 0);
    EXPECT_FALSE(browser->views.btnNaviBack->isEnabled());
    ASSERT_TRUE(requestsSettled());
    svc().clearRequests();
    press(browser, &Window::btnNaviBack_Click);
    EXPECT_EQ(svc().requestCount(), 0u);
    EXPECT_EQ(listedFolderName(browser), "奥");

    const char* const forwards[] = {"訪問01",       "マイフォルダ", "訪問02",       "マイフォルダ", "訪問03",
                                    "マイフォルダ", "訪問04",       "マイフォルダ", "訪問05"};
    for (const char* expected : forwards) {
        SCOPED_TRACE(std::string("forward to ") + expected);
        press(browser, &Window::btnNaviForward_Click);
        EXPECT_EQ(listedFolderName(browser), expected);
    }
    ASSERT_TRUE(requestsSettled());
    svc().clearRequests();
    press(browser, &Window::btnNaviForward_Click);
    EXPECT_EQ(svc().requestCount(), 0u);

    // Two back, then up: a new visit that drops the two entries ahead.
    press(browser, &Window::btnNaviBack_Click);
    press(browser, &Window::btnNaviBack_Click);
    EXPECT_EQ(listedFolderName(browser), "訪問04");
    press(browser, &Window::btnNaviTop_Click);
    EXPECT_EQ(listedFolderName(browser), "マイフォルダ");
    EXPECT_EQ(browser->history().count(), 9);
    EXPECT_FALSE(browser->views.btnNaviForward->isEnabled());
    EXPECT_TRUE(client->prompter.codes().empty());
}

// Local files dropped on the list start an upload into the item under the
// pointer or, over empty space, into the folder listed; the tag input
// comes first when the upload setting asks for tags; the paste rule and
// search results refuse. The browser's own items dragged out of the list
// move onto a folder after the move question.
TEST_F(BrowserEventsTest, DropsOnTheListUploadOrMove) {
    std::unique_ptr<test::LoggedInClient> client;
    ASSERT_NO_FATAL_FAILURE(startClient(&client));
    test::TestBrowserWindow* browser = client->browser();
    ASSERT_NE(browser, nullptr);
    browser->recordCommands = true;
    QMimeData files;
    files.setUrls(localFiles());

    struct Case {
        const char* what;
        const char* over;  // the item under the pointer; null: empty space
        bool pasteAllowed;
        char uploadSetting;
        int answer;
        std::string started;  // what the upload launcher got; "" none
        std::string command;  // the tag input; "" none
    };
    const Case cases[] = {
        {"over empty space", nullptr, true, '0', 16, "upload: マイフォルダ paths=2 tags=", ""},
        {"over a folder", "書類", true, '0', 16, "upload: 書類 paths=2 tags=", ""},
        {"tags asked first", nullptr, true, '1', 16, "", "tagInput:2:マイフォルダ:3"},
        {"the paste rule refuses", "書類", false, '0', 0, "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        browser->commands.clear();
        browser->flags = {};
        browser->flags.paste = c.pasteAllowed;
        browser->widgetSettings()->setUploadSetting(c.uploadSetting);
        const size_t startedBefore = browser->gate->startedCount();
        QVDListViewItem* item = c.over != nullptr ? listItemNamed(browser, c.over) : nullptr;
        browser->lvFileList_DragEnter(browser->views.tableViewFileList);
        EXPECT_EQ(browser->lvFileList_DragOver(&files, item), c.answer);
        const std::vector<QVDListViewItem*> selected = browser->views.arrayController->selectedItems();
        EXPECT_EQ(selected.size(), c.answer == 16 && item != nullptr ? 1u : 0u);
        if (c.answer != 16) continue;  // the view then drops nothing
        browser->lvFileList_DragDrop(&files);
        ASSERT_TRUE(uploadDone(browser));
        const std::vector<std::string> started = browser->gate->startedNow();
        if (c.started.empty()) {
            EXPECT_EQ(started.size(), startedBefore);
        } else {
            ASSERT_EQ(started.size(), startedBefore + 1);
            EXPECT_EQ(started.back(), c.started);
        }
        EXPECT_EQ(!browser->commands.empty() && browser->commands.back() == c.command, !c.command.empty());
    }
    browser->widgetSettings()->setUploadSetting('0');

    // The browser's own items: a drag starts when they may be cut, then
    // move onto the folder dropped on.
    browser->views.arrayController->clearSelection();
    browser->views.arrayController->selectItem(listItemNamed(browser, "メモ.txt"));
    browser->flags = {};
    EXPECT_FALSE(browser->lvFileList_ItemDrag());
    browser->flags.cut = true;
    ASSERT_TRUE(browser->lvFileList_ItemDrag());
    browser->flags.paste = true;
    QMimeData rows;
    rows.setData(QStringLiteral("AppListTableViewDataType"), "0");
    EXPECT_EQ(browser->lvFileList_DragOver(&rows, listItemNamed(browser, "書類")), 16);
    client->prompter.answerNext(true);
    const size_t startedBefore = browser->gate->startedCount();
    browser->lvFileList_DragDrop(&rows);
    ASSERT_TRUE(uploadDone(browser));
    ASSERT_EQ(browser->gate->startedCount(), startedBefore + 1);
    EXPECT_EQ(browser->gate->startedNow().back(), "move: メモ.txt マイフォルダ -> 書類");

    // Search results take no drop on their empty space.
    browser->setFileListApiMode(browser::kApiModeSearch);
    browser->commands.clear();
    EXPECT_EQ(browser->lvFileList_DragOver(&files, nullptr), 0);
    EXPECT_TRUE(browser->commands.empty());
    browser->setFileListApiMode(browser::kApiModeFolderListing);
}

// A row of the list dragged onto a folder of the tree: the rules allow the
// drop on a folder of my folder and refuse the tree's top row; the move
// starts once the user confirmed it.
TEST_F(BrowserEventsTest, AListRowDroppedOnATreeFolderMovesAfterTheConfirmation) {
    std::unique_ptr<test::LoggedInClient> client;
    ASSERT_NO_FATAL_FAILURE(startClient(&client));
    test::TestBrowserWindow* browser = client->browser();
    ASSERT_NE(browser, nullptr);
    QVDTreeNode* myNode = nullptr;
    QVDTreeNode* papers = nullptr;
    ASSERT_NO_FATAL_FAILURE(expandMyFolder(browser, &myNode, &papers));

    browser->views.arrayController->clearSelection();
    browser->views.arrayController->selectItem(listItemNamed(browser, "メモ.txt"));
    ASSERT_TRUE(browser->lvFileList_ItemDrag());
    QMimeData rows;
    rows.setData(QStringLiteral("AppListTableViewDataType"), "0");
    browser->trvOnlineStorage_DragEnter();
    EXPECT_EQ(browser->trvOnlineStorage_DragOver(myNode->parent(), &rows), 0);
    EXPECT_EQ(browser->trvOnlineStorage_DragOver(papers, &rows), 16);

    // Declined: nothing moves.
    const size_t startedBefore = browser->gate->startedCount();
    client->prompter.answerNext(false);
    browser->trvOnlineStorage_DragDrop(&rows);
    EXPECT_EQ(browser->gate->startedCount(), startedBefore);

    client->prompter.answerNext(true);
    EXPECT_EQ(browser->trvOnlineStorage_DragOver(papers, &rows), 16);
    browser->trvOnlineStorage_DragDrop(&rows);
    ASSERT_TRUE(uploadDone(browser));
    ASSERT_EQ(browser->gate->startedCount(), startedBefore + 1);
    EXPECT_EQ(browser->gate->startedNow().back(), "move: メモ.txt マイフォルダ -> 書類");
}

// A drop carries its own items only: the browser's own drag that ended
// without a drop leaves nothing behind, a drag of web links is refused and
// moves nothing (also while a drag of the browser's rows runs), and a drop
// on the gap between two rows of the list goes to the folder listed.
TEST_F(BrowserEventsTest, ADropCarriesItsOwnItemsOnly) {
    std::unique_ptr<test::LoggedInClient> client;
    ASSERT_NO_FATAL_FAILURE(startClient(&client));
    test::TestBrowserWindow* browser = client->browser();
    ASSERT_NE(browser, nullptr);
    QVDTreeNode* myNode = nullptr;
    QVDTreeNode* papers = nullptr;
    ASSERT_NO_FATAL_FAILURE(expandMyFolder(browser, &myNode, &papers));
    QMimeData link;
    link.setUrls({QUrl("https://example.com/page"), QUrl("file://server/share/x")});
    QMimeData rows;
    rows.setData(QStringLiteral("AppListTableViewDataType"), "0");
    const size_t startedBefore = browser->gate->startedCount();
    const int askedBefore = client->prompter.count();
    auto dragMemo = [&] {
        browser->views.arrayController->clearSelection();
        browser->views.arrayController->selectItem(listItemNamed(browser, "メモ.txt"));
        return browser->lvFileList_ItemDrag();
    };
    auto offerEverywhere = [&](const QMimeData& data) {
        EXPECT_EQ(browser->lvFileList_DragOver(&data, listItemNamed(browser, "書類")), 0);
        browser->lvFileList_DragDrop(&data);
        browser->trvOnlineStorage_DragEnter();
        EXPECT_EQ(browser->trvOnlineStorage_DragOver(papers, &data), 0);
        browser->trvOnlineStorage_DragDrop(&data);
    };

    {
        SCOPED_TRACE("after a drag dropped nowhere");
        ASSERT_TRUE(dragMemo());
        emit browser->views.tableViewFileList->dragEnded(browser->views.tableViewFileList);
        offerEverywhere(link);
        offerEverywhere(rows);
    }
    {
        SCOPED_TRACE("web links while the browser's own drag runs");
        ASSERT_TRUE(dragMemo());
        offerEverywhere(link);
        emit browser->views.tableViewFileList->dragEnded(browser->views.tableViewFileList);
    }
    EXPECT_EQ(browser->gate->startedCount(), startedBefore);
    EXPECT_EQ(client->prompter.count(), askedBefore) << "a move was asked for";

    // Files dropped on the top edge of 書類's row: the gap above it.
    browser->recordCommands = true;
    browser->flags = {};
    browser->flags.paste = true;
    browser->widgetSettings()->setUploadSetting('0');
    QVDTableView* table = browser->views.tableViewFileList;
    QVDArrayController* list = browser->views.arrayController;
    int papersRow = -1;
    for (int row = 0; row < list->count(); ++row) {
        if (list->items()[static_cast<size_t>(row)].get() == listItemNamed(browser, "書類")) papersRow = row;
    }
    ASSERT_GE(papersRow, 0);
    const QRect rect = table->visualRect(list->index(papersRow, 0));
    ASSERT_TRUE(rect.isValid() && table->indexAt(rect.center()).row() == papersRow) << "the list shows no rows";
    QMimeData files;
    files.setUrls(localFiles());
    struct Case {
        const char* what;
        QPoint at;
        const char* uploadedInto;
    };
    const Case cases[] = {
        {"on the row", rect.center(), "書類"},
        {"on the gap above the row", QPoint(rect.center().x(), rect.top() + 1), "マイフォルダ"},
        {"on the gap below the row", QPoint(rect.center().x(), rect.bottom() - 1), "マイフォルダ"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        list->clearSelection();
        const size_t started = browser->gate->startedCount();
        QDragEnterEvent enter(c.at, Qt::CopyAction | Qt::MoveAction, &files, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(table->viewport(), &enter);
        ASSERT_TRUE(enter.isAccepted()) << "the list takes no file drags";
        QDragMoveEvent move(c.at, Qt::CopyAction | Qt::MoveAction, &files, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(table->viewport(), &move);
        EXPECT_TRUE(move.isAccepted());
        QDropEvent drop(c.at, Qt::CopyAction | Qt::MoveAction, &files, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(table->viewport(), &drop);
        ASSERT_TRUE(uploadDone(browser));
        ASSERT_EQ(browser->gate->startedCount(), started + 1);
        EXPECT_EQ(browser->gate->startedNow().back(), std::string("upload: ") + c.uploadedInto + " paths=2 tags=");
    }
}

// The action a drop ends with, as its source sees it while the drag enters,
// moves and lets go: local files are copied whatever the source proposed
// (they are uploaded and the originals stay), on the list, a folder's row or
// icon and each tree; a source that offers no copy is refused; the
// browser's own items dragged onto a folder move.
TEST_F(BrowserEventsTest, LocalFilesDropAsACopyAndTheBrowsersOwnItemsAsAMove) {
    std::unique_ptr<test::LoggedInClient> client;
    ASSERT_NO_FATAL_FAILURE(startClient(&client));
    test::TestBrowserWindow* browser = client->browser();
    ASSERT_NE(browser, nullptr);
    QVDTreeNode* myNode = nullptr;
    QVDTreeNode* papers = nullptr;
    ASSERT_NO_FATAL_FAILURE(expandMyFolder(browser, &myNode, &papers));
    QVDTreeNode* securityRoot = browser->views.treeControllerSecuritySpace->rootNode(0);
    ASSERT_NE(securityRoot, nullptr);
    QVDTreeNode* manual = securityRoot->childAt(0);
    ASSERT_NE(manual, nullptr);
    browser->views.outlineViewSecuritySpace->expand(
        browser->views.treeControllerSecuritySpace->indexForNode(securityRoot));
    browser->recordCommands = true;
    browser->flags = {};
    browser->flags.paste = true;
    browser->flags.cut = true;
    browser->widgetSettings()->setUploadSetting('0');
    QMimeData files;
    files.setUrls(localFiles());
    QMimeData rows;
    rows.setData(QStringLiteral("AppListTableViewDataType"), "0");

    enum class Target { ListSpace, ListFolder, OnlineTree, SecurityTree, Icon };
    // Where the drag goes: the view's viewport and the point in it.
    auto place = [&](Target target) -> std::pair<QWidget*, QPoint> {
        QVDTableView* table = browser->views.tableViewFileList;
        switch (target) {
            case Target::ListSpace:
                return {table->viewport(), QPoint(table->viewport()->width() / 2, table->viewport()->height() - 4)};
            case Target::ListFolder:
                return {table->viewport(),
                        table->visualRect(table->model()->index(rowOf(browser, "書類"), 0)).center()};
            case Target::OnlineTree: {
                QVDOutlineView* tree = browser->views.outlineViewOnlineStorage;
                const QModelIndex index = browser->views.treeControllerOnlineStorage->indexForNode(papers);
                return {tree->viewport(), tree->visualRect(index).center()};
            }
            case Target::SecurityTree: {
                QVDOutlineView* tree = browser->views.outlineViewSecuritySpace;
                const QModelIndex index = browser->views.treeControllerSecuritySpace->indexForNode(manual);
                return {tree->viewport(), tree->visualRect(index).center()};
            }
            case Target::Icon: {
                QVDCollectionView* grid = browser->views.collectionViewFileList;
                const QVDItemView* icon = grid->itemViews()[static_cast<size_t>(rowOf(browser, "書類"))];
                return {grid->viewport(), icon->mapTo(grid->viewport(), icon->rect().center())};
            }
        }
        return {nullptr, QPoint()};
    };
    // "copy", "move", "link" as the event was accepted, else "refused".
    auto taken = [](const QDropEvent& event) -> std::string {
        if (!event.isAccepted()) return "refused";
        switch (event.dropAction()) {
            case Qt::CopyAction:
                return "copy";
            case Qt::MoveAction:
                return "move";
            case Qt::LinkAction:
                return "link";
            default:
                return "?";
        }
    };

    struct Case {
        const char* what;
        Target target;
        bool ownItems;  // the browser's own row, else two local files
        Qt::DropActions offered;
        Qt::KeyboardModifiers keys;  // Shift: the source proposes a move
        Qt::DropAction proposed;     // what the source proposes
        std::string entered, moved;  // as the source sees the drag
        std::string dropped;         // "" when no drop follows
        std::string started;         // the worker the drop started; "" none
    };
    const Qt::DropActions any = Qt::CopyAction | Qt::MoveAction | Qt::LinkAction;
    const Case cases[] = {
        {"files on the list", Target::ListSpace, false, any, Qt::NoModifier, Qt::CopyAction, "copy", "copy", "copy",
         "upload: マイフォルダ paths=2 tags="},
        {"files on the list, a move proposed", Target::ListSpace, false, any, Qt::ShiftModifier, Qt::MoveAction, "copy",
         "copy", "copy", "upload: マイフォルダ paths=2 tags="},
        {"files on a folder's row, a move proposed", Target::ListFolder, false, any, Qt::ShiftModifier, Qt::MoveAction,
         "copy", "copy", "copy", "upload: 書類 paths=2 tags="},
        {"files from a source that only moves", Target::ListSpace, false, Qt::MoveAction, Qt::NoModifier,
         Qt::MoveAction, "refused", "refused", "", ""},
        {"files on the storage tree, a move proposed", Target::OnlineTree, false, any, Qt::ShiftModifier,
         Qt::MoveAction, "copy", "copy", "copy", "upload: 書類 paths=2 tags="},
        {"files on the security tree, a move proposed", Target::SecurityTree, false, any, Qt::ShiftModifier,
         Qt::MoveAction, "copy", "copy", "copy", "upload: 手動バックアップ paths=2 tags="},
        {"files on the tree from a source that only moves", Target::OnlineTree, false, Qt::MoveAction, Qt::NoModifier,
         Qt::MoveAction, "refused", "refused", "", ""},
        {"a stored file on a folder's row", Target::ListFolder, true, any, Qt::NoModifier, Qt::CopyAction, "move",
         "move", "move", "move: メモ.txt マイフォルダ -> 書類"},
        {"a stored file on the storage tree", Target::OnlineTree, true, any, Qt::NoModifier, Qt::CopyAction, "move",
         "move", "move", "move: メモ.txt マイフォルダ -> 書類"},
        // The icon view last: it stays shown from its first case on, until
        // the end.
        {"files on a folder's icon, a move proposed", Target::Icon, false, any, Qt::ShiftModifier, Qt::MoveAction,
         "copy", "copy", "copy", "upload: 書類 paths=2 tags="},
        {"a stored file on a folder's icon", Target::Icon, true, any, Qt::NoModifier, Qt::CopyAction, "move", "move",
         "move", "move: メモ.txt マイフォルダ -> 書類"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.target == Target::Icon && browser->views.lvIconFileList->isHidden()) {
            browser->btnDispIcon_Click();
            ASSERT_TRUE(waitIdle(browser));
        }
        if (c.ownItems) {
            browser->views.arrayController->clearSelection();
            browser->views.arrayController->selectItem(listItemNamed(browser, "メモ.txt"));
            ASSERT_TRUE(browser->lvFileList_ItemDrag());
            client->prompter.answerNext(true);
        }
        const QMimeData* data = c.ownItems ? &rows : &files;
        const auto [view, at] = place(c.target);
        const size_t started = browser->gate->startedCount();
        QDragEnterEvent enter(at, c.offered, data, Qt::LeftButton, c.keys);
        EXPECT_EQ(enter.proposedAction(), c.proposed);
        QCoreApplication::sendEvent(view, &enter);
        QDragMoveEvent move(at, c.offered, data, Qt::LeftButton, c.keys);
        QCoreApplication::sendEvent(view, &move);
        std::string dropped;
        if (move.isAccepted()) {
            QDropEvent drop(at, c.offered, data, Qt::LeftButton, c.keys);
            QCoreApplication::sendEvent(view, &drop);
            dropped = taken(drop);
        } else {
            QDragLeaveEvent leave;
            QCoreApplication::sendEvent(view, &leave);
        }
        EXPECT_EQ(taken(enter), c.entered);
        EXPECT_EQ(taken(move), c.moved);
        EXPECT_EQ(dropped, c.dropped);
        ASSERT_TRUE(uploadDone(browser));
        if (c.started.empty()) {
            EXPECT_EQ(browser->gate->startedCount(), started);
        } else {
            ASSERT_EQ(browser->gate->startedCount(), started + 1);
            EXPECT_EQ(browser->gate->startedNow().back(), c.started);
        }
        if (c.ownItems) emit browser->views.tableViewFileList->dragEnded(browser->views.tableViewFileList);
        client->prompter.clear();
        ASSERT_TRUE(waitIdle(browser));
        ASSERT_GE(rowOf(browser, "書類"), 0);
    }
    // The view is a setting kept for the next window: back to the list.
    browser->btnDispList_Click();
    EXPECT_TRUE(waitIdle(browser));
}

// Files dropped or pasted into the listed folder stand where the list's sort
// puts them once the upload has ended, as a refresh shows them: by name,
// ascending and descending, and by saved time, newest first (folders stand
// before files).
TEST_F(BrowserEventsTest, UploadedRowsTakeTheListsOrderOnceTheUploadEnds) {
    const std::string folder = addFolder(myFolderId(), "並び順");
    addFolder(folder, "m_箱");
    svc().withState([&](fake::ServiceState& s) {
        for (const char* name : {"b.txt", "d.txt", "f.txt"}) {
            fake::StorageNode& file = s.addFile(folder, name, "x");
            file.fileType = '9';
            file.saveTime = file.modifiedTime = "20200101000000";
        }
        return 0;
    });
    std::unique_ptr<test::LoggedInClient> client;
    ASSERT_NO_FATAL_FAILURE(startClient(&client));
    test::TestBrowserWindow* browser = client->browser();
    ASSERT_NE(browser, nullptr);
    browser->runReal("upload");
    browser->widgetSettings()->setUploadSetting('0');
    ASSERT_NO_FATAL_FAILURE(openListed(browser, "並び順"));
    QVDTableView* table = browser->views.tableViewFileList;
    QVDArrayController* list = browser->views.arrayController;
    const int nameColumn = list->columnForKey(QStringLiteral("fileNameThumb"));
    const int timeColumn = list->columnForKey(QStringLiteral("saveTime"));

    struct Case {
        const char* what;
        std::vector<int> headerClicks;
        bool paste;  // else a drop on the list's empty space
        std::vector<std::string> uploaded;
        std::vector<std::string> expected;  // the list once the upload has ended; empty: as a refresh shows it
    };
    const Case cases[] = {
        {"dropped, by name ascending",
         {},
         false,
         {"e.txt", "a.txt", "c.txt"},
         {"m_箱", "a.txt", "b.txt", "c.txt", "d.txt", "e.txt", "f.txt"}},
        {"pasted, by name descending",
         {nameColumn},
         true,
         {"0.txt", "g.txt"},
         {"m_箱", "g.txt", "f.txt", "e.txt", "d.txt", "c.txt", "b.txt", "a.txt", "0.txt"}},
        {"dropped, by saved time newest first", {timeColumn, timeColumn}, false, {"h.txt", "1.txt"}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (int column : c.headerClicks) {
            emit table->horizontalHeader()->sectionClicked(column);
            ASSERT_TRUE(waitIdle(browser));
        }
        const std::string local = test::testRoot() + "/sorted/" + std::to_string(&c - cases);
        QDir().mkpath(QString::fromStdString(local));
        QList<QUrl> urls;
        for (const std::string& name : c.uploaded) {
            test::writeWholeFile(local + "/" + name, name);
            urls.push_back(QUrl::fromLocalFile(QString::fromStdString(local + "/" + name)));
        }
        const size_t started = browser->gate->startedCount();
        if (c.paste) {
            auto* data = new QMimeData;
            data->setUrls(urls);
            QApplication::clipboard()->setMimeData(data);
            list->clearSelection();
            browser->lvFileList_KeyDown(browser::kKeyPaste);
        } else {
            QMimeData files;
            files.setUrls(urls);
            const QPoint below(table->viewport()->width() / 2, table->viewport()->height() - 4);
            ASSERT_FALSE(table->indexAt(below).isValid()) << "the rows fill the list";
            QDragEnterEvent enter(below, Qt::CopyAction, &files, Qt::LeftButton, Qt::NoModifier);
            QCoreApplication::sendEvent(table->viewport(), &enter);
            QDragMoveEvent move(below, Qt::CopyAction, &files, Qt::LeftButton, Qt::NoModifier);
            QCoreApplication::sendEvent(table->viewport(), &move);
            ASSERT_TRUE(move.isAccepted());
            QDropEvent drop(below, Qt::CopyAction, &files, Qt::LeftButton, Qt::NoModifier);
            QCoreApplication::sendEvent(table->viewport(), &drop);
        }
        ASSERT_TRUE(uploadDone(browser));
        ASSERT_TRUE(waitIdle(browser));
        ASSERT_GT(browser->gate->startedCount(), started) << "no upload started";
        EXPECT_EQ(browser->gate->startedNow()[started],
                  "upload: 並び順 paths=" + std::to_string(c.uploaded.size()) + " tags=");
        const std::vector<std::string> shown = listedNames(browser);
        if (!c.expected.empty()) {
            EXPECT_EQ(shown, c.expected);
        }

        press(browser, &Window::btnReload_Click);
        EXPECT_EQ(shown, listedNames(browser)) << "a refresh orders the rows otherwise";
        for (const std::string& name : c.uploaded) EXPECT_GE(rowOf(browser, name), 0) << name;
    }
    QApplication::clipboard()->clear();
    EXPECT_TRUE(client->prompter.codes().empty());
}

// Whatever became of a drag over a folder tree, a click on a folder of that
// tree lists the folder, also the folder the drag hovered. The drags are
// sent as Qt sends them: a view that refused a drag as it entered gets
// nothing more; a drag that is cancelled (Escape), leaves the window or is
// let go over a folder that takes nothing ends with a leave; a drag whose
// source went away ends with nothing at all.
TEST_F(BrowserEventsTest, AfterADragOverATreeAClickOnAFolderListsIt) {
    std::unique_ptr<test::LoggedInClient> client;
    ASSERT_NO_FATAL_FAILURE(startClient(&client));
    test::TestBrowserWindow* browser = client->browser();
    ASSERT_NE(browser, nullptr);
    browser->window()->show();
    QVDTreeNode* myNode = nullptr;
    QVDTreeNode* papers = nullptr;
    ASSERT_NO_FATAL_FAILURE(expandMyFolder(browser, &myNode, &papers));
    QVDTreeController* securityTree = browser->views.treeControllerSecuritySpace;
    QVDTreeNode* securityRoot = securityTree->rootNode(0);
    ASSERT_NE(securityRoot, nullptr);
    browser->views.outlineViewSecuritySpace->expand(securityTree->indexForNode(securityRoot));
    ASSERT_GE(securityRoot->children().size(), 2u);
    browser->widgetSettings()->setUploadSetting('0');
    QMimeData files;
    files.setUrls(localFiles());
    QMimeData text;
    text.setText(QStringLiteral("plain text"));
    QMimeData rows;
    rows.setData(QStringLiteral("AppListTableViewDataType"), "0");
    const auto listedId = [&] {
        return browser->fileListFileData() != nullptr ? std::string(browser->fileListFileData()->getFileId())
                                                      : std::string();
    };

    enum class End { Nothing, Leave };
    struct Case {
        const char* what;
        bool securitySpace;
        const QMimeData* data;
        Qt::DropActions offered;
        bool pasteAllowed;           // the rules' answer for the folder under the drag
        std::string entered, moved;  // as the source sees the drag ("" no such event)
        End end;
    };
    const Qt::DropActions any = Qt::CopyAction | Qt::MoveAction | Qt::LinkAction;
    const Case cases[] = {
        {"files from a source that only moves", false, &files, Qt::MoveAction, true, "refused", "", End::Nothing},
        {"files from a source that only moves, security tree", true, &files, Qt::MoveAction, true, "refused", "",
         End::Nothing},
        {"plain text", false, &text, any, true, "refused", "", End::Nothing},
        {"plain text, security tree", true, &text, any, true, "refused", "", End::Nothing},
        {"the browser's own rows let go over a folder that takes nothing", false, &rows, any, false, "taken", "refused",
         End::Leave},
        {"the browser's own rows over a folder that takes nothing, security tree", true, &rows, any, false, "taken",
         "refused", End::Leave},
        {"files, the drag cancelled", false, &files, any, true, "taken", "taken", End::Leave},
        {"files, the drag cancelled, security tree", true, &files, any, true, "taken", "taken", End::Leave},
        {"files that leave the window", false, &files, any, true, "taken", "taken", End::Leave},
        {"files whose source went away", false, &files, any, true, "taken", "taken", End::Nothing},
        {"files whose source went away, security tree", true, &files, any, true, "taken", "taken", End::Nothing},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QVDOutlineView* outline =
            c.securitySpace ? browser->views.outlineViewSecuritySpace : browser->views.outlineViewOnlineStorage;
        QVDTreeController* tree = outline->treeController();
        // The drag goes over a folder not listed; the click goes to it.
        QVDTreeNode* pair[2] = {myNode, papers};
        if (c.securitySpace) {
            pair[0] = securityRoot->childAt(0);
            pair[1] = securityRoot->childAt(1);
        }
        QVDTreeNode* folder = pair[0]->getFileData()->getFileId() == listedId() ? pair[1] : pair[0];
        const QPoint at = outline->visualRect(tree->indexForNode(folder)).center();
        ASSERT_EQ(QVDTreeController::nodeFromIndex(outline->indexAt(at)), folder);

        browser->recordCommands = true;
        browser->flags = {};
        browser->flags.paste = c.pasteAllowed;
        QDragEnterEvent enter(at, c.offered, c.data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(outline->viewport(), &enter);
        EXPECT_EQ(enter.isAccepted() ? "taken" : "refused", c.entered);
        if (enter.isAccepted()) {
            QDragMoveEvent move(at, c.offered, c.data, Qt::LeftButton, Qt::NoModifier);
            QCoreApplication::sendEvent(outline->viewport(), &move);
            EXPECT_EQ(move.isAccepted() ? "taken" : "refused", c.moved);
            if (c.end == End::Leave) {
                QDragLeaveEvent leave;
                QCoreApplication::sendEvent(outline->viewport(), &leave);
            }
        }
        browser->recordCommands = false;
        ASSERT_TRUE(waitIdle(browser));
        ASSERT_NE(listedId(), folder->getFileData()->getFileId()) << "the drag listed the folder";

        QTest::mouseClick(outline->viewport(), Qt::LeftButton, Qt::NoModifier, at);
        // A backup root may load its folders first, then lists itself.
        const std::string wanted = folder->getFileData()->getFileId();
        test::spinUntil([&] { return listedId() == wanted && !browser->workers()->folders.busy; }, 5000);
        ASSERT_TRUE(waitIdle(browser));
        EXPECT_EQ(listedId(), folder->getFileData()->getFileId()) << folder->title().toStdString();
        EXPECT_EQ(tree->selectedNode(), folder);
    }
    for (const std::string& started : browser->gate->startedNow()) {
        EXPECT_EQ(started.rfind("fileList: ", 0), 0u) << started;
    }
    EXPECT_TRUE(client->prompter.codes().empty());
}

// After a drag over a tree whose source went away (the tree is told
// nothing more), the arrow keys in that tree list the folders they move to,
// as a click does: down from the folder the drag hovered, then up to it.
TEST_F(BrowserEventsTest, AfterADragWhoseSourceWentAwayTheArrowKeysListTheFolder) {
    std::unique_ptr<test::LoggedInClient> client;
    ASSERT_NO_FATAL_FAILURE(startClient(&client));
    test::TestBrowserWindow* browser = client->browser();
    ASSERT_NE(browser, nullptr);
    browser->window()->show();
    QVDTreeNode* myNode = nullptr;
    QVDTreeNode* papers = nullptr;
    ASSERT_NO_FATAL_FAILURE(expandMyFolder(browser, &myNode, &papers));
    QVDOutlineView* outline = browser->views.outlineViewOnlineStorage;
    QVDTreeController* tree = outline->treeController();
    QMimeData files;
    files.setUrls(localFiles());
    const auto listedId = [&] { return std::string(browser->fileListFileData()->getFileId()); };
    const auto silentDragOver = [&](QVDTreeNode* folder) {
        const QPoint at = outline->visualRect(tree->indexForNode(folder)).center();
        browser->recordCommands = true;
        browser->flags = {};
        browser->flags.paste = true;
        QDragEnterEvent enter(at, Qt::CopyAction, &files, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(outline->viewport(), &enter);
        QDragMoveEvent move(at, Qt::CopyAction, &files, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(outline->viewport(), &move);
        browser->recordCommands = false;
        ASSERT_TRUE(move.isAccepted());
        ASSERT_EQ(tree->selectedNode(), folder);
    };

    for (const Qt::Key key : {Qt::Key_Down, Qt::Key_Up}) {
        SCOPED_TRACE(key == Qt::Key_Down ? "down" : "up");
        ASSERT_NO_FATAL_FAILURE(silentDragOver(papers));
        ASSERT_TRUE(waitIdle(browser));
        const std::string before = listedId();
        outline->setFocus();
        QTest::keyClick(outline, key);
        QVDTreeNode* chosen = tree->selectedNode();
        ASSERT_NE(chosen, nullptr);
        ASSERT_NE(chosen, papers);
        const std::string wanted = chosen->getFileData()->getFileId();
        ASSERT_NE(wanted, before) << "the key went to the folder listed";
        test::spinUntil([&] { return listedId() == wanted; }, 5000);
        ASSERT_TRUE(waitIdle(browser));
        EXPECT_EQ(listedId(), wanted) << chosen->title().toStdString();
    }
    EXPECT_TRUE(client->prompter.codes().empty());
}

// The same with Qt's own drags on a real display: a drag of files that the
// tree refuses as it enters (its source only moves), let go over a folder
// or cancelled with Escape, and a drag it takes that is cancelled; after
// each a click on the folder lists it. Offscreen Qt runs no drag: the test
// runs by hand (scripts/with-window-manager <browser tests>
// --gtest_filter='*WindowManager*') and is skipped elsewhere.
TEST_F(BrowserEventsTest, AfterARealDragOverTheTreeAClickListsTheFolderUnderAWindowManager) {
    if (!test::underWindowManager()) GTEST_SKIP() << "no window system runs a drag";
    std::unique_ptr<test::LoggedInClient> client;
    ASSERT_NO_FATAL_FAILURE(startClient(&client));
    test::TestBrowserWindow* browser = client->browser();
    ASSERT_NE(browser, nullptr);
    QWidget* top = browser->window();
    top->show();
    top->raise();
    top->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(top, 5000));
    QVDTreeNode* myNode = nullptr;
    QVDTreeNode* papers = nullptr;
    ASSERT_NO_FATAL_FAILURE(expandMyFolder(browser, &myNode, &papers));
    QVDOutlineView* outline = browser->views.outlineViewOnlineStorage;
    QWindow* window = top->windowHandle();
    // The button goes down on a label, which takes no drag and lists nothing.
    const QPoint inert = browser->views.lblNickname->mapTo(top, browser->views.lblNickname->rect().center());
    const auto listedId = [&] {
        return browser->fileListFileData() != nullptr ? std::string(browser->fileListFileData()->getFileId())
                                                      : std::string();
    };

    const struct {
        const char* what;
        Qt::DropActions offered;
        bool cancelled;  // Escape, else the button goes up over the folder
    } cases[] = {
        {"files from a source that only moves, let go over a folder", Qt::MoveAction, false},
        {"files from a source that only moves, cancelled", Qt::MoveAction, true},
        {"files that may be copied, cancelled", Qt::CopyAction | Qt::MoveAction, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QVDTreeNode* folder = myNode->getFileData()->getFileId() == listedId() ? papers : myNode;
        const QPoint at =
            outline->visualRect(browser->views.treeControllerOnlineStorage->indexForNode(folder)).center();
        const QPoint over = outline->viewport()->mapTo(top, at);
        QTest::mousePress(window, Qt::LeftButton, Qt::NoModifier, inert);
        // The drag's steps run inside its own event loop: three moves over
        // the folder, then the end; a drag still running after 5 s is
        // cancelled.
        int step = 0;
        QTimer steps;
        steps.setInterval(50);
        QObject::connect(&steps, &QTimer::timeout, [&] {
            if (step < 3) {
                QTest::mouseMove(window, over + QPoint(step, 0));
            } else if (step == 3) {
                if (c.cancelled) {
                    QTest::keyClick(window, Qt::Key_Escape);
                } else {
                    QTest::mouseRelease(window, Qt::LeftButton, Qt::NoModifier, over);
                }
            } else if (step > 100) {
                QDrag::cancel();
            }
            ++step;
        });
        steps.start();
        auto* drag = new QDrag(top);
        auto* data = new QMimeData;
        data->setUrls(localFiles());
        drag->setMimeData(data);
        const Qt::DropAction ended = drag->exec(c.offered);
        steps.stop();
        if (c.cancelled) QTest::mouseRelease(window, Qt::LeftButton, Qt::NoModifier, inert);
        EXPECT_EQ(ended, Qt::IgnoreAction);
        EXPECT_GT(step, 3) << "no drag ran";
        EXPECT_LE(step, 100) << "the drag did not end";
        ASSERT_TRUE(waitIdle(browser));
        ASSERT_NE(listedId(), folder->getFileData()->getFileId()) << "the drag listed the folder";

        QTest::mouseClick(outline->viewport(), Qt::LeftButton, Qt::NoModifier, at);
        ASSERT_TRUE(waitIdle(browser));
        EXPECT_EQ(listedId(), folder->getFileData()->getFileId()) << folder->title().toStdString();
    }
    for (const std::string& started : browser->gate->startedNow()) {
        EXPECT_EQ(started.rfind("fileList: ", 0), 0u) << started;
    }
    EXPECT_TRUE(client->prompter.codes().empty());
}

// The list's menu: the rules show its items for the selection when it
// opens, and each item runs its command on the selection.
TEST_F(BrowserEventsTest, TheListMenuRunsItsCommandsOnTheSelection) {
    std::unique_ptr<test::LoggedInClient> client;
    ASSERT_NO_FATAL_FAILURE(startClient(&client));
    test::TestBrowserWindow* browser = client->browser();
    ASSERT_NE(browser, nullptr);
    RecordingFolderPicker picker;
    ScopedFolderPicker pickerSeam(picker);
    browser->views.arrayController->clearSelection();
    browser->views.arrayController->selectItem(listItemNamed(browser, "メモ.txt"));

    emit browser->menus.cmsRightClickMenu->aboutToShow();
    EXPECT_TRUE(browser->menus.tmiDownload->isVisible());
    EXPECT_TRUE(browser->menus.tmiDownload->isEnabled());
    EXPECT_TRUE(browser->menus.tmiCopy->isEnabled());

    test::TempDir target;
    picker.answerNext(QString::fromStdString(target.path()));
    const size_t startedBefore = browser->gate->startedCount();
    browser->menus.tmiDownload->trigger();
    ASSERT_TRUE(test::spinUntil([&] { return browser->gate->startedCount() > startedBefore; }));
    const std::shared_ptr<BrowserWorkers> workers = browser->workers();
    ASSERT_TRUE(test::spinUntil([&] { return !workers->download.busy; }));
    EXPECT_EQ(browser->gate->startedNow().back(), "download: マイフォルダ to " + target.path());

    // Copy goes to the browser's own clipboard, as its key does.
    browser->recordCommands = true;
    browser->flags.copy = true;
    browser->menus.tmiCopy->trigger();
    ASSERT_GE(browser->commands.size(), 2u);
    EXPECT_EQ(browser->commands[browser->commands.size() - 2], "copy:3");
    EXPECT_EQ(browser->commands.back(), "clearPasteboard");
}

// A row of the list answers the mouse across the whole width of a wide
// window (a laptop's maximised browser, stored and opened so again): right
// of the last column too, a right click gives the row's menu and a double
// click opens the folder.
TEST_F(BrowserEventsTest, RowsAnswerTheMouseAcrossTheWholeWidth) {
    std::unique_ptr<test::LoggedInClient> client;
    ASSERT_NO_FATAL_FAILURE(startClient(&client));
    test::TestBrowserWindow* browser = client->browser();
    ASSERT_NE(browser, nullptr);
    browser->window()->resize(1366, 700);
    QCoreApplication::processEvents();
    QVDTableView* table = browser->views.tableViewFileList;
    QWidget* viewport = table->viewport();
    const int columnsEnd = table->columnViewportPosition(3) + table->columnWidth(3);
    ASSERT_GT(viewport->width(), columnsEnd + 200);
    const struct {
        const char* what;
        int x;
    } places[] = {
        {"on the name", 40},
        {"right of the last column", columnsEnd + 150},
    };
    for (const auto& place : places) {
        SCOPED_TRACE(place.what);
        const int row = rowOf(browser, "書類");
        ASSERT_GE(row, 0);
        const QPoint at(place.x, table->rowViewportPosition(row) + table->rowHeight(row) / 2);

        browser->views.arrayController->clearSelection();
        QContextMenuEvent rightClick(QContextMenuEvent::Mouse, at, viewport->mapToGlobal(at));
        QCoreApplication::sendEvent(viewport, &rightClick);
        QMenu* menu = browser->menus.cmsRightClickMenu;
        EXPECT_TRUE(menu->isVisible());
        EXPECT_TRUE(browser->menus.tmiRename->isVisible());
        const std::vector<QVDListViewItem*> selected = browser->views.arrayController->selectedItems();
        ASSERT_EQ(selected.size(), 1u);
        EXPECT_STREQ(selected.front()->getFileData()->getFileName(), "書類");
        menu->hide();

        // A double click as the window system sends it: press, release,
        // press, double click, release.
        QTest::mouseClick(viewport, Qt::LeftButton, Qt::NoModifier, at);
        QTest::mousePress(viewport, Qt::LeftButton, Qt::NoModifier, at);
        QMouseEvent second(QEvent::MouseButtonDblClick, at, viewport->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton,
                           Qt::NoModifier);
        QCoreApplication::sendEvent(viewport, &second);
        QTest::mouseRelease(viewport, Qt::LeftButton, Qt::NoModifier, at);
        ASSERT_TRUE(waitIdle(browser));
        EXPECT_EQ(listedFolderName(browser), "書類");
        browser->btnNaviBack_Click();
        ASSERT_TRUE(waitIdle(browser));
        ASSERT_EQ(listedFolderName(browser), "マイフォルダ");
    }
}

// The keys and clicks of the list, each with what the rules allow: what
// it starts, and what it leaves selected.
TEST_F(BrowserEventsTest, KeysAndClicksOfTheList) {
    std::unique_ptr<test::LoggedInClient> client;
    ASSERT_NO_FATAL_FAILURE(startClient(&client));
    test::TestBrowserWindow* browser = client->browser();
    ASSERT_NE(browser, nullptr);
    browser->recordCommands = true;
    browser->widgetSettings()->setUploadSetting('0');
    QVDTableView* table = browser->views.tableViewFileList;

    enum class Act { Key, DoubleClick, Click };
    struct Case {
        const char* what;
        std::vector<const char*> selected;  // before
        bool copy, cut, paste, preview;
        bool localFilesOnClipboard;
        Act act;
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        const char* row;  // double click or click: the row
        std::vector<std::string> commands;
        std::string started;  // a worker started (gate), "" none
        std::string listed;   // the folder listed after it
        std::vector<std::string> selectedAfter;
    };
    const Qt::KeyboardModifiers ctrl = Qt::ControlModifier;
    const Qt::KeyboardModifiers none = Qt::NoModifier;
    const Case cases[] = {
        {"F5 lists the folder again",
         {},
         0,
         0,
         0,
         0,
         false,
         Act::Key,
         Qt::Key_F5,
         none,
         nullptr,
         {},
         "fileList: マイフォルダ",
         "マイフォルダ",
         {}},
        {"Ctrl-A selects everything",
         {},
         0,
         0,
         0,
         0,
         false,
         Act::Key,
         Qt::Key_A,
         ctrl,
         nullptr,
         {},
         "",
         "マイフォルダ",
         {"*"}},
        {"Ctrl-C copies and empties the system clipboard",
         {"メモ.txt"},
         1,
         0,
         0,
         0,
         false,
         Act::Key,
         Qt::Key_C,
         ctrl,
         nullptr,
         {"rules:1:マイフォルダ:メモ.txt", "copy:3", "clearPasteboard"},
         "",
         "マイフォルダ",
         {"メモ.txt"}},
        {"Ctrl-C the rules refuse",
         {"メモ.txt"},
         0,
         0,
         0,
         0,
         false,
         Act::Key,
         Qt::Key_C,
         ctrl,
         nullptr,
         {"rules:1:マイフォルダ:メモ.txt"},
         "",
         "マイフォルダ",
         {"メモ.txt"}},
        {"Ctrl-X cuts",
         {"メモ.txt"},
         0,
         1,
         0,
         0,
         false,
         Act::Key,
         Qt::Key_X,
         ctrl,
         nullptr,
         {"rules:1:マイフォルダ:メモ.txt", "cut:3", "clearPasteboard"},
         "",
         "マイフォルダ",
         {"メモ.txt"}},
        {"Ctrl-V pastes into the selected folder",
         {"書類"},
         0,
         0,
         1,
         0,
         false,
         Act::Key,
         Qt::Key_V,
         ctrl,
         nullptr,
         {"rules:1:マイフォルダ:書類", "paste:3:書類"},
         "",
         "マイフォルダ",
         {"書類"}},
        {"Ctrl-V uploads local files into the folder listed",
         {},
         0,
         0,
         1,
         0,
         true,
         Act::Key,
         Qt::Key_V,
         ctrl,
         nullptr,
         {"rules:1:マイフォルダ:"},
         "upload: マイフォルダ paths=2 tags=",
         "マイフォルダ",
         {}},
        {"double click on a file previews it",
         {},
         0,
         0,
         0,
         1,
         false,
         Act::DoubleClick,
         Qt::Key_unknown,
         none,
         "メモ.txt",
         {"rules:1:マイフォルダ:メモ.txt", "preview:メモ.txt"},
         "",
         "マイフォルダ",
         {"メモ.txt"}},
        {"double click on a file the rules refuse to preview",
         {},
         0,
         0,
         0,
         0,
         false,
         Act::DoubleClick,
         Qt::Key_unknown,
         none,
         "メモ.txt",
         {"rules:1:マイフォルダ:メモ.txt"},
         "",
         "マイフォルダ",
         {"メモ.txt"}},
        {"a click selects the row alone",
         {"書類", "メモ.txt"},
         0,
         0,
         0,
         0,
         false,
         Act::Click,
         Qt::Key_unknown,
         none,
         "写真",
         {},
         "",
         "マイフォルダ",
         {"写真"}},
        {"a click with Ctrl keeps the selection",
         {"書類", "メモ.txt"},
         0,
         0,
         0,
         0,
         false,
         Act::Click,
         Qt::Key_unknown,
         ctrl,
         "写真",
         {},
         "",
         "マイフォルダ",
         {"書類", "メモ.txt"}},
        {"double click on a folder opens it",
         {},
         0,
         0,
         0,
         0,
         false,
         Act::DoubleClick,
         Qt::Key_unknown,
         none,
         "書類",
         {},
         "fileList: 書類",
         "書類",
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QApplication::clipboard()->clear();
        if (c.localFilesOnClipboard) {
            auto* data = new QMimeData;
            data->setUrls(localFiles());
            QApplication::clipboard()->setMimeData(data);
        }
        browser->flags = {};
        browser->flags.copy = c.copy;
        browser->flags.cut = c.cut;
        browser->flags.paste = c.paste;
        browser->flags.preview = c.preview;
        std::vector<int> rows;
        for (const char* name : c.selected) rows.push_back(rowOf(browser, name));
        browser->views.arrayController->setSelectionIndexes(rows);
        browser->commands.clear();
        const size_t startedBefore = browser->gate->startedCount();

        switch (c.act) {
            case Act::Key:
                QTest::keyClick(table, c.key, c.modifiers);
                break;
            case Act::DoubleClick:
                table->setMouseDownRow(rowOf(browser, c.row));
                browser->lvFileList_MouseDoubleClick(table);
                break;
            case Act::Click:
                table->setMouseDownRow(rowOf(browser, c.row));
                table->setMouseDownCmnd(c.modifiers.testFlag(Qt::ControlModifier));
                browser->lvFileList_Click(table);
                table->setMouseDownCmnd(false);
                break;
        }
        ASSERT_TRUE(waitIdle(browser));
        ASSERT_TRUE(uploadDone(browser));
        EXPECT_EQ(browser->commands, c.commands);
        const std::vector<std::string> started = browser->gate->startedNow();
        if (c.started.empty()) {
            EXPECT_EQ(started.size(), startedBefore);
        } else {
            ASSERT_EQ(started.size(), startedBefore + 1);
            EXPECT_EQ(started.back().rfind(c.started, 0), 0u) << started.back();
        }
        EXPECT_EQ(listedFolderName(browser), c.listed);
        std::vector<std::string> selectedAfter;
        for (const QVDListViewItem* item : browser->views.arrayController->selectedItems()) {
            selectedAfter.push_back(item->getFileData()->getFileName());
        }
        if (c.selectedAfter == std::vector<std::string>{"*"}) {
            EXPECT_EQ(selectedAfter.size(), listedNames(browser).size());
        } else {
            EXPECT_EQ(selectedAfter, c.selectedAfter);
        }
    }
    QApplication::clipboard()->clear();
    EXPECT_TRUE(client->prompter.codes().empty());
}

// A right click in the icon view: on an icon it selects the icon (alone,
// unless it was selected) and opens the context menu; on the empty area it
// clears the selection and opens the menu.
TEST_F(BrowserEventsTest, RightClicksInTheIconView) {
    std::unique_ptr<test::LoggedInClient> client;
    ASSERT_NO_FATAL_FAILURE(startClient(&client));
    test::TestBrowserWindow* browser = client->browser();
    ASSERT_NE(browser, nullptr);
    QVDCollectionView* grid = browser->views.collectionViewFileList;
    // The list view shows the page: no icons are made for it.
    ASSERT_TRUE(browser->views.lvIconFileList->isHidden());
    ASSERT_GT(browser->views.arrayController->count(), 2);
    EXPECT_EQ(grid->count(), 0);
    browser->btnDispIcon_Click();
    ASSERT_TRUE(waitIdle(browser));
    ASSERT_FALSE(browser->views.lvIconFileList->isHidden());
    ASSERT_EQ(grid->count(), browser->views.arrayController->count());
    QMenu* menu = browser->menus.cmsRightClickMenu;

    browser->views.arrayController->setSelectionIndexes({0, 1});
    browser->lvFileList_RightClick(grid->itemViews()[1]);
    EXPECT_EQ(browser->views.arrayController->selectionIndexes(), (std::vector<int>{0, 1}));
    EXPECT_TRUE(menu->isVisible());
    menu->hide();

    browser->lvFileList_RightClick(grid->itemViews()[2]);
    EXPECT_EQ(browser->views.arrayController->selectionIndexes(), std::vector<int>{2});
    EXPECT_TRUE(menu->isVisible());
    menu->hide();

    browser->lvFileList_RightClick(grid);
    EXPECT_TRUE(browser->views.arrayController->selectionIndexes().empty());
    EXPECT_TRUE(menu->isVisible());
    menu->hide();

    // A double click on an icon of a folder opens it.
    const int folderRow = rowOf(browser, "書類");
    ASSERT_GE(folderRow, 0);
    browser->lvFileList_MouseDoubleClick(grid->itemViews()[static_cast<size_t>(folderRow)]);
    ASSERT_TRUE(waitIdle(browser));
    EXPECT_EQ(listedFolderName(browser), "書類");
    test::renderShot(browser->window(), "browser_icon_view");
}

// The status line: nothing selected shows nothing; files show their count
// and total size; with a folder among them only the count.
TEST_F(BrowserEventsTest, TheSelectionStatusShowsCountAndSize) {
    const std::string folder = addFolder(myFolderId(), "状態");
    addFolder(folder, "中のフォルダ");
    svc().withState([&](fake::ServiceState& s) {
        s.addFile(folder, "一.txt", std::string(1024, 'a')).fileType = '9';
        s.addFile(folder, "二.txt", std::string(1024, 'b')).fileType = '9';
        return 0;
    });
    std::unique_ptr<test::LoggedInClient> client;
    ASSERT_NO_FATAL_FAILURE(startClient(&client));
    test::TestBrowserWindow* browser = client->browser();
    ASSERT_NE(browser, nullptr);
    openListed(browser, "状態");
    std::string twoKb;
    ASSERT_EQ(getSizeText(&twoKb, 2048), 0);
    const struct {
        std::vector<const char*> selected;
        std::string text;
    } cases[] = {
        {{}, ""},
        {{"一.txt"},
         "1項目を選択　サイズ：" +
             [] {
                 std::string one;
                 getSizeText(&one, 1024);
                 return one;
             }()},
        {{"一.txt", "二.txt"}, "2項目を選択　サイズ：" + twoKb},
        {{"中のフォルダ", "一.txt"}, "2項目を選択"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        std::vector<int> rows;
        for (const char* name : c.selected) rows.push_back(rowOf(browser, name));
        // Through the model's selection, as the views change it.
        browser->views.arrayController->setSelectionIndexes(rows);
        QCoreApplication::processEvents();
        EXPECT_EQ(browser->views.lblStatus->text().toStdString(), c.text);
    }
}

// The settings menu: each item opens its screen at the default place, the
// administrator page opens in the web browser, the export starts; the
// MyNumber items show by plan and authority.
TEST_F(BrowserEventsTest, SettingsMenuItemsAndTheirVisibility) {
    std::unique_ptr<test::LoggedInClient> client;
    ASSERT_NO_FATAL_FAILURE(startClient(&client));
    test::TestBrowserWindow* browser = client->browser();
    ASSERT_NE(browser, nullptr);
    browser->recordCommands = true;
    const struct {
        QAction* item;
        int form;
        bool modal;
    } forms[] = {
        {browser->menus.tmiHistory, 2, false},         {browser->menus.tmiSettings, 1, false},
        {browser->menus.tmiAutoDeleteList, 33, false}, {browser->menus.tmiAutoDeleteMailNotice, 91, true},
        {browser->menus.tmiAbout, 7, false},
    };
    for (const auto& f : forms) {
        SCOPED_TRACE(f.form);
        browser->setLocation(QPointF(40, 40));
        client->children.log.clear();
        QPointF placeWhenOpened(-1, -1);
        // The mail-notice settings run modally: they are answered from inside.
        bool ranModally = false;
        if (f.modal) {
            test::answerNextModal([&](QWidget*) {
                placeWhenOpened = browser->childLocation();
                auto screen = client->children.screen(f.form);
                ranModally = screen != nullptr;
                if (screen != nullptr) screen->finish(false, 0);
            });
        }
        f.item->trigger();
        client->settle();
        if (f.modal) {
            EXPECT_TRUE(ranModally);
        } else {
            EXPECT_EQ(client->children.log, std::vector<std::string>{"open:" + std::to_string(f.form)});
            placeWhenOpened = browser->childLocation();
        }
        EXPECT_EQ(placeWhenOpened, QPointF(0, 0));
        if (auto screen = client->children.screen(f.form)) screen->finish(false, 0);
        client->settle();
    }
    browser->menus.tmiAdminSettings->trigger();
    ASSERT_EQ(client->opener().count(), 1);
    EXPECT_EQ(client->opener().opened()[0].scheme(), "https");
    EXPECT_TRUE(client->opener().opened()[0].path().endsWith("login.php"));
    browser->menus.tmiFileOutput->trigger();
    EXPECT_EQ(browser->commands, std::vector<std::string>{"fileOutput"});

    LoginData* login = browser->loginData();
    const struct {
        char plan;
        char authority;
        char myNumberAuth;
        bool myNumber, auth, info;
    } cases[] = {
        {'2', '0', '0', true, true, false},   {'2', '1', '1', true, false, true},   {'2', '0', '1', true, true, true},
        {'2', '1', '0', false, false, false}, {'1', '0', '1', false, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE((std::string{c.plan, c.authority, c.myNumberAuth}));
        login->setPlan(c.plan);
        login->setAuthority(c.authority);
        login->setMynumberAuth(c.myNumberAuth);
        browser->updateMenu();
        EXPECT_EQ(browser->menus.tmiMyNumber->isVisible(), c.myNumber);
        EXPECT_EQ(browser->menus.tmiMyNumberAuth->isVisible(), c.auth);
        EXPECT_EQ(browser->menus.tmiMyNumberInfo->isVisible(), c.info);
    }
}

// The view buttons list the folder again from page 1 sorted by name in the
// other view; the button of the view shown does nothing. A column resized
// by the user is stored.
TEST_F(BrowserEventsTest, ViewButtonsAndColumnWidths) {
    std::unique_ptr<test::LoggedInClient> client;
    ASSERT_NO_FATAL_FAILURE(startClient(&client));
    test::TestBrowserWindow* browser = client->browser();
    ASSERT_NE(browser, nullptr);
    const std::string my = myFolderId();
    // The view stored by an earlier window does not matter: the list first.
    press(browser, &Window::btnDispList_Click);
    emit browser->views.tableViewFileList->horizontalHeader()->sectionClicked(3);
    ASSERT_TRUE(waitIdle(browser));
    const struct {
        void (Window::*button)();
        size_t listings;
        bool iconShown;
    } steps[] = {
        {&Window::btnDispList_Click, 0, false},
        {&Window::btnDispIcon_Click, 1, true},
        {&Window::btnDispIcon_Click, 0, true},
        {&Window::btnDispList_Click, 1, false},
    };
    for (size_t i = 0; i < std::size(steps); ++i) {
        const auto& step = steps[i];
        SCOPED_TRACE(i);
        svc().clearRequests();
        press(browser, step.button);
        const auto listings = requestsMatching("/service/qvd/folder/" + my + "/list");
        ASSERT_EQ(listings.size(), step.listings);
        if (step.listings > 0) {
            EXPECT_EQ(param(listings[0], "sort_by"), "name");
            EXPECT_EQ(param(listings[0], "order_by"), "asc");
            EXPECT_EQ(param(listings[0], "offset"), "0");
        }
        EXPECT_EQ(browser->views.lvIconFileList->isHidden(), !step.iconShown);
        EXPECT_EQ(browser->windowSettings()->getFileListDispMode(), step.iconShown ? 2 : 1);
    }

    // Widths change with the window while it is being resized; the resize
    // ends a moment after the window's last size change.
    client->clock.advance(1000);
    browser->views.tableViewFileList->setColumnWidth(2, 91);
    EXPECT_EQ(browser->windowSettings()->getFileSizeWidth(), 91);
    WindowSettings saved(browser->loginData()->getAccountId());
    ASSERT_EQ(saved.load(), 0);
    EXPECT_EQ(saved.getFileSizeWidth(), 91);
}

// Maximized or full screen, the browser stores its normal size, never the
// size it has then; closed with its × (to the dock while the session lasts)
// only the minimise is asked of the desktop, and shown again from the menu
// it comes back as it went; back to its normal state it has its normal size
// again, and a resize then is stored. What counts is the state the desktop
// reports, not the one Qt keeps (fluxbox's own restore deletes the state it
// reported, which Qt misses).
TEST_F(BrowserEventsTest, TheStoredSizeIsTheNormalOneAndTheDockKeepsTheState) {
    using Request = RecordingDesktopWindows::Request;
    RecordingDesktopWindows desktop;
    ScopedDesktopWindows installed(desktop);
    std::unique_ptr<test::LoggedInClient> client;
    ASSERT_NO_FATAL_FAILURE(startClient(&client));
    // Past the terminal's check: the menu leads to the browser.
    client->app->records().connectSettings->setTerminalAuthId("terminal-1");
    test::TestBrowserWindow* browser = client->browser();
    ASSERT_NE(browser, nullptr);
    QWidget* window = browser->window();
    window->show();
    window->resize(900, 560);
    const QSize normal = window->size();
    const auto stored = [&] {
        // The resize has ended a moment after the window's last size change.
        client->clock.advance(1000);
        WindowSettings saved(browser->loginData()->getAccountId());
        EXPECT_EQ(saved.load(), 0);
        EXPECT_EQ(saved.getWindowWidth(), browser->windowSettings()->getWindowWidth());
        return QSize(browser->windowSettings()->getWindowWidth(), browser->windowSettings()->getWindowHeight());
    };
    ASSERT_EQ(stored(), normal);
    const struct Case {
        const char* what;
        Qt::WindowState state;
    } cases[] = {{"maximized", Qt::WindowMaximized}, {"full screen", Qt::WindowFullScreen}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        window->setWindowState(c.state);
        ASSERT_TRUE(test::spinUntil([&] { return window->size() != normal; }, 5000));
        EXPECT_EQ(stored(), normal);

        desktop.requests.clear();
        EXPECT_FALSE(browser->windowShouldClose());
        ASSERT_TRUE(window->isMinimized());
        // The window system's answer.
        QCoreApplication::processEvents();
        EXPECT_EQ(window->windowState() & ~Qt::WindowActive, c.state | Qt::WindowMinimized);
        client->app->menuItem(MenuCommand::Settings)->trigger();
        EXPECT_TRUE(test::spinUntil([&] { return !window->isMinimized(); }, 5000));
        EXPECT_EQ(window->windowState() & ~Qt::WindowActive, c.state);
        EXPECT_EQ(desktop.requests, (std::vector<Request>{Request::Minimise, Request::BringBack}));
        EXPECT_EQ(stored(), normal);

        window->setWindowState(Qt::WindowNoState);
        ASSERT_TRUE(test::spinUntil([&] { return window->size() == normal; }, 5000));
        EXPECT_EQ(stored(), normal);
    }
    window->resize(normal + QSize(20, 10));
    EXPECT_EQ(stored(), normal + QSize(20, 10));

    // What counts is the state the desktop reports: a window Qt takes for
    // maximized that the desktop reports restored (a window manager's own
    // restore that Qt missed) stores the size it has.
    desktop.reported[window] = Qt::WindowNoState;
    window->setWindowState(Qt::WindowMaximized);
    ASSERT_TRUE(test::spinUntil([&] { return window->size() != normal + QSize(20, 10); }, 5000));
    ASSERT_TRUE(window->isMaximized());
    EXPECT_EQ(stored(), window->size());
}

// The menu's ツールを表示する brings the browser back from the dock at once,
// while the session's check is still under way (it may take as long as a
// listing); the check's answer keeps it shown.
TEST_F(BrowserEventsTest, ToolsFromTheMenuBringTheBrowserBackBeforeTheCheckAnswers) {
    std::unique_ptr<test::LoggedInClient> client;
    ASSERT_NO_FATAL_FAILURE(startClient(&client));
    // Past the terminal's check: the menu leads to the browser.
    client->app->records().connectSettings->setTerminalAuthId("terminal-1");
    test::TestBrowserWindow* browser = client->browser();
    ASSERT_NE(browser, nullptr);
    QWidget* window = browser->window();
    window->show();
    EXPECT_FALSE(browser->windowShouldClose());
    ASSERT_TRUE(window->isMinimized());
    // The window system's answer.
    QCoreApplication::processEvents();

    std::atomic<bool> answer{false};
    fake::Fault hold;
    hold.method = "GET";
    hold.holdUntil = &answer;
    svc().injectFault("/service/qvd/login", 1, hold);
    const size_t checks = requestsMatching("/service/qvd/login").size();
    client->app->menuItem(MenuCommand::Settings)->trigger();
    ASSERT_TRUE(test::spinUntil([&] { return requestsMatching("/service/qvd/login").size() > checks; }));
    QCoreApplication::processEvents();
    EXPECT_FALSE(window->isMinimized()) << "back only once the check answers";
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(client->app->pendingSessionChecks(), 1);
    answer = true;
    // The check's answer opens the browser again: it stays as it is.
    ASSERT_TRUE(test::spinUntil([&] { return client->app->pendingSessionChecks() == 0; }));
    EXPECT_FALSE(window->isMinimized());
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(client->app->topWindow(TopWindow::FolderList).get(), browser);
}

// Maximized and restored, the browser lays its breadcrumb out again for its
// new width: each level keeps the width of its whole (shortened) name.
TEST_F(BrowserEventsTest, TheBreadcrumbIsLaidOutAgainAsTheWindowIsResized) {
    std::string folder = myFolderId();
    for (const char* name : {"自動バックアップの記録", "自動バックアップ", "毎月の報告書と請求書"}) {
        folder = addFolder(folder, name);
    }
    std::unique_ptr<test::LoggedInClient> client;
    ASSERT_NO_FATAL_FAILURE(startClient(&client));
    test::TestBrowserWindow* browser = client->browser();
    ASSERT_NE(browser, nullptr);
    QWidget* window = browser->window();
    window->show();
    window->resize(900, 560);
    ASSERT_EQ(browser->gotoFileId(folder.c_str()), 0);
    ASSERT_TRUE(waitIdle(browser));
    // The first level cut short of its whole name, else "".
    const auto cutLevel = [&]() -> std::string {
        int shown = 0;
        for (const QVDLink* label : browser->views.lblBreadcrumb) {
            if (label->isHidden()) continue;
            ++shown;
            const int whole = QFontMetrics(label->font()).horizontalAdvance(label->text());
            if (label->width() != browser::breadcrumbLabelWidth(whole)) return label->text().toStdString();
        }
        return shown == 4 ? "" : "levels shown: " + std::to_string(shown);
    };
    ASSERT_EQ(cutLevel(), "");
    for (const Qt::WindowState state : {Qt::WindowMaximized, Qt::WindowNoState}) {
        SCOPED_TRACE(state == Qt::WindowMaximized ? "maximized" : "restored");
        const QSize before = window->size();
        window->setWindowState(state);
        ASSERT_TRUE(test::spinUntil([&] { return window->size() != before; }, 5000));
        EXPECT_EQ(cutLevel(), "");
    }
}

}  // namespace
}  // namespace tenmori
