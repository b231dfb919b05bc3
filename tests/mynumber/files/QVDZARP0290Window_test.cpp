// The paged preview of the employee screens: pages in batches of ten from
// either store, the count once the last batch is in, the navigation with
// its wrap-around and the page field, the strip, every failure ending the
// preview, and a close while the pages load.
#include <gtest/gtest.h>

#include <QImage>
#include <set>

#include "core/ResultCodes.h"
#include "fakeservice/FakeService.h"
#include "mynumber/MyNumberFixture.h"
#include "mynumber/files/PreviewSupport.h"
#include "mynumber/files/QVDZARP0290WindowController.h"
#include "ui/QVDButton.h"
#include "ui/QVDImageView.h"
#include "ui/QVDLabel.h"
#include "ui/QVDMaskView.h"
#include "ui/QVDScrollView.h"
#include "ui/QVDTextField.h"

namespace tenmori {
namespace {

constexpr const char* kStoragePreview = "/service/qvd/preview/.*/download";

class PagedPreviewTest : public test::MyNumberFixture {
protected:
    void TearDown() override {
        svc().clearFaults();
        test::MyNumberFixture::TearDown();
    }

    // A storage file with `pages` preview pages (0: the service has none).
    std::string storageFile(int pages, const std::string& name = "契約書.pdf") {
        const std::string folder = addFolder("", "人事");
        const std::string id = addFile(folder, name, "content");
        if (pages > 0) {
            test::givePreviewPages(svc(), id, pages);
        } else {
            svc().withState([&](fake::ServiceState& s) {
                s.office.previewPages[id] = 0;
                return 0;
            });
        }
        return id;
    }

    std::shared_ptr<QVDZARP0290WindowController> open(const std::string& fileId, const QString& name,
                                                      const QString& server = QString()) {
        auto preview = makeWindow<QVDZARP0290WindowController>();
        preview->setClosedEvent(closedTarget_, [this, raw = preview.get()](const QVariant&) {
            closed_ = {raw->getParentClose(), raw->getOpenFormId()};
        });
        preview->setFileId(QString::fromStdString(fileId), name, server);
        preview->showSelf();
        return preview;
    }
    static bool loaded(const std::shared_ptr<QVDZARP0290WindowController>& preview) {
        return test::spinUntil([&] { return !preview->isPreviewDownloadBusy(); });
    }
    // The colour the page view shows a quarter down its middle.
    static QRgb shownRgb(QVDPreviewPane& pane) {
        const QImage image = pane.picPreview->image().toImage();
        return image.isNull() ? 0 : image.pixel(image.width() / 2, image.height() / 4);
    }

