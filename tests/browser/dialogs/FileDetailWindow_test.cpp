#include <QLabel>

#include "browser/dialogs/DialogFixture.h"
#include "browser/dialogs/QVDFileDetailWindowController.h"
#include "core/FileData.h"
#include "core/ResultCodes.h"
#include "ui/Frames.h"
#include "ui/QVDImageView.h"
#include "ui/QVDLabel.h"
#include "ui/QVDWindow.h"

namespace tenmori::test {
namespace {

// Keeps the id of the stored file in fileId, which storedFile() fills. Tests that use that id for
// images or request paths must call storedFile() first.
class FileDetailWindow : public DialogFixture {
protected:
    // A stored file with tags, and the record the browser holds for it.
    std::unique_ptr<FileData> storedFile(const std::vector<std::string>& tags = {"見積", "2024年度"}) {
        const std::string folder = addFolder("", "マイフォルダ");
        const std::string sub = addFolder(folder, "資料");
        fileId = addFile(sub, "Report.PDF", std::string(2048, 'x'));
        svc().withState([&](fake::ServiceState& s) {
            s.findNode(fileId)->tags = tags;
            return 0;
        });
        auto record = recordOf(fileId);
        record->setSaveTime("20240102030405");
        return record;
    }
    // Hands the window the address of the record. The tests here keep that record alive until
    // finish() has returned, and a new test should do the same.
    std::shared_ptr<QVDFileDetailWindowController> open(const FileData& record) {
        auto window = makeWindow<QVDFileDetailWindowController>();
        window->setScreenKey(QString::fromUtf8(record.getFileId()));
        window->setItem(&record);
        window->showSelf();
        return window;
    }
    // Waits until the image and the tags are in place, or the window closed.
    static bool settled(const std::shared_ptr<QVDFileDetailWindowController>& window) {
        // A closed window ends the wait too, so an unexpected failure shows up at once in the
        // checks that follow instead of running into the time limit. The caller's shared pointer
        // keeps the closed window readable.
        return spinUntil([&] { return window->isClosed() || !window->lblTagLoading->isVisible(); });
    }
    static QPointF originOf(QWidget* widget) { return widgetFrame(widget).topLeft(); }

    std::string fileId;
};

TEST_F(FileDetailWindow, ShowsTheRecordTheTagsAndTheEmbeddedImage) {
    auto record = storedFile();
    record->setShareStatus('1');
    record->setAutoDelete(true);
    record->setAutoDeleteDate("20240315000000");
    record->setAutoDeleteState('0');
    record->setViewOnly(true);
    const QImage picture = pageImage(1, QSize(320, 200));
    // The image is stored before the window opens, since the detail request is what brings it. Its
    // 320 x 200 size is compared below with the size of the picture shown.
    svc().withState([&](fake::ServiceState& s) {
        s.office.detailImages[fileId] = pngOf(picture);
        return 0;
    });
    auto window = open(*record);
    ASSERT_TRUE(settled(window));

    EXPECT_EQ(window->window()->windowTitle(), QString::fromUtf8("ファイル詳細　Report.PDF"));
    EXPECT_EQ(window->lblFileNameValue->text(), "Report.PDF");
    // The type is found whatever the case of the ending: "Report.PDF" gives "Pdf". The size below
    // is 2048 / 1024 = 2.0KB, and the path leaves out the file's own name.
    EXPECT_EQ(window->lblFileType->text(), "Pdf");
    EXPECT_EQ(window->lblSaveTime->text(), "2024/01/02 03:04:05");
    EXPECT_EQ(window->lblFileSize->text(), "2.0KB");
    EXPECT_EQ(window->lblFilePathValue->text(), "/マイフォルダ/資料");
    EXPECT_EQ(window->lblTagValue->text(), "見積,2024年度");
    EXPECT_FALSE(window->picImageLoading->isVisible());
    EXPECT_EQ(window->picImage->image().size(), picture.size());
    EXPECT_EQ(window->lblAutoDeleteDate->text(), "2024/03/15");
    EXPECT_TRUE(window->lblAutoDeleteDate->isVisible());

    // Three badges take the last three slots, in their order.
    EXPECT_FALSE(window->picAttachBadge->isVisible());
    // With three of the four badges shown, the first one sits in slot 4 - 3 + 1 = 2. The hidden
    // attachment badge leaves no gap between share and auto-delete.
    EXPECT_EQ(originOf(window->picShareBadge), window->badgeSlotOrigin(2));
    EXPECT_EQ(originOf(window->picAutoDeleteBadge), window->badgeSlotOrigin(3));
    EXPECT_EQ(originOf(window->picViewOnlyBadge), window->badgeSlotOrigin(4));

    // Exactly one request proves that the image travelled inside the detail answer and that the
    // window did not ask for it a second time.
    const auto requests = requestsMatching("/service/qvd/.*");
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].path, "/service/qvd/file/info/" + fileId);
    EXPECT_TRUE(prompter.prompts().empty());
    finish(window);
}

