// Transfer throughput through the API operations, against curl doing the same
// requests to the same local stand-in of the service in the same run:
//
//   many files   `api::uploadFile` of N files of M MiB into one folder, then
//                `api::download` of each in 2 MiB ranges into local files;
//   one file     the same for one large file (2 MiB chunks and ranges).
//
// curl gets, per request, the same URL, the same request headers (taken from
// what the stand-in received from us) and the same multipart form; all its
// requests of a phase run in one curl process, so that it reuses its
// connection as we do. Its chunks of the large file are cut into files of
// their own before the clock starts, since a form part cannot name a range.
//
//   bench_transfer [files] [file MiB] [large MiB] [download rounds]
//                                                    (default 200 1 1024 3)
//
// Uploads are timed once (each leaves a file on the service); downloads
// alternate between us and curl for the given rounds and each side's best
// round counts. Prints the times, the throughputs and the ratio ours / curl
// per phase (goal: at least 0.8).
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "BenchService.h"
#include "BenchSupport.h"
#include "api/ApiStorage.h"
#include "api/ApiTransfer.h"
#include "core/BinaryData.h"
#include "core/ClientData.h"
#include "core/ErrorInfo.h"
#include "core/ServiceConfig.h"
#include "core/TagList.h"
#include "fakeservice/FakeService.h"
#include "storage/ConnectSettings.h"

