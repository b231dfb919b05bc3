/*
 * Fills a sync folder record and its members with tagged texts, copies them, and checks that the
 * copy holds equal texts in storage of its own. The accessor lists drive both halves: fillTexts
 * writes a text per accessor and expectTexts looks for the same texts under the same tag, so a
 * list must keep its order between the two calls.
 */
#include <gtest/gtest.h>

#include <vector>

#include "RecordCheck.h"
#include "core/SyncFolderMemberIdList.h"
#include "core/SyncFolderSettingData.h"

namespace tenmori {
namespace {

using test::expectTexts;
using test::fillTexts;
using test::TextAccessor;

std::vector<TextAccessor<SyncFolderSettingData>> syncFolderFields() {
    using R = SyncFolderSettingData;
    return {TEXT_ACCESSOR(R, FileId),        TEXT_ACCESSOR(R, FilePath),       TEXT_ACCESSOR(R, FileIdPath),
            TEXT_ACCESSOR(R, FileType),      TEXT_ACCESSOR(R, ParentFileType), TEXT_ACCESSOR(R, StorageSubFolder),
            TEXT_ACCESSOR(R, StorageFolder), TEXT_ACCESSOR(R, FolderName),     TEXT_ACCESSOR(R, LimitCapacity),
            TEXT_ACCESSOR(R, UsedCapacity),  TEXT_ACCESSOR(R, Message),        TEXT_ACCESSOR(R, CreateDate),
            TEXT_ACCESSOR(R, UpdateDate),    TEXT_ACCESSOR(R, ThumbUrl),       TEXT_ACCESSOR(R, SyncConfiguration),
            TEXT_ACCESSOR(R, AccountId),     TEXT_ACCESSOR(R, LoginId),        TEXT_ACCESSOR(R, Email)};
}

std::vector<TextAccessor<SyncFolderMemberIdData>> memberFields() {
    using R = SyncFolderMemberIdData;
    // Order matters: a filled text is the tag, a dash and the accessor's index, so LoginId at
    // index 1 gets "m0-1", the literal expected below.
    return {TEXT_ACCESSOR(R, AccountId), TEXT_ACCESSOR(R, LoginId), TEXT_ACCESSOR(R, Email)};
}

TEST(SyncFolderRecords, CopyGivesSameTextsAndIndependentMembers) {
    SyncFolderSettingData folder;
    fillTexts(folder, syncFolderFields(), "folder");
    for (const char* tag : {"m0", "m1", "m2"}) {
        SyncFolderMemberIdData member;
        fillTexts(member, memberFields(), tag);
        // The member dies at the end of this pass, so the folder can't just keep the pointer.
        ASSERT_EQ(folder.addMember(&member), kOk);
    }

    SyncFolderSettingData copy;
    ASSERT_EQ(copy.copy(&folder), kOk);
    expectTexts(copy, syncFolderFields(), "folder");
    expectTexts(folder, syncFolderFields(), "folder");  // no two accessors share a field
    ASSERT_EQ(copy.getMemberCount(), 3);
    expectTexts(*copy.getMember(0), memberFields(), "m0");
    expectTexts(*copy.getMember(2), memberFields(), "m2");
    EXPECT_EQ(copy.getMember(3), nullptr);
    EXPECT_EQ(copy.getMember(-1), nullptr);

    // Changing the source after the copy shows whether the two folders share member objects.
    folder.getMember(0)->setLoginId("changed");
    EXPECT_STREQ(copy.getMember(0)->getLoginId(), "m0-1");

    // A null source counts as success and leaves the three members in place.
    EXPECT_EQ(copy.copy(nullptr), kOk);
    EXPECT_EQ(copy.getMemberCount(), 3);
}

TEST(SyncFolderRecords, MemberHistoryHoldsCopies) {
    SyncFolderMemberIdList history;
    SyncFolderMemberIdData member;
    fillTexts(member, memberFields(), "h");
    ASSERT_EQ(history.addSyncFolderMemberIdData(&member), kOk);
    SyncFolderMemberIdData copy;
    ASSERT_EQ(copy.copy(history.getSyncFolderMemberIdData(0)), kOk);
    expectTexts(copy, memberFields(), "h");
}

}  // namespace
}  // namespace tenmori
