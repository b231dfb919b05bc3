// Transmission::getFileList: the listing of one folder of the online storage.
#include <string>

#include "core/FileData.h"
#include "core/FileList.h"
#include "core/LoginData.h"
#include "core/ResultCodes.h"
#include "protocol/EndpointSupport.h"
#include "protocol/ServicePaths.h"
#include "protocol/Transmission.h"
#include "scan/FileListScanners.h"

namespace tenmori {
namespace {

// Besides the sync-folder rows: the login id is suspended.
constexpr StatusRow kFileListStatusRows[] = {
    {409, 31, 1005},
};

}  // namespace

// The login data takes no part in the request: it only supplies the account id that is stamped on
// every item of the reply. It is checked first all the same, so that no listing is fetched that
// could not be completed.
int Transmission::getFileList(FileList* fileList, int64_t* totalCount, const LoginData* loginData,
                              const char* sessionId, const char* folderId, const char* orderBy, const char* sortBy,
                              int limit, int64_t offset, const char* kind, const char* fromDateTime,
                              const char* toDateTime, const char* fileTypes, char filePlacementViewOnlyDisable,
                              char ftpDisable, char syncRootDisable, char syncStopDisable, char syncWithdrawalDisable,
                              char syncPlanfreeDisable) {
    if (fileList == nullptr || loginData == nullptr || !present(sessionId)) return kErrBadArgument;
    return guarded([&] {
        const bool inFolder = present(folderId);
        // Every value is percent-encoded, so no value can add or change a pair.
        FormText query = pagedQuery(orderBy, sortBy, limit, offset);
        query.add("kind", orEmpty(kind))
            .add("from_date_time", orEmpty(fromDateTime))
            .add("to_date_time", orEmpty(toDateTime));
        // Every character of fileTypes is a type of its own: "12" adds one pair with the value 1
        // and another with 2. Null or an empty text adds no pair.
        for (const char* type = fileTypes; type != nullptr && *type != '\0'; ++type) {
            query.add("file_type[]", std::string_view(type, 1));
        }
        // All six switches are added to every request, in this order and whatever their value, so
        // a new one needs only a row here and a parameter.
        const std::pair<const char*, char> flags[] = {
            {"file_placement_view_only_disable", filePlacementViewOnlyDisable},
            {"ftp_disable", ftpDisable},
            {"sync_root_disable", syncRootDisable},
            {"sync_stop_disable", syncStopDisable},
            {"sync_withdrawal_disable", syncWithdrawalDisable},
            {"sync_planfree_disable", syncPlanfreeDisable},
        };
        for (const auto& [key, value] : flags) query.add(key, characterText(value));
        // The template chosen here is used twice, as the request's path template and to build the
        // real path, which keeps the two in step.
        const char* pathTemplate = inFolder ? servicepaths::kFolderIdListPath : servicepaths::kFolderListPath;
        EndpointRequest request =
            sessionRequest("getFileList", "GET", pathTemplate, pathFor(pathTemplate, {folderId}) + "?" + query.text(),
                           sessionId, ReportShape::A);
        request.statusMap.parts = {kFileListStatusRows, kSyncFolderRows, kStandardStatusRows, kCommonStatusRows};
        return callAndRead(*this, request, [&](const EndpointReply& reply) {
            // readCountedList takes a parser for the list and the body. Wrapping the scanner adds
            // the account ids within that same step, so no item leaves it without one; a parse
            // error returns before any id is set.
            return readCountedList(fileList, totalCount, reply, [&](FileList* list, const char* body) {
                const int rc = parseFileListXml(list, body);
                if (rc != kOk) return rc;
                for (const auto& item : *list) item->setAccountId(loginData->getAccountId());
                return kOk;
            });
        });
    });
}

}  // namespace tenmori
