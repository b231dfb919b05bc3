#include "common/TestEnv.h"

#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace tenmori::test {

namespace {
std::string& rootStorage() {
    static std::string root;
    return root;
}
}  // namespace

void setUpTestRoot() {
    char pattern[] = "/tmp/tenmori-test-XXXXXX";
    if (::mkdtemp(pattern) == nullptr) throw std::runtime_error("mkdtemp failed");
    std::string root = pattern;
    rootStorage() = root;
    for (const char* sub : {"/home", "/run", "/tmp", "/work"}) {
        std::filesystem::create_directories(root + sub);
    }
    ::chmod((root + "/run").c_str(), 0700);
    ::setenv("HOME", (root + "/home").c_str(), 1);
    ::setenv("XDG_DATA_HOME", (root + "/home/.local/share").c_str(), 1);
    ::setenv("XDG_RUNTIME_DIR", (root + "/run").c_str(), 1);
    ::setenv("TMPDIR", (root + "/tmp").c_str(), 1);
    if (::chdir((root + "/work").c_str()) != 0) throw std::runtime_error("chdir failed");
}

void tearDownTestRoot() {
    if (std::getenv("TENMORI_KEEP_TEST_ROOT") == nullptr && !rootStorage().empty()) {
        std::error_code ec;
        std::filesystem::remove_all(rootStorage(), ec);
    }
}

const std::string& testRoot() { return rootStorage(); }

std::string dataFolder() { return testRoot() + "/home/.local/share/OKT varn/KorviTenmoriZAR_Tool"; }

TempDir::TempDir() {
    static std::atomic<int> counter{0};
    path_ = testRoot() + "/tmp/dir" + std::to_string(counter++);
    std::filesystem::create_directories(path_);
}

TempDir::~TempDir() {
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
}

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
    if (::lstat(path.c_str(), &st) != 0) return -1;
    return static_cast<int>(st.st_mode & 07777);
}

std::string runCommand(const std::string& command) {
    std::string out;
    FILE* pipe = ::popen(command.c_str(), "r");
    if (pipe == nullptr) return out;
    char buffer[4096];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) out.append(buffer, n);
    ::pclose(pipe);
    return out;
}

ScopedEnv::ScopedEnv(const char* name, const char* value) : name_(name) {
    if (const char* old = std::getenv(name)) {
        hadValue_ = true;
        old_ = old;
    }
    if (value != nullptr) {
        ::setenv(name, value, 1);
    } else {
        ::unsetenv(name);
    }
}

ScopedEnv::~ScopedEnv() {
    if (hadValue_) {
        ::setenv(name_, old_.c_str(), 1);
    } else {
        ::unsetenv(name_);
    }
}

}  // namespace tenmori::test
