#include "protocol/HttpStream.h"

#include <gtest/gtest.h>

#include <mutex>
#include <string>

#include "protocol/ServiceFixture.h"

namespace tenmori {
namespace {

using namespace std::chrono_literals;

class HttpStreamTest : public test::ServiceFixture {
protected:
    // A limit no loaded machine reaches: only the stall case shortens it
    // (under load the refused-certificate case outlasted a 2 s limit).
    StreamOptions options() const {
        StreamOptions o;
        o.caFile = svc().ca().caFile;
        o.inactivityLimit = 30000ms;
        return o;
    }

    // Runs a GET of `path` and gives the result code, the status and the body.
    int get(const std::string& path, int* status, std::string* body, const StreamOptions& o) {
        auto url = RequestUrl::parse(svc().baseUrl() + path);
        if (!url) return -1;
        auto request = HttpRequestMessage::create("GET", url.get());
        std::unique_ptr<HttpStream> stream;
        int rc = HttpStream::create(&stream, *request, o);
        if (rc != 0) return rc;
        if ((rc = stream->open()) != 0) return rc;
        if ((rc = stream->awaitResponse()) != 0) return rc;
        char buffer[1000];
        while (true) {
            size_t n = 0;
            rc = stream->read(buffer, sizeof buffer, &n, o.inactivityLimit);
            if (rc != 0) return rc;
            if (n == 0) break;
            body->append(buffer, n);
        }
        *status = stream->response() != nullptr ? stream->response()->status() : -1;
        return 0;
    }
};

TEST_F(HttpStreamTest, ReadsBodyAndReusesTheConnection) {
    const std::string content(100000, 'x');
    svc().withState([&](fake::ServiceState& s) {
        s.putWebFile("/a.bin", content);
        return 0;
    });
    int status = 0;
    std::string body;
    ASSERT_EQ(get("/a.bin", &status, &body, options()), 0);
    EXPECT_EQ(status, 200);
    EXPECT_EQ(body, content);
    body.clear();
    ASSERT_EQ(get("/a.bin", &status, &body, options()), 0);
    const auto log = svc().requests();
    ASSERT_EQ(log.size(), 2u);
    EXPECT_EQ(log[0].remotePort, log[1].remotePort);
}

TEST_F(HttpStreamTest, Failures) {
    svc().withState([&](fake::ServiceState& s) {
        s.putWebFile("/b.bin", std::string(50000, 'y'));
        return 0;
    });
    int status = 0;
    std::string body;
    fake::Fault stall;
    stall.stallDuringBody = 3000ms;
    svc().injectFault("/b.bin", 1, stall);
    StreamOptions o = options();
    o.inactivityLimit = 300ms;
    EXPECT_EQ(get("/b.bin", &status, &body, o), 1081);

    fake::Fault drop;
    drop.dropDuringBody = true;
    svc().injectFault("/b.bin", 1, drop);
    body.clear();
    EXPECT_EQ(get("/b.bin", &status, &body, options()), 1081);

    o = options();
    o.caFile = "";  // the system store does not know the test CA
    EXPECT_EQ(get("/b.bin", &status, &body, o), 1080);
}

}  // namespace
}  // namespace tenmori
