// Tree transfers through the upload manager and the download engine, against
// curl doing the same requests with the same parallelism to the same local
// stand-in of the service (in a process of its own) in the same run:
//
//   small  a tree of N files of K KiB (ten folders);
//   large  a tree of M files of L MiB (two folders);
//   one    a single file of G MiB.
//
// Ours: `UploadManager::run` of the local tree into a folder, and
// `QVDRemoteFileManager::downloadRemoteFile` of the stored tree with
// `moveDownloadedItems` into a local folder. curl replays the requests we
// sent (same URLs, headers and bodies; the folder ids of its own upload put
// in): the setting file and the folder requests one after the other as we
// make them, the file requests by as many curl processes at once as the
// service allows transfers (each process keeps its connection). A file of
// several ranges is downloaded by one curl process writing its standard
// output; the upload chunks of a large file are cut into files of their own
// (and synced to the disk) before the clock starts, since a form part cannot
// name a range.
//
//   bench_transfer_engines [parallel] [rounds] [small files] [small KiB]
//                          [large files] [large MiB] [one MiB]
//                                                  (default 4 3 1000 64 20 32 1024)
//
// The test data is synced to the disk before anything is timed. Each round
// uploads and downloads once per side, the side that goes first alternating
// (curl repeats what our first upload and download sent, so ours opens the
// first round); every upload is checked on the stand-in and removed, curl's
// last one is what both sides download. Prints each side's best times and
// throughputs, the ratio curl time / ours per phase over the rounds (goal:
// at least 0.9 at the median), and how far the process's peak memory rose
// above where it stood while our download of a phase ran (goal for the one
// large file: under 64 MiB).
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <mutex>
#include <random>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "BenchService.h"
#include "BenchSupport.h"
#include "CurlReplay.h"
#include "browser/engine/QVDRemoteFileManager.h"
#include "browser/engine/UploadManager.h"
#include "core/ClientData.h"
#include "core/FileData.h"
#include "core/FileList.h"
#include "core/LoginData.h"
#include "core/ServiceConfig.h"
#include "fakeservice/FakeService.h"
#include "fakeservice/ServerFiles.h"
#include "fakeservice/ServiceState.h"
#include "storage/ConnectSettings.h"

namespace {

using Clock = std::chrono::steady_clock;
using tenmori::bench::CurlReplay;
using tenmori::bench::formValue;
using tenmori::bench::Job;
using tenmori::bench::seconds;
using tenmori::fake::RecordedRequest;
using tenmori::fake::ServiceState;
using tenmori::fake::StorageNode;

constexpr int64_t kChunk = 2097152;
constexpr size_t kMiB = 1024 * 1024;

[[noreturn]] void fail(const std::string& what) {
    std::fprintf(stderr, "bench_transfer_engines: %s\n", what.c_str());
    std::exit(1);
}

// The test data; a file that cannot be written ends the run.
void writeData(const std::string& path, size_t bytes, uint32_t seed) {
    if (!tenmori::bench::writeRandomData(path, bytes, seed)) fail("cannot write " + path);
}

std::string readAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

bool sameBytes(const std::string& a, const std::string& b) {
    std::ifstream x(a, std::ios::binary);
    std::ifstream y(b, std::ios::binary);
    if (!x || !y) return false;
    std::vector<char> p(kMiB);
    std::vector<char> q(kMiB);
    for (;;) {
        x.read(p.data(), static_cast<std::streamsize>(p.size()));
        y.read(q.data(), static_cast<std::streamsize>(q.size()));
        if (x.gcount() != y.gcount() || std::memcmp(p.data(), q.data(), static_cast<size_t>(x.gcount())) != 0) {
            return false;
        }
        if (x.gcount() == 0) return true;
    }
}

// Every file below `folder` by its path below it.
std::vector<std::string> filesBelow(const std::string& folder) {
    std::vector<std::string> files;
    for (auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
        if (entry.is_regular_file()) files.push_back(entry.path().string().substr(folder.size()));
    }
    std::sort(files.begin(), files.end());
    return files;
}

void requireSameTree(const std::string& expected, const std::string& actual, const std::string& what) {
    const auto files = filesBelow(expected);
    if (filesBelow(actual) != files) fail(what + ": other files than the source");
    for (const std::string& file : files) {
        if (!sameBytes(expected + file, actual + file)) fail(what + ": differs at " + file);
    }
}

}  // namespace

