#pragma once

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>

namespace tenmori {

// The field encodings of the settings and history files: flags '1'/'0',
// single characters, big-endian int32 and int64, and strings as an int32
// byte count followed by the bytes without terminator.

// The big-endian integers of the encodings.
inline int32_t decodeInt32(const unsigned char* b) {
    return static_cast<int32_t>((uint32_t{b[0]} << 24) | (uint32_t{b[1]} << 16) | (uint32_t{b[2]} << 8) |
                                uint32_t{b[3]});
}
inline int64_t decodeInt64(const unsigned char* b) {
    uint64_t v = 0;
    for (int i = 0; i < 8; ++i) v = (v << 8) | b[i];
    return static_cast<int64_t>(v);
}

// Reads fields out of bytes in memory (a record as RecordReader::peek
// gives it). A field that is not there in full, a negative string count or
// one above the limit is a failure.
class FieldCursor {
public:
    explicit FieldCursor(std::string_view bytes)
        : at_(reinterpret_cast<const unsigned char*>(bytes.data())), end_(at_ + bytes.size()) {}

    bool getChar(char* value) {
        if (!take(1)) return false;
        *value = static_cast<char>(at_[-1]);
        return true;
    }
    bool getFlag(bool* value) {  // true only for the byte '1'
        if (!take(1)) return false;
        *value = at_[-1] == '1';
        return true;
    }
    bool getInt32(int32_t* value) {
        if (!take(4)) return false;
        *value = decodeInt32(at_ - 4);
        return true;
    }
    bool getInt64(int64_t* value) {
        if (!take(8)) return false;
        *value = decodeInt64(at_ - 8);
        return true;
    }
    // History form: the text stays in the bytes given.
    bool getStringLimited(std::string_view* text, size_t limitBytes) {
        int32_t count = 0;
        if (!getInt32(&count) || count < 0 || static_cast<size_t>(count) > limitBytes ||
            !take(static_cast<size_t>(count))) {
            return false;
        }
        *text = std::string_view(reinterpret_cast<const char*>(at_ - count), static_cast<size_t>(count));
        return true;
    }
    // The bytes read so far.
    size_t used(std::string_view bytes) const {
        return static_cast<size_t>(at_ - reinterpret_cast<const unsigned char*>(bytes.data()));
    }

private:
    bool take(size_t size) {
        if (size > static_cast<size_t>(end_ - at_)) return false;
        at_ += size;
        return true;
    }

    const unsigned char* at_;
    const unsigned char* end_;
};

// Streams fields into an open file through a buffer of its own. Errors are
// sticky: after the first failed write every further write is dropped and
// ok() stays false. flush() must be called before the file is closed.
class RecordWriter {
public:
    // `position` is the file offset of the first byte written.
    explicit RecordWriter(FILE* out, int64_t position = 0);
    ~RecordWriter();
    RecordWriter(const RecordWriter&) = delete;
    RecordWriter& operator=(const RecordWriter&) = delete;

    void putFlag(bool value) { putChar(value ? '1' : '0'); }
    void putChar(char value);
    void putInt32(int32_t value);
    void putInt64(int64_t value);
    // The count, then the bytes; a text longer than an int32 can count is a
    // failure, never a wrong count.
    void putString(std::string_view text);
    void putBytes(const void* data, size_t size) {
        // Most fields fit in the room left in the buffer.
        if (size != 0 && size <= capacity_ - used_ && ok_) {
            std::memcpy(buffer_.get() + used_, data, size);
            used_ += size;
            position_ += static_cast<int64_t>(size);
            return;
        }
        putBytesFlushing(data, size);
    }

    // File offset of the next byte written.
    int64_t position() const { return position_; }
    bool flush();
    bool ok() const { return ok_; }
    // The buffer it holds: it grows with what is written, up to a limit.
    size_t bufferBytes() const { return capacity_; }

private:
    void putBytesFlushing(const void* data, size_t size);

    FILE* out_;
    std::unique_ptr<char[]> buffer_;
    size_t capacity_ = 0;
    size_t used_ = 0;
    int64_t position_;
    bool ok_ = true;
};

// Reads fields from an open file through a buffer of its own, checked
// against the file's size: a field that is not there in full, a negative
// string count or a count beyond the end of the file is a failure and
// nothing of it is delivered.
class RecordReader {
public:
    explicit RecordReader(FILE* in);
    RecordReader(const RecordReader&) = delete;
    RecordReader& operator=(const RecordReader&) = delete;

    bool getChar(char* value);
    bool getFlag(bool* value);  // true only for the byte '1'
    bool getInt32(int32_t* value);
    bool getInt64(int64_t* value);
    bool getBytes(void* data, size_t size) {
        // Most fields lie whole in the buffer.
        if (size != 0 && size <= end_ - begin_ && static_cast<int64_t>(size) <= remaining()) {
            std::memcpy(data, buffer_.get() + begin_, size);
            begin_ += size;
            position_ += static_cast<int64_t>(size);
            return true;
        }
        return getBytesRefilling(data, size);
    }
    bool skip(uint64_t size);
    // The next bytes of the file straight from the buffer, without copying:
    // at least `wanted` of them (up to the buffer's size) unless the file
    // ends before, never any beyond its end. Valid until the next call on
    // the reader; consume() passes over what was used of them.
    std::string_view peek(size_t wanted);
    void consume(size_t size) {
        begin_ += size;
        position_ += static_cast<int64_t>(size);
    }

    // Settings form: keeps at most `keepBytes` of the stored text (cut on a
    // character boundary) and skips the rest, so that the next field is read
    // from its own position.
    bool getStringCut(std::string* text, size_t keepBytes);
    // History form: a stored count above `limitBytes` is a damaged file.
    bool getStringLimited(std::string* text, size_t limitBytes);
    bool skipStringLimited(size_t limitBytes);

    // True when every byte of the file has been read.
    bool atEnd();
    int64_t position() const { return position_; }
    int64_t fileSize() const { return fileSize_; }
    // Bytes left in the file behind the current position.
    int64_t remaining() const { return fileSize_ - position_; }
    // The buffer it holds: no more than the file still has to give, up to a
    // limit; none before the first read.
    size_t bufferBytes() const { return capacity_; }

private:
    bool getBytesRefilling(void* data, size_t size);
    void makeBuffer();
    bool fill();
    bool readCount(uint32_t* count);

    FILE* in_;
    std::unique_ptr<char[]> buffer_;
    size_t capacity_ = 0;
    size_t begin_ = 0;
    size_t end_ = 0;
    int64_t position_ = 0;
    int64_t fileSize_ = 0;
};

}  // namespace tenmori
