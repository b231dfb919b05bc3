/*
 * Runs the scanners that take an id, a text, a number or a short list out of an XML reply, and
 * checks the result code together with what the caller's variables hold afterwards. The larger
 * groups are tables: a body goes in, and 0 or a code such as 9003 or 9005 comes out next to the
 * expected outputs. Outputs get a marker before the call, so a value left alone can be told from
 * one that was emptied. The last group makes list appends fail through list_faults, whose setting
 * lives outside the lists and is therefore made right before the call it is meant for.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/TestEnv.h"
#include "core/Common.h"
#include "core/FileData.h"
#include "core/FileList.h"
#include "core/MultiplicityData.h"
#include "core/PageList.h"
#include "core/RecordList.h"
#include "core/TagData.h"
#include "core/TagList.h"
#include "core/TerminalList.h"
#include "scan/FileListScanners.h"
#include "scan/IdScanners.h"
#include "scan/SessionScanners.h"
#include "scan/SingleValueScanners.h"

namespace tenmori {
namespace {

using IdScanner = int (*)(std::string*, const char*);

// Gives this scanner the exact IdScanner signature, so that it can stand in the same table as the
// ones named directly.
int setUploadFolder(std::string* id, const char* body) { return parseSetUploadFolderXml(id, body); }

// One row is one reply. A 9003 row expects "OLD", meaning that the refusal came without touching
// the caller's id; the upload row without an id expects 0 and "", meaning that the id was emptied
// and the reply accepted.
struct IdCase {
    const char* name;
    IdScanner scanner;
    std::string body;
    int result;
    std::string id;  // the caller's id after the call (it starts as "OLD")
};

TEST(IdScanners, IdRepliesCases) {
    // Eight characters more than the 32 that are kept, so the cut rows expect the first 32 and
    // still a result of 0: a long id is shortened, not refused.
    const std::string id40(40, 'f');
    const std::vector<IdCase> cases = {
        {"default folder", setUploadFolder, "<file_id>D1</file_id>", 0, "D1"},
        {"default folder missing", setUploadFolder, "<result/>", 9003, "OLD"},
        {"new folder", parseFolderXml, "<r><file_id>N&amp;1</file_id><file_id>x</file_id></r>", 0, "N&1"},
        {"new folder without id", parseFolderXml, "<r><file_id></file_id></r>", 9003, "OLD"},
        {"id cut to 32 characters", parseFolderXml, "<file_id>" + id40 + "</file_id>", 0, id40.substr(0, 32)},
        {"upload", parseUploadXml, "<file_id>U1</file_id>", 0, "U1"},
        {"upload without id is not refused", parseUploadXml, "<r/>", 0, ""},
        {"backup run", parseAutobackupStartXml, "<autobackup_id>R1</autobackup_id>", 0, "R1"},
        {"backup run without id", parseAutobackupStartXml, "<r/>", 9003, "OLD"},
        {"office document", parseNewOfficeFileXml, "<file_id>O1</file_id>", 0, "O1"},
        {"office document without id", parseNewOfficeFileXml, "<r/>", 9003, "OLD"},
        {"sync folder", parseCreateSyncFolderXml, "<file_id>S1</file_id>", 0, "S1"},
        {"sync folder id cut", parseCreateSyncFolderXml, "<file_id>" + id40 + "</file_id>", 0, id40.substr(0, 32)},
        {"sync folder without id", parseCreateSyncFolderXml, "<r/>", 9003, "OLD"},
        {"member candidate", parseCheckSyncFolderMemberIdXml, "<account_id>M1</account_id>", 0, "M1"},
        {"member candidate without id", parseCheckSyncFolderMemberIdXml, "<r/>", 9003, "OLD"},
        {"address group", parseAddGroupNameXml, "<group_id>G1</group_id>", 0, "G1"},
        {"address group without id", parseAddGroupNameXml, "<group_id></group_id>", 9003, "OLD"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Set again for each row, or the id from the row before would hide a scanner that writes
        // nothing.
        std::string id = "OLD";
        EXPECT_EQ(c.scanner(&id, c.body.c_str()), c.result);
        EXPECT_EQ(id, c.id);
        // A null argument outranks the content of the body: the rows with "<r/>" would otherwise
        // give 9003, or 0 for the upload, but they give 9005 here too.
        EXPECT_EQ(c.scanner(nullptr, c.body.c_str()), 9005);
        EXPECT_EQ(c.scanner(&id, nullptr), 9005);
    }
}

TEST(IdScanners, RefusalsAreLogged) {
    std::string log;
    std::string folder;
    // Fills in the folder that holds the log. Reading the log would fail without it, hence the
    // ASSERT.
    ASSERT_EQ(getFileOutputDirpath(&folder, kLocationDataFolder, true), 0);
    std::string id;
    EXPECT_EQ(parseFolderXml(nullptr, "<r/>"), 9005);
    EXPECT_EQ(parseAutobackupStartXml(&id, "<r/>"), 9003);
    // Read only after both refusals. The checks look for pieces of text, so the order of the
    // entries and whatever else the log holds do not matter.
    log = test::readWholeFile(folder + "/QVD.log");
    EXPECT_NE(log.find("parseFolderXml"), std::string::npos);
    EXPECT_NE(log.find("(RUREV905)"), std::string::npos);
    EXPECT_NE(log.find("parseAutobackupStartXml"), std::string::npos);
    EXPECT_NE(log.find("(RUREV903)"), std::string::npos);
}

TEST(IdScanners, OfficeEditReply) {
    struct Case {
        const char* name;
        std::string body;
        std::string url, nickname;
        int reEdit;
    };
    // The prefix has 10 characters, which makes 2010 in all. The 1024 that are kept are the prefix
    // and 1014 times 'u'.
    const std::string longUrl = "https://e/" + std::string(2000, 'u');
    // A three-byte character repeated until 1000 bytes are reached gives 334 characters or 1002
    // bytes. The expected 768 bytes are exactly 256 characters, so the shortened name ends on a
    // whole one.
    std::string kanaName;
    while (kanaName.size() < 1000) kanaName += "\xE5\xA4\xAA";
    // None of the three elements is required: the call returns 0 even for "<r/>". An element that
    // is missing, or a nickname that is empty, leaves the caller's value standing, which shows as
    // "keep" or -1.
    const std::vector<Case> cases = {
        {"all three",
         "<edit_url>https://e/?a=1&amp;b=2</edit_url><nickname>Hana</nickname>"
         "<re_edit_propriety>1</re_edit_propriety>",
         "https://e/?a=1&b=2", "Hana", 1},
        {"empty nickname keeps the caller's", "<edit_url>u</edit_url><nickname></nickname>", "u", "keep", -1},
        {"nothing", "<r/>", "keep", "keep", -1},
        {"widths", "<edit_url>" + longUrl + "</edit_url><nickname>" + kanaName + "</nickname>", longUrl.substr(0, 1024),
         kanaName.substr(0, 768), -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::string url = "keep", nickname = "keep";
        int reEdit = -1;
        ASSERT_EQ(parseEditOfficeFileXml(&url, &nickname, &reEdit, c.body.c_str()), 0);
        EXPECT_EQ(url, c.url);
        EXPECT_EQ(nickname, c.nickname);
        EXPECT_EQ(reEdit, c.reEdit);
    }
    std::string s;
    int n = 0;
    EXPECT_EQ(parseEditOfficeFileXml(&s, nullptr, &n, "<r/>"), 9005);
    EXPECT_EQ(parseEditOfficeFileXml(&s, &s, nullptr, "<r/>"), 9005);
}

TEST(IdScanners, TagListCases) {
    // The opening element with its count is 16 characters long. The rows below drop it with
    // substr(16) and put another count in front of the same two tags.
    const std::string two =
        "<tags count=\"2\"><tag><tag_name>work</tag_name><use_time>2024/03/04 05:06:07</use_time>"
        "</tag><tag><tag_name>&lt;home&gt;</tag_name><use_time>2024/01/01 00:00:00</use_time>"
        "</tag></tags>";
    struct Case {
        const char* name;
        std::string body;
        std::vector<std::string> tags;  // name|use time
    };
    // The count attribute decides how many tags are made, not the elements found. Count 1 stops
    // after "work", count 3 adds a third tag with empty texts (seen as "|"), and without a count
    // nothing is read although a tag_name is there.
    const std::vector<Case> cases = {
        {"two in order", two, {"work|20240304050607", "<home>|20240101000000"}},
        {"count 1", "<tags count=\"1\">" + two.substr(16), {"work|20240304050607"}},
        {"count 3 with two",
         "<tags count=\"3\">" + two.substr(16),
         {"work|20240304050607", "<home>|20240101000000", "|"}},
        {"count 0", "<tags count=\"0\"></tags>", {}},
        {"no count", "<tags><tag_name>x</tag_name></tags>", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TagList list;
        ASSERT_EQ(parseTagListXml(&list, c.body.c_str()), 0);
        // Stops the test on a wrong count, because the loop below uses the pointer from getTagData
        // without checking it.
        ASSERT_EQ(list.getCount(), static_cast<int>(c.tags.size()));
        for (size_t i = 0; i < c.tags.size(); ++i) {
            const TagData* t = list.getTagData(static_cast<int>(i));
            EXPECT_EQ(std::string(t->getTagName()) + "|" + t->getUseTime(), c.tags[i]);
        }
    }
    EXPECT_EQ(parseTagListXml(nullptr, two.c_str()), 9005);
}

// These scanners treat a missing element differently from most id scanners above: the call
// succeeds and the caller's text becomes empty.
TEST(SingleValueScanners, CallerTexts) {
    using TextScanner = int (*)(std::string*, const char*);
    struct Case {
        const char* name;
        TextScanner scanner;
        std::string body;
        // The text before the call matters. "abc" followed by "0123456789" shows that the old
        // length is no limit, and "abc" followed by "12" shows that no "c" stays behind.
        std::string before, after;
    };
    // 2000 digits, of which the control number keeps the first 1024.
    const std::string longNumber(2000, '7');
    const std::vector<Case> cases = {
        {"individual number", parseMyNumberXml, "<mynumber>123456789012</mynumber>", "", "123456789012"},
        {"longer value replaces a shorter text", parseMyNumberXml, "<mynumber>0123456789</mynumber>", "abc",
         "0123456789"},
        {"shorter value", parseMyNumberXml, "<mynumber>12</mynumber>", "abc", "12"},
        {"missing element empties", parseMyNumberXml, "<r/>", "abc", ""},
        {"control number", parseMyNumberEmployeeCsvTatsuzinDataErrorXml, "<control_number>E&amp;01</control_number>",
         "", "E&01"},
        {"control number cut to 1024", parseMyNumberEmployeeCsvTatsuzinDataErrorXml,
         "<control_number>" + longNumber + "</control_number>", "", longNumber.substr(0, 1024)},
        {"refused login authority", parseImageAuthLoginErrorXml, "<authority>0</authority>", "", "0"},
        {"refused login without authority", parseImageAuthLoginErrorXml, "<r/>", "1", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::string text = c.before;
        ASSERT_EQ(c.scanner(&text, c.body.c_str()), 0);
        EXPECT_EQ(text, c.after);
        EXPECT_EQ(c.scanner(nullptr, c.body.c_str()), 9005);
        EXPECT_EQ(c.scanner(&text, nullptr), 9005);
    }
}

// The order of the arguments is not the order of the elements: the file name is the first argument
// but is looked for second.
TEST(SingleValueScanners, TwoValuesInOrder) {
    std::string fileName = "old", requestId = "old";
    ASSERT_EQ(parseWriteAutoDeleteListCsvXml(&fileName, &requestId,
                                             "<request_id>R9</request_id><file_name>list&amp;1.csv</file_name>"),
              0);
    EXPECT_EQ(requestId, "R9");
    EXPECT_EQ(fileName, "list&1.csv");

    // The file name is searched after the request id.
    ASSERT_EQ(parseWriteAutoDeleteListCsvXml(&fileName, &requestId,
                                             "<file_name>a.csv</file_name><request_id>R8</request_id>"),
              0);
    // The request id is found at the end of the body, and nothing follows it. The file name in
    // front of it is therefore out of reach, and the "list&1.csv" from the call before is replaced
    // by an empty text.
    EXPECT_EQ(requestId, "R8");
    EXPECT_EQ(fileName, "");

    // Without a request id the job cannot be followed.
    fileName = requestId = "keep";
    EXPECT_EQ(parseWriteAutoDeleteListCsvXml(&fileName, &requestId, "<file_name>a</file_name>"), 9003);
    EXPECT_EQ(requestId, "keep");
    EXPECT_EQ(parseWriteAutoDeleteListCsvXml(&fileName, nullptr, "<r/>"), 9005);

    std::string status = "x", errorStatus = "x";
    ASSERT_EQ(parseCsvUpdateXml(&status, &errorStatus, "<status>2</status><error_status>0</error_status>"), 0);
    EXPECT_EQ(status, "2");
    EXPECT_EQ(errorStatus, "0");
    // The missing status is emptied without an error, and the search for it does not use up the
    // error status. It also shows that "<error_status>" is not mistaken for "<status>".
    ASSERT_EQ(parseCsvUpdateXml(&status, &errorStatus, "<error_status>1</error_status>"), 0);
    EXPECT_EQ(status, "");
    EXPECT_EQ(errorStatus, "1");
    EXPECT_EQ(parseCsvUpdateXml(nullptr, &errorStatus, "<r/>"), 9005);
    EXPECT_EQ(parseCsvUpdateXml(&status, nullptr, "<r/>"), 9005);
}

TEST(SingleValueScanners, Multiplicity) {
    const std::vector<std::pair<std::string, int>> cases = {
        {"<setting><multiplicity>3</multiplicity></setting>", 3},
        {"<multiplicity>12 parallel</multiplicity>", 12},
        {"<multiplicity></multiplicity>", 0},
        {"<setting/>", 0},
    };
    for (const auto& [body, expected] : cases) {
        SCOPED_TRACE(body);
        MultiplicityData m;
        // A value that no row expects, so the two rows with 0 prove that the scanner wrote the 0
        // itself. In "12 parallel" the number ends at the space.
        m.setMultiplicity(9);
        ASSERT_EQ(parseMultiplicityXml(&m, body.c_str()), 0);
        EXPECT_EQ(m.getMultiplicity(), expected);
    }
    MultiplicityData m;
    EXPECT_EQ(parseMultiplicityXml(nullptr, "<r/>"), 9005);
    EXPECT_EQ(parseMultiplicityXml(&m, nullptr), 9005);
}

}  // namespace
}  // namespace tenmori

namespace tenmori {
namespace {

// Adding an item fails as when memory runs out: the scanner stops there and
// returns the list's code.
TEST(ListScanners, FailedAppendIsReturnedAtOnce) {
    // Holds a folder and then a file. Only the first append fails, so a scanner that went on would
    // still add the file and the count would be 1 instead of 0.
    const std::string fileBody =
        "<folders count=\"1\"><folder><file_id>d</file_id></folder></folders>"
        "<files count=\"1\"><file><file_id>f</file_id></file></files>";
    // Two tags for the same reason: if the scan went on after the failure on "a", the list would
    // end up holding "b".
    const std::string tagBody = "<tags count=\"2\"><tag_name>a</tag_name><tag_name>b</tag_name>";
    const std::string pageBody = "<pages count=\"1\"><page_no>1</page_no><next_page>1</next_page>";
    const std::string terminalBody = "<terminals count=\"1\" total=\"1\"><terminal_id>t</terminal_id>";

    FileList files;
    // Arms one failure. It is armed again before each of the scanners below, since the call before
    // has used it up.
    list_faults::failNextAllocations(1);
    EXPECT_EQ(parseFileListXml(&files, fileBody.c_str()), 9004);
    EXPECT_EQ(files.getCount(), 0);

    TagList tags;
    list_faults::failNextAllocations(1);
    EXPECT_EQ(parseTagListXml(&tags, tagBody.c_str()), 9004);
    EXPECT_EQ(tags.getCount(), 0);

    PageList pages;
    // The body offers 1 as the next page. The 7 must survive, so the caller does not get a paging
    // value along with a failed list.
    char nextPage = 7;
    list_faults::failNextAllocations(1);
    EXPECT_EQ(parsePreviewListXml(&pages, &nextPage, pageBody.c_str()), 9004);
    EXPECT_EQ(nextPage, 7);

    TerminalList terminals;
    list_faults::failNextAllocations(1);
    EXPECT_EQ(parseTerminalListXml(&terminals, terminalBody.c_str()), 9004);
    EXPECT_EQ(terminals.getCount(), 0);

    FileData detail;
    list_faults::failNextAllocations(1);
    EXPECT_EQ(parseFileDetailXml(&detail, ("<file_id>x</file_id>" + tagBody).c_str()), 9004);
    // The file id comes before the tags and is already stored when the append fails. A result of
    // 9004 can therefore leave the caller with a partly filled object.
    EXPECT_STREQ(detail.getFileId(), "x");
    EXPECT_EQ(detail.getTagCount(), 0);
    // Takes the fault setting back, so that nothing stays armed for tests that run later in this
    // program.
    list_faults::failNextAllocations(0);
}

}  // namespace
}  // namespace tenmori
