#pragma once

// The rules every list class shares, as typed test suites that each list's
// tests instantiate.
//
//   template <> struct tenmori::test::ListTraits<MyList> {
//       using Item = MyItem;
//       static int add(MyList& list, const Item* item) { return list.addMyItem(item); }
//       static const Item* get(const MyList& list, int64_t i) { return list.getMyItem(i); }
//       static int64_t count(const MyList& list) { return list.getCount(); }
//       static void clear(MyList& list) { list.clear(); }
//       static void mark(Item& item, int n) { ... }   // store n in some field
//       static int markOf(const Item& item) { ... }  // read it back
//       // positional lists only:
//       static int addAt(MyList& list, const Item* item, char position) { ... }
//   };
//   INSTANTIATE_TYPED_TEST_SUITE_P(My, ListContract, ::testing::Types<MyList>);
//   INSTANTIATE_TYPED_TEST_SUITE_P(My, PositionalListContract, ::testing::Types<MyList>);
//
// Lists built on RecordList also get the out-of-memory case through
// list_faults::failNextAllocations.

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "core/RecordList.h"

namespace tenmori::test {

template <class List>
struct ListTraits;

template <class List>
class ListContract : public ::testing::Test {
protected:
    using T = ListTraits<List>;
    using Item = typename T::Item;

    static std::unique_ptr<Item> item(int n) {
        auto it = std::make_unique<Item>();
        T::mark(*it, n);
        return it;
    }
    // The marks of the list's items in order.
    static std::vector<int> marks(const List& list) {
        std::vector<int> out;
        for (int64_t i = 0; i < T::count(list); ++i) {
            const Item* it = T::get(list, i);
            out.push_back(it == nullptr ? -1 : T::markOf(*it));
        }
        return out;
    }
    static void fill(List& list, std::initializer_list<int> ns) {
        for (int n : ns) ASSERT_EQ(T::add(list, item(n).get()), 0);
    }
};

TYPED_TEST_SUITE_P(ListContract);

TYPED_TEST_P(ListContract, GetByIndexIsNullOutsideTheItems) {
    using T = ListTraits<TypeParam>;
    TypeParam list;
    EXPECT_EQ(T::count(list), 0);
    EXPECT_EQ(T::get(list, 0), nullptr);
    EXPECT_EQ(T::get(list, -1), nullptr);
    this->fill(list, {1, 2, 3});
    EXPECT_EQ(this->marks(list), (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(T::get(list, -1), nullptr);
    EXPECT_EQ(T::get(list, 3), nullptr);
    EXPECT_EQ(T::get(list, INT64_MIN), nullptr);
    EXPECT_EQ(T::get(list, int64_t{1} << 32), nullptr);
}

TYPED_TEST_P(ListContract, AddRefusesNullAndChangesNothing) {
    using T = ListTraits<TypeParam>;
    TypeParam list;
    this->fill(list, {7});
    EXPECT_EQ(T::add(list, nullptr), 9005);
    EXPECT_EQ(this->marks(list), (std::vector<int>{7}));
}

TYPED_TEST_P(ListContract, AddKeepsIndependentCopies) {
    using T = ListTraits<TypeParam>;
    TypeParam list;
    auto mine = this->item(5);
    ASSERT_EQ(T::add(list, mine.get()), 0);
    ASSERT_EQ(T::add(list, mine.get()), 0);
    ASSERT_NE(T::get(list, 0), T::get(list, 1));
    EXPECT_NE(T::get(list, 0), mine.get());
    T::mark(*mine, 99);
    EXPECT_EQ(this->marks(list), (std::vector<int>{5, 5}));
    mine.reset();
    EXPECT_EQ(this->marks(list), (std::vector<int>{5, 5}));
}

TYPED_TEST_P(ListContract, ClearEmptiesAndListStaysUsable) {
    using T = ListTraits<TypeParam>;
    TypeParam list;
    this->fill(list, {1, 2});
    T::clear(list);
    EXPECT_EQ(T::count(list), 0);
    EXPECT_EQ(T::get(list, 0), nullptr);
    T::clear(list);
    this->fill(list, {3});
    EXPECT_EQ(this->marks(list), (std::vector<int>{3}));
}

TYPED_TEST_P(ListContract, OutOfMemoryLeavesTheList) {
    using T = ListTraits<TypeParam>;
    TypeParam list;
    this->fill(list, {1, 2});
    auto extra = this->item(3);
    list_faults::failNextAllocations(1);
    EXPECT_EQ(T::add(list, extra.get()), 9004);
    list_faults::failNextAllocations(0);
    EXPECT_EQ(this->marks(list), (std::vector<int>{1, 2}));
    EXPECT_EQ(T::add(list, extra.get()), 0);
    EXPECT_EQ(this->marks(list), (std::vector<int>{1, 2, 3}));
}

REGISTER_TYPED_TEST_SUITE_P(ListContract, GetByIndexIsNullOutsideTheItems, AddRefusesNullAndChangesNothing,
                            AddKeepsIndependentCopies, ClearEmptiesAndListStaysUsable, OutOfMemoryLeavesTheList);

template <class List>
class PositionalListContract : public ListContract<List> {};

TYPED_TEST_SUITE_P(PositionalListContract);

TYPED_TEST_P(PositionalListContract, FrontAndEnd) {
    using T = ListTraits<TypeParam>;
    TypeParam list;
    ASSERT_EQ(T::addAt(list, this->item(1).get(), '1'), 0);  // front of an empty list
    EXPECT_EQ(this->marks(list), (std::vector<int>{1}));
    ASSERT_EQ(T::addAt(list, this->item(2).get(), '2'), 0);
    ASSERT_EQ(T::addAt(list, this->item(3).get(), '2'), 0);
    ASSERT_EQ(T::addAt(list, this->item(9).get(), '1'), 0);  // former index 2 moves to 3
    EXPECT_EQ(this->marks(list), (std::vector<int>{9, 1, 2, 3}));
}

TYPED_TEST_P(PositionalListContract, OtherPositionsAreRefused) {
    using T = ListTraits<TypeParam>;
    TypeParam list;
    this->fill(list, {1, 2});
    auto extra = this->item(3);
    for (char position : {'3', '0', char{0}, 'a', char{-1}}) {
        EXPECT_EQ(T::addAt(list, extra.get(), position), 9005) << int(position);
    }
    EXPECT_EQ(T::addAt(list, nullptr, '1'), 9005);
    EXPECT_EQ(this->marks(list), (std::vector<int>{1, 2}));
}

TYPED_TEST_P(PositionalListContract, FailedFrontInsertLeavesTheList) {
    using T = ListTraits<TypeParam>;
    TypeParam list;
    this->fill(list, {1, 2});
    list_faults::failNextAllocations(1);
    EXPECT_EQ(T::addAt(list, this->item(3).get(), '1'), 9004);
    list_faults::failNextAllocations(0);
    EXPECT_EQ(this->marks(list), (std::vector<int>{1, 2}));
}

REGISTER_TYPED_TEST_SUITE_P(PositionalListContract, FrontAndEnd, OtherPositionsAreRefused,
                            FailedFrontInsertLeavesTheList);

}  // namespace tenmori::test
