// The targets of a request being written or changed: pages of 100, the
// employee list's rows, merges from the target selection and removals.
#include <gtest/gtest.h>

#include "mynumber/RequestTargetPages.h"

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

TEST(RequestTargetPages, TheEmployeeListsRows) {
    // Rows 0-98 employees, row 99 an employee and row 100 its family
    // member: the employee straddles the page boundary and goes in once.
    MyNumberTargetEntries rows = targets(100);
    rows.push_back(target(rows.back().controlNumber, 100, "F1"));
    // A family member ticked without its employee stands for the employee.
    MyNumberTargetEntry alone = target("Z", 101, "F2");
    rows.push_back(alone);
    rows.push_back(target("Z", 102, "F3"));
    RequestTargetPages pages;
    pages.setFromEmployeeList(rows);
    ASSERT_EQ(pages.size(), 101u);
    EXPECT_EQ(pages.pageCount(), 2);
    const MyNumberTargetEntry& z = pages.page(2).front();
    EXPECT_EQ(z.controlNumber, "Z");
    EXPECT_EQ(z.employeeId, "EZ");
    EXPECT_EQ(z.familyId, "F2");
    EXPECT_EQ(z.number, 0);
    EXPECT_TRUE(z.controlType.empty());
}

}  // namespace
}  // namespace tenmori
