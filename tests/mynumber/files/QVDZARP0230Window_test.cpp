// The folder tree of the employee input screen's storage pickers: the areas
// and their virtual folders, the up button and the breadcrumb, pages of 100,
// what may be chosen and registered, the security area's restriction and
// the rows' pictures fetched a few at a time.
#include <gtest/gtest.h>

#include <QString>
#include <memory>
#include <vector>

#include "core/FileData.h"
#include "core/FileList.h"
#include "core/LoginData.h"
#include "core/ResultCodes.h"
#include "mynumber/MyNumberFixture.h"
#include "mynumber/RecordingApplication.h"
#include "mynumber/employees/EmployeeDetailSupport.h"
#include "mynumber/files/QVDZARP0230WindowController.h"
#include "mynumber/files/RelatedFileRules.h"
#include "mynumber/files/StoragePickerRows.h"
#include "ui/QVDArrayController.h"
#include "ui/QVDButton.h"
#include "ui/QVDLink.h"
#include "ui/QVDListViewItem.h"
#include "ui/QVDPagingControls.h"

namespace tenmori {
namespace {

using mynumber::kPickImage;
using mynumber::kPickRelated;
using mynumber::RegistState;

// Builds one picker entry; in these tests kind '1' stands for a folder and '2' for a file. The
// default path is an ordinary place below マイフォルダ, so a case about the notice folder or a root has
// to pass a path of its own. The caller owns the entry, and the tables below keep only raw
// pointers to it, so it has to live as long as they do.
std::unique_ptr<FileData> pickerEntry(char kind, char fileType, const char* name, int64_t size,
                                      const char* path = "//マイフォルダ/書類") {
    auto file = std::make_unique<FileData>();
    file->setFileKind(kind);
    file->setFileType(fileType);
    file->setFileName(name);
    file->setFileSize(size);
    file->setFilePath(path);
    return file;
}

// Both pickers decide the Register button with one function: every case of
// a selection, with the rows selected and the items they carry.
TEST(StoragePickerRows, SelectionRules) {
    // The folder name comes from the constant the rules use, so the test follows a change of that
    // name. Apart from its place, a.pdf is an ordinary file of 10 bytes.
    const std::string notice = std::string("//マイフォルダ/") + mynumber::kNoticeFolderName + "/a.pdf";
    const auto jpg = pickerEntry('2', '9', "photo.JPG", 10);
    const auto bmp = pickerEntry('2', '9', "scan.bmp", 10);
    const auto empty = pickerEntry('2', '9', "empty.png", 0);
    auto viewOnlyPng = pickerEntry('2', '9', "view.png", 10);
    viewOnlyPng->setViewOnly(true);
    const auto inNotice = pickerEntry('2', '9', "a.pdf", 10, notice.c_str());
    const auto folder = pickerEntry('1', '9', "経理", 0);
    const auto myRoot = pickerEntry('1', '1', "マイフォルダ", 0, "//マイフォルダ");
    const auto groupRoot = pickerEntry('1', '2', "グループフォルダ", 0, "//グループフォルダ");
    const auto syncRoot = pickerEntry('1', 'd', "契約者間同期フォルダ", 0, "//契約者間同期フォルダ");
    // This entry has the same file type '9' as the ordinary folder that is accepted, so the type
    // alone cannot be what refuses it.
    auto ownManual =
        pickerEntry('1', '9', "管理者フォルダ(adm001)", 0, "//セキュリティフォルダ/【手動バックアップ】/x");
    ownManual->setManualbackupfolder(true);
    const auto csv = pickerEntry('2', '9', "data.csv", 3);

    // Rows and items are separate because a virtual row carries no FileData. One row with no items
    // therefore means that only a virtual row is selected, while zero rows means that nothing is.
    struct Case {
        const char* what;
        int requestType;
        size_t rows;
        std::vector<const FileData*> items;
        RegistState state;
    };
    // Unchanged tells the caller to leave the button as it is. An empty selection differs by
    // request type: Disabled for a picture, Unchanged for related files. The two mixed cases hold
    // the same entries in both orders, so one failing entry must disable the button wherever it
    // stands, and a later passing entry must not enable it again.
    const Case cases[] = {
        {"JPG in capitals as a picture", kPickImage, 1, {jpg.get()}, RegistState::Enabled},
        {"BMP as a picture", kPickImage, 1, {bmp.get()}, RegistState::Disabled},
        {"an empty PNG as a picture", kPickImage, 1, {empty.get()}, RegistState::Disabled},
        {"a view-only PNG as a picture (refused at Register)",
         kPickImage,
         1,
         {viewOnlyPng.get()},
         RegistState::Enabled},
        {"a folder as a picture", kPickImage, 1, {folder.get()}, RegistState::Disabled},
        {"two pictures", kPickImage, 2, {jpg.get(), jpg.get()}, RegistState::Disabled},
        {"nothing as a picture", kPickImage, 0, {}, RegistState::Disabled},
        {"a virtual folder row as a picture", kPickImage, 1, {}, RegistState::Unchanged},
        {"the notice folder's file as a picture", kPickImage, 1, {inNotice.get()}, RegistState::Disabled},
        {"the notice folder's file as related", kPickRelated, 1, {inNotice.get()}, RegistState::Disabled},
        {"a CSV as related", kPickRelated, 1, {csv.get()}, RegistState::Enabled},
        {"an ordinary folder as related", kPickRelated, 1, {folder.get()}, RegistState::Enabled},
        {"my folder's root as related", kPickRelated, 1, {myRoot.get()}, RegistState::Disabled},
        {"the group folders' root as related", kPickRelated, 1, {groupRoot.get()}, RegistState::Disabled},
        {"the sync root as related", kPickRelated, 1, {syncRoot.get()}, RegistState::Disabled},
        {"one's own manual-backup folder as related", kPickRelated, 1, {ownManual.get()}, RegistState::Disabled},
        {"passing then failing", kPickRelated, 2, {csv.get(), myRoot.get()}, RegistState::Disabled},
        {"failing then passing", kPickRelated, 2, {myRoot.get(), csv.get()}, RegistState::Disabled},
        {"nothing as related", kPickRelated, 0, {}, RegistState::Unchanged},
        {"only a virtual row as related", kPickRelated, 1, {}, RegistState::Unchanged},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(mynumber::pickerRegistState(c.requestType, c.rows, c.items), c.state) << c.what;
    }

    // Register after the check: the view-only picture and the limit of 50.
    EXPECT_EQ(mynumber::checkRegistration(kPickImage, 0, {viewOnlyPng.get()}), kErrTargetViewOnly);
    // The limit applies to the sum of existing and chosen entries: 45 + 5 = 50 is accepted, 45 + 6
    // = 51 is refused. The vectors repeat one pointer, so entries are counted without regard to
    // duplicates.
    EXPECT_EQ(mynumber::checkRegistration(kPickRelated, 45, std::vector<const FileData*>(5, csv.get())), kOk);
    EXPECT_EQ(mynumber::checkRegistration(kPickRelated, 45, std::vector<const FileData*>(6, csv.get())),
              tenmori::kErrRelationLimit);
}

// The breadcrumb's paths: the virtual roots stand in front of the service's.
TEST(FolderPickerPaths, DisplayPathsByArea) {
    // Ids are 32 characters long. Using one letter for the parent and another for the folder makes
    // a swapped or dropped segment visible in the result.
    const std::string id(32, 'a');
    FileData folder;
    folder.setFilePath("//マイフォルダ/書類");
    folder.setFileIdPath(("//" + std::string(32, 'r') + "/" + id).c_str());
    ClientPath path = QVDZARP0230WindowController::convertFilePathToClientPath(
        folder, QVDZARP0230WindowController::kAreaOnlineStorage, nullptr, nullptr);
    // The virtual root goes in behind the leading slashes: //マイフォルダ/書類 becomes
    // //オンラインストレージ/マイフォルダ/書類. The id path gets its own virtual id in the same position, so the two
    // paths keep the same number of levels and a breadcrumb position means the same folder in
    // both.
    EXPECT_EQ(path.path, QStringLiteral("//オンラインストレージ/マイフォルダ/書類"));
    EXPECT_EQ(path.idPath, QString::fromStdString("//virtualOnlineStoragefolder/" + std::string(32, 'r') + "/" + id));

    // The virtual root already is the online storage, so it must come back without a second
    // prefix.
    FileData root;
    root.setFilePath("//オンラインストレージ");
    root.setFileIdPath("//virtualOnlineStoragefolder");
    path = QVDZARP0230WindowController::convertFilePathToClientPath(
        root, QVDZARP0230WindowController::kAreaOnlineStorage, nullptr, nullptr);
    EXPECT_EQ(path.path, QStringLiteral("//オンラインストレージ"));

    // Only the display path lacks the security area here; the id path already names both virtual
    // folders. The first is extended and the second must stay as it is.
    FileData manualRoot;
    manualRoot.setFilePath("//手動バックアップ");
    manualRoot.setFileIdPath("//virtualSecuritySpacefolder/virtualManualbackupfolder");
    manualRoot.setVirtualManualbackupfolder(true);
    path = QVDZARP0230WindowController::convertFilePathToClientPath(
        manualRoot, QVDZARP0230WindowController::kAreaManualBackup, nullptr, nullptr);
    EXPECT_EQ(path.path, QStringLiteral("//セキュリティ領域（フォルダ）/手動バックアップ"));
    EXPECT_EQ(path.idPath, QStringLiteral("//virtualSecuritySpacefolder/virtualManualbackupfolder"));
}

// ---- the picker on the stand-in --------------------------------------------------------

class FolderPickerTest : public test::MyNumberFixture {
protected:
    void SetUp() override {
        test::MyNumberFixture::SetUp();
        svc().withState([](fake::ServiceState& s) {
            s.serviceShapedPaths = true;
            return 0;
        });
    }
    // The gauge and the injected faults are set on the service by single tests. They are removed
    // here so that a fault that was never hit, or a gauge pattern, does not carry over into the
    // next test.
    void TearDown() override {
        svc().setGauge("");
        svc().clearFaults();
        test::MyNumberFixture::TearDown();
    }