    std::shared_ptr<int> closedTarget_ = std::make_shared<int>(0);
    std::pair<bool, int> closed_{false, -1};
};

// 25 pages: offsets 0, 10 and 20 of ten each; the count shows only after
// the third answer, the indicator until then; every thumbnail in its place.
TEST_F(PagedPreviewTest, TwentyFivePagesComeInThreeBatches) {
    const std::string id = storageFile(25);
    // Each answer waits a little, so the screen is seen between the batches.
    fake::Fault slow;
    slow.stallBeforeHeaders = std::chrono::milliseconds(120);
    svc().injectFault(kStoragePreview, 3, slow);
    auto preview = open(id, QStringLiteral("契約書.pdf"));
    QVDPreviewPane& pane = preview->pane();
    std::set<int> seenWhileLoading;
    ASSERT_TRUE(test::spinUntil([&] {
        if (preview->isPreviewDownloadBusy()) {
            seenWhileLoading.insert(pane.pageCount());
            EXPECT_FALSE(pane.lblLastPage->isVisible()) << pane.pageCount();
            EXPECT_TRUE(pane.lblCalculating->isVisible()) << pane.pageCount();
        }
        return !preview->isPreviewDownloadBusy();
    }));
    EXPECT_TRUE(seenWhileLoading.count(10) == 1 && seenWhileLoading.count(20) == 1);

    const auto requests = requestsMatching(kStoragePreview);
    ASSERT_EQ(requests.size(), 3u);
    const char* offsets[] = {"offset=0", "offset=10", "offset=20"};
    for (size_t i = 0; i < requests.size(); ++i) {
        EXPECT_EQ(requests[i].path, "/service/qvd/preview/" + id + "/download");
        EXPECT_NE(requests[i].query.find("limit=10"), std::string::npos) << requests[i].query;
        EXPECT_NE(requests[i].query.find(offsets[i]), std::string::npos) << requests[i].query;
    }
    EXPECT_EQ(pane.pageCount(), 25);
    EXPECT_EQ(pane.lblLastPage->text(), "25");
    EXPECT_TRUE(pane.lblLastPage->isVisible());
    EXPECT_FALSE(pane.lblCalculating->isVisible());
    EXPECT_TRUE(pane.txtCurrentPage->isEnabled());
    EXPECT_TRUE(pane.btnPreviewBack->isEnabled());
    EXPECT_EQ(shownRgb(pane), test::previewPageRgb(1));
    EXPECT_EQ(preview->window()->windowTitle(), "コルヴィ・てんもり  契約書.pdf");
    for (int page = 1; page <= 25; ++page) {
        QVDButton* thumb = pane.thumbButton(page);
        ASSERT_NE(thumb, nullptr) << page;
        EXPECT_EQ(thumb->geometry(), QRect((page - 1) * 75 + 5, 5, 70, 70)) << page;
        EXPECT_EQ(pane.thumbMask(page)->isVisibleTo(thumb), page != 1) << page;
    }
    EXPECT_EQ(pane.svThumbList->widget()->width(), 26 * 75 + 5);
    EXPECT_TRUE(prompter.prompts().empty());
    finish(preview);
}

// "my" asks the MyNumber store; an empty name keeps the layout's title.
TEST_F(PagedPreviewTest, TheMyNumberStoreHasItsOwnEndpoint) {
    const std::string id = "MF-preview-1";
    svc().withState([&](fake::ServiceState& s) {
        s.myNumber.files[id] = {id, "card.pdf", fake::pdfOfPages(3)};
        return 0;
    });
    auto preview = open(id, QString(), QStringLiteral("my"));
    ASSERT_TRUE(loaded(preview));
    const auto requests = requestsMatching("/service/qvd/.*preview/.*");
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].path, "/service/qvd/mynumber/preview/" + id + "/download");
    EXPECT_EQ(preview->pane().pageCount(), 3);
    EXPECT_EQ(preview->pane().lblLastPage->text(), "3");
    EXPECT_EQ(preview->window()->windowTitle(), QString::fromUtf8(QVDZARP0290WindowController::kLayoutTitle));
    finish(preview);
}

// Previous from page 1 shows the last page and next from the last page 1;
// the thumbnail of the page shown does nothing; the page field jumps or
// refuses with 1142 and keeps what was typed.
TEST_F(PagedPreviewTest, NavigationWrapsAroundAndThePageFieldKeepsItsText) {
    auto preview = open(storageFile(12), QStringLiteral("契約書.pdf"));
    ASSERT_TRUE(loaded(preview));
    QVDPreviewPane& pane = preview->pane();
    pane.btnPreviewBack_Click();
    EXPECT_EQ(pane.currentPage(), 12);
    EXPECT_EQ(shownRgb(pane), test::previewPageRgb(12));
    EXPECT_FALSE(pane.thumbMask(12)->isVisibleTo(pane.thumbButton(12)));
    EXPECT_TRUE(pane.thumbMask(1)->isVisibleTo(pane.thumbButton(1)));
    EXPECT_EQ(pane.thumbBorderColour(12), QVDPreviewPane::currentThumbBorderColour());
    EXPECT_EQ(pane.thumbBorderColour(1), QColor(Qt::white));
    pane.btnPreviewForward_Click();
    EXPECT_EQ(pane.currentPage(), 1);
    pane.btnThumb_Click(pane.thumbButton(1));
    EXPECT_EQ(pane.currentPage(), 1);
    pane.btnThumb_Click(pane.thumbButton(2));
    EXPECT_EQ(pane.currentPage(), 2);

    const struct {
        const char* typed;
        int page;  // 0: refused with 1142
    } entries[] = {{"7", 7}, {"2a", 0}, {"13", 0}, {"0", 0}, {"12345", 1234}};
    for (const auto& entry : entries) {
        SCOPED_TRACE(entry.typed);
        prompter.clear();
        const int before = pane.currentPage();
        pane.txtCurrentPage->setText(QString::fromUtf8(entry.typed));
        pane.controlTextDidEndEditing();
        if (entry.page == 1234) {
            // Cut to four characters, then refused as beyond the last page.
            EXPECT_EQ(pane.txtCurrentPage->text(), "1234");
            EXPECT_EQ(prompter.codes(), std::vector<int>{kErrPageNumber});
        } else if (entry.page == 0) {
            EXPECT_EQ(prompter.codes(), std::vector<int>{kErrPageNumber});
            EXPECT_EQ(pane.currentPage(), before);
            EXPECT_EQ(pane.txtCurrentPage->text(), QString::fromUtf8(entry.typed));
        } else {
            EXPECT_TRUE(prompter.prompts().empty());
            EXPECT_EQ(pane.currentPage(), entry.page);
        }
    }
    finish(preview);
}

