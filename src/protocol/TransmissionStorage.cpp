// Storage endpoints: default folder, file detail, search, delete, rename,
// tags, move, create folder, the tag list and copy.
#include <new>
#include <string>

#include "core/FileData.h"
#include "core/FileList.h"
#include "core/LoginData.h"
#include "core/ResultCodes.h"
#include "core/TagData.h"
#include "core/TagList.h"
#include "protocol/EndpointSupport.h"
#include "protocol/ServicePaths.h"
#include "protocol/Transmission.h"
#include "scan/FileListScanners.h"
#include "scan/IdScanners.h"

namespace tenmori {
namespace {

// Each row holds an HTTP status, a service error code and the result code they turn into, so a 409
// with error 31 becomes 1005. kAnyErrorCode takes the place of a specific code, so a 407 becomes
// 1068 whatever error comes with it.
constexpr StatusRow kUploadFolderRows[] = {
    {407, kAnyErrorCode, 1068},
    {409, 9, 1135},
    {409, 31, 1005},
};
// Any other 409 is a missing file here.
constexpr StatusRow kFileDetailRows[] = {
    {404, kAnyErrorCode, 1106}, {407, kAnyErrorCode, 1068}, {409, 9, 1135}, {409, 31, 1005}, {409, kAnyErrorCode, 1106},
};
// This table has no catch-all for 409, unlike the one for getFileDetail. Here 409 is mapped for
// errors 7, 9 and 31, and another code is left to the tables that follow it in statusMap.parts.
constexpr StatusRow kFileDetailInfoRows[] = {
    {401, 10, 1009}, {404, kAnyErrorCode, 1106}, {409, 7, 1001}, {409, 9, 1135}, {409, 31, 1005},
};
// Errors 114 and 115 give 1208 and 1209, the same pair as in the copy rows, so a change to one
// table needs a look at the other.
constexpr StatusRow kSearchRows[] = {
    {404, kAnyErrorCode, 1106}, {409, 6, 3239}, {409, 9, 1135}, {409, 31, 1005}, {409, 114, 1208}, {409, 115, 1209},
};
constexpr StatusRow kDeleteRows[] = {
    {404, kAnyErrorCode, 1106}, {409, 9, 1135}, {409, 31, 1005}, {409, 76, 1175}, {409, 83, 1172}, {409, 84, 1169},
};
// The same error code can have a different result per endpoint, which is why the tables cannot be
// merged: 409 with 21 is 1173 on a rename, 1176 when a folder is created and 3286 on a copy.
constexpr StatusRow kRenameRows[] = {
    {404, kAnyErrorCode, 1106},
    {409, 9, 1135},
    {409, 21, 1173},
    {409, 31, 1005},
    {409, 77, 1174},
    {409, 83, 1172},
    {409, 84, 1169},
};
// Adding and deleting tags share these rows through changeTags, so a row added here takes effect
// for both.
constexpr StatusRow kTagRows[] = {
    {404, kAnyErrorCode, 1106},
    {409, 9, 1135},
    {409, 31, 1005},
    {409, 84, 1169},
};
constexpr StatusRow kMoveRows[] = {
    {404, kAnyErrorCode, 1106},
    {409, 8, 1170},
    {409, 9, 1135},
    {409, 31, 1005},
    {409, 78, 1171},
    {409, 83, 1172},
    {409, 84, 1169},
};
constexpr StatusRow kCreateFolderRows[] = {
    {404, kAnyErrorCode, 1106},
    {407, kAnyErrorCode, 1068},
    {409, 9, 1135},
    {409, 16, 1012},
    {409, 21, 1176},
    {409, 31, 1005},
    {409, 79, 1177},
    {409, 84, 1169},
    {409, 147, 1123},
};
constexpr StatusRow kTagListRows[] = {
    {407, kAnyErrorCode, 1068},
    {409, 31, 1005},
};
// Copy differs from move even for the same code: 409 with 9 is 1181 here and 1135 there. Errors
// 110, 111, 112 and 116 fold into 1206, so a caller cannot tell them apart by the result code, and
// 19 gives the same 1106 as a 404.
constexpr StatusRow kCopyRows[] = {
    {404, kAnyErrorCode, 1106},
    {409, 9, 1181},
    {409, 13, 1167},
    {409, 19, 1106},
    {409, 21, 3286},
    {409, 31, 1005},
    {409, 32, 1024},
    {409, 71, 1168},
    {409, 84, 1169},
    {409, 112, 1206},
    {409, 113, 1207},
    {409, 110, 1206},
    {409, 111, 1206},
    {409, 116, 1206},
    {409, 114, 1208},
    {409, 115, 1209},
};
// The record form of copy also knows the plan's refusal of the authentication mode.
constexpr StatusRow kCopyRecordRows[] = {{401, 10, 1009}};

// searchFile indexes this with a digit minus '1', so '1' is "my", '2' is "group" and '3' is
// "backup". The order is part of that contract, and a new name also needs the range check there
// widened.
const char* const kFolderKindNames[] = {"my", "group", "backup"};

// A null list and an empty one count the same. Callers turn false into kErrBadArgument before a
// request is built.
bool hasItems(const FileList* list) { return list != nullptr && list->getCount() > 0; }
bool hasItems(const TagList* list) { return list != nullptr && list->getCount() > 0; }

// One "file_id[]" pair per item, in list order.
void addFileIds(FormText* form, const FileList& list) {
    // The key repeats for each item, so three files give three pairs. Duplicates are not filtered:
    // an id that stands twice in the list is sent twice.
    for (const auto& item : list) form->add("file_id[]", item->getFileId());
}

// One "tag[]" pair per tag, each name normalised and encoded. 0 or 9004.
int addTags(FormText* form, const TagList* list) {
    // No list means no tags and counts as success, which makes the tags optional for searchFile
    // and createFolder. addTag and deleteTag refuse a null or empty list before they get here.
    if (list == nullptr) return kOk;
    for (const auto& tag : *list) {
        const int rc = form->addText("tag[]", tag->getTagName());
        // Pairs added before the failing tag stay in the form. That does no harm as long as
        // callers return the code and drop the form unsent, as they do now.
        if (rc != kOk) return rc;
    }
    return kOk;
}

// Sends a form body to a path under one id and reads nothing of the reply.
int postIds(Transmission& t, EndpointRequest& request, const FormText& form) {
    // The request keeps only the address of the form's text, so the form has to outlive the call.
    // It does, because the call is finished before this function returns to the form's owner.
    request.body = &form.text();
    EndpointReply reply;
    return t.callEndpoint(request, &reply);
}

}  // namespace

// Sends both names as query parameters of a GET and lets the parser write the resulting id to
// folderId. When encoding or the call fails, the method returns before the parser and folderId is
// not touched here.
int Transmission::setUploadFolder(std::string* folderId, const char* sessionId, const char* folderName,
                                  const char* targetFolder, ErrorInfo* errorInfo) {
    if (folderId == nullptr || !present(sessionId) || !present(folderName) || !present(targetFolder)) {
        return kErrBadArgument;
    }
    return guarded([&] {
        FormText query;
        // The folder name travels under the key "model_number". It goes through addText, which
        // encodes it and can fail, so the code is checked before anything is sent.
        int rc = query.addText("model_number", folderName);
        if (rc != kOk) return rc;
        query.add("target_folder", targetFolder);
        // The endpoint's path is passed twice: bare, as the API path, and again with the query
        // appended, as the path to request. Endpoints with an id do the same with the path pattern
        // and the filled-in path.
        EndpointRequest request = sessionRequest("setUploadFolder", "GET", servicepaths::kDefaultfolderPath,
                                                 std::string(servicepaths::kDefaultfolderPath) + "?" + query.text(),
                                                 sessionId, ReportShape::PlainSteps);
        // The endpoint's own rows lead the list and the common ones close it, with the sync-folder
        // rows between them where an endpoint needs those. The other requests follow the same
        // order.
        request.statusMap.parts = {kUploadFolderRows, kCommonStatusRows};
        request.errorInfo = errorInfo;
        EndpointReply reply;
        rc = callEndpoint(request, &reply);
        if (rc != kOk) return rc;
        return parseSetUploadFolderXml(folderId, reply.body.c_str(), errorInfo);
    });
}

// Fills fileData from two sources: the parser takes the file's values from the reply, and the
// account id comes from loginData.
int Transmission::getFileDetail(FileData* fileData, const LoginData* loginData, const char* sessionId,
                                const char* fileId, ErrorInfo* errorInfo) {
    if (fileData == nullptr || loginData == nullptr || !present(sessionId) || !present(fileId)) {
        return kErrBadArgument;
    }
    return guarded([&] {
        EndpointRequest request =
            sessionRequest("getFileDetail", "GET", servicepaths::kFileIdPath,
                           pathFor(servicepaths::kFileIdPath, {fileId}), sessionId, ReportShape::PlainSteps);
        request.statusMap.parts = {kFileDetailRows, kSyncFolderRows, kCommonStatusRows};
        request.errorInfo = errorInfo;
        request.errorInfoForStatusOnly = true;
        EndpointReply reply;
        int rc = callEndpoint(request, &reply);
        if (rc != kOk) return rc;
        rc = parseFileDetailXml(fileData, reply.body.c_str());
        // This runs after the parser, so the login's account id wins over whatever the parser may
        // have stored. After a failed parse the account id is not set here.
        if (rc == kOk) fileData->setAccountId(loginData->getAccountId());
        return rc;
    });
}

// Gets the file's detail and its image with one request: the same reply body is parsed twice,
// first into fileData and then into image.
int Transmission::getFileDetailInfo(FileData* fileData, BinaryData* image, const LoginData* loginData,
                                    const char* sessionId, const char* fileId) {
    if (fileData == nullptr || image == nullptr || loginData == nullptr || !present(sessionId) || !present(fileId)) {
        return kErrBadArgument;
    }
    return guarded([&] {
        EndpointRequest request =
            sessionRequest("getFileDetailInfo", "GET", servicepaths::kFileInfoIdPath,
                           pathFor(servicepaths::kFileInfoIdPath, {fileId}), sessionId, ReportShape::B);
        request.statusMap.parts = {kFileDetailInfoRows, kSyncFolderRows, kCommonStatusRows};
        EndpointReply reply;
        int rc = callEndpoint(request, &reply);
        if (rc != kOk) return rc;
        rc = parseFileDetailXml(fileData, reply.body.c_str());
        if (rc != kOk) return rc;
        // If this second parse fails, fileData has already been filled, so the caller may rely on
        // the two outputs only when the result is kOk.
        return parseFileImageXml(image, reply.body.c_str());
    });
}

// Puts every search condition into the query of a single GET, parses the reply into fileList and
// takes the total count from the reply's header. Text conditions that are not given are still sent
// with an empty value, while target_folder_id is left out altogether.
int Transmission::searchFile(FileList* fileList, int64_t* totalCount, const char* sessionId, const char* orderBy,
                             const char* sortBy, int limit, int64_t offset, const char* kind, const TagList* tagList,
                             const char* keyword, const char* fromDateTime, const char* toDateTime,
                             const char* targetFolderKinds, const char* targetFolderId, char secretFlag,
                             char viewOnlyFlag, char filePlacementViewOnlyFlag, const char* searchType,
                             char targetFolderFlag, char ftpFlag, char syncRootFlag) {
    if (fileList == nullptr || !present(sessionId)) return kErrBadArgument;
    return guarded([&] {
        FormText query = pagedQuery(orderBy, sortBy, limit, offset);
        query.add("kind", orEmpty(kind));
        // From here each step runs only while rc is still kOk. The first encoding failure is
        // therefore the one returned, and the search is not sent with a condition missing.
        int rc = addTags(&query, tagList);
        if (rc == kOk) rc = query.addText("keyword", orEmpty(keyword));
        if (rc == kOk) rc = query.addText("from_date_time", orEmpty(fromDateTime));
        if (rc == kOk) rc = query.addText("to_date_time", orEmpty(toDateTime));
        if (rc != kOk) return rc;
        // Each character names one folder kind, so "13" adds the pairs for "my" and "backup".
        // Characters outside '1' to '3' are skipped without an error, a repeated digit adds its
        // pair again, and a null or empty string adds none.
        for (const char* c = targetFolderKinds; c != nullptr && *c != '\0'; ++c) {
            if (*c >= '1' && *c <= '3') query.add("target_folder[]", kFolderKindNames[*c - '1']);
        }
        if (present(targetFolderId)) query.add("target_folder_id", targetFolderId);
        // The flags go out under keys that end in "_disable", and nothing is inverted on the way:
        // the caller's character must already have the sense of the key.
        query.add("ftp_disable", flagText(ftpFlag))
            .add("secret_disable", flagText(secretFlag))
            .add("view_only_disable", flagText(viewOnlyFlag))
            .add("file_placement_view_only_disable", flagText(filePlacementViewOnlyFlag))
            .add("sync_root_disable", flagText(syncRootFlag))
            .add("search_type", orEmpty(searchType))
            .add("target_folder_disable", flagText(targetFolderFlag));

        EndpointRequest request =
            sessionRequest("searchFile", "GET", servicepaths::kFilesearchPath,
                           std::string(servicepaths::kFilesearchPath) + "?" + query.text(), sessionId, ReportShape::B);
        request.statusMap.parts = {kSearchRows, kCommonStatusRows};
        request.streamTimeout = request.readTimeout = kTimeoutLongOperation;
        EndpointReply reply;
        rc = callEndpoint(request, &reply);
        if (rc != kOk) return rc;
        rc = parseFileListXml(fileList, reply.body.c_str());
        if (rc != kOk) return rc;
        // The total is read from the reply's header, not counted from the parsed items, and is
        // stored only once the list has been parsed. totalCount may be null, since the list
        // receives the same number.
        if (totalCount != nullptr) *totalCount = reply.header.getResultAllCount();
        fileList->setResultAllCount(reply.header.getResultAllCount());
        return kOk;
    });
}

// Deletes all items with one request and gives back one code for the whole batch. The reply is not
// read, so a failure does not tell the caller which file caused it.
int Transmission::deleteFile(const char* sessionId, const FileList* fileList) {
    if (!present(sessionId) || !hasItems(fileList)) return kErrBadArgument;
    return guarded([&] {
        EndpointRequest request = sessionRequest("deleteFile", "POST", servicepaths::kFileDeletePath,
                                                 servicepaths::kFileDeletePath, sessionId, ReportShape::B);
        request.statusMap.parts = {kDeleteRows, kSyncFolderRows, kCommonStatusRows};
        request.streamTimeout = request.readTimeout = kTimeoutLongOperation;
        FormText form;
        addFileIds(&form, *fileList);
        return postIds(*this, request, form);
    });
}

// The file is named by the path and the body carries only the new name. A name that cannot be
// encoded ends the method before the PUT is sent.
int Transmission::renameFile(const char* sessionId, const char* fileId, const char* newName) {
    if (!present(sessionId) || !present(fileId) || !present(newName)) return kErrBadArgument;
    return guarded([&] {
        EndpointRequest request =
            sessionRequest("renameFile", "PUT", servicepaths::kFileIdPath, pathFor(servicepaths::kFileIdPath, {fileId}),
                           sessionId, ReportShape::B);
        request.statusMap.parts = {kRenameRows, kSyncFolderRows, kCommonStatusRows};
        FormText form;
        const int rc = form.addText("file_name", newName);
        if (rc != kOk) return rc;
        return postIds(*this, request, form);
    });
}

namespace {

// Adding and deleting tags send the same POST body and use the same status rows, so the path alone
// decides which of the two happens. apiPath is the pattern, and path is the same with the file id
// filled in.
int changeTags(Transmission& t, const char* name, const char* apiPath, const std::string& path, const char* sessionId,
               const TagList* tagList) {
    EndpointRequest request = sessionRequest(name, "POST", apiPath, path, sessionId, ReportShape::B);
    request.statusMap.parts = {kTagRows, kCommonStatusRows};
    FormText form;
    const int rc = addTags(&form, tagList);
    if (rc != kOk) return rc;
    return postIds(t, request, form);
}

}  // namespace

// The list must hold at least one tag. addTags would accept a null or empty one and leave a body
// without any "tag[]" pair.
int Transmission::addTag(const char* sessionId, const char* fileId, const TagList* tagList) {
    if (!present(sessionId) || !present(fileId) || !hasItems(tagList)) return kErrBadArgument;
    return guarded([&] {
        return changeTags(*this, "addTag", servicepaths::kTagIdPath, pathFor(servicepaths::kTagIdPath, {fileId}),
                          sessionId, tagList);
    });
}

int Transmission::deleteTag(const char* sessionId, const char* fileId, const TagList* tagList) {
    if (!present(sessionId) || !present(fileId) || !hasItems(tagList)) return kErrBadArgument;
    return guarded([&] {
        return changeTags(*this, "deleteTag", servicepaths::kTagIdRemovePath,
                          pathFor(servicepaths::kTagIdRemovePath, {fileId}), sessionId, tagList);
    });
}

namespace {

// Move and copy: the ids of the items into a destination folder.
int sendToFolder(Transmission& t, const char* name, const char* verb, const char* sessionId, const char* folderId,
                 const FileList* fileList, const FileData* fileData, char overwrite) {
    // The null character doubles as the mark of a move. The verb must agree with it, "move_to"
    // with '\0' and "copy" with any other value, because the verb builds the path while this flag
    // picks the API path, the status rows and the body.
    const bool copy = overwrite != '\0';
    const std::string path = pathFor(servicepaths::kFolderIdPath, {folderId}) + "/" + verb;
    EndpointRequest request =
        sessionRequest(name, "POST", copy ? servicepaths::kFolderIdCopyPath : servicepaths::kFolderIdMoveToPath, path,
                       sessionId, ReportShape::B);
    if (copy) {
        // A copy leaves out the sync-folder rows that a move uses. For the record form the middle
        // place holds the row that turns 401 with 10 into 1009; for the list form an empty span
        // fills it, adding no rows.
        request.statusMap.parts = {
            kCopyRows, fileData != nullptr ? std::span<const StatusRow>(kCopyRecordRows) : std::span<const StatusRow>(),
            kCommonStatusRows};
    } else {
        request.statusMap.parts = {kMoveRows, kSyncFolderRows, kCommonStatusRows};
    }
    request.streamTimeout = request.readTimeout = kTimeoutMoveCopy;
    FormText form;
    // Exactly one of fileList and fileData is set by the callers. With no list, fileData is read
    // without a further check, so it must not be null then.
    if (fileList != nullptr) {
        addFileIds(&form, *fileList);
    } else {
        form.add("file_id[]", orEmpty(fileData->getFileId()));
    }
    // The view covers exactly one character, as a lone char has no terminator to stop at. With '1'
    // the body ends in the pair overwrite and 1.
    if (copy) form.add("overwrite", std::string_view(&overwrite, 1));
    return postIds(t, request, form);
}

}  // namespace

int Transmission::moveFile(const char* sessionId, const char* folderId, const FileList* fileList) {
    if (!present(sessionId) || !present(folderId) || !hasItems(fileList)) return kErrBadArgument;
    return guarded(
        [&] { return sendToFolder(*this, "moveFile", "move_to", sessionId, folderId, fileList, nullptr, '\0'); });
}

// The record form sends a single "file_id[]" pair, the same body that a list of one item gives.
int Transmission::moveFile(const char* sessionId, const char* folderId, const FileData* fileData) {
    if (!present(sessionId) || !present(folderId) || fileData == nullptr) return kErrBadArgument;
    return guarded(
        [&] { return sendToFolder(*this, "moveFile", "move_to", sessionId, folderId, nullptr, fileData, '\0'); });
}

// An overwrite of '\0' is refused here because sendToFolder would take the call for a move.
int Transmission::copyFile(const char* sessionId, const char* folderId, const FileList* fileList, char overwrite) {
    if (!present(sessionId) || !present(folderId) || !hasItems(fileList) || overwrite == '\0') {
        return kErrBadArgument;
    }
    return guarded(
        [&] { return sendToFolder(*this, "copyFile", "copy", sessionId, folderId, fileList, nullptr, overwrite); });
}

// Passing the record on, instead of wrapping it in a list, is what brings kCopyRecordRows into the
// status map.
int Transmission::copyFile(const char* sessionId, const char* folderId, const FileData* fileData, char overwrite) {
    if (!present(sessionId) || !present(folderId) || fileData == nullptr || overwrite == '\0') {
        return kErrBadArgument;
    }
    return guarded(
        [&] { return sendToFolder(*this, "copyFile", "copy", sessionId, folderId, nullptr, fileData, overwrite); });
}

// Posts the new folder's name, flags, tags and times to the parent's path and reads the new id
// from the reply. An error from that last parse comes after the service has accepted the request,
// so it does not prove that no folder was made.
int Transmission::createFolder(std::string* folderId, const char* sessionId, const char* parentId,
                               const char* folderName, char existsFlag, const TagList* tagList, int64_t atime,
                               int64_t mtime, char hiddenFlag, ErrorInfo* errorInfo) {
    if (folderId == nullptr || !present(sessionId) || !present(parentId) || !present(folderName)) {
        return kErrBadArgument;
    }
    return guarded([&] {
        FormText form;
        int rc = form.addText("folder_name", folderName);
        if (rc == kOk) {
            form.add("exists_flg", flagText(existsFlag));
            rc = addTags(&form, tagList);
        }
        // This one check covers both the name and the tags, since the tags are tried only when the
        // name went through.
        if (rc != kOk) return rc;
        form.add("atime", nonNegativeText(atime))
            .add("mtime", nonNegativeText(mtime))
            .add("hidden_flg", flagText(hiddenFlag));

        EndpointRequest request =
            sessionRequest("createFolder", "POST", servicepaths::kFolderIdPath,
                           pathFor(servicepaths::kFolderIdPath, {parentId}), sessionId, ReportShape::PlainSteps);
        request.statusMap.parts = {kCreateFolderRows, kSyncFolderRows, kCommonStatusRows};
        request.errorInfo = errorInfo;
        request.body = &form.text();
        EndpointReply reply;
        rc = callEndpoint(request, &reply);
        if (rc != kOk) return rc;
        return parseFolderXml(folderId, reply.body.c_str());
    });
}

// Both sort arguments may be null; their keys are then sent with empty values. The parser fills
// tagList from the reply, and its code is handed back through callAndRead.
int Transmission::getTagList(TagList* tagList, const char* sessionId, const char* orderBy, const char* sortBy) {
    if (tagList == nullptr || !present(sessionId)) return kErrBadArgument;
    return guarded([&] {
        FormText query;
        query.add("order_by", orEmpty(orderBy)).add("sort_by", orEmpty(sortBy));
        EndpointRequest request =
            sessionRequest("getTagList", "GET", servicepaths::kTagPath,
                           std::string(servicepaths::kTagPath) + "?" + query.text(), sessionId, ReportShape::A);
        request.statusMap.parts = {kTagListRows, kCommonStatusRows};
        return callAndRead(*this, request,
                           [&](const EndpointReply& reply) { return parseTagListXml(tagList, reply.body.c_str()); });
    });
}

}  // namespace tenmori
