/*
 * Checks the field encoding under the storage files: big-endian integers, strings as a four-byte
 * count and their bytes, and flags as the characters '1' and '0'. writeWith and readFrom put a
 * writer or a reader over a temporary file, so a test supplies just the calls on it. The reader is
 * tested for limits, damage and buffer edges, also through peek, where a FieldCursor takes a
 * record apart in place and consume then moves the reader past it.
 */
#include "storage/RecordCodec.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>

#include "StorageTestSupport.h"
#include "core/Common.h"

namespace tenmori {
namespace {

using test::Bytes;

// Returns the bytes that the calls in `write` leave in a file. The inner block closes the file
// before it is read back.
std::string writeWith(const std::function<void(RecordWriter&)>& write) {
    test::TempDir dir;
    const std::string path = dir.file("out.dat");
    {
        FilePtr out = openFile(path.c_str(), "wb");
        RecordWriter writer(out.get());
        write(writer);
        // The flush has to come while the file is open, as fields may still be in the writer's
        // buffer. EXPECT is used because ASSERT cannot stand in a function that returns a value.
        EXPECT_TRUE(writer.flush());
    }
    return test::readWholeFile(path);
}

// Opens `bytes` as a file and hands a reader over it to `read`.
void readFrom(const std::string& bytes, const std::function<void(RecordReader&)>& read) {
    test::TempDir dir;
    const std::string path = dir.file("in.dat");
    test::writeWholeFile(path, bytes);
    FilePtr in = openFile(path.c_str(), "rb");
    // A failed ASSERT leaves this function, not the test that called it; inside a `read` callback
    // it likewise ends just the callback.
    ASSERT_TRUE(in);
    RecordReader reader(in.get());
    read(reader);
}

TEST(RecordCodec, EncodingsByteForByte) {
    std::string bytes = writeWith([](RecordWriter& out) {
        out.putInt32(960);
        out.putString("");
        out.putFlag(true);
        out.putFlag(false);
        out.putChar('\0');
        out.putInt32(-2);
        out.putInt64(0x0102030405060708LL);
        out.putInt64(-1);
        out.putString("あ");
        // The position counts bytes not yet flushed. The parts are the integer, the empty string,
        // two flags and a character, the second integer, two 64-bit values, and a string of 4 + 3
        // bytes: 38 in all.
        EXPECT_EQ(out.position(), 4 + 4 + 3 + 4 + 16 + 7);
    });
    // 960 is 0x03C0, so the high byte comes first. Pieces with zero bytes are given a length,
    // since a plain literal would end at the first zero.
    EXPECT_EQ(bytes, std::string("\x00\x00\x03\xC0", 4) + std::string(4, '\0') + "10" + std::string(1, '\0') +
                         "\xFF\xFF\xFF\xFE" + "\x01\x02\x03\x04\x05\x06\x07\x08" + std::string(8, '\xFF') +
                         std::string("\x00\x00\x00\x03", 4) + "あ");
}

TEST(RecordCodec, ReadsWhatItWrites) {
    const std::string big(300 * 1024, 'x');  // crosses the reader's buffer
    std::string bytes = writeWith([&](RecordWriter& out) {
        out.putString(big);
        out.putInt64(-5);
        out.putInt32(7);
        out.putFlag(true);
    });
    readFrom(bytes, [&](RecordReader& in) {
        std::string text;
        int64_t i64 = 0;
        int32_t i32 = 0;
        bool flag = false;
        ASSERT_TRUE(in.getStringLimited(&text, big.size()));
        EXPECT_EQ(text, big);
        ASSERT_TRUE(in.getInt64(&i64));
        ASSERT_TRUE(in.getInt32(&i32));
        ASSERT_TRUE(in.getFlag(&flag));
        EXPECT_EQ(i64, -5);
        EXPECT_EQ(i32, 7);
        EXPECT_TRUE(flag);
        EXPECT_TRUE(in.atEnd());
        // Past the end a read must report failure, not leave the caller with the old value as if
        // it were new.
        EXPECT_FALSE(in.getFlag(&flag));
    });
}

// Each side holds what the file needs, not a large buffer for every small
// settings file.
TEST(RecordCodec, BuffersFollowTheFileSize) {
    struct Case {
        size_t fileBytes;
        size_t most;  // the largest buffer either side may hold
    };
    // The 600 KiB file is larger than the 256 KiB allowed, so its text has to pass through in
    // pieces.
    const Case cases[] = {{9, 4096}, {5000, 10000}, {600 * 1024, 256 * 1024}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fileBytes);
        const std::string text(c.fileBytes - 4, 'x');
        size_t written = 0;
        const std::string bytes = writeWith([&](RecordWriter& out) {
            // No buffer exists until the first field is put, and the reader below is held to the
            // same rule.
            EXPECT_EQ(out.bufferBytes(), 0u);
            out.putString(text);
            written = out.bufferBytes();
        });
        EXPECT_EQ(bytes.size(), c.fileBytes);
        EXPECT_LE(written, c.most);
        readFrom(bytes, [&](RecordReader& in) {
            EXPECT_EQ(in.bufferBytes(), 0u);
            int32_t count = 0;
            ASSERT_TRUE(in.getInt32(&count));
            // The reader may not hold more than the file has: for the 9-byte file the bound is 9,
            // not 4096.
            EXPECT_LE(in.bufferBytes(), std::min(c.fileBytes, c.most));
            // The string is read as a count and raw bytes, so the buffer could be looked at after
            // just four bytes.
            std::string back(static_cast<size_t>(count), '\0');
            ASSERT_TRUE(in.getBytes(back.data(), back.size()));
            EXPECT_EQ(back, text);
            EXPECT_TRUE(in.atEnd());
        });
    }
}

// The digits '0', '2' and '9' are valid flags meaning false; the read itself succeeds for each.
TEST(RecordCodec, FlagIsTrueOnlyForOne) {
    readFrom("1029", [](RecordReader& in) {
        bool flag = false;
        for (bool expected : {true, false, false, false}) {
            ASSERT_TRUE(in.getFlag(&flag));
            EXPECT_EQ(flag, expected);
        }
    });
}

// Cutting shortens what the caller gets, not what is read: the reader still passes the whole
// stored string. The 77 behind it would come out wrong if any cut bytes were left over.
TEST(RecordCodec, CutStringKeepsTheNextFieldInPlace) {
    struct Case {
        std::string stored;
        size_t keep;
        std::string kept;
    };
    // These characters take three bytes. After 31 letters one more would reach 34, over the limit
    // of 32, so it is dropped; after 29 letters it ends exactly at 32 and stays.
    const Case cases[] = {
        {std::string(40, 'i'), 32, std::string(32, 'i')},  // a 40-character id in a 33-byte field
        {"12345", 4, "1234"},
        {"1234", 4, "1234"},
        {std::string(31, 'a') + "あい", 32, std::string(31, 'a')},  // never half a character
        {std::string(29, 'a') + "あい", 32, std::string(29, 'a') + "あ"},
        {"", 32, ""},
    };
    for (const Case& c : cases) {
        readFrom(Bytes().str(c.stored).i32(77), [&](RecordReader& in) {
            std::string text = "before";
            int32_t next = 0;
            ASSERT_TRUE(in.getStringCut(&text, c.keep));
            EXPECT_EQ(text, c.kept);
            ASSERT_TRUE(in.getInt32(&next));
            EXPECT_EQ(next, 77) << c.stored;
        });
    }
}

// Every call gets a fresh reader, as a failed one may already have moved on. The count has to be
// checked against what the file still holds: 4 with three bytes behind it fails just like the
// largest 32-bit value.
TEST(RecordCodec, DamagedFieldsAreFailures) {
    struct Case {
        const char* what;
        std::string bytes;
    };
    const Case cases[] = {
        {"negative count", Bytes().i32(-1).raw("abc")},
        {"count beyond the file", Bytes().i32(0x7FFFFFFF).raw("abc")},
        {"count one past the end", Bytes().i32(4).raw("abc")},
        {"short count", std::string("\x00\x00", 2)},
        {"empty file", ""},
    };
    for (const Case& c : cases) {
        readFrom(c.bytes, [&](RecordReader& in) {
            std::string text = "unchanged";
            EXPECT_FALSE(in.getStringCut(&text, 4096)) << c.what;
            EXPECT_EQ(text, "unchanged") << c.what;
        });
        readFrom(c.bytes, [&](RecordReader& in) {
            std::string text;
            EXPECT_FALSE(in.getStringLimited(&text, 4096)) << c.what;
        });
        readFrom(c.bytes, [&](RecordReader& in) { EXPECT_FALSE(in.skipStringLimited(4096)) << c.what; });
    }
    // A history string above its limit is damage even when it is all there.
    readFrom(Bytes().str(std::string(4097, 'x')), [](RecordReader& in) {
        std::string text;
        EXPECT_FALSE(in.getStringLimited(&text, 4096));
    });
    // The limit itself is still allowed; 4096 passes where 4097 failed.
    readFrom(Bytes().str(std::string(4096, 'x')), [](RecordReader& in) {
        std::string text;
        EXPECT_TRUE(in.getStringLimited(&text, 4096));
    });
    readFrom("\x01\x02\x03", [](RecordReader& in) {
        int64_t value = 0;
        EXPECT_FALSE(in.getInt64(&value));
    });
}

// Records read where they lie in the buffer: each one whole however the
// buffer's edges fall, nothing beyond the file's end (also when the file
// grows after it was opened), damaged fields as failures.
TEST(RecordCodec, PeekedRecordsAcrossTheBuffer) {
    constexpr size_t kLimit = 5000;
    // The largest record possible here: the count, 5000 bytes of text and the integer. Peeking
    // this much covers any record whole.
    constexpr size_t kRecordBytes = 4 + kLimit + 4;
    // Lengths jump about between 0 and 5000, for example 2918 for n = 1 and 835 for n = 2, so
    // records meet the buffer's edges at varied offsets.
    auto textOf = [](int n) {
        return std::string(static_cast<size_t>(n * 7919 % 5001), static_cast<char>('a' + n % 26));
    };
    Bytes bytes;
    int records = 0;
    for (; bytes.size() < 700 * 1024; ++records) bytes.str(textOf(records)).i32(-records);
    test::TempDir dir;
    const std::string path = dir.file("in.dat");
    test::writeWholeFile(path, bytes);
    FilePtr in = openFile(path.c_str(), "rb");
    ASSERT_TRUE(in);
    RecordReader reader(in.get());
    // The reader must exist before the file grows, as it is to keep to the length it found. The
    // reset closes the second handle and so gets the five bytes into the file before reading
    // starts.
    FilePtr grow = openFile(path.c_str(), "ab");
    ASSERT_TRUE(grow);
    ASSERT_EQ(std::fwrite("grown", 1, 5, grow.get()), 5u);
    grow.reset();
    for (int n = 0; n < records; ++n) {
        const std::string_view view = reader.peek(kRecordBytes);
        // A view may be shorter than asked for near the end, but then it must hold all that
        // remains.
        ASSERT_GE(view.size(), std::min<size_t>(kRecordBytes, static_cast<size_t>(reader.remaining()))) << n;
        ASSERT_LE(static_cast<int64_t>(view.size()), reader.remaining()) << n;
        FieldCursor fields(view);
        std::string_view text;
        int32_t value = 0;
        ASSERT_TRUE(fields.getStringLimited(&text, kLimit) && fields.getInt32(&value)) << n;
        ASSERT_EQ(text, textOf(n));
        ASSERT_EQ(value, -n);
        // Peeking does not advance, so the reader moves by the bytes the cursor used. This comes
        // after the comparisons because `text` points into the peeked bytes, which a later peek
        // may replace.
        reader.consume(fields.used(view));
    }
    // The appended bytes must stay invisible, both to the end check and to a further peek.
    EXPECT_TRUE(reader.atEnd());
    EXPECT_TRUE(reader.peek(kRecordBytes).empty());

    // The third case is complete but one byte over the limit of 20; the others end too early or
    // have a negative count.
    const std::string cases[] = {Bytes().i32(-1).raw("abc"), Bytes().i32(4).raw("abc"),
                                 Bytes().str(std::string(21, 'x')), std::string("\x00\x00", 2), ""};
    for (const std::string& damaged : cases) {
        FieldCursor fields(damaged);
        std::string_view text = "unchanged";
        EXPECT_FALSE(fields.getStringLimited(&text, 20)) << damaged.size();
        EXPECT_EQ(text, "unchanged");
    }
    const std::string full = Bytes().str(std::string(20, 'x'));
    FieldCursor atLimit(full);
    std::string_view text;
    EXPECT_TRUE(atLimit.getStringLimited(&text, 20));
    int64_t value = 0;
    EXPECT_FALSE(FieldCursor("\x01\x02\x03").getInt64(&value));
}

TEST(RecordCodec, WriterReportsAFailedWrite) {
    // On Linux this device opens normally and fails writes for lack of space, so the error first
    // shows when data leaves the buffer.
    FilePtr out = openFile("/dev/full", "wb", FileAccess::User);
    ASSERT_TRUE(out);
    RecordWriter writer(out.get());
    // Too much for the buffer, so a write can already fail in here, where nothing is returned. The
    // writer has to remember that for flush and ok.
    writer.putString(std::string(600 * 1024, 'x'));
    EXPECT_FALSE(writer.flush());
    EXPECT_FALSE(writer.ok());
}

}  // namespace
}  // namespace tenmori
