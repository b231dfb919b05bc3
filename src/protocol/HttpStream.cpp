#include "protocol/HttpStream.h"

#include <curl/curl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <new>
#include <vector>

#include "core/ResultCodes.h"

namespace tenmori {

namespace {

constexpr long kReceiveBufferBytes = 256 * 1024;
// The most a channel keeps, for its next stream, of the buffer for body bytes
// that arrive beyond a read's room: one pass of libcurl may bring more than a
// MiB, and a buffer let go after each request is grown again (a page fault
// for every page) by the next one.
constexpr size_t kKeptPendingBytes = 8 * 1024 * 1024;
constexpr size_t kMaxIdleChannels = 16;
constexpr std::chrono::milliseconds kLongestPoll{1000};

using Clock = std::chrono::steady_clock;

// How a failed transfer is reported. Connection-phase failures (no route,
// refused, name resolution, TLS handshake and certificate checks, a proxy
// that cannot be reached) mean the stream could not be opened; failures once
// the request is on its way (send or receive errors, a connection closed
// early, an incomplete body) are read failures, as is any code not listed.
struct FailureRow {
    CURLcode curl;
    int result;
};
constexpr FailureRow kFailureTable[] = {
    {CURLE_UNSUPPORTED_PROTOCOL, kErrRequestCreate},
    {CURLE_URL_MALFORMAT, kErrRequestCreate},
    {CURLE_OUT_OF_MEMORY, kErrNoMemory},
    {CURLE_COULDNT_RESOLVE_PROXY, kErrStreamOpen},
    {CURLE_COULDNT_RESOLVE_HOST, kErrStreamOpen},
    {CURLE_COULDNT_CONNECT, kErrStreamOpen},
    {CURLE_OPERATION_TIMEDOUT, kErrStreamOpen},  // only the connect timeout is left to libcurl
    {CURLE_PROXY, kErrStreamOpen},
    {CURLE_SSL_CONNECT_ERROR, kErrStreamOpen},
    {CURLE_PEER_FAILED_VERIFICATION, kErrStreamOpen},
    {CURLE_SSL_CERTPROBLEM, kErrStreamOpen},
    {CURLE_SSL_CIPHER, kErrStreamOpen},
    {CURLE_SSL_CACERT_BADFILE, kErrStreamOpen},
    {CURLE_SSL_ISSUER_ERROR, kErrStreamOpen},
    {CURLE_SSL_INVALIDCERTSTATUS, kErrStreamOpen},
    {CURLE_SSL_PINNEDPUBKEYNOTMATCH, kErrStreamOpen},
    {CURLE_SEND_ERROR, kErrStreamRead},
    {CURLE_RECV_ERROR, kErrStreamRead},
    {CURLE_GOT_NOTHING, kErrStreamRead},
    {CURLE_PARTIAL_FILE, kErrStreamRead},
    {CURLE_WEIRD_SERVER_REPLY, kErrStreamRead},
    {CURLE_WRITE_ERROR, kErrStreamRead},
    {CURLE_READ_ERROR, kErrStreamRead},
    {CURLE_ABORTED_BY_CALLBACK, kErrStreamRead},
};

int mapTransferFailure(CURLcode code) {
    for (const FailureRow& row : kFailureTable) {
        if (row.curl == code) return row.result;
    }
    return kErrStreamRead;
}

// --- process-wide state ------------------------------------------------

std::mutex& tapMutex() {
    static std::mutex m;
    return m;
}
std::function<void(std::string_view)>& tapStorage() {
    static std::function<void(std::string_view)> tap;
    return tap;
}

void callTap(std::string_view bytes) {
    std::lock_guard lock(tapMutex());
    if (tapStorage()) tapStorage()(bytes);
}

bool tapActive() {
    std::lock_guard lock(tapMutex());
    return static_cast<bool>(tapStorage());
}

}  // namespace

namespace detail {

// One easy handle inside a multi handle of its own: the multi keeps the
// connections of the transfers made on it, so a channel taken again later
// reuses them. A channel serves one stream at a time.
struct Channel {
    CURLM* multi = nullptr;
    CURL* easy = nullptr;
    // The storage of the last stream's early body bytes, for the next stream.
    std::string pendingStorage;
    ~Channel() {
        if (multi != nullptr) curl_multi_cleanup(multi);
        if (easy != nullptr) curl_easy_cleanup(easy);
    }
};

}  // namespace detail

namespace {

// The shared TLS session and DNS caches, and the idle channels.
class CurlShared {
public:
    static CurlShared& instance() {
        static CurlShared shared;
        return shared;
    }

