// The employee list's loads: a page of 1,000 employees and a menu's fetch of
// 20,000 rows, through getMyNumberEmployeeList into the list's model (the
// rows read from the reply, then one model reset), against libcurl fetching
// the same replies (the same URL and request headers, taken from what the
// stand-in received from us) through one easy handle kept for every round,
// so that both sides reuse their connection. The stand-in runs in a process
// of its own.
//
//   bench_mynumber_list [rounds]     (default 5)
//
// The side that goes first alternates from round to round. Prints each
// side's best time and the ratio ours / curl of the rounds per load (goal:
// within 3x at the median).
#include <curl/curl.h>
#include <unistd.h>

#include <QCoreApplication>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "BenchService.h"
#include "BenchSupport.h"
#include "api/ApiCall.h"
#include "api/ApiMyNumber.h"
#include "core/ClientData.h"
#include "core/MyNumberEmployeeList.h"
#include "core/ServiceConfig.h"
#include "fakeservice/FakeService.h"
#include "mynumber/employees/EmployeeListModel.h"
#include "storage/ConnectSettings.h"

namespace {

using Clock = std::chrono::steady_clock;
using tenmori::bench::seconds;
using tenmori::fake::ServiceState;

[[noreturn]] void fail(const std::string& why) {
    std::fprintf(stderr, "bench_mynumber_list: %s\n", why.c_str());
    std::exit(1);
}

void addEmployees(ServiceState& s, int count) {
    auto& my = s.myNumber;
    for (int i = 1; i <= count; ++i) {
        tenmori::fake::MyNumberEmployee e;
        e.employeeId = my.nextId("E");
        e.controlNumber = "C" + std::to_string(100000 + i);
        e.department = i % 3 == 0 ? "営業部" : "総務部";
        e.lastName = "山田";
        e.firstName = "太郎" + std::to_string(i);
        e.lastNameKana = "ヤマダ";
        e.firstNameKana = "タロウ";
        e.email = "e" + std::to_string(i) + "@example.jp";
        e.address = "東京都千代田区丸の内1-1-" + std::to_string(i);
        e.myNumber = std::to_string(100000000000LL + i);
        my.employeeOrder.push_back(e.employeeId);
        my.employees[e.employeeId] = std::move(e);
    }
}

struct Load {
    const char* name;
    int limit;
    int rows;
};

// libcurl with one easy handle for every request, as our side keeps its
// connection: the body is collected in memory.
class KeptCurl {
public:
    explicit KeptCurl(const std::string& caFile) : easy_(curl_easy_init()) {
        if (easy_ == nullptr) fail("no curl handle");
        curl_easy_setopt(easy_, CURLOPT_CAINFO, caFile.c_str());
        curl_easy_setopt(easy_, CURLOPT_HTTP_VERSION, CURL_HTTP_VERSION_1_1);
        curl_easy_setopt(easy_, CURLOPT_NOPROXY, "*");
        curl_easy_setopt(easy_, CURLOPT_NOSIGNAL, 1L);
        curl_easy_setopt(easy_, CURLOPT_WRITEDATA, &body_);
        curl_easy_setopt(
            easy_, CURLOPT_WRITEFUNCTION, +[](char* data, size_t size, size_t count, void* out) {
                static_cast<std::string*>(out)->append(data, size * count);
                return size * count;
            });
    }
    ~KeptCurl() {
        curl_slist_free_all(headers_);
        curl_easy_cleanup(easy_);
    }
    KeptCurl(const KeptCurl&) = delete;
    KeptCurl& operator=(const KeptCurl&) = delete;

    // The request we sent: its URL and headers but those libcurl makes.
    void take(const std::string& url, const tenmori::fake::RecordedRequest& sent) {
        url_ = url;
        curl_slist_free_all(headers_);
        headers_ = nullptr;
        for (const auto& [name, value] : sent.headers) {
            if (name == "Host" || name == "Accept" || name == "Content-Length") continue;
            headers_ = curl_slist_append(headers_, (name + ": " + value).c_str());
        }
        headers_ = curl_slist_append(headers_, "Accept:");
        curl_easy_setopt(easy_, CURLOPT_URL, url_.c_str());
        curl_easy_setopt(easy_, CURLOPT_HTTPHEADER, headers_);
    }

