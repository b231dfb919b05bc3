#include "core/SafeSave.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "common/TestEnv.h"

namespace tenmori {
namespace {

using test::readWholeFile;
using test::writeWholeFile;

bool fileExists(const std::string& path) {
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0;
}

SafeSaveWriter writes(const std::string& content) {
    return [content](FILE* out) {
        std::fwrite(content.data(), 1, content.size(), out);
        return 0;
    };
}

// Removes the hook when a test ends, whatever happens.
struct HookGuard {
    explicit HookGuard(std::function<bool(SafeSaveStep)> hook) { setSafeSaveFailureHook(std::move(hook)); }
    ~HookGuard() { setSafeSaveFailureHook(nullptr); }
};

TEST(SafeSave, CompanionNames) {
    EXPECT_EQ(getCompanionPath("/a/QVDBackupSettings.dat", "old"), "/a/QVDBackupSettings.old");
    EXPECT_EQ(getCompanionPath("/a/QVDReadNotice.dat", "tmp"), "/a/QVDReadNotice.tmp");
    EXPECT_EQ(getCompanionPath("ab", "old"), "ab.old");
}

TEST(SafeSave, WritesPrivateFileAndRemovesLeftovers) {
    test::TempDir dir;
    const std::string path = dir.file("QVDWindowSettings.dat");
    for (SafeSaveForm form : {SafeSaveForm::Copying, SafeSaveForm::Moving}) {
        SCOPED_TRACE(static_cast<int>(form));
        writeWholeFile(path, "previous");
        // Leftovers of an interrupted save.
        writeWholeFile(dir.file("QVDWindowSettings.old"), "stale old");
        writeWholeFile(dir.file("QVDWindowSettings.tmp"), "stale tmp");
        ::umask(0);
        SafeSaveOptions options;
        options.form = form;
        int result = safeSave(path, writes(std::string("new\0content", 11)), options);
        ::umask(022);
        ASSERT_EQ(result, 0);
        EXPECT_EQ(readWholeFile(path), std::string("new\0content", 11));
        EXPECT_EQ(test::fileMode(path), 0600);
        EXPECT_FALSE(fileExists(dir.file("QVDWindowSettings.old")));
        EXPECT_FALSE(fileExists(dir.file("QVDWindowSettings.tmp")));
    }
    // A first save creates the file.
    const std::string fresh = dir.file("QVDMoveSettings.dat");
    ASSERT_EQ(safeSave(fresh, writes("x")), 0);
    EXPECT_EQ(readWholeFile(fresh), "x");
}

TEST(SafeSave, BadArguments) {
    EXPECT_EQ(safeSave("", writes("x")), 9005);
    test::TempDir dir;
    EXPECT_EQ(safeSave(dir.file("a.dat"), nullptr), 9005);
    EXPECT_FALSE(fileExists(dir.file("a.dat")));
}

// The file is never missing and never half written: at every step the path
// holds either the whole previous or the whole new content.
TEST(SafeSave, FileIsAlwaysComplete) {
    test::TempDir dir;
    const std::string path = dir.file("QVDBackupHistoryList.dat");
    for (SafeSaveForm form : {SafeSaveForm::Copying, SafeSaveForm::Moving}) {
        writeWholeFile(path, "previous");
        std::vector<std::string> seen;
        HookGuard guard([&](SafeSaveStep step) {
            if (step == SafeSaveStep::Rename || step == SafeSaveStep::RemoveOld) {
                seen.push_back(readWholeFile(path));
                if (step == SafeSaveStep::Rename) {
                    EXPECT_EQ(readWholeFile(getCompanionPath(path, "tmp")), "new content");
                }
            }
            return false;
        });
        SafeSaveOptions options;
        options.form = form;
        ASSERT_EQ(safeSave(path, writes("new content"), options), 0);
        EXPECT_EQ(seen, (std::vector<std::string>{"previous", "new content"}));
    }
}

struct InjectedCase {
    SafeSaveStep step;
    int copyingCode;
    int movingCode;
};

// A failure injected at each step leaves the previous content loadable and
// no temporary file behind.
TEST(SafeSave, FailureAtEachStepKeepsPreviousContent) {
    const InjectedCase cases[] = {
        {SafeSaveStep::RemoveStaleOld, 1094, 1094}, {SafeSaveStep::MakeOld, 1093, 1094},
        {SafeSaveStep::RemoveStaleTmp, 1094, 1094}, {SafeSaveStep::OpenTmp, 1091, 1091},
        {SafeSaveStep::WriteTmp, 1093, 1093},       {SafeSaveStep::SyncTmp, 1093, 1093},
        {SafeSaveStep::Rename, 1108, 1108},         {SafeSaveStep::RemoveOld, 1094, 1094},
    };
    test::TempDir dir;
    const std::string path = dir.file("QVDBackupSettings.dat");
    const std::string old = dir.file("QVDBackupSettings.old");
    const std::string tmp = dir.file("QVDBackupSettings.tmp");
    for (const InjectedCase& c : cases) {
        for (SafeSaveForm form : {SafeSaveForm::Copying, SafeSaveForm::Moving}) {
            SCOPED_TRACE(testing::Message()
                         << "step " << static_cast<int>(c.step) << " form " << static_cast<int>(form));
            writeWholeFile(path, "previous");
            writeWholeFile(tmp, "stale");
            if (c.step == SafeSaveStep::RemoveStaleOld) writeWholeFile(old, "stale old");
            HookGuard guard([&](SafeSaveStep step) { return step == c.step; });
            SafeSaveOptions options;
            options.form = form;
            int expected = form == SafeSaveForm::Copying ? c.copyingCode : c.movingCode;
            EXPECT_EQ(safeSave(path, writes("new"), options), expected);
            EXPECT_EQ(readWholeFile(getLoadablePath(path)), "previous");
            EXPECT_EQ(getLoadablePath(path), path);
            if (c.step != SafeSaveStep::RemoveStaleOld) {
                EXPECT_FALSE(fileExists(old));
                EXPECT_FALSE(fileExists(tmp));
            } else {
                // Stopped before anything changed: the leftover stays too.
                EXPECT_EQ(readWholeFile(old), "stale old");
                ::unlink(old.c_str());
                ::unlink(tmp.c_str());
            }
        }
    }
}

// A user's output: the file appears only whole, private, under the chosen
// folder; a failure at any step leaves the earlier file and no temporary one.
TEST(SaveIntoFolder, WholeFileOrNothing) {
    struct Case {
        const char* name;
        std::optional<SafeSaveStep> failAt;
        int writerCode;
        int expected;
    };
    const Case cases[] = {
        {"saved", std::nullopt, 0, 0},
        {"create refused", SafeSaveStep::OpenTmp, 0, 1091},
        {"write short", SafeSaveStep::WriteTmp, 0, 1093},
        {"flush fails", SafeSaveStep::SyncTmp, 0, 1093},
        {"rename fails", SafeSaveStep::Rename, 0, 1108},
        {"writer fails", std::nullopt, 1066, 1066},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::TempDir dir;
        const std::string target = dir.file("出力.csv");
        writeWholeFile(target, "earlier");
        HookGuard guard([&](SafeSaveStep step) { return c.failAt && step == *c.failAt; });
        std::string saved;
        SafeSaveWriter writer = [&](FILE* out) {
            std::fwrite("new,content\n", 1, 12, out);
            return c.writerCode;
        };
        EXPECT_EQ(saveIntoFolder(dir.path(), "出力.csv", writer, &saved), c.expected);
        EXPECT_EQ(readWholeFile(target), c.expected == 0 ? "new,content\n" : "earlier");
        if (c.expected == 0) {
            EXPECT_EQ(saved, target);
            struct stat st {};
            ASSERT_EQ(::stat(target.c_str(), &st), 0);
            EXPECT_EQ(st.st_mode & 0777, 0600u);
        }
        std::set<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(dir.path())) {
            names.insert(entry.path().filename().string());
        }
        EXPECT_EQ(names, std::set<std::string>{"出力.csv"});
    }
}

TEST(SaveIntoFolder, NamesOutsideTheFolderAndLinksAreRefused) {
    test::TempDir dir;
    const SafeSaveWriter writer = writes("x");
    for (const char* name : {"", "/etc/x.csv", "../x.csv", "a//b.csv", "a/../../x.csv"}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(saveIntoFolder(dir.path(), name, writer), 9005);
    }
    EXPECT_EQ(saveIntoFolder(dir.path(), "x.csv", nullptr), 9005);
    // A link at the target's name is replaced, never written through.
    const std::string elsewhere = dir.file("elsewhere.txt");
    writeWholeFile(elsewhere, "kept");
    ASSERT_EQ(::symlink(elsewhere.c_str(), dir.file("out.zip").c_str()), 0);
    EXPECT_EQ(saveIntoFolder(dir.path(), "out.zip", writes("zip")), 0);
    EXPECT_EQ(readWholeFile(elsewhere), "kept");
    EXPECT_EQ(readWholeFile(dir.file("out.zip")), "zip");
}

// The names in a folder, dot names included.
std::set<std::string> namesIn(const std::string& folder) {
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        names.insert(entry.path().filename().string());
    }
    return names;
}

