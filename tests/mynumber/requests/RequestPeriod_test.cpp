// The period rules of the request input and the request edit, against a
// fixed today.
#include <gtest/gtest.h>

#include "core/ResultCodes.h"
#include "mynumber/requests/RequestPeriod.h"
#include "mynumber/requests/RequestRules.h"

namespace tenmori {
namespace {

namespace rp = request_period;

// Runs the period checks over tables of dates, with today passed in so that results don't depend
// on the clock. Each text is cut into year, month and day strings by position, so "2026/03/10"
// gives "2026", "03" and "10", while an empty text gives parts not chosen. A text under eight
// characters would make substr throw. The parts go to the check for a new or an edited request,
// and the outcome is compared by code and message arguments.
rp::DateParts parts(const char* text) {
    const std::string t(text);
    if (t.empty()) return {};
    return rp::DateParts{t.substr(0, 4), t.substr(5, 2), t.substr(8, 2)};
}

// Code 0 with no arguments means the period is accepted. Otherwise the arguments keep the
// message's order: the date at fault, what it is measured against, then the limit if there is one.
struct Expected {
    int code;
    std::vector<std::string> arguments;
};

// The arguments are compared too because several rules share a code: kErrPeriodTooLong stands both
// for an end over 1ヶ月 after the start and for a start over 6ヶ月 after today.
void expectCheck(const rp::PeriodCheck& check, const Expected& expected) {
    EXPECT_EQ(check.code, expected.code);
    EXPECT_EQ(check.arguments, expected.arguments);
}

// Limits are inclusive and counted in calendar months: from 10 March an end on 10 April passes and
// 11 April is refused.
TEST(RequestPeriod, NewRequest) {
    const std::vector<std::string> none;
    const struct {
        const char* today;
        const char* start;
        const char* end;
        Expected expected;
    } cases[] = {
        {"2026/03/10", "2026/03/10", "2026/04/10", {0, none}},
        {"2026/03/10", "2026/03/10", "2026/04/11", {kErrPeriodTooLong, {"終了日", "開始日", "1ヶ月"}}},
        {"2026/03/10", "2026/03/12", "2026/03/11", {kErrSearchDateOrder, {"終了日", "開始日"}}},
        {"2026/03/10", "2026/03/09", "2026/03/20", {kErrSearchDateOrder, {"開始日", "本日"}}},
        // 31 August + 6 months is the end of February; the day after is refused.
        {"2026/08/31", "2027/02/28", "2027/03/28", {0, none}},
        {"2026/08/31", "2027/03/01", "2027/03/02", {kErrPeriodTooLong, {"開始日", "現在日", "6ヶ月"}}},
        // 31 January + 1 month is the end of February.
        {"2026/08/31", "2027/01/31", "2027/02/28", {0, none}},
        {"2026/08/31", "2027/01/31", "2027/03/01", {kErrPeriodTooLong, {"終了日", "開始日", "1ヶ月"}}},
        {"2028/01/15", "2028/01/31", "2028/02/29", {0, none}},
        // No calendar date.
        {"2026/01/10", "2026/02/30", "2026/03/01", {kErrEnterProperly, {"開始日"}}},
        {"2026/04/10", "2026/04/10", "2026/04/31", {kErrEnterProperly, {"終了日"}}},
        // End parts not chosen take the start's.
        {"2026/03/10", "2026/03/10", "", {0, none}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.today) + " " + c.start + " " + c.end);
        // Dereferenced without a check, so each today in the table must be a readable date.
        const QDate today = *rp::readServiceDate(c.today);
        expectCheck(rp::checkNewPeriod(today, parts(c.start), parts(c.end)), c.expected);
    }
    // A start with a part not chosen cannot be read.
    rp::DateParts noDay = parts("2026/03/10");
    // Year and month stay filled, unlike the end above with no part chosen. The end is valid and
    // today is nine days earlier, so the missing day is the one thing to refuse.
    noDay.day.clear();
    EXPECT_EQ(rp::checkNewPeriod(QDate(2026, 3, 1), noDay, parts("2026/03/10")).code, kErrEnterProperly);
    // The composed text.
    EXPECT_EQ(rp::checkNewPeriod(QDate(2026, 3, 10), parts("2026/03/10"), parts("2026/04/11")).message(),
              "終了日は開始日より1ヶ月以内で選択してください。(MEPCP111)");
    EXPECT_EQ(rp::checkNewPeriod(QDate(2026, 3, 10), parts("2026/03/09"), parts("2026/03/10")).message(),
              "開始日は本日以降を指定してください。(MEPCP110)");
    // An accepted period has an empty message, and a start and end on the same day are accepted.
    EXPECT_EQ(rp::checkNewPeriod(QDate(2026, 3, 10), parts("2026/03/10"), parts("2026/03/10")).message(), "");
}

// The end is measured from the start with 6 months allowed, or, for a late request, from today
// with 1 month. In "end passed" 16 July is well within 6 months of 1 May, yet is refused because
// one month from 15 June ends on 15 July.
TEST(RequestPeriod, EditedRequest) {
    const std::vector<std::string> none;
    const QDate today(2026, 6, 15);
    const struct {
        const char* name;
        // Start, end and step as loaded; these, not the newly chosen dates, decide whether the
        // request is late and its start editable.
        rp::LoadedRequest loaded;
        const char* start;
        const char* end;
        bool editable, late;
        Expected expected;
    } cases[] = {
        // Step 0, start ahead: 6 months from the chosen start.
        {"future 6m", {"2026/07/01", "2026/07/31", 0}, "2026/07/01", "2027/01/01", true, false, {0, none}},
        {"future 6m+1",
         {"2026/07/01", "2026/07/31", 0},
         "2026/07/01",
         "2027/01/02",
         true,
         false,
         {kErrPeriodTooLong, {"終了日", "開始日", "6ヶ月"}}},
        {"start moved back",
         {"2026/07/01", "2026/07/31", 0},
         "2026/06/14",
         "2026/06/20",
         true,
         false,
         {kErrSearchDateOrder, {"開始日", "本日"}}},
        {"start too far",
         {"2026/07/01", "2026/07/31", 0},
         "2026/12/16",
         "2026/12/20",
         true,
         false,
         {kErrPeriodTooLong, {"開始日", "現在日", "6ヶ月"}}},
        // Step 0, start fixed, end not passed: an end before today first.
        {"fixed, before today",
         {"2026/06/01", "2026/06/30", 0},
         "2026/06/01",
         "2026/06/14",
         false,
         false,
         {kErrSearchDateOrder, {"終了日", "本日"}}},
        {"fixed 6m", {"2026/06/01", "2026/06/30", 0}, "2026/06/01", "2026/12/01", false, false, {0, none}},
        {"fixed 6m+1",
         {"2026/06/01", "2026/06/30", 0},
         "2026/06/01",
         "2026/12/02",
         false,
         false,
         {kErrPeriodTooLong, {"終了日", "開始日", "6ヶ月"}}},
        // Step 1 (late): between today and one month from now.
        {"late today", {"2026/06/01", "2026/06/30", 1}, "2026/06/01", "2026/06/15", false, true, {0, none}},
        {"late 1m", {"2026/06/01", "2026/06/30", 1}, "2026/06/01", "2026/07/15", false, true, {0, none}},
        {"late 1m+1",
         {"2026/06/01", "2026/06/30", 1},
         "2026/06/01",
         "2026/07/16",
         false,
         true,
         {kErrPeriodTooLong, {"終了日", "現在日", "1ヶ月"}}},
        {"late yesterday",
         {"2026/06/01", "2026/06/30", 1},
         "2026/06/01",
         "2026/06/14",
         false,
         true,
         {kErrSearchDateOrder, {"終了日", "本日"}}},
        // Step 0 with its end passed is late too.
        {"end passed",
         {"2026/05/01", "2026/06/10", 0},
         "2026/05/01",
         "2026/07/16",
         false,
         true,
         {kErrPeriodTooLong, {"終了日", "現在日", "1ヶ月"}}},
        {"31 September",
         {"2026/06/01", "2026/06/30", 0},
         "2026/06/01",
         "2026/09/31",
         false,
         false,
         {kErrEnterProperly, {"終了日"}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(rp::startEditable(today, c.loaded), c.editable);
        EXPECT_EQ(rp::isLate(today, c.loaded), c.late);
        // The table's flag is passed rather than startEditable's result, so a wrong answer there
        // fails its own check without changing this one.
        expectCheck(rp::checkEditPeriod(today, c.loaded, c.editable, parts(c.start), parts(c.end)), c.expected);
    }
    // The start is editable only while it lies ahead.
    EXPECT_FALSE(rp::startEditable(today, {"2026/06/15", "2026/07/15", 0}));
    // With today at 15 June, the 16th is the first start that counts as ahead; the 15th itself is
    // already fixed.
    EXPECT_TRUE(rp::startEditable(today, {"2026/06/16", "2026/07/15", 0}));
}

// The items run from the first year to one past the second, so 2016 and 2018 end at 2019.
TEST(RequestPeriod, YearItems) {
    EXPECT_EQ(rp::yearItems(2026, 2026), (std::vector<int>{2026, 2027}));
    EXPECT_EQ(rp::yearItems(2016, 2018), (std::vector<int>{2016, 2017, 2018, 2019}));
    // A loaded year outside the items is added in its place.
    EXPECT_EQ(rp::yearItems(2016, 2018, 2015), (std::vector<int>{2015, 2016, 2017, 2018, 2019}));
    // The gap from 2020 to 2024 is not filled; just the loaded year is added.
    EXPECT_EQ(rp::yearItems(2016, 2018, 2025), (std::vector<int>{2016, 2017, 2018, 2019, 2025}));
    // A loaded year already among the items is not repeated.
    EXPECT_EQ(rp::yearItems(2016, 2018, 2017), (std::vector<int>{2016, 2017, 2018, 2019}));
}

}  // namespace
}  // namespace tenmori
