/*
 * Checks where the temporary folder is placed, which permissions it gets and what is refused in
 * its place. Each test sets XDG_RUNTIME_DIR and TMPDIR through scoped guards before asking for the
 * folder, since the answer follows from them.
 */
#include "core/TempFolder.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "common/TestEnv.h"

namespace tenmori {
namespace {

TEST(TempFolder, PlaceByEnvironment) {
    test::TempDir runtime;
    test::TempDir tmp;
    const std::string uid = std::to_string(::geteuid());
    struct Row {
        const char* runtime;
        const char* tmpdir;
        std::string expected;
    };
    // An absolute runtime directory wins and needs no user id in the name. Unset or relative, it
    // gives way to TMPDIR, then to /tmp, both with the effective user id appended.
    const Row rows[] = {
        {runtime.path().c_str(), tmp.path().c_str(), runtime.path() + "/TenmoriTemp"},
        {nullptr, tmp.path().c_str(), tmp.path() + "/TenmoriTemp-" + uid},
        {"relative/run", tmp.path().c_str(), tmp.path() + "/TenmoriTemp-" + uid},
        {nullptr, nullptr, "/tmp/TenmoriTemp-" + uid},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.expected);
        test::ScopedEnv runtimeEnv("XDG_RUNTIME_DIR", row.runtime);
        test::ScopedEnv tmpEnv("TMPDIR", row.tmpdir);
        std::string folder;
        ASSERT_EQ(getTemporaryFolder(&folder, false), 0);
        EXPECT_EQ(folder, row.expected);
    }
    EXPECT_EQ(getTemporaryFolder(nullptr, true), 9005);
}

TEST(TempFolder, MadePrivateAndNeverSomeoneElsesPlace) {
    test::TempDir tmp;
    // With no runtime directory the TMPDIR branch is taken, which keeps the folder inside this
    // test's own tree.
    test::ScopedEnv runtimeEnv("XDG_RUNTIME_DIR", nullptr);
    test::ScopedEnv tmpEnv("TMPDIR", tmp.path().c_str());
    const std::string expected = tmp.path() + "/TenmoriTemp-" + std::to_string(::geteuid());

    std::string folder;
    ASSERT_EQ(getTemporaryFolder(&folder, true), 0);
    EXPECT_EQ(folder, expected);
    EXPECT_EQ(test::fileMode(folder), 0700);

    // A folder of ours left open is closed again.
    ASSERT_EQ(::chmod(folder.c_str(), 0777), 0);
    ASSERT_EQ(getTemporaryFolder(&folder, true), 0);
    EXPECT_EQ(test::fileMode(folder), 0700);

    // A link or a file put in its place first is refused, and not followed.
    test::removeTree(folder);
    test::TempDir elsewhere;
    // The mode differs from 0700 on purpose: a chmod that followed the link would show in the
    // check after the refusal.
    ASSERT_EQ(::chmod(elsewhere.path().c_str(), 0755), 0);
    ASSERT_EQ(::symlink(elsewhere.path().c_str(), expected.c_str()), 0);
    EXPECT_EQ(getTemporaryFolder(&folder, true), 1099);
    EXPECT_EQ(test::fileMode(elsewhere.path()), 0755);
    ::unlink(expected.c_str());
    test::writeWholeFile(expected, "x");
    EXPECT_EQ(getTemporaryFolder(&folder, true), 1099);
    ::unlink(expected.c_str());
}

}  // namespace
}  // namespace tenmori
