/*
 * Fills entries, run lists and folder records through their setters, reads them back, and compares
 * what copying, clearing and null arguments leave behind. Two list types are also tied to the
 * shared ListContract suite through ListTraits specializations, which must stand before the
 * instantiation that uses them. The record tests call the classes directly: 0 is the result of a
 * successful call and 9005 that of a call refused for a null pointer. The folder id test depends
 * on the system clock and on the md5sum command, the others only on values set in the code.
 */
#include "core/BackupFileData.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <string>

#include "common/TestEnv.h"
#include "core/BackupFileList.h"
#include "core/BackupFolderData.h"
#include "core/FileData.h"
#include "core/HistoryList.h"
#include "core/ListContract.h"

namespace tenmori {
namespace test {

// Adapter that lets the shared contract drive this list. Items are told apart by their file size,
// so mark() and markOf() must stay inverse to each other.
template <>
struct ListTraits<BackupFileList> {
    using Item = BackupFileData;
    static int add(BackupFileList& l, const Item* i) { return l.addBackupFileData(i); }
    static const Item* get(const BackupFileList& l, int64_t i) { return l.getBackupFileData(i); }
    static int64_t count(const BackupFileList& l) { return l.getCount(); }
    static void clear(BackupFileList& l) { l.clear(); }
    static void mark(Item& it, int n) { it.setFileSize(n); }
    static int markOf(const Item& it) { return static_cast<int>(it.getFileSize()); }
};

template <>
struct ListTraits<HistoryList> {
    using Item = HistoryData;
    // The contract's add passes an item and nothing else, so the second argument that
    // addHistoryData needs is fixed here to '2' for every item.
    static int add(HistoryList& l, const Item* i) { return l.addHistoryData(i, '2'); }
    static const Item* get(const HistoryList& l, int64_t i) { return l.getHistoryData(i); }
    static int64_t count(const HistoryList& l) { return l.getCount(); }
    static void clear(HistoryList& l) { l.clear(); }
    static void mark(Item& it, int n) { it.setFileCount(n); }
    static int markOf(const Item& it) { return static_cast<int>(it.getFileCount()); }
};

using RunLists = ::testing::Types<BackupFileList, HistoryList>;
// Both specializations have to be declared above this line, because instantiating the suite uses
// them for each type in RunLists. The prefix becomes part of the generated test names.
INSTANTIATE_TYPED_TEST_SUITE_P(Runs, ListContract, RunLists);

}  // namespace test

namespace {

// The relative path is the file path with the given parent folder taken off, but only when the
// parent matches whole folder names from the start. Otherwise the full path is kept, leading slash
// included.
TEST(BackupFileData, SetFromFileData) {
    FileData file;
    file.setFileKind('2');
    file.setFileId("fid");
    file.setFilePath("/Users/a/Docs/x.txt");
    file.setFilePathWithNickname("//nick/x.txt");
    file.setFileName("x.txt");
    file.setFileSize(12);
    file.setAtime(100);
    file.setMtime(200);
    file.setHiddenFlg(true);
    file.setNoAuthority(true);
    struct Case {
        const char* prefix;
        const char* relative;
    };
    // With "/Users/a" the rest is "/Docs/x.txt", and its separator goes too, leaving "Docs/x.txt".
    // "/Users/a/Do" also matches as plain text, but the next character is "c" and not a separator,
    // so nothing is cut.
    const Case cases[] = {
        {"/Users/a", "Docs/x.txt"},
        {"", "/Users/a/Docs/x.txt"},
        {nullptr, "/Users/a/Docs/x.txt"},
        {"/Other", "/Users/a/Docs/x.txt"},
        {"/Users/a/Do", "/Users/a/Docs/x.txt"},  // not a whole folder name
        {"/a/Docs", "/Users/a/Docs/x.txt"},      // inside the path, not its start
        {"/Users/a/", "Docs/x.txt"},             // the parent's own separator
        {"/", "Users/a/Docs/x.txt"},             // a folder directly below the root
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.prefix ? c.prefix : "(null)");
        // The entry starts with a status, an error reason and a target flag already set, so the
        // checks below show that setFromFileData resets them and doesn't merely leave defaults
        // alone.
        BackupFileData entry;
        entry.setStatus('1');
        entry.setErrorReason('5');
        entry.setTargetFlg(true);
        entry.setDetailFilePos(77);
        entry.setFromFileData(&file, c.prefix);
        EXPECT_STREQ(entry.getFileRelativePath(), c.relative);
        EXPECT_STREQ(entry.getBackupRelativePath(), c.relative);
        EXPECT_STREQ(entry.getFilePath(), "/Users/a/Docs/x.txt");
        EXPECT_STREQ(entry.getFileId(), "fid");
        EXPECT_STREQ(entry.getFilePathWithNickname(), "//nick/x.txt");
        EXPECT_STREQ(entry.getFileName(), "x.txt");
        EXPECT_EQ(entry.getFileSize(), 12);
        EXPECT_EQ(entry.getAtime(), 100);
        EXPECT_EQ(entry.getMtime(), 200);
        EXPECT_TRUE(entry.getHiddenFlg());
        EXPECT_FALSE(entry.getFolderFlg());
        EXPECT_TRUE(entry.isNoAuthority());
        EXPECT_FALSE(entry.getTargetFlg());
        EXPECT_EQ(entry.getStatus(), 0);
        EXPECT_FALSE(entry.isError());
        EXPECT_EQ(entry.getDetailFilePos(), 77);  // stays
    }
    // Only the kind changes from the file used above: '2' gave an entry without the folder flag,
    // '1' gives one with it.
    file.setFileKind('1');
    BackupFileData folder;
    folder.setFromFileData(&file, "/Users/a");
    EXPECT_TRUE(folder.getFolderFlg());
}

// isError() follows the error reason: a nonzero reason turns it on and 0 turns it off again, with
// no separate setter called here.
TEST(BackupFileData, ErrorFlagFollowsReason) {
    BackupFileData entry;
    EXPECT_EQ(entry.getDetailFilePos(), -1);
    entry.setErrorReason('5');
    EXPECT_TRUE(entry.isError());
    entry.setErrorReason(0);
    EXPECT_FALSE(entry.isError());

    // The source gets nonzero and nonempty values throughout, so a field that copy() left out
    // would show up as a difference below.
    BackupFileData source;
    source.setErrorReason('3');
    source.setFileId("id");
    source.setFilePath("/p/x");
    source.setFilePathWithNickname("//n/x");
    source.setFileName("x");
    source.setFileSize(7);
    source.setFolderFlg(true);
    source.setAtime(1);
    source.setMtime(2);
    source.setHiddenFlg(true);
    source.setFileRelativePath("p/x");
    source.setBackupRelativePath("b/x");
    source.setTargetFlg(true);
    source.setStatus('4');
    source.setNoAuthority(true);
    source.setDetailFilePos(1234);
    BackupFileData copy;
    ASSERT_EQ(copy.copy(&source), 0);
    EXPECT_TRUE(copy.isError());
    EXPECT_EQ(copy.getErrorReason(), '3');
    EXPECT_STREQ(copy.getFileId(), "id");
    EXPECT_STREQ(copy.getFilePath(), "/p/x");
    EXPECT_STREQ(copy.getFilePathWithNickname(), "//n/x");
    EXPECT_STREQ(copy.getFileName(), "x");
    EXPECT_EQ(copy.getFileSize(), 7);
    EXPECT_TRUE(copy.getFolderFlg());
    EXPECT_EQ(copy.getAtime(), 1);
    EXPECT_EQ(copy.getMtime(), 2);
    EXPECT_TRUE(copy.getHiddenFlg());
    EXPECT_STREQ(copy.getFileRelativePath(), "p/x");
    EXPECT_STREQ(copy.getBackupRelativePath(), "b/x");
    EXPECT_TRUE(copy.getTargetFlg());
    EXPECT_EQ(copy.getStatus(), '4');
    // No text was set on the source: this one comes from the copied status '4'.
    EXPECT_STREQ(copy.getStatusText(), "差分なし");
    EXPECT_TRUE(copy.isNoAuthority());
    EXPECT_EQ(copy.getDetailFilePos(), 1234);
    EXPECT_EQ(copy.copy(nullptr), 9005);

    // The detail position goes back to -1, the value of a new entry, and not to 0.
    copy.clear();
    EXPECT_EQ(copy.getDetailFilePos(), -1);
    EXPECT_STREQ(copy.getFileId(), "");
    EXPECT_FALSE(copy.isError());
    EXPECT_EQ(copy.getStatus(), 0);
}

// The texts of an entry share one buffer: a text set from another text of
// the same entry, or from its own, keeps every text as it should be.
TEST(BackupFileData, TextsSetFromTheEntrysOwnTexts) {
    // The two numbers are byte offsets into the path. "/home/u/" takes 8 bytes, so the relative
    // path starts at 8 with "src/sub/x.txt"; "src/sub/" takes 8 more, so the name starts at 16.
    BackupFileData entry;
    entry.setScannedPath("/home/u/src/sub/x.txt", 16, 8);
    EXPECT_STREQ(entry.getFileName(), "x.txt");
    EXPECT_STREQ(entry.getFileRelativePath(), "src/sub/x.txt");
    EXPECT_STREQ(entry.getBackupRelativePath(), "src/sub/x.txt");
    EXPECT_STREQ(entry.getFileId(), "");
    // Each argument from here on points into the buffer that the call itself may rewrite, so a
    // setter has to cope with its source moving or being overwritten.
    entry.setFileId(entry.getFileName());
    entry.setFilePathWithNickname(entry.getFilePath());
    // The order of these calls decides the expected values: the id already holds "x.txt" here, so
    // the backup path becomes "x.txt" too. Likewise the nickname path took the full path before
    // the next call shortens it.
    entry.setBackupRelativePath(entry.getFileId());
    entry.setFilePath(entry.getFileRelativePath());
    entry.setFileName(entry.getFileName());
    // The pointers are fetched after the last setter, since a pointer taken earlier may no longer
    // be valid once a text has changed.
    const struct {
        const char* text;
        const char* expected;
    } cases[] = {
        {entry.getFilePath(), "src/sub/x.txt"},
        {entry.getFileName(), "x.txt"},
        {entry.getFileId(), "x.txt"},
        {entry.getFilePathWithNickname(), "/home/u/src/sub/x.txt"},
        {entry.getFileRelativePath(), "src/sub/x.txt"},
        {entry.getBackupRelativePath(), "x.txt"},
    };
    for (const auto& c : cases) EXPECT_STREQ(c.text, c.expected);
    BackupFileData copied = entry;
    // A null text is stored as an empty one. The copy made just before must keep its own texts.
    entry.setFilePath(nullptr);
    EXPECT_STREQ(entry.getFilePath(), "");
    EXPECT_STREQ(copied.getFilePath(), "src/sub/x.txt");
    EXPECT_STREQ(copied.getFilePathWithNickname(), "/home/u/src/sub/x.txt");
}

// The characters '1' to '5' have a text each; the unset status 0 and the unknown '6' give an empty
// string, not null.
TEST(BackupFileData, StatusTexts) {
    const std::pair<char, const char*> cases[] = {
        {'1', "完了"}, {'2', "未完了"}, {'3', "対象外"}, {'4', "差分なし"}, {'5', "未実行"}, {0, ""}, {'6', ""},
    };
    for (const auto& [status, text] : cases) {
        BackupFileData entry;
        entry.setStatus(status);
        EXPECT_STREQ(entry.getStatusText(), text) << status;
    }
}

BackupFileData named(const char* name) {
    BackupFileData entry;
    entry.setFileName(name);
    return entry;
}

TEST(BackupFileList, CopyWithAndWithoutEntries) {
    BackupFileList source;
    BackupFileData a = named("a"), b = named("b");
    ASSERT_EQ(source.addBackupFileData(&a), 0);
    ASSERT_EQ(source.addBackupFileData(&b), 0);
    source.setFolderCount(1);
    source.setFileCount(2);
    // The number and its text are set separately: 300 plus 3 gives 303, while "303B" is stored as
    // given. Below, 5 plus -1 gives 4, so an added amount may be negative.
    source.setTotalSize(300);
    source.addTotalSize(3);
    source.setTotalSizeText("303B");
    source.setTargetSize(5);
    source.addTargetSize(-1);
    source.setBackupFileCount(9);

    BackupFileList countersOnly;
    BackupFileData own = named("own");
    ASSERT_EQ(countersOnly.addBackupFileData(&own), 0);
    // With true as second argument only the counters and the size text are taken over; the list
    // keeps its own single entry and receives neither "a" nor "b".
    ASSERT_EQ(countersOnly.copy(&source, true), 0);
    ASSERT_EQ(countersOnly.getCount(), 1);
    EXPECT_STREQ(countersOnly.getBackupFileData(0)->getFileName(), "own");
    EXPECT_EQ(countersOnly.getFolderCount(), 1);
    EXPECT_EQ(countersOnly.getFileCount(), 2);
    EXPECT_EQ(countersOnly.getTotalSize(), 303);
    EXPECT_STREQ(countersOnly.getTotalSizeText(), "303B");
    EXPECT_EQ(countersOnly.getTargetSize(), 4);
    EXPECT_EQ(countersOnly.getBackupFileCount(), 9);

    BackupFileList full;
    ASSERT_EQ(full.addBackupFileData(&own), 0);
    // Without the second argument the entries come along: one of its own plus two from the source
    // make 3, which puts "b" at index 2.
    ASSERT_EQ(full.copy(&source), 0);  // appends after what it holds
    ASSERT_EQ(full.getCount(), 3);
    EXPECT_STREQ(full.getBackupFileData(2)->getFileName(), "b");
    EXPECT_EQ(full.getBackupFileData(3), nullptr);
    EXPECT_EQ(full.getBackupFileData(-1), nullptr);
    // The list holds copies.
    a.setFileName("changed");
    EXPECT_STREQ(source.getBackupFileData(0)->getFileName(), "a");

    EXPECT_EQ(full.copy(nullptr), 9005);
    EXPECT_EQ(full.addBackupFileData(nullptr), 9005);
    // Clearing drops the counters and the size text together with the entries.
    full.clear();
    EXPECT_EQ(full.getCount(), 0);
    EXPECT_EQ(full.getTotalSize(), 0);
    EXPECT_STREQ(full.getTotalSizeText(), "");
}

TEST(BackupFileList, TotalSizeTextKeepsTenBytesAndWholeCharacters) {
    BackupFileList list;
    list.setTotalSizeText("1023.9GB");
    EXPECT_STREQ(list.getTotalSizeText(), "1023.9GB");
    // Fourteen one-byte digits are cut after the tenth.
    list.setTotalSizeText("12345678901234");
    EXPECT_STREQ(list.getTotalSizeText(), "1234567890");
    list.setTotalSizeText("1234567890あ");  // the cut never splits a character
    EXPECT_STREQ(list.getTotalSizeText(), "1234567890");
    list.setTotalSizeText("12345678あ");  // 8 + 3 bytes: the character goes whole
    EXPECT_STREQ(list.getTotalSizeText(), "12345678");
    list.setTotalSizeText(nullptr);
    EXPECT_STREQ(list.getTotalSizeText(), "");
}

// The name is what follows the last slash. A path without a slash is its own name, and a path
// ending in a slash has nothing after it, so the whole path serves as the name.
TEST(BackupFolderData, NameFollowsPath) {
    const std::pair<const char*, const char*> cases[] = {
        {"/Users/a/Documents", "Documents"},
        {"Documents", "Documents"},
        {"/Users/a/Documents/", "/Users/a/Documents/"},
        {"/書類", "書類"},
    };
    for (const auto& [path, name] : cases) {
        BackupFolderData folder;
        folder.setFolderPath(path);
        EXPECT_STREQ(folder.getFolderName(), name) << path;
    }
    BackupFolderData folder;
    folder.setFolderPath("/Users/a/Documents");
    folder.setAddDate("20240101120000");
    folder.setClientAutobackupId("0123456789abcdef0123456789abcdef");
    folder.setFlag(true);
    BackupFolderData copy;
    ASSERT_EQ(copy.copy(&folder), 0);
    EXPECT_STREQ(copy.getFolderName(), "Documents");
    EXPECT_STREQ(copy.getAddDate(), "20240101120000");
    EXPECT_STREQ(copy.getClientAutobackupId(), "0123456789abcdef0123456789abcdef");
    EXPECT_TRUE(copy.getFlag());
    EXPECT_EQ(copy.copy(nullptr), 9005);

    // An empty path also empties the name, which would otherwise still read "Documents".
    folder.setFolderPath("");
    EXPECT_STREQ(folder.getFolderPath(), "");
    EXPECT_STREQ(folder.getFolderName(), "");
}

TEST(BackupFolderData, ClientAutobackupIdChangesWithTheSecond) {
    BackupFolderData folder;
    folder.setFolderPath("/home/u/docs");
    folder.setAddDate("20240101120000");
    std::string first, second;
    // Two ids within one second are equal; wait for the next second.
    std::time_t before = std::time(nullptr);
    // The clock was read before the first id. If it still shows the same second after the second
    // id, both were made within that second and must be equal; if not, nothing can be said about
    // them.
    ASSERT_EQ(folder.makeClientAutobackupId(&first), 0);
    ASSERT_EQ(folder.makeClientAutobackupId(&second), 0);
    if (std::time(nullptr) == before) {
        EXPECT_EQ(first, second);
    }
    while (std::time(nullptr) == before) ::usleep(20000);
    // The loop above has left the second of the first id behind, so the next id must differ.
    // Reading the clock on both sides of the call tells which second it used.
    std::time_t start = std::time(nullptr);
    ASSERT_EQ(folder.makeClientAutobackupId(&second), 0);
    std::time_t end = std::time(nullptr);
    EXPECT_NE(first, second);
    EXPECT_EQ(second.size(), 32u);
    // Only when the clock did not turn during the call is the hashed second known. The expected id
    // is the MD5 of a fixed label, the path, the add date and that second, joined by "|".
    if (start == end) {
        test::TempDir dir;
        test::writeWholeFile(dir.file("in"), "ClientAutobackupId|/home/u/docs|20240101120000|" +
                                                 std::to_string(static_cast<long long>(start)));
        // md5sum prints the file name after the digest and ends with a newline, so the first 32
        // characters are cut out and the newline is removed.
        EXPECT_EQ(second, test::runCommand("md5sum '" + dir.file("in") + "' | cut -c1-32 | tr -d '\\n'"));
    }
    EXPECT_EQ(folder.makeClientAutobackupId(nullptr), 9005);
}

}  // namespace
}  // namespace tenmori
