// Address-book endpoints against the stand-in: new groups and entries (the
// entry as escaped XML), the group and entry lists, their status rows, and
// a group and an address registered and found again.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "core/AddressGroupList.h"
#include "core/AddressGroupListData.h"
#include "core/AddressList.h"
#include "core/AddressListData.h"
#include "protocol/AccountAreaFixture.h"
#include "protocol/AddressXml.h"

namespace tenmori {
namespace {

void fillEntry(AddressListData* entry, const char* name, const char* reading, std::initializer_list<const char*> emails,
               std::initializer_list<std::string> groupIds) {
    entry->setUserName(name);
    entry->setFurigana(reading);
    for (const char* email : emails) entry->setEmail(email);
    for (const std::string& id : groupIds) {
        AddressGroupListData group;
        group.setGroupId(id.c_str());
        entry->createGroupListData(&group);
    }
}

class AddressBookEndpointTest : public test::AccountAreaFixture {
protected:
    // Registers an entry as the registration screen makes it.
    int addEntry(const char* name, const char* reading, std::initializer_list<const char*> emails,
                 std::initializer_list<std::string> groupIds) {
        AddressListData entry;
        fillEntry(&entry, name, reading, emails, groupIds);
        std::string xml;
        const int rc = makeAddressXml(&xml, &entry);
        return rc != 0 ? rc : t().addAddressName(session(), xml.c_str());
    }
};

// What the user typed stays text: markup characters are escaped, the empty
// second address is left out, the group ids follow in one group element.
TEST(AddressXml, EntryDocument) {
    AddressListData entry;
    fillEntry(&entry, "O'Neil <\"Boss\"> & Co", "", {"boss@example.jp", "", "b<c>@example.jp"}, {"G1", "G2"});
    std::string xml;
    ASSERT_EQ(makeAddressXml(&xml, &entry), 0);
    EXPECT_EQ(xml,
              "<request><address_list count=\"1\"><address>"
              "<user_name>O&#039;Neil &lt;&quot;Boss&quot;&gt; &amp; Co</user_name><furigana></furigana>"
              "<emails count=\"2\"><email>boss@example.jp</email><email>b&lt;c&gt;@example.jp</email></emails>"
              "<groups count=\"2\"><group><group_id>G1</group_id><group_id>G2</group_id></group></groups>"
              "</address></address_list></request>");

    // Without groups there is no groups element; the first address is always written.
    AddressListData plain;
    fillEntry(&plain, "A", "えー", {}, {});
    ASSERT_EQ(makeAddressXml(&xml, &plain), 0);
    EXPECT_EQ(xml,
              "<request><address_list count=\"1\"><address><user_name>A</user_name><furigana>えー</furigana>"
              "<emails count=\"1\"><email></email></emails></address></address_list></request>");
    EXPECT_EQ(makeAddressXml(nullptr, &plain), 9005);
    EXPECT_EQ(makeAddressXml(&xml, nullptr), 9005);
}

TEST_F(AddressBookEndpointTest, RequestOfEachEndpoint) {
    std::string groupId;
    AddressGroupList groups;
    AddressList addresses;
    const std::string xml =
        "<request><address_list count=\"1\"><address><user_name>B</user_name><furigana></furigana>"
        "<emails count=\"1\"><email>b@example.jp</email></emails></address></address_list></request>";
    struct Row {
        const char* name;
        std::function<int()> call;
        const char* method;
        std::string target;
        std::string body;
        std::string contentType;
    };
    const std::string form = "application/x-www-form-urlencoded";
    const Row rows[] = {
        // The body begins with "&": 12 bytes and the encoded name.
        {"new group", [&] { return t().addGroupName(&groupId, session(), "A&B"); }, "POST", "/service/qvd/adrgroup",
         "&group_name=A%26B", form},
        {"new group, decomposed kana", [&] { return t().addGroupName(&groupId, session(), "か\u3099"); }, "POST",
         "/service/qvd/adrgroup", "&group_name=%E3%81%8C", form},
        {"new entry", [&] { return t().addAddressName(session(), xml.c_str()); }, "POST", "/service/qvd/adr", xml,
         "application/xml"},
        {"groups", [&] { return t().getAddressGroupList(&groups, session(), nullptr, nullptr, -1, -1); }, "GET",
         "/service/qvd/adrgroup?order_by=&sort_by=&limit=0&offset=", "", form},
        {"entries of a row and a group",
         [&] { return t().getAddressList(&addresses, session(), "asc", "name", 20, 40, "ka", "G1001"); }, "GET",
         "/service/qvd/adr?order_by=asc&sort_by=name&limit=20&offset=40&filter=ka&group=G1001", "", form},
        {"whole book", [&] { return t().getAddressList(&addresses, session(), nullptr, nullptr, 0, 0, nullptr, ""); },
         "GET", "/service/qvd/adr?order_by=&sort_by=&limit=0&offset=0", "", form},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const fake::RecordedRequest request = sentRequest(row.call, row.method, row.target, row.body);
        EXPECT_EQ(request.header("Content-Type"), row.contentType);
        EXPECT_EQ(request.header("X-QVD-Session-id"), sessionId_);
        EXPECT_EQ(request.header("X-QVD-Terminal-auth-id"), kTerminalAuthId);
        EXPECT_EQ(request.header("X-QVD-File-Size"), "0");
    }
    EXPECT_EQ(logLines(), 0);
}

TEST_F(AddressBookEndpointTest, RequiredArguments) {
    std::string groupId;
    AddressGroupList groups;
    AddressList addresses;
    const char* s = session();
    const std::function<int()> calls[] = {
        [&] { return t().addGroupName(nullptr, s, "g"); },
        [&] { return t().addGroupName(&groupId, "", "g"); },
        [&] { return t().addGroupName(&groupId, s, nullptr); },
        [&] { return t().addAddressName(s, nullptr); },
        [&] { return t().addAddressName(nullptr, "<request/>"); },
        [&] { return t().getAddressGroupList(nullptr, s, nullptr, nullptr, 0, 0); },
        [&] { return t().getAddressGroupList(&groups, "", nullptr, nullptr, 0, 0); },
        [&] { return t().getAddressList(nullptr, s, nullptr, nullptr, 0, 0, nullptr, nullptr); },
        [&] { return t().getAddressList(&addresses, nullptr, nullptr, nullptr, 0, 0, nullptr, nullptr); },
    };
    for (const auto& call : calls) EXPECT_EQ(call(), 9005);
    EXPECT_EQ(svc().requestCount(), 0u);
    EXPECT_EQ(logLines(), 0);
}

TEST_F(AddressBookEndpointTest, StatusTables) {
    std::string groupId;
    // An existing group is told to the user, not logged.
    checkStatusTable(
        "/service/qvd/adrgroup",
        {{404, -1, 1106}, {407, -1, 9003}, {401, 10, 1009}, {409, 21, 3282}, {409, 7, 1001}, {409, 31, 9003}},
        [&] { return t().addGroupName(&groupId, session(), "g"); }, {3282});
    checkStatusTable(
        "/service/qvd/adr",
        {{404, -1, 1106}, {407, -1, 9003}, {401, 10, 1009}, {409, 31, 1005}, {409, 7, 1001}, {409, 21, 9003}},
        [&] { return t().addAddressName(session(), "<request/>"); });
    // The lists have no 404 or 407 of their own.
    const std::vector<test::StatusCase> listRows = {{404, -1, 9003}, {407, -1, 9003}, {401, 10, 1009},
                                                    {409, 7, 1001},  {409, 31, 1005}, {409, 9, 9003}};
    AddressGroupList groups;
    checkStatusTable("/service/qvd/adrgroup", listRows,
                     [&] { return t().getAddressGroupList(&groups, session(), nullptr, nullptr, 0, 0); });
    AddressList addresses;
    checkStatusTable("/service/qvd/adr", listRows, [&] {
        return t().getAddressList(&addresses, session(), nullptr, nullptr, 0, 0, nullptr, nullptr);
    });
    EXPECT_EQ(groupId, "");
    EXPECT_EQ(groups.getCount(), 0);
    EXPECT_EQ(addresses.getCount(), 0);
}

// Two groups and three entries registered; the entries found again by
// group and by the row of their reading, with what the user typed intact.
TEST_F(AddressBookEndpointTest, AddressAndGroupRegistered) {
    std::string sales, night;
    ASSERT_EQ(t().addGroupName(&sales, session(), "営業&総務"), 0);
    ASSERT_EQ(t().addGroupName(&night, session(), "Night <shift>"), 0);
    ASSERT_FALSE(sales.empty());
    ASSERT_NE(sales, night);
    std::string again = "unchanged";
    EXPECT_EQ(t().addGroupName(&again, session(), "営業&総務"), 3282);
    EXPECT_EQ(again, "unchanged");
    EXPECT_EQ(logLines(), 0);

    const std::string name = "O'Neil <\"Boss\"> & Co";
    ASSERT_EQ(addEntry(name.c_str(), "かとう", {"boss@example.jp", "", "boss2@example.jp"}, {sales, night}), 0);
    ASSERT_EQ(addEntry("佐藤", "さとう", {"sato@example.jp"}, {sales}), 0);
    ASSERT_EQ(addEntry("Zed", "", {"z@example.jp"}, {}), 0);
    EXPECT_EQ(logLines(), 0);

    AddressGroupList groups;
    ASSERT_EQ(t().getAddressGroupList(&groups, session(), nullptr, nullptr, 0, 0), 0);
    ASSERT_EQ(groups.getCount(), 2);
    EXPECT_STREQ(groups.getGroupListData(0)->getGroupName(), "営業&総務");
    EXPECT_STREQ(groups.getGroupListData(1)->getGroupName(), "Night <shift>");

    AddressList inSales;
    ASSERT_EQ(t().getAddressList(&inSales, session(), nullptr, nullptr, 0, 0, nullptr, sales.c_str()), 0);
    ASSERT_EQ(inSales.getCount(), 2);
    const AddressListData* boss = inSales.getAddressListData(0);
    EXPECT_EQ(boss->getUserName(), name);
    EXPECT_EQ(boss->getEmailCount(), 2);
    EXPECT_STREQ(boss->getEmail(1), "boss2@example.jp");
    ASSERT_EQ(boss->getGroupCount(), 2);
    EXPECT_STREQ(boss->getGroupListData(1)->getGroupName(), "Night <shift>");

    struct Row {
        const char* filter;
        std::vector<std::string> names;
    };
    const Row rows[] = {{"ka", {name}}, {"sa", {"佐藤"}}, {"other", {"Zed"}}, {"ta", {}}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.filter);
        AddressList found;
        ASSERT_EQ(t().getAddressList(&found, session(), nullptr, nullptr, 0, 0, row.filter, nullptr), 0);
        std::vector<std::string> names;
        for (int i = 0; i < found.getCount(); ++i) names.push_back(found.getAddressListData(i)->getUserName());
        EXPECT_EQ(names, row.names);
    }

    // An entry for a group the book does not have is refused.
    EXPECT_EQ(addEntry("X", "", {"x@example.jp"}, {"G-none"}), 1106);
}

}  // namespace
}  // namespace tenmori
