// Download throughput: Transmission::getBinary writing a large body to a
// file, against curl downloading the same URL from the same local stand-in
// of the service in the same run.
//
//   bench_download [MiB]     (default 512)
//
// Prints both throughputs and the ratio ours / curl (goal: at least 0.8).
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "BenchService.h"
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
    if (mebibytes <= 0) {
        std::fprintf(stderr, "usage: bench_download [MiB]\n");
        return 2;
    }
    const size_t total = static_cast<size_t>(mebibytes) * 1024 * 1024;

    char pattern[] = "/tmp/tenmori-bench-XXXXXX";
    if (::mkdtemp(pattern) == nullptr) return 1;
    const std::string folder = pattern;

    tenmori::fake::FakeService::Options options;
    options.folder = folder + "/service";
    tenmori::fake::FakeService service(options);
    // The body is made while it is sent; it is never held whole.
    service.route("GET", "/bench/large.bin",
                  [total](const httplib::Request&, httplib::Response& response, tenmori::fake::RouteContext&) {
                      auto chunk = std::make_shared<std::vector<char>>(1024 * 1024);
                      for (size_t i = 0; i < chunk->size(); ++i) (*chunk)[i] = static_cast<char>('a' + i % 26);
                      response.set_content_provider(total, "application/octet-stream",
                                                    [chunk](size_t offset, size_t length, httplib::DataSink& sink) {
                                                        const size_t n =
                                                            std::min(length, chunk->size() - offset % chunk->size());
                                                        return sink.write(chunk->data() + offset % chunk->size(), n);
                                                    });
                  });
    std::string error;
    if (!service.start(&error)) {
        std::fprintf(stderr, "bench_download: %s\n", error.c_str());
        return 1;
    }
    tenmori::bench::useStandIn(service);
    const std::string url = service.baseUrl() + "/bench/large.bin";

    tenmori::ConnectSettings settings;
    tenmori::bench::directLine(settings);
    tenmori::ClientData client;
    tenmori::loadSystemClientData(&client);

    // Ours.
    const std::string ours = folder + "/ours.bin";
    auto start = Clock::now();
    int rc;
    {
        tenmori::Transmission transmission(&settings, &client);
        rc = transmission.getBinary(nullptr, ours.c_str(), url.c_str());
    }
    const double oursSeconds = seconds(start);
    if (rc != 0 || fileSize(ours) != static_cast<long long>(total)) {
        std::fprintf(stderr, "bench_download: getBinary gave %d, %lld bytes\n", rc, fileSize(ours));
        return 1;
    }
    std::filesystem::remove(ours);

    // curl, the same URL, trusting the same CA.
    const std::string theirs = folder + "/curl.bin";
    const std::string command =
        "curl -s --noproxy '*' --http1.1 --cacert '" + service.ca().caFile + "' -o '" + theirs + "' '" + url + "'";
    start = Clock::now();
    const int curlStatus = std::system(command.c_str());
    const double curlSeconds = seconds(start);
    if (curlStatus != 0 || fileSize(theirs) != static_cast<long long>(total)) {
        std::fprintf(stderr, "bench_download: curl failed (%d)\n", curlStatus);
        return 1;
    }

    service.stop();
    std::filesystem::remove_all(folder);

    const double mib = static_cast<double>(mebibytes);
    std::printf("body            %lld MiB\n", mebibytes);
    std::printf("getBinary       %.2f s  %.1f MiB/s\n", oursSeconds, mib / oursSeconds);
    std::printf("curl            %.2f s  %.1f MiB/s\n", curlSeconds, mib / curlSeconds);
    std::printf("ratio           %.2f (ours / curl throughput, goal >= 0.80)\n", curlSeconds / oursSeconds);
    return 0;
}
