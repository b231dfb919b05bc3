// Times what a backup run does on the local disk before it sends anything,
// on a tree that has not changed since the earlier run: the scan of the
// source (searchTargetFile, with the run's file list written), the
// comparison with the earlier run (makeHistoryBackupFileList, with the
// merged list written) and the per-entry decision (decideEntry). The outside
// anchor on the same tree in the same run: find(1) looking at every entry and
// printing its path, size and time. Each round times both sides one after
// the other, the side that goes first alternating; the ratio of a round is
// find's time / ours (goal: at least 0.8 at the median), printed as min /
// median / max over the rounds, with our phases and the memory our side
// takes per entry at its peak (goal: at most 512 bytes). Each goal gets a
// verdict line ("ok", "BELOW GOAL", "ABOVE GOAL") that scripts/bench
// repeats in its summary.
//
//   bench_backup_scan [entries ...]      (default 10000 100000)
//
// Each size is a tree of folders of 100 empty files, 100 folders to a folder
// one level up, made below $TENMORI_BENCH_TREE when set (a memory file
// system holds a million files quickly), else beside the client's files
// below $TMPDIR. The earlier run is written through the storage layer
// before the clock starts; the tree is read once before the first round.
#include <fcntl.h>
#include <malloc.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "BenchSupport.h"
#include "backup/BackupRun.h"
#include "core/BackupFileList.h"
#include "core/ErrorInfo.h"
#include "core/FileHelpers.h"
#include "core/FileList.h"
#include "core/HistoryList.h"
#include "storage/BackupSettings.h"
#include "storage/HistoryDetailFiles.h"
#include "storage/HistoryFiles.h"

