/*
 * Checks how five per-account records (window, notice, move, widget and active time) are kept as
 * small files in the account's folder. Values travel from setters through save() to the disk, and
 * come back through load() and the getters, usually in a second object for the same account, so
 * that the file is the only link between the two. Other tests write the file by hand first and
 * look at what load() makes of old, odd, short or left-over contents. Success is 0; a busy lock
 * gives 1120 and an unusable account id 9005. Field order, widths and defaults are fixed here, so
 * changing one of them breaks reading of files already saved.
 */
#include <gtest/gtest.h>

#include <ctime>
#include <string>
#include <thread>

#include "StorageTestSupport.h"
#include "core/SafeSave.h"
#include "storage/ActiveTime.h"
#include "storage/MoveSettings.h"
#include "storage/NoticeSettings.h"
#include "storage/WidgetSettings.h"
#include "storage/WindowSettings.h"

namespace tenmori {
namespace {

using test::Bytes;

// Thirteen characters, well below the 32 bytes at which an id is cut, so the folder carries the
// whole id.
constexpr char kAccount[] = "acc0123456789";

class AccountSettingsFiles : public test::StorageTest {
protected:
    static std::string file(const char* name) { return account(kAccount, name); }
};

// Each record written with non-default values, byte for byte, and read back.
TEST_F(AccountSettingsFiles, GoldenBytesAndRoundTrips) {
    {
        WindowSettings window(kAccount);
        ASSERT_EQ(window.init(), 0);
        window.setWindowWidth(1200);
        window.setWindowHeight(700);
        window.setFileNameWidth(400);
        window.setSettingsInfoWidth(90);
        window.setFileSizeWidth(80);
        window.setSaveTimeWidth(150);
        window.setFileListDispMode(2);
        ASSERT_EQ(window.save(), 0);
        // Seven 32-bit integers without header or padding, 28 bytes in all; the order in the file
        // is that of the setters above.
        EXPECT_EQ(test::readWholeFile(file("QVDWindowSettings.dat")),
                  Bytes().i32(1200).i32(700).i32(400).i32(90).i32(80).i32(150).i32(2).data());
        // A fresh object starts from zeros, so the values below can only have come from the file.
        WindowSettings loaded(kAccount);
        ASSERT_EQ(loaded.load(), 0);
        EXPECT_EQ(loaded.getWindowWidth(), 1200);
        EXPECT_EQ(loaded.getWindowHeight(), 700);
        EXPECT_EQ(loaded.getFileNameWidth(), 400);
        EXPECT_EQ(loaded.getSettingsInfoWidth(), 90);
        EXPECT_EQ(loaded.getFileSizeWidth(), 80);
        EXPECT_EQ(loaded.getSaveTimeWidth(), 150);
        EXPECT_EQ(loaded.getFileListDispMode(), 2);
    }
    {
        NoticeSettings notice(kAccount);
        notice.setNoticeFlg(false);
        ASSERT_EQ(notice.save(), 0);
        // The whole record is one character, with no line end.
        EXPECT_EQ(test::readWholeFile(file("QVDNoticeSettings.dat")), "0");
        NoticeSettings loaded(kAccount);
        ASSERT_EQ(loaded.load(), 0);
        EXPECT_FALSE(loaded.getNoticeFlg());
    }
    {
        MoveSettings move(kAccount);
        move.setHideMoveConfirmFlg(true);
        ASSERT_EQ(move.save(), 0);
        EXPECT_EQ(test::readWholeFile(file("QVDMoveSettings.dat")), "1");
        MoveSettings loaded(kAccount);
        ASSERT_EQ(loaded.load(), 0);
        EXPECT_TRUE(loaded.getHideMoveConfirmFlg());
    }
    {
        WidgetSettings widget(kAccount);
        widget.setOptionFlg(false);
        widget.setOptionChar1('7');
        widget.setUploadSetting('2');
        // The folder id field holds 32 bytes, so of these 40 characters the last 8 are lost
        // without an error, both in the file and on reading back.
        widget.setUploadFolderId(std::string(40, 'f').c_str());
        widget.setOptionChar2('9');
        ASSERT_EQ(widget.save(), 0);
        // A cleared option flag is stored as '2' here, while the notice and move records store '0'
        // for false. The id stands between the upload setting and the second option character, so
        // its width decides where that last character is found.
        EXPECT_EQ(test::readWholeFile(file("QVDWidgetSettings.dat")),
                  Bytes().ch('2').ch('7').ch('2').str(std::string(32, 'f')).ch('9').data());
        WidgetSettings loaded(kAccount);
        ASSERT_EQ(loaded.load(), 0);
        EXPECT_FALSE(loaded.getOptionFlg());
        EXPECT_EQ(loaded.getOptionChar1(), '7');
        EXPECT_EQ(loaded.getUploadSetting(), '2');
        EXPECT_EQ(std::string(loaded.getUploadFolderId()), std::string(32, 'f'));
        EXPECT_EQ(loaded.getOptionChar2(), '9');
    }
    {
        ActiveTime active(kAccount);
        active.setYear(2019);
        active.setMonth(10);
        active.setDay(4);
        active.setHour(23);
        active.setMinute(59);
        active.setSecond(30);
        ASSERT_EQ(active.save(), 0);
        EXPECT_EQ(test::readWholeFile(file("QVDActiveTime.dat")),
                  Bytes().i32(2019).i32(10).i32(4).i32(23).i32(59).i32(30).data());
        ActiveTime loaded(kAccount);
        ASSERT_EQ(loaded.load(), 0);
        EXPECT_EQ(loaded.getSecond(), 30);
        // The expected time in the terms of std::tm: years count from 1900, so 2019 is 119, and
        // months from 0, so October is 9. tm_sec stays 0 although 30 was stored, because
        // getDatetime() leaves the seconds out. With tm_isdst at -1, mktime works out daylight
        // saving itself.
        std::tm expected{};
        expected.tm_year = 119;
        expected.tm_mon = 9;
        expected.tm_mday = 4;
        expected.tm_hour = 23;
        expected.tm_min = 59;
        expected.tm_isdst = -1;
        EXPECT_EQ(loaded.getDatetime(), std::mktime(&expected));
    }
    // Folder and file are open to their owner alone, whatever the record.
    EXPECT_EQ(test::fileMode(test::dataFolder() + "/" + kAccount), 0700);
    EXPECT_EQ(test::fileMode(file("QVDActiveTime.dat")), 0600);
}

TEST_F(AccountSettingsFiles, DefaultsWithoutAFile) {
    WindowSettings window(kAccount);
    EXPECT_EQ(window.getWindowWidth(), 0);  // the constructor zeroes, the load sets defaults
    ASSERT_EQ(window.load(), 0);
    EXPECT_EQ(window.getWindowWidth(), 960);
    EXPECT_EQ(window.getWindowHeight(), 640);
    EXPECT_EQ(window.getFileNameWidth(), 375);
    EXPECT_EQ(window.getSettingsInfoWidth(), 85);
    EXPECT_EQ(window.getFileSizeWidth(), 75);
    EXPECT_EQ(window.getSaveTimeWidth(), 140);
    EXPECT_EQ(window.getFileListDispMode(), 1);

    NoticeSettings notice(kAccount);
    ASSERT_EQ(notice.load(), 0);
    EXPECT_TRUE(notice.getNoticeFlg());

    MoveSettings move(kAccount);
    ASSERT_EQ(move.load(), 0);
    EXPECT_FALSE(move.getHideMoveConfirmFlg());

    WidgetSettings widget(kAccount);
    // Before the load the flag is false and the setting a zero byte; a missing file turns them
    // into true and '1'. Code that skips load() therefore sees neither the defaults nor the stored
    // values.
    EXPECT_FALSE(widget.getOptionFlg());
    EXPECT_EQ(widget.getUploadSetting(), '\0');
    ASSERT_EQ(widget.load(), 0);
    EXPECT_TRUE(widget.getOptionFlg());
    EXPECT_EQ(widget.getOptionChar1(), '1');
    EXPECT_EQ(widget.getUploadSetting(), '1');
    EXPECT_STREQ(widget.getUploadFolderId(), "");
    EXPECT_EQ(widget.getOptionChar2(), '1');

    ActiveTime active(kAccount);
    // A missing file is no error here either, but the time has no default other than zeros.
    ASSERT_EQ(active.load(), 0);
    EXPECT_EQ(active.getYear(), 0);
    EXPECT_EQ(active.getSecond(), 0);

    // The loads made the folders and no file.
    EXPECT_EQ(test::fileMode(test::dataFolder() + "/" + kAccount), 0700);
    // A mode of -1 means that there is no such file.
    EXPECT_EQ(test::fileMode(file("QVDWindowSettings.dat")), -1);
}

// While one thread saves the window settings, another cannot take their
// lock: 1120 for its load and its save, and nothing read or written.
TEST_F(AccountSettingsFiles, WindowSettingsBusyAre1120) {
    WindowSettings window(kAccount);
    // 1000 differs from the default of 960, so a busy load that wrongly filled in defaults would
    // show as well.
    window.setWindowWidth(1000);
    int loadWhileSaving = -1;
    int saveWhileSaving = -1;
    // The hook runs inside save(), while the lock is held. Joining the thread there makes both of
    // its calls end before the save goes on. The test for -1 lets only the first step start a
    // thread, and returning false lets the save carry on normally.
    setSafeSaveFailureHook([&](SafeSaveStep) {
        if (loadWhileSaving == -1) {
            std::thread([&] {
                loadWhileSaving = window.load();
                saveWhileSaving = window.save();
            }).join();
        }
        return false;
    });
    ASSERT_EQ(window.save(), 0);
    setSafeSaveFailureHook(nullptr);
    EXPECT_EQ(loadWhileSaving, 1120);
    EXPECT_EQ(saveWhileSaving, 1120);
    EXPECT_EQ(window.getWindowWidth(), 1000);  // the busy load read nothing
    EXPECT_NE(test::readWholeFile(test::dataFolder() + "/QVD.log").find("(RUREV223)"), std::string::npos);
    // Read from the disk once more: the outer save finished in spite of the two refused calls.
    WindowSettings loaded(kAccount);
    ASSERT_EQ(loaded.load(), 0);
    EXPECT_EQ(loaded.getWindowWidth(), 1000);
}

TEST_F(AccountSettingsFiles, WindowWidthRules) {
    // The stored values go into the file; name and info are what the getters must return after the
    // load.
    struct Case {
        int32_t storedName;
        int32_t storedInfo;
        int32_t name;
        int32_t info;
    };
    const Case cases[] = {
        {375, 65, 375, 85},  // the old settings information width
        {375, 66, 375, 66},
        {0, 90, 375, 90},  // a stored 0 gives the default through the getter
        {-3, 0, 375, 85},
    };
    for (const Case& c : cases) {
        // The size width of 0 and the save time width of -1 are the same in every case and must
        // come out as 75 and 140. Only exactly 65 is replaced as an information width; 66 is kept.
        writeFile(file("QVDWindowSettings.dat"),
                  Bytes().i32(900).i32(600).i32(c.storedName).i32(c.storedInfo).i32(0).i32(-1).i32(2));
        WindowSettings window(kAccount);
        ASSERT_EQ(window.load(), 0);
        EXPECT_EQ(window.getFileNameWidth(), c.name);
        EXPECT_EQ(window.getSettingsInfoWidth(), c.info);
        EXPECT_EQ(window.getFileSizeWidth(), 75);
        EXPECT_EQ(window.getSaveTimeWidth(), 140);
    }
}

TEST_F(AccountSettingsFiles, FlagsAreTrueOnlyForOne) {
    // The zero byte is built with a length, since a plain "\0" literal would give an empty string
    // and so a file without the flag.
    for (const auto& [byte, on] : std::vector<std::pair<std::string, bool>>{
             {"1", true}, {"0", false}, {"2", false}, {std::string(1, '\0'), false}}) {
        writeFile(file("QVDNoticeSettings.dat"), byte);
        writeFile(file("QVDWidgetSettings.dat"), Bytes().raw(byte).ch('1').ch('2').str("").ch('1'));
        NoticeSettings notice(kAccount);
        ASSERT_EQ(notice.load(), 0);
        EXPECT_EQ(notice.getNoticeFlg(), on);
        WidgetSettings widget(kAccount);
        ASSERT_EQ(widget.load(), 0);
        EXPECT_EQ(widget.getOptionFlg(), on);
        // The third byte is still read as '2', so an unknown flag value does not spoil the fields
        // after it.
        EXPECT_EQ(widget.getUploadSetting(), '2');
    }
}

TEST_F(AccountSettingsFiles, AccountFolderNames) {
    // A long id names the folder with its first 32 bytes.
    const std::string longId(40, 'a');
    MoveSettings move(longId.c_str());
    EXPECT_EQ(std::string(move.getAccountId()), std::string(32, 'a'));
    ASSERT_EQ(move.save(), 0);
    // Nothing was set before the save, so the flag is written as false.
    EXPECT_EQ(test::readWholeFile(account(std::string(32, 'a'), "QVDMoveSettings.dat")), "0");

    // An id that cannot name one folder is refused; nothing is made.
    for (const char* bad : {"", ".", "..", "../x", "a/b", "/abs"}) {
        MoveSettings settings(bad);
        EXPECT_EQ(settings.save(), 9005) << bad;
        EXPECT_EQ(settings.load(), 9005) << bad;
        std::string path;
        EXPECT_EQ(settings.getFilepath(&path, 2, true), 9005) << bad;
    }
    // The place "../x" would lead to, one level above the data folder.
    EXPECT_EQ(test::fileMode(test::testRoot() + "/home/.local/share/OKT varn/x"), -1);
}

TEST_F(AccountSettingsFiles, ShortFileKeepsWholeFieldsAndIsKeptAside) {
    // Ten bytes: two whole integers and half of the third. Width and height are kept, and the
    // fields from the file name width on get their defaults.
    const std::string shortFile = Bytes().i32(1000).i32(700).raw(std::string(2, '\0'));
    writeFile(file("QVDWindowSettings.dat"), shortFile);
    WindowSettings window(kAccount);
    ASSERT_EQ(window.load(), 0);
    EXPECT_EQ(window.getWindowWidth(), 1000);
    EXPECT_EQ(window.getWindowHeight(), 700);
    EXPECT_EQ(window.getFileNameWidth(), 375);
    EXPECT_EQ(window.getFileListDispMode(), 1);
    ASSERT_EQ(window.save(), 0);
    // After the save the short original is still there, byte for byte, under another name, and the
    // settings file has its full 7 x 4 = 28 bytes again.
    auto aside = keptAside(file("QVDWindowSettings.dat"));
    ASSERT_EQ(aside.size(), 1u);
    EXPECT_EQ(test::readWholeFile(aside[0]), shortFile);
    EXPECT_EQ(test::readWholeFile(file("QVDWindowSettings.dat")).size(), 28u);
}

TEST_F(AccountSettingsFiles, InterruptedSaveLeftovers) {
    const std::string path = file("QVDWindowSettings.dat");
    const std::string old = account(kAccount, "QVDWindowSettings.old");
    const std::string tmp = account(kAccount, "QVDWindowSettings.tmp");

    // Only the ".old" of an interrupted save is there: it is loaded.
    writeFile(old, Bytes().i32(1111).i32(2).i32(3).i32(4).i32(5).i32(6).i32(2));
    // An unfinished ".tmp" must not be taken for settings; the load passes over it and uses the
    // ".old".
    writeFile(tmp, "half");
    WindowSettings window(kAccount);
    ASSERT_EQ(window.load(), 0);
    EXPECT_EQ(window.getWindowWidth(), 1111);

    // The next save leaves only the new file.
    ASSERT_EQ(window.save(), 0);
    EXPECT_EQ(test::fileMode(old), -1);
    EXPECT_EQ(test::fileMode(tmp), -1);
    WindowSettings reloaded(kAccount);
    ASSERT_EQ(reloaded.load(), 0);
    EXPECT_EQ(reloaded.getWindowWidth(), 1111);
}

TEST_F(AccountSettingsFiles, ActiveTimeUpdateSavesTheCurrentTime) {
    ActiveTime active(kAccount);
    const std::time_t before = std::time(nullptr);
    // This both sets the object's fields and writes the file, so the second object must read the
    // same time without a separate save().
    ASSERT_EQ(active.updateDatetime(), 0);
    ActiveTime loaded(kAccount);
    ASSERT_EQ(loaded.load(), 0);
    EXPECT_EQ(loaded.getYear(), active.getYear());
    EXPECT_EQ(loaded.getSecond(), active.getSecond());
    const std::time_t stored = loaded.getDatetime();
    EXPECT_LE(stored, before);
    // The seconds are dropped, so a time saved at 10:15:42 comes back as 10:15:00, 42 seconds
    // early; 120 leaves room for that.
    EXPECT_GT(stored, before - 120);
}

}  // namespace
}  // namespace tenmori