    CURLSH* share() const { return share_; }

    std::unique_ptr<detail::Channel> acquire() {
        {
            std::lock_guard lock(poolMutex_);
            if (!idle_.empty()) {
                auto channel = std::move(idle_.back());
                idle_.pop_back();
                return channel;
            }
        }
        auto channel = std::make_unique<detail::Channel>();
        channel->multi = curl_multi_init();
        channel->easy = curl_easy_init();
        if (channel->multi == nullptr || channel->easy == nullptr) return nullptr;
        return channel;
    }

    void release(std::unique_ptr<detail::Channel> channel) {
        std::lock_guard lock(poolMutex_);
        if (idle_.size() < kMaxIdleChannels) idle_.push_back(std::move(channel));
    }

    void dropAll() {
        std::vector<std::unique_ptr<detail::Channel>> old;
        std::lock_guard lock(poolMutex_);
        old.swap(idle_);
    }

    ~CurlShared() {
        idle_.clear();
        if (share_ != nullptr) curl_share_cleanup(share_);
    }

private:
    CurlShared() {
        curl_global_init(CURL_GLOBAL_DEFAULT);
        share_ = curl_share_init();
        if (share_ != nullptr) {
            curl_share_setopt(share_, CURLSHOPT_LOCKFUNC, &CurlShared::lock);
            curl_share_setopt(share_, CURLSHOPT_UNLOCKFUNC, &CurlShared::unlock);
            curl_share_setopt(share_, CURLSHOPT_USERDATA, this);
            curl_share_setopt(share_, CURLSHOPT_SHARE, CURL_LOCK_DATA_SSL_SESSION);
            curl_share_setopt(share_, CURLSHOPT_SHARE, CURL_LOCK_DATA_DNS);
        }
    }

    static void lock(CURL*, curl_lock_data data, curl_lock_access, void* user) {
        static_cast<CurlShared*>(user)->locks_[slot(data)].lock();
    }
    static void unlock(CURL*, curl_lock_data data, void* user) {
        static_cast<CurlShared*>(user)->locks_[slot(data)].unlock();
    }
    static size_t slot(curl_lock_data data) {
        const auto index = static_cast<size_t>(data);
        return index < kLockSlots ? index : 0;
    }

    static constexpr size_t kLockSlots = CURL_LOCK_DATA_LAST;
    CURLSH* share_ = nullptr;
    std::array<std::mutex, kLockSlots> locks_;
    std::mutex poolMutex_;
    std::vector<std::unique_ptr<detail::Channel>> idle_;
};

struct SlistFree {
    void operator()(curl_slist* list) const noexcept { curl_slist_free_all(list); }
};

}  // namespace

struct HttpStream::Impl {
    const HttpRequestMessage* request = nullptr;
    std::unique_ptr<detail::Channel> channel;
    std::unique_ptr<curl_slist, SlistFree> headerList;
    std::chrono::milliseconds limit{0};
    bool added = false;
    bool done = false;
    bool failed = false;  // the transfer ended with an error
    CURLcode result = CURLE_OK;
    char errorBuffer[CURL_ERROR_SIZE] = {};

    // Response headers.
    ResponseMessage response;
    bool statusSeen = false;
    bool headersComplete = false;

    // Body bytes: copied straight into the reader's destination while a
    // read waits, kept in `pending` when they arrive beyond it. Those that
    // arrive while no read waits (behind the header, before the first read)
    // stay with libcurl, the transfer paused, until the next read gives them
    // their place: a body is never copied through `pending` as a whole.
    char* target = nullptr;
    size_t targetRoom = 0;
    size_t targetFilled = 0;
    std::string pending;
    size_t pendingOffset = 0;
    bool paused = false;

    KeepAlive keepAlive;

    Clock::time_point lastActivity = Clock::now();
    curl_off_t lastUp = 0;
    curl_off_t lastDown = 0;

    ~Impl() {
        if (!channel) return;
        if (added) curl_multi_remove_handle(channel->multi, channel->easy);
        // Only a handle whose transfer ran to its clean end (or never
        // started) is known to be ready for another: one given up on the way
        // or failed may keep state of that transfer (libcurl then refuses
        // options such as the receive buffer's size), so it is closed, and
        // its connections with it.
        const bool reusable = !added || (done && result == CURLE_OK);
        if (!reusable) {
            channel.reset();
            return;
        }
        if (pending.capacity() <= kKeptPendingBytes) {
            pending.clear();
            channel->pendingStorage.swap(pending);
        }
        curl_easy_reset(channel->easy);
        CurlShared::instance().release(std::move(channel));
    }

