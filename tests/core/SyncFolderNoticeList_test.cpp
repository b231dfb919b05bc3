/*
 * Checks a per-account list of folder ids that is kept in a file with one id per line. Tests seed
 * that file directly, drive a list through add, load, save or remove, and compare the file text
 * afterwards, so order and duplicates are seen as they are stored. Ids come from two sources,
 * folders added as records and ids added by themselves, and a save writes them out together. A
 * hook into the save steps counts writes or makes one fail. It is shared by later saves, so it is
 * taken out again after use.
 */
#include "core/SyncFolderNoticeList.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>

#include "common/TestEnv.h"
#include "core/SafeSave.h"

namespace tenmori {
namespace {

using test::readWholeFile;
using test::writeWholeFile;

// Has to match the path the list builds for the same account, since the tests read and write the
// file behind its back.
std::string syncFile(const std::string& account) {
    return test::dataFolder() + "/" + account + "/QVDSyncFolderUpdateNotice.dat";
}

// The account folder may not exist yet; create_directories accepts one that does.
void writeSyncFile(const std::string& account, const std::string& content) {
    std::filesystem::create_directories(test::dataFolder() + "/" + account);
    writeWholeFile(syncFile(account), content);
}

SyncFolderData folder(const char* id) {
    SyncFolderData data;
    data.setFileId(id);
    return data;
}

// Stored ids keep their place in the file and folder ids follow. With C and A stored and folders A
// and B added, A is already held, so only B is appended and the file reads C, A, B.
TEST(SyncFolderNoticeList, SaveAddsFolderIdsBehindStoredOnes) {
    writeSyncFile("acct-sync", "C\nA\n");
    SyncFolderNoticeList list("acct-sync");
    SyncFolderData a = folder("A"), b = folder("B");
    ASSERT_EQ(list.addSyncFolderData(&a), 0);
    ASSERT_EQ(list.addSyncFolderData(&b), 0);
    ASSERT_EQ(list.loadSyncFolderUpdateNotice(), 0);
    ASSERT_EQ(list.saveSyncFolderUpdateNotice(), 0);
    EXPECT_EQ(readWholeFile(syncFile("acct-sync")), "C\nA\nB\n");
    // Mode 0600 lets only the owner read and write the file.
    EXPECT_EQ(test::fileMode(syncFile("acct-sync")), 0600);

    SyncFolderNoticeList three("acct-sync3");
    for (const char* id : {"id001", "id002", "id003"}) {
        ASSERT_EQ(three.addSyncFolderUpdateNoticeId(id), 0);
    }
    ASSERT_EQ(three.addSyncFolderUpdateNoticeId("id002"), 0);  // held once
    ASSERT_EQ(three.saveSyncFolderUpdateNotice(), 0);
    // Three ids of 5 characters, each with a line feed, make 18 bytes; a repeated id002 would make
    // 24.
    EXPECT_EQ(readWholeFile(syncFile("acct-sync3")).size(), 18u);
    EXPECT_EQ(three.addSyncFolderUpdateNoticeId(nullptr), 9005);

    SyncFolderNoticeList empty("acct-sync-empty");
    ASSERT_EQ(empty.saveSyncFolderUpdateNotice(), 0);
    EXPECT_EQ(readWholeFile(syncFile("acct-sync-empty")), "");
}

TEST(SyncFolderNoticeList, LoadReadsLinesSafely) {
    // The two lengths lie on either side of the limit: 4096 characters are still accepted as an
    // id, 5000 are not. A line that is too long is dropped entirely, because a shortened id would
    // name something else.
    const std::string longLine(5000, 'x');
    const std::string longest(4096, 'y');
    struct Case {
        const char* name;
        std::string content;
        std::string saved;  // what a save writes back afterwards
    };
    const Case cases[] = {
        {"repeated line", "A\nB\nA\n", "A\nB\n"},
        {"last line without a line feed", "A\nB", "A\nB\n"},
        {"empty lines skipped", "\n\nA\n\n", "A\n"},
        {"too long line skipped whole", "A\n" + longLine + "\nB\n", "A\nB\n"},
        {"too long last line", "A\n" + longLine, "A\n"},
        {"longest id kept", longest + "\nB\n", longest + "\nB\n"},
        {"no file content", "", ""},
    };
    // The account is the same throughout, so each pass overwrites the file and starts with a fresh
    // list. What the load kept is seen only through the save that follows.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        writeSyncFile("acct-lines", c.content);
        SyncFolderNoticeList list("acct-lines");
        ASSERT_EQ(list.loadSyncFolderUpdateNotice(), 0);
        ASSERT_EQ(list.saveSyncFolderUpdateNotice(), 0);
        EXPECT_EQ(readWholeFile(syncFile("acct-lines")), c.saved);
    }
}

TEST(SyncFolderNoticeList, RemoveKeepsOrderAndOtherListsSeeTheFile) {
    writeSyncFile("acct-remove", "A\nB\nC\n");
    SyncFolderNoticeList list("acct-remove");
    // No load comes first: the removal works on the file and writes the result back by itself.
    EXPECT_EQ(list.removeSyncFolderUpdateNoticeId("B"), 0);
    EXPECT_EQ(readWholeFile(syncFile("acct-remove")), "A\nC\n");

    int saves = 0;
    // Opening the temporary file marks the start of a save, so counting that step counts saves.
    // Returning false lets the step go ahead.
    setSafeSaveFailureHook([&](SafeSaveStep step) {
        if (step == SafeSaveStep::OpenTmp) ++saves;
        return false;
    });
    EXPECT_EQ(list.removeSyncFolderUpdateNoticeId("not stored"), 0);
    // The hook refers to a local variable and would be called by later saves, so it must be
    // removed before this scope ends.
    setSafeSaveFailureHook(nullptr);
    EXPECT_EQ(saves, 0);  // nothing written
    EXPECT_EQ(list.removeSyncFolderUpdateNoticeId(nullptr), 9005);

    // A list built before another one saved still sees the saved id.
    SyncFolderNoticeList older("acct-remove");
    SyncFolderNoticeList writer("acct-remove");
    SyncFolderData d = folder("D");
    ASSERT_EQ(writer.addSyncFolderData(&d), 0);
    ASSERT_EQ(writer.loadSyncFolderUpdateNotice(), 0);
    ASSERT_EQ(writer.saveSyncFolderUpdateNotice(), 0);
    // This list never loaded anything, so the answer must come from the file as it is now and not
    // from what the list holds.
    EXPECT_TRUE(older.hasSyncFolderUpdateNoticeId("D"));
    EXPECT_TRUE(older.hasSyncFolderUpdateNoticeId("A"));
    EXPECT_FALSE(older.hasSyncFolderUpdateNoticeId("B"));
    EXPECT_FALSE(older.hasSyncFolderUpdateNoticeId(nullptr));

    // A failed save reports 0 and the id stays in the file.
    setSafeSaveFailureHook([](SafeSaveStep step) { return step == SafeSaveStep::Rename; });
    // Returning true for the rename makes the replacement fail, yet the call still returns 0. The
    // return code does not tell a caller that the id is gone; only the file does.
    EXPECT_EQ(older.removeSyncFolderUpdateNoticeId("A"), 0);
    setSafeSaveFailureHook(nullptr);
    EXPECT_EQ(readWholeFile(syncFile("acct-remove")), "A\nC\nD\n");
}

TEST(SyncFolderNoticeList, NoFileAndUnsafeIds) {
    SyncFolderNoticeList list("acct-nofile");
    EXPECT_EQ(list.loadSyncFolderUpdateNotice(), 0);
    // After a load without a file the account folder exists, open to its owner only.
    EXPECT_EQ(test::fileMode(test::dataFolder() + "/acct-nofile"), 0700);
    EXPECT_FALSE(list.hasSyncFolderUpdateNoticeId("x"));

    // As a folder name ".." would lead out of the data folder, so load, save and path building all
    // refuse it with 9005.
    SyncFolderNoticeList unsafe("..");
    EXPECT_EQ(unsafe.loadSyncFolderUpdateNotice(), 9005);
    EXPECT_EQ(unsafe.saveSyncFolderUpdateNotice(), 9005);
    // Starts non-empty so that the emptied result is visible: a refused call leaves no usable path
    // behind.
    std::string path = "x";
    EXPECT_EQ(unsafe.getFilepath(&path, 2, true), 9005);
    EXPECT_EQ(path, "");
}

TEST(SyncFolderNoticeList, FoldersAndCopies) {
    SyncFolderData source;
    source.setFileId("f");
    source.setFilePath("/p");
    source.setFileIdPath("/i");
    // The neighbouring code fields get different characters, so a copy that swaps two of them is
    // caught.
    source.setFileType('d');
    source.setParentFileType('1');
    source.setStorageSubFolder('2');
    source.setStorageFolder('3');
    source.setFolderName("共有");
    source.setCreateDate("20240101000000");
    source.setUpdateDate("20240102000000");
    source.setThumbUrl("https://t.invalid/");
    source.setSyncConfiguration('1');

    SyncFolderNoticeList list("acct-folders");
    ASSERT_EQ(list.addSyncFolderData(&source), 0);
    EXPECT_EQ(list.addSyncFolderData(nullptr), 9005);
    ASSERT_EQ(list.addSyncFolderUpdateNoticeId("old"), 0);
    SyncFolderNoticeList copy("acct-folders-copy");
    // Both lists hold an id of their own, "old" and "dropped", so the file saved later tells whose
    // ids survived the copy.
    ASSERT_EQ(copy.addSyncFolderUpdateNoticeId("dropped"), 0);
    ASSERT_EQ(copy.copy(&list), 0);
    EXPECT_EQ(copy.copy(nullptr), 9005);
    // Stops the test if the folder is missing, because the getter returns null outside 0 to count
    // - 1 and the lines below read through the pointer.
    ASSERT_EQ(copy.getSyncFolderCount(), 1);
    const SyncFolderData* c = copy.getSyncFolderData(0);
    EXPECT_STREQ(c->getFileId(), "f");
    EXPECT_STREQ(c->getFilePath(), "/p");
    EXPECT_STREQ(c->getFileIdPath(), "/i");
    EXPECT_EQ(c->getFileType(), 'd');
    EXPECT_EQ(c->getParentFileType(), '1');
    EXPECT_EQ(c->getStorageSubFolder(), '2');
    EXPECT_EQ(c->getStorageFolder(), '3');
    EXPECT_STREQ(c->getFolderName(), "共有");
    EXPECT_STREQ(c->getCreateDate(), "20240101000000");
    EXPECT_STREQ(c->getUpdateDate(), "20240102000000");
    EXPECT_STREQ(c->getThumbUrl(), "https://t.invalid/");
    EXPECT_EQ(c->getSyncConfiguration(), '1');
    EXPECT_EQ(copy.getSyncFolderData(1), nullptr);
    EXPECT_EQ(copy.getSyncFolderData(-1), nullptr);
    // The copy's own ids went and the source's were not taken.
    ASSERT_EQ(copy.saveSyncFolderUpdateNotice(), 0);
    // The one remaining id comes from the copied folder, which a save writes out like an id added
    // by itself.
    EXPECT_EQ(readWholeFile(syncFile("acct-folders-copy")), "f\n");

    SyncFolderData cleared;
    cleared.copy(&source);
    // A null source leaves the record as it was, so the folder name is still there.
    cleared.copy(nullptr);
    EXPECT_STREQ(cleared.getFolderName(), "共有");
    cleared.clear();
    EXPECT_STREQ(cleared.getFileId(), "");
    EXPECT_EQ(cleared.getFileType(), 0);
}

}  // namespace
}  // namespace tenmori
