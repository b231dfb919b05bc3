/*
 * Checks what the property window shows for one or several selected items, how it lays out its
 * rows, and how it gets a folder's size from the service. SetUp() stores a small tree of known
 * sizes, recordsOf() turns ids into records like those of a listing, and open() passes them to the
 * window and shows it. Showing starts a worker that asks for a listing per folder, so a test waits
 * with sized() before it reads a label. Folder sizes reported to the browser's handler are
 * collected in sizes and compared with the tree.
 */
#include <QLabel>

#include "browser/BrowserItem.h"
#include "browser/dialogs/DialogFixture.h"
#include "browser/dialogs/QVDPropertyWindowController.h"
#include "core/FileData.h"
#include "core/ResultCodes.h"
#include "ui/Frames.h"
#include "ui/QVDImageView.h"
#include "ui/QVDPanel.h"
#include "ui/QVDWindow.h"

namespace tenmori::test {
namespace {

// Tests count the requests matching this to tell whether a size was worked out from a listing or
// taken from the record.
constexpr const char* kAllListPath = "/service/qvd/folder/.*/all_list";

class PropertyWindow : public DialogFixture {
protected:
    // The folder top holds 1000 bytes directly and 2000 + 500 in a subfolder, 3500 in all, so a
    // sum that missed the lower level would show up as 1000. fileA and fileB lie outside top and
    // do not count towards it.
    void SetUp() override {
        DialogFixture::SetUp();
        top = addFolder("", "プロジェクト");
        emptyFolder = addFolder(top, "空");
        const std::string sub = addFolder(top, "図面");
        addFile(top, "a.txt", std::string(1000, 'a'));
        addFile(sub, "b.dwg", std::string(2000, 'b'));
        addFile(sub, "c.dwg", std::string(500, 'c'));
        fileA = addFile("", "報告書.docx", std::string(2048, 'd'));
        fileB = addFile("", "写真.JPG", std::string(100, 'e'));
    }

    std::shared_ptr<QVDPropertyWindowController> open(const std::vector<std::unique_ptr<FileData>>& records) {
        auto window = makeWindow<QVDPropertyWindowController>();
        // As the browser hands over the selected items.
        BrowserItems items;
        for (const auto& record : records) items.push_back(BrowserItem::fromFileData(*record));
        // A single record lends its id as the screen key. Any other number of records has no one
        // id to use and gets a fixed key.
        window->setScreenKey(records.size() == 1 ? QString::fromUtf8(records.front()->getFileId())
                                                 : QStringLiteral("9E1C2D3A-0000-4000-8000-000000000001"));
        window->setItems(items);
        // Set before showSelf(), so that no size can be reported while there is no handler.
        window->setFolderSizeHandler([this](const std::string& fileId, int64_t size) { sizes[fileId] = size; });
        window->showSelf();
        return window;
    }
    std::vector<std::unique_ptr<FileData>> recordsOf(std::initializer_list<std::string> ids) {
        std::vector<std::unique_ptr<FileData>> records;
        for (const std::string& id : ids) {
            records.push_back(recordOf(id));
            // A fixed time keeps the expected label text the same on each run.
            records.back()->setSaveTime("20231224183000");
            // The listing does not give a folder's size.
            if (records.back()->getFolderFlg() == '1') records.back()->setFileSize(0);
        }
        return records;
    }
    // A failed listing can close the window, so closing ends the wait as well. Tests for failures
    // tell the two outcomes apart with isClosed().
    static bool sized(const std::shared_ptr<QVDPropertyWindowController>& window) {
        return spinUntil([&] { return window->isClosed() || !window->isSizeBusy(); });
    }
    // Relative to the parent widget, so two results can be compared only for widgets with the same
    // parent.
    static double yOf(QWidget* widget) { return widget->geometry().top(); }

