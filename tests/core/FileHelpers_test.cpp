#include "core/FileHelpers.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <filesystem>
#include <set>
#include <utility>
#include <vector>

#include <cstring>
#include <string>

#include "common/TestEnv.h"
#include "core/BinaryData.h"
#include "core/Common.h"
#include "core/ErrorInfo.h"
#include "core/FileList.h"

namespace tenmori {
namespace {

using test::readWholeFile;
using test::writeWholeFile;

bool exists(const std::string& path) {
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0;
}

void makeFolder(const std::string& path) { ASSERT_EQ(::mkdir(path.c_str(), 0755), 0) << path; }

TEST(FileHelpers, CopyLargeFileExactly) {
    test::TempDir dir;
    // 5 MiB + 3 bytes of varied content: several blocks and a short tail.
    std::string content(5 * 1024 * 1024 + 3, '\0');
    for (size_t i = 0; i < content.size(); ++i) {
        content[i] = static_cast<char>((i * 131 + i / 4099) & 0xFF);
    }
    writeWholeFile(dir.file("big"), content);
    ASSERT_EQ(copy(dir.file("big").c_str(), dir.file("copy").c_str()), 0);
    EXPECT_EQ(readWholeFile(dir.file("copy")), content);
    EXPECT_EQ(test::runCommand("cmp -s '" + dir.file("big") + "' '" + dir.file("copy") + "' && echo same"), "same\n");

    // An empty file copies to an empty file; a copy replaces what was there.
    writeWholeFile(dir.file("empty"), "");
    ASSERT_EQ(copy(dir.file("empty").c_str(), dir.file("copy").c_str()), 0);
    EXPECT_EQ(readWholeFile(dir.file("copy")), "");
}

TEST(FileHelpers, CopyFailures) {
    test::TempDir dir;
    writeWholeFile(dir.file("src"), "abc");
    ASSERT_EQ(::mkfifo(dir.file("fifo").c_str(), 0600), 0);
    makeFolder(dir.file("folder"));
    struct Case {
        const char* name;
        const char* from;
        const char* to;
        int expected;
    };
    const std::string src = dir.file("src"), fifo = dir.file("fifo"), folder = dir.file("folder");
    const std::string missing = dir.file("missing"), out = dir.file("out");
    const std::string outInMissing = dir.file("nowhere/out");
    const Case cases[] = {
        {"null source", nullptr, out.c_str(), 9005},
        {"empty destination", src.c_str(), "", 9005},
        {"missing source", missing.c_str(), out.c_str(), 1091},
        {"fifo source never blocks", fifo.c_str(), out.c_str(), 1091},
        {"folder source", folder.c_str(), out.c_str(), 1091},
        {"destination folder missing", src.c_str(), outInMissing.c_str(), 1091},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(copy(c.from, c.to), c.expected);
    }
    EXPECT_FALSE(exists(out));
    // /dev/full takes no bytes: the failed write is reported, never success.
    EXPECT_EQ(copy(src.c_str(), "/dev/full"), 1093);
}

TEST(FileHelpers, RmRemovesTreesAndLinksButNeverLinkTargets) {
    test::TempDir dir;
    const std::string outside = dir.file("outside");
    makeFolder(outside);
    writeWholeFile(outside + "/keep.txt", "keep");

    const std::string tree = dir.file("tree");
    makeFolder(tree);
    makeFolder(tree + "/sub");
    makeFolder(tree + "/sub/deeper");
    writeWholeFile(tree + "/sub/deeper/f", "x");
    writeWholeFile(tree + "/.hidden", "x");
    ASSERT_EQ(::symlink(outside.c_str(), (tree + "/link-to-folder").c_str()), 0);
    ASSERT_EQ(::symlink((outside + "/keep.txt").c_str(), (tree + "/sub/link-to-file").c_str()), 0);
    ASSERT_EQ(::symlink("/nonexistent/target", (tree + "/dangling").c_str()), 0);
    ASSERT_EQ(::mkfifo((tree + "/fifo").c_str(), 0600), 0);

    EXPECT_EQ(rm(tree.c_str()), 0);
    EXPECT_FALSE(exists(tree));
    EXPECT_EQ(readWholeFile(outside + "/keep.txt"), "keep");

    // A link given directly goes, its target folder stays whole.
    const std::string link = dir.file("link");
    ASSERT_EQ(::symlink(outside.c_str(), link.c_str()), 0);
    EXPECT_EQ(rm(link.c_str()), 0);
    EXPECT_FALSE(exists(link));
    EXPECT_EQ(readWholeFile(outside + "/keep.txt"), "keep");
    // Also when the link is named with a trailing slash.
    ASSERT_EQ(::symlink(outside.c_str(), link.c_str()), 0);
    EXPECT_EQ(rm((link + "//").c_str()), 0);
    EXPECT_FALSE(exists(link));
    EXPECT_EQ(readWholeFile(outside + "/keep.txt"), "keep");
    makeFolder(dir.file("plain"));
    EXPECT_EQ(rm((dir.file("plain") + "/").c_str()), 0);
    EXPECT_FALSE(exists(dir.file("plain")));

    EXPECT_EQ(rm(dir.file("does-not-exist").c_str()), 0);
    EXPECT_EQ(rm(""), 9005);
    EXPECT_EQ(rm(nullptr), 9005);
}

// A sub-folder that cannot be emptied ends the removal with the first
// failure, logged with its path; what could not be removed stays.
TEST(FileHelpers, RmStopsAtAReadOnlySubFolder) {
    test::runUnprivileged([] {
        test::TempDir dir;
        const std::string tree = dir.file("tree");
        makeFolder(tree);
        makeFolder(tree + "/locked");
        writeWholeFile(tree + "/locked/kept.txt", "x");
        ASSERT_EQ(::chmod((tree + "/locked").c_str(), 0500), 0);
        test::removeTree(test::dataFolder() + "/QVD.log");
        EXPECT_EQ(rm(tree.c_str()), 1094);
        EXPECT_TRUE(exists(tree + "/locked/kept.txt"));
        const std::string log = readWholeFile(test::dataFolder() + "/QVD.log");
        EXPECT_NE(log.find("\trm\t"), std::string::npos) << log;
        EXPECT_NE(log.find("filepath:" + tree + "/locked/kept.txt"), std::string::npos) << log;
        ::chmod((tree + "/locked").c_str(), 0700);
        EXPECT_EQ(rm(tree.c_str()), 0);
        EXPECT_FALSE(exists(tree));
    });
}

TEST(FileHelpers, RmAndCountHandleDeepTrees) {
    test::TempDir dir;
    // Deep enough that one stack frame per level would be a risk with larger
    // frames, and long paths on the way down.
    std::string path = dir.file("d");
    const std::string top = path;
    makeFolder(path);
    const int depth = 1000;
    for (int i = 1; i < depth; ++i) {
        path += "/d";
        ASSERT_EQ(::mkdir(path.c_str(), 0755), 0);
    }
    writeWholeFile(path + "/leaf", "x");
    ErrorInfo info;
    int64_t count = 0;
    ASSERT_EQ(getFileCount(&count, top.c_str(), true, 0, &info), 0);
    EXPECT_EQ(count, depth + 1);
    EXPECT_EQ(rm(top.c_str()), 0);
    EXPECT_FALSE(exists(top));
}

TEST(FileHelpers, GetFileAttribute) {
    test::TempDir dir;
    writeWholeFile(dir.file("f"), "12345");
    ASSERT_EQ(setFileAttribute(dir.file("f").c_str(), 1000000000, 1200000000), 0);
    ASSERT_EQ(::mkfifo(dir.file("fifo").c_str(), 0600), 0);

    FileAttribute attribute;
    ASSERT_EQ(getFileAttribute(&attribute, dir.file("f").c_str()), 0);
    EXPECT_FALSE(attribute.folder);
    EXPECT_EQ(attribute.size, 5);
    EXPECT_EQ(attribute.accessTime, 1000000000);
    EXPECT_EQ(attribute.modificationTime, 1200000000);
    EXPECT_FALSE(attribute.hidden);

    ASSERT_EQ(getFileAttribute(&attribute, dir.path().c_str()), 0);
    EXPECT_TRUE(attribute.folder);
    EXPECT_EQ(attribute.size, 0);

    // A FIFO is answered from stat alone; nothing opens it.
    ASSERT_EQ(getFileAttribute(&attribute, dir.file("fifo").c_str()), 0);
    EXPECT_FALSE(attribute.folder);
    EXPECT_EQ(attribute.size, 0);

    ErrorInfo info;
    EXPECT_EQ(getFileAttribute(&attribute, dir.file("missing").c_str(), &info), 1106);
    EXPECT_EQ(info.getCode(), 0);  // a missing path is not recorded
    EXPECT_EQ(getFileAttribute(nullptr, dir.file("f").c_str(), &info), 9005);
    EXPECT_EQ(info.getCode(), 9005);
    EXPECT_STREQ(info.getFunctionName(), "getFileAttribute");
    EXPECT_EQ(getFileAttribute(&attribute, ""), 9005);

    int64_t size = 10;
    EXPECT_EQ(getFileSize(&size, dir.file("f").c_str()), 0);
    EXPECT_EQ(size, 15);  // added to what the counter held
    EXPECT_EQ(getFileSize(&size, dir.path().c_str()), 0);
    EXPECT_EQ(size, 15);
    EXPECT_EQ(getFileSize(nullptr, dir.file("f").c_str()), 9005);
    EXPECT_EQ(getFileSize(&size, dir.file("missing").c_str()), 1106);
}

TEST(FileHelpers, SetFileAttribute) {
    test::TempDir dir;
    writeWholeFile(dir.file("f"), "x");
    ASSERT_EQ(setFileAttribute(dir.file("f").c_str(), 100, 200), 0);
    struct Case {
        std::string path;
        int64_t atime;
        int64_t mtime;
        int expected;
    };
    const Case cases[] = {
        {"", 1, 1, 9005},
        {dir.file("missing"), 1, 1, 1106},
        {dir.file("f"), -1, 1, 9005},
        {dir.file("f"), 1, -5, 9005},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(setFileAttribute(c.path.c_str(), c.atime, c.mtime), c.expected);
    }
    FileAttribute attribute;
    ASSERT_EQ(getFileAttribute(&attribute, dir.file("f").c_str()), 0);
    EXPECT_EQ(attribute.accessTime, 100);  // the refused calls changed nothing
    EXPECT_EQ(attribute.modificationTime, 200);
}

TEST(FileHelpers, GetFileCount) {
    test::TempDir dir;
    const std::string tree = dir.file("tree");
    makeFolder(tree);
    for (int i = 0; i < 100; ++i) writeWholeFile(tree + "/f" + std::to_string(i), "x");
    makeFolder(tree + "/sub");
    writeWholeFile(tree + "/sub/.dot", "x");
    ASSERT_EQ(::mkfifo((tree + "/sub/fifo").c_str(), 0600), 0);
    // A link back to the top: followed once would loop for ever.
    ASSERT_EQ(::symlink(tree.c_str(), (tree + "/sub/loop").c_str()), 0);
    ASSERT_EQ(::symlink("/nonexistent", (tree + "/sub/dangling").c_str()), 0);

    struct Case {
        bool countFolders;
        int64_t limit;
        int64_t expected;
    };
    const Case cases[] = {
        {false, 0, 101},  // 100 files and the dot file; fifo, loop and dangling link left out
        {true, 0, 103},   // plus the top folder and sub
        {true, 5, 5},     // stops at the limit
        {false, 1000, 101},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.countFolders << " " << c.limit);
        ErrorInfo info;
        int64_t count = 0;
        EXPECT_EQ(getFileCount(&count, tree.c_str(), c.countFolders, c.limit, &info), 0);
        EXPECT_EQ(count, c.expected);
    }
    ErrorInfo info;
    int64_t count = 0;
    EXPECT_EQ(getFileCount(&count, (tree + "/f1").c_str(), true, 0, &info), 0);
    EXPECT_EQ(count, 1);
    EXPECT_EQ(getFileCount(&count, tree.c_str(), true, 0, nullptr), 9005);
    EXPECT_EQ(getFileCount(nullptr, tree.c_str(), true, 0, &info), 9005);
    EXPECT_EQ(getFileCount(&count, dir.file("missing").c_str(), true, 0, &info), 1106);
}

TEST(FileHelpers, ReadBytes) {
    test::TempDir dir;
    writeWholeFile(dir.file("f"), std::string(32, 'a') + "tail");
    FilePtr in = openFile(dir.file("f").c_str(), "rb");
    ASSERT_TRUE(in);
    char buffer[33];
    std::memset(buffer, 'z', sizeof buffer);
    // No room for the terminator: nothing is read.
    EXPECT_FALSE(readBytes(buffer, sizeof buffer, 33, in.get()));
    EXPECT_EQ(std::ftell(in.get()), 0);
    EXPECT_TRUE(readBytes(buffer, sizeof buffer, 32, in.get()));
    EXPECT_EQ(std::string(buffer), std::string(32, 'a'));
    // Fewer bytes left than asked: false, and what came is terminated.
    EXPECT_FALSE(readBytes(buffer, sizeof buffer, 10, in.get()));
    EXPECT_STREQ(buffer, "tail");
    EXPECT_FALSE(readBytes(buffer, sizeof buffer, 1, nullptr));
    EXPECT_TRUE(readBytes(buffer, sizeof buffer, 0, in.get()));
    EXPECT_STREQ(buffer, "");
}

TEST(FileHelpers, ReadBytesNoCheckStopsAtEndOfFile) {
    test::TempDir dir;
    writeWholeFile(dir.file("f"), "abcdef");
    FilePtr in = openFile(dir.file("f").c_str(), "rb");
    ASSERT_TRUE(in);
    std::string text;
    EXPECT_EQ(readBytesNoCheck(&text, 4, in.get()), 4u);
    EXPECT_EQ(text, "abcd");
    // A length as a damaged file might give it: only what is there is held.
    EXPECT_EQ(readBytesNoCheck(&text, size_t{0xFFFFFFF0}, in.get()), 2u);
    EXPECT_EQ(text, "ef");
    EXPECT_EQ(readBytesNoCheck(nullptr, 4, in.get()), 0u);
}

TEST(FileHelpers, RenameAndPlatformAnswers) {
    test::TempDir dir;
    writeWholeFile(dir.file("a"), "a");
    EXPECT_EQ(renameLocalFile(dir.file("a").c_str(), dir.file("b").c_str()), 0);
    EXPECT_EQ(readWholeFile(dir.file("b")), "a");
    EXPECT_EQ(renameLocalFile(dir.file("a").c_str(), dir.file("c").c_str()), -1);
    EXPECT_EQ(renameLocalFile(nullptr, dir.file("c").c_str()), -1);

    EXPECT_FALSE(isDrivePath("/"));
    const char* paths[] = {"x"};
    EXPECT_EQ(showDownloadedFiles(paths, 1, "/tmp"), 9003);
    EXPECT_EQ(showDownloadedFiles(nullptr, 1, "/tmp"), 9005);
}

// The scanned entries as "kind path-below-root size" lines, in list order.
std::string describe(const FileList& list, const std::string& root) {
    std::string text;
    for (int64_t i = 0; i < list.getCount(); ++i) {
        const FileData* f = list.getFileData(i);
        std::string path = f->getFilePath();
        if (path.compare(0, root.size(), root) == 0) path = path.substr(root.size());
        text += std::string(1, f->getFileKind()) + " " + path + " " + f->getFileName() + " " +
                std::to_string(f->getFileSize()) + (f->isNoAuthority() ? " noauth" : "") + "\n";
    }
    return text;
}

// A tree with what a user's folder may hold: dot names, nested folders, a
// FIFO, links to a folder outside, back to the top, to nowhere and to itself.
struct ScanTree {
    test::TempDir dir;
    std::string root = dir.file("root");
    std::string outside = dir.file("outside");
    ScanTree() {
        ::mkdir(root.c_str(), 0755);
        ::mkdir(outside.c_str(), 0755);
        writeWholeFile(outside + "/o.txt", "outside!");
        writeWholeFile(root + "/a.txt", "12345");
        writeWholeFile(root + "/.hidden", "x");
        ::mkdir((root + "/.git").c_str(), 0755);
        writeWholeFile(root + "/.git/config", "x");
        ::mkdir((root + "/b").c_str(), 0755);
        writeWholeFile(root + "/b/c.txt", "abc");
        ::mkdir((root + "/b/d").c_str(), 0755);
        ::mkfifo((root + "/b/fifo").c_str(), 0600);
        ::symlink(root.c_str(), (root + "/b/d/up").c_str());  // a loop
        ::symlink("self", (root + "/b/self").c_str());        // links to itself
        ::symlink("/nonexistent", (root + "/b/dangling").c_str());
        ::symlink(outside.c_str(), (root + "/out").c_str());  // followed
    }
};

// Lines sorted, since the listing order of a folder is the system's.
std::multiset<std::string> lines(const std::string& text) {
    std::multiset<std::string> out;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        out.insert(text.substr(start, end - start));
        start = end + 1;
    }
    return out;
}

