#pragma once

// What the benchmarks that talk to the stand-in share: the stand-in in a
// process of its own, the client pointed at it, and the connection settings
// of a direct line.
//
// The stand-in runs in a child forked at the start of the benchmark, before
// any test data or thread exists, so that neither its memory nor its threads
// count for either side. The benchmark prepares and inspects it through
// commands: named handlers registered before the start, which the child runs
// on its service (reaching its state through `withState` as ever) and whose
// text answer comes back over a socket pair. Every wait on the child is
// bounded.

#include <arpa/inet.h>
#include <malloc.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

#include "core/ServiceConfig.h"
#include "fakeservice/FakeService.h"
#include "storage/ConnectSettings.h"

namespace tenmori::bench {

// Texts packed into one, each behind its length, and back.
inline void packInto(std::string* out, std::string_view text) {
    const auto n = static_cast<uint32_t>(text.size());
    const char length[4] = {static_cast<char>(n >> 24), static_cast<char>(n >> 16), static_cast<char>(n >> 8),
                            static_cast<char>(n)};
    out->append(length, 4);
    out->append(text);
}

inline std::string pack(const std::vector<std::string>& texts) {
    std::string out;
    for (const std::string& text : texts) packInto(&out, text);
    return out;
}

// False for a text that `pack` did not make.
inline bool unpack(std::string_view packed, std::vector<std::string>* texts) {
    texts->clear();
    while (!packed.empty()) {
        if (packed.size() < 4) return false;
        const auto* b = reinterpret_cast<const unsigned char*>(packed.data());
        const uint32_t n = (uint32_t{b[0]} << 24) | (uint32_t{b[1]} << 16) | (uint32_t{b[2]} << 8) | uint32_t{b[3]};
        packed.remove_prefix(4);
        if (packed.size() < n) return false;
        texts->emplace_back(packed.substr(0, n));
        packed.remove_prefix(n);
    }
    return true;
}

// The requests of the stand-in's log as text and back: method, target,
// path, the headers and the parts (name, file name, size, kept content,
// without the bytes of file parts unless `withFileBytes`), the body and the
// client's port.
inline std::string packRequests(const std::vector<fake::RecordedRequest>& requests, bool withFileBytes) {
    std::vector<std::string> all;
    for (const fake::RecordedRequest& r : requests) {
        std::vector<std::string> fields = {r.method, r.target, r.path, r.body, std::to_string(r.remotePort)};
        std::vector<std::string> headers;
        for (const auto& [name, value] : r.headers) {
            headers.push_back(name);
            headers.push_back(value);
        }
        fields.push_back(pack(headers));
        std::vector<std::string> parts;
        for (const fake::RecordedPart& p : r.parts) {
            const bool bytes = withFileBytes || p.filename.empty();
            parts.push_back(
                pack({p.name, p.filename, p.contentType, bytes ? p.content : std::string(), std::to_string(p.size)}));
        }
        fields.push_back(pack(parts));
        all.push_back(pack(fields));
    }
    return pack(all);
}

inline bool unpackRequests(std::string_view packed, std::vector<fake::RecordedRequest>* requests) {
    requests->clear();
    std::vector<std::string> all;
    if (!unpack(packed, &all)) return false;
    for (const std::string& one : all) {
        std::vector<std::string> fields, headers, parts;
        if (!unpack(one, &fields) || fields.size() != 7 || !unpack(fields[5], &headers) || headers.size() % 2 != 0 ||
            !unpack(fields[6], &parts)) {
            return false;
        }
        fake::RecordedRequest r;
        r.method = fields[0];
        r.target = fields[1];
        r.path = fields[2];
        r.body = fields[3];
        r.remotePort = std::atoi(fields[4].c_str());
        for (size_t i = 0; i < headers.size(); i += 2) r.headers.emplace_back(headers[i], headers[i + 1]);
        for (const std::string& part : parts) {
            std::vector<std::string> p;
            if (!unpack(part, &p) || p.size() != 5) return false;
            r.parts.push_back({p[0], p[1], p[2], p[3], std::strtoull(p[4].c_str(), nullptr, 10)});
        }
        requests->push_back(std::move(r));
    }
    return true;
}

// The stand-in in a child process.
class StandInProcess {
public:
    // A command: runs in the child on its service, with the text the
    // benchmark sends; its answer goes back. It sees the benchmark's memory
    // as it was at the start only.
    using Handler = std::function<std::string(fake::FakeService& service, const std::string& argument)>;

    explicit StandInProcess(const char* benchName) : name_(benchName) {}
    ~StandInProcess() { stop(); }
    StandInProcess(const StandInProcess&) = delete;
    StandInProcess& operator=(const StandInProcess&) = delete;