namespace {

constexpr char kAccount[] = "benchaccount";
constexpr char kAddDate[] = "20240101090000";
constexpr char kDestination[] = "0123456789abcdef0123456789abcdef";
constexpr int kRounds = 5;
constexpr int kFilesPerFolder = 100;
constexpr double kGoalRatio = 0.8;          // find time / ours, at the median
constexpr double kGoalBytesPerEntry = 512;  // our peak memory per entry

using tenmori::bench::run;
using tenmori::bench::seconds;

tenmori::HistoryData runEntry(const std::string& id, const std::string& source, char status) {
    tenmori::HistoryData entry;
    entry.setClientAutobackupId(id.c_str());
    entry.setStartAt("20240115090000");
    entry.setFromFolder(source.c_str());
    entry.setFromFileId(kAddDate);
    entry.setToFolderId(kDestination);
    entry.setExecutionType('1');
    entry.setStatus(status);
    return entry;
}

// The earlier run as a completed run leaves it: every entry done.
bool writeEarlierRun(const std::string& source, tenmori::HistoryList* history) {
    tenmori::BackupFileList list;
    {
        tenmori::FileList folders;
        tenmori::FileList files;
        tenmori::ErrorInfo info;
        if (tenmori::getFileList(&folders, &files, source.c_str(), false, true, &info) != 0) return false;
        const std::string prefix = std::filesystem::path(source).parent_path().string();
        for (const tenmori::FileList* items : {&folders, &files}) {
            for (const auto& item : *items) {
                tenmori::BackupFileData entry;
                entry.setFromFileData(item.get(), prefix.c_str());
                entry.setStatus('1');
                list.addBackupFileData(&entry);
            }
        }
    }
    const std::string id(32, 'e');
    if (tenmori::saveBackupHistoryDetailList(&list, kAccount, id.c_str()) != 0) return false;
    const tenmori::HistoryData earlier = runEntry(id, source, '1');
    history->addHistoryData(&earlier, '2');
    return tenmori::saveBackupHistoryList(history, kAccount) == 0;
}

void makeTree(const std::filesystem::path& source, long long entries) {
    const long long folders = std::max<long long>(1, entries / kFilesPerFolder);
    for (long long f = 0; f < folders; ++f) {
        std::string group("group");
        group += std::to_string(f / 100);
        std::string name("f");
        name += std::to_string(f);
        const std::filesystem::path folder = source / group / name;
        std::filesystem::create_directories(folder);
        for (int i = 0; i < kFilesPerFolder; ++i) {
            std::string file("file");
            file += std::to_string(i);
            file += ".txt";
            const int fd = ::open((folder / file).c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
            if (fd >= 0) ::close(fd);
        }
    }
}

struct Ours {
    double total = 0;
    double scan = 0;
    double comparison = 0;
    double decision = 0;
    long long entries = 0;
    long long unchanged = 0;
};

bool runOurs(const std::string& source, tenmori::BackupSettings* settings, int round, Ours* out) {
    tenmori::HistoryList history;
    tenmori::getBackupHistoryList(&history, kAccount, -1, -1);
    std::string id(24, 'c');
    id += std::to_string(10000000 + round);
    const tenmori::HistoryData current = runEntry(id, source, '0');
    history.addHistoryData(&current, '1');
    tenmori::BackupRunRecords records;
    records.backupSettings = settings;
    records.backupHistoryList = &history;
    const std::shared_ptr<tenmori::BackupRun> backup =
        tenmori::BackupRun::initWithParam(history.getHistoryData(0), '1');
    backup->setRecords(records);
    backup->prepare();

    const auto start = std::chrono::steady_clock::now();
    tenmori::ErrorInfo info;
    if (backup->scanSource(&info) != 0) return false;
    out->scan = seconds(start);
    if (backup->compareWithEarlierRuns() != 0) return false;
    out->comparison = seconds(start) - out->scan;
    out->entries = backup->fileCount();
    out->unchanged = 0;
    for (int64_t i = 0; i < out->entries; ++i) {
        char status = 0;
        backup->decideEntry(i, &info, &status);
        out->unchanged += status == '4' ? 1 : 0;
    }
    out->total = seconds(start);
    out->decision = out->total - out->scan - out->comparison;
    return true;
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// One size: false when a side failed or the counts differ.
bool measure(const std::filesystem::path& base, const std::filesystem::path& source, long long wanted,
             tenmori::BackupSettings* settings) {
    std::filesystem::remove_all(base / "data");
    std::filesystem::remove_all(source);
    makeTree(source, wanted);
    tenmori::HistoryList history;
    if (!writeEarlierRun(source.string(), &history)) {
        std::printf("the earlier run could not be written\n");
        return false;
    }
    std::string find("find '");
    find += source.string();
    find += "' -printf '%p %s %T@\\n' | wc -l";
    run(find);  // the tree in the cache

    tenmori::bench::Rounds rounds;
    std::vector<double> ourTimes;
    std::vector<double> findTimes;
    Ours ours;
    Ours best;
    best.total = 1e9;
    long long findCount = 0;
    double bytesPerEntry = -1;
    for (int round = 0; round < kRounds; ++round) {
        double theirs = 0;
        auto timeFind = [&] {
            const auto start = std::chrono::steady_clock::now();
            findCount = std::atoll(run(find).c_str()) - 1;  // find lists the top folder too
            theirs = seconds(start);
        };
        if (round % 2 == 1) timeFind();
        ::malloc_trim(0);
        const long peakStart = round == 0 ? tenmori::bench::startPeakMeasurement() : -1;
        if (!runOurs(source.string(), settings, round, &ours)) {
            std::printf("scan, comparison or decision failed\n");
            return false;
        }
        if (round == 0) {
            const double rise = tenmori::bench::peakRiseMiB(peakStart);
            if (rise >= 0 && ours.entries > 0) bytesPerEntry = rise * 1024 * 1024 / static_cast<double>(ours.entries);
        }
        if (round % 2 == 0) timeFind();
        rounds.add(ours.total, theirs);
        ourTimes.push_back(ours.total);
        findTimes.push_back(theirs);
        if (ours.total < best.total) best = ours;
    }
    const long long files = ours.unchanged;
    // Every file unchanged, every entry seen by both sides.
    const bool counted = ours.entries == findCount && files == ours.entries - (ours.entries / (kFilesPerFolder + 1)) -
                                                                   ((ours.entries / (kFilesPerFolder + 1) + 99) / 100);
    std::printf(
        "%lld entries (%lld files unchanged; find counts %lld): ours %.3f s (scan %.3f, comparison %.3f, "
        "decision %.3f), find %.3f s (medians)\n",
        ours.entries, files, findCount, median(ourTimes), best.scan, best.comparison, best.decision, median(findTimes));
    // The verdict lines scripts/bench collects.
    const std::string what = std::to_string(ours.entries) + " entries, find time / ours";
    tenmori::bench::printRatio(what.c_str(), rounds, kGoalRatio);
    if (bytesPerEntry >= 0) {
        std::printf("goal: memory of %lld entries %.0f bytes per entry (goal <= %.0f) %s\n", ours.entries,
                    bytesPerEntry, kGoalBytesPerEntry, bytesPerEntry <= kGoalBytesPerEntry ? "ok" : "ABOVE GOAL");
    } else {
        std::printf("goal: memory of %lld entries not measured (the peak cannot be set back here)\n", ours.entries);
    }
    if (!counted) std::printf("the counts DIFFER\n");
    return counted;
}

}  // namespace

int main(int argc, char** argv) {
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    std::vector<long long> sizes;
    for (int i = 1; i < argc; ++i) sizes.push_back(std::atoll(argv[i]));
    if (sizes.empty()) sizes = {10000, 100000};
    const char* tmp = std::getenv("TMPDIR");
    std::string folder("tenmori-bench-backup-");
    folder += std::to_string(::getpid());
    const std::filesystem::path base = std::filesystem::path(tmp != nullptr ? tmp : "/tmp") / folder;
    // The client's files go below the bench folder.
    ::setenv("XDG_DATA_HOME", (base / "data").c_str(), 1);
    ::setenv("XDG_RUNTIME_DIR", (base / "runtime").c_str(), 1);
    std::filesystem::create_directories(base / "runtime");
    std::filesystem::permissions(base / "runtime", std::filesystem::perms::owner_all);
    tenmori::BackupSettings settings(kAccount);
    settings.setToFolderId(kDestination);
    std::printf("load average before: %s", run("cut -d' ' -f1-3 /proc/loadavg").c_str());
    const char* treeBase = std::getenv("TENMORI_BENCH_TREE");
    const std::filesystem::path source =
        treeBase != nullptr ? std::filesystem::path(treeBase) / (folder + "-src") : base / "src";
    std::printf("tree below %s\n", source.parent_path().c_str());
    bool ok = true;
    for (long long size : sizes) ok = measure(base, source, size, &settings) && ok;
    std::printf("load average after: %s", run("cut -d' ' -f1-3 /proc/loadavg").c_str());
    std::filesystem::remove_all(source);
    std::filesystem::remove_all(base);
    return ok ? 0 : 1;
}
