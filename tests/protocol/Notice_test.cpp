// Notice endpoints against the stand-in: what each one sends, how each maps
// the service's answers, and the notices of one collection pass.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "core/NoticeData.h"
#include "core/NoticeList.h"
#include "fakeservice/ServerFiles.h"
#include "protocol/AccountAreaFixture.h"

namespace tenmori {
namespace {

// One constant serves as the web file's key in the service state, as the fault's path and as the
// expected request target, so these places cannot drift apart.
constexpr const char* kVersionPath = fake::kVersionFilePath;

// A version file whose installer URLs have `scheme`.
std::string versionFile(const std::string& version, const std::string& scheme = "https") {
    // The default scheme gives the installer URL that UpdateNoticeAnswers compares literally at
    // its end; host and file name are fixed here.
    return fake::versionFile(version, scheme + "://www.example/tenmori.pkg");
}

// Adds just the version file's address; the session, the login, the settings and the log helpers
// used below come from the base fixture.
class NoticeEndpointTest : public test::AccountAreaFixture {
protected:
    // getUpdateNotice takes a complete URL, while the other endpoints are given a session and
    // build their own path. The base URL has to be https, since a plain http one is refused before
    // any request.
    std::string versionUrl() const { return svc().baseUrl() + kVersionPath; }
};

TEST_F(NoticeEndpointTest, RequestOfEachEndpoint) {
    // The update row expects 0, and a missing version file would give 1113, so the file must exist
    // before the table runs. Its version is old enough to add no notice.
    svc().withState([](fake::ServiceState& s) {
        s.putWebFile(kVersionPath, versionFile("1.0.0.0"));
        return 0;
    });
    // All rows append to this one list; the test looks at the requests, not at what the list
    // collects.
    NoticeList notices("user");
    struct Row {
        const char* name;
        std::function<int()> call;
        std::string target;
        bool withSession;
    };
    // The share message limit is clamped from below: -5 is sent as limit=0, while 12 goes out
    // unchanged. Targets are compared with their query string, so a renamed or reordered parameter
    // fails the row.
    const Row rows[] = {
        {"messages", [&] { return t().getMessage(&notices, session()); }, "/service/qvd/messages?device=2", true},
        {"share messages, negative limit", [&] { return t().getSharemessages(&notices, session(), -5); },
         "/service/qvd/sharemessages?limit=0", true},
        {"share messages", [&] { return t().getSharemessages(&notices, session(), 12); },
         "/service/qvd/sharemessages?limit=12", true},
        {"usage", [&] { return t().getUsage(&notices, session(), 1); }, "/service/qvd/usage", true},
        {"update", [&] { return t().getUpdateNotice(&notices, versionUrl().c_str()); }, kVersionPath, false},
        {"licence", [&] { return t().getOfficeLicenseNotice(&notices, &login_, session()); },
         "/service/qvd/office/license", true},
        {"licence counts", [&] { return t().getOfficeUnassignedLicenseNotice(&notices, &login_, session()); },
         "/service/qvd/office/unassigned_license", true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // A failed call ends the test here, because lastRequest() would then describe some other
        // row's request.
        ASSERT_EQ(row.call(), 0);
        const fake::RecordedRequest request = lastRequest();
        EXPECT_EQ(request.method, "GET");
        EXPECT_EQ(request.target, row.target);
        EXPECT_EQ(request.body, "");
        EXPECT_EQ(request.header("Content-Type"), "application/x-www-form-urlencoded");
        // The version file is fetched without the session's headers.
        EXPECT_EQ(request.hasHeader("X-QVD-Session-id"), row.withSession);
        EXPECT_EQ(request.hasHeader("X-QVD-Terminal-auth-id"), row.withSession);
        // The value is compared only where the header must exist; the two checks above have
        // already covered presence and absence with the same flag.
        if (row.withSession) {
            EXPECT_EQ(request.header("X-QVD-Session-id"), sessionId_);
        }
    }
    // Successful calls write nothing to the log, so one line from any row shows up here.
    EXPECT_EQ(logLines(), 0);
}

TEST_F(NoticeEndpointTest, RequiredArguments) {
    NoticeList notices("user");
    // Each entry breaks one requirement and keeps the other arguments valid: a null list, a null
    // or empty session, an empty URL, or a null login.
    const std::function<int()> calls[] = {
        [&] { return t().getMessage(nullptr, session()); },
        [&] { return t().getMessage(&notices, ""); },
        [&] { return t().getSharemessages(&notices, nullptr, 0); },
        [&] { return t().getUsage(nullptr, session(), 1); },
        [&] { return t().getUpdateNotice(&notices, ""); },
        [&] { return t().getUpdateNotice(nullptr, versionUrl().c_str()); },
        [&] { return t().getOfficeLicenseNotice(&notices, nullptr, session()); },
        [&] { return t().getOfficeUnassignedLicenseNotice(&notices, &login_, ""); },
    };
    for (const auto& call : calls) EXPECT_EQ(call(), 9005);
    // The arguments are checked before anything is sent or logged. A check moved behind the
    // request would still return 9005 but would fail here.
    EXPECT_EQ(svc().requestCount(), 0u);
    EXPECT_EQ(logLines(), 0);
}

TEST_F(NoticeEndpointTest, StatusTables) {
    NoticeList notices("user");
    const auto messages = [&] { return t().getMessage(&notices, session()); };
    const auto shares = [&] { return t().getSharemessages(&notices, session(), 0); };
    const auto usage = [&] { return t().getUsage(&notices, session(), 0); };
    // The first pair spells out its type because auto cannot deduce an element type from nested
    // braces alone; the other two entries then convert to it.
    for (const auto& [path, call] : {std::pair<const char*, std::function<int()>>{"/service/qvd/messages", messages},
                                     {"/service/qvd/sharemessages", shares},
                                     {"/service/qvd/usage", usage}}) {
        // A row reads status, service error code, expected result. Code 31 is singled out under
        // 409 and gives 1005, while its neighbour 30 falls through to the general 9003.
        checkStatusTable(path, {{404, -1, 9003}, {407, -1, 1068}, {409, 31, 1005}, {409, 30, 9003}, {401, 10, 9003}},
                         call);
    }
    // Unlike the three endpoints above, the licence endpoints map a 407 to 9003 and not to 1068.
    checkStatusTable("/service/qvd/office/license",
                     {{404, -1, 9003}, {407, -1, 9003}, {409, 31, 1005}, {401, 10, 9003}},
                     [&] { return t().getOfficeLicenseNotice(&notices, &login_, session()); });
    // This table differs from the licence table in one row: 401 with code 10 is 1009 here and 9003
    // there. Keep the two tables separate when changing either mapping.
    checkStatusTable("/service/qvd/office/unassigned_license",
                     {{404, -1, 9003}, {407, -1, 9003}, {409, 31, 1005}, {401, 10, 1009}},
                     [&] { return t().getOfficeUnassignedLicenseNotice(&notices, &login_, session()); });
    // The five endpoints shared this list, so a notice added by any refused answer would be
    // counted.
    EXPECT_EQ(notices.getNoticeDataCount(), 0);
}

TEST_F(NoticeEndpointTest, UpdateNoticeAnswers) {
    NoticeList notices("user");
    // The web host's answers: a 401 there ends no session, a missing file is 1113.
    const test::StatusCase cases[] = {
        {401, 4, 9003},  {401, 67, 9003}, {404, -1, 1113}, {407, -1, 1068},
        {409, 31, 1005}, {409, 7, 9003},  {503, -1, 9006}, {500, -1, 9003},
    };
    // The log is not cleared between cases, so the expected number of lines grows with them: 1
    // after the first case, 8 after the last.
    int lines = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.status << "/" << c.errorCode);
        fake::Fault fault;
        fault.status = c.status;
        fault.errorCode = c.errorCode;
        // The fault answers one request and is then used up, which is why the calls after the loop
        // reach the real version file.
        svc().injectFault(kVersionPath, 1, fault);
        EXPECT_EQ(t().getUpdateNotice(&notices, versionUrl().c_str()), c.expected);
        EXPECT_EQ(logLines(), ++lines);
    }
    // Two of the cases were 401 answers, yet the stored account id is still there.
    EXPECT_EQ(settings_.getAccountId(), accountId_);
    // Failures of the version file's request name its URL, not an API path.
    EXPECT_NE(logText().find("\tgetUpdateNotice\t"), std::string::npos);

