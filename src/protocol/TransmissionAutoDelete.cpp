// The auto-delete endpoints: the status list and its CSV, the rules of
// chosen files and the mail-notice recipients.
#include <cstring>
#include <string>

#include "core/AutoDeleteFileList.h"
#include "core/AutoDeleteMailNoticeList.h"
#include "core/AutoDeleteNoticeSetData.h"
#include "core/AutoDeleteSetData.h"
#include "core/BinaryData.h"
#include "core/FileList.h"
#include "protocol/EndpointSupport.h"
#include "protocol/ServicePaths.h"
#include "scan/AutoDeleteAddressScanners.h"
#include "scan/RecursiveListScanners.h"
#include "scan/SingleValueScanners.h"

namespace tenmori {
namespace {

// The 404 row takes whatever error code comes with it, while the 409 rows need an exact one: 409
// with 43 gives 1209, 404 with 43 gives 1106.
constexpr StatusRow kStatusListRows[] = {
    {404, kAnyErrorCode, 1106},
    {409, 9, 1135},   // access to the security folder restricted
    {409, 31, 1005},  // login id suspended
    {409, 43, 1209},  // not allowed by the plan
    {409, 65, 1009},
};
// Error code 32 gives 3273 here but 3259 in kDetailRows and kSetRows, so these tables cannot be
// merged into one.
constexpr StatusRow kCsvWriteRows[] = {
    {404, kAnyErrorCode, 1106}, {409, 9, 1135}, {409, 32, 3273},  // withdrawal in progress
};
constexpr StatusRow kDetailRows[] = {
    {409, 9, 1135}, {409, 32, 3259},  // withdrawal in progress
};
constexpr StatusRow kSetRows[] = {
    {409, 9, 1135},   {409, 32, 3259}, {409, 95, 3274},  // more files than the contract allows
    {409, 106, 3283},                                    // the retention period is refused
    {409, 107, 3284},                                    // the count-start date is refused
    {409, 108, 3285},                                    // both are refused
};

// More files than the contract allows: an answer for the user, not a failure to log.
constexpr StatusRow kTooManyFilesRow[] = {
    {409, 95, 3274},
};

// Null differs from every value. In setAutoDeleteData a missing switch is therefore not mistaken
// for "0", and the fields of an active rule are still attempted.
bool isExactly(const char* text, const char* value) { return text != nullptr && std::strcmp(text, value) == 0; }

}  // namespace

// Only the session id is checked up front; fileList and totalCount are handed to readCountedList
// as they came. An absent folder id is no error but selects the listing without a folder.
int Transmission::getAutoDeleteList(FileList* fileList, int64_t* totalCount, const char* sessionId,
                                    const char* folderId, int limit, int64_t offset, int autoDeleteType,
                                    int yearsLimit) {
    if (!present(sessionId)) return kErrBadArgument;
    return guarded([&] {
        FormText query;
        query.add("limit", limitText(limit))
            .add("offset", nonNegativeText(offset))
            .add("auto_delete_type", characterText(autoDeleteType))
            .add("years_limit", characterText(yearsLimit));
        // The path template and the real path are chosen separately but must agree: both depend on
        // folderId. The suffix passed to folderPath already ends in "?", so the query is appended
        // without another one.
        EndpointRequest request = sessionRequest(
            "getAutoDeleteList", "GET",
            present(folderId) ? servicepaths::kAutoDeleteIdListPath : servicepaths::kAutoDeleteListPath,
            folderPath(servicepaths::kAutoDeletePath, folderId, "/list?") + query.text(), sessionId, ReportShape::B);
        request.statusMap.parts = {kStatusListRows, kCommonStatusRows};
        return callAndRead(*this, request, [&](const EndpointReply& reply) {
            return readCountedList(fileList, totalCount, reply, parseAutoDeleteListXml);
        });
    });
}

// One endpoint serves two steps. Without a request id the call sends save_file_name=1 and fills
// fileName and requestIdOut from the reply. With one it sends save_file_name=0 and that id, and
// leaves both strings as they were, although they must be non-null in either case.
int Transmission::writeAutoDeleteListCsv(std::string* fileName, std::string* requestIdOut, const char* requestId,
                                         const char* sessionId, const char* folderId) {
    // The folder id is refused only when null; an empty one passes and goes into the path. The
    // request id is not checked at all, since its absence selects the first step.
    if (fileName == nullptr || requestIdOut == nullptr || !present(sessionId) || folderId == nullptr) {
        return kErrBadArgument;
    }
    return guarded([&] {
        const bool confirming = present(requestId);
        FormText body;
        if (confirming) {
            body.add("save_file_name", "0").add("request_id", requestId);
        } else {
            body.add("save_file_name", "1");
        }
        EndpointRequest request =
            sessionRequest("writeAutoDeleteListCsv", "POST", servicepaths::kAutoDeleteCsvIdPath,
                           pathFor(servicepaths::kAutoDeleteCsvIdPath, {folderId}), sessionId, ReportShape::B);
        request.body = &body.text();
        request.statusMap.parts = {kCsvWriteRows, kAccountRows, kCommonStatusRows};
        return callAndRead(*this, request, [&](const EndpointReply& reply) {
            // The reply to the confirming step is not parsed, so a successful status alone makes
            // it kOk.
            if (confirming) return kOk;
            return parseWriteAutoDeleteListCsvXml(fileName, requestIdOut, reply.body.c_str());
        });
    });
}

int Transmission::downloadZIPForAuto_delete(BinaryData* data, const char* sessionId) {
    if (data == nullptr || !present(sessionId)) return kErrBadArgument;
    return guarded([&] {
        EndpointRequest request =
            sessionRequest("downloadZIPForAuto_delete", "GET", servicepaths::kAutoDeleteCsvDownloadPath,
                           servicepaths::kAutoDeleteCsvDownloadPath, sessionId, ReportShape::B);
        request.statusMap.parts = {kAccountRows, kCommonStatusRows};
        // The body is stored together with the length the service announced in its Content-Length
        // header, read from the same reply.
        return callAndRead(*this, request, [&](EndpointReply& reply) {
            return storeDownloadedBody(data, reply, reply.header.getContentLength(), "downloadZIPForAuto_delete", true);
        });
    });
}

// Asks about one CSV request by its id and fills status and errorStatus from the reply. An empty
// request id is let through and sent as an empty value; only null is refused.
int Transmission::csvUpdate(std::string* status, std::string* errorStatus, const char* sessionId,
                            const char* requestId) {
    if (status == nullptr || errorStatus == nullptr || !present(sessionId) || requestId == nullptr) {
        return kErrBadArgument;
    }
    return guarded([&] {
        FormText query;
        query.add("request_id", requestId);
        EndpointRequest request = sessionRequest(
            "csvUpdate", "GET", servicepaths::kAutoDeleteCsvUpdatePath,
            std::string(servicepaths::kAutoDeleteCsvUpdatePath) + "?" + query.text(), sessionId, ReportShape::B);
        request.statusMap.parts = {kNotFoundRows, kAccountRows, kCommonStatusRows};
        return callAndRead(*this, request, [&](const EndpointReply& reply) {
            return parseCsvUpdateXml(status, errorStatus, reply.body.c_str());
        });
    });
}

int Transmission::getAutoDeleteDetailList(AutoDeleteFileList* fileList, const char* sessionId, const char* formBody) {
    if (fileList == nullptr || !present(sessionId) || !present(formBody)) return kErrBadArgument;
    return guarded([&] {
        // The request takes a pointer to a std::string, so the caller's text is copied into one
        // that lives until the call has returned. It goes out exactly as given: names and values
        // have to be encoded by the caller.
        const std::string body(formBody);
        EndpointRequest request = sessionRequest("getAutoDeleteDetailList", "POST", servicepaths::kAutoDeleteFilePath,
                                                 servicepaths::kAutoDeleteFilePath, sessionId, ReportShape::B);
        request.body = &body;
        request.statusMap.parts = {kDetailRows, kAccountRows, kCommonStatusRows};
        return callAndRead(*this, request, [&](const EndpointReply& reply) {
            return parseAutoDeleteDetailListXml(fileList, reply.body.c_str());
        });
    });
}

// Builds the form from the rule outwards, then adds the files. With auto-delete type "1" and
// count-start type "0" the pairs are auto_delete, auto_delete_warning, count_start_date_set,
// retention_period_unit and retention_period, followed by the file ids; count_start_date is left
// out. With type "0" only auto_delete and the file ids remain.
int Transmission::setAutoDeleteData(const AutoDeleteSetData* setData, const char* sessionId) {
    if (setData == nullptr || !present(sessionId)) return kErrBadArgument;
    return guarded([&] {
        // A rule switched off sends nothing but the switch and the files.
        FormText body;
        int rc = body.addText("auto_delete", setData->getAutoDeleteType());
        // From here each step runs only while rc is kOk, so the first failure skips the remaining
        // fields and is the code returned below.
        if (rc == kOk && !isExactly(setData->getAutoDeleteType(), "0")) {
            rc = body.addText("auto_delete_warning", setData->getAutoDeleteCaution());
            if (rc == kOk) rc = body.addText("count_start_date_set", setData->getCountStartType());
            // The date goes along only when the count-start type is something other than "0". The
            // fields after this block are sent in both cases, which is why they test rc again.
            if (rc == kOk && !isExactly(setData->getCountStartType(), "0")) {
                rc = body.addText("count_start_date", setData->getCountStartDate());
            }
            if (rc == kOk) rc = body.addText("retention_period_unit", setData->getSavePeriodType());
            if (rc == kOk) rc = body.addText("retention_period", setData->getSavePeriod());
        }
        if (rc != kOk) return rc;
        // Each file adds its own pair under the same key, in the order of the set data. With no
        // files the key is missing altogether and the request is still sent.
        for (int i = 0; i < setData->getFileIdCount(); ++i) body.add("file_id[]", setData->getFileId(i));

        EndpointRequest request = sessionRequest("setAutoDeleteData", "POST", servicepaths::kAutoDeletePath,
                                                 servicepaths::kAutoDeletePath, sessionId, ReportShape::B);
        request.body = &body.text();
        // Both timeouts are raised together, so that neither the stream nor the read gives up
        // early on a rule covering many files.
        request.streamTimeout = request.readTimeout = kTimeoutLongOperation;
        request.statusMap.parts = {kSetRows, kAccountRows, kCommonStatusRows};
        // The caller still receives 3274, which comes from the same row in kSetRows. This second
        // table affects only the logging, so the row has to stay in both.
        request.quietRows = kTooManyFilesRow;
        return callAndRead(*this, request, [](const EndpointReply&) { return kOk; });
    });
}

// The page and the sort order travel in the query string, built by the same helper that
// getFileList uses. The parsed recipients go into noticeList only after the call itself has
// succeeded.
int Transmission::getAutoDeleteMailNoticeList(AutoDeleteMailNoticeList* noticeList, const char* sessionId,
                                              const char* orderBy, const char* sortBy, int limit, int64_t offset) {
    if (noticeList == nullptr || !present(sessionId)) return kErrBadArgument;
    return guarded([&] {
        EndpointRequest request =
            sessionRequest("getAutoDeleteMailNoticeList", "GET", servicepaths::kAutoDeleteMailUserListPath,
                           std::string(servicepaths::kAutoDeleteMailUserListPath) + "?" +
                               pagedQuery(orderBy, sortBy, limit, offset).text(),
                           sessionId, ReportShape::B);
        request.statusMap.parts = {kAccountRows, kCommonStatusRows};
        return callAndRead(*this, request, [&](const EndpointReply& reply) {
            return parseAutoDeleteMailNoticeListXml(noticeList, reply.body.c_str());
        });
    });
}

// The body is assembled by hand because each value joins two encoded parts. With notification 1
// and recipients (A, N) and (B, M) it reads notification=1&address[]=A,N&address[]=B,M. With no
// recipients only the notification pair is sent.
int Transmission::setAutoDeleteNoticeData(const AutoDeleteNoticeSetData* noticeData, const char* sessionId) {
    if (noticeData == nullptr || !present(sessionId)) return kErrBadArgument;
    return guarded([&] {
        // Each recipient is one value: the encoded address, a comma and the
        // encoded name. A missing address is sent empty.
        std::string body = "notification=" + encodeValue(noticeData->getNotification());
        for (int i = 0; i < noticeData->getUserNameCount(); ++i) {
            body += "&address[]=";
            int rc = getSendEncodedData(&body, noticeData->getEmail(i));
            // The comma is added outside the encoding calls, so it stays a plain separator. It is
            // appended even if the address failed, which does no harm: the check below returns and
            // the unfinished body is dropped.
            body += ',';
            if (rc == kOk) rc = getSendEncodedData(&body, noticeData->getUserName(i));
            if (rc != kOk) return rc;
        }
        EndpointRequest request = sessionRequest("setAutoDeleteNoticeData", "POST", servicepaths::kAutoDeleteMailPath,
                                                 servicepaths::kAutoDeleteMailPath, sessionId, ReportShape::B);
        request.body = &body;
        request.streamTimeout = request.readTimeout = kTimeoutLongOperation;
        request.statusMap.parts = {kAccountRows, kCommonStatusRows};
        // Success is judged by the status alone; the content of the reply is ignored.
        return callAndRead(*this, request, [](const EndpointReply&) { return kOk; });
    });
}

}  // namespace tenmori
