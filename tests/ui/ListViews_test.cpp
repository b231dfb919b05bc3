/*
 * Sends mouse, key, menu, help and drag events to the folder tree, the file list and the icon
 * grid, and checks selection, signals and painted pixels. The helpers deliver events synchronously
 * with timestamps of their own, so results can be checked at once and click runs do not depend on
 * the speed of the machine. The fixtures join a controller to a shown view; tests set the
 * selection through the controller, act on the view, and read the result back from either. Signals
 * are recorded in vectors, so that their order and number are compared as well as their content.
 */
#include <gtest/gtest.h>
#include <QApplication>
#include <QContextMenuEvent>
#include <QHeaderView>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QScrollBar>
#include <QTest>
#include <QTextDocument>
#include <QToolTip>
#include <QUrl>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "UiTestSupport.h"
#include "ui/ImageAndTextCell.h"
#include "ui/ImageResources.h"
#include "ui/QVDArrayController.h"
#include "ui/QVDClickableLabel.h"
#include "ui/QVDCollectionView.h"
#include "ui/QVDCollectionViewItem.h"
#include "ui/QVDItemImageView.h"
#include "ui/QVDItemView.h"
#include "ui/QVDOutlineView.h"
#include "ui/QVDTableView.h"
#include "ui/QVDTreeController.h"
#include "ui/RowColors.h"

using namespace tenmori;

namespace {

// ---- event helpers ---------------------------------------------------------

// A clock for mouse events: each run of clicks starts well after the last.
ulong nextRunTime() {
    // Static, so the time goes on rising through all tests of the process: the first run gets
    // 200000, the next 300000. The gap of 100 seconds is far beyond a double-click interval.
    static ulong time = 100000;
    time += 100000;
    return time;
}

// Takes a position in the widget's own coordinates and derives the global one. The event goes
// straight to the widget, without the window system, and has been handled when the call returns.
void sendMouse(QWidget* widget, QEvent::Type type, QPoint position, Qt::MouseButton button,
               Qt::KeyboardModifiers modifiers, ulong time) {
    // Qt reports the buttons still down after the event, so a release no longer includes its own
    // button, while a press does.
    const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::MouseButtons(button);
    QMouseEvent event(type, QPointF(position), widget->mapToGlobal(QPointF(position)), button, held, modifiers);
    event.setTimestamp(time);
    QCoreApplication::sendEvent(widget, &event);
}

// `count` clicks in one run, as Qt delivers them: the second press comes as
// a double-click event, later ones as presses again.
void clickRun(QWidget* widget, QPoint position, int count = 1, Qt::KeyboardModifiers modifiers = Qt::NoModifier,
              Qt::MouseButton button = Qt::LeftButton) {
    // For three clicks the presses come at 0, 60 and 120 ms after the start and the releases 20 ms
    // after each, with the one at 60 sent as the double click.
    ulong time = nextRunTime();
    for (int i = 0; i < count; ++i, time += 60) {
        sendMouse(widget, i == 1 ? QEvent::MouseButtonDblClick : QEvent::MouseButtonPress, position, button, modifiers,
                  time);
        sendMouse(widget, QEvent::MouseButtonRelease, position, button, modifiers, time + 20);
    }
}

// A right press sent by sendMouse() brings no context menu event with it, so tests that need the
// menu send this one as well, after the press.
void sendContextMenu(QWidget* viewport, QPoint position) {
    QContextMenuEvent event(QContextMenuEvent::Mouse, position, viewport->mapToGlobal(position));
    QCoreApplication::sendEvent(viewport, &event);
}

// Waits until the window is on screen, since the tests use row rectangles and grabbed pixels. A
// failed ASSERT leaves this helper only; the calling test goes on.
void showAndWait(QWidget* widget, QSize size) {
    widget->resize(size);
    widget->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(widget));
}

// Reads the image's own pixels, so widget coordinates can be passed as they are at a device pixel
// ratio of 1.
QColor pixelAt(const QImage& image, int x, int y) { return QColor(image.pixel(x, y)); }

// ---- fixtures ---------------------------------------------------------------

std::unique_ptr<QVDTreeNode> treeNode(const QString& title, const QString& parentPath, const QString& key,
                                      bool leaf = false) {
    // The node belongs to the caller until it is moved into addRootNode() or addChild(). Title and
    // key are set before the name is rebuilt.
    auto node = std::make_unique<QVDTreeNode>();
    node->setTitle(title);
    node->setImageKey(key);
    node->rebuildName();
    // An empty parent path marks a root, whose path is its title alone, without a leading slash.
    node->setFullPath(parentPath.isEmpty() ? title : parentPath + QLatin1Char('/') + title);
    node->setIsLeaf(leaf);
    return node;
}

// The online tree as the browser shows it: the root open, マイフォルダ closed
// over one sub-folder, グループフォルダ without known children.
struct TreeFixture {
    // The controller is declared before the view, so the view is destroyed first. The node
    // pointers below refer to nodes the controller's tree owns and must not be deleted.
    QVDTreeController controller;
    QVDOutlineView view;
    QVDTreeNode* root;
    QVDTreeNode* my;
    QVDTreeNode* report;
    QVDTreeNode* group;

    TreeFixture() {
        QHash<QString, QPixmap> icons;
        for (const auto& [key, image] : std::map<QString, const char*>{{"OnlineStorage", "icnOnlineStorageSmall"},
                                                                       {"dir_my", "icnMyFolderSmall"},
                                                                       {"dir_group", "icnGroupFolderSmall"},
                                                                       {"dir", "icnFolderSmall"}}) {
            icons.insert(key, imageNamed(image));
        }
        // The icons are named with "Small" directly here, so no suffix is added.
        controller.setImageList(icons);
        root = controller.addRootNode(treeNode(QStringLiteral("オンラインストレージ"), QString(), "OnlineStorage"));
        my = root->addChild(treeNode(QStringLiteral("マイフォルダ"), root->fullPath(), "dir_my"));
        report = my->addChild(treeNode(QStringLiteral("報告書"), my->fullPath(), "dir"));
        group = root->addChild(treeNode(QStringLiteral("グループフォルダ"), root->fullPath(), "dir_group"));
        view.setTreeController(&controller);
        showAndWait(&view, QSize(260, 200));
        // The root can be opened only once the view has its controller. The shown rows are then
        // root 0, マイフォルダ 1 and グループフォルダ 2, the numbers the tests expect; 報告書 stays hidden in its
        // closed parent.
        view.expand(controller.indexForNode(root));
    }
    // In viewport coordinates, as the clicks need them. The node must be in an open branch, since
    // a hidden row has no rectangle.
    QPoint centreOf(const QVDTreeNode* node) { return view.visualRect(controller.indexForNode(node)).center(); }
};

std::unique_ptr<QVDListViewItem> fileItem(const QString& name, const QString& key, const QString& badge = QString(),
                                          const char* id = nullptr) {
    auto item = std::make_unique<QVDListViewItem>();
    if (id != nullptr) {
        FileData file;
        file.setFileId(id);
        item->setFileData(&file);
    }
    item->setFileName(name);
    item->setImageKey(key);
    item->setFileNameThumb(name + QLatin1Char('|') + key);
    item->setBadge(badge);
    // The image name is the part before the bar: "icnShareBadge|20" loads "icnShareBadge". With no
    // badge the item's badge image is left alone.
    if (!badge.isEmpty()) {
        item->setBadgeImage(imageNamed(badge.section(QLatin1Char('|'), 0, 0).toUtf8().constData()));
    }
    return item;
}

