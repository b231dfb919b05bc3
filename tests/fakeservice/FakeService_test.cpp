#include "fakeservice/FakeService.h"

#include <gtest/gtest.h>

#include "common/TestEnv.h"

namespace tenmori::fake {
namespace {

class FakeServiceTest : public ::testing::Test {
protected:
    void SetUp() override {
        FakeService::Options options;
        options.folder = test::testRoot() + "/stand-in";
        options.serviceId = "SID";
        service_ = std::make_unique<FakeService>(options);
        std::string error;
        ASSERT_TRUE(service_->start(&error)) << error;
        client_ = std::make_unique<httplib::SSLClient>("127.0.0.1", service_->port());
        client_->set_ca_cert_path(service_->ca().caFile.c_str());
        client_->enable_server_certificate_verification(true);
    }

    httplib::Headers identifiers() const { return {{"X-QVD-Company-id", "pjl-6413"}, {"X-QVD-Service-id", "SID"}}; }

    std::unique_ptr<FakeService> service_;
    std::unique_ptr<httplib::SSLClient> client_;
};

TEST_F(FakeServiceTest, FaultsCountDownAndIdentifiersAreChecked) {
    service_->route("GET", "/service/qvd/x/([0-9]+)",
                    [](const httplib::Request&, httplib::Response& response, RouteContext& context) {
                        response.set_content("item " + context.capture(1), "text/plain");
                    });
    Fault fault;
    fault.status = 409;
    fault.errorCode = 31;
    service_->injectFault("/service/qvd/x/.*", 2, fault);
    for (int expected : {409, 409, 200}) {
        auto result = client_->Get("/service/qvd/x/7", identifiers());
        ASSERT_TRUE(result);
        EXPECT_EQ(result->status, expected);
        if (expected == 409) {
            EXPECT_EQ(result->get_header_value("X-QVD-Error-Code"), "31");
        } else {
            EXPECT_EQ(result->body, "item 7");
        }
    }
    auto wrong = client_->Get("/service/qvd/x/7", httplib::Headers{{"X-QVD-Company-id", "pjl-6413"}});
    ASSERT_TRUE(wrong);
    EXPECT_EQ(wrong->status, 400);
    auto unknown = client_->Get("/service/qvd/nothing", identifiers());
    ASSERT_TRUE(unknown);
    EXPECT_EQ(unknown->status, 404);

    const auto log = service_->requests();
    ASSERT_EQ(log.size(), 5u);
    EXPECT_EQ(log[0].target, "/service/qvd/x/7");
    EXPECT_EQ(log[0].header("x-qvd-service-id"), "SID");
}

// A fault may be for one method only, and a fault that changes nothing,
// injected first, keeps its requests from the faults after it: the log
// marks only the requests a fault changed.
TEST_F(FakeServiceTest, FaultsByMethodAndAShieldInjectedFirst) {
    for (const char* method : {"GET", "DELETE"}) {
        service_->route(method, "/service/qvd/(x|y)",
                        [](const httplib::Request& request, httplib::Response& response, RouteContext&) {
                            response.set_content(request.method, "text/plain");
                        });
    }
    Fault shield;
    shield.method = "GET";
    service_->injectFault("/service/qvd/x", 100, shield);
    Fault busy;
    busy.status = 503;
    service_->injectFault(".*", 100, busy);
    Fault refused;
    refused.method = "DELETE";
    refused.status = 409;
    service_->injectFault("/service/qvd/y", 100, refused);

    struct Case {
        const char* method;
        const char* path;
        int status;
    };
    const Case cases[] = {
        {"GET", "/service/qvd/x", 200},     // shielded
        {"DELETE", "/service/qvd/x", 503},  // the shield is for GET only
        {"GET", "/service/qvd/y", 503},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.method) + " " + c.path);
        auto result = c.method == std::string("GET") ? client_->Get(c.path, identifiers())
                                                     : client_->Delete(c.path, identifiers());
        ASSERT_TRUE(result);
        EXPECT_EQ(result->status, c.status);
    }
    service_->clearFaults();
    service_->injectFault("/service/qvd/y", 1, refused);
    for (int expected : {200, 409}) {
        auto result = expected == 200 ? client_->Get("/service/qvd/y", identifiers())
                                      : client_->Delete("/service/qvd/y", identifiers());
        ASSERT_TRUE(result);
        EXPECT_EQ(result->status, expected);
    }

