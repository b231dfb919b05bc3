/*
 * Runs HTTP requests from start to finish: callEndpoint builds the URL and message, fills the
 * headers, opens the stream, reads the body, then turns status and service error code into a
 * result code. The smaller steps can be called alone and hand back kOk or an error code, at which
 * the sequence stops. A 200 body goes to the request's writer if it has one, else into the reply.
 * The settings and client data are borrowed pointers that may be null, so the steps fall back to
 * defaults. Failures go to the request's error record or to the log, depending on the request.
 */
#include "protocol/Transmission.h"

#include <cerrno>
#include <climits>
#include <cstring>
#include <new>
#include <string_view>

#include "core/ClientData.h"
#include "core/ErrorInfo.h"
#include "core/Log.h"
#include "core/Messages.h"
#include "core/ResultCodes.h"
#include "core/ServiceConfig.h"
#include "core/ServiceUrl.h"
#include "platform/SystemProxy.h"
#include "protocol/EndpointSupport.h"
#include "protocol/Timeouts.h"
#include "storage/ConnectSettings.h"

namespace tenmori {
namespace {

constexpr const char* kCompanyId = "pjl-6413";
// Upper bound of one read. callEndpoint allocates one byte more for its pass buffer, because
// readResponseData puts a zero byte behind the data.
constexpr size_t kReadPassBytes = 2 * 1024 * 1024;
// Least room added when a body buffer grows; it is also the size of the first buffer when no
// length was announced.
constexpr size_t kBodyGrowthBytes = 256 * 1024;
// The largest announced body the read buffer is sized for up front; a larger
// announcement (or none) lets the buffer grow as the bytes arrive.
constexpr size_t kPresizeLimitBytes = 16 * 1024 * 1024;

// Reads the leading decimal integer of a header value (blanks and a sign
// allowed before it); 0 when there is none. Out-of-range values are clamped.
int64_t leadingInteger(const std::string* value) {
    if (value == nullptr) return 0;
    // The scan stops at the first character that is not a digit, so " -12; x" gives -12 and "abc"
    // gives 0.
    std::string_view text(*value);
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
    bool negative = false;
    if (!text.empty() && (text.front() == '-' || text.front() == '+')) {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    int64_t number = 0;
    for (char c : text) {
        if (c < '0' || c > '9') break;
        const int digit = c - '0';
        // Tested before multiplying, since signed overflow is undefined. With number at
        // 922337203685477580 a digit 7 still fits and gives INT64_MAX, while a digit 8 is clamped;
        // for a negative text that clamp is INT64_MIN, which is then the exact value.
        if (number > (INT64_MAX - digit) / 10) return negative ? INT64_MIN : INT64_MAX;
        number = number * 10 + digit;
    }
    return negative ? -number : number;
}

// Narrows by clamping instead of cutting bits off: a Content-Length of "3000000000" becomes
// 2147483647, not a negative number.
int leadingInt(const std::string* value) {
    const int64_t n = leadingInteger(value);
    if (n > INT_MAX) return INT_MAX;
    if (n < INT_MIN) return INT_MIN;
    return static_cast<int>(n);
}

// A service header under its primary spelling, else its alternative one,
// else either spelling in any case (HTTP field names ignore case).
const std::string* serviceHeader(const ResponseMessage& response, std::string_view primary,
                                 std::string_view alternative) {
    // An exact spelling wins over a match in another case when a response carries several. The
    // last search needs only the primary name, because the pairs passed in this code differ in
    // nothing but case.
    if (const std::string* v = response.findExact(primary)) return v;
    if (const std::string* v = response.findExact(alternative)) return v;
    return response.findIgnoringCase(primary);
}

// The pointer refers into the header's own string, so it is good only while the response lives and
// is unchanged. Null stands for an absent header, as opposed to an empty one.
const char* textOf(const std::string* value) { return value != nullptr ? value->c_str() : nullptr; }

// A CR or LF inside a value would end the header line early and make the rest read as another
// field. Null counts as having none.
bool hasLineBreak(const char* text) { return text != nullptr && std::strpbrk(text, "\r\n") != nullptr; }

// The decimal value of a port text: its leading digits; 0 when none or out of range.
int portNumber(const std::string& text) {
    // Checked after every digit, so port cannot overflow on a long text: "70000" gives 0 at its
    // fifth digit, and "8080x" gives 8080. Callers treat 0 as unusable.
    int port = 0;
    for (char c : text) {
        if (c < '0' || c > '9') break;
        port = port * 10 + (c - '0');
        if (port > 65535) return 0;
    }
    return port;
}

}  // namespace

Transmission::Transmission(ConnectSettings* connectSettings, ClientData* clientData)
    : connectSettings_(connectSettings), clientData_(clientData) {
    setRecordedServiceType(connectSettings != nullptr ? connectSettings->getAuthMode() : '\0');
}

Transmission::~Transmission() {
    // Both objects are borrowed, so they are only forgotten here and not deleted; their owner must
    // keep them alive as long as this object.
    connectSettings_ = nullptr;
    clientData_ = nullptr;
}

int Transmission::open(const char*, const char*, const char*) { return kOk; }

int Transmission::close() { return kOk; }

int Transmission::urlCreateWithString(std::unique_ptr<RequestUrl>* url, const char* pathAndQuery, const char* apiPath,
                                      const char* method, ErrorInfo* errorInfo) {
    // *url is assigned only when no allocation failed. Text that does not parse still returns kOk
    // with a null URL, so a caller has to check the pointer or let the creation of the message
    // fail.
    if (url == nullptr) return kErrBadArgument;
    try {
        std::string text;
        makeBaseUrl(&text, connectSettings_);
        if (pathAndQuery != nullptr) text += pathAndQuery;
        *url = RequestUrl::parse(text);
    } catch (const std::bad_alloc&) {
        // Only the path and method are known to the label here, as the URL text itself could not
        // be built.
        reportRequestFailure(TM_LOG_HERE, kErrNoMemory, RequestLabel{apiPath, method, nullptr, errorInfo});
        return kErrNoMemory;
    }
    return kOk;
}

int Transmission::makeUserAgent(std::string* buffer) {
    if (buffer == nullptr) {
        writeErrorLog(TM_LOG_HERE, getErrorMessage(kErrBadArgument));
        return kErrBadArgument;
    }
    const ClientData empty;
    // Without client data a default-constructed record supplies the values, so the format stays
    // the same and a request can still be made. The reference may point to the local `empty`,
    // which therefore has to outlive it.
    const ClientData& c = clientData_ != nullptr ? *clientData_ : empty;
    buffer->assign("dvo-zar-client/");
    buffer->append(c.getClientVersion()).append(" (OKT varn; ").append(c.getOsName()).append(" ");
    buffer->append(c.getOsVersion()).append("; [").append(std::to_string(c.getScreenWidth())).append("x");
    buffer->append(std::to_string(c.getScreenHeight())).append("])");
    return kOk;
}

int Transmission::setRequestHeaderFields(HttpRequestMessage* request, const RequestHeaderInfo* info) {
    if (request == nullptr || info == nullptr) return kErrBadArgument;
    // These are the caller-supplied texts that end up in headers; a new text field belongs in this
    // list too. The checks and the user agent come before the first setHeader, so a failed call
    // leaves the request without half a set of headers.
    const char* texts[] = {info->getContentType(), info->getSessionId(), info->getTerminalAuthId(),
                           info->getAutobackupId()};
    for (const char* text : texts) {
        if (hasLineBreak(text)) {
            writeErrorLog(TM_LOG_HERE, getErrorMessage(kErrBadArgument));
            return kErrBadArgument;
        }
    }
    std::string userAgent;
    const int rc = makeUserAgent(&userAgent);
    if (rc != kOk) return rc;
    auto present = [](const char* text) { return text != nullptr && *text != '\0'; };

    request->setHeader("User-Agent", userAgent);
    if (present(info->getContentType())) request->setHeader("Content-Type", info->getContentType());
    // One copy of the configuration serves the host check, the service id and the rest of the
    // call, so they agree even if the configuration is changed meanwhile.
    const ServiceConfig config = getServiceConfig();
    // Any other host gets just the User-Agent and Content-Type, which keeps session and terminal
    // ids from being sent outside the service. This still counts as success. Fields meant for the
    // service alone must be set below this line.
    if (!config.isServiceHost(request->url().hostPort())) return kOk;
    request->setHeader("X-QVD-Company-id", kCompanyId);
    request->setHeader("X-QVD-Service-id", config.serviceId);
    if (present(info->getSessionId())) request->setHeader("X-QVD-Session-id", info->getSessionId());
    if (present(info->getTerminalAuthId())) request->setHeader("X-QVD-Terminal-auth-id", info->getTerminalAuthId());
    if (present(info->getAutobackupId())) request->setHeader("X-QVD-Autobackup-id", info->getAutobackupId());
    // Negative means "not given" for this and the two sizes below. Zero is a real value and is
    // sent, as for the first chunk of a file at offset 0.
    if (info->getFileOffset() >= 0) request->setHeader("X-QVD-File-Offset", std::to_string(info->getFileOffset()));
    if (info->getFileSize() >= 0) request->setHeader("X-QVD-File-Size", std::to_string(info->getFileSize()));
    if (info->getFilepartSize() >= 0) {
        request->setHeader("X-QVD-Filepart-Size", std::to_string(info->getFilepartSize()));
    }
    return kOk;
}

int Transmission::sendRequestData(HttpRequestMessage* request, const char* bytes, size_t length,
                                  const char* /*apiPath*/, const char* /*method*/, const char* /*url*/) {
    // Null bytes are accepted with length 0 only, which sets an empty body.
    if (request == nullptr || (bytes == nullptr && length > 0)) return kErrBadArgument;
    // The bytes are sent from where they are: a chunk of a file is not copied again.
    request->setBorrowedBody(std::string_view(bytes != nullptr ? bytes : "", length));
    return kOk;
}

int Transmission::createReadStream(std::unique_ptr<HttpStream>* stream, const HttpRequestMessage* request,
                                   int timeoutSeconds, const RequestLabel& label) {
    if (stream == nullptr || request == nullptr) return kErrBadArgument;
    StreamOptions options;
    // The limit is scaled by the timeout unit at this moment, and the keep-alive is a copy taken
    // now; later changes to either do not reach these options.
    options.inactivityLimit = timeoutDuration(timeoutSeconds);
    options.keepAlive = getKeepAlive();
    options.caFile = getServiceConfig().caFile;

    // A proxy only for the service types that may use one, and never in
    // proxy mode '1'.
    const char authMode = connectSettings_ != nullptr ? connectSettings_->getAuthMode() : '\0';
    // Missing settings count as mode '1', so the proxy branch is never entered with a null
    // connectSettings_ and its inner branches may use the pointer unchecked.
    const char proxyMode = connectSettings_ != nullptr ? connectSettings_->getProxyMode() : '1';
    if (proxyMode != '1' && sendsTerminalAuth(authMode)) {
        if (proxyMode == '2') {
            SystemProxySettings system;
            // When the system reports no proxy the options stay without one, and the connection is
            // made directly.
            if (getSystemHttpsProxy(&system)) {
                // A password that is absent differs from an empty one: a user without any stored
                // password stops here with its own code, while an empty password is passed on as
                // it is.
                if (!system.user.empty() && !system.password) {
                    reportRequestFailure(TM_LOG_HERE, kErrProxyPassword, label);
                    return kErrProxyPassword;
                }
                options.proxyScheme = system.scheme;
                options.proxyHost = system.host;
                options.proxyPort = system.port;
                options.proxyUser = system.user;
                options.proxyPassword = system.password.value_or("");
                options.noProxy = system.noProxy;
            }
        } else {
            options.proxyHost = connectSettings_->getProxyHost();
            // portNumber gives 0 for an empty, non-numeric or too large port, which the check
            // below turns into a failure.
            options.proxyPort = portNumber(connectSettings_->getProxyPort());
            options.proxyUser = connectSettings_->getProxyUser();
            options.proxyPassword = connectSettings_->getProxyPassword();
            if (options.proxyHost.empty() || options.proxyPort == 0) {
                // A manual proxy without a host or port cannot be used, and
                // going direct instead would bypass the user's choice.
                wipeString(options.proxyPassword);
                reportRequestFailure(TM_LOG_HERE, kErrStreamProperty, label);
                return kErrStreamProperty;
            }
        }
    }
    int rc = HttpStream::create(stream, *request, options);
    // Wiped before rc is looked at, so the copy in the options is cleared whether or not the
    // stream could be made.
    wipeString(options.proxyPassword);
    if (rc == kOk) rc = (*stream)->open();
    if (rc != kOk) {
        // If creation failed there may be no stream to ask, so the error number then comes from
        // errno.
        reportRequestFailure(TM_LOG_HERE, rc, label, *stream ? (*stream)->osErrno() : errno);
    }
    return rc;
}

int Transmission::waitForResponse(HttpStream* stream, const RequestLabel& label) {
    if (stream == nullptr) return kErrBadArgument;
    // Ends once the response header is in, which lets callEndpoint choose by status where the body
    // goes before reading any of it.
    const int rc = stream->awaitResponse();
    if (rc != kOk) reportRequestFailure(TM_LOG_HERE, rc, label, stream->osErrno());
    return rc;
}

int Transmission::readResponseData(HttpStream* stream, char* destination, size_t maxBytes, uint64_t* count,
                                   int timeoutSeconds, const RequestLabel& label) {
    if (stream == nullptr || destination == nullptr || count == nullptr) return kErrBadArgument;
    *count = 0;
    size_t n = 0;
    // This read has its own limit, separate from the one the stream was opened with; callEndpoint
    // passes readTimeout here and streamTimeout there.
    const int rc = stream->read(destination, maxBytes, &n, timeoutDuration(timeoutSeconds));
    if (rc != kOk) {
        reportRequestFailure(TM_LOG_HERE, rc, label, stream->osErrno());
        return rc;
    }
    // n may equal maxBytes, so this can write at destination[maxBytes]; the buffer must be one
    // byte larger than the maxBytes passed.
    destination[n] = '\0';
    *count = n;
    return kOk;
}

int Transmission::mallocReadResponseData(std::string* body, HttpStream* stream, int timeoutSeconds,
                                         const RequestLabel& label) {
    if (body == nullptr || stream == nullptr) return kErrBadArgument;
    body->clear();
    size_t length = 0;
    try {
        // A body of announced length is read into a buffer of that size (and
        // the room for the last, empty read and the zero byte), so that a
        // large part is neither copied while the buffer grows nor followed by
        // a buffer twice its size.
        size_t announced = 0;
        if (const ResponseMessage* response = stream->response()) {
            const int64_t contentLength = leadingInteger(response->findIgnoringCase("Content-Length"));
            // A missing, zero or negative length and one above the limit leave announced at 0, so
            // a header alone cannot cause a huge allocation.
            if (contentLength > 0 && static_cast<uint64_t>(contentLength) <= kPresizeLimitBytes) {
                announced = static_cast<size_t>(contentLength);
                takeSpareBody(body, announced + 2);
                // For 1000 announced bytes the buffer has 1002: the first pass may take 1001 and
                // gets 1000, then a pass of 1 byte still fits beside the zero byte and reports the
                // end without any growth.
                body->resize(announced + 2);
            }
        }
        // Beyond it the buffer grows geometrically; each pass reads into its free tail.
        while (true) {
            const size_t room = body->size() - length;
            // A pass needs at least one byte plus the zero byte, hence 2. Past the announced
            // length the buffer also grows when less than 64 KiB is free, to avoid tiny reads.
            // Without an announcement it starts at 262144 bytes; after 200000 bytes only 62144 are
            // free, so it doubles to 524288.
            if (room < 2 || (length > announced && room < kBodyGrowthBytes / 4)) {
                body->resize(std::max(body->size() * 2, length + kBodyGrowthBytes));
            }
            // The subtracted byte is the place for the zero byte readResponseData writes.
            const size_t pass = std::min(body->size() - length - 1, kReadPassBytes);
            uint64_t count = 0;
            const int rc = readResponseData(stream, body->data() + length, pass, &count, timeoutSeconds, label);
            if (rc != kOk) {
                // A partial body must not look like a complete one, so it is dropped and its
                // memory given up.
                body->clear();
                body->shrink_to_fit();
                return rc;
            }
            // A successful read of zero bytes is the end of the body.
            if (count == 0) break;
            length += count;
        }
        // Cuts off the unused tail, so the size of the string is exactly the number of bytes
        // received.
        body->resize(length);
    } catch (const std::bad_alloc&) {
        body->clear();
        body->shrink_to_fit();
        reportRequestFailure(TM_LOG_HERE, kErrNoMemory, label);
        return kErrNoMemory;
    }
    return kOk;
}

int Transmission::getResponseHeaderFields(const ResponseMessage* response, ResponseHeaderInfo* info,
                                          const RequestLabel& label) {
    if (response == nullptr || info == nullptr) return kErrBadArgument;
    const ResponseMessage& r = *response;
    const std::string* errorCode = serviceHeader(r, "X-QVD-Error-Code", "X-Qvd-Error-Code");
    // Absent texts are passed as null and absent numbers as 0, so an error code of 0 can also mean
    // that the service sent none.
    const int rc = setResponseHeaderInfo(
        info, r.status(), textOf(r.findIgnoringCase("Content-Type")), leadingInt(r.findIgnoringCase("Content-Length")),
        textOf(serviceHeader(r, "X-QVD-Session-id", "X-Qvd-Session-Id")),
        leadingInteger(serviceHeader(r, "X-QVD-File-Size", "X-Qvd-File-Size")), leadingInt(errorCode),
        textOf(serviceHeader(r, "X-QVD-Error-String", "X-Qvd-Error-String")),
        leadingInt(serviceHeader(r, "X-QVD-Account-Release-Time", "X-Qvd-Account-Release-Time")),
        leadingInt(serviceHeader(r, "X-QVD-Account-Remaining-Time", "X-Qvd-Account-Remaining-Time")),
        leadingInteger(serviceHeader(r, "X-QVD-Result-Count", "X-Qvd-Result-Count")),
        leadingInteger(serviceHeader(r, "X-QVD-Result-All-Count", "X-Qvd-Result-All-Count")), label);
    if (rc != kOk) return rc;
    // Tested on the filled record, so both numbers have passed through the same parsing. Other 401
    // answers leave the account id in place.
    if (info->getStatusCode() == 401 && info->getErrorCode() == 3 && connectSettings_ != nullptr) {
        connectSettings_->setAccountId("");
    }
    return kOk;
}

int Transmission::getSendEncodedData(std::string* destination, const char* text) {
    return tenmori::getSendEncodedData(destination, text);
}

// Reports failures that callEndpoint finds itself, outside the steps that report their own. The
// caller passes its __LINE__ so that the entry names the place of the failure and not this helper.
void Transmission::reportOwnStep(const EndpointRequest& request, int result, const char* url, int line) {
    // Saved first, since the calls below may change errno.
    const int err = errno;
    if (request.errorInfo != nullptr && !request.errorInfoForStatusOnly) {
        // Endpoints whose record takes every failure take these too.
        const bool absolute = !request.absoluteUrl.empty();
        // A request by path is labelled with its path and method, a request by complete URL with
        // the URL alone; the URL text is given in both cases.
        reportRequestFailure(__FILE__, request.name, line, result,
                             RequestLabel{absolute ? nullptr : request.apiPath, absolute ? nullptr : request.method,
                                          url, request.errorInfo},
                             err);
        return;
    }
    const char* message = getErrorMessage(result);
    // No status exists yet at this point, so shapes that differ in reportStatus share the bare
    // message here. There is no default: a new shape needs a case in both switches, or nothing is
    // logged for it.
    switch (request.report) {
        case ReportShape::A:
        case ReportShape::Plain:
        case ReportShape::PlainSteps:
            writeErrorLog(__FILE__, request.name, line, message);
            break;
        case ReportShape::B:
            writeErrorLogWithInteger(__FILE__, request.name, line, message, nullptr, "errno", err);
            break;
        case ReportShape::Url:
            writeErrorLogWithStringAndInteger(__FILE__, request.name, line, message, nullptr, "url", url, "errno", err);
            break;
    }
}

void Transmission::reportStatus(const EndpointRequest& request, int result, const ResponseHeaderInfo& header,
                                const char* url) {
    const int err = errno;
    // An error record takes the place of the log shapes, and it does so here even when
    // errorInfoForStatusOnly is set; that flag only keeps the record away from the earlier steps.
    if (request.errorInfo != nullptr) {
        request.errorInfo->setError(result, __FILE__, request.name, __LINE__, nullptr);
        request.errorInfo->setStatusCode(header.getStatusCode());
        request.errorInfo->setErrorCode(header.getErrorCode());
        request.errorInfo->setErrno(err);
        return;
    }
    const char* message = getErrorMessage(result);
    switch (request.report) {
        case ReportShape::A:
            writeErrorLogWithTwoIntegers(__FILE__, request.name, __LINE__, message, nullptr, "statusCode",
                                         header.getStatusCode(), "errorCode", header.getErrorCode());
            break;
        case ReportShape::Plain:
            writeErrorLog(__FILE__, request.name, __LINE__, message);
            break;
        // PlainSteps is plain for own steps only; for a status it gives the same numbers as B.
        case ReportShape::B:
        case ReportShape::PlainSteps:
            writeErrorLogWithThreeIntegers(__FILE__, request.name, __LINE__, message, nullptr, "statusCode",
                                           header.getStatusCode(), "errorCode", header.getErrorCode(), "errno", err);
            break;
        case ReportShape::Url:
            writeErrorLogWithTwoIntegersStringAndInteger(__FILE__, request.name, __LINE__, message, nullptr,
                                                         "statusCode", header.getStatusCode(), "errorCode",
                                                         header.getErrorCode(), "url", url, "errno", err);
            break;
    }
}

int Transmission::callEndpoint(const EndpointRequest& request, EndpointReply* reply) {
    if (reply == nullptr) return kErrBadArgument;
    try {
        // Cleared first, so that a reply object used again does not show the previous answer after
        // an early failure.
        reply->header.clear();
        reply->body.clear();
        const bool absolute = !request.absoluteUrl.empty();
        // The label borrows its texts from `request`, which must stay unchanged during the call.
        // Its error record is left out when the record is meant for the status only, so failures
        // of the steps are then reported without it.
        RequestLabel label{absolute ? nullptr : request.apiPath, absolute ? nullptr : request.method,
                           absolute ? request.absoluteUrl.c_str() : nullptr,
                           request.errorInfoForStatusOnly ? nullptr : request.errorInfo};

        // URL and request message.
        std::unique_ptr<RequestUrl> url;
        if (absolute) {
            url = RequestUrl::parse(request.absoluteUrl);
        } else {
            const int rc = urlCreateWithString(&url, request.pathAndQuery.c_str(), request.apiPath, request.method,
                                               label.errorInfo);
            if (rc != kOk) return rc;
        }
        // Kept as text for the reports; when parsing gave no URL object the request's own absolute
        // URL is used, which is empty for a request by path.
        const std::string urlText = url ? url->text() : request.absoluteUrl;
        auto message = HttpRequestMessage::create(request.method, url.get());
        if (!message) {
            reportOwnStep(request, kErrRequestCreate, urlText.c_str(), __LINE__);
            return kErrRequestCreate;
        }

        // Header fields and body.
        RequestHeaderInfo headerInfo;
        std::optional<std::string> terminalAuthId;
        // Only the Session shape sends the terminal auth id. HeaderShape::None also holds back the
        // session id in the call below.
        if (request.headers == HeaderShape::Session && connectSettings_ != nullptr) {
            terminalAuthId = connectSettings_->getTerminalAuthId();
        }
        int rc = setRequestHeaderInfo(
            &headerInfo, request.contentType, request.headers == HeaderShape::None ? nullptr : request.sessionId,
            terminalAuthId ? terminalAuthId->c_str() : nullptr, request.autobackupId, request.fileOffset,
            request.fileSize, request.filepartSize, label.apiPath, label.method, label.url, label.errorInfo);
        // Wiped before rc is checked, so the local copy is gone on failure as well.
        if (terminalAuthId) wipeString(*terminalAuthId);
        if (rc == kOk) rc = setRequestHeaderFields(message.get(), &headerInfo);
        // From here each step runs only while rc is kOk, and the single return comes after
        // headerInfo.clear(), so the record with the ids is cleared on every outcome of these
        // steps.
        if (rc == kOk && request.body != nullptr) {
            rc = sendRequestData(message.get(), request.body->data(), request.body->size(), label.apiPath, label.method,
                                 label.url);
        }
        if (rc == kOk && request.bodySource != nullptr) message->setBodySource(request.bodySource);
        headerInfo.clear();
        if (rc != kOk) return rc;

        // Send and read.
        std::unique_ptr<HttpStream> stream;
        rc = createReadStream(&stream, message.get(), request.streamTimeout, label);
        if (rc == kOk) rc = waitForResponse(stream.get(), label);
        // When the source could not deliver the body, sending fails as a consequence. Its own code
        // names the real cause, so it is returned instead of the stream's.
        if (rc != kOk && request.bodySource != nullptr && request.bodySource->failure() != kOk) {
            return request.bodySource->failure();  // the body could not be produced
        }
        if (rc != kOk) return rc;
        const ResponseMessage* response = stream->response();
        // Only a 200 body reaches the writer. With any other status begin is not called, and the
        // error text goes into reply->body instead.
        if (request.writer != nullptr && response != nullptr && response->status() == 200) {
            rc = request.writer->begin();
            // The thread's spare body buffer serves as the pass buffer, so a
            // file written part after part is not given fresh memory each time.
            std::string buffer;
            if (rc == kOk) {
                takeSpareBody(&buffer, kReadPassBytes + 1);
                buffer.resize(kReadPassBytes + 1);
            }
            while (rc == kOk) {
                uint64_t count = 0;
                rc = readResponseData(stream.get(), buffer.data(), kReadPassBytes, &count, request.readTimeout, label);
                // The end of the body and a read failure both leave before write, so the writer is
                // never given an empty pass. A failed write ends the loop through its condition.
                if (rc != kOk || count == 0) break;
                rc = request.writer->write(buffer.data(), count);
            }
            keepSpareBody(std::move(buffer));
        } else {
            rc = mallocReadResponseData(&reply->body, stream.get(), request.readTimeout, label);
        }
        // A failed read or writer returns here, before the response headers are looked at, so
        // reply->header stays cleared.
        if (rc != kOk) return rc;

        response = stream->response();
        if (response == nullptr) {
            reportOwnStep(request, kErrNoResponseHeader, urlText.c_str(), __LINE__);
            return kErrNoResponseHeader;
        }
        // Done before the stream is released, because `response` was obtained from it.
        rc = getResponseHeaderFields(response, &reply->header, label);
        stream.reset();
        if (rc != kOk) return rc;

        // Status.
        const int status = reply->header.getStatusCode();
        // Success is exactly 200; another 2xx status such as 204 goes through the status map like
        // an error.
        if (status == 200) return kOk;
        // A 407 comes from a proxy, so its body is not an answer of the service and must not be
        // taken for one.
        if (status == 407) reply->body.clear();
        int result = mapStatus(request.statusMap, status, reply->header.getErrorCode());
        // A 404 result set by the endpoint overrides the map, whatever the service's error code; 0
        // means none was set.
        if (status == 404 && request.notFoundResult != 0) result = request.notFoundResult;
        // Quiet rows suppress only the report. The caller still gets the mapped result.
        if (!hasStatusRow(request.quietRows, status, reply->header.getErrorCode())) {
            reportStatus(request, result, reply->header, urlText.c_str());
        }
        return result;
    } catch (const std::bad_alloc&) {
        // Covers the allocations made directly in this function; the URL and body steps catch
        // their own.
        return kErrNoMemory;
    }
}

}  // namespace tenmori
