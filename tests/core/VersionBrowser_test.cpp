/*
 * Checks version comparison, the copying of version records and the list of open browsers. The
 * browser tests build lists through fill, which gives entry i the id i and the address of
 * handles[i], and read the order back through ids as one string. The last part adapts BrowserList
 * to the shared list contract, so the same typed tests run on it as well.
 */
#include <gtest/gtest.h>

#include <string>

#include "core/BrowserList.h"
#include "core/ListContract.h"
#include "core/VersionData.h"

namespace tenmori {
namespace {

TEST(VersionData, CheckNewVersion) {
    struct Case {
        const char* running;
        const char* published;
        char newer;
    };
    const Case cases[] = {
        {"4.0.3.0", "4.0.3.1", 1},
        {"4.0.3.0", "4.0.3.0", 0},
        {"4.0.3.0", "4.0.2.9", 0},
        {"4.0.3.0", "3.9.9.9", 0},
        {"4.0.3.0", "4.1", 1},
        {"4.0.3", "4.0.3.0", 0},
        {"4.0.3.0", "4.0.3.0.1", 0},
        {"4.0.3.0", "4..3.1", 1},
        {"4.0.3.0", "4.0.3b", 0},
        {"4.0.3.0", "4.0.x.1", 0},
        {"4.0.3.0", ".4.0.3.1.", 1},
        {"4.0.3.0", "4.0.10.0", 1},
        {"4.0.3.0", " 4.0.3.+1", 1},
        {"4.0.3.0", "4.0.3.-1", 0},
        {"4.0.3.0", "5", 1},
        // Numbers beyond the range of int are held at its end, never wrapped.
        {"4.0.3.0", "99999999999999999999", 1},
        {"99999999999999999999", "4.0.3.0", 0},
    };
    for (const Case& c : cases) {
        // 9 is neither answer, so a call that succeeds without writing would be caught.
        char newer = 9;
        ASSERT_EQ(checkNewVersion(&newer, c.running, c.published), 0);
        EXPECT_EQ(newer, c.newer) << c.running << " vs " << c.published;
    }
    char newer = 9;
    EXPECT_EQ(checkNewVersion(&newer, "4.0.3.0", ""), 9005);
    EXPECT_EQ(checkNewVersion(&newer, "", "4.0.3.0"), 9005);
    EXPECT_EQ(checkNewVersion(&newer, nullptr, "4.0.3.0"), 9005);
    EXPECT_EQ(checkNewVersion(nullptr, "1", "2"), 9005);
    EXPECT_EQ(newer, 9);
    // Long texts are compared too.
    const std::string longer = "4.0.3.0." + std::string(10000, '9');
    ASSERT_EQ(checkNewVersion(&newer, "4.0.3.0", longer.c_str()), 0);
    EXPECT_EQ(newer, 0);
}

TEST(VersionData, CopyTakesEveryField) {
    // Each field gets a value of its own, so a copy that mixes up two addresses or ports fails.
    VersionData source;
    source.setVersion("4.1.0.0");
    source.setDownloadUrl("https://a.example/1");
    source.setDownloadPort(443);
    source.setDownloadUrlIpv6("https://a.example/2");
    source.setDownloadPortIpv6(8443);
    source.setDownloadUrlKxe("https://a.example/3");
    source.setDownloadUrlInternet("https://a.example/4");
    source.setDownloadUrlIpv6Solk("https://a.example/5");
    VersionData target;
    ASSERT_EQ(target.copy(&source), 0);
    EXPECT_STREQ(target.getVersion(), "4.1.0.0");
    EXPECT_STREQ(target.getDownloadUrl(), "https://a.example/1");
    EXPECT_EQ(target.getDownloadPort(), 443);
    EXPECT_STREQ(target.getDownloadUrlIpv6(), "https://a.example/2");
    EXPECT_EQ(target.getDownloadPortIpv6(), 8443);
    EXPECT_STREQ(target.getDownloadUrlKxe(), "https://a.example/3");
    EXPECT_STREQ(target.getDownloadUrlInternet(), "https://a.example/4");
    EXPECT_STREQ(target.getDownloadUrlIpv6Solk(), "https://a.example/5");
    EXPECT_EQ(target.copy(nullptr), 9005);
    VersionData fresh;
    EXPECT_STREQ(fresh.getVersion(), "");
    EXPECT_EQ(fresh.getDownloadPort(), 0);
}

int handles[8];

std::string ids(const BrowserList& list) {
    std::string out;
    // Ids are single digits in these tests, so "02" reads plainly as entry 1 gone and the order
    // kept.
    for (int i = 0; i < list.getCount(); ++i) out += list.getBrowserData(i)->getFileId();
    return out;
}

void fill(BrowserList& list, int count) {
    for (int i = 0; i < count; ++i) {
        BrowserData data;
        data.setFileId(std::to_string(i).c_str());
        data.setBrowserApplication(&handles[i]);
        // A failed ASSERT returns from this helper alone, which must therefore be void; the
        // calling test goes on.
        ASSERT_EQ(list.appendBrowserData(&data), 0);
    }
}

TEST(BrowserList, RemoveByIndex) {
    BrowserList one;
    fill(one, 1);
    EXPECT_EQ(one.removeBrowserData(0), 0);
    EXPECT_EQ(one.getCount(), 0);

    BrowserList three;
    fill(three, 3);
    // The index equal to the count is already out of range, and a refused removal leaves the list
    // whole.
    EXPECT_EQ(three.removeBrowserData(3), 9005);
    EXPECT_EQ(three.removeBrowserData(-1), 9005);
    EXPECT_EQ(ids(three), "012");
    EXPECT_EQ(three.removeBrowserData(1), 0);
    EXPECT_EQ(ids(three), "02");
}

TEST(BrowserList, RemoveByApplication) {
    BrowserList list;
    fill(list, 3);
    BrowserData probe;  // no handle: never matches
    EXPECT_EQ(list.removeBrowserDataByApplication(&probe), 0);
    EXPECT_EQ(ids(list), "012");
    BrowserData other;
    other.setBrowserApplication(&handles[7]);
    // Finding no match is still success; just a null probe is an error.
    EXPECT_EQ(list.removeBrowserDataByApplication(&other), 0);
    EXPECT_EQ(ids(list), "012");
    // The probe has no file id, so the match rests on the handle alone.
    probe.setBrowserApplication(&handles[1]);
    EXPECT_EQ(list.removeBrowserDataByApplication(&probe), 0);
    EXPECT_EQ(ids(list), "02");
    EXPECT_EQ(list.removeBrowserDataByApplication(nullptr), 9005);

    // An entry whose handle was cleared is not matched by a null handle.
    list.getBrowserData(0)->setBrowserApplication(nullptr);
    EXPECT_EQ(list.removeBrowserDataByApplication(list.getBrowserData(0)), 0);
    EXPECT_EQ(ids(list), "02");
}

TEST(BrowserList, CopyClearsTheTargetFirst) {
    BrowserList source;
    fill(source, 2);
    source.getBrowserData(1)->setClosed(true);
    source.getBrowserData(1)->setListUpdateType('2');
    source.getBrowserData(1)->setProcessId(4242);
    BrowserList target;
    // The target starts longer than the source: appending or overwriting in place would leave old
    // entries, while "01" shows they are gone.
    fill(target, 3);
    ASSERT_EQ(target.copy(&source), 0);
    EXPECT_EQ(ids(target), "01");
    EXPECT_EQ(target.getBrowserData(1)->getBrowserApplication(), &handles[1]);
    EXPECT_TRUE(target.getBrowserData(1)->isClosed());
    EXPECT_EQ(target.getBrowserData(1)->getListUpdateType(), '2');
    EXPECT_EQ(target.getBrowserData(1)->getProcessId(), 4242);
    EXPECT_EQ(target.copy(nullptr), 9005);
    // Copying a list onto itself must keep its entries, although a copy otherwise empties the
    // target first.
    ASSERT_EQ(target.copy(&target), 0);
    EXPECT_EQ(ids(target), "01");

    BrowserData cleared;
    ASSERT_EQ(cleared.copy(target.getBrowserData(1)), 0);
    // Unlike the list, a single entry accepts a null source as success and keeps its values.
    EXPECT_EQ(cleared.copy(nullptr), 0);
    EXPECT_TRUE(cleared.isClosed());
    cleared.clear();
    EXPECT_EQ(cleared.getBrowserApplication(), nullptr);
    EXPECT_EQ(cleared.getProcessId(), 0);
    EXPECT_FALSE(cleared.isClosed());
    EXPECT_STREQ(cleared.getFileId(), "");
}

}  // namespace

namespace test {

// The specialization has to be declared before the suites below are instantiated, because they
// reach the list through these functions.
template <>
struct ListTraits<BrowserList> {
    using Item = BrowserData;
    static int add(BrowserList& l, const Item* i) { return l.addBrowserData(i); }
    static int addAt(BrowserList& l, const Item* i, char p) { return l.addBrowserData(i, p); }
    static const Item* get(const BrowserList& l, int64_t i) {
        // An index that does not fit in int becomes -1 and is refused. A plain cast could turn
        // 4294967296 into 0 and return the first entry.
        return l.getBrowserData(static_cast<int>(i) == i ? static_cast<int>(i) : -1);
    }
    static int64_t count(const BrowserList& l) { return l.getCount(); }
    static void clear(BrowserList& l) { l.clear(); }
    // The process id serves as the mark by which the contract tests tell items apart.
    static void mark(Item& it, int n) { it.setProcessId(n); }
    static int markOf(const Item& it) { return it.getProcessId(); }
};

INSTANTIATE_TYPED_TEST_SUITE_P(Browser, ListContract, ::testing::Types<BrowserList>);
INSTANTIATE_TYPED_TEST_SUITE_P(Browser, PositionalListContract, ::testing::Types<BrowserList>);

}  // namespace test
}  // namespace tenmori
