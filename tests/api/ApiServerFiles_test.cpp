/*
 * Tests the downloads of files that lie on the service host outside the session API: plain
 * binaries, the version file, the line check file, the parallel transfer count and the installer.
 * The fixture places one good copy of each on the fake service, and a test then removes or
 * replaces a file, or injects faults, before it calls the client. The getBinary tests settle which
 * URLs are accepted, how often a request is repeated and where the bytes go. The later tests look
 * at what each special file's reader makes of the content and what its output holds after a
 * failure.
 */
#include "api/ApiServerFiles.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "api/ApiFixture.h"
#include "common/TestEnv.h"
#include "core/BinaryData.h"
#include "core/ClientData.h"
#include "core/MultiplicityData.h"
#include "core/ServiceUrl.h"
#include "core/TempFolder.h"
#include "core/VersionData.h"
#include "fakeservice/ServerFiles.h"

namespace tenmori {
namespace {

using fake::versionFile;

// The paths under which the fake service stores its files. The client puts one more "/" in front
// when it asks for them, which is why the checks on logged paths add a slash to these constants.
constexpr const char* kServerVersionPath = fake::kVersionFilePath;
constexpr const char* kNgnPath = fake::kNgnFilePath;
// The client asks for its server files with the slash of the host and their own.
constexpr const char* kNgnRequest = "//etc/WYD_ZAR_tool/ngn_check.xml";
constexpr const char* kMultiplicityPath = fake::kMultiplicityFilePath;

class ApiServerFilesTest : public test::ApiFixture {
protected:
    // Every test begins with all five files present and readable, so a test of a missing or odd
    // file has to change the state itself.
    void SetUp() override {
        ApiFixture::SetUp();
        svc().withState([](fake::ServiceState& s) {
            s.putWebFile("/files/icon.png", "PNG-bytes");
            s.putWebFile(kNgnPath, "<ngn/>");
            s.putWebFile(kMultiplicityPath, "<multiplicity>4</multiplicity>");
            s.putWebFile(kServerVersionPath, versionFile("4.1.0.0"));
            s.putWebFile("/dl/Setup.pkg", std::string(70000, 'i'));
            return 0;
        });
    }

    // A communication error (407 counts as one) for the next `count` requests of `path`.
    static void failWithCommunicationError(const std::string& path, int count) {
        // The fault is matched against the path as requested, not as stored, so the line check
        // file has to be named by kNgnRequest here.
        svc().injectFault(path, count, statusFault(407));
    }

