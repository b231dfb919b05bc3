#pragma once

#include <cstdint>

#include "core/BinaryData.h"

namespace tenmori {

// One preview page of a stored file: its number and the decoded image.
class PageData {
public:
    void setPageNo(int pageNo) { pageNo_ = pageNo; }
    int getPageNo() const { return pageNo_; }
    // Replaces the image with a copy of `length` bytes (no buffer for null
    // bytes); the data size becomes `length` in every case (0 for a negative
    // length, which keeps no buffer).
    void setData(const void* bytes, int64_t length);
    // The image followed by a zero byte; null when there is none.
    const char* getData() const { return data_.data(); }
    int64_t getDataSize() const { return dataSize_; }

    // Copies the page number and the image; 9005 for a null source.
    int copy(const PageData* source);
    void clear();

private:
    int pageNo_ = 0;
    ByteBuffer data_;
    int64_t dataSize_ = 0;
};

}  // namespace tenmori
