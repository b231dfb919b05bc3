// Handling authorities and collection requests.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include "core/MyNumberAuthData.h"
#include "core/MyNumberAuthList.h"
#include "core/MyNumberRequestData.h"
#include "core/MyNumberRequestDetailList.h"
#include "core/MyNumberRequestList.h"
#include "core/MyNumberRequestListData.h"
#include "core/MyNumberTargetList.h"
#include "core/MyNumberTargetListData.h"
#include "protocol/MyNumberFixture.h"

namespace tenmori {
namespace {

using namespace std::chrono_literals;

// A list of users as the authority screen holds it: (account id, authority, changed).
void fillAuthList(MyNumberAuthList* list, const std::vector<std::tuple<const char*, char, bool>>& users) {
    // The user object lives for a single pass of the loop, so the list must not rely on the
    // pointer after the add call returns.
    for (const auto& [id, authority, changed] : users) {
        MyNumberAuthData user;
        user.setAccountId(id);
        user.setMynumberAuth(authority);
        user.setChanged(changed);
        list->addMyNumberAuthData(&user);
    }
}

// The values are picked for their encoding: the ampersand in the title must go out as T%261, and
// the space in the comment as %20, not as a plus sign. RequestBytes spells out the encoded forms
// and AuthorityAndRequestFlow reads title, purpose and comment back, so a change here has to be
// carried into both tests.
void fillRequest(MyNumberRequestData* data, std::vector<const char*> employeeIds) {
    data->setTitle("T&1");
    data->setPurpose("源泉徴収");
    for (const char* id : employeeIds) data->addEmployeeID(id);
    data->setRequestStart("2024/04/01");
    data->setRequestEnd("2024/04/30");
    data->setComment("期限 までに");
}

// Adds nothing to the fixture but a name for this group of tests. Each test starts from the empty
// MyNumber state that the fixture's SetUp installs, so a test has to seed the employees or users
// it depends on.
class MyNumberRequestTest : public test::MyNumberFixture {};

// Pins the exact method, target and body of each call. The fixture adds the session headers to
// every row, so a row lists just what differs. Field order is part of the expectation, since the
// bodies are compared as whole strings.
TEST_F(MyNumberRequestTest, RequestBytes) {
    // "カ" followed by a combining voiced sound mark goes out composed ("ガ").
    const char* decomposedTitle = "\xE3\x82\xAB\xE3\x82\x99 2024";
    // The tail shared by the creation and change bodies. It starts with an ampersand because it
    // normally follows another field; slashes become %2F and spaces %20.
    const std::string period =
        "&request_start=2024%2F04%2F01&request_end=2024%2F04%2F30"
        "&comment=%E6%9C%9F%E9%99%90%20%E3%81%BE%E3%81%A7%E3%81%AB";
    const char* s = sid();
    expectFormRequests({
        {"authority list, negative page",
         [&](Transmission& t) {
             MyNumberAuthList l;
             // A negative limit is sent as 0, while a negative offset keeps its key with an empty
             // value: -1, -1 gives limit=0&offset=.
             return t.getMyNumberAuthList(&l, s, -1, -1);
         },
         "GET", "/service/qvd/mynumber/mynumber_auth/list?limit=0&offset=", ""},
        {"authority list",
         [&](Transmission& t) {
             MyNumberAuthList l;
             // An offset of zero is a real value and is written out, unlike the negative one in
             // the row before.
             return t.getMyNumberAuthList(&l, s, 0, 0);
         },
         "GET", "/service/qvd/mynumber/mynumber_auth/list?limit=0&offset=0", ""},
        {"authority change, only the fifth changed",
         [&](Transmission& t) {
             MyNumberAuthList l;
             // The authority held in the list is the present one, and the body names the step away
             // from it: '0' becomes allocation, '1' becomes release. Users not marked as changed
             // are skipped, so four of the five leave no trace in the body.
             fillAuthList(
                 &l,
                 {{"u1", '1', false}, {"u2", '0', false}, {"u3", '1', false}, {"u4", '0', false}, {"u5", '0', true}});
             return t.setMyNumberAuth(&l, s);
         },
         "POST", "/service/qvd/mynumber/mynumber_auth", "mynumber_auth[]=u5,allocation"},
        {"authority change, two of three",
         [&](Transmission& t) {
             MyNumberAuthList l;
             // The key is repeated for each changed user, in list order, with the brackets and the
             // comma left unescaped. Here u2 holds '1' and gives release, u3 holds '0' and gives
             // allocation.
             fillAuthList(&l, {{"u1", '0', false}, {"u2", '1', true}, {"u3", '0', true}});
             return t.setMyNumberAuth(&l, s);
         },
         "POST", "/service/qvd/mynumber/mynumber_auth", "mynumber_auth[]=u2,release&mynumber_auth[]=u3,allocation"},
        {"request list without title",
         [&](Transmission& t) {
             MyNumberRequestList l;
             // The two null arguments are treated differently: a null sort key still sends an
             // empty sort_by, but a null title drops its field altogether.
             return t.getMyNumberRequestList(&l, s, "desc", nullptr, 100, 0, nullptr);
         },
         "GET", "/service/qvd/mynumber/request/list?order_by=desc&sort_by=&limit=100&offset=0", ""},
        {"request list with an empty title",
         [&](Transmission& t) {
             MyNumberRequestList l;
             // An empty title counts as no title, so the target has the same shape as with a null
             // one.
             return t.getMyNumberRequestList(&l, s, "desc", nullptr, 100, 100, "");
         },
         "GET", "/service/qvd/mynumber/request/list?order_by=desc&sort_by=&limit=100&offset=100", ""},
        {"request list with a title, last",
         [&](Transmission& t) {
             MyNumberRequestList l;
             // The six bytes E3 82 AB E3 82 99 at the start of the title shrink to %E3%82%AC. The
             // ampersand in the sort key is escaped too, otherwise it would begin a new query
             // field.
             return t.getMyNumberRequestList(&l, s, "desc", "a&b", 100, 0, decomposedTitle);
         },
         "GET",
         "/service/qvd/mynumber/request/list?order_by=desc&sort_by=a%26b&limit=100&offset=0"
         "&title=%E3%82%AC%202024",
         ""},
        {"request detail, null filter",
         [&](Transmission& t) {
             MyNumberRequestDetailList l;
             // Null order, sort key and filter each keep their field with an empty value; none is
             // dropped the way a missing title is in the request list.
             return t.getMyNumberRequestDetailList(&l, s, "R1", 0, 0, nullptr, nullptr, nullptr);
         },
         "GET", "/service/qvd/mynumber/request/R1?order_by=&sort_by=&limit=0&offset=0&filters[]=", ""},
        {"request detail, filter 2",
         [&](Transmission& t) {
             MyNumberRequestDetailList l;
             // The filter value follows the literal filters[]= key, and the offset of -1 again
             // goes out empty while the limit of 100 stays.
             return t.getMyNumberRequestDetailList(&l, s, "R1", 100, -1, "asc", "name", "2");
         },
         "GET", "/service/qvd/mynumber/request/R1?order_by=asc&sort_by=name&limit=100&offset=&filters[]=2", ""},
        {"password re-issue", [&](Transmission& t) { return t.resetMyNumberRequestPassword(s, "R1", "E/1"); }, "POST",
         "/service/qvd/mynumber/request/reset/R1/E%2F1", ""},
        {"target list",
         [&](Transmission& t) {
             MyNumberTargetList l;
             return t.getMyNumberTargetList(&l, s, 100, 200);
         },
         "GET", "/service/qvd/mynumber/employee/subject/list?limit=100&offset=200", ""},
        {"request creation",
         [&](Transmission& t) {
             MyNumberRequestData d;
             // Two targets show that employee_id[] is repeated per employee, between the purpose
             // and the period.
             fillRequest(&d, {"E1", "E2"});
             return t.addMyNumberRequestData(&d, s);
         },
         "POST", "/service/qvd/mynumber/request",
         "title=T%261&purpose=%E6%BA%90%E6%B3%89%E5%BE%B4%E5%8F%8E&employee_id[]=E1&employee_id[]=E2" + period},
        {"request change: targets first, no title or purpose",
         [&](Transmission& t) {
             MyNumberRequestData d;
             // Title and purpose are set on this data as well, so their absence from the body
             // shows that a change leaves them out.
             fillRequest(&d, {"E1", "E2"});
             return t.editMyNumberRequestData(&d, s, "R1");
         },
         "PUT", "/service/qvd/mynumber/request/R1", "employee_id[]=E1&employee_id[]=E2" + period},
        {"request change without targets",
         [&](Transmission& t) {
             MyNumberRequestData d;
             // With no targets the period opens the body, so the expected text drops its leading
             // ampersand with substr(1).
             fillRequest(&d, {});
             return t.editMyNumberRequestData(&d, s, "R1");
         },
         "PUT", "/service/qvd/mynumber/request/R1", period.substr(1)},
        {"request deletion", [&](Transmission& t) { return t.deleteMyNumberRequestData(s, "R1"); }, "DELETE",
         "/service/qvd/mynumber/request/R1", ""},
    });
}

// A null or empty session, identifier or list is refused with 9005 before anything is sent or
// logged. A list that has users but no changes also gives 9005, yet it writes a log line, which is
// why it is checked apart from the others.
TEST_F(MyNumberRequestTest, RequiredArgumentsSendNothing) {
    MyNumberAuthList unchanged;
    fillAuthList(&unchanged, {{"u1", '1', false}, {"u2", '0', false}});
    const MyNumberAuthList empty;
    MyNumberRequestData data;
    fillRequest(&data, {"E1"});
    MyNumberAuthList auth;
    MyNumberRequestList requests;
    MyNumberRequestDetailList detail;
    MyNumberTargetList targets;
    // The row passing the unchanged list with a null session also fixes the order of the checks:
    // the session is tested first, since the same list with a valid session would log a line and
    // break the count of zero below.
    const test::EndpointCall calls[] = {
        [&](Transmission& t) { return t.getMyNumberAuthList(nullptr, sid(), 0, 0); },
        [&](Transmission& t) { return t.getMyNumberAuthList(&auth, "", 0, 0); },
        [&](Transmission& t) { return t.setMyNumberAuth(nullptr, sid()); },
        [&](Transmission& t) { return t.setMyNumberAuth(&empty, sid()); },
        [&](Transmission& t) { return t.setMyNumberAuth(&unchanged, nullptr); },
        [&](Transmission& t) { return t.getMyNumberRequestList(&requests, nullptr, "", "", 0, 0, ""); },
        [&](Transmission& t) { return t.getMyNumberRequestDetailList(&detail, sid(), "", 0, 0, "", "", ""); },
        [&](Transmission& t) { return t.getMyNumberRequestDetailList(nullptr, sid(), "R1", 0, 0, "", "", ""); },
        [&](Transmission& t) { return t.resetMyNumberRequestPassword(sid(), "R1", ""); },
        [&](Transmission& t) { return t.resetMyNumberRequestPassword(sid(), nullptr, "E1"); },
        [&](Transmission& t) { return t.getMyNumberTargetList(&targets, "", 0, 0); },
        [&](Transmission& t) { return t.addMyNumberRequestData(nullptr, sid()); },
        [&](Transmission& t) { return t.editMyNumberRequestData(&data, sid(), ""); },
        [&](Transmission& t) { return t.deleteMyNumberRequestData(sid(), nullptr); },
        [&](Transmission& t) { return t.deleteMyNumberRequestData("", "R1"); },
    };
    // The calls carry no names, so the index in the trace is what identifies a failing one.
    for (size_t i = 0; i < std::size(calls); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(call(calls[i]), 9005);
    }
    EXPECT_EQ(svc().requestCount(), 0u);
    EXPECT_EQ(logLines(), 0);

    // A list whose users are all unchanged has nothing to send: one line.
    EXPECT_EQ(call([&](Transmission& t) { return t.setMyNumberAuth(&unchanged, sid()); }), 9005);
    EXPECT_EQ(svc().requestCount(), 0u);
    // The count was still zero after the loop, so this single line belongs to the call just made.
    EXPECT_EQ(logLines(), 1);
    EXPECT_NE(logText().find("\tsetMyNumberAuth\t"), std::string::npos);
    EXPECT_NE(logText().find("\terrno:"), std::string::npos);
}

// The nine operations, in the column order of the status table below.
enum RequestOp { kAuthList, kAuthSet, kRequestList, kDetail, kReset, kTargets, kAdd, kEdit, kDelete, kRequestOps };

// Runs 22 answers against nine operations, 198 calls in all, each expected to fail and to write
// one log line. The same error code can mean different results: 409 with 132 gives 3221 for
// re-issue, change and deletion, but 9003 for the other six.
TEST_F(MyNumberRequestTest, StatusTable) {
    MyNumberAuthList changed;
    // The user has to be marked as changed, otherwise the call would end with 9005 before sending
    // and never meet the injected answer.
    fillAuthList(&changed, {{"u1", '1', true}});
    MyNumberRequestData data;
    fillRequest(&data, {"E1"});
    MyNumberAuthList auth;
    MyNumberRequestList requests;
    MyNumberRequestDetailList detail;
    MyNumberTargetList targets;
    // The positions must follow the enum, because the expected columns and the later ops[kReset]
    // and ops[kDelete] both rely on them. The fixture compares just the number of columns with the
    // number of operations, so a swapped pair would pass that check. kRequestOps comes after the
    // nine names and so equals 9.
    const test::EndpointCall ops[kRequestOps] = {
        [&](Transmission& t) { return t.getMyNumberAuthList(&auth, sid(), 0, 0); },
        [&](Transmission& t) { return t.setMyNumberAuth(&changed, sid()); },
        [&](Transmission& t) { return t.getMyNumberRequestList(&requests, sid(), "desc", "", 100, 0, ""); },
        [&](Transmission& t) { return t.getMyNumberRequestDetailList(&detail, sid(), "R1", 0, 0, "", "", ""); },
        [&](Transmission& t) { return t.resetMyNumberRequestPassword(sid(), "R1", "E1"); },
        [&](Transmission& t) { return t.getMyNumberTargetList(&targets, sid(), 100, 0); },
        [&](Transmission& t) { return t.addMyNumberRequestData(&data, sid()); },
        [&](Transmission& t) { return t.editMyNumberRequestData(&data, sid(), "R1"); },
        [&](Transmission& t) { return t.deleteMyNumberRequestData(sid(), "R1"); },
    };
    // Results in the order: AuthList, AuthSet, RequestList, Detail, Reset, Targets, Add, Edit, Delete
    const StatusMatrixRow rows[] = {
        {409, 7, {1001, 1001, 1001, 1001, 1001, 1001, 1001, 1001, 1001}},
        {409, 31, {1005, 1005, 1005, 1005, 1005, 1005, 1005, 1005, 1005}},
        {409, 32, {3259, 3259, 3259, 3259, 3259, 3259, 3259, 3259, 3259}},
        {409, 9, {9003, 9003, 1135, 1135, 1135, 1135, 1135, 1135, 1135}},
        {409, 86, {9003, 9003, 3260, 3260, 3260, 3260, 3260, 3260, 3260}},
        {409, 130, {9003, 9003, 3219, 3219, 3219, 3219, 3219, 3219, 3219}},
        {409, 6, {9003, 9003, 9003, 9003, 9003, 9003, 3233, 3233, 9003}},
        {409, 55, {9003, 9003, 9003, 9003, 9003, 9003, 3261, 3261, 9003}},
        {409, 139, {9003, 9003, 9003, 9003, 9003, 9003, 3300, 3300, 9003}},
        {409, 144, {9003, 9003, 9003, 9003, 9003, 9003, 3301, 3301, 9003}},
        {409, 131, {9003, 9003, 9003, 9003, 9003, 9003, 9003, 9003, 3220}},
        {409, 132, {9003, 9003, 9003, 9003, 3221, 9003, 9003, 3221, 3221}},
        {409, 143, {9003, 9003, 9003, 9003, 3223, 9003, 9003, 9003, 9003}},
        {409, 99, {9003, 9003, 9003, 9003, 9003, 9003, 9003, 9003, 9003}},
        {401, 4, {1132, 1132, 1132, 1132, 1132, 1132, 1132, 1132, 1132}},
        {401, 10, {1009, 1009, 1009, 1009, 1009, 1009, 1009, 1009, 1009}},
        {401, 67, {1133, 1133, 1133, 1133, 1133, 1133, 1133, 1133, 1133}},
        {401, 5, {9003, 9003, 9003, 9003, 9003, 9003, 9003, 9003, 9003}},
        {404, -1, {9003, 9003, 9003, 9003, 9003, 9003, 9003, 9003, 9003}},
        {407, -1, {9003, 9003, 9003, 9003, 9003, 9003, 9003, 9003, 9003}},
        {503, -1, {9006, 9006, 9006, 9006, 9006, 9006, 9006, 9006, 9006}},
        {500, -1, {9003, 9003, 9003, 9003, 9003, 9003, 9003, 9003, 9003}},
    };
    expectStatuses(ops, rows);
    // The lists stay untouched.
    EXPECT_EQ(auth.getCount() + requests.getCount() + detail.getCount() + targets.getCount(), 0);
    EXPECT_NE(logText().find("\tstatusCode:409\terrorCode:143\terrno:"), std::string::npos);

    // A 200 re-issue and deletion succeed whatever the body holds.
    fake::Fault ok;
    ok.status = 200;
    ok.body = "not xml at all";
    // The count of 2 covers the two calls that follow. No request R1 was created in this test, so
    // their success comes from this injected answer.
    svc().injectFault("/service/qvd/mynumber/.*", 2, ok);
    EXPECT_EQ(call(ops[kReset]), 0);
    EXPECT_EQ(call(ops[kDelete]), 0);
}

// Checks that a creation is given a longer time limit than a listing, by letting both meet the
// same silence.
TEST_F(MyNumberRequestTest, LongOperationsWaitLonger) {
    // One "second" lasts 10 ms here: a 2 s silence outlasts the 120 s limit
    // of a listing but not the 3600 s limit of a creation.
    const ShortSeconds shortSeconds;
    // The creation is expected to succeed after the stall, so its target must exist; an unknown
    // employee would give 3261, as in AuthorityAndRequestFlow.
    const std::string e1 = seedEmployee("C1", "Sato");
    fake::Fault stall;
    stall.stallBeforeHeaders = 2s;
    // The pattern matches both the listing and the creation path, and the count of 2 leaves one
    // stall for each.
    svc().injectFault("/service/qvd/mynumber/request.*", 2, stall);
    MyNumberRequestList requests;
    // The limit of 120 short seconds is 1.2 s, so the call gives up before the 2 s are over.
    EXPECT_EQ(call([&](Transmission& t) { return t.getMyNumberRequestList(&requests, sid(), "", "", 0, 0, ""); }),
              1081);
    MyNumberRequestData data;
    fillRequest(&data, {e1.c_str()});
    // The limit of 3600 short seconds is 36 s, so the answer still arrives in time.
    EXPECT_EQ(call([&](Transmission& t) { return t.addMyNumberRequestData(&data, sid()); }), 0);
}

TEST_F(MyNumberRequestTest, AuthorityAndRequestFlow) {
    withMyNumber([](fake::MyNumberState& state) {
        state.authUsers = {{"A1", "sato", "sato@example", "Sato", '1'}, {"A2", "ito", "ito@example", "Ito", '0'}};
        return 0;
    });
    // Authorities: list, swap both, list again.
    MyNumberAuthList users;
    ASSERT_EQ(call([&](Transmission& t) { return t.getMyNumberAuthList(&users, sid(), 0, 0); }), 0);
    ASSERT_EQ(users.getCount(), 2);
    EXPECT_EQ(users.getTotal(), 2);
    EXPECT_EQ(users.getMyNumberAuthData(0)->getMynumberAuth(), '1');
    // Marking the users is enough, with the authorities left as listed: A1 holds '1' and is
    // released, A2 holds '0' and is allocated, which swaps the two.
    for (int64_t i = 0; i < users.getCount(); ++i) users.getMyNumberAuthData(i)->setChanged(true);
    ASSERT_EQ(call([&](Transmission& t) { return t.setMyNumberAuth(&users, sid()); }), 0);
    // A fresh list makes sure the values compared come from the second answer.
    MyNumberAuthList after;
    ASSERT_EQ(call([&](Transmission& t) { return t.getMyNumberAuthList(&after, sid(), 0, 0); }), 0);
    EXPECT_EQ(after.getMyNumberAuthData(0)->getMynumberAuth(), '0');
    EXPECT_EQ(after.getMyNumberAuthData(1)->getMynumberAuth(), '1');

    // Requests: targets, create, find by title, detail, change, re-issue, cancel.
    const std::string e1 = seedEmployee("C1", "Sato");
    const std::string e2 = seedEmployee("C2", "Ito");
    MyNumberTargetList targets;
    ASSERT_EQ(call([&](Transmission& t) { return t.getMyNumberTargetList(&targets, sid(), 100, 0); }), 0);
    ASSERT_EQ(targets.getCount(), 2);
    // The fixture records employees in seeding order, so the second target is the second one
    // seeded.
    EXPECT_STREQ(targets.getMyNumberTargetListData(1)->getEmployeeId(), e2.c_str());

    MyNumberRequestData data;
    fillRequest(&data, {e1.c_str()});
    ASSERT_EQ(call([&](Transmission& t) { return t.addMyNumberRequestData(&data, sid()); }), 0);
    MyNumberRequestData unknown;
    // This id was never seeded. The result is the one the status table gives for 409 with 55 on a
    // creation.
    fillRequest(&unknown, {"nobody"});
    EXPECT_EQ(call([&](Transmission& t) { return t.addMyNumberRequestData(&unknown, sid()); }), 3261);

    MyNumberRequestList found;
    // The search text is just the start of the title "T&1", so a partial match must be found, and
    // its ampersand must survive the encoding.
    ASSERT_EQ(call([&](Transmission& t) { return t.getMyNumberRequestList(&found, sid(), "desc", "", 100, 0, "T&"); }),
              0);
    // The refused request carried the same title, so a count of one also shows that it was not
    // stored.
    ASSERT_EQ(found.getCount(), 1);
    // The creation call hands back a result code alone, so the listing is where the id for the
    // remaining steps comes from.
    const std::string requestId = found.getMyNumberRequestListData(0)->getRequestId();
    EXPECT_STREQ(found.getMyNumberRequestListData(0)->getPurpose(), "源泉徴収");

    // The data still holds the first employee, so the change sends both ids.
    data.addEmployeeID(e2.c_str());
    data.setRequestEnd("2024/05/31");
    ASSERT_EQ(call([&](Transmission& t) { return t.editMyNumberRequestData(&data, sid(), requestId.c_str()); }), 0);
    MyNumberRequestDetailList detail;
    ASSERT_EQ(call([&](Transmission& t) {
                  return t.getMyNumberRequestDetailList(&detail, sid(), requestId.c_str(), 0, 0, "", "", "");
              }),
              0);
    // The change did not send a title, so this is the one stored at creation; the end date below
    // comes from the change.
    EXPECT_STREQ(detail.getTitle(), "T&1");
    EXPECT_STREQ(detail.getRequestEnd(), "2024/05/31");
    EXPECT_STREQ(detail.getComment(), "期限 までに");
    ASSERT_EQ(detail.getCount(), 2);
    EXPECT_EQ(detail.getCancelPropriety(), 1);

    // Uses the employee that became a target through the change, and has to run before the
    // cancellation, after which the same call is refused.
    ASSERT_EQ(
        call([&](Transmission& t) { return t.resetMyNumberRequestPassword(sid(), requestId.c_str(), e2.c_str()); }), 0);
    ASSERT_EQ(call([&](Transmission& t) { return t.deleteMyNumberRequestData(sid(), requestId.c_str()); }), 0);
    // A cancelled request takes no more changes.
    EXPECT_EQ(
        call([&](Transmission& t) { return t.resetMyNumberRequestPassword(sid(), requestId.c_str(), e2.c_str()); }),
        3221);
    EXPECT_EQ(call([&](Transmission& t) { return t.deleteMyNumberRequestData(sid(), requestId.c_str()); }), 3221);
    MyNumberRequestList cancelled;
    ASSERT_EQ(call([&](Transmission& t) { return t.getMyNumberRequestList(&cancelled, sid(), "", "", 0, 0, nullptr); }),
              0);
    // Deletion cancels the request without removing it: it is still listed, now with its cancel
    // flag at '1'.
    EXPECT_EQ(cancelled.getMyNumberRequestListData(0)->getCancel(), '1');
}

}  // namespace
}  // namespace tenmori
