#pragma once

// What the benchmarks share: a stopwatch reading, running an outside tool
// through the shell, test data files, and the process's peak memory.

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <random>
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

// Writes `bytes` of pseudo-random data to `path` a MiB at a time, different
// for each `seed`; false when the file cannot be written.
inline bool writeRandomData(const std::string& path, size_t bytes, uint32_t seed) {
    constexpr size_t kBlock = 1024 * 1024;
    std::mt19937_64 random(seed);
    std::vector<uint64_t> block(kBlock / sizeof(uint64_t));
    std::ofstream out(path, std::ios::binary);
    for (size_t done = 0; done < bytes;) {
        for (auto& word : block) word = random();
        const size_t n = std::min(kBlock, bytes - done);
        out.write(reinterpret_cast<const char*>(block.data()), static_cast<std::streamsize>(n));
        done += n;
    }
    return static_cast<bool>(out.flush());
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

}  // namespace tenmori::bench
