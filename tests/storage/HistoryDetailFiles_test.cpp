/*
 * Tests the per-run lists of backed up and restored files and the merged backup list: saving,
 * filtered and paged loading, visiting, appending and changing a status in place. The fixture
 * makes entries by number and, separately, the bytes each must take in the file, so tests can
 * compare whole files. Saving and appending give entries the offset of their status byte, and
 * later updates write at that offset; entries that were only read have none. Loads add to the list
 * they are given. Several tests inject failures through global hooks, which must be cleared again
 * before the next file access.
 */
#include "storage/HistoryDetailFiles.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cinttypes>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <tuple>
#include <vector>

#include "StorageTestSupport.h"
#include "core/BackupFileData.h"
#include "core/BackupFileList.h"
#include "core/Common.h"
#include "core/RecordList.h"
#include "storage/SettingsFile.h"

namespace tenmori {
namespace {

using test::Bytes;

constexpr char kDetailAccount[] = "acc-detail";
constexpr char kRun[] = "0123456789abcdef0123456789abcdef";
// As the first value '0' opens the filter, so every entry passes. The zero bytes behind it are
// then not looked at, although a byte 0 in front would itself be a value to match.
const char kAll[7] = {'0', 0, 0, 0, 0, 0, 0};

// Statuses and reasons of the entries the lists of these tests hold.
const char kStatuses[] = {'1', '2', '5', 0, '4', '1', '3', '2', '1', '5'};
// Read together with the statuses by n % 10: entry 1 is '2' with reason '1', entry 3 has neither.
// The filter tests list their expected entries from these two rows, so changing a value here
// changes those lists.
const char kReasons[] = {0, '1', '5', 0, '1', 0, 0, '5', 0, 0};

class HistoryDetailFiles : public test::StorageTest {
protected:
    static std::string backupPath() {
        return account(kDetailAccount, std::string(kRun) + "/QVDBackupHistoryFileList.dat");
    }
    static std::string restorePath() {
        return account(kDetailAccount, std::string(kRun) + "/QVDRestoreHistoryFileList.dat");
    }

    // The number decides every field, so a test can tell from any one of them which entry it has.
    // Only entry 0 is a folder, only entry 2 is hidden, and the odd ones are targets.
    // backupEntryBytes must follow each change made here.
    static BackupFileData backupEntry(int n) {
        BackupFileData e;
        const std::string id = std::to_string(n);
        e.setFileId(("id" + id).c_str());
        e.setFilePath(("/home/u/docs/ファイル" + id + ".txt").c_str());
        e.setFileName(("ファイル" + id + ".txt").c_str());
        e.setFileSize(1000 + n);
        e.setFolderFlg(n == 0);
        e.setAtime(1700000000 + n);
        e.setMtime(3000000000LL + n);  // after 2038: beyond a signed 32-bit value
        e.setHiddenFlg(n == 2);
        e.setFileRelativePath(("docs/ファイル" + id + ".txt").c_str());
        e.setBackupRelativePath(("backup/docs/ファイル" + id + ".txt").c_str());
        e.setTargetFlg(n % 2 == 1);
        e.setStatus(kStatuses[n % 10]);
        e.setErrorReason(kReasons[n % 10]);
        return e;
    }
    static Bytes backupEntryBytes(int n) {
        // For a one-digit number an entry takes 142 bytes: 7 for the id, 34 and 21 for path and
        // name, 8 for the size, 1 + 4 + 4 + 1 for flags and times, 26 and 33 for the relative
        // paths, and 3 for target, status and reason. Strings have four length bytes in front. The
        // time 3000000000 is stored as the bits of -1294967296, which a reader must take as
        // unsigned.
        const std::string id = std::to_string(n);
        return Bytes()
            .str("id" + id)
            .str("/home/u/docs/ファイル" + id + ".txt")
            .str("ファイル" + id + ".txt")
            .i64(1000 + n)
            .flag(n == 0)
            .i32(1700000000 + n)
            .i32(static_cast<int32_t>(static_cast<uint32_t>(3000000000LL + n)))
            .flag(n == 2)
            .str("docs/ファイル" + id + ".txt")
            .str("backup/docs/ファイル" + id + ".txt")
            .flag(n % 2 == 1)
            .ch(kStatuses[n % 10])
            .ch(kReasons[n % 10]);
    }
    // Starting at another number gives entries that differ from those in a file, which shows
    // whether a load kept what the list already held. It returns void because ASSERT macros need
    // that.
    static void fillBackup(BackupFileList* list, int count, int first = 0) {
        for (int i = first; i < first + count; ++i) {
            BackupFileData e = backupEntry(i);
            ASSERT_EQ(list->addBackupFileData(&e), 0);
        }
    }
    static std::string backupFile(int count) {
        Bytes bytes;
        bytes.i32(count);
        for (int i = 0; i < count; ++i) bytes.raw(backupEntryBytes(i));
        return bytes;
    }

    static BackupFileData restoreEntry(int n) {
        // Only these four fields exist in a restore list; the others stay at their defaults and
        // are not written.
        BackupFileData e;
        e.setFileRelativePath(("復元/file" + std::to_string(n)).c_str());
        e.setTargetFlg(n % 3 == 0);
        e.setStatus(kStatuses[n % 10]);
        e.setErrorReason(kReasons[n % 10]);
        return e;
    }
    static Bytes restoreEntryBytes(int n) {
        // Entry 0 takes 19 bytes: 4 for the length, 12 for the path, since the two kanji have
        // three bytes each, and 3 for target, status and reason.
        return Bytes().str("復元/file" + std::to_string(n)).flag(n % 3 == 0).ch(kStatuses[n % 10]).ch(kReasons[n % 10]);
    }
    static void fillRestore(BackupFileList* list, int count, int first = 0) {
        for (int i = first; i < first + count; ++i) {
            BackupFileData e = restoreEntry(i);
            ASSERT_EQ(list->addBackupFileData(&e), 0);
        }
    }
    static std::string restoreFile(int count, bool marker) {
        Bytes bytes;
        // The marker moves the count from offset 0 to 4 and the first entry from 4 to 8. Lists
        // without it must stay readable.
        if (marker) bytes.raw("---A");
        bytes.i32(count);
        for (int i = 0; i < count; ++i) bytes.raw(restoreEntryBytes(i));
        return bytes;
    }

    static std::vector<std::string> relativePaths(const BackupFileList& list) {
        std::vector<std::string> paths;
        for (const auto& e : list) paths.push_back(e->getFileRelativePath());
        return paths;
    }

