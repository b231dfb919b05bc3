/*
 * Builds the requests, paths and queries that endpoints send, and moves downloaded bodies into the
 * caller's record. Building starts from a default EndpointRequest and fills in only the fields
 * that the kind of call needs. On the download side, a reply is checked first, then its body is
 * exchanged with the record's storage, and the storage that comes back is offered to a per-thread
 * spare buffer. That buffer is the only state shared between calls here, and SpareBodyRecord
 * borrows it for uploads.
 */
#include "protocol/EndpointSupport.h"

#include <cerrno>

#include "core/BinaryData.h"
#include "core/Log.h"
#include "core/Messages.h"
#include "core/ResultCodes.h"
#include "core/TextHelpers.h"
#include "protocol/HttpMessage.h"

namespace tenmori {

// The output is cleared before the conversion, so a null text gives an empty result with kOk and a
// failed conversion also leaves it empty. The output must therefore not be the storage that the
// text points into.
int normalizeText(std::string* out, const char* text, ErrorInfo* errorInfo) {
    if (out == nullptr) return kErrBadArgument;
    out->clear();
    if (text == nullptr) return kOk;
    int rc = kOk;
    const std::unique_ptr<char[]> normalized =
        mallocUnicodeToUtf8(&rc, text, std::char_traits<char>::length(text), errorInfo);
    // A null buffer that comes without an error code is reported as lack of memory, so a failure
    // can't pass as kOk.
    if (!normalized) return rc != kOk ? rc : kErrNoMemory;
    out->assign(normalized.get());
    return kOk;
}

EndpointRequest sessionRequest(const char* name, const char* method, const char* apiPath, std::string pathAndQuery,
                               const char* sessionId, ReportShape report) {
    EndpointRequest request;
    request.name = name;
    request.method = method;
    request.apiPath = apiPath;
    request.pathAndQuery = std::move(pathAndQuery);
    request.sessionId = sessionId;
    request.report = report;
    return request;
}

EndpointRequest urlRequest(const char* name, const char* url, ReportShape report) {
    EndpointRequest request;
    request.name = name;
    request.method = "GET";
    request.absoluteUrl = url;
    request.headers = HeaderShape::None;
    request.report = report;
    return request;
}

namespace {

constexpr size_t kSpareBodyMinBytes = 64 * 1024;
constexpr size_t kSpareBodyMaxBytes = 4 * 1024 * 1024 + 2;

// Thread-local storage lets the take and keep steps run without a lock; a buffer kept on one
// thread is not seen by another.
std::string& spareBody() noexcept {
    thread_local std::string spare;
    return spare;
}

}  // namespace

void takeSpareBody(std::string* body, size_t capacity) noexcept {
    std::string& spare = spareBody();
    // The swap happens only when it saves an allocation: a body that already has the capacity
    // keeps its own storage. The string swapped in still has the length and bytes it was kept
    // with, because the clear below empties what the body held before. The caller has to set the
    // length and overwrite the content.
    if (capacity >= kSpareBodyMinBytes && body->capacity() < capacity && spare.capacity() >= capacity) {
        body->swap(spare);
        spare.clear();
    }
}

void keepSpareBody(std::string&& body) noexcept {
    const size_t capacity = body.capacity();
    std::string& spare = spareBody();
    // Only a larger buffer replaces the spare. With a 1 MiB spare and a 2 MiB body, the swap keeps
    // the 2 MiB and the lines below let go of the 1 MiB; a body of equal or smaller capacity is
    // itself let go.
    if (capacity >= kSpareBodyMinBytes && capacity <= kSpareBodyMaxBytes && capacity > spare.capacity()) {
        spare.swap(body);
    }
    body.clear();
    body.shrink_to_fit();
}

SpareBodyRecord::SpareBodyRecord(size_t capacity) noexcept {
    std::string storage;
    takeSpareBody(&storage, capacity);
    data_.exchangeBinary(&storage);
}

SpareBodyRecord::~SpareBodyRecord() {
    std::string storage;
    // The storage has to leave the record here, before the member's own destructor runs, or there
    // would be nothing to keep as the spare.
    data_.exchangeBinary(&storage);
    keepSpareBody(std::move(storage));
}

int storeDownloadedPart(BinaryData* data, EndpointReply& reply, const char* function, bool withErrno) {
    return storeDownloadedBody(data, reply, reply.header.getFileSize(), function, withErrno);
}

namespace {

// Whether a download reply qualifies (see storeDownloadedPart); logs when not.
bool downloadQualifies(const EndpointReply& reply, int64_t announcedSize, const char* function, bool withErrno) {
    const auto received = static_cast<int64_t>(reply.body.size());
    const char* type = reply.header.getContentType();
    if (type != nullptr && *type != '\0' && announcedSize == received) return true;
    // Read before the log helpers run, as a call in between could change errno.
    const int err = errno;
    if (withErrno) {
        writeErrorLogWithThreeIntegers(__FILE__, function, __LINE__, getErrorMessage(kErrSystem), nullptr, "fileSize",
                                       reply.header.getFileSize(), "allSize", received, "errno", err);
    } else {
        writeErrorLogWithTwoIntegers(__FILE__, function, __LINE__, getErrorMessage(kErrSystem), nullptr, "fileSize",
                                     reply.header.getFileSize(), "allSize", received);
    }
    return false;
}

}  // namespace

int storeDownloadedBody(BinaryData* data, EndpointReply& reply, int64_t announcedSize, const char* function,
                        bool withErrno) {
    if (!downloadQualifies(reply, announcedSize, function, withErrno)) return kErrSystem;
    // From here on reply.body holds what the record held before, no longer the reply, and the next
    // line empties it.
    data->exchangeBinary(&reply.body);
    keepSpareBody(std::move(reply.body));
    return kOk;
}

// Negative numbers are sent differently: a limit of -5 and an offset of -1 give "limit=0&offset=".
FormText pagedQuery(const char* orderBy, const char* sortBy, int limit, int64_t offset) {
    FormText query;
    query.add("order_by", orEmpty(orderBy))
        .add("sort_by", orEmpty(sortBy))
        .add("limit", limitText(limit))
        .add("offset", nonNegativeText(offset));
    return query;
}

std::string pathFor(std::string_view pathTemplate, std::initializer_list<const char*> ids) {
    std::string path;
    path.reserve(pathTemplate.size() + 32);
    auto id = ids.begin();
    for (size_t i = 0; i < pathTemplate.size(); ++i) {
        // A "%s" without an id left is copied as it stands, and surplus ids are ignored. Encoding
        // keeps an id within its path segment: "/a/%s/b" with "x/y" gives "/a/x%2Fy/b".
        if (pathTemplate[i] == '%' && i + 1 < pathTemplate.size() && pathTemplate[i + 1] == 's' && id != ids.end()) {
            const char* value = *id++;
            path += encodeValue(value == nullptr ? "" : value);
            ++i;
        } else {
            path += pathTemplate[i];
        }
    }
    return path;
}

std::string folderPath(std::string_view base, const char* folderId, std::string_view leaf) {
    std::string path(base);
    if (present(folderId)) path.append("/").append(encodeValue(folderId));
    return path.append(leaf);
}

FormText recursiveListQuery(const char* orderBy, int limit, int64_t offset, const char* kind, const char* fromDateTime,
                            const char* toDateTime, int secretDisable, int viewOnlyDisable,
                            int filePlacementViewOnlyDisable) {
    FormText query;
    query.add("order_by", orEmpty(orderBy))
        .add("limit", limitText(limit))
        .add("offset", nonNegativeText(offset))
        .add("kind", orEmpty(kind))
        .add("from_date_time", orEmpty(fromDateTime))
        .add("to_date_time", orEmpty(toDateTime))
        .add("secret_disable", flagText(static_cast<char>(secretDisable)))
        .add("view_only_disable", flagText(static_cast<char>(viewOnlyDisable)))
        .add("file_placement_view_only_disable", flagText(static_cast<char>(filePlacementViewOnlyDisable)));
    return query;
}

bool refusedAsNotHttps(const char* url, const char* function) {
    const auto parsed = RequestUrl::parse(url != nullptr ? url : "");
    // A null or unparsable URL also returns false, without a log line, so false alone does not
    // show that the URL can be used.
    if (!parsed || parsed->scheme() == "https") return false;
    writeErrorLogWithStringAndInteger(__FILE__, function, __LINE__, getErrorMessage(kErrSystem), nullptr, "url", url,
                                      "errno", errno);
    return true;
}

}  // namespace tenmori
