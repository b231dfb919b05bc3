#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>

#include "core/ResultCodes.h"
#include "protocol/FormEncoding.h"
#include "protocol/HttpMessage.h"
#include "protocol/ResponseHeaderInfo.h"
#include "protocol/ServicePaths.h"
#include "protocol/Timeouts.h"

namespace tenmori {

class ErrorInfo;

// --- status mapping ---------------------------------------------------------

inline constexpr int kAnyErrorCode = -1;

// One row of a status map: an HTTP status and the service's error code
// ("X-QVD-Error-Code", or kAnyErrorCode) give a result code.
struct StatusRow {
    int status;
    int errorCode;
    int result;
};

// Rows every endpoint shares: 401 with error code 4 or 67 end the session,
// 503 is maintenance.
inline constexpr StatusRow kCommonStatusRows[] = {
    {401, 4, 1132},
    {401, 67, 1133},
    {503, kAnyErrorCode, 9006},
};

// The rows of endpoints that keep the full standard map: 404 is a missing
// folder or file, 407 the proxy's demand for credentials (retried).
inline constexpr StatusRow kStandardStatusRows[] = {
    {404, kAnyErrorCode, 1106},
    {407, kAnyErrorCode, 1068},
};

// An endpoint's map: up to four row sets, its own first. A status and error
// code are looked up as an exact row in each set in order, then as a row for
// any error code in each set in order; without a row the result is `fallback`.
struct StatusMap {
    std::array<std::span<const StatusRow>, 4> parts{};
    int fallback = kErrSystem;
};

int mapStatus(const StatusMap& map, int status, int errorCode);

// Whether `rows` hold a row for the status and error code (an exact row, or
// one for any error code).
bool hasStatusRow(std::span<const StatusRow> rows, int status, int errorCode);

// --- the call sequence --------------------------------------------------------

// Which of the caller's values go into the request headers.
enum class HeaderShape {
    Session,      // session id and the current account's terminal auth id
    None,         // neither
    SessionOnly,  // the session id alone
};

// How an endpoint reports a failed status and its own steps' failures
// (request creation 1078, no response header 1085); the pipeline steps
// report their own failures.
enum class ReportShape {
    A,           // own steps: a plain line; statuses: "statusCode", "errorCode"
    B,           // own steps: "errno"; statuses: "statusCode", "errorCode", "errno"
    Url,         // own steps: "url", "errno"; statuses: "statusCode", "errorCode", "url", "errno"
    Plain,       // own steps and statuses: a plain line
    PlainSteps,  // own steps: a plain line; statuses: "statusCode", "errorCode", "errno"
};

// Takes a 200 body while it arrives instead of keeping it in memory.
class BodyWriter {
public:
    virtual ~BodyWriter() = default;
    // Called once, when the status is 200, before the first bytes. 0 or a result code (reported by the writer).
    virtual int begin() = 0;
    virtual int write(const char* bytes, size_t length) = 0;
};

// One call of an endpoint.
struct EndpointRequest {
    const char* name = "";  // the endpoint's function name in log lines
    const char* method = "GET";
    const char* apiPath = "";  // the path template in reports (servicepaths::kFolderIdListPath)
    std::string pathAndQuery;  // the path under the service host, with its query
    std::string absoluteUrl;   // instead: a complete URL (no host is added; reports name it)

    HeaderShape headers = HeaderShape::Session;
    const char* contentType = kFormContentType;
    const char* sessionId = nullptr;
    const char* autobackupId = nullptr;
    int64_t fileOffset = -1;
    int64_t fileSize = -1;
    int64_t filepartSize = -1;
    const std::string* body = nullptr;  // the request body, when there is one
    BodySource* bodySource = nullptr;   // instead: a body read while it is sent (its failure is the result)

    int streamTimeout = kTimeoutOrdinary;  // seconds: the stream's read timeout
    int readTimeout = kTimeoutOrdinary;    // seconds: the limit of each read pass

    StatusMap statusMap;
    int notFoundResult = 0;                  // when not 0: the result of a 404 instead of the map's
    std::span<const StatusRow> quietRows{};  // failed statuses that are not reported (row results unused)
    ReportShape report = ReportShape::B;
    ErrorInfo* errorInfo =
        nullptr;  // failures (statuses, the steps, 1078 and 1085) are recorded here instead of logged
    bool errorInfoForStatusOnly = false;  // the steps log; only a failed status is recorded

    BodyWriter* writer = nullptr;  // takes a 200 body instead of `EndpointReply::body`
};

struct EndpointReply {
    ResponseHeaderInfo header;
    std::string body;  // followed by a zero byte, as every std::string
};

}  // namespace tenmori
