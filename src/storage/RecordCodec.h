#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <string_view>

namespace tenmori {

// The field encodings of the settings and history files: flags '1'/'0',
// single characters, big-endian int32 and int64, and strings as an int32
// byte count followed by the bytes without terminator.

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
    void putBytes(const void* data, size_t size);

    // File offset of the next byte written.
    int64_t position() const { return position_; }
    bool flush();
    bool ok() const { return ok_; }
    // The buffer it holds: it grows with what is written, up to a limit.
    size_t bufferBytes() const { return capacity_; }

private:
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
    bool getBytes(void* data, size_t size);
    bool skip(uint64_t size);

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
