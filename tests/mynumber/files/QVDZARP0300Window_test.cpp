// The file detail of the employee screens: the detail with its embedded
// image (no second request), the preview-size download when the detail
// brings none, the security area's own endpoint, the badges, the tag row's
// width without auto-delete, the tags joined by ",", failures (an image
// that cannot be had included) closing the window, and a close while the
// detail loads.
#include <gtest/gtest.h>

#include <QImage>
#include <QLabel>

#include "core/ResultCodes.h"
#include "mynumber/MyNumberFixture.h"
#include "mynumber/files/PreviewSupport.h"
#include "mynumber/files/QVDZARP0300WindowController.h"
#include "ui/Frames.h"
#include "ui/QVDImageView.h"
#include "ui/QVDLabel.h"

namespace tenmori {
namespace {

// Drives the file detail window against the fake service. A test seeds a file, open() shows the
// window, settled() waits until the detail is drawn or the window has closed, and the checks then
// read the recorded requests, the widgets and the prompts. The closed handler stores the
// parent-close flag and the form id in closed_, which the failure cases compare. Faults must be
// injected before open(), because showSelf() starts the load.
class FileDetailTest : public test::MyNumberFixture {
protected:
    // Faults are cleared before the base fixture tears down, so one that a test injected but never
    // used up goes no further.
    void TearDown() override {
        svc().clearFaults();
        test::MyNumberFixture::TearDown();
    }

    // A view-only storage file with tags and a preview image of its own.
    std::string storageFile(const std::vector<std::string>& tags, bool imageInDetail) {
        const std::string folder = addFolder("", "人事");
        const std::string sub = addFolder(folder, "契約");
        const std::string id = addFile(sub, "Contract.PDF", std::string(2048, 'x'));
        svc().withState([&](fake::ServiceState& s) {
            fake::StorageNode* node = s.findNode(id);
            node->tags = tags;
            node->viewOnly = true;
            node->saveTime = "20240102030405";
            // The image is stored in both cases; the flag below only keeps it out of the detail
            // answer, so the download can still deliver it. Its 150 by 100 size is what the tests
            // look for in the picture view.
            s.office.detailImages[id] = test::previewPagePng(2, QSize(150, 100));
            if (!imageInDetail) s.office.detailWithoutImage.insert(id);
            return 0;
        });
        return id;
    }

    // The handler and the file's id, name and area are all set before showSelf(), so the first
    // request is already the right one and an early close is still recorded. The handler captures
    // a raw pointer, since a shared one would let the window's own handler keep the window alive.
    std::shared_ptr<QVDZARP0300WindowController> open(const std::string& fileId, bool securitySpace = false) {
        auto detail = makeWindow<QVDZARP0300WindowController>();
        detail->setClosedEvent(closedTarget_, [this, raw = detail.get()](const QVariant&) {
            closed_ = {raw->getParentClose(), raw->getOpenFormId()};
        });
        detail->setShowFileId(QString::fromStdString(fileId));
        detail->setShowFileName(QStringLiteral("Contract.PDF"));
        detail->setSecuritySpace(securitySpace);
        detail->showSelf();
        return detail;
    }
    // True for a closed window as well as for a drawn one, so it only says that loading is over;
    // the caller's further checks tell which it was.
    static bool settled(const std::shared_ptr<QVDZARP0300WindowController>& detail) {
        return test::spinUntil([&] { return detail->isClosed() || detail->isDetailShown(); });
    }

    std::shared_ptr<int> closedTarget_ = std::make_shared<int>(0);
    // The -1 means that the handler has not run; the closes expected here carry 0 or 5.
    std::pair<bool, int> closed_{false, -1};
};

TEST_F(FileDetailTest, TheDetailWithItsOwnImageNeedsNoSecondRequest) {
    const std::string id = storageFile({"見積", "2024年度", "経理"}, true);
    auto detail = open(id);
    ASSERT_TRUE(settled(detail));
    const auto requests = svc().requests();
    // Counts every request, not just those for the detail, so an image download would make it two
    // and fail.
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].path, "/service/qvd/file/info/" + id);

    EXPECT_EQ(detail->window()->windowTitle(), QStringLiteral("ファイル詳細\u3000Contract.PDF"));
    EXPECT_EQ(detail->picImage->image().size(), QSize(150, 100));
    EXPECT_EQ(detail->lblFileNameValue->text(), "Contract.PDF");
    // The stored save time 20240102030405 is split into date and time: 2024/01/02 03:04:05.
    EXPECT_EQ(detail->lblSaveTime->text(), "2024/01/02 03:04:05");
    EXPECT_FALSE(detail->lblFileSize->text().isEmpty());
    // Only the end of the path is compared, so whatever the window puts before the two folders
    // does not matter.
    EXPECT_TRUE(detail->lblFilePathValue->text().endsWith(QStringLiteral("人事/契約")))
        << detail->lblFilePathValue->text().toStdString();
    EXPECT_EQ(detail->lblTagValue->text(), "見積,2024年度,経理");

    // Only the view-only badge, in its own place.
    EXPECT_FALSE(detail->picShareBadge->isVisible());
    EXPECT_FALSE(detail->picAttachBadge->isVisible());
    EXPECT_FALSE(detail->picAutoDeleteBadge->isVisible());
    EXPECT_TRUE(detail->picViewOnlyBadge->isVisible());
    // The badge keeps slot 3 although the other three are hidden: badges do not move up to fill
    // gaps.
    EXPECT_EQ(widgetFrame(detail->picViewOnlyBadge).topLeft(), detail->badgeSlotOrigin(3));

