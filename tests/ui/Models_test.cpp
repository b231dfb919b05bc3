/*
 * Checks the folder tree and the file list models with nodes and items built by hand. Small
 * builders make records, folder nodes and list items; the controllers take ownership of them while
 * the tests keep plain pointers. Searches run on trees and lists that hold near misses and
 * duplicates, and changes run under signal spies and a model tester that watch inserts, removals
 * and data reports. The kept pointers dangle once their node or item is removed, so the order of
 * steps inside a test matters.
 */
#include <gtest/gtest.h>
#include <QAbstractItemModelTester>
#include <QCoreApplication>
#include <QSignalSpy>
#include <QTest>
#include <filesystem>
#include <random>

#include "common/TestEnv.h"
#include "ui/QVDArrayController.h"
#include "ui/QVDTreeController.h"

using namespace tenmori;

namespace {

// The two root titles matter to the search: clientPath() turns a leading one into a single slash,
// so root/x becomes //x, the form the queries below use.
const QString kOnline = QStringLiteral("オンラインストレージ");
const QString kSecurity = QStringLiteral("セキュリティ領域（フォルダ）");
// "データ" composed (デ is U+30C7) and decomposed (テ U+30C6, then U+3099).
const QString kDataComposed = QString::fromUtf8("\xE3\x83\x87\xE3\x83\xBC\xE3\x82\xBF");
// As QString values the two spellings differ, so a plain comparison would not match them; the
// search has to bring both to one form first.
const QString kDataDecomposed = QString::fromUtf8("\xE3\x83\x86\xE3\x82\x99\xE3\x83\xBC\xE3\x82\xBF");

// The caller owns the record. The builders below hand it on with get() from a temporary, which
// works because nodes and items take their own copy before the statement ends.
std::unique_ptr<FileData> record(const char* id, char folderFlg = '1') {
    auto file = std::make_unique<FileData>();
    file->setFileId(id);
    file->setFolderFlg(folderFlg);
    return file;
}

// A folder node as the screens make it: title, key, name, path below the
// parent (or the title for a root), not a leaf, children to be fetched.
std::unique_ptr<QVDTreeNode> folderNode(const QString& title, const QString& parentPath, const char* id = nullptr,
                                        const QString& key = QStringLiteral("dir")) {
    auto node = std::make_unique<QVDTreeNode>();
    node->setTitle(title);
    node->setImageKey(key);
    // The name is built from title and image key, as in マイフォルダ|dir_my, so this has to come after
    // both are set.
    node->rebuildName();
    node->setFullPath(parentPath.isEmpty() ? title : parentPath + QLatin1Char('/') + title);
    node->setIsLeaf(false);
    node->setChildDummyFlg(true);
    // Without an id the node gets no record at all, which is how the root nodes are made.
    if (id != nullptr) node->setFileData(record(id).get());
    return node;
}

// The child's path comes from the parent's full path, so the parent's path must be right before a
// child is added. The parent owns the new node; the returned pointer is only borrowed.
QVDTreeNode* addFolder(QVDTreeNode* parent, const QString& title, const char* id = nullptr) {
    return parent->addChild(folderNode(title, parent->fullPath(), id));
}

std::unique_ptr<QVDListViewItem> listItem(const char* id, const QString& name = QString()) {
    auto item = std::make_unique<QVDListViewItem>();
    // A null id leaves the item without a record, while an empty id gives it a record whose id is
    // empty. The search tests need both.
    if (id != nullptr) item->setFileData(record(id, '2').get());
    item->setFileName(name);
    item->setImageKey(QStringLiteral("file"));
    item->setFileNameThumb(name + QStringLiteral("|file"));
    return item;
}

// The online-storage tree of the browser, with a decoy below 報告 that
// claims a path under 報告書 (a search entering 報告 for 報告書/2020 finds
// it), two siblings sharing one path, and a decomposed folder name.
struct BrowserTrees {
    QVDTreeController online;
    QVDTreeController security;
    // Borrowed pointers into the two controllers above. Removing a node also ends the pointers to
    // everything below it: taking out report invalidates decoy as well.
    QVDTreeNode* my = nullptr;          // マイフォルダ
    QVDTreeNode* report = nullptr;      // マイフォルダ/報告
    QVDTreeNode* reportBook = nullptr;  // マイフォルダ/報告書
    QVDTreeNode* year2020 = nullptr;    // マイフォルダ/報告書/2020
    QVDTreeNode* decoy = nullptr;       // below 報告, path 報告書/2020
    QVDTreeNode* twinA = nullptr;       // グループフォルダ/共有 id A
    QVDTreeNode* twinB = nullptr;       // グループフォルダ/共有 id B
    QVDTreeNode* data = nullptr;        // マイフォルダ/データ (decomposed title)
    QVDTreeNode* manual = nullptr;      // セキュリティ領域（フォルダ）/手動バックアップ
    QVDTreeNode* manualUser = nullptr;  // .../手動バックアップ/山田

