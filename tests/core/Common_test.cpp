#include <gtest/gtest.h>
#include <sys/stat.h>

#include <regex>

#include "common/TestEnv.h"
#include "core/Common.h"

namespace tenmori {
namespace {

TEST(Common, DataFolderIsCreatedPrivate) {
    test::removeTree(test::testRoot() + "/home/.local/share/OKT varn");
    std::string path;
    ASSERT_EQ(getFileOutputDirpath(&path, kLocationDataFolder, false), 0);
    EXPECT_EQ(path, test::dataFolder());
    EXPECT_EQ(test::fileMode(path), -1);  // not created without the flag

    ::umask(0);
    ASSERT_EQ(getFileOutputDirpath(&path, kLocationDataFolder, true), 0);
    ::umask(022);
    EXPECT_EQ(test::fileMode(path), 0700);
    EXPECT_EQ(test::fileMode(test::testRoot() + "/home/.local/share/OKT varn"), 0700);

    EXPECT_EQ(getFileOutputDirpath(nullptr, kLocationDataFolder, true), 9005);
    ASSERT_EQ(getFileOutputDirpath(&path, kLocationWorkingFolder, false), 0);
    EXPECT_EQ(path, test::testRoot() + "/work");
}

TEST(Common, DataFolderFailure) {
    test::TempDir dir;
    test::writeWholeFile(dir.file("blocker"), "x");
    std::string saved = getenv("XDG_DATA_HOME");
    setenv("XDG_DATA_HOME", dir.file("blocker").c_str(), 1);
    std::string path;
    EXPECT_EQ(getFileOutputDirpath(&path, kLocationDataFolder, true), 1099);
    setenv("XDG_DATA_HOME", saved.c_str(), 1);
}

TEST(Common, OpenFileModes) {
    test::TempDir dir;
    ::umask(0);
    auto f = openFile(dir.file("private").c_str(), "a");
    ASSERT_TRUE(f);
    EXPECT_EQ(test::fileMode(dir.file("private")), 0600);
    ::umask(022);
    auto u = openFile(dir.file("user").c_str(), "wb", FileAccess::User);
    ASSERT_TRUE(u);
    EXPECT_EQ(test::fileMode(dir.file("user")), 0644);

    ::chmod(dir.file("user").c_str(), 0640);
    auto r = openFile(dir.file("user").c_str(), "rb");
    ASSERT_TRUE(r);
    EXPECT_EQ(test::fileMode(dir.file("user")), 0640);

    EXPECT_FALSE(openFile(nullptr, "r"));
    EXPECT_FALSE(openFile("", "r"));
    EXPECT_FALSE(openFile(dir.file("x").c_str(), ""));
    EXPECT_FALSE(openFile(dir.file("missing/x").c_str(), "w"));
}

TEST(Common, MakeDirectoryIgnoresUmask) {
    test::TempDir dir;
    ::umask(077);
    ASSERT_EQ(makeDirectory(dir.file("d").c_str(), 0755), 0);
    ::umask(022);
    EXPECT_EQ(test::fileMode(dir.file("d")), 0755);
    EXPECT_NE(makeDirectory(dir.file("d").c_str(), 0755), 0);
}

TEST(Common, CurrentDatetimeHasFourteenDigits) {
    std::string stamp = getCurrentDatetimestr();
    EXPECT_TRUE(std::regex_match(stamp, std::regex(R"(20\d{2}(0[1-9]|1[0-2])[0-3]\d[0-2]\d[0-5]\d[0-5]\d)"))) << stamp;
}

TEST(Common, CutUtf8) {
    EXPECT_EQ(cutUtf8("abc", 5), "abc");
    EXPECT_EQ(cutUtf8("aあ", 3), "a");
    EXPECT_EQ(cutUtf8("aあ", 4), "aあ");
    EXPECT_EQ(cutUtf8("", 0), "");
}

}  // namespace
}  // namespace tenmori
