/*
 * Runs the preview window against a fake service and checks the page download, paging, the
 * thumbnail strip, page entry, and loads that fail or are cut short. Showing the window starts the
 * download, so the stored file, its pages and any injected fault must be in place before
 * showSelf(); openPreview() does this in the right order. A test then spins the event loop until
 * the load has ended or the window has closed, and only after that reads the widgets. Clicks are
 * made by calling the window's handlers directly, and each test hands its window to finish().
 */
#include <QPropertyAnimation>
#include <QScrollBar>

#include "browser/BrowserItem.h"
#include "browser/dialogs/DialogFixture.h"
#include "browser/dialogs/QVDPreviewWindowController.h"
#include "core/FileData.h"
#include "core/LoginData.h"
#include "core/Messages.h"
#include "core/ResultCodes.h"
#include "ui/QVDButton.h"
#include "ui/QVDImageView.h"
#include "ui/QVDLabel.h"
#include "ui/QVDMaskView.h"
#include "ui/QVDScrollView.h"
#include "ui/QVDTextField.h"
#include "ui/QVDWindow.h"

namespace tenmori::test {
namespace {

// A pattern, because the file id in the middle differs. It serves both to pick out the window's
// download requests and to aim injected faults at them.
constexpr const char* kPreviewPath = "/service/qvd/preview/.*/download";

// What the preview's strip shows: its first page in view and whether its
// two buttons are enabled.
struct Strip {
    // Counted from 1, so a strip at its very start has first 1 and back false.
    int first;
    bool back;
    bool next;
    bool operator==(const Strip&) const = default;
};

// GoogleTest picks this operator up through argument-dependent lookup, so a failed comparison
// prints the three values rather than raw bytes.
std::ostream& operator<<(std::ostream& out, const Strip& strip) {
    return out << "{first " << strip.first << ", back " << strip.back << ", next " << strip.next << "}";
}

class PreviewWindow : public DialogFixture {
protected:
    // A stored file with `pages` page pictures (0: none at all), and its
    // preview window shown.
    std::shared_ptr<QVDPreviewWindowController> openPreview(int pages, const std::string& name = "計画書.pdf") {
        const std::string folder = addFolder("", "資料");
        fileId = addFile(folder, name, "content");
        if (pages > 0) {
            givePages(fileId, pages);
        } else {
            svc().withState([&](fake::ServiceState& s) {
                s.office.previewPages[fileId] = 0;
                return 0;
            });
        }
        auto window = makeWindow<QVDPreviewWindowController>();
        window->setScreenKey(QString::fromStdString(fileId));
        // As the browser hands over the selected list item.
        window->setItem(BrowserItem::fromFileData(*recordOf(fileId)));
        window->showSelf();
        return window;
    }
    // True once the download is no longer busy. That means it ended, not that it succeeded: a load
    // broken off after its first batch passes here too.
    static bool loaded(const std::shared_ptr<QVDPreviewWindowController>& window) {
        return spinUntil([&] { return !window->isPreviewDownloadBusy(); });
    }
    // Where the strip's animated scroll is going.
    static int stripTarget(const std::shared_ptr<QVDPreviewWindowController>& window) {
        // Reads the end value of the animation instead of the scroll bar, so a test can check the
        // destination without waiting for the movement. With no animation object the answer is 0,
        // the offset of page 1.
        const auto* animation = window->svThumbList->findChild<QPropertyAnimation*>();
        return animation != nullptr ? animation->endValue().toInt() : 0;
    }
    static Strip stripOf(const std::shared_ptr<QVDPreviewWindowController>& window) {
        return {window->firstThumbPage(), window->btnPreviewThumbBack->isEnabled(),
                window->btnPreviewThumbNext->isEnabled()};
    }

