#include "api/ApiCall.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "api/ApiFixture.h"
#include "api/ApiStorage.h"
#include "core/FileList.h"

namespace tenmori {
namespace {

using namespace std::chrono_literals;

TEST(ApiCallCodes, OnlyCommunicationErrorsAreRetried) {
    // The rows lie close around the retried codes: 1065 and 1090 are final although 1066 and 1089
    // are retried. The sign matters too, since -1066 is final.
    const std::pair<int, bool> rows[] = {
        {0, false},    {1065, false}, {1066, true},  {1068, true},  {1081, true},  {1085, true},   {1089, true},
        {1090, false}, {1106, false}, {3307, false}, {9004, false}, {9006, false}, {-1066, false},
    };
    for (const auto& [code, retried] : rows) EXPECT_EQ(api::isCommunicationError(code), retried) << code;
}

// The frame on its own: each case is the list of results its tries give.
TEST(ApiCallFrame, TriesPausesAndResult) {
    struct Case {
        std::vector<int> results;  // what try 1, 2, ... return
        int tries;
        int expected;
        size_t calls;
    };
    // A row gives the results, the allowed tries, the expected code and the expected calls. For
    // {1068, 1106} with 3 tries, the first code is retried after a pause and the second is final,
    // so 1106 comes back after 2 calls.
    const Case cases[] = {
        {{0}, 3, 0, 1},
        {{1068, 0}, 3, 0, 2},
        {{1081, 1068, 0}, 3, 0, 3},
        {{1081, 1085, 1068}, 3, 1068, 3},     // the last try's code
        {{1081, 1068, 1085, 0}, 3, 1085, 3},  // never a fourth try
        {{1106}, 3, 1106, 1},                 // not retried, no pause
        {{1068, 1106}, 3, 1106, 2},
        {{1065}, 3, 1065, 1},
        {{1090}, 3, 1090, 1},
        {{1068, 1068, 1068, 1068, 1068, 1068, 1068, 1068, 1068, 1068, 1068}, 11, 1068, 11},
        {{1068}, 0, 1068, 1},  // at least one try
    };
    ConnectSettings settings;
    ClientData client;
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "case ending " << c.results.back() << " tries " << c.tries);
        // Made anew for each case, so the pauses of one do not count in the next; its destructor
        // puts the former pause back.
        test::PauseRecorder pauses;
        size_t calls = 0;
        // The step hands out the scripted results in turn, so calls is both the index of the next
        // result and the number of tries made.
        const int rc = api::callWithRetries(&settings, &client, {"/x", "GET", c.tries}, [&](Transmission& t) {
            EXPECT_EQ(t.getConnectSettings(), &settings);
            return c.results[calls++];
        });
        EXPECT_EQ(rc, c.expected);
        EXPECT_EQ(calls, c.calls);
        // A pause between two tries, none after the last.
        const std::vector<std::chrono::milliseconds> expectedPauses(c.calls - 1, 5000ms);
        // The expected list holds calls - 1 waits: three calls give two of 5000 ms, a single call
        // gives none.
        EXPECT_EQ(pauses.pauses(), expectedPauses);
    }

    size_t calls = 0;
    // The comma expression counts the call and returns 0, so a step that ran in spite of the null
    // argument would show in calls.
    auto step = [&](Transmission&) { return ++calls, 0; };
    EXPECT_EQ(api::callWithRetries(nullptr, &client, {}, step), 9005);
    EXPECT_EQ(api::callWithRetries(&settings, nullptr, {}, step), 9005);
    EXPECT_EQ(calls, 0u);
}

TEST(ApiCallFrame, DefaultPauseSleepsAndReplacementIsReturned) {
    // Null selects the built-in pause, which really sleeps; the replaced one is kept to be put
    // back at the end.
    const api::RetryPause previous = api::setRetryPause(nullptr);
    const auto start = std::chrono::steady_clock::now();
    api::pauseBeforeRetry(30ms);
    EXPECT_GE(std::chrono::steady_clock::now() - start, 30ms);

    int seen = 0;
    api::setRetryPause([&](std::chrono::milliseconds d) { seen += static_cast<int>(d.count()); });
    api::pauseBeforeRetry(7ms);
    EXPECT_EQ(seen, 7);
    // setRetryPause returns the pause it replaces, here the lambda above, hence true. Putting the
    // former one back is also necessary because the lambda refers to the local variable seen,
    // which ends with this test.
    EXPECT_TRUE(static_cast<bool>(api::setRetryPause(previous)));
}

// The frame around a real endpoint, with the stand-in's faults.
class ApiCallTest : public test::ApiFixture {
protected:
    // The base set-up replaces the whole state, so the folder must be added after it.
    void SetUp() override {
        ApiFixture::SetUp();
        svc().withState([this](fake::ServiceState& s) {
            folderId_ = s.addFolder("", "Docs").id;
            s.addFile(folderId_, "a.txt", "a");
            s.addFile(folderId_, "b.txt", "bb");
            return 0;
        });
    }

