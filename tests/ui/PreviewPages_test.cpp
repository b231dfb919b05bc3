// The paged preview's batch loader and page list: offsets of ten, the
// next-page flag, a batch without pages (first or later) giving 1143, a
// cancellation between batches, a hand-over that fails, and thumbnails kept
// within their bound.
#include <gtest/gtest.h>

#include <QBuffer>
#include <QImage>
#include <string>
#include <vector>

#include "core/PageList.h"
#include "core/ResultCodes.h"
#include "ui/PreviewPages.h"

namespace tenmori {
namespace {

// A service of `total` pages that may answer an empty batch at `emptyAt`.
struct PagedService {
    int total = 0;
    // The offset whose batch comes back without pages. Offsets start at 0, so -1 matches none. The
    // flag for a next page is still worked out from `total`, so with 25 pages and `emptyAt` 10 the
    // empty batch announces another one.
    int emptyAt = -1;
    std::vector<int> offsets;
    int operator()(PageList* batch, char* nextPage, int limit, int offset) {
        offsets.push_back(offset);
        if (offset != emptyAt) {
            // `page` counts from 0 and page numbers from 1: with 25 pages, offset 20 gives pages
            // 21 to 25.
            for (int page = offset; page < std::min(total, offset + limit); ++page) {
                PageData data;
                data.setPageNo(page + 1);
                const std::string bytes = "page " + std::to_string(page + 1);
                data.setData(bytes.data(), static_cast<int64_t>(bytes.size()));
                batch->addPageData(&data);
            }
        }
        *nextPage = offset + limit < total ? 1 : 0;
        // An empty batch is reported as a success too, so the loader has to notice the lack of
        // pages itself.
        return kOk;
    }
};

TEST(PreviewBatchLoader, BatchesOfTenUntilTheLastOrAnEmptyOne) {
    // With 25 pages the flag is 1 after offsets 0 and 10 and 0 after 20, since 30 < 25 fails. In
    // the last row the ten pages handed over before the empty batch stay in the list.
    const struct {
        const char* name;
        int total;
        int emptyAt;
        int code;
        std::vector<int> offsets;
        int pages;
    } cases[] = {
        {"25 pages", 25, -1, kOk, {0, 10, 20}, 25},
        {"exactly ten", 10, -1, kOk, {0}, 10},
        {"no page at all", 0, -1, kErrNoPreview, {0}, 0},
        {"a later batch without pages", 25, 10, kErrNoPreview, {0, 10}, 10},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        PagedService service{c.total, c.emptyAt, {}};
        PreviewPages pages;
        std::atomic<bool> cancelled{false};
        // Passed by reference, so that the offsets are recorded in this `service`, where they are
        // checked below.
        const int code = loadPreviewBatches(std::ref(service), cancelled,
                                            [&](const PageList& batch, int) { return pages.addBatch(batch); });
        EXPECT_EQ(code, c.code);
        EXPECT_EQ(service.offsets, c.offsets);
        EXPECT_EQ(pages.pageCount(), c.pages);
        if (c.pages > 0) {
            // The last page's own text, such as "page 25", shows that the batches were joined in
            // order.
            EXPECT_EQ(pages.pageBytes(c.pages), QByteArray("page ") + QByteArray::number(c.pages));
        }
        EXPECT_TRUE(pages.pageBytes(c.pages + 1).isEmpty());
    }
}

TEST(PreviewBatchLoader, CancellationAndAFailedHandOverStopIt) {
    PagedService service{40, -1, {}};
    std::atomic<bool> cancelled{false};
    int handed = 0;
    // Cancelled while the second batch is on its way: it is not handed over.
    EXPECT_EQ(loadPreviewBatches(std::ref(service), cancelled,
                                 [&](const PageList&, int) {
                                     ++handed;
                                     // Set during the first hand-over. Offset 10 is still asked
                                     // for, but its pages are dropped, and the cancelled run ends
                                     // with kOk rather than an error.
                                     cancelled = true;
                                     return kOk;
                                 }),
              kOk);
    EXPECT_EQ(handed, 1);
    EXPECT_EQ(service.offsets, (std::vector<int>{0, 10}));

    PagedService failing{40, -1, {}};
    cancelled = false;
    EXPECT_EQ(loadPreviewBatches(std::ref(failing), cancelled, [](const PageList&, int) { return kErrNoMemory; }),
              kErrNoMemory);
    // The hand-over's code comes back unchanged, and no second batch is asked for although 30
    // pages remain.
    EXPECT_EQ(failing.offsets, std::vector<int>{0});
}

TEST(PreviewPagesList, KeepsTheBytesAndBoundsTheDecodedThumbnails) {
    QImage image(8, 8, QImage::Format_RGB32);
    image.fill(Qt::red);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    PageList batch;
    // Six pages more than the bound, so asking for every thumbnail must push some decoded ones
    // out.
    for (int i = 0; i < PreviewPages::kDecodedThumbLimit + 6; ++i) {
        PageData data;
        data.setData(png.constData(), png.size());
        batch.addPageData(&data);
    }
    PreviewPages pages;
    ASSERT_EQ(pages.addBatch(batch), kOk);
    for (int page = 1; page <= pages.pageCount(); ++page) {
        // Each page gives its thumbnail, scaled up from 8 x 8, even once the bound is reached.
        EXPECT_EQ(pages.thumbnailOf(page).size(), QSize(70, 70)) << page;
    }
    EXPECT_EQ(pages.decodedThumbCount(), PreviewPages::kDecodedThumbLimit);
    EXPECT_EQ(pages.pageBytes(1), png);
    // Pages count from 1, so 0 is out of range and gives a null image.
    EXPECT_TRUE(pages.thumbnailOf(0).isNull());
}

}  // namespace
}  // namespace tenmori
