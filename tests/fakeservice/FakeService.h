#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <regex>
#include <set>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "fakeservice/ServiceState.h"
#include "fakeservice/StateStore.h"
#include "fakeservice/TestCa.h"

// The server library's types, used here only by reference or by pointer:
// the files that read a request or write a response include it.
namespace httplib {
struct Request;
struct Response;
class SSLServer;
class ThreadPool;
}  // namespace httplib

namespace tenmori::fake {

// One part of a multipart body.
struct RecordedPart {
    std::string name;
    std::string filename;
    std::string contentType;
    std::string content;  // cut after Options::filePartBytesKept bytes for a file part
    uint64_t size = 0;    // the content's length as received
};

// One request as the stand-in received it.
struct RecordedRequest {
    std::string method;
    std::string target;                                        // path and query exactly as sent
    std::string path;                                          // the path, percent-decoded
    std::string query;                                         // the raw query (after "?"), "" when none
    std::vector<std::pair<std::string, std::string>> headers;  // sorted by name, not the wire order
    std::string body;                                          // "" for a multipart body: see `parts`
    std::vector<RecordedPart> parts;                           // the parts of a multipart body
    int remotePort = 0;                                        // the client's port: requests of one connection share it
    bool faulted = false;                                      // an injected fault took it

    // The first value of a header (names compared without case); "" when missing.
    std::string header(const std::string& name) const;
    bool hasHeader(const std::string& name) const;
};

// A request the concurrency gauge saw begin or end.
struct GaugeEvent {
    bool begin = false;
    std::string method;
    std::string path;  // percent-decoded
    int inFlight = 0;  // gauged requests in flight after the event
};

// A fault for the next requests of a path. A fault with nothing set lets
// the requests it takes through untouched: injected first, it keeps them
// from the faults injected after it.
struct Fault {
    // Only requests of this method ("" for every method).
    std::string method;
    // Answer with this status instead of the route (0: let the route answer).
    int status = 0;
    // "X-QVD-Error-Code" of the answer (-1: none); with `alternativeSpelling`
    // the header is sent as "X-Qvd-Error-Code".
    int errorCode = -1;
    bool alternativeSpelling = false;
    std::vector<std::pair<std::string, std::string>> extraHeaders;
    std::string body;  // the body of a fault answer

    // Timing and connection faults; they apply to the route's answer too.
    std::chrono::milliseconds stallBeforeHeaders{0};  // wait before anything is sent
    std::chrono::milliseconds stallDuringBody{0};     // send half the body, then wait
    bool dropBeforeResponse = false;                  // close the connection, answer nothing
    bool dropDuringBody = false;                      // send half the body, then close
    size_t slowChunkBytes = 0;                        // send the body in chunks of this size ...
    std::chrono::milliseconds slowChunkDelay{0};      // ... with this pause before each
    // After stallBeforeHeaders, hold the answer until the flag is set (or the
    // service stops): the client acts while the request surely is in flight.
    const std::atomic<bool>* holdUntil = nullptr;

    // The next request identical to one this fault hit (method, target and
    // body) goes on to the later faults and the route, once: with a large
    // count every request's first try fails and its retry passes. Identical
    // requests of several threads at once cannot be told apart: one's first
    // try may take the pass of another's retry.
    bool retryPasses = false;
};

class FakeService;

// What a route handler gets besides the request and the response.
class RouteContext {
public:
    RouteContext(FakeService& service, ServiceState& state, std::vector<std::string> captures)
        : service_(service), state_(state), captures_(std::move(captures)) {}
    // The stand-in's state; the service's lock is held while the handler runs.
    ServiceState& state() { return state_; }
    FakeService& service() { return service_; }
    // The groups of the route's path pattern: capture(1) is the first group
    // ("" when there is no such group).
    std::string capture(size_t index) const { return index < captures_.size() ? captures_[index] : std::string(); }

    // The account of the request's "X-QVD-Session-id"; when it is missing or
    // unknown, answers 401 with error code 3 and gives null.
    Account* requireSession(const httplib::Request& request, httplib::Response& response);

private:
    FakeService& service_;
    ServiceState& state_;
    std::vector<std::string> captures_;
};

using RouteHandler = std::function<void(const httplib::Request&, httplib::Response&, RouteContext&)>;

// The local HTTPS stand-in of the hosted service. Runs on 127.0.0.1 on a
// port of its own choosing with a certificate from a test CA; serves the
// registered routes, logs every request and injects faults on demand.
class FakeService {
public:
    struct Options {
        std::string folder;  // where the CA and certificates are written
        int port = 0;        // 0: any free port
        // The names (IP addresses and DNS names) its certificate is made
        // for: where clients reach it.
        std::vector<std::string> certificateNames = {"127.0.0.1", "localhost"};
        std::string companyId = "pjl-6413";
        std::string serviceId;               // "" accepts any service identifier
        bool sampleData = false;             // a demo account with a few folders and files
        bool registerStandardRoutes = true;  // the routes of every Register*Routes function
        // A file part of a multipart body keeps at most this many bytes of its
        // content (0: all); the rest is counted as it arrives and dropped, so
        // that large uploads cost the stand-in no memory (a benchmark that
        // measures the client in the same process).
        size_t filePartBytesKept = 0;
        // Keep the CA and what the stand-in stores in `folder` across a
        // restart (StateStore): a stand-in started on a folder that holds a
        // kept state takes it up in place of the sample data. The program
        // tenmori-fakeservice keeps its state; in-process tests start afresh.
        bool keepState = false;
    };