    BrowserTrees() {
        QVDTreeNode* root =
            online.addRootNode(folderNode(kOnline, QString(), nullptr, QStringLiteral("OnlineStorage")));
        my = addFolder(root, QStringLiteral("マイフォルダ"), "my");
        // Added before 報告書 on purpose of order: siblings are met in this sequence, and 報告書/2020
        // begins with the text 報告. A search that compared bare prefixes would enter this folder
        // first and return the decoy, whose full path equals that of year2020.
        report = addFolder(my, QStringLiteral("報告"), "r1");
        decoy =
            report->addChild(folderNode(QStringLiteral("2020"), my->fullPath() + QStringLiteral("/報告書"), "decoy"));
        reportBook = addFolder(my, QStringLiteral("報告書"), "r2");
        year2020 = addFolder(reportBook, QStringLiteral("2020"), "y2020");
        data = addFolder(my, kDataDecomposed, "data");
        QVDTreeNode* group = addFolder(root, QStringLiteral("グループフォルダ"), "group");
        // Both twins have the same path, so only the record id tells them apart, and A comes first
        // when no id is asked for.
        twinA = addFolder(group, QStringLiteral("共有"), "A");
        twinB = addFolder(group, QStringLiteral("共有"), "B");

        QVDTreeNode* sroot =
            security.addRootNode(folderNode(kSecurity, QString(), nullptr, QStringLiteral("SecurityArea")));
        manual = addFolder(sroot, QStringLiteral("手動バックアップ"), "virtualManualbackupfolder");
        manualUser = addFolder(manual, QStringLiteral("山田"), "yamada");
    }
};

// ---- tree search -------------------------------------------------------

TEST(FolderTreeSearch, FindsFoldersByClientPathAndFileId) {
    BrowserTrees trees;
    struct Case {
        const char* what;
        bool securityTree;
        QString path;
        const char* fileId;
        // A pointer to member lets the table name its expected node without holding an address; it
        // is resolved against trees inside the loop.
        QVDTreeNode* BrowserTrees::*expected;  // null member: none
    };
    const Case cases[] = {
        {"first-level folder", false, QStringLiteral("//マイフォルダ"), nullptr, &BrowserTrees::my},
        {"first-level folder with its id", false, QStringLiteral("//マイフォルダ"), "my", &BrowserTrees::my},
        {"textual prefix sibling is not entered", false, QStringLiteral("//マイフォルダ/報告書/2020"), nullptr,
         &BrowserTrees::year2020},
        {"nested folder with its id", false, QStringLiteral("//マイフォルダ/報告書/2020"), "y2020",
         &BrowserTrees::year2020},
        {"shorter sibling itself", false, QStringLiteral("//マイフォルダ/報告"), nullptr, &BrowserTrees::report},
        {"composed query finds decomposed name", false, QStringLiteral("//マイフォルダ/") + kDataComposed, nullptr,
         &BrowserTrees::data},
        {"decomposed query finds decomposed name", false, QStringLiteral("//マイフォルダ/") + kDataDecomposed, "data",
         &BrowserTrees::data},
        {"without id the first of two same paths", false, QStringLiteral("//グループフォルダ/共有"), nullptr,
         &BrowserTrees::twinA},
        {"id skips a same-path sibling", false, QStringLiteral("//グループフォルダ/共有"), "B", &BrowserTrees::twinB},
        {"id of neither", false, QStringLiteral("//グループフォルダ/共有"), "C", nullptr},
        {"id compared byte for byte", false, QStringLiteral("//グループフォルダ/共有"), "b", nullptr},
        {"missing folder", false, QStringLiteral("//マイフォルダ/報告書/2021"), nullptr, nullptr},
        {"path with a trailing part of a name", false, QStringLiteral("//マイフォルダ/報"), nullptr, nullptr},
        {"case matters", false, QStringLiteral("//マイフォルダ/報告書/2020"), "Y2020", nullptr},
        {"security root replaced", true, QStringLiteral("//手動バックアップ"), nullptr, &BrowserTrees::manual},
        {"below the security root", true, QStringLiteral("//手動バックアップ/山田"), "yamada",
         &BrowserTrees::manualUser},
        {"online path in the security tree", true, QStringLiteral("//マイフォルダ"), nullptr, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QVDTreeController& tree = c.securityTree ? trees.security : trees.online;
        // The search starts at the root's children, since the root's own name is already folded
        // into the leading slash of the query. For //マイフォルダ/報告書/2020 it must pass 報告, enter 報告書
        // and stop at 2020.
        QVDTreeNode* found = QVDTreeController::findNode(tree.rootNode(0)->children(), c.path, c.fileId);
        if (c.expected == nullptr) {
            // The streamed text is evaluated only when the check fails, and then found is not
            // null, so fullPath() is not called on a null pointer here.
            EXPECT_EQ(found, nullptr) << found->fullPath().toStdString();
        } else {
            EXPECT_EQ(found, trees.*(c.expected)) << (found ? found->fullPath().toStdString() : "none");
        }
        // The member search must give the same answer as the static one over the first root's
        // children, for hits and misses alike.
        EXPECT_EQ(tree.findNodeBelowRoot(c.path, c.fileId), found);
    }
    EXPECT_EQ(QVDTreeController::findNode({}, QStringLiteral("//マイフォルダ"), nullptr), nullptr);
}

// A root title is replaced only at the start of the path: オンラインストレージ/マイフォルダ/報告書 becomes / followed
// by /マイフォルダ/報告書, while x/オンラインストレージ stays as it is. Decomposed letters are composed even when no
// root title is present.
TEST(FolderTreeSearch, ClientPathReplacesOnlyALeadingRootName) {
    const struct {
        QString fullPath;
        QString expected;
    } cases[] = {
        {kOnline, QStringLiteral("/")},
        {kOnline + QStringLiteral("/マイフォルダ/報告書"), QStringLiteral("//マイフォルダ/報告書")},
        {kSecurity + QStringLiteral("/手動バックアップ"), QStringLiteral("//手動バックアップ")},
        {QStringLiteral("x/") + kOnline, QStringLiteral("x/") + kOnline},
        {QStringLiteral("マイフォルダ/") + kDataDecomposed, QStringLiteral("マイフォルダ/") + kDataComposed},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fullPath.toStdString());
        EXPECT_EQ(QVDTreeController::clientPath(c.fullPath), c.expected);
        QVDTreeNode node;
        node.setFullPath(c.fullPath);
        // The node's key must equal what clientPath() returns for the same path, because the
        // search would otherwise depend on which of the two is used.
        EXPECT_EQ(node.clientPathKey(), c.expected);
        EXPECT_EQ(node.fullPath(), c.fullPath);  // the shown path stays as given
    }
}

// ---- tree model -------------------------------------------------------

TEST(FolderTreeModel, StaysConsistentThroughTheBrowsersChanges) {
    BrowserTrees trees;
    // In Fatal mode the tester aborts the run at the first inconsistent signal or index, so the
    // steps below without an expectation are checks too. It is declared after trees and therefore
    // goes before the model it watches.
    QAbstractItemModelTester tester(&trees.online, QAbstractItemModelTester::FailureReportingMode::Fatal);
    QSignalSpy inserted(&trees.online, &QAbstractItemModel::rowsInserted);

    // A page of 100 sub-folders arrives: one insert.
    QVDTreeNode::Nodes page;
    for (int i = 0; i < 100; ++i) {
        page.push_back(folderNode(QStringLiteral("フォルダ%1").arg(i), trees.year2020->fullPath()));
    }
    trees.year2020->addChildren(std::move(page));
    ASSERT_EQ(inserted.count(), 1);
    // The arguments of rowsInserted are parent, first row and last row, so 100 nodes added to an
    // empty folder must report 0 and 99 in a single signal.
    EXPECT_EQ(inserted.at(0).at(1).toInt(), 0);
    EXPECT_EQ(inserted.at(0).at(2).toInt(), 99);
    EXPECT_EQ(trees.year2020->childAt(57)->row(), 57);

    // Animation and reload of a folder.
    trees.year2020->setTmpImageKey(trees.year2020->imageKey());
    // The current key was put aside one line earlier. In the opposite order the tmp key would hold
    // Running_1 and the folder's own picture would be lost.
    trees.year2020->setImageKey(QStringLiteral("Running_1"));
    trees.year2020->rebuildName();
    // Takes out all 100 children while the folder is still not a leaf; the leaf flag changes
    // afterwards, so the tester sees both states.
    trees.year2020->removeAllChildren();
    trees.year2020->setIsLeaf(true);
    // 報告 stood at row 0 and 報告書 at row 1, so the row and the index of 報告書 must both drop to 0.
    // From here on report and decoy may not be used.
    trees.online.removeNode(trees.report);
    EXPECT_EQ(trees.reportBook->row(), 0);
    EXPECT_EQ(trees.online.indexForNode(trees.reportBook).row(), 0);
    // This ends every node pointer held for the online tree. The new root added afterwards shows
    // that the model can be filled again from empty.
    trees.online.removeAllNodes();
    EXPECT_EQ(trees.online.rowCount(), 0);
    trees.online.addRootNode(folderNode(kOnline, QString()));
}

TEST(FolderTreeModel, RowsShowNameTextAndIconAndExpandBeforeChildrenAreKnown) {
    QVDTreeController tree;
    QPixmap dirIcon(20, 20);
    dirIcon.fill(Qt::blue);
    tree.setImageList({{QStringLiteral("dir_my"), dirIcon}});
    QVDTreeNode* root = tree.addRootNode(folderNode(kOnline, QString()));
    QVDTreeNode* my = addFolder(root, QStringLiteral("マイフォルダ"), "my");
    my->setImageKey(QStringLiteral("dir_my"));
    // addFolder() built the name with the key dir, so it is rebuilt after the key has changed to
    // one that the image list holds.
    my->rebuildName();
    ASSERT_EQ(my->name(), QStringLiteral("マイフォルダ|dir_my"));

    const QModelIndex index = tree.indexForNode(my);
    EXPECT_EQ(index.data(Qt::DisplayRole).toString(), QStringLiteral("マイフォルダ"));
    // Copies of a QPixmap share their cache key until one is changed, so equal keys mean the very
    // picture from the image list and not merely a similar one.
    EXPECT_EQ(index.data(Qt::DecorationRole).value<QPixmap>().cacheKey(), dirIcon.cacheKey());
    EXPECT_EQ(index.data(QVDTreeController::FullPathRole).toString(), kOnline + QStringLiteral("/マイフォルダ"));
    EXPECT_EQ(index.data(QVDTreeController::NodeRole).value<QVDTreeNode*>(), my);
    EXPECT_STREQ(index.data(QVDTreeController::FileDataRole).value<const FileData*>()->getFileId(), "my");
    EXPECT_EQ(tree.roleNames().value(QVDTreeController::ChildDummyFlgRole), "childDummyFlg");

    // Not a leaf and no children yet: expandable. An empty listing makes it a leaf.
    EXPECT_EQ(tree.rowCount(index), 0);
    // Expandability follows the leaf flag and not the number of rows. A model answering from
    // rowCount() alone would hide the arrow, and the folder could not be opened to fetch its
    // children.
    EXPECT_TRUE(tree.hasChildren(index));
    // Created after the setup, so that the count covers just the change of the leaf flag.
    QSignalSpy changed(&tree, &QAbstractItemModel::dataChanged);
    my->setIsLeaf(true);
    EXPECT_FALSE(tree.hasChildren(index));
    EXPECT_EQ(changed.count(), 1);
}

// The selection, evacuation and right-click slots hold nodes they do not own. Each must fall back
// to null when its node goes, even if only an ancestor was removed by name.
TEST(FolderTreeModel, SelectionAndMenuSlotsNeverOutliveTheirNodes) {
    BrowserTrees trees;
    QVDTreeController& tree = trees.online;
    EXPECT_EQ(tree.selectedNode(), nullptr);
    EXPECT_EQ(tree.evacuationNode(), nullptr);
    EXPECT_EQ(tree.rightClickNode(), nullptr);

    tree.selectNode(trees.reportBook);
    EXPECT_EQ(tree.selectedNode(), trees.reportBook);
    // The menu opens on 2020: the selection moves there and comes back.
    tree.setEvacuationNode(tree.selectedNode());
    tree.setRightClickNode(trees.year2020);
    tree.selectNode(trees.year2020);
    EXPECT_EQ(tree.selectedNode(), trees.year2020);
    // The evacuation slot kept 報告書 while the selection stood on 2020, so selecting it again
    // restores the state before the menu.
    tree.selectNode(tree.evacuationNode());
    EXPECT_EQ(tree.selectedNode(), trees.reportBook);

    // A worker's completion removes both nodes while the slots hold them.
    tree.setEvacuationNode(trees.reportBook);
    // At this point selection and evacuation hold 報告書 and the right-click slot holds 2020. One
    // removal of the parent must clear all three.
    tree.removeNode(trees.reportBook);  // with 2020 below it
    EXPECT_EQ(tree.evacuationNode(), nullptr);
    EXPECT_EQ(tree.rightClickNode(), nullptr);
    EXPECT_EQ(tree.selectedNode(), nullptr);
    tree.selectNode(nullptr);
    EXPECT_EQ(tree.selectedNode(), nullptr);
}

// ---- tree node records --------------------------------------------------

TEST(FolderTreeNode, KeepsItsOwnCopiesOfRecordsAndStagingList) {
    QVDTreeNode node;
    auto file = record("id-1");
    file->setFileName("報告書");
    ASSERT_EQ(node.setFileData(file.get()), 0);
    // Changing the source after the call tells a copy from a kept pointer: the node must still
    // answer id-1.
    file->setFileId("changed");
    EXPECT_STREQ(node.getFileData()->getFileId(), "id-1");
    EXPECT_STREQ(node.getFileData()->getFileName(), "報告書");
    // The old record is filled from the node's own current one, which is then cleared. It must
    // therefore be a second copy, or id-1 would vanish with the first.
    node.setOldFileData(node.getFileData());
    node.setFileData(nullptr);
    EXPECT_EQ(node.getFileData(), nullptr);
    EXPECT_STREQ(node.getOldFileData()->getFileId(), "id-1");

    FileList first;
    // The total of 250 differs from the two items actually added, so a counter copied from the
    // page cannot be confused with one counted from the items.
    first.setResultAllCount(250);
    first.setFolderCount(2);
    first.addFileData(record("a").get());
    first.addFileData(record("b").get());
    FileList second;
    // A total unlike the first page's: if appending copied the counters too, 250 would turn into
    // 999.
    second.setResultAllCount(999);
    second.addFileData(record("c").get());

    // The first page goes in whole, counters included.
    ASSERT_EQ(node.addFileList(&first), 0);
    ASSERT_NE(node.getFileList(), nullptr);
    EXPECT_EQ(node.getFileList()->getCount(), 2);
    EXPECT_EQ(node.getFileList()->getResultAllCount(), 250);
    EXPECT_EQ(node.getFileList()->getFolderCount(), 2);
    // Further pages append items only.
    ASSERT_EQ(node.addFileList(&second), 0);
    // A null page is accepted and adds nothing, so the count is 2 + 1 + 0 = 3.
    ASSERT_EQ(node.addFileList(nullptr), 0);
    ASSERT_EQ(node.getFileList()->getCount(), 3);
    EXPECT_STREQ(node.getFileList()->getFileData(2)->getFileId(), "c");
    EXPECT_EQ(node.getFileList()->getResultAllCount(), 250);
    // Emptying the source list must not reach the node, whose first record is still a.
    first.clear();
    EXPECT_STREQ(node.getFileList()->getFileData(0)->getFileId(), "a");

    // Setting a null list leaves an empty list in place, whereas deleteFileList() leaves none.
    // Code that reads the list has to tell the two apart.
    ASSERT_EQ(node.setFileList(nullptr), 0);
    ASSERT_NE(node.getFileList(), nullptr);
    EXPECT_EQ(node.getFileList()->getCount(), 0);
    node.deleteFileList();
    EXPECT_EQ(node.getFileList(), nullptr);
}

TEST(FolderTreeNode, LoadingTimerStopsWhenReplacedOrWhenTheNodeGoes) {
    int ticks = 0;
    // QPointer turns null when the timer object is destroyed, so the deletion can be observed
    // without touching a dead object.
    QPointer<QTimer> timer;
    {
        QVDTreeController tree;
        QVDTreeNode* root = tree.addRootNode(folderNode(kOnline, QString()));
        timer = root->startTimer(1, [&] { ++ticks; });
        ASSERT_TRUE(timer->isActive());
        // A tick that removes the node deletes its own timer safely.
        QObject::connect(timer, &QTimer::timeout, &tree, [&] { tree.removeAllNodes(); });
        // Runs the event loop for at most two seconds, until the first tick has removed the root
        // that owns the timer.
        ASSERT_TRUE(QTest::qWaitFor([&] { return tree.rowCount() == 0; }, 2000));
    }
    // A timer must not be destroyed while its own signal is being delivered, so the deletion is
    // deferred and has to be carried out here before it can be checked. A tick count of 1 shows
    // that the timer did not fire again.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(timer.isNull());
    EXPECT_EQ(ticks, 1);

    QVDTreeNode node;
    QPointer<QTimer> first = node.startTimer(1000, [] {});
    // Starting a second timer must stop the first one at once, although the object itself lives on
    // until the deferred deletion runs. With 1000 ms neither is expected to fire meanwhile.
    node.startTimer(1000, [] {});
    ASSERT_FALSE(first.isNull());  // its deletion waits for the event loop
    EXPECT_FALSE(first->isActive());
    node.stopTimer();
    EXPECT_EQ(node.timer(), nullptr);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(first.isNull());
}

TEST(FolderTreeNode, LocalSubFoldersSkipHiddenAndFilesAndAreKeptAfterTheFirstCall) {
    test::TempDir dir;
    namespace fs = std::filesystem;
    fs::create_directory(dir.file("書類"));
    fs::create_directory(dir.file("写真"));
    fs::create_directory(dir.file(".隠し"));
    test::writeWholeFile(dir.file("メモ.txt"), "x");
    // A link to a folder counts as a sub-folder, which gives three names: two real folders and the
    // link. The hidden folder and the text file are left out.
    fs::create_directory_symlink(dir.file("写真"), dir.file("リンク"));

    QVDTreeNode node;
    node.setFullPath(QString::fromStdString(dir.path()));
    QStringList names = node.GetDirectories();
    // The order of a directory listing is not relied on. Sorting goes by code unit, which puts the
    // katakana リ before the kanji 写 and 書.
    names.sort();
    EXPECT_EQ(names, (QStringList{QStringLiteral("リンク"), QStringLiteral("写真"), QStringLiteral("書類")}));

    // The first node has already kept its listing, so it still reports 3. A fresh node for the
    // same directory reports 4.
    fs::create_directory(dir.file("後から"));
    EXPECT_EQ(node.GetDirectories().size(), 3);

    QVDTreeNode slashEnded;
    // A path that already ends in a slash must be read like one without it.
    slashEnded.setFullPath(QString::fromStdString(dir.path() + "/"));
    EXPECT_EQ(slashEnded.GetDirectories().size(), 4);
    QVDTreeNode missing;
    // A directory that does not exist gives an empty list, the same answer as one without
    // sub-folders.
    missing.setFullPath(QString::fromStdString(dir.file("無い")));
    EXPECT_TRUE(missing.GetDirectories().isEmpty());
}

// ---- list model ---------------------------------------------------------

TEST(FileListSearch, FindItemTakesTheFirstRecordWithTheExactId) {
    // Row 0 has no record, row 1 has an empty id and rows 2 and 4 share id-1. The search must pass
    // over the missing record and stop at row 2.
    QVDArrayController::Items items;
    items.push_back(listItem(nullptr, QStringLiteral("記録なし")));
    items.push_back(listItem("", QStringLiteral("空のID")));
    items.push_back(listItem("id-1", QStringLiteral("一つ目")));
    items.push_back(listItem("id-2", QStringLiteral("二つ目")));
    items.push_back(listItem("id-1", QStringLiteral("重複")));
    // An empty or null id finds nothing, even though row 1 holds an empty id. ID-1 and id- show
    // that case and length both count.
    const struct {
        const char* id;
        int expectedRow;  // -1: none
    } cases[] = {{"id-1", 2}, {"id-2", 3}, {"ID-1", -1}, {"id-", -1}, {"", -1}, {nullptr, -1}, {"id-3", -1}};
    QVDArrayController list;
    list.setContent(std::move(items));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id ? c.id : "null");
        QVDListViewItem* expected = c.expectedRow < 0 ? nullptr : list.itemAt(c.expectedRow);
        EXPECT_EQ(QVDArrayController::findItem(list.items(), c.id), expected);
        EXPECT_EQ(list.findItem(c.id), expected);
        // The same search must work on borrowed pointers, the form in which selectedItems()
        // returns its result, as well as on the owned items.
        std::vector<QVDListViewItem*> pointers;
        for (const auto& item : list.items()) pointers.push_back(item.get());
        EXPECT_EQ(QVDArrayController::findItem(pointers, c.id), expected);
    }
    EXPECT_EQ(QVDArrayController::findItem(QVDArrayController::Items{}, "id-1"), nullptr);
}