TEST(FileScan, RecursiveScanOfARealTree) {
    ScanTree tree;
    for (bool includeHidden : {false, true}) {
        SCOPED_TRACE(includeHidden);
        FileList folders, files;
        int64_t folderCount = 0, fileCount = 0, bytes = 0;
        ErrorInfo info;
        ASSERT_EQ(getFileList(&folders, &files, tree.root.c_str(), nullptr, includeHidden, true, &folderCount,
                              &fileCount, &bytes, nullptr, &info),
                  0);
        EXPECT_EQ(lines(describe(folders, tree.root)),
                  (std::multiset<std::string>{"1 /b b 0", "1 /b/d d 0", "1 /out out 0"}));
        EXPECT_EQ(lines(describe(files, tree.root)),
                  (std::multiset<std::string>{"2 /a.txt a.txt 5", "2 /b/c.txt c.txt 3", "2 /out/o.txt o.txt 8"}));
        EXPECT_EQ(folderCount, 3);
        EXPECT_EQ(fileCount, 3);
        EXPECT_EQ(bytes, 16);
        EXPECT_EQ(folders.getFolderCount(), 3);
        EXPECT_EQ(files.getFileCount(), 3);
        EXPECT_EQ(files.getTotalSize(), 16);
        // Depth first: a folder's entries follow its own entry.
        for (int64_t i = 0; i < folders.getCount(); ++i) {
            if (std::string(folders.getFileData(i)->getFileName()) == "b") {
                ASSERT_NE(folders.getFileData(i + 1), nullptr);
                EXPECT_STREQ(folders.getFileData(i + 1)->getFileName(), "d");
            }
        }
    }
    // The times come from the entries themselves.
    ASSERT_EQ(setFileAttribute((tree.root + "/a.txt").c_str(), 111, 222), 0);
    FileList folders, files;
    ErrorInfo info;
    ASSERT_EQ(getFileList(&folders, &files, tree.root.c_str(), false, false, &info), 0);
    EXPECT_EQ(lines(describe(folders, tree.root)), (std::multiset<std::string>{"1 /b b 0", "1 /out out 0"}));
    ASSERT_EQ(files.getCount(), 1);
    EXPECT_EQ(files.getFileData(0)->getAtime(), 111);
    EXPECT_EQ(files.getFileData(0)->getMtime(), 222);
    EXPECT_FALSE(files.getFileData(0)->getHiddenFlg());
}

