/*
 * Checks the scanners for users with their authority mark, request lists, request targets, request
 * details, comma-separated data ids and the warnings of a CSV download. Small builders and case
 * tables supply the bodies, and getters on the filled lists show the outcome. Much of the testing
 * is about position: which element a scan starts from, and what is lost when that element is
 * missing or stands elsewhere. The last test covers null arguments, which give 9005, and forced
 * allocation failures, which give 9004.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ScanBodies.h"
#include "core/MyNumberAuthData.h"
#include "core/MyNumberAuthList.h"
#include "core/MyNumberEmployeeCsvItemData.h"
#include "core/MyNumberEmployeeCsvList.h"
#include "core/MyNumberEmployeeTatsuzinDataCSVDownloadResponse.h"
#include "core/MyNumberEmployeeTatsuzinDataWarningData.h"
#include "core/MyNumberRequestDetailData.h"
#include "core/MyNumberRequestDetailList.h"
#include "core/MyNumberRequestList.h"
#include "core/MyNumberRequestListData.h"
#include "core/MyNumberTargetList.h"
#include "core/MyNumberTargetListData.h"
#include "core/RecordList.h"
#include "scan/MyNumberRequestScanners.h"

namespace tenmori {
namespace {

using test::el;
using test::els;

// Builds one user whose fields derive from the id, so a field taken from a neighbour is
// recognisable: "u2" gives "login-u2", "u2@example" and "Nick u2".
std::string user(const std::string& id, const std::string& auth) {
    return els({{"account_id", id},
                {"login_id", "login-" + id},
                {"email", id + "@example"},
                {"nickname", "Nick " + id},
                {"mynumber_auth", auth}});
}

TEST(MyNumberAuthListScan, UsersTotalAndShortBodies) {
    const std::string users = user("u1", "1") + user("u2", "0") + user("u3", "1");
    struct Case {
        const char* name;
        std::string body;
        int64_t total;
        std::vector<std::string> ids;
    };
    // The total is read from its attribute and may exceed the users sent, as with 120 against
    // three. A count above the users present is followed to the letter: count 4 with three users
    // adds a fourth record with an empty id and still returns 0. Without the users element there
    // is no count, so the users in the body are ignored.
    const std::vector<Case> cases = {
        {"three", "<users count=\"3\" total=\"120\">" + users + "</users>", 120, {"u1", "u2", "u3"}},
        {"count above users", "<users count=\"4\" total=\"4\">" + users, 4, {"u1", "u2", "u3", ""}},
        {"no list", users, 0, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        MyNumberAuthList list;
        ASSERT_EQ(parseMyNumberAuthListXml(&list, c.body.c_str()), 0);
        EXPECT_EQ(list.getTotal(), c.total);
        ASSERT_EQ(list.getCount(), static_cast<int>(c.ids.size()));
        for (size_t i = 0; i < c.ids.size(); ++i) {
            EXPECT_EQ(std::string(list.getMyNumberAuthData(i)->getAccountId()), c.ids[i]);
        }
    }
    MyNumberAuthList list;
    ASSERT_EQ(parseMyNumberAuthListXml(&list, cases[0].body.c_str()), 0);
    // The middle user is checked in full because it has neighbours on both sides. Its mark is '0'
    // while theirs is '1', so a mark taken from either would show.
    const MyNumberAuthData* second = list.getMyNumberAuthData(1);
    EXPECT_STREQ(second->getLoginId(), "login-u2");
    EXPECT_STREQ(second->getEmail(), "u2@example");
    EXPECT_STREQ(second->getNickname(), "Nick u2");
    EXPECT_EQ(second->getMynumberAuth(), '0');
    EXPECT_EQ(list.getMyNumberAuthData(2)->getMynumberAuth(), '1');
}

TEST(MyNumberRequestListScan, RequestsFromTheListElement) {
    // One request with a distinct value in nearly every field. Its counts are kept as text, and
    // its dates stay as sent.
    const std::string request = els({{"request_id", "R1"},
                                     {"request_step", "2"},
                                     {"title", "Year end"},
                                     {"purpose", "Tax"},
                                     {"request_start", "2024/11/01"},
                                     {"request_end", "2024/11/30"},
                                     {"create_date", "2024/10/31 09:00:00"},
                                     {"registration_count", "5"},
                                     {"request_count", "9"},
                                     {"cancel", "0"},
                                     {"cancel_propriety", "1"}});
    // A title ahead of the list element is not an item's.
    const std::string body = el("title", "page") + "<requests count=\"1\" total=\"7\">" + request + "</requests>";
    MyNumberRequestList list;
    ASSERT_EQ(parseMyNumberRequestListXml(&list, body.c_str()), 0);
    // One request is present while the attribute says 7, so a total computed from the items would
    // fail here.
    EXPECT_EQ(list.getTotal(), 7);
    ASSERT_EQ(list.getCount(), 1);
    const MyNumberRequestListData* r = list.getMyNumberRequestListData(0);
    EXPECT_STREQ(r->getRequestId(), "R1");
    EXPECT_STREQ(r->getTitle(), "Year end");
    EXPECT_STREQ(r->getCreateDate(), "2024/10/31 09:00:00");
    EXPECT_STREQ(r->getRequestCount(), "9");
    // The list keeps both cancel marks as characters, so '0' here is the digit and not a zero
    // value.
    EXPECT_EQ(r->getCancel(), '0');
    EXPECT_EQ(r->getCancelPropriety(), '1');
}

TEST(MyNumberTargetListScan, Targets) {
    const std::string target = els({{"employee_id", "E9"},
                                    {"control_type", "1"},
                                    {"last_name", "Sato"},
                                    {"first_name", "Jiro"},
                                    {"last_name_kana", "サトウ"},
                                    {"first_name_kana", "ジロウ"},
                                    {"control_number", "C9"},
                                    {"department", "HR"},
                                    {"email", "j@example"}});
    // The same target is sent twice and the second record is the one inspected, which proves that
    // the scan advances to the next row with its fields intact.
    const std::string body = "<employees count=\"2\" total=\"2\">" + target + target + "</employees>";
    MyNumberTargetList list;
    ASSERT_EQ(parseMyNumberTargetListXml(&list, body.c_str()), 0);
    EXPECT_EQ(list.getTotal(), 2);
    ASSERT_EQ(list.getCount(), 2);
    const MyNumberTargetListData* t = list.getMyNumberTargetListData(1);
    EXPECT_STREQ(t->getEmployeeId(), "E9");
    EXPECT_STREQ(t->getControlType(), "1");
    EXPECT_STREQ(t->getFirstNameKana(), "ジロウ");
    EXPECT_STREQ(t->getDepartment(), "HR");
    EXPECT_STREQ(t->getEmail(), "j@example");
}

// Builds one employee of a request. Number, names and mail address derive from the id, whereas the
// kana names and department are the same for everyone: "E2" gives "C-E2", "LE2", "FE2" and
// "E2@example".
std::string detailEmployee(const std::string& id) {
    return els({{"employee_id", id},
                {"control_type", "0"},
                {"employee_status", "1"},
                {"control_number", "C-" + id},
                {"department", "Dev"},
                {"last_name", "L" + id},
                {"first_name", "F" + id},
                {"last_name_kana", "LK"},
                {"first_name_kana", "FK"},
                {"email", id + "@example"}});
}

// Checks the three parts of a detail reply: request fields ahead of the list, the employees, and
// the cancel fields behind them. The parts must not depend on each other, so the employees, total
// and cancel fields are expected in each case, even when the header cannot be read.
TEST(MyNumberRequestDetailListScan, HeaderEmployeesAndTrailer) {
    struct Case {
        const char* name;
        std::string header;
        const char* title;
        const char* comment;
        const char* createDate;
        const char* step;
    };
    const std::string base = els(
        {{"purpose", "P"}, {"request_start", "2024/01/01"}, {"request_end", "2024/01/31"}, {"comment", "C &amp; D"}});
    // Creation date and step may come in either order. The title is the entry point of the header:
    // without it the comment, date and step stay unset, although the body contains them.
    const std::vector<Case> cases = {
        {"date then step", el("title", "T") + base + el("create_date", "2023/12/01") + el("request_step", "3"), "T",
         "C & D", "2023/12/01", "3"},
        {"step then date", el("title", "T") + base + el("request_step", "3") + el("create_date", "2023/12/01"), "T",
         "C & D", "2023/12/01", "3"},
        {"no title", base + el("create_date", "2023/12/01") + el("request_step", "3"), "", "", "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string body = "<request>" + c.header + "<employees count=\"2\" total=\"35\">" +
                                 detailEmployee("E1") + detailEmployee("E2") + "</employees>" + el("cancel", "1") +
                                 el("cancel_propriety", "0") + "</request>";
        MyNumberRequestDetailList list;
        ASSERT_EQ(parseMyNumberRequestDetailListXml(&list, body.c_str()), 0);
        EXPECT_STREQ(list.getTitle(), c.title);
        EXPECT_STREQ(list.getComment(), c.comment);
        EXPECT_STREQ(list.getCreateDate(), c.createDate);
        // The step is held as a number, so the expected text is mapped by hand: an empty one means
        // 0, and the others are "3".
        EXPECT_EQ(list.getRequestStep(), c.step[0] == '\0' ? 0 : 3);
        // The total ends at its own closing quotation mark here.
        EXPECT_EQ(list.getTotal(), 35);
        ASSERT_EQ(list.getCount(), 2);
        // The second employee is inspected because the first one's fields stand directly before it
        // in the body.
        const MyNumberRequestDetailData* e = list.getMyNumberRequestDetailData(1);
        EXPECT_STREQ(e->getEmployeeId(), "E2");
        EXPECT_STREQ(e->getEmployeeStatus(), "1");
        EXPECT_STREQ(e->getControlNumber(), "C-E2");
        EXPECT_STREQ(e->getFirstName(), "FE2");
        EXPECT_STREQ(e->getEmail(), "E2@example");
        // Here the cancel fields are numbers, 1 and 0, unlike the character marks of the request
        // list.
        EXPECT_EQ(list.getCancel(), 1);
        EXPECT_EQ(list.getCancelPropriety(), 0);
    }

    // Without "<cancel>" the cancel permission has no place to start from.
    const std::string body = el("title", "T") + "<employees count=\"0\" total=\"0\">" + el("cancel_propriety", "1");
    MyNumberRequestDetailList list;
    ASSERT_EQ(parseMyNumberRequestDetailListXml(&list, body.c_str()), 0);
    EXPECT_EQ(list.getCancelPropriety(), 0);
}

TEST(MyNumberEmployeeCsvListScan, CommaSeparatedIds) {
    struct Case {
        const char* name;
        std::string value;
        std::vector<std::string> ids;
    };
    // Commas separate ids and empty pieces count: "01,,03" gives three ids with an empty one in
    // the middle, and "01,02," ends with an empty third. A wholly empty value gives no ids at all,
    // not one empty id. In "a&amp;lt;b" the "&amp;" becomes "&", which leaves "a&lt;b"; a second
    // decoding would wrongly give "a<b".
    const std::vector<Case> cases = {
        {"three", "01,02,03", {"01", "02", "03"}},
        {"empty between", "01,,03", {"01", "", "03"}},
        {"trailing comma", "01,02,", {"01", "02", ""}},
        {"one", "07", {"07"}},
        {"empty", "", {}},
        {"decoded once", "a&amp;lt;b,c", {"a&lt;b", "c"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string body = el("data_id", c.value);
        MyNumberEmployeeCsvList list;
        ASSERT_EQ(parseMyNumberEmployeeCSVListXml(&list, body.c_str()), 0);
        ASSERT_EQ(list.getCount(), static_cast<int>(c.ids.size()));
        for (size_t i = 0; i < c.ids.size(); ++i) {
            EXPECT_EQ(std::string(list.getMyNumberEmployeeCsvItemData(i)->getDataId()), c.ids[i]);
        }
    }
}

TEST(MyNumberTatsuzinDataScan, RequestIdAndWarnings) {
    // Three warnings with different gaps: the first is complete, the second lacks the family
    // number and the third lacks the item name. The "9" of the third stands right behind the
    // second, ready to be picked up by a scan that ignores the closing tag.
    const std::string warnings =
        "<warning>" + els({{"control_number", "C1"}, {"item_name", "住所"}, {"family_num", "2"}}) +
        "</warning><warning>" + els({{"control_number", "C2"}, {"item_name", "a &amp;lt; b"}}) + "</warning><warning>" +
        els({{"control_number", "C3"}, {"family_num", "9"}}) + "</warning>";
    struct Case {
        const char* name;
        std::string body;
        int warnings;
    };
    // The count limits the reading, so the third warning is left out when two are announced. It is
    // looked for after the request id: when it stands before, no warning is read, yet the id
    // itself is still found.
    const std::vector<Case> cases = {
        {"two of three", el("request_id", "Q1") + "<warnings count=\"2\">" + warnings, 2},
        {"no count", el("request_id", "Q1") + warnings, 0},
        {"count before the request id", "<warnings count=\"2\">" + el("request_id", "Q1") + warnings, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        MyNumberEmployeeTatsuzinDataCSVDownloadResponse response;
        ASSERT_EQ(parseMyNumberEmployeeCsvTatsuzinDataXml(&response, c.body.c_str()), 0);
        EXPECT_STREQ(response.getRequestId(), "Q1");
        ASSERT_EQ(response.getCount(), c.warnings);
    }
    MyNumberEmployeeTatsuzinDataCSVDownloadResponse response;
    ASSERT_EQ(parseMyNumberEmployeeCsvTatsuzinDataXml(&response, cases[0].body.c_str()), 0);
    // Records are parsed anew here because the responses of the loop end with each pass.
    const MyNumberEmployeeTatsuzinDataWarningData* first = response.getItem(0);
    const MyNumberEmployeeTatsuzinDataWarningData* second = response.getItem(1);
    EXPECT_STREQ(first->getControlNumber(), "C1");
    EXPECT_STREQ(first->getItemName(), "住所");
    EXPECT_STREQ(first->getFamilyNum(), "2");
    EXPECT_STREQ(second->getControlNumber(), "C2");
    EXPECT_STREQ(second->getItemName(), "a &lt; b");  // decoded once
    // The employee's own data: no family number, and none taken from the
    // warning after it.
    EXPECT_STREQ(second->getFamilyNum(), "");
}

// Goes through the six parsers with one null argument at a time. The empty string used with a null
// target is itself a valid body pointer, so the 9005 must stem from the target.
TEST(MyNumberRequestScans, ArgumentsAndFailedAppends) {
    MyNumberAuthList auth;
    MyNumberRequestList requests;
    MyNumberRequestDetailList detail;
    MyNumberTargetList targets;
    MyNumberEmployeeCsvList csv;
    MyNumberEmployeeTatsuzinDataCSVDownloadResponse response;
    EXPECT_EQ(parseMyNumberAuthListXml(nullptr, ""), 9005);
    EXPECT_EQ(parseMyNumberAuthListXml(&auth, nullptr), 9005);
    EXPECT_EQ(parseMyNumberRequestListXml(nullptr, ""), 9005);
    EXPECT_EQ(parseMyNumberRequestListXml(&requests, nullptr), 9005);
    EXPECT_EQ(parseMyNumberRequestDetailListXml(nullptr, ""), 9005);
    EXPECT_EQ(parseMyNumberRequestDetailListXml(&detail, nullptr), 9005);
    EXPECT_EQ(parseMyNumberTargetListXml(nullptr, ""), 9005);
    EXPECT_EQ(parseMyNumberTargetListXml(&targets, nullptr), 9005);
    EXPECT_EQ(parseMyNumberEmployeeCSVListXml(nullptr, ""), 9005);
    EXPECT_EQ(parseMyNumberEmployeeCSVListXml(&csv, nullptr), 9005);
    EXPECT_EQ(parseMyNumberEmployeeCsvTatsuzinDataXml(nullptr, ""), 9005);
    EXPECT_EQ(parseMyNumberEmployeeCsvTatsuzinDataXml(&response, nullptr), 9005);

    const std::string users = "<users count=\"2\" total=\"2\">" + user("a", "1") + user("b", "1");
    // One failure is armed while two users are announced. The add for the first user fails, and
    // the parser has to give up there.
    list_faults::failNextAllocations(1);
    EXPECT_EQ(parseMyNumberAuthListXml(&auth, users.c_str()), 9004);
    list_faults::failNextAllocations(0);
    // A parser that skipped the failed record and carried on would have added the second user, so
    // a count of 0 shows that the scan stopped.
    EXPECT_EQ(auth.getCount(), 0);
    // The same check for the id list, where the records come from splitting one value and not from
    // repeated elements.
    list_faults::failNextAllocations(1);
    EXPECT_EQ(parseMyNumberEmployeeCSVListXml(&csv, el("data_id", "1,2").c_str()), 9004);
    // Setting the number back to 0 keeps a leftover failure away from whatever test runs next.
    list_faults::failNextAllocations(0);
}

}  // namespace
}  // namespace tenmori
