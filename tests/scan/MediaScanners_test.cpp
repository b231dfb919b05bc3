/*
 * Feeds hand-written reply bodies to the parsers for a file's preview image, a list of preview
 * pages and the end of a backup run, then reads the results back through the record getters. The
 * image and page tests walk a table of cases and name the current one with SCOPED_TRACE, so a
 * failure shows which body caused it. Some targets hold known values before the parse, which tells
 * a field the parser left alone from one it wrote. Null arguments give 9005, while a body that
 * lacks the expected elements still gives 0.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/BinaryData.h"
#include "core/HistoryData.h"
#include "core/PageData.h"
#include "core/PageList.h"
#include "scan/FileListScanners.h"
#include "scan/IdScanners.h"

namespace tenmori {
namespace {

// Uses the explicit length, so zero bytes inside the data survive, and turns a null pointer into
// an empty string whatever size says.
std::string bytesOf(const char* data, uint64_t size) {
    return data == nullptr ? std::string() : std::string(data, size);
}

TEST(MediaScanners, FileImage) {
    struct Case {
        const char* name;
        std::string body;
        std::string bytes;  // "" and untouched: the record keeps "old"
    };
    // "aGVsbG8=" is base64 for "hello". The line break leaves the full group "aGVs", which gives
    // three bytes, "hel". In "aGk&amp;" the data ends at the ampersand, and the three characters
    // before it give "hi" without padding.
    const std::vector<Case> cases = {
        {"image", "<file/><preview base64=\"true\">aGVsbG8=</preview>", "hello"},
        {"line break ends the data", "<preview base64=\"true\">aGVs\nbG8=</preview>", "hel"},
        {"entities are not decoded", "<preview base64=\"true\">aGk&amp;</preview>", "hi"},
        {"no preview element", "<file><file_id>1</file_id></file>", "old"},
        {"empty preview", "<preview base64=\"true\"></preview>", "old"},
        {"other attribute text", "<preview base64='true'>aGVsbG8=</preview>", "old"},
        {"no closing tag", "<preview base64=\"true\">aGVsbG8=", "old"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        BinaryData image;
        // A parser that cleared the image before finding a preview would fail the cases that
        // expect "old".
        image.setBinary("old", 3);
        image.setSize(3);
        ASSERT_EQ(parseFileImageXml(&image, c.body.c_str()), 0);
        EXPECT_EQ(bytesOf(image.getBinary(), image.getSize()), c.bytes);
    }
    BinaryData image;
    EXPECT_EQ(parseFileImageXml(nullptr, "<r/>"), 9005);
    EXPECT_EQ(parseFileImageXml(&image, nullptr), 9005);
}

TEST(MediaScanners, PreviewPages) {
    struct Case {
        const char* name;
        std::string body;
        std::vector<std::string> pages;  // "no:bytes"
        char nextPage;
    };
    const std::string two =
        "<pages count=\"2\"><page><page_no>1</page_no><preview base64=\"true\">UDE=</preview>"
        "</page><page><page_no>2</page_no></page></pages>";
    // "UDE=" decodes to "P1". The last case cuts the 17 characters of the original opening tag
    // with substr(17) and announces three pages instead, so the third page comes out with number 0
    // and no bytes.
    const std::vector<Case> cases = {
        {"second page without image", two + "<next_page>1</next_page>", {"1:P1", "2:"}, 1},
        {"next page 10 is not 1", two + "<next_page>10</next_page>", {"1:P1", "2:"}, 0},
        {"no next page", two, {"1:P1", "2:"}, 0},
        {"count 0", "<pages count=\"0\"></pages><next_page>1</next_page>", {}, 1},
        {"count 3 with two", "<pages count=\"3\">" + two.substr(17), {"1:P1", "2:", "0:"}, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        PageList pages;
        // 7 is neither of the expected results, so the comparison also proves that the flag is
        // written when the body has no next_page element.
        char nextPage = 7;
        ASSERT_EQ(parsePreviewListXml(&pages, &nextPage, c.body.c_str()), 0);
        EXPECT_EQ(nextPage, c.nextPage);
        ASSERT_EQ(pages.getCount(), static_cast<int>(c.pages.size()));
        for (size_t i = 0; i < c.pages.size(); ++i) {
            const PageData* p = pages.getPageData(static_cast<int>(i));
            EXPECT_EQ(
                std::to_string(p->getPageNo()) + ":" + bytesOf(p->getData(), static_cast<uint64_t>(p->getDataSize())),
                c.pages[i]);
        }
    }
    PageList pages;
    char flag = 0;
    EXPECT_EQ(parsePreviewListXml(&pages, nullptr, two.c_str()), 9005);
    EXPECT_EQ(parsePreviewListXml(nullptr, &flag, two.c_str()), 9005);
    EXPECT_EQ(parsePreviewListXml(&pages, &flag, nullptr), 9005);
}

TEST(MediaScanners, BackupRunEnd) {
    const std::string body =
        "<autobackup><autobackup_id>S1</autobackup_id>"
        "<client_autobackup_id>C1</client_autobackup_id>"
        "<backup_start_at>2024/02/03 04:05:06</backup_start_at>"
        "<backup_end_at>2024/02/03 05:00:00</backup_end_at><from_folder>/Users/a</from_folder>"
        "<to_folder>/backup/a</to_folder><backup_file_count>10</backup_file_count>"
        "<backup_file_size>2048</backup_file_size><status>2</status>"
        "<error_status>5</error_status></autobackup>";

    HistoryData fresh;
    ASSERT_EQ(parseAutobackupEndXml(&fresh, body.c_str()), 0);
    EXPECT_STREQ(fresh.getAutobackupId(), "S1");
    EXPECT_STREQ(fresh.getClientAutobackupId(), "C1");
    // Slashes, space and colons are dropped: "2024/02/03 04:05:06" becomes the 14 digits
    // "20240203040506".
    EXPECT_STREQ(fresh.getStartAt(), "20240203040506");
    EXPECT_STREQ(fresh.getEndAt(), "20240203050000");
    EXPECT_STREQ(fresh.getFromFolder(), "/Users/a");
    EXPECT_STREQ(fresh.getToFolder(), "/backup/a");
    EXPECT_EQ(fresh.getFileCount(), 10);
    EXPECT_EQ(fresh.getFileSize(), 2048);
    EXPECT_EQ(fresh.getStatus(), '2');
    EXPECT_EQ(fresh.getErrorStatus(), '5');

    // What the run record already holds stays, except ids, destination and states.
    HistoryData held;
    // These values differ from the ones in the body, so each check below shows which side won.
    held.setAutobackupId("OLD");
    held.setStartAt("20240101000000");
    held.setEndAt("20240101010000");
    held.setFromFolder("/Users/held");
    held.setToFolder("/old");
    held.setFileCount(12);
    held.setFileSize(4096);
    ASSERT_EQ(parseAutobackupEndXml(&held, body.c_str()), 0);
    EXPECT_STREQ(held.getAutobackupId(), "S1");
    EXPECT_STREQ(held.getStartAt(), "20240101000000");
    EXPECT_STREQ(held.getEndAt(), "20240101010000");
    EXPECT_STREQ(held.getFromFolder(), "/Users/held");
    EXPECT_STREQ(held.getToFolder(), "/backup/a");
    EXPECT_EQ(held.getFileCount(), 12);
    EXPECT_EQ(held.getFileSize(), 4096);

    // An empty reply still overwrites the ids, destination and states.
    ASSERT_EQ(parseAutobackupEndXml(&held, "<autobackup/>"), 0);
    EXPECT_STREQ(held.getAutobackupId(), "");
    EXPECT_STREQ(held.getToFolder(), "");
    // This is the zero character, not the digit '0'; the '2' from the parse before is gone.
    EXPECT_EQ(held.getStatus(), 0);
    EXPECT_EQ(held.getFileCount(), 12);

    EXPECT_EQ(parseAutobackupEndXml(nullptr, body.c_str()), 9005);
    EXPECT_EQ(parseAutobackupEndXml(&held, nullptr), 9005);
}

}  // namespace
}  // namespace tenmori
