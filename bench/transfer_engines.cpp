// Tree transfers through the upload manager and the download engine, against
// curl doing the same requests with the same parallelism to the same local
// stand-in of the service in the same run:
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
// before the clock starts, since a form part cannot name a range.
//
//   bench_transfer_engines [parallel] [download rounds] [small files] [small KiB]
//                          [large files] [large MiB] [one MiB]
//                                                  (default 4 3 1000 64 20 32 1024)
//
// Uploads are timed once per side; downloads alternate between us and curl
// for the given rounds and each side's best round counts. Prints times,
// throughputs and the ratio curl time / ours per phase (goal: at least 0.9),
// and how far the process's peak memory rose above where it stood while our
// download of a phase ran (client and stand-in together; goal for the one
// large file: under 64 MiB).
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>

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
#include "browser/engine/QVDRemoteFileManager.h"
#include "browser/engine/UploadManager.h"
#include "core/ClientData.h"
#include "core/FileData.h"
#include "core/FileList.h"
#include "core/LoginData.h"
#include "core/ServiceConfig.h"
#include "fakeservice/FakeService.h"
#include "fakeservice/ServerFiles.h"
#include "storage/ConnectSettings.h"

namespace {

using Clock = std::chrono::steady_clock;
using tenmori::fake::RecordedRequest;
using tenmori::fake::ServiceState;
using tenmori::fake::StorageNode;

constexpr int64_t kChunk = 2097152;
constexpr size_t kMiB = 1024 * 1024;

double seconds(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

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

std::string configText(const std::string& text) {
    std::string out = "\"";
    for (char c : text) {
        if (c == '"' || c == '\\') out += '\\';
        out += c;
    }
    return out + "\"";
}

bool skippedHeader(const std::string& name, bool multipart) {
    std::string lower = name;
    std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
    if (lower == "host" || lower == "content-length" || lower.rfind("remote_", 0) == 0 ||
        lower.rfind("local_", 0) == 0) {
        return true;
    }
    return multipart && lower == "content-type";  // curl writes its own boundary
}

// One curl process: its requests, and where its standard output goes.
struct Job {
    std::string config;
    std::string stdoutPath;  // "" : /dev/null
};

class CurlReplay {
public:
    CurlReplay(std::string base, std::string caFile, std::string folder)
        : base_(std::move(base)), caFile_(std::move(caFile)), folder_(std::move(folder)) {}

    // Adds one of our requests to `job`, its path changed by `rewrite`.
    // `fileSource`: the local file of an upload part; `output`: where a
    // download's body goes ("" : standard output).
    void add(Job* job, const RecordedRequest& request, const std::string& target, const std::string& fileSource,
             const std::string& output) const {
        const bool multipart = !request.parts.empty();
        std::string& text = job->config;
        if (!text.empty()) text += "next\n";
        text += "url = " + configText(base_ + target) + "\n";
        text += "cacert = " + configText(caFile_) + "\nhttp1.1\nnoproxy = \"*\"\nsilent\nshow-error\nfail\n";
        if (request.method != "GET" && request.method != "POST") text += "request = " + request.method + "\n";
        for (const auto& [name, value] : request.headers) {
            if (!skippedHeader(name, multipart)) text += "header = " + configText(name + ": " + value) + "\n";
        }
        text += "header = \"Expect:\"\nheader = \"Accept:\"\n";
        if (multipart) {
            for (const auto& part : request.parts) {
                if (part.name == "upload_file") {
                    text += "form = " +
                            configText(part.name + "=@" + fileSource + ";filename=" + part.filename + ";type=" +
                                       (part.contentType.empty() ? "application/octet-stream" : part.contentType)) +
                            "\n";
                } else {
                    text += "form-string = " + configText(part.name + "=" + part.content) + "\n";
                }
            }
        } else if (request.method == "POST" || !request.body.empty()) {
            text += "data-binary = " + configText(request.body) + "\n";
        }
        if (!output.empty()) text += "output = " + configText(output) + "\ncreate-dirs\n";
    }

    // Runs `jobs` with at most `parallel` curl processes at once.
    void run(const std::vector<Job>& jobs, int parallel) const {
        std::atomic<size_t> next{0};
        std::atomic<bool> failed{false};
        std::vector<std::thread> runners;
        for (int r = 0; r < parallel; ++r) {
            runners.emplace_back([&] {
                for (size_t i; (i = next.fetch_add(1)) < jobs.size();) {
                    const std::string cfg = folder_ + "/job-" + std::to_string(i) + ".cfg";
                    std::ofstream(cfg) << jobs[i].config;
                    const std::string out = jobs[i].stdoutPath.empty() ? "/dev/null" : jobs[i].stdoutPath;
                    if (std::system(("curl -K '" + cfg + "' > '" + out + "'").c_str()) != 0) failed = true;
                }
            });
        }
        for (std::thread& runner : runners) runner.join();
        if (failed) fail("curl failed");
    }

private:
    std::string base_;
    std::string caFile_;
    std::string folder_;
};

struct Result {
    std::string phase;
    double megabytes;
    double ours;
    double curl;
    double peakMiB = -1;  // peak memory above the start of our transfer
};

// The value of `name` in a form body, percent-decoded.
std::string formValue(const std::string& body, const std::string& name) {
    const std::string key = name + "=";
    size_t at = 0;
    if (body.rfind(key, 0) != 0) {
        at = body.find("&" + key);
        if (at == std::string::npos) return {};
        at += 1;
    }
    const size_t end = body.find('&', at);
    const std::string raw =
        body.substr(at + key.size(), end == std::string::npos ? std::string::npos : end - at - key.size());
    std::string value;
    for (size_t i = 0; i < raw.size(); ++i) {
        if (raw[i] == '%' && i + 2 < raw.size()) {
            value += static_cast<char>(std::stoi(raw.substr(i + 1, 2), nullptr, 16));
            i += 2;
        } else {
            value += raw[i] == '+' ? ' ' : raw[i];
        }
    }
    return value;
}

}  // namespace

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

