/*
 * Keeps the encoded pages of a preview and decodes them on demand, with a small
 * least-recently-used cache for thumbnails. loadPreviewBatches() asks for pages ten at a time and
 * passes each batch on; addBatch() appends a batch, and the picture methods decode from
 * pageBytes(). The use list and the thumbnail map hold the same page numbers, so a change to one
 * has to go with a change to the other.
 */
#include "ui/PreviewPages.h"

#include <QBuffer>
#include <QImage>
#include <QImageReader>
#include <cerrno>

#include "core/Log.h"
#include "core/Messages.h"
#include "core/PageList.h"
#include "core/ResultCodes.h"

namespace tenmori {

PreviewPages::PreviewPages() : m_p_cPageList(std::make_unique<PageList>()) {}

PreviewPages::~PreviewPages() = default;

int PreviewPages::addBatch(const PageList& batch) {
    for (int i = 0; i < batch.getCount(); ++i) {
        const int code = m_p_cPageList->addPageData(batch.getPageData(i));
        if (code != kOk) return code;
    }
    return kOk;
}

void PreviewPages::clear() {
    m_p_cPageList->clear();
    thumbUse_.clear();
    decodedThumbs_.clear();
}

int PreviewPages::pageCount() const { return m_p_cPageList->getCount(); }

QByteArray PreviewPages::pageBytes(int page) const {
    if (page < 1 || page > m_p_cPageList->getCount()) return QByteArray();
    const PageData* data = m_p_cPageList->getPageData(page - 1);
    if (data == nullptr || data->getData() == nullptr) return QByteArray();
    return QByteArray(data->getData(), static_cast<qsizetype>(data->getDataSize()));
}

QPixmap PreviewPages::pagePicture(int page) const {
    QPixmap picture;
    picture.loadFromData(pageBytes(page));
    return picture;
}

QPixmap PreviewPages::thumbnailOf(int page) {
    auto kept = decodedThumbs_.find(page);
    if (kept != decodedThumbs_.end()) {
        // splice relinks the node in place, so the iterator stored in the map stays valid.
        thumbUse_.splice(thumbUse_.begin(), thumbUse_, kept->second.second);
        return kept->second.first;
    }
    QByteArray bytes = pageBytes(page);
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    reader.setScaledSize(QSize(kThumbSize, kThumbSize));
    const QImage image = reader.read();
    // A page that cannot be decoded is kept as a null picture too, so it is not tried again while
    // cached.
    QPixmap picture = image.isNull() ? QPixmap() : QPixmap::fromImage(image);
    thumbUse_.push_front(page);
    decodedThumbs_.emplace(page, std::make_pair(picture, thumbUse_.begin()));
    while (static_cast<int>(decodedThumbs_.size()) > kDecodedThumbLimit) {
        // The map entry goes first, since its key is read from the list's last node. With a limit
        // of 64, the 65th thumbnail drops the one unused for longest.
        decodedThumbs_.erase(thumbUse_.back());
        thumbUse_.pop_back();
    }
    return picture;
}

int loadPreviewBatches(const PreviewBatchFetch& fetch, const std::atomic<bool>& cancelled,
                       const PreviewBatchHandOver& handOver) {
    PageList batch;
    for (int offset = 0;; offset += kPagesPerRequest) {
        char nextPage = 0;
        batch.clear();
        int code = fetch(&batch, &nextPage, kPagesPerRequest, offset);
        if (code != kOk) return code;
        // Checked before the empty-batch test, so a cancelled load ends with kOk even when the
        // answer held no pages.
        if (cancelled) return kOk;
        if (batch.getCount() == 0) {
            writeErrorLogWithInteger(TM_LOG_HERE, getErrorMessage(kErrNoPreview), nullptr, "errno", errno);
            return kErrNoPreview;
        }
        code = handOver(batch, offset);
        if (code != kOk) return code;
        if (nextPage == 0) return kOk;
    }
}

}  // namespace tenmori
