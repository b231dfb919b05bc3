#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "backup/BackupRun.h"
#include "common/TestEnv.h"
#include "core/Md5.h"
#include "core/ResultCodes.h"
#include "core/TempFolder.h"

namespace tenmori {
namespace {

class BackupMarkersTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(getTemporaryFolder(&temporary, true), kOk);
        test::removeTree(temporary + "/ServerFiles");
    }
    void TearDown() override { test::removeTree(temporary + "/ServerFiles"); }

    std::string temporary;
};

// The markers live in the client's private temporary folder, in folders
// only the user may enter.
TEST_F(BackupMarkersTest, MarkerFoldersArePrivate) {
    std::string path;
    ASSERT_EQ(BackupRun::makeServerFileListOutputPath(&path, "20240101090000", true), kOk);
    EXPECT_EQ(path, temporary + "/ServerFiles/20240101090000");
    EXPECT_EQ(test::fileMode(temporary + "/ServerFiles"), 0700);
    EXPECT_EQ(test::fileMode(path), 0700);

    // Without making anything the path is given all the same.
    test::removeTree(temporary + "/ServerFiles");
    ASSERT_EQ(BackupRun::makeServerFileListOutputPath(&path, "20240101090000", false), kOk);
    EXPECT_EQ(path, temporary + "/ServerFiles/20240101090000");
    EXPECT_FALSE(std::filesystem::exists(path));
}

// A name that is not one path component, or a link put where the markers'
// root belongs, is refused; nothing is made through the link.
TEST_F(BackupMarkersTest, NamesThatLeaveTheFolderAndPlantedLinksAreRefused) {
    std::string path = "unchanged";
    for (const char* name : {"..", ".", "a/b", "../../etc"}) {
        EXPECT_EQ(BackupRun::makeServerFileListOutputPath(&path, name, true), kErrBadArgument) << name;
    }
    EXPECT_EQ(path, "unchanged");
    EXPECT_EQ(BackupRun::makeServerFileListOutputPath(nullptr, "x", true), kErrBadArgument);

    test::TempDir elsewhere;
    ASSERT_EQ(::symlink(elsewhere.path().c_str(), (temporary + "/ServerFiles").c_str()), 0);
    EXPECT_EQ(BackupRun::makeServerFileListOutputPath(&path, "20240101090000", true), kErrMakeDirectory);
    EXPECT_FALSE(std::filesystem::exists(elsewhere.file("20240101090000")));
    ::unlink((temporary + "/ServerFiles").c_str());
}

// Removing a source's markers removes its folder and what is in it, but
// never follows a link out of it; a folder that is not there is no failure.
TEST_F(BackupMarkersTest, RemovalFollowsNoLink) {
    EXPECT_EQ(BackupRun::deleteServerFileList("20240101090000"), kOk);
    std::string path;
    ASSERT_EQ(BackupRun::makeServerFileListOutputPath(&path, "20240101090000", true), kOk);
    test::writeWholeFile(path + "/" + mallocMd5String("src/a.txt"), "");
    test::TempDir elsewhere;
    test::writeWholeFile(elsewhere.file("keep.txt"), "keep");
    ASSERT_EQ(::symlink(elsewhere.path().c_str(), (path + "/link").c_str()), 0);

    EXPECT_EQ(BackupRun::deleteServerFileList("20240101090000"), kOk);
    EXPECT_FALSE(std::filesystem::exists(path));
    EXPECT_EQ(test::readWholeFile(elsewhere.file("keep.txt")), "keep");
}

TEST_F(BackupMarkersTest, AMarkerIsNamedByTheDigestOfItsPath) {
    std::string name;
    ASSERT_EQ(BackupRun::makeServerFileHashValue(&name, "書類/2020/report.xlsx"), kOk);
    EXPECT_EQ(name, mallocMd5String("書類/2020/report.xlsx"));
    EXPECT_EQ(name.size(), 32u);
    EXPECT_EQ(BackupRun::makeServerFileHashValue(&name, ""), kErrBadArgument);
    EXPECT_EQ(BackupRun::makeServerFileHashValue(nullptr, "a"), kErrBadArgument);
}

}  // namespace
}  // namespace tenmori