// Every failure ends the preview: 1143 for a batch without pages (the first
// or a later one, after pages were shown), the session's end with 5.
TEST_F(PagedPreviewTest, AnyFailureShowsItsMessageAndCloses) {
    const struct Case {
        const char* name;
        int pages;
        size_t cutAfter;  // 0: no cut
        fake::Fault fault;
        int code;
        std::pair<bool, int> closed;
        int pagesShown;
        bool myNumberStore;
    } cases[] = {
        {"no page at all", 0, 0, {}, kErrNoPreview, {false, 0}, 0, false},
        {"a later batch without pages", 25, 10, {}, kErrNoPreview, {false, 0}, 10, false},
        {"maintenance", 5, 0, test::previewStatusFault(503), kErrMaintenance, {true, 5}, 0, false},
        {"no MyNumber authority",
         0,
         0,
         test::previewStatusFault(409, 130),
         kErrNoMyNumberAuthority,
         {true, 0},
         0,
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        prompter.clear();
        closed_ = {false, -1};
        test::RecordingAppHook hook;
        std::string id = "MF-failing";
        if (c.myNumberStore) {
            svc().withState([&](fake::ServiceState& s) {
                s.myNumber.files[id] = {id, "card.pdf", fake::pdfOfPages(3)};
                return 0;
            });
            svc().injectFault("/service/qvd/mynumber/preview/.*", 1, c.fault);
        } else {
            id = storageFile(c.pages);
        }
        if (c.cutAfter != 0) {
            svc().withState([&](fake::ServiceState& s) {
                s.office.previewCutAfter[id] = c.cutAfter;
                return 0;
            });
        }
        if (c.fault.status != 0 && !c.myNumberStore) svc().injectFault(kStoragePreview, 1, c.fault);
        auto preview = open(id, QStringLiteral("契約書.pdf"), c.myNumberStore ? QStringLiteral("my") : QString());
        ASSERT_TRUE(test::spinUntil([&] { return preview->isClosed(); }));
        EXPECT_EQ(prompter.codes(), std::vector<int>{c.code});
        EXPECT_EQ(closed_, c.closed);
        EXPECT_EQ(preview->pane().pageCount(), c.pagesShown);
        finish(preview);
    }
}

// Closing while a batch is on its way stops the loader after it, quietly.
TEST_F(PagedPreviewTest, ClosingWhileLoadingStopsAfterTheCurrentBatch) {
    fake::Fault slow;
    slow.stallBeforeHeaders = std::chrono::milliseconds(300);
    svc().injectFault(kStoragePreview, 1, slow);
    auto preview = open(storageFile(25), QStringLiteral("契約書.pdf"));
    ASSERT_TRUE(test::spinUntil([&] { return !requestsMatching(kStoragePreview).empty(); }));
    preview->closeSelf(false);
    finish(preview);
    EXPECT_EQ(requestsMatching(kStoragePreview).size(), 1u);
    EXPECT_TRUE(prompter.prompts().empty());
    EXPECT_EQ(closed_, std::make_pair(false, 0));
}

TEST_F(PagedPreviewTest, Render) {
    auto preview = open(storageFile(14), QStringLiteral("雇用契約書.pdf"));
    ASSERT_TRUE(loaded(preview));
    preview->pane().btnThumb_Click(preview->pane().thumbButton(3));
    test::spinUntil([] { return false; }, 400);  // the strip scrolls
    render(preview->window(), "QVDZARP0290Window");
    finish(preview);
}

}  // namespace
}  // namespace tenmori