// Gives the same keys in both sizes: "pdf" leads to "icnPdf" when large and to "icnPdfSmall"
// otherwise.
QHash<QString, QPixmap> listIcons(bool large) {
    QHash<QString, QPixmap> icons;
    const std::map<QString, const char*> names = {
        {"dir", "icnFolder"},  {"pdf", "icnPdf"},   {"excel", "icnExcel"}, {"word", "icnWord"},
        {"image", "icnImage"}, {"file", "icnFile"}, {"movie", "icnMovie"}, {"dir_sync", "icnSyncFolderRoot"}};
    for (const auto& [key, image] : names) {
        icons.insert(key, imageNamed((QString::fromUtf8(image) + (large ? "" : "Small")).toUtf8().constData()));
    }
    return icons;
}

// ---- folder tree view ----------------------------------------------------------

TEST(OutlineView, ClicksSelectExactlyTheClickedRowAndDoubleClicksToggleIt) {
    // Empty stands for three things in the table: nothing selected before, a click below the rows,
    // and nothing selected after.
    enum Target { Root, My, Group, Empty };
    struct Case {
        const char* what;
        bool rootSelectable;
        Target previous;
        Target clicked;
        Qt::KeyboardModifiers modifiers;
        int clicks;
        Target selected;  // Empty: nothing selected
        bool myOpen;
        bool rootOpen;
        // The shown row under the mouse, or -1 below the rows. It is recorded even when the
        // selection is refused, as the root cases with row 0 show.
        int64_t mousePointRow;
    };
    // Modifiers do not extend the selection, and a refused root leaves both the selection and the
    // open state as they were. In the triple click the second press opens the folder and the third
    // closes it, so it ends as it began.
    const Case cases[] = {
        {"plain click", false, Group, My, Qt::NoModifier, 1, My, false, true, 1},
        {"command-click still selects alone", false, My, Group, Qt::ControlModifier, 1, Group, false, true, 2},
        {"shift-click still selects alone", false, My, Group, Qt::ShiftModifier, 1, Group, false, true, 2},
        {"root refused", false, My, Root, Qt::NoModifier, 1, My, false, true, 0},
        {"root allowed", true, My, Root, Qt::NoModifier, 1, Root, false, true, 0},
        {"empty area (the tree's own click clears)", false, My, Empty, Qt::NoModifier, 1, Empty, false, true, -1},
        {"double click opens", false, Empty, My, Qt::NoModifier, 2, My, true, true, 1},
        {"triple click closes again", false, Empty, My, Qt::NoModifier, 3, My, false, true, 1},
        {"root double click refused", false, My, Root, Qt::NoModifier, 2, My, false, true, 0},
        {"root double click allowed", true, Empty, Root, Qt::NoModifier, 2, Root, false, false, 0},
        {"double click on a folder of unknown children", false, Empty, Group, Qt::NoModifier, 2, Group, false, true, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new tree for each case, so that no selection or open folder carries over from the one
        // before.
        TreeFixture tree;
        tree.view.setRootSelectable(c.rootSelectable);
        // Empty has no entry and at() throws for a missing key, so each lookup below tests for
        // Empty first.
        const std::map<Target, QVDTreeNode*> nodes = {{Root, tree.root}, {My, tree.my}, {Group, tree.group}};
        tree.controller.selectNode(c.previous == Empty ? nullptr : nodes.at(c.previous));
        // The three rows are at the top of a view 200 pixels high, so y = 190 lies below them.
        const QPoint where = c.clicked == Empty ? QPoint(100, 190) : tree.centreOf(nodes.at(c.clicked));
        clickRun(tree.view.viewport(), where, c.clicks, c.modifiers);

        EXPECT_EQ(tree.controller.selectedNode(), c.selected == Empty ? nullptr : nodes.at(c.selected));
        EXPECT_EQ(tree.view.isExpanded(tree.controller.indexForNode(tree.my)), c.myOpen);
        EXPECT_EQ(tree.view.isExpanded(tree.controller.indexForNode(tree.root)), c.rootOpen);
        EXPECT_EQ(tree.view.mousePointRow(), c.mousePointRow);
        // Asks the view's own selection model too, because the controller reports a single node
        // and could hide a second selected row.
        EXPECT_LE(tree.view.selectionModel()->selectedRows().size(), 1);
    }
}

TEST(OutlineView, RowsCountAsShownAndKeyboardCannotSelectAForbiddenRoot) {
    TreeFixture tree;
    EXPECT_EQ(tree.view.numberOfRows(), 3);
    // Opening マイフォルダ puts 報告書 in at row 2 and moves グループフォルダ from 2 to 3. Row 4 is then past the
    // end and gives an invalid index.
    tree.view.expand(tree.controller.indexForNode(tree.my));
    EXPECT_EQ(tree.view.numberOfRows(), 4);
    EXPECT_EQ(tree.view.rowForItem(tree.controller.indexForNode(tree.group)), 3);
    EXPECT_EQ(QVDTreeController::nodeFromIndex(tree.view.itemAtRow(2)), tree.report);
    EXPECT_FALSE(tree.view.itemAtRow(4).isValid());
    EXPECT_EQ(tree.view.rowAtPoint(tree.centreOf(tree.report)), 2);

    tree.view.setRootSelectable(false);
    tree.controller.selectNode(tree.my);
    // Arrow keys start from the current index, so it is set explicitly along with the selection.
    tree.view.setCurrentIndex(tree.controller.indexForNode(tree.my));
    QTest::keyClick(&tree.view, Qt::Key_Up);
    EXPECT_EQ(tree.controller.selectedNode(), tree.my);
    // Down goes from マイフォルダ to 報告書. Had the refused Up moved the current row to the root, this key
    // would reach マイフォルダ instead, so the check covers the keyboard position too.
    QTest::keyClick(&tree.view, Qt::Key_Down);
    EXPECT_EQ(tree.controller.selectedNode(), tree.report);
}

TEST(OutlineView, ContextMenuRecordsTheRowTellsTheScreenThenShowsTheMenu) {
    TreeFixture tree;
    QMenu menu;
    menu.addAction(QStringLiteral("コピー"));
    tree.view.setMenu(&menu);
    tree.controller.selectNode(tree.my);

    std::vector<std::pair<int64_t, bool>> told;  // row seen, menu already up
    // The handler reads the row and the menu's visibility while the signal is being sent, which is
    // how the order of the steps is proved: row recorded, screen told, menu shown.
    QObject::connect(&tree.view, &QVDOutlineView::setOutlineViewMenuSender,
                     [&](QVDOutlineView* view) { told.emplace_back(view->mousePointRow(), menu.isVisible()); });
    const QPoint where = tree.centreOf(tree.group);
    clickRun(tree.view.viewport(), where, 1, Qt::NoModifier, Qt::RightButton);
    EXPECT_EQ(tree.controller.selectedNode(), tree.my);  // a right press selects nothing
    sendContextMenu(tree.view.viewport(), where);
    ASSERT_EQ(told.size(), 1u);
    // Row 2 is グループフォルダ, as マイフォルダ is closed; false means the menu was not up yet when the screen
    // was told.
    EXPECT_EQ(told[0], std::make_pair(int64_t{2}, false));
    // The menu is open although the call has returned, so the view shows it without waiting for a
    // choice. The test has to hide it itself.
    EXPECT_TRUE(menu.isVisible());
    EXPECT_EQ(tree.controller.selectedNode(), tree.my);
    menu.hide();

    // Below the rows the screen is told as well, with row -1 in place of the row of the earlier
    // menu.
    sendContextMenu(tree.view.viewport(), QPoint(100, 190));
    ASSERT_EQ(told.size(), 2u);
    EXPECT_EQ(told[1].first, -1);
    menu.hide();
}

// ---- keys of the three views ------------------------------------------------

TEST(ViewKeys, F5AndCommandLettersReachTheScreenFromEveryView) {
    TreeFixture tree;
    // One list serves both the table and the grid, and is declared before them so that it outlives
    // them.
    QVDArrayController list;
    list.addItem(fileItem(QStringLiteral("見積書.pdf"), "pdf"));
    QVDTableView table;
    table.setArrayController(&list);
    QVDCollectionView grid;
    grid.setArrayController(&list);

    std::vector<std::string> heard;
    // Makes a recorder that notes a fixed name. Its inner parameter is auto*, so the same recorder
    // fits the signals of all three view classes, whose sender types differ.
    auto hear = [&heard](const char* name) { return [&heard, name](auto*) { heard.push_back(name); }; };
    QObject::connect(&tree.view, &QVDOutlineView::outlineViewKeyDownF5, hear("F5"));
    QObject::connect(&tree.view, &QVDOutlineView::outlineViewKeyDownCmndC, hear("C"));
    QObject::connect(&tree.view, &QVDOutlineView::outlineViewKeyDownCmndV, hear("V"));
    QObject::connect(&tree.view, &QVDOutlineView::outlineViewKeyDownCmndX, hear("X"));
    QObject::connect(&table, &QVDTableView::tableViewKeyDownF5, hear("F5"));
    QObject::connect(&table, &QVDTableView::tableViewKeyDownCmndA, hear("A"));
    QObject::connect(&table, &QVDTableView::tableViewKeyDownCmndC, hear("C"));
    QObject::connect(&table, &QVDTableView::tableViewKeyDownCmndV, hear("V"));
    QObject::connect(&table, &QVDTableView::tableViewKeyDownCmndX, hear("X"));
    QObject::connect(&grid, &QVDCollectionView::collectionViewKeyDownF5, hear("F5"));
    QObject::connect(&grid, &QVDCollectionView::collectionViewKeyDownCmndA, hear("A"));
    QObject::connect(&grid, &QVDCollectionView::collectionViewKeyDownCmndC, hear("C"));
    QObject::connect(&grid, &QVDCollectionView::collectionViewKeyDownCmndV, hear("V"));
    QObject::connect(&grid, &QVDCollectionView::collectionViewKeyDownCmndX, hear("X"));

    // F5 is reported with whatever modifiers are tried, while a letter needs Control alone: adding
    // Shift or Alt silences it. Control+A is expected from the list and the grid but not from the
    // tree.
    const struct {
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        const char* tree;  // "" for nothing
        const char* listAndGrid;
    } cases[] = {
        {Qt::Key_F5, Qt::NoModifier, "F5", "F5"},
        {Qt::Key_F5, Qt::ShiftModifier, "F5", "F5"},
        {Qt::Key_F5, Qt::AltModifier | Qt::ControlModifier, "F5", "F5"},
        {Qt::Key_A, Qt::ControlModifier, "", "A"},
        {Qt::Key_C, Qt::ControlModifier, "C", "C"},
        {Qt::Key_V, Qt::ControlModifier, "V", "V"},
        {Qt::Key_X, Qt::ControlModifier, "X", "X"},
        {Qt::Key_C, Qt::ControlModifier | Qt::ShiftModifier, "", ""},
        {Qt::Key_V, Qt::ControlModifier | Qt::AltModifier, "", ""},
        {Qt::Key_C, Qt::NoModifier, "", ""},
        {Qt::Key_Control, Qt::ControlModifier, "", ""},
        {Qt::Key_F4, Qt::NoModifier, "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(QKeySequence(c.key | c.modifiers).toString().toStdString());
        for (QWidget* view : std::initializer_list<QWidget*>{&tree.view, &table, &grid}) {
            // Cleared before each key, so that a report from one view cannot stand in for the
            // next.
            heard.clear();
            QTest::keyClick(view, c.key, c.modifiers);
            const std::string expected = view == &tree.view ? c.tree : c.listAndGrid;
            // The whole vector is compared, so a key reported twice fails just as a missing one
            // does.
            EXPECT_EQ(heard, expected.empty() ? std::vector<std::string>{} : std::vector<std::string>{expected})
                << view->metaObject()->className();
        }
    }
}

// ---- file list view --------------------------------------------------------------

struct ListFixture {
    // The list is declared before the table and so is destroyed after it.
    QVDArrayController list;
    QVDTableView table;

    // Fills the list with rows named 資料0.pdf, 資料1.pdf and so on before the table is attached. They
    // get no background colour of their own here; tests that need one set it.
    explicit ListFixture(int rows = 5) {
        list.setColumns({{QStringLiteral("fileNameThumb"), QStringLiteral("ファイル名△")},
                         {QStringLiteral("badge"), QString()},
                         {QStringLiteral("fileSize"), QStringLiteral("サイズ"), Qt::AlignRight | Qt::AlignVCenter}});
        list.setImageList(listIcons(false));
        for (int i = 0; i < rows; ++i) list.addItem(fileItem(QStringLiteral("資料%1.pdf").arg(i), "pdf"));
        table.setArrayController(&list);
        showAndWait(&table, QSize(360, 220));
        table.setColumnWidth(0, 150);
        table.setColumnWidth(1, 60);
    }
    // The middle of the name cell, in viewport coordinates. The row has to exist, or the rectangle
    // is empty.
    QPoint rowPoint(int row) { return table.visualRect(list.index(row, 0)).center(); }
};

TEST(TableView, MouseDownIsRecordedAndReportedBeforeTheClickSelects) {
    const struct {
        const char* what;
        int row;  // -1: below the rows
        Qt::KeyboardModifiers modifiers;
        bool command;
        bool shift;
    } cases[] = {
        {"plain", 2, Qt::NoModifier, false, false},
        {"command", 3, Qt::ControlModifier, true, false},
        {"shift", 1, Qt::ShiftModifier, false, true},
        {"both", 4, Qt::ControlModifier | Qt::ShiftModifier, true, true},
        {"below the rows", -1, Qt::NoModifier, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ListFixture f;
        // Row 0 is selected beforehand so that the handler can tell the old selection from the new
        // one. The clicked rows are all others, so a report sent after the selection changed would
        // show a different list.
        f.list.setSelectionIndexes({0});
        std::vector<std::vector<int>> selectionWhenTold;
        QObject::connect(&f.table, &QVDTableView::tableViewClick,
                         [&](QVDTableView*) { selectionWhenTold.push_back(f.list.selectionIndexes()); });
        const QPoint where = c.row >= 0 ? f.rowPoint(c.row) : QPoint(20, 200);
        clickRun(f.table.viewport(), where, 1, c.modifiers);
        // Must hold before element 0 is read below, hence ASSERT.
        ASSERT_EQ(selectionWhenTold.size(), 1u);
        EXPECT_EQ(selectionWhenTold[0], std::vector<int>{0});  // not yet changed
        EXPECT_EQ(f.table.mouseDownRow(), c.row);
        EXPECT_EQ(f.table.mouseDownCmnd(), c.command);
        EXPECT_EQ(f.table.mouseDownShift(), c.shift);
    }
    ListFixture f;
    int told = 0;
    QObject::connect(&f.table, &QVDTableView::tableViewClick, [&](QVDTableView*) { ++told; });
    clickRun(f.table.viewport(), f.rowPoint(1), 2);
    EXPECT_EQ(told, 2);  // every mouse-down, the double click's too
}

TEST(TableView, RightClickSelectsAnUnselectedRowKeepsASelectedOneAndClearsOnEmptyArea) {
    // A row inside the selection keeps it whole, so that a menu command can act on several files;
    // a row outside it replaces it, and the empty area clears it.
    const struct {
        const char* what;
        std::vector<int> before;
        int row;  // -1: empty area below the rows
        std::vector<int> after;
    } cases[] = {
        {"unselected row", {0, 1}, 3, {3}},
        {"one of a multiple selection", {0, 1, 3}, 1, {0, 1, 3}},
        {"empty area", {0, 1}, -1, {}},
        {"no selection before", {}, 2, {2}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ListFixture f;
        QMenu menu;
        menu.addAction(QStringLiteral("ダウンロード"));
        f.table.setMenu(&menu);
        f.list.setSelectionIndexes(c.before);
        const QPoint where = c.row >= 0 ? f.rowPoint(c.row) : QPoint(20, 200);
        // The press and the menu event are sent and checked apart: the press leaves the selection
        // alone, and it is the menu event that changes it.
        clickRun(f.table.viewport(), where, 1, Qt::NoModifier, Qt::RightButton);
        EXPECT_EQ(f.list.selectionIndexes(), c.before);  // the press alone changes nothing
        sendContextMenu(f.table.viewport(), where);
        EXPECT_EQ(f.list.selectionIndexes(), c.after);
        EXPECT_TRUE(menu.isVisible());
        menu.hide();
    }
}

TEST(TableView, DragPictureStacksTheDraggedNameCellsInRowOrder) {
    ListFixture f(6);
    // One colour for each row, so a single pixel tells which row a strip of the picture came from.
    const QColor colours[] = {Qt::red, Qt::green, Qt::blue, Qt::yellow, Qt::cyan, Qt::magenta};
    for (int i = 0; i < 6; ++i) f.list.itemAt(i)->setBackColor(colours[i]);
    f.table.setColumnWidth(0, 150);
    // Starts away from zero, so the check for (0, 0) proves that the call wrote the offset.
    QPoint offset(9, 9);
    // The rows are passed out of order on purpose. Rows 1, 2 and 4 must come out from top to
    // bottom as green, blue and cyan.
    const QImage image = f.table.dragImageForRowsWithIndexes({4, 1, 2}, &offset).toImage();
    EXPECT_EQ(offset, QPoint(0, 0));
    const int rowHeight = f.table.verticalHeader()->defaultSectionSize();
    // One name column wide and three rows high: the rows lie directly under each other, and the
    // gap left by row 3 is closed.
    ASSERT_EQ(image.size(), QSize(150, 3 * rowHeight));
    // x = 145 is near the right end of the 150 pixel column, where the row's colour shows and not
    // the name.
    EXPECT_EQ(pixelAt(image, 145, rowHeight / 2), QColor(Qt::green));
    EXPECT_EQ(pixelAt(image, 145, rowHeight + rowHeight / 2), QColor(Qt::blue));
    EXPECT_EQ(pixelAt(image, 145, 2 * rowHeight + rowHeight / 2), QColor(Qt::cyan));
    // With no rows there is no picture, so a caller has to expect a null pixmap.
    EXPECT_TRUE(f.table.dragImageForRowsWithIndexes({}).isNull());
}

TEST(TableView, RowsAlternateGreyAndWhiteFromRowZeroAndTheStripesGoOnBelow) {
    ListFixture f(3);
    const QImage image = f.table.viewport()->grab().toImage();
    const QColor grey = alternatingRowBackgroundColors()[0];
    EXPECT_EQ(grey, QColor(242, 242, 242));
    const int h = f.table.verticalHeader()->defaultSectionSize();
    const int x = image.width() - 3;
    // Three rows hold files; 3 to 5 lie below the last one and must go on with the same pattern,
    // so row 3 is white and row 4 grey. Each is sampled at its middle, 3 pixels from the right
    // edge.
    for (int row = 0; row < 6; ++row) {
        SCOPED_TRACE(row);
        EXPECT_EQ(pixelAt(image, x, row * h + h / 2), row % 2 == 0 ? grey : QColor(Qt::white));
    }
}

// ---- drags over the three views ------------------------------------------------

// The views' drag handlers, reached directly: a drag without a real drag
// session is not routed by the application.
template <class View>
struct DragTarget : View {
    using View::dragEnterEvent;
    using View::dropEvent;
};
// The using declarations make protected handlers callable from a test. The tree needs its leave
// handler opened as well, because it is the view that reports a drag leaving.
struct TreeDragTarget : DragTarget<QVDOutlineView> {
    using QVDOutlineView::dragLeaveEvent;
};

// The list and the icons tell of a drag entering before their own handling;
// the tree tells only of a drag it took, after its handling (Qt sends a view
// that refused a drag at its entry nothing more). Drops go to the screen.
TEST(ViewDrags, EnteringIsToldAndDropsGoToTheScreen) {
    TreeFixture tree;  // its tree, shown again in a view that opens its drag handlers
    TreeDragTarget outline;
    outline.setTreeController(&tree.controller);
    showAndWait(&outline, QSize(260, 200));
    // Open folders belong to the view and not to the controller, so the root is opened again in
    // this second view.
    outline.expand(tree.controller.indexForNode(tree.root));
    ListFixture list;
    DragTarget<QVDTableView> table;
    table.setArrayController(&list.list);
    showAndWait(&table, QSize(360, 220));
    DragTarget<QVDCollectionView> grid;
    grid.setArrayController(&list.list);
    showAndWait(&grid, QSize(600, 260));

    struct Heard {
        std::vector<std::string> names;
        std::vector<bool> acceptedWhenTold;
        std::vector<int> targets;
    } heard;
    // Notes whether the event was already accepted at the moment of the signal. That shows whether
    // the view told the screen before or after its own handling.
    auto entered = [&heard](auto*, QDropEvent* event) {
        heard.names.push_back("entered");
        heard.acceptedWhenTold.push_back(event->isAccepted());
    };
    // Plays the screen's part: it takes the drop, so that the test can check that this answer
    // still stands when the view's handler has returned.
    auto dropped = [&heard](auto*, QDropEvent* event, const QModelIndex& target) {
        heard.names.push_back("dropped");
        // A row within the parent, not a row as shown: グループフォルダ is the root's second child and
        // gives 1, though it is shown in row 2.
        heard.targets.push_back(target.row());
        event->acceptProposedAction();
    };
    QObject::connect(&outline, &QVDOutlineView::outlineViewDraggingEntered, entered);
    QObject::connect(&outline, &QVDOutlineView::outlineViewDraggingExited,
                     [&heard](auto*) { heard.names.push_back("exited"); });
    QObject::connect(&outline, &QVDOutlineView::dropped, dropped);
    QObject::connect(&table, &QVDTableView::tableViewDraggingEntered, entered);
    QObject::connect(&table, &QVDTableView::dropped, dropped);
    QObject::connect(&grid, &QVDCollectionView::collectionViewDraggingEntered, entered);
    QObject::connect(&grid, &QVDCollectionView::dropped, dropped);

    const QPoint overGroup = outline.visualRect(tree.controller.indexForNode(tree.group)).center();
    // The handlers are wrapped in functions because the three views have no common type that opens
    // them. An entry without a leave function also marks a view that is not the tree.
    const struct {
        const char* what;
        std::function<void(QDragEnterEvent*)> enter;
        std::function<void(QDropEvent*)> drop;
        std::function<void()> leave;  // null: the view reports no leaving
        QPoint target;
        int targetRow;
    } views[] = {
        {"tree", [&](QDragEnterEvent* e) { outline.dragEnterEvent(e); }, [&](QDropEvent* e) { outline.dropEvent(e); },
         [&] {
             QDragLeaveEvent leave;
             outline.dragLeaveEvent(&leave);
         },
         overGroup, 1},
        {"list", [&](QDragEnterEvent* e) { table.dragEnterEvent(e); }, [&](QDropEvent* e) { table.dropEvent(e); },
         nullptr, table.visualRect(list.list.index(3, 0)).center(), 3},
        {"icons", [&](QDragEnterEvent* e) { grid.dragEnterEvent(e); }, [&](QDropEvent* e) { grid.dropEvent(e); },
         nullptr, QPoint(150, 40), 1},
    };
    for (const auto& v : views) {
        for (bool ownRows : {true, false}) {
            SCOPED_TRACE(std::string(v.what) + (ownRows ? " own rows" : " text"));
            // Starts each drag with empty records, since all the handlers write to the same one.
            heard = {};
            QMimeData data;
            if (ownRows) {
                data.setData(QStringLiteral("AppListTableViewDataType"), "0");
            } else {
                data.setText(QStringLiteral("plain text"));
            }
            QDragEnterEvent enter(v.target, Qt::CopyAction | Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
            // The event starts out refused, so an accepted one must have been accepted by the
            // view.
            enter.ignore();
            v.enter(&enter);
            const bool tree = v.leave != nullptr;
            // The list and the grid tell before their handling, so the event is still refused
            // then. The tree tells once it has accepted the rows, and is silent about the text.
            EXPECT_EQ(heard.acceptedWhenTold, !tree     ? std::vector<bool>{false}
                                              : ownRows ? std::vector<bool>{true}
                                                        : std::vector<bool>{});
            EXPECT_EQ(enter.isAccepted(), ownRows);  // the view's own answer
            // The drop is sent even where the entry was refused, which a real drag would not do.
            // It shows that the view leaves the decision about a drop to the screen.
            QDropEvent drop(v.target, Qt::CopyAction | Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
            v.drop(&drop);
            EXPECT_TRUE(drop.isAccepted());
            EXPECT_EQ(heard.targets, std::vector<int>{v.targetRow});
            // A leave after the drop tells nothing more: the drop ended the drag.
            if (tree) v.leave();
            // The tree refused the text at its entry, so for that drag the drop is the one thing
            // heard.
            EXPECT_EQ(heard.names, !tree || ownRows ? (std::vector<std::string>{"entered", "dropped"})
                                                    : (std::vector<std::string>{"dropped"}));
        }
    }
    EXPECT_EQ(list.list.count(), 5);  // the model itself takes no drop
}

// A drag the tree took is over it until it leaves (also when it is
// cancelled: Qt then sends a leave) or, when it ended without a word, until
// the mouse presses on the tree again; each ending is told once.
TEST(ViewDrags, TheTreeTellsOnceThatADragItTookIsOver) {
    TreeFixture tree;
    TreeDragTarget outline;
    outline.setTreeController(&tree.controller);
    showAndWait(&outline, QSize(260, 200));
    outline.expand(tree.controller.indexForNode(tree.root));
    std::vector<std::string> heard;
    QObject::connect(&outline, &QVDOutlineView::outlineViewDraggingEntered,
                     [&heard](auto*, auto*) { heard.push_back("entered"); });
    QObject::connect(&outline, &QVDOutlineView::outlineViewDraggingExited,
                     [&heard](auto*) { heard.push_back("exited"); });
    const QPoint overGroup = outline.visualRect(tree.controller.indexForNode(tree.group)).center();
    QMimeData rows;
    rows.setData(QStringLiteral("AppListTableViewDataType"), "0");
    QMimeData files;
    files.setUrls({QUrl::fromLocalFile(QStringLiteral("/tmp/a.txt"))});

    // Rows and files are taken when the offered action suits them: files are offered once as a
    // copy, which the tree takes, and twice as a move, which it refuses. A refused drag must
    // produce no signal, not even a later "exited".
    const struct {
        const char* what;
        const QMimeData* data;
        Qt::DropActions offered;
        bool leaves;                    // a leave follows, else a click
        std::vector<std::string> told;  // after the leave or the click, then a second click
    } cases[] = {
        {"rows that leave", &rows, Qt::MoveAction, true, {"entered", "exited"}},
        {"files whose source went away", &files, Qt::CopyAction, false, {"entered", "exited"}},
        {"files from a source that only moves", &files, Qt::MoveAction, true, {}},
        {"files from a source that only moves, then a click", &files, Qt::MoveAction, false, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        heard.clear();
        QDragEnterEvent enter(overGroup, c.offered, c.data, Qt::LeftButton, Qt::NoModifier);
        outline.dragEnterEvent(&enter);
        // A drag ends either by a leave or, when none arrives, by the next press on the tree; each
        // case takes one of the two ways.
        if (c.leaves) {
            QDragLeaveEvent leave;
            outline.dragLeaveEvent(&leave);
        } else {
            clickRun(outline.viewport(), overGroup);
        }
        // This further click follows in every case. A drag already reported as over must not be
        // reported again, so the expected list stays at two entries.
        clickRun(outline.viewport(), overGroup);
        EXPECT_EQ(heard, c.told);
    }
}

// ---- cell layout ---------------------------------------------------------------

TEST(ImageAndTextCellLayout, TitleGroupSizeAndExpansionFrames) {
    const QRect frame(10, 40, 200, 20);
    // The title starts 5 pixels after the image, 10 + 20 + 5 = 35, and is 200 - 20 - 3 = 177 wide;
    // vertically it is set in by 2 on both sides. An empty size counts as width 0, which gives 15
    // and 197 on the next line.
    EXPECT_EQ(ImageAndTextCell::titleRectForBounds(frame, QSize(20, 20)), QRect(35, 42, 177, 16));
    EXPECT_EQ(ImageAndTextCell::titleRectForBounds(frame, QSize()), QRect(15, 42, 197, 16));
    // The image keeps its size and begins at the cell's left edge, here one pixel below the top.
    EXPECT_EQ(ImageAndTextCell::imageRectForBounds(frame, QSize(40, 20)), QRect(10, 41, 40, 20));
    // A cell is a group heading when it has text and no image; either an image or an empty text
    // rules it out.
    EXPECT_TRUE(ImageAndTextCell::isGroupCell(QSize(), QStringLiteral("見出し")));
    EXPECT_FALSE(ImageAndTextCell::isGroupCell(QSize(20, 20), QStringLiteral("見出し")));
    EXPECT_FALSE(ImageAndTextCell::isGroupCell(QSize(), QString()));
    // The text box is 15 high and centred: (21 - 15) / 2 = 3.
    EXPECT_EQ(ImageAndTextCell::groupTextRect(QRect(0, 0, 100, 21), 14), QRect(0, 3, 100, 15));
    // The width adds image and 3 pixels to the text, 80 + 20 + 3 = 103, while the height stays
    // that of the text.
    EXPECT_EQ(ImageAndTextCell::cellSize(QSize(80, 16), QSize(20, 20)), QSize(103, 16));
    EXPECT_EQ(ImageAndTextCell::cellSize(QSize(80, 16), QSize()), QSize(83, 16));

    // The frame starts 20 pixels right of and below the title, at (55, 62). Up to 440 the text
    // stays on one line and gets 10 pixels more width. Beyond that the frame is 440 wide with as
    // many lines of 14 as needed: 1000 takes three, 880 exactly two. No text gives an empty frame.
    const struct {
        double textWidth;
        QRect expected;
    } cases[] = {
        {0, QRect()},
        {300, QRect(55, 62, 310, 16)},
        {440, QRect(55, 62, 450, 16)},
        {1000, QRect(55, 62, 440, 3 * 14)},
        {880, QRect(55, 62, 440, 2 * 14)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.textWidth);
        EXPECT_EQ(ImageAndTextCell::expansionFrame(frame, QSize(20, 20), QSizeF(c.textWidth, 14)), c.expected);
    }
}

// ---- icon view ---------------------------------------------------------------------

struct GridFixture {
    QVDArrayController list;
    QVDCollectionView grid;
    std::vector<std::string> log;

    GridFixture() {
        const QHash<QString, QPixmap> large = listIcons(true);
        for (int i = 0; i < 4; ++i) {
            // The four items differ on purpose: item 1 carries a badge and item 2 is invalid, so
            // tests can use 0, 1 and 3 as ordinary items.
            auto item = fileItem(QStringLiteral("写真%1.jpg").arg(i), "image", i == 1 ? "icnShareBadge|20" : "");
            item->setThumb(large.value("image"));
            item->setInvalid(i == 2);
            list.addItem(std::move(item));
        }
        grid.setArrayController(&list);
        showAndWait(&grid, QSize(600, 260));
        // Connected after the items are in and shown, so the log starts empty. The entry is
        // written when an item is selected and also when it is deselected, so "select:0" can mean
        // either.
        QObject::connect(
            &grid, &QVDCollectionView::collectionViewSelectionDidChange,
            [this](QVDCollectionViewItem* item) { log.push_back("select:" + std::to_string(item->row())); });
        QObject::connect(&grid, &QVDCollectionView::collectionItemViewClick,
                         [this](QVDItemView* v) { log.push_back("click:" + std::to_string(grid.indexOfItemView(v))); });
        QObject::connect(&grid, &QVDCollectionView::collectionItemViewDoubleClick, [this](QVDItemView* v) {
            log.push_back("double:" + std::to_string(grid.indexOfItemView(v)));
        });
        QObject::connect(&grid, &QVDCollectionView::collectionItemViewRightClick,
                         [this](QVDItemView* v) { log.push_back("right:" + std::to_string(grid.indexOfItemView(v))); });
        QObject::connect(&grid, &QVDCollectionView::collectionViewRightClick,
                         [this](QVDCollectionView*) { log.push_back("right:grid"); });
    }
    QVDItemView* view(int i) { return grid.itemViews().at(static_cast<size_t>(i)); }
    // Returns the log and empties it, so each check sees what happened since the one before. A
    // test calls it without a check to drop entries it does not want.
    std::vector<std::string> take() { return std::exchange(log, {}); }
    // The point is near the middle of a 140 x 105 item, and the click goes to the item view
    // itself.
    void click(int i, Qt::KeyboardModifiers modifiers = Qt::NoModifier, int count = 1) {
        clickRun(view(i), QPoint(70, 50), count, modifiers);
    }
};

using Log = std::vector<std::string>;

TEST(IconView, ClicksSelectLikeAGridAndInvalidItemsRefuseEveryChange) {
    GridFixture f;
    f.click(2);
    // An invalid item still reports its click, but without a selection entry and without becoming
    // selected.
    EXPECT_EQ(f.take(), (Log{"click:2"}));
    EXPECT_TRUE(f.list.selectionIndexes().empty());
    EXPECT_FALSE(f.view(2)->selected());

    f.click(0);
    EXPECT_EQ(f.take(), (Log{"select:0", "click:0"}));
    f.click(1, Qt::ControlModifier);
    EXPECT_EQ(f.take(), (Log{"select:1", "click:1"}));
    f.click(2, Qt::ControlModifier);
    EXPECT_EQ(f.take(), (Log{"click:2"}));
    // Control adds item 1 and has no effect on the invalid item 2, which also leaves the selection
    // already made in place.
    EXPECT_EQ(f.list.selectionIndexes(), (std::vector<int>{0, 1}));

    // A plain click on a selected item keeps the selection for a drag until
    // the mouse goes up, then selects it alone.
    f.click(0);
    EXPECT_EQ(f.take(), (Log{"click:0", "select:1"}));
    EXPECT_EQ(f.list.selectionIndexes(), std::vector<int>{0});

    f.click(3, Qt::ShiftModifier);
    // The range runs from item 0 to item 3 and skips the invalid 2. Item 0 was selected already,
    // so just 1 and 3 report a change.
    EXPECT_EQ(f.take(), (Log{"select:1", "select:3", "click:3"}));
    EXPECT_EQ(f.list.selectionIndexes(), (std::vector<int>{0, 1, 3}));
    EXPECT_TRUE(f.view(3)->selected());

    // The screen's select-all goes through the controller: the views follow.
    f.list.clearSelection();
    // Drops the entries made by clearing, so that the next check shows what selecting all did.
    f.take();
    f.list.selectAll();
    EXPECT_EQ(f.take(), (Log{"select:0", "select:1", "select:3"}));
    EXPECT_FALSE(f.view(2)->selected());
    // Even a direct request to select the invalid item changes nothing, so neither call leaves an
    // entry.
    f.grid.itemAt(2)->setSelected(true);
    f.grid.itemAt(2)->setSelected(false);
    EXPECT_TRUE(f.take().empty());

    // A click on the empty area clears the selection.
    clickRun(f.grid.widget(), QPoint(590, 200));
    EXPECT_TRUE(f.list.selectionIndexes().empty());
}

TEST(IconView, DoubleClickReportsTheFirstClickThenTheDoubleClick) {
    GridFixture f;
    f.click(3, Qt::NoModifier, 2);
    EXPECT_EQ(f.take(), (Log{"select:3", "click:3", "double:3"}));
    f.click(2, Qt::NoModifier, 3);
    // The first entry is item 3 losing its selection, as a plain click on an invalid item still
    // clears the others. The third press is reported as a double click again.
    EXPECT_EQ(f.take(), (Log{"select:3", "click:2", "double:2", "double:2"}));
}

TEST(IconView, RightClicksRecordTheItemUnderTheMouseAndReachTheItemFromItsPicture) {
    GridFixture f;
    f.list.setSelectionIndexes({0});
    // Selecting through the controller is logged too, so those entries are dropped first.
    f.take();
    clickRun(f.view(1), QPoint(70, 50), 1, Qt::NoModifier, Qt::RightButton);
    EXPECT_EQ(f.grid.rightMouseDownItem(), f.view(1));
    // The grid reports first and the item second, so a handler of the grid's signal runs before
    // one of the item's.
    EXPECT_EQ(f.take(), (Log{"right:grid", "right:1"}));

    clickRun(f.grid.widget(), QPoint(590, 200), 1, Qt::NoModifier, Qt::RightButton);
    // A right click beside the items resets the record; otherwise a menu for the empty area would
    // act on item 1.
    EXPECT_EQ(f.grid.rightMouseDownItem(), nullptr);
    EXPECT_EQ(f.take(), (Log{"right:grid"}));

    QVDItemImageView* picture = f.view(3)->pictureView();
    ASSERT_EQ(picture->tag(), 1);
    // Sent to the picture inside the item this time. It must reach the item and the grid just as a
    // click beside the picture does.
    clickRun(picture, QPoint(10, 10), 1, Qt::NoModifier, Qt::RightButton);
    EXPECT_EQ(f.grid.rightMouseDownItem(), f.view(3));
    EXPECT_EQ(f.take(), (Log{"right:grid", "right:3"}));
    EXPECT_EQ(f.list.selectionIndexes(), std::vector<int>{0});  // right clicks select nothing

    // A left click on the picture is the item's click.
    clickRun(picture, QPoint(10, 10));
    EXPECT_EQ(f.take(), (Log{"select:0", "select:3", "click:3"}));
    // Emptying the list takes the item views away, so the recorded item must be forgotten with
    // them.
    f.list.setContent({});
    EXPECT_EQ(f.grid.rightMouseDownItem(), nullptr);
}

// What a person sees of a label's text or of a tool tip: markup, where Qt
// takes the text for it, is rendered.
QString seenText(const QString& text, Qt::TextFormat format) {
    // Plain text is returned unchanged; what Qt would render goes through a document. "<b>太字</b>"
    // shown as markup would come back as "太字" and fail the comparison, while an escaped name comes
    // back whole.
    const bool rich = format == Qt::RichText || (format == Qt::AutoText && Qt::mightBeRichText(text));
    if (!rich) return text;
    QTextDocument document;
    document.setHtml(text);
    return document.toPlainText();
}

// Names from the service are shown as they are, never as markup: the icon
// view's name and its tip, a clickable label's tip, a cell's tip.
TEST(IconView, NamesFromTheServiceShowAsTheyAre) {
    // Covers closed tags, an ampersand with an unclosed tag, a paragraph, and an ordinary name
    // that must not gain visible escapes.
    const QString names[] = {QStringLiteral("<b>太字</b>"), QStringLiteral("a & b <i>c"),
                             QStringLiteral("<p>段落</p>.txt"), QStringLiteral("普通の名前.txt")};
    QVDArrayController list;
    for (const QString& name : names) list.addItem(fileItem(name, "file"));
    QVDCollectionView grid;
    grid.setArrayController(&list);
    showAndWait(&grid, QSize(800, 260));
    for (size_t i = 0; i < std::size(names); ++i) {
        SCOPED_TRACE(names[i].toStdString());
        QLabel* shown = nullptr;
        // The item has more than one label as a direct child; the one named "invalid" is skipped,
        // which leaves the name's.
        for (QLabel* label : grid.itemViews().at(i)->findChildren<QLabel*>(Qt::FindDirectChildrenOnly)) {
            if (label->objectName() != QLatin1String("invalid")) shown = label;
        }
        ASSERT_NE(shown, nullptr);
        EXPECT_EQ(seenText(shown->text(), shown->textFormat()), names[i]);
        // Tool tips have no format setting and are judged by their content, so they are checked as
        // AutoText, whatever format the label itself uses.
        EXPECT_EQ(seenText(shown->toolTip(), Qt::AutoText), names[i]);

        QVDClickableLabel clickable;
        clickable.setText(names[i]);
        EXPECT_EQ(seenText(clickable.text(), clickable.textFormat()), names[i]);
        EXPECT_EQ(seenText(clickable.toolTip(), Qt::AutoText), names[i]);
    }

    // A cell too narrow for its name shows the whole name as its tip.
    QVDArrayController rows;
    // Twelve wide characters make each name too long for the column of 120 pixels set below; a
    // name that fits would not test the tip.
    for (const QString& name : names) rows.addItem(fileItem(name + QString(12, QChar(u'長')), "file"));
    QVDTableView table;
    table.setArrayController(&rows);
    showAndWait(&table, QSize(400, 200));
    table.setColumnWidth(0, 120);
    // The cell may be set for the column or for the whole table, so the column is asked first.
    auto* cell = qobject_cast<ImageAndTextCell*>(table.itemDelegateForColumn(0));
    if (cell == nullptr) cell = qobject_cast<ImageAndTextCell*>(table.itemDelegate());
    ASSERT_NE(cell, nullptr);
    for (int row = 0; row < rows.count(); ++row) {
        const QString name = names[row] + QString(12, QChar(u'長'));
        SCOPED_TRACE(name.toStdString());
        const QModelIndex index = rows.index(row, 0);
        const QRect rect = table.visualRect(index);
        // Calls for the tip directly and does not wait for the mouse to rest. The position is
        // given relative to the viewport, like the cell's rectangle.
        QHelpEvent help(QEvent::ToolTip, rect.center(), table.viewport()->mapToGlobal(rect.center()));
        QStyleOptionViewItem option;
        option.rect = rect;
        QToolTip::hideText();
        cell->helpEvent(&help, &table, option, index);
        EXPECT_EQ(seenText(QToolTip::text(), Qt::AutoText), name);
    }
    QToolTip::hideText();
}

TEST(IconView, ItemViewsFollowTheControllerInOrderAndPlace) {
    GridFixture f;
    ASSERT_EQ(f.grid.count(), 4);
    // Items are 140 x 105 and laid out from the top left. 600 pixels hold four of them, up to x =
    // 560, so x = 590 below hits none.
    EXPECT_EQ(f.view(1)->geometry(), QRect(140, 0, 140, 105));
    EXPECT_EQ(f.grid.itemAtPoint(QPoint(150, 10)), f.view(1));
    EXPECT_EQ(f.grid.itemAtPoint(QPoint(590, 10)), nullptr);

    f.list.addItem(fileItem(QStringLiteral("五.txt"), "file"));  // wraps to a second row
    ASSERT_EQ(f.grid.count(), 5);
    EXPECT_EQ(f.view(4)->geometry().topLeft(), QPoint(0, 105));
    // All later items move up by one. The loop checks that views, items and list still agree at
    // each place, not just that the count is right.
    f.list.removeItemAt(0);
    ASSERT_EQ(f.grid.count(), 4);
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(f.grid.indexOfItemView(f.view(i)), i);
        EXPECT_EQ(f.grid.itemAt(i)->representedObject(), f.list.itemAt(i));
        EXPECT_EQ(f.view(i)->textField()->toolTip(), f.list.itemAt(i)->fileName());
    }
    EXPECT_EQ(f.view(1)->invalid(), true);  // the former third item

    // A selection made in the list view shows in the icon view.
    f.list.setSelectionIndexes({2});
    EXPECT_TRUE(f.view(2)->selected());
    // Making a selected item invalid takes its selection away in the view, without a click or a
    // call to the grid.
    f.list.itemAt(2)->setInvalid(true);
    EXPECT_FALSE(f.view(2)->selected());
    EXPECT_TRUE(f.view(2)->invalid());

    // 300 pixels hold two items of 140, so the third starts the second row at y = 105.
    f.grid.resize(300, 260);  // two columns
    EXPECT_EQ(f.view(2)->geometry().topLeft(), QPoint(0, 105));
}

// A grid inside a holder that a screen hides makes no item views while the
// holder is hidden, whatever the list does meanwhile, and makes them from the
// list as it then stands when the holder is shown.
TEST(IconView, ItemViewsAreMadeOnlyWhileTheHolderIsShown) {
    QWidget window;
    auto* holder = new QWidget(&window);
    QVDArrayController list;
    auto* grid = new QVDCollectionView(holder);
    grid->resize(600, 260);
    grid->setArrayController(&list);
    // Hidden by name before the window is shown, so showing the window does not show the holder
    // with it.
    holder->setHidden(true);
    grid->buildViewsOnlyWhileShown(holder);
    showAndWait(&window, QSize(600, 260));

    for (int i = 0; i < 3; ++i) list.addItem(fileItem(QStringLiteral("資料%1.pdf").arg(i), "pdf"));
    // The selection is made while no item view exists; the check after showing proves that new
    // views take it over from the list.
    list.setSelectionIndexes({1});
    EXPECT_EQ(grid->count(), 0);
    EXPECT_TRUE(grid->itemViews().empty());

    holder->setHidden(false);
    ASSERT_EQ(grid->count(), 3);
    EXPECT_EQ(grid->itemAt(2)->representedObject(), list.itemAt(2));
    EXPECT_TRUE(grid->itemViews()[1]->selected());
    EXPECT_FALSE(grid->itemViews()[0]->selected());
    list.addItem(fileItem(QStringLiteral("追加.pdf"), "pdf"));  // a shown grid follows the list
    EXPECT_EQ(grid->count(), 4);

    // Hiding removes the views again. The list then loses an item unseen, and showing must build
    // three views for 4 - 1 items, not bring the old four back.
    holder->setHidden(true);
    EXPECT_EQ(grid->count(), 0);
    list.removeItemAt(0);
    holder->setHidden(false);
    ASSERT_EQ(grid->count(), 3);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(grid->itemAt(i)->representedObject(), list.itemAt(i));
}

TEST(IconView, ItemDrawsPictureFrameBadgeAndStateColours) {
    QPixmap red(30, 50);
    red.fill(Qt::red);
    QPixmap blue(60, 20);
    blue.fill(Qt::blue);
    QVDListViewItem item;
    item.setFileName(QStringLiteral("報告書.pdf"));
    item.setThumb(red);
    item.setBadgeImage(blue);
    // The view has no parent and is never shown; grab() paints it all the same.
    QVDItemView view(nullptr);
    view.resize(140, 105);
    view.showItem(&item);

    QImage image = view.grab().toImage();
    EXPECT_EQ(pixelAt(image, 70, 30), QColor(Qt::red));  // stretched to 70 x 70 from (35, 5)
    EXPECT_EQ(pixelAt(image, 36, 6), QColor(Qt::red));
    EXPECT_EQ(pixelAt(image, 103, 60), QColor(Qt::red));
    EXPECT_EQ(pixelAt(image, 20, 30), QColor(Qt::white));
    // The frame covers the outermost column of the picture, x = 35, which is why red is first
    // expected at 36.
    EXPECT_EQ(pixelAt(image, 35, 30), QColor(204, 204, 204));  // the frame
    EXPECT_EQ(pixelAt(image, 44, 70), QColor(Qt::red));        // the badge spans x 45 to 105
    EXPECT_EQ(pixelAt(image, 45, 70), QColor(Qt::blue));
    EXPECT_EQ(pixelAt(image, 104, 84), QColor(Qt::blue));
    EXPECT_EQ(pixelAt(image, 105, 70), QColor(Qt::white));
    EXPECT_EQ(pixelAt(image, 60, 85), QColor(Qt::white));
    // The badge ends at the picture's right edge, 105 - 60 = 45, and hangs below it, covering y 65
    // to 84. The pixels above test the last one inside and the first one outside.
    EXPECT_EQ(view.badgeRect(60), QRect(45, 65, 60, 20));

    const struct {
        bool selected;
        bool invalid;
        QColor fill;
        QColor text;
    } states[] = {
        {false, false, Qt::white, Qt::black},
        {true, false, view.palette().color(QPalette::Active, QPalette::Highlight), Qt::white},
        {false, true, QColor(128, 128, 128), Qt::white},
        {true, true, QColor(128, 128, 128), Qt::white},
    };
    for (const auto& s : states) {
        SCOPED_TRACE(std::to_string(s.selected) + std::to_string(s.invalid));
        item.setInvalid(s.invalid);
        // No controller links item and view here, so the item is shown again for its new state to
        // reach the view.
        view.showItem(&item);
        view.setSelected(s.selected);
        image = view.grab().toImage();
        EXPECT_EQ(pixelAt(image, 5, 5), s.fill);
        EXPECT_EQ(view.invalid(), s.invalid);
        EXPECT_EQ(view.textField()->palette().color(QPalette::WindowText), s.text);
    }
}

TEST(IconView, PictureIsScaledOnceAndAMissingOneIsLoggedOnce) {
    // Static because a message handler is a plain function pointer, so the lambda cannot capture
    // anything. It is reset in case the test runs more than once in a process.
    static int invalidImageLines = 0;
    invalidImageLines = 0;
    const QtMessageHandler previous =
        qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString& m) {
            if (m == QLatin1String("Invalid Image")) ++invalidImageLines;
        });
    QVDListViewItem item;
    QVDItemView view(nullptr);
    view.resize(140, 105);
    view.showItem(&item);  // no picture
    // Three paints without a picture must add one line in all; logging in each paint would give
    // three.
    for (int i = 0; i < 3; ++i) view.grab();
    EXPECT_EQ(invalidImageLines, 1);
    EXPECT_TRUE(view.smallImage().isNull());

    QPixmap picture(100, 40);
    picture.fill(Qt::green);
    item.setThumb(picture);
    view.showItem(&item);
    view.grab();
    // The cache key identifies a pixmap's contents, so the same key after two more paints shows
    // that the scaled picture was kept and not made again.
    const qint64 scaled = view.smallImage().cacheKey();
    EXPECT_EQ(view.smallImage().size(), QSize(70, 70));  // stretched, proportions not kept
    view.grab();
    view.grab();
    EXPECT_EQ(view.smallImage().cacheKey(), scaled);
    EXPECT_EQ(view.sourceImage().cacheKey(), picture.cacheKey());
    // Put back before the last checks, because the handler stays installed for the whole process
    // and drops the messages of other tests.
    qInstallMessageHandler(previous);
    EXPECT_EQ(invalidImageLines, 1);
    // A missing picture scales to a null pixmap, not to an empty one of 70 x 70.
    EXPECT_TRUE(view.imageResize(QPixmap(), QSize(70, 70)).isNull());
}

}  // namespace
