/*
 * Checks the helpers that find and create the program's folders, open files with set permissions,
 * make directories, stamp the time and cut UTF-8 text. The folder tests share one test root, where
 * the data folder lies below "OKT varn" in the home, so a test that removes or replaces either
 * must leave both usable. The umask, the environment and the executable folder belong to the whole
 * process, and a test that changes them sets them back. Results are judged by return codes and by
 * the mode bits on disk.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <unistd.h>

#include <functional>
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
    // With the umask at 0 the system takes no bits away, so the 0700 below can come only from the
    // mode the code itself sets, on the data folder and on its parent.
    ASSERT_EQ(getFileOutputDirpath(&path, kLocationDataFolder, true), 0);
    ::umask(022);
    EXPECT_EQ(test::fileMode(path), 0700);
    EXPECT_EQ(test::fileMode(test::testRoot() + "/home/.local/share/OKT varn"), 0700);

    EXPECT_EQ(getFileOutputDirpath(nullptr, kLocationDataFolder, true), 9005);
}

// Installed copies are looked up beside the executable, never in the current
// folder, where anyone who shares it could plant a settings file.
TEST(Common, InstalledCopiesLieBesideTheExecutableNotInTheCurrentFolder) {
    std::string path;
    ASSERT_EQ(getFileOutputDirpath(&path, kLocationExecutableFolder, false), 0);
    EXPECT_EQ(path, test::executableFolder());

    // With no folder set, the lookup must fall back to where the running program lies, which
    // /proc/self/exe names.
    setExecutableFolder("");
    ASSERT_EQ(getFileOutputDirpath(&path, kLocationExecutableFolder, false), 0);
    // Put back before the next ASSERT, which on failure would leave the test with the setting
    // still empty.
    setExecutableFolder(test::executableFolder());
    char program[4096] = {};
    // readlink writes no terminator; the zeroed buffer and the byte held back supply it.
    ASSERT_GT(::readlink("/proc/self/exe", program, sizeof program - 1), 0);
    // The slash makes the match end at a folder name: "/a/b" must not pass for a program in
    // "/a/bc".
    EXPECT_EQ(path + "/", std::string(program).substr(0, path.size() + 1));
    EXPECT_NE(path, test::testRoot() + "/work");

    // Without a home in the environment the user database names it.
    test::ScopedEnv noXdg("XDG_DATA_HOME", nullptr);
    test::ScopedEnv noHome("HOME", nullptr);
    const std::string home = getUserDataHome();
    ASSERT_FALSE(home.empty());
    EXPECT_EQ(home.front(), '/');
    EXPECT_EQ(home.find(test::testRoot() + "/work"), std::string::npos);
}

// The data folder and the folders below it are the user's alone: a link or
// someone else's folder in their place is refused, our own is narrowed.
TEST(Common, PrivateFoldersRefuseLinksAndForeignFolders) {
    const std::string share = test::testRoot() + "/home/.local/share";
    const std::string vendor = share + "/OKT varn";
    test::TempDir elsewhere;
    ::chmod(elsewhere.path().c_str(), 0755);
    // Each row runs four times, at the vendor folder and at the data folder, with and without
    // creation, and must give the same result each time.
    struct Case {
        const char* what;
        std::function<void(const std::string&)> plant;  // puts something at the folder's place
        int result;
        int modeAfter;  // of the folder itself (lstat), -2: not checked
    };
    const Case cases[] = {
        {"own folder, too open", [](const std::string& f) { ::mkdir(f.c_str(), 0755); }, 0, 0700},
        {"link to a folder", [&](const std::string& f) { ::symlink(elsewhere.path().c_str(), f.c_str()); }, 1099, -2},
        {"a file", [](const std::string& f) { test::writeWholeFile(f, "x"); }, 1099, -2},
        {"someone else's folder",
         [](const std::string& f) {
             ::mkdir(f.c_str(), 0700);
             // Only root can give a folder away. For another user it stays their own, so the row
             // then expects 0, not 1099.
             if (::geteuid() == 0) ::chown(f.c_str(), 65534, 65534);
         },
         ::geteuid() == 0 ? 1099 : 0, 0700},
    };
    for (const Case& c : cases) {
        for (const std::string& folder : {vendor, test::dataFolder()}) {
            for (bool create : {false, true}) {
                SCOPED_TRACE(std::string(c.what) + " at " + folder + (create ? " (create)" : ""));
                // This takes the data folder with it, so each run starts with neither in place.
                test::removeTree(vendor);
                if (folder != vendor) {
                    ASSERT_EQ(::mkdir(vendor.c_str(), 0700), 0);
                }
                c.plant(folder);
                std::string path = "before";
                EXPECT_EQ(getFileOutputDirpath(&path, kLocationDataFolder, create), c.result);
                // The mark is -2 because fileMode already answers -1 for a missing path.
                if (c.modeAfter != -2) {
                    EXPECT_EQ(test::fileMode(folder), c.modeAfter);
                }
            }
        }
    }
    // The last row leaves its planted folder behind, which would block the creation below.
    test::removeTree(vendor);
    EXPECT_EQ(test::fileMode(elsewhere.path()), 0755);  // a link's target is never narrowed
    std::string path;
    ASSERT_EQ(getFileOutputDirpath(&path, kLocationDataFolder, true), 0);

    // The same for a folder below the data folder.
    const std::string account = test::dataFolder() + "/acct";
    ASSERT_EQ(::symlink(elsewhere.path().c_str(), account.c_str()), 0);
    EXPECT_EQ(usePrivateFolder(account, true), -1);
    EXPECT_EQ(usePrivateFolder(account, false), -1);
    ::unlink(account.c_str());
    // So 0 does not promise that the folder exists when creation was not asked for.
    EXPECT_EQ(usePrivateFolder(account, false), 0);  // missing, not made
    EXPECT_EQ(test::fileMode(account), -1);
    EXPECT_EQ(usePrivateFolder(account, true), 0);
    EXPECT_EQ(test::fileMode(account), 0700);
}

TEST(Common, DataFolderFailure) {
    test::TempDir dir;
    // A plain file where a parent folder is needed makes creation fail even for root, whom
    // permission bits would not stop.
    test::writeWholeFile(dir.file("blocker"), "x");
    std::string saved = getenv("XDG_DATA_HOME");
    setenv("XDG_DATA_HOME", dir.file("blocker").c_str(), 1);
    std::string path;
    // EXPECT lets the test run on to the line that restores the variable.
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
    // 0640 is neither of the modes given to new files, so a reset on opening would show.
    EXPECT_EQ(test::fileMode(dir.file("user")), 0640);

    EXPECT_FALSE(openFile(nullptr, "r"));
    EXPECT_FALSE(openFile("", "r"));
    EXPECT_FALSE(openFile(dir.file("x").c_str(), ""));
    EXPECT_FALSE(openFile(dir.file("missing/x").c_str(), "w"));
}

TEST(Common, MakeDirectoryIgnoresUmask) {
    test::TempDir dir;
    ::umask(077);
    // The umask alone would cut 0755 to 0700, so the mode has to be set regardless of it.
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
    // The limit counts bytes. "あ" takes three, so "aあ" needs 4; at 3 the whole character is
    // dropped instead of being split.
    EXPECT_EQ(cutUtf8("aあ", 3), "a");
    EXPECT_EQ(cutUtf8("aあ", 4), "aあ");
    EXPECT_EQ(cutUtf8("", 0), "");
}

}  // namespace
}  // namespace tenmori