    tenmori::fake::FakeService::Options options;
    options.folder = root + "/service";
    tenmori::fake::FakeService service(options);
    std::string error;
    if (!service.start(&error)) fail(error);
    tenmori::bench::useStandIn(service);

    std::string accountId;
    std::string sessionId;
    std::string oursTarget;
    std::string curlTarget;
    service.withState([&](ServiceState& s) {
        accountId = s.addAccount("bench", "password", "Bench").accountId;
        sessionId = s.openSession(accountId);
        oursTarget = s.addFolder("", "ours").id;
        curlTarget = s.addFolder("", "curl").id;
        s.putWebFile(tenmori::fake::kMultiplicityFilePath,
                     "<multiplicity>" + std::to_string(parallel) + "</multiplicity>");
        return 0;
    });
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

    const CurlReplay curl(service.baseUrl(), service.ca().caFile, root);
    std::vector<Result> results;

    // The stored record of a node as the browser holds it, with its parent.
    auto recordOf = [&](const std::string& id) {
        auto record = std::make_unique<tenmori::FileData>();
        service.withState([&](ServiceState& s) {
            const StorageNode* node = s.findNode(id);
            const StorageNode* parent = s.findNode(node->parentId);
            record->setFileId(node->id.c_str());
            record->setFilePath(s.pathOf(*node).c_str());
            record->setFileIdPath(s.idPathOf(*node).c_str());
            record->setFileName(node->name.c_str());
            record->setFileType('9');
            record->setFolderFlg(node->folder ? '1' : '2');
            record->setAccountId(accountId.c_str());
            if (parent == nullptr) return 0;
            tenmori::FileData parentRecord;
            parentRecord.setFileId(parent->id.c_str());
            parentRecord.setFilePath(s.pathOf(*parent).c_str());
            parentRecord.setFileIdPath(s.idPathOf(*parent).c_str());
            parentRecord.setFileName(parent->name.c_str());
            parentRecord.setFileType('9');
            parentRecord.setFolderFlg('1');
            record->setParentFileData(&parentRecord);
            return 0;
        });
        return record;
    };
    // The stored tree below `folderId` holds the local tree `local`.
    auto requireStored = [&](const std::string& folderId, const std::string& local, const std::string& what) {
        const auto files = filesBelow(local);
        service.withState([&](ServiceState& s) {
            const std::string top = s.pathOf(*s.findNode(folderId));
            size_t stored = 0;
            for (const StorageNode* node : s.descendants(folderId)) {
                if (node->folder) continue;
                ++stored;
                const std::string relative = s.pathOf(*node).substr(top.size());
                if (node->content != readAll(local + relative)) fail(what + ": stored file differs: " + relative);
            }
            if (stored != files.size()) fail(what + ": stored " + std::to_string(stored) + " files");
            return 0;
        });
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
        const double megabytes = static_cast<double>(fileCount) * static_cast<double>(fileBytes) / kMiB;

        // --- upload: ours ---
        service.clearRequests();
        auto start = Clock::now();
        {
            tenmori::UploadManager upload(settings, client, *login, nullptr);
            const int rc = upload.run({tree}, *recordOf(oursTarget), "", 1);
            if (rc != 0 || upload.getCounts().succeeded != fileCount + folders + 1) {
                fail("upload gave " + std::to_string(rc));
            }
        }
        const double oursUp = seconds(start);
        const std::string oursTop =
            service.withState([&](ServiceState& s) { return s.findChild(oursTarget, name)->id; });
        requireStored(oursTop, tree, "our upload");

        // What we sent, without the bytes of the files.
        std::vector<RecordedRequest> sent = service.requests();
        service.clearRequests();
        for (RecordedRequest& request : sent) {
            for (auto& part : request.parts) {
                if (part.name == "upload_file") std::string().swap(part.content);
            }
        }
        // Our folders: their local folders, and the order they were made in.
        const std::regex createPath("/service/qvd/folder/([^/]+)");
        const std::regex uploadPath("/service/qvd/folder/([^/]+)/upload");
        const std::regex detailPath("/service/qvd/file/([^/]+)");
        std::map<std::string, std::string> localOf = {{oursTarget, source}};
        std::vector<std::string> madeInOrder;
        service.withState([&](ServiceState& s) {
            for (const RecordedRequest& request : sent) {
                std::smatch match;
                if (request.method != "POST" || !std::regex_match(request.path, match, createPath)) continue;
                const std::string parent = match[1].str();
                const std::string folderName = formValue(request.body, "folder_name");
                const StorageNode* made = s.findChild(parent, folderName);
                if (made == nullptr) fail("no folder " + folderName);
                localOf[made->id] = localOf.at(parent) + "/" + folderName;
                madeInOrder.push_back(made->id);
            }
            s.removeNode(oursTop);
            return 0;
        });
        // The chunks of large files as files of their own, before the clock.
        std::map<std::pair<std::string, std::string>, std::string> chunkFile;  // (local file, offset) -> chunk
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

        // --- upload: curl, the same requests into its own folders ---
        const std::regex idOf("<file_id>([^<]*)</file_id>");
        std::map<std::string, std::string> curlId = {{oursTarget, curlTarget}};
        // Small files: one curl process per parallel transfer; a large file:
        // one process of its own, as many at once.
        const bool oneJobPerFile = fileBytes > static_cast<size_t>(kChunk);
        start = Clock::now();
        {
            Job setup;
            size_t madeSoFar = 0;
            size_t waiting = 0;  // folders in `setup` whose ids are still to be read
            auto flush = [&]() {
                if (setup.config.empty()) return;
                setup.stdoutPath = root + "/setup.out";
                curl.run({setup}, 1);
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
            curl.run(fileJobs, parallel);
            if (!last.config.empty()) curl.run({last}, 1);
        }
        const double curlUp = seconds(start);
        const std::string curlTop = curlId.at(madeInOrder.front());
        requireStored(curlTop, tree, "curl's upload");
        service.clearRequests();
        results.push_back({name + " upload", megabytes, oursUp, curlUp});

        // --- download of curl's stored tree, alternating ---
        std::map<std::string, std::string> relativeOf;  // stored file id -> path below the tree
        service.withState([&](ServiceState& s) {
            const std::string top = s.pathOf(*s.findNode(curlTop));
            s.findNode(curlTop)->fileType = '9';
            for (const StorageNode* node : s.descendants(curlTop)) {
                s.findNode(node->id)->fileType = '9';
                if (!node->folder) relativeOf[node->id] = s.pathOf(*node).substr(top.size());
            }
            return 0;
        });
        const std::string oursDown = root + "/ours-down";
        const std::string curlDown = root + "/curl-down";
        std::vector<RecordedRequest> fetched;
        double bestOurs = 0;
        double bestCurl = 0;
        double peakMiB = 0;
        for (int round = 0; round < rounds; ++round) {
            std::filesystem::create_directories(oursDown);
            service.clearRequests();
            tenmori::FileList items;
            items.addFileData(recordOf(curlTop).get());
            const long startKiB = tenmori::bench::startPeakMeasurement();
            start = Clock::now();
            {
                tenmori::QVDRemoteFileManager engine(settings, client, login, nullptr, nullptr, "NO_PARAM", 0, nullptr);
                const int rc = engine.downloadRemoteFile(&items);
                if (rc != 0 || engine.getDownloadFailedCount() != 0) fail("download gave " + std::to_string(rc));
                if (tenmori::moveDownloadedItems(items, oursDown, nullptr) != 0) fail("cannot move the download");
                engine.deleteRemoteFile();
            }
            const double ours = seconds(start);
            const double rise = tenmori::bench::peakRiseMiB(startKiB);
            peakMiB = rise < 0 || peakMiB < 0 ? -1 : std::max(peakMiB, rise);
            if (round == 0) fetched = service.requests();
            requireSameTree(tree, oursDown + "/" + name, "our download");
            std::filesystem::remove_all(oursDown);

            // curl: the setting file and the listings, then the ranges.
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
            start = Clock::now();
            curl.run({setup}, 1);
            curl.run(fileJobs, parallel);
            const double theirs = seconds(start);
            requireSameTree(tree, curlDown + "/" + name, "curl's download");
            std::filesystem::remove_all(curlDown);
            bestOurs = round == 0 ? ours : std::min(bestOurs, ours);
            bestCurl = round == 0 ? theirs : std::min(bestCurl, theirs);
        }
        results.push_back({name + " download", megabytes, bestOurs, bestCurl, peakMiB});
        service.withState([&](ServiceState& s) {
            s.removeNode(curlTop);
            return 0;
        });
        std::filesystem::remove_all(source);
        std::filesystem::remove_all(root + "/chunks");
    };

    runPhase("small", 10, smallFiles, static_cast<size_t>(smallKiB) * 1024);
    runPhase("large", 2, largeFiles, static_cast<size_t>(largeMiB) * kMiB);
    runPhase("one", 1, oneMiB > 0 ? 1 : 0, static_cast<size_t>(oneMiB) * kMiB);

    service.stop();
    std::filesystem::remove_all(root);
    std::printf("parallel transfers %d; small: %ld x %ld KiB; large: %ld x %ld MiB; one: %ld MiB\n", parallel,
                smallFiles, smallKiB, largeFiles, largeMiB, oneMiB);
    std::printf("%-16s %10s %10s %12s %12s %7s %9s\n", "phase", "ours s", "curl s", "ours MiB/s", "curl MiB/s", "ratio",
                "peak MiB");
    for (const Result& r : results) {
        std::printf("%-16s %10.2f %10.2f %12.1f %12.1f %7.2f", r.phase.c_str(), r.ours, r.curl, r.megabytes / r.ours,
                    r.megabytes / r.curl, r.curl / r.ours);
        if (r.peakMiB >= 0) std::printf(" %9.1f", r.peakMiB);
        std::printf("\n");
    }
    std::printf("ratio: ours / curl throughput (goal >= 0.90); peak: memory above the start of our download\n");
    return 0;
}