    // The seconds of one fetch; fails unless it answered 200 with a body.
    double fetch() {
        body_.clear();
        const auto start = Clock::now();
        const CURLcode result = curl_easy_perform(easy_);
        const double took = seconds(start);
        long status = 0;
        curl_easy_getinfo(easy_, CURLINFO_RESPONSE_CODE, &status);
        if (result != CURLE_OK || status != 200 || body_.empty()) {
            fail("curl failed: " + std::string(curl_easy_strerror(result)) + ", status " + std::to_string(status));
        }
        return took;
    }

private:
    CURL* easy_;
    curl_slist* headers_ = nullptr;
    std::string url_;
    std::string body_;
};

}  // namespace

int main(int argc, char** argv) {
    const int rounds = argc > 1 ? std::atoi(argv[1]) : 5;
    if (rounds < 1) {
        std::fprintf(stderr, "usage: bench_mynumber_list [rounds]\n");
        return 2;
    }
    char pattern[] = "/tmp/tenmori-bench-mynumber-XXXXXX";
    if (::mkdtemp(pattern) == nullptr) fail("no temporary folder");
    const std::string root = pattern;
    ::setenv("XDG_DATA_HOME", (root + "/data").c_str(), 1);

    tenmori::fake::FakeService::Options options;
    options.folder = root + "/service";
    tenmori::bench::StandInProcess standIn("bench_mynumber_list");
    standIn.on("prepare", [](tenmori::fake::FakeService& service, const std::string&) {
        return service.withState([](ServiceState& s) {
            const std::string id = s.addAccount("bench", "bench-password", "Bench").accountId;
            addEmployees(s, 20000);
            return s.openSession(id);
        });
    });
    std::string error;
    if (!standIn.start(options, nullptr, &error)) fail(error);
    const std::string sessionId = standIn.call("prepare");
    QCoreApplication app(argc, argv);
    tenmori::bench::useStandIn(standIn);
    tenmori::api::setRetryPause([](std::chrono::milliseconds) {});
    tenmori::ConnectSettings settings;
    tenmori::bench::directLine(settings);
    tenmori::ClientData client;
    tenmori::loadSystemClientData(&client);
    tenmori::EmployeeListModel model;
    KeptCurl curl(standIn.caFile());

    const Load loads[] = {{"page of 1,000", 1000, 1000}, {"menu of 20,000", 0, 20000}};
    std::printf("%-16s %10s %10s  (best rounds; the stand-in in its own process)\n", "load", "ours s", "curl s");
    std::vector<std::pair<const Load*, tenmori::bench::Rounds>> results;
    for (const Load& load : loads) {
        auto ours = [&](int) {
            const auto start = Clock::now();
            auto list = std::make_unique<tenmori::MyNumberEmployeeList>();
            const int rc = tenmori::api::getMyNumberEmployeeList(
                list.get(), &settings, &client, sessionId.c_str(), nullptr, nullptr, load.limit, 0, nullptr, nullptr,
                nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, "1",
                "1", nullptr);
            if (rc != 0 || list->getCount() != load.rows) {
                fail("the load gave " + std::to_string(rc) + " with " + std::to_string(list->getCount()) + " rows");
            }
            model.setPage(*list, {});
            const double took = seconds(start);
            if (model.rowCount() != load.rows) fail("the model holds the wrong rows");
            return took;
        };
        // curl repeats the request we sent first; both connections are made
        // before the rounds.
        standIn.clearRequests();
        ours(0);
        const auto requests = standIn.requests();
        if (requests.empty()) fail("no request seen");
        curl.take(standIn.baseUrl() + requests.back().target, requests.back());
        curl.fetch();
        tenmori::bench::Rounds measured;
        tenmori::bench::alternate(&measured, rounds, ours, [&](int) { return curl.fetch(); });
        std::printf("%-16s %10.4f %10.4f\n", load.name, measured.bestOurs(), measured.bestTheirs());
        results.emplace_back(&load, measured);
    }
    for (const auto& [load, measured] : results) {
        tenmori::bench::printRatio((std::string("ours / curl time, ") + load->name).c_str(), measured, 3.0, false);
    }
    standIn.stop();
    std::filesystem::remove_all(root);
    return 0;
}
