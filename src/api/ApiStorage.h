#pragma once

// API operations on the online storage outside the security area. Each is
// one call of the frame (api/ApiCall.h) around one endpoint of
// `Transmission`; CS and CD are the caller's `ConnectSettings` and
// `ClientData` (required). A required pointer or text that is missing, a
// list without items, a zero flag character where one is required, a
// negative byte offset or part size, or a page count outside 1 to 100 give
// 9005 before anything is sent. The service's refusals come back as the
// endpoint maps them (1106: not found).

#include <cstdint>
#include <string>

#include "api/ApiCall.h"

namespace tenmori {
class BinaryData;
class ClientData;
class ConnectSettings;
class ErrorInfo;
class FileData;
class FileList;
class LoginData;
class PageList;
class TagList;
}  // namespace tenmori

namespace tenmori::api {

// One page of a folder ("" or null: the storage root) into `fileList`, every
// item with the login's account id; the number of items the folder holds into
// *totalCount (optional) and the list. A limit below 0 is sent as 0, an offset
// below 0 as an empty value; one "file_type[]" per character of `fileTypes`;
// the six flags are '0' or '1'.
int getFileList(FileList* fileList, int64_t* totalCount, ConnectSettings* connectSettings, ClientData* clientData,
                const LoginData* loginData, const char* sessionId, const char* folderId, const char* orderBy,
                const char* sortBy, int limit, int64_t offset, const char* kind, const char* fromDateTime,
                const char* toDateTime, const char* fileTypes, char filePlacementViewOnlyDisable, char ftpDisable,
                char syncRootDisable, char syncStopDisable, char syncWithdrawalDisable, char syncPlanfreeDisable);

// The detail of one item, with the login's account id. With `errorInfo` a
// failure is recorded there (status, service error code, errno).
int getFileDetail(FileData* fileData, ConnectSettings* connectSettings, ClientData* clientData,
                  const LoginData* loginData, const char* sessionId, const char* fileId,
                  ErrorInfo* errorInfo = nullptr);

// The detail of one item and its preview image.
int getFileDetailInfo(FileData* fileData, BinaryData* image, ConnectSettings* connectSettings, ClientData* clientData,
                      const LoginData* loginData, const char* sessionId, const char* fileId);

// `getFileDetail`, and where the storage does not know the item (1106) the
// detail of the security area's item of that id.
int getFileOrSecuritybackupFileDetail(FileData* fileData, ConnectSettings* connectSettings, ClientData* clientData,
                                      const LoginData* loginData, const char* sessionId, const char* fileId,
                                      ErrorInfo* errorInfo = nullptr);

// One byte range of a file (part size 0: the whole file). A generation number
// above 0 asks for that generation; otherwise `imageSize` (optional) asks for
// the thumbnail or preview image.
int download(BinaryData* data, ConnectSettings* connectSettings, ClientData* clientData, const char* sessionId,
             int64_t fileOffset, int64_t partSize, const char* fileId, const char* imageSize, int generationNumber);

// One page of a search and the number of matches. `tagList` (optional) holds
// the tags to match; `targetFolders` one character per area ('1' my folder,
// '2' group folders, '3' backup folders); the flags are 0 or 1.
int searchFile(FileList* fileList, int64_t* totalCount, ConnectSettings* connectSettings, ClientData* clientData,
               const char* sessionId, const char* orderBy, const char* sortBy, int limit, int64_t offset,
               const char* kind, const TagList* tagList, const char* keyword, const char* fromDateTime,
               const char* toDateTime, const char* targetFolders, const char* targetFolderId, int secretDisable,
               int viewOnlyDisable, int filePlacementViewOnlyDisable, const char* searchType, int targetFolderDisable,
               int ftpDisable, int syncRootDisable);

// Deletes every item of the list (one at least) in one request, or one item.
int deleteFile(ConnectSettings* connectSettings, ClientData* clientData, const char* sessionId,
               const FileList* fileList);
int deleteFile(ConnectSettings* connectSettings, ClientData* clientData, const char* sessionId,
               const FileData* fileData);

int renameFile(ConnectSettings* connectSettings, ClientData* clientData, const char* sessionId, const char* fileId,
               const char* newName);

// Adds or removes the tags of the list (one at least) on an item.
int addTag(ConnectSettings* connectSettings, ClientData* clientData, const char* sessionId, const char* fileId,
           const TagList* tagList);
int deleteTag(ConnectSettings* connectSettings, ClientData* clientData, const char* sessionId, const char* fileId,
              const TagList* tagList);

// Moves the items of the list (one at least), or one item, into a folder.
int moveFile(ConnectSettings* connectSettings, ClientData* clientData, const char* sessionId, const char* folderId,
             const FileList* fileList);
int moveFile(ConnectSettings* connectSettings, ClientData* clientData, const char* sessionId, const char* folderId,
             const FileData* fileData);

// Copies the items of the list (one at least), or one item, into a folder.
// `overwrite` (not 0) is the same-name choice: '0' skip, '1' keep both under
// a new name, '2' overwrite.
int copyFile(ConnectSettings* connectSettings, ClientData* clientData, const char* sessionId, const char* folderId,
             const FileList* fileList, char overwrite);
int copyFile(ConnectSettings* connectSettings, ClientData* clientData, const char* sessionId, const char* folderId,
             const FileData* fileData, char overwrite);

// Creates a folder (no tags, no times, not hidden); its id into *folderId.
// `existsFlag` 0 or 1 is sent as "exists_flg".
int createFolder(std::string* folderId, ConnectSettings* connectSettings, ClientData* clientData, const char* sessionId,
                 const char* parentId, const char* folderName, char existsFlag);

// The id of the default backup folder `folderName` (sent as the model
// number), which the service creates when it is missing. With `errorInfo` a
// failure is recorded there.
int setUploadFolder(std::string* folderId, ConnectSettings* connectSettings, ClientData* clientData,
                    const char* sessionId, const char* folderName, ErrorInfo* errorInfo = nullptr);

// The account's tags, appended to `tagList`.
int getTagList(TagList* tagList, ConnectSettings* connectSettings, ClientData* clientData, const char* sessionId,
               const char* orderBy = nullptr, const char* sortBy = nullptr);

// Creates an empty office document `fileName` in a folder; its id into
// *fileId. `extension` (not 0): '0' Word, '1' Excel, '2' PowerPoint.
int newOfficeFile(std::string* fileId, ConnectSettings* connectSettings, ClientData* clientData, const char* sessionId,
                  const char* parentId, const char* fileName, char extension);

// The link to edit a stored office document in the web browser, the nickname
// of the user editing it now and the re-edit flag. `editType` must not be 0.
int editOfficeFile(std::string* editUrl, std::string* nickname, int* reEdit, ConnectSettings* connectSettings,
                   ClientData* clientData, const char* sessionId, const char* fileId, char editType);

// Up to `pageCount` (1 to 100) preview pages of a file from page `offset`;
// *nextPage is set when more pages follow.
int getPreviewList(PageList* pageList, char* nextPage, ConnectSettings* connectSettings, ClientData* clientData,
                   const char* sessionId, const char* fileId, int pageCount, int offset);

// Every file and folder below a folder ("" or null: the root) with the total
// size, every item with the login's account id; the flags are 0 or 1.
int getAllFileList(FileList* fileList, int64_t* totalCount, ConnectSettings* connectSettings, ClientData* clientData,
                   const LoginData* loginData, const char* sessionId, const char* folderId, const char* orderBy,
                   int limit, int64_t offset, const char* kind, const char* fromDateTime, const char* toDateTime,
                   int secretDisable, int viewOnlyDisable, int filePlacementViewOnlyDisable);

}  // namespace tenmori::api
