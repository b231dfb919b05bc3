/*
 * Covers three path helpers: joining a relative path to a folder without leaving it, testing
 * whether a directory entry exists, and making temporary names that fit a length limit. The join
 * and the name tests run tables of cases, while the existence test works on real entries in a
 * temporary folder.
 */
#include "core/SafePath.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "common/TestEnv.h"
#include "core/TextHelpers.h"

namespace tenmori {
namespace {

TEST(SafePath, JoinsOnlyPathsThatStayUnderTheFolder) {
    using namespace std::string_literals;
    struct Case {
        const char* name;
        std::string folder;
        std::string relative;
        int expected;
        std::string joined;  // when accepted
    };
    // Strings with a NUL use the s suffix so that the bytes behind the NUL stay part of the value;
    // a plain literal would end at "a" and be accepted.
    const std::vector<Case> cases = {
        {"plain", "/dest", "a/b.txt", 0, "/dest/a/b.txt"},
        {"folder with trailing slashes", "/dest//", "a", 0, "/dest/a"},
        {"root folder", "/", "a", 0, "/a"},
        {"relative folder", "out", "x y/z", 0, "out/x y/z"},
        {"dots inside names", "/d", "..a/b..", 0, "/d/..a/b.."},
        {"single dot component", "/d", "a/./b", 9005, ""},
        {"single dot alone", "/d", ".", 9005, ""},
        {"single dot at the end", "/d", "a/.", 9005, ""},
        {"parent component", "/d", "a/../../etc/passwd", 9005, ""},
        {"parent alone", "/d", "..", 9005, ""},
        {"parent at the end", "/d", "a/..", 9005, ""},
        {"absolute", "/d", "/etc/passwd", 9005, ""},
        {"empty component", "/d", "a//b", 9005, ""},
        {"trailing slash", "/d", "a/", 9005, ""},
        {"empty relative", "/d", "", 9005, ""},
        {"NUL in relative", "/d", "a\0/../x"s, 9005, ""},
        {"empty folder", "", "a", 9005, ""},
        {"NUL in folder", "/d\0x"s, "a", 9005, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Preset so that a refused join can be seen to leave the output as it was.
        std::string out = "untouched";
        EXPECT_EQ(joinUnderFolder(&out, c.folder, c.relative), c.expected);
        EXPECT_EQ(out, c.expected == 0 ? c.joined : "untouched");
        // isSafeRelativePath knows nothing of the folder, so the rows refused only for an empty
        // folder or a NUL in it still expect true.
        EXPECT_EQ(isSafeRelativePath(c.relative),
                  c.expected == 0 || c.folder.empty() || c.folder.find('\0') != std::string::npos);
    }
    EXPECT_EQ(joinUnderFolder(nullptr, "/d", "a"), 9005);
}

TEST(SafePath, EntryExistsForAnyKindOfEntry) {
    test::TempDir dir;
    test::writeWholeFile(dir.file("file"), "x");
    ASSERT_EQ(::mkdir(dir.file("folder").c_str(), 0700), 0);
    ASSERT_EQ(::symlink("nowhere", dir.file("dangling").c_str()), 0);
    EXPECT_TRUE(pathEntryExists(dir.file("file")));
    EXPECT_TRUE(pathEntryExists(dir.file("folder")));
    // The link's target does not exist, so a check that followed links would report the entry as
    // missing.
    EXPECT_TRUE(pathEntryExists(dir.file("dangling")));
    EXPECT_FALSE(pathEntryExists(dir.file("missing")));
    // A path that goes through a regular file cannot be resolved, and that counts as not existing.
    EXPECT_FALSE(pathEntryExists(dir.file("file/below")));
}

// A temporary name stands for a name of any length beside it: the name
// whole while the two fit in the longest name allowed, else cut, never
// inside a character, and marked so that names which begin alike (or are
// cut to the same start) still get temporary names of their own.
TEST(SafePath, TemporaryNamesFitWhateverNameTheyStandFor) {
    std::string kana;
    // 85 characters of three bytes each make 255 bytes.
    for (int i = 0; i < 85; ++i) kana += "あ";
    const std::string flower = "\xF0\x9F\x8C\xB8";
    struct Case {
        const char* name;
        std::string fileName;
    };
    const std::vector<Case> cases = {
        {"1 byte", "a"},
        {"244 bytes", std::string(244, 'b')},
        {"245 bytes", std::string(245, 'c')},
        {"250 bytes", std::string(250, 'd')},
        {"255 bytes", std::string(255, 'e')},
        {"three-byte characters, 255 bytes", kana},
        {"four-byte characters across the cut", std::string(232, 'y') + flower + flower + std::string(15, 'x')},
    };
    for (const std::string& prefix : {std::string(), std::string(".")}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (prefix.empty() ? "" : ", with a prefix"));
            // The suffix takes 11 bytes, so without a prefix a name of 244 bytes just fits (244 +
            // 11 = 255) and one of 245 does not. With the "." prefix, 244 is already one byte too
            // long.
            const std::string suffix = ".1717200000";
            const std::string temporary = temporaryNameFor(prefix, c.fileName, suffix, 255);
            EXPECT_LE(temporary.size(), 255u);
            EXPECT_TRUE(isValidUtf8(temporary));
            EXPECT_EQ(temporary.substr(0, prefix.size()), prefix);
            EXPECT_EQ(temporary.substr(temporary.size() - suffix.size()), suffix);
            const bool fits = prefix.size() + c.fileName.size() + suffix.size() <= 255;
            // The plain concatenation is expected exactly when it fits; a longer name must come
            // out changed.
            EXPECT_EQ(temporary == prefix + c.fileName + suffix, fits);
            // A name that differs only in its last byte.
            std::string alike = c.fileName;
            // Flipping the lowest bit keeps the name valid UTF-8, since the last byte of the kana
            // name goes from 0x82 to 0x83. Cutting a long name drops this byte, so its mark has to
            // depend on the whole name and not on the part that is kept.
            alike.back() = static_cast<char>(alike.back() ^ 1);
            EXPECT_NE(temporaryNameFor(prefix, alike, suffix, 255), temporary);
        }
    }
}

}  // namespace
}  // namespace tenmori