    explicit FakeService(Options options);
    ~FakeService();
    FakeService(const FakeService&) = delete;
    FakeService& operator=(const FakeService&) = delete;

    // Makes the certificates and starts serving. False with a reason on
    // failure (with `keepState`: also a kept state that cannot be read).
    bool start(std::string* error = nullptr);
    void stop();
    // Whether the state was taken up from the folder (`keepState`).
    bool restored() const { return restored_; }

    int port() const { return port_; }
    // "127.0.0.1:<port>", as it stands in the client's URLs.
    std::string hostPort() const;
    std::string baseUrl() const { return "https://" + hostPort(); }
    const TestCa& ca() const { return ca_; }
    const Options& options() const { return options_; }

    // Routes: `pathPattern` is a regular expression over the decoded path
    // (its groups reach the handler through RouteContext::capture). Later routes for the
    // same method and path take precedence over earlier ones.
    void route(const std::string& method, const std::string& pathPattern, RouteHandler handler);

    // Runs `f(state)` with the service's lock held (and keeps what it
    // changed, with `keepState`).
    template <class F>
    auto withState(F f) {
        std::lock_guard lock(stateMutex_);
        const KeptAfter kept(*this);
        return f(state_);
    }

    // The request log.
    std::vector<RecordedRequest> requests() const;
    // Those whose decoded path matches `pathPattern` (a regular expression
    // over the whole path), of `method` unless it is empty, in order.
    std::vector<RecordedRequest> requestsMatching(const std::string& pathPattern, const std::string& method = {}) const;
    size_t requestCount() const;
    void clearRequests();

    // Faults: the next `count` requests whose decoded path matches
    // `pathPattern` (a regular expression) get `fault`.
    void injectFault(const std::string& pathPattern, int count, Fault fault);
    void clearFaults();

    // Waits up to `limit` (or until the service stops); false when stopping.
    bool pause(std::chrono::milliseconds limit);

    // The concurrency gauge: requests whose decoded path matches
    // `pathPattern` are counted from the moment they arrive (before their
    // body is read) until their handler has answered. Setting a pattern
    // clears the record; "" stops gauging.
    void setGauge(const std::string& pathPattern);
    // The most gauged requests in flight at once, and every begin and end in
    // the order they happened.
    int gaugePeak() const;
    std::vector<GaugeEvent> gaugeEvents() const;

private:
    struct Route {
        std::string method;
        std::regex pattern;
        RouteHandler handler;
    };
    struct PendingFault {
        std::regex pattern;
        int remaining;
        Fault fault;
        std::set<std::string> hit;  // requests whose retry passes (`retryPasses`)
    };

    // `partSizes`: the received length of each part of `request.files`, in
    // its order (null: their contents' lengths).
    void dispatch(const httplib::Request& request, httplib::Response& response,
                  const std::vector<uint64_t>* partSizes = nullptr);
    bool waitUntilRunning();
    // Writes what the state's last change left (with `keepState`, the lock
    // held). On failure the answer, when there is one, is the service's
    // failure instead: what the stand-in cannot keep, it does not acknowledge.
    void keepChanges(httplib::Response* response);
    struct KeptAfter {
        FakeService& service;
        explicit KeptAfter(FakeService& owner) : service(owner) {}
        ~KeptAfter() { service.keepChanges(nullptr); }
        KeptAfter(const KeptAfter&) = delete;
        KeptAfter& operator=(const KeptAfter&) = delete;
    };
    bool takeFault(const httplib::Request& request, Fault* fault);
    void applyBodyFault(const Fault& fault, httplib::Response& response);

    Options options_;
    TestCa ca_;
    std::unique_ptr<httplib::SSLServer> server_;
    std::unique_ptr<httplib::ThreadPool> pool_;  // the server's workers until it takes them
    std::thread thread_;
    int port_ = 0;

    mutable std::mutex logMutex_;
    std::vector<RecordedRequest> log_;

    std::mutex faultMutex_;
    std::vector<PendingFault> faults_;

    std::mutex routeMutex_;
    std::vector<Route> routes_;

    std::mutex stateMutex_;
    ServiceState state_;
    std::unique_ptr<StateStore> store_;  // with `keepState`
    bool restored_ = false;
    std::string keptStateError_;  // why the kept state cannot be taken up

    std::mutex stopMutex_;
    std::condition_variable stopSignal_;
    bool stopping_ = false;

