/*
 * Builds small XML replies as strings, runs them through the list scanner parseFileListXml and the
 * detail scanner parseFileDetailXml, and compares the records they fill with expected values. The
 * builders start from a full set of elements in a fixed order and a test changes only what it is
 * about, so element order, missing elements and announced counts can be bent one at a time.
 * Records are flattened into maps of strings, and an expectation names just the fields it cares
 * for. The expectations also pin lenient results, such as an item that reads on into the next one,
 * so a stricter scanner would fail here.
 */
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "core/FileData.h"
#include "core/FileList.h"
#include "core/GenerationData.h"
#include "core/TagData.h"
#include "scan/FileListScanners.h"

namespace tenmori {
namespace {

using Fields = std::map<std::string, std::string>;
using Elements = std::vector<std::pair<std::string, std::string>>;

// A '\0' field becomes an empty string, so an expected "" means that the record holds no value
// there, while '2' compares as "2".
std::string ch(char c) { return c == '\0' ? std::string() : std::string(1, c); }
std::string yes(bool b) { return b ? "1" : "0"; }

// Flattens one record to text so that chars, flags, numbers and strings can share one table of
// expectations. Most keys are the element names of the replies; "name" stands for both folder_name
// and file_name, and "tags" and "generations" hold how many entries there are, not what is in
// them.
Fields fieldsOf(const FileData& f) {
    return {
        {"kind", ch(f.getFileKind())},
        {"file_id", f.getFileId()},
        {"file_path", f.getFilePath()},
        {"file_id_path", f.getFileIdPath()},
        {"file_type", ch(f.getFileType())},
        {"parent_file_type", ch(f.getParentFileType())},
        {"storage_sub_folder", ch(f.getStorageSubFolder())},
        {"storage_folder", ch(f.getStorageFolder())},
        {"folder_flg", ch(f.getFolderFlg())},
        {"name", f.getFileName()},
        {"save_time", f.getSaveTime()},
        {"modified_time", f.getModifiedTime()},
        {"file_size", std::to_string(f.getFileSize())},
        {"extension", f.getExtension()},
        {"thumb_url", f.getThumbUrl()},
        {"preview_url", f.getPreviewUrl()},
        {"share_status", ch(f.getShareStatus())},
        {"attachment", yes(f.isAttachment())},
        {"exclusion", yes(f.isExclusion())},
        {"view_only", yes(f.isViewOnly())},
        {"auto_delete", yes(f.isAutoDelete())},
        {"file_placement_limit", yes(f.isFilePlacementLimit())},
        {"office_support_file", yes(f.isOfficeSupportFile())},
        {"preview_support_file", yes(f.isPreviewSupportFile())},
        {"auto_delete_propriety", yes(f.isAutoDeletePropriety())},
        {"auto_delete_date", f.getAutoDeleteDate()},
        {"auto_delete_state", ch(f.getAutoDeleteState())},
        {"sync_configuration", ch(f.getSyncConfiguration())},
        {"tags", std::to_string(f.getTagCount())},
        {"generations", std::to_string(f.getGenerationCount())},
    };
}

// Compares only the keys present in expected, so fields left out may hold anything. A key that
// fieldsOf does not produce makes at() throw std::out_of_range, so a misspelt key fails instead of
// passing unnoticed.
void expectFields(const FileData* f, const Fields& expected) {
    // A fatal assertion returns from this helper only. That keeps the null pointer from being
    // dereferenced below, but the calling test carries on with its next item.
    ASSERT_NE(f, nullptr);
    const Fields actual = fieldsOf(*f);
    for (const auto& [key, value] : expected) EXPECT_EQ(actual.at(key), value) << "field " << key;
}

// Values go in as they are, without escaping, so a caller who wants an ampersand in a name must
// pass the entity. An empty value still gives an opening and a closing tag.
std::string elements(const Elements& e) {
    std::string out;
    for (const auto& [name, value] : e) out += "<" + name + ">" + value + "</" + name + ">";
    return out;
}

// A folder item in the order the service writes it; `change` replaces or
// (with an empty value of "-") drops elements.
std::string folderXml(const std::string& id, const Fields& change = {}) {
    // The order counts: file_placement_limit stands ahead of auto_delete_propriety, and the cases
    // below show that the list scanner ignores it when it comes later or when the propriety is
    // missing.
    Elements e = {{"file_id", id},          {"file_path", "/my/" + id},      {"file_id_path", "/1/" + id},
                  {"file_type", "1"},       {"parent_file_type", "1"},       {"storage_sub_folder", "0"},
                  {"storage_folder", "1"},  {"folder_name", "Folder " + id}, {"save_time", "2024/05/06 07:08:09"},
                  {"thumb_url", ""},        {"share_status", "0"},           {"view_only", "0"},
                  {"auto_delete", "0"},     {"file_placement_limit", "0"},   {"auto_delete_propriety", "1"},
                  {"auto_delete_date", ""}, {"auto_delete_state", ""},       {"sync_configuration", ""}};
    Elements out;
    // Each pair is copied, so value can be overwritten without touching e. Walking e instead of
    // change keeps the order, but a name in change that e lacks is silently ignored; extra
    // elements have to be appended by hand, as the self-closing case does.
    for (auto [name, value] : e) {
        auto it = change.find(name);
        if (it != change.end()) value = it->second;
        // Empty and dropped elements lead to different results. An empty file_path leaves the path
        // empty and file_id_path still gets its own value, whereas a dropped extension is picked
        // up from the next item.
        if (value != "-") out.emplace_back(name, value);
    }
    return "<folder>" + elements(out) + "</folder>";
}

std::string fileXml(const std::string& id, const Fields& change = {}) {
    // Name, path and both URLs are derived from the id, so f1 gives f1.txt and /my/f1.txt, and a
    // value that leaked in from a neighbouring item shows at once. The order matters here as it
    // does for folders.
    Elements e = {{"file_id", id},
                  {"file_path", "/my/" + id + ".txt"},
                  {"file_id_path", "/1/" + id},
                  {"file_type", "1"},
                  {"parent_file_type", "1"},
                  {"storage_sub_folder", "0"},
                  {"storage_folder", "1"},
                  {"file_name", id + ".txt"},
                  {"save_time", "2024/05/06 07:08:09"},
                  {"modified_time", "2024/05/01 00:00:01"},
                  {"file_size", "1234"},
                  {"extension", "txt"},
                  {"thumb_url", "https://t/" + id},
                  {"preview_url", "https://p/" + id},
                  {"share_status", "1"},
                  {"attachment", "0"},
                  {"exclusion", "0"},
                  {"view_only", "0"},
                  {"auto_delete", "0"},
                  {"file_placement_limit", "0"},
                  {"office_support_file", "1"},
                  {"preview_support_file", "1"},
                  {"auto_delete_propriety", "1"},
                  {"auto_delete_date", ""},
                  {"auto_delete_state", ""},
                  {"sync_configuration", ""}};
    Elements out;
    // The same rules as in folderXml apply: order comes from e, and unknown names in change have
    // no effect.
    for (auto [name, value] : e) {
        auto it = change.find(name);
        if (it != change.end()) value = it->second;
        if (value != "-") out.emplace_back(name, value);
    }
    return "<file>" + elements(out) + "</file>";
}

// The counts are passed apart from the items and never checked against them, so a reply can
// announce more or fewer than it holds. The head goes in front of the folders section; the
// parent_view_only test puts its element there.
std::string listing(int folderCount, const std::vector<std::string>& folders, int fileCount,
                    const std::vector<std::string>& files, const std::string& head = "") {
    std::string body =
        "<?xml version=\"1.0\"?><response>" + head + "<folders count=\"" + std::to_string(folderCount) + "\">";
    for (const auto& f : folders) body += f;
    body += "</folders><files count=\"" + std::to_string(fileCount) + "\">";
    for (const auto& f : files) body += f;
    return body + "</files></response>";
}

// Every body here must parse with result 0, even when its counts or elements are off. Some
// elements depend on an earlier one: auto_delete_date and auto_delete_state are taken only when
// auto_delete is 1, and sync_configuration only when storage_folder is 5, for folders and files
// alike.
TEST(FileListScanner, ListingCases) {
    // The path has 10004 bytes and the name below 5000. Both are longer than 4096, so the case
    // that uses them shows that the cut applies to the name and not to the path.
    const std::string longPath = "/my/" + std::string(10000, 'p');
    const std::string longName(5000, 'x');
    // The index is the position in the finished list, where folders come before files.
    struct Expect {
        int index;
        Fields fields;
    };
    // In these cases count follows the announced numbers and not the items present: two folders
    // and one file announced give 3 records, although that reply holds one of each.
    struct Case {
        const char* name;
        std::string body;
        int count;
        std::vector<Expect> expect;
    };
    // An item does not end at its closing tag: the scanner takes the next element of the wanted
    // name, wherever it stands. With two folders announced and one present, the second slot takes
    // file_id f1 from the file and finds no folder_name, so its name stays empty; the files
    // section then starts at its own beginning and yields f1 again. In the self-closing case the
    // first item takes both extension and thumb_url from f2, and the second item finds no file_id
    // after that.
    const std::vector<Case> cases = {
        {"files only",
         listing(0, {}, 2, {fileXml("f1"), fileXml("f2")}),
         2,
         {{0,
           {{"kind", "2"},
            {"folder_flg", "2"},
            {"file_id", "f1"},
            {"name", "f1.txt"},
            {"save_time", "20240506070809"},
            {"modified_time", "20240501000001"},
            {"file_size", "1234"},
            {"extension", "txt"},
            {"preview_url", "https://p/f1"},
            {"share_status", "1"},
            {"office_support_file", "1"},
            {"auto_delete_propriety", "1"},
            {"file_path", "/my/f1.txt"},
            {"file_id_path", "/1/f1"}}},
          {1, {{"kind", "2"}, {"folder_flg", "2"}, {"file_id", "f2"}}}}},
        {"folders first, then files",
         listing(1, {folderXml("d1")}, 1, {fileXml("f1")}),
         2,
         {{0,
           {{"kind", "1"},
            {"folder_flg", "1"},
            {"file_id", "d1"},
            {"name", "Folder d1"},
            {"save_time", "20240506070809"}}},
          {1, {{"kind", "2"}, {"file_id", "f1"}}}}},
        {"folder count larger than the folders: the files section starts again",
         listing(2, {folderXml("d1")}, 1, {fileXml("f1")}),
         3,
         {{0, {{"file_id", "d1"}}},
          {1, {{"kind", "1"}, {"folder_flg", "1"}, {"file_id", "f1"}, {"name", ""}}},
          {2, {{"kind", "2"}, {"file_id", "f1"}, {"name", "f1.txt"}}}}},
        {"file count smaller than the files",
         listing(0, {}, 1, {fileXml("f1"), fileXml("f2")}),
         1,
         {{0, {{"file_id", "f1"}}}}},
        {"placement limit after the propriety is not read",
         listing(1,
                 {"<folder>" +
                  elements({{"file_id", "d1"}, {"auto_delete_propriety", "1"}, {"file_placement_limit", "1"}}) +
                  "</folder>"},
                 0, {}),
         1,
         {{0, {{"file_placement_limit", "0"}, {"auto_delete_propriety", "1"}}}}},
        {"placement limit without a propriety is not read",
         listing(1, {folderXml("d1", {{"file_placement_limit", "1"}, {"auto_delete_propriety", "-"}})}, 0, {}),
         1,
         {{0, {{"file_placement_limit", "0"}}}}},
        {"placement limit before the propriety is read",
         listing(0, {}, 1, {fileXml("f1", {{"file_placement_limit", "1"}})}),
         1,
         {{0, {{"file_placement_limit", "1"}}}}},
        {"auto-delete off: date and state not read",
         listing(1, {folderXml("d1", {{"auto_delete_date", "2025/01/01 00:00:00"}, {"auto_delete_state", "2"}})}, 0,
                 {}),
         1,
         {{0, {{"auto_delete", "0"}, {"auto_delete_date", ""}, {"auto_delete_state", ""}}}}},
        {"auto-delete on: date and state read",
         listing(0, {}, 1,
                 {fileXml(
                     "f1",
                     {{"auto_delete", "1"}, {"auto_delete_date", "2025/01/01 00:00:00"}, {"auto_delete_state", "2"}})}),
         1,
         {{0, {{"auto_delete", "1"}, {"auto_delete_date", "20250101000000"}, {"auto_delete_state", "2"}}}}},
        {"sync configuration read in sync folders, folders and files alike",
         listing(1, {folderXml("d1", {{"storage_folder", "5"}, {"sync_configuration", "3"}})}, 2,
                 {fileXml("f1", {{"storage_folder", "5"}, {"sync_configuration", "4"}}),
                  fileXml("f2", {{"sync_configuration", "4"}})}),
         3,
         {{0, {{"sync_configuration", "3"}}}, {1, {{"sync_configuration", "4"}}}, {2, {{"sync_configuration", ""}}}}},
        {"long path whole, long name cut to 4096 bytes",
         listing(0, {}, 1, {fileXml("f1", {{"file_path", longPath}, {"file_name", longName}})}),
         1,
         {{0, {{"file_path", longPath}, {"name", longName.substr(0, 4096)}}}}},
        {"entities in names; the entity text of an escaped one stays",
         listing(0, {}, 1, {fileXml("f1", {{"file_name", "a &amp; b &amp;lt;c&amp;gt;"}})}),
         1,
         {{0, {{"name", "a & b &lt;c&gt;"}}}}},
        {"empty path keeps nothing",
         listing(0, {}, 1, {fileXml("f1", {{"file_path", ""}})}),
         1,
         {{0, {{"file_path", ""}, {"file_id_path", "/1/f1"}}}}},
        {"size with letters",
         listing(0, {}, 1, {fileXml("f1", {{"file_size", "12KB"}})}),
         1,
         {{0, {{"file_size", "12"}}}}},
        {"self-closing element is not the element",
         listing(0, {}, 2, {fileXml("f1", {{"extension", "-"}}) + "<extension/>", fileXml("f2")}),
         2,
         // The first item reads on into the second one.
         {{0, {{"extension", "txt"}, {"thumb_url", "https://t/f2"}}}, {1, {{"file_id", ""}}}}},
        {"no list elements", "<response><result>0</result></response>", 0, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FileList list;
        // A fatal failure in this loop leaves the whole test, so later cases do not run; the trace
        // names the one that broke. The count is settled first, because the loop below asks for
        // records by index.
        ASSERT_EQ(parseFileListXml(&list, c.body.c_str()), 0);
        ASSERT_EQ(list.getCount(), c.count);
        // Expected values are what the record stores, not what was sent. Times are reduced to
        // their digits, so 2024/05/06 07:08:09 becomes 20240506070809; entities are decoded once
        // only, so an escaped lt entity stays as entity text; and the size 12KB gives 12, its
        // leading digits.
        for (const auto& e : c.expect) {
            SCOPED_TRACE(e.index);
            expectFields(list.getFileData(e.index), e.fields);
        }
    }
}

TEST(FileListScanner, ParentViewOnly) {
    // Only an explicit 0 clears the flag. A missing element and an empty one both leave the list
    // as it was.
    const std::vector<std::pair<std::string, bool>> cases = {
        {"", true},
        {"<parent_view_only>1</parent_view_only>", true},
        {"<parent_view_only>0</parent_view_only>", false},
        {"<parent_view_only></parent_view_only>", true},
    };
    for (const auto& [head, expected] : cases) {
        SCOPED_TRACE(head);
        FileList list;
        // Starting from true is what makes the first and last case tell something: a scanner that
        // wrote false for a missing or empty element would be caught, whereas from false it would
        // go unseen.
        list.setParentViewOnly(true);
        ASSERT_EQ(parseFileListXml(&list, listing(0, {}, 0, {}, head).c_str()), 0);
        EXPECT_EQ(list.getParentViewOnly(), expected);
    }
}

TEST(FileListScanner, AbsurdCountsStayBounded) {
    // Both counts fit in a signed 32-bit int, so the scanner sees them as valid numbers and has to
    // limit them by the size of the body. The smallest pair is an empty file_id, 9 bytes to open
    // and 10 to close, and the factor 2 in the bound covers the two sections.
    const std::string body = listing(2000000000, {folderXml("d1")}, 2000000000, {fileXml("f1")});
    FileList list;
    ASSERT_EQ(parseFileListXml(&list, body.c_str()), 0);
    // Each section holds at most one item per smallest element pair (19 bytes).
    EXPECT_LE(list.getCount(), static_cast<int64_t>(2 * body.size() / 19));
    // Limiting the count must not cost the real items: the one folder present still comes first.
    EXPECT_STREQ(list.getFileData(0)->getFileId(), "d1");
}

std::string detailBody(const Fields& change = {}, const std::string& tail = "") {
    // Unlike the list items, this one carries folder_flg, from which the scanner derives the kind.
    // The values are chosen so that most conditions are open: auto_delete is 1, so date and state
    // are read, and the placement limit stands before the propriety. Only sync_configuration is
    // closed off, since storage_folder is 1.
    Elements e = {{"file_id", "F1"},
                  {"file_path", "/my/a.txt"},
                  {"file_id_path", "/1/F1"},
                  {"file_type", "1"},
                  {"parent_file_type", "1"},
                  {"storage_sub_folder", "0"},
                  {"storage_folder", "1"},
                  {"folder_flg", "2"},
                  {"file_name", "a.txt"},
                  {"save_time", "2024/01/02 03:04:05"},
                  {"modified_time", "2024/01/01 00:00:00"},
                  {"file_size", "100"},
                  {"extension", "txt"},
                  {"thumb_url", "t"},
                  {"preview_url", "p"},
                  {"share_status", "0"},
                  {"attachment", "1"},
                  {"exclusion", "0"},
                  {"view_only", "1"},
                  {"auto_delete", "1"},
                  {"office_support_file", "1"},
                  {"preview_support_file", "0"},
                  {"file_placement_limit", "1"},
                  {"auto_delete_propriety", "1"},
                  {"auto_delete_date", "2030/01/01 00:00:00"},
                  {"auto_delete_state", "1"},
                  {"sync_configuration", "2"}};
    Elements out;
    for (auto [name, value] : e) {
        auto it = change.find(name);
        if (it != change.end()) value = it->second;
        if (value != "-") out.emplace_back(name, value);
    }
    // The tail follows the closing file tag, which is where tags and generations go.
    return "<response><file>" + elements(out) + "</file>" + tail + "</response>";
}

// The sizes 90 and 80 differ from the file's own 100, so a test can tell which file_size was
// taken. The second tag holds an entity, to show that tag names are decoded too.
const std::string kTagsAndGenerations =
    "<tags count=\"2\"><tag><tag_name>red</tag_name></tag><tag><tag_name>a&amp;b</tag_name>"
    "</tag></tags><generations count=\"2\">"
    "<generation><target_date>2024/01/01 10:00:00</target_date>"
    "<generation_number>2</generation_number><file_size>90</file_size></generation>"
    "<generation><target_date>2023/12/31 10:00:00</target_date>"
    "<generation_number>1</generation_number><file_size>80</file_size></generation>"
    "</generations>";

// The detail scanner shares most rules with the list scanner but differs on sync_configuration: in
// storage folder 5 it is read for a folder and not for a file, while the list scanner reads it for
// both.
TEST(FileDetailScanner, DetailCases) {
    struct Case {
        const char* name;
        std::string body;
        Fields expected;
    };
    // An expected value that differs from the body shows that the element was not read. The
    // placement limit is sent as 0, yet stays at the preset 1 when it comes after the propriety or
    // when there is none. The file size is the first file_size anywhere in the body: with the
    // file's own dropped, the 90 of the first generation is taken.
    const std::vector<Case> cases = {
        {"full detail",
         detailBody({}, kTagsAndGenerations),
         {{"kind", "2"},
          {"folder_flg", "2"},
          {"file_id", "F1"},
          {"name", "a.txt"},
          {"save_time", "20240102030405"},
          {"file_size", "100"},
          {"attachment", "1"},
          {"view_only", "1"},
          {"file_placement_limit", "1"},
          {"auto_delete_date", "20300101000000"},
          {"auto_delete_state", "1"},
          {"sync_configuration", ""},
          {"tags", "2"},
          {"generations", "2"}}},
        {"file size is the first in the body",
         detailBody({{"file_size", "-"}}, kTagsAndGenerations),
         {{"file_size", "90"}}},
        {"folder in a sync folder reads its configuration",
         detailBody({{"folder_flg", "1"}, {"storage_folder", "5"}}),
         {{"kind", "1"}, {"sync_configuration", "2"}}},
        {"file in a sync folder does not", detailBody({{"storage_folder", "5"}}), {{"sync_configuration", ""}}},
        {"placement limit after the propriety",
         "<file_id>F</file_id><auto_delete_propriety>1</auto_delete_propriety>"
         "<file_placement_limit>0</file_placement_limit>",
         {{"file_placement_limit", "1"}}},
        {"placement limit without a propriety",
         detailBody({{"file_placement_limit", "0"}, {"auto_delete_propriety", "-"}}),
         {{"file_placement_limit", "1"}}},
        {"placement limit before the propriety",
         detailBody({{"file_placement_limit", "0"}}),
         {{"file_placement_limit", "0"}}},
        {"auto-delete off", detailBody({{"auto_delete", "0"}}), {{"auto_delete_date", ""}, {"auto_delete_state", ""}}},
        {"empty folder flag keeps the kind", detailBody({{"folder_flg", ""}}), {{"kind", "9"}, {"folder_flg", ""}}},
        {"empty values keep what the record holds",
         detailBody({{"storage_folder", ""}, {"attachment", ""}, {"parent_file_type", ""}}),
         {{"storage_folder", "7"}, {"attachment", "1"}, {"parent_file_type", "7"}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FileData file;
        // The record is filled beforehand with values that the bodies do not send for these chars,
        // 9 for the kind and 7 for the two folder fields. If one is still there after parsing, the
        // scanner left the field alone; a fresh record could not show that.
        file.setFileKind('9');
        file.setStorageFolder('7');
        file.setParentFileType('7');
        file.setAttachment(true);
        file.setFilePlacementLimit(true);
        ASSERT_EQ(parseFileDetailXml(&file, c.body.c_str()), 0);
        expectFields(&file, c.expected);
    }
}

// One record goes through three replies in turn, and each step relies on what the last one left.
// Tags are appended, 2 then 3 and still 3, while generations are replaced, 2 then 1 then 0. A
// caller who parses a second reply into a used record therefore keeps the old tags.
TEST(FileDetailScanner, TagsAddUpGenerationsAreReplaced) {
    FileData file;
    const std::string first = detailBody({}, kTagsAndGenerations);
    ASSERT_EQ(parseFileDetailXml(&file, first.c_str()), 0);
    // The counts are fatal checks because the lines after them fetch entries by index.
    ASSERT_EQ(file.getTagCount(), 2);
    EXPECT_STREQ(file.getTagData(1)->getTagName(), "a&b");
    ASSERT_EQ(file.getGenerationCount(), 2);
    EXPECT_STREQ(file.getGenerationData(0)->getTargetDate(), "20240101100000");
    EXPECT_STREQ(file.getGenerationData(1)->getGenerationNumber(), "1");
    EXPECT_EQ(file.getGenerationData(1)->getFileSize(), 80);

    // The wrapping tag and generation elements are left out here, and the entries are still found:
    // the scanner goes by the count and the inner elements.
    const std::string second = detailBody({},
                                          "<tags count=\"1\"><tag_name>blue</tag_name></tags>"
                                          "<generations count=\"1\"><target_date>2022</target_date>"
                                          "<generation_number>7</generation_number><file_size>5</file_size>"
                                          "</generations>");
    ASSERT_EQ(parseFileDetailXml(&file, second.c_str()), 0);
    EXPECT_EQ(file.getTagCount(), 3);
    ASSERT_EQ(file.getGenerationCount(), 1);
    EXPECT_STREQ(file.getGenerationData(0)->getGenerationNumber(), "7");

    // A reply without generations empties them.
    ASSERT_EQ(parseFileDetailXml(&file, detailBody().c_str()), 0);
    EXPECT_EQ(file.getGenerationCount(), 0);
    EXPECT_EQ(file.getTagCount(), 3);
}

// Each call passes one null and one usable argument, so each null check is tested by itself. The
// result is 9005, where a parsed reply gives 0.
TEST(FileListScanner, NullArgumentsAreRefused) {
    FileList list;
    FileData file;
    EXPECT_EQ(parseFileListXml(nullptr, "<x/>"), 9005);
    EXPECT_EQ(parseFileListXml(&list, nullptr), 9005);
    EXPECT_EQ(parseFileDetailXml(nullptr, "<x/>"), 9005);
    EXPECT_EQ(parseFileDetailXml(&file, nullptr), 9005);
}

}  // namespace
}  // namespace tenmori