    // No auto-delete: its labels hidden, the tag row wide.
    for (QLabel* label : {detail->lblAutoDeleteDateTitleBack, detail->lblAutoDeleteDateTitle,
                          detail->lblAutoDeleteDateBack, detail->lblAutoDeleteDate}) {
        EXPECT_FALSE(label->isVisible());
    }
    EXPECT_EQ(detail->lblTag->width(), QVDZARP0300WindowController::kWideTagTitleWidth);
    EXPECT_EQ(detail->lblTagValue->width(), QVDZARP0300WindowController::kWideTagValueWidth);
    EXPECT_TRUE(prompter.prompts().empty());
    render(detail->window(), "QVDZARP0300Window");
    finish(detail);
}

// A detail without an image: the "preview" size is downloaded by file id.
TEST_F(FileDetailTest, WithoutAnImageThePreviewSizeIsDownloaded) {
    const std::string id = storageFile({}, false);
    auto detail = open(id);
    ASSERT_TRUE(settled(detail));
    const auto requests = svc().requests();
    // The order matters: the detail is asked first, and only its answer shows that an image is
    // still needed.
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[0].path, "/service/qvd/file/info/" + id);
    EXPECT_EQ(requests[1].path, "/service/qvd/file/" + id + "/download");
    EXPECT_NE(requests[1].query.find("image_size=preview"), std::string::npos) << requests[1].query;
    // The same size as the stored image, so the downloaded bytes did reach the picture view.
    EXPECT_EQ(detail->picImage->image().size(), QSize(150, 100));
    EXPECT_EQ(detail->lblTagValue->text(), "");
    finish(detail);
}

TEST_F(FileDetailTest, ASecurityAreaFileAsksTheSecurityArea) {
    std::string itemId;
    svc().withState([&](fake::ServiceState& s) {
        fake::SecurityNode& folder = s.security.add("", "PC-01", true, accountId_);
        fake::SecurityNode& file = s.security.add(folder.id, "見積書.xlsx", false, accountId_, "data");
        file.tags = {"経理"};
        // The id is copied out because the node reference exists only inside this callback.
        itemId = file.id;
        return 0;
    });
    // The flag alone sends the request to the securitybackup path; the id is passed just as for a
    // storage file.
    auto detail = open(itemId, true);
    ASSERT_TRUE(settled(detail));
    const auto requests = svc().requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].path, "/service/qvd/securitybackup/file/info/" + itemId);
    EXPECT_EQ(detail->lblTagValue->text(), "経理");
    EXPECT_EQ(detail->lblFileType->text(), "Excel");
    finish(detail);
}

// Every failure closes the window after its message; a detail whose image
// cannot be had is not drawn.
TEST_F(FileDetailTest, FailuresCloseTheWindow) {
    const struct Case {
        const char* name;
        const char* path;
        fake::Fault fault;
        // 0 means that the code itself is not compared, only that exactly one prompt appeared.
        int code;
        std::pair<bool, int> closed;
    } cases[] = {
        {"maintenance", "/service/qvd/file/info/.*", test::previewStatusFault(503), kErrMaintenance, {true, 5}},
        {"the image cannot be had", "/service/qvd/file/.*/download", test::previewStatusFault(404), 0, {false, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        prompter.clear();
        closed_ = {false, -1};
        // The detail comes without its image, so the second case gets past the info request and
        // fails at the download. The first case already fails at the info request.
        const std::string id = storageFile({"見積"}, false);
        svc().injectFault(c.path, 1, c.fault);
        auto detail = open(id);
        ASSERT_TRUE(test::spinUntil([&] { return detail->isClosed(); }));
        ASSERT_EQ(prompter.codes().size(), 1u);
        if (c.code != 0) {
            EXPECT_EQ(prompter.codes()[0], c.code);
        }
        // The 503 closes with the parent-close flag and form id 5, while the missing image closes
        // this window alone with 0.
        EXPECT_EQ(closed_, c.closed);
        EXPECT_FALSE(detail->isDetailShown());
        // The name label is still empty, so no text is filled in before the image has arrived.
        EXPECT_EQ(detail->lblFileNameValue->text(), "");
        finish(detail);
        // TearDown() runs only once, after the whole loop, so each pass clears its own fault
        // before the next one starts.
        svc().clearFaults();
    }
}

TEST_F(FileDetailTest, ClosingWhileLoadingShowsNothing) {
    const std::string id = storageFile({"見積"}, true);
    fake::Fault slow;
    slow.stallBeforeHeaders = std::chrono::milliseconds(300);
    svc().injectFault("/service/qvd/file/info/.*", 1, slow);
    auto detail = open(id);
    // Waiting for the request to reach the service puts the close inside the 300 ms stall, not
    // before the load has begun.
    ASSERT_TRUE(test::spinUntil([&] { return svc().requestCount() > 0; }));
    detail->closeSelf(false);
    // The condition is never true, so this just runs the full 500 ms. That outlasts the 300 ms
    // stall, so a late answer would have time to draw the detail or raise a prompt.
    test::spinUntil([] { return false; }, 500);
    EXPECT_FALSE(detail->isDetailShown());
    EXPECT_TRUE(prompter.prompts().empty());
    finish(detail);
}

}  // namespace
}  // namespace tenmori
