/*
 * Wraps the requests on security-area backups and automatic-backup runs in one pattern: test the
 * arguments, put the service path and HTTP method in a spec, then hand callWithRetries a lambda
 * that makes the matching Transmission call. Results travel back through the caller's pointers,
 * and the code from callWithRetries is returned unchanged. Nothing is kept between calls, so
 * walking through pages or splitting a file into ranges is the caller's work. The lambdas capture
 * the arguments by reference, so whatever the pointers name has to stay alive until the function
 * returns.
 */
#include "api/ApiSecurity.h"

#include "core/FileData.h"
#include "core/FileList.h"
#include "core/LoginData.h"
#include "protocol/ServicePaths.h"

namespace tenmori::api {
// Only the output list, the settings, the client data and the session are tested. The filters, the
// sort order, the page, totalCount and errorInfo go to the transmission as the caller gave them.
int getSecuritybackupFileList(FileList* fileList, int64_t* totalCount, ConnectSettings* connectSettings,
                              ClientData* clientData, const char* sessionId, const char* folderId, const char* orderBy,
                              const char* sortBy, int limit, int64_t offset, const char* kind, const char* fromDateTime,
                              const char* toDateTime, const char* fileTypes, bool ownerNames, ErrorInfo* errorInfo,
                              int timeoutSeconds) {
    if (!given(fileList) || !given(connectSettings, clientData) || !present(sessionId)) return kErrBadArgument;
    // Null and "" both fail present, so either one takes the path without a folder id, while a
    // folderId such as "123" takes the path with one. The lambda below passes the same folderId on
    // in both cases.
    const char* apiPath =
        present(folderId) ? servicepaths::kSecuritybackupFolderIdListPath : servicepaths::kSecuritybackupFolderListPath;
    // The lambda can run once per attempt, so it just forwards its arguments. A step with a side
    // effect placed inside it would be repeated on a retry.
    return callWithRetries(connectSettings, clientData, {apiPath, "GET"}, [&](Transmission& t) {
        return t.getSecuritybackupFileList(fileList, totalCount, sessionId, folderId, orderBy, sortBy, limit, offset,
                                           kind, fromDateTime, toDateTime, fileTypes, ownerNames, errorInfo,
                                           timeoutSeconds);
    });
}

int getSecuritybackupFileListWithOwner(FileList* fileList, int64_t* totalCount, ConnectSettings* connectSettings,
                                       ClientData* clientData, const char* sessionId, const char* folderId,
                                       const char* orderBy, const char* sortBy, int limit, int64_t offset,
                                       const char* kind, const char* fromDateTime, const char* toDateTime,
                                       const char* fileTypes, ErrorInfo* errorInfo, int timeoutSeconds) {
    // The literal true stands in the ownerNames position, and the argument tests are left to the
    // called function. The text arguments share one type, so swapping orderBy and sortBy here
    // would still compile.
    return getSecuritybackupFileList(fileList, totalCount, connectSettings, clientData, sessionId, folderId, orderBy,
                                     sortBy, limit, offset, kind, fromDateTime, toDateTime, fileTypes, true, errorInfo,
                                     timeoutSeconds);
}

int getSecuritybackupFileDetail(FileData* fileData, ConnectSettings* connectSettings, ClientData* clientData,
                                const LoginData* loginData, const char* sessionId, const char* fileId,
                                ErrorInfo* errorInfo) {
    // loginData is required on top of what the listings need, because the transmission call takes
    // it together with the session. errorInfo may be null, which is its default in the header.
    if (!given(fileData) || !given(connectSettings, clientData, loginData) || !present(sessionId, fileId)) {
        return kErrBadArgument;
    }
    return callWithRetries(connectSettings, clientData, {servicepaths::kSecuritybackupFileIdPath, "GET"},
                           [&](Transmission& t) {
                               return t.getSecuritybackupFileDetail(fileData, loginData, sessionId, fileId, errorInfo);
                           });
}

int getSecuritybackupFileDetailInfo(FileData* fileData, BinaryData* image, ConnectSettings* connectSettings,
                                    ClientData* clientData, const LoginData* loginData, const char* sessionId,
                                    const char* fileId) {
    // Both outputs are required: a null image is refused even when fileData is given. A caller
    // that wants no image has getSecuritybackupFileDetail, which uses a different path and also
    // accepts an ErrorInfo.
    if (!given(fileData, image) || !given(connectSettings, clientData, loginData) || !present(sessionId, fileId)) {
        return kErrBadArgument;
    }
    return callWithRetries(connectSettings, clientData, {servicepaths::kSecuritybackupFileInfoIdPath, "GET"},
                           [&](Transmission& t) {
                               return t.getSecuritybackupFileDetailInfo(fileData, image, loginData, sessionId, fileId);
                           });
}

// Takes neither a read timeout nor an ErrorInfo, unlike the paged listing. The three flags are
// plain ints that are passed on without a range test.
int getSecuritybackupAllFileList(FileList* fileList, int64_t* totalCount, ConnectSettings* connectSettings,
                                 ClientData* clientData, const char* sessionId, const char* folderId,
                                 const char* orderBy, int limit, int64_t offset, const char* kind,
                                 const char* fromDateTime, const char* toDateTime, int secretDisable,
                                 int viewOnlyDisable, int filePlacementViewOnlyDisable) {
    if (!given(fileList) || !given(connectSettings, clientData) || !present(sessionId)) return kErrBadArgument;
    // The same choice as in getSecuritybackupFileList, but between the two paths of the full
    // listing: "" or null gives kSecuritybackupFolderAllListPath, any other folderId gives
    // kSecuritybackupFolderIdAllListPath.
    const char* apiPath = present(folderId) ? servicepaths::kSecuritybackupFolderIdAllListPath
                                            : servicepaths::kSecuritybackupFolderAllListPath;
    return callWithRetries(connectSettings, clientData, {apiPath, "GET"}, [&](Transmission& t) {
        return t.getSecuritybackupAllFileList(fileList, totalCount, sessionId, folderId, orderBy, limit, offset, kind,
                                              fromDateTime, toDateTime, secretDisable, viewOnlyDisable,
                                              filePlacementViewOnlyDisable);
    });
}

int downloadSecuritybackupFile(BinaryData* data, ConnectSettings* connectSettings, ClientData* clientData,
                               const char* sessionId, int64_t fileOffset, int64_t partSize, const char* fileId,
                               const char* imageSize, const char* targetDate) {
    // Zero is accepted for both numbers and only negative values are refused: offset 0 with size 0
    // passes, offset -1 gives kErrBadArgument. imageSize and targetDate are not tested and are
    // passed on as they are.
    if (!given(data) || !given(connectSettings, clientData) || !present(sessionId) || fileOffset < 0 || partSize < 0 ||
        !present(fileId)) {
        return kErrBadArgument;
    }
    // Every attempt asks for the same fileOffset and partSize, so a retry starts the range again
    // from its beginning. Moving on to the next range takes a new call.
    return callWithRetries(
        connectSettings, clientData, {servicepaths::kSecuritybackupIdDownloadPath, "GET"}, [&](Transmission& t) {
            return t.downloadSecuritybackupFile(data, sessionId, fileOffset, partSize, fileId, imageSize, targetDate);
        });
}

// The two overloads differ only in the type of the item argument, so a literal nullptr in that
// place is ambiguous and does not compile.
int deleteSecuritybackupFile(ConnectSettings* connectSettings, ClientData* clientData, const char* sessionId,
                             const FileData* fileData, ErrorInfo* errorInfo) {
    if (!given(connectSettings, clientData) || !present(sessionId) || !given(fileData)) return kErrBadArgument;
    return callWithRetries(connectSettings, clientData, {servicepaths::kSecuritybackupFileDeletePath, "POST"},
                           [&](Transmission& t) { return t.deleteSecuritybackupFile(sessionId, fileData, errorInfo); });
}

int deleteSecuritybackupFile(ConnectSettings* connectSettings, ClientData* clientData, const char* sessionId,
                             const FileList* fileList, ErrorInfo* errorInfo) {
    // The null test has to stand before getCount, because the || chain stops at the first true
    // term and so never reads the count of a null list. An empty list is refused instead of being
    // sent as a delete request that names nothing.
    if (!given(connectSettings, clientData) || !present(sessionId) || !given(fileList) || fileList->getCount() == 0) {
        return kErrBadArgument;
    }
    // Uses the same path and method as the single-item overload; the type of fileList selects the
    // Transmission overload. Each attempt passes the whole list again.
    return callWithRetries(connectSettings, clientData, {servicepaths::kSecuritybackupFileDeletePath, "POST"},
                           [&](Transmission& t) { return t.deleteSecuritybackupFile(sessionId, fileList, errorInfo); });
}

int getSecuritybackupRestorePointList(RestorePointList* pointList, ConnectSettings* connectSettings,
                                      ClientData* clientData, const char* sessionId, const char* folderId) {
    // folderId must not be empty here, unlike in the listings: there is no second path for the top
    // of the area to fall back on.
    if (!given(pointList) || !given(connectSettings, clientData) || !present(sessionId, folderId)) {
        return kErrBadArgument;
    }
    return callWithRetries(
        connectSettings, clientData, {servicepaths::kSecuritybackupIdRestorepointPath, "GET"},
        [&](Transmission& t) { return t.getSecuritybackupRestorePointList(pointList, sessionId, folderId); });
}

int getSecuritybackupRestoreFileList(BackupFileList* fileList, ConnectSettings* connectSettings, ClientData* clientData,
                                     const char* sessionId, const char* folderId, const char* targetDate, int limit,
                                     int64_t offset, const char* destination, ErrorInfo* errorInfo) {
    // targetDate belongs to the required texts, so a missing date is refused just like a missing
    // folder. limit, offset and destination are passed on untested.
    if (!given(fileList) || !given(connectSettings, clientData) || !present(sessionId, folderId, targetDate)) {
        return kErrBadArgument;
    }
    return callWithRetries(connectSettings, clientData, {servicepaths::kSecuritybackupIdRestorePath, "GET"},
                           [&](Transmission& t) {
                               return t.getSecuritybackupRestoreFileList(fileList, sessionId, folderId, targetDate,
                                                                         limit, offset, destination, errorInfo);
                           });
}

// The counterpart of downloadSecuritybackupFile for automatic-backup runs. It has its own path,
// takes no imageSize and can report through errorInfo.
int autobackupDownload(BinaryData* data, ConnectSettings* connectSettings, ClientData* clientData,
                       const char* sessionId, int64_t fileOffset, int64_t partSize, const char* fileId,
                       const char* targetDate, ErrorInfo* errorInfo) {
    // The same range rule as in the security-area download: 0 is allowed, a negative offset or
    // size is not.
    if (!given(data) || !given(connectSettings, clientData) || !present(sessionId) || fileOffset < 0 || partSize < 0 ||
        !present(fileId)) {
        return kErrBadArgument;
    }
    return callWithRetries(
        connectSettings, clientData, {servicepaths::kAutobackupIdDownloadPath, "GET"}, [&](Transmission& t) {
            return t.autobackupDownload(data, sessionId, fileOffset, partSize, fileId, targetDate, errorInfo);
        });
}

// Despite its general name this asks the automatic-backup path; getSecuritybackupRestorePointList
// is the one for the security area. Both fill the same list type, so a mix-up of the two would
// compile.
int getRestorePointList(RestorePointList* pointList, ConnectSettings* connectSettings, ClientData* clientData,
                        const char* sessionId, const char* folderId) {
    if (!given(pointList) || !given(connectSettings, clientData) || !present(sessionId, folderId)) {
        return kErrBadArgument;
    }
    return callWithRetries(connectSettings, clientData, {servicepaths::kAutobackupIdRestorepointPath, "GET"},
                           [&](Transmission& t) { return t.getRestorePointList(pointList, sessionId, folderId); });
}

int getRestoreFileList(BackupFileList* fileList, ConnectSettings* connectSettings, ClientData* clientData,
                       const char* sessionId, const char* folderId, const char* targetDate, int limit, int64_t offset,
                       const char* destination, ErrorInfo* errorInfo) {
    // targetDate is not among the tested texts here, in contrast to
    // getSecuritybackupRestoreFileList. A null or empty date therefore reaches the transmission as
    // it is.
    if (!given(fileList) || !given(connectSettings, clientData) || !present(sessionId, folderId)) {
        return kErrBadArgument;
    }
    return callWithRetries(connectSettings, clientData, {servicepaths::kAutobackupIdRestorePath, "GET"},
                           [&](Transmission& t) {
                               return t.getRestoreFileList(fileList, sessionId, folderId, targetDate, limit, offset,
                                                           destination, errorInfo);
                           });
}

}  // namespace tenmori::api
