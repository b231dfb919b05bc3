/*
 * Feeds small XML bodies, put together in memory, to the scanners that turn server replies into
 * notices or version data, and checks the result code, the number of notices added and their
 * fields. Most tests are tables: a case holds a body and its expected outcome, and the loop makes
 * a new NoticeList per case so that counts start at zero. A scan that finds nothing to add still
 * returns 0, so the notice count has to be checked beside the code. The other codes expected here
 * are 9003 for an installer URL that is refused, 9004 for an append that fails, and 9005 for a
 * null argument or an update notice without a version. The scanners mark their notices with type
 * characters '1' to '6', which are compared as characters, not numbers.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ScanBodies.h"
#include "core/Common.h"
#include "core/LoginData.h"
#include "core/NoticeData.h"
#include "core/NoticeList.h"
#include "core/RecordList.h"
#include "core/VersionData.h"
#include "scan/NoticeScanners.h"

namespace tenmori {
namespace {

using test::el;
using test::els;

// The id is repeated in the title, image and link, so a value taken from the neighbouring message
// shows up as a mismatch. Contents are escaped and the height carries a "px" suffix to make the
// conversions visible: they must come out as "a <b> c" and 240.
std::string message(const std::string& id, const std::string& start) {
    return els({{"message_id", id},
                {"title", "Title " + id},
                {"contents", "a &lt;b&gt; c"},
                {"image", "https://img/" + id},
                {"url", "https://link/" + id},
                {"image_width", "320"},
                {"image_height", "240px"},
                {"next", "1"},
                {"start_date_time", start},
                {"end_date_time", "2024/12/31 23:59:59"},
                {"area", "small"}});
}

// The table checks how many messages are found and in which order; the remaining fields are
// checked once, on a second scan of the first case.
TEST(MessageScan, MessagesBecomeTypeTwoNotices) {
    struct Case {
        const char* name;
        std::string body;
        std::vector<std::string> ids;
    };
    // Kept apart from the list element so that the "no list" case can pass the same two messages
    // bare. Without a messages element around them they must add nothing, and the scan must still
    // return 0.
    const std::string two = message("m1", "2024/01/02 03:04:05") + message("m2", "2024/02/03 04:05:06");
    const std::vector<Case> cases = {
        {"two", "<messages count=\"2\">" + two + "</messages>", {"m1", "m2"}},
        {"none", "<messages count=\"0\"></messages>", {}},
        {"no list", two, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        NoticeList list("user");
        ASSERT_EQ(parseMessageXml(&list, c.body.c_str()), 0);
        // A fatal assertion, because the loop below uses the expected ids as indexes into the list
        // and would otherwise ask for notices that do not exist.
        ASSERT_EQ(list.getNoticeDataCount(), static_cast<int>(c.ids.size()));
        for (size_t i = 0; i < c.ids.size(); ++i) {
            const NoticeData* n = list.getNoticeData(static_cast<int>(i));
            EXPECT_EQ(n->getType(), '2');
            EXPECT_STREQ(n->getMessageId(), c.ids[i].c_str());
            // The body holds a single id element per message; it has to arrive both as the message
            // id and as the notice id.
            EXPECT_STREQ(n->getNoticeId(), c.ids[i].c_str());
        }
    }
    NoticeList list("user");
    ASSERT_EQ(parseMessageXml(&list, cases[0].body.c_str()), 0);
    const NoticeData* n = list.getNoticeData(0);
    EXPECT_STREQ(n->getTitle(), "Title m1");
    EXPECT_STREQ(n->getContents(), "a <b> c");
    EXPECT_STREQ(n->getImage(), "https://img/m1");
    EXPECT_STREQ(n->getUrl(), "https://link/m1");
    EXPECT_EQ(n->getImageWidth(), 320);
    // The number ends at the first character that is not a digit: "240px" gives 240, just as the
    // plain "320" above gives 320.
    EXPECT_EQ(n->getImageHeight(), 240);
    EXPECT_TRUE(n->getNext());
    // Dates are stored as their 14 digits without separators: "2024/01/02 03:04:05" becomes
    // "20240102030405".
    EXPECT_STREQ(n->getStartDateTime(), "20240102030405");
    EXPECT_STREQ(n->getEndDateTime(), "20241231235959");
    EXPECT_STREQ(n->getArea(), "small");
    // Only the second message starts on this date, so the match shows that its fields were read
    // from its own elements and not again from the first.
    EXPECT_STREQ(list.getNoticeData(1)->getStartDateTime(), "20240203040506");
}

TEST(MessageScan, ValuesAreCutAt3000Bytes) {
    // The contents are 5000 bytes, well over the limit, and the messages element is never closed.
    // The scan must still succeed and keep the first 3000 bytes.
    const std::string body = "<messages count=\"1\">" + el("message_id", "m") + el("contents", std::string(5000, 'c'));
    NoticeList list("user");
    ASSERT_EQ(parseMessageXml(&list, body.c_str()), 0);
    EXPECT_EQ(std::string(list.getNoticeData(0)->getContents()).size(), 3000u);
}

TEST(SharemessagesScan, SharesBecomeTypeThreeNotices) {
    const std::string share = els({{"url", "https://share/1"},
                                   {"title", "shared"},
                                   {"contents", "c"},
                                   {"share_start_date", "2024/01/01 00:00:00"},
                                   {"share_end_date", "2024/01/08 00:00:00"},
                                   {"share_create_date", "2023/12/31 10:00:00"},
                                   {"password", "p&amp;ss"},
                                   {"share_name", "Docs"}});
    // The same share is written twice so that the checks can look at index 1, which is filled only
    // if the scan goes on past the first item.
    const std::string body = "<messages count=\"2\">" + share + share + "</messages>";
    NoticeList list("user");
    ASSERT_EQ(parseSharemessagesXml(&list, body.c_str()), 0);
    ASSERT_EQ(list.getNoticeDataCount(), 2);
    const NoticeData* n = list.getNoticeData(1);
    EXPECT_EQ(n->getType(), '3');
    // Neither an area nor an id is in the share's XML. The scanner supplies "large" itself and
    // leaves the notice id as an empty string.
    EXPECT_STREQ(n->getArea(), "large");
    EXPECT_STREQ(n->getNoticeId(), "");
    EXPECT_STREQ(n->getUrl(), "https://share/1");
    EXPECT_STREQ(n->getShareStartDate(), "20240101000000");
    EXPECT_STREQ(n->getShareEndDate(), "20240108000000");
    EXPECT_STREQ(n->getShareCreateDate(), "20231231100000");
    // Entities are decoded in the password as well, so "p&amp;ss" must be stored as "p&ss";
    // comparing the raw text would fail.
    EXPECT_STREQ(n->getPassword(), "p&ss");
    EXPECT_STREQ(n->getShareName(), "Docs");
}

// Everything but the threshold is the same in all cases, so differences in title, confirm flag and
// presence of the notice come from the threshold and the alwaysAdd argument alone.
TEST(UsageScan, ThresholdDecidesTitleConfirmAndWhetherAdded) {
    const std::string rest = els({{"plan_name", "Biz"},
                                  {"plan_change_url", "https://plan"},
                                  {"capacity", "100GB"},
                                  {"used_capacity", "95GB"},
                                  {"free_space", "5GB"},
                                  {"used_rate", "95.5"},
                                  {"my_used_capacity", "10GB"},
                                  {"my_used_rate", "10.25"},
                                  {"other_used_capacity", "85GB"},
                                  {"other_used_rate", "85.25"}});
    struct Case {
        const char* name;
        std::string threshold;  // "-" for no element
        bool alwaysAdd;
        bool added;
        int stored;
        const char* title;
    };
    // A threshold above zero adds the notice even with alwaysAdd false and selects the low-space
    // title. Zero, empty and missing thresholds give a notice only when alwaysAdd is true, with
    // the general title. Empty and missing are both stored as -1, which keeps them apart from a
    // real 0. The stored value and title of a dropped row are never compared.
    const std::vector<Case> cases = {
        {"low space", "90", false, true, 90, "空き容量が少なくなってきました"},
        {"zero dropped", "0", false, false, 0, ""},
        {"zero always added", "0", true, true, 0, "利用状況のご案内"},
        {"empty is -1", "", true, true, -1, "利用状況のご案内"},
        {"missing is -1", "-", true, true, -1, "利用状況のご案内"},
        {"missing dropped", "-", false, false, 0, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // "-" leaves the element out altogether, while "" still writes an empty one, so the two
        // ways of having no threshold are tested separately.
        const std::string body = (c.threshold == "-" ? "" : el("threshold", c.threshold)) + rest;
        NoticeList list("user");
        ASSERT_EQ(parseUsageXml(&list, body.c_str(), c.alwaysAdd), 0);
        ASSERT_EQ(list.getNoticeDataCount(), c.added ? 1 : 0);
        if (!c.added) continue;
        const NoticeData* n = list.getNoticeData(0);
        EXPECT_EQ(n->getType(), '1');
        EXPECT_EQ(n->getThreshold(), c.stored);
        EXPECT_STREQ(n->getTitle(), c.title);
        // The confirm flag follows the sign of the threshold: true for 90, false for 0 and for -1.
        EXPECT_EQ(n->getNext(), c.stored > 0);
        EXPECT_STREQ(n->getArea(), "large");
        // The id is the first six characters of the current date-time string, so it depends on the
        // clock and has to be computed here rather than written as a constant. Notices made while
        // those characters stay the same share one id.
        EXPECT_EQ(std::string(n->getNoticeId()), getCurrentDatetimestr().substr(0, 6));
        EXPECT_STREQ(n->getPlanName(), "Biz");
        EXPECT_STREQ(n->getFreeSpace(), "5GB");
        EXPECT_DOUBLE_EQ(n->getUsedRate(), 95.5);
        EXPECT_DOUBLE_EQ(n->getMyUsedRate(), 10.25);
        EXPECT_DOUBLE_EQ(n->getOtherUsedRate(), 85.25);
        EXPECT_STREQ(n->getOtherUsedCapacity(), "85GB");
    }
}

// Describes a version reply whose defaults are all acceptable, so a test changes one member and
// knows what caused the result. In the URL members "-" omits the element and "" writes it empty;
// the version and both ports are always written.
struct VersionFile {
    std::string version = "4.0.3.1";
    std::string url = "https://dl.example/v4.pkg";
    std::string ipv6 = "https://dl6.example/v4.pkg";
    std::string kxe = "https://kxe.example/v4.pkg";
    std::string internet = "https://net.example/v4.pkg";
    std::string solk = "https://solk.example/v4.pkg";
    // The order of the elements matters: the last three URLs are read by a cursor that moves
    // forward, so writing them in another order would make valid URLs count as missing.
    std::string body() const {
        std::string s = "<client>" + el("version", version);
        if (url != "-") s += el("download_url", url);
        s += el("download_port", "443");
        if (ipv6 != "-") s += el("download_url_ipv6", ipv6);
        s += el("download_port_ipv6", "8443");
        if (kxe != "-") s += el("download_url_kxe", kxe);
        if (internet != "-") s += el("download_url_internet", internet);
        if (solk != "-") s += el("download_url_ipv6_solk", solk);
        return s + "</client>";
    }
};

// Both scanners that read installer URLs get the same body and must agree on the code. One bad or
// absent URL is enough to refuse the reply, whichever of the five it is.
TEST(VersionScans, InstallerUrlsMustBeHttps) {
    struct Case {
        const char* name;
        VersionFile file;
        int result;
    };
    std::vector<Case> cases;
    cases.push_back({"all https", {}, 0});
    VersionFile f;
    f.kxe = "ftp://kxe.example/v4.pkg";
    cases.push_back({"ftp", f, 9003});
    // Resets every member to its default; without this the bad URL of the case before would stay
    // in and could be the real cause of the 9003.
    f = {};
    f.url = "http://dl.example/v4.pkg";
    cases.push_back({"plain http", f, 9003});
    f = {};
    f.internet = "httpsx://net";
    cases.push_back({"scheme only starts alike", f, 9003});
    f = {};
    f.solk = "-";
    cases.push_back({"missing url", f, 9003});
    f = {};
    f.ipv6 = "";
    cases.push_back({"empty url", f, 9003});
    f = {};
    f.url = "javascript:alert(1)//https://x";
    cases.push_back({"script", f, 9003});
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string body = c.file.body();
        VersionData version;
        EXPECT_EQ(parseVersionXml(&version, body.c_str()), c.result);
        NoticeList list("user");
        EXPECT_EQ(parseUpdateNoticeXml(&list, body.c_str()), c.result);
        // A refused URL must leave the list empty; no half-filled update notice may be added.
        EXPECT_EQ(list.getNoticeDataCount(), c.result == 0 ? 1 : 0);
    }
}

TEST(VersionScans, VersionFileFields) {
    VersionFile f;
    // The version scanner takes an empty version and returns 0, whereas the update notice scanner
    // answers the same body with 9005, as its own table below shows.
    f.version = "";
    VersionData version;
    ASSERT_EQ(parseVersionXml(&version, f.body().c_str()), 0);  // an empty version is accepted
    EXPECT_STREQ(version.getDownloadUrl(), "https://dl.example/v4.pkg");
    EXPECT_EQ(version.getDownloadPort(), 443);
    EXPECT_STREQ(version.getDownloadUrlIpv6(), "https://dl6.example/v4.pkg");
    EXPECT_EQ(version.getDownloadPortIpv6(), 8443);
    EXPECT_STREQ(version.getDownloadUrlKxe(), "https://kxe.example/v4.pkg");
    EXPECT_STREQ(version.getDownloadUrlInternet(), "https://net.example/v4.pkg");
    EXPECT_STREQ(version.getDownloadUrlIpv6Solk(), "https://solk.example/v4.pkg");

    // Fields read before a refused URL stay set.
    f = {};
    f.kxe = "ftp://x";
    VersionData partial;
    ASSERT_EQ(parseVersionXml(&partial, f.body().c_str()), 9003);
    EXPECT_STREQ(partial.getVersion(), "4.0.3.1");
    // This port stands before the refused URL in the body and is therefore already set, while the
    // refused value itself is not stored, as the next check shows.
    EXPECT_EQ(partial.getDownloadPortIpv6(), 8443);
    EXPECT_STREQ(partial.getDownloadUrlKxe(), "");

    // The last three rows are read in order by cursor: one written before
    // the row ahead of it is not found.
    const std::string body = el("version", "1") + el("download_url", "https://a") +
                             el("download_url_ipv6", "https://b") + el("download_url_internet", "https://d") +
                             el("download_url_kxe", "https://c") + el("download_url_ipv6_solk", "https://e");
    VersionData order;
    EXPECT_EQ(parseVersionXml(&order, body.c_str()), 9003);
    // The search for this URL passes over the internet row written ahead of it. The search for the
    // internet row then begins behind this point, finds nothing, and ends in 9003 like any missing
    // URL.
    EXPECT_STREQ(order.getDownloadUrlKxe(), "https://c");
}

TEST(UpdateNoticeScan, OnlyANewerVersionAddsANotice) {
    struct Case {
        const char* version;
        int result;
        int notices;
    };
    const std::vector<Case> cases = {
        {"4.0.3.1", 0, 1}, {"4.1", 0, 1}, {"4.0.3.0", 0, 0}, {"4.0.2.9", 0, 0}, {"", 9005, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.version);
        VersionFile f;
        f.version = c.version;
        NoticeList list("user");
        EXPECT_EQ(parseUpdateNoticeXml(&list, f.body().c_str()), c.result);
        ASSERT_EQ(list.getNoticeDataCount(), c.notices);
        if (c.notices == 0) continue;
        const NoticeData* n = list.getNoticeData(0);
        EXPECT_EQ(n->getType(), '4');
        EXPECT_STREQ(n->getArea(), "small");
        EXPECT_STREQ(n->getTitle(), "アップデート通知");
        EXPECT_STREQ(n->getContents(),
                     "最新の専用ツールが公開されております。\n以下の「アップデートする」ボタンから"
                     "お使いの専用ツールを更新してください。");
        EXPECT_STREQ(n->getDownloadUrl(), "https://dl.example/v4.pkg");
        EXPECT_EQ(n->getDownloadPort(), 443);
        EXPECT_STREQ(n->getDownloadUrlIpv6(), "https://dl6.example/v4.pkg");
        EXPECT_EQ(n->getDownloadPortIpv6(), 8443);
        EXPECT_STREQ(n->getDownloadUrlKxe(), "https://kxe.example/v4.pkg");
        EXPECT_STREQ(n->getDownloadUrlInternet(), "https://net.example/v4.pkg");
        EXPECT_STREQ(n->getDownloadUrlIpv6Solk(), "https://solk.example/v4.pkg");
    }
}

// Status "1" means assigned; "0" and an empty status both give the removal text and flag '0'.
// Without an account id there is no notice and the flag is not touched. The "removed" body lists
// its elements in reverse, so the scanner must not depend on their order.
TEST(OfficeLicenseNoticeScan, StatusDecidesTextAndFlag) {
    struct Case {
        const char* name;
        std::string body;
        int notices;
        char flag;  // the licence flag afterwards (starts as 'x')
        std::string contents;
    };
    const std::string assigned =
        " 様のMS Office Onlineライセンスが割り当てされました。\n\nてんもり上でMS Office "
        "Onlineファイルが編集可能です。";
    const std::string removed =
        " 様のMS Office Onlineライセンスの割り当てが解除されました。\n\nライセンスの割り当てに関しては、"
        "「コルヴィ・てんもり」契約者（管理者）へご連絡ください。";
    // In the last row the 1000-byte nickname is cut to 768 bytes before the fixed text is joined
    // on, so the limit applies to the name and not to the whole contents.
    const std::vector<Case> cases = {
        {"assigned", els({{"account_id", "a1"}, {"nickname", "Taro"}, {"office_license_status", "1"}}), 1, '1',
         "Taro" + assigned},
        {"removed", els({{"office_license_status", "0"}, {"nickname", "Taro"}, {"account_id", "a1"}}), 1, '0',
         "Taro" + removed},
        {"empty status", els({{"account_id", "a1"}, {"nickname", "Taro"}, {"office_license_status", ""}}), 1, '0',
         "Taro" + removed},
        {"no account id", els({{"nickname", "Taro"}, {"office_license_status", "1"}}), 0, 'x', ""},
        {"long nickname cut to 768 bytes",
         els({{"account_id", "a1"}, {"nickname", std::string(1000, 'n')}, {"office_license_status", "1"}}), 1, '1',
         std::string(768, 'n') + assigned},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        NoticeList list("user");
        LoginData login;
        // 'x' is a value the scans here never write, so finding it afterwards proves that the flag
        // was left alone.
        login.setOfficeLicense('x');
        ASSERT_EQ(parseOfficeLicenseNoticeXml(&list, &login, c.body.c_str()), 0);
        ASSERT_EQ(list.getNoticeDataCount(), c.notices);
        EXPECT_EQ(login.getOfficeLicense(), c.flag);
        if (c.notices == 0) continue;
        const NoticeData* n = list.getNoticeData(0);
        EXPECT_EQ(n->getType(), '5');
        EXPECT_STREQ(n->getArea(), "small");
        EXPECT_STREQ(n->getTitle(), "MS Office Online に関するお知らせ");
        EXPECT_EQ(std::string(n->getContents()), c.contents);
    }

    // A failed append leaves the flag as it was.
    NoticeList list("user");
    LoginData login;
    login.setOfficeLicense('x');
    // Armed after the list and login are built, right before the scan, so that the append is what
    // fails. The body used would otherwise set the flag to '1', so a surviving 'x' shows that the
    // flag is written only after the notice is in the list.
    list_faults::failNextAllocations(1);
    EXPECT_EQ(parseOfficeLicenseNoticeXml(&list, &login, cases[0].body.c_str()), 9004);
    // Disarms the fault; the setting is not tied to this list and could otherwise reach into later
    // tests.
    list_faults::failNextAllocations(0);
    EXPECT_EQ(login.getOfficeLicense(), 'x');
}

// One count with a value is enough for a notice, and the empty ones keep their label with nothing
// behind it. If all three are empty or absent, no notice is added and the result is still 0.
TEST(OfficeUnassignedLicenseNoticeScan, CountsInTheText) {
    struct Case {
        const char* name;
        std::string body;
        int notices;
        std::string tail;
    };
    const std::vector<Case> cases = {
        {"all three",
         els({{"office_license_contract_number", "10"},
              {"office_license_assigned_number", "7"},
              {"office_license_unassigned_number", "3"}}),
         1, "ライセンス契約数：10\nライセンス割り当て数：7\nライセンス未割り当て数：3"},
        {"one present",
         els({{"office_license_contract_number", ""},
              {"office_license_assigned_number", ""},
              {"office_license_unassigned_number", "3"}}),
         1, "ライセンス契約数：\nライセンス割り当て数：\nライセンス未割り当て数：3"},
        {"all empty",
         els({{"office_license_contract_number", ""},
              {"office_license_assigned_number", ""},
              {"office_license_unassigned_number", ""}}),
         0, ""},
        {"none", "<result/>", 0, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        NoticeList list("user");
        LoginData login;
        ASSERT_EQ(parseOfficeUnassignedLicenseNoticeXml(&list, &login, c.body.c_str()), 0);
        ASSERT_EQ(list.getNoticeDataCount(), c.notices);
        if (c.notices == 0) continue;
        const NoticeData* n = list.getNoticeData(0);
        EXPECT_EQ(n->getType(), '6');
        EXPECT_STREQ(n->getArea(), "small");
        EXPECT_EQ(std::string(n->getContents()),
                  "MS Office Onlineライセンスの割り当て状況は以下の通りです。\n必要に応じてPCブラウザでMS "
                  "Office Onlineライセンスの割り当てを実施してください。\n\n" +
                      c.tail);
    }
}

// Each call passes exactly one null, so every pointer has to be checked for itself and a check on
// its neighbour cannot hide a gap.
TEST(NoticeScans, NullArguments) {
    NoticeList list("user");
    LoginData login;
    VersionData version;
    EXPECT_EQ(parseMessageXml(nullptr, ""), 9005);
    EXPECT_EQ(parseMessageXml(&list, nullptr), 9005);
    EXPECT_EQ(parseSharemessagesXml(nullptr, ""), 9005);
    EXPECT_EQ(parseSharemessagesXml(&list, nullptr), 9005);
    EXPECT_EQ(parseUsageXml(nullptr, "", true), 9005);
    EXPECT_EQ(parseUsageXml(&list, nullptr, true), 9005);
    EXPECT_EQ(parseUpdateNoticeXml(nullptr, ""), 9005);
    EXPECT_EQ(parseUpdateNoticeXml(&list, nullptr), 9005);
    EXPECT_EQ(parseVersionXml(nullptr, ""), 9005);
    EXPECT_EQ(parseVersionXml(&version, nullptr), 9005);
    EXPECT_EQ(parseOfficeLicenseNoticeXml(nullptr, &login, ""), 9005);
    EXPECT_EQ(parseOfficeLicenseNoticeXml(&list, nullptr, ""), 9005);
    EXPECT_EQ(parseOfficeLicenseNoticeXml(&list, &login, nullptr), 9005);
    EXPECT_EQ(parseOfficeUnassignedLicenseNoticeXml(nullptr, &login, ""), 9005);
    EXPECT_EQ(parseOfficeUnassignedLicenseNoticeXml(&list, nullptr, ""), 9005);
    EXPECT_EQ(parseOfficeUnassignedLicenseNoticeXml(&list, &login, nullptr), 9005);
    // The list was passed to several of the refused calls above, and none of them may have added
    // to it.
    EXPECT_EQ(list.getNoticeDataCount(), 0);
}

}  // namespace
}  // namespace tenmori
