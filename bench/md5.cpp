// Times mallocMd5File against md5sum on the same 1 GiB file (both reading
// from the page cache after a warm-up) and prints the speed ratio; the goal
// is at least 0.9 of md5sum's speed.
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "BenchSupport.h"
#include "core/Md5.h"

namespace {

using tenmori::bench::run;
using tenmori::bench::seconds;

}  // namespace

int main(int argc, char** argv) {
    const long long mib = argc > 1 ? std::atoll(argv[1]) : 1024;
    const char* tmp = std::getenv("TMPDIR");
    // The process id in the name keeps runs going on at the same time out of each other's files.
    const std::filesystem::path dir =
        std::filesystem::path(tmp != nullptr ? tmp : "/tmp") / ("tenmori-bench-md5-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    const std::string path = (dir / "data.bin").string();
    {
        // The inner scope closes the stream, so the last buffered bytes are in the file before
        // md5sum first reads it.
        std::ofstream out(path, std::ios::binary);
        // The fixed seed gives the same bytes on each run of the same size.
        std::mt19937_64 engine(42);
        std::vector<uint64_t> block(1 << 17);  // 1 MiB
        for (long long i = 0; i < mib; ++i) {
            for (auto& word : block) word = engine();
            out.write(reinterpret_cast<const char*>(block.data()),
                      static_cast<std::streamsize>(block.size() * sizeof(uint64_t)));
        }
    }
    const std::string md5sumCommand = "md5sum '" + path + "'";
    run(md5sumCommand);  // warm the cache

    // Starts far above a real timing, so the first round's std::min replaces it.
    double ours = 1e9;
    double theirs = 1e9;
    std::string ourDigest;
    std::string theirDigest;
    for (int round = 0; round < 3; ++round) {
        auto start = std::chrono::steady_clock::now();
        ourDigest = tenmori::mallocMd5File(path.c_str());
        ours = std::min(ours, seconds(start));
        start = std::chrono::steady_clock::now();
        // md5sum prints 32 hex digits, then the file name; only the digits are kept. Its time
        // includes starting the process.
        theirDigest = run(md5sumCommand).substr(0, 32);
        theirs = std::min(theirs, seconds(start));
    }
    std::filesystem::remove_all(dir);

    // Compares the last round's digests; earlier rounds overwrote theirs.
    const bool same = ourDigest == theirDigest;
    std::printf("mallocMd5File %.3f s, md5sum %.3f s on %lld MiB; digests %s\n", ours, theirs, mib,
                same ? "equal" : "DIFFER");
    // Speed is the inverse of time: 1.8 s for md5sum against our 2.0 s gives 0.90.
    std::printf("speed ratio (md5sum time / our time): %.2f (goal >= 0.90)\n", theirs / ours);
    // A ratio below the goal leaves the exit status at 0.
    return same ? 0 : 1;
}
