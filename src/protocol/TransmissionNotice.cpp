// The notice endpoints: service messages, new shares, usage, the client
// update and the Office licence notices.
#include <string>

#include "core/NoticeList.h"
#include "protocol/EndpointSupport.h"
#include "protocol/ServicePaths.h"
#include "scan/NoticeScanners.h"

namespace tenmori {
namespace {

// 404 is no missing item here and 409/31 a suspended login id.
constexpr StatusRow kNoticeRows[] = {
    {407, kAnyErrorCode, 1068},
    {409, 31, 1005},
};
// The suspended login id is the one refusal with a row of its own here. A 407 is not in this
// table, unlike in kNoticeRows, and is left to the common rows that noticeRequest adds.
constexpr StatusRow kOfficeLicenseRows[] = {
    {409, 31, 1005},
};
// The count of unassigned licences also knows 401 with error code 10, which gives 1009. A 401 with
// another error code has no row here and is left to the common rows.
constexpr StatusRow kOfficeCountsRows[] = {
    {401, 10, 1009},
    {409, 31, 1005},
};
// The version file lies on the web host: a 401 there ends no session.
constexpr StatusRow kUpdateRows[] = {
    {404, kAnyErrorCode, 1113},
    {407, kAnyErrorCode, 1068},
    {409, 31, 1005},
    {503, kAnyErrorCode, 9006},
};

// Builds the GET shared by the notice methods that work with a session; each brings its own status
// rows and report shape. apiPath is the bare endpoint path, while path is what is sent and may
// carry a query. rows is a view and not a copy, so pass a table that lives as long as the request,
// as the constexpr tables above do.
EndpointRequest noticeRequest(const char* name, const char* apiPath, std::string path, const char* sessionId,
                              std::span<const StatusRow> rows, ReportShape report) {
    EndpointRequest request = sessionRequest(name, "GET", apiPath, std::move(path), sessionId, report);
    // The kAnyErrorCode rows match on the status alone. For getUsage a 407 gives 1068 whatever its
    // error code, but a 409 gives 1005 from kNoticeRows only with error code 31.
    request.statusMap.parts = {rows, kCommonStatusRows};
    return request;
}

}  // namespace

int Transmission::getMessage(NoticeList* noticeList, const char* sessionId) {
    if (noticeList == nullptr || !present(sessionId)) return kErrBadArgument;
    return guarded([&] {
        // The query belongs to the sent path only; the bare kMessagesPath goes in as apiPath. The
        // std::string around the first operand is needed because two C strings cannot be joined
        // with +.
        const EndpointRequest request = noticeRequest("getMessage", servicepaths::kMessagesPath,
                                                      std::string(servicepaths::kMessagesPath) + "?device=2", sessionId,
                                                      kNoticeRows, ReportShape::A);
        return callAndRead(*this, request,
                           [&](const EndpointReply& reply) { return parseMessageXml(noticeList, reply.body.c_str()); });
    });
}

// limit is not among the refused arguments: limitText makes the query value from it.
int Transmission::getSharemessages(NoticeList* noticeList, const char* sessionId, int limit) {
    if (noticeList == nullptr || !present(sessionId)) return kErrBadArgument;
    return guarded([&] {
        const EndpointRequest request =
            noticeRequest("getSharemessages", servicepaths::kSharemessagesPath,
                          std::string(servicepaths::kSharemessagesPath) + "?limit=" + limitText(limit), sessionId,
                          kNoticeRows, ReportShape::A);
        return callAndRead(*this, request, [&](const EndpointReply& reply) {
            return parseSharemessagesXml(noticeList, reply.body.c_str());
        });
    });
}

int Transmission::getUsage(NoticeList* noticeList, const char* sessionId, int showAlways) {
    if (noticeList == nullptr || !present(sessionId)) return kErrBadArgument;
    return guarded([&] {
        const EndpointRequest request = noticeRequest("getUsage", servicepaths::kUsagePath, servicepaths::kUsagePath,
                                                      sessionId, kNoticeRows, ReportShape::A);
        return callAndRead(*this, request, [&](const EndpointReply& reply) {
            // showAlways is not sent to the service. lowByteSet makes a flag of it, which only
            // steers how parseUsageXml reads the reply.
            return parseUsageXml(noticeList, reply.body.c_str(), lowByteSet(showAlways));
        });
    });
}

// The caller supplies the whole address and no session id, so the request comes from urlRequest
// and not from noticeRequest.
int Transmission::getUpdateNotice(NoticeList* noticeList, const char* url) {
    if (noticeList == nullptr || !present(url)) return kErrBadArgument;
    return guarded([&] {
        // Checked before a request exists, so nothing is sent to a refused address. The result is
        // kErrSystem; kErrBadArgument is kept for a null list or an absent url.
        if (refusedAsNotHttps(url, "getUpdateNotice")) return kErrSystem;
        EndpointRequest request = urlRequest("getUpdateNotice", url, ReportShape::A);
        // kUpdateRows stands alone, without kCommonStatusRows. A row added to the common table
        // therefore has no effect here, and a status that needs its own result must be entered in
        // kUpdateRows itself.
        request.statusMap.parts = {kUpdateRows};
        return callAndRead(*this, request, [&](const EndpointReply& reply) {
            return parseUpdateNoticeXml(noticeList, reply.body.c_str());
        });
    });
}

// One reply serves two objects: the parser gets both noticeList and loginData, which is why a null
// for either is refused before the call.
int Transmission::getOfficeLicenseNotice(NoticeList* noticeList, LoginData* loginData, const char* sessionId) {
    if (noticeList == nullptr || loginData == nullptr || !present(sessionId)) return kErrBadArgument;
    return guarded([&] {
        const EndpointRequest request =
            noticeRequest("getOfficeLicenseNotice", servicepaths::kOfficeLicensePath, servicepaths::kOfficeLicensePath,
                          sessionId, kOfficeLicenseRows, ReportShape::B);
        return callAndRead(*this, request, [&](const EndpointReply& reply) {
            return parseOfficeLicenseNoticeXml(noticeList, loginData, reply.body.c_str());
        });
    });
}

int Transmission::getOfficeUnassignedLicenseNotice(NoticeList* noticeList, LoginData* loginData,
                                                   const char* sessionId) {
    if (noticeList == nullptr || loginData == nullptr || !present(sessionId)) return kErrBadArgument;
    return guarded([&] {
        // Differs from the licence notice in path, parser and row table: kOfficeCountsRows is
        // needed here for the 401 with error code 10.
        const EndpointRequest request =
            noticeRequest("getOfficeUnassignedLicenseNotice", servicepaths::kOfficeUnassignedLicensePath,
                          servicepaths::kOfficeUnassignedLicensePath, sessionId, kOfficeCountsRows, ReportShape::B);
        return callAndRead(*this, request, [&](const EndpointReply& reply) {
            return parseOfficeUnassignedLicenseNoticeXml(noticeList, loginData, reply.body.c_str());
        });
    });
}

}  // namespace tenmori
