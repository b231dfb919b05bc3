/*
 * Checks a file record, which owns its tags, generations and parent record, and the list that
 * holds such records together with its counters. The tests fill objects through setters, copy them
 * and compare, and they pin down a difference that is easy to miss: copying a record appends the
 * source's children to the target, while copying a list replaces items and counters. Copies are
 * deep, so the source may change or go away afterwards. Failures are brought about with
 * list_faults, whose setting stays until an allocation uses it up, so it is made right before the
 * call under test.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "core/FileList.h"
#include "core/ListContract.h"
#include "core/LogLines.h"

namespace tenmori {
namespace {

// Builds a record with tags named tag0, tag1 and so on, and generations sized 100, 101 and so on.
// Each child is a local that ends with its loop pass, so the record must keep a copy of its own.
std::unique_ptr<FileData> fileWithChildren(const char* id, int tags, int generations) {
    auto file = std::make_unique<FileData>();
    file->setFileId(id);
    for (int i = 0; i < tags; ++i) {
        TagData tag;
        tag.setTagName(("tag" + std::to_string(i)).c_str());
        // ASSERT cannot be used here, since it returns without a value and this function returns
        // one.
        EXPECT_EQ(file->addTagData(&tag), 0);
    }
    for (int i = 0; i < generations; ++i) {
        GenerationData generation;
        generation.setFileSize(100 + i);
        EXPECT_EQ(file->addGenerationData(&generation), 0);
    }
    return file;
}

TEST(FileData, CopyAppendsTagsAndGenerations) {
    auto source = fileWithChildren("f1", 2, 3);
    source->setFileName("名前.txt");
    source->setFileSize(42);
    source->setStorageFolder('5');
    source->setAttachment(true);

    FileData fresh;
    ASSERT_EQ(fresh.copy(source.get()), 0);
    EXPECT_EQ(fresh.getTagCount(), 2);
    EXPECT_EQ(fresh.getGenerationCount(), 3);
    EXPECT_STREQ(fresh.getFileName(), "名前.txt");
    EXPECT_EQ(fresh.getFileSize(), 42);
    EXPECT_EQ(fresh.getStorageFolder(), '5');
    EXPECT_TRUE(fresh.isAttachment());
    // Different addresses show that the tags were copied, not shared.
    EXPECT_NE(fresh.getTagData(0), source->getTagData(0));

    ASSERT_EQ(fresh.copy(source.get()), 0);  // a second copy doubles them
    EXPECT_EQ(fresh.getTagCount(), 4);
    EXPECT_EQ(fresh.getGenerationCount(), 6);
    // The order is now tag0, tag1, tag0, tag1, so index 3 is the second copy's tag1.
    EXPECT_STREQ(fresh.getTagData(3)->getTagName(), "tag1");

    // The number of children has to be fixed before appending: a loop that followed the growing
    // count would never end. The 4 tags become 8 and the 6 generations 12.
    ASSERT_EQ(fresh.copy(&fresh), 0);  // into itself: each child once more
    EXPECT_EQ(fresh.getTagCount(), 8);
    EXPECT_EQ(fresh.getGenerationCount(), 12);

    // A null source counts as nothing to copy and gives 0, unlike the list's copy, which answers
    // 9005.
    EXPECT_EQ(fresh.copy(nullptr), 0);
    EXPECT_EQ(fresh.getTagCount(), 8);

    fresh.clearGenerationData();
    EXPECT_EQ(fresh.getGenerationCount(), 0);
    EXPECT_EQ(fresh.getGenerationData(0), nullptr);
}

TEST(FileData, CopyEmptiesTextsTheSourceLacks) {
    FileData target;
    target.setFileName("old");
    target.setNickname("nick");
    FileData source;
    source.setFileId("id");
    // Single fields are overwritten even where the source never set them; only the children add
    // up. An unset text reads as "", not as null.
    ASSERT_EQ(target.copy(&source), 0);
    EXPECT_STREQ(target.getFileName(), "");
    EXPECT_STREQ(target.getNickname(), "");
    EXPECT_STREQ(target.getFileId(), "id");
}

TEST(FileData, ParentCopyIsDeepAndReplaced) {
    auto grandParent = fileWithChildren("gp", 0, 0);
    auto parent = fileWithChildren("p", 1, 1);
    parent->setParentFileData(grandParent.get());
    FileData child;
    child.setParentFileData(parent.get());
    // The original is changed and then both originals are destroyed, so what is read below can
    // only come from the child's own copies, at both levels.
    parent->setFileId("changed");
    parent.reset();
    grandParent.reset();
    ASSERT_NE(child.getParentFileData(), nullptr);
    EXPECT_STREQ(child.getParentFileData()->getFileId(), "p");
    EXPECT_EQ(child.getParentFileData()->getTagCount(), 1);
    ASSERT_NE(child.getParentFileData()->getParentFileData(), nullptr);
    EXPECT_STREQ(child.getParentFileData()->getParentFileData()->getFileId(), "gp");

    // Its own parent copy (or that copy's parent) as the new parent.
    child.setParentFileData(child.getParentFileData()->getParentFileData());
    // The new parent lay inside the copy it replaced, so it has to be copied before the old one is
    // freed.
    EXPECT_STREQ(child.getParentFileData()->getFileId(), "gp");

    FileData copy;
    ASSERT_EQ(copy.copy(&child), 0);
    EXPECT_NE(copy.getParentFileData(), child.getParentFileData());
    EXPECT_STREQ(copy.getParentFileData()->getFileId(), "gp");

    child.setParentFileData(nullptr);
    EXPECT_EQ(child.getParentFileData(), nullptr);
    ASSERT_EQ(copy.copy(&child), 0);  // the source has none: the target loses its own
    EXPECT_EQ(copy.getParentFileData(), nullptr);
}

TEST(FileData, ClearGivesANewRecord) {
    auto file = fileWithChildren("f", 2, 2);
    // The record becomes its own parent by copy, so there is no cycle for the clearing to run
    // round in.
    file->setParentFileData(file.get());
    file->setFileKind('1');
    file->setViewOnly(true);
    file->setAutoDeleteDays(7);
    file->clear();
    // Unset is the character code 0, not the digit '0'.
    EXPECT_EQ(file->getFileKind(), 0);
    EXPECT_STREQ(file->getFileId(), "");
    EXPECT_EQ(file->getTagCount(), 0);
    EXPECT_EQ(file->getGenerationCount(), 0);
    EXPECT_EQ(file->getParentFileData(), nullptr);
    EXPECT_FALSE(file->isViewOnly());
    EXPECT_EQ(file->getAutoDeleteDays(), 0);
}

TEST(FileData, SecurityAndManualBackupAreas) {
    struct Case {
        char fileType;
        char subFolder;
        bool virtualManual;
        bool virtualAuto;
        const char* path;
        bool security;
        bool manual;
    };
    // A folder name in the path counts only after a double slash: "/top//セキュリティフォルダ/a" is in the
    // security space, "/top/セキュリティフォルダ/a" is not. The automatic backup folder turns the answer to
    // false both for type '8' and for the virtual automatic flag, which otherwise give true. In
    // these rows whatever is in the manual backup folder is in the security space too.
    const Case cases[] = {
        {'8', 0, false, false, "/root//自動バックアップフォルダ/x", false, false},
        {'8', 0, false, false, "/root/a", true, false},
        {'3', 0, false, false, "", true, false},
        {0, '4', false, false, "/x", true, false},
        {'1', 0, false, false, "/top//セキュリティフォルダ/a", true, false},
        {'1', 0, false, false, "/top/セキュリティフォルダ/a", false, false},
        {'2', 0, false, false, "/top//セキュリティフォルダ/【手動バックアップ】/u", true, true},
        {'1', 0, true, false, "", true, true},
        {'1', 0, false, true, "/a//自動バックアップフォルダ", false, false},
        {'1', 0, false, true, "/a", true, false},
    };
    for (const Case& c : cases) {
        FileData file;
        file.setFileType(c.fileType);
        file.setStorageSubFolder(c.subFolder);
        file.setVirtualManualbackupfolder(c.virtualManual);
        file.setVirtualAutobackupfolder(c.virtualAuto);
        file.setFilePath(c.path);
        EXPECT_EQ(file.isSecuritySpace(), c.security) << c.fileType << " " << c.path;
        EXPECT_EQ(file.isInManualbackupfolder(), c.manual) << c.path;
    }
}

TEST(FileData, OfficeExtensions) {
    struct Case {
        const char* extension;
        bool word, excel, powerPoint;
    };
    // Kept in a named string because the table stores only its pointer.
    const std::string tooLong = std::string(300, 'x');
    // Case is ignored, but the whole extension must match: "DOCX" is a Word file, while "doc "
    // with a space and "docm" are not.
    const Case cases[] = {
        {"doc", true, false, false},   {"DOCX", true, false, false},   {"doc ", false, false, false},
        {"", false, false, false},     {nullptr, false, false, false}, {"Xls", false, true, false},
        {"xlsx", false, true, false},  {"pptx", false, false, true},   {"PPT", false, false, true},
        {"docm", false, false, false}, {"pdf", false, false, false},   {tooLong.c_str(), false, false, false},
    };
    for (const Case& c : cases) {
        FileData file;
        file.setExtension(c.extension);
        // Streaming a null char pointer is not allowed, so the message puts a text in its place.
        EXPECT_EQ(file.isWordFile(), c.word) << (c.extension ? c.extension : "(null)");
        EXPECT_EQ(file.isExcelFile(), c.excel);
        EXPECT_EQ(file.isPowerPointFile(), c.powerPoint);
        EXPECT_EQ(file.isOfficeFile(), c.word || c.excel || c.powerPoint);
    }
}

TEST(FileList, CopyReplacesItemsAndCounters) {
    FileList source;
    for (const char* id : {"s1", "s2"}) {
        FileData file;
        file.setFileId(id);
        ASSERT_EQ(source.addFileData(&file), 0);
    }
    // Setting and then adding gives 1 + 2 = 3 folders, a total size of 5 + 1 = 6 and 8 + 1 = 9
    // results; the copy must carry these sums.
    source.setFolderCount(1);
    source.addFolderCount(2);
    source.setFileCount(4);
    source.setTotalSize(5);
    source.addTotalSize(1);
    source.setTotalFilesSize(7);
    source.setParentViewOnly(true);
    source.setResultAllCount(8);
    source.addResultAllCount(1);

    // The target starts with more items than the source and another file count, so anything left
    // over would show.
    FileList target;
    for (const char* id : {"t1", "t2", "t3"}) {
        FileData file;
        file.setFileId(id);
        ASSERT_EQ(target.addFileData(&file), 0);
    }
    target.setFileCount(99);
    ASSERT_EQ(target.copy(&source), 0);
    ASSERT_EQ(target.getCount(), 2);
    EXPECT_STREQ(target.getFileData(0)->getFileId(), "s1");
    EXPECT_STREQ(target.getFileData(1)->getFileId(), "s2");
    EXPECT_NE(target.getFileData(0), source.getFileData(0));
    EXPECT_EQ(target.getFolderCount(), 3);
    EXPECT_EQ(target.getFileCount(), 4);
    EXPECT_EQ(target.getTotalSize(), 6);
    EXPECT_EQ(target.getTotalFilesSize(), 7);
    EXPECT_TRUE(target.getParentViewOnly());
    EXPECT_EQ(target.getResultAllCount(), 9);

    // A refused copy leaves the list as it was, while one that fails halfway clears it.
    EXPECT_EQ(target.copy(nullptr), 9005);
    EXPECT_EQ(target.getCount(), 2);
    // Clearing the target first would empty the source as well here, so this case needs its own
    // handling.
    ASSERT_EQ(target.copy(&target), 0);  // into itself: nothing lost
    EXPECT_EQ(target.getCount(), 2);
    EXPECT_EQ(target.getFileCount(), 4);

    target.clear();
    EXPECT_EQ(target.getCount(), 0);
    EXPECT_EQ(target.getFolderCount() + target.getFileCount() + target.getTotalSize() + target.getTotalFilesSize() +
                  target.getResultAllCount(),
              0);
    EXPECT_FALSE(target.getParentViewOnly());
}

TEST(FileList, FailedCopyLeavesTheTargetClearedWithoutCounters) {
    FileList source;
    FileData file;
    file.setFileId("a");
    ASSERT_EQ(source.addFileData(&file), 0);
    source.setFileCount(3);
    FileList target;
    ASSERT_EQ(target.addFileData(&file), 0);
    target.setFileCount(9);
    // Set only after both lists are filled, so that the failure hits the copy and not an earlier
    // add.
    list_faults::failNextAllocations(1);
    EXPECT_EQ(target.copy(&source), 9004);
    EXPECT_EQ(target.getCount(), 0);
    // Neither the old 9 nor the source's 3: after a failed copy the caller cannot fall back on the
    // former content.
    EXPECT_EQ(target.getFileCount(), 0);
}

TEST(FileList, LoginIdByAccountId) {
    FileList list;
    struct Row {
        const char* account;
        const char* login;
    };
    // "acc1" comes twice, first without a login id, so skipping to the later row would show.
    for (Row r : {Row{"acc1", nullptr}, Row{"acc2", "second"}, Row{"acc1", "later"}}) {
        FileData file;
        file.setAccountId(r.account);
        file.setLoginId(r.login);
        ASSERT_EQ(list.addFileData(&file), 0);
    }
    ASSERT_NE(list.getLoginIdByAccountId("acc1"), nullptr);
    EXPECT_STREQ(list.getLoginIdByAccountId("acc1"), "");  // the first match, unset login id
    EXPECT_STREQ(list.getLoginIdByAccountId("acc2"), "second");
    // Ids are compared whole, so "acc" does not find "acc1". Null means no such account, whereas
    // "" means an account found without a login id.
    EXPECT_EQ(list.getLoginIdByAccountId("acc"), nullptr);
    EXPECT_EQ(list.getLoginIdByAccountId(nullptr), nullptr);
}

TEST(FileList, AddFailureIsLoggedWithTheOperationName) {
    test::resetLog();
    FileList list;
    FileData file;
    // The first add uses up this one failure; the two after it are refused for their arguments.
    list_faults::failNextAllocations(1);
    EXPECT_EQ(list.addFileData(&file, '1'), 9004);
    EXPECT_EQ(list.addFileData(&file, '7'), 9005);  // not logged
    EXPECT_EQ(list.addFileData(nullptr), 9005);
    const auto lines = test::logBodies();
    // ASSERT, because the lines below read the first entry.
    ASSERT_EQ(lines.size(), 1u);
    // Searching backwards from position 0 can match only at the start, so the line must begin with
    // the operation name and a tab.
    EXPECT_EQ(lines[0].rfind("addFileData\t", 0), 0u) << lines[0];
    EXPECT_NE(lines[0].find("(RUREV904)"), std::string::npos);
}

}  // namespace
}  // namespace tenmori
