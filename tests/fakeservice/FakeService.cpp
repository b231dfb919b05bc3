#include "fakeservice/FakeService.h"

#include <httplib.h>
#include <openssl/ssl.h>
#include <strings.h>
#include <sys/socket.h>

#include <algorithm>
#include <cstdio>

namespace tenmori::fake {
namespace {

// Requests one kept-alive connection may carry before the stand-in closes it.
constexpr size_t kKeepAliveRequests = 100000;

// A worker stays with its connection while that is kept alive, and a stalled or held request
// occupies its worker too, so this bounds the connections served at once.
constexpr size_t kWorkerThreads = 32;

// A request's identifiers, checked on every call of the REST interface.
bool identifiersAccepted(const httplib::Request& request, const FakeService::Options& options) {
    // Paths outside the REST prefix pass unchecked. Inside it the company id must match, and the
    // service id as well unless the options leave it empty.
    if (request.path.rfind("/service/qvd", 0) != 0) return true;
    if (request.get_header_value("X-QVD-Company-id") != options.companyId) return false;
    return options.serviceId.empty() || request.get_header_value("X-QVD-Service-id") == options.serviceId;
}

// A part's name or file name as a web form writes it into its quoted
// header value: a quotation mark, CR and LF arrive as "%22", "%0D" and
// "%0A" (either case), every other byte as it is.
std::string decodeQuotedName(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        // Two characters must follow the percent sign, so a cut-off "%2" at the end stays as it
        // is. Other codes stay too: "%2522" comes out unchanged, because "%25" is not among the
        // three and the digits after it are copied singly.
        if (text[i] == '%' && i + 2 < text.size()) {
            const std::string code = text.substr(i + 1, 2);
            const char decoded = strcasecmp(code.c_str(), "22") == 0   ? '"'
                                 : strcasecmp(code.c_str(), "0D") == 0 ? '\r'
                                 : strcasecmp(code.c_str(), "0A") == 0 ? '\n'
                                                                       : '\0';
            if (decoded != '\0') {
                out.push_back(decoded);
                i += 2;
                continue;
            }
        }
        out.push_back(text[i]);
    }
    return out;
}

}  // namespace

// Gives the first value whose name matches in any case. A missing header and an empty one both
// give an empty string; hasHeader tells them apart.
std::string RecordedRequest::header(const std::string& name) const {
    for (const auto& [key, value] : headers) {
        if (strcasecmp(key.c_str(), name.c_str()) == 0) return value;
    }
    return {};
}

bool RecordedRequest::hasHeader(const std::string& name) const {
    for (const auto& header : headers) {
        if (strcasecmp(header.first.c_str(), name.c_str()) == 0) return true;
    }
    return false;
}

// On null the response already carries status 401 and error code 3, so a handler has only to
// return.
Account* RouteContext::requireSession(const httplib::Request& request, httplib::Response& response) {
    Account* account = state_.accountOfSession(request.get_header_value("X-QVD-Session-id"));
    if (account == nullptr) setServiceError(response, 401, 3);
    return account;
}

// A single pass over the input, so the ampersands of the entities it writes are not escaped again.
// Text that is already escaped is escaped once more: "&amp;" becomes "&amp;amp;".
std::string xmlEscape(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        switch (c) {
            case '&':
                out += "&amp;";
                break;
            case '<':
                out += "&lt;";
                break;
            case '>':
                out += "&gt;";
                break;
            case '"':
                out += "&quot;";
                break;
            case '\'':
                out += "&#039;";
                break;  // the service's form (no named apostrophe)
            default:
                out += c;
        }
    }
    return out;
}

// The two header spellings differ only in case, so a client must compare header names without
// regard to case to find both.
void setServiceError(httplib::Response& response, int status, int errorCode, bool alternativeSpelling) {
    response.status = status;
    response.set_header(alternativeSpelling ? "X-Qvd-Error-Code" : "X-QVD-Error-Code", std::to_string(errorCode));
}

