// Transmission::getFileList: the listing of one folder of the online storage.
#include <string>

#include "core/FileData.h"
#include "core/FileList.h"
#include "core/LoginData.h"
#include "core/ResultCodes.h"
#include "protocol/Transmission.h"
#include "scan/FileListScanners.h"

namespace tenmori {
namespace {

constexpr StatusRow kFileListStatusRows[] = {
    {409, 31, 1005},                                       // login id suspended
    {409, 110, 1206},                                      // sync folder: not allowed by its creator
    {409, 111, 1206}, {409, 116, 1206}, {409, 114, 1208},  // withdrawal in progress
    {409, 115, 1209},                                      // not allowed by the plan
};

bool present(const char* text) { return text != nullptr && *text != '\0'; }
const char* orEmpty(const char* text) { return text != nullptr ? text : ""; }

}  // namespace

int Transmission::getFileList(FileList* fileList, int64_t* totalCount, const LoginData* loginData,
                              const char* sessionId, const char* folderId, const char* orderBy, const char* sortBy,
                              int limit, int64_t offset, const char* kind, const char* fromDateTime,
                              const char* toDateTime, const char* fileTypes, char filePlacementViewOnlyDisable,
                              char ftpDisable, char syncRootDisable, char syncStopDisable, char syncWithdrawalDisable,
                              char syncPlanfreeDisable) {
    if (fileList == nullptr || loginData == nullptr || !present(sessionId)) return kErrBadArgument;
    try {
        EndpointRequest request;
        request.name = "getFileList";
        request.method = "GET";
        request.sessionId = sessionId;
        request.statusMap.parts = {kFileListStatusRows, kStandardStatusRows, kCommonStatusRows};
        request.report = ReportShape::A;
        if (present(folderId)) {
            request.apiPath = "/service/qvd/folder/%s/list";
            request.pathAndQuery = "/service/qvd/folder/" + encodeValue(folderId) + "/list";
        } else {
            request.apiPath = "/service/qvd/folder/list";
            request.pathAndQuery = "/service/qvd/folder/list";
        }
        // Every value is percent-encoded, so no value can add or change a pair.
        FormText query;
        query.add("order_by", orEmpty(orderBy))
            .add("sort_by", orEmpty(sortBy))
            .add("limit", std::to_string(limit < 0 ? 0 : limit))
            .add("offset", offset >= 0 ? std::to_string(offset) : std::string())
            .add("kind", orEmpty(kind))
            .add("from_date_time", orEmpty(fromDateTime))
            .add("to_date_time", orEmpty(toDateTime));
        for (const char* type = fileTypes; type != nullptr && *type != '\0'; ++type) {
            query.add("file_type[]", std::string_view(type, 1));
        }
        const std::pair<const char*, char> flags[] = {
            {"file_placement_view_only_disable", filePlacementViewOnlyDisable},
            {"ftp_disable", ftpDisable},
            {"sync_root_disable", syncRootDisable},
            {"sync_stop_disable", syncStopDisable},
            {"sync_withdrawal_disable", syncWithdrawalDisable},
            {"sync_planfree_disable", syncPlanfreeDisable},
        };
        for (const auto& [key, value] : flags) {
            query.add(key, value != '\0' ? std::string_view(&value, 1) : std::string_view());
        }
        request.pathAndQuery += "?" + query.text();

        EndpointReply reply;
        int rc = callEndpoint(request, &reply);
        if (rc != kOk) return rc;
        rc = parseFileListXml(fileList, reply.body.c_str());
        if (rc != kOk) return rc;
        for (const auto& item : *fileList) item->setAccountId(loginData->getAccountId());
        if (totalCount != nullptr) *totalCount = reply.header.getResultAllCount();
        fileList->setResultAllCount(reply.header.getResultAllCount());
        return kOk;
    } catch (const std::bad_alloc&) {
        return kErrNoMemory;
    }
}

}  // namespace tenmori
