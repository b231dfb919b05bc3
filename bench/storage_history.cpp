// Saves and loads a backup run's file list and a merged backup list of
// 100,000 and 1,000,000 entries, and reports the seconds (min / median / max
// of several runs) and the peak memory of each step, in MiB and in bytes per
// entry, with the machine's load average before and after.
// Goals: each load within four times `cp` of the same file (the ratio of
// alternating rounds of both, as the "ratio:" lines give it: an absolute
// time is not stable on a shared machine), and linear growth (ten times the
// entries cost at most twelve times the median time). Each step runs in a
// child process of its own, so that its peak memory is its own.
// Beside the ratio lines of each size stands what they rest on: the
// machine's transparent-huge-page mode and what touching fresh memory of
// the loaded list's size costs, plain and advised for huge pages (a load
// fills that much memory: where a page fault is dear and huge pages are not
// granted, the ratio follows the faults, not the reading).
//
// usage: bench_storage_history [entries...]
// The figure of the goal, on two cores with the machine's default settings:
//   taskset -c 0,1 scripts/bench storage_history

#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "BenchSupport.h"
#include "core/BackupFileData.h"
#include "core/BackupFileList.h"
#include "storage/HistoryDetailFiles.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr char kAccount[] = "benchaccount";
const char kAll[7] = {'0', 0, 0, 0, 0, 0, 0};

void fill(tenmori::BackupFileList* list, long count) {
    list->reserveItems(static_cast<size_t>(count));
    tenmori::BackupFileData entry;
    char name[48], id[32], relative[128], path[192], backup[192];
    for (long i = 0; i < count; ++i) {
        std::snprintf(name, sizeof name, "file-%07ld.dat", i);
        std::snprintf(id, sizeof id, "f%ld", i * 7919);
        std::snprintf(relative, sizeof relative, "Documents/project/sub%ld/%s", i % 997, name);
        std::snprintf(path, sizeof path, "/home/user/%s", relative);
        std::snprintf(backup, sizeof backup, "backup/%s", relative);
        entry.setFileId(id);
        entry.setFilePath(path);
        entry.setFileName(name);
        entry.setFileSize(i * 37);
        entry.setAtime(1700000000 + i);
        entry.setMtime(1700000000 + i / 2);
        entry.setFileRelativePath(relative);
        entry.setBackupRelativePath(backup);
        entry.setTargetFlg(i % 3 == 0);
        entry.setStatus('5');
        list->addBackupFileData(&entry);
    }
}

// Each size has a run and a merged list of its own, so that all sizes'
// files are there at once.
std::string runIdFor(long entries) {
    char id[40];
    std::snprintf(id, sizeof id, "%032ld", entries);
    return id;
}

std::string suffixFor(long entries) {
    char suffix[40];
    std::snprintf(suffix, sizeof suffix, "_%014ld.dat", entries);
    return suffix;
}

std::string runListPath(const std::string& root, long entries) {
    return root + "/OKT varn/KorviTenmoriZAR_Tool/" + kAccount + "/" + runIdFor(entries) +
           "/QVDBackupHistoryFileList.dat";
}

std::string mergedPath(const std::string& root, long entries) {
    return root + "/OKT varn/KorviTenmoriZAR_Tool/" + kAccount + "/QVDBackupHistoryFileMergedList" + suffixFor(entries);
}

struct Measure {
    std::vector<double> seconds;  // sorted by finish()
    long peakKiB = 0;
    bool ok = true;

    void add(double took, long peak, bool good) {
        seconds.push_back(took);
        peakKiB = std::max(peakKiB, peak);
        ok = ok && good;
    }
    void finish() {
        std::sort(seconds.begin(), seconds.end());
        ok = ok && !seconds.empty();
    }
    double min() const { return seconds.front(); }
    double median() const {
        const size_t n = seconds.size();
        return n % 2 == 1 ? seconds[n / 2] : (seconds[n / 2 - 1] + seconds[n / 2]) / 2;
    }
    double max() const { return seconds.back(); }
};

// Runs `step` in a child; the child writes the seconds of the timed part
// into the pipe. Its peak memory in KiB goes to *peakKiB; false when it failed.
bool onceInChild(const std::function<double()>& step, double* seconds, long* peakKiB) {
    int fds[2];
    if (::pipe(fds) != 0) return false;
    pid_t pid = ::fork();
    if (pid == 0) {
        ::close(fds[0]);
        double took = step();
        if (::write(fds[1], &took, sizeof took) != sizeof took) ::_exit(2);
        ::_exit(took < 0 ? 1 : 0);
    }
    ::close(fds[1]);
    *seconds = -1;
    if (::read(fds[0], seconds, sizeof *seconds) != sizeof *seconds) *seconds = -1;
    ::close(fds[0]);
    int status = 0;
    struct rusage usage {};
    ::wait4(pid, &status, 0, &usage);
    *peakKiB = usage.ru_maxrss;
    return WIFEXITED(status) && WEXITSTATUS(status) == 0 && *seconds >= 0;
}

