#pragma once

// What the benchmarks share: a stopwatch reading and running an outside
// tool through the shell.

#include <chrono>
#include <cstdio>
#include <string>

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

}  // namespace tenmori::bench