TEST(FileListSearch, IdIndexAgreesWithTheScanThroughAddsRemovalsAndRecordChanges) {
    QVDArrayController list;
    // A fixed seed makes each run take the same steps, so a failing step number can be reproduced.
    std::mt19937 random(7);
    const char* ids[] = {"a", "b", "c", "d", "e"};
    for (int step = 0; step < 400; ++step) {
        const char* id = ids[random() % 5];
        // Half of the steps add, a quarter remove and a quarter replace a record. The list
        // therefore grows by about 100 items over 400 steps, and with five ids it soon holds many
        // duplicates, for which the first row has to win.
        switch (random() % 4) {
            case 0:
            case 1:
                list.addItem(listItem(id));
                break;
            case 2:
                // The check for an empty list comes first because the remainder by zero is
                // undefined.
                if (list.count() > 0) list.removeItemAt(static_cast<int>(random() % list.count()));
                break;
            case 3:
                // Replacing the record changes an item's id without moving its row, so an index
                // that watches only adds and removals would go stale here.
                if (list.count() > 0)
                    list.itemAt(static_cast<int>(random() % list.count()))->setFileData(record(id).get());
                break;
        }
        const char* probe = ids[random() % 5];
        // The plain scan is the reference. The first mismatch ends the test, as later steps would
        // only repeat the same disagreement.
        ASSERT_EQ(list.findItem(probe), QVDArrayController::findItem(list.items(), probe)) << "step " << step;
    }
}

