/*
 * Calls the browser's display functions directly on the widgets of a browser made for each test,
 * then reads the widgets back. A test first edits the shared records or the browser's state (plan,
 * folder, sort, pages, history), then calls one display function, and only then looks at the
 * views, because that call is what carries the state to the screen. The functions answer 0 when
 * they worked and 9005 for a null control or a record that cannot be shown, so most calls are
 * asserted before the views are read. Small builders supply the input: lists of a given length and
 * reported total, and folders at a given depth.
 */
#include <gtest/gtest.h>

#include <QLabel>
#include <QLineEdit>
#include <QTableView>
#include <QTreeView>
#include <string>
#include <vector>

#include "browser/BrowserTestSupport.h"
#include "ui/QVDArrayController.h"
#include "ui/QVDButton.h"
#include "ui/QVDImageView.h"
#include "ui/QVDLink.h"
#include "ui/QVDListViewItem.h"
#include "ui/QVDTreeController.h"
#include "ui/QVDTreeNode.h"

namespace tenmori {
namespace {

using test::BrowserRecords;
using test::idOf;
using test::Item;
using test::TestBrowser;

// Keeps the order of the tree, so comparing the result with an expected vector catches a missing,
// an extra and a misplaced child in one check.
std::vector<std::string> childTitles(const QVDTreeNode* node) {
    std::vector<std::string> titles;
    for (const auto& child : node->children()) titles.push_back(child->title().toStdString());
    return titles;
}

// Holds the records and the browser built over them. Tests edit the records after SetUp and
// display again, so the browser has to read them at each display and not just once when it is
// made.
class BrowserDisplayTest : public ::testing::Test {
protected:
    void SetUp() override { browser_ = test::makeBrowser(records_); }
    // The order matters: destroying the browser may post deferred deletes, and sending those
    // events afterwards carries them out before the next test starts. The other way round they
    // would stay in the queue.
    void TearDown() override {
        browser_.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    BrowserViews& v() { return browser_->views; }

    int showTrees() {
        return browser_->dispFolderList(v().treeControllerOnlineStorage, v().outlineViewOnlineStorage,
                                        v().treeControllerSecuritySpace, v().outlineViewSecuritySpace);
    }
    // Passes on the result of dispFileList, so a test can expect a failure as well as 0. Both
    // image lists end with this call while tests read thumbs and badges afterwards, so the rows
    // must not depend on them. Mode 2 shows the icon view; the default 0 is used by the tests that
    // look at the list view.
    int showList(const FileList& list, int newDispMode = 0) {
        ImageList large;
        ImageList small;
        browser_->initFileListImageList(&large, &small);
        return browser_->dispFileList(v().arrayController, v().lvIconFileList, v().lvListFileList,
                                      v().tableViewFileList, v().btnDispIcon, v().btnDispList, &list, newDispMode,
                                      &large);
    }
    QVDListViewItem* row(int n) { return v().arrayController->itemAt(n); }

    // Declared before browser_ so that it is destroyed after it: members go in reverse order, and
    // the browser is built over these records.
    BrowserRecords records_;
    std::shared_ptr<TestBrowser> browser_;
};

// ---- trees --------------------------------------------------------------------

TEST_F(BrowserDisplayTest, OnlineStorageTreeByPlanAndRootFolders) {
    // The cases change one thing at a time from the first: the plan, then the id of the automatic
    // folder, then the presence of the group folder. Each expects the other titles to stay, in the
    // same order.
    const struct {
        const char* what;
        char plan;
        bool autoFolderId;
        bool groupFolder;
        std::vector<std::string> children;
    } cases[] = {
        {"plan 1: all four",
         '1',
         true,
         true,
         {"マイフォルダ", "自動バックアップフォルダ", "グループフォルダ", "契約者間同期フォルダ"}},
        {"plan 2 has no automatic-backup folder here",
         '2',
         true,
         true,
         {"マイフォルダ", "グループフォルダ", "契約者間同期フォルダ"}},
        {"a root folder with an empty id is left out",
         '1',
         false,
         true,
         {"マイフォルダ", "グループフォルダ", "契約者間同期フォルダ"}},
        {"a missing root folder is left out",
         '1',
         true,
         false,
         {"マイフォルダ", "自動バックアップフォルダ", "契約者間同期フォルダ"}},
    };
    for (const auto& c : cases) {
        // All four cases run on the same browser and tree, so each must set all three inputs
        // again, or it would inherit them from the case before.
        records_.login.setPlan(c.plan);
        records_.autoFolder.setFileId(c.autoFolderId ? idOf("auto").c_str() : "");
        browser_->setGroupfolderData(c.groupFolder ? &records_.groupFolder : nullptr);
        ASSERT_EQ(browser_->dispOnlineStorageFolderList(v().treeControllerOnlineStorage, v().outlineViewOnlineStorage),
                  0);
        QVDTreeController* tree = v().treeControllerOnlineStorage;
        // Still one root after the second, third and fourth pass: showing the tree again replaces
        // the nodes and does not append to them.
        ASSERT_EQ(tree->rootNodes().size(), 1u) << c.what;
        const QVDTreeNode* root = tree->rootNode(0);
        // The name carries the title and an inner key, joined by a bar. The full path further down
        // is built from the title part alone.
        EXPECT_EQ(root->name().toStdString(), "オンラインストレージ|OnlineStorage") << c.what;
        EXPECT_EQ(childTitles(root), c.children) << c.what;
        EXPECT_TRUE(v().outlineViewOnlineStorage->isExpanded(tree->indexForNode(root))) << c.what;
        // The first root folder is selected.
        EXPECT_EQ(tree->selectedNode(), root->childAt(0)) << c.what;
        const QVDTreeNode* my = root->childAt(0);
        EXPECT_EQ(my->fullPath().toStdString(), "オンラインストレージ/マイフォルダ");
        EXPECT_EQ(my->imageKey().toStdString(), "dir_my");
        EXPECT_TRUE(my->childDummyFlg());
        EXPECT_FALSE(my->isLeaf());
        ASSERT_NE(my->getFileData(), nullptr);
        EXPECT_NE(my->getFileData(), &records_.myFolder);  // the node's own copy
        EXPECT_STREQ(my->getFileData()->getFileId(), idOf("my").c_str());
    }
    // The view is valid here and just the controller is null, which is enough for the call to be
    // refused.
    EXPECT_EQ(browser_->dispOnlineStorageFolderList(nullptr, v().outlineViewOnlineStorage), 9005);
}

// The manual-backup branch is expected to look the same whenever the root has children; what
// changes with authority and access is the automatic-backup node.
TEST_F(BrowserDisplayTest, SecurityAreaTreeByPlanAuthorityAndAccess) {
    for (const char* name : {"pc-a", "pc-b"}) {
        FileData entry;
        entry.setFileId(idOf(name).c_str());
        entry.setFileName(name);
        entry.setFileKind('1');
        entry.setFolderFlg('1');
        entry.setFileType('3');
        // The entry ends with each pass while the lists are read later, so this relies on the
        // lists keeping copies of their own. For the same reason the manual flag, set after this
        // line, belongs to the record in the manual list.
        records_.autoList.addFileData(&entry);
        // Just pc-a is marked, which later gives it the image ManualUserFolder while pc-b gets
        // AutoUserFolder.
        entry.setManualbackupfolder(std::string(name) == "pc-a");
        records_.manualList.addFileData(&entry);
    }
    enum class Auto { None, Virtual, Record, TitleOnly };
    // Read as a ladder: plan 1 ends it at once, then authority 0 gets the virtual roots, then a
    // user needs either mode 2 or access 1. The third and fourth cases each grant one of these
    // two, showing that one is enough; the last grants neither.
    const struct {
        const char* what;
        char plan;
        char authority;
        char mode;
        char securityAccess;
        Auto automatic;
        size_t autoChildren;
    } cases[] = {
        {"plan 1: the root alone", '1', '0', '1', '0', Auto::None, 0},
        {"administrator: both virtual roots with their folders", '2', '0', '1', '0', Auto::Virtual, 2},
        {"user on a line connection", '2', '1', '2', '0', Auto::Record, 0},
        {"user with security-folder access", '2', '1', '1', '1', Auto::Record, 0},
        {"user without access", '2', '1', '1', '0', Auto::TitleOnly, 0},
    };
    for (const auto& c : cases) {
        records_.login.setPlan(c.plan);
        records_.login.setAuthority(c.authority);
        records_.login.setSecurityFolderAccess(c.securityAccess);
        records_.connect.setAuthMode(c.mode);
        ASSERT_EQ(browser_->dispSecuritySpaceFolderList(v().treeControllerSecuritySpace, v().outlineViewSecuritySpace),
                  0);
        const QVDTreeController* tree = v().treeControllerSecuritySpace;
        const QVDTreeNode* root = tree->rootNode(0);
        EXPECT_EQ(root->name().toStdString(), "セキュリティ領域（フォルダ）|SecurityArea") << c.what;
        // Unlike the storage tree, which selects its first folder, this tree is shown with nothing
        // selected.
        EXPECT_EQ(tree->selectedNode(), nullptr) << c.what;
        // Leaves before the child nodes are fetched: with plan 1 there are none to look at.
        if (c.automatic == Auto::None) {
            EXPECT_EQ(root->childCount(), 0) << c.what;
            continue;
        }
        // Must be an ASSERT, since the lines below take child 0 and child 1 without checking that
        // they exist.
        ASSERT_EQ(childTitles(root), (std::vector<std::string>{"手動バックアップ", "自動バックアップ"})) << c.what;
        const QVDTreeNode* manual = root->childAt(0);
        EXPECT_EQ(manual->imageKey().toStdString(), "dir_device");
        ASSERT_NE(manual->getFileData(), nullptr);
        EXPECT_TRUE(manual->getFileData()->isVirtualManualbackupfolder());
        ASSERT_EQ(childTitles(manual), (std::vector<std::string>{"pc-a", "pc-b"})) << c.what;
        EXPECT_EQ(manual->childAt(0)->imageKey().toStdString(), "ManualUserFolder");
        EXPECT_EQ(manual->childAt(1)->imageKey().toStdString(), "AutoUserFolder");
        EXPECT_EQ(manual->childAt(1)->fullPath().toStdString(), "セキュリティ領域（フォルダ）/手動バックアップ/pc-b");
        EXPECT_TRUE(manual->childAt(1)->childDummyFlg());

        const QVDTreeNode* automatic = root->childAt(1);
        EXPECT_EQ(automatic->imageKey().toStdString(), "dir_backup");
        EXPECT_EQ(static_cast<size_t>(automatic->childCount()), c.autoChildren) << c.what;
        const FileData* record = automatic->getFileData();
        switch (c.automatic) {
            case Auto::Virtual:
                ASSERT_NE(record, nullptr);
                EXPECT_TRUE(record->isVirtualAutobackupfolder()) << c.what;
                break;
            case Auto::Record:
                ASSERT_NE(record, nullptr);
                EXPECT_STREQ(record->getFileId(), idOf("auto").c_str()) << c.what;
                EXPECT_TRUE(automatic->childDummyFlg()) << c.what;
                break;
            case Auto::TitleOnly:
                EXPECT_EQ(record, nullptr) << c.what;
                EXPECT_FALSE(automatic->childDummyFlg()) << c.what;
                break;
            // Not reached, because the None case has already continued above; it is listed so that
            // the switch names each enumerator.
            case Auto::None:
                break;
        }
    }
}

// ---- file list ----------------------------------------------------------------

std::unique_ptr<FileList> listOf(int count, int64_t resultAllCount) {
    // The reported total is independent of the number of items, as when a service returns one page
    // of a longer result. Items at even positions are folders: listOf(3, 250) gives the folders
    // file-0 and file-2, the file file-1 and a total of 250.
    auto list = std::make_unique<FileList>();
    for (int i = 0; i < count; ++i) {
        Item item = Item::of(i % 2 == 0, '9', '1', 2048);
        item.id = idOf("f" + std::to_string(i));
        item.name = "file-" + std::to_string(i);
        item.path = "//マイフォルダ/" + item.name;
        const auto data = item.make();
        list->addFileData(data.get());
    }
    list->setResultAllCount(resultAllCount);
    return list;
}

TEST_F(BrowserDisplayTest, PagesOfTheFileList) {
    // A page holds 100 rows, and the last page is the total divided by 100, rounded up, but at
    // least 1: a total of 0 gives 1, 100 gives 1, 101 gives 2, 250 gives 3. With 130 items in hand
    // the rows stop at 100.
    const struct {
        int items;
        int64_t total;
        int rows;
        int64_t lastPage;
    } cases[] = {{0, 0, 0, 1},       {1, 1, 1, 1},       {100, 100, 100, 1},
                 {100, 101, 100, 2}, {100, 250, 100, 3}, {130, 130, 100, 2}};
    for (const auto& c : cases) {
        ASSERT_EQ(showList(*listOf(c.items, c.total)), 0);
        EXPECT_EQ(v().arrayController->count(), c.rows) << c.items << "/" << c.total;
        EXPECT_EQ(browser_->lastPage(), c.lastPage) << c.items << "/" << c.total;
    }
}

TEST_F(BrowserDisplayTest, RowColoursAlternateOverTheShownItemsOnly) {
    records_.login.setPlan('2');
    FileList list;
    // The folder that plan 2 hides stands second on purpose. Were colours counted by position in
    // the list, pc-2 at index 2 would be grey; counted over the shown rows it is row 1 and white.
    for (const char* name : {"pc-1", "【手動バックアップ】", "pc-2", "pc-3"}) {
        Item item = Item::of(true, '3', '3');
        item.id = idOf(name);
        item.name = name;
        list.addFileData(item.make().get());
    }
    ASSERT_EQ(showList(list), 0);
    ASSERT_EQ(v().arrayController->count(), 3);
    const QColor grey = QColor::fromRgbF(242 / 255.0, 242 / 255.0, 242 / 255.0, 1.0);
    EXPECT_EQ(row(0)->fileName().toStdString(), "pc-1");
    EXPECT_EQ(row(1)->fileName().toStdString(), "pc-2");
    EXPECT_EQ(row(0)->backColor(), grey);
    EXPECT_EQ(row(1)->backColor(), QColor(Qt::white));
    EXPECT_EQ(row(2)->backColor(), grey);

    // Plan 1 shows the manual-backup folder; the icon view colours nothing.
    records_.login.setPlan('1');
    // Shows the same list object again and gets all four rows, so the earlier display skipped the
    // hidden folder without removing it from the list.
    ASSERT_EQ(showList(list, 2), 0);
    EXPECT_EQ(v().arrayController->count(), 4);
    EXPECT_TRUE(v().lvListFileList->isHidden());
    for (int i = 0; i < 4; ++i) EXPECT_EQ(row(i)->backColor(), QColor(Qt::white)) << i;
}

TEST_F(BrowserDisplayTest, ItemsShowTheirRecord) {
    Item file = Item::of(false, '9', '1', 1536);
    file.id = idOf("pdf");
    file.name = "見積書.pdf";
    file.thumbUrl = "/img/icon/pdf.png";
    auto pdf = file.make();
    // Three marks on one record: a row has a single badge, so its name has to combine them.
    pdf->setShareStatus('1');
    pdf->setAutoDelete(true);
    pdf->setViewOnly(true);
    Item folder = Item::of(true, '9', '1');
    folder.id = idOf("folder");
    folder.name = "資料";
    FileList list;
    list.addFileData(pdf.get());
    list.addFileData(folder.make().get());
    ASSERT_EQ(showList(list), 0);
    QVDListViewItem* first = row(0);
    EXPECT_EQ(first->imageKey().toStdString(), "pdf");
    // Joins the file name and the image key with a bar, so one column value can supply both the
    // text and the picture.
    EXPECT_EQ(first->fileNameThumb().toStdString(), "見積書.pdf|pdf");
    // 1536 / 1024 = 1.5. The folder below leaves its size empty instead of showing zero.
    EXPECT_EQ(first->fileSize().toStdString(), "1.5KB");
    EXPECT_EQ(first->saveTime().toStdString(), "2024/01/31 23:59:58");
    EXPECT_EQ(first->badge().toStdString(), "icnBadgeShareAutoDeleteViewOnly|60");
    EXPECT_FALSE(first->badgeImage().isNull());
    EXPECT_FALSE(first->thumb().isNull());
    ASSERT_NE(first->getFileData(), nullptr);
    EXPECT_STREQ(first->getFileData()->getFileId(), idOf("pdf").c_str());
    QVDListViewItem* second = row(1);
    EXPECT_EQ(second->imageKey().toStdString(), "default");  // until its thumbnail comes
    EXPECT_EQ(second->fileSize().toStdString(), "");
    EXPECT_EQ(second->badge().toStdString(), "");
    EXPECT_TRUE(second->badgeImage().isNull());

    // A size the text cannot be made of stops the page with its failure.
    auto broken = file.make();
    broken->setFileSize(-1);
    FileList bad;
    bad.addFileData(broken.get());
    EXPECT_EQ(showList(bad), 9005);
}

TEST_F(BrowserDisplayTest, ColumnHeadersFollowTheSort) {
    // Looks the columns up by key, so the test does not depend on their positions.
    const int nameColumn = v().arrayController->columnForKey(QStringLiteral("fileNameThumb"));
    const int timeColumn = v().arrayController->columnForKey(QStringLiteral("saveTime"));
    // Set before the list is shown, since the titles are checked after that display. Descending
    // puts ▽ behind the title of the sorted column and leaves the other one bare; ascending uses
    // △.
    browser_->setSort("save_time", "desc");
    ASSERT_EQ(showList(*listOf(1, 1)), 0);
    EXPECT_EQ(v().arrayController->headerData(nameColumn, Qt::Horizontal).toString().toStdString(), "ファイル名");
    EXPECT_EQ(v().arrayController->headerData(timeColumn, Qt::Horizontal).toString().toStdString(), "最終保存日時▽");
    browser_->setSort("name", "asc");
    ASSERT_EQ(showList(*listOf(1, 1)), 0);
    EXPECT_EQ(v().arrayController->headerData(nameColumn, Qt::Horizontal).toString().toStdString(), "ファイル名△");
}

TEST_F(BrowserDisplayTest, DisplayModeIsStoredWithTheWindowSettings) {
    // 2 is the icon view and 1 the list. Going through both makes each view hidden once and shown
    // once.
    for (const int mode : {2, 1}) {
        ASSERT_EQ(browser_->changeFileListDispMode(v().lvIconFileList, v().lvListFileList, v().btnDispIcon,
                                                   v().btnDispList, mode),
                  0);
        EXPECT_EQ(v().lvIconFileList->isHidden(), mode == 1);
        EXPECT_EQ(v().lvListFileList->isHidden(), mode == 2);
        QVDButton* current = mode == 1 ? v().btnDispList : v().btnDispIcon;
        QVDButton* other = mode == 1 ? v().btnDispIcon : v().btnDispList;
        // Equal cache keys mean that both images share the same data, a stricter check than equal
        // pixels. The button of the current view shows its hover image, while the other one gets
        // its invalid image as its normal one.
        EXPECT_EQ(current->shownImage().cacheKey(), current->getHoverImage().cacheKey());
        EXPECT_EQ(other->getNormalImage().cacheKey(), other->getInvalidImage().cacheKey());
        // A fresh settings object for the same account reads the value back from storage, which
        // proves that the mode was saved and not merely kept in the browser's memory.
        WindowSettings stored(BrowserRecords::kAccount);
        stored.init();
        ASSERT_EQ(stored.load(), 0);
        EXPECT_EQ(stored.getFileListDispMode(), mode);
    }
}

// ---- paging bar, breadcrumb, header ---------------------------------------------

TEST_F(BrowserDisplayTest, PagingBarPlacesAndEnablesItsControls) {
    // Page 2 of 3 has pages on both sides, so all four buttons must be enabled.
    browser_->setPages(2, 3);
    ASSERT_EQ(browser_->dispPaging(v().btnPagingFirst, v().btnPagingBack, v().txtCurrentPage, v().lblPageSeparator,
                                   v().lblLastPage, v().btnPagingNext, v().btnPagingLast, nullptr),
              0);
    EXPECT_EQ(v().txtCurrentPage->text().toStdString(), "2");
    EXPECT_EQ(v().lblLastPage->text().toStdString(), "3");
    for (QWidget* w : {static_cast<QWidget*>(v().btnPagingFirst), static_cast<QWidget*>(v().btnPagingBack),
                       static_cast<QWidget*>(v().btnPagingNext), static_cast<QWidget*>(v().btnPagingLast)}) {
        EXPECT_TRUE(w->isEnabled());
    }
    // Right to left from the next button, 3 apart.
    const std::vector<QWidget*> order = {v().btnPagingNext,  v().lblLastPage,   v().lblPageSeparator,
                                         v().txtCurrentPage, v().btnPagingBack, v().btnPagingFirst};
    // Starts at 1 because each control is measured against its right-hand neighbour: its x plus
    // its width plus 3 must be the neighbour's x.
    for (size_t i = 1; i < order.size(); ++i) {
        EXPECT_EQ(order[i]->x() + order[i]->width() + 3, order[i - 1]->x()) << i;
        EXPECT_EQ(order[i]->y(), v().btnPagingNext->y()) << i;
    }

    // A keyword search in the sync-folder root pages by its own index list.
    FileData syncRoot;
    syncRoot.setFileType('d');
    browser_->setCurrentFolder(syncRoot);
    browser_->setFileListApiMode(2);
    // On page 1 the list holds a further start, 40, so the next button is on although setPages(1,
    // 1) alone would make this the last page. The last-page button is off and the page total is
    // hidden.
    const std::vector<int64_t> starts = {0, 40};
    browser_->setPages(1, 1);
    ASSERT_EQ(browser_->dispPaging(v().btnPagingFirst, v().btnPagingBack, v().txtCurrentPage, v().lblPageSeparator,
                                   v().lblLastPage, v().btnPagingNext, v().btnPagingLast, &starts),
              0);
    EXPECT_TRUE(v().btnPagingNext->isEnabled());
    EXPECT_FALSE(v().btnPagingLast->isEnabled());
    EXPECT_FALSE(v().btnPagingFirst->isEnabled());
    EXPECT_TRUE(v().lblLastPage->isHidden());
    EXPECT_TRUE(v().lblPageSeparator->isHidden());
    EXPECT_FALSE(v().txtCurrentPage->isEnabled());
    EXPECT_EQ(browser_->dispPaging(nullptr, v().btnPagingBack, v().txtCurrentPage, v().lblPageSeparator,
                                   v().lblLastPage, v().btnPagingNext, v().btnPagingLast, nullptr),
              9005);
}

// Builds the name path and the id path in step, so that level n stands at the same place in both.
// For 3 levels the path is //マイフォルダ/階層2/階層3 and the ids are those of L1, L2 and L3. Level 1 gets
// type '1' as a root folder, deeper ones '9'. Expects at least one level.
std::unique_ptr<FileData> folderAtDepth(int levels, const std::string& prefix = "階層") {
    std::string path = "/";
    std::string ids = "/";
    for (int i = 1; i <= levels; ++i) {
        path += "/" + (i == 1 ? std::string("マイフォルダ") : prefix + std::to_string(i));
        ids += "/" + idOf("L" + std::to_string(i));
    }
    auto folder = std::make_unique<FileData>();
    folder->setFileId(idOf("L" + std::to_string(levels)).c_str());
    folder->setFileName((prefix + std::to_string(levels)).c_str());
    folder->setFilePath(path.c_str());
    folder->setFileIdPath(ids.c_str());
    folder->setFolderFlg('1');
    folder->setFileType(levels == 1 ? '1' : '9');
    folder->setAccountId(BrowserRecords::kAccount);
    return folder;
}

TEST_F(BrowserDisplayTest, BreadcrumbShowsTheLastSixLevels) {
    const BreadcrumbControls crumb = v().breadcrumb();
    ASSERT_EQ(browser_->initPankuzu(crumb), 0);
    for (int i = 0; i < 6; ++i) EXPECT_TRUE(crumb.labels[i]->isHidden());
    // Runs past the six slots on purpose: 6 is the last depth that fits, 7 the first that needs
    // the lead label.
    for (int levels = 1; levels <= 8; ++levels) {
        browser_->setCurrentFolder(*folderAtDepth(levels));
        ASSERT_EQ(browser_->dispPankuzu(crumb), 0);
        const int shown = std::min(levels, 6);
        EXPECT_EQ(crumb.leadLabel->text().toStdString(), levels >= 7 ? "…" : "") << levels;
        for (int i = 0; i < 6; ++i) {
            EXPECT_EQ(crumb.labels[i]->isHidden(), i >= shown) << levels << " slot " << i;
            EXPECT_EQ(crumb.pictures[i]->isHidden(), i >= shown) << levels << " slot " << i;
        }
        // The slots show the deepest levels. At depth 8 six are shown, so slot 0 holds level 8 - 6
        // + 1 = 3 and slot 5 holds level 8.
        const int firstLevel = levels - shown + 1;
        for (int i = 0; i < shown; ++i) {
            EXPECT_STREQ(crumb.labels[i]->getFileId(), idOf("L" + std::to_string(firstLevel + i)).c_str());
            // The last label shown is the current folder itself, so it is not a link; the ones
            // before it are.
            EXPECT_EQ(crumb.labels[i]->getLinkEnabled(), i + 1 < shown) << levels << " slot " << i;
            EXPECT_LE(crumb.labels[i]->width(), 133);
        }
    }
    // The panel starts after the lead label only when it shows "…".
    browser_->setCurrentFolder(*folderAtDepth(3));
    browser_->dispPankuzu(crumb);
    EXPECT_EQ(crumb.panel->x(), crumb.leadLabel->x());
    browser_->setCurrentFolder(*folderAtDepth(7));
    browser_->dispPankuzu(crumb);
    EXPECT_EQ(crumb.panel->x(), crumb.leadLabel->x() + crumb.leadLabel->width());
}

TEST_F(BrowserDisplayTest, LongBreadcrumbLevelsWrapAndSearchResultsFillTheFirstLabel) {
    // A narrow window: six long levels need two rows.
    layoutBrowserViews(v(), QSize(700, 500));
    const BreadcrumbControls crumb = v().breadcrumb();
    browser_->initPankuzu(crumb);
    browser_->setCurrentFolder(*folderAtDepth(6, "とても長いフォルダの名前"));
    ASSERT_EQ(browser_->dispPankuzu(crumb), 0);
    // Slot 1 is the first long name, as slot 0 is always マイフォルダ. The 13 characters of level 2 are
    // cut to 10 and an ellipsis, and the tooltip keeps the whole name.
    EXPECT_EQ(crumb.labels[1]->text().toStdString(), "とても長いフォルダの…");
    EXPECT_EQ(crumb.labels[1]->toolTip().toStdString(), "とても長いフォルダの名前2");
    const int firstRowY = crumb.labels[0]->y();
    bool wrapped = false;
    for (int i = 0; i < 6; ++i) {
        // Rows are 15 apart. Slot 0 is on the first row by definition, so the look at slot i - 1
        // below never reaches before the array. A label on a third row would land in the else
        // branch and fail there.
        if (crumb.labels[i]->y() == firstRowY + 15) {
            wrapped = true;
            // A wrapped row starts again at the first picture.
            if (crumb.labels[i - 1]->y() == firstRowY) {
                EXPECT_EQ(crumb.pictures[i]->x(), crumb.pictures[0]->x());
            }
        } else {
            EXPECT_EQ(crumb.labels[i]->y(), firstRowY) << i;
            EXPECT_LE(crumb.labels[i]->x() + crumb.labels[i]->width(), crumb.panel->width()) << i;
        }
    }
    // Without this the loop would also pass if all six labels fitted on one row, and wrapping
    // would go untested.
    EXPECT_TRUE(wrapped);

    // Mode 2 turns the same folder into a search result: one unlinked label with the shortened
    // folder name, stretched to the right edge of the panel, and the other slots cleared of the
    // levels shown just before.
    browser_->setFileListApiMode(2);
    ASSERT_EQ(browser_->dispPankuzu(crumb), 0);
    EXPECT_EQ(crumb.labels[0]->text().toStdString(), "検索結果：とても長いフォルダの…");
    EXPECT_FALSE(crumb.labels[0]->getLinkEnabled());
    EXPECT_FALSE(crumb.pictures[0]->isHidden());
    for (int i = 1; i < 6; ++i) EXPECT_TRUE(crumb.labels[i]->isHidden()) << i;
    EXPECT_EQ(crumb.labels[0]->x() + crumb.labels[0]->width(), crumb.panel->width());
}

TEST_F(BrowserDisplayTest, HeaderControlsFollowTheFolderAndTheHistory) {
    browser_->setCurrentFolder(*folderAtDepth(1));
    // A single entry has nothing before or after it, so both history buttons stay off.
    browser_->historyList().add("a");
    ASSERT_EQ(browser_->dispNaviArea(v().btnNaviBack, v().btnNaviForward, v().btnNaviTop), 0);
    EXPECT_FALSE(v().btnNaviBack->isEnabled());
    EXPECT_FALSE(v().btnNaviForward->isEnabled());
    EXPECT_FALSE(v().btnNaviTop->isEnabled());  // a root folder
    browser_->setCurrentFolder(*folderAtDepth(3));
    browser_->historyList().add("b");
    browser_->historyList().add("c");
    // Steps from c to b, which leaves a behind and c ahead, so both directions are open.
    browser_->historyList().back(false);
    ASSERT_EQ(browser_->dispNaviArea(v().btnNaviBack, v().btnNaviForward, v().btnNaviTop), 0);
    EXPECT_TRUE(v().btnNaviBack->isEnabled());
    EXPECT_TRUE(v().btnNaviForward->isEnabled());
    EXPECT_TRUE(v().btnNaviTop->isEnabled());
    EXPECT_EQ(v().btnNaviBack->shownImage().cacheKey(), v().btnNaviBack->getNormalImage().cacheKey());

    // Search is off in the virtual manual-backup root. Going on to an ordinary folder afterwards
    // checks that the call also turns the box on again.
    browser_->setCurrentFolder(*browser_->virtualManualbackupfolderData());
    ASSERT_EQ(browser_->dispSearchArea(v().txtSearch, v().btnSearch), 0);
    EXPECT_FALSE(v().txtSearch->isEnabled());
    EXPECT_FALSE(v().btnSearch->isEnabled());
    browser_->setCurrentFolder(*folderAtDepth(2));
    ASSERT_EQ(browser_->dispSearchArea(v().txtSearch, v().btnSearch), 0);
    EXPECT_TRUE(v().txtSearch->isEnabled());

    // The label puts a fixed ending behind the nickname from the login record.
    ASSERT_EQ(browser_->dispNickname(v().lblNickname), 0);
    EXPECT_EQ(v().lblNickname->text().toStdString(), "山田太郎さんがログイン中");
    EXPECT_EQ(browser_->dispNickname(nullptr), 9005);
}

}  // namespace
}  // namespace tenmori
