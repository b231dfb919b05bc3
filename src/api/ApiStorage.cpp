#include "api/ApiStorage.h"

#include "core/FileList.h"
#include "core/LoginData.h"

namespace tenmori::api {

int getFileList(FileList* fileList, int64_t* totalCount, ConnectSettings* connectSettings, ClientData* clientData,
                const LoginData* loginData, const char* sessionId, const char* folderId, const char* orderBy,
                const char* sortBy, int limit, int64_t offset, const char* kind, const char* fromDateTime,
                const char* toDateTime, const char* fileTypes, char filePlacementViewOnlyDisable, char ftpDisable,
                char syncRootDisable, char syncStopDisable, char syncWithdrawalDisable, char syncPlanfreeDisable) {
    if (!given(fileList) || !given(connectSettings, clientData, loginData) || !present(sessionId)) {
        return kErrBadArgument;
    }
    const char* apiPath = present(folderId) ? "/service/qvd/folder/%s/list" : "/service/qvd/folder/list";
    return callWithRetries(connectSettings, clientData, {apiPath, "GET"}, [&](Transmission& t) {
        return t.getFileList(fileList, totalCount, loginData, sessionId, folderId, orderBy, sortBy, limit, offset,
                             kind, fromDateTime, toDateTime, fileTypes, filePlacementViewOnlyDisable, ftpDisable,
                             syncRootDisable, syncStopDisable, syncWithdrawalDisable, syncPlanfreeDisable);
    });
}

}  // namespace tenmori::api