TEST(FileScan, ArgumentsAndPathsThatAreNotFolders) {
    ScanTree tree;
    FileList folders, files;
    ErrorInfo info;
    EXPECT_EQ(getFileList(&folders, &files, (tree.root + "/a.txt").c_str(), false, true, &info), 0);
    EXPECT_EQ(getFileList(&folders, &files, (tree.root + "/b/fifo").c_str(), false, true, &info), 0);
    EXPECT_EQ(folders.getCount() + files.getCount(), 0);
    EXPECT_EQ(getFileList(&folders, &files, tree.dir.file("missing").c_str(), false, true, &info), 1106);
    EXPECT_EQ(getFileList(&folders, &files, tree.root.c_str(), false, true, nullptr), 9005);
    EXPECT_EQ(getFileList(&folders, &files, "", false, true, &info), 9005);
    EXPECT_EQ(getFileList(nullptr, &files, tree.root.c_str(), false, true, &info), 9005);
    // Attributes handed in stand for the path's own.
    FileAttribute notAFolder;
    EXPECT_EQ(getFileList(&folders, &files, tree.root.c_str(), &notAFolder, false, true, nullptr, nullptr, nullptr,
                          nullptr, &info),
              0);
    EXPECT_EQ(folders.getCount() + files.getCount(), 0);

    // Memory running out while an entry is added ends the scan with 9004;
    // what was listed stays.
    list_faults::failNextAllocations(1);
    FileList someFolders, someFiles;
    EXPECT_EQ(getFileList(&someFolders, &someFiles, tree.root.c_str(), false, true, &info), 9004);
    list_faults::failNextAllocations(0);
    EXPECT_EQ(someFolders.getCount() + someFiles.getCount(), 0);
}

