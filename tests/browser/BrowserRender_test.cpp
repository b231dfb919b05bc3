/*
 * Builds a whole browser window from sample records and draws it to pictures, with the checks
 * mostly limited to each display call returning 0. The fixture fills the folder trees, the
 * nickname and the breadcrumb for each test, then showSamplePage puts one folder's listing into
 * the same views. The current folder is shared state, so it is set before the breadcrumb is drawn.
 * The tests then switch the display mode, the folder or the list mode and render the same window
 * again.
 */
#include <gtest/gtest.h>

#include <QLabel>
#include <QTreeView>
#include <string>

#include "browser/BrowserTestSupport.h"
#include "ui/QVDArrayController.h"
#include "ui/QVDButton.h"
#include "ui/QVDTreeController.h"
#include "ui/QVDTreeNode.h"

namespace tenmori {
namespace {

using test::BrowserRecords;
using test::idOf;
using test::Item;

// The browser's views filled from a sample listing, drawn to PNG files for
// people to look at.
class BrowserRenderTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The login and the folder lists are filled before makeBrowser gets the records, so the
        // trees built below start from complete data.
        records_.login.setPlan('2');
        for (const char* name : {"営業部PC-01", "経理部PC-02"}) {
            FileData entry;
            entry.setFileId(idOf(name).c_str());
            entry.setFileName(name);
            entry.setFileKind('1');
            entry.setFolderFlg('1');
            entry.setFileType('3');
            records_.autoList.addFileData(&entry);
            records_.manualList.addFileData(&entry);
        }
        browser_ = test::makeBrowser(records_);
        ImageList tree;
        browser_->initTreeImageList(&tree);
        // The large images are kept in a member because showSamplePage passes them to dispFileList
        // long after SetUp has returned.
        browser_->initFileListImageList(&large_, &small_);
        v().treeControllerOnlineStorage->setImageList(tree);
        v().treeControllerSecuritySpace->setImageList(tree);
        v().arrayController->setImageList(small_);
        // A fatal failure in SetUp keeps the test body from running, so no picture is drawn of
        // half-filled trees; TearDown still runs.
        ASSERT_EQ(browser_->dispFolderList(v().treeControllerOnlineStorage, v().outlineViewOnlineStorage,
                                           v().treeControllerSecuritySpace, v().outlineViewSecuritySpace),
                  0);
        ASSERT_EQ(browser_->dispNickname(v().lblNickname), 0);
        ASSERT_EQ(browser_->initPankuzu(v().breadcrumb()), 0);
        // A sub-folder of the first root folder, expanded.
        QVDTreeNode* my = v().treeControllerOnlineStorage->rootNode(0)->childAt(0);
        // The first root and its first child are used unchecked, which relies on dispFolderList
        // having built them just before.
        my->setChildDummyFlg(false);
        Item sub = Item::of(true);
        sub.id = idOf("2024");
        sub.name = "2024年度";
        sub.path = "//マイフォルダ/2024年度";
        FileData myRecord;
        myRecord.copy(&records_.myFolder);
        browser_->addTreeNode(v().treeControllerOnlineStorage, v().outlineViewOnlineStorage, &myRecord,
                              sub.make().get());
    }
    void TearDown() override {
        // The browser is released first, then the pending deferred deletions are carried out by
        // hand, because no event loop runs between tests to do it.
        browser_.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    BrowserViews& v() { return browser_->views; }

    // A page of a folder of 250 items: folders, office files, pictures,
    // badges.
    void showSamplePage(int dispMode) {
        auto folder = std::make_unique<FileData>();
        folder->setFileId(idOf("L4").c_str());
        folder->setFileName("見積書");
        folder->setFilePath("//マイフォルダ/2024年度/営業部/見積書");
        // The id path runs level by level with the name path: four names from マイフォルダ to 見積書, four
        // ids from my to L4.
        folder->setFileIdPath(("//" + idOf("my") + "/" + idOf("L2") + "/" + idOf("L3") + "/" + idOf("L4")).c_str());
        folder->setFolderFlg('1');
        folder->setFileType('9');
        folder->setAccountId(BrowserRecords::kAccount);
        browser_->setCurrentFolder(*folder);
        browser_->addHistory(folder.get());

        struct Sample {
            const char* name;
            bool folder;
            const char* thumb;
            int64_t size;
            char share;
            bool attach, autoDelete, viewOnly;
        };
        // The rows mix the flags so that badges appear singly and together: 過去の見積 has none, 契約書 is
        // shared and has attachment, auto-delete and view-only at once.
        const Sample samples[] = {
            {"過去の見積", true, "", 0, '0', false, false, false},
            {"共有資料", true, "/img/icon/dir_group.png", 0, '1', false, false, false},
            {"見積書_A社.xlsx", false, "/img/icon/excel.png", 48213, '0', false, false, false},
            {"見積書_B社.docx", false, "/img/icon/word.png", 1843200, '1', true, false, false},
            {"提案資料.pptx", false, "/img/icon/powerpoint.png", 5242880, '0', false, true, true},
            {"契約書（署名済み）.pdf", false, "/img/icon/pdf.png", 734003, '1', true, true, true},
            {"現場写真.jpg", false, "/img/icon/image.png", 2411724, '0', false, false, true},
            {"打ち合わせ録音.m4a", false, "/img/icon/sound.png", 10485760, '0', false, true, false},
            {"説明動画.mp4", false, "/img/icon/movie.png", 157286400, '0', true, false, false},
            {"メモ.txt", false, "", 512, '0', false, false, false},
        };
        FileList page;
        for (const Sample& s : samples) {
            Item item = Item::of(s.folder, '9', '9', s.size);
            item.id = idOf(s.name);
            item.name = s.name;
            item.path = std::string("//マイフォルダ/2024年度/営業部/見積書/") + s.name;
            item.thumbUrl = s.thumb;
            auto data = item.make();
            data->setShareStatus(s.share);
            data->setAttachment(s.attach);
            data->setAutoDelete(s.autoDelete);
            data->setViewOnly(s.viewOnly);
            page.addFileData(data.get());
        }
        // Ten rows are listed but 250 reported, and the view stands on page 2 of 3, so there are
        // pages on both sides for the paging buttons.
        page.setResultAllCount(250);
        browser_->setPages(2, 3);
        // A failing ASSERT here leaves only this helper, not the calling test, which would go on
        // to render.
        ASSERT_EQ(
            browser_->dispFileList(v().arrayController, v().lvIconFileList, v().lvListFileList, v().tableViewFileList,
                                   v().btnDispIcon, v().btnDispList, &page, dispMode, &large_),
            0);
        ASSERT_EQ(browser_->dispPaging(v().btnPagingFirst, v().btnPagingBack, v().txtCurrentPage, v().lblPageSeparator,
                                       v().lblLastPage, v().btnPagingNext, v().btnPagingLast, nullptr),
                  0);
        ASSERT_EQ(browser_->dispPankuzu(v().breadcrumb()), 0);
        ASSERT_EQ(browser_->dispSearchArea(v().txtSearch, v().btnSearch), 0);
        ASSERT_EQ(browser_->dispNaviArea(v().btnNaviBack, v().btnNaviForward, v().btnNaviTop), 0);
        v().lblStatus->setText(QStringLiteral("10 項目"));
        // Selected after dispFileList has filled the controller, since the index refers to the
        // rows now listed.
        v().arrayController->setSelectionIndexes({3});
    }

    // Declared before the browser, so it is destroyed after it.
    BrowserRecords records_;
    std::shared_ptr<test::TestBrowser> browser_;
    ImageList large_;
    ImageList small_;
};

// Mode 1 is captured as the list and mode 2 as the icons. Only the size of the first picture is
// checked.
TEST_F(BrowserRenderTest, ListAndIconViewsOfASampleFolder) {
    showSamplePage(1);
    const QImage list = test::renderShot(browser_->window(), "browser-list");
    EXPECT_EQ(list.size(), kBrowserDefaultSize);
    showSamplePage(2);
    test::renderShot(browser_->window(), "browser-icons");
}

TEST_F(BrowserRenderTest, DeepPathAndSearchResults) {
    showSamplePage(1);
    auto deep = std::make_unique<FileData>();
    std::string path = "//マイフォルダ", ids = "//" + idOf("my");
    // Adds levels 2 to 8 below my folder, eight in all. For i = 2 the names gain 第2階層のフォルダ名 and
    // the ids gain that of d2, so both paths keep the same depth.
    for (int i = 2; i <= 8; ++i) {
        path += "/第" + std::to_string(i) + "階層のフォルダ名";
        ids += "/" + idOf("d" + std::to_string(i));
    }
    deep->setFileId(idOf("d8").c_str());
    deep->setFileName("第8階層のフォルダ名");
    deep->setFilePath(path.c_str());
    deep->setFileIdPath(ids.c_str());
    deep->setFileType('9');
    browser_->setCurrentFolder(*deep);
    ASSERT_EQ(browser_->dispPankuzu(v().breadcrumb()), 0);
    test::renderShot(browser_->window(), "browser-deep-path");
    // Only the list mode changes here; the current folder stays the deep one and the file rows are
    // still those of the sample page.
    browser_->setFileListApiMode(2);
    ASSERT_EQ(browser_->dispPankuzu(v().breadcrumb()), 0);
    test::renderShot(browser_->window(), "browser-search-results");
}

}  // namespace
}  // namespace tenmori
