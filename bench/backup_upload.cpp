// A backup run's upload through the client's backup engine, against curl
// replaying the same requests to the same local stand-in of the service (in
// a process of its own) in the same run:
//
//   files  a source folder of N files of K KiB (ten folders);
//   large  a source folder of one file of G MiB.
//
// Ours: `BackupRun` of the source folder into a destination folder, as the
// settings window's "run now" starts it: the scan, the run's start on the
// service, the folders, the files in chunks with as many transfers at once
// as the service allows, the run's end, with the run's lists and history
// written as always. curl replays the requests we sent: the run's start
// (its run id put into the later requests), the folders one after the other
// (their new ids put in), the file chunks by as many curl processes at once
// as we had transfers (each keeping its connection), then the end. A chunk
// of a file above one chunk is cut into a file of its own beforehand.
//
//   bench_backup_upload [rounds] [files] [KiB] [large MiB] [parallel]
//                                                  (default 3 1000 64 1024 4)
//
// The test data is synced to the disk before anything is timed. Each round
// runs each side once, the side that goes first alternating (curl repeats
// what our first run sent, so ours opens the first round); each side's tree
// on the stand-in is checked and removed after its run. Prints each side's
// best time and throughput and the ratio curl time / ours per phase over the
// rounds (goal: at least 0.8 at the median) and the stand-in's peak memory.
#include <unistd.h>

#include <QCoreApplication>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <regex>
#include <string>
#include <vector>

#include "BenchService.h"
#include "BenchSupport.h"
#include "CurlReplay.h"
#include "backup/BackupRun.h"
#include "backup/BackupRunTables.h"
#include "core/ClientData.h"
#include "core/HistoryData.h"
#include "core/HistoryList.h"
#include "core/LoginData.h"
#include "fakeservice/FakeService.h"
#include "fakeservice/ServerFiles.h"
#include "fakeservice/ServiceState.h"
#include "storage/BackupSettings.h"
#include "storage/ConnectSettings.h"

