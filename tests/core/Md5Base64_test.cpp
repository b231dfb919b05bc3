/*
 * Checks the MD5 and Base64 decoding functions against fixed tables and against the system's
 * md5sum and base64 programs. For the latter, the input is written to a temporary folder, the
 * program runs through a shell, and its output is compared with the function's result for the same
 * bytes. Random inputs come from fixed seeds, so a failure repeats with the same data.
 */
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "common/TestEnv.h"
#include "core/Base64.h"
#include "core/Md5.h"

namespace tenmori {
namespace {

// The path must not contain a single quote, which would end the quoting early.
std::string shellQuote(const std::string& path) { return "'" + path + "'"; }

// cut keeps the 32 hex digits and drops the file name after them. The final LF stays in the
// result, which is why callers append "\n" to their own digest.
std::string md5sumOf(const std::string& path) {
    return test::runCommand("md5sum " + shellQuote(path) + " | cut -c1-32");
}

std::string randomBytes(size_t n, unsigned seed) {
    std::mt19937 engine(seed);
    std::string out(n, '\0');
    for (char& c : out) c = static_cast<char>(engine() & 0xff);
    return out;
}

TEST(Md5, StringsMatchTheReferenceDigests) {
    struct Case {
        const char* text;
        const char* digest;
    };
    const Case cases[] = {
        {"", "d41d8cd98f00b204e9800998ecf8427e"},
        {"a", "0cc175b9c0f1b6a831c399e269772661"},
        {"abc", "900150983cd24fb0d6963f7d28e17f72"},
        {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
        {"abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b"},
        {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
         "57edf4a22be3c955ac49da2e2107b67a"},
    };
    for (const Case& c : cases) EXPECT_EQ(mallocMd5String(c.text), c.digest) << c.text;
    // Null gives no digest at all, unlike the empty text in the table, which has one.
    EXPECT_EQ(mallocMd5String(nullptr), "");

    // Texts the history records hash, checked against md5sum.
    test::TempDir dir;
    for (const std::string text : {"ClientAutobackupId|user1|/home/u/文書|1700000000", "ClientRestoreId|a|b|c"}) {
        test::writeWholeFile(dir.file("t"), text);
        EXPECT_EQ(mallocMd5String(text.c_str()) + "\n", md5sumOf(dir.file("t")));
    }
}

TEST(Md5, FilesMatchMd5sum) {
    test::TempDir dir;
    // Sizes around the read piece and the 64-byte block, and a multi-megabyte file.
    for (size_t size : {size_t{0}, size_t{1}, size_t{63}, size_t{64}, size_t{65}, size_t{(1 << 20) - 1},
                        size_t{(1 << 20) + 1}, size_t{5 * 1024 * 1024 + 37}}) {
        const std::string path = dir.file("f" + std::to_string(size));
        test::writeWholeFile(path, randomBytes(size, static_cast<unsigned>(size)));
        EXPECT_EQ(mallocMd5File(path.c_str()) + "\n", md5sumOf(path)) << size;
    }
}

// An empty result means that nothing could be read. An empty file is different: FilesMatchMd5sum
// expects a real digest for size 0.
TEST(Md5, UnreadableFilesGiveNoDigest) {
    test::TempDir dir;
    EXPECT_EQ(mallocMd5File(dir.file("missing").c_str()), "");
    EXPECT_EQ(mallocMd5File(nullptr), "");
    EXPECT_EQ(mallocMd5File(""), "");
    // A folder opens but cannot be read: no digest of "nothing read".
    EXPECT_EQ(mallocMd5File(dir.path().c_str()), "");
}

// The buffer starts full of 'x', so a '\0' at n shows that base64Decode wrote the terminator
// itself. length receives the buffer size, not the decoded length.
std::string decode(const char* text, size_t* length = nullptr) {
    std::vector<char> buffer(base64DecodeLength(text), 'x');
    const size_t n = base64Decode(buffer.data(), text);
    EXPECT_LT(n, buffer.size());
    EXPECT_EQ(buffer[n], '\0');
    if (length != nullptr) *length = buffer.size();
    return std::string(buffer.data(), n);
}

// The sizes fit three bytes per started group of four letters plus one for the terminator, counted
// up to the first character outside the alphabet. "TWFuX" has five letters, so 2 * 3 + 1 = 7,
// although it decodes to three bytes.
TEST(Base64, DecodingRules) {
    struct Case {
        const char* text;
        const char* decoded;
        size_t bufferSize;
    };
    const Case cases[] = {
        {"", "", 1},
        {"TWFu", "Man", 4},
        {"TWFuX", "Man", 7},  // a single leftover character gives nothing
        {"TWE=", "Ma", 4},    // padding ends the text
        {"TWE", "Ma", 4},
        {"TQ==", "M", 4},
        {"TQ", "M", 4},
        {"TWFu\nTWFu", "Man", 4},  // a line break ends the decoding
        {"TW Fu", "M", 4},         // as does a blank: "TW" is one byte
        {"=TWFu", "", 1},
        {"-_-_", "", 1},  // URL-safe letters are not in the alphabet
        {"+/+/", "\xfb\xff\xbf", 4},
    };
    for (const Case& c : cases) {
        size_t bufferSize = 0;
        EXPECT_EQ(decode(c.text, &bufferSize), c.decoded) << c.text;
        EXPECT_EQ(bufferSize, c.bufferSize) << c.text;
    }
    char out[4] = {'x', 'x', 'x', 'x'};
    EXPECT_EQ(base64Decode(out, nullptr), 0u);
    // A null text still terminates the buffer.
    EXPECT_EQ(out[0], '\0');
    EXPECT_EQ(base64Decode(nullptr, "TWFu"), 0u);
    EXPECT_EQ(base64DecodeLength(nullptr), 1u);
}

TEST(Base64, DecodesWhatCoreutilsEncodes) {
    test::TempDir dir;
    // Sizes 1, 2 and 3 end in two, one and no padding characters.
    for (size_t size : {size_t{1}, size_t{2}, size_t{3}, size_t{100}, size_t{4096 + 2}}) {
        const std::string bytes = randomBytes(size, static_cast<unsigned>(size) + 7);
        test::writeWholeFile(dir.file("in"), bytes);
        std::string encoded = test::runCommand("base64 -w0 " + shellQuote(dir.file("in")));
        EXPECT_EQ(decode(encoded.c_str()), bytes) << size;

        // Wrapped output: decoding stops at the first line break (57 bytes).
        std::string wrapped = test::runCommand("base64 " + shellQuote(dir.file("in")));
        // base64 wraps after 76 characters, which carry 76 / 4 * 3 = 57 bytes. Sizes 1 to 3 fit on
        // one line, and there substr gives the whole input.
        EXPECT_EQ(decode(wrapped.c_str()), bytes.substr(0, 57)) << size;
    }
}

}  // namespace
}  // namespace tenmori