// Forces the named temporary file where the folder would take an unnamed one.
std::function<bool(SafeSaveStep)> namedOnly(bool named) {
    return [named](SafeSaveStep step) { return named && step == SafeSaveStep::AnonymousTmp; };
}

// Names up to the longest a file may have (255 bytes), in one byte or
// multi-byte characters: the output is saved whole under its own name, where
// no file was and over an earlier one, through an unnamed or a named
// temporary file, and nothing else is left in the folder. As root and as an
// ordinary user, who links an unnamed file into place by another way.
TEST(SaveIntoFolder, NamesUpToTheLongestAllowed) {
    std::string kana;
    for (int i = 0; i < 85; ++i) kana += "あ";
    const std::vector<std::string> names = {
        "a",
        std::string(244, 'b'),
        std::string(245, 'c'),
        std::string(248, 'd'),
        std::string(250, 'e'),
        std::string(255, 'f'),
        kana,                                               // 255 bytes
        kana.substr(0, 84 * 3) + "xy",                      // 254 bytes
        "z" + kana.substr(0, 83 * 3) + "\xF0\x9F\x8C\xB8",  // 254 bytes, a four-byte character last
    };
    const auto saveEach = [&names] {
        for (const std::string& name : names) {
            for (const bool earlier : {false, true}) {
                for (const bool named : {false, true}) {
                    SCOPED_TRACE(std::to_string(name.size()) + " bytes" + (earlier ? ", over an earlier file" : "") +
                                 (named ? ", named temporary" : ""));
                    test::TempDir dir;
                    if (earlier) writeWholeFile(dir.file(name), "earlier");
                    HookGuard guard(namedOnly(named));
                    std::string saved;
                    EXPECT_EQ(saveIntoFolder(dir.path(), name, writes("no,name\n"), &saved), 0);
                    EXPECT_EQ(saved, dir.file(name));
                    EXPECT_EQ(readWholeFile(dir.file(name)), "no,name\n");
                    EXPECT_EQ(namesIn(dir.path()), std::set<std::string>{name});
                }
            }
        }
    };
    saveEach();
    test::runUnprivileged(saveEach);
}