TEST(FileScan, CancelStopsBeforeTheNextEntry) {
    ScanTree tree;
    FileList folders, files;
    ErrorInfo info;
    std::atomic<bool> cancel{true};
    int64_t fileCount = 0;
    EXPECT_EQ(
        getFileList(&folders, &files, tree.root.c_str(), false, true, nullptr, &fileCount, nullptr, &cancel, &info), 0);
    EXPECT_EQ(folders.getCount() + files.getCount(), 0);
    EXPECT_EQ(fileCount, 0);
}

// The scan as a user without the right to read one sub-folder: the folder is
// listed with the no-authority flag and the scan goes on.
TEST(FileScan, UnreadableSubFolderIsFlaggedAndSkipped) {
    test::runUnprivileged([] {
        test::TempDir dir;
        const std::string root = dir.path();
        ::mkdir((root + "/locked").c_str(), 0755);
        writeWholeFile(root + "/locked/secret", "x");
        ::chmod((root + "/locked").c_str(), 0);
        ::mkdir((root + "/open").c_str(), 0755);
        writeWholeFile(root + "/open/f", "x");

        FileList folders, files;
        ErrorInfo info;
        ASSERT_EQ(getFileList(&folders, &files, root.c_str(), false, true, &info), 0);
        const std::string text = describe(folders, root) + describe(files, root);
        EXPECT_EQ(lines(text),
                  (std::multiset<std::string>{"1 /locked locked 0 noauth", "1 /open open 0", "2 /open/f f 1"}));
        EXPECT_EQ(info.getCode(), 0);  // cleared after the skipped folder
        ErrorInfo topInfo;
        FileList a, b;
        EXPECT_EQ(getFileList(&a, &b, (root + "/locked").c_str(), false, true, &topInfo), 1097);
        EXPECT_EQ(topInfo.getCode(), 1097);
        EXPECT_STREQ(topInfo.getFilepath(), (root + "/locked").c_str());
        ::chmod((root + "/locked").c_str(), 0755);
    });
}