    void noteActivity() { lastActivity = Clock::now(); }

    size_t pendingSize() const { return pending.size() - pendingOffset; }

    static size_t onWrite(char* data, size_t size, size_t count, void* user) {
        auto* self = static_cast<Impl*>(user);
        const size_t length = size * count;
        self->noteActivity();
        if (self->target == nullptr) {
            self->paused = true;
            return CURL_WRITEFUNC_PAUSE;  // libcurl keeps the bytes and reads no more
        }
        size_t taken = 0;
        if (self->pendingSize() == 0) {
            taken = std::min(length, self->targetRoom - self->targetFilled);
            std::memcpy(self->target + self->targetFilled, data, taken);
            self->targetFilled += taken;
        }
        if (taken < length) {
            try {
                if (self->pendingOffset > 0 && self->pendingOffset == self->pending.size()) {
                    self->pending.clear();
                    self->pendingOffset = 0;
                }
                self->pending.append(data + taken, length - taken);
            } catch (const std::bad_alloc&) {
                return 0;  // ends the transfer with CURLE_WRITE_ERROR
            }
        }
        return length;
    }

    static size_t onHeader(char* data, size_t size, size_t count, void* user) {
        auto* self = static_cast<Impl*>(user);
        const size_t length = size * count;
        self->noteActivity();
        std::string_view line(data, length);
        while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.remove_suffix(1);
        try {
            if (line.substr(0, 5) == "HTTP/") {
                // A new status line: an interim (1xx) response's fields are dropped.
                const size_t space = line.find(' ');
                int status = 0;
                if (space != std::string_view::npos) {
                    for (size_t i = space + 1; i < line.size() && line[i] >= '0' && line[i] <= '9'; ++i) {
                        status = status * 10 + (line[i] - '0');
                    }
                }
                self->response.reset(status);
                self->statusSeen = true;
                self->headersComplete = false;
            } else if (line.empty()) {
                if (self->statusSeen && (self->response.status() < 100 || self->response.status() >= 200)) {
                    self->headersComplete = true;
                }
            } else if (self->statusSeen) {
                const size_t colon = line.find(':');
                if (colon != std::string_view::npos) {
                    std::string_view value = line.substr(colon + 1);
                    while (!value.empty() && (value.front() == ' ' || value.front() == '\t')) value.remove_prefix(1);
                    while (!value.empty() && (value.back() == ' ' || value.back() == '\t')) value.remove_suffix(1);
                    self->response.addHeader(std::string(line.substr(0, colon)), std::string(value));
                }
            }
        } catch (const std::bad_alloc&) {
            return 0;
        }
        return length;
    }

    // A body source's bytes while the request is sent; a failed read
    // abandons the transfer.
    static size_t onRead(char* buffer, size_t size, size_t count, void* user) {
        size_t produced = 0;
        if (!static_cast<BodySource*>(user)->read(buffer, size * count, &produced)) return CURL_READFUNC_ABORT;
        return produced;
    }

    // What libcurl leaves to the socket of a connection (it sets the
    // keep-alive's idle time and interval itself): the count of unanswered
    // asks, and, for data sent that the peer never acknowledges (the link
    // dropped while a request was on its way, when no ask is made), the
    // same time before the connection is given up. A system without an
    // option keeps its own.
    static int onSocket(void* user, curl_socket_t socket, curlsocktype purpose) {
        const KeepAlive& keepAlive = static_cast<const Impl*>(user)->keepAlive;
        if (purpose != CURLSOCKTYPE_IPCXN || keepAlive.probes < 1) return CURL_SOCKOPT_OK;
#ifdef TCP_KEEPCNT
        const int probes = keepAlive.probes;
        (void)setsockopt(socket, IPPROTO_TCP, TCP_KEEPCNT, &probes, sizeof probes);
#endif
#ifdef TCP_USER_TIMEOUT
        const auto unanswered = std::chrono::duration_cast<std::chrono::milliseconds>(
            keepAlive.idle + keepAlive.interval * keepAlive.probes);
        const unsigned int milliseconds = static_cast<unsigned int>(unanswered.count());
        (void)setsockopt(socket, IPPROTO_TCP, TCP_USER_TIMEOUT, &milliseconds, sizeof milliseconds);
#endif
        (void)socket;
        return CURL_SOCKOPT_OK;
    }