    // Everything is handed over before showSelf, because showing the picker starts its first
    // listing. On return that listing has finished, so a test can look at the rows at once; the
    // pictures may still be loading. The sync root and the manual-backup list are passed as
    // pointers to fixture members, which live through the whole test and which the picker also
    // writes to.
    std::shared_ptr<QVDZARP0230WindowController> openPicker(int requestType, int64_t relationCount = 0,
                                                            const FileData* handed = nullptr, int handedFlag = 0) {
        auto picker = makeWindow<QVDZARP0230WindowController>();
        picker->setSyncfolderData(&syncRoot_);
        // A test that leaves manualList_ empty gets a picker with no list handed over. Tests of
        // the manual-backup area fill the list before they open the picker.
        if (manualList_.getCount() > 0) picker->setManualbackupfolderList(&manualList_);
        picker->setRequestType(requestType);
        picker->setRelationCnt(relationCount);
        // The handed folder and its flag belong together; with neither, the picker starts at the
        // top.
        if (handed != nullptr) {
            picker->setPZARP231_FileData(*handed);
            picker->setIZARP231_RootFlg(handedFlag);
        }
        picker->setClosedEvent(closedTarget_,
                               [this, raw = picker.get()](const QVariant&) { closedWith_ = raw->getOpenFormId(); });
        picker->showSelf();
        waitListed(*picker);
        return picker;
    }
    // Files and folders are tracked by separate busy flags, and the rows are complete only when
    // both are clear. A timeout is recorded as a failure but does not stop the test.
    static void waitListed(QVDZARP0230WindowController& picker) {
        EXPECT_TRUE(test::spinUntil([&] { return !picker.isFileListBusy() && !picker.isFoldersBusy(); }));
    }
    // Pictures load in a run of their own that can outlast the listing, so waitListed does not
    // cover them.
    static void waitThumbs(QVDZARP0230WindowController& picker) {
        EXPECT_TRUE(test::spinUntil([&] { return !picker.isThumbRunBusy(); }));
    }
    // Gives the position in the list as currently shown, or -1 when the name is absent; with equal
    // names the first one wins. The index is valid only until the next listing, so look it up
    // again after opening a folder or turning a page.
    static int rowNamed(const QVDZARP0230WindowController& picker, const QString& name) {
        const auto rows = picker.listedItems();
        for (size_t i = 0; i < rows.size(); ++i) {
            if (rows[i]->fileName() == name) return static_cast<int>(i);
        }
        return -1;
    }
    // Double-clicks the row named `name` and waits for what it lists.
    static void open(QVDZARP0230WindowController& picker, const char* name) {
        // ASSERT_GE leaves only this helper when the row is missing. The calling test goes on with
        // the old list, so the first failure reported is the one to read.
        const int row = rowNamed(picker, QString::fromUtf8(name));
        ASSERT_GE(row, 0) << name;
        picker.lvFileList_MouseDoubleClick(row);
        waitListed(picker);
    }
    // Returns the target of the latest matching request, which after a page change is the one for
    // that page. With no match it is empty, and a search for an offset in it fails as it should.
    static std::string listedPathOfRequests(const char* pattern) {
        const auto found = requestsMatching(pattern);
        return found.empty() ? std::string() : found.back().target;
    }
    // A chain of folders "階層1" .. "階層<depth>" below `parent`; the ids.
    static std::vector<std::string> addChain(const std::string& parent, int depth) {
        // Each new folder becomes the parent of the next, so the ids run from the top down: with
        // depth 2, ids[0] is 階層1 and ids[1] is 階層2 inside it.
        std::vector<std::string> ids;
        std::string at = parent;
        for (int i = 1; i <= depth; ++i) {
            at = addFolder(at, "階層" + std::to_string(i));
            ids.push_back(at);
        }
        return ids;
    }
    // Joins the leading label and the links in view with "|". The label is empty while all levels
    // fit, which is why most expected texts start with "|"; with too many levels it holds "…".
    // Hidden links are skipped because the picker keeps its link widgets and hides those it does
    // not need.
    static std::string visibleBreadcrumb(const QVDZARP0230WindowController& picker) {
        std::string text = picker.lblBreadcrumbParent->text().toStdString();
        for (const QVDLink* link : picker.lblBreadcrumb) {
            if (!link->isHidden()) text += "|" + link->text().toStdString();
        }
        return text;
    }