// A chain of folders each holding two links to the next one, all below the
// scanned folder: followed link by link the listing doubles at every
// folder. Every folder is listed once, however many links lead to it, and
// so is every file; the count agrees.
TEST(FileScan, FoldersReachedByManyLinksAreListedOnce) {
    test::TempDir dir;
    const std::string root = dir.file("root");
    makeFolder(root);
    constexpr int kChain = 12;
    for (int i = 0; i <= kChain; ++i) {
        const std::string folder = root + "/d" + std::to_string(i);
        makeFolder(folder);
        writeWholeFile(folder + "/f.txt", "x");
        if (i > 0) {
            const std::string previous = root + "/d" + std::to_string(i - 1);
            ASSERT_EQ(::symlink(folder.c_str(), (previous + "/a").c_str()), 0);
            ASSERT_EQ(::symlink(folder.c_str(), (previous + "/b").c_str()), 0);
        }
    }
    FileList folders, files;
    ErrorInfo info;
    ASSERT_EQ(getFileList(&folders, &files, root.c_str(), false, true, &info), 0);
    EXPECT_EQ(folders.getCount(), kChain + 1);
    EXPECT_EQ(files.getCount(), kChain + 1);
    int64_t count = 0;
    ASSERT_EQ(getFileCount(&count, root.c_str(), true, 0, &info), 0);
    EXPECT_EQ(count, 2 * (kChain + 1) + 1);
}

