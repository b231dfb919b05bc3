/*
 * Runs api::getNoticeList against the fake service and checks three things together: which paths
 * are requested and in what order, which notices end up in the list, and which result code comes
 * back. SetUp gives the service one source for each kind of notice, so a missing notice points to
 * a skipped or failed request. Tests then vary the user, the first-fetch flag, the notice setting
 * or an injected fault, and compare the request log and the string of notice types with expected
 * values.
 */
#include "api/ApiNotice.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "api/ApiFixture.h"
#include "core/NoticeData.h"
#include "core/NoticeList.h"
#include "fakeservice/ServerFiles.h"

namespace tenmori {
namespace {

using fake::versionFile;

// Used only to store the file in the service state. Faults and the request log have to use
// kVersionRequest, the path as the client sends it.
constexpr const char* kVersionPath = fake::kVersionFilePath;
// The client asks for its server files with the slash of the host and their own.
constexpr const char* kVersionRequest = "//etc/WYD_ZAR_tool/pc_version_mac.xml";
constexpr const char* kCounts = "/service/qvd/office/unassigned_license";
constexpr const char* kLicence = "/service/qvd/office/license";
constexpr const char* kUsage = "/service/qvd/usage";
constexpr const char* kMessages = "/service/qvd/messages";
constexpr const char* kShares = "/service/qvd/sharemessages";

class ApiNoticeTest : public test::ApiFixture {
protected:
    void SetUp() override {
        ApiFixture::SetUp();
        svc().withState([this](fake::ServiceState& s) {
            fake::ServiceMessage message;
            message.id = "M1";
            message.title = "メンテナンスのお知らせ";
            s.notices.messages = {message};
            fake::ShareNotice share;
            share.title = "共有";
            share.shareName = "見積書";
            s.notices.shares = {share};
            // With this threshold the usage notice '1' appears even when noticeSetting is 0; a
            // threshold of "0" drops it unless the setting is on.
            s.notices.usage.threshold = "90";
            s.notices.licenseContract = "10";
            s.notices.licenseAssigned = "4";
            s.notices.licenseUnassigned = "6";
            // Answered on the licence path, which ordinary users request;
            // RequestsByUserAndFirstFetch later reads '1' back from login_.
            s.notices.officeLicenseChanges[accountId_] = '1';
            s.putWebFile(kVersionPath, versionFile("9.0.0.0"));
            return 0;
        });
    }

    int collect(NoticeList* notices, int noticeSetting = 0) {
        return api::getNoticeList(notices, &login_, &settings_, &client_, sessionId_.c_str(), noticeSetting);
    }

    // The paths asked for, in order.
    static std::vector<std::string> paths() {
        // Holds paths without their query strings, so queries need separate checks.
        std::vector<std::string> out;
        for (const auto& request : svc().requests()) out.push_back(request.path);
        return out;
    }

    // Joins the one-character types in list order, so "612" means three notices: licence counts,
    // usage, then a message. Comparing one string checks number, kind and order at once.
    static std::string types(const NoticeList& notices) {
        std::string out;
        for (int i = 0; i < notices.getNoticeDataCount(); ++i) out += notices.getNoticeData(i)->getType();
        return out;
    }

