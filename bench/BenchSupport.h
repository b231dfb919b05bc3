#pragma once

// What the benchmarks share: a stopwatch reading, running an outside tool
// through the shell, test data files written to the disk before anything is
// timed, the times of both sides over alternating rounds with their ratio,
// the process's peak memory, and what fresh memory costs on the machine.

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace tenmori::bench {

// Seconds since `start`.
inline double seconds(const std::chrono::steady_clock::time_point& start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Runs `command` through the shell and gives its standard output.
inline std::string run(const std::string& command) {
    std::string out;
    FILE* pipe = ::popen(command.c_str(), "r");
    if (pipe == nullptr) return out;
    char buffer[256];
    while (std::fgets(buffer, sizeof buffer, pipe) != nullptr) out += buffer;
    ::pclose(pipe);
    return out;
}

// True when the file system of `path` has room for `bytes` more and still
// 1 GiB to spare for whoever else works on the machine; otherwise says so
// on standard error.
inline bool roomFor(const std::string& path, uint64_t bytes, const char* benchName) {
    constexpr uint64_t kSpare = 1ull << 30;
    struct statvfs fs {};
    if (::statvfs(path.c_str(), &fs) != 0) return true;  // unknown: let the writes tell
    const uint64_t free = static_cast<uint64_t>(fs.f_bavail) * fs.f_frsize;
    if (free >= bytes + kSpare) return true;
    std::fprintf(stderr, "%s: needs %.1f GiB free in %s and 1 GiB to spare, has %.1f GiB\n", benchName,
                 static_cast<double>(bytes) / (1ull << 30), path.c_str(), static_cast<double>(free) / (1ull << 30));
    return false;
}

// Writes what is still waiting in the page cache for the file system of
// `path` to the disk, so that the next timed step does not pay for it;
// false when it cannot.
inline bool syncFolder(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    const bool synced = ::syncfs(fd) == 0;
    ::close(fd);
    return synced;
}

// Writes `bytes` of pseudo-random data to `path` a MiB at a time, different
// for each `seed`, and syncs it to the disk, so that no timed step later
// pays for its dirty pages; false when the file cannot be written.
inline bool writeRandomData(const std::string& path, size_t bytes, uint32_t seed) {
    constexpr size_t kBlock = 1024 * 1024;
    std::mt19937_64 random(seed);
    std::vector<uint64_t> block(kBlock / sizeof(uint64_t));
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) return false;
    bool ok = true;
    for (size_t done = 0; ok && done < bytes;) {
        for (auto& word : block) word = random();
        const size_t n = std::min(kBlock, bytes - done);
        const ssize_t written = ::write(fd, block.data(), n);
        ok = written == static_cast<ssize_t>(n);
        done += n;
    }
    ok = ::fsync(fd) == 0 && ok;
    return ::close(fd) == 0 && ok;
}

// The times of our side and of the outside tool over rounds of the same
// work, one of each per round.
class Rounds {
public:
    void add(double ours, double theirs) {
        ours_.push_back(ours);
        theirs_.push_back(theirs);
    }
    bool empty() const { return ours_.empty(); }
    size_t count() const { return ours_.size(); }
    double bestOurs() const { return *std::min_element(ours_.begin(), ours_.end()); }
    double bestTheirs() const { return *std::min_element(theirs_.begin(), theirs_.end()); }

    struct Spread {
        double min = 0;
        double median = 0;
        double max = 0;
    };
    // Of each round's ratio: theirs / ours (`throughput`: higher is better
    // for us) or ours / theirs (a time ratio: lower is better).
    Spread ratios(bool throughput) const {
        std::vector<double> r;
        for (size_t i = 0; i < ours_.size(); ++i) {
            r.push_back(throughput ? theirs_[i] / ours_[i] : ours_[i] / theirs_[i]);
        }
        std::sort(r.begin(), r.end());
        if (r.empty()) return {};
        const size_t n = r.size();
        const double median = n % 2 == 1 ? r[n / 2] : (r[n / 2 - 1] + r[n / 2]) / 2;
        return {r.front(), median, r.back()};
    }

private:
    std::vector<double> ours_;
    std::vector<double> theirs_;
};

// The line the closing summary of scripts/bench collects: "ratio: <what>
// min / median / max ... ok" (or "BELOW GOAL" / "ABOVE GOAL"). A throughput
// ratio (theirs / ours time) must reach `goal`; a time ratio (ours / theirs)
// must stay at or below it. The verdict goes by the median round.
inline void printRatio(const char* what, const Rounds& rounds, double goal, bool throughput = true) {
    const Rounds::Spread s = rounds.ratios(throughput);
    const bool ok = throughput ? s.median >= goal : s.median <= goal;
    std::printf("ratio: %-34s %5.2f / %5.2f / %5.2f (min / median / max of %zu rounds; goal %s %.2f) %s\n", what, s.min,
                s.median, s.max, rounds.count(), throughput ? ">=" : "<=", goal,
                ok ? "ok" : (throughput ? "BELOW GOAL" : "ABOVE GOAL"));
}

// Runs `ours` and `theirs` (each giving its seconds) for `count` rounds,
// the side that goes first alternating from round to round, so that
// neither always meets the other's leftovers.
template <class Ours, class Theirs>
void alternate(Rounds* rounds, int count, Ours ours, Theirs theirs) {
    for (int round = 0; round < count; ++round) {
        double o = 0;
        double t = 0;
        if (round % 2 == 0) {
            o = ours(round);
            t = theirs(round);
        } else {
            t = theirs(round);
            o = ours(round);
        }
        rounds->add(o, t);
    }
}

// A field of /proc/self/status in KiB ("VmRSS", "VmHWM"); -1 when unknown.
inline long statusKiB(const std::string& field) {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);) {
        if (line.rfind(field + ":", 0) == 0) return std::atol(line.c_str() + field.size() + 1);
    }
    return -1;
}

