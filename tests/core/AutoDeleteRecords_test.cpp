/*
 * Checks the automatic deletion records: folder and file items, the list that holds both, the
 * deletion rule and the two kinds of notice settings. The item test is driven by tables of
 * accessors, which fillTexts and expectTexts share, so source and copy go through the same fields.
 * The other tests set fields by hand and look at what a copy or a clear leaves behind. Across them
 * single texts are replaced by a copy, lists are appended to, and announced counts stay as they
 * were set, whatever is held.
 */
#include <gtest/gtest.h>

#include <vector>

#include "RecordCheck.h"
#include "core/AutoDeleteFileList.h"
#include "core/AutoDeleteMailNoticeList.h"
#include "core/AutoDeleteNoticeSetData.h"
#include "core/AutoDeleteSetData.h"

namespace tenmori {
namespace {

using test::expectTexts;
using test::fillTexts;
using test::TextAccessor;

// The texts folders and files share, for either record type.
template <class R>
std::vector<TextAccessor<R>> sharedFields() {
    // Each name here must exist on both the folder and the file record, or one of the two
    // instantiations does not compile. A field left out of the table is not compared in the item
    // test, so a new shared text needs a line here.
    return {TEXT_ACCESSOR(R, AccountId),
            TEXT_ACCESSOR(R, FileId),
            TEXT_ACCESSOR(R, FilePath),
            TEXT_ACCESSOR(R, FileIdPath),
            TEXT_ACCESSOR(R, FileType),
            TEXT_ACCESSOR(R, ParentFileType),
            TEXT_ACCESSOR(R, StorageSubFolder),
            TEXT_ACCESSOR(R, StorageFolder),
            TEXT_ACCESSOR(R, SaveTime),
            TEXT_ACCESSOR(R, ThumbUrl),
            TEXT_ACCESSOR(R, Nickname),
            TEXT_ACCESSOR(R, LoginId),
            TEXT_ACCESSOR(R, AutoDelete),
            TEXT_ACCESSOR(R, AutoDeletePropriety),
            TEXT_ACCESSOR(R, CountStartDateSet),
            TEXT_ACCESSOR(R, CountStartDate),
            TEXT_ACCESSOR(R, AutoDeleteDate),
            TEXT_ACCESSOR(R, AutoDeleteState),
            TEXT_ACCESSOR(R, RetentionPeriodUnit),
            TEXT_ACCESSOR(R, RetentionPeriod),
            TEXT_ACCESSOR(R, AutoDeleteDays)};
}

std::vector<TextAccessor<AutoDeleteFolderListData>> folderFields() {
    // Starts from the shared table and adds the name, the one text in these tables that is checked
    // for folders alone.
    auto fields = sharedFields<AutoDeleteFolderListData>();
    fields.push_back(TEXT_ACCESSOR(AutoDeleteFolderListData, FolderName));
    return fields;
}

std::vector<TextAccessor<AutoDeleteFileListData>> fileFields() {
    using R = AutoDeleteFileListData;
    auto fields = sharedFields<R>();
    // The elements of the braced list must all have the same type for the loop to compile, which
    // holds because each accessor is made for R.
    for (auto f : {TEXT_ACCESSOR(R, FileName), TEXT_ACCESSOR(R, ModifiedTime), TEXT_ACCESSOR(R, FileSize),
                   TEXT_ACCESSOR(R, Extension), TEXT_ACCESSOR(R, PreviewUrl)}) {
        fields.push_back(f);
    }
    return fields;
}

TEST(AutoDeleteRecords, ItemCopiesCarryEveryText) {
    AutoDeleteFolderListData folder, folderCopy;
    fillTexts(folder, folderFields(), "folder");
    ASSERT_EQ(folderCopy.copy(&folder), kOk);
    expectTexts(folderCopy, folderFields(), "folder");
    EXPECT_EQ(folderCopy.copy(nullptr), kOk);
    // Every text is compared again, because a null source must report success and also leave the
    // filled target untouched.
    expectTexts(folderCopy, folderFields(), "folder");

    AutoDeleteFileListData file, fileCopy;
    fillTexts(file, fileFields(), "file");
    ASSERT_EQ(fileCopy.copy(&file), kOk);
    expectTexts(fileCopy, fileFields(), "file");
    // The source is read back as well: if two setters wrote to the same field, the later text
    // would have replaced the earlier one.
    expectTexts(file, fileFields(), "file");  // no two accessors share a field

    // A field the source lacks ends up empty in the target.
    AutoDeleteFileListData empty;
    // The target is still full from the copy above, so this shows that unset source fields
    // overwrite old texts and are not skipped.
    ASSERT_EQ(fileCopy.copy(&empty), kOk);
    EXPECT_STREQ(fileCopy.getPreviewUrl(), "");
    EXPECT_STREQ(fileCopy.getAccountId(), "");
}

TEST(AutoDeleteRecords, FileListCountsAreWhatTheServiceAnnounced) {
    AutoDeleteFileList list;
    EXPECT_EQ(list.getFileCount(), 0);
    EXPECT_EQ(list.getFolderCount(), 0);
    list.setFolderCount("3");
    AutoDeleteFolderListData folder;
    folder.setFolderName("a");
    ASSERT_EQ(list.createFolderListData(&folder), kOk);
    ASSERT_EQ(list.createFolderListData(&folder), kOk);
    EXPECT_EQ(list.getFolderCount(), 3);
    EXPECT_NE(list.getFolderListData(1), nullptr);
    // Two folders are held and three announced, so index 2 lies below getFolderCount and still
    // gives null.
    EXPECT_EQ(list.getFolderListData(2), nullptr);
    list.setFileCount("x");
    // A count that is not a number reads as 0, the same as one never set.
    EXPECT_EQ(list.getFileCount(), 0);
}

TEST(AutoDeleteRecords, FileListCopyAndClearFileList) {
    AutoDeleteFileList source;
    source.setAutoDeleteYearsLimit("10");
    source.setAutoDeleteDaysLimit("3650");
    source.setAutoDeleteSettingStatus("1");
    source.setNotification("1");
    source.setFolderCount("1");
    source.setFileCount("2");
    AutoDeleteFolderListData folder;
    folder.setFolderName("docs");
    AutoDeleteFileListData file;
    file.setFileName("a.txt");
    source.createFolderListData(&folder);
    source.createFileListData(&file);
    // The same local is renamed and added a second time. The first element must stay "a.txt",
    // which works only if the list keeps its own copy and not the pointer.
    file.setFileName("b.txt");
    source.createFileListData(&file);

    AutoDeleteFileList copy;
    copy.createFileListData(&file);  // the copy appends after this one
    ASSERT_EQ(copy.copy(&source), kOk);
    EXPECT_STREQ(copy.getAutoDeleteYearsLimit(), "10");
    EXPECT_STREQ(copy.getAutoDeleteDaysLimit(), "3650");
    EXPECT_STREQ(copy.getAutoDeleteSettingStatus(), "1");
    EXPECT_STREQ(copy.getNotification(), "1");
    EXPECT_EQ(copy.getFolderCount(), 1);
    // The announced count is taken from the source and not added up: the copy now holds three
    // files, its own and two copied, but reports 2.
    EXPECT_EQ(copy.getFileCount(), 2);
    EXPECT_STREQ(copy.getFolderListData(0)->getFolderName(), "docs");
    // The target's own "b.txt" keeps index 0, and the source's "a.txt" and "b.txt" follow at 1 and
    // 2.
    EXPECT_STREQ(copy.getFileListData(0)->getFileName(), "b.txt");
    EXPECT_STREQ(copy.getFileListData(1)->getFileName(), "a.txt");
    EXPECT_STREQ(copy.getFileListData(2)->getFileName(), "b.txt");

    // Only the held files go. The folders and both announced counts must survive, so getFileCount
    // still gives 2 with no file left.
    copy.clearFileList();
    EXPECT_EQ(copy.getFileListData(0), nullptr);
    ASSERT_NE(copy.getFolderListData(0), nullptr);
    EXPECT_EQ(copy.getFolderCount(), 1);
    EXPECT_EQ(copy.getFileCount(), 2);
}

TEST(AutoDeleteRecords, RuleGettersThatGiveNull) {
    using R = AutoDeleteSetData;
    // One row for each rule field, with its setter and getter as member pointers, so a single loop
    // can put all fields through the same steps. The nullable flag marks getters that give null,
    // and not an empty string, before the field has had a text.
    struct Case {
        const char* name;
        void (R::*set)(const char*);
        const char* (R::*get)() const;
        bool nullable;
    };
    const Case cases[] = {
        {"AutoDeleteType", &R::setAutoDeleteType, &R::getAutoDeleteType, true},
        {"AutoDeleteCaution", &R::setAutoDeleteCaution, &R::getAutoDeleteCaution, true},
        {"CountStartType", &R::setCountStartType, &R::getCountStartType, true},
        {"SavePeriodType", &R::setSavePeriodType, &R::getSavePeriodType, true},
        {"CountStartDate", &R::setCountStartDate, &R::getCountStartDate, false},
        {"SavePeriod", &R::setSavePeriod, &R::getSavePeriod, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new rule for each row, since the null state can be seen only on a field that has not
        // yet held a text.
        R rule;
        if (c.nullable) {
            EXPECT_EQ((rule.*c.get)(), nullptr);
            (rule.*c.set)("");
            // An empty text given to a field that was never filled leaves it null, so a caller
            // cannot tell this apart from not setting it.
            EXPECT_EQ((rule.*c.get)(), nullptr);
        } else {
            EXPECT_STREQ((rule.*c.get)(), "");
        }
        (rule.*c.set)("1");
        EXPECT_STREQ((rule.*c.get)(), "1");
        (rule.*c.set)(nullptr);
        // Once a field has held a text, setting null empties it but does not bring the null state
        // back. This holds for the nullable getters too: unset gives null, then "1" gives "1",
        // then null gives "".
        ASSERT_NE((rule.*c.get)(), nullptr);
        EXPECT_STREQ((rule.*c.get)(), "");

        // A copy of an unset field stays null in a fresh target.
        R unset, copy;
        ASSERT_EQ(copy.copy(&unset), kOk);
        // Comparing the two truth values checks both kinds of field at once: null is required
        // where the row is nullable and forbidden where it is not.
        EXPECT_EQ((copy.*c.get)() == nullptr, c.nullable);
    }
}

TEST(AutoDeleteRecords, RuleCopyIsSeparateAndAppendsIds) {
    AutoDeleteSetData rule;
    rule.setAutoDeleteType("1");
    rule.setAutoDeleteCaution("1");
    rule.setCountStartType("1");
    rule.setCountStartDate("2026/04/01");
    rule.setSavePeriodType("0");
    rule.setSavePeriod("7");
    rule.setFileId("f1");
    rule.setFileId("f2");

    AutoDeleteSetData copy;
    // An id already in the target shows whether the copy appends or replaces: f0 must stay in
    // front of f1 and f2.
    copy.setFileId("f0");
    ASSERT_EQ(copy.copy(&rule), kOk);
    // The source is changed after the copy, so a target that shared its texts or its id list would
    // show the 2030 date, the period "1" or a fourth id.
    rule.setCountStartDate("2030/01/01");
    rule.setSavePeriod("1");
    rule.setFileId("f3");
    EXPECT_STREQ(copy.getAutoDeleteType(), "1");
    EXPECT_STREQ(copy.getAutoDeleteCaution(), "1");
    EXPECT_STREQ(copy.getCountStartType(), "1");
    EXPECT_STREQ(copy.getCountStartDate(), "2026/04/01");
    EXPECT_STREQ(copy.getSavePeriodType(), "0");
    EXPECT_STREQ(copy.getSavePeriod(), "7");
    // One own id plus the two the source held at the time of the copy; f3 came later and must not
    // be counted.
    ASSERT_EQ(copy.getFileIdCount(), 3);
    EXPECT_STREQ(copy.getFileId(0), "f0");
    EXPECT_STREQ(copy.getFileId(1), "f1");
    EXPECT_STREQ(copy.getFileId(2), "f2");
}

TEST(AutoDeleteRecords, MailNoticeListSwitchAndAnnouncedCount) {
    AutoDeleteMailNoticeList list;
    // This getter gives a number, 0 while unset, whereas getNotification of the file list and of
    // the notice setting gives text.
    EXPECT_EQ(list.getNotification(), 0);
    EXPECT_EQ(list.getUserCount(), 0);
    list.setNotification("1");
    list.setUserCount("2");
    AutoDeleteUserData user;
    user.setUserName("佐藤");
    user.setEmail("sato@example.jp");
    ASSERT_EQ(list.createAutoDeleteMailNoticeListData(&user), kOk);
    EXPECT_EQ(list.getNotification(), 1);
    EXPECT_EQ(list.getUserCount(), 2);
    // Two recipients are announced but one is held, so index 1 is null although it lies below
    // getUserCount.
    EXPECT_EQ(list.getAutoDeleteMailNoticeListData(1), nullptr);

    // The copy carries the recipients, the count and the switch.
    AutoDeleteMailNoticeList copy;
    ASSERT_EQ(copy.copy(&list), kOk);
    EXPECT_EQ(copy.getNotification(), 1);
    EXPECT_EQ(copy.getUserCount(), 2);
    EXPECT_STREQ(copy.getAutoDeleteMailNoticeListData(0)->getUserName(), "佐藤");
    EXPECT_STREQ(copy.getAutoDeleteMailNoticeListData(0)->getEmail(), "sato@example.jp");

    // Clearing removes the recipients alone; the announced count and the switch keep their values.
    copy.clear();
    EXPECT_EQ(copy.getCount(), 0);
    EXPECT_EQ(copy.getUserCount(), 2);
    EXPECT_EQ(copy.getNotification(), 1);
}

TEST(AutoDeleteRecords, NoticeSettingCopyKeepsPairsInOrder) {
    AutoDeleteNoticeSetData setting;
    EXPECT_STREQ(setting.getNotification(), "");
    setting.setNotification("1");
    const char* names[] = {"a", "b", "c"};
    const char* mails[] = {"a@example.jp", "", "c@example.jp"};
    for (int i = 0; i < 3; ++i) {
        ASSERT_EQ(setting.setUserName(names[i]), kOk);
        ASSERT_EQ(setting.setEmail(mails[i]), kOk);
    }
    AutoDeleteNoticeSetData copy;
    ASSERT_EQ(copy.copy(&setting), kOk);
    // Changed after the copy, so the "1" expected below also proves that the copy has its own
    // switch.
    setting.setNotification("0");
    EXPECT_STREQ(copy.getNotification(), "1");
    ASSERT_EQ(copy.getUserNameCount(), 3);
    ASSERT_EQ(copy.getEmailCount(), 3);
    for (int i = 0; i < 3; ++i) {
        EXPECT_STREQ(copy.getUserName(i), names[i]);
        EXPECT_STREQ(copy.getEmail(i), mails[i]);
        // This compares the pointers, not the characters: the texts were just found equal, so
        // differing addresses show separate storage, for the empty text at index 1 as well.
        EXPECT_NE(copy.getEmail(i), setting.getEmail(i));  // separate copies
    }
}

}  // namespace
}  // namespace tenmori