    // Before start(): the command `command` runs `handler`. Names beginning
    // with "." are the helper's own.
    void on(const std::string& command, Handler handler) { handlers_[command] = std::move(handler); }

    // Forks the child, which makes the service with `options`, lets
    // `prepare` add its routes (they run in the child), starts it and waits
    // for commands. Returns once the child has told its address and the
    // service answers a connection, at most `limitSeconds` later. False
    // with a reason otherwise (the child is then stopped).
    bool start(const fake::FakeService::Options& options, const std::function<void(fake::FakeService&)>& prepare,
               std::string* error, int limitSeconds = 120) {
        int pair[2];
        if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair) != 0) return failed(error, "no socket pair");
        std::fflush(nullptr);
        const pid_t parent = ::getpid();
        pid_ = ::fork();
        if (pid_ < 0) return failed(error, "cannot fork");
        if (pid_ == 0) {
            ::close(pair[0]);
            ::prctl(PR_SET_PDEATHSIG, SIGTERM);
            if (::getppid() != parent) ::_exit(3);
            serve(pair[1], options, prepare);
        }
        ::close(pair[1]);
        socket_ = pair[0];
        std::string answer;
        std::vector<std::string> ready;
        if (!receive(&answer, limitSeconds) || !unpack(answer, &ready) || ready.size() != 3 || ready[0] != "ok") {
            stop();
            return failed(error, ready.size() > 1 ? ready[1] : "the stand-in did not start");
        }
        hostPort_ = ready[1];
        caFile_ = ready[2];
        if (!answersAConnection(limitSeconds)) {
            stop();
            return failed(error, "the stand-in does not answer at " + hostPort_);
        }
        return true;
    }

    // Runs a command in the child; its answer. A command the child does not
    // answer within `limitSeconds` ends the benchmark.
    std::string call(const std::string& command, const std::string& argument = std::string(), int limitSeconds = 600) {
        std::string message = pack({command, argument});
        std::string answer;
        std::vector<std::string> reply;
        if (socket_ < 0 || !send(message) || !receive(&answer, limitSeconds) || !unpack(answer, &reply) ||
            reply.size() != 2 || reply[0] != "ok") {
            std::fprintf(stderr, "%s: the stand-in failed the command %s%s%s\n", name_, command.c_str(),
                         reply.size() == 2 ? ": " : "", reply.size() == 2 ? reply[1].c_str() : "");
            std::exit(1);
        }
        return reply[1];
    }

    // The requests of its log; the bytes of file parts only when asked for.
    std::vector<fake::RecordedRequest> requests(bool withFileBytes = false) {
        std::vector<fake::RecordedRequest> out;
        if (!unpackRequests(call(".requests", withFileBytes ? "1" : "0"), &out)) {
            std::fprintf(stderr, "%s: the stand-in's log came back damaged\n", name_);
            std::exit(1);
        }
        return out;
    }
    // Empties its log and gives the memory it no longer uses back.
    void clearRequests() { call(".clear-requests"); }
    // The highest resident memory of the child so far, in MiB.
    double peakMiB() { return std::atof(call(".peak").c_str()) / 1024; }

    // Stops the service and the child: at most 30 s, then the child is killed.
    void stop() {
        if (pid_ <= 0) return;
        if (socket_ >= 0) {
            std::string answer;
            if (send(pack({".stop", std::string()}))) receive(&answer, 30);
            ::close(socket_);
            socket_ = -1;
        }
        int status = 0;
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (::waitpid(pid_, &status, WNOHANG) == 0) {
            if (std::chrono::steady_clock::now() > until) {
                ::kill(pid_, SIGKILL);
                ::waitpid(pid_, &status, 0);
                break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        pid_ = -1;
    }

    const std::string& hostPort() const { return hostPort_; }
    std::string baseUrl() const { return "https://" + hostPort_; }
    const std::string& caFile() const { return caFile_; }

private:
    static bool failed(std::string* error, const std::string& why) {
        if (error != nullptr) *error = why;
        return false;
    }

    [[noreturn]] void serve(int socket, const fake::FakeService::Options& options,
                            const std::function<void(fake::FakeService&)>& prepare) {
        socket_ = socket;
        fake::FakeService service(options);
        if (prepare) prepare(service);
        std::string error;
        if (!service.start(&error)) {
            send(pack({"error", error, std::string()}));
            ::_exit(1);
        }
        send(pack({"ok", service.hostPort(), service.ca().caFile}));
        for (;;) {
            std::string message;
            std::vector<std::string> request;
            // The benchmark is gone, or sent what it cannot have: the end.
            if (!receive(&message, -1) || !unpack(message, &request) || request.size() != 2) break;
            const std::string& command = request[0];
            if (command == ".stop") {
                service.stop();
                send(pack({"ok", std::string()}));
                break;
            }
            std::string answer;
            bool known = true;
            if (command == ".requests") {
                answer = packRequests(service.requests(), request[1] == "1");
            } else if (command == ".clear-requests") {
                service.clearRequests();
                // What the log and the dropped files held goes back to the
                // system, so that the next round starts from there.
                ::malloc_trim(0);
            } else if (command == ".peak") {
                answer = std::to_string(peakKiB());
            } else if (auto handler = handlers_.find(command); handler != handlers_.end()) {
                answer = handler->second(service, request[1]);
            } else {
                known = false;
            }
            if (!send(known ? pack({"ok", answer}) : pack({"error", "no such command"}))) break;
        }
        ::_exit(0);
    }

    static long peakKiB() {
        std::ifstream status("/proc/self/status");
        for (std::string line; std::getline(status, line);) {
            if (line.rfind("VmHWM:", 0) == 0) return std::atol(line.c_str() + 6);
        }
        return -1;
    }

    bool send(const std::string& message) {
        std::string framed;
        packInto(&framed, message);
        for (size_t done = 0; done < framed.size();) {
            const ssize_t n = ::send(socket_, framed.data() + done, framed.size() - done, MSG_NOSIGNAL);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) return false;
            done += static_cast<size_t>(n);
        }
        return true;
    }

    // Reads `bytes` bytes; waits at most until `until` (none: as long as the
    // other side lives).
    bool readAll(char* out, size_t bytes, std::chrono::steady_clock::time_point until, bool bounded) {
        while (bytes > 0) {
            int waitMs = 1000;
            if (bounded) {
                const auto left =
                    std::chrono::duration_cast<std::chrono::milliseconds>(until - std::chrono::steady_clock::now())
                        .count();
                if (left <= 0) return false;
                waitMs = static_cast<int>(std::min<long long>(left, 1000));
            }
            pollfd p{socket_, POLLIN, 0};
            const int ready = ::poll(&p, 1, waitMs);
            if (ready < 0 && errno != EINTR) return false;
            if (ready <= 0) continue;
            const ssize_t n = ::recv(socket_, out, bytes, 0);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) return false;
            out += n;
            bytes -= static_cast<size_t>(n);
        }
        return true;
    }

    bool receive(std::string* message, int limitSeconds) {
        const bool bounded = limitSeconds >= 0;
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(bounded ? limitSeconds : 0);
        unsigned char length[4];
        if (!readAll(reinterpret_cast<char*>(length), 4, until, bounded)) return false;
        const uint32_t n = (uint32_t{length[0]} << 24) | (uint32_t{length[1]} << 16) | (uint32_t{length[2]} << 8) |
                           uint32_t{length[3]};
        message->assign(n, '\0');
        return readAll(message->data(), n, until, bounded);
    }

    // True once a TCP connection to the service's port is accepted.
    bool answersAConnection(int limitSeconds) const {
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(static_cast<uint16_t>(std::atoi(hostPort_.substr(hostPort_.find(':') + 1).c_str())));
        if (::inet_pton(AF_INET, hostPort_.substr(0, hostPort_.find(':')).c_str(), &address.sin_addr) != 1) {
            return false;
        }
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(limitSeconds);
        while (std::chrono::steady_clock::now() < until) {
            const int probe = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
            const bool accepted =
                probe >= 0 && ::connect(probe, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
            if (probe >= 0) ::close(probe);
            if (accepted) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        return false;
    }

    const char* name_;
    std::map<std::string, Handler> handlers_;
    pid_t pid_ = -1;
    int socket_ = -1;
    std::string hostPort_;
    std::string caFile_;
};

// Every service address of the client goes to the stand-in, whose test
// authority the client trusts.
inline void useStandIn(const StandInProcess& standIn) {
    ServiceConfig config = ServiceConfig::defaults();
    config.terminalHost = config.lineHost = config.officeHost = config.siblingLineHost = standIn.hostPort();
    config.caFile = standIn.caFile();
    setServiceConfig(config);
}

// A direct line without a proxy; the account's when one is given.
inline void directLine(ConnectSettings& settings, const std::string& accountId = std::string()) {
    settings.setAuthMode('1');
    settings.setProxyMode('1');
    if (!accountId.empty()) settings.setAccountId(accountId.c_str());
}

}  // namespace tenmori::bench
