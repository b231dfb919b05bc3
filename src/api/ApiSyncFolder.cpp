/*
 * Puts each sync folder operation through the same two steps: check the required arguments, then
 * give `callWithRetries` a path and HTTP method together with a lambda that makes the matching
 * `Transmission` call. A failed check returns kErrBadArgument before the frame is entered, so the
 * caller's outputs stay as they were. The functions share no state, and the frame's result code
 * goes back to the caller unchanged. The endpoint writes its results through the caller's own
 * pointers, so these must stay valid until the function returns.
 */
#include "api/ApiSyncFolder.h"

#include "core/SyncFolderSettingData.h"
#include "protocol/ServicePaths.h"

namespace tenmori::api {

int checkSyncFolderMemberId(std::string* accountId, const char* loginId, const char* email,
                            ConnectSettings* connectSettings, ClientData* clientData, const char* sessionId) {
    // Login id and e-mail address are both required; with either one missing no lookup is made and
    // `*accountId` is not written.
    if (!given(accountId) || !present(loginId, email) || !canCall(connectSettings, clientData, sessionId)) {
        return kErrBadArgument;
    }
    return callWithRetries(connectSettings, clientData, {servicepaths::kSyncIdCheckPath, "POST"}, [&](Transmission& t) {
        return t.checkSyncFolderMemberId(accountId, loginId, email, sessionId);
    });
}

int getSyncFolderMemberIdHistory(SyncFolderMemberIdList* memberList, ConnectSettings* connectSettings,
                                 ClientData* clientData, const char* sessionId, const char* orderBy, const char* sortBy,
                                 int limit, int64_t offset) {
    // `orderBy`, `sortBy`, `limit` and `offset` are not part of this check: they reach the
    // endpoint exactly as the caller gave them.
    if (!given(memberList) || !canCall(connectSettings, clientData, sessionId)) return kErrBadArgument;
    return callWithRetries(
        connectSettings, clientData, {servicepaths::kSyncHistoryListPath, "GET"}, [&](Transmission& t) {
            return t.getSyncFolderMemberIdHistory(memberList, sessionId, orderBy, sortBy, limit, offset);
        });
}

int createSyncFolder(const SyncFolderSettingData* setting, ConnectSettings* connectSettings, ClientData* clientData,
                     const char* sessionId, std::string* newFolderId) {
    if (!given(setting) || !canCall(connectSettings, clientData, sessionId) || !given(newFolderId)) {
        return kErrBadArgument;
    }
    return callWithRetries(connectSettings, clientData, {servicepaths::kSyncPath, "POST"},
                           [&](Transmission& t) { return t.createSyncFolder(setting, sessionId, newFolderId); });
}

int getSyncFolderDetail(SyncFolderSettingData* setting, ConnectSettings* connectSettings, ClientData* clientData,
                        const char* sessionId, const char* folderId) {
    if (!given(setting) || !canCall(connectSettings, clientData, sessionId) || !present(folderId)) {
        return kErrBadArgument;
    }
    // Detail and change share kSyncIdPath; only the method, GET here and PUT in `editSyncFolder`,
    // tells the two pairs apart.
    return callWithRetries(connectSettings, clientData, {servicepaths::kSyncIdPath, "GET"},
                           [&](Transmission& t) { return t.getSyncFolderDetail(setting, sessionId, folderId); });
}

int editSyncFolder(const SyncFolderSettingData* setting, ConnectSettings* connectSettings, ClientData* clientData,
                   const char* sessionId) {
    // The order matters: `given(setting)` must come first, because the next test already reads the
    // file id through the pointer. That id is the only thing naming the folder to change, as there
    // is no separate folder id argument.
    if (!given(setting) || !present(setting->getFileId()) || !canCall(connectSettings, clientData, sessionId)) {
        return kErrBadArgument;
    }
    return callWithRetries(connectSettings, clientData, {servicepaths::kSyncIdPath, "PUT"},
                           [&](Transmission& t) { return t.editSyncFolder(setting, sessionId); });
}

int withdrawalFromSyncFolder(const char* folderId, ConnectSettings* connectSettings, ClientData* clientData,
                             const char* sessionId) {
    if (!present(folderId) || !canCall(connectSettings, clientData, sessionId)) return kErrBadArgument;
    return callWithRetries(connectSettings, clientData, {servicepaths::kSyncWithdrawalPath, "POST"},
                           [&](Transmission& t) { return t.withdrawalFromSyncFolder(folderId, sessionId); });
}

int deleteSyncFolder(const char* folderId, ConnectSettings* connectSettings, ClientData* clientData,
                     const char* sessionId) {
    if (!present(folderId) || !canCall(connectSettings, clientData, sessionId)) return kErrBadArgument;
    // Deletion is given to the frame as a POST on its own path, not as a DELETE on kSyncIdPath.
    return callWithRetries(connectSettings, clientData, {servicepaths::kSyncDeletePath, "POST"},
                           [&](Transmission& t) { return t.deleteSyncFolder(folderId, sessionId); });
}

int getSyncFolderNotice(SyncFolderNoticeList* noticeList, ConnectSettings* connectSettings, ClientData* clientData,
                        const char* sessionId) {
    if (!given(noticeList) || !canCall(connectSettings, clientData, sessionId)) return kErrBadArgument;
    return callWithRetries(connectSettings, clientData, {servicepaths::kSyncUpdatePath, "GET"},
                           [&](Transmission& t) { return t.getSyncFolderNotice(noticeList, sessionId); });
}

}  // namespace tenmori::api
