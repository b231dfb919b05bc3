/*
 * Holds bytes in a string beside a flag that tells an absent buffer from an empty one, and pairs
 * that buffer with a separately kept size. The size may differ from the buffer's length between a
 * fill and the matching size call, so reading takes the smaller of the two. Appending starts at
 * the size, not at the buffer's end.
 */
#include "core/BinaryData.h"

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <new>
#include <stdexcept>

#include "core/Log.h"
#include "core/Messages.h"
#include "core/ResultCodes.h"

namespace tenmori {

bool ByteBuffer::assign(const void* bytes, size_t length) noexcept {
    if (bytes == nullptr) {
        reset();
        return true;
    }
    try {
        // Reuses the storage; the bytes may lie inside it.
        bytes_.assign(static_cast<const char*>(bytes), length);
        present_ = true;
        return true;
    } catch (const std::bad_alloc&) {
        reset();
        errno = ENOMEM;
        return false;
    } catch (const std::length_error&) {
        // A length above the string's limit throws length_error instead of bad_alloc; the caller
        // sees ENOMEM for both.
        reset();
        errno = ENOMEM;
        return false;
    }
}

bool ByteBuffer::append(size_t keep, const void* bytes, size_t length) noexcept {
    try {
        // The bytes may lie inside this buffer, which may move when it grows.
        std::string own;
        const char* from = static_cast<const char*>(bytes);
        // Cutting to the kept bytes could also overwrite or drop the very bytes to be appended, so
        // a source inside the buffer is copied out first.
        if (present_ && length > 0 && from >= bytes_.data() && from < bytes_.data() + bytes_.size()) {
            own.assign(from, from + length);
            from = own.data();
        }
        if (keep > SIZE_MAX - 1 - length) throw std::bad_alloc();
        if (!present_) bytes_.clear();
        // With 3 bytes held and keep 5, two zero bytes fill the gap before the new ones.
        bytes_.resize(keep, '\0');  // cuts or zero-fills to the kept bytes
        bytes_.append(from, length);
        present_ = true;
        return true;
    } catch (const std::bad_alloc&) {
        errno = ENOMEM;
        return false;
    } catch (const std::length_error&) {
        errno = ENOMEM;
        return false;
    }
}

void ByteBuffer::reset() noexcept {
    // Clearing alone would keep the capacity; the shrink asks for the memory back.
    bytes_.clear();
    bytes_.shrink_to_fit();
    present_ = false;
}

void ByteBuffer::exchange(std::string* bytes) noexcept {
    bytes_.swap(*bytes);
    // Set even when the string taken over is empty: the buffer then is present with length 0.
    present_ = true;
}

void BinaryData::setBinary(const void* bytes, uint64_t length) {
    if (length > SIZE_MAX - 1) {
        buffer_.reset();
        return;
    }
    buffer_.assign(bytes, static_cast<size_t>(length));
}

void BinaryData::exchangeBinary(std::string* bytes) noexcept {
    buffer_.exchange(bytes);
    size_ = buffer_.length();
}

int BinaryData::addBinary(const void* bytes, uint64_t length) {
    if (bytes == nullptr) return kOk;
    // With size 5 and 8 bytes in the buffer, adding 2 bytes drops the last 3 and leaves 7.
    if (size_ > SIZE_MAX || length > SIZE_MAX ||
        !buffer_.append(static_cast<size_t>(size_), bytes, static_cast<size_t>(length))) {
        writeErrorLog(TM_LOG_HERE, getErrorMessage(kErrNoMemory));
        return kErrNoMemory;
    }
    size_ += length;
    return kOk;
}

std::string_view BinaryData::view() const {
    if (!buffer_.present()) return {};
    const size_t n = size_ < buffer_.length() ? static_cast<size_t>(size_) : buffer_.length();
    return std::string_view(buffer_.data(), n);
}

int BinaryData::copy(const BinaryData* source) {
    if (source == nullptr) return kErrBadArgument;
    if (source == this) return kOk;
    // The bytes the source's buffer really holds, so that the size never
    // promises more than the buffer has.
    if (source->buffer_.present()) {
        buffer_.assign(source->buffer_.data(), source->buffer_.length());
    } else {
        buffer_.reset();
    }
    size_ = buffer_.present() ? source->size_ : 0;
    // A source with size 10 but only 6 bytes in its buffer gives a copy of size 6.
    if (size_ > buffer_.length()) size_ = buffer_.length();
    return kOk;
}

void BinaryData::clear() {
    buffer_.reset();
    size_ = 0;
}

}  // namespace tenmori
