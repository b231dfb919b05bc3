/*
 * Holds one page's number, image and data size, with the size kept apart from the buffer.
 */
#include "core/PageData.h"

#include "core/ResultCodes.h"

namespace tenmori {

void PageData::setData(const void* bytes, int64_t length) {
    if (length < 0) {
        data_.reset();
        dataSize_ = 0;
        return;
    }
    data_.assign(bytes, static_cast<size_t>(length));
    dataSize_ = length;
}

int PageData::copy(const PageData* source) {
    if (source == nullptr) return kErrBadArgument;
    // Copying onto itself would hand the buffer its own bytes as the source.
    if (source == this) return kOk;
    pageNo_ = source->pageNo_;
    // Never more bytes than the source's buffer holds.
    if (source->data_.present()) {
        const int64_t held = static_cast<int64_t>(source->data_.length());
        setData(source->data_.data(), source->dataSize_ < held ? source->dataSize_ : held);
    } else {
        // A source without an image still passes its size on, say 500 with null data.
        setData(nullptr, source->dataSize_);
    }
    return kOk;
}

void PageData::clear() {
    pageNo_ = 0;
    data_.reset();
    dataSize_ = 0;
}

}  // namespace tenmori
