/*
 * Checks the address book records by filling them through their setters, copying them and reading
 * them back. Two numbers are kept apart throughout: the announced count, which is set as text, and
 * the elements held, which grow with the set and create calls. A copy is expected to replace
 * single texts and the announced count but to append held elements after the target's own, and an
 * index getter to give null past the last held element.
 */
#include <gtest/gtest.h>

#include <chrono>

#include "core/AddressList.h"

namespace tenmori {
namespace {

// Returned by value, so a caller keeps it in a local before handing its address to
// createGroupListData.
AddressGroupListData group(const char* id, const char* name) {
    AddressGroupListData g;
    g.setGroupId(id);
    g.setGroupName(name);
    return g;
}

TEST(AddressRecords, AnnouncedCountsAreKeptApartFromWhatIsHeld) {
    AddressListData entry;
    entry.setEmailCount("3");
    ASSERT_EQ(entry.setEmail("a@example.jp"), kOk);
    entry.setGroupCount("2");
    AddressGroupListData g = group("g1", "営業");
    ASSERT_EQ(entry.createGroupListData(&g), kOk);

    EXPECT_EQ(entry.getEmailCount(), 3);
    // One setEmail call adds one address, so index 1 is null although the announced count is 3: a
    // loop up to getEmailCount must expect null.
    EXPECT_EQ(entry.getEmail(1), nullptr);
    EXPECT_EQ(entry.getGroupCount(), 2);
    ASSERT_NE(entry.getGroupListData(0), nullptr);
    EXPECT_STREQ(entry.getGroupListData(0)->getGroupName(), "営業");
    EXPECT_EQ(entry.getGroupListData(1), nullptr);

    AddressListData copy;
    ASSERT_EQ(copy.copy(&entry), kOk);
    EXPECT_EQ(copy.getGroupCount(), 2);
    EXPECT_NE(copy.getGroupListData(0), nullptr);
    EXPECT_EQ(copy.getGroupListData(1), nullptr);
    EXPECT_EQ(copy.getEmailCount(), 3);

    AddressList list;
    EXPECT_EQ(list.getAddressListCount(), 0);  // unset
    list.setAddressListCount("5");
    ASSERT_EQ(list.createAddressListData(&entry), kOk);
    EXPECT_EQ(list.getAddressListCount(), 5);
    EXPECT_EQ(list.getCount(), 1);
    EXPECT_EQ(list.getAddressListData(1), nullptr);
    // Index 0 holds an entry, so an index cut to 32 bits (2^32 becomes 0) would give that entry
    // instead of null.
    EXPECT_EQ(list.getAddressListData(int64_t{1} << 32), nullptr);  // no wrap to index 0
    // The added entry carries its own addresses and groups.
    EXPECT_STREQ(list.getAddressListData(0)->getEmail(0), "a@example.jp");
    EXPECT_STREQ(list.getAddressListData(0)->getGroupListData(0)->getGroupId(), "g1");
}

TEST(AddressRecords, EntryCopyAppendsAfterWhatTheTargetHolds) {
    AddressListData source;
    source.setAdrId("7");
    source.setUserName("山田 太郎");
    source.setFurigana("やまだ たろう");
    source.setEmail("b@example.jp");
    source.setEmail("c@example.jp");
    AddressGroupListData g = group("g2", "総務");
    source.setGroupCount("1");
    source.createGroupListData(&g);

    AddressListData target;
    // A differing name is set beforehand to show that single texts are overwritten, while the
    // addresses and groups below are appended.
    target.setUserName("old");
    target.setEmail("a@example.jp");
    target.setGroupCount("1");
    AddressGroupListData own = group("g1", "営業");
    target.createGroupListData(&own);
    ASSERT_EQ(target.copy(&source), kOk);

    EXPECT_STREQ(target.getAdrId(), "7");
    EXPECT_STREQ(target.getUserName(), "山田 太郎");
    EXPECT_STREQ(target.getFurigana(), "やまだ たろう");
    EXPECT_STREQ(target.getEmail(0), "a@example.jp");
    // The source's addresses move up by the one the target already held: source index 0 lands at
    // 1, and source index 1 at 2.
    EXPECT_STREQ(target.getEmail(1), "b@example.jp");
    EXPECT_STREQ(target.getEmail(2), "c@example.jp");
    EXPECT_EQ(target.getEmail(3), nullptr);
    EXPECT_STREQ(target.getGroupListData(0)->getGroupId(), "g1");
    EXPECT_STREQ(target.getGroupListData(1)->getGroupId(), "g2");

    // The copy is deep.
    source.getGroupListData(0)->setGroupName("changed");
    EXPECT_STREQ(target.getGroupListData(1)->getGroupName(), "総務");

    // An entry copied onto itself doubles its addresses without harm.
    ASSERT_EQ(source.copy(&source), kOk);
    // The source held b and c, so it now holds b, c, b, c. The copy has to stop at the length the
    // list had at the start; following the growing list would never end.
    EXPECT_STREQ(source.getEmail(3), "c@example.jp");
    EXPECT_EQ(source.getEmail(4), nullptr);
}

// A copy keeps every group it holds, whatever the announced count says, and
// a huge announced count does not make the copy walk that far.
TEST(AddressRecords, EntryCopyKeepsEveryHeldGroupWhateverTheCount) {
    // In turn: never set, empty, zero, fewer than the two groups held, not a number, the largest
    // signed 64-bit value, and a value too large for 64 bits.
    const char* counts[] = {nullptr, "", "0", "1", "abc", "9223372036854775807", "99999999999999999999"};
    for (const char* count : counts) {
        SCOPED_TRACE(count ? count : "(unset)");
        AddressListData source;
        AddressGroupListData a = group("g1", "a");
        AddressGroupListData b = group("g2", "b");
        source.createGroupListData(&a);
        source.createGroupListData(&b);
        // For the null case the setter is not called at all, so the unset state is tested and not
        // a null argument.
        if (count != nullptr) source.setGroupCount(count);

        AddressListData copy;
        auto start = std::chrono::steady_clock::now();
        ASSERT_EQ(copy.copy(&source), kOk);
        // Copying two groups takes far less than a second, while a loop counting up to
        // 9223372036854775807 could not finish in it.
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(1));
        ASSERT_NE(copy.getGroupListData(1), nullptr);
        EXPECT_STREQ(copy.getGroupListData(1)->getGroupId(), "g2");
        EXPECT_EQ(copy.getGroupListData(2), nullptr);
        // Compared with the source and not with a fixed number, so this test does not settle how
        // an unreadable or oversized count is read.
        EXPECT_EQ(copy.getGroupCount(), source.getGroupCount());
    }
}

TEST(AddressRecords, ListCopyAndClear) {
    AddressGroupList groups;
    groups.setGroupCount("2");
    AddressGroupListData g = group("g1", "a");
    groups.createGroupListData(&g);

    AddressGroupList copy;
    // A null source counts as success and adds nothing.
    EXPECT_EQ(copy.copy(nullptr), kOk);
    EXPECT_EQ(copy.getCount(), 0);
    ASSERT_EQ(copy.copy(&groups), kOk);
    ASSERT_EQ(copy.copy(&groups), kOk);  // appends
    // The one held group was copied twice, which gives 2 by addition; the announced 2 below comes
    // from the text and would be the same after a single copy.
    EXPECT_EQ(copy.getCount(), 2);
    EXPECT_EQ(copy.getGroupCount(), 2);

    // clear removes the groups and keeps the announced count.
    copy.clear();
    EXPECT_EQ(copy.getCount(), 0);
    EXPECT_EQ(copy.getGroupListData(0), nullptr);
    EXPECT_EQ(copy.getGroupCount(), 2);
    ASSERT_EQ(copy.createGroupListData(&g), kOk);
    EXPECT_EQ(copy.getCount(), 1);

    AddressList entries;
    entries.setAddressListCount("1");
    AddressListData e;
    e.setAdrId("1");
    e.setEmail("a@example.jp");
    // No group count is set on this entry, yet its group must still reach the copied list.
    e.createGroupListData(&g);
    entries.createAddressListData(&e);
    AddressList entriesCopy;
    ASSERT_EQ(entriesCopy.copy(&entries), kOk);
    EXPECT_EQ(entriesCopy.getAddressListCount(), 1);
    EXPECT_STREQ(entriesCopy.getAddressListData(0)->getGroupListData(0)->getGroupId(), "g1");
    entriesCopy.clear();
    EXPECT_EQ(entriesCopy.getCount(), 0);
    EXPECT_EQ(entriesCopy.getAddressListCount(), 1);
}

}  // namespace
}  // namespace tenmori