    // A null total is accepted: the tests of failures pass one and still get the code of the
    // transfer, not 9005.
    int list(FileList* files, int64_t* total) {
        return api::getFileList(files, total, &settings_, &client_, &login_, sessionId_.c_str(), folderId_.c_str(),
                                nullptr, nullptr, -1, -1, nullptr, nullptr, nullptr, nullptr, '0', '0', '0', '0', '0',
                                '0');
    }
    // Must match the path that getFileList requests, or the injected faults would not meet it.
    std::string listing() const { return "/service/qvd/folder/" + folderId_ + "/list"; }

    std::string folderId_;
};

TEST_F(ApiCallTest, CommunicationErrorTwiceThenSuccess) {
    svc().injectFault(listing(), 2, statusFault(407));  // the proxy's demand: 1068
    FileList files;
    int64_t total = -1;
    ASSERT_EQ(list(&files, &total), 0);
    EXPECT_EQ(svc().requestCount(), 3u);
    EXPECT_EQ(pauses_.pauses(), (std::vector<std::chrono::milliseconds>{5000ms, 5000ms}));
    // The failed tries left nothing behind: the list holds one listing.
    ASSERT_EQ(files.getCount(), 2);
    EXPECT_STREQ(files.getFileData(0)->getFileName(), "a.txt");
    EXPECT_EQ(total, 2);
}

TEST_F(ApiCallTest, CommunicationErrorOnEveryTryGivesTheLastCode) {
    const ShortSeconds shortSeconds;
    svc().injectFault(listing(), 2, statusFault(407));
    fake::Fault stall;
    stall.stallBeforeHeaders = 3000ms;  // beyond the (shortened) read timeout
    // Faults on one path are used up in the order they were injected: two answers of 407, then the
    // stall on the third try.
    svc().injectFault(listing(), 1, stall);
    FileList files;
    const int rc = list(&files, nullptr);
    EXPECT_EQ(rc, 1081);  // the third try's read timeout, not the first two's 1068
    EXPECT_EQ(svc().requestCount(), 3u);
    EXPECT_EQ(pauses_.count(), 2u);
    EXPECT_EQ(files.getCount(), 0);

    // Three times the same code: that code, after three requests.
    pauses_.clear();
    svc().clearRequests();
    svc().injectFault(listing(), 3, statusFault(407));
    EXPECT_EQ(list(&files, nullptr), 1068);
    EXPECT_EQ(svc().requestCount(), 3u);
    EXPECT_EQ(pauses_.count(), 2u);
}

TEST_F(ApiCallTest, OtherFailuresEndAfterOneRequest) {
    const struct {
        int status;
        int errorCode;
        int expected;
    } rows[] = {
        {404, -1, 1106}, {409, 31, 1005}, {409, 114, 1208}, {503, -1, 9006},
        {401, 4, 1132},  {401, 67, 1133}, {500, -1, 9003},
    };
    // For 409 and 401 the service's error code decides: 409 with 31 gives 1005, with 114 it gives
    // 1208. Rows with -1 carry no such code, so the status alone leads to the result.
    for (const auto& row : rows) {
        SCOPED_TRACE(::testing::Message() << row.status << "/" << row.errorCode);
        svc().clearRequests();
        pauses_.clear();
        // Three faults are ready although one is expected to be used; a wrong retry would meet the
        // same answer and show in the request count.
        svc().injectFault(listing(), 3, statusFault(row.status, row.errorCode));
        FileList files;
        EXPECT_EQ(list(&files, nullptr), row.expected);
        EXPECT_EQ(svc().requestCount(), 1u);
        EXPECT_EQ(pauses_.count(), 0u);
        // Drops the two unused faults, which would otherwise answer the next row's request.
        svc().clearFaults();
    }
}

TEST_F(ApiCallTest, MissingArgumentsSendNothing) {
    FileList files;
    const char* session = sessionId_.c_str();
    // Takes the pointers as parameters, so that each call below spoils exactly one of them and the
    // refusal can be traced to it.
    auto call = [&](FileList* f, ConnectSettings* cs, ClientData* cd, const LoginData* login, const char* sid) {
        return api::getFileList(f, nullptr, cs, cd, login, sid, "", nullptr, nullptr, 0, 0, nullptr, nullptr, nullptr,
                                nullptr, '0', '0', '0', '0', '0', '0');
    };
    EXPECT_EQ(call(nullptr, &settings_, &client_, &login_, session), 9005);
    EXPECT_EQ(call(&files, nullptr, &client_, &login_, session), 9005);
    EXPECT_EQ(call(&files, &settings_, nullptr, &login_, session), 9005);
    EXPECT_EQ(call(&files, &settings_, &client_, nullptr, session), 9005);
    EXPECT_EQ(call(&files, &settings_, &client_, &login_, nullptr), 9005);
    EXPECT_EQ(call(&files, &settings_, &client_, &login_, ""), 9005);
    EXPECT_EQ(svc().requestCount(), 0u);
    EXPECT_EQ(logLines(), 0);
}

}  // namespace
}  // namespace tenmori
