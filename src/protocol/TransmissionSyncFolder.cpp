// The sync-folder endpoints: member checks and history, creation, detail,
// change, deletion, withdrawal and the update notice.
#include <cstring>
#include <string>

#include "core/SyncFolderMemberIdList.h"
#include "core/SyncFolderNoticeList.h"
#include "core/SyncFolderSettingData.h"
#include "protocol/EndpointSupport.h"
#include "protocol/ServicePaths.h"
#include "scan/SingleValueScanners.h"
#include "scan/SyncFolderScanners.h"

namespace tenmori {
namespace {

// Every sync-folder endpoint: 401/10 the plan refuses this way of signing in,
// 404 a missing folder, 409/7, 409/31 and 409/43 (not allowed by the plan).
constexpr StatusRow kSyncRows[] = {
    {401, 10, 1009}, {404, kAnyErrorCode, 1106}, {409, 7, 1001}, {409, 31, 1005}, {409, 43, 1209},
};
// Used alone by the detail, withdrawal and notice requests. The same pair also stands in the
// setting and delete rows, so changing the result means changing all three tables.
constexpr StatusRow kWithdrawalInProgressRow[] = {
    {409, 32, 1208},
};
// The same pair is in kSettingRows, so a member refused by this check gives 3270 there too when a
// folder is created or changed.
constexpr StatusRow kMemberCheckRows[] = {
    {409, 123, 3270},  // the login id cannot be a member
};
// Creation and change share these rows. Errors 21 and 27 both end as 3267, so a caller sees one
// name conflict for either.
constexpr StatusRow kSettingRows[] = {
    {409, 21, 3267},  {409, 27, 3267},   // a sync folder of that name exists
    {409, 32, 1208},  {409, 121, 3268},  // the capacity limit exceeds the contract
    {409, 122, 3269},                    // 5000 sync folders at most
    {409, 123, 3270},
};
// The storage endpoints have a table of the same name. Both sit in unnamed namespaces of separate
// source files, so they do not clash, and a change here leaves file deletion alone.
constexpr StatusRow kDeleteRows[] = {
    {409, 29, 3309},  // an Office file inside is being edited
    {409, 32, 1208},
};

// Common start of the sync-folder requests: own rows first, then the shared sync rows, then the
// common ones. The spans only point at their tables, so ownRows must outlive the request, as the
// constant tables do. A body is left for the caller to set.
EndpointRequest syncRequest(const char* name, const char* method, const char* apiPath, std::string path,
                            const char* sessionId, std::span<const StatusRow> ownRows) {
    EndpointRequest request = sessionRequest(name, method, apiPath, std::move(path), sessionId, ReportShape::B);
    request.statusMap.parts = {ownRows, kSyncRows, kCommonStatusRows};
    return request;
}

// The create and change body: name, capacity flag, the limit only when the
// flag is exactly "1", the members, the message.
int settingBody(FormText* body, const SyncFolderSettingData& setting) {
    int rc = body->addText("folder_name", setting.getFolderName());
    if (rc != kOk) return rc;
    body->add("limit_capacity", setting.getLimitCapacity());
    // The whole text is compared, so "1" adds used_capacity while "0" or "10" leaves the key out.
    if (std::strcmp(setting.getLimitCapacity(), "1") == 0) body->add("used_capacity", setting.getUsedCapacity());
    // Every member goes out as its own "account_id[]" pair in list order, on a change as well as
    // on creation. With no members the key does not appear at all.
    for (int i = 0; i < setting.getMemberCount(); ++i) {
        body->add("account_id[]", setting.getMember(i)->getAccountId());
    }
    // The message is the last text that can fail, so its code serves as the result of the whole
    // body.
    return body->addText("message", setting.getMessage());
}

// Shared by deletion and withdrawal. The file id travels in the body, not in the path, which is
// why one fixed path serves as both API path and request path.
int sendFileId(Transmission& transmission, const char* name, const char* path, const char* fileId,
               const char* sessionId, std::span<const StatusRow> ownRows) {
    FormText body;
    body.add("file_id", fileId);
    EndpointRequest request = syncRequest(name, "POST", path, path, sessionId, ownRows);
    request.body = &body.text();
    // The lambda accepts the reply without reading it, since these two endpoints have no value to
    // hand back.
    return callAndRead(transmission, request, [](const EndpointReply&) { return kOk; });
}

}  // namespace

// Sends the login id and the e-mail together and lets the parser write the matching account id to
// accountId. Both are required, and if either cannot be encoded nothing is sent.
int Transmission::checkSyncFolderMemberId(std::string* accountId, const char* loginId, const char* email,
                                          const char* sessionId) {
    if (accountId == nullptr || !present(loginId) || !present(email) || !present(sessionId)) return kErrBadArgument;
    return guarded([&] {
        FormText body;
        int rc = body.addText("login_id", loginId);
        if (rc == kOk) rc = body.addText("email", email);
        if (rc != kOk) return rc;
        EndpointRequest request = syncRequest("checkSyncFolderMemberId", "POST", servicepaths::kSyncIdCheckPath,
                                              servicepaths::kSyncIdCheckPath, sessionId, kMemberCheckRows);
        request.body = &body.text();
        return callAndRead(*this, request, [&](const EndpointReply& reply) {
            return parseCheckSyncFolderMemberIdXml(accountId, reply.body.c_str());
        });
    });
}

// The request has only paging values and no status rows of its own, hence the empty span at the
// end. memberList is filled by the parser.
int Transmission::getSyncFolderMemberIdHistory(SyncFolderMemberIdList* memberList, const char* sessionId,
                                               const char* orderBy, const char* sortBy, int limit, int64_t offset) {
    if (memberList == nullptr || !present(sessionId)) return kErrBadArgument;
    return guarded([&] {
        // The paged query is a temporary. Its text is copied into the path within this same
        // expression, so nothing refers to it afterwards.
        const EndpointRequest request = syncRequest(
            "getSyncFolderMemberIdHistory", "GET", servicepaths::kSyncHistoryListPath,
            std::string(servicepaths::kSyncHistoryListPath) + "?" + pagedQuery(orderBy, sortBy, limit, offset).text(),
            sessionId, {});
        return callAndRead(*this, request, [&](const EndpointReply& reply) {
            return parseSyncFolderMemberIdHistoryXml(memberList, reply.body.c_str());
        });
    });
}

int Transmission::createSyncFolder(const SyncFolderSettingData* setting, const char* sessionId,
                                   std::string* newFolderId) {
    // Without a place for the new folder's id the request is not sent: the
    // folder would be made while the caller is told of a failure.
    if (setting == nullptr || !present(sessionId) || newFolderId == nullptr) return kErrBadArgument;
    return guarded([&] {
        FormText body;
        // The body is finished before the request is built, so a name or message that cannot be
        // encoded stops the creation without a folder being made.
        const int rc = settingBody(&body, *setting);
        if (rc != kOk) return rc;
        EndpointRequest request = syncRequest("createSyncFolder", "POST", servicepaths::kSyncPath,
                                              servicepaths::kSyncPath, sessionId, kSettingRows);
        request.body = &body.text();
        return callAndRead(*this, request, [&](const EndpointReply& reply) {
            return parseCreateSyncFolderXml(newFolderId, reply.body.c_str());
        });
    });
}

// Reads the folder named by fileId into setting, the type that createSyncFolder and editSyncFolder
// take as input.
int Transmission::getSyncFolderDetail(SyncFolderSettingData* setting, const char* sessionId, const char* fileId) {
    if (setting == nullptr || !present(sessionId) || !present(fileId)) return kErrBadArgument;
    return guarded([&] {
        const EndpointRequest request =
            syncRequest("getSyncFolderDetail", "GET", servicepaths::kSyncIdPath,
                        pathFor(servicepaths::kSyncIdPath, {fileId}), sessionId, kWithdrawalInProgressRow);
        return callAndRead(*this, request, [&](const EndpointReply& reply) {
            return parseSyncFolderDetailXml(setting, reply.body.c_str());
        });
    });
}

// Sends the same body as creation, but as a PUT to the folder's own path. It carries the complete
// setting and not just the differences, so the caller must fill in the unchanged values too.
int Transmission::editSyncFolder(const SyncFolderSettingData* setting, const char* sessionId) {
    // The setting's file id names the folder: without one there is none to change.
    if (setting == nullptr || !present(sessionId) || !present(setting->getFileId())) return kErrBadArgument;
    return guarded([&] {
        FormText body;
        const int rc = settingBody(&body, *setting);
        if (rc != kOk) return rc;
        EndpointRequest request =
            syncRequest("editSyncFolder", "PUT", servicepaths::kSyncIdPath,
                        pathFor(servicepaths::kSyncIdPath, {setting->getFileId()}), sessionId, kSettingRows);
        request.body = &body.text();
        return callAndRead(*this, request, [](const EndpointReply&) { return kOk; });
    });
}

// The result code is the only outcome. 3309 and 1208 come from this endpoint's own rows.
int Transmission::deleteSyncFolder(const char* fileId, const char* sessionId) {
    if (!present(fileId) || !present(sessionId)) return kErrBadArgument;
    return guarded([&] {
        return sendFileId(*this, "deleteSyncFolder", servicepaths::kSyncDeletePath, fileId, sessionId, kDeleteRows);
    });
}

// Works like deleteSyncFolder, with a different path and only the 409 with 32 as a row of its own.
int Transmission::withdrawalFromSyncFolder(const char* fileId, const char* sessionId) {
    if (!present(fileId) || !present(sessionId)) return kErrBadArgument;
    return guarded([&] {
        return sendFileId(*this, "withdrawalFromSyncFolder", servicepaths::kSyncWithdrawalPath, fileId, sessionId,
                          kWithdrawalInProgressRow);
    });
}

// The request carries no parameters besides the session, and the parser puts the notices from the
// reply into noticeList.
int Transmission::getSyncFolderNotice(SyncFolderNoticeList* noticeList, const char* sessionId) {
    if (noticeList == nullptr || !present(sessionId)) return kErrBadArgument;
    return guarded([&] {
        const EndpointRequest request = syncRequest("getSyncFolderNotice", "GET", servicepaths::kSyncUpdatePath,
                                                    servicepaths::kSyncUpdatePath, sessionId, kWithdrawalInProgressRow);
        return callAndRead(*this, request, [&](const EndpointReply& reply) {
            return parseSyncFolderNoticeXml(noticeList, reply.body.c_str());
        });
    });
}

}  // namespace tenmori