    // Only an https URL is fetched.
    const size_t before = svc().requestCount();
    // Same host, port and path as versionUrl(), so the scheme alone accounts for the refusal. The
    // request count is compared with a snapshot because the cases above have already used the
    // service.
    const std::string plain = "http://" + svc().hostPort() + kVersionPath;
    EXPECT_EQ(t().getUpdateNotice(&notices, plain.c_str()), 9003);
    EXPECT_EQ(svc().requestCount(), before);

    // A newer version gives one update notice; this version none.
    svc().withState([](fake::ServiceState& s) {
        s.putWebFile(kVersionPath, versionFile("4.0.3.0"));
        return 0;
    });
    EXPECT_EQ(t().getUpdateNotice(&notices, versionUrl().c_str()), 0);
    EXPECT_EQ(notices.getNoticeDataCount(), 0);
    svc().withState([](fake::ServiceState& s) {
        s.putWebFile(kVersionPath, versionFile("4.1.0.0"));
        return 0;
    });
    ASSERT_EQ(t().getUpdateNotice(&notices, versionUrl().c_str()), 0);
    // The count is asserted first because the next lines read the notice at index 0.
    ASSERT_EQ(notices.getNoticeDataCount(), 1);
    EXPECT_EQ(notices.getNoticeData(0)->getType(), '4');
    EXPECT_STREQ(notices.getNoticeData(0)->getDownloadUrl(), "https://www.example/tenmori.pkg");
}

TEST_F(NoticeEndpointTest, UsageNoticeByThresholdAndSwitch) {
    struct Row {
        const char* threshold;  // "": left out of the reply
        int showAlways;
        int notices;
    };
    // The low byte of the switch decides: 0x101 has low byte 1 and gives a notice, 0x100 has low
    // byte 0 and gives none. With the switch off, a threshold of "80" is enough, while "0" and a
    // missing one are not.
    const Row rows[] = {
        {"0", 0, 0}, {"", 0, 0}, {"0", 1, 1}, {"", 0x101, 1}, {"80", 0, 1}, {"0", 0x100, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::Message() << "'" << row.threshold << "' " << row.showAlways);
        svc().withState([&](fake::ServiceState& s) {
            s.notices.usage.threshold = row.threshold;
            return 0;
        });
        // A new list for each row, since the endpoints append and an earlier row's notice would be
        // counted again.
        NoticeList notices("user");
        ASSERT_EQ(t().getUsage(&notices, session(), row.showAlways), 0);
        EXPECT_EQ(notices.getNoticeDataCount(), row.notices);
    }
}

// One collection pass in the order of the notice collection: licence
// counts, usage, messages, share messages, update.
TEST_F(NoticeEndpointTest, NoticesRead) {
    // Every source gets something to report, so no call of the pass can be skipped unnoticed. The
    // licence change is stored under this user's account id, and the newer version file brings the
    // update notice.
    svc().withState([this](fake::ServiceState& s) {
        fake::ServiceMessage m1;
        m1.id = "M1";
        m1.title = "Maintenance";
        m1.contents = "Sunday <02:00> & later";
        fake::ServiceMessage m2;
        m2.id = "M2";
        m2.title = "New feature";
        s.notices.messages = {m1, m2};
        fake::ShareNotice share;
        share.title = "Shared with you";
        share.shareName = "Quarterly";
        share.url = "https://www.example/s/1";
        s.notices.shares = {share};
        s.notices.usage.threshold = "90";
        s.notices.licenseContract = "10";
        s.notices.licenseAssigned = "4";
        s.notices.licenseUnassigned = "6";
        s.notices.officeLicenseChanges[accountId_] = '1';
        s.putWebFile(kVersionPath, versionFile("9.0.0.0"));
        return 0;
    });
    NoticeList notices("user");
    // The flag starts at '0' so that the '1' checked later must have come from the licence notice.
    login_.setOfficeLicense('0');
    // Each call appends to the same list, so the order of these six calls fixes the indexes used
    // below.
    ASSERT_EQ(t().getOfficeUnassignedLicenseNotice(&notices, &login_, session()), 0);
    ASSERT_EQ(t().getOfficeLicenseNotice(&notices, &login_, session()), 0);
    ASSERT_EQ(t().getUsage(&notices, session(), 1), 0);
    ASSERT_EQ(t().getMessage(&notices, session()), 0);
    ASSERT_EQ(t().getSharemessages(&notices, session(), 0), 0);
    ASSERT_EQ(t().getUpdateNotice(&notices, versionUrl().c_str()), 0);

    // Licence counts, licence change, usage, two messages, one share message and the update, seven
    // in all. Swapping two of the calls above changes this array.
    const char types[] = {'6', '5', '1', '2', '2', '3', '4'};
    ASSERT_EQ(notices.getNoticeDataCount(), static_cast<int>(std::size(types)));
    for (int i = 0; i < notices.getNoticeDataCount(); ++i) EXPECT_EQ(notices.getNoticeData(i)->getType(), types[i]);
    EXPECT_NE(std::string(notices.getNoticeData(0)->getContents()).find("ライセンス未割り当て数：6"),
              std::string::npos);
    // rfind with position 0 can match only at the start, so this checks that the text begins with
    // the user's nickname.
    EXPECT_EQ(std::string(notices.getNoticeData(1)->getContents()).rfind("Nick", 0), 0u);
    EXPECT_EQ(login_.getOfficeLicense(), '1');
    EXPECT_STREQ(notices.getNoticeData(2)->getTitle(), "空き容量が少なくなってきました");
    EXPECT_STREQ(notices.getNoticeData(3)->getNoticeId(), "M1");
    // The angle brackets and the ampersand arrive as they were entered, so any escaping in the
    // reply has been undone.
    EXPECT_STREQ(notices.getNoticeData(3)->getContents(), "Sunday <02:00> & later");
    EXPECT_STREQ(notices.getNoticeData(5)->getShareName(), "Quarterly");
    EXPECT_EQ(logLines(), 0);

    // A licence change is told once: the next reply names no account and
    // leaves the login's licence flag alone.
    NoticeList again("user");
    ASSERT_EQ(t().getOfficeLicenseNotice(&again, &login_, session()), 0);
    EXPECT_EQ(again.getNoticeDataCount(), 0);
    EXPECT_EQ(login_.getOfficeLicense(), '1');
}

}  // namespace
}  // namespace tenmori