    FileData syncRoot_;
    FileList manualList_;
    std::shared_ptr<int> closedTarget_ = std::make_shared<int>(0);
    // -1 means that no close has been recorded.
    int closedWith_ = -1;
};

// The top's two virtual rows; the online storage lists the roots without
// the automatic-backup folders, and the sync root is kept for the search.
TEST_F(FolderPickerTest, TopAndOnlineStorage) {
    addFolder("", "マイフォルダ");
    svc().withState([](fake::ServiceState& s) {
        // The types are what sets these folders apart from マイフォルダ: '3' has to be filtered out of
        // the listing, 'd' has to be recognised as the sync root.
        s.addFolder("", "自動バックアップ").fileType = '3';
        s.addFolder("", "契約者間同期フォルダ").fileType = 'd';
        return 0;
    });
    auto picker = openPicker(kPickRelated);
    EXPECT_EQ(picker->rootFlg(), QVDZARP0230WindowController::kAreaTop);
    ASSERT_EQ(picker->listedItems().size(), 2u);
    EXPECT_EQ(picker->listedItems()[0]->fileName(), QStringLiteral("オンラインストレージ"));
    EXPECT_EQ(picker->listedItems()[1]->fileName(), QStringLiteral("セキュリティ領域（フォルダ）"));
    // Nothing lies above the top, and nothing is selected yet, so neither button may be enabled.
    EXPECT_FALSE(picker->btnNaviTop->isEnabled());
    EXPECT_FALSE(picker->btnRegist->isEnabled());
    EXPECT_TRUE(requestsMatching("/service/qvd/folder.*").empty()) << "the top lists nothing";

    open(*picker, "オンラインストレージ");
    EXPECT_EQ(picker->rootFlg(), QVDZARP0230WindowController::kAreaOnlineStorage);
    EXPECT_TRUE(picker->btnNaviTop->isEnabled());
    EXPECT_GE(rowNamed(*picker, QStringLiteral("マイフォルダ")), 0);
    EXPECT_EQ(rowNamed(*picker, QStringLiteral("自動バックアップ")), -1) << "automatic-backup folders are left out";
    // The picker fills in the object it was given by pointer while listing the roots, so the
    // fixture's own member shows the result.
    EXPECT_STREQ(syncRoot_.getFileName(), "契約者間同期フォルダ");
    EXPECT_EQ(visibleBreadcrumb(*picker), "|オンラインストレージ");
    finish(picker);
}

// 250 items: pages of 100, 100 and 50, asked for with their offsets.
TEST_F(FolderPickerTest, PagesOfAHundred) {
    const std::string folder = addFolder("", "素材集");
    // The numbers are padded to three digits so that order by name equals order by number. A name
    // takes 13 bytes in UTF-8 plus the terminator, well within the buffer of 32.
    for (int i = 1; i <= 250; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "写真%03d.png", i);
        addFile(folder, name, "x");
    }
    auto picker = openPicker(kPickRelated);
    open(*picker, "オンラインストレージ");
    open(*picker, "素材集");
    // 250 items at 100 a page give two full pages and one of 50, so the last page is 3. The offset
    // asked for is the number of items on the pages before: 100 for page 2 and 200 for page 3.
    EXPECT_EQ(picker->listedItems().size(), 100u);
    EXPECT_EQ(picker->lastPage(), 3);
    // On the first page there is nothing to go back to; the last page below is the mirror case for
    // Next and Last.
    EXPECT_FALSE(picker->paging->btnPagingFirst->isEnabled());
    EXPECT_FALSE(picker->paging->btnPagingBack->isEnabled());
    picker->paging->btnPagingNext_Click();
    waitListed(*picker);
    EXPECT_EQ(picker->listedItems().size(), 100u);
    EXPECT_NE(listedPathOfRequests("/service/qvd/folder/.*").find("offset=100"), std::string::npos);
    picker->paging->btnPagingLast_Click();
    waitListed(*picker);
    EXPECT_EQ(picker->listedItems().size(), 50u);
    EXPECT_EQ(picker->currentPage(), 3);
    EXPECT_NE(listedPathOfRequests("/service/qvd/folder/.*").find("offset=200"), std::string::npos);
    EXPECT_FALSE(picker->paging->btnPagingNext->isEnabled());
    EXPECT_FALSE(picker->paging->btnPagingLast->isEnabled());
    EXPECT_STREQ(picker->currentFolder().getFileId(), folder.c_str()) << "paging keeps the folder";

