/*
 * Checks the backup and restore history files from both sides: the exact bytes a save produces,
 * and what a load delivers for bytes built by hand. The backup helpers describe run n twice, as an
 * object and as its stored record, so a test can save the one and compare with the other. A load
 * appends to the list it is given and answers 0 for a missing or damaged file, so the tests look
 * at the list, the log and the copies kept aside as well as the code. The last test makes single
 * save steps fail through a process-wide hook that it has to clear again.
 */
#include "storage/HistoryFiles.h"

#include <gtest/gtest.h>

#include <string>

#include "StorageTestSupport.h"
#include "core/HistoryData.h"
#include "core/HistoryList.h"

namespace tenmori {
namespace {

using test::Bytes;

constexpr char kHistoryAccount[] = "acc-history";

class HistoryFiles : public test::StorageTest {
protected:
    static std::string backupPath() { return account(kHistoryAccount, "QVDBackupHistoryList.dat"); }
    static std::string restorePath() { return account(kHistoryAccount, "QVDRestoreHistoryList.dat"); }

    // Builds run n so that odd and even numbers cover different fields. Run 1 has the id "ab1", an
    // end time and error byte 0; run 0 has neither text and carries error '5'.
    static HistoryData backupRun(int n) {
        HistoryData run;
        const std::string id = std::to_string(n);
        run.setClientAutobackupId(("cab" + id).c_str());
        // The joined text is a temporary that ends with this statement, so the setter has to take
        // it over during the call.
        run.setAutobackupId(n % 2 ? ("ab" + id).c_str() : "");
        run.setStartAt("20240102030405");
        run.setEndAt(n % 2 ? "20240102040506" : "");
        run.setFromFolder(("/home/u/フォルダ" + id).c_str());
        run.setFromFileId("20230101000000");
        run.setFolderFlg(1);
        run.setToFolderId("dest");
        run.setFileCount(n);
        // Five thousand million does not fit in 32 bits, so a size narrowed on its way to the file
        // or back would show.
        run.setFileSize(5000000000LL + n);
        run.setStatus('1');
        run.setErrorStatus(n % 2 ? 0 : '5');
        run.setExecutionType('2');
        return run;
    }
    // Must stay in step with backupRun: the order of the calls is the field order of the record,
    // and the conditions on n are the same. Texts take a four-byte count and their bytes, so an
    // empty one still takes four bytes.
    static Bytes backupBytes(int n) {
        const std::string id = std::to_string(n);
        return Bytes()
            .str("cab" + id)
            .str(n % 2 ? "ab" + id : "")
            .str("20240102030405")
            .str(n % 2 ? "20240102040506" : "")
            .str("/home/u/フォルダ" + id)
            .str("20230101000000")
            .ch(1)
            .str("dest")
            .i32(n)
            .i64(5000000000LL + n)
            .ch('1')
            .ch(n % 2 ? 0 : '5')
            .ch('2');
    }
    // Each run lives for one pass of the loop, so the tests rely on the list keeping its own data.
    static void fillBackupList(HistoryList* list, int count) {
        for (int i = 0; i < count; ++i) {
            HistoryData run = backupRun(i);
            list->addHistoryData(&run, '2');
        }
    }
    // The run count comes first, then the records 0 to count - 1 with nothing between them.
    static std::string backupFile(int count) {
        Bytes bytes;
        bytes.i32(count);
        for (int i = 0; i < count; ++i) bytes.raw(backupBytes(i));
        return bytes;
    }
};

// Two runs are enough to cover both variants of backupRun. The bytes are compared before loading,
// because a save and a load that share a wrong layout would still agree with each other.
TEST_F(HistoryFiles, BackupGoldenBytesAndRoundTrip) {
    HistoryList list;
    fillBackupList(&list, 2);
    ASSERT_EQ(saveBackupHistoryList(&list, kHistoryAccount), 0);
    EXPECT_EQ(test::readWholeFile(backupPath()), backupFile(2));
    EXPECT_EQ(test::fileMode(backupPath()), 0600);

    HistoryList loaded;
    // With -1 for both maximum and start index the whole file is delivered.
    ASSERT_EQ(getBackupHistoryList(&loaded, kHistoryAccount, -1, -1), 0);
    ASSERT_EQ(loaded.getCount(), 2);
    const HistoryData* run = loaded.getHistoryData(1);
    EXPECT_STREQ(run->getClientAutobackupId(), "cab1");
    EXPECT_STREQ(run->getAutobackupId(), "ab1");
    EXPECT_STREQ(run->getEndAt(), "20240102040506");
    EXPECT_STREQ(run->getFromFolder(), "/home/u/フォルダ1");
    EXPECT_STREQ(run->getFromFileId(), "20230101000000");
    EXPECT_EQ(run->getFolderFlg(), 1);
    EXPECT_STREQ(run->getToFolderId(), "dest");
    EXPECT_EQ(run->getFileCount(), 1);
    EXPECT_EQ(run->getFileSize(), 5000000001LL);
    EXPECT_STRNE(run->getFileSizeText(), "");  // derived from the size
    EXPECT_EQ(run->getStatus(), '1');
    EXPECT_EQ(run->getErrorStatus(), 0);
    EXPECT_EQ(loaded.getHistoryData(0)->getErrorStatus(), '5');
    EXPECT_EQ(run->getExecutionType(), '2');
}

// The end time and error status are left unset here, which pins their stored defaults: an empty
// string and a zero byte.
TEST_F(HistoryFiles, RestoreGoldenBytesAndTheLastFlag) {
    HistoryList list;
    HistoryData run;
    run.setClientRestoreId("0123456789abcdef0123456789abcdef");
    run.setStartAt("20240101000000");
    run.setFromFolder("/マイフォルダ/報告");
    run.setFromFileId("F123");
    run.setFolderFlg('1');
    run.setToFolder("/home/u/restore");
    run.setStatus('0');
    run.setExecutionType('2');
    run.setTargetDate("20231231");
    run.setDownloadNotExistFile(true);
    list.addHistoryData(&run, '2');
    ASSERT_EQ(saveRestoreHistoryList(&list, kHistoryAccount), 0);
    // Leaves out the closing flag, so that the loop below can put different last bytes behind the
    // same record.
    const Bytes record = Bytes()
                             .str("0123456789abcdef0123456789abcdef")
                             .str("20240101000000")
                             .str("")
                             .str("/マイフォルダ/報告")
                             .str("F123")
                             .ch('1')
                             .str("/home/u/restore")
                             .ch('0')
                             .ch(0)
                             .ch('2')
                             .str("20231231");
    EXPECT_EQ(test::readWholeFile(restorePath()), Bytes().i32(1).raw(record).flag(true).data());

    // Any other byte than '1' counts as false here, not as damage: with 'Y' the run is still
    // delivered, with its other fields intact.
    for (const auto& [last, expected] : std::vector<std::pair<char, bool>>{{'1', true}, {'0', false}, {'Y', false}}) {
        writeFile(restorePath(), Bytes().i32(1).raw(record).ch(last));
        HistoryList loaded;
        ASSERT_EQ(getRestoreHistoryList(&loaded, kHistoryAccount, -1, -1), 0);
        ASSERT_EQ(loaded.getCount(), 1);
        EXPECT_EQ(loaded.getHistoryData(0)->getDownloadNotExistFile(), expected);
        EXPECT_STREQ(loaded.getHistoryData(0)->getToFolder(), "/home/u/restore");
        EXPECT_STREQ(loaded.getHistoryData(0)->getTargetDate(), "20231231");
    }
}

// An empty list is stored as a bare count of zero, four bytes long. A missing file loads as an
// empty history, while unusable arguments answer 9005.
TEST_F(HistoryFiles, EmptyListsAndArguments) {
    HistoryList empty;
    ASSERT_EQ(saveBackupHistoryList(&empty, kHistoryAccount), 0);
    EXPECT_EQ(test::readWholeFile(backupPath()), std::string(4, '\0'));
    HistoryList loaded;
    EXPECT_EQ(getBackupHistoryList(&loaded, kHistoryAccount, -1, -1), 0);
    EXPECT_EQ(loaded.getCount(), 0);
    EXPECT_EQ(getRestoreHistoryList(&loaded, kHistoryAccount, -1, -1), 0);  // no file

    EXPECT_EQ(getBackupHistoryList(nullptr, kHistoryAccount, -1, -1), 9005);
    EXPECT_EQ(getBackupHistoryList(&loaded, "", -1, -1), 9005);
    EXPECT_EQ(getBackupHistoryList(&loaded, nullptr, -1, -1), 9005);
    EXPECT_EQ(saveRestoreHistoryList(nullptr, kHistoryAccount), 9005);
    EXPECT_EQ(saveRestoreHistoryList(&empty, "../x"), 9005);
    std::string path;
    // Nothing in this test makes the folder run1, so finding it with mode 0700 shows that the call
    // created it for its owner alone.
    EXPECT_EQ(getBackupHistoryFilepath(&path, kHistoryAccount, "run1", "f.dat", 2, true), 0);
    EXPECT_EQ(path, account(kHistoryAccount, "run1/f.dat"));
    EXPECT_EQ(test::fileMode(account(kHistoryAccount, "run1")), 0700);
    EXPECT_EQ(getRestoreHistoryFilepath(&path, kHistoryAccount, nullptr, "", 2, false), 9005);
    EXPECT_EQ(getRestoreHistoryFilepath(&path, kHistoryAccount, "..", "f.dat", 2, false), 9005);
}

// The start index counts runs from 0. With 250 runs, a maximum of 10 from 245 gives runs 245 to
// 249, so five; a start of 300 gives none and still answers 0.
TEST_F(HistoryFiles, Paging) {
    writeFile(backupPath(), backupFile(250));
    struct Case {
        int64_t maxCount;
        int64_t startIndex;
        int first;
        int count;
    };
    const Case cases[] = {
        {100, 100, 100, 100},
        {-1, -1, 0, 250},
        {-1, 0, 0, 250},
        {10, 245, 245, 5},
        {5, 300, 0, 0},
        {1, 249, 249, 1},
        // Reading stops once the page holds the maximum or more: a maximum of
        // 0 or below (but -1) still delivers the first run of the page.
        {0, 0, 0, 1},
        {0, 7, 7, 1},
        {-2, 10, 10, 1},
        {-5, 300, 0, 0},
    };
    for (const Case& c : cases) {
        HistoryList list;
        // Run 999 is in the list beforehand to show that a page is appended. It keeps index 0, so
        // the page lies at 1 to c.count.
        HistoryData earlier = backupRun(999);
        list.addHistoryData(&earlier, '2');
        ASSERT_EQ(getBackupHistoryList(&list, kHistoryAccount, c.maxCount, c.startIndex), 0);
        ASSERT_EQ(list.getCount(), 1 + c.count) << c.maxCount << " " << c.startIndex;
        EXPECT_STREQ(list.getHistoryData(0)->getClientAutobackupId(), "cab999");
        if (c.count > 0) {
            EXPECT_STREQ(list.getHistoryData(1)->getClientAutobackupId(), ("cab" + std::to_string(c.first)).c_str());
            EXPECT_STREQ(list.getHistoryData(c.count)->getClientAutobackupId(),
                         ("cab" + std::to_string(c.first + c.count - 1)).c_str());
        }
    }
}

TEST_F(HistoryFiles, DamagedFileDeliversNothingAndIsKeptAsideBeforeTheNextSave) {
    const std::string whole = backupFile(3);
    // Four bytes for the run count, then the two records before the third. The cut ten bytes
    // further on leaves the "cab2" field whole and ends inside the count of the next string.
    const size_t thirdStart = 4 + backupBytes(0).size() + backupBytes(1).size();
    struct Case {
        const char* what;
        std::string bytes;
    };
    // The second case replaces the count 3 by 4 and keeps the three good records, so the damage
    // shows after they have been read.
    const Case cases[] = {
        {"cut in the third record", whole.substr(0, thirdStart + 10)},
        {"count above the records", Bytes().i32(4).raw(whole.substr(4))},
        {"string longer than 4096", Bytes().i32(1).str(std::string(4097, 'x')).raw(whole)},
        {"short count", std::string(3, '\0')},
    };
    for (const Case& c : cases) {
        // Clears the log and the copy kept aside by the previous case; otherwise the checks below
        // could be met by leftovers.
        test::removeTree(test::dataFolder());
        writeFile(backupPath(), c.bytes);
        HistoryList list;
        // A count that stays at 1 proves two things: the earlier run survives, and good runs read
        // ahead of the damage are not delivered.
        HistoryData earlier = backupRun(7);
        list.addHistoryData(&earlier, '2');
        ASSERT_EQ(getBackupHistoryList(&list, kHistoryAccount, -1, -1), 0) << c.what;
        EXPECT_EQ(list.getCount(), 1) << c.what;
        const std::string log = test::readWholeFile(test::dataFolder() + "/QVD.log");
        EXPECT_NE(log.find("(RUREV235)"), std::string::npos) << c.what;
        EXPECT_NE(log.find(backupPath()), std::string::npos) << c.what;

        HistoryList fresh;
        fillBackupList(&fresh, 1);
        ASSERT_EQ(saveBackupHistoryList(&fresh, kHistoryAccount), 0) << c.what;
        // The save must set the damaged bytes aside unchanged, since the new file takes over their
        // path.
        auto aside = keptAside(backupPath());
        ASSERT_EQ(aside.size(), 1u) << c.what;
        EXPECT_EQ(test::readWholeFile(aside[0]), c.bytes) << c.what;
        EXPECT_EQ(test::readWholeFile(backupPath()), backupFile(1)) << c.what;
        // A whole file is replaced without a copy.
        ASSERT_EQ(saveBackupHistoryList(&fresh, kHistoryAccount), 0) << c.what;
        EXPECT_EQ(keptAside(backupPath()).size(), 1u) << c.what;
    }
}

TEST_F(HistoryFiles, FailureAtAnySaveStepLeavesALoadableFile) {
    for (SafeSaveStep failing : test::allSafeSaveSteps()) {
        test::removeTree(test::dataFolder());
        writeFile(backupPath(), backupFile(2));
        HistoryList list;
        fillBackupList(&list, 3);
        // Fails the one chosen step. The hook refers to the loop variable, so it must not outlive
        // this pass.
        setSafeSaveFailureHook([&](SafeSaveStep step) { return step == failing; });
        int code = saveBackupHistoryList(&list, kHistoryAccount);
        setSafeSaveFailureHook(nullptr);
        const std::string now = test::readWholeFile(backupPath());
        // The code decides which content is right: an error means the old two runs are untouched,
        // and 0 means the new three are in place, even if a step failed.
        if (code != 0) {
            EXPECT_EQ(now, backupFile(2)) << static_cast<int>(failing);
        } else {
            EXPECT_EQ(now, backupFile(3)) << static_cast<int>(failing);
        }
        HistoryList loaded;
        ASSERT_EQ(getBackupHistoryList(&loaded, kHistoryAccount, -1, -1), 0);
        EXPECT_EQ(loaded.getCount(), code != 0 ? 2 : 3) << static_cast<int>(failing);
        // The file replaced here was whole, so no copy may be kept aside.
        EXPECT_TRUE(keptAside(backupPath()).empty());
    }
}

}  // namespace
}  // namespace tenmori
