#pragma once

// Small pieces shared by the endpoint definitions: argument checks, number
// and flag texts, NFC normalisation and row sets that several endpoints use.

#include <cstdint>
#include <initializer_list>
#include <new>
#include <string>
#include <string_view>

#include "core/BinaryData.h"
#include "core/FileList.h"
#include "core/ResultCodes.h"
#include "core/TextHelpers.h"
#include "protocol/Endpoint.h"
#include "protocol/FormEncoding.h"
#include "protocol/Transmission.h"

namespace tenmori {

class ErrorInfo;

// A flag sent as one character: its low byte OR 0x30, so 0 and '0' give "0".
inline char flagChar(char flag) { return static_cast<char>((static_cast<unsigned char>(flag) & 0xFF) | 0x30); }
inline std::string flagText(char flag) { return std::string(1, flagChar(flag)); }
// A limit as sent: negative ones as 0.
inline std::string limitText(int limit) { return std::to_string(limit < 0 ? 0 : limit); }
// An offset or time as sent: negative ones as an empty value.
inline std::string nonNegativeText(int64_t value) { return value >= 0 ? std::to_string(value) : std::string(); }

// The NFC form of `text` into *out. 0 or 9004 (recorded in `errorInfo` when given, else logged).
int normalizeText(std::string* out, const char* text, ErrorInfo* errorInfo = nullptr);

// Rows shared by several endpoints.
inline constexpr StatusRow kNotFoundRows[] = {
    {404, kAnyErrorCode, 1106},
};
inline constexpr StatusRow kMaintenanceRows[] = {
    {503, kAnyErrorCode, 9006},
};
// Sync folders: not allowed by the creator, withdrawal in progress, not allowed by the plan.
inline constexpr StatusRow kSyncFolderRows[] = {
    {409, 110, 1206}, {409, 111, 1206}, {409, 116, 1206}, {409, 114, 1208}, {409, 115, 1209},
};

// The body of a 200 download reply into `data`, when the reply qualifies: it
// has a content type and its "X-QVD-File-Size" equals the bytes received.
// Otherwise 9003 with an error line of "fileSize", "allSize" (and "errno"
// when `withErrno`) under `function`, and `data` unchanged.
// The body moves into `data` without a copy; the storage `data` held before
// is kept as this thread's spare body buffer, which the next read fills, so a
// worker fetching range after range allocates and clears nothing. There is
// deliberately no form for a const reply: a read step takes `EndpointReply&`.
int storeDownloadedPart(BinaryData* data, EndpointReply& reply, const char* function, bool withErrno);
// The same with the size the reply announced given by the caller (a
// "Content-Length" or "X-QVD-File-Size" value).
int storeDownloadedBody(BinaryData* data, EndpointReply& reply, int64_t announcedSize, const char* function,
                        bool withErrno);

// One spare body buffer per thread, so that a worker fetching part after part
// fills the same storage again instead of allocating and clearing a new one
// for every part. `takeSpareBody` swaps the spare into an empty `body` when
// it can hold `capacity` bytes and `capacity` is of part size (64 KiB or
// more: a small reply never takes the spare away); `keepSpareBody` keeps a
// buffer of part size (at most 4 MiB) as the spare.
void takeSpareBody(std::string* body, size_t capacity) noexcept;
void keepSpareBody(std::string&& body) noexcept;

// A record that holds the thread's spare body buffer while it lives and
// keeps its storage as the spare afterwards: the chunks of an upload are read
// into it one after the other, file after file, without fresh memory.
class SpareBodyRecord {
public:
    explicit SpareBodyRecord(size_t capacity) noexcept;
    ~SpareBodyRecord();
    SpareBodyRecord(const SpareBodyRecord&) = delete;
    SpareBodyRecord& operator=(const SpareBodyRecord&) = delete;
    BinaryData* get() { return &data_; }

private:
    BinaryData data_;
};

// A request under the service host with the session header shape, the
// report shape and the ordinary timeouts; the caller adds the rest.
EndpointRequest sessionRequest(const char* name, const char* method, const char* apiPath, std::string pathAndQuery,
                               const char* sessionId, ReportShape report);

// A GET of a complete URL outside the REST interface: no session headers.
EndpointRequest urlRequest(const char* name, const char* url, ReportShape report);

// --- the step "call, then read the 200 body" and values of listings ---------

// A character given as an int: its low byte as it is; a zero byte is sent as
// an empty value.
inline std::string characterText(int character) {
    const char c = static_cast<char>(character & 0xFF);
    return c == '\0' ? std::string() : std::string(1, c);
}
// The low byte of an int flag is set.
inline bool lowByteSet(int flag) { return (flag & 0xFF) != 0; }

// Rows of the account-management endpoints (auto-delete, address book):
// the plan refuses this way of signing in, the login or password is wrong,
// the login id is suspended.
inline constexpr StatusRow kAccountRows[] = {
    {401, 10, 1009},
    {409, 7, 1001},
    {409, 31, 1005},
};

// The query of a paged list: "order_by", "sort_by", "limit", "offset".
FormText pagedQuery(const char* orderBy, const char* sortBy, int limit, int64_t offset);

// A path from its template (protocol/ServicePaths.h): each "%s" in turn
// takes the next id, percent-encoded.
std::string pathFor(std::string_view pathTemplate, std::initializer_list<const char*> ids);

// The path of a listing: "<base>/<folder id><leaf>" in a folder,
// "<base><leaf>" for the root (no or an empty folder id).
std::string folderPath(std::string_view base, const char* folderId, std::string_view leaf);

// The query of a whole-tree listing, up to its three flags.
FormText recursiveListQuery(const char* orderBy, int limit, int64_t offset, const char* kind, const char* fromDateTime,
                            const char* toDateTime, int secretDisable, int viewOnlyDisable,
                            int filePlacementViewOnlyDisable);

// Only https URLs are fetched: any other absolute URL gives 9003, logged
// under `function` with the URL, before anything is sent. False for a URL
// that may be fetched.
bool refusedAsNotHttps(const char* url, const char* function);

// Runs an endpoint's work; running out of memory gives 9004, after
// `onNoMemory` (a log line, wiping a secret) when one is given.
template <class Work>
int guarded(Work&& work) noexcept {
    try {
        return work();
    } catch (const std::bad_alloc&) {
        return kErrNoMemory;
    }
}
template <class Work, class OnNoMemory>
int guarded(Work&& work, OnNoMemory&& onNoMemory) noexcept {
    try {
        return work();
    } catch (const std::bad_alloc&) {
        onNoMemory();
        return kErrNoMemory;
    }
}

// Runs the request and, on 200, gives the reply to `read` (the scanner
// step), whose result is the endpoint's.
template <class Read>
int callAndRead(Transmission& transmission, const EndpointRequest& request, Read read) {
    EndpointReply reply;
    const int rc = transmission.callEndpoint(request, &reply);
    if (rc != kOk) return rc;
    return read(reply);
}

// The 200 step of a counted listing: with a file list, the body is scanned
// (`scan`; its failure is the result and nothing is stored); then the
// reply's result-all count goes into *totalCount and the list (each when
// given). Without a list the body is not scanned.
template <class Scan>
int readCountedList(FileList* fileList, int64_t* totalCount, const EndpointReply& reply, Scan scan) {
    if (fileList != nullptr) {
        const int rc = scan(fileList, reply.body.c_str());
        if (rc != kOk) return rc;
        fileList->setResultAllCount(reply.header.getResultAllCount());
    }
    if (totalCount != nullptr) *totalCount = reply.header.getResultAllCount();
    return kOk;
}

}  // namespace tenmori