TEST(FileListModel, StaysConsistentAndAddsAPageInOneInsert) {
    QVDArrayController list;
    list.setColumns({{QStringLiteral("fileNameThumb"), QStringLiteral("ファイル名△")},
                     {QStringLiteral("badge"), QString()},
                     {QStringLiteral("fileSize"), QStringLiteral("サイズ"), Qt::AlignRight | Qt::AlignVCenter},
                     {QStringLiteral("saveTime"), QStringLiteral("最終保存日時")}});
    QAbstractItemModelTester tester(&list, QAbstractItemModelTester::FailureReportingMode::Fatal);
    QSignalSpy inserted(&list, &QAbstractItemModel::rowsInserted);

    QVDArrayController::Items page;
    // The temporary QByteArray lives until the end of the push_back statement, long enough for
    // listItem() to read the id from it.
    for (int i = 0; i < 100; ++i)
        page.push_back(listItem(QByteArray::number(i).constData(), QStringLiteral("資料%1").arg(i)));
    list.addItems(std::move(page));
    ASSERT_EQ(inserted.count(), 1);
    EXPECT_EQ(inserted.at(0).at(2).toInt(), 99);

    QVDListViewItem* item = list.itemAt(42);
    item->setFileSize(QStringLiteral("1.2 MB"));
    item->setBadge(QStringLiteral("icnShareBadge|20"));
    item->setBackColor(QColor(242, 242, 242));
    // Removing row 0 moves the item from row 42 to row 41; the kept pointer stays usable because
    // only the other item is deleted.
    list.removeItem(list.itemAt(0));
    EXPECT_EQ(item->row(), 41);
    list.setHeaderData(0, Qt::Horizontal, QStringLiteral("ファイル名▽"));
    // An empty content deletes the remaining items, item included. One more item is then added so
    // that the tester also sees an insert into an emptied model.
    list.setContent({});
    list.addItem(listItem("x"));
}