namespace {

using Clock = std::chrono::steady_clock;
using tenmori::fake::ServiceState;

constexpr int64_t kChunk = tenmori::api::kUploadChunkBytes;  // upload chunks and download ranges
constexpr size_t kMiB = 1024 * 1024;

double seconds(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

[[noreturn]] void fail(const std::string& what) {
    std::fprintf(stderr, "bench_transfer: %s\n", what.c_str());
    std::exit(1);
}

// The test data; a file that cannot be written ends the run.
void writeData(const std::string& path, size_t bytes, uint32_t seed) {
    if (!tenmori::bench::writeRandomData(path, bytes, seed)) fail("cannot write " + path);
}

// Cuts `path` into chunk files "<path>.<i>" of `kChunk` bytes (an empty file: one empty chunk).
std::vector<std::string> cutIntoChunks(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::vector<char> buffer(static_cast<size_t>(kChunk));
    std::vector<std::string> chunks;
    do {
        in.read(buffer.data(), kChunk);
        const std::streamsize n = in.gcount();
        if (n == 0 && !chunks.empty()) break;
        chunks.push_back(path + "." + std::to_string(chunks.size()));
        std::ofstream(chunks.back(), std::ios::binary).write(buffer.data(), n);
    } while (in);
    return chunks;
}

bool sameFiles(const std::string& a, const std::string& b) {
    return std::system(("cmp -s '" + a + "' '" + b + "'").c_str()) == 0;
}

// True when the stand-in's file `name` in `folderId` holds the bytes of `path`.
bool storedAs(tenmori::fake::FakeService& service, const std::string& folderId, const std::string& name,
              const std::string& path) {
    return service.withState([&](ServiceState& s) {
        const tenmori::fake::StorageNode* node = s.findChild(folderId, name);
        if (node == nullptr) return false;
        std::ifstream in(path, std::ios::binary);
        std::vector<char> buffer(kMiB);
        size_t at = 0;
        while (in) {
            in.read(buffer.data(), static_cast<std::streamsize>(buffer.size()));
            const auto n = static_cast<size_t>(in.gcount());
            if (at + n > node->content.size() || std::memcmp(node->content.data() + at, buffer.data(), n) != 0) {
                return false;
            }
            at += n;
        }
        return at == node->content.size();
    });
}

// Moves a stored file aside under another name and, unless kept, drops its
// bytes, so that the next upload of the name makes a new file.
void setAside(tenmori::fake::FakeService& service, const std::string& folderId, const std::string& name,
              bool keepBytes) {
    service.withState([&](ServiceState& s) {
        tenmori::fake::StorageNode* node = s.findChild(folderId, name);
        if (node == nullptr) return 0;
        node->name = "aside-" + name;
        if (!keepBytes) std::string().swap(node->content);
        return 0;
    });
}

std::string configText(const std::string& text) {
    std::string out = "\"";
    for (char c : text) {
        if (c == '"' || c == '\\') out += '\\';
        out += c;
    }
    return out + "\"";
}

// One request of a curl configuration; `next` separates it from the one before.
struct CurlConfig {
    std::string text;
    std::string caFile;
    std::vector<std::string> headers;  // the fixed request headers

    void request(const std::string& url, const std::vector<std::string>& extraHeaders, const std::string& form,
                 const std::string& output) {
        if (!text.empty()) text += "next\n";
        text += "url = " + configText(url) + "\n";
        text += "cacert = " + configText(caFile) + "\nhttp1.1\nnoproxy = \"*\"\nsilent\nshow-error\nfail\n";
        for (const std::string& header : headers) text += "header = " + configText(header) + "\n";
        for (const std::string& header : extraHeaders) text += "header = " + configText(header) + "\n";
        if (!form.empty()) text += "form = " + configText(form) + "\n";
        if (!output.empty()) text += "output = " + configText(output) + "\n";
    }

    // Runs curl with this configuration (standard output into `stdoutPath`
    // when given); the time it took.
    double run(const std::string& configPath, const std::string& stdoutPath) const {
        std::ofstream(configPath) << text;
        std::string command = "curl -K '" + configPath + "'";
        command += stdoutPath.empty() ? " > /dev/null" : " > '" + stdoutPath + "'";
        const auto start = Clock::now();
        const int status = std::system(command.c_str());
        const double took = seconds(start);
        if (status != 0) fail("curl failed (" + std::to_string(status) + ")");
        return took;
    }
};

struct Result {
    const char* phase;
    double megabytes;
    double ours;
    double curl;
};

}  // namespace

int main(int argc, char** argv) {
    const long fileCount = argc > 1 ? std::atol(argv[1]) : 200;
    const long fileMiB = argc > 2 ? std::atol(argv[2]) : 1;
    const long largeMiB = argc > 3 ? std::atol(argv[3]) : 1024;
    const int downloadRounds = argc > 4 ? std::atoi(argv[4]) : 3;
    if (fileCount < 0 || fileMiB < 0 || largeMiB < 0 || (fileCount == 0 && largeMiB == 0) || downloadRounds < 1) {
        std::fprintf(stderr, "usage: bench_transfer [files] [file MiB] [large MiB] [download rounds]\n");
        return 2;
    }

    char pattern[] = "/tmp/tenmori-bench-transfer-XXXXXX";
    if (::mkdtemp(pattern) == nullptr) fail("no temporary folder");
    const std::string root = pattern;
    // The client's data folder (its log) stays inside the bench's folder.
    ::setenv("XDG_DATA_HOME", (root + "/data").c_str(), 1);
    const std::string source = root + "/source";
    const std::string oursOut = root + "/ours";
    const std::string curlOut = root + "/curl";
    for (const std::string& folder : {source, oursOut, curlOut}) std::filesystem::create_directories(folder);

    tenmori::fake::FakeService::Options options;
    options.folder = root + "/service";
    tenmori::fake::FakeService service(options);
    std::string error;
    if (!service.start(&error)) fail(error);
    tenmori::bench::useStandIn(service);

    std::string accountId;
    std::string sessionId;
    std::string folderId;
    service.withState([&](ServiceState& s) {
        accountId = s.addAccount("bench", "password", "Bench").accountId;
        sessionId = s.openSession(accountId);
        folderId = s.addFolder("", "bench").id;
        return 0;
    });
    tenmori::ConnectSettings settings;
    tenmori::bench::directLine(settings, accountId);
    tenmori::ClientData client;
    tenmori::loadSystemClientData(&client);
    const char* sid = sessionId.c_str();
    const std::string uploadUrl = service.baseUrl() + "/service/qvd/folder/" + folderId + "/upload";

    // The data.
    std::vector<std::string> names;
    for (long i = 0; i < fileCount; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "file-%04ld.bin", i);
        names.emplace_back(name);
        writeData(source + "/" + names.back(), static_cast<size_t>(fileMiB) * kMiB, static_cast<uint32_t>(i + 1));
    }
    const std::string largeName = "large.bin";
    if (largeMiB > 0) writeData(source + "/" + largeName, static_cast<size_t>(largeMiB) * kMiB, 7777);

