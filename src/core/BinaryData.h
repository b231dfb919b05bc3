#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace tenmori {

// An owned byte buffer that always holds one zero byte behind its content,
// so text bodies can be read as terminated strings. "No buffer" (null) and
// an empty buffer are told apart.
class ByteBuffer {
public:
    // Replaces the content with a copy of `length` bytes (no buffer for null
    // bytes). When memory runs out the buffer is left absent; returns false.
    bool assign(const void* bytes, size_t length) noexcept;
    // Keeps the first `keep` bytes (zero-filling any gap), appends `length`
    // bytes and the zero byte. False, and nothing changed, when memory runs out.
    bool append(size_t keep, const void* bytes, size_t length) noexcept;
    const char* data() const { return present_ ? bytes_.data() : nullptr; }
    char* data() { return present_ ? bytes_.data() : nullptr; }
    // Bytes held before the zero byte.
    size_t length() const { return present_ ? bytes_.size() : 0; }
    bool present() const { return present_; }
    void reset() noexcept;
    // Takes `bytes` as the content without copying them and leaves the
    // former storage (its content unspecified) in `bytes` for reuse.
    void exchange(std::string* bytes) noexcept;

private:
    std::string bytes_;  // the zero byte behind the content is the string's own
    bool present_ = false;
};

// A byte buffer with its size: response bodies, downloaded files, images and
// files read from disk.
class BinaryData {
public:
    // Replaces the bytes (no buffer for null bytes). The size is not touched:
    // fillers call `setSize` with the same length right after.
    void setBinary(const void* bytes, uint64_t length);
    // The bytes followed by a zero byte; null when there is no buffer.
    const char* getBinary() const { return buffer_.data(); }
    void setSize(uint64_t size) { size_ = size; }
    uint64_t getSize() const { return size_; }

    // Appends `length` bytes behind the present `size` bytes and raises the
    // size. Null bytes give 0 and change nothing; 9004 (logged) when the
    // buffer cannot grow, the record unchanged.
    int addBinary(const void* bytes, uint64_t length);

    // The content as a view of `size` bytes (empty without a buffer; never
    // beyond the buffer).
    std::string_view view() const;

    // Takes the bytes of `bytes` as the content, without copying them, and
    // sets the size to their length; the former storage is left in `bytes`
    // so that a reader can fill it again.
    void exchangeBinary(std::string* bytes) noexcept;

    // Copies the bytes and the size of `source`; 9005 for a null source.
    int copy(const BinaryData* source);
    void clear();

private:
    ByteBuffer buffer_;
    uint64_t size_ = 0;
};

}  // namespace tenmori