// Each column draws on different fields of one item: the first shows text and picture, the badge
// column a picture without text, and the others text alone. The row colour has to appear in all
// four.
TEST(FileListModel, ColumnsShowNameIconBadgeTextsAndRowColour) {
    QVDArrayController list;
    list.setColumns({{QStringLiteral("fileNameThumb"), QString()},
                     {QStringLiteral("badge"), QString()},
                     {QStringLiteral("fileSize"), QString(), Qt::AlignRight | Qt::AlignVCenter},
                     {QStringLiteral("saveTime"), QString()}});
    QPixmap pdf(20, 20);
    pdf.fill(Qt::red);
    list.setImageList({{QStringLiteral("pdf"), pdf}});
    auto owned = listItem("id-1");
    owned->setFileName(QStringLiteral("見積書.pdf"));
    owned->setImageKey(QStringLiteral("pdf"));
    owned->setFileNameThumb(QStringLiteral("見積書.pdf|pdf"));
    owned->setBadge(QStringLiteral("icnBadgeShareAttach|40"));
    owned->setFileSize(QStringLiteral("12 KB"));
    owned->setSaveTime(QStringLiteral("2024年01月02日 03時04分"));
    owned->setBackColor(QColor(242, 242, 242));
    owned->setShareStatus('1');
    // After the move owned is empty, so the later changes go through the returned pointer, which
    // the list owns.
    QVDListViewItem* item = list.addItem(std::move(owned));

    const QModelIndex name = list.index(0, 0);
    EXPECT_EQ(name.data().toString(), QStringLiteral("見積書.pdf"));
    EXPECT_EQ(name.data(Qt::DecorationRole).value<QPixmap>().cacheKey(), pdf.cacheKey());
    const QModelIndex badge = list.index(0, 1);
    EXPECT_FALSE(badge.data().isValid());
    EXPECT_EQ(badge.data(Qt::DecorationRole).value<QPixmap>().size(), QSize(40, 20));
    EXPECT_EQ(list.index(0, 2).data().toString(), QStringLiteral("12 KB"));
    EXPECT_EQ(list.index(0, 2).data(Qt::TextAlignmentRole).toInt(), int(Qt::AlignRight | Qt::AlignVCenter));
    EXPECT_EQ(list.index(0, 3).data().toString(), QStringLiteral("2024年01月02日 03時04分"));
    for (int column = 0; column < 4; ++column) {
        EXPECT_EQ(list.index(0, column).data(Qt::BackgroundRole).value<QColor>(), QColor(242, 242, 242));
    }
    EXPECT_EQ(name.data(QVDArrayController::ShareStatusRole).toString(), QStringLiteral("1"));
    EXPECT_EQ(name.data(QVDArrayController::ItemRole).value<QVDListViewItem*>(), item);
    EXPECT_EQ(list.roleNames().value(QVDArrayController::FileNameThumbRole), "fileNameThumb");
    EXPECT_EQ(list.columnForKey(QStringLiteral("saveTime")), 3);
    // An unknown key gives -1, which callers must check before using it as a column.
    EXPECT_EQ(list.columnForKey(QStringLiteral("filePath")), -1);

    // A badge of no known picture shows nothing; no badge shows nothing.
    item->setBadge(QStringLiteral("icnNoSuchBadge|20"));
    // The badge index is still usable because only data has changed since it was made; no row or
    // column was moved.
    EXPECT_FALSE(badge.data(Qt::DecorationRole).isValid());
    item->setBadge(QString());
    EXPECT_FALSE(badge.data(Qt::DecorationRole).isValid());
}

