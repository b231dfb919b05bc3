// Times the recursive local folder scan (getFileList) against find(1) on the
// same tree (both from a warm cache; find prints each entry's size and times,
// so it reads the attributes as the scan does) and prints the ratio. Arguments: the
// number of folders (default 2000) and files per folder (default 50).
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "BenchSupport.h"
#include "core/ErrorInfo.h"
#include "core/FileHelpers.h"
#include "core/FileList.h"

namespace {

using tenmori::bench::run;
using tenmori::bench::seconds;

}  // namespace

int main(int argc, char** argv) {
    const int folders = argc > 1 ? std::atoi(argv[1]) : 2000;
    const int filesPerFolder = argc > 2 ? std::atoi(argv[2]) : 50;
    const char* tmp = std::getenv("TMPDIR");
    const std::filesystem::path root =
        std::filesystem::path(tmp != nullptr ? tmp : "/tmp") / ("tenmori-bench-scan-" + std::to_string(::getpid()));
    // Folders ten to a level, so the tree has some depth.
    for (int f = 0; f < folders; ++f) {
        std::filesystem::path folder = root;
        char name[32];
        for (int n = f; n > 0; n /= 10) {
            std::snprintf(name, sizeof name, "d%d", n % 10);
            folder /= name;
        }
        std::snprintf(name, sizeof name, "f%d", f);
        folder /= name;
        std::filesystem::create_directories(folder);
        for (int i = 0; i < filesPerFolder; ++i) {
            std::snprintf(name, sizeof name, "file%d.txt", i);
            std::ofstream(folder / name) << i;
        }
    }
    const std::string findCommand =
        "find '" + root.string() + "' -mindepth 1 \\( -type d -o -type f \\) -printf '%s %A@ %T@\\n' | wc -l";
    run(findCommand);  // warm the cache

    double ours = 1e9;
    double theirs = 1e9;
    long long ourCount = 0;
    long long theirCount = 0;
    for (int round = 0; round < 3; ++round) {
        auto start = std::chrono::steady_clock::now();
        tenmori::FileList folderList;
        tenmori::FileList fileList;
        tenmori::ErrorInfo info;
        if (tenmori::getFileList(&folderList, &fileList, root.c_str(), false, true, &info) != 0) {
            std::printf("scan failed\n");
            return 1;
        }
        ours = std::min(ours, seconds(start));
        ourCount = folderList.getCount() + fileList.getCount();
        start = std::chrono::steady_clock::now();
        theirCount = std::atoll(run(findCommand).c_str());
        theirs = std::min(theirs, seconds(start));
    }
    std::filesystem::remove_all(root);

    const bool same = ourCount == theirCount;
    std::printf("getFileList %.3f s, find %.3f s on %lld entries; counts %s\n", ours, theirs, ourCount,
                same ? "equal" : "DIFFER");
    std::printf("speed ratio (find time / our time): %.2f\n", theirs / ours);
    return same ? 0 : 1;
}
