// Times what a backup run does on the local disk before it sends anything,
// on a tree that has not changed since the earlier run: the scan of the
// source (searchTargetFile, with the run's file list written), the
// comparison with the earlier run (makeHistoryBackupFileList, with the
// merged list written) and the per-entry decision (a fresh stat and
// setTarget). Outside anchors on the same tree in the same run: find(1)
// printing each entry's path, size and time, and, when rsync is installed,
// its dry run against a copy of the tree. Prints the times and the ratio
// find time / our time (goal: at least 0.5).
//
//   bench_backup_scan [folders] [files per folder]      (default 1000 100)
//
// The earlier run is written through the storage layer before the clock
// starts; every side runs five times from a warm cache and its best round
// counts.
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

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
// Each side's best of this many rounds counts.
constexpr int kRounds = 5;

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
    tenmori::FileList folders;
    tenmori::FileList files;
    tenmori::ErrorInfo info;
    if (tenmori::getFileList(&folders, &files, source.c_str(), false, true, &info) != 0) return false;
    const std::string prefix = std::filesystem::path(source).parent_path().string();
    tenmori::BackupFileList list;
    for (const tenmori::FileList* items : {&folders, &files}) {
        for (const auto& item : *items) {
            tenmori::BackupFileData entry;
            entry.setFromFileData(item.get(), prefix.c_str());
            entry.setStatus('1');
            list.addBackupFileData(&entry);
        }
    }
    const std::string id = "eeeeeeeeeeeeeeeeeeeeeeeeeeeeeeee";
    if (tenmori::saveBackupHistoryDetailList(&list, kAccount, id.c_str()) != 0) return false;
    const tenmori::HistoryData earlier = runEntry(id, source, '1');
    history->addHistoryData(&earlier, '2');
    return tenmori::saveBackupHistoryList(history, kAccount) == 0;
}

}  // namespace

int main(int argc, char** argv) {
    const int folders = argc > 1 ? std::atoi(argv[1]) : 1000;
    const int filesPerFolder = argc > 2 ? std::atoi(argv[2]) : 100;
    const char* tmp = std::getenv("TMPDIR");
    const std::filesystem::path base =
        std::filesystem::path(tmp != nullptr ? tmp : "/tmp") / ("tenmori-bench-backup-" + std::to_string(::getpid()));
    const std::filesystem::path source = base / "src";
    // The client's files go below the bench folder.
    ::setenv("XDG_DATA_HOME", (base / "data").c_str(), 1);
    ::setenv("XDG_RUNTIME_DIR", (base / "runtime").c_str(), 1);
    std::filesystem::create_directories(base / "runtime");
    std::filesystem::permissions(base / "runtime", std::filesystem::perms::owner_all);
    for (int f = 0; f < folders; ++f) {
        const std::filesystem::path folder = source / ("folder" + std::to_string(f / 100)) / ("f" + std::to_string(f));
        std::filesystem::create_directories(folder);
        for (int i = 0; i < filesPerFolder; ++i) std::ofstream(folder / ("file" + std::to_string(i) + ".txt")) << i;
    }

    tenmori::BackupSettings settings(kAccount);
    settings.setToFolderId(kDestination);
    tenmori::HistoryList history;
    if (!writeEarlierRun(source.string(), &history)) {
        std::printf("the earlier run could not be written\n");
        return 1;
    }
    const bool rsync = !run("command -v rsync").empty();
    if (rsync) run("cp -a '" + source.string() + "' '" + (base / "copy").string() + "'");

    const std::string find = "find '" + source.string() + "' -printf '%p %s %T@\\n' | wc -l";
    const std::string rsyncCommand =
        "rsync -an --out-format=%n '" + source.string() + "/' '" + (base / "copy").string() + "/' | wc -l";
    run(find);  // warm the cache

    double ours = 1e9;
    double theirs = 1e9;
    double rsyncTime = 1e9;
    long long entries = 0;
    long long unchanged = 0;
    long long findCount = 0;
    for (int round = 0; round < kRounds; ++round) {
        history.clear();
        tenmori::getBackupHistoryList(&history, kAccount, -1, -1);
        const tenmori::HistoryData current =
            runEntry("cccccccccccccccccccccccc" + std::to_string(10000000 + round), source.string(), '0');
        history.addHistoryData(&current, '1');
        tenmori::BackupRunRecords records;
        records.backupSettings = &settings;
        records.backupHistoryList = &history;
        const std::shared_ptr<tenmori::BackupRun> backup =
            tenmori::BackupRun::initWithParam(history.getHistoryData(0), '1');
        backup->setRecords(records);
        backup->prepare();

        auto start = std::chrono::steady_clock::now();
        tenmori::ErrorInfo info;
        if (backup->scanSource(&info) != 0 || backup->compareWithEarlierRuns() != 0) {
            std::printf("scan or comparison failed\n");
            return 1;
        }
        entries = backup->fileCount();
        unchanged = 0;
        for (int64_t i = 0; i < entries; ++i) {
            char status = 0;
            backup->decideEntry(i, &info, &status);
            unchanged += status == '4' ? 1 : 0;
        }
        ours = std::min(ours, seconds(start));

        start = std::chrono::steady_clock::now();
        findCount = std::atoll(run(find).c_str()) - 1;  // find lists the top folder too
        theirs = std::min(theirs, seconds(start));
        if (rsync) {
            start = std::chrono::steady_clock::now();
            run(rsyncCommand);
            rsyncTime = std::min(rsyncTime, seconds(start));
        }
    }
    std::filesystem::remove_all(base);

    const bool same = entries == findCount && unchanged == static_cast<long long>(folders) * filesPerFolder;
    std::printf("scan, comparison and decision %.3f s, find %.3f s on %lld entries (%lld files unchanged); counts %s\n",
                ours, theirs, entries, unchanged, same ? "equal" : "DIFFER");
    if (rsync) {
        std::printf("rsync -an against a copy %.3f s; ratio rsync time / our time: %.2f\n", rsyncTime,
                    rsyncTime / ours);
    } else {
        std::printf("rsync is not installed: no second anchor\n");
    }
    std::printf("speed ratio (find time / our time): %.2f\n", theirs / ours);
    return same ? 0 : 1;
}
