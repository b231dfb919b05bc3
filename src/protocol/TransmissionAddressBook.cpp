// The address-book endpoints: its groups and entries, and additions to both.
#include <string>

#include "core/AddressGroupList.h"
#include "core/AddressList.h"
#include "protocol/EndpointSupport.h"
#include "protocol/ServicePaths.h"
#include "scan/AutoDeleteAddressScanners.h"
#include "scan/SingleValueScanners.h"

namespace tenmori {
namespace {

// Builds and sends four session-bound HTTP calls for address groups and entries, two that read
// lists and two that add. Each method rejects bad arguments first, then works inside guarded: it
// fills an EndpointRequest, picks the status tables that turn HTTP replies into result codes, and
// hands both to callAndRead with a lambda that reads the reply. Nothing is kept between calls;
// results leave through the caller's pointer and the returned code.
constexpr StatusRow kSameGroupExistsRow[] = {
    {409, 21, 3282},
};
// Columns are HTTP status, service error code and returned result, so a 409 with code 7 gives 1001
// while a 409 with code 21 gives 3282. The code 21 row also stands in kSameGroupExistsRow, and the
// two must stay equal.
constexpr StatusRow kAddGroupRows[] = {
    {404, kAnyErrorCode, 1106},
    {409, 21, 3282},
    {409, 7, 1001},
    {401, 10, 1009},
};

}  // namespace

int Transmission::addGroupName(std::string* groupId, const char* sessionId, const char* groupName) {
    // groupName is tested only for null, so an empty string goes on to the encoder.
    if (groupId == nullptr || !present(sessionId) || groupName == nullptr) return kErrBadArgument;
    return guarded([&] {
        // The body starts with "&", as the service has always received it.
        std::string body = "&group_name=";
        const int rc = getSendEncodedData(&body, groupName);
        // An encoding failure returns here, before any request is built or sent.
        if (rc != kOk) return rc;
        EndpointRequest request = sessionRequest("addGroupName", "POST", servicepaths::kAdrgroupPath,
                                                 servicepaths::kAdrgroupPath, sessionId, ReportShape::B);
        // The request holds a pointer, not a copy, so body must outlive callAndRead.
        request.body = &body;
        request.statusMap.parts = {kAddGroupRows, kCommonStatusRows};
        // An existing name is an answer for the user, not a failure to log.
        request.quietRows = kSameGroupExistsRow;
        return callAndRead(*this, request, [&](const EndpointReply& reply) {
            return parseAddGroupNameXml(groupId, reply.body.c_str());
        });
    });
}

// The caller's XML is sent as it stands, with no encoding or checking beyond the null test. The
// reply body is ignored: the lambda returns kOk without reading it, so no identifier for the new
// entry comes back.
int Transmission::addAddressName(const char* sessionId, const char* xml) {
    if (!present(sessionId) || xml == nullptr) return kErrBadArgument;
    return guarded([&] {
        const std::string body(xml);
        EndpointRequest request = sessionRequest("addAddressName", "POST", servicepaths::kAdrPath,
                                                 servicepaths::kAdrPath, sessionId, ReportShape::B);
        request.contentType = "application/xml";
        request.body = &body;
        request.statusMap.parts = {kNotFoundRows, kAccountRows, kCommonStatusRows};
        return callAndRead(*this, request, [](const EndpointReply&) { return kOk; });
    });
}

int Transmission::getAddressGroupList(AddressGroupList* groupList, const char* sessionId, const char* orderBy,
                                      const char* sortBy, int limit, int64_t offset) {
    if (groupList == nullptr || !present(sessionId)) return kErrBadArgument;
    return guarded([&] {
        // The bare path and the path with its query are passed separately; paging and sorting
        // travel only in the second.
        EndpointRequest request = sessionRequest(
            "getAddressGroupList", "GET", servicepaths::kAdrgroupPath,
            std::string(servicepaths::kAdrgroupPath) + "?" + pagedQuery(orderBy, sortBy, limit, offset).text(),
            sessionId, ReportShape::B);
        request.statusMap.parts = {kAccountRows, kCommonStatusRows};
        return callAndRead(*this, request, [&](const EndpointReply& reply) {
            return parseAddressGroupListXml(groupList, reply.body.c_str());
        });
    });
}

int Transmission::getAddressList(AddressList* addressList, const char* sessionId, const char* orderBy,
                                 const char* sortBy, int limit, int64_t offset, const char* filter,
                                 const char* groupId) {
    if (addressList == nullptr || !present(sessionId)) return kErrBadArgument;
    return guarded([&] {
        FormText query = pagedQuery(orderBy, sortBy, limit, offset);
        // Filter and group are optional and are left out of the query when not present. Both must
        // be added before query.text() is read for the URL below.
        if (present(filter)) query.add("filter", filter);
        if (present(groupId)) query.add("group", groupId);
        EndpointRequest request =
            sessionRequest("getAddressList", "GET", servicepaths::kAdrPath,
                           std::string(servicepaths::kAdrPath) + "?" + query.text(), sessionId, ReportShape::B);
        request.statusMap.parts = {kAccountRows, kCommonStatusRows};
        return callAndRead(*this, request, [&](const EndpointReply& reply) {
            return parseAddressListXml(addressList, reply.body.c_str());
        });
    });
}

}  // namespace tenmori