    tenmori::TagList noTags;
    tenmori::ErrorInfo errorInfo;
    std::vector<Result> results;
    CurlConfig fixed;
    fixed.caFile = service.ca().caFile;

    // Ours: every file of `group` up, each into the folder.
    auto uploadOurs = [&](const std::vector<std::string>& group) {
        const auto start = Clock::now();
        for (const std::string& name : group) {
            std::string fileId;
            const std::string path = source + "/" + name;
            const int rc = tenmori::api::uploadFile(&fileId, &settings, &client, sid, folderId.c_str(), path.c_str(),
                                                    &noTags, nullptr, &errorInfo);
            if (rc != 0) fail("uploadFile gave " + std::to_string(rc) + " for " + name);
        }
        return seconds(start);
    };
    // The request headers we sent, for curl: all but those curl makes itself
    // or that change per request.
    auto takeHeaders = [&]() {
        const auto log = service.requests();
        if (log.empty()) fail("no request recorded");
        fixed.headers.clear();
        for (const auto& [name, value] : log.back().headers) {
            std::string lower = name;
            std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
            if (lower == "host" || lower == "content-type" || lower == "content-length" ||
                lower.rfind("remote_", 0) == 0 || lower.rfind("local_", 0) == 0 || lower == "x-qvd-file-offset" ||
                lower == "x-qvd-file-size" || lower == "x-qvd-filepart-size") {
                continue;
            }
            fixed.headers.push_back(name + ": " + value);
        }
        // Neither is sent by us.
        fixed.headers.push_back("Expect:");
        fixed.headers.push_back("Accept:");
    };
    // curl: the same uploads, chunk by chunk.
    auto uploadCurl = [&](const std::vector<std::string>& group, const std::string& configName) {
        CurlConfig cfg = fixed;
        for (const std::string& name : group) {
            const std::string path = source + "/" + name;
            const auto size = static_cast<int64_t>(std::filesystem::file_size(path));
            const std::vector<std::string> chunks = size > kChunk ? cutIntoChunks(path) : std::vector{path};
            for (size_t i = 0; i < chunks.size(); ++i) {
                cfg.request(uploadUrl,
                            {"X-QVD-File-Offset: " + std::to_string(static_cast<int64_t>(i) * kChunk),
                             "X-QVD-File-Size: " + std::to_string(size), "X-QVD-Filepart-Size: 0"},
                            "upload_file=@" + chunks[i] + ";filename=" + name + ";type=application/octet-stream",
                            "/dev/null");
            }
        }
        return cfg.run(root + "/" + configName, "");
    };
    // Ours: every file of `group` down in ranges into `folder`.
    auto downloadOurs = [&](const std::vector<std::string>& group, const std::vector<std::string>& ids,
                            const std::vector<int64_t>& sizes) {
        const auto start = Clock::now();
        tenmori::BinaryData part;  // one buffer for every range, as a download engine keeps it
        for (size_t f = 0; f < group.size(); ++f) {
            std::FILE* out = std::fopen((oursOut + "/" + group[f]).c_str(), "wb");
            if (out == nullptr) fail("cannot write " + group[f]);
            for (int64_t offset = 0; offset < sizes[f]; offset += kChunk) {
                const int rc =
                    tenmori::api::download(&part, &settings, &client, sid, offset, kChunk, ids[f].c_str(), nullptr, 0);
                if (rc != 0) fail("download gave " + std::to_string(rc));
                if (std::fwrite(part.getBinary(), 1, part.getSize(), out) != part.getSize()) fail("short write");
            }
            if (std::fclose(out) != 0) fail("cannot close " + group[f]);
        }
        return seconds(start);
    };
    // curl: the same range requests; a file of several ranges is written
    // whole through standard output.
    auto downloadCurl = [&](const std::vector<std::string>& group, const std::vector<std::string>& ids,
                            const std::vector<int64_t>& sizes, const std::string& configName) {
        CurlConfig cfg = fixed;
        const bool oneStream = group.size() == 1;
        for (size_t f = 0; f < group.size(); ++f) {
            const std::string url = service.baseUrl() + "/service/qvd/file/" + ids[f] + "/download?image_size=";
            for (int64_t offset = 0; offset < sizes[f]; offset += kChunk) {
                cfg.request(
                    url,
                    {"Content-Type: application/x-www-form-urlencoded", "X-QVD-File-Offset: " + std::to_string(offset),
                     "X-QVD-File-Size: 0", "X-QVD-Filepart-Size: " + std::to_string(kChunk)},
                    "", oneStream ? "" : curlOut + "/" + group[f]);
            }
        }
        return cfg.run(root + "/" + configName, oneStream ? curlOut + "/" + group[0] : "");
    };
    auto storedIds = [&](const std::vector<std::string>& group, std::vector<std::string>* ids,
                         std::vector<int64_t>* sizes) {
        service.withState([&](ServiceState& s) {
            for (const std::string& name : group) {
                const tenmori::fake::StorageNode* node = s.findChild(folderId, name);
                if (node == nullptr) fail("not stored: " + name);
                ids->push_back(node->id);
                sizes->push_back(static_cast<int64_t>(node->content.size()));
            }
            return 0;
        });
    };

