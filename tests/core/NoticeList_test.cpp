/*
 * Checks how read marks survive in a file per account, and how notices are held next to them in
 * memory. The expected bytes are built by hand from be32 and record, so the format is checked
 * apart from the code that writes it: a count, then for each mark its id and its date, both behind
 * a four-byte length. Tests put such files on disk or read them back, and compare them with what
 * load, save and setReadNotice do and return. The failure hook is not tied to a list, so a test
 * that sets it clears it again before going on.
 */
#include "core/NoticeList.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "common/TestEnv.h"
#include "core/SafeSave.h"

namespace tenmori {
namespace {

using test::readWholeFile;
using test::writeWholeFile;

// Most significant byte first: each cast keeps the low eight bits of the shifted value, so 4097
// (0x1001) gives 00 00 10 01. The braces build the string from four separate chars, so zero bytes
// stay in it and the size is 4 for every value.
std::string be32(uint32_t value) {
    return {static_cast<char>(value >> 24), static_cast<char>(value >> 16), static_cast<char>(value >> 8),
            static_cast<char>(value)};
}

// The lengths count bytes, not characters, and no terminator is stored. The four characters of
// "お知らせ" are 12 bytes in UTF-8, so their length field holds 12.
std::string record(const std::string& id, const std::string& date) {
    return be32(static_cast<uint32_t>(id.size())) + id + be32(static_cast<uint32_t>(date.size())) + date;
}

// Each test uses an account of its own, so the files never meet.
std::string accountFile(const std::string& account) {
    return test::dataFolder() + "/" + account + "/QVDReadNotice.dat";
}

// The mark is a local that is gone on return, so the tests that read it back rely on the list
// holding a copy. A failed ASSERT here leaves only this helper, and the calling test carries on.
void addMark(NoticeList& list, const char* id, const char* date) {
    ReadNoticeData mark;
    mark.setNoticeId(id);
    mark.setReadDate(date);
    ASSERT_EQ(list.addReadNoticeData(&mark), 0);
}

TEST(NoticeList, SavesGoldenBytesAndLoadsThemBack) {
    NoticeList list("acct-golden");
    addMark(list, "12345", "20240101120000");
    addMark(list, "202402", "20240215083000");
    addMark(list, "お知らせ", "20240301000000");
    ASSERT_EQ(list.save(), 0);
    const std::string expected = be32(3) + record("12345", "20240101120000") + record("202402", "20240215083000") +
                                 record("お知らせ", "20240301000000");
    EXPECT_EQ(readWholeFile(accountFile("acct-golden")), expected);
    // 4 + 5 for the id and 4 + 14 for the date.
    EXPECT_EQ(record("12345", "20240101120000").size(), 27u);
    EXPECT_EQ(test::fileMode(accountFile("acct-golden")), 0600);
    EXPECT_EQ(test::fileMode(test::dataFolder() + "/acct-golden"), 0700);

    NoticeList loaded("acct-golden");
    ASSERT_EQ(loaded.load(), 0);
    ASSERT_EQ(loaded.getReadNoticeDataCount(), 3);
    EXPECT_STREQ(loaded.getReadNoticeData(2)->getNoticeId(), "お知らせ");
    EXPECT_STREQ(loaded.getReadNoticeData(2)->getReadDate(), "20240301000000");
    EXPECT_TRUE(loaded.isReadNotice("202402"));
    // "20240" is the beginning of the stored "202402", so a match has to cover the whole id.
    EXPECT_FALSE(loaded.isReadNotice("20240"));
    EXPECT_FALSE(loaded.isReadNotice(nullptr));
    EXPECT_EQ(loaded.getReadNoticeData(3), nullptr);

    // This list never loaded the file, and save writes just what the list holds. The three marks
    // on disk are replaced, not merged, which leaves a bare count of zero.
    NoticeList empty("acct-golden");
    ASSERT_EQ(empty.save(), 0);
    EXPECT_EQ(readWholeFile(accountFile("acct-golden")), be32(0));
}

TEST(NoticeList, LoadWithoutFileCreatesTheAccountFolder) {
    NoticeList list("acct-fresh");
    EXPECT_EQ(list.load(), 0);
    EXPECT_EQ(list.getReadNoticeDataCount(), 0);
    EXPECT_EQ(test::fileMode(test::dataFolder() + "/acct-fresh"), 0700);
    // Loading makes the folder but no file; the file first appears with a save.
    EXPECT_EQ(test::fileMode(accountFile("acct-fresh")), -1);
}

TEST(NoticeList, SetReadNoticeWritesOnce) {
    NoticeList list("acct-mark");
    EXPECT_EQ(list.setReadNotice(""), 9005);
    EXPECT_EQ(list.setReadNotice(nullptr), 9005);
    EXPECT_EQ(test::fileMode(accountFile("acct-mark")), -1);

    int saves = 0;
    // Counts saves by their OpenTmp step and returns false so that no step is made to fail. The
    // lambda refers to a local, so the hook must be cleared before the test ends.
    setSafeSaveFailureHook([&](SafeSaveStep step) {
        if (step == SafeSaveStep::OpenTmp) ++saves;
        return false;
    });
    EXPECT_EQ(list.setReadNotice("m1"), 0);
    // The id is already marked, so this succeeds without a second save.
    EXPECT_EQ(list.setReadNotice("m1"), 0);
    setSafeSaveFailureHook(nullptr);
    EXPECT_EQ(saves, 1);
    const std::string bytes = readWholeFile(accountFile("acct-mark"));
    ASSERT_EQ(bytes.size(), 4u + 4 + 2 + 4 + 14);
    EXPECT_EQ(bytes.substr(0, 10), be32(1) + be32(2) + "m1");
    EXPECT_EQ(bytes.substr(10, 4), be32(14));
    // Only the year is compared, because the clock may have moved on by some seconds since the
    // mark was made.
    EXPECT_EQ(bytes.substr(14, 4), getCurrentDatetimestr().substr(0, 4));
}

TEST(NoticeList, FailedSaveKeepsPreviousFileAndTheMark) {
    NoticeList list("acct-fail");
    ASSERT_EQ(list.setReadNotice("first"), 0);
    const std::string before = readWholeFile(accountFile("acct-fail"));
    // Returning true makes that step fail, here the one named RemoveOld, when the new content has
    // not yet become the account's file for good.
    setSafeSaveFailureHook([](SafeSaveStep step) { return step == SafeSaveStep::RemoveOld; });
    EXPECT_EQ(list.setReadNotice("second"), 1094);
    setSafeSaveFailureHook(nullptr);
    EXPECT_EQ(readWholeFile(accountFile("acct-fail")), before);
    EXPECT_TRUE(list.isReadNotice("second"));  // read until the next login
    NoticeList reloaded("acct-fail");
    // A fresh list knows only the file, so it sees "first" and not the mark that stayed in memory.
    ASSERT_EQ(reloaded.load(), 0);
    EXPECT_EQ(reloaded.getReadNoticeDataCount(), 1);
}

TEST(NoticeList, DamagedFilesGiveAnErrorAndKeepWhatCameBefore) {
    const std::string good = record("a", "20240101000000");
    struct Case {
        const char* name;
        std::string bytes;
        int result;
        int marks;
    };
    // Marks read before the damage stay, but a half-read record does not count: with a good id "a"
    // and a date length past the end, the result is 0 marks. The count is only a claim, so
    // 0x7FFFFFFF before two records gives two marks and then 1092. A text of 4096 bytes loads,
    // while 4097 is refused even though all its bytes are there. Strings with zero bytes need
    // their explicit size, or they would end at the first zero.
    const Case cases[] = {
        {"zero count", be32(0), 0, 0},
        {"negative count", be32(0x80000000u) + good, 0, 0},
        {"trailing bytes ignored", be32(1) + good + "xyz", 0, 1},
        {"empty file", "", 1092, 0},
        {"count cut short", std::string("\0\0", 2), 1092, 0},
        {"fewer records than counted", be32(3) + good, 1092, 1},
        {"huge count", be32(0x7FFFFFFF) + good + good, 1092, 2},
        {"length cut short", be32(2) + good + std::string("\0\0\0", 3), 1092, 1},
        {"text cut short", be32(2) + good + be32(10) + "abc", 1092, 1},
        {"length over 4096", be32(2) + good + be32(4097) + std::string(4097, 'x'), 1092, 1},
        {"negative length", be32(2) + good + be32(0xFFFFFFFFu) + "x", 1092, 1},
        {"date length beyond the end", be32(1) + be32(1) + "a" + be32(0x00100000), 1092, 0},
        {"longest text", be32(1) + record(std::string(4096, 'i'), "d"), 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string folder = test::dataFolder() + "/acct-damaged";
        // All cases share one folder, so files set aside by the case before would otherwise be
        // counted again below.
        test::removeTree(folder);
        std::filesystem::create_directories(folder);
        writeWholeFile(accountFile("acct-damaged"), c.bytes);
        NoticeList list("acct-damaged");
        EXPECT_EQ(list.load(), c.result);
        EXPECT_EQ(list.getReadNoticeDataCount(), c.marks);
        if (c.marks > 0) {
            EXPECT_NE(std::string(list.getReadNoticeData(0)->getNoticeId()), "");
        }

        // The next save keeps a damaged file aside, byte for byte.
        ASSERT_EQ(list.setReadNotice("later"), 0);
        std::vector<std::string> aside;
        for (const auto& entry : std::filesystem::directory_iterator(folder)) {
            if (entry.path().filename().string().find(".damaged-") != std::string::npos) {
                aside.push_back(entry.path().string());
            }
        }
        // Files that load with 0, even those with a negative count or trailing bytes, are simply
        // replaced and leave nothing aside.
        ASSERT_EQ(aside.size(), c.result == 0 ? 0u : 1u);
        if (!aside.empty()) {
            EXPECT_EQ(readWholeFile(aside[0]), c.bytes);
        }
    }
}

TEST(NoticeList, InstalledFileAndOldFileAreUsed) {
    const std::string work = test::executableFolder();
    ::mkdir((work + "/acct-work").c_str(), 0700);
    // A file already present beside the executable is the one loaded, and later saves go back to
    // it.
    writeWholeFile(work + "/acct-work/QVDReadNotice.dat", be32(1) + record("w", "20240101000000"));
    NoticeList list("acct-work");
    ASSERT_EQ(list.load(), 0);
    EXPECT_TRUE(list.isReadNotice("w"));
    ASSERT_EQ(list.setReadNotice("x"), 0);
    // A count of 2 shows that the loaded mark was written again together with the new one.
    EXPECT_EQ(readWholeFile(work + "/acct-work/QVDReadNotice.dat").substr(0, 4), be32(2));
    EXPECT_EQ(test::fileMode(accountFile("acct-work")), -1);  // the data folder's is not made
    test::removeTree(work + "/acct-work");

    // Only the ".old" of an interrupted save is left: it is loaded.
    std::filesystem::create_directories(test::dataFolder() + "/acct-old");
    writeWholeFile(test::dataFolder() + "/acct-old/QVDReadNotice.old", be32(1) + record("kept", "20240101000000"));
    NoticeList old("acct-old");
    ASSERT_EQ(old.load(), 0);
    EXPECT_TRUE(old.isReadNotice("kept"));
}

TEST(NoticeList, UserIdMustNameOneFolder) {
    std::string path = "untouched";
    // None of these names a single folder directly below the data folder: "" and "." stay in it,
    // ".." and "../escape" leave it, and "a/b" goes one level deeper.
    for (const char* id : {"", ".", "..", "../escape", "a/b"}) {
        SCOPED_TRACE(id);
        NoticeList list(id);
        EXPECT_EQ(list.getFilepath(&path, 2, true), 9005);
        // The earlier text is gone, so a caller that overlooks the error cannot go on with a stale
        // path.
        EXPECT_EQ(path, "");
        EXPECT_EQ(list.load(), 9005);
        EXPECT_EQ(list.setReadNotice("n"), 9005);
    }
    // load makes the account folder for a usable id, so this checks that the refusal came before
    // any folder was made.
    EXPECT_EQ(test::fileMode(test::dataFolder() + "/../escape"), -1);

    // At most 32 bytes of an id are kept.
    NoticeList longId("0123456789abcdef0123456789abcdefEXTRA");
    EXPECT_STREQ(longId.getUserId(), "0123456789abcdef0123456789abcdef");
    ASSERT_EQ(longId.getFilepath(&path, 1, false), 0);
    EXPECT_EQ(path, test::executableFolder() + "/0123456789abcdef0123456789abcdef/QVDReadNotice.dat");
    // The id is usable here; the missing output alone gives 9005.
    EXPECT_EQ(longId.getFilepath(nullptr, 1, false), 9005);
}

TEST(NoticeList, NoticesAndTheirCopies) {
    NoticeList list("acct-notices");
    EXPECT_TRUE(list.getFirstFetch());
    NoticeData notice;
    EXPECT_EQ(notice.getThreshold(), -1);
    // The values differ from the defaults so that a field missed in copying would show. The
    // threshold is left alone to see that its default of -1 is carried over too.
    notice.setType('2');
    notice.setNoticeId("77");
    notice.setConfirmed(true);
    notice.setTitle("タイトル");
    notice.setUsedRate(12.5);
    notice.setImageWidth(300);
    notice.setNext(true);
    notice.setDownloadUrlIpv6Solk("https://example.invalid/x");
    notice.setPassword("share-pass");
    ASSERT_EQ(list.addNoticeData(&notice), 0);
    EXPECT_EQ(list.addNoticeData(nullptr), 9005);
    ASSERT_EQ(list.getNoticeDataCount(), 1);
    const NoticeData* copy = list.getNoticeData(0);
    EXPECT_FALSE(copy->getConfirmed());  // the only field a copy leaves out
    EXPECT_EQ(copy->getType(), '2');
    EXPECT_STREQ(copy->getNoticeId(), "77");
    EXPECT_STREQ(copy->getTitle(), "タイトル");
    EXPECT_EQ(copy->getUsedRate(), 12.5);
    EXPECT_EQ(copy->getImageWidth(), 300);
    EXPECT_TRUE(copy->getNext());
    EXPECT_EQ(copy->getThreshold(), -1);
    EXPECT_STREQ(copy->getDownloadUrlIpv6Solk(), "https://example.invalid/x");
    EXPECT_STREQ(copy->getPassword(), "share-pass");
    EXPECT_EQ(list.getNoticeData(-1), nullptr);
    // The count is 1, so index 1 is the first one past the end.
    EXPECT_EQ(list.getNoticeData(1), nullptr);

    // Marks and notices are cleared separately, and each clear must leave the other kind alone.
    addMark(list, "r", "20240101000000");
    list.clearNoticeData();
    EXPECT_EQ(list.getNoticeDataCount(), 0);
    EXPECT_TRUE(list.isReadNotice("r"));  // read marks survive
    list.clearReadNoticeData();
    EXPECT_FALSE(list.isReadNotice("r"));
    list.setFirstFetch(false);
    EXPECT_FALSE(list.getFirstFetch());
}

}  // namespace
}  // namespace tenmori
