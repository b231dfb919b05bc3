/*
 * Checks the arguments of the file, folder, tag and Office calls and hands them to the matching
 * `Transmission` method inside `callWithRetries`. The guard comes first and gives
 * `kErrBadArgument` without a request; then the frame gets the service path and HTTP method, and
 * the lambda makes one try. Answers travel through the caller's output objects, the return value
 * is a result code. Two calls build on others instead: the single-file delete uses the list form,
 * and the detail lookup with a fallback asks two sources in turn. The lambdas capture by
 * reference, so they are valid only while their call runs.
 */
#include "api/ApiStorage.h"

#include "api/ApiSecurity.h"
#include "core/FileData.h"
#include "core/FileList.h"
#include "core/LoginData.h"
#include "core/TagList.h"
#include "protocol/ServicePaths.h"

namespace tenmori::api {
namespace {

// The null test has to stay on the left: `&&` stops there, so `getCount` is not called on a
// missing list. An empty list fails too, which keeps a delete, move or copy with nothing to act on
// from becoming a request.
bool hasItems(const FileList* list) { return list != nullptr && list->getCount() > 0; }
// The same rule for tags: a null list and a list of 0 tags are refused, 1 tag is enough.
bool hasTags(const TagList* list) { return list != nullptr && list->getCount() > 0; }

// A 0/1 flag as the endpoints take it.
char flagByte(int flag) { return static_cast<char>(flag); }

}  // namespace

// The flags arrive as `char` and go to the endpoint as they are, unlike those of `searchFile`,
// which pass through `flagByte` first.
int getFileList(FileList* fileList, int64_t* totalCount, ConnectSettings* connectSettings, ClientData* clientData,
                const LoginData* loginData, const char* sessionId, const char* folderId, const char* orderBy,
                const char* sortBy, int limit, int64_t offset, const char* kind, const char* fromDateTime,
                const char* toDateTime, const char* fileTypes, char filePlacementViewOnlyDisable, char ftpDisable,
                char syncRootDisable, char syncStopDisable, char syncWithdrawalDisable, char syncPlanfreeDisable) {
    // Only the record to fill, the connection objects, the login and the session id are required.
    // `totalCount`, the folder id, the filters and the paging values are handed on as they come.
    if (!given(fileList) || !given(connectSettings, clientData, loginData) || !present(sessionId)) {
        return kErrBadArgument;
    }
    // The path is chosen once, ahead of the tries, so a repeated try uses the same one. A folder
    // id "12" selects `kFolderIdListPath`, a null one `kFolderListPath`; the endpoint receives the
    // id argument in both cases.
    const char* apiPath = present(folderId) ? servicepaths::kFolderIdListPath : servicepaths::kFolderListPath;
    return callWithRetries(connectSettings, clientData, {apiPath, "GET"}, [&](Transmission& t) {
        return t.getFileList(fileList, totalCount, loginData, sessionId, folderId, orderBy, sortBy, limit, offset, kind,
                             fromDateTime, toDateTime, fileTypes, filePlacementViewOnlyDisable, ftpDisable,
                             syncRootDisable, syncStopDisable, syncWithdrawalDisable, syncPlanfreeDisable);
    });
}

// Shares its path with `renameFile`: GET reads the record here, PUT changes the name there.
// `getFileOrSecuritybackupFileDetail` depends on `kErrPathMissing` coming out of this call
// unchanged.
int getFileDetail(FileData* fileData, ConnectSettings* connectSettings, ClientData* clientData,
                  const LoginData* loginData, const char* sessionId, const char* fileId, ErrorInfo* errorInfo) {
    if (!given(fileData) || !given(connectSettings, clientData, loginData) || !present(sessionId, fileId)) {
        return kErrBadArgument;
    }
    return callWithRetries(connectSettings, clientData, {servicepaths::kFileIdPath, "GET"}, [&](Transmission& t) {
        return t.getFileDetail(fileData, loginData, sessionId, fileId, errorInfo);
    });
}

int getFileDetailInfo(FileData* fileData, BinaryData* image, ConnectSettings* connectSettings, ClientData* clientData,
                      const LoginData* loginData, const char* sessionId, const char* fileId) {
    // The image object is as much required as the record; a caller that wants the record alone
    // uses `getFileDetail`.
    if (!given(fileData, image) || !given(connectSettings, clientData, loginData) || !present(sessionId, fileId)) {
        return kErrBadArgument;
    }
    return callWithRetries(connectSettings, clientData, {servicepaths::kFileInfoIdPath, "GET"}, [&](Transmission& t) {
        return t.getFileDetailInfo(fileData, image, loginData, sessionId, fileId);
    });
}

int getFileOrSecuritybackupFileDetail(FileData* fileData, ConnectSettings* connectSettings, ClientData* clientData,
                                      const LoginData* loginData, const char* sessionId, const char* fileId,
                                      ErrorInfo* errorInfo) {
    // The arguments are not checked here because `getFileDetail` does so first; its
    // `kErrBadArgument` ends the call before the second lookup.
    const int rc = getFileDetail(fileData, connectSettings, clientData, loginData, sessionId, fileId, errorInfo);
    // Success and every failure but a missing path end the lookup. A communication error, for
    // example, does not show that the file is absent, so it must not lead on to the backup.
    if (rc != kErrPathMissing) return rc;
    // The second lookup gets the same output objects, and its result replaces the
    // `kErrPathMissing` of the first.
    return getSecuritybackupFileDetail(fileData, connectSettings, clientData, loginData, sessionId, fileId, errorInfo);
}

int download(BinaryData* data, ConnectSettings* connectSettings, ClientData* clientData, const char* sessionId,
             int64_t fileOffset, int64_t partSize, const char* fileId, const char* imageSize, int generationNumber) {
    // Zero is allowed, negative values are not: offset 0 with part size 0 passes, offset -1 or
    // part size -1 is refused. Neither value is compared with the size of the file, which is not
    // known at this point.
    if (!given(data) || !given(connectSettings, clientData) || !present(sessionId) || fileOffset < 0 || partSize < 0 ||
        !present(fileId)) {
        return kErrBadArgument;
    }
    return callWithRetries(
        connectSettings, clientData, {servicepaths::kFileIdDownloadPath, "GET"}, [&](Transmission& t) {
            return t.download(data, sessionId, fileOffset, partSize, fileId, imageSize, generationNumber);
        });
}

// `tagList` is not held to `hasTags` as it is in `addTag`, because tags are just one of several
// filters here, next to the keyword, the dates and the target folder.
int searchFile(FileList* fileList, int64_t* totalCount, ConnectSettings* connectSettings, ClientData* clientData,
               const char* sessionId, const char* orderBy, const char* sortBy, int limit, int64_t offset,
               const char* kind, const TagList* tagList, const char* keyword, const char* fromDateTime,
               const char* toDateTime, const char* targetFolders, const char* targetFolderId, int secretDisable,
               int viewOnlyDisable, int filePlacementViewOnlyDisable, const char* searchType, int targetFolderDisable,
               int ftpDisable, int syncRootDisable) {
    if (!given(fileList) || !given(connectSettings, clientData) || !present(sessionId)) return kErrBadArgument;
    return callWithRetries(connectSettings, clientData, {servicepaths::kFilesearchPath, "GET"}, [&](Transmission& t) {
        // The flags come in as `int` and leave as single bytes holding the number itself: 1
        // becomes the byte 1, not the digit '1'. Callers should keep to 0 and 1, since a `char`
        // cannot hold larger numbers unchanged.
        return t.searchFile(fileList, totalCount, sessionId, orderBy, sortBy, limit, offset, kind, tagList, keyword,
                            fromDateTime, toDateTime, targetFolders, targetFolderId, flagByte(secretDisable),
                            flagByte(viewOnlyDisable), flagByte(filePlacementViewOnlyDisable), searchType,
                            flagByte(targetFolderDisable), flagByte(ftpDisable), flagByte(syncRootDisable));
    });
}

// Sends the list as a POST to a path of its own, not as an HTTP DELETE. A further try passes the
// same list again, so the lambda must leave it as it is.
int deleteFile(ConnectSettings* connectSettings, ClientData* clientData, const char* sessionId,
               const FileList* fileList) {
    if (!given(connectSettings, clientData) || !present(sessionId) || !hasItems(fileList)) return kErrBadArgument;
    return callWithRetries(connectSettings, clientData, {servicepaths::kFileDeletePath, "POST"},
                           [&](Transmission& t) { return t.deleteFile(sessionId, fileList); });
}

// Wraps the record in a list of one and uses the list form, so that both share one path and one
// request. The single forms of `moveFile` and `copyFile` work differently: they call an endpoint
// overload that takes the record.
int deleteFile(ConnectSettings* connectSettings, ClientData* clientData, const char* sessionId,
               const FileData* fileData) {
    if (!given(connectSettings, clientData) || !present(sessionId) || !given(fileData)) return kErrBadArgument;
    // Building the temporary list can run out of memory; the exception is turned into a result
    // code here, as callers expect failures in the return value.
    try {
        FileList one;
        // A failed add has to end the call with its own code. Going on with a list that is still
        // empty would end in `kErrBadArgument` from `hasItems` and hide the cause.
        const int rc = one.addFileData(fileData);
        if (rc != kOk) return rc;
        // `&one` is a `FileList*`, which selects the list overload and not this one again. `one`
        // lives until that call has returned, further tries included.
        return deleteFile(connectSettings, clientData, sessionId, &one);
    } catch (const std::bad_alloc&) {
        return kErrNoMemory;
    }
}

int renameFile(ConnectSettings* connectSettings, ClientData* clientData, const char* sessionId, const char* fileId,
               const char* newName) {
    // The new name is required just like the two ids, so a rename without one is refused before
    // any request.
    if (!given(connectSettings, clientData) || !present(sessionId, fileId, newName)) return kErrBadArgument;
    return callWithRetries(connectSettings, clientData, {servicepaths::kFileIdPath, "PUT"},
                           [&](Transmission& t) { return t.renameFile(sessionId, fileId, newName); });
}

int addTag(ConnectSettings* connectSettings, ClientData* clientData, const char* sessionId, const char* fileId,
           const TagList* tagList) {
    // Both tag calls need at least one tag; a list with a count of 0 is answered here and not by
    // the service.
    if (!given(connectSettings, clientData) || !present(sessionId, fileId) || !hasTags(tagList)) {
        return kErrBadArgument;
    }
    return callWithRetries(connectSettings, clientData, {servicepaths::kTagIdPath, "POST"},
                           [&](Transmission& t) { return t.addTag(sessionId, fileId, tagList); });
}

int deleteTag(ConnectSettings* connectSettings, ClientData* clientData, const char* sessionId, const char* fileId,
              const TagList* tagList) {
    if (!given(connectSettings, clientData) || !present(sessionId, fileId) || !hasTags(tagList)) {
        return kErrBadArgument;
    }
    // POST on `kTagIdPath` adds tags, so removal is told apart by its path and not by the HTTP
    // method. Swapping the two paths would turn one operation into the other.
    return callWithRetries(connectSettings, clientData, {servicepaths::kTagIdRemovePath, "POST"},
                           [&](Transmission& t) { return t.deleteTag(sessionId, fileId, tagList); });
}

int moveFile(ConnectSettings* connectSettings, ClientData* clientData, const char* sessionId, const char* folderId,
             const FileList* fileList) {
    if (!given(connectSettings, clientData) || !present(sessionId, folderId) || !hasItems(fileList)) {
        return kErrBadArgument;
    }
    return callWithRetries(connectSettings, clientData, {servicepaths::kFolderIdMoveToPath, "POST"},
                           [&](Transmission& t) { return t.moveFile(sessionId, folderId, fileList); });
}

int moveFile(ConnectSettings* connectSettings, ClientData* clientData, const char* sessionId, const char* folderId,
             const FileData* fileData) {
    if (!given(connectSettings, clientData) || !present(sessionId, folderId) || !given(fileData)) {
        return kErrBadArgument;
    }
    // The type of `fileData` picks the endpoint overload; path and HTTP method equal those of the
    // list form. No temporary list is built, so there is no memory failure to catch as in
    // `deleteFile`.
    return callWithRetries(connectSettings, clientData, {servicepaths::kFolderIdMoveToPath, "POST"},
                           [&](Transmission& t) { return t.moveFile(sessionId, folderId, fileData); });
}

int copyFile(ConnectSettings* connectSettings, ClientData* clientData, const char* sessionId, const char* folderId,
             const FileList* fileList, char overwrite) {
    // `overwrite` is a character code, and the zero byte counts as no choice: '\0' is refused,
    // while the digit '0' (48 in ASCII) passes. No copy is requested until the caller has chosen a
    // value.
    if (!given(connectSettings, clientData) || !present(sessionId, folderId) || !hasItems(fileList) ||
        overwrite == '\0') {
        return kErrBadArgument;
    }
    return callWithRetries(connectSettings, clientData, {servicepaths::kFolderIdCopyPath, "POST"},
                           [&](Transmission& t) { return t.copyFile(sessionId, folderId, fileList, overwrite); });
}

int copyFile(ConnectSettings* connectSettings, ClientData* clientData, const char* sessionId, const char* folderId,
             const FileData* fileData, char overwrite) {
    // Keeps the rule of the list form for `overwrite`; the test for a filled list becomes a null
    // test, as one record cannot be empty in that sense.
    if (!given(connectSettings, clientData) || !present(sessionId, folderId) || !given(fileData) || overwrite == '\0') {
        return kErrBadArgument;
    }
    return callWithRetries(connectSettings, clientData, {servicepaths::kFolderIdCopyPath, "POST"},
                           [&](Transmission& t) { return t.copyFile(sessionId, folderId, fileData, overwrite); });
}

int createFolder(std::string* folderId, ConnectSettings* connectSettings, ClientData* clientData, const char* sessionId,
                 const char* parentId, const char* folderName, char existsFlag) {
    // `folderId` is the output and `parentId` the input that says where the folder goes.
    // `existsFlag` is left to the endpoint and is not tested as `overwrite` is in `copyFile`.
    if (!given(folderId) || !given(connectSettings, clientData) || !present(sessionId, parentId, folderName)) {
        return kErrBadArgument;
    }
    return callWithRetries(connectSettings, clientData, {servicepaths::kFolderIdPath, "POST"}, [&](Transmission& t) {
        // The last four arguments are fixed, so callers of this form cannot set them.
        return t.createFolder(folderId, sessionId, parentId, folderName, existsFlag, nullptr, -1, -1, 0);
    });
}

int setUploadFolder(std::string* folderId, ConnectSettings* connectSettings, ClientData* clientData,
                    const char* sessionId, const char* folderName, ErrorInfo* errorInfo) {
    if (!given(folderId) || !given(connectSettings, clientData) || !present(sessionId, folderName)) {
        return kErrBadArgument;
    }
    // The request is a GET although it carries a folder name. "backup" is a fixed argument of its
    // own; the name of the folder is `folderName`, and the id comes back in *folderId.
    return callWithRetries(
        connectSettings, clientData, {servicepaths::kDefaultfolderPath, "GET"},
        [&](Transmission& t) { return t.setUploadFolder(folderId, sessionId, folderName, "backup", errorInfo); });
}

int getTagList(TagList* tagList, ConnectSettings* connectSettings, ClientData* clientData, const char* sessionId,
               const char* orderBy, const char* sortBy) {
    // The order arguments are not part of the check; they reach the endpoint as the caller gave
    // them.
    if (!given(tagList) || !given(connectSettings, clientData) || !present(sessionId)) return kErrBadArgument;
    return callWithRetries(connectSettings, clientData, {servicepaths::kTagPath, "GET"},
                           [&](Transmission& t) { return t.getTagList(tagList, sessionId, orderBy, sortBy); });
}

int newOfficeFile(std::string* fileId, ConnectSettings* connectSettings, ClientData* clientData, const char* sessionId,
                  const char* parentId, const char* fileName, char extension) {
    // `extension` is one character code, not a text such as "docx", and '\0' is refused as an
    // unset value. `fileId` receives the id of the new file, so it must point to a string of the
    // caller.
    if (!given(fileId) || !given(connectSettings, clientData) || !present(sessionId, parentId, fileName) ||
        extension == '\0') {
        return kErrBadArgument;
    }
    return callWithRetries(
        connectSettings, clientData, {servicepaths::kOfficeNewEditIdPath, "POST"},
        [&](Transmission& t) { return t.newOfficeFile(fileId, sessionId, parentId, fileName, extension); });
}

int editOfficeFile(std::string* editUrl, std::string* nickname, int* reEdit, ConnectSettings* connectSettings,
                   ClientData* clientData, const char* sessionId, const char* fileId, char editType) {
    // The answer is spread over three outputs and all of them are required: a caller that has no
    // use for the nickname or `reEdit` still has to pass a place for it.
    if (!given(editUrl, nickname) || !given(reEdit) || !given(connectSettings, clientData) ||
        !present(sessionId, fileId) || editType == '\0') {
        return kErrBadArgument;
    }
    return callWithRetries(connectSettings, clientData, {servicepaths::kOfficeEditIdPath, "GET"}, [&](Transmission& t) {
        return t.editOfficeFile(editUrl, nickname, reEdit, sessionId, fileId, editType);
    });
}

int getPreviewList(PageList* pageList, char* nextPage, ConnectSettings* connectSettings, ClientData* clientData,
                   const char* sessionId, const char* fileId, int pageCount, int offset) {
    if (!given(pageList) || !given(nextPage) || !given(connectSettings, clientData) || !present(sessionId, fileId) ||
        !validPageCount(pageCount)) {
        return kErrBadArgument;
    }
    return callWithRetries(connectSettings, clientData, {servicepaths::kPreviewIdDownloadPath, "GET"},
                           [&](Transmission& t) {
                               // The cast relies on `validPageCount` having run first. A negative
                               // count would turn into a huge one, -1 into 4294967295 where
                               // `unsigned int` has 32 bits, so the check must stay ahead of it.
                               // `offset` remains signed and is passed on unchanged.
                               return t.getPreviewList(pageList, nextPage, sessionId, fileId,
                                                       static_cast<unsigned int>(pageCount), offset);
                           });
}

// Works like `getFileList` but with its own pair of paths and without a `sortBy`. Its three flags
// stay `int` all the way to the endpoint, so `flagByte` has no part here.
int getAllFileList(FileList* fileList, int64_t* totalCount, ConnectSettings* connectSettings, ClientData* clientData,
                   const LoginData* loginData, const char* sessionId, const char* folderId, const char* orderBy,
                   int limit, int64_t offset, const char* kind, const char* fromDateTime, const char* toDateTime,
                   int secretDisable, int viewOnlyDisable, int filePlacementViewOnlyDisable) {
    if (!given(fileList) || !given(connectSettings, clientData, loginData) || !present(sessionId)) {
        return kErrBadArgument;
    }
    // The same choice by folder id as in `getFileList`, made before the first try. The path has to
    // come from this pair, as the lambda calls `getAllFileList` in both cases.
    const char* apiPath = present(folderId) ? servicepaths::kFolderIdAllListPath : servicepaths::kFolderAllListPath;
    return callWithRetries(connectSettings, clientData, {apiPath, "GET"}, [&](Transmission& t) {
        return t.getAllFileList(fileList, totalCount, loginData, sessionId, folderId, orderBy, limit, offset, kind,
                                fromDateTime, toDateTime, secretDisable, viewOnlyDisable, filePlacementViewOnlyDisable);
    });
}

}  // namespace tenmori::api