    auto runPhase = [&](const char* label, const std::vector<std::string>& group, double megabytes) {
        // Upload: ours, checked, set aside (its bytes kept for the downloads); then curl's, checked and dropped.
        service.clearRequests();
        const double oursUp = uploadOurs(group);
        takeHeaders();
        service.clearRequests();
        for (const std::string& name : group) {
            if (!storedAs(service, folderId, name, source + "/" + name)) fail("our upload differs: " + name);
            setAside(service, folderId, name, true);
        }
        const double curlUp = uploadCurl(group, std::string(label) + "-up.cfg");
        service.clearRequests();
        for (const std::string& name : group) {
            if (!storedAs(service, folderId, name, source + "/" + name)) fail("curl's upload differs: " + name);
            setAside(service, folderId, name, false);
        }
        results.push_back({label, megabytes, oursUp, curlUp});

        // Download the files we uploaded.
        std::vector<std::string> aside;
        for (const std::string& name : group) aside.push_back("aside-" + name);
        std::vector<std::string> ids;
        std::vector<int64_t> sizes;
        storedIds(aside, &ids, &sizes);
        // Downloads change nothing on the service: each side's best of a few
        // alternating rounds, so that a busy moment of the machine does not decide.
        double oursDown = 0;
        double curlDown = 0;
        for (int round = 0; round < downloadRounds; ++round) {
            const double ours = downloadOurs(group, ids, sizes);
            const double curl = downloadCurl(group, ids, sizes, std::string(label) + "-down.cfg");
            oursDown = round == 0 ? ours : std::min(oursDown, ours);
            curlDown = round == 0 ? curl : std::min(curlDown, curl);
            for (const std::string& name : group) {
                if (!sameFiles(source + "/" + name, oursOut + "/" + name)) fail("our download differs: " + name);
                if (!sameFiles(source + "/" + name, curlOut + "/" + name)) fail("curl's download differs: " + name);
                std::filesystem::remove(oursOut + "/" + name);
                std::filesystem::remove(curlOut + "/" + name);
            }
        }
        results.push_back({label, megabytes, oursDown, curlDown});
        // The stand-in lets go of the bytes.
        for (const std::string& name : aside) setAside(service, folderId, name, false);
    };

    if (fileCount > 0) runPhase("files", names, static_cast<double>(fileCount * fileMiB));
    if (largeMiB > 0) runPhase("large", {largeName}, static_cast<double>(largeMiB));

    service.stop();
    std::filesystem::remove_all(root);

    std::printf("files: %ld x %ld MiB; large file: %ld MiB; chunks and ranges of %lld bytes\n", fileCount, fileMiB,
                largeMiB, static_cast<long long>(kChunk));
    std::printf("%-16s %10s %10s %12s %12s %7s\n", "phase", "ours s", "curl s", "ours MiB/s", "curl MiB/s", "ratio");
    for (size_t i = 0; i < results.size(); ++i) {
        const Result& r = results[i];
        char phase[32];
        std::snprintf(phase, sizeof phase, "%s %s", r.phase, i % 2 == 0 ? "upload" : "download");
        std::printf("%-16s %10.2f %10.2f %12.1f %12.1f %7.2f\n", phase, r.ours, r.curl, r.megabytes / r.ours,
                    r.megabytes / r.curl, r.curl / r.ours);
    }
    std::printf("ratio: ours / curl throughput (goal >= 0.80)\n");
    return 0;
}