    // Counts a gauged request for the life of the object.
    class GaugeScope {
    public:
        GaugeScope(FakeService& service, const httplib::Request& request);
        ~GaugeScope();
        GaugeScope(const GaugeScope&) = delete;
        GaugeScope& operator=(const GaugeScope&) = delete;

    private:
        FakeService& service_;
        const httplib::Request& request_;
        bool counted_ = false;
        int generation_ = 0;
    };
    mutable std::mutex gaugeMutex_;
    bool gaugeOn_ = false;
    std::regex gaugePattern_;
    int gaugeInFlight_ = 0;
    int gaugePeak_ = 0;
    int gaugeGeneration_ = 0;  // a new pattern forgets the requests counted before
    std::vector<GaugeEvent> gaugeEvents_;
};

// Route sets. Each area of the service registers its routes from a source
// file of its own; the constructor calls every one of them.
void registerFolderRoutes(FakeService& service);
// Session and terminals; storage changes; transfers and backup runs; the
// backup area; agreement and e-mail.
void registerSessionRoutes(FakeService& service);
void registerStorageRoutes(FakeService& service);
void registerTransferRoutes(FakeService& service);
void registerBackupAreaRoutes(FakeService& service);
void registerAgreementRoutes(FakeService& service);
void registerMyNumberRoutes(FakeService& service);
// Account areas: notices, security area, office documents, previews and the
// whole-tree listing, auto-delete, address book, sync folders.
void registerNoticeRoutes(FakeService& service);
void registerSecurityRoutes(FakeService& service);
void registerOfficeRoutes(FakeService& service);
void registerAutoDeleteRoutes(FakeService& service);
// The retention period in days that makes a rule counted from the file's
// own save date delete it `daysAhead` days after the auto-delete area's
// today (at least "1").
std::string autoDeletePeriodDueIn(const ServiceState& state, const StorageNode& file, int daysAhead);
void registerAddressBookRoutes(FakeService& service);
void registerSyncFolderRoutes(FakeService& service);
// The picture of a captcha showing `text` (digits and capital letters), a PNG.
std::string captchaPng(const std::string& text);
// The service's folder icon, a 64 x 64 PNG.
std::string folderIconPng();
// Preview pages as the service makes them of a stored file: a PNG or JPEG
// picture is its own one page; a PDF has a page for each of its pages;
// anything else has one. Each page but a picture's is drawn as a page of
// grey lines with its number at the foot (previewPagePng, a PNG).
size_t previewPageCount(const std::string& content);
std::string previewPageOf(const std::string& content, size_t page);
std::string previewPagePng(size_t page);
// A small PDF of `pages` empty pages, to store as a document.
std::string pdfOfPages(int pages);

// Routes the API layer's composite operations need besides the endpoints' own
// (the manual-backup folder of the security area); registered last.
void registerApiExtraRoutes(FakeService& service);

// The demo account and storage tree (login "demo", password "demo-password").
void addSampleData(ServiceState& state);

// The demo's richer sample account (SampleAccount.cpp): an administrator on
// the plan with the security area; folders with Japanese names and a few
// hundred files, notices, automatic-backup runs with restore points, and a
// security area with a manual-backup folder and one computer's automatic
// backups.
inline constexpr const char kSampleLoginId[] = "yamada";
inline constexpr const char kSamplePassword[] = "tenmori-demo";
// The administrators of other contracts in the sample account's sync-folder
// member history; the first is the partner the demo shares folders with.
struct SamplePartner {
    const char* loginId;
    const char* password;
    const char* nickname;
    const char* email;
};
inline constexpr SamplePartner kSamplePartners[] = {
    {"torihiki-sato", "partner-password", "佐藤 花子", "sato@torihiki.example.jp"},
    {"kyoryoku-suzuki", "partner-password", "鈴木 一郎", "suzuki@kyoryoku.example.jp"},
    {"gaichu-tanaka", "partner-password", "田中 次郎", "tanaka@gaichu.example.jp"},
};
// The folder of many records in its my folder's "書類", for paging, sorting
// and search.
inline constexpr const char kSampleArchiveParent[] = "書類";
inline constexpr const char kSampleArchiveFolder[] = "アーカイブ";
inline constexpr int kSampleArchiveItems = 250;
// In its security area: the folder of contracts in the administrator's
// manual-backup folder, and the computer whose automatic backups it holds.
inline constexpr const char kSampleSecurityFolder[] = "契約書";
inline constexpr const char kSampleSecurityComputer[] = "YAMADA-PC";
void addSampleAccount(ServiceState& state);

// Text helpers for answers.
std::string xmlEscape(const std::string& text);
// Sets the "X-QVD-Error-Code" answer (or its alternative spelling).
void setServiceError(httplib::Response& response, int status, int errorCode, bool alternativeSpelling = false);
// "<tag>value</tag>\n" with the value escaped.
void appendElement(std::string& xml, const char* tag, const std::string& value);
// One "<folder>" or "<file>" item of a listing, elements in the scanner's order.
void appendListingItem(std::string& xml, const ServiceState& state, const StorageNode& node);

}  // namespace tenmori::fake