    // Makes an absolute URL on the fake service. The path has to bring its own leading "/".
    std::string target(const std::string& path) const { return svc().baseUrl() + path; }
};

// The demo's sample account offers the client's own version: About's check
// at login finds it up to date.
TEST_F(ApiServerFilesTest, TheSampleAccountOffersTheClientsOwnVersion) {
    svc().withState([](fake::ServiceState& s) {
        s = fake::ServiceState();
        fake::addSampleAccount(s);
        return 0;
    });
    VersionData version;
    ASSERT_EQ(api::getVersion(&version, &settings_, &client_), 0);
    // Starts at a value that is not expected, so the 0 checked below must have been written by the
    // comparison and can't be left over.
    char newer = 2;
    ASSERT_EQ(checkNewVersion(&newer, kClientVersion, version.getVersion()), 0);
    EXPECT_EQ(newer, 0) << version.getVersion();
}

TEST_F(ApiServerFilesTest, UrlKindsAndTheirChecks) {
    // Same port, but the host is written as localhost instead of the form baseUrl() uses, to show
    // that an absolute https URL may name its own host.
    const std::string otherHostName = "https://localhost:" + std::to_string(svc().port()) + "/files/icon.png";
    // The query alone has 4096 characters, so the URL as a whole is longer than that. It names a
    // file that exists, which leaves the length as the only reason for its refusal.
    const std::string tooLong = target("/files/icon.png?") + std::string(4096, 'a');
    struct Row {
        std::string url;
        int result;
        const char* fetchedPath;  // null: nothing is sent
    };
    // A null path marks a URL refused by the client itself. Plain http has its own code, 9003,
    // apart from the 9005 of malformed URLs. The none.png row differs from these: it is sent, and
    // the 1106 comes from the missing file.
    const Row rows[] = {
        {"/files/icon.png", 0, "/files/icon.png"},          // relative: the service host
        {"files/icon.png", 0, "/files/icon.png"},           // without its "/": still a path of the host
        {target("/files/icon.png"), 0, "/files/icon.png"},  // absolute https: as given
        {otherHostName, 0, "/files/icon.png"},
        {"http://" + svc().hostPort() + "/files/icon.png", 9003, nullptr},
        {"/files/none.png", 1106, "/files/none.png"},
        {target("/files/http.png"), 1106, "/files/http.png"},  // an https URL may hold the letters later on
        {"/files/http.png", 9005, nullptr},                    // the scheme's letters after the start
        {"xhttps://" + svc().hostPort() + "/files/icon.png", 9005, nullptr},
        {tooLong, 9005, nullptr},
    };
    for (const Row& row : rows) {
        // Cut to 80 characters so that the overlong URL does not flood the failure message.
        SCOPED_TRACE(row.url.substr(0, 80));
        svc().clearRequests();
        // Removing the log for each row ensures that the getBinary line searched for below was
        // written by this row and not by an earlier refusal.
        test::removeTree(logPath());
        BinaryData data;
        EXPECT_EQ(api::getBinary(&data, &settings_, &client_, row.url.c_str()), row.result);
        const auto requests = svc().requests();
        if (row.fetchedPath != nullptr) {
            ASSERT_EQ(requests.size(), 1u);
            EXPECT_EQ(requests[0].path, row.fetchedPath);
            // These files are fetched without a session, so the session id must not go out with
            // the request, even though the fixture has one.
            EXPECT_FALSE(requests[0].hasHeader("X-QVD-Session-id"));
        } else {
            EXPECT_TRUE(requests.empty());
            // A refused URL is logged with the text of its code.
            EXPECT_NE(logText().find("\tgetBinary\t"), std::string::npos);
        }
        if (row.result == 0) {
            EXPECT_EQ(data.view(), "PNG-bytes");
        }
    }
    EXPECT_EQ(pauses_.count(), 0u);
}

TEST_F(ApiServerFilesTest, ARelativeUrlNeverLeavesTheServiceHost) {
    // Without a "/" the text would run on from the host name and could name
    // another host.
    BinaryData data;
    // The exact code does not matter here, since no such file exists. What counts is the request
    // log: the text arrived at the fake service as a path, with the missing "/" put in front.
    EXPECT_NE(api::getBinary(&data, &settings_, &client_, ".evil.example/x"), 0);
    const auto requests = svc().requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].path, "/.evil.example/x");
}

// A retry count of n allows n + 1 tries, with a pause between tries but none after the last. With
// count 2 and 99 failures that makes 3 requests and 2 pauses, ending in 1068. With count 5 and 5
// failures the sixth request succeeds after 5 pauses.
TEST_F(ApiServerFilesTest, RetriesFollowTheRetryCount) {
    struct Row {
        int retryCount;
        int failures;  // requests that meet a communication error
        int result;
        size_t requests;
        size_t pauses;
    };
    const Row rows[] = {
        {2, 99, 1068, 3, 2},   // every try fails: three tries, two pauses
        {0, 99, 1068, 1, 0},   // no retry: one try
        {-3, 99, 1068, 1, 0},  // a negative count is no retry
        {2, 1, 0, 2, 1},       // clears on the second try
        {5, 5, 0, 6, 5},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::Message() << row.retryCount << "/" << row.failures);
        svc().clearRequests();
        // Faults outlive the row that set them: the first row uses up 3 of its 99, and the other
        // 96 would otherwise hit the requests of the next rows.
        svc().clearFaults();
        pauses_.clear();
        failWithCommunicationError("/files/icon.png", row.failures);
        BinaryData data;
        EXPECT_EQ(api::getBinary(&data, nullptr, &settings_, &client_, "/files/icon.png", row.retryCount), row.result);
        EXPECT_EQ(svc().requestCount(), row.requests);
        ASSERT_EQ(pauses_.count(), row.pauses);
        // The wait has the same length each time and does not grow from one try to the next.
        for (auto pause : pauses_.pauses()) EXPECT_EQ(pause, api::kApiRetryPause);
    }

    // Other failures end at once.
    svc().clearRequests();
    pauses_.clear();
    BinaryData data;
    EXPECT_EQ(api::getBinary(&data, &settings_, &client_, "/files/missing.png"), 1106);
    EXPECT_EQ(svc().requestCount(), 1u);
    // A 503 is not a communication error in this sense: it ends at once as 9006. The count of two
    // below includes the missing file's request, as the log is not cleared in between.
    svc().injectFault("/files/icon.png", 1, statusFault(503));
    EXPECT_EQ(api::getBinary(&data, &settings_, &client_, "/files/icon.png"), 9006);
    EXPECT_EQ(svc().requestCount(), 2u);
    EXPECT_EQ(pauses_.count(), 0u);
}

