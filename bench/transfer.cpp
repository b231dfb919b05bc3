// Transfer throughput through the API operations, against curl doing the same
// requests to the same local stand-in of the service (in a process of its
// own) in the same run:
//
//   many files   `api::uploadFile` of N files of M MiB into one folder, then
//                `api::download` of each in 2 MiB ranges into local files;
//   one file     the same for one large file (2 MiB chunks and ranges).
//
// curl gets, per request, the same URL, the same request headers (taken from
// what the stand-in received from us) and the same multipart form; all its
// requests of a phase run in one curl process, so that it reuses its
// connection as we do. Its chunks of the large file are cut into files of
// their own, since a form part cannot name a range.
//
//   bench_transfer [files] [file MiB] [large MiB] [rounds]
//                                                    (default 200 1 1024 3)
//
// Each phase writes its own test data (the files and curl's chunks) and
// syncs it to the disk before its first clock starts, and removes it (the
// removal synced) once it has ended: no phase meets the data of another
// (the files phase measured 0.5 of curl beside the large file's 2 GiB and
// 0.9 without them). Each side's downloads are synced away before the other
// side starts, so that no side pays for dirty pages it did not make. Each
// round uploads and downloads once per side, the side that goes first
// alternating; an upload is checked on the stand-in and dropped.
// Prints each side's best times and throughputs and the ratio ours / curl
// per phase over the rounds (goal: at least 0.8 at the median).
#include <fcntl.h>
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
#include <map>
#include <random>
#include <string>
#include <vector>

#include "BenchService.h"
#include "BenchSupport.h"
#include "CurlReplay.h"
#include "api/ApiStorage.h"
#include "api/ApiTransfer.h"
#include "core/BinaryData.h"
#include "core/ClientData.h"
#include "core/ErrorInfo.h"
#include "core/FileHelpers.h"
#include "core/ServiceConfig.h"
#include "core/TagList.h"
#include "fakeservice/FakeService.h"
#include "fakeservice/ServiceState.h"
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

// The stand-in's side, run in its process: the file `name` of `folderId`
// holds the bytes of the local file `path`.
bool storedAs(ServiceState& s, const std::string& folderId, const std::string& name, const std::string& path) {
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
}

// The commands the stand-in's process answers for this benchmark.
void addCommands(tenmori::bench::StandInProcess& standIn) {
    using tenmori::bench::pack;
    using tenmori::bench::unpack;
    // An account with a session and a folder: their ids.
    standIn.on("prepare", [](tenmori::fake::FakeService& service, const std::string&) {
        return service.withState([](ServiceState& s) {
            const std::string accountId = s.addAccount("bench", "password", "Bench").accountId;
            const std::string sessionId = s.openSession(accountId);
            return pack({accountId, sessionId, s.addFolder("", "bench").id});
        });
    });
    // folder, then name and local path pairs: "" when each stored file holds
    // its local file's bytes, else the first name that does not.
    standIn.on("check", [](tenmori::fake::FakeService& service, const std::string& argument) {
        std::vector<std::string> a;
        unpack(argument, &a);
        return service.withState([&](ServiceState& s) {
            for (size_t i = 1; i + 1 < a.size(); i += 2) {
                if (!storedAs(s, a[0], a[i], a[i + 1])) return a[i];
            }
            return std::string();
        });
    });
    // folder, "1" to keep the bytes or "0", names: each stored file is renamed
    // "aside-<name>" (its bytes dropped unless kept), so that the next upload
    // of the name makes a new file.
    standIn.on("aside", [](tenmori::fake::FakeService& service, const std::string& argument) {
        std::vector<std::string> a;
        unpack(argument, &a);
        return service.withState([&](ServiceState& s) {
            for (size_t i = 2; i < a.size(); ++i) {
                tenmori::fake::StorageNode* node = s.findChild(a[0], a[i]);
                if (node == nullptr) continue;
                node->name = "aside-" + a[i];
                if (a[1] != "1") std::string().swap(node->content);
            }
            return std::string();
        });
    });
    // folder, names: an id and a size for each, "" for a missing file.
    standIn.on("ids", [](tenmori::fake::FakeService& service, const std::string& argument) {
        std::vector<std::string> a;
        unpack(argument, &a);
        return service.withState([&](ServiceState& s) {
            std::vector<std::string> out;
            for (size_t i = 1; i < a.size(); ++i) {
                const tenmori::fake::StorageNode* node = s.findChild(a[0], a[i]);
                out.push_back(node == nullptr ? std::string() : node->id);
                out.push_back(node == nullptr ? std::string() : std::to_string(node->content.size()));
            }
            return pack(out);
        });
    });
    // folder, names: the stored files with these names let go of their bytes
    // and leave the folder's listing.
    standIn.on("drop", [](tenmori::fake::FakeService& service, const std::string& argument) {
        std::vector<std::string> a;
        unpack(argument, &a);
        return service.withState([&](ServiceState& s) {
            for (size_t i = 1; i < a.size(); ++i) {
                tenmori::fake::StorageNode* node = s.findChild(a[0], a[i]);
                if (node == nullptr) continue;
                node->name = "dropped-" + node->id;
                std::string().swap(node->content);
            }
            return std::string();
        });
    });
}