    std::string top, emptyFolder, fileA, fileB;
    std::map<std::string, int64_t> sizes;
};

// Sizes are shown in units of 1024 with one decimal: 3500 / 1024 is 3.42 and gives 3.4KB, 2048
// gives 2.0KB, and 100 stays in bytes. A folder costs one listing request even with a subfolder
// inside, and a file costs none.
TEST_F(PropertyWindow, OneItemShowsItsFieldsAndItsSize) {
    struct Case {
        const char* name;
        std::string id;
        const char* nameTitle;
        const char* kind;
        const char* size;
        size_t listings;
    } cases[] = {
        {"a folder: everything below it", top, "フォルダ名", "フォルダ", "3.4KB", 1},
        {"an empty folder", emptyFolder, "フォルダ名", "フォルダ", "0B", 1},
        {"a file: its listed size", fileA, "ファイル名", "Word", "2.0KB", 0},
        {"a file with an upper-case extension", fileB, "ファイル名", "画像", "100B", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The request and size checks below are per case, so both collections start empty.
        svc().clearRequests();
        sizes.clear();
        auto records = recordsOf({c.id});
        auto window = open(records);
        ASSERT_TRUE(sized(window));
        EXPECT_EQ(window->lblFileNameTitle->text(), QString::fromUtf8(c.nameTitle));
        EXPECT_EQ(window->lblFileName->text(), QString::fromUtf8(records[0]->getFileName()));
        EXPECT_EQ(window->lblFileName->toolTip(), QString::fromUtf8(records[0]->getFileName()));
        EXPECT_EQ(window->lblFileType->text(), QString::fromUtf8(c.kind));
        EXPECT_EQ(window->lblSaveTime->text(), "2023/12/24 18:30:00");
        EXPECT_EQ(window->lblFileSize->text(), QString::fromUtf8(c.size));
        EXPECT_FALSE(window->lblCalculating->isVisible());
        EXPECT_FALSE(window->lblAutoDeleteDate->isVisible());
        const auto listings = requestsMatching(kAllListPath);
        ASSERT_EQ(listings.size(), c.listings);
        if (c.listings == 1) {
            EXPECT_EQ(listings[0].path, "/service/qvd/folder/" + c.id + "/all_list");
            // The browser's item gets the folder's size too.
            ASSERT_EQ(sizes.count(c.id), 1u);
            EXPECT_EQ(sizes[c.id], window->getItems()[0]->getFileSize());
        } else {
            EXPECT_TRUE(sizes.empty());
        }
        EXPECT_TRUE(prompter.prompts().empty());
        finish(window);
    }
}

// The same file is opened twice, without and with a deletion date, and the window heights are
// compared. The date takes two rows, and since neighbouring rows overlap by one, each adds
// kRowHeight - 1.
TEST_F(PropertyWindow, TheDeletionDateRowKeepsTheWindowTall) {
    auto plain = recordsOf({fileA});
    auto window = open(plain);
    ASSERT_TRUE(sized(window));
    const int shortHeight = window->window()->height();
    finish(window);

    auto ruled = recordsOf({fileA});
    // With state '1' the row shows a red notice that deletion is under way, in place of the date
    // set here.
    ruled[0]->setAutoDelete(true);
    ruled[0]->setAutoDeleteDate("20240601000000");
    ruled[0]->setAutoDeleteState('1');
    window = open(ruled);
    ASSERT_TRUE(sized(window));
    EXPECT_TRUE(window->lblAutoDeleteDate->isVisible());
    EXPECT_EQ(window->lblAutoDeleteDate->text(), "削除処理中");
    EXPECT_EQ(window->lblAutoDeleteDate->palette().color(QPalette::WindowText), QColor(255, 0, 0));
    EXPECT_EQ(window->window()->height() - shortHeight, 2 * (QVDPropertyWindowController::kRowHeight - 1));
    // The rows stay below the top; the footer stays at the bottom.
    EXPECT_EQ(window->pnlFooter->geometry().bottom(), window->window()->height() - 1);
    finish(window);
}

// Of the ten rows in a full window, a title and a value for each of five fields, a multiple
// selection keeps three: the count, the size title and the size. One item without a deletion date
// has eight, hence the difference of five.
TEST_F(PropertyWindow, SeveralItemsShowTheCountAndTheSumOfTheirSizes) {
    auto records = recordsOf({top, fileA, fileB});
    auto one = recordsOf({fileA});
    auto single = open(one);
    ASSERT_TRUE(sized(single));
    const int singleHeight = single->window()->height();
    finish(single);

    auto window = open(records);
    ASSERT_TRUE(sized(window));
    EXPECT_EQ(window->lblFileType->text(), "3ファイル選択中");
    // 3500 below the folder, 2048 and 100 for the files.
    EXPECT_EQ(window->lblFileSize->text(), "5.5KB");
    EXPECT_EQ(requestsMatching(kAllListPath).size(), 1u);
    EXPECT_EQ(sizes, (std::map<std::string, int64_t>{{top, 3500}}));

    for (QLabel* hidden : {window->lblFileNameTitleBack, window->lblFileNameTitle, window->lblFileNameBack,
                           window->lblFileName, window->lblFileTypeTitleBack, window->lblFileTypeTitle,
                           window->lblSaveTimeTitleBack, window->lblSaveTime, window->lblAutoDeleteDateBack}) {
        EXPECT_FALSE(hidden->isVisible()) << hidden->objectName().toStdString();
    }
    // The count takes the first row, the size title the second and the size the third.
    const int pitch = QVDPropertyWindowController::kRowHeight - 1;
    const double first = yOf(window->lblFileTypeBack);
    EXPECT_EQ(yOf(window->lblFileSizeTitleBack), first + pitch);
    EXPECT_EQ(yOf(window->lblFileSizeBack), first + 2 * pitch);
    EXPECT_EQ(yOf(window->lblFileSize), yOf(window->lblFileSizeBack));
    EXPECT_EQ(yOf(window->lblFileSizeTitle), yOf(window->lblFileSizeTitleBack));
    EXPECT_EQ(yOf(window->lblFileType), first);
    // Together with the next check, this keeps the calculating picture inside the size row, from
    // its top edge to its bottom.
    EXPECT_LE(yOf(window->lblFileSizeBack), yOf(window->picCalculating));
    EXPECT_GE(yOf(window->lblFileSizeBack) + QVDPropertyWindowController::kRowHeight,
              yOf(window->picCalculating) + window->picCalculating->height());
    // Seven rows fewer than the full window, five fewer than one item without a deletion date.
    EXPECT_EQ(singleHeight - window->window()->height(), 5 * pitch);
    // QRect::bottom() is top + height - 1, so a footer flush with the window's lower edge ends at
    // height - 1.
    EXPECT_EQ(window->pnlFooter->geometry().bottom(), window->window()->height() - 1);
    finish(window);
}

// The selection is a folder and a file, and only the folder's listing can fail. One message is
// expected in each case; whether the window then closes, and what it reports to its caller,
// depends on the refusal.
TEST_F(PropertyWindow, AListingFailureIsShownAndMayCloseTheWindow) {
    struct Case {
        const char* name;
        bool knownFolder;
        fake::Fault fault;
        // 0 leaves the code unchecked; the number of prompts is still tested.
        int code;
        bool closes;
        bool parentClose;
        int openFormId;
    } cases[] = {
        {"a folder the service no longer holds", false, {}, kErrPathMissing, true, false, 0},
        {"login id stopped", true, statusFault(409, 31), kErrLoginIdStopped, true, false, 0},
        {"maintenance", true, statusFault(503), kErrMaintenance, true, true, 5},
        {"another refusal leaves it open", true, statusFault(409, 13), 0, false, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        prompter.clear();
        auto records = recordsOf({top, fileA});
        // No fault is injected for this case: the service itself refuses an id it does not hold.
        if (!c.knownFolder) records[0]->setFileId("no-such-folder");
        if (c.fault.status != 0) svc().injectFault(kAllListPath, 1, c.fault);
        auto window = open(records);
        ASSERT_TRUE(sized(window));
        ASSERT_EQ(prompter.count(), 1);
        if (c.code != 0) {
            EXPECT_EQ(prompter.codes(), std::vector<int>{c.code});
        }
        EXPECT_EQ(window->isClosed(), c.closes);
        if (c.closes) {
            EXPECT_EQ(window->getParentClose(), c.parentClose);
            EXPECT_EQ(window->getOpenFormId(), c.openFormId);
        } else {
            // The size of fileA is known, but a sum lacking the folder would mislead, so nothing
            // is shown.
            EXPECT_EQ(window->lblFileSize->text(), "");
        }
        finish(window);
    }
}

// Unlike the preview's download, this worker runs on through its remaining folders after the
// window has closed, because the browser still wants the sizes. It must do so without the records
// the window was opened from, and without showing a message.
TEST_F(PropertyWindow, ClosingTheWindowWhileItsWorkerRunsLeavesNothingBehind) {
    fake::Fault slow;
    slow.stallBeforeHeaders = std::chrono::milliseconds(300);
    svc().injectFault(kAllListPath, 2, slow);
    auto records = recordsOf({top, emptyFolder, fileA});
    auto window = open(records);
    // Once a listing request has reached the service the worker is under way, so the close below
    // falls into its run and not before it.
    ASSERT_TRUE(spinUntil([&] { return !requestsMatching(kAllListPath).empty(); }));
    // The browser reloads its list meanwhile: the records it handed over go.
    records.clear();
    window->btnOK_Click();
    EXPECT_TRUE(window->isClosed());
    EXPECT_FALSE(window->getParentClose());
    finish(window);
    // The worker finished its listings; the browser still got the sizes.
    EXPECT_EQ(requestsMatching(kAllListPath).size(), 2u);
    // The empty folder is reported with size 0 and not left out, while fileA does not appear.
    EXPECT_EQ(sizes, (std::map<std::string, int64_t>{{top, 3500}, {emptyFolder, 0}}));
    EXPECT_TRUE(prompter.prompts().empty());
}

}  // namespace
}  // namespace tenmori::test