    // Only a return to the start is ever asked for (a request sent again).
    static int onSeek(void* user, curl_off_t offset, int origin) {
        if (offset != 0 || origin != SEEK_SET) return CURL_SEEKFUNC_CANTSEEK;
        return static_cast<BodySource*>(user)->rewind() ? CURL_SEEKFUNC_OK : CURL_SEEKFUNC_FAIL;
    }

    static int onProgress(void* user, curl_off_t, curl_off_t down, curl_off_t, curl_off_t up) {
        auto* self = static_cast<Impl*>(user);
        if (up != self->lastUp || down != self->lastDown) {
            self->lastUp = up;
            self->lastDown = down;
            self->noteActivity();
        }
        return 0;
    }

    static int onDebug(CURL*, curl_infotype type, char* data, size_t size, void*) {
        const std::string_view bytes(data, size);
        if (type == CURLINFO_HEADER_OUT && bytes.substr(0, 8) != "CONNECT ") {
            callTap(bytes);
        } else if (type == CURLINFO_DATA_OUT) {
            callTap(bytes);
        }
        return 0;
    }

    // Runs the transfer until `ready` holds, the transfer ends, or nothing
    // has moved for `waitLimit`.
    template <class Ready>
    int drive(Ready ready, std::chrono::milliseconds waitLimit) {
        while (true) {
            int running = 0;
            if (curl_multi_perform(channel->multi, &running) != CURLM_OK) {
                markFailed(CURLE_RECV_ERROR);
                return kErrStreamRead;
            }
            int queued = 0;
            while (CURLMsg* message = curl_multi_info_read(channel->multi, &queued)) {
                if (message->msg == CURLMSG_DONE && message->easy_handle == channel->easy) {
                    done = true;
                    result = message->data.result;
                    if (result != CURLE_OK) failed = true;
                }
            }
            if (ready() || done) return kOk;
            const auto idle = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - lastActivity);
            if (idle > waitLimit) {
                markFailed(CURLE_OPERATION_TIMEDOUT);
                return kErrStreamRead;
            }
            const auto wait =
                std::clamp(waitLimit - idle + std::chrono::milliseconds(1), std::chrono::milliseconds(1), kLongestPoll);
            curl_multi_poll(channel->multi, nullptr, 0, static_cast<int>(wait.count()), nullptr);
        }
    }

    // Lets a paused transfer go on: libcurl hands over the bytes it held
    // (into the read's destination, which is set) before it reads more.
    int resume() {
        paused = false;
        noteActivity();  // the pause was the reader's, not the network's
        const CURLcode code = curl_easy_pause(channel->easy, CURLPAUSE_CONT);
        if (code == CURLE_OK) return kOk;
        markFailed(code);
        return kErrStreamRead;
    }

    void markFailed(CURLcode code) {
        // The transfer is given up; it is removed from the multi handle when
        // the stream goes, which closes its connection.
        done = true;
        failed = true;
        result = code;
    }

    // The outcome of an ended transfer.
    int endResult() {
        if (!failed) return kOk;
        // A proxy that refused the tunnel. Refused credentials count as the
        // proxy's 407 (some proxies answer them with 401); any other refusal
        // means the stream could not be opened.
        long connectCode = 0;
        curl_easy_getinfo(channel->easy, CURLINFO_HTTP_CONNECTCODE, &connectCode);
        if (!statusSeen && (connectCode == 407 || connectCode == 401)) {
            response.reset(407);
            statusSeen = true;
            headersComplete = true;
            failed = false;
            return kOk;
        }
        if (!statusSeen && connectCode >= 300) return kErrStreamOpen;
        return mapTransferFailure(result);
    }
};

HttpStream::~HttpStream() = default;

