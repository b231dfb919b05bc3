/*
 * Checks the arguments of the auto-delete and address-book operations and passes each call on to
 * one `Transmission` member through `callWithRetries`. The path and method in the call spec go to
 * the client's open step, while the endpoint member receives the caller's arguments. The lambdas
 * capture by reference, which holds because the frame runs them before it returns. The same output
 * objects are handed over on each try, and a refused argument leaves them untouched.
 */
#include "api/ApiAutoDelete.h"
#include "protocol/ServicePaths.h"

namespace tenmori::api {

// --- auto-delete -----------------------------------------------------------------

int getAutoDeleteList(FileList* fileList, int64_t* totalCount, ConnectSettings* connectSettings, ClientData* clientData,
                      const char* sessionId, const char* folderId, int limit, int64_t offset, char autoDeleteType,
                      char yearsLimit) {
    // Only the pointers and the session id are checked here; the limit, the offset and the two
    // characters reach the endpoint as given.
    if (!given(fileList) || !given(totalCount) || !canCall(connectSettings, clientData, sessionId)) {
        return kErrBadArgument;
    }
    // The path given to the open step has to fit the request. A null or empty folder id selects
    // the path for the whole account, an id such as "d100" the one for a folder. The id itself is
    // still passed on below in both cases.
    const char* apiPath = present(folderId) ? servicepaths::kAutoDeleteIdListPath : servicepaths::kAutoDeleteListPath;
    return callWithRetries(connectSettings, clientData, {apiPath, "GET"}, [&](Transmission& t) {
        return t.getAutoDeleteList(fileList, totalCount, sessionId, folderId, limit, offset, autoDeleteType,
                                   yearsLimit);
    });
}

int writeAutoDeleteListCsv(std::string* requestId, std::string* fileName, const char* earlierRequestId,
                           const char* folderId, ConnectSettings* connectSettings, ClientData* clientData,
                           const char* sessionId) {
    // The earlier request id is left out of this check on purpose, since leaving it empty is how a
    // new job is started.
    if (!given(requestId) || !given(fileName) || !present(folderId) ||
        !canCall(connectSettings, clientData, sessionId)) {
        return kErrBadArgument;
    }
    return callWithRetries(
        connectSettings, clientData, {servicepaths::kAutoDeleteCsvIdPath, "POST"}, [&](Transmission& t) {
            // The endpoint takes the file name before the request id, the reverse of this
            // function. Both are string pointers, so a swap would compile and put each value in
            // the wrong output.
            return t.writeAutoDeleteListCsv(fileName, requestId, earlierRequestId, sessionId, folderId);
        });
}

// Asks once and does not wait for the job to end. A zero result speaks for this call only; how the
// job stands is in the two strings, so a caller that waits must call again.
int csvUpdate(std::string* status, std::string* errorStatus, ConnectSettings* connectSettings, ClientData* clientData,
              const char* sessionId, const char* requestId) {
    if (!given(status) || !given(errorStatus) || !canCall(connectSettings, clientData, sessionId) ||
        !present(requestId)) {
        return kErrBadArgument;
    }
    return callWithRetries(connectSettings, clientData, {servicepaths::kAutoDeleteCsvUpdatePath, "GET"},
                           [&](Transmission& t) { return t.csvUpdate(status, errorStatus, sessionId, requestId); });
}

// Takes no request id, so a caller cannot choose a particular job here.
int downloadZIPForAuto_delete(BinaryData* data, ConnectSettings* connectSettings, ClientData* clientData,
                              const char* sessionId) {
    if (!given(data) || !canCall(connectSettings, clientData, sessionId)) return kErrBadArgument;
    return callWithRetries(connectSettings, clientData, {servicepaths::kAutoDeleteCsvDownloadPath, "GET"},
                           [&](Transmission& t) { return t.downloadZIPForAuto_delete(data, sessionId); });
}

int getAutoDeleteDetailList(AutoDeleteFileList* fileList, ConnectSettings* connectSettings, ClientData* clientData,
                            const char* sessionId, const char* formBody) {
    // An empty form body is refused like a null one, so a request that names no items is not sent.
    if (!given(fileList) || !canCall(connectSettings, clientData, sessionId) || !present(formBody)) {
        return kErrBadArgument;
    }
    return callWithRetries(connectSettings, clientData, {servicepaths::kAutoDeleteFilePath, "POST"},
                           [&](Transmission& t) { return t.getAutoDeleteDetailList(fileList, sessionId, formBody); });
}

int setAutoDeleteData(const AutoDeleteSetData* setData, ConnectSettings* connectSettings, ClientData* clientData,
                      const char* sessionId) {
    // Checks only that the record exists; its contents go to the endpoint unexamined.
    if (!given(setData) || !canCall(connectSettings, clientData, sessionId)) return kErrBadArgument;
    return callWithRetries(connectSettings, clientData, {servicepaths::kAutoDeletePath, "POST"},
                           [&](Transmission& t) { return t.setAutoDeleteData(setData, sessionId); });
}

int getAutoDeleteMailNoticeList(AutoDeleteMailNoticeList* noticeList, ConnectSettings* connectSettings,
                                ClientData* clientData, const char* sessionId, const char* orderBy, const char* sortBy,
                                int limit, int64_t offset) {
    // The sort texts may be null or empty as far as this check goes, and are passed through
    // unchanged.
    if (!given(noticeList) || !canCall(connectSettings, clientData, sessionId)) return kErrBadArgument;
    return callWithRetries(
        connectSettings, clientData, {servicepaths::kAutoDeleteMailUserListPath, "GET"}, [&](Transmission& t) {
            return t.getAutoDeleteMailNoticeList(noticeList, sessionId, orderBy, sortBy, limit, offset);
        });
}

int setAutoDeleteNoticeData(const AutoDeleteNoticeSetData* noticeData, ConnectSettings* connectSettings,
                            ClientData* clientData, const char* sessionId) {
    if (!given(noticeData) || !canCall(connectSettings, clientData, sessionId)) return kErrBadArgument;
    // Storing uses a different path from the one that reads the recipients above, so the two
    // constants are not interchangeable.
    return callWithRetries(connectSettings, clientData, {servicepaths::kAutoDeleteMailPath, "POST"},
                           [&](Transmission& t) { return t.setAutoDeleteNoticeData(noticeData, sessionId); });
}

// --- address book ----------------------------------------------------------------

int getAddressGroupList(AddressGroupList* groupList, ConnectSettings* connectSettings, ClientData* clientData,
                        const char* sessionId, const char* orderBy, const char* sortBy, int limit, int64_t offset) {
    // Listing and adding groups share one path; the method, GET here and POST in `addGroupName`,
    // tells them apart.
    if (!given(groupList) || !canCall(connectSettings, clientData, sessionId)) return kErrBadArgument;
    return callWithRetries(connectSettings, clientData, {servicepaths::kAdrgroupPath, "GET"}, [&](Transmission& t) {
        return t.getAddressGroupList(groupList, sessionId, orderBy, sortBy, limit, offset);
    });
}

// Filter and group are neighbours of the same type, so their order must match the endpoint's; the
// compiler cannot notice a swap.
int getAddressList(AddressList* addressList, ConnectSettings* connectSettings, ClientData* clientData,
                   const char* sessionId, const char* orderBy, const char* sortBy, int limit, int64_t offset,
                   const char* filter, const char* group) {
    if (!given(addressList) || !canCall(connectSettings, clientData, sessionId)) return kErrBadArgument;
    return callWithRetries(connectSettings, clientData, {servicepaths::kAdrPath, "GET"}, [&](Transmission& t) {
        return t.getAddressList(addressList, sessionId, orderBy, sortBy, limit, offset, filter, group);
    });
}

int addGroupName(std::string* groupId, ConnectSettings* connectSettings, ClientData* clientData, const char* sessionId,
                 const char* groupName) {
    // The name must be non-empty, while the id is purely an output: the string may be empty on
    // entry but must exist.
    if (!given(groupId) || !canCall(connectSettings, clientData, sessionId) || !present(groupName)) {
        return kErrBadArgument;
    }
    return callWithRetries(connectSettings, clientData, {servicepaths::kAdrgroupPath, "POST"},
                           [&](Transmission& t) { return t.addGroupName(groupId, sessionId, groupName); });
}

// The XML is only tested for being non-empty and is not parsed here, so text that is not well
// formed gets as far as the endpoint.
int addAddressName(ConnectSettings* connectSettings, ClientData* clientData, const char* sessionId,
                   const char* addressXml) {
    if (!canCall(connectSettings, clientData, sessionId) || !present(addressXml)) return kErrBadArgument;
    return callWithRetries(connectSettings, clientData, {servicepaths::kAdrPath, "POST"},
                           [&](Transmission& t) { return t.addAddressName(sessionId, addressXml); });
}

}  // namespace tenmori::api
