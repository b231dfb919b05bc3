/*
 * Checks a single history record first (status texts, derived ids, start time, size text, copying,
 * id limits), then the list that holds such records. Expected ids come from the system's md5sum
 * command, so they don't depend on the code under test. Calls that return a code give 0 on success
 * and 9005 when refused, while lookups by a bad index give a null pointer. Two helpers serve the
 * list tests: one builds a record from its three ids, the other flattens a list to a string so its
 * whole order can be compared at once.
 */
#include "core/HistoryData.h"

#include <gtest/gtest.h>

#include <string>

#include "common/TestEnv.h"
#include "core/HistoryList.h"

namespace tenmori {
namespace {

// The text travels through a file, so its bars and non-ASCII bytes never meet the shell; only the
// path is quoted. cut keeps the 32 hex digits and drops the file name, and tr removes the newline,
// leaving a string that compares directly with an id.
std::string md5sum(const std::string& text) {
    test::TempDir dir;
    test::writeWholeFile(dir.file("in"), text);
    return test::runCommand("md5sum '" + dir.file("in") + "' | cut -c1-32 | tr -d '\\n'");
}

TEST(HistoryData, StatusTextTable) {
    struct Case {
        char status;
        // The number 0, not the digit '0', is used in rows without a reason.
        char reason;
        const char* text;
        const char* name;
    };
    // The last two rows pin the fallback: a status outside the table leaves the output alone even
    // when the reason, here '5', is a known one.
    const Case cases[] = {
        {'0', 0, "実行中", "実行中"},
        {'1', 0, "完了", "完了"},
        {'2', '5', "未完了(通信エラー)", "未完了"},
        {'2', '8', "未完了", "未完了"},  // '8' has no word
        {'3', '9', "未実行(不慮の事態)", "未実行"},
        {'4', '1', "待機中(中断)", "待機中"},
        {'2', '2', "未完了(容量不足)", "未完了"},
        {'2', '3', "未完了(禁止文字検出)", "未完了"},
        {'2', '4', "未完了(アクセス不可)", "未完了"},
        {'2', '6', "未完了(メモリ不足)", "未完了"},
        {'2', '7', "未完了(設定内容不正)", "未完了"},
        {'x', '5', "untouched", "untouched"},
        {0, 0, "untouched", "untouched"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.status << "/" << c.reason);
        HistoryData history;
        history.setStatus(c.status);
        history.setErrorStatus(c.reason);
        // Preset so that an output never written can be told from one that was emptied.
        std::string text = "untouched";
        EXPECT_EQ(history.getStatusText(&text), 0);
        EXPECT_EQ(text, c.text);
        std::string name = "untouched";
        EXPECT_EQ(history.getStatusName(&name), 0);
        EXPECT_EQ(name, c.name);
    }
    HistoryData history;
    // A null output is an error, unlike an unknown status, which returned 0 above.
    EXPECT_EQ(history.getStatusText(nullptr), 9005);
    EXPECT_EQ(history.getStatusName(nullptr), 9005);
}

TEST(HistoryData, ClientIdsAreMd5OfTheirTexts) {
    HistoryData history;
    std::string id;
    // All three unset: the word and three bars.
    ASSERT_EQ(history.makeClientRestoreId(&id), 0);
    EXPECT_EQ(id, md5sum("ClientRestoreId|||"));
    // Guards the comparison above: if the command printed nothing, an empty id would match it.
    EXPECT_EQ(id.size(), 32u);

    history.setStartAt("20200301093005");
    history.setFromFileId("fileid123");
    history.setToFolder("/home/u/戻し先");
    ASSERT_EQ(history.makeClientRestoreId(&id), 0);
    // The order of the parts is fixed: start time, source file id, target folder.
    EXPECT_EQ(id, md5sum("ClientRestoreId|20200301093005|fileid123|/home/u/戻し先"));
    std::string other;
    // One second's difference must be enough to give another id.
    history.setStartAt("20200301093006");
    ASSERT_EQ(history.makeClientRestoreId(&other), 0);
    EXPECT_NE(id, other);

    ASSERT_EQ(history.makeClientDeleteId(&id), 0);
    // Only the start time enters this id; the file id and folder are still set here but play no
    // part.
    EXPECT_EQ(id, md5sum("ClientDeleteId|20200301093006"));
    EXPECT_EQ(history.makeClientRestoreId(nullptr), 9005);
    EXPECT_EQ(history.makeClientDeleteId(nullptr), 9005);
}

TEST(HistoryData, StartAtTime) {
    HistoryData history;
    EXPECT_EQ(history.getStartAtTime(), 0);
    history.setStartAt("20200301093005");
    std::tm local{};
    // tm_year counts from 1900 and tm_mon from 0, so 120 and 2 mean March 2020.
    local.tm_year = 120;
    local.tm_mon = 2;
    local.tm_mday = 1;
    local.tm_hour = 9;
    local.tm_min = 30;
    local.tm_sec = 5;
    // Lets mktime decide on daylight saving, so the expected value holds in whatever time zone the
    // test runs.
    local.tm_isdst = -1;
    EXPECT_EQ(history.getStartAtTime(), std::mktime(&local));
    history.setStartAt("");
    EXPECT_EQ(history.getStartAtTime(), 0);
}

TEST(HistoryData, SizeTextAndCopy) {
    HistoryData source;
    source.setFileSize(1536);
    // Setting the size also fills the text: 1536 / 1024 = 1.5.
    EXPECT_STREQ(source.getFileSizeText(), "1.5KB");
    source.setFileSize(-1);  // no text for a negative size: the old one stays
    EXPECT_EQ(source.getFileSize(), -1);
    EXPECT_STREQ(source.getFileSizeText(), "1.5KB");

    source.setFileSize(1048576);
    // Must follow setFileSize, which would otherwise replace this text with its own.
    source.setFileSizeText("given apart");
    // The text fields all get different values, so a copy that mixes two of them up shows.
    source.setAutobackupId("ab");
    source.setClientAutobackupId("cab");
    source.setClientRestoreId("cr");
    source.setClientDeleteId("cd");
    source.setStartAt("20240101000000");
    source.setEndAt("20240101010000");
    source.setFromFolder("/from");
    source.setFromFileId("fid");
    source.setFolderFlg('1');
    source.setToFolder("/to");
    source.setToFolderId("tid");
    source.setFlag(1);
    source.setFileCount(42);
    source.setStatus('2');
    source.setErrorStatus('5');
    source.setExecutionType('1');
    source.setTargetDate("20231231");
    source.setDownloadNotExistFile(true);
    ASSERT_EQ(source.addParentFolderId("p1"), 0);
    ASSERT_EQ(source.addParentFolderId("p2"), 0);
    ASSERT_EQ(source.addDeleteFileId("d1"), 0);

    HistoryData copy;
    // Must be overwritten by "tid", not kept.
    copy.setToFolderId("only in target");
    ASSERT_EQ(copy.copy(&source), 0);
    EXPECT_STREQ(copy.getFileSizeText(), "given apart");  // the source's text wins
    EXPECT_EQ(copy.getFileSize(), 1048576);
    EXPECT_STREQ(copy.getAutobackupId(), "ab");
    EXPECT_STREQ(copy.getClientAutobackupId(), "cab");
    EXPECT_STREQ(copy.getClientRestoreId(), "cr");
    EXPECT_STREQ(copy.getClientDeleteId(), "cd");
    EXPECT_STREQ(copy.getStartAt(), "20240101000000");
    EXPECT_STREQ(copy.getEndAt(), "20240101010000");
    EXPECT_STREQ(copy.getFromFolder(), "/from");
    EXPECT_STREQ(copy.getFromFileId(), "fid");
    EXPECT_EQ(copy.getFolderFlg(), '1');
    EXPECT_STREQ(copy.getToFolder(), "/to");
    EXPECT_STREQ(copy.getToFolderId(), "tid");
    EXPECT_EQ(copy.getFlag(), 1);
    EXPECT_EQ(copy.getFileCount(), 42);
    EXPECT_EQ(copy.getStatus(), '2');
    EXPECT_EQ(copy.getErrorStatus(), '5');
    EXPECT_EQ(copy.getExecutionType(), '1');
    EXPECT_STREQ(copy.getTargetDate(), "20231231");
    EXPECT_TRUE(copy.getDownloadNotExistFile());
    ASSERT_EQ(copy.getParentFolderIdCount(), 2);
    EXPECT_STREQ(copy.getParentFolderId(1), "p2");
    ASSERT_EQ(copy.getDeleteFileIdCount(), 1);
    EXPECT_STREQ(copy.getDeleteFileId(0), "d1");

    // An unset source field empties the target's.
    HistoryData empty;
    ASSERT_EQ(copy.copy(&empty), 0);
    EXPECT_STREQ(copy.getToFolderId(), "");
    EXPECT_EQ(copy.copy(nullptr), 9005);
}

TEST(HistoryData, IdArraysKeepTheirLimits) {
    HistoryData history;
    EXPECT_EQ(history.addParentFolderId(nullptr), 9005);
    for (int i = 0; i < HistoryData::kMaxParentFolderIds; ++i) {
        // Each id is its own index, which lets the last slot be checked below.
        ASSERT_EQ(history.addParentFolderId(std::to_string(i).c_str()), 0);
    }
    EXPECT_EQ(history.addParentFolderId("one too many"), 9005);
    EXPECT_EQ(history.getParentFolderIdCount(), 255);
    for (int i = 0; i < HistoryData::kMaxDeleteFileIds; ++i) {
        // Repeated ids are accepted and each takes a slot.
        ASSERT_EQ(history.addDeleteFileId("d"), 0);
    }
    EXPECT_EQ(history.addDeleteFileId("d"), 9005);
    EXPECT_EQ(history.getDeleteFileIdCount(), 1000);
    // The two nearest bad indexes: one before the first entry and one past the last.
    for (int index : {-1, 255}) EXPECT_EQ(history.getParentFolderId(index), nullptr);
    for (int index : {-1, 1000}) EXPECT_EQ(history.getDeleteFileId(index), nullptr);
    EXPECT_STREQ(history.getParentFolderId(254), "254");

    // A copy never overruns the limit either.
    HistoryData copy;
    // Copying appends to the ids already there: 1 + 255 is one more than fits, so one is dropped,
    // yet copy still returns 0.
    ASSERT_EQ(copy.addParentFolderId("already"), 0);
    ASSERT_EQ(copy.copy(&history), 0);
    EXPECT_EQ(copy.getParentFolderIdCount(), 255);
    EXPECT_STREQ(copy.getParentFolderId(0), "already");
}

HistoryData run(const char* restoreId, const char* autobackupId, const char* deleteId) {
    HistoryData history;
    history.setClientRestoreId(restoreId);
    history.setClientAutobackupId(autobackupId);
    history.setClientDeleteId(deleteId);
    return history;
}

// Joins the restore ids with no separator, so one-letter ids read best.
std::string order(const HistoryList& list) {
    std::string text;
    for (int64_t i = 0; i < list.getCount(); ++i) {
        text += list.getHistoryData(i)->getClientRestoreId();
    }
    return text;
}

TEST(HistoryList, AddsCopiesFirstOrLast) {
    HistoryList list;
    HistoryData a = run("A", "", ""), b = run("B", "", ""), c = run("C", "", "");
    ASSERT_EQ(list.addHistoryData(&a, '2'), 0);
    ASSERT_EQ(list.addHistoryData(&b, '2'), 0);
    // Mode '1' puts the record in front and '2' at the end: A, AB, then CAB.
    ASSERT_EQ(list.addHistoryData(&c, '1'), 0);
    EXPECT_EQ(order(list), "CAB");
    ASSERT_EQ(list.addHistoryData(&c, 'x'), 0);  // any other mode: last
    EXPECT_EQ(order(list), "CABC");
    // The list holds its own copy, so a later change to c must not reach it.
    c.setClientRestoreId("changed");
    EXPECT_EQ(order(list), "CABC");
    EXPECT_EQ(list.addHistoryData(nullptr, '1'), 9005);
    EXPECT_EQ(list.getCount(), 4);
    EXPECT_EQ(list.getHistoryData(-1), nullptr);
    EXPECT_EQ(list.getHistoryData(4), nullptr);
    list.clear();
    EXPECT_EQ(list.getCount(), 0);
}

TEST(HistoryList, FindByKind) {
    HistoryList list;
    HistoryData first = run("r1", "", "d1"), second = run("r2", "a2", ""), third = run("r2", "a3", "d3");
    // Appending makes the indexes 0, 1 and 2 follow the order of declaration.
    for (const HistoryData* h : {&first, &second, &third}) ASSERT_EQ(list.addHistoryData(h, '2'), 0);
    struct Case {
        char kind;
        const char* id;
        int64_t index;
    };
    // Kind '1' compares the restore id, '2' the autobackup id and '3' the delete id. An empty id
    // finds the first record with that field empty: index 0 for '2', index 1 for '3'.
    const Case cases[] = {
        {'1', "r2", 1},                                     // the first match
        {'2', "a3", 2},     {'3', "d1", 0},  {'2', "", 0},  // an unset id compares as ""
        {'3', "", 1},       {'1', "R2", -1},                // case-sensitive
        {'4', "r1", -1},                                    // unknown kind
        {'1', nullptr, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.kind << " " << (c.id ? c.id : "(null)"));
        EXPECT_EQ(list.findHistoryDataIndex(c.kind, c.id), c.index);
        // Compares addresses: the search must return the list's own element, or null where the
        // index is -1.
        EXPECT_EQ(list.findHistoryData(c.kind, c.id), c.index < 0 ? nullptr : list.getHistoryData(c.index));
    }
}

}  // namespace
}  // namespace tenmori
