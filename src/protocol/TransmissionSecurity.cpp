// The security-area endpoints: listings, deletion, download, restore points
// and restore file lists, item details.
#include <cstring>
#include <string>

#include "core/BackupFileList.h"
#include "core/BinaryData.h"
#include "core/FileData.h"
#include "core/FileList.h"
#include "core/LoginData.h"
#include "core/RestorePointList.h"
#include "protocol/EndpointSupport.h"
#include "protocol/ServicePaths.h"
#include "scan/FileListScanners.h"
#include "scan/RecursiveListScanners.h"
#include "scan/SecurityScanners.h"

namespace tenmori {
namespace {

constexpr StatusRow kListRows[] = {
    {409, 31, 1005},  // login id suspended
    {409, 9, 1135},   // access to the security folder restricted
};
// The whole-tree listing is mapped without kStandardStatusRows, so the 404 and the 409 with error
// code 65 are spelled out here.
constexpr StatusRow kAllListRows[] = {
    {404, kAnyErrorCode, 1106},
    {409, 65, 1009},
    {409, 31, 1005},
    {409, 9, 1135},
};
// Results belong to the endpoint, not to the error code: 409 with 83 is 1172 for a deletion, but
// 1196 when an Office document is opened for editing. Do not swap rows between tables.
constexpr StatusRow kDeleteRows[] = {
    {409, 9, 1135}, {409, 16, 1012}, {409, 31, 1005}, {409, 65, 1009}, {409, 83, 1172},
};
// Download, restore points and restore file lists.
constexpr StatusRow kRestoreRows[] = {
    {409, 65, 1009},
    {409, 31, 1005},
    {409, 9, 1135},
};
constexpr StatusRow kDetailRows[] = {
    {409, 31, 1005},
    {409, 9, 1135},
    {409, kAnyErrorCode, 1106},
};
// Used with kCommonStatusRows only. It has no kAnyErrorCode row for 409, unlike kDetailRows, so a
// new 409 code that needs a certain result must get its own row.
constexpr StatusRow kDetailInfoRows[] = {
    {401, 10, 1009}, {404, kAnyErrorCode, 1106}, {409, 7, 1001}, {409, 9, 1135}, {409, 31, 1005}, {409, 65, 1009},
};

// The endpoints that take an error record fill it only for a failed status;
// their steps log for themselves.
void recordStatusIn(EndpointRequest& request, ErrorInfo* errorInfo) {
    // Only the pointer is stored, so the caller's record must outlive the call. Nothing is written
    // to it at this point.
    request.errorInfo = errorInfo;
    request.errorInfoForStatusOnly = true;
}

// Common end of both deleteSecuritybackupFile overloads, which differ in the form they build, the
// timeout and the report shape. The address of body goes into the request, so the caller's form
// must live until this returns; both overloads keep it in a local variable.
int deleteWithBody(Transmission& transmission, const std::string& body, const char* sessionId, int timeout,
                   ReportShape report, ErrorInfo* errorInfo) {
    EndpointRequest request =
        sessionRequest("deleteSecuritybackupFile", "POST", servicepaths::kSecuritybackupFileDeletePath,
                       servicepaths::kSecuritybackupFileDeletePath, sessionId, report);
    request.body = &body;
    // One value for both waits, so that a long deletion is not cut short by the one left at its
    // default.
    request.streamTimeout = request.readTimeout = timeout;
    request.statusMap.parts = {kDeleteRows, kStandardStatusRows, kCommonStatusRows};
    recordStatusIn(request, errorInfo);
    // Nothing in a successful reply is read. The reader just returns kOk, and the status alone
    // decides the result.
    return callAndRead(transmission, request, [](const EndpointReply&) { return kOk; });
}

}  // namespace

// Lists one page of a folder, or uses the path without an id when folderId is absent. The query
// carries the paging and filters, while ownerNames and timeoutSeconds stay on this side: the first
// steers the parser, the second the waits.
int Transmission::getSecuritybackupFileList(FileList* fileList, int64_t* totalCount, const char* sessionId,
                                            const char* folderId, const char* orderBy, const char* sortBy, int limit,
                                            int64_t offset, const char* kind, const char* fromDateTime,
                                            const char* toDateTime, const char* fileTypes, int ownerNames,
                                            ErrorInfo* errorInfo, int timeoutSeconds) {
    if (fileList == nullptr || !present(sessionId)) return kErrBadArgument;
    return guarded([&] {
        FormText query = pagedQuery(orderBy, sortBy, limit, offset);
        // These three filters may be null, and orEmpty stands in for a missing one. They are added
        // in every case, unlike file_type[] below, which is added only when there is a type.
        query.add("kind", orEmpty(kind))
            .add("from_date_time", orEmpty(fromDateTime))
            .add("to_date_time", orEmpty(toDateTime));
        // fileTypes is a run of one-character codes, each of which becomes its own entry: "13"
        // adds file_type[] twice, with 1 and with 3. A null pointer or an empty string adds none.
        for (const char* type = fileTypes; type != nullptr && *type != '\0'; ++type) {
            // The view is limited to one character. Passing type itself would add the whole rest
            // of the string each time, so "13" would give 13 and then 3.
            query.add("file_type[]", std::string_view(type, 1));
        }
        // The same test of folderId picks the reported path here and is matched by folderPath for
        // the sent one; keep the two in step.
        EndpointRequest request =
            sessionRequest("getSecuritybackupFileList", "GET",
                           present(folderId) ? servicepaths::kSecuritybackupFolderIdListPath
                                             : servicepaths::kSecuritybackupFolderListPath,
                           folderPath(servicepaths::kSecuritybackupFolderPath, folderId, "/list?") + query.text(),
                           sessionId, ReportShape::PlainSteps);
        // The caller's limit serves both waits; a limit below one second is the ordinary one.
        request.streamTimeout = request.readTimeout = timeoutSeconds > 0 ? timeoutSeconds : kTimeoutOrdinary;
        request.statusMap.parts = {kListRows, kStandardStatusRows, kCommonStatusRows};
        recordStatusIn(request, errorInfo);
        const bool withOwnerNames = lowByteSet(ownerNames);
        return callAndRead(*this, request, [&](const EndpointReply& reply) {
            return readCountedList(fileList, totalCount, reply, [&](FileList* list, const char* body) {
                return parseSecuritybackupFileListXml(list, body, withOwnerNames);
            });
        });
    });
}

// The recursive listing of the security area. It takes no login data, so unlike getAllFileList it
// sets no account id on the items after parsing.
int Transmission::getSecuritybackupAllFileList(FileList* fileList, int64_t* totalCount, const char* sessionId,
                                               const char* folderId, const char* orderBy, int limit, int64_t offset,
                                               const char* kind, const char* fromDateTime, const char* toDateTime,
                                               int secretDisable, int viewOnlyDisable,
                                               int filePlacementViewOnlyDisable) {
    if (!present(sessionId)) return kErrBadArgument;
    return guarded([&] {
        const FormText query = recursiveListQuery(orderBy, limit, offset, kind, fromDateTime, toDateTime, secretDisable,
                                                  viewOnlyDisable, filePlacementViewOnlyDisable);
        EndpointRequest request =
            sessionRequest("getSecuritybackupAllFileList", "GET",
                           present(folderId) ? servicepaths::kSecuritybackupFolderIdAllListPath
                                             : servicepaths::kSecuritybackupFolderAllListPath,
                           folderPath(servicepaths::kSecuritybackupFolderPath, folderId, "/all_list?") + query.text(),
                           sessionId, ReportShape::B);
        // Both waits get the long limit here, whereas getSecuritybackupFileList lets its caller
        // choose one.
        request.streamTimeout = request.readTimeout = kTimeoutLongOperation;
        request.statusMap.parts = {kAllListRows, kCommonStatusRows};
        return callAndRead(*this, request, [&](const EndpointReply& reply) {
            // The parser is passed as it is, since it needs no further argument and no step
            // follows it. The listings that need either wrap theirs in a lambda.
            return readCountedList(fileList, totalCount, reply, parseSecuritybackupAllFileListXml);
        });
    });
}

// The single id is sent under the same file_id[] key as in the list overload, so both forms share
// one request layout and one status table.
int Transmission::deleteSecuritybackupFile(const char* sessionId, const FileData* fileData, ErrorInfo* errorInfo) {
    if (!present(sessionId) || fileData == nullptr) return kErrBadArgument;
    return guarded([&] {
        FormText body;
        body.add("file_id[]", fileData->getFileId());
        return deleteWithBody(*this, body.text(), sessionId, kTimeoutOrdinary, ReportShape::B, errorInfo);
    });
}

int Transmission::deleteSecuritybackupFile(const char* sessionId, const FileList* fileList, ErrorInfo* errorInfo) {
    // An empty list is refused here, because the form would otherwise go out without a single
    // file_id[].
    if (!present(sessionId) || fileList == nullptr || fileList->getCount() == 0) return kErrBadArgument;
    return guarded([&] {
        FormText body;
        // All ids go into one request in list order, and an id that occurs twice is sent twice.
        // There is one result code for the whole list and none for a single item.
        for (const auto& item : *fileList) body.add("file_id[]", item->getFileId());
        // The list form gets the long timeout because one request covers all its items; the
        // overload for a single item keeps to the ordinary one.
        return deleteWithBody(*this, body.text(), sessionId, kTimeoutLongOperation, ReportShape::PlainSteps, errorInfo);
    });
}

// Fetches a part of a file, or of its image in the size named by imageSize. Zero is accepted for
// both fileOffset and filepartSize; negative values are refused before a request is built.
int Transmission::downloadSecuritybackupFile(BinaryData* data, const char* sessionId, int64_t fileOffset,
                                             int64_t filepartSize, const char* fileId, const char* imageSize,
                                             const char* targetDate, ErrorInfo* errorInfo) {
    if (data == nullptr || !present(sessionId) || !present(fileId) || fileOffset < 0 || filepartSize < 0) {
        return kErrBadArgument;
    }
    return guarded([&] {
        FormText query;
        query.add("image_size", orEmpty(imageSize)).add("target_date", orEmpty(targetDate));
        EndpointRequest request =
            sessionRequest("downloadSecuritybackupFile", "GET", servicepaths::kSecuritybackupIdDownloadPath,
                           pathFor(servicepaths::kSecuritybackupIdDownloadPath, {fileId}) + "?" + query.text(),
                           sessionId, ReportShape::PlainSteps);
        // The part wanted is set in the request's own fields and not in the query, which holds
        // only the image size and the target date.
        request.fileOffset = fileOffset;
        request.filepartSize = filepartSize;
        request.statusMap.parts = {kRestoreRows, kStandardStatusRows, kCommonStatusRows};
        recordStatusIn(request, errorInfo);
        // This reader takes the reply without const, unlike the others here, so that
        // storeDownloadedPart is free to change it while storing the data.
        return callAndRead(*this, request, [&](EndpointReply& reply) {
            return storeDownloadedPart(data, reply, "downloadSecuritybackupFile", false);
        });
    });
}

// Has no error record to fill, so recordStatusIn is not called and the failure reaches the caller
// through the result code alone.
int Transmission::getSecuritybackupRestorePointList(RestorePointList* pointList, const char* sessionId,
                                                    const char* folderId) {
    if (pointList == nullptr || !present(sessionId) || !present(folderId)) return kErrBadArgument;
    return guarded([&] {
        EndpointRequest request = sessionRequest(
            "getSecuritybackupRestorePointList", "GET", servicepaths::kSecuritybackupIdRestorepointPath,
            pathFor(servicepaths::kSecuritybackupIdRestorepointPath, {folderId}), sessionId, ReportShape::A);
        // Only the read wait is lengthened. streamTimeout keeps what sessionRequest gave it,
        // whereas the restore file list below sets both.
        request.readTimeout = kTimeoutLongOperation;
        request.statusMap.parts = {kRestoreRows, kStandardStatusRows, kCommonStatusRows};
        return callAndRead(*this, request, [&](const EndpointReply& reply) {
            return parseSecuritybackupRestorePointListXml(pointList, reply.body.c_str());
        });
    });
}

// targetDate is required here, while the download accepts a null one. localFolder is not sent to
// the service; it is only handed to the parser along with the reply.
int Transmission::getSecuritybackupRestoreFileList(BackupFileList* fileList, const char* sessionId,
                                                   const char* folderId, const char* targetDate, int limit,
                                                   int64_t offset, const char* localFolder, ErrorInfo* errorInfo) {
    if (fileList == nullptr || !present(sessionId) || !present(folderId) || !present(targetDate)) {
        return kErrBadArgument;
    }
    return guarded([&] {
        FormText query;
        // limit and offset are not checked above; limitText and nonNegativeText make the query
        // values from them.
        query.add("target_date", targetDate).add("limit", limitText(limit)).add("offset", nonNegativeText(offset));
        EndpointRequest request =
            sessionRequest("getSecuritybackupRestoreFileList", "GET", servicepaths::kSecuritybackupIdRestorePath,
                           pathFor(servicepaths::kSecuritybackupIdRestorePath, {folderId}) + "?" + query.text(),
                           sessionId, ReportShape::PlainSteps);
        request.streamTimeout = request.readTimeout = kTimeoutLongOperation;
        request.statusMap.parts = {kRestoreRows, kStandardStatusRows, kCommonStatusRows};
        recordStatusIn(request, errorInfo);
        return callAndRead(*this, request, [&](const EndpointReply& reply) {
            return parseSecuritybackupRestoreFileListXml(fileList, reply.body.c_str(), localFolder);
        });
    });
}

// Reads one item and, where the reply names no account, may fill in the account from loginData.
// That is why loginData is required although nothing of it is sent.
int Transmission::getSecuritybackupFileDetail(FileData* fileData, const LoginData* loginData, const char* sessionId,
                                              const char* fileId, ErrorInfo* errorInfo) {
    if (fileData == nullptr || loginData == nullptr || !present(sessionId) || !present(fileId)) {
        return kErrBadArgument;
    }
    return guarded([&] {
        EndpointRequest request = sessionRequest(
            "getSecuritybackupFileDetail", "GET", servicepaths::kSecuritybackupFileIdPath,
            pathFor(servicepaths::kSecuritybackupFileIdPath, {fileId}), sessionId, ReportShape::PlainSteps);
        request.statusMap.parts = {kDetailRows, kStandardStatusRows, kCommonStatusRows};
        recordStatusIn(request, errorInfo);
        return callAndRead(*this, request, [&](const EndpointReply& reply) {
            const int rc = parseSecuritybackupFileDetailXml(fileData, reply.body.c_str());
            // A failed parse must end here, since the test below relies on the account id and the
            // id path that the parser has set.
            if (rc != kOk) return rc;
            // An item of the user's own automatic-backup folder is the user's.
            // Without such a folder no item is.
            const char* backupFolder = loginData->getAutobackupFolderId();
            // An account id given by the service is kept. The test for an empty backupFolder is
            // needed because strstr finds an empty string in any text, which would make each item
            // without an account the user's own. Both first characters are read directly, so the
            // getters must not return null. With a backup folder 55, an id path of 1/55/90 matches
            // and 1/60/90 does not.
            if (*fileData->getAccountId() == '\0' && *backupFolder != '\0' &&
                std::strstr(fileData->getFileIdPath(), backupFolder) != nullptr) {
                fileData->setAccountId(loginData->getAccountId());
            }
            return kOk;
        });
    });
}

// One request brings both the details and the image of an item, and the same body is scanned
// twice, once for each.
int Transmission::getSecuritybackupFileDetailInfo(FileData* fileData, BinaryData* image, const LoginData* loginData,
                                                  const char* sessionId, const char* fileId) {
    if (fileData == nullptr || image == nullptr || loginData == nullptr || !present(sessionId) || !present(fileId)) {
        return kErrBadArgument;
    }
    return guarded([&] {
        EndpointRequest request =
            sessionRequest("getSecuritybackupFileDetailInfo", "GET", servicepaths::kSecuritybackupFileInfoIdPath,
                           pathFor(servicepaths::kSecuritybackupFileInfoIdPath, {fileId}), sessionId, ReportShape::B);
        request.statusMap.parts = {kDetailInfoRows, kCommonStatusRows};
        return callAndRead(*this, request, [&](const EndpointReply& reply) {
            const int rc = parseSecuritybackupFileDetailXml(fileData, reply.body.c_str());
            if (rc != kOk) return rc;
            // Runs only when the details were read. If the image scan fails, its code is returned
            // although fileData is already filled, so a caller must not take a filled fileData for
            // success.
            return parseFileImageXml(image, reply.body.c_str());
        });
    });
}

}  // namespace tenmori