FakeService::FakeService(Options options) : options_(std::move(options)) {
    if (options_.keepState) {
        store_ = std::make_unique<StateStore>(options_.folder);
        restored_ = store_->holdsState();
        // A constructor has no error result here, so the message is stored and start() refuses
        // with it. restored_ stays true after a failed load, which keeps the sample data from
        // being mixed into a half-read state.
        if (restored_ && !store_->load(state_, &keptStateError_)) {
            keptStateError_ = "the kept state cannot be taken up: " + keptStateError_;
        }
    }
    if (options_.sampleData && !restored_) addSampleData(state_);
    // The standard routes go in first. Since dispatch searches from the last route back, one that
    // a test adds later with the same method and path takes precedence.
    if (options_.registerStandardRoutes) {
        registerFolderRoutes(*this);
        registerSessionRoutes(*this);
        registerStorageRoutes(*this);
        registerTransferRoutes(*this);
        registerBackupAreaRoutes(*this);
        registerAgreementRoutes(*this);
        registerMyNumberRoutes(*this);
        registerNoticeRoutes(*this);
        registerSecurityRoutes(*this);
        registerOfficeRoutes(*this);
        registerAutoDeleteRoutes(*this);
        registerAddressBookRoutes(*this);
        registerSyncFolderRoutes(*this);
        registerApiExtraRoutes(*this);
    }
}

FakeService::~FakeService() { stop(); }

// Prepares the certificate, the store, the server and the port in that order, and returns true
// only once the server is running. On failure the reason goes to `error`, which may be null.
bool FakeService::start(std::string* error) {
    if (!keptStateError_.empty()) {
        if (error != nullptr) *error = keptStateError_;
        return false;
    }
    // A kept CA stays, so that a client that trusts it trusts the stand-in
    // started again.
    const bool made = options_.keepState
                          ? TestCa::keepOrGenerate(options_.folder, &ca_, error, options_.certificateNames)
                          : TestCa::generate(options_.folder, &ca_, error, options_.certificateNames);
    if (!made) return false;
    if (store_) {
        std::lock_guard lock(stateMutex_);
        std::string why;
        if (!store_->begin(state_, &why)) {
            if (error != nullptr) *error = "the state cannot be kept: " + why;
            return false;
        }
    }
    server_ = std::make_unique<httplib::SSLServer>(ca_.certFile.c_str(), ca_.keyFile.c_str());
    if (!server_->is_valid()) {
        if (error != nullptr) *error = "the TLS server cannot be made";
        return false;
    }
    // The workers start here, before start() returns: the server's thread
    // needs no thread of its own making, so a test may refuse new threads
    // as soon as the service has started (the pool made in the server's
    // thread would throw there, where nothing catches it). The server takes
    // the pool when it begins to listen and shuts it down when it stops.
    pool_ = std::make_unique<httplib::ThreadPool>(kWorkerThreads);
    // Ownership passes to the server, which leaves pool_ empty; stop() relies on that to tell
    // whether the pool is still its own to shut down.
    server_->new_task_queue = [this] { return pool_.release(); };
    server_->set_keep_alive_timeout(2);
    // Small answers leave at once (no Nagle delay), and a client keeps its
    // connection for as many requests as it likes, as the service allows.
    server_->set_tcp_nodelay(true);
    server_->set_keep_alive_max_count(kKeepAliveRequests);
    // The library sees only catch-all patterns and dispatch does the real routing, so routes can
    // still be added while the server runs.
    server_->Get(".*", [this](const httplib::Request& request, httplib::Response& response) {
        GaugeScope gauge(*this, request);
        dispatch(request, response);
    });
    // Bodies are read here rather than by the library, which would refuse a
    // form body above 8 KiB; multipart parts land in `files` as usual.
    auto withBody = [this](const httplib::Request& request, httplib::Response& response,
                           const httplib::ContentReader& reader) {
        // Counted before the body is read, so an upload still arriving is already in flight for
        // the gauge.
        GaugeScope gauge(*this, request);
        // The request is const, so the body and parts read below are put into a copy.
        httplib::Request full = request;
        if (!request.is_multipart_form_data()) {
            const bool whole = reader([&full](const char* data, size_t length) {
                full.body.append(data, length);
                return true;
            });
            // A body that never arrived whole reaches no handler, as on the
            // service; nor does it reach the log a later test reads.
            if (!whole) {
                response.status = 400;
                return;
            }
            dispatch(full, response);
            return;
        }
        std::vector<httplib::MultipartFormData> parts;
        std::vector<uint64_t> received;
        // The number of content bytes to keep for a file part; 0 keeps everything.
        const size_t kept = options_.filePartBytesKept;
        const bool whole = reader(
            [&](const httplib::MultipartFormData& part) {
                parts.push_back(part);
                parts.back().name = decodeQuotedName(part.name);
                parts.back().filename = decodeQuotedName(part.filename);
                received.push_back(0);
                return true;
            },
            [&](const char* data, size_t length) {
                httplib::MultipartFormData& part = parts.back();
                // The full length is counted even where the content is cut, so the log can report
                // the true size of a large upload.
                received.back() += length;
                size_t keep = length;
                // Only parts with a file name are cut; plain form fields stay whole. With 100
                // bytes to keep, 80 held and 50 arriving, 20 are appended, and later pieces add
                // nothing while received still grows.
                if (kept > 0 && !part.filename.empty())
                    keep = std::min(length, kept - std::min(kept, part.content.size()));
                part.content.append(data, keep);
                return true;
            });
        if (!whole) {
            response.status = 400;
            return;
        }
        // `files` holds the parts by name, those of one name in the order received.
        std::vector<size_t> order(parts.size());
        // Dispatch pairs sizes with parts by position, so the sizes must follow the order in which
        // `files` is walked. For parts b, a, b of 10, 20 and 30 bytes the order is 1, 0, 2 and the
        // sizes become 20, 10, 30. The sort must be stable to keep the two b parts in sequence.
        for (size_t i = 0; i < order.size(); ++i) order[i] = i;
        std::stable_sort(order.begin(), order.end(),
                         [&parts](size_t a, size_t b) { return parts[a].name < parts[b].name; });
        std::vector<uint64_t> sizes;
        for (size_t i : order) sizes.push_back(received[i]);
        for (const auto& part : parts) full.files.emplace(part.name, part);
        dispatch(full, response, &sizes);
    };
    server_->Post(".*", withBody);
    server_->Put(".*", withBody);
    server_->Delete(".*", withBody);
    {
        // Cleared before requests can arrive; a flag left from an earlier stop() would make each
        // pause end at once.
        std::lock_guard lock(stopMutex_);
        stopping_ = false;
    }
    // Binding happens in the caller's thread, so that the port is known and a failure can be
    // reported before the listening thread exists. Both branches signal failure with a port that
    // is not positive.
    if (options_.port == 0) {
        port_ = server_->bind_to_any_port("127.0.0.1");
    } else {
        port_ = server_->bind_to_port("127.0.0.1", options_.port) ? options_.port : -1;
    }
    if (port_ <= 0) {
        if (error != nullptr) *error = "cannot listen on 127.0.0.1";
        return false;
    }
    thread_ = std::thread([this] { server_->listen_after_bind(); });
    if (!waitUntilRunning()) {
        if (error != nullptr) *error = "the server does not start";
        return false;
    }
    return true;
}

