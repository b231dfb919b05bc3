#include "protocol/HttpStream.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <functional>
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
        return getUrl(svc().baseUrl() + path, status, body, o);
    }
    int getUrl(const std::string& text, int* status, std::string* body, const StreamOptions& o) {
        auto url = RequestUrl::parse(text);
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

// The body bytes that arrive while nobody reads (behind the header, before
// the first read) wait with libcurl and go straight into the read's
// destination: a read large enough for the body never passes it through the
// stream's own buffer. A reader of small passes does fill that buffer; the
// buffer is kept for the next stream on the connection (up to 8 MiB), so
// that it is not grown and faulted in again for every request.
TEST_F(HttpStreamTest, EarlyBodyBytesWaitForTheReadAndTheBufferIsKept) {
    std::string content(4 * 1024 * 1024 + 7, '\0');
    for (size_t i = 0; i < content.size(); ++i) content[i] = static_cast<char>(i % 251);
    svc().withState([&](fake::ServiceState& s) {
        s.putWebFile("/c.bin", content);
        return 0;
    });
    auto url = RequestUrl::parse(svc().baseUrl() + "/c.bin");
    auto request = HttpRequestMessage::create("GET", url.get());
    // Reads the body in passes of `pass` bytes once the header is there;
    // the stream's buffer room afterwards.
    auto readWith = [&](std::unique_ptr<HttpStream>& stream, size_t pass) {
        std::string body;
        std::string buffer(pass, '\0');
        EXPECT_EQ(stream->open(), 0);
        EXPECT_EQ(stream->awaitResponse(), 0);
        while (true) {
            size_t n = 0;
            EXPECT_EQ(stream->read(buffer.data(), buffer.size(), &n, 30000ms), 0);
            if (n == 0) break;
            body.append(buffer.data(), n);
        }
        EXPECT_TRUE(body == content);
        return stream->bufferCapacityForTesting();
    };

    dropKeptConnections();  // a new channel: its buffer is empty
    std::unique_ptr<HttpStream> stream;
    ASSERT_EQ(HttpStream::create(&stream, *request, options()), 0);
    const size_t empty = stream->bufferCapacityForTesting();
    EXPECT_EQ(readWith(stream, content.size() + 1), empty);

    stream.reset();
    ASSERT_EQ(HttpStream::create(&stream, *request, options()), 0);
    const size_t grown = readWith(stream, 1000);
    EXPECT_GT(grown, empty);
    EXPECT_LE(grown, 8u * 1024 * 1024);
    stream.reset();
    ASSERT_EQ(HttpStream::create(&stream, *request, options()), 0);
    EXPECT_EQ(stream->bufferCapacityForTesting(), grown);
    stream.reset();
    const auto log = svc().requests();
    ASSERT_EQ(log.size(), 2u);
    EXPECT_EQ(log[0].remotePort, log[1].remotePort);  // paused, the connection still served the next request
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

// A port of this machine on which nothing listens.
int closedPort() {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    int port = 0;
    if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) == 0) {
        port = ntohs(address.sin_port);
    }
    ::close(fd);
    return port;
}

// However a stream ends (given up by its reader, refused, failed before it
// was sent), what it leaves for reuse serves the next request: a cancelled
// transfer must not make the login after it fail.
TEST_F(HttpStreamTest, TheRequestAfterAGivenUpOrFailedStreamSucceeds) {
    const std::string small(1000, 's');
    svc().withState([&](fake::ServiceState& s) {
        s.putWebFile("/small.bin", small);
        s.putWebFile("/large.bin", std::string(8 * 1024 * 1024, 'l'));
        return 0;
    });
    const std::string loopback = "127.0.0.1:" + std::to_string(closedPort());
    struct Case {
        const char* name;
        std::function<void()> endStream;
    };
    const Case cases[] = {
        {"given up in the middle of the body",
         [&] {
             auto url = RequestUrl::parse(svc().baseUrl() + "/large.bin");
             auto request = HttpRequestMessage::create("GET", url.get());
             std::unique_ptr<HttpStream> stream;
             ASSERT_EQ(HttpStream::create(&stream, *request, options()), 0);
             ASSERT_EQ(stream->open(), 0);
             ASSERT_EQ(stream->awaitResponse(), 0);
             char buffer[1000];
             size_t n = 0;
             ASSERT_EQ(stream->read(buffer, sizeof buffer, &n, 30000ms), 0);
             EXPECT_GT(n, 0u);
         }},
        {"given up while waiting for the answer",
         [&] {
             fake::Fault stall;
             stall.stallBeforeHeaders = 3000ms;
             svc().injectFault("/small.bin", 1, stall);
             StreamOptions o = options();
             o.inactivityLimit = 200ms;
             int status = 0;
             std::string body;
             EXPECT_EQ(get("/small.bin", &status, &body, o), 1081);
         }},
        {"refused by the host",
         [&] {
             int status = 0;
             std::string body;
             EXPECT_EQ(getUrl("https://" + loopback + "/small.bin", &status, &body, options()), 1080);
         }},
        {"a scheme that is never used",
         [&] {
             int status = 0;
             std::string body;
             EXPECT_EQ(getUrl("http://" + svc().hostPort() + "/small.bin", &status, &body, options()), 1078);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.endStream();
        int status = 0;
        std::string body;
        EXPECT_EQ(get("/small.bin", &status, &body, options()), 0);
        EXPECT_EQ(status, 200);
        EXPECT_EQ(body, small);
    }
}

}  // namespace
}  // namespace tenmori
