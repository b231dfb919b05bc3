/*
 * Downloads files from the fake service through Transmission::getBinary and checks the result
 * code, the bytes and what remains on disk. A BinaryData record receives the bytes in memory;
 * without one they go to the given path, by way of a temporary file whose name contains ".part-".
 * The fixture publishes three web files before each test, and its fetch helper makes a new
 * Transmission for each call. Faults, an open hook and bad arguments provoke the failures, and
 * request counts show whether the service was contacted.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <atomic>
#include <filesystem>
#include <string>
#include <thread>

#include "core/BinaryData.h"
#include "core/ClientData.h"
#include "core/Common.h"
#include "core/ServiceUrl.h"
#include "protocol/ServiceFixture.h"
#include "protocol/Transmission.h"
#include "storage/ConnectSettings.h"

namespace tenmori {
namespace {

using namespace std::chrono_literals;

class GetBinaryTest : public test::ServiceFixture {
protected:
    void SetUp() override {
        ServiceFixture::SetUp();
        settings_.setAuthMode('1');
        settings_.setProxyMode('1');
        svc().withState([](fake::ServiceState& s) {
            s.putWebFile("/etc/WYD_ZAR_tool/multiplicity_setting.xml", "<multiplicity>3</multiplicity>");
            // The 17 extra bytes make the size 3145745, which is odd, so a reader with blocks of
            // an even size has to handle a partial last block.
            s.putWebFile("/big.bin", std::string(3 * 1024 * 1024 + 17, 'z'));
            s.putWebFile("/empty.bin", "");
            return 0;
        });
    }

    std::string url(const std::string& path) const { return svc().baseUrl() + path; }

    // Names in a folder, to see that nothing is left behind.
    static std::vector<std::string> entries(const std::string& folder) {
        std::vector<std::string> names;
        for (const auto& e : std::filesystem::directory_iterator(folder)) names.push_back(e.path().filename());
        // directory_iterator gives names in no set order; sorting makes the comparison with an
        // expected list stable.
        std::sort(names.begin(), names.end());
        return names;
    }

    int fetch(BinaryData* data, const std::string& path, const std::string& target) {
        // An empty path is turned into a null pointer here. The case of a real empty string
        // therefore has to call getBinary directly, as VersionFileAndArguments does.
        Transmission t(&settings_, &client_);
        return t.getBinary(data, path.empty() ? nullptr : path.c_str(), target.c_str());
    }

    ConnectSettings settings_;
    ClientData client_;
};

TEST_F(GetBinaryTest, IntoMemory) {
    // One record takes three downloads in a row, of 30, 3145745 and 0 bytes. Each must replace the
    // one before it: bytes left over from the large file would show in the last size.
    BinaryData data;
    ASSERT_EQ(fetch(&data, "", url("/etc/WYD_ZAR_tool/multiplicity_setting.xml")), 0);
    EXPECT_EQ(data.view(), "<multiplicity>3</multiplicity>");
    EXPECT_EQ(data.getSize(), 30u);
    ASSERT_EQ(fetch(&data, "", url("/big.bin")), 0);
    EXPECT_EQ(data.getSize(), 3u * 1024 * 1024 + 17);
    EXPECT_EQ(data.view(), std::string(3 * 1024 * 1024 + 17, 'z'));
    ASSERT_EQ(fetch(&data, "", url("/empty.bin")), 0);
    EXPECT_EQ(data.getSize(), 0u);

    // No session headers; the service's identifiers go to its own host only.
    const auto log = svc().requests();
    // log[0] is the request for the XML file, the first of the three above.
    EXPECT_EQ(log[0].header("X-QVD-Company-id"), "pjl-6413");
    EXPECT_FALSE(log[0].hasHeader("X-QVD-Session-id"));
    EXPECT_FALSE(log[0].hasHeader("X-QVD-Terminal-auth-id"));
    EXPECT_EQ(log[0].header("X-QVD-File-Offset"), "0");
    svc().clearRequests();
    // The same port under the name localhost counts as another host than the one in baseUrl(). The
    // identifiers and the file headers must stay away from it, while User-Agent is still sent.
    const std::string otherHost = "https://localhost:" + std::to_string(svc().port()) + "/empty.bin";
    ASSERT_EQ(fetch(&data, "", otherHost), 0);
    const auto other = svc().requests();
    ASSERT_EQ(other.size(), 1u);
    EXPECT_FALSE(other[0].hasHeader("X-QVD-Company-id"));
    EXPECT_FALSE(other[0].hasHeader("X-QVD-Service-id"));
    EXPECT_FALSE(other[0].hasHeader("X-QVD-File-Size"));
    EXPECT_TRUE(other[0].hasHeader("User-Agent"));
}

TEST_F(GetBinaryTest, IntoAFile) {
    test::TempDir dir;
    const std::string target = dir.file("big.bin");
    // The target exists beforehand, so the download has to replace it and not append or refuse.
    test::writeWholeFile(target, "old content");
    ::umask(022);
    ASSERT_EQ(fetch(nullptr, target, url("/big.bin")), 0);
    EXPECT_EQ(test::readWholeFile(target), std::string(3 * 1024 * 1024 + 17, 'z'));
    // With the umask 022 set above, an ordinary new file has mode 0666 & ~022 = 0644. A tighter
    // mode kept from the temporary file would fail here.
    EXPECT_EQ(test::fileMode(target), 0644);
    EXPECT_EQ(entries(dir.path()), std::vector<std::string>{"big.bin"});

    ASSERT_EQ(fetch(nullptr, dir.file("empty"), url("/empty.bin")), 0);
    EXPECT_EQ(test::readWholeFile(dir.file("empty")), "");

    // Both given: the bytes go to the record, no file is made.
    BinaryData data;
    ASSERT_EQ(fetch(&data, dir.file("unused"), url("/empty.bin")), 0);
    EXPECT_EQ(test::fileMode(dir.file("unused")), -1);
}

// The temporary file is opened with the usual ten tries: a folder that is
// busy for nine tries still receives the file.
TEST_F(GetBinaryTest, TemporaryFileOpenIsTriedTenTimes) {
    test::TempDir dir;
    const std::string target = dir.file("f.bin");
    for (int failing : {9, 10}) {
        SCOPED_TRACE(failing);
        int attempts = 0;
        // The hook returns an errno value to make an open fail, or 0 to let it go on. It counts
        // opens of the temporary file alone. With failing = 9, attempts 1 to 9 give EBUSY and the
        // tenth passes; with 10, the tenth fails too.
        setOpenAttemptHook([&](const char* path, int) {
            if (std::string(path).find(".part-") == std::string::npos) return 0;
            return ++attempts <= failing ? EBUSY : 0;
        });
        const int rc = fetch(nullptr, target, url("/big.bin"));
        // The hook holds references to attempts and failing, which end with this round, so it must
        // be removed before then.
        setOpenAttemptHook(nullptr);
        if (failing < kOpenFileAttempts) {
            EXPECT_EQ(rc, 0);
            EXPECT_EQ(test::readWholeFile(target).size(), 3u * 1024 * 1024 + 17);
            EXPECT_EQ(attempts, failing + 1);
        } else {
            EXPECT_EQ(rc, 1091);
            EXPECT_EQ(attempts, kOpenFileAttempts);
            EXPECT_EQ(entries(dir.path()), std::vector<std::string>{});
        }
        // The first round leaves the finished file behind; the second expects an empty folder.
        test::removeTree(target);
    }
}

TEST_F(GetBinaryTest, FailuresLeaveTheTargetAlone) {
    test::TempDir dir;
    const std::string target = dir.file("keep.bin");
    struct Row {
        const char* name;
        fake::Fault fault;
        int expected;
    };
    fake::Fault notFound;
    notFound.status = 404;
    fake::Fault moved;
    moved.status = 302;
    // The redirect points to a file that exists. If it were followed, the download would succeed
    // with 0 and replace the target, instead of giving 9003.
    moved.extraHeaders = {{"Location", url("/empty.bin")}};
    fake::Fault unauthorized;
    unauthorized.status = 401;
    unauthorized.errorCode = 4;
    fake::Fault proxy;
    proxy.status = 407;
    fake::Fault suspended;
    suspended.status = 409;
    suspended.errorCode = 31;
    fake::Fault conflict;
    conflict.status = 409;
    conflict.errorCode = 30;
    fake::Fault maintenance;
    maintenance.status = 503;
    fake::Fault drop;
    // Here the connection breaks after the body has begun, so the part already received must not
    // reach the target.
    drop.dropDuringBody = true;
    const Row rows[] = {
        {"404", notFound, 1106},    {"302 not followed", moved, 9003}, {"401", unauthorized, 9003},
        {"407", proxy, 1068},       {"409/31", suspended, 1005},       {"409/30", conflict, 9003},
        {"503", maintenance, 9006}, {"dropped", drop, 1081},
    };
    // The target is rewritten and the log cleared for each row, so the checks concern this one
    // failure. A count of 1 also shows that a failed download is not sent again, not even after
    // 503.
    for (const Row& row : rows) {
        test::writeWholeFile(target, "old content");
        svc().clearRequests();
        svc().injectFault("/big.bin", 1, row.fault);
        EXPECT_EQ(fetch(nullptr, target, url("/big.bin")), row.expected) << row.name;
        EXPECT_EQ(test::readWholeFile(target), "old content") << row.name;
        EXPECT_EQ(entries(dir.path()), std::vector<std::string>{"keep.bin"}) << row.name;
        EXPECT_EQ(svc().requestCount(), 1u) << row.name;
    }
    EXPECT_NE(logText().find("\tgetBinary\t"), std::string::npos);
    EXPECT_NE(logText().find("statusCode:404\terrorCode:0\turl:" + url("/big.bin") + "\terrno:"), std::string::npos);

    // A folder that does not exist: nothing is made.
    EXPECT_EQ(fetch(nullptr, dir.file("missing/x.bin"), url("/big.bin")), 1091);
    EXPECT_EQ(entries(dir.path()), std::vector<std::string>{"keep.bin"});
}

TEST_F(GetBinaryTest, ParallelDownloads) {
    // Workers of the browser fetch thumbnails at once, each with its own client object.
    std::atomic<int> failures{0};
    std::vector<std::thread> workers;
    for (int w = 0; w < 8; ++w) {
        // The workers count failures in an atomic and leave the checking to the main thread after
        // the joins. Settings and client are made anew for each download, so no thread shares
        // them.
        workers.emplace_back([&] {
            for (int i = 0; i < 5; ++i) {
                ConnectSettings settings;
                settings.setProxyMode('1');
                settings.setAuthMode('1');
                ClientData client;
                Transmission t(&settings, &client);
                BinaryData data;
                const std::string target = url("/etc/WYD_ZAR_tool/multiplicity_setting.xml");
                if (t.getBinary(&data, nullptr, target.c_str()) != 0 ||
                    data.view() != "<multiplicity>3</multiplicity>") {
                    ++failures;
                }
            }
        });
    }
    for (auto& worker : workers) worker.join();
    EXPECT_EQ(failures.load(), 0);
    // 8 workers with 5 downloads each make 40 requests.
    EXPECT_EQ(svc().requestCount(), 40u);
}

TEST_F(GetBinaryTest, VersionFileAndArguments) {
    std::string versionUrl;
    makeUrl(&versionUrl, kUrlVersionFile, &settings_);
    BinaryData data;
    // The version file has its own result, 1113, where another missing file gives 1106.
    EXPECT_EQ(fetch(&data, "", versionUrl), 1113);
    EXPECT_EQ(fetch(&data, "", url("/etc/WYD_ZAR_tool/missing.xml")), 1106);

    // The two downloads above reached the service. Clearing the log lets the final count of 0
    // prove that the calls below are refused before anything is sent.
    svc().clearRequests();
    EXPECT_EQ(fetch(&data, "", "http://" + svc().hostPort() + "/empty.bin"), 9003);
    EXPECT_EQ(fetch(&data, "", "ftp://" + svc().hostPort() + "/empty.bin"), 9003);
    EXPECT_EQ(fetch(&data, "", "not a url"), 1078);
    Transmission t(&settings_, &client_);
    // With neither a record nor a path there is nowhere to put the bytes; an empty path counts as
    // no path.
    EXPECT_EQ(t.getBinary(nullptr, nullptr, url("/empty.bin").c_str()), 9005);
    EXPECT_EQ(t.getBinary(nullptr, "", url("/empty.bin").c_str()), 9005);
    EXPECT_EQ(t.getBinary(&data, nullptr, ""), 9005);
    EXPECT_EQ(t.getBinary(&data, nullptr, nullptr), 9005);
    EXPECT_EQ(svc().requestCount(), 0u);
}

}  // namespace
}  // namespace tenmori