// Starts a peak-memory measurement: the kernel's high-water mark is set
// back to the present size. The size it starts from, in KiB; -1 where the
// mark cannot be set back.
inline long startPeakMeasurement() {
    std::ofstream("/proc/self/clear_refs") << "5";
    const long now = statusKiB("VmRSS");
    const long mark = statusKiB("VmHWM");
    return now < 0 || mark < 0 || mark > now + 1024 ? -1 : now;
}

// How far the peak rose above `startKiB` (from startPeakMeasurement), in
// MiB; -1 when unknown.
inline double peakRiseMiB(long startKiB) {
    const long mark = statusKiB("VmHWM");
    return startKiB < 0 || mark < 0 ? -1 : static_cast<double>(mark - startKiB) / 1024;
}

// The machine's transparent-huge-page mode: the chosen word of
// /sys/kernel/mm/transparent_hugepage/enabled ("always", "madvise",
// "never"), "none" where the system has no such setting.
inline std::string transparentHugePageMode() {
    std::ifstream in("/sys/kernel/mm/transparent_hugepage/enabled");
    std::string word;
    while (in >> word) {
        if (word.size() > 2 && word.front() == '[' && word.back() == ']') return word.substr(1, word.size() - 2);
    }
    return "none";
}

// The seconds it takes to write one byte into each 4 KiB page of `bytes` of
// fresh memory (2 MiB-aligned; with `advised` advised for huge pages as the
// lists' memory is): what a load that fills that much memory pays for its
// pages alone on this machine. -1 when the memory cannot be had.
inline double freshMemorySeconds(size_t bytes, bool advised) {
    constexpr size_t kAlign = size_t{2} << 20;
    bytes = (bytes + kAlign - 1) / kAlign * kAlign;
    void* raw = ::mmap(nullptr, bytes + kAlign, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (raw == MAP_FAILED) return -1;
    auto* at = reinterpret_cast<volatile char*>((reinterpret_cast<uintptr_t>(raw) + kAlign - 1) & ~(kAlign - 1));
    const auto start = std::chrono::steady_clock::now();
#ifdef MADV_HUGEPAGE
    if (advised) ::madvise(const_cast<char*>(at), bytes, MADV_HUGEPAGE);
#endif
    for (size_t i = 0; i < bytes; i += 4096) at[i] = 1;
    const double took = seconds(start);
    ::munmap(raw, bytes + kAlign);
    return took;
}

// The line that tells what a figure of a list of `bytes` rests on: the
// machine's huge-page mode and the median seconds of touching that much
// fresh memory, plain and advised for huge pages (three rounds each).
inline std::string freshMemoryLine(size_t bytes) {
    auto median = [&](bool advised) {
        std::vector<double> runs;
        for (int i = 0; i < 3; ++i) runs.push_back(freshMemorySeconds(bytes, advised));
        std::sort(runs.begin(), runs.end());
        return runs[1];
    };
    const double plain = median(false);
    const double advised = median(true);
    std::ostringstream line;
    line.setf(std::ios::fixed);
    line.precision(3);
    line << "transparent huge pages " << transparentHugePageMode() << "; touching " << (bytes >> 20)
         << " MiB of fresh memory: " << plain << " s plain, " << advised << " s advised for huge pages";
    return line.str();
}

}  // namespace tenmori::bench