// getBinary writes to memory, to a file, or takes both targets in its long form. This test settles
// which target wins, what a failure leaves on disk and which arguments are refused.
TEST_F(ApiServerFilesTest, MemoryAndFileForms) {
    test::TempDir local;
    const std::string path = local.file("アイコン.png");
    ASSERT_EQ(api::getBinary(path.c_str(), &settings_, &client_, "/files/icon.png"), 0);
    EXPECT_EQ(test::readWholeFile(path), "PNG-bytes");

    // With both, the bytes go into memory and the file is left alone.
    BinaryData data;
    const std::string untouched = local.file("untouched.png");
    ASSERT_EQ(api::getBinary(&data, untouched.c_str(), &settings_, &client_, "/files/icon.png", 0), 0);
    EXPECT_EQ(data.view(), "PNG-bytes");
    // fileMode gives -1 where no file exists, so the path was not even created.
    EXPECT_EQ(test::fileMode(untouched), -1);

    // A failed download leaves the file at the path as it was, and nothing beside it.
    EXPECT_EQ(api::getBinary(path.c_str(), &settings_, &client_, "/files/missing.png"), 1106);
    EXPECT_EQ(test::readWholeFile(path), "PNG-bytes");
    // The folder holds a single entry, the icon from the first download. A partial or temporary
    // file left by the failed one would raise the count.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(local.path()), {}), 1);

    // The calls are wrapped in lambdas so that they run only after the requests and the log have
    // been cleared below. The casts in the last two choose between the memory and the file
    // overload, which a bare nullptr would leave ambiguous.
    const std::vector<std::function<int()>> bad = {
        [&] { return api::getBinary(nullptr, nullptr, &settings_, &client_, "/x", 2); },
        [&] { return api::getBinary(nullptr, "", &settings_, &client_, "/x", 2); },
        [&] { return api::getBinary(&data, nullptr, nullptr, &client_, "/x", 2); },
        [&] { return api::getBinary(&data, nullptr, &settings_, nullptr, "/x", 2); },
        [&] { return api::getBinary(&data, nullptr, &settings_, &client_, "", 2); },
        [&] { return api::getBinary(&data, nullptr, &settings_, &client_, nullptr, 2); },
        [&] { return api::getBinary(static_cast<BinaryData*>(nullptr), &settings_, &client_, "/x"); },
        [&] { return api::getBinary(static_cast<const char*>(nullptr), &settings_, &client_, "/x"); },
    };
    svc().clearRequests();
    test::removeTree(logPath());
    for (const auto& call : bad) EXPECT_EQ(call(), 9005);
    EXPECT_EQ(svc().requestCount(), 0u);
    // Unusable arguments return 9005 without a log line, unlike a refused URL, which the URL test
    // expects to find logged. Both kinds send nothing.
    EXPECT_EQ(logLines(), 0);
}