// The commands the stand-in's process answers for this benchmark.
void addCommands(tenmori::bench::StandInProcess& standIn) {
    using tenmori::bench::pack;
    using tenmori::bench::unpack;
    // The parallel transfers allowed: the account, its session and the two
    // target folders.
    standIn.on("prepare", [](tenmori::fake::FakeService& service, const std::string& parallel) {
        return service.withState([&](ServiceState& s) {
            const std::string accountId = s.addAccount("bench", "password", "Bench").accountId;
            const std::string sessionId = s.openSession(accountId);
            const std::string ours = s.addFolder("", "ours").id;
            const std::string curl = s.addFolder("", "curl").id;
            s.putWebFile(tenmori::fake::kMultiplicityFilePath, "<multiplicity>" + parallel + "</multiplicity>");
            return pack({accountId, sessionId, ours, curl});
        });
    });
    // A node's id, path, id path, name and "1" for a folder, then its
    // parent's the same way when it has one.
    standIn.on("record", [](tenmori::fake::FakeService& service, const std::string& id) {
        return service.withState([&](ServiceState& s) {
            std::vector<std::string> out;
            for (const StorageNode* node = s.findNode(id); node != nullptr && out.size() < 10;
                 node = s.findNode(node->parentId)) {
                for (const std::string& field :
                     {node->id, s.pathOf(*node), s.idPathOf(*node), node->name, std::string(node->folder ? "1" : "0")})
                    out.push_back(field);
            }
            return pack(out);
        });
    });
    // The stored tree below a folder against a local tree: "" when it holds
    // the same files with the same bytes, else what differs.
    standIn.on("compare", [](tenmori::fake::FakeService& service, const std::string& argument) {
        std::vector<std::string> a;
        unpack(argument, &a);
        const std::vector<std::string> files = filesBelow(a.at(1));
        return service.withState([&](ServiceState& s) {
            const std::string top = s.pathOf(*s.findNode(a[0]));
            size_t stored = 0;
            for (const StorageNode* node : s.descendants(a[0])) {
                if (node->folder) continue;
                ++stored;
                const std::string relative = s.pathOf(*node).substr(top.size());
                if (node->content != readAll(a[1] + relative)) return "stored file differs: " + relative;
            }
            if (stored != files.size()) return "stored " + std::to_string(stored) + " files";
            return std::string();
        });
    });
    // Parent and name pairs: the id of each child, "" when there is none.
    standIn.on("children", [](tenmori::fake::FakeService& service, const std::string& argument) {
        std::vector<std::string> a;
        unpack(argument, &a);
        return service.withState([&](ServiceState& s) {
            std::vector<std::string> out;
            for (size_t i = 0; i + 1 < a.size(); i += 2) {
                const StorageNode* child = s.findChild(a[i], a[i + 1]);
                out.push_back(child == nullptr ? std::string() : child->id);
            }
            return pack(out);
        });
    });
    standIn.on("remove", [](tenmori::fake::FakeService& service, const std::string& id) {
        return service.withState([&](ServiceState& s) {
            s.removeNode(id);
            return std::string();
        });
    });
    // A stored tree made downloadable as the browser's tree shows it: each
    // file's id and path below the top.
    standIn.on("downloadable", [](tenmori::fake::FakeService& service, const std::string& id) {
        return service.withState([&](ServiceState& s) {
            std::vector<std::string> out;
            const std::string top = s.pathOf(*s.findNode(id));
            s.findNode(id)->fileType = '9';
            for (const StorageNode* node : s.descendants(id)) {
                s.findNode(node->id)->fileType = '9';
                if (node->folder) continue;
                out.push_back(node->id);
                out.push_back(s.pathOf(*node).substr(top.size()));
            }
            return pack(out);
        });
    });
}

