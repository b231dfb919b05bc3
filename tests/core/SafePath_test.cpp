#include "core/SafePath.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "common/TestEnv.h"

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
    const std::vector<Case> cases = {
        {"plain", "/dest", "a/b.txt", 0, "/dest/a/b.txt"},
        {"folder with trailing slashes", "/dest//", "a", 0, "/dest/a"},
        {"root folder", "/", "a", 0, "/a"},
        {"relative folder", "out", "x y/z", 0, "out/x y/z"},
        {"dots inside names", "/d", "..a/b..", 0, "/d/..a/b.."},
        {"single dot component", "/d", "a/./b", 0, "/d/a/./b"},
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
        std::string out = "untouched";
        EXPECT_EQ(joinUnderFolder(&out, c.folder, c.relative), c.expected);
        EXPECT_EQ(out, c.expected == 0 ? c.joined : "untouched");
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
    EXPECT_TRUE(pathEntryExists(dir.file("dangling")));
    EXPECT_FALSE(pathEntryExists(dir.file("missing")));
    EXPECT_FALSE(pathEntryExists(dir.file("file/below")));
}

}  // namespace
}  // namespace tenmori