// Can be called without a successful start() and again from the destructor: the thread is joined
// only if joinable, and the pool only shut down if still held.
void FakeService::stop() {
    {
        std::lock_guard lock(stopMutex_);
        stopping_ = true;
    }
    // Wakes requests waiting in pause(); without this the join below would last as long as their
    // stalls.
    stopSignal_.notify_all();
    if (thread_.joinable()) {
        waitUntilRunning();
        server_->stop();
        thread_.join();
    }
    // A pool the server never took (it did not start) is shut down here.
    if (pool_) pool_->shutdown();
    pool_.reset();
    server_.reset();
    if (store_) {
        std::lock_guard lock(stateMutex_);
        // The workers are done by now, so this last save also takes in changes made to the state
        // outside a request. There is no response left to turn into an error.
        keepChanges(nullptr);
        store_->end(state_);
    }
}

// Both callers hold stateMutex_, so the state cannot change while it is saved. If saving fails,
// the handler's answer is replaced by a bare 500, so the client does not take an unsaved change
// for a success.
void FakeService::keepChanges(httplib::Response* response) {
    if (!store_) return;
    std::string why;
    if (store_->save(state_, &why)) return;
    std::fprintf(stderr, "tenmori-fakeservice: cannot keep its state: %s\n", why.c_str());
    if (response == nullptr) return;
    httplib::Response failed;
    // A fresh response has an empty version, and the server had already set it on the one being
    // replaced.
    failed.version = response->version;
    failed.status = 500;
    *response = std::move(failed);
}

