/*
 * Turns fields into bytes and back over an open FILE that stays the caller's to close. Written
 * bytes collect in memory and reach the stream when the buffer is full at its limit or flush() is
 * called; the destructor does not flush. The typed getters go through getBytes, which refills the
 * buffer as needed, while peek and skip work on the same buffer. The reader's position_ counts
 * bytes consumed, not where the stream stands, since the stream is read ahead.
 */
#include "storage/RecordCodec.h"

#include <sys/stat.h>

#include <algorithm>
#include <climits>
#include <cstring>

#include "core/Common.h"

namespace tenmori {
namespace {

// The most either side buffers, and the first size of the writer's buffer.
constexpr size_t kBufferBytes = 256 * 1024;
constexpr size_t kFirstWriteBytes = 4096;

}  // namespace

RecordWriter::RecordWriter(FILE* out, int64_t position) : out_(out), position_(position), ok_(out != nullptr) {}

RecordWriter::~RecordWriter() = default;

// Hands the buffer to the stream with fwrite and does not flush the FILE itself. A short write
// clears ok_ for good, and the buffered bytes are dropped either way.
bool RecordWriter::flush() {
    if (!ok_) return false;
    if (used_ > 0 && std::fwrite(buffer_.get(), 1, used_, out_) != used_) ok_ = false;
    used_ = 0;
    return ok_;
}

// position_ moves by the whole size at once, so it counts bytes accepted, not written. Each round
// copies what fits: with 4090 of 4096 bytes used, a 10-byte field puts 6 in, the buffer grows to
// 8192, and the last 4 follow. Only a full buffer of the largest size is flushed here.
void RecordWriter::putBytesFlushing(const void* data, size_t size) {
    if (!ok_) return;
    const char* bytes = static_cast<const char*>(data);
    position_ += static_cast<int64_t>(size);
    while (size > 0) {
        if (used_ == capacity_) {
            if (capacity_ < kBufferBytes) {
                // Grown with what is written: a small file never pays for the
                // whole buffer. The new part is not filled in advance.
                const size_t grown = std::min(kBufferBytes, std::max({kFirstWriteBytes, 2 * capacity_, used_ + size}));
                auto larger = std::make_unique_for_overwrite<char[]>(grown);
                if (used_ > 0) std::memcpy(larger.get(), buffer_.get(), used_);
                buffer_ = std::move(larger);
                capacity_ = grown;
            } else if (!flush()) {
                return;
            }
        }
        size_t n = std::min(size, capacity_ - used_);
        std::memcpy(buffer_.get() + used_, bytes, n);
        used_ += n;
        bytes += n;
        size -= n;
    }
}

void RecordWriter::putChar(char value) { putBytes(&value, 1); }

void RecordWriter::putInt32(int32_t value) {
    // Shifted as unsigned, so negative values give their two's complement bytes; 258 is stored as
    // 0, 0, 1, 2.
    const uint32_t v = static_cast<uint32_t>(value);
    const unsigned char bytes[4] = {static_cast<unsigned char>(v >> 24), static_cast<unsigned char>(v >> 16),
                                    static_cast<unsigned char>(v >> 8), static_cast<unsigned char>(v)};
    putBytes(bytes, sizeof bytes);
}

void RecordWriter::putInt64(int64_t value) {
    const uint64_t v = static_cast<uint64_t>(value);
    unsigned char bytes[8];
    for (int i = 0; i < 8; ++i) bytes[i] = static_cast<unsigned char>(v >> (56 - 8 * i));
    putBytes(bytes, sizeof bytes);
}

void RecordWriter::putString(std::string_view text) {
    // Refused before the count goes out; the sticky ok_ then makes the final flush() fail.
    if (text.size() > static_cast<size_t>(INT32_MAX)) {
        ok_ = false;
        return;
    }
    putInt32(static_cast<int32_t>(text.size()));
    putBytes(text.data(), text.size());
}

// With a null stream or a failed fstat the size stays 0, so a read of one byte or more fails. A
// stream already advanced keeps its offset as the starting position.
RecordReader::RecordReader(FILE* in) : in_(in) {
    struct stat st {};
    if (in_ != nullptr && ::fstat(::fileno(in_), &st) == 0) {
        fileSize_ = static_cast<int64_t>(st.st_size);
        long at = std::ftell(in_);
        position_ = at > 0 ? at : 0;
    }
}

void RecordReader::makeBuffer() {
    if (capacity_ != 0) return;
    // No more than the file still holds: a small file gets a small buffer.
    const int64_t left = std::max<int64_t>(remaining(), 1);
    capacity_ = static_cast<size_t>(std::min<int64_t>(left, static_cast<int64_t>(kBufferBytes)));
    buffer_ = std::make_unique_for_overwrite<char[]>(capacity_);
}

bool RecordReader::fill() {
    if (in_ == nullptr) return false;
    if (begin_ < end_) return true;
    makeBuffer();
    begin_ = 0;
    end_ = std::fread(buffer_.get(), 1, capacity_, in_);
    return end_ > 0;
}

std::string_view RecordReader::peek(size_t wanted) {
    const size_t left = static_cast<size_t>(std::max<int64_t>(remaining(), 0));
    if (in_ == nullptr || left == 0) return {};
    makeBuffer();
    // A request larger than the buffer or the rest of the file is lowered, not failed, so callers
    // must check the size they get back.
    wanted = std::min({wanted, left, capacity_});
    if (end_ - begin_ < wanted) {
        // What is left of the buffer goes to its start, the file's next
        // bytes behind it.
        std::memmove(buffer_.get(), buffer_.get() + begin_, end_ - begin_);
        end_ -= begin_;
        begin_ = 0;
        while (end_ < wanted) {
            const size_t got = std::fread(buffer_.get() + end_, 1, capacity_ - end_, in_);
            if (got == 0) break;
            end_ += got;
        }
    }
    return std::string_view(buffer_.get() + begin_, std::min(end_ - begin_, left));
}

bool RecordReader::getBytesRefilling(void* data, size_t size) {
    // Checked before anything is copied, so a field reaching past the recorded end leaves data and
    // position as they were.
    if (static_cast<uint64_t>(size) > static_cast<uint64_t>(std::max<int64_t>(remaining(), 0))) {
        return false;
    }
    char* out = static_cast<char*>(data);
    while (size > 0) {
        if (!fill()) return false;
        size_t n = std::min(size, end_ - begin_);
        std::memcpy(out, buffer_.get() + begin_, n);
        begin_ += n;
        out += n;
        size -= n;
        position_ += static_cast<int64_t>(n);
    }
    return true;
}

bool RecordReader::skip(uint64_t size) {
    if (size > static_cast<uint64_t>(std::max<int64_t>(remaining(), 0))) return false;
    const uint64_t buffered = end_ - begin_;
    if (size <= buffered) {
        begin_ += static_cast<size_t>(size);
        position_ += static_cast<int64_t>(size);
        return true;
    }
    // Past the buffer: seek the stream and drop what is buffered.
    const int64_t target = position_ + static_cast<int64_t>(size);
    // The stream is ahead of position_ by what is buffered, so the target is absolute: at position
    // 100 with 20 bytes buffered the stream stands at 120, and skipping 50 seeks to 150.
    if (::fseeko(in_, static_cast<off_t>(target), SEEK_SET) != 0) return false;
    begin_ = end_ = 0;
    position_ = target;
    return true;
}

bool RecordReader::getChar(char* value) { return getBytes(value, 1); }

bool RecordReader::getFlag(bool* value) {
    char c = 0;
    if (!getChar(&c)) return false;
    *value = c == '1';
    return true;
}

bool RecordReader::getInt32(int32_t* value) {
    unsigned char b[4];
    if (!getBytes(b, sizeof b)) return false;
    *value = decodeInt32(b);
    return true;
}

bool RecordReader::getInt64(int64_t* value) {
    unsigned char b[8];
    if (!getBytes(b, sizeof b)) return false;
    *value = decodeInt64(b);
    return true;
}

bool RecordReader::readCount(uint32_t* count) {
    int32_t value = 0;
    if (!getInt32(&value) || value < 0) return false;
    // Bounding the count by the bytes left keeps a damaged count from causing a huge allocation in
    // the string getters.
    if (static_cast<int64_t>(value) > remaining()) return false;
    *count = static_cast<uint32_t>(value);
    return true;
}

bool RecordReader::getStringCut(std::string* text, size_t keepBytes) {
    uint32_t count = 0;
    if (!readCount(&count)) return false;
    // One byte more than kept tells whether the cut would split a character.
    std::string value(std::min<size_t>(count, keepBytes + 1), '\0');
    // With 32 bytes to keep and a count of 40, 33 are read and 7 skipped, which leaves the reader
    // at the next field. The caller's text is replaced only after both succeed.
    if (!getBytes(value.data(), value.size())) return false;
    if (!skip(count - value.size())) return false;
    if (count > keepBytes) value.resize(cutUtf8(value, keepBytes).size());
    *text = std::move(value);
    return true;
}

bool RecordReader::getStringLimited(std::string* text, size_t limitBytes) {
    uint32_t count = 0;
    if (!readCount(&count) || count > limitBytes) return false;
    text->resize(count);
    return getBytes(text->data(), count);
}

bool RecordReader::skipStringLimited(size_t limitBytes) {
    uint32_t count = 0;
    if (!readCount(&count) || count > limitBytes) return false;
    return skip(count);
}

bool RecordReader::atEnd() { return remaining() <= 0; }

}  // namespace tenmori
