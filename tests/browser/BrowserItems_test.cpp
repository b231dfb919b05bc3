/*
 * Drives a browser window's list, tree, navigation, dialogs and overlay by direct calls, then
 * reads back what the controllers hold. BrowserItemsTest builds the browser from records_ and
 * fills the image lists the add calls need; BrowserTreeTest goes on to build the folder trees and
 * keeps a pointer to the my folder node. Tests change records_ after the browser exists and expect
 * the next call to act on it. Tree tests must clear a parent's dummy flag before children can be
 * added to it. The last test instead logs a client in against a fake service and compares the
 * pictures shown.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QMimeData>
#include <QTest>
#include <QTreeView>
#include <QUrl>
#include <string>
#include <vector>

#include "browser/BrowserTestSupport.h"
#include "browser/BrowsingFixture.h"
#include "common/RenderShot.h"
#include "core/Common.h"
#include "core/SyncFolderNoticeList.h"
#include "platform/ui/Prompter.h"
#include "ui/ImageTables.h"
#include "ui/QVDArrayController.h"
#include "ui/QVDCollectionView.h"
#include "ui/QVDItemImageView.h"
#include "ui/QVDItemView.h"
#include "ui/QVDListViewItem.h"
#include "ui/QVDOutlineView.h"
#include "ui/QVDTreeController.h"
#include "ui/QVDTreeNode.h"
#include "ui/QVDWindow.h"

namespace tenmori {
namespace {

using test::BrowserRecords;
using test::idOf;
using test::Item;
using test::TestBrowser;

// The colour expected at even positions of the table, with white at the odd ones. QColor's
// comparison includes alpha, so the opaque 1.0 is part of the value.
const QColor kGrey = QColor::fromRgbF(242 / 255.0, 242 / 255.0, 242 / 255.0, 1.0);

// Tests of this fixture start with an empty list and filled image lists. An item gets into the
// list through add(), or straight through the controller when a test needs a state that add()
// would not produce.
class BrowserItemsTest : public ::testing::Test {
protected:
    void SetUp() override {
        browser_ = test::makeBrowser(records_);
        browser_->initFileListImageList(&large_, &small_);
    }
    // The browser goes first, while records_ and the image lists still exist. Objects it handed to
    // deleteLater are destroyed when their event is delivered, and no event loop is running here.
    // Sending those events by hand, with a null receiver meaning every object, keeps them from
    // firing inside the next test.
    void TearDown() override {
        browser_.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    BrowserViews& v() { return browser_->views; }
    QVDArrayController* list() { return v().arrayController; }

    // Builds a record whose identity comes from the tag alone: two calls with one tag and
    // different names give the same item under two names. Without a name the tag serves as the
    // name too. The path follows the name and the id path follows the id, so a rename changes the
    // first and leaves the second.
    static std::unique_ptr<FileData> record(const std::string& tag, bool folder, const std::string& name = "") {
        Item item = Item::of(folder, '9', '9', 2048);
        item.id = idOf(tag);
        item.name = name.empty() ? tag : name;
        item.path = "//マイフォルダ/" + item.name;
        item.idPath = "//" + idOf("my") + "/" + item.id;
        return item.make();
    }
    // Uses the overload for one record and hands on its result code, 0 for success. A listed id
    // updates its item, so a result of 0 does not mean that the list grew.
    int add(const FileData& file) {
        return browser_->addListViewItem(list(), v().lvIconFileList, v().lvListFileList, &large_, &file);
    }

    // Declared before browser_ so that it is destroyed after it. Tests alter this object to change
    // what the browser works with.
    BrowserRecords records_;
    std::shared_ptr<TestBrowser> browser_;
    ImageList large_;
    ImageList small_;
};

// ---- list items -------------------------------------------------------------------

TEST_F(BrowserItemsTest, AddedItemsTakeTheColourOfTheirPlace) {
    ASSERT_EQ(add(*record("a", false)), 0);
    ASSERT_EQ(add(*record("b", true)), 0);
    ASSERT_EQ(add(*record("c", false)), 0);
    ASSERT_EQ(list()->count(), 3);
    // The colour follows the position and not the kind of item: index 0 grey, 1 white, 2 grey,
    // with the folder in the middle.
    EXPECT_EQ(list()->itemAt(0)->backColor(), kGrey);
    EXPECT_EQ(list()->itemAt(1)->backColor(), QColor(Qt::white));
    EXPECT_EQ(list()->itemAt(2)->backColor(), kGrey);
    EXPECT_EQ(list()->itemAt(0)->imageKey().toStdString(), "file");
    EXPECT_EQ(list()->itemAt(1)->imageKey().toStdString(), "dir");
    // The folder's record also carries 2048 bytes, yet its size text stays empty. For a file 2048
    // / 1024 gives "2.0KB".
    EXPECT_EQ(list()->itemAt(1)->fileSize().toStdString(), "");
    EXPECT_EQ(list()->itemAt(0)->fileSize().toStdString(), "2.0KB");

    // In the icon view every new item is white.
    v().lvListFileList->setHidden(true);
    ASSERT_EQ(add(*record("d", false)), 0);
    EXPECT_EQ(list()->itemAt(3)->backColor(), QColor(Qt::white));

    // A null controller and a null record give the same code, 9005. The second call needs the cast
    // because there is also an overload taking several items, and the test wants the one for a
    // single record.
    EXPECT_EQ(
        browser_->addListViewItem(nullptr, v().lvIconFileList, v().lvListFileList, &large_, record("e", false).get()),
        9005);
    EXPECT_EQ(browser_->addListViewItem(list(), v().lvIconFileList, v().lvListFileList, &large_,
                                        static_cast<const FileData*>(nullptr)),
              9005);
}

TEST_F(BrowserItemsTest, AddingAListedIdUpdatesThatItem) {
    auto original = record("x", false, "旧名.pdf");
    // These three settings are what the second record will lack, so they show which values an
    // update overwrites and which it keeps. Attachment and share status together give the combined
    // badge checked below.
    original->setThumbUrl("/img/icon/pdf.png");
    original->setAttachment(true);
    original->setShareStatus('1');
    ASSERT_EQ(add(*original), 0);
    // This pointer is taken before the second add and read after it. That works only as long as an
    // update changes the listed item in place and does not put a new one there.
    QVDListViewItem* item = list()->itemAt(0);
    // Qt's cacheKey tells whether two handles share the same image data; it does not compare
    // pixels. An equal key later therefore means that the picture was kept, not that a similar one
    // was loaded.
    const qint64 thumbKey = item->thumb().cacheKey();
    ASSERT_EQ(item->badge().toStdString(), "icnBadgeShareAttach|40");

    // The same tag gives the same id, so this is an update under a new name. It has no picture
    // URL, no attachment flag and no share status.
    auto renamed = record("x", false, "新名.pdf");
    renamed->setFileSize(3 * 1048576);
    renamed->setViewOnly(true);
    renamed->setSaveTime("20250102030405");
    ASSERT_EQ(add(*renamed), 0);
    ASSERT_EQ(list()->count(), 1) << "nothing is appended";
    EXPECT_EQ(item->fileName().toStdString(), "新名.pdf");
    // Two icon keys part ways here: the item's own key falls back to "file", as the new record has
    // no picture URL, while the name column below still says "pdf" from the first record.
    EXPECT_EQ(item->imageKey().toStdString(), "file");
    EXPECT_TRUE(item->viewOnly());
    EXPECT_EQ(item->shareStatus(), 0);  // the new record is not shared
    // 3 * 1048576 bytes is exactly 3 MB in steps of 1024, hence "3.0MB".
    EXPECT_EQ(item->fileSize().toStdString(), "3.0MB");
    EXPECT_EQ(item->saveTime().toStdString(), "2025/01/02 03:04:05");
    EXPECT_STREQ(item->getFileData()->getFileName(), "新名.pdf");
    // The picture, the attachment flag and the badge stay; the name column
    // shows the new name with the icon it had.
    EXPECT_EQ(item->thumb().cacheKey(), thumbKey);
    EXPECT_TRUE(item->attachment());
    EXPECT_EQ(item->badge().toStdString(), "icnBadgeShareAttach|40");
    EXPECT_EQ(item->fileNameThumb().toStdString(), "新名.pdf|pdf");

    // A folder keeps its texts.
    auto folder = record("f", true, "フォルダ");
    ASSERT_EQ(add(*folder), 0);
    auto folderAgain = record("f", true, "フォルダ2");
    // The new time differs from the first record's, so the check below can tell that a folder's
    // update took the name but left the time text alone.
    folderAgain->setSaveTime("20250101000000");
    ASSERT_EQ(add(*folderAgain), 0);
    EXPECT_EQ(list()->itemAt(1)->fileName().toStdString(), "フォルダ2");
    EXPECT_EQ(list()->itemAt(1)->saveTime().toStdString(), "2024/01/31 23:59:58");
}

TEST_F(BrowserItemsTest, RemovingItemsByIdFromTheEnd) {
    // The items go straight into the controller because add() would turn the second "dup" into an
    // update of the first, and the test needs one id listed twice.
    for (const char* tag : {"a", "dup", "b", "dup", "c"}) {
        auto file = record(tag, false, std::string(tag) + ".txt");
        QVDArrayController::Items one;
        auto item = std::make_unique<QVDListViewItem>();
        item->setFileData(file.get());
        item->setFileName(QString::fromUtf8(file->getFileName()));
        one.push_back(std::move(item));
        list()->addItems(std::move(one));
    }
    list()->addItem(std::make_unique<QVDListViewItem>());  // an item without record is skipped
    // The list is a, dup, b, dup, c and an item without record. The search runs from the end, so
    // the dup at index 3 goes and the one at index 1 stays; c.txt moves up from index 4 to 3.
    browser_->deleteListViewItem(list(), v().lvIconFileList, v().lvListFileList, record("dup", false).get());
    ASSERT_EQ(list()->count(), 5);
    EXPECT_EQ(list()->itemAt(1)->fileName().toStdString(), "dup.txt") << "only the last one goes";
    EXPECT_EQ(list()->itemAt(3)->fileName().toStdString(), "c.txt");

    // Several at once: the rows are coloured again.
    BrowserItems items = {BrowserItem::fromFileData(*record("a", false)),
                          BrowserItem::fromFileData(*record("c", false))};
    // From a, dup, b, c and the bare item, two ids are removed and dup, b and the bare item
    // remain. Their colours must follow the new positions: dup was at index 1 and is now at 0, so
    // it has to be grey. The false at the end selects the items' present records for the
    // comparison.
    browser_->deleteListViewItem(list(), v().lvIconFileList, v().lvListFileList, items, false);
    ASSERT_EQ(list()->count(), 3);
    EXPECT_EQ(list()->itemAt(0)->fileName().toStdString(), "dup.txt");
    EXPECT_EQ(list()->itemAt(0)->backColor(), kGrey);
    EXPECT_EQ(list()->itemAt(1)->backColor(), QColor(Qt::white));
    EXPECT_EQ(list()->itemAt(2)->backColor(), kGrey);
}

TEST_F(BrowserItemsTest, RemovingByThePreviousRecordOfAMovedItem) {
    ASSERT_EQ(add(*record("old-id", false, "a.txt")), 0);
    ASSERT_EQ(add(*record("other", false, "b.txt")), 0);
    // The item as a move left it: its record has the new id, the previous
    // record the old one.
    QVDListViewItem moved;
    moved.setFileData(record("new-id", false, "a.txt").get());
    // Both records have the same name and path and differ in the id, so the outcome below depends
    // on which of the two ids is looked up.
    moved.setOldFileData(record("old-id", false, "a.txt").get());
    const BrowserItems items = {BrowserItem::fromListItem(moved)};
    // With false the lookup uses "new-id", which no row has, and both rows stay. With true it uses
    // the previous record's "old-id", finds the row of a.txt and removes it.
    browser_->deleteListViewItem(list(), v().lvIconFileList, v().lvListFileList, items, false);
    EXPECT_EQ(list()->count(), 2) << "the new id is not listed";
    browser_->deleteListViewItem(list(), v().lvIconFileList, v().lvListFileList, items, true);
    ASSERT_EQ(list()->count(), 1);
    EXPECT_EQ(list()->itemAt(0)->fileName().toStdString(), "b.txt");
}

// Adding a list of items is not all or nothing. The items before the failing one stay listed, and
// the ones after it are not tried.
TEST_F(BrowserItemsTest, AddingSeveralStopsAtTheFirstFailure) {
    auto broken = record("broken", false);
    // A negative size makes the add of this one record fail, and its code 9005 becomes the result
    // of the whole call.
    broken->setFileSize(-1);
    const BrowserItems items = {BrowserItem::fromFileData(*record("a", false)), BrowserItem::fromFileData(*broken),
                                BrowserItem::fromFileData(*record("c", false))};
    // "a" is added, "broken" fails and "c" is not reached, which leaves a count of 1. A rollback
    // would give 0, and skipping the bad item would give 2.
    EXPECT_EQ(browser_->addListViewItem(list(), v().lvIconFileList, v().lvListFileList, &large_, items), 9005);
    EXPECT_EQ(list()->count(), 1);
}

// ---- sync-folder update marks in the list -------------------------------------------

TEST_F(BrowserItemsTest, UnseenSyncFolderUpdatesAreBadgedAndOpenedOnesForgotten) {
    // Used here for the path of the account's notice file. The test writes and reads the file
    // itself, so it also pins the format: one folder id on each line, with a newline after the
    // last.
    SyncFolderNoticeList notices(BrowserRecords::kAccount);
    std::string path;
    ASSERT_EQ(notices.getFilepath(&path, kLocationDataFolder, true), 0);
    // The ids of the folders with unseen updates. syncB is not on the page listed first, so its
    // line has to survive that listing and go with the second one.
    test::writeWholeFile(path, idOf("syncA") + "\n" + idOf("syncB") + "\n");

    FileList page;
    for (const char* tag : {"syncA", "syncC"}) {
        Item item = Item::of(true, '9', 'd');
        item.id = idOf(tag);
        item.name = tag;
        item.path = std::string("//契約者間同期フォルダ/") + tag;
        item.idPath = "//" + idOf("sync") + "/" + item.id;
        page.addFileData(item.make().get());
    }
    ASSERT_EQ(browser_->dispFileList(list(), v().lvIconFileList, v().lvListFileList, v().tableViewFileList,
                                     v().btnDispIcon, v().btnDispList, &page, 0, &large_),
              0);
    // syncA is in the file and on the page, so it gets the mark and the badge. syncC is on the
    // page but not in the file and stays plain.
    EXPECT_TRUE(list()->itemAt(0)->syncFolderUpdate());
    EXPECT_EQ(list()->itemAt(0)->badge().toStdString(), "icnUpdateBadge|20");
    EXPECT_FALSE(list()->itemAt(1)->syncFolderUpdate());

    // Listing inside folder B marks B as seen, in the file too.
    FileList inside;
    Item file = Item::of(false, '9', '9', 10);
    file.id = idOf("file");
    file.name = "f.txt";
    file.path = "//契約者間同期フォルダ/syncB/f.txt";
    // The id path is where syncB's id appears: nothing else in this test tells the browser which
    // folder is open. It has to be recognised from the listed file's place.
    file.idPath = "//" + idOf("sync") + "/" + idOf("syncB") + "/" + file.id;
    inside.addFileData(file.make().get());
    ASSERT_EQ(browser_->dispFileList(list(), v().lvIconFileList, v().lvListFileList, v().tableViewFileList,
                                     v().btnDispIcon, v().btnDispList, &inside, 0, &large_),
              0);
    // Only syncB's line is gone. syncA was shown with its badge but not entered, and being shown
    // does not count as seen.
    EXPECT_EQ(test::readWholeFile(path), idOf("syncA") + "\n");
    // The file belongs to the account the other tests use too. Left behind, its marks would turn
    // up in their listings.
    test::removeTree(path);
}

// ---- tree nodes ----------------------------------------------------------------------

class BrowserTreeTest : public BrowserItemsTest {
protected:
    // The base set-up must run first, since it creates browser_. When an ASSERT fails in SetUp,
    // googletest skips the test body, so a test does not run with my_ still null after a failed
    // listing.
    void SetUp() override {
        BrowserItemsTest::SetUp();
        records_.login.setPlan('2');
        ASSERT_EQ(browser_->dispFolderList(v().treeControllerOnlineStorage, v().outlineViewOnlineStorage,
                                           v().treeControllerSecuritySpace, v().outlineViewSecuritySpace),
                  0);
        my_ = v().treeControllerOnlineStorage->rootNode(0)->childAt(0);
    }
    // The parent is given as a record and not as a node: the browser has to find the node itself.
    // A refused add shows in the child count alone, so tests check that.
    void addNode(const FileData& parent, const FileData& folder) {
        browser_->addTreeNode(v().treeControllerOnlineStorage, v().outlineViewOnlineStorage, &parent, &folder);
    }
    // Borrowed from the online storage controller's tree and valid as long as that node stays in
    // it.
    QVDTreeNode* my_ = nullptr;
};

TEST_F(BrowserTreeTest, FolderNodesAreAddedUnderFetchedParentsOnce) {
    auto sub = record("sub", true, "2024年度");
    // The parent's children were never fetched: the folder appears when it opens.
    addNode(records_.myFolder, *sub);
    // The dummy flag is still set here, meaning that the children are not known yet. Adding one
    // now would make a partial list look like a fetched one.
    EXPECT_EQ(my_->childCount(), 0);

    // Clearing the flag says that the children are known, here that there are none. From now on an
    // add has to put the node in.
    my_->setChildDummyFlg(false);
    addNode(records_.myFolder, *sub);
    ASSERT_EQ(my_->childCount(), 1);
    const QVDTreeNode* node = my_->childAt(0);
    // The node's name holds the title and the icon key joined by a bar. Without a picture URL a
    // folder gets the key "dir".
    EXPECT_EQ(node->name().toStdString(), "2024年度|dir");
    EXPECT_EQ(node->fullPath().toStdString(), "オンラインストレージ/マイフォルダ/2024年度");
    // The new node starts in the state its parent had before: children unknown, but not a leaf, so
    // that it can be opened to fetch them.
    EXPECT_TRUE(node->childDummyFlg());
    EXPECT_FALSE(node->isLeaf());
    // The first child node opens its parent.
    EXPECT_TRUE(v().outlineViewOnlineStorage->isExpanded(v().treeControllerOnlineStorage->indexForNode(my_)));

    addNode(records_.myFolder, *sub);
    EXPECT_EQ(my_->childCount(), 1) << "not twice";
    addNode(records_.myFolder, *record("file", false));
    EXPECT_EQ(my_->childCount(), 1) << "files are no tree nodes";
    auto other = record("sub2", true, "資料");
    // The key is the file name of the picture without its ending: "dir_group.png" gives
    // "dir_group".
    other->setThumbUrl("/img/icon/dir_group.png");
    addNode(records_.myFolder, *other);
    ASSERT_EQ(my_->childCount(), 2);
    EXPECT_EQ(my_->childAt(1)->imageKey().toStdString(), "dir_group");

    // A parent known by its path but with another id is not the parent.
    auto impostor = record("zzz", true, "マイフォルダ");
    // record() would have put this one below the my folder, so the path is set to the my folder's
    // own. Now the path matches and the id does not, and the add must be refused. Otherwise the
    // child would land under the wrong folder.
    impostor->setFilePath("//マイフォルダ");
    addNode(*impostor, *record("sub3", true, "x"));
    EXPECT_EQ(my_->childCount(), 2);

    // Deeper: under the node just added, once its children are known.
    my_->childAt(0)->setChildDummyFlg(false);
    auto deeper = record("deep", true, "月次");
    // record() builds paths directly below the my folder, so the deeper place has to be set by
    // hand.
    deeper->setFilePath("//マイフォルダ/2024年度/月次");
    addNode(*sub, *deeper);
    EXPECT_EQ(my_->childAt(0)->childCount(), 1);
}

// A node is removed only when the path leads to it and its id agrees. Either one alone must leave
// the tree untouched, which the cases below try in turn.
TEST_F(BrowserTreeTest, FolderNodesAreRemovedByPathAndId) {
    my_->setChildDummyFlg(false);
    auto a = record("a", true, "A");
    auto b = record("b", true, "B");
    addNode(records_.myFolder, *a);
    addNode(records_.myFolder, *b);
    ASSERT_EQ(my_->childCount(), 2);
    // Same path, other id: stays.
    auto sameName = record("not-a", true, "A");
    // The path leads to the node of A, but the ids differ: a different folder that has the same
    // name must not take the node with it.
    browser_->deleteTreeNode(v().treeControllerOnlineStorage, v().outlineViewOnlineStorage, sameName.get());
    EXPECT_EQ(my_->childCount(), 2);
    browser_->deleteTreeNode(v().treeControllerOnlineStorage, v().outlineViewOnlineStorage, a.get());
    ASSERT_EQ(my_->childCount(), 1);
    EXPECT_EQ(my_->childAt(0)->title().toStdString(), "B");

    // By the record the item had before it was renamed.
    QVDListViewItem renamed;
    // The id is the same in both records; just the name, and with it the path, differs. The last
    // argument of the calls below picks the record that is looked up.
    auto newB = record("b", true, "B2");
    renamed.setFileData(newB.get());
    renamed.setOldFileData(b.get());
    // With false the path ends in "B2", and no node is there, although B has the right id. With
    // true it ends in "B", the path and the id both match, and the node goes.
    browser_->deleteTreeNode(v().treeControllerOnlineStorage, v().outlineViewOnlineStorage,
                             v().treeControllerSecuritySpace, v().outlineViewSecuritySpace,
                             {BrowserItem::fromListItem(renamed)}, false);
    EXPECT_EQ(my_->childCount(), 1) << "the new path is not in the tree";
    browser_->deleteTreeNode(v().treeControllerOnlineStorage, v().outlineViewOnlineStorage,
                             v().treeControllerSecuritySpace, v().outlineViewSecuritySpace,
                             {BrowserItem::fromListItem(renamed)}, true);
    EXPECT_EQ(my_->childCount(), 0);
}

TEST_F(BrowserTreeTest, SecurityAreaItemsGoToTheirOwnTree) {
    QVDTreeNode* manual = v().treeControllerSecuritySpace->rootNode(0)->childAt(0);
    ASSERT_EQ(manual->title().toStdString(), "手動バックアップ");
    Item backup = Item::of(true, '8', '8');
    backup.id = idOf("pc9");
    backup.name = "PC-09";
    backup.path = "//手動バックアップ/PC-09";
    auto pc = backup.make();
    pc->setStorageSubFolder('4');
    // Without this the final count of 0 for my_ would prove nothing, since a parent with unknown
    // children takes none anyway.
    my_->setChildDummyFlg(false);
    // One call gets both trees, one parent and two items of different kinds. PC-09 goes under the
    // manual backup root. M belongs to the online tree, where the given parent does not exist, so
    // M is added nowhere.
    browser_->addTreeNode(v().treeControllerOnlineStorage, v().outlineViewOnlineStorage,
                          v().treeControllerSecuritySpace, v().outlineViewSecuritySpace,
                          browser_->virtualManualbackupfolderData(),
                          {BrowserItem::fromFileData(*pc), BrowserItem::fromFileData(*record("m", true, "M"))});
    ASSERT_EQ(manual->childCount(), 1);
    EXPECT_EQ(manual->childAt(0)->title().toStdString(), "PC-09");
    EXPECT_EQ(my_->childCount(), 0) << "the online item's parent is not the virtual root";
}

// The two virtual roots get their children from the account's records, filled in here after the
// trees were built.
TEST_F(BrowserTreeTest, ChildrenOfTheVirtualBackupRoots) {
    for (const char* name : {"pc-1", "pc-2", "pc-3"}) {
        FileData entry;
        entry.setFileId(idOf(name).c_str());
        entry.setFileName(name);
        entry.setFileKind('1');
        entry.setFileType('3');
        records_.autoList.addFileData(&entry);
    }
    FileData mine;
    mine.setFileName("自分のPC");
    mine.setFileKind('1');
    mine.setManualbackupfolder(true);
    records_.manualList.addFileData(&mine);
    // The order under the security root is fixed: manual backup is child 0, automatic backup is
    // child 1.
    QVDTreeNode* root = v().treeControllerSecuritySpace->rootNode(0);
    QVDTreeNode* manual = root->childAt(0);
    QVDTreeNode* automatic = root->childAt(1);

    ASSERT_EQ(browser_->dispSecuritySpaceFolderListDummy(manual), 0);
    ASSERT_EQ(manual->childCount(), 1);
    // Entries under the manual root get the key "ManualUserFolder", and their own children count
    // as not yet fetched.
    EXPECT_EQ(manual->childAt(0)->name().toStdString(), "自分のPC|ManualUserFolder");
    EXPECT_TRUE(manual->childAt(0)->childDummyFlg());

    ASSERT_EQ(browser_->dispSecuritySpaceFolderListDummy(automatic), 0);
    EXPECT_EQ(automatic->childCount(), 3);
    EXPECT_EQ(automatic->childAt(2)->fullPath().toStdString(), "セキュリティ領域（フォルダ）/自動バックアップ/pc-3");
    // The second call must clear the old children first: three entries listed twice have to stay
    // three and not become six.
    ASSERT_EQ(browser_->dispSecuritySpaceFolderListDummy(automatic), 0);
    EXPECT_EQ(automatic->childCount(), 3) << "replaced, not added";

    // A user's automatic-backup root gets no children here.
    records_.login.setAuthority('1');
    automatic->removeAllChildren();
    ASSERT_EQ(browser_->dispSecuritySpaceFolderListDummy(automatic), 0);
    EXPECT_EQ(automatic->childCount(), 0);
}

TEST_F(BrowserTreeTest, LoadingAnimationStepsAndRestoresTheKey) {
    int ticks = 0;
    // What the timer runs on each tick: it moves the key one frame on and rebuilds the name, since
    // the name contains the key and would otherwise keep showing the old picture.
    auto step = [&ticks](QVDTreeNode* node) {
        ++ticks;
        node->setImageKey(QString::fromUtf8(browser::nextRunningFrame(node->imageKey().toUtf8().constData())));
        node->rebuildName();
    };
    // Starting the animation saves the node's own key in tmpImageKey before the frames overwrite
    // imageKey. Hiding it puts that key back.
    browser_->dispLoadingTreeIcon(my_, step);
    ASSERT_NE(my_->timer(), nullptr);
    EXPECT_EQ(my_->timer()->interval(), 70);
    EXPECT_EQ(my_->tmpImageKey().toStdString(), "dir_my");
    // Two ticks take at least 140 ms, and the limit of 2000 leaves room for a slow machine. With
    // the second tick the frame function also has to continue from a key it returned itself.
    ASSERT_TRUE(QTest::qWaitFor([&] { return ticks >= 2; }, 2000));
    EXPECT_TRUE(my_->imageKey().startsWith(QStringLiteral("Running_")));
    // Asked again while it runs: the node's own key is still the one kept.
    browser_->dispLoadingTreeIcon(my_, step);
    EXPECT_EQ(my_->tmpImageKey().toStdString(), "dir_my");
    // Hiding stops and drops the timer, restores the key, rebuilds the name with it and empties
    // the saved key.
    browser_->hideLoadingTreeIcon(my_);
    EXPECT_EQ(my_->timer(), nullptr);
    EXPECT_EQ(my_->name().toStdString(), "マイフォルダ|dir_my");
    EXPECT_EQ(my_->tmpImageKey().toStdString(), "");
    // Hiding a node that is not animating leaves its key.
    browser_->hideLoadingTreeIcon(my_);
    EXPECT_EQ(my_->imageKey().toStdString(), "dir_my");
}

// ---- navigation -------------------------------------------------------------------------

TEST_F(BrowserItemsTest, PageJumpAcceptsOnlyPagesOfTheList) {
    auto folder = record("folder", true);
    // A jump lists the current folder at another page, so one has to be set. Its id is looked for
    // in the listing below.
    browser_->setCurrentFolder(*folder);
    // Each case starts on page 2 of 5. Outside 1 to 5, or when no number was typed, the answer is
    // 1142. "2" is accepted with 0 but lists nothing, as that page is already shown. "5" and "1"
    // are the two ends of the range and do list.
    const struct {
        const char* typed;
        int result;
        int64_t pageAfter;
        bool listed;
    } cases[] = {
        {"0", 1142, 2, false},  {"abc", 1142, 2, false}, {"", 1142, 2, false}, {"6", 1142, 2, false},
        {"-1", 1142, 2, false}, {"2", 0, 2, false},      {"5", 0, 5, true},    {"1", 0, 1, true},
    };
    for (const auto& c : cases) {
        // Both are reset because a successful jump changes the current page and leaves a listing
        // behind.
        browser_->setPages(2, 5);
        browser_->listings.clear();
        v().txtCurrentPage->setText(QString::fromUtf8(c.typed));
        EXPECT_EQ(browser_->pageJump(v().txtCurrentPage), c.result) << c.typed;
        EXPECT_EQ(browser_->currentPage(), c.pageAfter) << c.typed;
        // The listing is read by index below, so a wrong count has to stop the test here.
        ASSERT_EQ(browser_->listings.size(), c.listed ? 1u : 0u) << c.typed;
        if (c.listed) {
            EXPECT_EQ(browser_->listings[0].fileId, idOf("folder"));
            EXPECT_EQ(browser_->listings[0].page, c.pageAfter);
            // Turning a page stays in the same folder and must not add a step to the history.
            EXPECT_FALSE(browser_->listings[0].addHistory);
        }
        if (c.result != 0) {
            // After a refusal the field is set back to the page really shown, so it does not keep
            // "abc" or "6".
            EXPECT_EQ(v().txtCurrentPage->text().toStdString(), "2") << c.typed;
        }
    }
    // A listing that cannot start leaves the page shown.
    browser_->setPages(2, 5);
    // Makes the listing itself refuse. Page 4 is valid, so this is the other way to fail: the page
    // must not change before the listing has started, and the field goes back to "2" here as well.
    browser_->listingResult = 1145;
    v().txtCurrentPage->setText(QStringLiteral("4"));
    EXPECT_EQ(browser_->pageJump(v().txtCurrentPage), 1145);
    EXPECT_EQ(browser_->currentPage(), 2);
    EXPECT_EQ(v().txtCurrentPage->text().toStdString(), "2");
}

TEST_F(BrowserItemsTest, GoingToAFolderReloadingAndHistory) {
    // A state with every value away from its start: mode 2, a keyword and page 3. Going to a
    // folder has to reset all of them, or the new folder would be listed as a search result or at
    // a page it may not have.
    browser_->setFileListApiMode(2);
    browser_->setSearchKeyword("見積");
    browser_->setPages(3, 4);
    EXPECT_EQ(browser_->gotoFileId(idOf("target").c_str(), true), 0);
    EXPECT_EQ(browser_->fileListApiMode(), 1);
    EXPECT_EQ(browser_->currentPage(), 1);
    EXPECT_EQ(browser_->searchKeyword(), "");
    ASSERT_EQ(browser_->listings.size(), 1u);
    EXPECT_EQ(browser_->listings[0].fileId, idOf("target"));
    EXPECT_TRUE(browser_->listings[0].addHistory);
    EXPECT_EQ(browser_->listings[0].dispMode, 0);

    // Reload: the folder shown, without history; never the virtual roots.
    browser_->listings.clear();
    browser_->setCurrentFolder(*record("shown", true));
    browser_->reloadFileList(true);
    ASSERT_EQ(browser_->listings.size(), 1u);
    EXPECT_EQ(browser_->listings[0].fileId, idOf("shown"));
    // The argument of the reload arrives as the listing's sleep flag.
    EXPECT_TRUE(browser_->listings[0].sleep);
    EXPECT_FALSE(browser_->listings[0].addHistory);
    for (const FileData* root : {browser_->virtualManualbackupfolderData(), browser_->virtualAutobackupfolderData()}) {
        browser_->setCurrentFolder(*root);
        browser_->reloadFileList(false);
    }
    // The one listing is still that of the reload above. For the virtual roots no request went
    // out, as a second entry would show.
    EXPECT_EQ(browser_->listings.size(), 1u);

    // Eleven additions against a limit of ten: h1, the oldest, drops out and h2 moves to the
    // front.
    for (int i = 1; i <= 11; ++i) browser_->addHistory(record("h" + std::to_string(i), true).get());
    EXPECT_EQ(browser_->history().count(), 10);
    EXPECT_EQ(browser_->history().entries().front(), idOf("h2"));

    // Select all.
    for (const char* tag : {"a", "b", "c"}) add(*record(tag, false));
    browser_->allSelectedFileList(list());
    EXPECT_EQ(list()->selectedItems().size(), 3u);
}

// ---- records made with the window ---------------------------------------------------------

TEST_F(BrowserItemsTest, VirtualRootRecords) {
    // The two roots are records the browser makes itself. They differ in id, name and the manual
    // or automatic mark, and the loop checks the rest of the fields alike for both.
    const struct {
        const FileData* record;
        const char* id;
        const char* name;
        bool manual;
    } cases[] = {
        {browser_->virtualManualbackupfolderData(), "virtualManualbackupfolder", "手動バックアップ", true},
        {browser_->virtualAutobackupfolderData(), "virtualAutobackupfolder", "自動バックアップ", false},
    };
    for (const auto& c : cases) {
        ASSERT_NE(c.record, nullptr);
        EXPECT_STREQ(c.record->getFileId(), c.id);
        EXPECT_STREQ(c.record->getFileName(), c.name);
        EXPECT_EQ(std::string(c.record->getFilePath()), std::string("//") + c.name);
        EXPECT_EQ(std::string(c.record->getFileIdPath()), std::string("//") + c.id);
        EXPECT_EQ(c.record->getFileKind(), '1');
        EXPECT_EQ(c.record->getFolderFlg(), '1');
        EXPECT_STREQ(c.record->getAccountId(), BrowserRecords::kAccount);
        // The two marks exclude each other: a root is either the manual or the automatic one. Both
        // belong to the security area.
        EXPECT_EQ(c.record->isVirtualManualbackupfolder(), c.manual);
        EXPECT_EQ(c.record->isVirtualAutobackupfolder(), !c.manual);
        EXPECT_TRUE(c.record->isSecuritySpace());
    }
    ImageList tree;
    ASSERT_EQ(browser_->initTreeImageList(&tree), 0);
    // The tree's list is larger than the file list's 26 pictures by 7. It contains the Running_
    // frames that the loading animation steps through.
    EXPECT_EQ(tree.size(), 26 + 7);
    EXPECT_FALSE(tree.value(QStringLiteral("Running_3")).isNull());
    EXPECT_FALSE(tree.value(QStringLiteral("dir_my")).isNull());
    EXPECT_EQ(large_.size(), 26);
    // The two lists answer to the same keys with pictures of different sizes, so an item's key
    // works in both views.
    EXPECT_GT(large_.value(QStringLiteral("pdf")).width(), small_.value(QStringLiteral("pdf")).width());
    EXPECT_EQ(browser_->initTreeImageList(nullptr), 9005);
}

// ---- move questions, paste sources, overlay ---------------------------------------------

TEST_F(BrowserItemsTest, MoveQuestions) {
    // None means that no answer is queued, because that dialog is not expected in the case. It
    // does not stand for a declined dialog.
    enum Answer { None, Yes, No };
    // The first two flags are the input, the answers follow in the order the dialogs come, and the
    // rest is expected. Hiding affects the 1401 question alone: in the last case the warning 1151
    // still appears although the flag is set. In the cancelled case the ticked box is ignored.
    const struct {
        const char* what;
        bool warning;
        bool hidden;
        Answer warningAnswer;
        Answer infoAnswer;
        bool infoChecked;
        bool result;
        std::vector<int> codes;
        bool hiddenAfter;
    } cases[] = {
        {"confirmed", false, false, None, Yes, false, true, {1401}, false},
        {"confirmed, not again", false, false, None, Yes, true, true, {1401}, true},
        {"cancelled with the box ticked: nothing stored", false, false, None, No, true, false, {1401}, false},
        {"hidden: no dialog", false, true, None, None, false, true, {}, true},
        {"auto-delete warning declined", true, false, No, None, false, false, {1151}, false},
        {"auto-delete warning accepted, then confirmed", true, false, Yes, Yes, false, true, {1151, 1401}, false},
        {"auto-delete warning accepted while hidden", true, true, Yes, None, false, true, {1151}, true},
    };
    for (const auto& c : cases) {
        // A new recorder for each case, so that prompts and unused answers do not carry over to
        // the next.
        RecordingPrompter prompter;
        ScopedPrompter scope(prompter);
        records_.moveSettings.setHideMoveConfirmFlg(c.hidden);
        // Saved before the question is asked, and for each case, since an earlier case may have
        // stored the opposite.
        ASSERT_EQ(records_.moveSettings.save(), 0);
        // Answers are used in the order they were queued, so the warning's has to go in before the
        // question's.
        if (c.warningAnswer != None) prompter.answerNext(c.warningAnswer == Yes);
        if (c.infoAnswer != None) prompter.answerNext(c.infoAnswer == Yes, c.infoChecked);
        EXPECT_EQ(browser_->showMoveConfirmDialog(c.warning), c.result) << c.what;
        std::vector<std::string> texts;
        std::vector<int> codes;
        for (const RecordedPrompt& p : prompter.prompts()) {
            // The message ids in the texts tell the dialogs apart. An unknown dialog becomes -1,
            // which is in none of the expected lists and so fails the comparison.
            codes.push_back(p.text.contains(QStringLiteral("MWPCJ010"))   ? 1151
                            : p.text.contains(QStringLiteral("MIPCJ038")) ? 1401
                                                                          : -1);
        }
        EXPECT_EQ(codes, c.codes) << c.what;
        // One code is pushed for each prompt, so when there are prompts codes is not empty and
        // back() is valid. The checkbox belongs to the 1401 question only.
        if (!prompter.prompts().empty() && codes.back() == 1401) {
            EXPECT_EQ(prompter.last().dialog.checkboxText.toStdString(), "次回以降表示しない");
        }
        // Loaded into a new object, so the check sees what was stored and not what records_ holds
        // in memory.
        MoveSettings stored(BrowserRecords::kAccount);
        ASSERT_EQ(stored.load(), 0);
        EXPECT_EQ(stored.getHideMoveConfirmFlg(), c.hiddenAfter) << c.what;
    }
}

TEST_F(BrowserItemsTest, PasteSourcesAndTheRetrievingOverlay) {
    // The clipboard is shared by the whole process, so the test empties it before and after its
    // use.
    QApplication::clipboard()->clear();
    EXPECT_FALSE(browser_->checkMoveCopyFiles());
    // setMimeData takes ownership of the object, so it is not deleted here.
    auto* files = new QMimeData;
    files->setUrls({QUrl::fromLocalFile(QStringLiteral("/tmp/a.txt"))});
    QApplication::clipboard()->setMimeData(files);
    EXPECT_TRUE(browser_->checkMoveCopyFiles());
    auto* web = new QMimeData;
    // A URL alone is not enough: it has to name a local file for a paste to be possible.
    web->setUrls({QUrl(QStringLiteral("https://example.invalid/a"))});
    QApplication::clipboard()->setMimeData(web);
    EXPECT_FALSE(browser_->checkMoveCopyFiles());
    // The system clipboard still holds the web address, so the true below comes from the browser's
    // own items.
    browser_->setClipboardItems({BrowserItem::fromFileData(*record("a", false))});
    EXPECT_TRUE(browser_->checkMoveCopyFiles());
    QApplication::clipboard()->clear();

    QVDWindow* window = browser_->window();
    window->show();
    // The size and its limits are noted before the overlay opens: they are compared while it is
    // open and after it has closed, and the size is restored at the end.
    const QSize before = window->size();
    const QSize least = window->minimumSize();
    const QSize most = window->maximumSize();
    // Counts the window's direct children. The overlay adds exactly one, so a second layer would
    // show up as a difference of two.
    const auto views = [window] { return window->findChildren<QWidget*>(Qt::FindDirectChildrenOnly).size(); };
    const auto viewsBefore = views();
    browser_->dispRetrieving();
    ASSERT_TRUE(browser_->loadingScreenOpen());
    // The window keeps its size limits meanwhile and may be resized.
    EXPECT_EQ(window->minimumSize(), least);
    EXPECT_EQ(window->maximumSize(), most);
    window->resize(before.width() + 40, before.height());
    EXPECT_EQ(window->width(), before.width() + 40);
    browser_->dispRetrieving();  // once is enough: one layer
    EXPECT_EQ(views(), viewsBefore + 1);
    browser_->hideRetrieving();
    EXPECT_FALSE(browser_->loadingScreenOpen());
    // No events are processed between hiding and counting, so the layer has to be out of the
    // window at once and not wait for a later deletion.
    EXPECT_EQ(views(), viewsBefore);
    browser_->closeLoadingScreen();  // nothing open: nothing changes
    EXPECT_EQ(window->minimumSize(), least);
    EXPECT_EQ(window->maximumSize(), most);
    window->resize(before);
    window->hide();
}

// ---- names holding a bar -----------------------------------------------------------

class BarNamesTest : public test::BrowsingFixture {};

// A "|" is an ordinary character of a name, wherever it stands: the list
// (name column), the icons view and the tree show such a name whole, with
// the icon a name without it gets.
TEST_F(BarNamesTest, NamesHoldingBarsAreShownWholeWithTheirIcons) {
    struct Case {
        const char* name;
        bool folder;
    };
    // Bars at the start, in the middle, at the end, doubled and alone, for files and folders.
    // Names and icon keys are joined by a bar elsewhere, as in "新名.pdf|pdf". For "a|b.txt" a cut
    // at the first bar would show "a" and take the wrong text for the key.
    const Case cases[] = {
        {"a|b.txt", false}, {"|先頭.txt", false}, {"末尾.txt|", false}, {"a||b|c.txt", false},
        {"|", false},       {"x|y", true},        {"|上|", true},       {"||", true},
    };
    const std::string my = myFolderId();
    // The files are put into the service's state before the client starts, so the first listing
    // already contains them.
    svc().withState([&](fake::ServiceState& s) {
        // A name without a bar and with the same type as the others. It provides the icon they are
        // compared with, so a difference can only come from the name.
        s.addFile(my, "参照.txt", "plain").fileType = '9';
        for (const Case& c : cases) {
            if (!c.folder) s.addFile(my, c.name, "bar").fileType = '9';
        }
        return 0;
    });
    addFolder(my, "参照");
    for (const Case& c : cases) {
        if (c.folder) addFolder(my, c.name);
    }
    std::unique_ptr<test::LoggedInClient> client;
    // The helper uses fatal assertions, and these leave only the helper itself. Without the
    // wrapper the test would go on and use an empty client.
    ASSERT_NO_FATAL_FAILURE(startClient(&client));
    test::TestBrowserWindow* browser = client->browser();
    ASSERT_NE(browser, nullptr);
    ASSERT_EQ(listedFolderName(browser), "マイフォルダ");
    // The tree's my folder opened and the icons view shown; the icons of
    // the list and of the tree as their pictures' workers leave them.
    QVDTreeController* tree = browser->views.treeControllerOnlineStorage;
    QVDTreeNode* myNode = childNamed(browser, nullptr, "マイフォルダ");
    ASSERT_NE(myNode, nullptr);
    // Opening the node starts fetching its children, which the tree checks below need, so the test
    // waits before it goes on.
    browser->views.outlineViewOnlineStorage->expand(tree->indexForNode(myNode));
    ASSERT_TRUE(waitIdle(browser));
    browser->btnDispIcon_Click();
    ASSERT_TRUE(waitIdle(browser));
    const std::shared_ptr<BrowserWorkers> workers = browser->workers();
    // The pictures have workers of their own. Icons read before these finish could still be
    // interim ones, and the comparisons would depend on timing.
    ASSERT_TRUE(test::spinUntil([&] { return !workers->fileListThumb.busy && !workers->thumb.busy; }));

    QVDArrayController* list = browser->views.arrayController;
    const int nameColumn = list->columnForKey(QStringLiteral("fileNameThumb"));
    ASSERT_GE(nameColumn, 0);
    auto cell = [&](const std::string& name, int role) {
        return list->data(list->index(rowOf(browser, name), nameColumn), role);
    };
    // Turned into a QImage because images compare by content, whereas two pixmaps cannot be
    // compared that way.
    auto picture = [](const QVariant& value) { return value.value<QPixmap>().toImage(); };
    QVDCollectionView* grid = browser->views.collectionViewFileList;
    // Both views show the same rows in the same order, and largeIcon below uses a list row as an
    // index into the grid. With different counts that index could be out of range.
    ASSERT_EQ(grid->count(), list->count());
    auto largeIcon = [&](const std::string& name) {
        const int row = rowOf(browser, name);
        // A missing name gives row -1, which as size_t would be a huge index. The empty image
        // returned instead differs from any real icon.
        return row < 0 ? QImage() : grid->itemViews()[static_cast<size_t>(row)]->pictureView()->image().toImage();
    };
    QVDTreeNode* plainNode = childNamed(browser, myNode, "参照");
    ASSERT_NE(plainNode, nullptr);
    const QImage fileIcon = picture(cell("参照.txt", Qt::DecorationRole));
    const QImage folderIcon = picture(cell("参照", Qt::DecorationRole));
    const QImage largeFileIcon = largeIcon("参照.txt");
    const QImage largeFolderIcon = largeIcon("参照");
    const QImage nodeIcon = picture(tree->data(tree->indexForNode(plainNode), Qt::DecorationRole));
    // Two empty images compare as equal. Without this check the comparisons below would pass even
    // if no icon had been loaded at all.
    for (const QImage* icon : {&fileIcon, &folderIcon, &largeFileIcon, &largeFolderIcon, &nodeIcon}) {
        ASSERT_FALSE(icon->isNull());
    }

    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const int row = rowOf(browser, c.name);
        ASSERT_GE(row, 0);
        EXPECT_EQ(cell(c.name, Qt::DisplayRole).toString().toStdString(), c.name);
        EXPECT_TRUE(picture(cell(c.name, Qt::DecorationRole)) == (c.folder ? folderIcon : fileIcon)) << "list icon";
        EXPECT_EQ(grid->itemViews()[static_cast<size_t>(row)]->textField()->toolTip().toStdString(), c.name);
        EXPECT_TRUE(largeIcon(c.name) == (c.folder ? largeFolderIcon : largeFileIcon)) << "icons view picture";
        // Files have no node in the tree, so the rest of the loop is for folders.
        if (!c.folder) continue;
        QVDTreeNode* node = childNamed(browser, myNode, c.name);
        ASSERT_NE(node, nullptr);
        const QModelIndex index = tree->indexForNode(node);
        EXPECT_EQ(tree->data(index, Qt::DisplayRole).toString().toStdString(), c.name);
        EXPECT_TRUE(picture(tree->data(index, Qt::DecorationRole)) == nodeIcon) << "tree icon";
    }
    // Nothing asked or warned along the way: a name with bars must not lead to a dialog either.
    EXPECT_TRUE(client->prompter.codes().empty());
    test::renderShot(browser->window(), "browser-bar-names-icons");
    browser->btnDispList_Click();
    ASSERT_TRUE(waitIdle(browser));
    test::renderShot(browser->window(), "browser-bar-names-list");
}

}  // namespace
}  // namespace tenmori