// A stop before the server runs would be lost: the listening thread waits
// for it first.
bool FakeService::waitUntilRunning() {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!server_->is_running()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

// Returns true if the full time passed and false if the service is stopping, in which case the
// caller should give up its request. The predicate makes a stop signalled before the wait count as
// well, and ignores spurious wakeups.
bool FakeService::pause(std::chrono::milliseconds limit) {
    std::unique_lock lock(stopMutex_);
    return !stopSignal_.wait_for(lock, limit, [this] { return stopping_; });
}

std::string FakeService::hostPort() const { return "127.0.0.1:" + std::to_string(port_); }

void FakeService::route(const std::string& method, const std::string& pathPattern, RouteHandler handler) {
    std::lock_guard lock(routeMutex_);
    // The pattern is compiled here, so a malformed one throws at registration rather than during a
    // request.
    routes_.push_back(Route{method, std::regex(pathPattern), std::move(handler)});
}

std::vector<RecordedRequest> FakeService::requests() const {
    std::lock_guard lock(logMutex_);
    return log_;
}

std::vector<RecordedRequest> FakeService::requestsMatching(const std::string& pathPattern,
                                                           const std::string& method) const {
    const std::regex path(pathPattern);
    std::vector<RecordedRequest> found;
    // requests() returns a copy made under the log lock, so entries can be moved out of it and the
    // matching runs without holding up the server. The pattern must match the whole path, without
    // the query.
    for (RecordedRequest& request : requests()) {
        if ((method.empty() || request.method == method) && std::regex_match(request.path, path))
            found.push_back(std::move(request));
    }
    return found;
}

size_t FakeService::requestCount() const {
    std::lock_guard lock(logMutex_);
    return log_.size();
}

void FakeService::clearRequests() {
    std::lock_guard lock(logMutex_);
    log_.clear();
}

// The fault hits the next `count` matching requests. Faults are tried in the order added, so an
// earlier one is used up before a later one for the same path takes effect.
void FakeService::injectFault(const std::string& pathPattern, int count, Fault fault) {
    std::lock_guard lock(faultMutex_);
    faults_.push_back(PendingFault{std::regex(pathPattern), count, std::move(fault), {}});
}

void FakeService::clearFaults() {
    std::lock_guard lock(faultMutex_);
    faults_.clear();
}

// Starts a new measurement, or switches the gauge off when the pattern is empty. The new
// generation number makes requests already in flight leave the fresh counters alone when they end.
void FakeService::setGauge(const std::string& pathPattern) {
    std::lock_guard lock(gaugeMutex_);
    gaugeOn_ = !pathPattern.empty();
    gaugePattern_ = std::regex(pathPattern.empty() ? std::string("$^") : pathPattern);
    gaugeInFlight_ = 0;
    gaugePeak_ = 0;
    ++gaugeGeneration_;
    gaugeEvents_.clear();
}

int FakeService::gaugePeak() const {
    std::lock_guard lock(gaugeMutex_);
    return gaugePeak_;
}

std::vector<GaugeEvent> FakeService::gaugeEvents() const {
    std::lock_guard lock(gaugeMutex_);
    return gaugeEvents_;
}

// Counts a request in for the lifetime of this object. A body sent by a content provider goes out
// after the handler has returned, so its stalls fall outside the count.
FakeService::GaugeScope::GaugeScope(FakeService& service, const httplib::Request& request)
    : service_(service), request_(request) {
    std::lock_guard lock(service_.gaugeMutex_);
    if (!service_.gaugeOn_ || !std::regex_match(request_.path, service_.gaugePattern_)) return;
    counted_ = true;
    generation_ = service_.gaugeGeneration_;
    const int inFlight = ++service_.gaugeInFlight_;
    service_.gaugePeak_ = std::max(service_.gaugePeak_, inFlight);
    service_.gaugeEvents_.push_back(GaugeEvent{true, request_.method, request_.path, inFlight});
}

FakeService::GaugeScope::~GaugeScope() {
    if (!counted_) return;
    std::lock_guard lock(service_.gaugeMutex_);
    // Two requests may be in flight when setGauge resets the count to 0; without this check their
    // ends would bring it to -2.
    if (generation_ != service_.gaugeGeneration_) return;
    const int inFlight = --service_.gaugeInFlight_;
    service_.gaugeEvents_.push_back(GaugeEvent{false, request_.method, request_.path, inFlight});
}

namespace {

// What tells a request from another for `Fault::retryPasses`.
std::string requestKey(const httplib::Request& request) {
    // Built from the method, the target with its query, and hashes of the body and of each part.
    // Headers are left out, so a retry with other headers still counts as the same request.
    std::string key =
        request.method + " " + request.target + " " + std::to_string(std::hash<std::string>{}(request.body));
    for (const auto& [name, part] : request.files) {
        key += " " + name + ":" + std::to_string(std::hash<std::string>{}(part.content));
    }
    return key;
}

// Whether a fault does anything to the request it takes.
bool changesAnything(const Fault& fault) {
    // A fault without effect still uses up its count when it matches, but the request is not
    // marked as faulted in the log. The error code is not tested, since dispatch reads it only
    // along with a status.
    return fault.status != 0 || !fault.extraHeaders.empty() || fault.stallBeforeHeaders.count() > 0 ||
           fault.stallDuringBody.count() > 0 || fault.dropBeforeResponse || fault.dropDuringBody ||
           fault.slowChunkBytes != 0 || fault.holdUntil != nullptr;
}

}  // namespace

// Copies the first fault that applies into `fault` and takes one from its count. The copy lets the
// request go on after the entry has been erased or cleared.
bool FakeService::takeFault(const httplib::Request& request, Fault* fault) {
    std::lock_guard lock(faultMutex_);
    for (auto it = faults_.begin(); it != faults_.end(); ++it) {
        if (it->remaining > 0 && (it->fault.method.empty() || it->fault.method == request.method) &&
            std::regex_match(request.path, it->pattern)) {
            if (it->fault.retryPasses) {
                const std::string key = requestKey(request);
                // A key found here was hit last time, so this repeat passes, uses no count and
                // forgets the key. With a count of 2 and the same request sent three times, the
                // first is hit, the second passes and the third is hit, which removes the fault.
                if (it->hit.erase(key) != 0) continue;
                it->hit.insert(key);
            }
            *fault = it->fault;
            // Erasing invalidates the iterator, which is harmless only because the function
            // returns right after.
            if (--it->remaining == 0) faults_.erase(it);
            return true;
        }
    }
    return false;
}

void FakeService::dispatch(const httplib::Request& request, httplib::Response& response,
                           const std::vector<uint64_t>* partSizes) {
    RecordedRequest record;
    record.method = request.method;
    record.target = request.target;
    record.path = request.path;
    const size_t question = request.target.find('?');
    if (question != std::string::npos) record.query = request.target.substr(question + 1);
    record.headers.assign(request.headers.begin(), request.headers.end());
    record.body = request.body;
    record.remotePort = request.remote_port;
    for (const auto& [name, part] : request.files) {
        const size_t i = record.parts.size();
        // The content may have been cut, so the received size is preferred; without a list of
        // sizes the content's own length serves.
        const uint64_t size = partSizes != nullptr && i < partSizes->size() ? (*partSizes)[i] : part.content.size();
        record.parts.push_back(RecordedPart{part.name, part.filename, part.content_type, part.content, size});
    }
    Fault fault;
    // Taken before logging, because the record notes whether the request was faulted.
    const bool faulty = takeFault(request, &fault);
    record.faulted = faulty && changesAnything(fault);
    {
        // Logged before any stall or handler, so a test can already see a request that is still
        // being held.
        std::lock_guard lock(logMutex_);
        log_.push_back(std::move(record));
    }
    if (faulty && fault.dropBeforeResponse) {
        // Closes both directions of the socket, so the client sees the connection end without an
        // answer. The 500 set below cannot reach it any more.
        if (request.ssl != nullptr) ::shutdown(SSL_get_fd(request.ssl), SHUT_RDWR);
        response.status = 500;
        return;
    }
    if (faulty && fault.stallBeforeHeaders.count() > 0 && !pause(fault.stallBeforeHeaders)) return;
    // Checked every 2 ms until the test sets the flag; stopping the service ends the wait too.
    while (faulty && fault.holdUntil != nullptr && !fault.holdUntil->load()) {
        if (!pause(std::chrono::milliseconds(2))) return;
    }

    // A fault with a status replaces the answer entirely: neither the identifiers are checked nor
    // a handler run, so the state stays as it was. A negative error code leaves the error header
    // out.
    if (faulty && fault.status != 0) {
        response.status = fault.status;
        if (fault.errorCode >= 0) setServiceError(response, fault.status, fault.errorCode, fault.alternativeSpelling);
        response.set_content(fault.body, "text/xml; charset=UTF-8");
    } else if (!identifiersAccepted(request, options_)) {
        setServiceError(response, 400, 1);
    } else {
        // The handler and captures are copied out so that the route lock is released before the
        // handler runs.
        RouteHandler handler;
        std::vector<std::string> captures;
        {
            std::lock_guard lock(routeMutex_);
            std::smatch match;
            for (auto it = routes_.rbegin(); it != routes_.rend(); ++it) {
                if (it->method == request.method && std::regex_match(request.path, match, it->pattern)) {
                    handler = it->handler;
                    // Group 0 is the whole path, so the first group of the pattern lands at index
                    // 1.
                    for (const auto& group : match) captures.push_back(group.str());
                    break;
                }
            }
        }
        if (!handler) {
            response.status = 404;
        } else {
            // Held over both the handler and the save, so what is stored is the state this handler
            // left. A handler must not lock stateMutex_ again.
            std::lock_guard lock(stateMutex_);
            state_.beginRequest();
            RouteContext context(*this, state_, std::move(captures));
            handler(request, response, context);
            keepChanges(&response);
        }
    }
    // A fault without a status gets here with the handler's real answer, and its headers and body
    // fault are applied on top. Coming after keepChanges, the headers also survive a replaced
    // response.
    if (faulty) {
        for (const auto& [name, value] : fault.extraHeaders) response.set_header(name, value);
        applyBodyFault(fault, response);
    }
}

// Replaces the ready body with a provider that sends it in pieces, so it can stall or break off
// halfway, trickle out slowly, or both.
void FakeService::applyBodyFault(const Fault& fault, httplib::Response& response) {
    const bool split = fault.stallDuringBody.count() > 0 || fault.dropDuringBody;
    if (!split && fault.slowChunkBytes == 0) return;
    // Shared, because the provider runs after dispatch has returned and must still own the bytes.
    auto body = std::make_shared<std::string>(std::move(response.body));
    response.body.clear();
    const size_t half = body->size() / 2;
    auto stalled = std::make_shared<bool>(false);
    std::string type = response.get_header_value("Content-Type");
    if (type.empty()) type = "application/octet-stream";
    response.set_content_provider(
        body->size(), type,
        [this, body, fault, half, split, stalled](size_t offset, size_t length, httplib::DataSink& sink) {
            size_t chunk = length;
            if (split && offset < half) {
                // Ends the piece exactly at the middle, so that the next call begins there and
                // meets the stall or drop. For 10 bytes in slow chunks of 4 with a stall, the
                // pieces are 4 and 1, then the stall, then 4 and 1.
                chunk = std::min(chunk, half - offset);
            } else if (split && offset >= half) {
                // The full length was already announced, so the client receives half the body and
                // then a broken transfer.
                if (fault.dropDuringBody) return false;
                // The second half may take several calls, and the shared flag limits the stall to
                // the first of them.
                if (!*stalled) {
                    *stalled = true;
                    if (!pause(fault.stallDuringBody)) return false;
                }
            }
            if (fault.slowChunkBytes > 0) {
                chunk = std::min(chunk, fault.slowChunkBytes);
                if (!pause(fault.slowChunkDelay)) return false;
            }
            return sink.write(body->data() + offset, chunk);
        });
}

}  // namespace tenmori::fake
