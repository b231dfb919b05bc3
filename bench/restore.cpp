// Restore throughput: a restore run of many small files from the local
// stand-in of the service (in a process of its own), against curl
// downloading the same ranges with the same parallelism into files, in the
// same run.
//
//   bench_restore [files] [KiB] [parallel] [rounds]     (default 10000 4 4 3)
//
// Each round restores once per side into a fresh folder, the side that goes
// first alternating; each side's files are removed and synced away before
// the next. Prints both best times, files per second and the ratio ours /
// curl over the rounds (goal: at least 0.9 at the median).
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
#include "BenchSupport.h"
#include "CurlReplay.h"
#include "backup/RestoreRun.h"
#include "core/ClientData.h"
#include "core/HistoryData.h"
#include "core/HistoryList.h"
#include "core/LoginData.h"
#include "core/ServiceConfig.h"
#include "fakeservice/FakeService.h"
#include "fakeservice/ServerFiles.h"
#include "fakeservice/ServiceAreas.h"
#include "fakeservice/ServiceState.h"
#include "storage/ConnectSettings.h"

namespace {

using Clock = std::chrono::steady_clock;
using tenmori::bench::seconds;

// Callers need no return after it: std::exit ends the process with code 1, without unwinding main.
// Wrong arguments give code 2 instead.
[[noreturn]] void fail(const std::string& why) {
    std::fprintf(stderr, "bench_restore: %s\n", why.c_str());
    std::exit(1);
}

}  // namespace

