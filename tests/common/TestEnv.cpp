/*
 * Gives the tests a private folder tree below /tmp and points HOME, the XDG folders, TMPDIR and
 * the working folder into it. The root's path is shared state that the folder getters and TempDir
 * read, so setUpTestRoot has to run before them and tearDownTestRoot last. runUnprivileged gives a
 * forked child a second root of its own, leaving the parent's path and environment as they were.
 * The remaining helpers read and write files, run shell commands and put environment variables
 * back at the end of a scope.
 */
#include "common/TestEnv.h"

#include <grp.h>
#include <gtest/gtest.h>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>

#include "core/Common.h"

namespace tenmori::test {

namespace {
std::string& rootStorage() {
    static std::string root;
    return root;
}

// Makes the folders of a test root at `root` and points the environment
// and the working folder at them.
void enterTestRoot(const std::string& root) {
    rootStorage() = root;
    for (const char* sub : {"/bin", "/home", "/run", "/tmp", "/work"}) {
        std::filesystem::create_directories(root + sub);
    }
    ::chmod((root + "/run").c_str(), 0700);
    ::setenv("HOME", (root + "/home").c_str(), 1);
    ::setenv("XDG_DATA_HOME", (root + "/home/.local/share").c_str(), 1);
    ::setenv("XDG_RUNTIME_DIR", (root + "/run").c_str(), 1);
    ::setenv("TMPDIR", (root + "/tmp").c_str(), 1);
    if (::chdir((root + "/work").c_str()) != 0) throw std::runtime_error("chdir failed");
    setExecutableFolder(root + "/bin");
}

std::string makeRootFolder() {
    // mkdtemp writes the final name over the X's, so this has to be a writable array. The folder
    // it makes has mode 0700 and belongs to the caller.
    char pattern[] = "/tmp/tenmori-test-XXXXXX";
    if (::mkdtemp(pattern) == nullptr) throw std::runtime_error("mkdtemp failed");
    return pattern;
}

}  // namespace

void setUpTestRoot() { enterTestRoot(makeRootFolder()); }

void runUnprivileged(const std::function<void()>& body) {
    // Without root rights there is nothing to drop: the body runs in this process and in the
    // current test root.
    if (::geteuid() != 0) {
        body();
        return;
    }
    const struct passwd* nobody = ::getpwnam("nobody");
    const uid_t uid = nobody != nullptr ? nobody->pw_uid : 65534;
    const gid_t gid = nobody != nullptr ? nobody->pw_gid : 65534;
    const std::string root = makeRootFolder();
    // Text still buffered at the fork would be copied into the child and printed twice.
    std::fflush(stdout);
    std::fflush(stderr);
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0) << "fork failed";
    if (pid == 0) {
        int code = 0;
        try {
            // The user id goes last: once it is given up, the process may no longer change owners
            // or groups.
            if (::chown(root.c_str(), uid, gid) != 0 || ::setgroups(0, nullptr) != 0 || ::setgid(gid) != 0 ||
                ::setuid(uid) != 0) {
                std::fprintf(stderr, "could not drop to an unprivileged user\n");
                code = 90;
            } else {
                // Entered only after the drop, so that the subfolders belong to the unprivileged
                // user.
                enterTestRoot(root);
                body();
                // Failures noted in the child stay in its memory; only the exit code brings them
                // to the parent.
                code = ::testing::Test::HasFailure() ? 1 : 0;
            }
        } catch (const std::exception& e) {
            std::fprintf(stderr, "unprivileged part threw: %s\n", e.what());
            code = 91;
        }
        // _exit flushes no stdio buffers, so the failure messages would be lost without this.
        std::fflush(stdout);
        std::fflush(stderr);
        ::_exit(code);
    }
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    std::error_code ec;
    std::filesystem::remove_all(root, ec);
    ASSERT_TRUE(WIFEXITED(status)) << "the unprivileged part ended abnormally";
    EXPECT_EQ(WEXITSTATUS(status), 0) << "the unprivileged part failed (its failures are printed above)";
}

namespace {

std::size_t threadCount() {
    std::error_code ec;
    std::size_t count = 0;
    // The kernel lists one entry here per thread of the process.
    for (std::filesystem::directory_iterator it("/proc/self/task", ec), end; !ec && it != end; it.increment(ec)) {
        ++count;
    }
    return count;
}

// The leak check at exit stops every thread of the program; a thread that
// ends while it does so can crash the check itself. Workers that finish
// after the last test (a detached run thread, a queued completion) are given
// up to ten seconds to end: the check starts once the number of threads has
// stood still for half a second.
void waitForThreadsToSettle() {
    using Clock = std::chrono::steady_clock;
    const auto deadline = Clock::now() + std::chrono::seconds(10);
    std::size_t last = threadCount();
    auto stableSince = Clock::now();
    while (Clock::now() < deadline && Clock::now() - stableSince < std::chrono::milliseconds(500)) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        const std::size_t now = threadCount();
        // A thread that starts counts as much as one that ends. If the last change is seen at 300
        // ms, the wait ends at about 800 ms.
        if (now != last) {
            last = now;
            stableSince = Clock::now();
        }
    }
}

}  // namespace

void tearDownTestRoot() {
    waitForThreadsToSettle();
    if (std::getenv("TENMORI_KEEP_TEST_ROOT") == nullptr && !rootStorage().empty()) {
        std::error_code ec;
        std::filesystem::remove_all(rootStorage(), ec);
    }
}

const std::string& testRoot() { return rootStorage(); }

std::string executableFolder() { return testRoot() + "/bin"; }

// Has to agree with the XDG_DATA_HOME that enterTestRoot sets.
std::string dataFolder() { return testRoot() + "/home/.local/share/OKT varn/KorviTenmoriZAR_Tool"; }

TempDir::TempDir() {
    static std::atomic<int> counter{0};
    // The atomic counter gives each object its own folder, dir0, then dir1, even across threads.
    path_ = testRoot() + "/tmp/dir" + std::to_string(counter++);
    std::filesystem::create_directories(path_);
}

TempDir::~TempDir() {
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
}

// A file that cannot be opened reads as an empty string, just like an empty one.
std::string readWholeFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

void writeWholeFile(const std::string& path, const std::string& content) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << content;
}

void removeTree(const std::string& path) {
    std::error_code ec;
    std::filesystem::remove_all(path, ec);
}

int fileMode(const std::string& path) {
    struct stat st {};
    // lstat looks at a symbolic link itself, not its target. The mask drops the file type: 0100644
    // becomes 0644.
    if (::lstat(path.c_str(), &st) != 0) return -1;
    return static_cast<int>(st.st_mode & 07777);
}

std::string runCommand(const std::string& command) {
    std::string out;
    FILE* pipe = ::popen(command.c_str(), "r");
    if (pipe == nullptr) return out;
    // Only standard output is caught, and the command's exit status is dropped.
    char buffer[4096];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) out.append(buffer, n);
    ::pclose(pipe);
    return out;
}

ScopedEnv::ScopedEnv(const char* name, const char* value) : name_(name) {
    if (const char* old = std::getenv(name)) {
        hadValue_ = true;
        // Copied before the change below, which may invalidate the pointer from getenv.
        old_ = old;
    }
    if (value != nullptr) {
        ::setenv(name, value, 1);
    } else {
        ::unsetenv(name);
    }
}

ScopedEnv::~ScopedEnv() {
    // A variable that was set but empty comes back empty, not unset. Nested scopes for one name
    // must end in reverse order.
    if (hadValue_) {
        ::setenv(name_, old_.c_str(), 1);
    } else {
        ::unsetenv(name_);
    }
}

}  // namespace tenmori::test