    // A double-clicked file is only selected: the page stays.
    picker->lvFileList_MouseDoubleClick(0);
    waitListed(*picker);
    EXPECT_EQ(picker->currentPage(), 3);
    EXPECT_EQ(picker->listedItems().size(), 50u);
    finish(picker);
}

// The up button and the breadcrumb's links go where the folder lies.
TEST_F(FolderPickerTest, UpAndBreadcrumbTargets) {
    // Walks down two levels below マイフォルダ, then up again by button and by link. Between them the
    // steps cover each kind of target: a parent folder, a root folder, the online storage's root
    // and the top.
    const std::string my = addFolder("", "マイフォルダ");
    const std::vector<std::string> chain = addChain(my, 2);
    auto picker = openPicker(kPickRelated);
    open(*picker, "オンラインストレージ");
    open(*picker, "マイフォルダ");
    open(*picker, "階層1");
    open(*picker, "階層2");
    // Link 0 is the online storage, 1 is マイフォルダ, 2 is 階層1 and 3 is 階層2, the folder on show.
    EXPECT_EQ(visibleBreadcrumb(*picker), "|オンラインストレージ|マイフォルダ|階層1|階層2");
    EXPECT_FALSE(picker->lblBreadcrumb[3]->getLinkEnabled()) << "the folder shown is no link";

    picker->btnNaviTop_Click();  // to the parent, read from the id path
    waitListed(*picker);
    EXPECT_STREQ(picker->currentFolder().getFileId(), chain[0].c_str());
    EXPECT_STREQ(picker->currentFolder().getFileName(), "階層1") << "the parent's details were read";

    // The picker now shows 階層1, so the breadcrumb has three links and index 1 is its direct
    // parent.
    picker->lblBreadcrumb_LinkClicked(1);  // "マイフォルダ"
    waitListed(*picker);
    EXPECT_STREQ(picker->currentFolder().getFileId(), my.c_str());

    picker->btnNaviTop_Click();  // a root folder: the online storage's root
    waitListed(*picker);
    EXPECT_EQ(picker->currentFolder().getFilePath(), std::string("//オンラインストレージ"));
    EXPECT_EQ(picker->rootFlg(), QVDZARP0230WindowController::kAreaOnlineStorage);

    // No wait is needed here, because the top's two rows are made by the picker itself without
    // asking the service.
    picker->btnNaviTop_Click();  // the root: the top
    EXPECT_EQ(picker->rootFlg(), QVDZARP0230WindowController::kAreaTop);
    EXPECT_EQ(picker->listedItems().size(), 2u);
    EXPECT_FALSE(picker->btnNaviTop->isEnabled());

    // The first link of a deeper folder: the online storage's root.
    open(*picker, "オンラインストレージ");
    open(*picker, "マイフォルダ");
    // From マイフォルダ the link leads to the same place as the up button, this time by way of the
    // virtual root's entry in the path.
    picker->lblBreadcrumb_LinkClicked(0);
    waitListed(*picker);
    EXPECT_EQ(picker->currentFolder().getFilePath(), std::string("//オンラインストレージ"));
    finish(picker);
}

// Eight levels: "…" with the whole path as its tip, the last six levels,
// a long name cut to 10 characters with its name as the tip.
TEST_F(FolderPickerTest, EightLevelsAndALongName) {
    // The eight levels are the online storage, マイフォルダ, 階層1 to 階層5 and the long name. Six links are
    // shown, so the first two levels fall away and link 0 is 階層1.
    const std::string my = addFolder("", "マイフォルダ");
    std::vector<std::string> chain = addChain(my, 5);
    addFolder(chain.back(), "とても長いフォルダの名前です");
    auto picker = openPicker(kPickRelated);
    open(*picker, "オンラインストレージ");
    for (const char* name :
         {"マイフォルダ", "階層1", "階層2", "階層3", "階層4", "階層5", "とても長いフォルダの名前です"}) {
        open(*picker, name);
    }
    // The long name has 14 characters; the first ten are kept and "…" is added.
    EXPECT_EQ(visibleBreadcrumb(*picker), "…|階層1|階層2|階層3|階層4|階層5|とても長いフォルダの…");
    EXPECT_TRUE(
        picker->lblBreadcrumbParent->toolTip().startsWith(QStringLiteral("//オンラインストレージ/マイフォルダ")));
    // Only a shortened name needs a tip, so the link for 階層1 has none.
    EXPECT_EQ(picker->lblBreadcrumb[5]->toolTip(), QStringLiteral("とても長いフォルダの名前です"));
    EXPECT_TRUE(picker->lblBreadcrumb[0]->toolTip().isEmpty());
    for (const QVDLink* link : picker->lblBreadcrumb) EXPECT_LE(link->width(), 133);

    render(picker->window(), "QVDZARP0230Window-breadcrumb");
    // The index counts the links in view and not the levels of the path. Link 1 is 階層2, the second
    // id of the chain, although it is the fourth level.
    picker->lblBreadcrumb_LinkClicked(1);  // "階層2"
    waitListed(*picker);
    EXPECT_STREQ(picker->currentFolder().getFileId(), chain[1].c_str());
    finish(picker);
}

// A folder handed over with an id path too short to hold a parent: the up
// button goes to the online storage's root, reading nothing past the path.
TEST_F(FolderPickerTest, ShortIdPathHasNoParent) {
    // The folder exists on the service, so it can be listed by its id. Only the id path handed
    // over with it is unusable, as its one segment is far shorter than a 32-character id.
    const std::string folder = addFolder("", "書類");
    FileData handed;
    handed.setFileId(folder.c_str());
    handed.setFileName("書類");
    handed.setFileKind(mynumber::kKindFolder);
    handed.setFilePath("//書類");
    handed.setFileIdPath("//short");
    auto picker = openPicker(kPickRelated, 0, &handed, 1);
    EXPECT_STREQ(picker->currentFolder().getFileId(), folder.c_str()) << "the handed folder is listed at once";
    EXPECT_TRUE(picker->btnNaviTop->isEnabled());
    // Drops the requests made while opening, so that the check below sees only what the up button
    // caused.
    svc().clearRequests();
    picker->btnNaviTop_Click();
    waitListed(*picker);
    EXPECT_EQ(picker->currentFolder().getFilePath(), std::string("//オンラインストレージ"));
    // The up button must not take the short segment for an id and ask for its details.
    EXPECT_TRUE(requestsMatching("/service/qvd/file/short.*").empty());
    finish(picker);
}

// Register: a view-only picture is refused with 1169; 45 related entries
// take 5 more, not 6; what was chosen goes back in order with 48.
TEST_F(FolderPickerTest, RegisterChecks) {
    // The six documents are created in order and their ids kept, which lets the end of the test
    // compare the order of what is returned. The picture and the bitmap serve the picture half of
    // the test.
    const std::string folder = addFolder("", "書類");
    std::vector<std::string> ids;
    for (int i = 1; i <= 6; ++i) ids.push_back(addFile(folder, "doc" + std::to_string(i) + ".pdf", "pdf"));
    const std::string viewOnly = addFile(folder, "view.png", "png");
    addFile(folder, "scan.bmp", "bmp");
    svc().withState([&](fake::ServiceState& s) {
        s.findNode(viewOnly)->viewOnly = true;
        return 0;
    });

    auto picture = openPicker(kPickImage);
    open(*picture, "オンラインストレージ");
    open(*picture, "書類");
    const auto rows = picture->listedItems();
    // In a picker for pictures, a file that cannot be chosen is already marked in the list, before
    // anything is selected.
    EXPECT_TRUE(rows[static_cast<size_t>(rowNamed(*picture, QStringLiteral("scan.bmp")))]->invalid());
    // The selection is set from code, so the test runs the button check itself afterwards.
    picture->arrayController->setSelectionIndexes({rowNamed(*picture, QStringLiteral("view.png"))});
    picture->btnRegistCheck();
    // View-only is not part of the button's rule: the button is enabled and the refusal comes with
    // the click. The picker then stays open for another choice.
    EXPECT_TRUE(picture->btnRegist->isEnabled());
    picture->btnRegist_Click();
    EXPECT_EQ(prompter.codes(), std::vector<int>{kErrTargetViewOnly});
    EXPECT_FALSE(picture->isClosed());
    finish(picture);
    // The next part compares the complete list of codes, so the refusal above has to be removed
    // first.
    prompter.clear();

    // 45 entries already related leave room for five. Six would make 51 and are refused as a
    // whole; no five of them are taken.
    auto related = openPicker(kPickRelated, 45);
    open(*related, "オンラインストレージ");
    open(*related, "書類");
    std::vector<int> six;
    for (int i = 1; i <= 6; ++i)
        six.push_back(rowNamed(*related, QString::fromStdString("doc" + std::to_string(i) + ".pdf")));
    related->arrayController->setSelectionIndexes(six);
    related->btnRegistCheck();
    related->btnRegist_Click();
    EXPECT_EQ(prompter.codes(), std::vector<int>{tenmori::kErrRelationLimit});
    EXPECT_FALSE(related->isClosed());
    // The same picker is used again after the refusal: with the last document dropped, the
    // selection reaches exactly 50 and is accepted.
    six.pop_back();
    related->arrayController->setSelectionIndexes(six);
    related->btnRegistCheck();
    ASSERT_TRUE(related->btnRegist->isEnabled());
    related->btnRegist_Click();
    EXPECT_EQ(closedWith_, mynumber::kFormEmployeeInput);
    // Checked with ASSERT because the loop reads five entries. They must come back in the order of
    // the selection, which here is the order in which the files were made.
    ASSERT_EQ(related->getSelectFileList().getCount(), 5);
    for (int i = 0; i < 5; ++i) {
        EXPECT_STREQ(related->getSelectFileList().getFileData(i)->getFileId(), ids[static_cast<size_t>(i)].c_str());
    }
    finish(related);
}

// The login record may come without the login id (its getter gives null):
// the picker lists each area all the same, and the manual-backup area keeps
// the material of no owner, the user's own, and leaves out another user's.
TEST_F(FolderPickerTest, AnAccountWithoutItsLoginIdListsEachArea) {
    addFolder("", "マイフォルダ");
    // No login id is set on this entry, which makes it material without an owner. It must be
    // listed even though there is no user id to compare it with.
    FileData own;
    own.setFileId(std::string(32, 'm').c_str());
    own.setFileName("管理者フォルダ");
    own.setFileKind(mynumber::kKindFolder);
    own.setFolderFlg('1');
    manualList_.addFileData(&own);
    FileData others;
    others.setFileId(std::string(32, 'n').c_str());
    others.setFileName("佐藤フォルダ");
    // An entry with an owner can match only a known user. The account has no login id here, so
    // this one is left out.
    others.setLoginId("sato");
    others.setFileKind(mynumber::kKindFolder);
    others.setFolderFlg('1');
    manualList_.addFileData(&others);
    login_.setLoginId(nullptr);
    // Confirms that the getter really gives null and not an empty text, since null is the case
    // under test.
    ASSERT_EQ(login_.getLoginId(), nullptr);
    // The folders to open in turn, and the complete list expected at the end. The manual-backup
    // area lies one level deeper, below the security area.
    const struct {
        const char* what;
        std::vector<const char*> opened;
        std::vector<QString> listed;
    } rows[] = {
        {"online storage", {"オンラインストレージ"}, {QStringLiteral("マイフォルダ")}},
        {"manual backup", {"セキュリティ領域（フォルダ）", "手動バックアップ"}, {QStringLiteral("管理者フォルダ")}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        auto picker = openPicker(kPickRelated);
        for (const char* name : row.opened) open(*picker, name);
        std::vector<QString> listed;
        for (const auto& item : picker->listedItems()) listed.push_back(item->fileName());
        // Whole lists are compared, so another user's folder showing up fails the test just as a
        // missing one does.
        EXPECT_EQ(listed, row.listed);
        finish(picker);
    }
}

// 1135 while listing the manual-backup folder: the picker is back at the top
// with the folder list emptied here and in the application, and the
// security area's folder is fetched anew when opened again.
TEST_F(FolderPickerTest, RestrictedSecurityAreaFetchedAnew) {
    FileData own;
    own.setFileId(std::string(32, 'm').c_str());
    own.setFileName("管理者フォルダ(adm001)");
    own.setFileKind(mynumber::kKindFolder);
    own.setFolderFlg('1');
    manualList_.addFileData(&own);
    // Stands ready before the picker opens, to record the manual-backup lists that the picker
    // passes to the application.
    test::RecordingApplication app;
    fake::Fault restricted;
    restricted.status = 409;
    restricted.errorCode = 9;  // the service's "security folder restricted"
    // The pattern covers the listing of a folder inside the manual backup. Opening the two virtual
    // levels above it does not touch this path, so the error arises at the third step.
    svc().injectFault("/service/qvd/securitybackup/folder/.*", 1, restricted);

    auto picker = openPicker(kPickRelated);
    open(*picker, "セキュリティ領域（フォルダ）");
    EXPECT_TRUE(requestsMatching("/service/qvd/defaultfolder.*").empty()) << "the list handed over is used";
    // The area's name is longer than ten characters and is cut like any other link, so the full
    // name is checked through the tip below.
    EXPECT_EQ(visibleBreadcrumb(*picker), "|セキュリティ領域（フ…");
    open(*picker, "手動バックアップ");
    EXPECT_EQ(picker->rootFlg(), QVDZARP0230WindowController::kAreaManualBackup);
    ASSERT_EQ(picker->listedItems().size(), 1u);
    EXPECT_EQ(visibleBreadcrumb(*picker), "|セキュリティ領域（フ…|手動バックアップ");
    EXPECT_EQ(picker->lblBreadcrumb[0]->toolTip(), QStringLiteral("セキュリティ領域（フォルダ）"));
    // The refused listing shows its message and moves the picker back to the top. open waits for
    // the busy flags, so both have happened when the checks run.
    open(*picker, "管理者フォルダ(adm001)");
    EXPECT_EQ(prompter.codes(), std::vector<int>{kErrSecurityAreaRestricted});
    EXPECT_EQ(picker->rootFlg(), QVDZARP0230WindowController::kAreaTop);
    EXPECT_EQ(picker->listedItems().size(), 2u);
    // Guards the call of back() in the next check, which needs at least one recorded list.
    ASSERT_FALSE(app.manualBackupLists.empty());
    EXPECT_EQ(app.manualBackupLists.back(), 0) << "the application's list is emptied";

    // Without this, a request from the first visit could satisfy the check; now only a fetch made
    // after the restriction counts.
    svc().clearRequests();
    open(*picker, "セキュリティ領域（フォルダ）");
    EXPECT_FALSE(requestsMatching("/service/qvd/defaultfolder.*").empty()) << "fetched anew";
    finish(picker);
}

// Pictures of a listed folder: never more at once than the parallel-transfer
// count; a page listed while they load keeps its placeholders.
TEST_F(FolderPickerTest, ThumbnailsAFewAtATime) {
    // Set before the picker is opened, so that its first picture run already works with a limit of
    // 2.
    setMultiplicity("2");
    const std::string folder = addFolder("", "図版");
    std::vector<std::string> ids;
    // Eight pictures are more than the limit, so a picker that started them all together would
    // exceed it clearly.
    for (int i = 1; i <= 8; ++i) ids.push_back(addFile(folder, "図" + std::to_string(i) + ".png", "png"));
    svc().withState([&](fake::ServiceState& s) {
        for (const std::string& id : ids) s.thumbImages[id] = test::pngBytes(Qt::darkGreen);
        return 0;
    });
    // The gauge follows how many downloads matching the pattern are running at once and keeps the
    // highest number.
    svc().setGauge("/service/qvd/file/.*/download");
    auto picker = openPicker(kPickRelated);
    open(*picker, "オンラインストレージ");
    // Lets any picture run of the root end before the folder is opened, so the two runs do not
    // mix.
    waitThumbs(*picker);
    open(*picker, "図版");
    waitThumbs(*picker);
    // The upper bound is the rule under test. The lower bound shows that the gauge saw downloads
    // at all; it is not 2, because whether two really overlap depends on timing.
    EXPECT_LE(svc().gaugePeak(), 2);
    EXPECT_GE(svc().gaugePeak(), 1);
    // A row's image key becomes its file id once its own picture has arrived, so equality for each
    // row means that no placeholder is left.
    for (const QVDListViewItem* row : picker->listedItems()) {
        EXPECT_EQ(row->imageKey(), QString::fromUtf8(row->getFileData()->getFileId()));
    }
    finish(picker);
}

// Renders: the top, the online storage in request type 0 with its notes, and
// the security area's manual-backup part.
TEST_F(FolderPickerTest, Renders) {
    // A picture, a bitmap and a folder side by side show a row that may be chosen next to two that
    // may not.
    const std::string folder = addFolder("", "マイフォルダ");
    const std::string photo = addFile(folder, "写真.png", "png");
    addFile(folder, "表.bmp", "bmp");
    addFolder(folder, "経理");
    svc().withState([&](fake::ServiceState& s) {
        s.thumbImages[photo] = test::pngBytes(Qt::darkCyan);
        return 0;
    });
    auto picker = openPicker(kPickImage);
    render(picker->window(), "QVDZARP0230Window-top");
    open(*picker, "オンラインストレージ");
    // The pictures are waited for before going on, so the render does not depend on how fast they
    // load.
    waitThumbs(*picker);
    open(*picker, "マイフォルダ");
    waitThumbs(*picker);
    // Selecting the valid picture and running the check shows the Register button enabled in the
    // render.
    picker->arrayController->setSelectionIndexes({rowNamed(*picker, QStringLiteral("写真.png"))});
    picker->btnRegistCheck();
    render(picker->window(), "QVDZARP0230Window-online");
    finish(picker);

    // Filled only now, so the first picker was opened without a manual-backup list and the second
    // one receives it.
    FileData own;
    own.setFileId(std::string(32, 'm').c_str());
    own.setFileName("管理者フォルダ(adm001)");
    own.setFileKind(mynumber::kKindFolder);
    own.setFolderFlg('1');
    manualList_.addFileData(&own);
    auto security = openPicker(kPickRelated);
    open(*security, "セキュリティ領域（フォルダ）");
    open(*security, "手動バックアップ");
    render(security->window(), "QVDZARP0230Window-security");
    finish(security);
}

}  // namespace
}  // namespace tenmori