int main(int argc, char** argv) {
    const int files = argc > 1 ? std::atoi(argv[1]) : 10000;
    const int kib = argc > 2 ? std::atoi(argv[2]) : 4;
    const int parallel = argc > 3 ? std::atoi(argv[3]) : 4;
    const int rounds = argc > 4 ? std::atoi(argv[4]) : 3;
    // atoi gives 0 for text that is no number, so such a file count, parallel or rounds ends here.
    // A size of 0 is accepted and means empty files.
    if (files < 1 || kib < 0 || parallel < 1 || rounds < 1) {
        std::fprintf(stderr, "usage: bench_restore [files] [KiB] [parallel] [rounds]\n");
        return 2;
    }
    // A writable array, because mkdtemp replaces the X characters in place.
    char pattern[] = "/tmp/tenmori-bench-restore-XXXXXX";
    if (::mkdtemp(pattern) == nullptr) return 1;
    const std::string folder = pattern;
    ::setenv("XDG_DATA_HOME", (folder + "/data").c_str(), 1);

    tenmori::fake::FakeService::Options options;
    options.folder = folder + "/service";
    tenmori::bench::StandInProcess standIn("bench_restore");
    // An account with a session and a restore point of the folder "bench"
    // holding the files: the account, session and folder ids.
    standIn.on("prepare", [](tenmori::fake::FakeService& service, const std::string& argument) {
        // The handler captures nothing; its input comes through the packed argument in the order
        // file count, bytes per file, parallel. The defaults arrive as 10000, 4096 and 4.
        std::vector<std::string> a;
        tenmori::bench::unpack(argument, &a);
        const int count = std::atoi(a.at(0).c_str());
        const size_t bytes = std::strtoull(a.at(1).c_str(), nullptr, 10);
        return service.withState([&](tenmori::fake::ServiceState& s) {
            tenmori::fake::Account& account = s.addAccount("bench", "password", "Bench");
            const std::string accountId = account.accountId;
            const std::string sessionId = s.openSession(accountId);
            // The parallel count reaches the restore side through this file on the service; the
            // run itself is given no such number below.
            s.putWebFile(tenmori::fake::kMultiplicityFilePath, "<multiplicity>" + a.at(2) + "</multiplicity>");
            tenmori::fake::StorageNode& top = s.addFolder("", "bench");
            top.fileType = '9';
            const std::string folderId = top.id;
            const std::string content(bytes, 'r');
            for (int i = 0; i < count; ++i) {
                s.addFile(folderId, std::string("f").append(std::to_string(i)), content).fileType = '9';
            }
            // Taken after the files are added, so that it holds them. The restore record's target
            // date, 20240501100000, is this same moment and has to change with it.
            tenmori::fake::takeStorageRestorePoint(s, folderId, "2024/05/01 10:00:00");
            return tenmori::bench::pack({accountId, sessionId, folderId});
        });
    });
    std::string error;
    if (!standIn.start(options, nullptr, &error)) fail(error);
    std::vector<std::string> ids;
    tenmori::bench::unpack(
        standIn.call("prepare", tenmori::bench::pack(
                                    {std::to_string(files), std::to_string(kib * 1024), std::to_string(parallel)})),
        &ids);
    // Guards the three index accesses that follow. The names below are references into ids, so the
    // vector must stay unchanged from here on.
    if (ids.size() != 3) fail("no account on the stand-in");
    const std::string& accountId = ids[0];
    const std::string& sessionId = ids[1];
    const std::string& folderId = ids[2];
    tenmori::bench::useStandIn(standIn);

    tenmori::ConnectSettings settings;
    tenmori::bench::directLine(settings, accountId);
    tenmori::ClientData client;
    tenmori::loadSystemClientData(&client);
    tenmori::LoginData login;
    login.setAccountId(accountId.c_str());
    login.setLoginId("bench");
    login.setSessionId(sessionId.c_str());
    login.setPlan('1');

    // Ours: one restore run into a fresh folder.
    const std::string oursFolder = folder + "/ours";
    // Filled by the first restore and only read by curl afterwards.
    std::vector<tenmori::fake::RecordedRequest> downloads;
    auto ours = [&](int round) {
        std::filesystem::create_directories(oursFolder);
        tenmori::HistoryList history;
        tenmori::HistoryData record;
        record.setStartAt("20240601100000");
        record.setFromFileId(folderId.c_str());
        record.setToFolder(oursFolder.c_str());
        record.setStatus('0');
        record.setTargetDate("20240501100000");
        record.setDownloadNotExistFile(true);
        char restoreId[40];
        // Thirty fixed characters and two digits make an id of 32, ending in 03 for round 3. The
        // remainder keeps it at two digits, so ids repeat after 100 rounds.
        std::snprintf(restoreId, sizeof restoreId, "0123456789abcdef0123456789abcd%02d", round % 100);
        record.setClientRestoreId(restoreId);
        history.addHistoryData(&record, '1');
        std::atomic<bool> forceLogout{false};
        // Holds plain pointers to objects outside the run. Those local to this closure are
        // declared before the run, so they outlive its handle.
        tenmori::RestoreRunRecords records;
        records.loginData = &login;
        records.connectSettings = &settings;
        records.clientData = &client;
        records.restoreHistoryList = &history;
        records.forceLogout = &forceLogout;
        // Drops what was recorded earlier, so the list read after the run holds this run's
        // requests.
        standIn.clearRequests();
        // The clock covers creating the run as well as the transfers, but not the history record's
        // set-up.
        const auto start = Clock::now();
        const auto run = tenmori::RestoreRun::create(records, record);
        run->asyncRestore();
        if (!run->waitUntilFinished(std::chrono::minutes(30))) fail("the restore did not end");
        const double took = seconds(start);
        if (run->outcome().status != '1')
            fail("the restore did not complete: " + std::to_string(run->outcome().result));
        if (downloads.empty()) {
            for (auto& request : standIn.requests()) {
                if (request.path.find("/download") != std::string::npos) downloads.push_back(std::move(request));
            }
            // Exactly one download per file is expected; with another count curl would not be
            // repeating one request for each file.
            if (static_cast<int>(downloads.size()) != files) fail("unexpected number of downloads");
        }
        standIn.clearRequests();
        std::filesystem::remove_all(oursFolder);
        tenmori::bench::syncFolder(folder);
        return took;
    };

    // curl: the same range requests, as many processes as parallel transfers.
    const std::string curlFolder = folder + "/curl";
    auto curl = [&](int) {
        std::filesystem::create_directories(curlFolder);
        std::vector<std::string> configs(static_cast<size_t>(parallel));
        for (size_t i = 0; i < downloads.size(); ++i) {
            // Deals the requests out in turn: with 4 parallel, requests 0, 4 and 8 go to the first
            // config, and 10000 files give each process 2500.
            std::string& text = configs[i % configs.size()];
            // Separates transfers within one config. curl starts each with fresh options, which is
            // why the certificate and the other settings are repeated in every block.
            if (!text.empty()) text += "next\n";
            text += "url = " + tenmori::bench::configText(standIn.baseUrl() + downloads[i].target) + "\n";
            text += "cacert = " + tenmori::bench::configText(standIn.caFile()) +
                    "\nhttp1.1\nnoproxy = \"*\"\nsilent\nshow-error\nfail\n";
            for (const auto& [name, value] : downloads[i].headers) {
                // Only these headers are carried over; curl makes the rest itself. The comparison
                // is case-sensitive, hence the two spellings of the prefix.
                if (name.rfind("X-QVD", 0) == 0 || name.rfind("X-Qvd", 0) == 0 || name == "Range") {
                    text += "header = " + tenmori::bench::configText(name + ": " + value) + "\n";
                }
            }
            text += "output = " + tenmori::bench::configText(curlFolder + "/f" + std::to_string(i)) + "\n";
        }
        for (size_t r = 0; r < configs.size(); ++r) {
            // The temporary stream closes at the end of the statement, so each config is fully
            // written before the clock starts and curl reads it.
            std::ofstream(folder + "/job-" + std::to_string(r) + ".cfg") << configs[r];
        }
        const auto start = Clock::now();
        std::atomic<bool> failed{false};
        std::vector<std::thread> runners;
        for (size_t r = 0; r < configs.size(); ++r) {
            // The index is captured by value because the loop changes it while threads run. The
            // references stay valid since all threads are joined before the closure returns.
            runners.emplace_back([&, r] {
                const std::string cfg = folder + "/job-" + std::to_string(r) + ".cfg";
                // Blocks its thread until curl exits, so starting the shell and curl counts
                // towards this side's time.
                if (std::system(("curl -K '" + cfg + "'").c_str()) != 0) failed = true;
            });
        }
        for (std::thread& runner : runners) runner.join();
        const double took = seconds(start);
        if (failed) fail("curl failed");
        standIn.clearRequests();
        std::filesystem::remove_all(curlFolder);
        tenmori::bench::syncFolder(folder);
        return took;
    };
    // Our first run goes first: curl repeats its requests.
    tenmori::bench::Rounds measured;
    tenmori::bench::alternate(&measured, rounds, ours, curl);
    const double standInPeak = standIn.peakMiB();
    standIn.stop();
    std::filesystem::remove_all(folder);
    std::printf(
        "files           %d of %d KiB, %d parallel, %d rounds, the stand-in in its own process (peak %.0f "
        "MiB)\n",
        files, kib, parallel, rounds, standInPeak);
    // The rate comes from the fastest round: 10000 files in 2.00 s print as 5000 files/s.
    std::printf("restore run     %.2f s  %.0f files/s\n", measured.bestOurs(), files / measured.bestOurs());
    std::printf("curl            %.2f s  %.0f files/s\n", measured.bestTheirs(), files / measured.bestTheirs());
    tenmori::bench::printRatio("restore run / curl rate", measured, 0.9);
    return 0;
}
#endif