TEST_F(FileDetailWindow, BadgesTakeTheLastSlotsInTheirOrder) {
    // Visible badges are packed against slot 4 and keep the order share, attachment, auto-delete,
    // view-only. Share alone takes slot 4, but moves to slot 3 when view-only joins it.
    struct Case {
        const char* name;
        bool share, attach, autoDelete, viewOnly;
        // The slot of share, attachment, auto-delete and view-only (0: hidden).
        int slot[4];
    } cases[] = {
        {"none", false, false, false, false, {0, 0, 0, 0}},
        {"view-only alone", false, false, false, true, {0, 0, 0, 4}},
        {"share and view-only", true, false, false, true, {3, 0, 0, 4}},
        {"share alone", true, false, false, false, {4, 0, 0, 0}},
        {"attachment and auto-delete", false, true, true, false, {0, 3, 4, 0}},
        {"all four", true, true, true, true, {1, 2, 3, 4}},
    };
    auto record = storedFile();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The record is shared by all cases, so the four states are written each time, the false
        // ones included. Otherwise a badge from the case before would stay on.
        record->setShareStatus(c.share ? '1' : '0');
        record->setAttachment(c.attach);
        record->setAutoDelete(c.autoDelete);
        record->setViewOnly(c.viewOnly);
        auto window = open(*record);
        ASSERT_TRUE(settled(window));
        // Must stand in the same order as the columns of slot, because the loop matches badge and
        // expected slot by index.
        QVDImageView* badges[] = {window->picShareBadge, window->picAttachBadge, window->picAutoDeleteBadge,
                                  window->picViewOnlyBadge};
        for (int i = 0; i < 4; ++i) {
            EXPECT_EQ(badges[i]->isVisible(), c.slot[i] != 0) << i;
            if (c.slot[i] != 0) {
                EXPECT_EQ(originOf(badges[i]), window->badgeSlotOrigin(c.slot[i])) << i;
            }
        }
        finish(window);
    }
}