    std::vector<bool> faulted;
    for (const RecordedRequest& request : service_->requests()) faulted.push_back(request.faulted);
    EXPECT_EQ(faulted, (std::vector<bool>{false, true, true, false, true}));
}

TEST_F(FakeServiceTest, BodiesOfEveryKindAreRecorded) {
    service_->route("POST", "/service/qvd/echo",
                    [](const httplib::Request& request, httplib::Response& response, RouteContext&) {
                        response.set_content(request.body, "text/plain");
                    });
    const std::string form = "a=" + std::string(20000, 'x');  // beyond the library's own form limit
    auto result = client_->Post("/service/qvd/echo", identifiers(), form, "application/x-www-form-urlencoded");
    ASSERT_TRUE(result);
    EXPECT_EQ(result->status, 200);
    EXPECT_EQ(result->body, form);

    httplib::MultipartFormDataItems items = {{"tag[]", "t1", "", ""},
                                             {"upload_file", "bytes", "f.bin", "application/octet-stream"}};
    result = client_->Post("/service/qvd/echo", identifiers(), items);
    ASSERT_TRUE(result);
    const auto log = service_->requests();
    ASSERT_EQ(log.size(), 2u);
    EXPECT_EQ(log[0].body, form);
    ASSERT_EQ(log[1].parts.size(), 2u);
    bool sawFile = false;
    for (const RecordedPart& part : log[1].parts) {
        if (part.name == "upload_file") {
            sawFile = true;
            EXPECT_EQ(part.filename, "f.bin");
            EXPECT_EQ(part.content, "bytes");
            EXPECT_EQ(part.size, 5u);
        }
    }
    EXPECT_TRUE(sawFile);
}

// With a cap, a file part keeps only its first bytes but counts all; text
// parts stay whole, and each recorded part gets its own length.
TEST_F(FakeServiceTest, FilePartsBeyondTheCapAreCountedNotKept) {
    FakeService::Options options;
    options.folder = test::testRoot() + "/capped";
    options.filePartBytesKept = 4;
    FakeService capped(options);
    std::string error;
    ASSERT_TRUE(capped.start(&error)) << error;
    httplib::SSLClient client("127.0.0.1", capped.port());
    client.set_ca_cert_path(capped.ca().caFile.c_str());
    client.enable_server_certificate_verification(true);
    // Two parts of one name around a text part longer than the cap.
    httplib::MultipartFormDataItems items = {{"z", "0123456789", "first.bin", "application/octet-stream"},
                                             {"a", "long text!", "", ""},
                                             {"z", "xyz", "second.bin", "application/octet-stream"}};
    auto result = client.Post("/service/qvd/nothing", identifiers(), items);
    ASSERT_TRUE(result);
    const auto log = capped.requests();
    ASSERT_EQ(log.size(), 1u);
    const struct {
        const char* name;
        const char* filename;
        const char* content;
        uint64_t size;
    } expected[] = {{"a", "", "long text!", 10}, {"z", "first.bin", "0123", 10}, {"z", "second.bin", "xyz", 3}};
    ASSERT_EQ(log[0].parts.size(), std::size(expected));
    for (size_t i = 0; i < std::size(expected); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(log[0].parts[i].name, expected[i].name);
        EXPECT_EQ(log[0].parts[i].filename, expected[i].filename);
        EXPECT_EQ(log[0].parts[i].content, expected[i].content);
        EXPECT_EQ(log[0].parts[i].size, expected[i].size);
    }
}

}  // namespace
}  // namespace tenmori::fake
