// Download throughput: Transmission::getBinary writing a large body to a
// file, against curl downloading the same URL from the same local stand-in
// of the service (in a process of its own) in the same run.
//
//   bench_download [MiB] [rounds]     (default 512 3)
//
// The side that goes first alternates from round to round. Prints both best
// throughputs and the ratio ours / curl (goal: at least 0.8) with its
// spread over the rounds.
#include <sys/stat.h>
#include <unistd.h>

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
#include "core/ClientData.h"
#include "core/ServiceConfig.h"
#include "fakeservice/FakeService.h"
#include "protocol/Transmission.h"
#include "storage/ConnectSettings.h"

namespace {

using Clock = std::chrono::steady_clock;

double seconds(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

long long fileSize(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 ? static_cast<long long>(st.st_size) : -1;
}

}  // namespace

int main(int argc, char** argv) {
    const long long mebibytes = argc > 1 ? std::atoll(argv[1]) : 512;
    const int roundCount = argc > 2 ? std::atoi(argv[2]) : 3;
    if (mebibytes <= 0 || roundCount < 1) {
        std::fprintf(stderr, "usage: bench_download [MiB] [rounds]\n");
        return 2;
    }
    const size_t total = static_cast<size_t>(mebibytes) * 1024 * 1024;

    char pattern[] = "/tmp/tenmori-bench-XXXXXX";
    if (::mkdtemp(pattern) == nullptr) return 1;
    const std::string folder = pattern;

    tenmori::fake::FakeService::Options options;
    options.folder = folder + "/service";
    tenmori::bench::StandInProcess standIn("bench_download");
    std::string error;
    const bool started = standIn.start(
        options,
        [total](tenmori::fake::FakeService& service) {
            // The body is made while it is sent; it is never held whole.
            service.route("GET", "/bench/large.bin",
                          [total](const httplib::Request&, httplib::Response& response, tenmori::fake::RouteContext&) {
                              auto chunk = std::make_shared<std::vector<char>>(1024 * 1024);
                              for (size_t i = 0; i < chunk->size(); ++i) (*chunk)[i] = static_cast<char>('a' + i % 26);
                              response.set_content_provider(
                                  total, "application/octet-stream",
                                  [chunk](size_t offset, size_t length, httplib::DataSink& sink) {
                                      const size_t n = std::min(length, chunk->size() - offset % chunk->size());
                                      return sink.write(chunk->data() + offset % chunk->size(), n);
                                  });
                          });
        },
        &error);
    if (!started) {
        std::fprintf(stderr, "bench_download: %s\n", error.c_str());
        return 1;
    }
    tenmori::bench::useStandIn(standIn);
    const std::string url = standIn.baseUrl() + "/bench/large.bin";

    tenmori::ConnectSettings settings;
    tenmori::bench::directLine(settings);
    tenmori::ClientData client;
    tenmori::loadSystemClientData(&client);

    // Each download's file is removed and the folder's writes synced before
    // the next side starts, so that neither pays for the other's pages.
    const std::string ours = folder + "/ours.bin";
    const std::string theirs = folder + "/curl.bin";
    auto downloadOurs = [&] {
        const auto start = Clock::now();
        int rc;
        {
            tenmori::Transmission transmission(&settings, &client);
            rc = transmission.getBinary(nullptr, ours.c_str(), url.c_str());
        }
        const double took = seconds(start);
        if (rc != 0 || fileSize(ours) != static_cast<long long>(total)) {
            std::fprintf(stderr, "bench_download: getBinary gave %d, %lld bytes\n", rc, fileSize(ours));
            std::exit(1);
        }
        std::filesystem::remove(ours);
        tenmori::bench::syncFolder(folder);
        return took;
    };
    // curl, the same URL, trusting the same CA.
    const std::string command =
        "curl -s --noproxy '*' --http1.1 --cacert '" + standIn.caFile() + "' -o '" + theirs + "' '" + url + "'";
    auto downloadCurl = [&] {
        const auto start = Clock::now();
        const int curlStatus = std::system(command.c_str());
        const double took = seconds(start);
        if (curlStatus != 0 || fileSize(theirs) != static_cast<long long>(total)) {
            std::fprintf(stderr, "bench_download: curl failed (%d)\n", curlStatus);
            std::exit(1);
        }
        std::filesystem::remove(theirs);
        tenmori::bench::syncFolder(folder);
        return took;
    };
    tenmori::bench::Rounds rounds;
    tenmori::bench::alternate(
        &rounds, roundCount, [&](int) { return downloadOurs(); }, [&](int) { return downloadCurl(); });
    const double standInPeak = standIn.peakMiB();
    standIn.stop();
    std::filesystem::remove_all(folder);

    const double mib = static_cast<double>(mebibytes);
    std::printf("body            %lld MiB, best of %d rounds, the stand-in in its own process (peak %.0f MiB)\n",
                mebibytes, roundCount, standInPeak);
    std::printf("getBinary       %.2f s  %.1f MiB/s\n", rounds.bestOurs(), mib / rounds.bestOurs());
    std::printf("curl            %.2f s  %.1f MiB/s\n", rounds.bestTheirs(), mib / rounds.bestTheirs());
    tenmori::bench::printRatio("getBinary / curl throughput", rounds, 0.8);
    return 0;
}