TEST_F(FileDetailWindow, DeletionDateAndTheWidthOfTheTagRow) {
    // The cases fix which value wins. Without auto-delete the row is hidden even though a date and
    // state '1' are set; an empty date gives "-" even with state '1'; with a date, state '1'
    // replaces it by the red text; otherwise only the day is shown, so 20240315101010 becomes
    // 2024/03/15.
    struct Case {
        const char* name;
        bool autoDelete;
        const char* date;
        char state;
        const char* shown;  // null: the row is hidden
        bool red;
    } cases[] = {
        {"no rule", false, "20240315000000", '1', nullptr, false},
        {"no date", true, "", '1', "-", false},
        {"deletion running", true, "20240315000000", '1', "削除処理中", true},
        {"date", true, "20240315101010", '0', "2024/03/15", false},
    };
    auto record = storedFile({});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        record->setAutoDelete(c.autoDelete);
        record->setAutoDeleteDate(c.date);
        record->setAutoDeleteState(c.state);
        auto window = open(*record);
        ASSERT_TRUE(settled(window));
        EXPECT_EQ(window->lblTagValue->text(), "");
        // The row is made of four labels, two titles and two values with their backgrounds, which
        // have to appear and disappear together.
        QLabel* row[] = {window->lblAutoDeleteDateTitleBack, window->lblAutoDeleteDateTitle,
                         window->lblAutoDeleteDateBack, window->lblAutoDeleteDate};
        for (QLabel* label : row) EXPECT_EQ(label->isVisible(), c.shown != nullptr);
        if (c.shown != nullptr) {
            EXPECT_EQ(window->lblAutoDeleteDate->text(), QString::fromUtf8(c.shown));
            EXPECT_EQ(window->lblAutoDeleteDate->palette().color(QPalette::WindowText),
                      c.red ? QColor(255, 0, 0) : QColor(Qt::black));
            // The tag row shares its line with the deletion date, so its title is narrower while
            // the date is shown. Once the date row is hidden, title and value take their wide
            // sizes, as the other branch checks.
            EXPECT_LT(window->lblTag->width(), QVDFileDetailWindowController::kWideTagTitleWidth);
        } else {
            EXPECT_EQ(window->lblTag->width(), QVDFileDetailWindowController::kWideTagTitleWidth);
            EXPECT_EQ(window->lblTagValue->width(), QVDFileDetailWindowController::kWideTagValueWidth);
        }
        finish(window);
    }
}

TEST_F(FileDetailWindow, TheImageComesFromTheDetailThePreviewAddressOrTheDownload) {
    struct Case {
        const char* name;
        bool embedded;
        const char* previewUrl;
        const char* secondRequest;  // null: none
        const char* secondQuery;
    } cases[] = {
        {"embedded in the detail", true, "", nullptr, ""},
        {"from the preview address", false, "/preview/pic-7.png", "/preview/pic-7.png", ""},
        {"downloaded as the preview image", false, "", "/service/qvd/file/%s/download", "image_size=preview"},
    };
    auto record = storedFile();
    const QImage picture = pageImage(2, QSize(150, 100));
    // Both sources hold the same 150 x 100 picture for the whole test. The size check thus proves
    // that a picture arrived, and the request list tells where it came from.
    svc().withState([&](fake::ServiceState& s) {
        s.office.detailImages[fileId] = pngOf(picture);
        s.putWebFile("/preview/pic-7.png", pngOf(picture));
        return 0;
    });
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case counts its requests from zero; those of the case before would spoil the
        // expected 1 or 2.
        svc().clearRequests();
        svc().withState([&](fake::ServiceState& s) {
            // The detail image stays stored throughout. An entry in detailWithoutImage makes the
            // answer leave it out, and each case sets or removes the entry itself, so the cases do
            // not depend on their order.
            if (c.embedded) {
                s.office.detailWithoutImage.erase(fileId);
            } else {
                s.office.detailWithoutImage.insert(fileId);
            }
            return 0;
        });
        record->setPreviewUrl(c.previewUrl);
        auto window = open(*record);
        ASSERT_TRUE(settled(window));
        EXPECT_EQ(window->picImage->image().size(), picture.size());
        EXPECT_EQ(window->lblTagValue->text(), "見積,2024年度");
        // Reads all requests, not just those under /service/qvd/, because the preview address lies
        // outside that path.
        const auto requests = svc().requests();
        ASSERT_EQ(requests.size(), c.secondRequest == nullptr ? 1u : 2u);
        EXPECT_EQ(requests[0].path, "/service/qvd/file/info/" + fileId);
        if (c.secondRequest != nullptr) {
            EXPECT_EQ(requests[1].path, QString::asprintf(c.secondRequest, fileId.c_str()).toStdString());
            // An empty secondQuery is found at position 0 in any string, so the preview address
            // case puts no demand on the query. The download case must carry image_size=preview.
            EXPECT_NE(requests[1].query.find(c.secondQuery), std::string::npos) << requests[1].query;
        }
        EXPECT_TRUE(prompter.prompts().empty());
        finish(window);
    }
}