    // Changes the authority in both the client's login and the service's account, so the two sides
    // agree. Nothing here changes it back within a test.
    void makeOrdinaryUser() {
        login_.setAuthority('1');
        svc().withState([this](fake::ServiceState& s) {
            s.findAccount(accountId_)->authority = '1';
            return 0;
        });
    }
};

TEST_F(ApiNoticeTest, RequestsByUserAndFirstFetch) {
    struct Row {
        const char* name;
        bool administrator;
        bool firstFetch;
        std::vector<std::string> paths;
        const char* types;
    };
    // An administrator asks for the licence counts only on the first fetch, which yields '6'. An
    // ordinary user asks for the licence every time, but gets '5' only on the first fetch: the
    // last two rows have equal paths and differ only in that digit.
    const Row rows[] = {
        {"administrator, first fetch", true, true, {kCounts, kUsage, kMessages, kShares, kVersionRequest}, "61234"},
        {"administrator after the first fetch", true, false, {kUsage, kMessages, kShares, kVersionRequest}, "1234"},
        {"user, first fetch", false, true, {kLicence, kUsage, kMessages, kShares, kVersionRequest}, "51234"},
        {"user after the first fetch", false, false, {kLicence, kUsage, kMessages, kShares, kVersionRequest}, "1234"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // The switch is one-way, so administrator rows must come before user rows in the table.
        if (!row.administrator) makeOrdinaryUser();
        svc().clearRequests();
        NoticeList notices(accountId_.c_str());
        notices.setFirstFetch(row.firstFetch);
        ASSERT_EQ(collect(&notices), 0);
        EXPECT_EQ(paths(), row.paths);
        EXPECT_EQ(types(notices), row.types);
    }
    // The messages are asked for as the desktop device, the shares without a limit.
    for (const auto& request : svc().requests()) {
        if (request.path == kMessages) {
            EXPECT_EQ(request.query, "device=2");
        }
        if (request.path == kShares) {
            EXPECT_EQ(request.query, "limit=0");
        }
        // The log was cleared at the start of each row, so it holds the last row's five requests.
        // All carry the session header except the version file's.
        EXPECT_EQ(request.hasHeader("X-QVD-Session-id"), request.path != kVersionRequest);
    }
    EXPECT_EQ(login_.getOfficeLicense(), '1');
    EXPECT_EQ(pauses_.count(), 0u);
    EXPECT_EQ(logLines(), 0);
}

TEST_F(ApiNoticeTest, UsageNoticeFollowsTheNoticeSetting) {
    svc().withState([](fake::ServiceState& s) {
        s.notices.usage.threshold = "0";
        return 0;
    });
    for (int setting : {0, 1}) {
        NoticeList notices(accountId_.c_str());
        notices.setFirstFetch(false);
        ASSERT_EQ(collect(&notices, setting), 0);
        EXPECT_EQ(types(notices), setting ? "1234" : "234");
    }
}

// A communication error makes the whole pass start again from the licence
// request; the notices of the failed pass are not kept twice.
TEST_F(ApiNoticeTest, ARetriedPassStartsFromTheBeginning) {
    struct Row {
        const char* failingPath;
        int failures;
        int result;
        size_t pauses;
        std::vector<std::string> paths;
        const char* types;
    };
    // A pass is tried at most three times, with a pause between passes but none after the last.
    // One failure at the messages gives 3 + 5 = 8 requests and one pause; three failures at the
    // shares give 3 x 4 = 12 requests, two pauses and 1068.
    const Row rows[] = {
        {kMessages,
         1,
         0,
         1,
         {kCounts, kUsage, kMessages, kCounts, kUsage, kMessages, kShares, kVersionRequest},
         "61234"},
        {kVersionRequest,
         2,
         0,
         2,
         {kCounts, kUsage, kMessages, kShares, kVersionRequest, kCounts, kUsage, kMessages, kShares, kVersionRequest,
          kCounts, kUsage, kMessages, kShares, kVersionRequest},
         "61234"},
        // Three failed passes: the notices before the failing request of the
        // last pass are kept, once.
        {kShares,
         3,
         1068,
         2,
         {kCounts, kUsage, kMessages, kShares, kCounts, kUsage, kMessages, kShares, kCounts, kUsage, kMessages,
          kShares},
         "612"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.failingPath);
        svc().clearRequests();
        svc().clearFaults();
        pauses_.clear();
        svc().injectFault(row.failingPath, row.failures, statusFault(407));
        // A new list counts as a first fetch, so '6' is expected without calling setFirstFetch.
        NoticeList notices(accountId_.c_str());
        EXPECT_EQ(collect(&notices), row.result);
        EXPECT_EQ(paths(), row.paths);
        EXPECT_EQ(types(notices), row.types);
        EXPECT_EQ(pauses_.count(), row.pauses);
    }
}

TEST_F(ApiNoticeTest, OtherFailuresEndThePassAtOnce) {
    struct Row {
        const char* failingPath;
        fake::Fault fault;
        int result;
        const char* types;
    };
    // The types show how far the single pass got: a refusal at the messages leaves "61", and one
    // at the very first request leaves nothing.
    const Row rows[] = {
        {kUsage, statusFault(503), 9006, "6"},
        {kMessages, statusFault(409, 31), 1005, "61"},
        {kVersionRequest, statusFault(404), 1113, "6123"},
        {kCounts, statusFault(401, 4), 1132, ""},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.failingPath);
        svc().clearFaults();
        pauses_.clear();
        svc().injectFault(row.failingPath, 1, row.fault);
        NoticeList notices(accountId_.c_str());
        EXPECT_EQ(collect(&notices), row.result);
        EXPECT_EQ(types(notices), row.types);
        // No pause means no second pass was started.
        EXPECT_EQ(pauses_.count(), 0u);
    }
}

TEST_F(ApiNoticeTest, NoticesAlreadyInTheListStay) {
    NoticeList notices(accountId_.c_str());
    NoticeData kept;
    kept.setType('2');
    kept.setNoticeId("EARLIER");
    ASSERT_EQ(notices.addNoticeData(&kept), 0);
    svc().injectFault(kMessages, 1, statusFault(407));
    ASSERT_EQ(collect(&notices), 0);
    // The failed pass had added '6' and '1' before the messages failed. Only those are dropped:
    // keeping them would give "26161234", and emptying the list would lose the leading '2'.
    EXPECT_EQ(types(notices), "261234");
    EXPECT_STREQ(notices.getNoticeData(0)->getNoticeId(), "EARLIER");
}

// A null pointer, or a null or empty session id, is refused with 9005 before anything is requested
// or logged.
TEST_F(ApiNoticeTest, RequiredArguments) {
    NoticeList notices(accountId_.c_str());
    const std::vector<std::function<int()>> calls = {
        [&] { return api::getNoticeList(nullptr, &login_, &settings_, &client_, sessionId_.c_str(), 0); },
        [&] { return api::getNoticeList(&notices, nullptr, &settings_, &client_, sessionId_.c_str(), 0); },
        [&] { return api::getNoticeList(&notices, &login_, nullptr, &client_, sessionId_.c_str(), 0); },
        [&] { return api::getNoticeList(&notices, &login_, &settings_, nullptr, sessionId_.c_str(), 0); },
        [&] { return api::getNoticeList(&notices, &login_, &settings_, &client_, "", 0); },
        [&] { return api::getNoticeList(&notices, &login_, &settings_, &client_, nullptr, 0); },
    };
    for (const auto& call : calls) EXPECT_EQ(call(), 9005);
    EXPECT_EQ(svc().requestCount(), 0u);
    EXPECT_EQ(logLines(), 0);
}

}  // namespace
}  // namespace tenmori