// A save killed in the middle of its writing (the client ended by force, the
// computer switched off) leaves nothing that others may read, and nothing
// that outlives the next save of that name: where the folder takes an
// unnamed temporary file nothing at all, else a private file that the next
// save removes. The earlier file stays whole throughout.
TEST(SaveIntoFolder, AKilledSaveLeavesNothingBehind) {
    const std::string name = "個人番号_202405011000.csv";
    for (const bool named : {false, true}) {
        SCOPED_TRACE(named ? "named temporary" : "unnamed temporary");
        test::TempDir dir;
        writeWholeFile(dir.file(name), "earlier");
        const int probe = ::open(dir.path().c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
        const bool unnamedPossible = probe >= 0;
        if (probe >= 0) ::close(probe);
        HookGuard guard(namedOnly(named));

        int ready[2];
        ASSERT_EQ(::pipe2(ready, O_CLOEXEC), 0);
        std::fflush(stdout);
        std::fflush(stderr);
        const pid_t pid = ::fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            ::close(ready[0]);
            saveIntoFolder(dir.path(), name, [&](FILE* out) -> int {
                std::fputs("123456789018,山田太郎\n", out);
                std::fflush(out);
                const char written = 1;
                if (::write(ready[1], &written, 1) != 1) ::_exit(2);
                for (;;) ::pause();
            });
            ::_exit(1);
        }
        ::close(ready[1]);
        struct pollfd wait {};
        wait.fd = ready[0];
        wait.events = POLLIN;
        const bool midWrite = ::poll(&wait, 1, 30000) == 1;
        ::kill(pid, SIGKILL);
        int status = 0;
        while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
        ::close(ready[0]);
        ASSERT_TRUE(midWrite) << "the save never reached its writing";
        ASSERT_TRUE(WIFSIGNALED(status));

        EXPECT_EQ(readWholeFile(dir.file(name)), "earlier");
        for (const std::string& left : namesIn(dir.path())) {
            if (left == name) continue;
            struct stat st {};
            ASSERT_EQ(::lstat(dir.file(left).c_str(), &st), 0);
            EXPECT_EQ(st.st_mode & 077, 0u) << left << " may be read by others";
            EXPECT_FALSE(!named && unnamedPossible) << left << " left by a save through an unnamed file";
        }
        EXPECT_EQ(saveIntoFolder(dir.path(), name, writes("new\n")), 0);
        EXPECT_EQ(namesIn(dir.path()), std::set<std::string>{name});
        EXPECT_EQ(readWholeFile(dir.file(name)), "new\n");
    }
}

