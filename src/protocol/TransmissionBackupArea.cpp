// Automatic-backup area: ranged download of a backed-up file at a restore
// point, the restore points of a backup folder and its files at one of them.
#include <new>
#include <string>

#include "core/BackupFileList.h"
#include "core/BinaryData.h"
#include "core/RestorePointList.h"
#include "core/ResultCodes.h"
#include "protocol/EndpointSupport.h"
#include "protocol/ServicePaths.h"
#include "protocol/Transmission.h"
#include "scan/RestoreScanners.h"

namespace tenmori {
namespace {

// The download adds the security-area row to the one for a suspended login id; both list calls use
// kRestoreListRows, which has only the latter.
constexpr StatusRow kBackupDownloadRows[] = {{409, 9, 1135}, {409, 31, 1005}};
constexpr StatusRow kRestoreListRows[] = {{409, 31, 1005}};

}  // namespace

// Fetches one part of a file as it was at a restore point. Zero is accepted for both the offset
// and the part size, and only negative values are refused. The date may be null, unlike in
// getRestoreFileList.
int Transmission::autobackupDownload(BinaryData* data, const char* sessionId, int64_t fileOffset, int64_t partSize,
                                     const char* fileId, const char* targetDate, ErrorInfo* errorInfo) {
    if (data == nullptr || !present(sessionId) || fileOffset < 0 || partSize < 0 || !present(fileId)) {
        return kErrBadArgument;
    }
    return guarded([&] {
        std::string path = pathFor(servicepaths::kAutobackupIdDownloadPath, {fileId}) + "?target_date=";
        // A null date becomes an empty value, so the query still contains target_date= with
        // nothing after it.
        path += encodeValue(orEmpty(targetDate));
        EndpointRequest request = sessionRequest("autobackupDownload", "GET", servicepaths::kAutobackupIdDownloadPath,
                                                 std::move(path), sessionId, ReportShape::PlainSteps);
        request.statusMap.parts = {kBackupDownloadRows, kStandardStatusRows, kCommonStatusRows};
        // The range is not part of the query: offset and part size are handed over as fields of
        // the request, and the part that comes back is stored by storeDownloadedPart.
        request.fileOffset = fileOffset;
        request.filepartSize = partSize;
        request.errorInfo = errorInfo;
        request.errorInfoForStatusOnly = true;
        return callAndRead(*this, request, [&](EndpointReply& reply) {
            return storeDownloadedPart(data, reply, "autobackupDownload", false);
        });
    });
}

// Lists the points to which a folder can be restored. The folder id goes into the path, so it must
// not be empty; there is no paging here.
int Transmission::getRestorePointList(RestorePointList* pointList, const char* sessionId, const char* folderId) {
    if (pointList == nullptr || !present(sessionId) || !present(folderId)) return kErrBadArgument;
    return guarded([&] {
        EndpointRequest request =
            sessionRequest("getRestorePointList", "GET", servicepaths::kAutobackupIdRestorepointPath,
                           pathFor(servicepaths::kAutobackupIdRestorepointPath, {folderId}), sessionId, ReportShape::A);
        request.statusMap.parts = {kRestoreListRows, kStandardStatusRows, kCommonStatusRows};
        // Only the read timeout is raised. The stream timeout keeps what sessionRequest gave it,
        // whereas getRestoreFileList raises both.
        request.readTimeout = kTimeoutLongOperation;
        return callAndRead(*this, request, [&](const EndpointReply& reply) {
            return parseRestorePointListXml(pointList, reply.body.c_str());
        });
    });
}

// Reads one page of a folder's files at the given restore point. The destination is neither
// checked nor sent to the service; it goes only to the parser, along with the reply.
int Transmission::getRestoreFileList(BackupFileList* fileList, const char* sessionId, const char* folderId,
                                     const char* targetDate, int limit, int64_t offset, const char* destination,
                                     ErrorInfo* errorInfo) {
    if (fileList == nullptr || !present(sessionId) || !present(folderId) || !present(targetDate)) {
        return kErrBadArgument;
    }
    return guarded([&] {
        FormText query;
        // The date goes through the form and is encoded there, so the caller passes it in plain
        // form, as it does for autobackupDownload.
        query.add("target_date", targetDate).add("limit", limitText(limit)).add("offset", nonNegativeText(offset));
        EndpointRequest request =
            sessionRequest("getRestoreFileList", "GET", servicepaths::kAutobackupIdRestorePath,
                           pathFor(servicepaths::kAutobackupIdRestorePath, {folderId}) + "?" + query.text(), sessionId,
                           ReportShape::PlainSteps);
        request.statusMap.parts = {kRestoreListRows, kStandardStatusRows, kCommonStatusRows};
        request.streamTimeout = request.readTimeout = kTimeoutLongOperation;
        request.errorInfo = errorInfo;
        request.errorInfoForStatusOnly = true;
        return callAndRead(*this, request, [&](const EndpointReply& reply) {
            return parseRestoreFileListXml(fileList, reply.body.c_str(), destination);
        });
    });
}

}  // namespace tenmori