    // Id of the file opened last. openPreview() sets it, and tests that store their own file set
    // it themselves.
    std::string fileId;
};

// Pages are fetched ten at a time, so 25 pages take requests at offsets 0, 10 and 20, the last one
// bringing five.
TEST_F(PreviewWindow, TwentyFivePagesArriveInThreeBatchesWithEveryThumbnail) {
    auto window = openPreview(25);
    ASSERT_TRUE(loaded(window));

    const auto requests = requestsMatching(kPreviewPath);
    // Has to stop the test on a mismatch: the loop below indexes offsets[] by request, and that
    // array has three entries.
    ASSERT_EQ(requests.size(), 3u);
    const char* offsets[] = {"offset=0", "offset=10", "offset=20"};
    for (size_t i = 0; i < requests.size(); ++i) {
        EXPECT_NE(requests[i].query.find("limit=10"), std::string::npos) << requests[i].query;
        EXPECT_NE(requests[i].query.find(offsets[i]), std::string::npos) << requests[i].query;
        EXPECT_EQ(requests[i].path, "/service/qvd/preview/" + fileId + "/download");
    }

    EXPECT_EQ(window->pageCount(), 25);
    EXPECT_EQ(window->currentPage(), 1);
    EXPECT_EQ(window->lblLastPage->text(), "25");
    EXPECT_TRUE(window->lblLastPage->isVisible());
    EXPECT_FALSE(window->lblCalculating->isVisible());
    EXPECT_TRUE(window->txtCurrentPage->isEnabled());
    EXPECT_EQ(window->txtCurrentPage->text(), "1");
    EXPECT_TRUE(window->btnPreviewBack->isEnabled());
    EXPECT_TRUE(window->btnPreviewForward->isEnabled());
    EXPECT_EQ(window->window()->windowTitle(), "コルヴィ・てんもり  計画書.pdf");
    // The expected colour is derived from the page number, so the middle of the picture tells
    // which page is on show.
    EXPECT_EQ(middleColour(window->picPreview), pageRgb(1));

    // One thumbnail per page, each one pitch further, the document one pitch wider.
    for (int page = 1; page <= 25; ++page) {
        // Thumbnail n starts at (n - 1) * 75 + 5, which puts page 1 at 5, page 2 at 80 and page 25
        // at 1805. With a width of 70 this leaves a gap of 5 between neighbours.
        QVDButton* thumb = window->thumbButton(page);
        ASSERT_NE(thumb, nullptr) << page;
        EXPECT_EQ(thumb->geometry(), QRect((page - 1) * 75 + 5, 5, 70, 70)) << page;
        EXPECT_EQ(thumb->param1().toInt(), page);
        // isVisibleTo() asks whether the mask would show if its thumbnail did, so the state of the
        // widgets further up does not matter.
        EXPECT_EQ(window->thumbMask(page)->isVisibleTo(thumb), page != 1) << page;
        EXPECT_EQ(window->thumbBorderColour(page),
                  page == 1 ? QVDPreviewWindowController::currentThumbBorderColour() : QColor(Qt::white));
    }
    EXPECT_EQ(window->thumbButton(26), nullptr);
    // The last thumbnail ends at 1805 + 70 = 1875 and the document at 1955, which leaves 80 free
    // behind it.
    EXPECT_EQ(window->svThumbList->widget()->width(), 26 * 75 + 5);
    EXPECT_TRUE(prompter.prompts().empty());
    finish(window);
}

// The strip's own buttons move the view by eight pages, one fewer than the nine in view, so the
// page at the edge stays visible: 1 to 9, 9 to 17, 17 to 25. They leave the current page alone.
// Choosing a page moves the strip only when that page is at the edge of the view or outside it.
TEST_F(PreviewWindow, StripPagesOverlapByOneAndFollowsTheCurrentPage) {
    auto window = openPreview(25);
    ASSERT_TRUE(loaded(window));
    // 720 points of strip hold nine thumbnails.
    ASSERT_EQ(window->getDispCount(), 9);
    EXPECT_EQ(stripOf(window), (Strip{1, false, true}));

    // The steps run in order on one window and build on each other. Thumbnail 9 brings in page 10
    // only because the view is 1 to 9 at that point, and the view of 2 to 10 this leaves is what
    // makes thumbnail 2 an edge later. Reordering the rows changes the expected values.
    struct Step {
        const char* what;
        std::function<void()> act;
        Strip strip;
        int current;
    } steps[] = {
        {"next view", [&] { window->btnPreviewThumbNext_Click(); }, {9, true, true}, 1},
        {"next view stops at the end", [&] { window->btnPreviewThumbNext_Click(); }, {17, true, false}, 1},
        {"back view", [&] { window->btnPreviewThumbBack_Click(); }, {9, true, true}, 1},
        {"back view to the start", [&] { window->btnPreviewThumbBack_Click(); }, {1, false, true}, 1},
        {"back from page 1 wraps to the last page", [&] { window->btnPreviewBack_Click(); }, {17, true, false}, 25},
        {"forward from the last page wraps to page 1", [&] { window->btnPreviewForward_Click(); }, {1, false, true}, 1},
        {"a thumbnail inside the view leaves the strip",
         [&] { window->btnThumb_Click(window->thumbButton(5)); },
         {1, false, true},
         5},
        {"the last thumbnail in view brings the next one in",
         [&] { window->btnThumb_Click(window->thumbButton(9)); },
         {2, true, true},
         9},
        {"a page inside the view by the page buttons", [&] { window->btnPreviewBack_Click(); }, {2, true, true}, 8},
        {"the first thumbnail in view brings the one before in",
         [&] { window->btnThumb_Click(window->thumbButton(2)); },
         {1, false, true},
         2},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        step.act();
        EXPECT_EQ(stripOf(window), step.strip);
        EXPECT_EQ(window->currentPage(), step.current);
        // A strip starting at page 17 has to scroll to 16 * 75 = 1200, one starting at page 1 to
        // 0.
        EXPECT_EQ(stripTarget(window), (step.strip.first - 1) * 75);
        EXPECT_EQ(window->lblCurrentPage->text(), QString::number(step.current));
        EXPECT_EQ(middleColour(window->picPreview), pageRgb(step.current));
    }
    // Only the current page is undimmed and framed in blue.
    for (int page = 1; page <= 25; ++page) {
        // Page 2 is the one the last step left current.
        EXPECT_EQ(window->thumbMask(page)->isVisibleTo(window->thumbButton(page)), page != 2) << page;
        EXPECT_EQ(window->thumbBorderColour(page) == QVDPreviewWindowController::currentThumbBorderColour(), page == 2)
            << page;
    }
    finish(window);
}

// With twelve pages, a view of nine or six leaves pages to the right and keeps the next button
// enabled, while a view of thirteen holds the whole document and disables it. The strip stays at
// page 1, so the back button is disabled at each width.
TEST_F(PreviewWindow, ResizingChangesTheThumbnailsInViewAndTheStripButtons) {
    auto window = openPreview(12);
    ASSERT_TRUE(loaded(window));
    struct Case {
        int width;
        int inView;
        bool next;
    } cases[] = {{800, 9, true}, {1100, 13, false}, {600, 6, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.width);
        window->window()->resize(c.width, 700);
        // Delivers events still queued after the resize, so that the count and the buttons are
        // read once they have taken effect.
        QCoreApplication::sendPostedEvents();
        EXPECT_EQ(window->getDispCount(), c.inView);
        EXPECT_EQ(window->btnPreviewThumbNext->isEnabled(), c.next);
        EXPECT_FALSE(window->btnPreviewThumbBack->isEnabled());
    }
    finish(window);
}

// Among these entries, plain digits from 1 to 25 move the page. The others show the error and
// leave the page as it was, except the empty field, which is passed over without a message.
TEST_F(PreviewWindow, PageEntryJumpsOrRefusesWith1142) {
    auto window = openPreview(25);
    ASSERT_TRUE(loaded(window));
    struct Case {
        const char* typed;
        // The field takes four characters, so 123456 is cut to 1234 on entry and then refused as
        // lying beyond page 25.
        const char* kept;  // the field after typing
        bool refused;
        // The cases share one window, so a refused entry must leave the page of the last accepted
        // one, such as 25 after the refused 0.
        int current;
    } cases[] = {
        {"7", "7", false, 7},         {"25", "25", false, 25},    {"0", "0", true, 25},   {"26", "26", true, 25},
        {"12a", "12a", true, 25},     {"abc", "abc", true, 25},   {"-3", "-3", true, 25}, {"", "", false, 25},
        {"123456", "1234", true, 25}, {"０３", "０３", true, 25}, {"3", "3", false, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        prompter.clear();
        window->txtCurrentPage->setText(QString::fromUtf8(c.typed));
        EXPECT_EQ(window->txtCurrentPage->text(), QString::fromUtf8(c.kept));
        window->controlTextDidEndEditing();
        EXPECT_EQ(prompter.codes(), c.refused ? std::vector<int>{kErrPageNumber} : std::vector<int>{});
        EXPECT_EQ(window->currentPage(), c.current);
    }
    // The last entry, 3, is accepted and the prompts were cleared before it, so none remain. The
    // log is not cleared and still holds the message of the earlier refusals.
    EXPECT_EQ(prompter.count(), 0);
    EXPECT_NE(logText().find(getErrorMessage(kErrPageNumber)), std::string::npos);
    finish(window);
}

// When the first batch fails there is nothing to show, so the window gives one message and closes
// itself. Its parentClose and openFormId results separate trouble with this file or login id
// (false and 0) from the last two cases (true and 5).
TEST_F(PreviewWindow, AFileWithoutPagesIsRefusedAndTheWindowCloses) {
    struct Case {
        const char* name;
        int pages;  // 0: the service sends an empty batch
        fake::Fault fault;
        int code;
        bool parentClose;
        int openFormId;
    } cases[] = {
        {"no page at all", 0, {}, kErrNoPreview, false, 0},
        {"security area restricted", 3, statusFault(409, 9), kErrSecurityAreaRestricted, false, 0},
        {"login id stopped", 3, statusFault(409, 31), kErrLoginIdStopped, false, 0},
        {"unknown file", 3, statusFault(404), kErrNoPreview, false, 0},
        {"maintenance", 3, statusFault(503), kErrMaintenance, true, 5},
        // Last: it ends the session.
        {"account suspended", 3, statusFault(401, 67), kErrAccountSuspended, true, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        prompter.clear();
        // Drops the requests of earlier cases, so that a logout found below belongs to this one.
        svc().clearRequests();
        // A default fault has status 0 and means that none is injected. This must precede
        // openPreview(), which already starts the download.
        if (c.fault.status != 0) svc().injectFault(kPreviewPath, 1, c.fault);
        auto window = openPreview(c.pages);
        ASSERT_TRUE(spinUntil([&] { return window->isClosed(); }));
        EXPECT_EQ(prompter.codes(), std::vector<int>{c.code});
        EXPECT_EQ(window->getParentClose(), c.parentClose);
        EXPECT_EQ(window->getOpenFormId(), c.openFormId);
        const bool loggedOut = !requestsMatching("/service/qvd/login").empty();
        EXPECT_EQ(loggedOut, c.code == kErrAccountSuspended);
        finish(window);
    }
}

// The file has 25 pages, but the service stops giving them after 10. The second request comes back
// empty and ends the load, so offset 20 is never asked for. The message is the same as for a file
// without pages, yet here the window stays open.
TEST_F(PreviewWindow, AnEmptyLaterBatchKeepsThePagesReceived) {
    const std::string folder = addFolder("", "資料");
    fileId = addFile(folder, "長い資料.pdf", "content");
    givePages(fileId, 25);
    svc().withState([&](fake::ServiceState& s) {
        s.office.previewCutAfter[fileId] = 10;
        return 0;
    });
    auto window = makeWindow<QVDPreviewWindowController>();
    window->setItem(recordOf(fileId).get());
    window->showSelf();
    ASSERT_TRUE(loaded(window));
    EXPECT_EQ(prompter.codes(), std::vector<int>{kErrNoPreview});
    EXPECT_FALSE(window->isClosed());
    EXPECT_EQ(window->pageCount(), 10);
    EXPECT_EQ(requestsMatching(kPreviewPath).size(), 2u);
    // The count stays unknown until the user moves to another page.
    EXPECT_TRUE(window->lblCalculating->isVisible());
    // Going back from page 1 wraps to the last page received, which is 10.
    window->btnPreviewBack_Click();
    EXPECT_EQ(window->currentPage(), 10);
    EXPECT_EQ(window->lblLastPage->text(), "10");
    EXPECT_TRUE(window->lblLastPage->isVisible());
    EXPECT_FALSE(window->lblCalculating->isVisible());
    EXPECT_TRUE(window->txtCurrentPage->isEnabled());
    finish(window);
}

// The stall holds the first answer back for 300 ms, which leaves time to close the window while
// that request is open. The other two requests that 25 pages need must then not be sent, and the
// broken-off load must not raise a message.
TEST_F(PreviewWindow, ClosingDuringTheLoadStopsAfterTheCurrentRequest) {
    fake::Fault slow;
    slow.stallBeforeHeaders = std::chrono::milliseconds(300);
    svc().injectFault(kPreviewPath, 1, slow);
    auto window = openPreview(25);
    ASSERT_TRUE(spinUntil([&] { return svc().requestCount() > 0; }));
    window->closeSelf(false);
    finish(window);
    EXPECT_EQ(requestsMatching(kPreviewPath).size(), 1u);
    EXPECT_TRUE(prompter.prompts().empty());
}

TEST_F(PreviewWindow, ALongDocumentDecodesOnlyTheThumbnailsInView) {
    const std::string folder = addFolder("", "資料");
    fileId = addFile(folder, "長い文書.pdf", "content");
    // Far more pages than decoded thumbnails are kept.
    constexpr int kPages = 300;
    givePages(fileId, kPages, QSize(24, 32));
    auto window = makeWindow<QVDPreviewWindowController>();
    window->setItem(recordOf(fileId).get());
    window->showSelf();
    ASSERT_TRUE(loaded(window));
    ASSERT_EQ(window->pageCount(), kPages);
    EXPECT_EQ(requestsMatching(kPreviewPath).size(), static_cast<size_t>(kPages / 10));
    ASSERT_NE(window->thumbButton(kPages), nullptr);

    // grab() paints the window and with it the thumbnails in view, so it comes before the count.
    // One more than getDispCount() is allowed for a thumbnail cut off at the edge: in a strip 720
    // wide the tenth starts at 680.
    window->window()->grab();
    EXPECT_GT(window->decodedThumbCount(), 0);
    EXPECT_LE(window->decodedThumbCount(), window->getDispCount() + 1);
    // Paging through the whole strip never keeps more than the limit.
    for (int view = 0; view < kPages && window->btnPreviewThumbNext->isEnabled(); ++view) {
        // The loop ends when the next button is disabled; the bound on view only stops it from
        // running for ever if that never happens.
        window->btnPreviewThumbNext_Click();
        // Jumps straight to the position of the new view, so that grab() does not paint a strip
        // still on its way there.
        window->svThumbList->horizontalScrollBar()->setValue((window->firstThumbPage() - 1) * 75);
        window->window()->grab();
        ASSERT_LE(window->decodedThumbCount(), QVDPreviewWindowController::kDecodedThumbLimit);
    }
    // With nine thumbnails in view the last strip position is 300 - 9 + 1 = 292.
    EXPECT_EQ(window->firstThumbPage(), kPages - window->getDispCount() + 1);
    // The page pictures are 24 by 32, yet the thumbnail fills the 70 by 70 of its button.
    EXPECT_EQ(window->thumbnailOf(kPages).size(), QSize(70, 70));
    finish(window);
}

}  // namespace
}  // namespace tenmori::test