namespace {

using Clock = std::chrono::steady_clock;
using tenmori::bench::CurlReplay;
using tenmori::bench::formValue;
using tenmori::bench::Job;
using tenmori::bench::pack;
using tenmori::bench::seconds;
using tenmori::bench::unpack;
using tenmori::fake::RecordedRequest;
using tenmori::fake::ServiceState;
using tenmori::fake::StorageNode;

constexpr int64_t kChunk = tenmori::BackupRun::kChunkBytes;
constexpr size_t kMiB = 1024 * 1024;
constexpr auto kRunLimit = std::chrono::minutes(30);
// What curl prints behind each answer of the requests before the uploads.
constexpr char kAnswerEnd[] = "#end-of-answer#";

[[noreturn]] void fail(const std::string& what) {
    std::fprintf(stderr, "bench_backup_upload: %s\n", what.c_str());
    std::exit(1);
}

// Every file below `folder` by its path below it, with its size.
std::map<std::string, uint64_t> filesBelow(const std::string& folder) {
    std::map<std::string, uint64_t> files;
    for (auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
        if (entry.is_regular_file()) files[entry.path().string().substr(folder.size())] = entry.file_size();
    }
    return files;
}

std::string readAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// True when `content` holds the bytes of the local file `path`, read a MiB
// at a time.
bool sameAsFile(const std::string& content, const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::vector<char> buffer(kMiB);
    size_t at = 0;
    while (in) {
        in.read(buffer.data(), static_cast<std::streamsize>(buffer.size()));
        const auto n = static_cast<size_t>(in.gcount());
        if (at + n > content.size() || std::memcmp(content.data() + at, buffer.data(), n) != 0) return false;
        at += n;
    }
    return at == content.size();
}

// The commands the stand-in's process answers for this benchmark.
void addCommands(tenmori::bench::StandInProcess& standIn) {
    // The parallel transfers allowed: the account, its session and the
    // destination folder.
    standIn.on("prepare", [](tenmori::fake::FakeService& service, const std::string& parallel) {
        return service.withState([&](ServiceState& s) {
            const std::string accountId = s.addAccount("bench", "password", "Bench").accountId;
            const std::string sessionId = s.openSession(accountId);
            StorageNode& destination = s.addFolder("", "backup");
            destination.fileType = '9';
            s.putWebFile(tenmori::fake::kMultiplicityFilePath, "<multiplicity>" + parallel + "</multiplicity>");
            return pack({accountId, sessionId, destination.id});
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
    // Destination and local source folder: "" when the destination holds the
    // source's folder with the same files and bytes, else what differs; then
    // everything below the destination is removed, and the runs and their
    // restore points (each a copy of every byte sent) are forgotten.
    standIn.on("check-and-clear", [](tenmori::fake::FakeService& service, const std::string& argument) {
        std::vector<std::string> a;
        unpack(argument, &a);
        const std::string source = a.at(1);
        const std::string name = std::filesystem::path(source).filename().string();
        const auto files = filesBelow(source);
        return service.withState([&](ServiceState& s) {
            std::string differs;
            const StorageNode* top = s.findChild(a[0], name);
            if (top == nullptr) differs = "no folder " + name;
            size_t stored = 0;
            if (top != nullptr) {
                const std::string topPath = s.pathOf(*top);
                for (const StorageNode* node : s.descendants(top->id)) {
                    if (node->folder || !differs.empty()) continue;
                    ++stored;
                    const std::string relative = s.pathOf(*node).substr(topPath.size());
                    if (files.count(relative) == 0 || !sameAsFile(node->content, source + relative)) {
                        differs = "stored file differs: " + relative;
                    }
                }
            }
            if (differs.empty() && stored != files.size()) differs = "stored " + std::to_string(stored) + " files";
            std::vector<std::string> made;
            for (const StorageNode* child : s.children(a[0])) made.push_back(child->id);
            for (const std::string& id : made) s.removeNode(id);
            s.restorePoints.clear();
            s.backupRuns.clear();
            return differs;
        });
    });
}

// A run's steps for the GUI thread, run by the main thread while it waits.
class Steps {
public:
    tenmori::BackupRun::Poster poster() {
        return [this](std::function<void()> step) {
            std::lock_guard lock(mutex_);
            steps_.push_back(std::move(step));
            changed_.notify_all();
        };
    }
    // Runs what arrives until `done` holds; false when that takes longer
    // than `limit`.
    bool runUntil(const std::function<bool()>& done, std::chrono::steady_clock::duration limit) {
        const auto until = Clock::now() + limit;
        for (;;) {
            std::deque<std::function<void()>> ready;
            {
                std::unique_lock lock(mutex_);
                changed_.wait_for(lock, std::chrono::milliseconds(2), [&] { return !steps_.empty(); });
                ready.swap(steps_);
            }
            for (auto& step : ready) step();
            if (ready.empty() && done()) return true;
            if (Clock::now() > until) return false;
        }
    }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<std::function<void()>> steps_;
};

}  // namespace

int main(int argc, char** argv) {
    const int rounds = argc > 1 ? std::atoi(argv[1]) : 3;
    const long fileCount = argc > 2 ? std::atol(argv[2]) : 1000;
    const long fileKiB = argc > 3 ? std::atol(argv[3]) : 64;
    const long largeMiB = argc > 4 ? std::atol(argv[4]) : 1024;
    const int parallel = argc > 5 ? std::atoi(argv[5]) : 4;
    if (rounds < 1 || fileCount < 0 || fileKiB < 0 || largeMiB < 0 || parallel < 1) {
        std::fprintf(stderr, "usage: bench_backup_upload [rounds] [files] [KiB] [large MiB] [parallel]\n");
        return 2;
    }
    char pattern[] = "/tmp/tenmori-bench-backup-XXXXXX";
    if (::mkdtemp(pattern) == nullptr) fail("no temporary folder");
    const std::string root = pattern;
    ::setenv("XDG_DATA_HOME", (root + "/data").c_str(), 1);

    tenmori::fake::FakeService::Options options;
    options.folder = root + "/service";
    tenmori::bench::StandInProcess standIn("bench_backup_upload");
    addCommands(standIn);
    std::string error;
    if (!standIn.start(options, nullptr, &error)) fail(error);
    std::vector<std::string> ids;
    if (!unpack(standIn.call("prepare", std::to_string(parallel)), &ids) || ids.size() != 3) fail("no account");
    const std::string accountId = ids[0];
    const std::string sessionId = ids[1];
    const std::string destinationId = ids[2];
    tenmori::bench::useStandIn(standIn);
    QCoreApplication app(argc, argv);

    tenmori::ConnectSettings settings;
    tenmori::bench::directLine(settings, accountId);
    tenmori::ClientData client;
    tenmori::loadSystemClientData(&client);
    tenmori::LoginData login;
    login.setAccountId(accountId.c_str());
    login.setLoginId("bench");
    login.setSessionId(sessionId.c_str());
    login.setAuthority('0');
    login.setPlan('1');
    tenmori::BackupSettings backupSettings(accountId.c_str());
    backupSettings.setToFolderId(destinationId.c_str());
    backupSettings.setAutoBackupFlg(true);
    backupSettings.setBackupTimingFlg('1');
    // The larger phase's data and its chunks for curl.
    const uint64_t largest =
        std::max(static_cast<uint64_t>(fileCount * fileKiB) * 1024, static_cast<uint64_t>(largeMiB) * kMiB);
    if (!tenmori::bench::roomFor(root, 2 * largest, "bench_backup_upload")) {
        std::filesystem::remove_all(root);
        return 1;
    }
    const CurlReplay curl(standIn.baseUrl(), standIn.caFile(), root);

    struct Phase {
        std::string name;
        double megabytes = 0;
        tenmori::bench::Rounds rounds;
    };
    std::vector<Phase> phases;
    int runs = 0;

    auto runPhase = [&](const std::string& name, int folderCount, long count, size_t bytes) {
        if (count == 0) return;
        const long folders = std::min<long>(folderCount, count);
        const std::string source = root + "/src-" + name + "/" + name;
        for (long i = 0; i < count; ++i) {
            const std::string folder = folders > 1 ? source + "/sub" + std::to_string(i % folders) : source;
            std::filesystem::create_directories(folder);
            if (!tenmori::bench::writeRandomData(folder + "/file" + std::to_string(i) + ".bin", bytes,
                                                 static_cast<uint32_t>(i + 1))) {
                fail("cannot write the test data");
            }
        }
        tenmori::bench::syncFolder(root);
        Phase phase;
        phase.name = name;
        phase.megabytes = static_cast<double>(count) * static_cast<double>(bytes) / kMiB;
        const std::regex uploadPath("/service/qvd/autobackup/([^/]+)/upload");
        const std::regex createPath("/service/qvd/folder/([^/]+)");
        const std::regex runIdOf("<autobackup_id>([^<]*)</autobackup_id>");
        const std::regex fileIdOf("<file_id>([^<]*)</file_id>");
        std::vector<RecordedRequest> sent;
        std::map<std::pair<std::string, std::string>, std::string> chunkFile;  // (relative path, offset) -> file
        std::vector<std::string> ourFolders;  // the ids of the folders we made, in order

        // Ours: a whole run, as the settings window's "run now" makes one.
        auto ours = [&](int) {
            standIn.clearRequests();
            tenmori::HistoryList history;
            tenmori::HistoryData entry;
            char id[40];
            std::snprintf(id, sizeof id, "%032d", ++runs);
            entry.setClientAutobackupId(id);
            entry.setStartAt("20240115090000");
            entry.setFromFolder(source.c_str());
            // A first run each time: no earlier list of this source.
            char added[16];
            std::snprintf(added, sizeof added, "2024010109%04d", runs);
            entry.setFromFileId(added);
            entry.setToFolderId(destinationId.c_str());
            entry.setExecutionType(tenmori::kBackupExecutionManual);
            entry.setStatus('0');
            history.addHistoryData(&entry, '1');
            std::atomic<bool> forceLogout{false};
            tenmori::BackupRunRecords records;
            records.loginData = &login;
            records.backupSettings = &backupSettings;
            records.connectSettings = &settings;
            records.clientData = &client;
            records.forceLogout = &forceLogout;
            records.backupHistoryList = &history;
            Steps steps;
            bool completed = false;
            const auto start = Clock::now();
            std::shared_ptr<tenmori::BackupRun> run =
                tenmori::BackupRun::initWithParam(history.getHistoryData(0), tenmori::kBackupModeManual);
            run->setRecords(records);
            run->setPoster(steps.poster());
            run->setBackupCompletedEvent([&](const QVariant&) { completed = true; }, QVariant());
            run->exec();
            if (!steps.runUntil([&] { return completed && !run->isBusy(); }, kRunLimit)) fail("the run did not end");
            const double took = seconds(start);
            if (run->getCompletionCode() != 0) {
                fail("the run ended with " + std::to_string(run->getCompletionCode()));
            }
            if (sent.empty()) {
                sent = standIn.requests();
                // curl's chunks of files above one chunk, synced before any clock.
                for (const RecordedRequest& request : sent) {
                    if (!std::regex_match(request.path, uploadPath)) continue;
                    std::string relative;
                    for (const auto& part : request.parts) {
                        if (part.name == "file_relative_path") relative = part.content;
                    }
                    const std::string offset = request.header("X-QVD-File-Offset");
                    const std::string local = source + "/" + relative;
                    if (bytes <= static_cast<size_t>(kChunk)) {
                        chunkFile[{relative, offset}] = local;
                        continue;
                    }
                    const std::string piece = root + "/chunks/" + std::to_string(chunkFile.size());
                    std::filesystem::create_directories(root + "/chunks");
                    std::ifstream in(local, std::ios::binary);
                    in.seekg(std::stoll(offset));
                    std::vector<char> buffer(static_cast<size_t>(kChunk));
                    in.read(buffer.data(), kChunk);
                    std::ofstream(piece, std::ios::binary).write(buffer.data(), in.gcount());
                    chunkFile[{relative, offset}] = piece;
                }
                tenmori::bench::syncFolder(root);
                // The folders we made, in order, by parent and name.
                std::vector<std::string> made;
                for (const RecordedRequest& request : sent) {
                    std::smatch match;
                    if (request.method != "POST" || !std::regex_match(request.path, match, createPath)) continue;
                    made.push_back(match[1].str());
                    made.push_back(formValue(request.body, "folder_name"));
                }
                if (!unpack(standIn.call("children", pack(made)), &ourFolders)) fail("no folders");
            }
            const std::string differs = standIn.call("check-and-clear", pack({destinationId, source}));
            if (!differs.empty()) fail("our run: " + differs);
            standIn.clearRequests();
            return took;
        };

        // curl: our run's requests again, in order, with its own run id and
        // folder ids put in; the chunks with our parallelism.
        auto theirs = [&](int) {
            const auto start = Clock::now();
            std::map<std::string, std::string> folderId = {{destinationId, destinationId}};
            std::string runId;
            // The requests before the uploads, one after the other in one
            // process; each answer ends with a mark, so that a folder's new id
            // is read from its own answer.
            Job setup;
            std::vector<std::string> madeFor;  // per request of `setup`: the folder of ours it makes, or ""
            auto addSetup = [&](const RecordedRequest& request, const std::string& target, const std::string& ourId) {
                curl.add(&setup, request, target, "", "");
                setup.config += std::string("write-out = \"") + kAnswerEnd + "\"\n";
                madeFor.push_back(ourId);
            };
            auto flush = [&] {
                if (setup.config.empty()) return;
                setup.stdoutPath = root + "/setup.out";
                if (!curl.run({setup}, 1)) fail("curl failed");
                const std::string out = readAll(setup.stdoutPath);
                size_t at = 0;
                for (const std::string& ourId : madeFor) {
                    const size_t end = out.find(kAnswerEnd, at);
                    if (end == std::string::npos) fail("curl's answers are missing");
                    const std::string answer = out.substr(at, end - at);
                    at = end + std::strlen(kAnswerEnd);
                    std::smatch match;
                    if (runId.empty() && std::regex_search(answer, match, runIdOf)) runId = match[1].str();
                    if (ourId.empty()) continue;
                    if (!std::regex_search(answer, match, fileIdOf)) fail("curl did not make a folder");
                    folderId[ourId] = match[1].str();
                }
                madeFor.clear();
                setup = Job();
            };
            size_t made = 0;
            std::vector<Job> fileJobs;
            std::map<std::string, size_t> jobOfFile;
            Job last;
            std::vector<const RecordedRequest*> uploads;
            for (const RecordedRequest& request : sent) {
                std::smatch match;
                if (std::regex_match(request.path, match, uploadPath)) {
                    uploads.push_back(&request);
                } else if (request.path == "/service/qvd/autobackup/end") {
                    flush();
                    RecordedRequest end = request;
                    for (auto& [header, value] : end.headers) {
                        if (header == "X-QVD-Autobackup-id") value = runId;
                    }
                    curl.add(&last, end, request.target, "", "");
                } else if (request.method == "POST" && std::regex_match(request.path, match, createPath)) {
                    if (folderId.count(match[1].str()) == 0) flush();
                    if (made >= ourFolders.size()) fail("more folders than we made");
                    addSetup(request, "/service/qvd/folder/" + folderId.at(match[1].str()), ourFolders[made++]);
                } else {
                    addSetup(request, request.target, "");
                }
            }
            flush();
            for (const RecordedRequest* request : uploads) {
                std::smatch match;
                std::regex_match(request->path, match, uploadPath);
                std::string relative;
                for (const auto& part : request->parts) {
                    if (part.name == "file_relative_path") relative = part.content;
                }
                RecordedRequest upload = *request;
                for (auto& [header, value] : upload.headers) {
                    if (header == "X-QVD-Autobackup-id") value = runId;
                }
                auto [it, added] = jobOfFile.emplace(relative, jobOfFile.size());
                const size_t job = bytes > static_cast<size_t>(kChunk) ? 0 : it->second % static_cast<size_t>(parallel);
                if (fileJobs.size() <= job) fileJobs.resize(job + 1);
                curl.add(&fileJobs[job], upload, "/service/qvd/autobackup/" + folderId.at(match[1].str()) + "/upload",
                         chunkFile.at({relative, request->header("X-QVD-File-Offset")}), "");
            }
            if (!curl.run(fileJobs, parallel)) fail("curl failed");
            if (!last.config.empty() && !curl.run({last}, 1)) fail("curl failed");
            const double took = seconds(start);
            const std::string differs = standIn.call("check-and-clear", pack({destinationId, source}));
            if (!differs.empty()) fail("curl's run: " + differs);
            standIn.clearRequests();
            return took;
        };
        tenmori::bench::alternate(&phase.rounds, rounds, ours, theirs);
        phases.push_back(std::move(phase));
        std::filesystem::remove_all(root + "/src-" + name);
        std::filesystem::remove_all(root + "/chunks");
    };

    runPhase("files", 10, fileCount, static_cast<size_t>(fileKiB) * 1024);
    runPhase("large", 1, largeMiB > 0 ? 1 : 0, static_cast<size_t>(largeMiB) * kMiB);

    const double standInPeak = standIn.peakMiB();
    standIn.stop();
    std::filesystem::remove_all(root);
    std::printf(
        "backup runs: %ld x %ld KiB in ten folders; one file of %ld MiB; %d transfers; %d rounds; the "
        "stand-in in its own process (peak %.0f MiB)\n",
        fileCount, fileKiB, largeMiB, parallel, rounds, standInPeak);
    std::printf("%-16s %10s %10s %12s %12s\n", "phase", "ours s", "curl s", "ours MiB/s", "curl MiB/s");
    for (const Phase& p : phases) {
        std::printf("%-16s %10.2f %10.2f %12.1f %12.1f\n", p.name.c_str(), p.rounds.bestOurs(), p.rounds.bestTheirs(),
                    p.megabytes / p.rounds.bestOurs(), p.megabytes / p.rounds.bestTheirs());
    }
    for (const Phase& p : phases) {
        tenmori::bench::printRatio(("backup " + p.name + " ours / curl").c_str(), p.rounds, 0.8);
    }
    return 0;
}
