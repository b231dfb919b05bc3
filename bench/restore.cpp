// Restore throughput: a restore run of many small files from the local
// stand-in of the service, against curl downloading the same ranges with the
// same parallelism into files, in the same run.
//
//   bench_restore [files] [KiB] [parallel]     (default 10000 4 4)
//
// Prints both times, files per second and the ratio ours / curl (goal: at
// least 0.5).
#ifdef TENMORI_BENCH_WITHOUT_BACKUP
#include <cstdio>
int main() {
    std::printf("bench_restore needs the build with the screens (TENMORI_BUILD_UI=ON)\n");
    return 0;
}
#else
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "BenchService.h"
#include "backup/RestoreRun.h"
#include "core/ClientData.h"
#include "core/HistoryData.h"
#include "core/HistoryList.h"
#include "core/LoginData.h"
#include "core/ServiceConfig.h"
#include "fakeservice/FakeService.h"
#include "fakeservice/ServerFiles.h"
#include "storage/ConnectSettings.h"

namespace {

using Clock = std::chrono::steady_clock;

double seconds(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

[[noreturn]] void fail(const std::string& why) {
    std::fprintf(stderr, "bench_restore: %s\n", why.c_str());
    std::exit(1);
}

std::string curlText(const std::string& text) {
    std::string out = "\"";
    for (char c : text) {
        if (c == '"' || c == '\\') out += '\\';
        out += c;
    }
    return out + "\"";
}

}  // namespace

int main(int argc, char** argv) {
    const int files = argc > 1 ? std::atoi(argv[1]) : 10000;
    const int kib = argc > 2 ? std::atoi(argv[2]) : 4;
    const int parallel = argc > 3 ? std::atoi(argv[3]) : 4;
    if (files < 1 || kib < 0 || parallel < 1) {
        std::fprintf(stderr, "usage: bench_restore [files] [KiB] [parallel]\n");
        return 2;
    }
    char pattern[] = "/tmp/tenmori-bench-restore-XXXXXX";
    if (::mkdtemp(pattern) == nullptr) return 1;
    const std::string folder = pattern;
    ::setenv("XDG_DATA_HOME", (folder + "/data").c_str(), 1);

    tenmori::fake::FakeService::Options options;
    options.folder = folder + "/service";
    tenmori::fake::FakeService service(options);
    std::string error;
    if (!service.start(&error)) fail(error);
    std::string accountId;
    std::string sessionId;
    std::string folderId;
    service.withState([&](tenmori::fake::ServiceState& s) {
        tenmori::fake::Account& account = s.addAccount("bench", "password", "Bench");
        accountId = account.accountId;
        sessionId = s.openSession(account.accountId);
        s.putWebFile(tenmori::fake::kMultiplicityFilePath,
                     "<multiplicity>" + std::to_string(parallel) + "</multiplicity>");
        tenmori::fake::StorageNode& top = s.addFolder("", "bench");
        top.fileType = '9';
        folderId = top.id;
        const std::string content(static_cast<size_t>(kib) * 1024, 'r');
        for (int i = 0; i < files; ++i)
            s.addFile(folderId, std::string("f").append(std::to_string(i)), content).fileType = '9';
        tenmori::fake::takeStorageRestorePoint(s, folderId, "2024/05/01 10:00:00");
        return 0;
    });
    tenmori::bench::useStandIn(service);

    tenmori::ConnectSettings settings;
    tenmori::bench::directLine(settings, accountId);
    tenmori::ClientData client;
    tenmori::loadSystemClientData(&client);
    tenmori::LoginData login;
    login.setAccountId(accountId.c_str());
    login.setLoginId("bench");
    login.setSessionId(sessionId.c_str());
    login.setPlan('1');

    // Ours: one restore run.
    const std::string oursFolder = folder + "/ours";
    std::filesystem::create_directories(oursFolder);
    tenmori::HistoryList history;
    tenmori::HistoryData record;
    record.setStartAt("20240601100000");
    record.setFromFileId(folderId.c_str());
    record.setToFolder(oursFolder.c_str());
    record.setStatus('0');
    record.setTargetDate("20240501100000");
    record.setDownloadNotExistFile(true);
    record.setClientRestoreId("0123456789abcdef0123456789abcdef");
    history.addHistoryData(&record, '1');
    std::atomic<bool> forceLogout{false};
    tenmori::RestoreRunRecords records{&login, &settings, &client, &history, &forceLogout};
    service.clearRequests();
    auto start = Clock::now();
    const auto run = tenmori::RestoreRun::create(records, record);
    run->asyncRestore();
    if (!run->waitUntilFinished(std::chrono::minutes(30))) fail("the restore did not end");
    const double oursSeconds = seconds(start);
    if (run->outcome().status != '1') fail("the restore did not complete: " + std::to_string(run->outcome().result));

    // curl: the same range requests, as many processes as parallel transfers.
    std::vector<tenmori::fake::RecordedRequest> downloads;
    for (auto& request : service.requests()) {
        if (request.path.find("/download") != std::string::npos) downloads.push_back(std::move(request));
    }
    if (static_cast<int>(downloads.size()) != files) fail("unexpected number of downloads");
    const std::string curlFolder = folder + "/curl";
    std::filesystem::create_directories(curlFolder);
    std::vector<std::string> configs(static_cast<size_t>(parallel));
    for (size_t i = 0; i < downloads.size(); ++i) {
        std::string& text = configs[i % configs.size()];
        if (!text.empty()) text += "next\n";
        text += "url = " + curlText(service.baseUrl() + downloads[i].target) + "\n";
        text += "cacert = " + curlText(service.ca().caFile) + "\nhttp1.1\nnoproxy = \"*\"\nsilent\nshow-error\nfail\n";
        for (const auto& [name, value] : downloads[i].headers) {
            if (name.rfind("X-QVD", 0) == 0 || name.rfind("X-Qvd", 0) == 0 || name == "Range") {
                text += "header = " + curlText(name + ": " + value) + "\n";
            }
        }
        text += "output = " + curlText(curlFolder + "/f" + std::to_string(i)) + "\n";
    }
    start = Clock::now();
    std::atomic<bool> failed{false};
    std::vector<std::thread> runners;
    for (size_t r = 0; r < configs.size(); ++r) {
        runners.emplace_back([&, r] {
            const std::string cfg = folder + "/job-" + std::to_string(r) + ".cfg";
            std::ofstream(cfg) << configs[r];
            if (std::system(("curl -K '" + cfg + "'").c_str()) != 0) failed = true;
        });
    }
    for (std::thread& runner : runners) runner.join();
    const double curlSeconds = seconds(start);
    if (failed) fail("curl failed");

    service.stop();
    std::filesystem::remove_all(folder);
    std::printf("files           %d of %d KiB, %d parallel\n", files, kib, parallel);
    std::printf("restore run     %.2f s  %.0f files/s\n", oursSeconds, files / oursSeconds);
    std::printf("curl            %.2f s  %.0f files/s\n", curlSeconds, files / curlSeconds);
    std::printf("ratio           %.2f (ours / curl rate, goal >= 0.50)\n", curlSeconds / oursSeconds);
    return 0;
}
#endif