TEST_F(FileDetailWindow, ASecurityAreaItemAsksTheSecurityArea) {
    std::string itemId;
    svc().withState([&](fake::ServiceState& s) {
        fake::SecurityNode& folder = s.security.add("", "PC-01", true, accountId_);
        fake::SecurityNode& file = s.security.add(folder.id, "見積書.xlsx", false, accountId_, "data");
        file.tags = {"経理"};
        itemId = file.id;
        return 0;
    });
    FileData record;
    record.setFileId(itemId.c_str());
    record.setFileName("見積書.xlsx");
    record.setFilePath("//セキュリティフォルダ/PC-01/見積書.xlsx");
    record.setFileType('2');
    record.setFolderFlg('2');
    record.setAccountId(accountId_.c_str());
    record.setSaveTime("20240203040506");
    // Guards the premise of the test: if the record no longer counted as a security area item, the
    // checks below would be testing the ordinary route.
    ASSERT_TRUE(record.isSecuritySpace());
    auto window = open(record);
    ASSERT_TRUE(settled(window));
    EXPECT_EQ(window->lblTagValue->text(), "経理");
    EXPECT_EQ(window->lblFileType->text(), "Excel");
    const auto requests = svc().requests();
    ASSERT_FALSE(requests.empty());
    // rfind with start position 0 can match only at the beginning, so this tests that the path
    // starts with the security area's prefix.
    EXPECT_EQ(requests[0].path.rfind("/service/qvd/securitybackup/", 0), 0u) << requests[0].path;
    finish(window);
}

TEST_F(FileDetailWindow, ANegativeSizeIsShownOnceAndKeepsTheTitle) {
    auto record = storedFile();
    record->setFileSize(-1);
    auto window = open(*record);
    ASSERT_TRUE(settled(window));
    // Comparing the whole list also catches a message shown twice. The bad size does not close the
    // window: the name is filled in, while the size stays empty and the title keeps its default.
    EXPECT_EQ(prompter.codes(), std::vector<int>{kErrBadArgument});
    EXPECT_FALSE(window->isClosed());
    EXPECT_EQ(window->window()->windowTitle(), QString::fromUtf8(QVDWindowController::kWindowTitle));
    EXPECT_EQ(window->lblFileNameValue->text(), "Report.PDF");
    EXPECT_EQ(window->lblFileSize->text(), "");
    finish(window);
}

TEST_F(FileDetailWindow, AFailureIsShownAndClosesTheWindow) {
    // A fault with status 0 means that none is injected; that case fails because its id is unknown
    // to the service. Only the other two, which end the session, also close the parent and ask for
    // form 5.
    struct Case {
        const char* name;
        bool knownFile;
        fake::Fault fault;
        int code;
        bool parentClose;
        int openFormId;
    } cases[] = {
        {"a file the service no longer holds", false, {}, kErrPathMissing, false, 0},
        {"maintenance", true, statusFault(503), kErrMaintenance, true, 5},
        {"account suspended", true, statusFault(401, 67), kErrAccountSuspended, true, 5},
    };
    auto record = storedFile();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        prompter.clear();
        FileData item;
        // Works on a copy, so that the made-up id of the first case does not reach the cases after
        // it.
        item.copy(record.get());
        if (!c.knownFile) item.setFileId("no-such-file");
        // The fault is good for one request, the one this window makes, so nothing of it is left
        // for the next case.
        if (c.fault.status != 0) svc().injectFault("/service/qvd/file/info/.*", 1, c.fault);
        auto window = open(item);
        // Waits for the closing itself and not for settled(), which would also be content with
        // tags in place and could let the checks run too early.
        ASSERT_TRUE(spinUntil([&] { return window->isClosed(); }));
        EXPECT_EQ(prompter.codes(), std::vector<int>{c.code});
        EXPECT_EQ(window->getParentClose(), c.parentClose);
        EXPECT_EQ(window->getOpenFormId(), c.openFormId);
        finish(window);
    }
}

}  // namespace
}  // namespace tenmori::test