// A backup source "src" in `dir` holding real/r.txt, a folder "outside"
// beside it with `outsideFiles`, and the links of a row (a link below the
// source -> its target below `dir`).
using LinkRows = std::vector<std::pair<const char*, const char*>>;
void makeLinkedSource(const test::TempDir& dir, const std::vector<std::pair<const char*, std::string>>& outsideFiles,
                      const LinkRows& links) {
    const std::string src = dir.file("src");
    makeFolder(src);
    makeFolder(src + "/real");
    writeWholeFile(src + "/real/r.txt", "real");
    makeFolder(dir.file("outside"));
    for (const auto& [name, text] : outsideFiles) writeWholeFile(dir.file("outside/") + name, text);
    for (const auto& [link, target] : links) {
        ASSERT_EQ(::symlink((dir.path() + target).c_str(), (src + link).c_str()), 0);
    }
}

// What a backup source's walk lists, one row per tree: a link is followed
// only into the source, a link leading out is listed with its note and
// nothing behind it is looked at, a folder is listed at its own place only,
// loops and dangling links end nowhere.
TEST(FileScan, TheBackupRulesForLinks) {
    struct Row {
        const char* name;
        LinkRows links;                     // link below the source -> target below the test folder
        std::multiset<std::string> listed;  // "kind path size note" below the source
    };
    const std::vector<Row> rows = {
        {"folder outside", {{"/out", "/outside"}}, {"1 /out 0 outside"}},
        {"file outside", {{"/pw", "/outside/secret.txt"}}, {"2 /pw 0 outside"}},
        {"folder inside", {{"/alias", "/src/real"}}, {}},
        {"file inside", {{"/copy.txt", "/src/real/r.txt"}}, {"2 /copy.txt 4 -"}},
        {"loop", {{"/real/up", "/src"}}, {}},
        {"source through its own path", {{"/self", "/src/../src/real"}}, {}},
        {"dangling", {{"/gone", "/missing"}}, {}},
        {"to a link leading out",
         {{"/hop", "/src/out2"}, {"/out2", "/outside"}},
         {"1 /hop 0 outside", "1 /out2 0 outside"}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        test::TempDir dir;
        const std::string src = dir.file("src");
        ASSERT_NO_FATAL_FAILURE(makeLinkedSource(dir, {{"secret.txt", "secret!"}}, row.links));
        std::multiset<std::string> listed;
        ScanRules rules;
        rules.linksInsideOnly = true;
        ErrorInfo info;
        ASSERT_EQ(scanFolderTree(
                      src.c_str(), rules,
                      [&](const ScannedEntry& entry) {
                          const std::string path(entry.path.substr(src.size()));
                          if (path == "/real" || path == "/real/r.txt") return 0;
                          const char* note = entry.note == ScanNote::LinkOutside ? "outside" : "-";
                          listed.insert(std::string(entry.folder ? "1 " : "2 ") + path + " " +
                                        std::to_string(entry.size) + " " + note);
                          return 0;
                      },
                      &info, "getFileList"),
                  0);
        EXPECT_EQ(listed, row.listed);
    }
}

// The count of a backup source sees what its scan sees: a link leading
// out counts as the one entry the run lists for it, and nothing behind it is
// walked; links inside count as the scan lists them.
TEST(FileScan, TheCountOfASourceStaysInsideIt) {
    struct Row {
        const char* name;
        LinkRows links;  // below the source -> below the test folder
        int64_t count;
    };
    // The source itself, "real" and "real/r.txt", and what the links add.
    const std::vector<Row> rows = {
        {"no link", {}, 3},
        {"folder outside", {{"/out", "/outside"}}, 4},
        {"file outside", {{"/pw", "/outside/a.txt"}}, 4},
        {"the whole test folder", {{"/top", ""}}, 4},
        {"folder inside", {{"/alias", "/src/real"}}, 3},
        {"file inside", {{"/copy.txt", "/src/real/r.txt"}}, 4},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        test::TempDir dir;
        const std::string src = dir.file("src");
        ASSERT_NO_FATAL_FAILURE(
            makeLinkedSource(dir, {{"a.txt", "a.txt"}, {"b.txt", "b.txt"}, {"c.txt", "c.txt"}}, row.links));
        int64_t count = 0;
        ErrorInfo info;
        ASSERT_EQ(getFileCount(&count, src.c_str(), true, 0, &info), 0);
        EXPECT_EQ(count, row.count);
    }
}

// Names that the service, keeping names in NFC, would take for one: the
// second in listing order is flagged, wherever the clash is; names that
// only look alike are not.
TEST(FileScan, NamesThatClashInNormalFormAreFlagged) {
    struct Row {
        const char* name;
        std::vector<std::string> names;  // files, a trailing '/' makes a folder
        int flagged;
    };
    const std::vector<Row> rows = {
        {"composed and decomposed", {"\xC3\xA9.txt", "e\xCC\x81.txt"}, 1},
        {"kana with a voiced mark", {"\xE3\x81\x8C", "\xE3\x81\x8B\xE3\x82\x99"}, 1},
        {"kelvin sign and K", {"K", "\xE2\x84\xAA"}, 1},
        {"a folder and a file", {"\xC3\xA9/", "e\xCC\x81"}, 1},
        {"different names", {"\xC3\xA9", "e", "\xC3\xA8"}, 0},
        {"case differs", {"A.txt", "a.txt"}, 0},
        {"not UTF-8 beside a replacement character", {"x\xEF\xBF\xBD", "x\xFF", "x\xFE"}, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        test::TempDir dir;
        for (const std::string& name : row.names) {
            if (name.back() == '/') {
                std::filesystem::create_directories(dir.path() + "/" + name);
            } else {
                writeWholeFile(dir.path() + "/" + name, name);
            }
        }
        ScanRules rules;
        rules.nameClashes = true;
        rules.recursive = false;
        int flagged = 0;
        ErrorInfo info;
        ASSERT_EQ(scanFolderTree(
                      dir.path().c_str(), rules,
                      [&](const ScannedEntry& entry) {
                          flagged += entry.note == ScanNote::NameTaken ? 1 : 0;
                          return 0;
                      },
                      &info, "getFileList"),
                  0);
        EXPECT_EQ(flagged, row.flagged);
    }
}

TEST(FileHelpers, ReadFileInPieces) {
    test::TempDir dir;
    writeWholeFile(dir.file("f"), "0123456789");
    struct Case {
        int64_t offset;
        int64_t length;
        const char* bytes;
    };
    const Case cases[] = {
        {0, 4, "0123"}, {8, 4, "89"},
        {10, 4, ""},    {50, 4, ""},
        {3, 0, ""},     {0, int64_t{1} << 40, "0123456789"},  // a huge length allocates only what is there
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.offset << "+" << c.length);
        BinaryData data;
        ASSERT_EQ(readFile(&data, dir.file("f").c_str(), c.offset, c.length), 0);
        EXPECT_EQ(data.getSize(), std::strlen(c.bytes));
        EXPECT_EQ(data.view(), c.bytes);
    }
    ASSERT_EQ(::mkfifo(dir.file("fifo").c_str(), 0600), 0);
    BinaryData data;
    ErrorInfo info;
    EXPECT_EQ(readFile(&data, dir.file("fifo").c_str(), 0, 4, &info), 1091);  // never blocks
    EXPECT_STREQ(info.getFilepath(), dir.file("fifo").c_str());
    EXPECT_EQ(readFile(&data, dir.path().c_str(), 0, 4), 1091);
    EXPECT_EQ(readFile(&data, dir.file("missing").c_str(), 0, 4), 1106);
    EXPECT_EQ(readFile(nullptr, dir.file("f").c_str(), 0, 4), 9005);
    EXPECT_EQ(readFile(&data, "", 0, 4), 9005);
    EXPECT_EQ(readFile(&data, dir.file("f").c_str(), -1, 4), 9005);
}

// Chunk after chunk into one record: the bytes land in the record's own
// storage, which stays where it is.
TEST(FileHelpers, ReadFileFillsTheRecordsStorage) {
    test::TempDir dir;
    std::string content(300000, '\0');
    for (size_t i = 0; i < content.size(); ++i) content[i] = static_cast<char>(i % 251);
    writeWholeFile(dir.file("f"), content);
    struct Case {
        int64_t offset;
        int64_t length;
    };
    const Case cases[] = {{0, 100000}, {100000, 100000}, {200000, 100000}, {250000, 100000}, {0, 100000}};
    BinaryData data;
    const char* storage = nullptr;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.offset << "+" << c.length);
        ASSERT_EQ(readFile(&data, dir.file("f").c_str(), c.offset, c.length), 0);
        EXPECT_TRUE(data.view() ==
                    std::string_view(content).substr(static_cast<size_t>(c.offset), static_cast<size_t>(c.length)));
        if (storage == nullptr) storage = data.getBinary();
        EXPECT_EQ(data.getBinary(), storage);
    }
    // A file that cannot be opened leaves the record as it was.
    EXPECT_EQ(readFile(&data, dir.file("missing").c_str(), 0, 4), 1106);
    EXPECT_TRUE(data.view() == std::string_view(content).substr(0, 100000));
}