    static bool logHas(const std::string& text) {
        return test::readWholeFile(test::dataFolder() + "/QVD.log").find(text) != std::string::npos;
    }
};

TEST_F(HistoryDetailFiles, BackupListGoldenBytesPositionsAndRoundTrip) {
    BackupFileList list;
    fillBackup(&list, 3);
    ASSERT_EQ(saveBackupHistoryDetailList(&list, kDetailAccount, kRun), 0);
    const std::string bytes = test::readWholeFile(backupPath());
    ASSERT_EQ(bytes, backupFile(3));
    // Each entry knows the offset of its status byte.
    int64_t entryEnd = 4;
    // Status and reason are the last two bytes of an entry, hence the 2 taken off its end. The
    // first entry runs from 4 to 146, so its status lies at 144.
    for (int i = 0; i < 3; ++i) {
        entryEnd += static_cast<int64_t>(backupEntryBytes(i).size());
        EXPECT_EQ(list.getBackupFileData(i)->getDetailFilePos(), entryEnd - 2);
    }

    BackupFileList loaded;
    // The last two arguments are the maximum and the start index; -1 for both asks for the whole
    // list.
    ASSERT_EQ(getBackupHistoryDetailList(&loaded, kDetailAccount, kRun, kAll, kAll, -1, -1), 0);
    ASSERT_EQ(loaded.getCount(), 3);
    const BackupFileData* e = loaded.getBackupFileData(2);
    EXPECT_STREQ(e->getFileId(), "id2");
    EXPECT_STREQ(e->getFilePath(), "/home/u/docs/ファイル2.txt");
    EXPECT_STREQ(e->getFileName(), "ファイル2.txt");
    EXPECT_EQ(e->getFileSize(), 1002);
    EXPECT_EQ(e->getAtime(), 1700000002);
    // Above the signed 32-bit range, so this value survives only if the four stored bytes are read
    // as unsigned.
    EXPECT_EQ(e->getMtime(), 3000000002LL);
    EXPECT_TRUE(e->getHiddenFlg());
    EXPECT_TRUE(loaded.getBackupFileData(0)->getFolderFlg());
    EXPECT_STREQ(e->getBackupRelativePath(), "backup/docs/ファイル2.txt");
    EXPECT_TRUE(loaded.getBackupFileData(1)->getTargetFlg());
    EXPECT_EQ(e->getStatus(), '5');
    EXPECT_EQ(e->getErrorReason(), '5');
    EXPECT_EQ(e->getDetailFilePos(), -1);  // readers set no positions
}

// Entries whose texts share bytes in different ways (a name, id or relative
// path that is the end of the path or not, empty texts, the whole path
// again, texts at the limit): every list gives back each field as it was
// saved, and a visit hands over what the entries hold.
TEST_F(HistoryDetailFiles, LoadedEntriesEqualWhatWasSaved) {
    // Exactly at the limit in bytes: the last character takes three, so 4093 letters come before
    // it.
    const std::string limit = std::string(kHistoryStringBytes - 3, 'L') + "字";
    struct Texts {
        std::string id, path, name, relative, backupRelative;
    };
    const Texts texts[] = {
        {"id1", "/home/u/a/名前.txt", "名前.txt", "a/名前.txt", "backup/a/名前.txt"},
        {"", "", "", "", ""},
        {"/home/u/b", "/home/u/b", "/home/u/b", "/home/u/b", "/home/u/b"},
        {"b", "/home/u/b", "longer than the path /home/u/b", "u/b", ""},
        {"c", "/home/u/c", "", "c/", "/c"},
        {limit, limit, limit.substr(9), "", limit},
    };
    BackupFileList saved;
    int n = 0;
    for (const Texts& t : texts) {
        BackupFileData e;
        e.setFileId(t.id.c_str());
        e.setFilePath(t.path.c_str());
        e.setFileName(t.name.c_str());
        e.setFileRelativePath(t.relative.c_str());
        e.setBackupRelativePath(t.backupRelative.c_str());
        // Even entries get sizes below zero, the second, fourth and sixth ones sizes above 32
        // bits, so the full signed 64-bit field is needed.
        e.setFileSize(n % 2 == 0 ? -7 - n : 5000000000LL * n);
        e.setFolderFlg(n % 3 == 0);
        e.setAtime(4000000000LL + n);
        e.setMtime(1700000000 + n);
        e.setHiddenFlg(n % 2 == 1);
        e.setTargetFlg(n % 4 == 1);
        e.setStatus(kStatuses[n]);
        e.setErrorReason(kReasons[n]);
        ASSERT_EQ(saved.addBackupFileData(&e), 0);
        ++n;
    }
    // Compares the fields a restore list holds first and stops there for one, since its file has
    // no ids, names, sizes or times to give back.
    auto same = [&](const BackupFileList& loaded, bool restore) {
        ASSERT_EQ(loaded.getCount(), saved.getCount());
        for (int64_t i = 0; i < saved.getCount(); ++i) {
            SCOPED_TRACE(i);
            const BackupFileData& a = *saved.getBackupFileData(i);
            const BackupFileData& b = *loaded.getBackupFileData(i);
            EXPECT_STREQ(b.getFileRelativePath(), a.getFileRelativePath());
            EXPECT_EQ(b.getTargetFlg(), a.getTargetFlg());
            EXPECT_EQ(b.getStatus(), a.getStatus());
            EXPECT_EQ(b.getErrorReason(), a.getErrorReason());
            EXPECT_EQ(b.isError(), a.isError());
            if (restore) continue;
            EXPECT_STREQ(b.getFileId(), a.getFileId());
            EXPECT_STREQ(b.getFilePath(), a.getFilePath());
            EXPECT_STREQ(b.getFileName(), a.getFileName());
            EXPECT_STREQ(b.getBackupRelativePath(), a.getBackupRelativePath());
            EXPECT_STREQ(b.getFilePathWithNickname(), "");
            EXPECT_EQ(b.getFileSize(), a.getFileSize());
            EXPECT_EQ(b.getFolderFlg(), a.getFolderFlg());
            // The file keeps the low 32 bits of the times.
            EXPECT_EQ(b.getAtime(), a.getAtime() & 0xFFFFFFFF);
            EXPECT_EQ(b.getMtime(), a.getMtime());
            EXPECT_EQ(b.getHiddenFlg(), a.getHiddenFlg());
        }
    };
    auto visited = [&](const BackupListEntryView& v, int64_t i) {
        SCOPED_TRACE(i);
        const BackupFileData& a = *saved.getBackupFileData(i);
        EXPECT_EQ(v.filePath, a.getFilePath());
        EXPECT_EQ(v.size, a.getFileSize());
        // The view passes on the time as the unsigned 32-bit value of the file, so the saved one
        // is narrowed in the same way before comparing.
        EXPECT_EQ(v.mtime, static_cast<uint32_t>(a.getMtime()));
        EXPECT_EQ(v.folder, a.getFolderFlg());
        EXPECT_EQ(v.status, a.getStatus());
        EXPECT_EQ(v.errorReason, a.getErrorReason());
    };

    ASSERT_EQ(saveBackupHistoryDetailList(&saved, kDetailAccount, kRun), 0);
    BackupFileList run;
    ASSERT_EQ(getBackupHistoryDetailList(&run, kDetailAccount, kRun, kAll, kAll, -1, -1), 0);
    same(run, false);
    int64_t count = 0, index = 0;
    // The count is handed out separately from the calls, so both are checked: the number reported
    // and the number of entries really visited, which also numbers them for the comparison.
    ASSERT_EQ(visitBackupHistoryDetailList(kDetailAccount, kRun, &count,
                                           [&](const BackupListEntryView& v) { visited(v, index++); }),
              0);
    EXPECT_EQ(count, saved.getCount());
    EXPECT_EQ(index, saved.getCount());

    const char suffix[] = "_20200102030405.dat";
    const std::string mergedPath = account(kDetailAccount, std::string("QVDBackupHistoryFileMergedList") + suffix);
    // The same entries are saved in the merged place and must come back through its own loader and
    // visitor, which find the file by account and suffix.
    ASSERT_EQ(saveBackupHistorySeikikaDetailList(&saved, mergedPath.c_str(), kDetailAccount, kRun), 0);
    BackupFileList merged;
    std::string path;
    ASSERT_EQ(getBackupHistoryMergedList_New(&merged, suffix, kAll, &path, kDetailAccount, kAll, -1, -1), 0);
    same(merged, false);
    index = 0;
    ASSERT_EQ(visitBackupHistoryMergedList(suffix, &path, kDetailAccount, &count,
                                           [&](const BackupListEntryView& v) { visited(v, index++); }),
              0);
    EXPECT_EQ(index, saved.getCount());

    ASSERT_EQ(saveRestoreHistoryDetailList(&saved, kDetailAccount, kRun), 0);
    BackupFileList restore;
    ASSERT_EQ(getRestoreHistoryDetailList(&restore, kDetailAccount, kRun, -1, -1), 0);
    same(restore, true);
}

TEST_F(HistoryDetailFiles, FiltersAndCounts) {
    BackupFileList list;
    fillBackup(&list, 10);
    ASSERT_EQ(saveBackupHistoryDetailList(&list, kDetailAccount, kRun), 0);
    struct Case {
        const char* what;
        std::vector<char> status;
        std::vector<char> error;
        std::vector<int> entries;
    };
    // '0' ends a filter, or opens it when it stands first. An entry must pass both filters:
    // statuses '2' and '4' give 1, 4 and 7, and reason '1' leaves 1 and 4. Status '5' also covers
    // entries with no status, so entry 3 passes with 2 and 9, while a byte 0 in the filter matches
    // entry 3 alone. With all seven places used there is no '0' to end at, and the reader must
    // stop after the seventh.
    const Case cases[] = {
        {"everything", {'0'}, {'0'}, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9}},
        {"done only", {'1', '0'}, {'0'}, {0, 5, 8}},
        {"not run covers no status", {'5', '0'}, {'0'}, {2, 3, 9}},
        {"cancelled and no reason", {'0'}, {'1', 0, '0'}, {0, 1, 3, 4, 5, 6, 8, 9}},
        {"both filters", {'2', '4', '0'}, {'1', '0'}, {1, 4}},
        {"seven values without '0'", {'1', '2', '3', '4', 'x', 'y', 'z'}, {'0'}, {0, 1, 4, 5, 6, 7, 8}},
        {"byte 0 in the status filter", {0, '0'}, {'0'}, {3}},
        {"nothing passes", {'9', '0'}, {'0'}, {}},
    };
    for (const Case& c : cases) {
        std::vector<char> status = c.status, error = c.error;
        // Filters are arrays of seven bytes, so the short lists of the cases are filled up with
        // '0', the end value.
        status.resize(7, '0');
        error.resize(7, '0');
        uint64_t count = 99;
        ASSERT_EQ(getBackupHistoryDetailCount(&count, kDetailAccount, kRun, status.data(), error.data()), 0);
        EXPECT_EQ(count, c.entries.size()) << c.what;
        BackupFileList page;
        ASSERT_EQ(getBackupHistoryDetailList(&page, kDetailAccount, kRun, status.data(), error.data(), -1, -1), 0);
        std::vector<std::string> expected;
        for (int i : c.entries) expected.push_back(backupEntry(i).getFileRelativePath());
        EXPECT_EQ(relativePaths(page), expected) << c.what;
    }
}

TEST_F(HistoryDetailFiles, PagingCountsPassingEntries) {
    BackupFileList list;
    fillBackup(&list, 250);
    ASSERT_EQ(saveBackupHistoryDetailList(&list, kDetailAccount, kRun), 0);
    const char done[7] = {'1', '0', '0', '0', '0', '0', '0'};  // entries 0, 5, 8, 10, 15, 18, ...
    BackupFileList page;
    // The start index counts entries that pass the filter, not entries of the file: 0 and 5 are
    // skipped, and the next three are 8, 10 and 15.
    ASSERT_EQ(getBackupHistoryDetailList(&page, kDetailAccount, kRun, done, kAll, 3, 2), 0);
    std::vector<std::string> expected;
    for (int i : {8, 10, 15}) expected.push_back(backupEntry(i).getFileRelativePath());
    EXPECT_EQ(relativePaths(page), expected);

    BackupFileList all;
    // Only 50 of the requested 100 are left from index 200 on; a short last page is no error.
    ASSERT_EQ(getBackupHistoryDetailList(&all, kDetailAccount, kRun, kAll, kAll, 100, 200), 0);
    ASSERT_EQ(all.getCount(), 50);
    EXPECT_STREQ(all.getBackupFileData(0)->getFileId(), "id200");
    // Reading stops once the page holds the maximum or more: 0 and negative
    // maximums other than -1 still deliver the page's first entry.
    const struct {
        int64_t maxCount;
        const char* firstId;
    } smallest[] = {{0, "id7"}, {-2, "id7"}, {-100, "id7"}};
    for (const auto& c : smallest) {
        SCOPED_TRACE(c.maxCount);
        BackupFileList one;
        ASSERT_EQ(getBackupHistoryDetailList(&one, kDetailAccount, kRun, kAll, kAll, c.maxCount, 7), 0);
        ASSERT_EQ(one.getCount(), 1);
        EXPECT_STREQ(one.getBackupFileData(0)->getFileId(), c.firstId);
    }
}

TEST_F(HistoryDetailFiles, DamagedListsDeliverNothing) {
    const std::string whole = backupFile(4);
    struct Case {
        const char* what;
        std::string bytes;
    };
    // The cut removes target, status and reason of the fourth entry and two bytes of its last
    // path. The huge count has only four entries behind it. A string of 5000 bytes is above the
    // limit and counts as damage. In each case the three or four good entries must not be
    // delivered in part.
    const Case cases[] = {
        {"cut before the last entry", whole.substr(0, whole.size() - 5)},
        {"huge count", Bytes().i32(0x7FFFFFFF).raw(whole.substr(4))},
        {"string above 4096", Bytes().i32(1).str(std::string(5000, 'p')).raw(whole.substr(4))},
    };
    for (const Case& c : cases) {
        writeFile(backupPath(), c.bytes);
        BackupFileList list;
        // The list starts with one entry of its own, so a count of 1 afterwards shows both that
        // nothing was added and that nothing was lost.
        fillBackup(&list, 1, 100);
        ASSERT_EQ(getBackupHistoryDetailList(&list, kDetailAccount, kRun, kAll, kAll, -1, -1), 0);
        EXPECT_EQ(list.getCount(), 1) << c.what;
        uint64_t count = 99;
        ASSERT_EQ(getBackupHistoryDetailCount(&count, kDetailAccount, kRun, kAll, kAll), 0);
        // Set to 99 before, the count must be actively reset to 0; the return code gives no hint,
        // as it is 0 for damaged lists too.
        EXPECT_EQ(count, 0u) << c.what;
        EXPECT_TRUE(logHas("(RUREV235)")) << c.what;
    }
    // Stored count 4 with both filters open, all entries there.
    writeFile(backupPath(), whole);
    uint64_t count = 0;
    ASSERT_EQ(getBackupHistoryDetailCount(&count, kDetailAccount, kRun, kAll, kAll), 0);
    EXPECT_EQ(count, 4u);
}

TEST_F(HistoryDetailFiles, InPlaceUpdateChangesExactlyTwoBytes) {
    BackupFileList list;
    fillBackup(&list, 10);
    ASSERT_EQ(saveBackupHistoryDetailList(&list, kDetailAccount, kRun), 0);
    const std::string before = test::readWholeFile(backupPath());

    // Entry 5 had status '1' and no reason. Both new values differ from the old ones, so both
    // bytes must turn up in the comparison.
    list.getBackupFileData(5)->setStatus('2');
    list.getBackupFileData(5)->setErrorReason('4');
    ASSERT_EQ(updateBackupHistoryDetailList(&list, kDetailAccount, kRun, 5), 0);
    const std::string after = test::readWholeFile(backupPath());
    ASSERT_EQ(after.size(), before.size());
    std::vector<size_t> changed;
    for (size_t i = 0; i < before.size(); ++i) {
        if (before[i] != after[i]) changed.push_back(i);
    }
    // Entry 5 starts at 4 + 5 * 142 = 714 and its status lies 140 bytes further, at 854, followed
    // by the reason at 855.
    const size_t position = static_cast<size_t>(list.getBackupFileData(5)->getDetailFilePos());
    EXPECT_EQ(changed, (std::vector<size_t>{position, position + 1}));

    BackupFileList loaded;
    ASSERT_EQ(getBackupHistoryDetailList(&loaded, kDetailAccount, kRun, kAll, kAll, -1, -1), 0);
    for (int i = 0; i < 10; ++i) {
        EXPECT_EQ(loaded.getBackupFileData(i)->getStatus(), i == 5 ? '2' : kStatuses[i]);
        EXPECT_EQ(loaded.getBackupFileData(i)->getErrorReason(), i == 5 ? '4' : kReasons[i]);
    }

    // An entry read back has no position; an index outside the list either.
    loaded.getBackupFileData(1)->setStatus('3');
    // Loading does not fill in positions, so an entry has to be saved or appended through its list
    // before it can be updated in place.
    EXPECT_EQ(updateBackupHistoryDetailList(&loaded, kDetailAccount, kRun, 1), 9005);
    EXPECT_EQ(updateBackupHistoryDetailList(&list, kDetailAccount, kRun, 10), 9005);
    EXPECT_EQ(updateBackupHistoryDetailList(&list, kDetailAccount, kRun, -1), 9005);
    // A position past the end of the file never grows it.
    list.getBackupFileData(2)->setDetailFilePos(static_cast<int64_t>(after.size()) - 1);
    // The position is the last byte of the file. The status would still fit there but the reason
    // would land one byte behind the end, so the pair is refused as a whole.
    EXPECT_EQ(updateBackupHistoryDetailList(&list, kDetailAccount, kRun, 2), 9005);
    EXPECT_EQ(test::readWholeFile(backupPath()), after);
    // No file: nothing to update.
    EXPECT_EQ(updateBackupHistoryDetailList(&list, kDetailAccount, "otherrun", 5), 0);
}

TEST_F(HistoryDetailFiles, KnownPositionsAreKeptAndAFailedSaveSetsNone) {
    BackupFileList list;
    fillBackup(&list, 3);
    // A made-up position, far from any the save would work out, so it can be recognised after the
    // save.
    list.getBackupFileData(0)->setDetailFilePos(12345);
    setSafeSaveFailureHook([](SafeSaveStep step) { return step == SafeSaveStep::Rename; });
    EXPECT_NE(saveBackupHistoryDetailList(&list, kDetailAccount, kRun), 0);
    setSafeSaveFailureHook(nullptr);
    // Positions may be set only once the new file is in place. Otherwise a later update would
    // write at offsets that belong to a file that was never put there.
    EXPECT_EQ(list.getBackupFileData(1)->getDetailFilePos(), -1);
    EXPECT_EQ(list.getBackupFileData(2)->getDetailFilePos(), -1);

    ASSERT_EQ(saveBackupHistoryDetailList(&list, kDetailAccount, kRun), 0);
    // The save fills in only positions that were still unset: entry 0 keeps 12345, the other two
    // get real ones.
    EXPECT_EQ(list.getBackupFileData(0)->getDetailFilePos(), 12345);
    EXPECT_GT(list.getBackupFileData(1)->getDetailFilePos(), 0);
}

TEST_F(HistoryDetailFiles, FailureAtAnySaveStepLeavesALoadableList) {
    for (SafeSaveStep failing : test::allSafeSaveSteps()) {
        test::removeTree(test::dataFolder());
        writeFile(backupPath(), backupFile(2));
        BackupFileList list;
        fillBackup(&list, 3);
        setSafeSaveFailureHook([&](SafeSaveStep step) { return step == failing; });
        int code = saveBackupHistoryDetailList(&list, kDetailAccount, kRun);
        setSafeSaveFailureHook(nullptr);
        // The return code must tell the truth in both directions: 0 means the new list of three is
        // there, anything else that the old list of two is untouched. Nothing in between may be
        // found.
        EXPECT_EQ(test::readWholeFile(backupPath()), backupFile(code == 0 ? 3 : 2)) << static_cast<int>(failing);
        BackupFileList loaded;
        ASSERT_EQ(getBackupHistoryDetailList(&loaded, kDetailAccount, kRun, kAll, kAll, -1, -1), 0);
        EXPECT_EQ(loaded.getCount(), code == 0 ? 3 : 2);
    }
}

TEST_F(HistoryDetailFiles, RestoreListWithAndWithoutMarker) {
    BackupFileList list;
    fillRestore(&list, 4);
    ASSERT_EQ(saveRestoreHistoryDetailList(&list, kDetailAccount, kRun), 0);
    EXPECT_EQ(test::readWholeFile(restorePath()), restoreFile(4, true));
    // Marker and count take 8 bytes, so the status of entry 0 lies at 8 + 19 - 2 = 25.
    EXPECT_EQ(list.getBackupFileData(0)->getDetailFilePos(), 8 + restoreEntryBytes(0).size() - 2);

    for (bool marker : {true, false}) {
        // Both forms hold the same entries, so count and page must not depend on the marker; the
        // reader has to tell them apart by the first four bytes.
        writeFile(restorePath(), restoreFile(4, marker));
        uint64_t count = 0;
        ASSERT_EQ(getRestoreHistoryDetailCount(&count, kDetailAccount, kRun), 0);
        EXPECT_EQ(count, 4u);
        BackupFileList loaded;
        // At most two entries from index 1 on: files 1 and 2.
        ASSERT_EQ(getRestoreHistoryDetailList(&loaded, kDetailAccount, kRun, 2, 1), 0);
        EXPECT_EQ(relativePaths(loaded), (std::vector<std::string>{"復元/file1", "復元/file2"}));
        EXPECT_TRUE(loaded.getBackupFileData(1)->getTargetFlg() == false);
        EXPECT_EQ(loaded.getBackupFileData(0)->getStatus(), kStatuses[1]);
        EXPECT_EQ(loaded.getBackupFileData(0)->getErrorReason(), kReasons[1]);
    }
    // The next save writes the marker.
    BackupFileList loaded;
    ASSERT_EQ(getRestoreHistoryDetailList(&loaded, kDetailAccount, kRun, -1, -1), 0);
    // The entries came from a file and had no positions. This save gives them some, and the update
    // of entry 3 further down relies on it.
    ASSERT_EQ(saveRestoreHistoryDetailList(&loaded, kDetailAccount, kRun), 0);
    EXPECT_EQ(test::readWholeFile(restorePath()), restoreFile(4, true));

    // Updates work in restore lists as well.
    loaded.getBackupFileData(3)->setStatus('1');
    loaded.getBackupFileData(3)->setErrorReason(0);
    ASSERT_EQ(updateRestoreHistoryDetailList(&loaded, kDetailAccount, kRun, 3), 0);
    BackupFileList again;
    ASSERT_EQ(getRestoreHistoryDetailList(&again, kDetailAccount, kRun, -1, -1), 0);
    EXPECT_EQ(again.getBackupFileData(3)->getStatus(), '1');

    // The length is given because of the zero bytes. The marker is whole but only two of the four
    // count bytes follow, so the count is reset from 7 to 0 and the damage is logged.
    writeFile(restorePath(), std::string("---A\x00\x00", 6));
    uint64_t count = 7;
    ASSERT_EQ(getRestoreHistoryDetailCount(&count, kDetailAccount, kRun), 0);
    EXPECT_EQ(count, 0u);
    EXPECT_TRUE(logHas("(RUREV235)"));
}

TEST_F(HistoryDetailFiles, AppendingToARestoreList) {
    BackupFileList first;
    fillRestore(&first, 10);
    ASSERT_EQ(addRestoreHistoryDetailList(&first, kDetailAccount, kRun), 0);  // no list: saved
    EXPECT_EQ(test::readWholeFile(restorePath()), restoreFile(10, true));

    // Numbered from 10, so that the grown file equals one written at once with 13 entries. That
    // comparison also covers the count in the header, which an append has to raise from 10 to 13.
    BackupFileList more;
    fillRestore(&more, 3, 10);
    ASSERT_EQ(addRestoreHistoryDetailList(&more, kDetailAccount, kRun), 0);
    EXPECT_EQ(test::readWholeFile(restorePath()), restoreFile(13, true));
    uint64_t count = 0;
    ASSERT_EQ(getRestoreHistoryDetailCount(&count, kDetailAccount, kRun), 0);
    EXPECT_EQ(count, 13u);

    // The appended entries know their positions.
    more.getBackupFileData(2)->setStatus('2');
    more.getBackupFileData(2)->setErrorReason('5');
    // The append set the positions in the file as it is now, so index 2 of the small list changes
    // entry 12 of the file.
    ASSERT_EQ(updateRestoreHistoryDetailList(&more, kDetailAccount, kRun, 2), 0);
    BackupFileList loaded;
    ASSERT_EQ(getRestoreHistoryDetailList(&loaded, kDetailAccount, kRun, -1, -1), 0);
    ASSERT_EQ(loaded.getCount(), 13);
    EXPECT_STREQ(loaded.getBackupFileData(12)->getFileRelativePath(), "復元/file12");
    EXPECT_EQ(loaded.getBackupFileData(12)->getStatus(), '2');
    EXPECT_EQ(loaded.getBackupFileData(12)->getErrorReason(), '5');
}

// A restore run keeps its list open while it goes: updates through the one
// handle land in the file as they are made, also for entries appended after
// it was opened, and a position outside the file is refused.
TEST_F(HistoryDetailFiles, UpdatesThroughAListKeptOpenAcrossAppends) {
    RunListUpdater updater;
    ASSERT_EQ(updater.open(RunListKind::Restore, kDetailAccount, kRun), 0);
    EXPECT_FALSE(updater.isOpen()) << "no list yet";
    // With no list to write to, an update is accepted and does nothing, the same answer as the
    // update functions give for a missing file.
    EXPECT_EQ(updater.update(10, '1', 0), 0);

    BackupFileList first;
    fillRestore(&first, 4);
    ASSERT_EQ(addRestoreHistoryDetailList(&first, kDetailAccount, kRun), 0);
    // Opening again is needed: the first call found no list, and the updater does not look for one
    // later by itself.
    ASSERT_EQ(updater.open(RunListKind::Restore, kDetailAccount, kRun), 0);
    ASSERT_TRUE(updater.isOpen());
    BackupFileList more;
    fillRestore(&more, 2, 4);
    ASSERT_EQ(addRestoreHistoryDetailList(&more, kDetailAccount, kRun), 0);

    // The second update concerns an entry that did not exist when the list was opened. It works
    // only while an append writes into the same file: one that put a new file in its place would
    // leave the open handle on the old one.
    EXPECT_EQ(updater.update(first.getBackupFileData(1)->getDetailFilePos(), '2', '4'), 0);
    EXPECT_EQ(updater.update(more.getBackupFileData(1)->getDetailFilePos(), '1', 0), 0);
    BackupFileList loaded;
    ASSERT_EQ(getRestoreHistoryDetailList(&loaded, kDetailAccount, kRun, -1, -1), 0);
    ASSERT_EQ(loaded.getCount(), 6);
    EXPECT_EQ(loaded.getBackupFileData(1)->getStatus(), '2');
    EXPECT_EQ(loaded.getBackupFileData(1)->getErrorReason(), '4');
    EXPECT_EQ(loaded.getBackupFileData(5)->getStatus(), '1');

    const std::string before = test::readWholeFile(restorePath());
    EXPECT_EQ(updater.update(-1, '1', 0), 9005);
    // Same bound as for the single updates: the last byte has room for the status but not for the
    // reason behind it.
    EXPECT_EQ(updater.update(static_cast<int64_t>(before.size()) - 1, '1', 0), 9005);
    EXPECT_EQ(test::readWholeFile(restorePath()), before);
    EXPECT_EQ(updater.close(), 0);
}

TEST_F(HistoryDetailFiles, AppendingToOldOrShortRestoreLists) {
    // A list without the marker is written again, whole, with it.
    writeFile(restorePath(), restoreFile(10, false));
    BackupFileList more;
    fillRestore(&more, 3, 10);
    // An append cannot simply add bytes here, because the marker has to go in front and moves all
    // entries by four. The ten old ones are therefore written again along with the three new.
    ASSERT_EQ(addRestoreHistoryDetailList(&more, kDetailAccount, kRun), 0);
    EXPECT_EQ(test::readWholeFile(restorePath()), restoreFile(13, true));
    EXPECT_GT(more.getBackupFileData(0)->getDetailFilePos(), 0);

    // A file too short for the marker and a count is kept aside.
    const std::string shortFile = "---A\x01";
    // Five bytes where marker and count need eight. There is no count to raise, so the append
    // starts a new list with just its own entries and saves the old bytes beside it.
    writeFile(restorePath(), shortFile);
    BackupFileList fresh;
    fillRestore(&fresh, 2);
    ASSERT_EQ(addRestoreHistoryDetailList(&fresh, kDetailAccount, kRun), 0);
    EXPECT_EQ(test::readWholeFile(restorePath()), restoreFile(2, true));
    auto aside = keptAside(restorePath());
    ASSERT_EQ(aside.size(), 1u);
    EXPECT_EQ(test::readWholeFile(aside[0]), shortFile);
}

TEST_F(HistoryDetailFiles, MergedLists) {
    const char suffix[] = "_20200102030405.dat";
    const std::string expectedPath = account(kDetailAccount, "QVDBackupHistoryFileMergedList_20200102030405.dat");
    BackupFileList list;
    std::string path;
    // No merged list yet: the load gives 0 and nothing, but hands out the path, which the save
    // below needs as its target.
    ASSERT_EQ(getBackupHistoryMergedList_New(&list, suffix, kAll, &path, kDetailAccount, kAll, -1, -1), 0);
    EXPECT_EQ(list.getCount(), 0);
    EXPECT_EQ(path, expectedPath);

    fillBackup(&list, 5);
    // Left as if by an interrupted save; the next one must neither stumble over the file nor leave
    // it behind.
    writeFile(path + "tmp", "left over");
    ASSERT_EQ(saveBackupHistorySeikikaDetailList(&list, path.c_str(), kDetailAccount, kRun), 0);
    EXPECT_EQ(test::readWholeFile(path), backupFile(5));
    EXPECT_EQ(test::fileMode(path + "tmp"), -1);
    EXPECT_EQ(test::fileMode(path), 0600);
    // Five entries of 142 bytes and the count make 714, so the last status lies at 712.
    EXPECT_EQ(list.getBackupFileData(4)->getDetailFilePos(), static_cast<int64_t>(backupFile(5).size()) - 2);

    // A merged list that exists but cannot be opened: 1091, and the path is
    // still handed back for the save that follows.
    setOpenAttemptHook([&](const char* opened, int) { return opened == expectedPath ? EACCES : 0; });
    // The hook answers with the error number for this one path and 0 for all others. The text
    // given in is overwritten even though the load fails.
    std::string unreadable = "before";
    BackupFileList nothing;
    EXPECT_EQ(getBackupHistoryMergedList_New(&nothing, suffix, kAll, &unreadable, kDetailAccount, kAll, -1, -1), 1091);
    setOpenAttemptHook(nullptr);
    EXPECT_EQ(unreadable, expectedPath);
    EXPECT_EQ(nothing.getCount(), 0);

    const char done[7] = {'1', '0', '0', '0', '0', '0', '0'};
    BackupFileList page;
    std::string again;
    // The third argument filters by status and the sixth by reason. Of the five statuses '1', '2',
    // '5', none and '4' only the first passes.
    ASSERT_EQ(getBackupHistoryMergedList_New(&page, suffix, done, &again, kDetailAccount, kAll, -1, -1), 0);
    EXPECT_EQ(relativePaths(page), (std::vector<std::string>{backupEntry(0).getFileRelativePath()}));

    // A damaged merged list: 10, nothing delivered; the next save keeps it aside.
    const std::string damaged = backupFile(5).substr(0, 40);
    // Forty bytes end inside the path of the first entry, which would reach to offset 45.
    writeFile(path, damaged);
    BackupFileList none;
    // Here damage has a code of its own, 10, while the lists of a run answer 0 and only log it. A
    // caller handling both kinds must not treat them alike.
    EXPECT_EQ(getBackupHistoryMergedList_New(&none, suffix, kAll, &again, kDetailAccount, kAll, -1, -1), 10);
    EXPECT_EQ(none.getCount(), 0);
    BackupFileList fresh;
    fillBackup(&fresh, 1);
    ASSERT_EQ(saveBackupHistorySeikikaDetailList(&fresh, path.c_str(), kDetailAccount, kRun), 0);
    auto aside = keptAside(path);
    ASSERT_EQ(aside.size(), 1u);
    EXPECT_EQ(test::readWholeFile(aside[0]), damaged);

    // Names and arguments.
    EXPECT_EQ(getBackupHistoryMergedList_New(&none, "/../../x.dat", kAll, &again, kDetailAccount, kAll, -1, -1), 9005);
    // The suffix refused above would lead out of the account's folder. An empty run id or an empty
    // path is refused as well, even though the other arguments are good.
    EXPECT_EQ(saveBackupHistorySeikikaDetailList(&fresh, path.c_str(), kDetailAccount, ""), 9005);
    EXPECT_EQ(saveBackupHistorySeikikaDetailList(&fresh, "", kDetailAccount, kRun), 9005);
}

// Lists written field by field, many times larger than the reader's
// buffer, with texts from empty to the 4096-byte limit (multi-byte ones
// among them), every status and reason, sizes below zero and times beyond
// 2038: a whole load saved again gives the same bytes, and pages read from
// anywhere in the file hold what the file holds there.
TEST_F(HistoryDetailFiles, LargeListsLoadAndSaveByteForByte) {
    constexpr int kEntries = 30000;
    // The last value of each row is outside the usual ones: unknown statuses and reasons must go
    // through a load and a save unchanged.
    const char statuses[] = {'1', '2', '3', '4', '5', 0, 'x'};
    const char reasons[] = {0, '1', '2', '3', '4', '5', '9'};
    auto text = [](const std::string& stem, int n) {
        // Multiples of 101 give an empty text and multiples of 997 one of 4096 bytes. The others
        // repeat up to 36 folder names, so the lengths vary and entries end at ever different
        // places in the reader's buffer.
        if (n % 101 == 0) return std::string();
        if (n % 997 == 0) return std::string(kHistoryStringBytes - 3, 'L') + "字";  // exactly the limit
        std::string out = stem;
        for (int i = 0; i < n % 37; ++i) out += i % 3 == 0 ? "フォルダ/" : "dir/";
        return out + std::to_string(n);
    };
    Bytes backup;
    backup.i32(kEntries);
    Bytes restore;
    restore.raw("---A").i32(kEntries);
    std::vector<std::string> backupEntries, restoreEntries;
    for (int n = 0; n < kEntries; ++n) {
        Bytes b;
        // Each field calls text with a shifted number, so the empty and the longest texts do not
        // fall on one entry together. Sizes are negative up to n = 12, where 12 * 7919 - 100000 is
        // -4972. The first time passes the signed limit at n = 16, the second starts at the
        // highest unsigned value and counts down.
        b.str(text("id", n + 1))
            .str(text("/home/u/", n))
            .str(text("名前", n + 2))
            .i64(static_cast<int64_t>(n) * 7919 - 100000)
            .flag(n % 5 == 0)
            .i32(static_cast<int32_t>(0x7FFFFFF0u + static_cast<uint32_t>(n)))
            .i32(static_cast<int32_t>(0xFFFFFFFFu - static_cast<uint32_t>(n)))
            .flag(n % 11 == 0)
            .str(text("rel/", n + 3))
            .str(text("backup/", n + 4))
            .flag(n % 2 == 1)
            .ch(statuses[n % 7])
            .ch(reasons[(n / 7) % 7]);
        backupEntries.push_back(b);
        backup.raw(b);
        Bytes r;
        r.str(text("復元/", n)).flag(n % 3 == 0).ch(statuses[n % 7]).ch(reasons[(n / 7) % 7]);
        restoreEntries.push_back(r);
        restore.raw(r);
    }
    // Makes sure the texts above still add up to a file far larger than one read, should someone
    // shorten them.
    ASSERT_GT(backup.size(), 4u * 1024 * 1024);
    const char suffix[] = "_20200102030405.dat";
    const std::string mergedPath = account(kDetailAccount, std::string("QVDBackupHistoryFileMergedList") + suffix);

    struct Case {
        const char* what;
        std::string path;
        // Points into the byte strings built above, which must stay unchanged while the cases run.
        // The address also serves below to recognise the restore layout.
        const std::string* bytes;
        const std::vector<std::string>* entries;
        std::function<int(BackupFileList*, int64_t maxCount, int64_t startIndex)> load;
        std::function<int(BackupFileList*)> save;
    };
    const Case cases[] = {
        {"run backup list", backupPath(), &backup.data(), &backupEntries,
         [](BackupFileList* l, int64_t max, int64_t start) {
             return getBackupHistoryDetailList(l, kDetailAccount, kRun, kAll, kAll, max, start);
         },
         [](BackupFileList* l) { return saveBackupHistoryDetailList(l, kDetailAccount, kRun); }},
        {"run restore list", restorePath(), &restore.data(), &restoreEntries,
         [](BackupFileList* l, int64_t max, int64_t start) {
             return getRestoreHistoryDetailList(l, kDetailAccount, kRun, max, start);
         },
         [](BackupFileList* l) { return saveRestoreHistoryDetailList(l, kDetailAccount, kRun); }},
        {"merged list", mergedPath, &backup.data(), &backupEntries,
         [&](BackupFileList* l, int64_t max, int64_t start) {
             std::string path;
             return getBackupHistoryMergedList_New(l, suffix, kAll, &path, kDetailAccount, kAll, max, start);
         },
         [&](BackupFileList* l) {
             return saveBackupHistorySeikikaDetailList(l, mergedPath.c_str(), kDetailAccount, kRun);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        writeFile(c.path, *c.bytes);
        {
            // The inner block ends the life of the loaded list before the file is read back and
            // compared as a whole.
            BackupFileList list;
            ASSERT_EQ(c.load(&list, -1, -1), 0);
            ASSERT_EQ(list.getCount(), kEntries);
            ASSERT_EQ(::unlink(c.path.c_str()), 0);  // the save writes the file anew, from the list alone
            ASSERT_EQ(c.save(&list), 0);
        }
        // Compared with == inside ASSERT_TRUE, since ASSERT_EQ would print both strings of several
        // megabytes on a mismatch.
        ASSERT_TRUE(test::readWholeFile(c.path) == *c.bytes);
        // Pages at the start, across the reader's buffer edges and at the end.
        const int64_t pages[][2] = {{0, 50}, {12345, 700}, {kEntries - 3, 100}};
        // The pair is start and maximum, the reverse of the order in which load takes them. Each
        // round writes the file again because saving the page replaces it. From kEntries - 3 only
        // three entries are left, whatever the maximum.
        for (const auto& [start, max] : pages) {
            writeFile(c.path, *c.bytes);
            BackupFileList page;
            ASSERT_EQ(c.load(&page, max, start), 0);
            const int64_t expected = std::min<int64_t>(max, kEntries - start);
            ASSERT_EQ(page.getCount(), expected);
            // The expected page is put together from the stored bytes of its entries: marker for a
            // restore list only, then the number of entries on the page, then the entries
            // themselves.
            std::string pageBytes = c.bytes == &restore.data() ? "---A" : "";
            Bytes count;
            count.i32(static_cast<int32_t>(expected));
            pageBytes += count.data();
            for (int64_t i = 0; i < expected; ++i) pageBytes += (*c.entries)[static_cast<size_t>(start + i)];
            ASSERT_EQ(c.save(&page), 0);
            EXPECT_TRUE(test::readWholeFile(c.path) == pageBytes) << "page from " << start;
        }
    }
}

// The bytes a backup list entry takes in the file, field by field from
// what the entry holds.
Bytes storedBytes(const BackupFileData& e) {
    // Asking the entry for its values lets the expected bytes follow later changes to it. The
    // casts keep the low 32 bits of the times, as the file does.
    return Bytes()
        .str(e.getFileId())
        .str(e.getFilePath())
        .str(e.getFileName())
        .i64(e.getFileSize())
        .flag(e.getFolderFlg())
        .i32(static_cast<int32_t>(static_cast<uint32_t>(e.getAtime())))
        .i32(static_cast<int32_t>(static_cast<uint32_t>(e.getMtime())))
        .flag(e.getHiddenFlg())
        .str(e.getFileRelativePath())
        .str(e.getBackupRelativePath())
        .flag(e.getTargetFlg())
        .ch(e.getStatus())
        .ch(e.getErrorReason());
}

// A loaded list changed in every way a list is (entries removed at the
// front and inside, others added, the list copied, an entry's texts set
// again) saves exactly the entries it then holds, for texts empty, at the
// 4096-byte limit and multi-byte, in all three layouts.
TEST_F(HistoryDetailFiles, ChangedListsSaveByteForByte) {
    const std::string limit = std::string(kHistoryStringBytes - 3, 'L') + "字";
    std::vector<BackupFileData> added;
    // The second entry's path is "/home/u/" with the limit text from byte 8 on, again 4096 bytes,
    // and its name is the last 3996 of them. So the name is the end of the path, as it is in the
    // third entry.
    for (const auto& [id, path, name] : {std::tuple<std::string, std::string, std::string>{"", "", ""},
                                         {limit, "/home/u/" + limit.substr(8), limit.substr(100)},
                                         {"😀", "/ü/😀", "😀"}}) {
        BackupFileData e = backupEntry(static_cast<int>(added.size()) + 40);
        e.setFileId(id.c_str());
        e.setFilePath(path.c_str());
        e.setFileName(name.c_str());
        e.setFileRelativePath(path.c_str());
        e.setBackupRelativePath(limit.c_str());
        added.push_back(e);
    }
    const char suffix[] = "_20200102030405.dat";
    const std::string mergedPath = account(kDetailAccount, std::string("QVDBackupHistoryFileMergedList") + suffix);
    for (const char* layout : {"run", "merged", "restore"}) {
        SCOPED_TRACE(layout);
        const bool restore = std::string(layout) == "restore";
        BackupFileList loaded;
        std::string path;
        if (restore) {
            writeFile(restorePath(), restoreFile(12, true));
            ASSERT_EQ(getRestoreHistoryDetailList(&loaded, kDetailAccount, kRun, -1, -1), 0);
        } else {
            writeFile(mergedPath, backupFile(12));
            ASSERT_EQ(getBackupHistoryMergedList_New(&loaded, suffix, kAll, &path, kDetailAccount, kAll, -1, -1), 0);
        }
        ASSERT_EQ(loaded.getCount(), 12);
        ASSERT_TRUE(loaded.removeAt(0));
        ASSERT_TRUE(loaded.removeAt(4));  // entry 5 of the file
        for (const BackupFileData& e : added) ASSERT_EQ(loaded.addBackupFileData(&e), 0);
        BackupFileList list;
        // The source is cleared right after copying, so the copy must keep texts that came from
        // the loaded file alive without it.
        ASSERT_EQ(list.copy(&loaded), 0);
        loaded.clear();
        // Set on the copy after the clear: one entry mixes a text given now with others that still
        // come from the file.
        list.getBackupFileData(2)->setFileRelativePath("新しい/場所");
        list.getBackupFileData(3)->setFileId("id-neu");

        std::vector<const BackupFileData*> kept;
        // Collected only now, after the last change, because the expected bytes must describe the
        // list as it will be saved.
        for (const auto& e : list) kept.push_back(e.get());
        Bytes expected;
        if (restore) expected.raw("---A");
        expected.i32(static_cast<int32_t>(kept.size()));
        for (const BackupFileData* e : kept) {
            expected.raw(restore ? Bytes()
                                       .str(e->getFileRelativePath())
                                       .flag(e->getTargetFlg())
                                       .ch(e->getStatus())
                                       .ch(e->getErrorReason())
                                 : storedBytes(*e));
        }
        // Twelve loaded, two removed and three added make 13. Left in front are the entries 1, 2,
        // 3, 4, 6, so entry 6 stands at index 4. Checking this first keeps a wrong list from
        // proving itself, as the expected bytes come from the same list.
        ASSERT_EQ(kept.size(), 13u);
        EXPECT_STREQ(kept[0]->getFileRelativePath(), restore ? "復元/file1" : "docs/ファイル1.txt");
        EXPECT_STREQ(kept[4]->getFileRelativePath(), restore ? "復元/file6" : "docs/ファイル6.txt");
        std::string file;
        if (std::string(layout) == "run") {
            ASSERT_EQ(saveBackupHistoryDetailList(&list, kDetailAccount, kRun), 0);
            file = backupPath();
        } else if (restore) {
            ASSERT_EQ(saveRestoreHistoryDetailList(&list, kDetailAccount, kRun), 0);
            file = restorePath();
        } else {
            ASSERT_EQ(saveBackupHistorySeikikaDetailList(&list, mergedPath.c_str(), kDetailAccount, kRun), 0);
            file = mergedPath;
        }
        EXPECT_TRUE(test::readWholeFile(file) == expected.data());
    }
}

// Running out of memory while a stored list is read gives 9004 (logged) and
// leaves the caller's list as it was; the next read goes through.
TEST_F(HistoryDetailFiles, RunningOutOfMemoryWhileReadingGives9004) {
    const char suffix[] = "_20200102030405.dat";
    const std::string mergedPath = account(kDetailAccount, std::string("QVDBackupHistoryFileMergedList") + suffix);
    writeFile(backupPath(), backupFile(5));
    writeFile(mergedPath, backupFile(5));
    writeFile(restorePath(), restoreFile(5, true));
    const std::function<int(BackupFileList*)> loads[] = {
        [](BackupFileList* l) { return getBackupHistoryDetailList(l, kDetailAccount, kRun, kAll, kAll, -1, -1); },
        [&](BackupFileList* l) {
            std::string path;
            return getBackupHistoryMergedList_New(l, suffix, kAll, &path, kDetailAccount, kAll, -1, -1);
        },
        [](BackupFileList* l) { return getRestoreHistoryDetailList(l, kDetailAccount, kRun, -1, -1); },
    };
    for (size_t k = 0; k < std::size(loads); ++k) {
        SCOPED_TRACE(k);
        // The log is removed for each loader, so the line found below was written by this load and
        // not by the one before.
        test::removeTree(test::dataFolder() + "/QVD.log");
        BackupFileList list;
        // Entries 100 and 101 are in the list beforehand; a load that fails halfway must leave
        // exactly these two.
        fillBackup(&list, 2, 100);
        list_faults::failNextAllocations(1);
        EXPECT_EQ(loads[k](&list), 9004);
        // Set back to 0 before the checks, in case the load did not use up the failure: otherwise
        // some later allocation would fail instead.
        list_faults::failNextAllocations(0);
        EXPECT_TRUE(logHas("(RUREV904)"));
        ASSERT_EQ(list.getCount(), 2);
        EXPECT_STREQ(list.getBackupFileData(1)->getFileId(), "id101");
        ASSERT_EQ(loads[k](&list), 0);
        // The two earlier entries and the five of the file, as loads add to the list and do not
        // replace it.
        EXPECT_EQ(list.getCount(), 7);
    }
}

// Whether the memory at `address` lies in a mapping advised for huge pages:
// its flags in /proc/self/smaps name "hg".
bool advisedForHugePages(const void* address) {
    const auto at = reinterpret_cast<uintptr_t>(address);
    // Each mapping in this file has a head line with its address range, followed by its fields,
    // VmFlags among them. The loop therefore remembers whether the last head line covered the
    // address.
    std::ifstream smaps("/proc/self/smaps");
    bool inside = false;
    for (std::string line; std::getline(smaps, line);) {
        uintptr_t start = 0;
        uintptr_t end = 0;
        // Only a head line gives two hexadecimal numbers joined by a dash. A field such as
        // "AnonHugePages:" begins with a hexadecimal digit too, but there is no dash after it, so
        // fewer than two values are read. The end address is no longer part of the mapping.
        if (std::sscanf(line.c_str(), "%" SCNxPTR "-%" SCNxPTR, &start, &end) == 2) {
            inside = start <= at && at < end;
        } else if (inside && line.rfind("VmFlags:", 0) == 0) {
            // The added blank lets "hg" match as a whole word even as the last flag. The answer is
            // final here, because an address lies in one mapping only.
            return (line + " ").find(" hg ") != std::string::npos;
        }
    }
    return false;
}

// A long list read from its file lies, entries and texts, in memory advised
// for huge pages (on Linux, where the system has them).
TEST_F(HistoryDetailFiles, ALoadedListLiesInMemoryAdvisedForHugePages) {
#ifndef __linux__
    GTEST_SKIP() << "huge pages are advised on Linux only";
#endif
    if (::access("/sys/kernel/mm/transparent_hugepage/enabled", F_OK) != 0) {
        GTEST_SKIP() << "the system has no transparent huge pages";
    }
    constexpr int kEntries = 20000;
    writeFile(backupPath(), backupFile(kEntries));
    const char suffix[] = "_20200102030405.dat";
    const std::string mergedPath = account(kDetailAccount, std::string("QVDBackupHistoryFileMergedList") + suffix);
    writeFile(mergedPath, backupFile(kEntries));
    BackupFileList run;
    ASSERT_EQ(getBackupHistoryDetailList(&run, kDetailAccount, kRun, kAll, kAll, -1, -1), 0);
    BackupFileList merged;
    std::string path;
    ASSERT_EQ(getBackupHistoryMergedList_New(&merged, suffix, kAll, &path, kDetailAccount, kAll, -1, -1), 0);
    for (const BackupFileList* list : {&run, &merged}) {
        ASSERT_EQ(list->getCount(), kEntries);
        // First, middle and last entry are sampled, so a list spread over several blocks of memory
        // is checked in more than its first one.
        for (int64_t i : {0, kEntries / 2, kEntries - 1}) {
            SCOPED_TRACE(i);
            const BackupFileData* e = list->getBackupFileData(i);
            // The entry and its texts are asked separately, as the texts need not lie in the same
            // block as the entry that points to them.
            EXPECT_TRUE(advisedForHugePages(e));
            EXPECT_TRUE(advisedForHugePages(e->getFilePath()));
            EXPECT_TRUE(advisedForHugePages(e->getBackupRelativePath()));
        }
    }
}

TEST_F(HistoryDetailFiles, Arguments) {
    BackupFileList list;
    uint64_t count = 0;
    // Arguments are checked before any file is looked for: none of these lists exists, and a
    // missing one would give 0. The run id "../up" is refused because it would lead out of the
    // account's folder.
    EXPECT_EQ(getBackupHistoryDetailCount(nullptr, kDetailAccount, kRun, kAll, kAll), 9005);
    EXPECT_EQ(getBackupHistoryDetailCount(&count, kDetailAccount, kRun, nullptr, kAll), 9005);
    EXPECT_EQ(getBackupHistoryDetailList(&list, "", kRun, kAll, kAll, -1, -1), 9005);
    EXPECT_EQ(getBackupHistoryDetailList(&list, kDetailAccount, "../up", kAll, kAll, -1, -1), 9005);
    EXPECT_EQ(saveBackupHistoryDetailList(nullptr, kDetailAccount, kRun), 9005);
    EXPECT_EQ(saveRestoreHistoryDetailList(&list, kDetailAccount, nullptr), 9005);
    EXPECT_EQ(addRestoreHistoryDetailList(&list, kDetailAccount, ""), 9005);
    EXPECT_EQ(getRestoreHistoryDetailCount(&count, nullptr, kRun), 9005);
    // Missing files: 0 and nothing.
    EXPECT_EQ(getBackupHistoryDetailCount(&count, kDetailAccount, kRun, kAll, kAll), 0);
    EXPECT_EQ(count, 0u);
    EXPECT_EQ(getRestoreHistoryDetailList(&list, kDetailAccount, kRun, -1, -1), 0);
    EXPECT_EQ(list.getCount(), 0);
}

}  // namespace
}  // namespace tenmori
