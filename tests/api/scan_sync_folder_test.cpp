/*
 * Feeds hand-built XML to parseSyncFolderNoticeXml and checks the SyncFolderNoticeList it fills:
 * item order, converted values, item count and return code. updatedFolder writes one complete item
 * whose id, paths and name all derive from its argument, so items can be told apart in the result.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ScanBodies.h"
#include "api/scan/SyncFolderScanners.h"
#include "core/RecordList.h"
#include "core/SyncFolderData.h"
#include "core/SyncFolderNoticeList.h"

namespace tenmori {
namespace {

using test::el;
using test::els;

std::string updatedFolder(const std::string& id) {
    return els({{"file_id", id},
                {"file_path", "/sync/" + id},
                {"file_id_path", "/s/" + id},
                {"file_type", "5"},
                {"parent_file_type", "4"},
                {"storage_sub_folder", "0"},
                {"storage_folder", "5"},
                {"folder_name", "Shared " + id},
                {"create_date", "2024/01/02 03:04:05"},
                {"update_date", "2024/06/07 08:09:10"},
                {"thumb_url", "t"},
                {"sync_configuration", "2"}});
}

TEST(SyncFolderNoticeScan, UpdatedFoldersInDocumentOrder) {
    // A file id ahead of the list is not taken: the items start at the list.
    const std::string body = "<result>" + el("file_id", "not-a-folder") + "<folders count=\"2\">" +
                             updatedFolder("S1") + updatedFolder("S2") + "</folders></result>";
    SyncFolderNoticeList list("user");
    ASSERT_EQ(parseSyncFolderNoticeXml(&list, body.c_str()), 0);
    ASSERT_EQ(list.getSyncFolderCount(), 2);
    const SyncFolderData* f = list.getSyncFolderData(0);
    EXPECT_STREQ(f->getFileId(), "S1");
    EXPECT_STREQ(list.getSyncFolderData(1)->getFileId(), "S2");
    EXPECT_STREQ(f->getFilePath(), "");  // passed over
    EXPECT_STREQ(f->getFileIdPath(), "");
    // These fields are kept as characters, so the comparison is with '5' and not the number 5.
    EXPECT_EQ(f->getFileType(), '5');
    EXPECT_EQ(f->getParentFileType(), '4');
    EXPECT_EQ(f->getStorageSubFolder(), '0');
    EXPECT_EQ(f->getStorageFolder(), '5');
    EXPECT_STREQ(f->getFolderName(), "Shared S1");
    // The separators are dropped: "2024/01/02 03:04:05" is stored as fourteen digits.
    EXPECT_STREQ(f->getCreateDate(), "20240102030405");
    EXPECT_STREQ(f->getUpdateDate(), "20240607080910");
    EXPECT_EQ(f->getSyncConfiguration(), '2');
}

TEST(SyncFolderNoticeScan, CountsAndFailures) {
    // Each body carries one full item, so the expected number follows from the list tag alone. A
    // count of zero, an empty count and no list tag at all give an empty list and still return 0.
    const std::vector<std::pair<std::string, int>> cases = {
        {"<folders count=\"0\">" + updatedFolder("S1"), 0},
        {updatedFolder("S1"), 0},
        {"<folders count=\"\">" + updatedFolder("S1"), 0},
        {"<folders count=\"1\">" + updatedFolder("S1"), 1},
    };
    for (const auto& [body, count] : cases) {
        SCOPED_TRACE(body.substr(0, 20));
        SyncFolderNoticeList list("user");
        ASSERT_EQ(parseSyncFolderNoticeXml(&list, body.c_str()), 0);
        EXPECT_EQ(list.getSyncFolderCount(), count);
    }
    SyncFolderNoticeList list("user");
    EXPECT_EQ(parseSyncFolderNoticeXml(nullptr, ""), 9005);
    EXPECT_EQ(parseSyncFolderNoticeXml(&list, nullptr), 9005);
    // cases[3] is the body that yields an item, so keep its index in step with the table. The
    // check below is an EXPECT so that the reset to 0 runs even when it fails.
    list_faults::failNextAllocations(1);
    EXPECT_EQ(parseSyncFolderNoticeXml(&list, cases[3].first.c_str()), 9004);
    list_faults::failNextAllocations(0);
}

}  // namespace
}  // namespace tenmori
