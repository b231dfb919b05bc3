/*
 * Checks how a BackupSettings record is written to its file, read back and turned into a schedule
 * text. The fixture builds the expected bytes by hand, so the layout is held against an
 * independent copy and not only against the record's own reader. File tests go one of two ways:
 * fill a record, save it and compare the whole file, or place prepared bytes, load them and save
 * again. Bad indexes and null pointers are expected as 9005, while a damaged file still loads with
 * code 0.
 */
#include "storage/BackupSettings.h"

#include <gtest/gtest.h>

#include <string>

#include "StorageTestSupport.h"

namespace tenmori {
namespace {

using test::Bytes;

constexpr char kBackupAccount[] = "acc-backup";

class BackupSettingsFile : public test::StorageTest {
protected:
    static std::string path() { return account(kBackupAccount, "QVDBackupSettings.dat"); }

    static BackupFolderData folder(const char* path, const char* added, const char* id) {
        BackupFolderData data;
        data.setFolderPath(path);
        data.setAddDate(added);
        data.setClientAutobackupId(id);
        return data;
    }

    // The file of the table: flags, kind, weekdays, six times, hidden flag,
    // destination id, folders and (optional) server check byte.
    static Bytes fileBytes(const std::string& days, char kind, bool serverCheck, bool withTail) {
        // The fields carry no tags, so a reader finds each one only by its place: a value added or
        // dropped here shifts everything behind it. The days are seven characters, Monday first,
        // '1' for a chosen day. The times are hour and minute pairs: 9:30, 18:00, and 99 with 99
        // for the unused third slot.
        Bytes bytes;
        bytes.flag(true).ch(kind).raw(days);
        bytes.i32(9).i32(30).i32(18).i32(0).i32(99).i32(99);
        bytes.flag(true).str(std::string(32, 'd'));
        bytes.i32(2);
        bytes.str("/home/u/Documents").str("20200102030405").str("0123456789abcdef0123456789abcdef");
        bytes.str("/home/u/写真").str("20210102030405").str("");
        if (withTail) bytes.flag(serverCheck);
        return bytes;
    }
};

TEST_F(BackupSettingsFile, GoldenBytesAndRoundTrip) {
    BackupSettings settings(kBackupAccount);
    settings.setAutoBackupFlg(true);
    settings.setBackupTimingFlg('2');
    settings.setBackupTimingWeekMonday(true);
    settings.setBackupTimingWeekFriday(true);
    // Slots 1 and 2 get times and slot 3 is left alone, so the 99 and 99 in the expected bytes are
    // a new record's defaults.
    settings.setBackupTimingHour1(9);
    settings.setBackupTimingMin1(30);
    settings.setBackupTimingHour2(18);
    settings.setBackupTimingMin2(0);
    settings.setHideFileBackupFlg(true);
    settings.setServerFileExistsCheckFlg(true);
    // Forty characters go in and 32 are kept, as both the file bytes and the loaded id show.
    settings.setToFolderId(std::string(40, 'd').c_str());
    BackupFolderData first = folder("/home/u/Documents", "20200102030405", "0123456789abcdef0123456789abcdef");
    BackupFolderData second = folder("/home/u/写真", "20210102030405", "");
    ASSERT_EQ(settings.addBackupFolderData(&first), 0);
    ASSERT_EQ(settings.addBackupFolderData(&second), 0);
    ASSERT_EQ(settings.save(), 0);
    EXPECT_EQ(test::readWholeFile(path()), fileBytes("1000100", '2', true, true).data());

    BackupSettings loaded(kBackupAccount);
    ASSERT_EQ(loaded.load(), 0);
    EXPECT_TRUE(loaded.getAutoBackupFlg());
    EXPECT_EQ(loaded.getBackupTimingFlg(), '2');
    EXPECT_TRUE(loaded.getBackupTimingWeekMonday());
    EXPECT_FALSE(loaded.getBackupTimingWeekTuesday());
    EXPECT_TRUE(loaded.getBackupTimingWeekFriday());
    EXPECT_FALSE(loaded.getBackupTimingWeekSunday());
    EXPECT_EQ(loaded.getBackupTimingHour(2), 18);
    EXPECT_EQ(loaded.getBackupTimingMin(3), 99);
    EXPECT_TRUE(loaded.getHideFileBackupFlg());
    EXPECT_TRUE(loaded.getServerFileExistsCheckFlg());
    EXPECT_EQ(loaded.getToFolderId(), std::string(32, 'd'));
    ASSERT_EQ(loaded.getBackupFolderDataCount(), 2);
    EXPECT_STREQ(loaded.getBackupFolderData(1)->getFolderName(), "写真");
    EXPECT_STREQ(loaded.getBackupFolderData(0)->getClientAutobackupId(), "0123456789abcdef0123456789abcdef");
    // The search hands back a pointer to the record's own entry, not a copy, and compares whole
    // paths: the parent "/home/u" finds nothing.
    EXPECT_EQ(loaded.searchBackupFolderData("/home/u/写真"), loaded.getBackupFolderData(1));
    EXPECT_EQ(loaded.searchBackupFolderData("/home/u"), nullptr);
    EXPECT_EQ(loaded.searchBackupFolderDataByClientAutobackupId("0123456789abcdef0123456789abcdef"),
              loaded.getBackupFolderData(0));
    BackupFolderData copy;
    ASSERT_EQ(loaded.copyBackupFolderData(0, &copy), 0);
    EXPECT_STREQ(copy.getAddDate(), "20200102030405");
    EXPECT_EQ(loaded.copyBackupFolderData(2, &copy), 9005);
}

TEST_F(BackupSettingsFile, NewRecordAndSlots) {
    BackupSettings settings(kBackupAccount);
    // A missing file is no error: load gives 0 and the record keeps its defaults, not yet
    // initialized.
    ASSERT_EQ(settings.load(), 0);
    EXPECT_FALSE(settings.isInitialized());
    std::string text = "x";
    ASSERT_EQ(settings.getBackupTimingText(&text), 0);
    EXPECT_EQ(text, "");
    EXPECT_EQ(settings.getBackupTimingHour(1), 0);
    EXPECT_EQ(settings.getBackupTimingMin(1), 0);
    // Slots count from 1 to 3. An unset slot 2 or 3 reads 99, and so do the slots 0 and 4, which
    // do not exist; only slot 1 starts at 0.
    EXPECT_EQ(settings.getBackupTimingHour(2), 99);
    EXPECT_EQ(settings.getBackupTimingMin(3), 99);
    EXPECT_EQ(settings.getBackupTimingHour(4), 99);
    EXPECT_EQ(settings.getBackupTimingMin(0), 99);
    settings.setBackupTimingHour(4, 5);  // no slot 4: nothing changes
    EXPECT_EQ(settings.getBackupTimingHour(3), 99);
    EXPECT_EQ(settings.getBackupTimingText(nullptr), 9005);
    EXPECT_EQ(settings.getBackupFolderData(0), nullptr);
    // Choosing a timing kind is enough to make the record count as initialized; no file is needed.
    settings.setBackupTimingFlg('1');
    EXPECT_TRUE(settings.isInitialized());
}

TEST_F(BackupSettingsFile, ScheduleTexts) {
    struct Case {
        char kind;
        std::string days;
        int32_t times[6];
        std::string text;
    };
    // Kind '2' lists the chosen weekdays, kind '1' says daily and '3' gives no text. Slot 1 is
    // printed whatever it holds, even as 99時07分. A later slot is printed only while the slots
    // before it have an hour other than 99: with 8:00, unset, 20:00 the third time stays out, and
    // the text ends after the two line breaks.
    const Case cases[] = {
        {'2', "1000100", {9, 30, 18, 0, 99, 99}, "毎週月金 09時30分\r\n18時00分\r\n"},
        {'2', "0000011", {7, 5, 99, 99, 99, 99}, "毎週土日 07時05分\r\n\r\n"},
        {'2', "1111111", {1, 2, 3, 4, 5, 6}, "毎週月火水木金土日 01時02分\r\n03時04分\r\n05時06分"},
        {'1', "0000000", {99, 7, 10, 0, 99, 99}, "毎日 99時07分\r\n\r\n"},
        {'1', "0000000", {8, 0, 99, 99, 20, 0}, "毎日 08時00分\r\n\r\n"},
        {'1', "0000000", {8, 0, 12, 0, 20, 0}, "毎日 08時00分\r\n12時00分\r\n20時00分"},
        {'3', "1000000", {8, 0, 99, 99, 99, 99}, ""},
    };
    for (const Case& c : cases) {
        BackupSettings settings(kBackupAccount);
        settings.setBackupTimingFlg(c.kind);
        settings.setBackupTimingWeekMonday(c.days[0] == '1');
        settings.setBackupTimingWeekTuesday(c.days[1] == '1');
        settings.setBackupTimingWeekWednesday(c.days[2] == '1');
        settings.setBackupTimingWeekThursday(c.days[3] == '1');
        settings.setBackupTimingWeekFriday(c.days[4] == '1');
        settings.setBackupTimingWeekSaturday(c.days[5] == '1');
        settings.setBackupTimingWeekSunday(c.days[6] == '1');
        for (int slot = 1; slot <= 3; ++slot) {
            // The times lie as hour and minute pairs: slot 1 takes elements 0 and 1, slot 3 takes
            // 4 and 5.
            settings.setBackupTimingHour(slot, c.times[2 * slot - 2]);
            settings.setBackupTimingMin(slot, c.times[2 * slot - 1]);
        }
        std::string text;
        ASSERT_EQ(settings.getBackupTimingText(&text), 0);
        EXPECT_EQ(text, c.text);
    }
}

TEST_F(BackupSettingsFile, FileWithoutTheServerCheckByte) {
    writeFile(path(), fileBytes("0000000", '1', false, false));
    BackupSettings settings(kBackupAccount);
    // Set before the load, so that the false expected below must come from the load resetting the
    // flag when the byte is absent.
    settings.setServerFileExistsCheckFlg(true);
    ASSERT_EQ(settings.load(), 0);
    EXPECT_FALSE(settings.getServerFileExistsCheckFlg());
    EXPECT_EQ(settings.getBackupFolderDataCount(), 2);
    ASSERT_EQ(settings.save(), 0);
    EXPECT_EQ(test::readWholeFile(path()), fileBytes("0000000", '1', false, true).data());
    EXPECT_TRUE(keptAside(path()).empty());  // an optional tail is no damage
}

TEST_F(BackupSettingsFile, DeletingFolders) {
    BackupSettings settings(kBackupAccount);
    EXPECT_EQ(settings.deleteBackupFolderData(0), 9005);
    EXPECT_EQ(settings.addBackupFolderData(nullptr), 9005);
    for (const char* name : {"/a", "/b", "/c"}) {
        BackupFolderData data = folder(name, "20200101000000", "");
        ASSERT_EQ(settings.addBackupFolderData(&data), 0);
    }
    // Removing the middle entry moves the later one down: "/c" goes from index 2 to 1, so index 2
    // is out of range afterwards.
    ASSERT_EQ(settings.deleteBackupFolderData(1), 0);
    ASSERT_EQ(settings.getBackupFolderDataCount(), 2);
    EXPECT_STREQ(settings.getBackupFolderData(0)->getFolderPath(), "/a");
    EXPECT_STREQ(settings.getBackupFolderData(1)->getFolderPath(), "/c");
    EXPECT_EQ(settings.deleteBackupFolderData(2), 9005);
    EXPECT_EQ(settings.deleteBackupFolderData(-1), 9005);
    ASSERT_EQ(settings.deleteBackupFolderData(0), 0);
    ASSERT_EQ(settings.deleteBackupFolderData(0), 0);
    EXPECT_EQ(settings.getBackupFolderDataCount(), 0);
}

TEST_F(BackupSettingsFile, DamagedFolderList) {
    const std::string whole = fileBytes("1000000", '2', true, true);
    struct Case {
        const char* what;
        std::string bytes;
        int folders;
    };
    Bytes hugeCount;
    hugeCount.flag(true).ch('1').raw("0000000").i32(1).i32(2).i32(99).i32(99).i32(99).i32(99);
    hugeCount.flag(false).str("").i32(0x7FFFFFFF).str("/x").str("1").str("2");
    // The cut takes ten bytes: the server check byte, the four length bytes of the empty client id
    // and five of the fourteen date characters. The second folder is then incomplete and dropped,
    // the first stays. The huge count has one whole folder behind it, which is kept too, so a
    // reader must not reserve memory by the stored count.
    const Case cases[] = {
        {"cut inside the second folder", whole.substr(0, whole.size() - 10), 1},
        {"huge count", hugeCount, 1},
    };
    for (const Case& c : cases) {
        // Clears what the case before kept aside, so that exactly one such file can be expected
        // below.
        test::removeTree(test::dataFolder());
        writeFile(path(), c.bytes);
        BackupSettings settings(kBackupAccount);
        ASSERT_EQ(settings.load(), 0) << c.what;
        EXPECT_EQ(settings.getBackupFolderDataCount(), c.folders) << c.what;
        ASSERT_EQ(settings.save(), 0) << c.what;
        EXPECT_EQ(keptAside(path()).size(), 1u) << c.what;
    }
}

}  // namespace
}  // namespace tenmori