TEST(SafeSave, WriterFailureAndConnectSettingsRenameCode) {
    test::TempDir dir;
    const std::string path = dir.file("QVDConnectSettings.dat");
    writeWholeFile(path, "previous");
    // The writer's own code ends the save; half its content never shows.
    auto failing = [](FILE* out) {
        std::fputs("half", out);
        return 9004;
    };
    EXPECT_EQ(safeSave(path, failing), 9004);
    EXPECT_EQ(readWholeFile(path), "previous");
    EXPECT_FALSE(fileExists(dir.file("QVDConnectSettings.tmp")));
    EXPECT_FALSE(fileExists(dir.file("QVDConnectSettings.old")));

    HookGuard guard([](SafeSaveStep step) { return step == SafeSaveStep::Rename; });
    SafeSaveOptions options;
    options.renameFailureCode = 1095;
    EXPECT_EQ(safeSave(path, writes("new"), options), 1095);
    EXPECT_EQ(readWholeFile(path), "previous");
}

TEST(SafeSave, RestoreAndCleanUpFailures) {
    test::TempDir dir;
    const std::string path = dir.file("QVDReadNotice.dat");
    const std::string old = dir.file("QVDReadNotice.old");
    writeWholeFile(path, "previous");
    {
        // The backup cannot be removed and cannot be put back either: the
        // new content stays whole and the failure is reported.
        std::set<SafeSaveStep> failing = {SafeSaveStep::RemoveOld, SafeSaveStep::Restore};
        HookGuard guard([&](SafeSaveStep step) { return failing.count(step) != 0; });
        EXPECT_EQ(safeSave(path, writes("new")), 1108);
        EXPECT_EQ(readWholeFile(path), "new");
        EXPECT_FALSE(fileExists(old));
    }
    {
        // The temporary file cannot be made and the backup cannot be removed
        // afterwards: the file still has its previous content.
        writeWholeFile(path, "previous");
        std::set<SafeSaveStep> failing = {SafeSaveStep::OpenTmp, SafeSaveStep::CleanUp};
        HookGuard guard([&](SafeSaveStep step) { return failing.count(step) != 0; });
        EXPECT_EQ(safeSave(path, writes("new")), 1094);
        EXPECT_EQ(readWholeFile(path), "previous");
        EXPECT_EQ(readWholeFile(old), "previous");
    }
    // The next save cleans up after it.
    EXPECT_EQ(safeSave(path, writes("next")), 0);
    EXPECT_EQ(readWholeFile(path), "next");
    EXPECT_FALSE(fileExists(old));
}

TEST(SafeSave, LoadsOldFileWhenTheFileIsMissing) {
    test::TempDir dir;
    const std::string path = dir.file("QVDNoticeSettings.dat");
    EXPECT_EQ(getLoadablePath(path), "");
    EXPECT_FALSE(savedFileExists(path));
    writeWholeFile(dir.file("QVDNoticeSettings.old"), "kept");
    EXPECT_EQ(getLoadablePath(path), dir.file("QVDNoticeSettings.old"));
    EXPECT_TRUE(savedFileExists(path));
    writeWholeFile(path, "current");
    EXPECT_EQ(getLoadablePath(path), path);
}

// An interrupted save left only the ".old": a save puts it back first, so
// that a save failing at any step leaves it loadable.
TEST(SafeSave, LoneOldFileIsPutBackBeforeTheSave) {
    test::TempDir dir;
    const std::string path = dir.file("QVDBackupHistoryList.dat");
    const std::string old = dir.file("QVDBackupHistoryList.old");
    const std::vector<SafeSaveStep> steps = {
        SafeSaveStep::RemoveStaleOld, SafeSaveStep::MakeOld, SafeSaveStep::RemoveStaleTmp, SafeSaveStep::OpenTmp,
        SafeSaveStep::WriteTmp,       SafeSaveStep::SyncTmp, SafeSaveStep::Rename,         SafeSaveStep::RemoveOld,
    };
    for (SafeSaveForm form : {SafeSaveForm::Copying, SafeSaveForm::Moving}) {
        for (SafeSaveStep failing : steps) {
            SCOPED_TRACE(testing::Message()
                         << "step " << static_cast<int>(failing) << " form " << static_cast<int>(form));
            ::unlink(path.c_str());
            writeWholeFile(old, "interrupted");
            writeWholeFile(dir.file("QVDBackupHistoryList.tmp"), "half");
            HookGuard guard([&](SafeSaveStep step) { return step == failing; });
            SafeSaveOptions options;
            options.form = form;
            EXPECT_NE(safeSave(path, writes("new"), options), 0);
            EXPECT_EQ(readWholeFile(getLoadablePath(path)), "interrupted");
        }
        ::unlink(path.c_str());
        writeWholeFile(old, "interrupted");
        SafeSaveOptions options;
        options.form = form;
        ASSERT_EQ(safeSave(path, writes("new"), options), 0);
        EXPECT_EQ(readWholeFile(path), "new");
        EXPECT_FALSE(fileExists(old));
    }
}

TEST(SafeSave, MissingFolderGives1091) {
    test::TempDir dir;
    EXPECT_EQ(safeSave(dir.file("missing/QVDMoveSettings.dat"), writes("x")), 1091);
}

}  // namespace
}  // namespace tenmori
