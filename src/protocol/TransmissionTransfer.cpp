// Transfer endpoints: ranged download, chunked upload and the three calls of
// an automatic-backup run.
#include <new>
#include <string>
#include <utility>
#include <vector>

#include "core/BinaryData.h"
#include "core/HistoryData.h"
#include "core/ResultCodes.h"
#include "core/TagData.h"
#include "core/TagList.h"
#include "protocol/EndpointSupport.h"
#include "protocol/MultipartStreamBody.h"
#include "protocol/ServicePaths.h"
#include "protocol/Transmission.h"
#include "scan/IdScanners.h"

namespace tenmori {
namespace {

// Each row gives an HTTP status, an error code from the reply and the result code for that pair.
// With kAnyErrorCode the status alone decides: a 404 is 1106 whatever code comes with it, while a
// 409 needs its own code, such as 9 for 1135. download() sets no fallback of its own.
constexpr StatusRow kDownloadRows[] = {
    {404, kAnyErrorCode, 1106},
    {409, 9, 1135},
    {409, 31, 1005},
    {409, 84, 1169},
};
// Every status without a row is 1038 for the upload.
constexpr StatusRow kUploadRows[] = {
    {404, kAnyErrorCode, 1040},
    {407, kAnyErrorCode, 1068},
    {409, 9, 1135},
    {409, 13, 1037},
    {409, 15, 1045},
    {409, 31, 1005},
    {409, 32, 1039},
    {409, 83, 1178},
    {409, 84, 1169},
    {409, 112, 1206},
    {409, 113, 1207},
};
// The same pair can mean different results per call, so these tables can't be merged: 409 with
// code 32 is 1024 here and in the backup upload, but 1039 in the plain upload.
constexpr StatusRow kBackupStartRows[] = {
    {407, kAnyErrorCode, 1068},
    {409, 9, 1135},
    {409, 31, 1005},
    {409, 32, 1024},
};
// Every status without a row is 1023 for the backup upload.
constexpr StatusRow kBackupUploadRows[] = {
    {404, kAnyErrorCode, 1106},
    {407, kAnyErrorCode, 1068},
    {409, 9, 1135},
    {409, 13, 1022},
    {409, 15, 1045},
    {409, 31, 1005},
    {409, 32, 1024},
};
// Has no row for 409 with code 32, which the start and upload tables of a backup run do have; such
// a reply is left to kCommonStatusRows.
constexpr StatusRow kBackupEndRows[] = {
    {407, kAnyErrorCode, 1068},
    {409, 9, 1135},
    {409, 31, 1005},
};

// Sends one chunk of a file as the multipart body of `request` and reads the
// stored file's id from the reply. The chunk goes out from the caller's
// buffer: the body is laid out around it, never copied into one of its own.
int sendChunk(Transmission& t, EndpointRequest& request, MultipartStreamBody& body, int64_t fileOffset,
              int64_t fileSize, int timeoutSeconds, ErrorInfo* errorInfo, std::string* fileId) {
    // Callers must have added all their parts by now. If finishing the body fails, that code is
    // returned and no request goes out.
    const int rc = body.finish();
    if (rc != kOk) return rc;
    // The request keeps only a pointer to this text, so the string has to stay in scope until
    // callEndpoint returns.
    const std::string contentType = body.contentType();
    request.contentType = contentType.c_str();
    request.fileOffset = fileOffset;
    request.fileSize = fileSize;
    request.bodySource = &body;
    // One value serves both timeouts. A timeoutSeconds of 30 sets both to 30; 0 or a negative
    // value selects kTimeoutUploadChunk.
    request.streamTimeout = request.readTimeout = timeoutSeconds > 0 ? timeoutSeconds : kTimeoutUploadChunk;
    request.errorInfo = errorInfo;
    EndpointReply reply;
    // The reply is parsed only after a successful call, so on a failed one *fileId keeps what the
    // caller had in it. After a good call the parser's code is the result.
    const int sent = t.callEndpoint(request, &reply);
    if (sent != kOk) return sent;
    return parseUploadXml(fileId, reply.body.c_str());
}

}  // namespace

// Fetches one range of a stored file, or of one of its generations or images, into `data`.
// fileOffset and partSize describe the range and may both be 0; imageSize may be missing, since it
// isn't checked with the other arguments.
int Transmission::download(BinaryData* data, const char* sessionId, int64_t fileOffset, int64_t partSize,
                           const char* fileId, const char* imageSize, int generationNumber) {
    if (data == nullptr || !present(sessionId) || fileOffset < 0 || partSize < 0 || !present(fileId)) {
        return kErrBadArgument;
    }
    return guarded([&] {
        std::string path = pathFor(servicepaths::kFileIdDownloadPath, {fileId}) + "?";
        // A generation number above 0 wins and imageSize is then ignored: 3 gives
        // "?generation_number=3". With 0 or less the query is "?image_size=" and the encoded
        // imageSize, so the "?" added above is followed by a parameter in both cases.
        path += generationNumber > 0 ? "generation_number=" + std::to_string(generationNumber)
                                     : "image_size=" + encodeValue(orEmpty(imageSize));
        // The request takes the path template next to the filled-in path. `path` is moved from
        // here and must not be used afterwards.
        EndpointRequest request = sessionRequest("download", "GET", servicepaths::kFileIdDownloadPath, std::move(path),
                                                 sessionId, ReportShape::B);
        request.statusMap.parts = {kDownloadRows, kSyncFolderRows, kCommonStatusRows};
        request.fileOffset = fileOffset;
        request.filepartSize = partSize;
        return callAndRead(*this, request,
                           [&](EndpointReply& reply) { return storeDownloadedPart(data, reply, "download", true); });
    });
}

// Sends one chunk with its optional tags to a folder. All text is normalized before the body is
// built, so a name or tag that can't be converted fails the call before anything is sent. A null
// tagList means no tags.
int Transmission::upload(std::string* fileId, const char* sessionId, const char* folderId, int64_t fileOffset,
                         int64_t fileSize, const char* fileName, const BinaryData* chunk, const TagList* tagList,
                         int timeoutSeconds, ErrorInfo* errorInfo) {
    if (fileId == nullptr || !present(sessionId) || !present(folderId) || !present(fileName) || chunk == nullptr) {
        return kErrBadArgument;
    }
    return guarded([&] {
        std::string name;
        // This code is carried into the tag loop, which stops at its first step if the name has
        // already failed; the single check after the loop covers both.
        int rc = normalizeText(&name, fileName, errorInfo);
        std::vector<std::string> tags;
        if (tagList != nullptr) {
            tags.reserve(static_cast<size_t>(tagList->getCount()));
            for (const auto& tag : *tagList) {
                if (rc != kOk) break;
                // Normalizes straight into the new element. A failed tag may leave an unfinished
                // string in the vector, but the return below keeps it out of the body.
                rc = normalizeText(&tags.emplace_back(), tag->getTagName(), errorInfo);
            }
        }
        if (rc != kOk) return rc;

        MultipartStreamBody multipart;
        // Each tag becomes a part of its own under the same field name, so two tags give two
        // "tag[]" parts, both ahead of the file. After a failed add the remaining adds are skipped
        // and the first error is kept.
        for (const std::string& tag : tags) {
            if (rc == kOk) rc = multipart.addText("tag[]", tag);
        }
        if (rc == kOk) rc = multipart.addBytes("upload_file", name, chunk->view());
        if (rc != kOk) return rc;
        EndpointRequest request =
            sessionRequest("upload", "POST", servicepaths::kFolderIdUploadPath,
                           pathFor(servicepaths::kFolderIdUploadPath, {folderId}), sessionId, ReportShape::A);
        request.statusMap.parts = {kUploadRows, kSyncFolderRows, kCommonStatusRows};
        request.statusMap.fallback = 1038;
        return sendChunk(*this, request, multipart, fileOffset, fileSize, timeoutSeconds, errorInfo, fileId);
    });
}

// Opens a backup run and reads its id into *autobackupId, the value that autobackupUpload and
// autobackupEnd then need. A file count or total size of 0 is accepted, a negative one isn't.
int Transmission::autobackupStart(std::string* autobackupId, const char* sessionId, const char* clientAutobackupId,
                                  const char* fromFolder, const char* toFolderId, int64_t backupFileCount,
                                  int64_t backupFileSize, ErrorInfo* errorInfo) {
    if (autobackupId == nullptr || !present(sessionId) || !present(clientAutobackupId) || !present(fromFolder) ||
        !present(toFolderId) || backupFileCount < 0 || backupFileSize < 0) {
        return kErrBadArgument;
    }
    return guarded([&] {
        FormText form;
        form.add("client_autobackup_id", clientAutobackupId);
        // Unlike the add() calls around it, addText() reports a result, so it stands outside the
        // chain and is checked before more fields follow.
        int rc = form.addText("from_folder", fromFolder);
        if (rc != kOk) return rc;
        form.add("to_folder_id", toFolderId)
            .add("backup_file_count", std::to_string(backupFileCount))
            .add("backup_file_size", std::to_string(backupFileSize));
        EndpointRequest request =
            sessionRequest("autobackupStart", "POST", servicepaths::kAutobackupStartPath,
                           servicepaths::kAutobackupStartPath, sessionId, ReportShape::PlainSteps);
        request.statusMap.parts = {kBackupStartRows, kCommonStatusRows};
        request.errorInfo = errorInfo;
        request.errorInfoForStatusOnly = true;
        // The request points at the form's own text, so `form` must be complete here and outlive
        // callEndpoint.
        request.body = &form.text();
        EndpointReply reply;
        rc = callEndpoint(request, &reply);
        if (rc != kOk) return rc;
        return parseAutobackupStartXml(autobackupId, reply.body.c_str());
    });
}

// Sends one chunk of a file within a backup run, with its relative path, times and hidden flag as
// text parts ahead of the data. Sending and reading the reply are shared with upload() through
// sendChunk.
int Transmission::autobackupUpload(std::string* fileId, const char* sessionId, const char* autobackupId,
                                   const char* folderId, int64_t fileOffset, int64_t fileSize, const char* fileName,
                                   const char* relativePath, int64_t atime, int64_t mtime, char hiddenFlag,
                                   const BinaryData* chunk, int timeoutSeconds, ErrorInfo* errorInfo) {
    if (fileId == nullptr || !present(sessionId) || !present(autobackupId) || !present(folderId) ||
        !present(fileName) || !present(relativePath) || chunk == nullptr) {
        return kErrBadArgument;
    }
    return guarded([&] {
        std::string name;
        std::string relative;
        int rc = normalizeText(&name, fileName, errorInfo);
        if (rc == kOk) rc = normalizeText(&relative, relativePath, errorInfo);
        if (rc != kOk) return rc;
        // The table below holds views, not strings. These named values keep the characters alive
        // until the parts are added; a temporary from std::to_string would be gone by then.
        const std::string atimeText = std::to_string(atime);
        const std::string mtimeText = std::to_string(mtime);
        const char hidden = flagChar(hiddenFlag);

        MultipartStreamBody multipart;
        const std::pair<const char*, std::string_view> texts[] = {{"file_relative_path", relative},
                                                                  {"atime", atimeText},
                                                                  {"mtime", mtimeText},
                                                                  {"hidden_flg", std::string_view(&hidden, 1)}};
        for (const auto& [field, value] : texts) {
            if (rc == kOk) rc = multipart.addText(field, value);
        }
        if (rc == kOk) rc = multipart.addBytes("upload_file", name, chunk->view());
        if (rc != kOk) return rc;
        // The path is filled with folderId, despite the constant's name. The run's id travels
        // separately in request.autobackupId.
        EndpointRequest request = sessionRequest("autobackupUpload", "POST", servicepaths::kAutobackupIdUploadPath,
                                                 pathFor(servicepaths::kAutobackupIdUploadPath, {folderId}), sessionId,
                                                 ReportShape::PlainSteps);
        request.autobackupId = autobackupId;
        request.statusMap.parts = {kBackupUploadRows, kCommonStatusRows};
        request.statusMap.fallback = 1023;
        return sendChunk(*this, request, multipart, fileOffset, fileSize, timeoutSeconds, errorInfo, fileId);
    });
}

// Closes a backup run and fills `history` from the reply.
int Transmission::autobackupEnd(HistoryData* history, const char* sessionId, const char* autobackupId, char errorStatus,
                                ErrorInfo* errorInfo) {
    if (history == nullptr || !present(sessionId) || !present(autobackupId)) return kErrBadArgument;
    return guarded([&] {
        FormText form;
        // A zero errorStatus still sends the field, with an empty value; '1' sends "1". The view
        // refers to the parameter itself.
        form.add("error_status", errorStatus != '\0' ? std::string_view(&errorStatus, 1) : std::string_view());
        EndpointRequest request = sessionRequest("autobackupEnd", "POST", servicepaths::kAutobackupEndPath,
                                                 servicepaths::kAutobackupEndPath, sessionId, ReportShape::PlainSteps);
        request.autobackupId = autobackupId;
        request.statusMap.parts = {kBackupEndRows, kCommonStatusRows};
        request.errorInfo = errorInfo;
        request.errorInfoForStatusOnly = true;
        request.body = &form.text();
        return callAndRead(*this, request, [&](const EndpointReply& reply) {
            return parseAutobackupEndXml(history, reply.body.c_str());
        });
    });
}

}  // namespace tenmori
