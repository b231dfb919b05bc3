// The employee list's loads: a page of 1,000 employees and a menu's fetch of
// 20,000 rows, through getMyNumberEmployeeList into the list's model (the
// rows read from the reply, then one model reset), against curl fetching
// the same replies (the same URL and request headers, taken from what the
// stand-in received from us) from the same local stand-in in the same run.
//
//   bench_mynumber_list [rounds]     (default 5)
//
// Each side's best round counts. Prints the times and the ratio ours / curl
// per load (goal: within 3x).
#include <unistd.h>

#include <QCoreApplication>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "BenchService.h"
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
using tenmori::fake::ServiceState;

double seconds(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

[[noreturn]] void fail(const std::string& why) {
    std::fprintf(stderr, "bench_mynumber_list: %s\n", why.c_str());
    std::exit(1);
}

std::string configText(const std::string& text) {
    std::string out = "\"";
    for (char c : text) {
        if (c == '"' || c == '\\') out += '\\';
        out += c;
    }
    return out + "\"";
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

}  // namespace

int main(int argc, char** argv) {
    const int rounds = argc > 1 ? std::atoi(argv[1]) : 5;
    if (rounds < 1) {
        std::fprintf(stderr, "usage: bench_mynumber_list [rounds]\n");
        return 2;
    }
    QCoreApplication app(argc, argv);
    char pattern[] = "/tmp/tenmori-bench-mynumber-XXXXXX";
    if (::mkdtemp(pattern) == nullptr) fail("no temporary folder");
    const std::string root = pattern;
    ::setenv("XDG_DATA_HOME", (root + "/data").c_str(), 1);

    tenmori::fake::FakeService::Options options;
    options.folder = root + "/service";
    tenmori::fake::FakeService service(options);
    std::string error;
    if (!service.start(&error)) fail(error);
    const std::string sessionId = service.withState([](ServiceState& s) {
        const tenmori::fake::Account& account = s.addAccount("bench", "bench-password", "Bench");
        const std::string id = account.accountId;
        addEmployees(s, 20000);
        return s.openSession(id);
    });
    tenmori::bench::useStandIn(service);
    tenmori::api::setRetryPause([](std::chrono::milliseconds) {});
    tenmori::ConnectSettings settings;
    tenmori::bench::directLine(settings);
    tenmori::ClientData client;
    tenmori::loadSystemClientData(&client);
    tenmori::EmployeeListModel model;

    const Load loads[] = {{"page of 1,000", 1000, 1000}, {"menu of 20,000", 0, 20000}};
    std::printf("%-16s %10s %10s %8s\n", "load", "ours s", "curl s", "ratio");
    for (const Load& load : loads) {
        double ours = 1e9;
        double curl = 1e9;
        std::string curlConfig;
        for (int round = 0; round < rounds; ++round) {
            service.clearRequests();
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
            ours = std::min(ours, seconds(start));
            if (model.rowCount() != load.rows) fail("the model holds the wrong rows");

            if (curlConfig.empty()) {
                const auto requests = service.requests();
                if (requests.empty()) fail("no request seen");
                const tenmori::fake::RecordedRequest& sent = requests.back();
                curlConfig = "url = " + configText(service.baseUrl() + sent.target) + "\n";
                curlConfig +=
                    "cacert = " + configText(service.ca().caFile) + "\nhttp1.1\nnoproxy = \"*\"\nsilent\nfail\n";
                for (const auto& [name, value] : sent.headers) {
                    if (name == "Host" || name == "Accept" || name == "Content-Length") continue;
                    curlConfig += "header = " + configText(name + ": " + value) + "\n";
                }
                curlConfig += "output = " + configText(root + "/curl.xml") + "\n";
                std::ofstream(root + "/curl.cfg") << curlConfig;
            }
            const auto curlStart = Clock::now();
            const int status = std::system(("curl -K '" + root + "/curl.cfg'").c_str());
            curl = std::min(curl, seconds(curlStart));
            if (status != 0) fail("curl failed (" + std::to_string(status) + ")");
        }
        std::printf("%-16s %10.4f %10.4f %8.2f\n", load.name, ours, curl, ours / curl);
    }
    service.stop();
    std::filesystem::remove_all(root);
    std::printf("goal: ours / curl within 3.00\n");
    return 0;
}
