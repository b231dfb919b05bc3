/*
 * Runs the tinyproxy program as a child process and reads back what it logged. A start writes a
 * configuration for a randomly chosen loopback port, forks, and polls until the port accepts a
 * connection, the child ends or ten seconds pass. The child's process id is the state that ties
 * the calls together: it is positive while a child is still to be waited for, and -1 otherwise.
 * The log is read from the folder, so it can still be examined after the proxy has stopped.
 */
#include "fakeservice/TinyProxy.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <thread>

namespace tenmori::fake {
namespace {

constexpr const char* kProgram = "/usr/bin/tinyproxy";

// A free loopback port of at most four digits: the client's manual proxy
// setting holds four.
int freeLoopbackPort() {
    // Tries random ports from 3000 to 9999 (a remainder of 6999 gives 9999) by binding and closing
    // again at once. Returns 0 when no socket can be made or 200 tries find nothing.
    std::random_device random;
    for (int attempt = 0; attempt < 200; ++attempt) {
        const int port = 3000 + static_cast<int>(random() % 7000);
        const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (fd < 0) return 0;
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        address.sin_port = htons(static_cast<uint16_t>(port));
        const bool free = ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
        ::close(fd);
        if (free) return port;
    }
    return 0;
}

// A completed connect shows that something listens on the port; the connection is closed without
// sending a request.
bool accepts(int port) {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return false;
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(static_cast<uint16_t>(port));
    const bool ok = ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    ::close(fd);
    return ok;
}

}  // namespace

bool TinyProxy::available() { return ::access(kProgram, X_OK) == 0; }

bool TinyProxy::start(std::string* error) {
    // The free port may be taken by someone else before the proxy binds it.
    for (int attempt = 0; attempt < 3; ++attempt) {
        // Each attempt picks a new port and writes a new configuration. *error may keep the reason
        // of a failed attempt even when a later one succeeds, so it has meaning only when start
        // returns false.
        if (startOnce(error)) return true;
    }
    return false;
}

bool TinyProxy::startOnce(std::string* error) {
    // Ends a child from an earlier start first; otherwise its process id would be overwritten and
    // nobody could stop or reap it.
    stop();
    std::filesystem::create_directories(options_.folder);
    port_ = freeLoopbackPort();
    const std::string config = options_.folder + "/tinyproxy.conf";
    const std::string logFile = options_.folder + "/tinyproxy.log";
    {
        // The inner block closes the stream, and so flushes it, before the fork. The child would
        // otherwise risk reading an incomplete configuration.
        std::ofstream out(config, std::ios::trunc);
        out << "Port " << port_ << "\n"
            << "Listen 127.0.0.1\n"
            << "Timeout 30\n"
            << "Allow 127.0.0.1\n"
            << "MaxClients 64\n"
            << "LogFile \"" << logFile << "\"\n"
            << "LogLevel Info\n";
        if (!options_.user.empty()) out << "BasicAuth " << options_.user << " " << options_.password << "\n";
    }
    const std::string output = options_.folder + "/tinyproxy.out";
    pid_ = ::fork();
    if (pid_ < 0) {
        if (error != nullptr) *error = "fork failed";
        return false;
    }
    if (pid_ == 0) {
        // From here to _exit this is the child. Its output goes to a file, and if the program
        // cannot be run, _exit leaves without running the destructors and exit handlers inherited
        // from the test.
        const int fd = ::open(output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        if (fd >= 0) {
            ::dup2(fd, 1);
            ::dup2(fd, 2);
        }
        ::execl(kProgram, kProgram, "-d", "-c", config.c_str(), static_cast<char*>(nullptr));
        ::_exit(127);
    }
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (std::chrono::steady_clock::now() < deadline) {
        int status = 0;
        // WNOHANG makes this a poll. A child that has ended is reaped here, so pid_ is cleared to
        // keep stop() from signalling an id the system may have given to another process.
        if (::waitpid(pid_, &status, WNOHANG) == pid_) {
            pid_ = -1;
            if (error != nullptr) *error = "tinyproxy ended at start";
            return false;
        }
        if (accepts(port_)) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    if (error != nullptr) *error = "tinyproxy does not accept connections";
    stop();
    return false;
}

// Waits until the child is gone, so a following start does not overlap with it. Without a child it
// does nothing, which lets the destructor call it after an explicit stop. port_ keeps its last
// value.
void TinyProxy::stop() {
    if (pid_ > 0) {
        ::kill(pid_, SIGTERM);
        int status = 0;
        ::waitpid(pid_, &status, 0);
    }
    pid_ = -1;
}

// Gives an empty string when the log file does not exist.
std::string TinyProxy::log() const {
    std::ifstream in(options_.folder + "/tinyproxy.log");
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

int TinyProxy::connectRequests(const std::string& hostPort) const {
    const std::string text = log();
    const std::string needle = "CONNECT " + hostPort;
    int count = 0;
    // Searching on from at + 1 moves past the match just counted, so the loop ends.
    for (size_t at = text.find(needle); at != std::string::npos; at = text.find(needle, at + 1)) ++count;
    return count;
}

}  // namespace tenmori::fake