TEST_F(ApiServerFilesTest, VersionFile) {
    VersionData version;
    ASSERT_EQ(api::getVersion(&version, &settings_, &client_), 0);
    EXPECT_STREQ(version.getVersion(), "4.1.0.0");
    EXPECT_STREQ(version.getDownloadUrl(), "https://www.example/Setup.pkg");
    EXPECT_EQ(version.getDownloadPortIpv6(), 8443);
    ASSERT_EQ(svc().requests().size(), 1u);
    EXPECT_EQ(svc().requests()[0].path, std::string("/") + kServerVersionPath);

    // Only the first 4096 bytes are read: a version file padded beyond them
    // loses its installer URLs and is refused by the reader.
    svc().withState([](fake::ServiceState& s) {
        // The padding goes in just before the download URL. The version number stays within the
        // first 4096 bytes, while the URL starts at offset 4096 or later and is never read. If the
        // tag were missing from the text, the last substr would throw instead of letting the test
        // pass by accident.
        const std::string text = versionFile("4.2.0.0");
        const size_t cut = text.find("<download_url>");
        s.putWebFile(kServerVersionPath, text.substr(0, cut) + std::string(4096, ' ') + text.substr(cut));
        return 0;
    });
    VersionData padded;
    EXPECT_EQ(api::getVersion(&padded, &settings_, &client_), 9003);
    // The version number is filled in although the call failed with 9003, so a caller has to go by
    // the return code and not by whether the object holds a version.
    EXPECT_STREQ(padded.getVersion(), "4.2.0.0");

    svc().withState([](fake::ServiceState& s) {
        s.removeWebFile(kServerVersionPath);
        return 0;
    });
    // A missing version file has a code of its own, 1113, where a missing file gives 1106 in the
    // other calls.
    EXPECT_EQ(api::getVersion(&version, &settings_, &client_), 1113);
    EXPECT_EQ(api::getVersion(nullptr, &settings_, &client_), 9005);
}

TEST_F(ApiServerFilesTest, LineCheckFile) {
    struct Row {
        bool present;
        int communicationErrors;
        int result;
        unsigned char reachable;
    };
    // The rows with faults fix the number of tries at three: after 2 errors the third request
    // succeeds, while 3 errors use up all tries and end in 1068. A missing file gives 1106
    // instead.
    const Row rows[] = {{true, 0, 0, 1}, {true, 2, 0, 1}, {false, 0, 1106, 0}, {true, 3, 1068, 0}};
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::Message() << row.present << "/" << row.communicationErrors);
        svc().clearFaults();
        svc().clearRequests();
        svc().withState([&](fake::ServiceState& s) {
            if (row.present)
                s.putWebFile(kNgnPath, "<ngn/>");
            else
                s.removeWebFile(kNgnPath);
            return 0;
        });
        if (row.communicationErrors > 0) failWithCommunicationError(kNgnRequest, row.communicationErrors);
        // Neither 0 nor 1, so each row proves that the flag is written, on failure as well as on
        // success.
        unsigned char reachable = 7;
        EXPECT_EQ(api::checkNgn(&reachable, &settings_, &client_), row.result);
        EXPECT_EQ(reachable, row.reachable);
        EXPECT_EQ(svc().requests().back().path, std::string("/") + kNgnPath);
    }
    EXPECT_EQ(api::checkNgn(nullptr, &settings_, &client_), 9005);
}

// The IPv6 line check of the login screens fetches its file through the API layer.
TEST_F(ApiServerFilesTest, LineCheckThroughTheIpv6Check) {
    // The interface is built by hand, so the result does not depend on the network setup of the
    // machine that runs the test.
    InterfaceAddress line;
    line.name = "eth0";
    line.up = true;
    line.family = AF_INET6;
    // inet_pton returns 1 only when the text was a valid address of the given family. Anything
    // else would leave the entry without the address compared below.
    ASSERT_EQ(::inet_pton(AF_INET6, "2001:db8::5", &line.address), 1);
    const std::vector<InterfaceAddress> entries = {line};

    unsigned char flag = 0;
    std::string address;
    // The last argument is the function that fetches the check file. Passing the API's own makes
    // the line check send a real request to the fake service, as the logged path shows.
    ASSERT_EQ(checkIpv6Line(&flag, &address, entries, &settings_, &client_, nullptr, api::fetchNgnCheckFile), 0);
    EXPECT_EQ(flag, 1);
    EXPECT_EQ(address, "2001:db8::5");
    EXPECT_EQ(svc().requests().back().path, std::string("/") + kNgnPath);

    svc().withState([](fake::ServiceState& s) {
        s.removeWebFile(kNgnPath);
        return 0;
    });
    EXPECT_EQ(checkIpv6Line(&flag, &address, entries, &settings_, &client_, nullptr, api::fetchNgnCheckFile), 1106);
    // The flag was 1 from the first call, so this shows that a failed check resets it. An
    // interface with an IPv6 address is not enough when the file can't be fetched.
    EXPECT_EQ(flag, 0);
}

