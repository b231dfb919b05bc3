#pragma once

#include <QByteArray>
#include <QPixmap>
#include <atomic>
#include <functional>
#include <list>
#include <memory>
#include <unordered_map>
#include <utility>

namespace tenmori {

class PageList;

// The pages of a paged preview, as the service sent them (encoded
// pictures), in the order they arrived: page n is element n - 1. Only the
// page shown and the thumbnails drawn are decoded, and at most
// kDecodedThumbLimit decoded thumbnails are kept, so a long document keeps
// memory bounded. GUI thread only: the loader's worker hands each batch
// over to the GUI thread, which alone touches the list.
class PreviewPages {
public:
    static constexpr int kThumbSize = 70;
    static constexpr int kDecodedThumbLimit = 64;

    PreviewPages();
    ~PreviewPages();
    PreviewPages(const PreviewPages&) = delete;
    PreviewPages& operator=(const PreviewPages&) = delete;

    // Appends copies of the batch's pages: 0, or the code of the failed copy
    // (the pages before it stay).
    int addBatch(const PageList& batch);
    void clear();
    int pageCount() const;
    // The bytes of page 1 to pageCount() (empty outside).
    QByteArray pageBytes(int page) const;
    // The page decoded at its own size (null when it is no picture).
    QPixmap pagePicture(int page) const;
    // The thumbnail of a page (kThumbSize square, scaled to fill both axes),
    // decoded when it is not kept; null for a page that is no picture.
    QPixmap thumbnailOf(int page);
    int decodedThumbCount() const { return static_cast<int>(decodedThumbs_.size()); }

private:
    std::unique_ptr<PageList> m_p_cPageList;
    // Decoded thumbnails, most recently used first.
    std::list<int> thumbUse_;
    std::unordered_map<int, std::pair<QPixmap, std::list<int>::iterator>> decodedThumbs_;
};

// The batch loader of a paged preview, run on a worker thread. `fetch` asks
// the service for `limit` pages from `offset` into the batch and sets the
// next-page flag (it does the session-ending handling of its own failure);
// each batch with pages goes to `handOver` (which runs it on the GUI thread
// and waits; a non-zero answer stops the loader with that code). A batch
// without pages stops the loader with 1143 (logged), a later one as well as
// the first; `cancelled`, read after each answer, stops it without error.
// Gives 0 or the code that stopped it.
inline constexpr int kPagesPerRequest = 10;
using PreviewBatchFetch = std::function<int(PageList* batch, char* nextPage, int limit, int offset)>;
using PreviewBatchHandOver = std::function<int(const PageList& batch, int offset)>;
int loadPreviewBatches(const PreviewBatchFetch& fetch, const std::atomic<bool>& cancelled,
                       const PreviewBatchHandOver& handOver);

}  // namespace tenmori