int main(int argc, char** argv) {
    const int parallel = argc > 1 ? std::atoi(argv[1]) : 4;
    const int rounds = argc > 2 ? std::atoi(argv[2]) : 3;
    const long smallFiles = argc > 3 ? std::atol(argv[3]) : 1000;
    const long smallKiB = argc > 4 ? std::atol(argv[4]) : 64;
    const long largeFiles = argc > 5 ? std::atol(argv[5]) : 20;
    const long largeMiB = argc > 6 ? std::atol(argv[6]) : 32;
    const long oneMiB = argc > 7 ? std::atol(argv[7]) : 1024;
    if (parallel < 1 || rounds < 1 || smallFiles < 0 || smallKiB < 0 || largeFiles < 0 || largeMiB < 0 || oneMiB < 0) {
        std::fprintf(stderr,
                     "usage: bench_transfer_engines [parallel] [rounds] [small files] [KiB] [large files] [MiB]"
                     " [one MiB]\n");
        return 2;
    }

    char pattern[] = "/tmp/tenmori-bench-engines-XXXXXX";
    if (::mkdtemp(pattern) == nullptr) fail("no temporary folder");
    const std::string root = pattern;
    ::setenv("XDG_DATA_HOME", (root + "/data").c_str(), 1);
    // The staging folder on the same file system as the chosen folder.
    std::filesystem::create_directories(root + "/run");
    ::chmod((root + "/run").c_str(), 0700);
    ::setenv("XDG_RUNTIME_DIR", (root + "/run").c_str(), 1);

    using tenmori::bench::pack;
    using tenmori::bench::unpack;
    tenmori::fake::FakeService::Options options;
    options.folder = root + "/service";
    tenmori::bench::StandInProcess standIn("bench_transfer_engines");
    addCommands(standIn);
    std::string error;
    if (!standIn.start(options, nullptr, &error)) fail(error);
    tenmori::bench::useStandIn(standIn);
    std::vector<std::string> ids;
    if (!unpack(standIn.call("prepare", std::to_string(parallel)), &ids) || ids.size() != 4) fail("no account");
    const std::string accountId = ids[0];
    const std::string sessionId = ids[1];
    const std::string oursTarget = ids[2];
    const std::string curlTarget = ids[3];
    auto settings = std::make_shared<tenmori::ConnectSettings>();
    tenmori::bench::directLine(*settings, accountId);
    tenmori::ClientData client;
    tenmori::loadSystemClientData(&client);
    auto login = std::make_shared<tenmori::LoginData>();
    login->setSessionId(sessionId.c_str());
    login->setAccountId(accountId.c_str());
    login->setLoginId("bench");
    login->setAuthority('0');
    login->setPlan('1');

    // The largest phase's data, its chunks for curl and one side's download.
    const uint64_t largest =
        std::max({static_cast<uint64_t>(smallFiles * smallKiB) * 1024,
                  static_cast<uint64_t>(largeFiles * largeMiB) * kMiB, static_cast<uint64_t>(oneMiB) * kMiB});
    if (!tenmori::bench::roomFor(root, 3 * largest, "bench_transfer_engines")) {
        std::filesystem::remove_all(root);
        return 1;
    }
    const CurlReplay curl(standIn.baseUrl(), standIn.caFile(), root);
    struct Result {
        std::string phase;
        double megabytes;
        tenmori::bench::Rounds rounds;
        double peakMiB = -1;  // peak memory above the start of our transfer
    };
    std::vector<Result> results;

    // The stored record of a node as the browser holds it, with its parent.
    auto recordOf = [&](const std::string& id) {
        std::vector<std::string> f;
        if (!unpack(standIn.call("record", id), &f) || f.size() < 5) fail("no stored node " + id);
        auto fill = [&](tenmori::FileData* record, size_t at) {
            record->setFileId(f[at].c_str());
            record->setFilePath(f[at + 1].c_str());
            record->setFileIdPath(f[at + 2].c_str());
            record->setFileName(f[at + 3].c_str());
            record->setFileType('9');
            record->setFolderFlg(f[at + 4] == "1" ? '1' : '2');
        };
        auto record = std::make_unique<tenmori::FileData>();
        fill(record.get(), 0);
        record->setAccountId(accountId.c_str());
        if (f.size() >= 10) {
            tenmori::FileData parentRecord;
            fill(&parentRecord, 5);
            record->setParentFileData(&parentRecord);
        }
        return record;
    };
    // The stored tree below `folderId` holds the local tree `local`.
    auto requireStored = [&](const std::string& folderId, const std::string& local, const std::string& what) {
        const std::string differs = standIn.call("compare", pack({folderId, local}));
        if (!differs.empty()) fail(what + ": " + differs);
    };
    auto childId = [&](const std::string& parent, const std::string& name) {
        std::vector<std::string> found;
        if (!unpack(standIn.call("children", pack({parent, name})), &found) || found.size() != 1 || found[0].empty()) {
            fail("no stored " + name);
        }
        return found[0];
    };

    auto runPhase = [&](const std::string& name, int folderCount, long fileCount, size_t fileBytes) {
        if (fileCount == 0) return;
        // Files go round the folders; a folder without a file is not made.
        const long folders = std::min<long>(folderCount, fileCount);
        const std::string source = root + "/src-" + name;
        const std::string tree = source + "/" + name;
        for (long i = 0; i < fileCount; ++i) {
            const std::string folder = tree + "/sub" + std::to_string(i % folders);
            std::filesystem::create_directories(folder);
            writeData(folder + "/file" + std::to_string(i) + ".bin", fileBytes, static_cast<uint32_t>(i + 1));
        }
        tenmori::bench::syncFolder(root);
        const double megabytes = static_cast<double>(fileCount) * static_cast<double>(fileBytes) / kMiB;

        // What our first upload sent (without the bytes of the files), our
        // folders' local folders and the order they were made in, and the
        // chunk files of large files.
        std::vector<RecordedRequest> sent;
        const std::regex createPath("/service/qvd/folder/([^/]+)");
        const std::regex uploadPath("/service/qvd/folder/([^/]+)/upload");
        const std::regex detailPath("/service/qvd/file/([^/]+)");
        std::map<std::string, std::string> localOf = {{oursTarget, source}};
        std::vector<std::string> madeInOrder;
        std::map<std::pair<std::string, std::string>, std::string> chunkFile;  // (local file, offset) -> chunk
        auto learnFrom = [&](std::vector<RecordedRequest> log) {
            sent = std::move(log);
            for (RecordedRequest& request : sent) {
                for (auto& part : request.parts) {
                    if (part.name == "upload_file") std::string().swap(part.content);
                }
            }
            // The folders, one lookup each in the order they were made: a
            // folder's parent is made before it.
            for (const RecordedRequest& request : sent) {
                std::smatch match;
                if (request.method != "POST" || !std::regex_match(request.path, match, createPath)) continue;
                const std::string parent = match[1].str();
                const std::string folderName = formValue(request.body, "folder_name");
                const std::string made = childId(parent, folderName);
                localOf[made] = localOf.at(parent) + "/" + folderName;
                madeInOrder.push_back(made);
            }
            for (const RecordedRequest& request : sent) {
                std::smatch match;
                if (!std::regex_match(request.path, match, uploadPath)) continue;
                const std::string local = localOf.at(match[1].str()) + "/" + request.parts.back().filename;
                const std::string offset = request.header("X-QVD-File-Offset");
                if (fileBytes <= static_cast<size_t>(kChunk)) {
                    chunkFile[{local, offset}] = local;
                    continue;
                }
                const std::string piece = root + "/chunks" + local.substr(source.size()) + "." + offset;
                std::filesystem::create_directories(std::filesystem::path(piece).parent_path());
                std::ifstream in(local, std::ios::binary);
                in.seekg(std::stoll(offset));
                std::vector<char> buffer(static_cast<size_t>(kChunk));
                in.read(buffer.data(), kChunk);
                std::ofstream(piece, std::ios::binary).write(buffer.data(), in.gcount());
                chunkFile[{local, offset}] = piece;
            }
            tenmori::bench::syncFolder(root);
        };

        // --- upload: ours ---
        auto uploadOurs = [&](int) {
            standIn.clearRequests();
            const auto start = Clock::now();
            {
                tenmori::UploadManager upload(settings, client, *login, nullptr);
                const int rc = upload.run({tree}, *recordOf(oursTarget), "", 1);
                if (rc != 0 || upload.getCounts().succeeded != fileCount + folders + 1) {
                    fail("upload gave " + std::to_string(rc));
                }
            }
            const double took = seconds(start);
            const std::string oursTop = childId(oursTarget, name);
            requireStored(oursTop, tree, "our upload");
            if (sent.empty()) learnFrom(standIn.requests());
            standIn.clearRequests();
            standIn.call("remove", oursTop);
            return took;
        };

        // --- upload: curl, the same requests into its own folders ---
        const std::regex idOf("<file_id>([^<]*)</file_id>");
        // Small files: one curl process per parallel transfer; a large file:
        // one process of its own, as many at once.
        const bool oneJobPerFile = fileBytes > static_cast<size_t>(kChunk);
        std::string curlTop;
        auto uploadCurl = [&](int) {
            // The tree of curl's previous upload goes; its last stays for the downloads.
            if (!curlTop.empty()) standIn.call("remove", curlTop);
            std::map<std::string, std::string> curlId = {{oursTarget, curlTarget}};
            const auto start = Clock::now();
            Job setup;
            size_t madeSoFar = 0;
            size_t waiting = 0;  // folders in `setup` whose ids are still to be read
            auto flush = [&]() {
                if (setup.config.empty()) return;
                setup.stdoutPath = root + "/setup.out";
                if (!curl.run({setup}, 1)) fail("curl failed");
                const std::string out = readAll(setup.stdoutPath);
                for (auto it = std::sregex_iterator(out.begin(), out.end(), idOf);
                     it != std::sregex_iterator() && waiting > 0; ++it, --waiting) {
                    curlId[madeInOrder[madeSoFar++]] = (*it)[1].str();
                }
                if (waiting != 0) fail("curl did not make every folder");
                setup = Job();
            };
            std::vector<Job> fileJobs;
            std::map<std::string, size_t> jobOfFile;
            Job last;
            for (const RecordedRequest& request : sent) {
                std::smatch match;
                if (std::regex_match(request.path, match, uploadPath)) {
                    flush();
                    const std::string local = localOf.at(match[1].str()) + "/" + request.parts.back().filename;
                    auto [it, added] = jobOfFile.emplace(local, jobOfFile.size());
                    const size_t job = oneJobPerFile ? it->second : it->second % static_cast<size_t>(parallel);
                    if (fileJobs.size() <= job) fileJobs.resize(job + 1);
                    curl.add(&fileJobs[job], request, "/service/qvd/folder/" + curlId.at(match[1].str()) + "/upload",
                             chunkFile.at({local, request.header("X-QVD-File-Offset")}), "");
                } else if (request.method == "POST" && std::regex_match(request.path, match, createPath)) {
                    if (curlId.count(match[1].str()) == 0) flush();
                    curl.add(&setup, request, "/service/qvd/folder/" + curlId.at(match[1].str()), "", "");
                    ++waiting;
                } else if (std::regex_match(request.path, match, detailPath)) {
                    curl.add(&last, request, "/service/qvd/file/" + curlId.at(match[1].str()), "", "");
                } else {
                    curl.add(&setup, request, request.target, "", "");
                }
            }
            flush();
            if (!curl.run(fileJobs, parallel)) fail("curl failed");
            if (!last.config.empty() && !curl.run({last}, 1)) fail("curl failed");
            const double took = seconds(start);
            curlTop = curlId.at(madeInOrder.front());
            requireStored(curlTop, tree, "curl's upload");
            standIn.clearRequests();
            return took;
        };
        Result upload{name + " upload", megabytes, {}};
        tenmori::bench::alternate(&upload.rounds, rounds, uploadOurs, uploadCurl);
        results.push_back(std::move(upload));

        // --- download of curl's last stored tree ---
        std::map<std::string, std::string> relativeOf;  // stored file id -> path below the tree
        std::vector<std::string> stored;
        unpack(standIn.call("downloadable", curlTop), &stored);
        for (size_t i = 0; i + 1 < stored.size(); i += 2) relativeOf[stored[i]] = stored[i + 1];
        const std::string oursDown = root + "/ours-down";
        const std::string curlDown = root + "/curl-down";
        std::vector<RecordedRequest> fetched;
        double peakMiB = 0;
        auto downloadOurs = [&](int) {
            std::filesystem::create_directories(oursDown);
            standIn.clearRequests();
            tenmori::FileList items;
            items.addFileData(recordOf(curlTop).get());
            const long startKiB = tenmori::bench::startPeakMeasurement();
            const auto start = Clock::now();
            {
                tenmori::QVDRemoteFileManager engine(settings, client, login, nullptr, nullptr, "NO_PARAM", 0, nullptr);
                const int rc = engine.downloadRemoteFile(&items);
                if (rc != 0 || engine.getDownloadFailedCount() != 0) fail("download gave " + std::to_string(rc));
                if (tenmori::moveDownloadedItems(items, oursDown, nullptr) != 0) fail("cannot move the download");
                engine.deleteRemoteFile();
            }
            const double took = seconds(start);
            const double rise = tenmori::bench::peakRiseMiB(startKiB);
            peakMiB = rise < 0 || peakMiB < 0 ? -1 : std::max(peakMiB, rise);
            if (fetched.empty()) fetched = standIn.requests();
            standIn.clearRequests();
            requireSameTree(tree, oursDown + "/" + name, "our download");
            std::filesystem::remove_all(oursDown);
            tenmori::bench::syncFolder(root);
            return took;
        };
        // curl: the setting file and the listings, then the ranges.
        auto downloadCurl = [&](int) {
            Job setup;
            std::vector<Job> fileJobs;
            std::map<std::string, size_t> jobOfFile;
            const std::regex downloadPath("/service/qvd/file/([^/]+)/download");
            for (const RecordedRequest& request : fetched) {
                std::smatch match;
                if (!std::regex_match(request.path, match, downloadPath)) {
                    curl.add(&setup, request, request.target, "", "");
                    continue;
                }
                const std::string output = curlDown + "/" + name + relativeOf.at(match[1].str());
                auto [it, added] = jobOfFile.emplace(output, jobOfFile.size());
                const size_t job = oneJobPerFile ? it->second : it->second % static_cast<size_t>(parallel);
                if (fileJobs.size() <= job) fileJobs.resize(job + 1);
                if (oneJobPerFile) {
                    fileJobs[job].stdoutPath = output;
                    std::filesystem::create_directories(std::filesystem::path(output).parent_path());
                }
                curl.add(&fileJobs[job], request, request.target, "", oneJobPerFile ? "" : output);
            }
            const auto start = Clock::now();
            if (!curl.run({setup}, 1)) fail("curl failed");
            if (!curl.run(fileJobs, parallel)) fail("curl failed");
            const double took = seconds(start);
            standIn.clearRequests();
            requireSameTree(tree, curlDown + "/" + name, "curl's download");
            std::filesystem::remove_all(curlDown);
            tenmori::bench::syncFolder(root);
            return took;
        };
        Result download{name + " download", megabytes, {}};
        tenmori::bench::alternate(&download.rounds, rounds, downloadOurs, downloadCurl);
        download.peakMiB = peakMiB;
        results.push_back(std::move(download));
        standIn.call("remove", curlTop);
        std::filesystem::remove_all(source);
        std::filesystem::remove_all(root + "/chunks");
    };

    runPhase("small", 10, smallFiles, static_cast<size_t>(smallKiB) * 1024);
    runPhase("large", 2, largeFiles, static_cast<size_t>(largeMiB) * kMiB);
    runPhase("one", 1, oneMiB > 0 ? 1 : 0, static_cast<size_t>(oneMiB) * kMiB);

    const double standInPeak = standIn.peakMiB();
    standIn.stop();
    std::filesystem::remove_all(root);
    std::printf(
        "parallel transfers %d; small: %ld x %ld KiB; large: %ld x %ld MiB; one: %ld MiB; %d rounds; the "
        "stand-in in its own process (peak %.0f MiB)\n",
        parallel, smallFiles, smallKiB, largeFiles, largeMiB, oneMiB, rounds, standInPeak);
    std::printf("%-16s %10s %10s %12s %12s %9s\n", "phase", "ours s", "curl s", "ours MiB/s", "curl MiB/s", "peak MiB");
    for (const Result& r : results) {
        std::printf("%-16s %10.2f %10.2f %12.1f %12.1f", r.phase.c_str(), r.rounds.bestOurs(), r.rounds.bestTheirs(),
                    r.megabytes / r.rounds.bestOurs(), r.megabytes / r.rounds.bestTheirs());
        if (r.peakMiB >= 0) std::printf(" %9.1f", r.peakMiB);
        std::printf("\n");
    }
    std::printf("peak: our process's memory above the start of our download\n");
    for (const Result& r : results) tenmori::bench::printRatio((r.phase + " ours / curl").c_str(), r.rounds, 0.9);
    return 0;
}