// Callers can use the count without looking at the return code: zero, negative, absent or
// unreachable values all end as 1. Only a file that can't be fetched or an unusable argument makes
// the call itself fail; odd content still returns 0.
TEST_F(ApiServerFilesTest, ParallelTransferCountIsNeverBelowOne) {
    struct Row {
        const char* file;  // null: no file on the host
        int result;
        int count;
    };
    // The 4096 spaces push the element past the part that is read, so its 8 must not show up and
    // the count falls back to 1. The string has to outlive the table, which holds only a pointer
    // to its text.
    const std::string padded = std::string(4096, ' ') + "<multiplicity>8</multiplicity>";
    const Row rows[] = {
        {"<multiplicity>4</multiplicity>", 0, 4},
        {"<multiplicity>0</multiplicity>", 0, 1},
        {"<multiplicity>-2</multiplicity>", 0, 1},
        {"<other/>", 0, 1},
        {padded.c_str(), 0, 1},  // beyond the first 4096 bytes
        {nullptr, 1106, 1},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.file == nullptr ? "<none>" : row.file);
        svc().withState([&](fake::ServiceState& s) {
            if (row.file != nullptr)
                s.putWebFile(kMultiplicityPath, row.file);
            else
                s.removeWebFile(kMultiplicityPath);
            return 0;
        });
        MultiplicityData multiplicity;
        // An impossible starting value, so that a count of 1 proves the call set it, also in the
        // row where the download fails.
        multiplicity.setMultiplicity(-5);
        EXPECT_EQ(api::getMultiplicity(&multiplicity, &settings_, &client_), row.result);
        EXPECT_EQ(multiplicity.getMultiplicity(), row.count);
    }
    MultiplicityData multiplicity;
    EXPECT_EQ(api::getMultiplicity(&multiplicity, nullptr, &client_), 9005);
    EXPECT_EQ(multiplicity.getMultiplicity(), 1);
    EXPECT_EQ(api::getMultiplicity(nullptr, &settings_, &client_), 9005);
}

// The installer is saved under the last part of its URL, inside the client's own temporary folder.
// The returned path is filled only on success and emptied on each failure tested here, so an old
// path can't be taken for a new download.
TEST_F(ApiServerFilesTest, InstallerGoesIntoThePrivateTemporaryFolder) {
    std::string folder;
    ASSERT_EQ(getTemporaryFolder(&folder, false), 0);

    std::string path = "old";
    ASSERT_EQ(api::downloadUpdateFile(&path, &settings_, &client_, target("/dl/Setup.pkg").c_str()), 0);
    EXPECT_EQ(path, folder + "/Setup.pkg");
    EXPECT_EQ(test::readWholeFile(path), std::string(70000, 'i'));
    // Mode 0700 keeps other users of the machine out of the folder, so they can't swap the
    // installer between its download and its start.
    EXPECT_EQ(test::fileMode(folder), 0700);
    EXPECT_NE(path, "/tmp/Setup.pkg");

    // A failed download empties the path.
    path = "old";
    EXPECT_EQ(api::downloadUpdateFile(&path, &settings_, &client_, target("/dl/Missing.pkg").c_str()), 1106);
    EXPECT_EQ(path, "");
    // The failed download leaves no empty or partial file under the name it would have had.
    EXPECT_EQ(test::fileMode(folder + "/Missing.pkg"), -1);

    // A last part that names no file of the folder is refused unsent.
    svc().clearRequests();
    // The last part is empty in the first URL, and "." and ".." stand for the folder itself and
    // its parent. Joined to the folder, none of them would name a file inside it.
    for (const std::string& url : {target("/dl/"), target("/dl/."), target("/dl/..")}) {
        SCOPED_TRACE(url);
        path = "old";
        EXPECT_EQ(api::downloadUpdateFile(&path, &settings_, &client_, url.c_str()), 9005);
        EXPECT_EQ(path, "");
    }
    EXPECT_EQ(svc().requestCount(), 0u);
    // Reset for this call, since the loop above has already emptied the path and the check would
    // otherwise prove nothing.
    path = "old";
    EXPECT_EQ(api::downloadUpdateFile(&path, &settings_, &client_, ""), 9005);
    EXPECT_EQ(path, "");
    EXPECT_EQ(api::downloadUpdateFile(nullptr, &settings_, &client_, target("/dl/Setup.pkg").c_str()), 9005);
}

}  // namespace
}  // namespace tenmori