TEST(FileHelpers, WriteFile) {
    test::TempDir dir;
    BinaryData data;
    data.setBinary("abc\0def", 7);
    data.setSize(7);
    ::umask(022);
    ASSERT_EQ(writeFile(dir.file("out").c_str(), &data, "wb"), 0);
    EXPECT_EQ(readWholeFile(dir.file("out")), std::string("abc\0def", 7));
    EXPECT_EQ(test::fileMode(dir.file("out")), 0644);  // a user's file, not a private one
    ASSERT_EQ(writeFile(dir.file("out").c_str(), &data, "ab"), 0);
    EXPECT_EQ(readWholeFile(dir.file("out")).size(), 14u);

    // A size beyond the buffer is never read past: the write is short.
    BinaryData lying;
    lying.setBinary("ab", 2);
    lying.setSize(100);
    ErrorInfo info;
    EXPECT_EQ(writeFile(dir.file("short").c_str(), &lying, "wb", &info), 1093);
    EXPECT_EQ(info.getCode(), 1093);
    EXPECT_EQ(writeFile("/dev/full", &data, "wb"), 1093);
    EXPECT_EQ(writeFile(dir.file("missing/out").c_str(), &data, "wb"), 1091);
    EXPECT_EQ(writeFile("", &data, "wb"), 9005);
    EXPECT_EQ(writeFile(dir.file("x").c_str(), nullptr, "wb"), 9005);
    EXPECT_EQ(writeFile(dir.file("x").c_str(), &data, ""), 9005);
}