// One request of a curl configuration; `next` separates it from the one before.
struct CurlConfig {
    std::string text;
    std::string caFile;
    std::vector<std::string> headers;  // the fixed request headers

    void request(const std::string& url, const std::vector<std::string>& extraHeaders, const std::string& form,
                 const std::string& output) {
        if (!text.empty()) text += "next\n";
        text += "url = " + tenmori::bench::configText(url) + "\n";
        text +=
            "cacert = " + tenmori::bench::configText(caFile) + "\nhttp1.1\nnoproxy = \"*\"\nsilent\nshow-error\nfail\n";
        for (const std::string& header : headers) text += "header = " + tenmori::bench::configText(header) + "\n";
        for (const std::string& header : extraHeaders) text += "header = " + tenmori::bench::configText(header) + "\n";
        if (!form.empty()) text += "form = " + tenmori::bench::configText(form) + "\n";
        if (!output.empty()) text += "output = " + tenmori::bench::configText(output) + "\n";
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

}  // namespace

int main(int argc, char** argv) {
    const long fileCount = argc > 1 ? std::atol(argv[1]) : 200;
    const long fileMiB = argc > 2 ? std::atol(argv[2]) : 1;
    const long largeMiB = argc > 3 ? std::atol(argv[3]) : 1024;
    const int rounds = argc > 4 ? std::atoi(argv[4]) : 3;
    if (fileCount < 0 || fileMiB < 0 || largeMiB < 0 || (fileCount == 0 && largeMiB == 0) || rounds < 1) {
        std::fprintf(stderr, "usage: bench_transfer [files] [file MiB] [large MiB] [rounds]\n");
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

    using tenmori::bench::pack;
    using tenmori::bench::unpack;
    tenmori::fake::FakeService::Options options;
    options.folder = root + "/service";
    tenmori::bench::StandInProcess standIn("bench_transfer");
    addCommands(standIn);
    std::string error;
    if (!standIn.start(options, nullptr, &error)) fail(error);
    tenmori::bench::useStandIn(standIn);
    std::vector<std::string> ids;
    if (!unpack(standIn.call("prepare"), &ids) || ids.size() != 3) fail("no account on the stand-in");
    const std::string accountId = ids[0];
    const std::string sessionId = ids[1];
    const std::string folderId = ids[2];
    tenmori::ConnectSettings settings;
    tenmori::bench::directLine(settings, accountId);
    tenmori::ClientData client;
    tenmori::loadSystemClientData(&client);
    const char* sid = sessionId.c_str();
    const std::string uploadUrl = standIn.baseUrl() + "/service/qvd/folder/" + folderId + "/upload";

    // The data, curl's chunks of the large file and one side's downloads.
    const uint64_t dataBytes = static_cast<uint64_t>(fileCount * fileMiB + largeMiB) * kMiB;
    if (!tenmori::bench::roomFor(root, 2 * dataBytes + static_cast<uint64_t>(largeMiB) * kMiB, "bench_transfer")) {
        std::filesystem::remove_all(root);
        return 1;
    }

    std::vector<std::string> names;
    for (long i = 0; i < fileCount; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "file-%04ld.bin", i);
        names.emplace_back(name);
    }
    const std::string largeName = "large.bin";
    // curl's chunks of every file larger than one chunk (else the file).
    std::map<std::string, std::vector<std::string>> chunksOf;
    // A phase's data, and curl's chunks of it, on the disk before its first
    // clock starts: file i of the group holds `bytes` from the seed
    // `firstSeed` + i.
    auto writePhaseData = [&](const std::vector<std::string>& group, size_t bytes, uint32_t firstSeed) {
        for (size_t i = 0; i < group.size(); ++i) {
            const std::string path = source + "/" + group[i];
            writeData(path, bytes, firstSeed + static_cast<uint32_t>(i));
            chunksOf[group[i]] = static_cast<int64_t>(bytes) > kChunk ? cutIntoChunks(path) : std::vector{path};
        }
        if (!tenmori::bench::syncFolder(root)) fail("cannot sync the test data");
    };
    // ... and off the disk once the phase has ended.
    auto removePhaseData = [&](const std::vector<std::string>& group) {
        for (const std::string& name : group) {
            for (const std::string& chunk : chunksOf[name]) std::filesystem::remove(chunk);
            std::filesystem::remove(source + "/" + name);
            chunksOf.erase(name);
        }
        tenmori::bench::syncFolder(root);
    };

    tenmori::TagList noTags;
    tenmori::ErrorInfo errorInfo;
    CurlConfig fixed;
    fixed.caFile = standIn.caFile();

    // The folder and names as the stand-in's commands take them.
    auto namesIn = [&](const std::vector<std::string>& group, const std::string& prefix = std::string()) {
        std::vector<std::string> a{folderId};
        for (const std::string& name : group) a.push_back(prefix + name);
        return a;
    };
    // Fails unless the stand-in holds every file of `group` as uploaded.
    auto check = [&](const std::vector<std::string>& group, const char* side) {
        std::vector<std::string> a{folderId};
        for (const std::string& name : group) {
            a.push_back(name);
            a.push_back(source + "/" + name);
        }
        const std::string differing = standIn.call("check", pack(a));
        if (!differing.empty()) fail(std::string(side) + "'s upload differs: " + differing);
    };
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
        const auto log = standIn.requests();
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
            const auto size = static_cast<int64_t>(std::filesystem::file_size(source + "/" + name));
            const std::vector<std::string>& chunks = chunksOf[name];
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
    auto downloadOurs = [&](const std::vector<std::string>& group, const std::vector<std::string>& fileIds,
                            const std::vector<int64_t>& sizes) {
        const auto start = Clock::now();
        tenmori::BinaryData part;  // one buffer for every range, as a download engine keeps it
        for (size_t f = 0; f < group.size(); ++f) {
            // Each range straight from its buffer, as the download engine writes it.
            const int out = ::open((oursOut + "/" + group[f]).c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
            if (out < 0) fail("cannot write " + group[f]);
            for (int64_t offset = 0; offset < sizes[f]; offset += kChunk) {
                const int rc = tenmori::api::download(&part, &settings, &client, sid, offset, kChunk,
                                                      fileIds[f].c_str(), nullptr, 0);
                if (rc != 0) fail("download gave " + std::to_string(rc));
                if (!tenmori::writeFully(out, part.view())) fail("short write");
            }
            if (::close(out) != 0) fail("cannot close " + group[f]);
        }
        return seconds(start);
    };
    // curl: the same range requests; a file of several ranges is written
    // whole through standard output.
    auto downloadCurl = [&](const std::vector<std::string>& group, const std::vector<std::string>& fileIds,
                            const std::vector<int64_t>& sizes, const std::string& configName) {
        CurlConfig cfg = fixed;
        const bool oneStream = group.size() == 1;
        for (size_t f = 0; f < group.size(); ++f) {
            const std::string url = standIn.baseUrl() + "/service/qvd/file/" + fileIds[f] + "/download?image_size=";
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
    // Each side's downloads are compared with the sources, removed and the
    // removal synced before the other side starts.
    auto checkDownloads = [&](const std::vector<std::string>& group, const std::string& folder, const char* side) {
        for (const std::string& name : group) {
            if (!sameFiles(source + "/" + name, folder + "/" + name)) fail(std::string(side) + "'s download differs");
            std::filesystem::remove(folder + "/" + name);
        }
        tenmori::bench::syncFolder(root);
    };

    struct Phase {
        const char* label;
        std::vector<std::string> group;
        size_t fileBytes;  // of each file of the group
        uint32_t firstSeed;
        double megabytes;
        tenmori::bench::Rounds up;
        tenmori::bench::Rounds down;
    };
    std::vector<Phase> phases;
    if (fileCount > 0) {
        phases.push_back(
            {"files", names, static_cast<size_t>(fileMiB) * kMiB, 1, static_cast<double>(fileCount * fileMiB), {}, {}});
    }
    if (largeMiB > 0) {
        phases.push_back(
            {"large", {largeName}, static_cast<size_t>(largeMiB) * kMiB, 7777, static_cast<double>(largeMiB), {}, {}});
    }
    for (Phase& phase : phases) {
        const std::string label = phase.label;
        writePhaseData(phase.group, phase.fileBytes, phase.firstSeed);
        // Uploads: ours of the first round stay (aside, with their bytes) for
        // the downloads; every other upload is checked and dropped.
        bool headersTaken = false;
        auto ours = [&](int r) {
            standIn.clearRequests();
            const double took = uploadOurs(phase.group);
            if (!headersTaken) {
                takeHeaders();
                headersTaken = true;
            }
            check(phase.group, "our");
            std::vector<std::string> a = namesIn(phase.group);
            a.insert(a.begin() + 1, "1");
            if (r == 0) {
                standIn.call("aside", pack(a));
            } else {
                standIn.call("drop", pack(namesIn(phase.group)));
            }
            standIn.clearRequests();  // the log holds the uploaded bytes
            return took;
        };
        auto curl = [&](int) {
            const double took = uploadCurl(phase.group, label + "-up.cfg");
            check(phase.group, "curl");
            standIn.call("drop", pack(namesIn(phase.group)));
            standIn.clearRequests();
            return took;
        };
        // Our first upload goes first: curl repeats its headers.
        tenmori::bench::alternate(&phase.up, rounds, ours, curl);
        standIn.clearRequests();

        // Downloads of the files we uploaded first.
        std::vector<std::string> found;
        if (!unpack(standIn.call("ids", pack(namesIn(phase.group, "aside-"))), &found)) fail("no ids");
        std::vector<std::string> fileIds;
        std::vector<int64_t> sizes;
        for (size_t i = 0; i + 1 < found.size(); i += 2) {
            if (found[i].empty()) fail("a file is not stored");
            fileIds.push_back(found[i]);
            sizes.push_back(std::atoll(found[i + 1].c_str()));
        }
        tenmori::bench::alternate(
            &phase.down, rounds,
            [&](int) {
                const double took = downloadOurs(phase.group, fileIds, sizes);
                checkDownloads(phase.group, oursOut, "our");
                return took;
            },
            [&](int) {
                const double took = downloadCurl(phase.group, fileIds, sizes, label + "-down.cfg");
                checkDownloads(phase.group, curlOut, "curl");
                return took;
            });
        // The stand-in lets go of the bytes.
        standIn.call("drop", pack(namesIn(phase.group, "aside-")));
        removePhaseData(phase.group);
    }
    const double standInPeak = standIn.peakMiB();
    standIn.stop();
    std::filesystem::remove_all(root);

    std::printf(
        "files: %ld x %ld MiB; large file: %ld MiB; chunks and ranges of %lld bytes; %d rounds; the stand-in "
        "in its own process (peak %.0f MiB)\n",
        fileCount, fileMiB, largeMiB, static_cast<long long>(kChunk), rounds, standInPeak);
    std::printf("%-16s %10s %10s %12s %12s\n", "phase", "ours s", "curl s", "ours MiB/s", "curl MiB/s");
    for (const Phase& phase : phases) {
        for (const auto& [what, r] : {std::pair{"upload", &phase.up}, {"download", &phase.down}}) {
            char name[32];
            std::snprintf(name, sizeof name, "%s %s", phase.label, what);
            std::printf("%-16s %10.2f %10.2f %12.1f %12.1f\n", name, r->bestOurs(), r->bestTheirs(),
                        phase.megabytes / r->bestOurs(), phase.megabytes / r->bestTheirs());
        }
    }
    for (const Phase& phase : phases) {
        for (const auto& [what, r] : {std::pair{"upload", &phase.up}, {"download", &phase.down}}) {
            const std::string name = std::string(phase.label) + " " + what + " ours / curl";
            tenmori::bench::printRatio(name.c_str(), *r, 0.8);
        }
    }
    return 0;
}