TEST(FileListModel, InvalidItemsAreNeverSelected) {
    QVDArrayController list;
    for (const char* id : {"a", "b", "c", "d"}) list.addItem(listItem(id));
    list.itemAt(1)->setInvalid(true);

    list.selectAll();
    EXPECT_EQ(list.selectionIndexes(), (std::vector<int>{0, 2, 3}));
    EXPECT_FALSE(list.isSelected(list.itemAt(1)));
    EXPECT_FALSE(list.flags(list.index(1, 0)).testFlag(Qt::ItemIsSelectable));

    // Setting the indexes replaces the selection, so rows 0, 2 and 3 go. Row 1 is invalid and is
    // dropped, which leaves nothing selected.
    list.setSelectionIndexes({1});
    EXPECT_TRUE(list.selectionIndexes().empty());

    // An item that becomes invalid leaves the selection.
    list.setSelectionIndexes({2, 3});
    // Watching starts after rows 2 and 3 are selected, so the single signal counted is the one
    // caused by row 2 becoming invalid.
    QSignalSpy changed(list.selectionModel(), &QItemSelectionModel::selectionChanged);
    list.itemAt(2)->setInvalid(true);
    EXPECT_EQ(list.selectionIndexes(), (std::vector<int>{3}));
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(list.selectedItems(), (std::vector<QVDListViewItem*>{list.itemAt(3)}));

    // Selecting an item replaces the selection, here row 3 by row 0, and does not add to it.
    list.selectItem(list.itemAt(0));
    EXPECT_EQ(list.selectionIndexes(), (std::vector<int>{0}));
    list.clearSelection();
    EXPECT_TRUE(list.selectedItems().empty());
}

TEST(FileListModel, ItemsOwnTheirRecordsAndLeaveTheModelWhenRemoved) {
    auto file = record("id-9", '2');
    file->setFileName("元.txt");
    QVDListViewItem item;
    item.setFileData(file.get());
    // Both slots are filled from the same record and each keeps a copy, so the later renaming of
    // the source shows in neither.
    item.setOldFileData(file.get());
    file->setFileName("changed");
    EXPECT_STREQ(item.getFileData()->getFileName(), "元.txt");
    EXPECT_STREQ(item.getOldFileData()->getFileName(), "元.txt");

    QVDArrayController list;
    QVDListViewItem* shown = list.addItem(listItem("x"));
    EXPECT_EQ(shown->controller(), &list);
    // Only changes to an item already in the list are counted. The first name is a change and the
    // second, being equal, must be silent.
    QSignalSpy changed(&list, &QAbstractItemModel::dataChanged);
    shown->setFileName(QStringLiteral("同じ"));
    shown->setFileName(QStringLiteral("同じ"));
    EXPECT_EQ(changed.count(), 1);  // no report without a change
    list.removeAllItems();
    EXPECT_EQ(list.count(), 0);
}

}  // namespace