int HttpStream::create(std::unique_ptr<HttpStream>* stream, const HttpRequestMessage& request,
                       const StreamOptions& options) {
    if (stream == nullptr) return kErrBadArgument;
    try {
        std::unique_ptr<HttpStream> made(new HttpStream());
        made->impl_ = std::make_unique<Impl>();
        Impl& s = *made->impl_;
        s.request = &request;
        s.limit = options.inactivityLimit;
        s.channel = CurlShared::instance().acquire();
        if (!s.channel) return kErrStreamCreate;
        s.pending.swap(s.channel->pendingStorage);
        *stream = std::move(made);
        CURL* easy = s.channel->easy;

        bool ok = true;
        auto set = [&ok](CURLcode code) { ok = ok && code == CURLE_OK; };

        // Request.
        set(curl_easy_setopt(easy, CURLOPT_URL, request.url().text().c_str()));
        set(curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "https"));
        set(curl_easy_setopt(easy, CURLOPT_HTTP_VERSION, CURL_HTTP_VERSION_1_1));
        set(curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 0L));
        set(curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L));
        set(curl_easy_setopt(easy, CURLOPT_SHARE, CurlShared::instance().share()));
        set(curl_easy_setopt(easy, CURLOPT_BUFFERSIZE, kReceiveBufferBytes));
        set(curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, s.errorBuffer));
        // A connection whose peer went without a word is found by the
        // keep-alive's unanswered asks.
        s.keepAlive = options.keepAlive;
        set(curl_easy_setopt(easy, CURLOPT_TCP_KEEPALIVE, 1L));
        set(curl_easy_setopt(easy, CURLOPT_TCP_KEEPIDLE, static_cast<long>(options.keepAlive.idle.count())));
        set(curl_easy_setopt(easy, CURLOPT_TCP_KEEPINTVL, static_cast<long>(options.keepAlive.interval.count())));
        set(curl_easy_setopt(easy, CURLOPT_SOCKOPTFUNCTION, &Impl::onSocket));
        set(curl_easy_setopt(easy, CURLOPT_SOCKOPTDATA, &s));
        const std::string& method = request.method();
        if (method == "GET") {
            set(curl_easy_setopt(easy, CURLOPT_HTTPGET, 1L));
        } else {
            if (method != "POST") set(curl_easy_setopt(easy, CURLOPT_CUSTOMREQUEST, method.c_str()));
            if (BodySource* source = request.bodySource()) {
                // Read while sending, with its exact length up front.
                set(curl_easy_setopt(easy, CURLOPT_POST, 1L));
                set(curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(source->size())));
                set(curl_easy_setopt(easy, CURLOPT_READFUNCTION, &Impl::onRead));
                set(curl_easy_setopt(easy, CURLOPT_READDATA, source));
                set(curl_easy_setopt(easy, CURLOPT_SEEKFUNCTION, &Impl::onSeek));
                set(curl_easy_setopt(easy, CURLOPT_SEEKDATA, source));
            } else if (method == "POST" || request.hasBody()) {
                set(curl_easy_setopt(easy, CURLOPT_POST, 1L));
                set(curl_easy_setopt(easy, CURLOPT_POSTFIELDS, request.body().data()));
                set(curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE,
                                     static_cast<curl_off_t>(request.body().size())));
            }
        }
        curl_slist* list = nullptr;
        auto append = [&list, &ok](const std::string& line) {
            curl_slist* grown = curl_slist_append(list, line.c_str());
            if (grown == nullptr) {
                ok = false;
                return;
            }
            list = grown;
        };
        for (const auto& [name, value] : request.headers()) append(name + ": " + value);
        append("Accept:");  // no header of libcurl's own beyond Host and Content-Length
        append("Expect:");
        s.headerList.reset(list);
        set(curl_easy_setopt(easy, CURLOPT_HTTPHEADER, list));

        set(curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &Impl::onWrite));
        set(curl_easy_setopt(easy, CURLOPT_WRITEDATA, &s));
        set(curl_easy_setopt(easy, CURLOPT_HEADERFUNCTION, &Impl::onHeader));
        set(curl_easy_setopt(easy, CURLOPT_HEADERDATA, &s));
        set(curl_easy_setopt(easy, CURLOPT_NOPROGRESS, 0L));
        set(curl_easy_setopt(easy, CURLOPT_XFERINFOFUNCTION, &Impl::onProgress));
        set(curl_easy_setopt(easy, CURLOPT_XFERINFODATA, &s));
        if (tapActive()) {
            set(curl_easy_setopt(easy, CURLOPT_DEBUGFUNCTION, &Impl::onDebug));
            set(curl_easy_setopt(easy, CURLOPT_VERBOSE, 1L));
        }
        if (!ok) return kErrStreamProperty;

        // Proxy. An empty proxy text makes libcurl ignore the environment.
        if (options.proxyHost.empty()) {
            set(curl_easy_setopt(easy, CURLOPT_PROXY, ""));
        } else {
            std::string host = options.proxyHost;
            if (host.find(':') != std::string::npos && host.front() != '[') host = "[" + host + "]";
            const std::string proxy = options.proxyScheme + "://" + host;
            set(curl_easy_setopt(easy, CURLOPT_PROXY, proxy.c_str()));
            if (options.proxyPort > 0)
                set(curl_easy_setopt(easy, CURLOPT_PROXYPORT, static_cast<long>(options.proxyPort)));
            set(curl_easy_setopt(easy, CURLOPT_HTTPPROXYTUNNEL, 1L));
            set(curl_easy_setopt(easy, CURLOPT_SUPPRESS_CONNECT_HEADERS, 1L));
            set(curl_easy_setopt(easy, CURLOPT_NOPROXY, options.noProxy.c_str()));
            if (!options.proxyUser.empty()) {
                set(curl_easy_setopt(easy, CURLOPT_PROXYUSERNAME, options.proxyUser.c_str()));
                set(curl_easy_setopt(easy, CURLOPT_PROXYPASSWORD, options.proxyPassword.c_str()));
                set(curl_easy_setopt(easy, CURLOPT_PROXYAUTH, static_cast<long>(CURLAUTH_BASIC | CURLAUTH_DIGEST)));
            }
        }
        // TLS: 1.2 at least, peer and host always checked.
        set(curl_easy_setopt(easy, CURLOPT_SSLVERSION, static_cast<long>(CURL_SSLVERSION_TLSv1_2)));
        set(curl_easy_setopt(easy, CURLOPT_SSL_VERIFYPEER, 1L));
        set(curl_easy_setopt(easy, CURLOPT_SSL_VERIFYHOST, 2L));
        if (!options.caFile.empty()) set(curl_easy_setopt(easy, CURLOPT_CAINFO, options.caFile.c_str()));
        if (!ok) return kErrStreamProperty;
        return kOk;
    } catch (const std::bad_alloc&) {
        return kErrNoMemory;
    }
}