// Every byte goes out, however the system splits the writes; a write it
// cuts short goes on with the rest, and one it refuses is a failure with
// its reason, never taken as written.
TEST(FileHelpers, WriteFullyWritesEveryByteOrSaysWhy) {
    test::TempDir dir;
    std::string bytes(3 * kWritePieceBytes + 17, '\0');
    for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>(i * 7 + i / 4096);
    auto writeTo = [&](const std::string& path) {
        const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        EXPECT_GE(fd, 0);
        errno = 0;
        const bool written = writeFully(fd, bytes);
        const int err = errno;
        ::close(fd);
        errno = err;
        return written;
    };
    EXPECT_TRUE(writeTo(dir.file("whole")));
    EXPECT_EQ(readWholeFile(dir.file("whole")), bytes);

    // A file size limit in the middle of the second piece: that write comes
    // back short, the next one is refused.
    const size_t limit = kWritePieceBytes + 4096;
    struct rlimit old {};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &old), 0);
    void (*oldHandler)(int) = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit lowered = old;
    lowered.rlim_cur = limit;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &lowered), 0);
    const bool cut = writeTo(dir.file("cut"));
    const int cutErrno = errno;
    ::setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, oldHandler);
    EXPECT_FALSE(cut);
    EXPECT_EQ(cutErrno, EFBIG);
    EXPECT_EQ(readWholeFile(dir.file("cut")), bytes.substr(0, limit));

    const int full = ::open("/dev/full", O_WRONLY | O_CLOEXEC);
    ASSERT_GE(full, 0);
    EXPECT_FALSE(writeFully(full, bytes));
    EXPECT_EQ(errno, ENOSPC);
    ::close(full);
    EXPECT_TRUE(writeFully(-1, ""));  // nothing to write: no call at all
}

}  // namespace
}  // namespace tenmori