// One run of `step` in a child, added to *m; its seconds (-1: failed).
double onceInto(Measure* m, const std::function<double()>& step) {
    double took = -1;
    long peak = 0;
    const bool ok = onceInChild(step, &took, &peak);
    m->add(took, peak, ok);
    return took;
}

double since(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

// The seconds of `cp from to` (the copy removed again); -1 when it fails.
double copySeconds(const std::string& from, const std::string& to) {
    const char* argv[] = {"cp", from.c_str(), to.c_str(), nullptr};
    auto start = Clock::now();
    pid_t pid = 0;
    int status = 0;
    const bool copied = ::posix_spawnp(&pid, "cp", nullptr, nullptr, const_cast<char* const*>(argv), environ) == 0 &&
                        ::waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
    const double took = since(start);
    std::error_code ec;
    std::filesystem::remove(to, ec);
    return copied ? took : -1;
}

// A load and `cp` of the file it reads, one of each per round.
struct Load {
    Measure measure;
    Measure cp;
    tenmori::bench::Rounds againstCp;
};

// One round of a load against cp; which goes first alternates with the round.
void loadRound(Load* load, const std::function<double()>& step, const std::string& file, const std::string& copy,
               int round) {
    auto cp = [&] {
        const double took = copySeconds(file, copy);
        load->cp.add(took, 0, took >= 0);
        return took;
    };
    double ours = 0;
    double theirs = 0;
    if (round % 2 == 0) {
        ours = onceInto(&load->measure, step);
        theirs = cp();
    } else {
        theirs = cp();
        ours = onceInto(&load->measure, step);
    }
    load->againstCp.add(ours, theirs);
}

// The largest size runs each step this many times, smaller sizes
// proportionally more often (up to kMaxRuns). The sizes take turns, so that
// the medians of all sizes come from the same stretch of time: a busy minute
// of the machine does not decide the growth ratio.
constexpr int kRuns = 5;
// A load takes at most this many times `cp` of its file.
constexpr double kLoadGoal = 4.0;
constexpr int kMaxRuns = 15;

struct Row {
    long entries = 0;
    int runs = 0;
    Measure saveRun, saveMerged;
    Load loadRun, loadMerged;
    long long fileBytes = 0;
};

// One run of each step of the row's size.
void runRound(Row* row, const std::string& root, int round) {
    const long entries = row->entries;
    const std::string runId = runIdFor(entries);
    const std::string suffix = suffixFor(entries);
    const std::string merged = mergedPath(root, entries);
    const std::string copy = root + "/copy.dat";
    onceInto(&row->saveRun, [&] {
        tenmori::BackupFileList list;
        fill(&list, entries);
        auto start = Clock::now();
        int code = tenmori::saveBackupHistoryDetailList(&list, kAccount, runId.c_str());
        return code == 0 ? since(start) : -1.0;
    });
    loadRound(
        &row->loadRun,
        [&] {
            tenmori::BackupFileList list;
            auto start = Clock::now();
            int code = tenmori::getBackupHistoryDetailList(&list, kAccount, runId.c_str(), kAll, kAll, -1, -1);
            return code == 0 && list.getCount() == entries ? since(start) : -1.0;
        },
        runListPath(root, entries), copy, round);
    onceInto(&row->saveMerged, [&] {
        tenmori::BackupFileList list;
        fill(&list, entries);
        auto start = Clock::now();
        int code = tenmori::saveBackupHistorySeikikaDetailList(&list, merged.c_str(), kAccount, runId.c_str());
        return code == 0 ? since(start) : -1.0;
    });
    loadRound(
        &row->loadMerged,
        [&] {
            tenmori::BackupFileList list;
            std::string path;
            auto start = Clock::now();
            int code =
                tenmori::getBackupHistoryMergedList_New(&list, suffix.c_str(), kAll, &path, kAccount, kAll, -1, -1);
            return code == 0 && list.getCount() == entries ? since(start) : -1.0;
        },
        merged, copy, round);
    std::error_code ec;
    row->fileBytes = static_cast<long long>(std::filesystem::file_size(runListPath(root, entries), ec));
}

void print(const char* what, const Measure& m, long entries = 0) {
    if (!m.ok) {
        std::printf("  %-18s FAILED\n", what);
        return;
    }
    std::printf("  %-18s %7.3f / %7.3f / %7.3f s", what, m.min(), m.median(), m.max());
    if (entries > 0) {
        std::printf("   peak %7.1f MiB (%4.0f bytes per entry)", m.peakKiB / 1024.0,
                    m.peakKiB * 1024.0 / static_cast<double>(entries));
    }
    std::printf("\n");
}

std::string loadAverage() {
    std::ifstream in("/proc/loadavg");
    std::string one, five, fifteen;
    in >> one >> five >> fifteen;
    return one + " " + five + " " + fifteen;
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<long> sizes;
    for (int i = 1; i < argc; ++i) sizes.push_back(std::atol(argv[i]));
    if (sizes.empty()) sizes = {100000, 1000000};

    char pattern[] = "/tmp/tenmori-bench-XXXXXX";
    if (::mkdtemp(pattern) == nullptr) return 1;
    const std::string root = pattern;
    std::filesystem::create_directories(root + "/work");
    ::setenv("XDG_DATA_HOME", root.c_str(), 1);
    if (::chdir((root + "/work").c_str()) != 0) return 1;

    std::printf("load average before: %s (%u cores)\n", loadAverage().c_str(), std::thread::hardware_concurrency());
    std::printf("seconds: min / median / max of the runs\n");
    std::vector<Row> rows;
    long largest = 1;
    for (long entries : sizes) largest = std::max(largest, entries);
    int rounds = 0;
    for (long entries : sizes) {
        Row row;
        row.entries = entries;
        row.runs = static_cast<int>(std::min<long>(kMaxRuns, kRuns * std::max(1L, largest / std::max(1L, entries))));
        rounds = std::max(rounds, row.runs);
        rows.push_back(row);
    }
    // A size with fewer runs takes its turns spread over all the rounds.
    for (int round = 0; round < rounds; ++round) {
        for (Row& row : rows) {
            const int done = round * row.runs / rounds;
            if ((round + 1) * row.runs / rounds > done) runRound(&row, root, done);
        }
    }
    bool failed = false;
    for (Row& row : rows) {
        for (Measure* m : {&row.saveRun, &row.loadRun.measure, &row.loadRun.cp, &row.saveMerged,
                           &row.loadMerged.measure, &row.loadMerged.cp}) {
            m->finish();
        }
        const long entries = row.entries;
        std::printf("%ld entries (run list %.1f MiB):\n", entries, row.fileBytes / 1048576.0);
        print("save run list", row.saveRun, entries);
        print("load run list", row.loadRun.measure, entries);
        print("save merged list", row.saveMerged, entries);
        print("load merged list", row.loadMerged.measure, entries);
        print("cp of the run list", row.loadRun.cp);
        print("cp of merged list", row.loadMerged.cp);
        for (const auto& [what, load] :
             {std::pair{"load run list", &row.loadRun}, {"load merged list", &row.loadMerged}}) {
            if (!load->measure.ok || !load->cp.ok) continue;
            const std::string label = std::string(what) + " / cp, " + std::to_string(entries);
            tenmori::bench::printRatio(label.c_str(), load->againstCp, kLoadGoal, false);
        }
        if (row.loadRun.measure.ok) {
            const size_t bytes = static_cast<size_t>(row.loadRun.measure.peakKiB) * 1024;
            std::printf("ratio basis, %ld: %s\n", entries, tenmori::bench::freshMemoryLine(bytes).c_str());
        }
        failed = failed || !row.saveRun.ok || !row.loadRun.measure.ok || !row.saveMerged.ok ||
                 !row.loadMerged.measure.ok || !row.loadRun.cp.ok || !row.loadMerged.cp.ok;
    }
    // Growth between consecutive sizes, scaled to ten times the entries.
    for (size_t i = 1; i < rows.size(); ++i) {
        const double factor = static_cast<double>(rows[i].entries) / rows[i - 1].entries;
        std::printf("growth %ld -> %ld entries (%.0fx), goal at most %.1fx:\n", rows[i - 1].entries, rows[i].entries,
                    factor, factor * 1.2);
        auto growth = [&](const char* what, const Measure& a, const Measure& b) {
            const double ratio = a.ok && b.ok && a.median() > 0 ? b.median() / a.median() : 0;
            const bool ok = ratio <= factor * 1.2;
            std::printf("  %-18s %6.2fx  %s\n", what, ratio, ok ? "ok" : "ABOVE GOAL");
        };
        growth("save run list", rows[i - 1].saveRun, rows[i].saveRun);
        growth("load run list", rows[i - 1].loadRun.measure, rows[i].loadRun.measure);
        growth("save merged list", rows[i - 1].saveMerged, rows[i].saveMerged);
        growth("load merged list", rows[i - 1].loadMerged.measure, rows[i].loadMerged.measure);
    }
    std::printf("load average after: %s\n", loadAverage().c_str());
    std::error_code ec;
    std::filesystem::remove_all(root, ec);
    return failed ? 1 : 0;
}
