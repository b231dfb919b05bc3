// The targets of a request being written or changed: pages of 100, the
// employee list's rows, merges from the target selection and removals.
#include <gtest/gtest.h>

#include "mynumber/requests/RequestTargetPages.h"

namespace tenmori {
namespace {

MyNumberTargetEntry target(const std::string& controlNumber, int64_t number, const std::string& familyId = {}) {
    MyNumberTargetEntry entry;
    entry.controlType = "0";
    entry.controlNumber = controlNumber;
    entry.name = "社員 " + controlNumber;
    entry.employeeId = "E" + controlNumber;
    entry.familyId = familyId;
    entry.number = number;
    return entry;
}

MyNumberTargetEntries targets(int count) {
    MyNumberTargetEntries entries;
    for (int i = 0; i < count; ++i) entries.push_back(target("C" + std::to_string(10000 + i), i));
    return entries;
}

std::vector<std::string> controlNumbers(const RequestTargetPages& pages) {
    std::vector<std::string> numbers;
    for (const auto& entry : pages.all()) numbers.push_back(entry.controlNumber);
    return numbers;
}

TEST(RequestTargetPages, PagesAndRemovals) {
    RequestTargetPages pages;
    EXPECT_FALSE(pages.isSet());
    EXPECT_EQ(pages.pageCount(), 0);
    EXPECT_TRUE(pages.page(1).empty());
    ASSERT_EQ(pages.merge(targets(250)), 250u);
    EXPECT_EQ(pages.pageCount(), 3);
    EXPECT_EQ(pages.page(1).size(), 100u);
    EXPECT_EQ(pages.page(2).size(), 100u);
    EXPECT_EQ(pages.page(3).size(), 50u);
    EXPECT_TRUE(pages.page(4).empty());

    // A removal on page 1 moves page 2's first entry up.
    EXPECT_EQ(pages.removeAt(1, 0), 1);
    EXPECT_EQ(pages.page(1).front().controlNumber, "C10001");
    EXPECT_EQ(pages.page(1).back().controlNumber, "C10100");
    EXPECT_EQ(pages.page(2).front().controlNumber, "C10101");
    EXPECT_EQ(pages.page(3).size(), 49u);
    // Rows outside the page change nothing.
    EXPECT_EQ(pages.removeAt(3, 49), 3);
    EXPECT_EQ(pages.size(), 249u);

    // 201 targets: removing the only row of page 3 goes back to page 2.
    RequestTargetPages two;
    two.merge(targets(201));
    EXPECT_EQ(two.removeAt(3, 0), 2);
    EXPECT_EQ(two.pageCount(), 2);
    // The last target gone: page 1, empty, still set.
    RequestTargetPages one;
    one.merge(targets(1));
    EXPECT_EQ(one.removeAt(1, 0), 1);
    EXPECT_TRUE(one.empty());
    EXPECT_TRUE(one.isSet());
}

TEST(RequestTargetPages, MergesBySelectionOrderWithoutRepeats) {
    RequestTargetPages pages;
    // Nothing ticked (or Back) changes nothing.
    EXPECT_EQ(pages.merge({}), 0u);
    EXPECT_FALSE(pages.isSet());
    // The first selection, handed over unsorted, is taken in number order.
    pages.merge({target("B", 5), target("A", 2)});
    EXPECT_EQ(controlNumbers(pages), (std::vector<std::string>{"A", "B"}));
    // A second one: B already there, C and D appended by number.
    EXPECT_EQ(pages.merge({target("D", 9), target("B", 1), target("C", 3)}), 2u);
    EXPECT_EQ(controlNumbers(pages), (std::vector<std::string>{"A", "B", "C", "D"}));
    // The same control number twice in one selection goes in once.
    MyNumberTargetEntry sole = target("E", 11);
    sole.controlType = "1";
    EXPECT_EQ(pages.merge({target("E", 10), sole}), 1u);
    EXPECT_EQ(pages.size(), 5u);
    // Keyed by control type and number (the edit), the sole proprietor
    // sharing E's number is another target; the employee E is not.
    sole.number = 12;
    EXPECT_EQ(pages.merge({target("E", 13), sole}, RequestTargetPages::Key::ControlTypeAndNumber), 1u);
    EXPECT_EQ(pages.all().back().controlType, "1");
    EXPECT_EQ(pages.size(), 6u);

    // An edit of 10,000 targets merging 10,000 more, half of them listed.
    RequestTargetPages large;
    large.merge(targets(10000));
    MyNumberTargetEntries more;
    for (int i = 0; i < 10000; ++i) more.push_back(target("C" + std::to_string(15000 + i), i));
    EXPECT_EQ(large.merge(std::move(more)), 5000u);
    EXPECT_EQ(large.all().back().controlNumber, "C24999");
    EXPECT_EQ(large.size(), 15000u);
    EXPECT_EQ(large.pageCount(), 150);
}

// The employee list's rows: a family member's row stands for its employee
// unless the page being filled already holds that control number.
TEST(RequestTargetPages, TheEmployeeListsRows) {
    struct Row {
        const char* controlNumber;
        const char* familyId;  // "" for an employee's own row
    };
    const struct {
        const char* name;
        int fillers;  // employees listed before the rows
        std::vector<Row> rows;
        std::vector<std::string> kept;  // the family ids (or control numbers) of the rows kept
    } cases[] = {
        {"the member after its employee on one page", 0, {{"A", ""}, {"A", "F1"}}, {"A"}},
        {"a member alone stands for its employee", 0, {{"Z", "F2"}, {"Z", "F3"}}, {"F2"}},
        {"the employee last on page 1, the member first on page 2", 99, {{"A", ""}, {"A", "F1"}}, {"A", "F1"}},
        {"two members alone across the boundary", 99, {{"Z", "F2"}, {"Z", "F3"}, {"Z", "F4"}}, {"F2", "F3"}},
        {"the employee on page 1, the member further on page 2",
         98,
         {{"A", ""}, {"B", ""}, {"A", "F1"}},
         {"A", "B", "F1"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        MyNumberTargetEntries rows = targets(c.fillers);
        for (const Row& row : c.rows) {
            rows.push_back(target(row.controlNumber, static_cast<int64_t>(rows.size()), row.familyId));
        }
        RequestTargetPages pages;
        pages.setFromEmployeeList(rows);
        std::vector<std::string> kept;
        for (size_t i = static_cast<size_t>(c.fillers); i < pages.size(); ++i) {
            const MyNumberTargetEntry& entry = pages.all()[i];
            kept.push_back(entry.familyId.empty() ? entry.controlNumber : entry.familyId);
            if (!entry.familyId.empty()) {
                // Sent for the employee: the employee's id, no number, no type.
                EXPECT_EQ(entry.employeeId, "E" + entry.controlNumber);
                EXPECT_EQ(entry.number, 0);
                EXPECT_TRUE(entry.controlType.empty());
            }
        }
        EXPECT_EQ(kept, c.kept);
    }
}

}  // namespace
}  // namespace tenmori
