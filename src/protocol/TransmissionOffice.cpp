// Office documents (new and edit), preview pages and the whole-tree listing
// of the online storage.
#include <string>

#include "core/FileData.h"
#include "core/FileList.h"
#include "core/LoginData.h"
#include "core/PageList.h"
#include "protocol/EndpointSupport.h"
#include "protocol/ServicePaths.h"
#include "scan/IdScanners.h"
#include "scan/RecursiveListScanners.h"

namespace tenmori {
namespace {

// Largest limit that getPreviewList accepts: 100 is sent, 101 returns kErrBadArgument without a
// request.
constexpr unsigned int kMaxPreviewPages = 100;

// The refusals shared by new and edited documents.
constexpr StatusRow kOfficeRows[] = {
    {409, 9, 1135},    // access to the security folder restricted
    {409, 13, 3314},   // usable capacity exceeded
    {409, 31, 1005},   // login id suspended
    {409, 32, 1024},   // no contract for the storage service
    {409, 82, 1193},   // no Office account assigned
    {409, 84, 1195},   // the folder shown is view-only
    {409, 86, 1185},   // free capacity of 100 MB or less
    {409, 110, 3310},  // refused for the sync-folder creator's reasons
    {409, 111, 3310}, {409, 112, 3310},           {409, 116, 3310},
    {409, 118, 3310}, {409, 113, 3311},  // sync-folder capacity limit exceeded
    {409, 114, 3312},                    // withdrawal in progress
    {409, 115, 3313},                    // not possible with the contracted plan
    {409, 119, 3315},                    // sync folder's free space of 100 MB or less
    {401, 10, 1009},  {404, kAnyErrorCode, 1106},
};
// Kept apart from kOfficeRows because the same answer means something else when editing: 409 with
// 21 is 1189 for a new document but 1106 in kEditOfficeRows.
constexpr StatusRow kNewOfficeRows[] = {
    {409, 21, 1189},  // a file of the same name exists
};
// The kAnyErrorCode row gives 1106 to a 409 whose error code no row names. New documents have no
// such row in their tables.
constexpr StatusRow kEditOfficeRows[] = {
    {409, 21, 1106},
    {409, 83, 1196},  // being edited by another user
    {409, 7, 9003},
    {409, kAnyErrorCode, 1106},
};
// A 404 is 1143 for a preview, while the other tables of this file that list a 404 make it 1106.
constexpr StatusRow kPreviewRows[] = {
    {404, kAnyErrorCode, 1143},
    {409, 9, 1135},
    {409, 31, 1005},
};
constexpr StatusRow kWholeTreeRows[] = {
    {404, kAnyErrorCode, 1106},
    {409, 31, 1005},
};

}  // namespace

// Posts the name and extension as a form to the parent folder's path and takes the new id from the
// reply. extension is a character passed as an int; a value for which characterText yields no text
// is refused before anything is sent.
int Transmission::newOfficeFile(std::string* newFileId, const char* sessionId, const char* parentFolderId,
                                const char* fileName, int extension) {
    if (newFileId == nullptr || !present(sessionId) || !present(parentFolderId) || !present(fileName) ||
        characterText(extension).empty()) {
        return kErrBadArgument;
    }
    return guarded([&] {
        FormText body;
        // addText reports a result, unlike the add used for the extension. A name it cannot take
        // ends the method here, before the request is built.
        const int rc = body.addText("file_name", fileName);
        if (rc != kOk) return rc;
        body.add("extension", characterText(extension));
        EndpointRequest request =
            sessionRequest("newOfficeFile", "POST", servicepaths::kOfficeNewEditIdPath,
                           pathFor(servicepaths::kOfficeNewEditIdPath, {parentFolderId}), sessionId, ReportShape::B);
        // The request holds only a pointer to the form text, so body must stay alive and unchanged
        // until callAndRead has returned.
        request.body = &body.text();
        request.statusMap.parts = {kNewOfficeRows, kOfficeRows, kCommonStatusRows};
        return callAndRead(*this, request, [&](const EndpointReply& reply) {
            return parseNewOfficeFileXml(newFileId, reply.body.c_str());
        });
    });
}

// The three outputs can be written even when the method returns a refusal, because the body is
// scanned after a failed status too. A caller must go by the result code and not by whether
// editUrl or nickname is filled.
int Transmission::editOfficeFile(std::string* editUrl, std::string* nickname, int* reEdit, const char* sessionId,
                                 const char* fileId, int editType) {
    if (editUrl == nullptr || nickname == nullptr || reEdit == nullptr || !present(sessionId) || !present(fileId) ||
        characterText(editType).empty()) {
        return kErrBadArgument;
    }
    return guarded([&] {
        FormText query;
        query.add("edit_type", characterText(editType));
        EndpointRequest request = sessionRequest(
            "editOfficeFile", "GET", servicepaths::kOfficeEditIdPath,
            pathFor(servicepaths::kOfficeEditIdPath, {fileId}) + "?" + query.text(), sessionId, ReportShape::B);
        request.statusMap.parts = {kEditOfficeRows, kOfficeRows, kCommonStatusRows};
        // A refusal's body names the user holding the document: it is read
        // whatever the status.
        EndpointReply reply;
        // callEndpoint is called directly so that the reply is still at hand after a refusal; rc
        // holds the result mapped from the status until the scan below.
        int rc = callEndpoint(request, &reply);
        // With an empty body there is nothing to scan: the outputs stay untouched and rc stands as
        // callEndpoint returned it.
        if (!reply.body.empty()) {
            const int scanned = parseEditOfficeFileXml(editUrl, nickname, reEdit, reply.body.c_str());
            // A failed scan replaces rc, but a successful one does not clear it. A 409 with error
            // code 83 and a readable body still returns 1196, with the outputs as the parser left
            // them.
            if (scanned != kOk) rc = scanned;
        }
        return rc;
    });
}

int Transmission::getPreviewList(PageList* pageList, char* nextPage, const char* sessionId, const char* fileId,
                                 unsigned int limit, int offset) {
    // limit is unsigned, so a negative number passed by a caller arrives as a very large one and
    // fails the upper bound: -1 is refused just as 101 is.
    if (pageList == nullptr || nextPage == nullptr || !present(sessionId) || !present(fileId) || limit < 1 ||
        limit > kMaxPreviewPages) {
        return kErrBadArgument;
    }
    return guarded([&] {
        FormText query;
        // limit is known to lie between 1 and 100 by now and is written as it is. offset has not
        // been checked and goes through nonNegativeText.
        query.add("limit", std::to_string(limit)).add("offset", nonNegativeText(offset));
        EndpointRequest request = sessionRequest(
            "getPreviewList", "GET", servicepaths::kPreviewIdDownloadPath,
            pathFor(servicepaths::kPreviewIdDownloadPath, {fileId}) + "?" + query.text(), sessionId, ReportShape::B);
        request.statusMap.parts = {kPreviewRows, kSyncFolderRows, kCommonStatusRows};
        return callAndRead(*this, request, [&](const EndpointReply& reply) {
            return parsePreviewListXml(pageList, nextPage, reply.body.c_str());
        });
    });
}

int Transmission::getAllFileList(FileList* fileList, int64_t* totalCount, const LoginData* loginData,
                                 const char* sessionId, const char* folderId, const char* orderBy, int limit,
                                 int64_t offset, const char* kind, const char* fromDateTime, const char* toDateTime,
                                 int secretDisable, int viewOnlyDisable, int filePlacementViewOnlyDisable) {
    if (loginData == nullptr || !present(sessionId)) return kErrBadArgument;
    return guarded([&] {
        FormText query = recursiveListQuery(orderBy, limit, offset, kind, fromDateTime, toDateTime, secretDisable,
                                            viewOnlyDisable, filePlacementViewOnlyDisable);
        // Added on top of the query shared with getSecuritybackupAllFileList, which sends it
        // without this parameter.
        query.add("sync_root_disable", "0");
        // The reported path and the sent path both depend on folderId and must be changed
        // together. The suffix already ends in a question mark, so the query text follows
        // directly.
        EndpointRequest request = sessionRequest(
            "getAllFileList", "GET",
            present(folderId) ? servicepaths::kFolderIdAllListPath : servicepaths::kFolderAllListPath,
            folderPath(servicepaths::kFolderPath, folderId, "/all_list?") + query.text(), sessionId, ReportShape::B);
        request.statusMap.parts = {kWholeTreeRows, kSyncFolderRows, kCommonStatusRows};
        return callAndRead(*this, request, [&](const EndpointReply& reply) {
            // The reader must fill the list it is handed by readCountedList, not the captured
            // fileList.
            return readCountedList(fileList, totalCount, reply, [&](FileList* list, const char* body) {
                const int rc = parseAllFileListXml(list, body);
                if (rc != kOk) return rc;
                // Runs only after a successful parse and sets the login's account id on each item,
                // replacing whatever the parser may have put there. An empty list passes through
                // and still gives kOk.
                for (const auto& item : *list) item->setAccountId(loginData->getAccountId());
                return kOk;
            });
        });
    });
}

}  // namespace tenmori