int HttpStream::open() {
    Impl& s = *impl_;
    s.noteActivity();
    if (curl_multi_add_handle(s.channel->multi, s.channel->easy) != CURLM_OK) return kErrStreamOpen;
    s.added = true;
    return kOk;
}

int HttpStream::awaitResponse() {
    Impl& s = *impl_;
    if (!s.added) return kErrStreamOpen;
    if (!s.done && !s.headersComplete) {
        const int rc = s.drive([&s] { return s.headersComplete; }, s.limit);
        if (rc != kOk) {
            failureText_ = "inactivity limit reached";
            return rc;
        }
    }
    if (s.headersComplete) return kOk;
    return finish();
}

int HttpStream::read(char* destination, size_t maxBytes, size_t* count, std::chrono::milliseconds passLimit) {
    if (destination == nullptr || count == nullptr) return kErrBadArgument;
    *count = 0;
    Impl& s = *impl_;
    if (!s.added) return kErrStreamRead;
    if (s.pendingSize() > 0) {
        const size_t n = std::min(maxBytes, s.pendingSize());
        std::memcpy(destination, s.pending.data() + s.pendingOffset, n);
        s.pendingOffset += n;
        *count = n;
        return kOk;
    }
    if (!s.done && maxBytes > 0) {
        s.target = destination;
        s.targetRoom = maxBytes;
        s.targetFilled = 0;
        const int resumed = s.paused ? s.resume() : kOk;
        const int rc =
            resumed == kOk ? s.drive([&s] { return s.targetFilled > 0; }, std::min(passLimit, s.limit)) : resumed;
        *count = s.targetFilled;
        s.target = nullptr;
        s.targetRoom = s.targetFilled = 0;
        if (*count > 0) return kOk;
        if (resumed != kOk) return finish();
        if (rc != kOk) {
            failureText_ = "inactivity limit reached";
            return rc;
        }
    }
    return finish();
}

int HttpStream::finish() {
    Impl& s = *impl_;
    const int rc = s.endResult();
    if (rc != kOk) {
        long osErrno = 0;
        curl_easy_getinfo(s.channel->easy, CURLINFO_OS_ERRNO, &osErrno);
        osErrno_ = static_cast<int>(osErrno);
        failureText_ = s.errorBuffer[0] != '\0' ? s.errorBuffer : curl_easy_strerror(s.result);
    }
    return rc;
}

const ResponseMessage* HttpStream::response() const { return impl_->headersComplete ? &impl_->response : nullptr; }

size_t HttpStream::bufferCapacityForTesting() const { return impl_->pending.capacity(); }

void setWireTapForTesting(std::function<void(std::string_view)> tap) {
    std::lock_guard lock(tapMutex());
    tapStorage() = std::move(tap);
}

void dropKeptConnections() { CurlShared::instance().dropAll(); }

}  // namespace tenmori
