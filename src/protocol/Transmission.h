#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "protocol/Endpoint.h"
#include "protocol/HttpMessage.h"
#include "protocol/HttpStream.h"
#include "protocol/RequestHeaderInfo.h"
#include "protocol/RequestReport.h"
#include "protocol/ResponseHeaderInfo.h"

namespace tenmori {

class AddressGroupList;
class AddressList;
class AutoDeleteFileList;
class AutoDeleteMailNoticeList;
class AutoDeleteNoticeSetData;
class AutoDeleteSetData;
class BackupFileList;
class BinaryData;
class ClientData;
class ConnectSettings;
class ErrorInfo;
class FileData;
class FileList;
class HistoryData;
class ImageAuthData;
class LoginData;
class MyNumberAuthList;
class MyNumberEmployeeCSVDownloadData;
class MyNumberEmployeeCsvList;
class MyNumberEmployeeDetailData;
class MyNumberEmployeeImportCSVErrorList;
class MyNumberEmployeeList;
class MyNumberEmployeeTatsuzinDataCSVDownloadResponse;
class MyNumberRequestData;
class MyNumberRequestDetailList;
class MyNumberRequestList;
class MyNumberTargetList;
class NoticeList;
class PageList;
class RestorePointList;
class SyncFolderMemberIdList;
class SyncFolderNoticeList;
class SyncFolderSettingData;
class TagList;
class TerminalList;

// The client object of one API call: the shared connection settings and
// client data every request of the call is built from (both borrowed), the
// request pipeline and one member function per REST endpoint.
//
// Every endpoint runs one sequence (`callEndpoint`): build the URL on the
// service host of the connection's service type, fill and write the request
// headers, set the body, open the stream (proxy, TLS, read timeout), read the
// body, read the response headers, map the status and the service's error
// code to a result code, and on 200 hand the body to the endpoint.
class Transmission {
public:
    // Records the settings' service type for the request headers.
    Transmission(ConnectSettings* connectSettings, ClientData* clientData);
    ~Transmission();
    Transmission(const Transmission&) = delete;
    Transmission& operator=(const Transmission&) = delete;

    ConnectSettings* getConnectSettings() const { return connectSettings_; }
    ClientData* getClientData() const { return clientData_; }

    // Empty steps around each try of an API call; both return 0.
    int open(const char* apiPath, const char* method, const char* url);
    int close();

    // --- pipeline steps (0 or a result code; failures are reported once) ---

    // "https://" + the service host + `pathAndQuery`. 0 with a null URL when
    // the text is not a URL (making the request then fails with 1078); 9004.
    int urlCreateWithString(std::unique_ptr<RequestUrl>* url, const char* pathAndQuery, const char* apiPath,
                            const char* method, ErrorInfo* errorInfo = nullptr);
    // Writes the record and the fixed fields into the request, in order:
    // User-Agent, Content-Type, X-QVD-Company-id, X-QVD-Service-id,
    // X-QVD-Session-id, X-QVD-Terminal-auth-id, X-QVD-Autobackup-id,
    // X-QVD-File-Offset, X-QVD-File-Size, X-QVD-Filepart-Size. The X-QVD
    // fields go only to the configured service hosts. 9005 for a null
    // argument or a value with a line break.
    int setRequestHeaderFields(HttpRequestMessage* request, const RequestHeaderInfo* info);
    // Sets exactly `length` bytes as the body. The bytes are borrowed: they
    // must stay unchanged until the request has been sent. 9005.
    int sendRequestData(HttpRequestMessage* request, const char* bytes, size_t length, const char* apiPath,
                        const char* method, const char* url);
    // Makes and opens the stream: proxy by the connection's proxy mode and
    // service type, TLS, the read timeout. 1079, 1080, 1084, 1086.
    int createReadStream(std::unique_ptr<HttpStream>* stream, const HttpRequestMessage* request, int timeoutSeconds,
                         const RequestLabel& label);
    // Waits for the response header (status known before the body). 1081 and the stream failures.
    int waitForResponse(HttpStream* stream, const RequestLabel& label);
    // One read pass of at most `maxBytes`; a zero byte is written behind the
    // bytes read (`destination` holds maxBytes + 1). 0 (count 0: end) or 1081.
    int readResponseData(HttpStream* stream, char* destination, size_t maxBytes, uint64_t* count, int timeoutSeconds,
                         const RequestLabel& label);
    // The whole body into *body. 0, 1081 (nothing of the body kept), 9004.
    int mallocReadResponseData(std::string* body, HttpStream* stream, int timeoutSeconds, const RequestLabel& label);
    // Fills `info` from the response; a 401 with error code 3 clears the
    // connection's account id. 9005, 9004.
    int getResponseHeaderFields(const ResponseMessage* response, ResponseHeaderInfo* info, const RequestLabel& label);
    // "dvo-zar-client/<version> (OKT varn; <system> <system version>; [<width>x<height>])". 9005 for a null buffer.
    int makeUserAgent(std::string* buffer);
    // The NFC form of `text`, percent-encoded, appended to *destination.
    static int getSendEncodedData(std::string* destination, const char* text);

    // --- the call sequence -----------------------------------------------------

    // Runs one request. 0 for a 200 response (its headers and body in
    // *reply, or the body given to the request's writer), else the pipeline
    // failure or the mapped status, reported in the request's shape.
    int callEndpoint(const EndpointRequest& request, EndpointReply* reply);

    // --- endpoints ---------------------------------------------------------------
    //
    // One member function per endpoint, each defined in the source file its
    // section names. Every one returns 0 or a result code: 9005 for a missing
    // required argument (a null record, a null or empty required text) before
    // anything is sent, a pipeline failure, the endpoint's mapped status, or
    // its scanner's result. Values placed in paths, queries and form bodies are
    // percent-encoded (ids the service issues keep their bytes); free text the
    // user typed is NFC-normalised first; optional texts are sent empty when
    // null; a negative limit is sent as 0 and a negative offset as an empty
    // value. Out values are written on success only unless said otherwise.

    // Session and terminal (TransmissionSession.cpp)

    // Logs in without a session. On 200 the reply's session id goes into
    // `loginData` (also when the reply is then refused), the reply is scanned
    // into it and its account id becomes the connection's current account.
    // A refused login maps to 1001-1010, 3299, 3302-3304 or 1601; 1004 stores
    // the account's release and remaining times in `loginData`.
    int imageAuthLogin(LoginData* loginData, const char* loginId, const char* password, const char* imageId,
                       const char* imageAnswer);
    // The captcha's image id and image URL.
    int imageAuthImageId(ImageAuthData* imageAuth);
    // The account information of the session into `loginData`.
    int getUserInfo(LoginData* loginData, const char* sessionId);
    // Ends the session on the service and clears the connection's account id.
    // 0 for every answer of the service but 503 (9006); a request that gets no
    // answer returns its failure and keeps the account id.
    int logout(const char* sessionId);
    // Whether the session is still valid. 0 with *loggedIn 1 (valid) or 0
    // (ended on the service, or a proxy's 407, logged as 1068); 1132 and 1133
    // with *loggedIn 0 when the terminal key is no longer valid or the account
    // is suspended; 9006 or 9003 with *loggedIn 0 for a 503 or an unexpected
    // status; a request that gets no answer returns its failure and leaves
    // *loggedIn as it was.
    int checkLogin(char* loggedIn, const char* sessionId);
    // Registers this computer with a terminal key; the issued terminal auth
    // id is stored in `connectSettings` for its current account.
    int authTerminal(ConnectSettings* connectSettings, const char* sessionId, const char* terminalKey);
    // The terminals registered for the account (a negative limit sends 0, a
    // negative offset an empty value).
    int getTerminalList(TerminalList* terminalList, const char* sessionId, int limit, int64_t offset);

    // Agreement and e-mail (TransmissionAgreement.cpp)

    // Accepts the terms of use; refreshes the nickname and registration state.
    int setAgreement(LoginData* loginData, const char* sessionId);
    // Registers an e-mail address; refreshes the nickname and the address.
    int setEmail(LoginData* loginData, const char* email, const char* sessionId);

    // Folder listing (TransmissionFileList.cpp)

    // Lists one folder ("" or null: the root) into `fileList`, every item
    // with the login's account id; the total count of the folder into
    // *totalCount (when given) and the list.
    int getFileList(FileList* fileList, int64_t* totalCount, const LoginData* loginData, const char* sessionId,
                    const char* folderId, const char* orderBy, const char* sortBy, int limit, int64_t offset,
                    const char* kind, const char* fromDateTime, const char* toDateTime, const char* fileTypes,
                    char filePlacementViewOnlyDisable, char ftpDisable, char syncRootDisable, char syncStopDisable,
                    char syncWithdrawalDisable, char syncPlanfreeDisable);

    // Storage (TransmissionStorage.cpp)

    // The id of the default folder `folderName` of `targetFolder` ("backup").
    int setUploadFolder(std::string* folderId, const char* sessionId, const char* folderName, const char* targetFolder,
                        ErrorInfo* errorInfo = nullptr);
    // The detail of one file or folder, with the login's account id.
    int getFileDetail(FileData* fileData, const LoginData* loginData, const char* sessionId, const char* fileId,
                      ErrorInfo* errorInfo = nullptr);
    // The detail and the preview image of one file.
    int getFileDetailInfo(FileData* fileData, BinaryData* image, const LoginData* loginData, const char* sessionId,
                          const char* fileId);
    // One page of a search. `targetFolderKinds`: '1' my, '2' group, '3'
    // backup folders; flags are sent as their low byte OR 0x30 ('0' or '1').
    int searchFile(FileList* fileList, int64_t* totalCount, const char* sessionId, const char* orderBy,
                   const char* sortBy, int limit, int64_t offset, const char* kind, const TagList* tagList,
                   const char* keyword, const char* fromDateTime, const char* toDateTime, const char* targetFolderKinds,
                   const char* targetFolderId, char secretFlag, char viewOnlyFlag, char filePlacementViewOnlyFlag,
                   const char* searchType, char targetFolderFlag, char ftpFlag, char syncRootFlag);
    // Deletes the items of the list (one at least).
    int deleteFile(const char* sessionId, const FileList* fileList);
    int renameFile(const char* sessionId, const char* fileId, const char* newName);
    // Adds or removes the tags of the list (one at least) on a file.
    int addTag(const char* sessionId, const char* fileId, const TagList* tagList);
    int deleteTag(const char* sessionId, const char* fileId, const TagList* tagList);
    // Moves the items of the list (one at least), or one item, into a folder.
    int moveFile(const char* sessionId, const char* folderId, const FileList* fileList);
    int moveFile(const char* sessionId, const char* folderId, const FileData* fileData);
    // Creates a folder; its id into *folderId. A negative atime or mtime sends
    // an empty value.
    int createFolder(std::string* folderId, const char* sessionId, const char* parentId, const char* folderName,
                     char existsFlag, const TagList* tagList, int64_t atime, int64_t mtime, char hiddenFlag,
                     ErrorInfo* errorInfo = nullptr);
    // The account's tags, appended to `tagList`.
    int getTagList(TagList* tagList, const char* sessionId, const char* orderBy, const char* sortBy);
    // Copies the items of the list (one at least), or one item, into a
    // folder. `overwrite`: '3' ask (3286 when the name exists), '2'
    // overwrite, '1' another name, '0' skip; 0 gives 9005.
    int copyFile(const char* sessionId, const char* folderId, const FileList* fileList, char overwrite);
    int copyFile(const char* sessionId, const char* folderId, const FileData* fileData, char overwrite);

    // Transfers in chunks (TransmissionTransfer.cpp)

    // One byte range of a stored file (part size 0: the whole file), its
    // thumbnail or preview (`imageSize` "thumb" or "preview"), or a former
    // generation (`generationNumber` above 0). Stored into `data` only when
    // the reply has a content type and its "X-QVD-File-Size" equals the bytes
    // received; otherwise 9003 and `data` is unchanged.
    int download(BinaryData* data, const char* sessionId, int64_t fileOffset, int64_t partSize, const char* fileId,
                 const char* imageSize, int generationNumber);
    // One chunk of a local file into a folder: the chunk starts at
    // `fileOffset` of a file of `fileSize` bytes. The stored file's id (on the
    // last chunk) into *fileId. `timeoutSeconds`: the read limit (120, 1800
    // for the last chunk).
    int upload(std::string* fileId, const char* sessionId, const char* folderId, int64_t fileOffset, int64_t fileSize,
               const char* fileName, const BinaryData* chunk, const TagList* tagList, int timeoutSeconds,
               ErrorInfo* errorInfo = nullptr);
    // Opens an automatic-backup run; the service's run id into *autobackupId.
    int autobackupStart(std::string* autobackupId, const char* sessionId, const char* clientAutobackupId,
                        const char* fromFolder, const char* toFolderId, int64_t backupFileCount, int64_t backupFileSize,
                        ErrorInfo* errorInfo = nullptr);
    // One chunk of one file of a run into the storage folder `folderId`.
    int autobackupUpload(std::string* fileId, const char* sessionId, const char* autobackupId, const char* folderId,
                         int64_t fileOffset, int64_t fileSize, const char* fileName, const char* relativePath,
                         int64_t atime, int64_t mtime, char hiddenFlag, const BinaryData* chunk, int timeoutSeconds,
                         ErrorInfo* errorInfo = nullptr);
    // Closes a run (`errorStatus` 0: completed) and updates `history` from the reply.
    int autobackupEnd(HistoryData* history, const char* sessionId, const char* autobackupId, char errorStatus,
                      ErrorInfo* errorInfo = nullptr);

    // Backup area (TransmissionBackupArea.cpp)

    // One byte range of a backed-up file as it was at `targetDate`, checked
    // as `download` checks.
    int autobackupDownload(BinaryData* data, const char* sessionId, int64_t fileOffset, int64_t partSize,
                           const char* fileId, const char* targetDate, ErrorInfo* errorInfo = nullptr);
    // The restore points of a backup folder.
    int getRestorePointList(RestorePointList* pointList, const char* sessionId, const char* folderId);
    // One page of the files of a backup folder at a restore point; entries
    // that exist below `destination` (when given) are marked.
    int getRestoreFileList(BackupFileList* fileList, const char* sessionId, const char* folderId,
                           const char* targetDate, int limit, int64_t offset, const char* destination,
                           ErrorInfo* errorInfo = nullptr);

    // Complete URLs outside the REST interface (TransmissionBinary.cpp)

    // Fetches a complete https URL outside the REST interface into `data`,
    // or, without `data`, into the file `path` (written to a temporary file
    // beside it and renamed into place; a failure leaves `path` as it was).
    int getBinary(BinaryData* data, const char* path, const char* url);

    // Notices: each adds at most a few notices to `noticeList`, never clears it (TransmissionNotice.cpp)

    int getMessage(NoticeList* noticeList, const char* sessionId);
    int getSharemessages(NoticeList* noticeList, const char* sessionId, int limit);
    // `showAlways` (its low byte): add the usage notice even below the threshold.
    int getUsage(NoticeList* noticeList, const char* sessionId, int showAlways);
    // The client version file at the https URL `url` (no session headers).
    // A missing file gives 1113; a URL that is not https 9003.
    int getUpdateNotice(NoticeList* noticeList, const char* url);
    int getOfficeLicenseNotice(NoticeList* noticeList, LoginData* loginData, const char* sessionId);
    int getOfficeUnassignedLicenseNotice(NoticeList* noticeList, LoginData* loginData, const char* sessionId);

    // Security area; with an `errorInfo`, a failed status is recorded there instead of logged (TransmissionSecurity.cpp)

    // instead of logged.
    int getSecuritybackupFileList(FileList* fileList, int64_t* totalCount, const char* sessionId, const char* folderId,
                                  const char* orderBy, const char* sortBy, int limit, int64_t offset, const char* kind,
                                  const char* fromDateTime, const char* toDateTime, const char* fileTypes,
                                  int ownerNames, ErrorInfo* errorInfo, int timeoutSeconds);
    // Without a file list only the total count is asked for.
    int getSecuritybackupAllFileList(FileList* fileList, int64_t* totalCount, const char* sessionId,
                                     const char* folderId, const char* orderBy, int limit, int64_t offset,
                                     const char* kind, const char* fromDateTime, const char* toDateTime,
                                     int secretDisable, int viewOnlyDisable, int filePlacementViewOnlyDisable);
    int deleteSecuritybackupFile(const char* sessionId, const FileData* fileData, ErrorInfo* errorInfo = nullptr);
    int deleteSecuritybackupFile(const char* sessionId, const FileList* fileList, ErrorInfo* errorInfo = nullptr);
    // `filepartSize` bytes from `fileOffset` (or an image of `imageSize`) into `data`.
    int downloadSecuritybackupFile(BinaryData* data, const char* sessionId, int64_t fileOffset, int64_t filepartSize,
                                   const char* fileId, const char* imageSize, const char* targetDate,
                                   ErrorInfo* errorInfo = nullptr);
    int getSecuritybackupRestorePointList(RestorePointList* pointList, const char* sessionId, const char* folderId);
    // `localFolder` (optional): entries already present below it are marked.
    int getSecuritybackupRestoreFileList(BackupFileList* fileList, const char* sessionId, const char* folderId,
                                         const char* targetDate, int limit, int64_t offset, const char* localFolder,
                                         ErrorInfo* errorInfo = nullptr);
    // An item of the user's own automatic-backup folder without an account
    // id in the reply gets the login's account id.
    int getSecuritybackupFileDetail(FileData* fileData, const LoginData* loginData, const char* sessionId,
                                    const char* fileId, ErrorInfo* errorInfo = nullptr);
    int getSecuritybackupFileDetailInfo(FileData* fileData, BinaryData* image, const LoginData* loginData,
                                        const char* sessionId, const char* fileId);

    // Office documents, preview pages and the whole-tree listing (TransmissionOffice.cpp)

    // `extension`: '0' Word, '1' Excel, '2' PowerPoint.
    int newOfficeFile(std::string* newFileId, const char* sessionId, const char* parentFolderId, const char* fileName,
                      int extension);
    // The outputs are also filled from the body of a refusal (the nickname
    // of the user holding the document).
    int editOfficeFile(std::string* editUrl, std::string* nickname, int* reEdit, const char* sessionId,
                       const char* fileId, int editType);
    // `limit`: 1 to 100 pages.
    int getPreviewList(PageList* pageList, char* nextPage, const char* sessionId, const char* fileId,
                       unsigned int limit, int offset);
    // Without a file list only the total count is asked for.
    int getAllFileList(FileList* fileList, int64_t* totalCount, const LoginData* loginData, const char* sessionId,
                       const char* folderId, const char* orderBy, int limit, int64_t offset, const char* kind,
                       const char* fromDateTime, const char* toDateTime, int secretDisable, int viewOnlyDisable,
                       int filePlacementViewOnlyDisable);

    // Auto-delete: status list, its CSV, rules and mail notices (TransmissionAutoDelete.cpp)

    // Without a file list only the total count is asked for.
    int getAutoDeleteList(FileList* fileList, int64_t* totalCount, const char* sessionId, const char* folderId,
                          int limit, int64_t offset, int autoDeleteType, int yearsLimit);
    // Without `requestId` a new CSV job starts and its file name and request
    // id are returned; with one the job is confirmed and the outs stay.
    int writeAutoDeleteListCsv(std::string* fileName, std::string* requestIdOut, const char* requestId,
                               const char* sessionId, const char* folderId);
    int downloadZIPForAuto_delete(BinaryData* data, const char* sessionId);
    int csvUpdate(std::string* status, std::string* errorStatus, const char* sessionId, const char* requestId);
    // `formBody`: the request's form text, sent as it is.
    int getAutoDeleteDetailList(AutoDeleteFileList* fileList, const char* sessionId, const char* formBody);
    // More files than the contract allows give 3274 (no log line).
    int setAutoDeleteData(const AutoDeleteSetData* setData, const char* sessionId);
    int getAutoDeleteMailNoticeList(AutoDeleteMailNoticeList* noticeList, const char* sessionId, const char* orderBy,
                                    const char* sortBy, int limit, int64_t offset);
    int setAutoDeleteNoticeData(const AutoDeleteNoticeSetData* noticeData, const char* sessionId);

    // Address book (TransmissionAddressBook.cpp)

    // An existing group of that name gives 3282 (no log line).
    int addGroupName(std::string* groupId, const char* sessionId, const char* groupName);
    // `xml`: an address entry as made by makeAddressXml, sent byte for byte.
    int addAddressName(const char* sessionId, const char* xml);
    int getAddressGroupList(AddressGroupList* groupList, const char* sessionId, const char* orderBy, const char* sortBy,
                            int limit, int64_t offset);
    // `filter` and `groupId` (optional) narrow the list; without them no pair is sent.
    int getAddressList(AddressList* addressList, const char* sessionId, const char* orderBy, const char* sortBy,
                       int limit, int64_t offset, const char* filter, const char* groupId);

    // Sync folders (TransmissionSyncFolder.cpp)

    int checkSyncFolderMemberId(std::string* accountId, const char* loginId, const char* email, const char* sessionId);
    int getSyncFolderMemberIdHistory(SyncFolderMemberIdList* memberList, const char* sessionId, const char* orderBy,
                                     const char* sortBy, int limit, int64_t offset);
    int createSyncFolder(const SyncFolderSettingData* setting, const char* sessionId, std::string* newFolderId);
    int getSyncFolderDetail(SyncFolderSettingData* setting, const char* sessionId, const char* fileId);
    // The folder is named by the setting's file id.
    int editSyncFolder(const SyncFolderSettingData* setting, const char* sessionId);
    int deleteSyncFolder(const char* fileId, const char* sessionId);
    int withdrawalFromSyncFolder(const char* fileId, const char* sessionId);
    int getSyncFolderNotice(SyncFolderNoticeList* noticeList, const char* sessionId);

    // MyNumber: handling authorities and collection requests (TransmissionMyNumberRequest.cpp)

    // One page of the contract's users with their handling authority (limit
    // 0: all). A negative limit counts as 0, a negative offset is sent empty.
    int getMyNumberAuthList(MyNumberAuthList* authList, const char* sessionId, int limit, int64_t offset);
    // Sends the changed authorities of the list: "release" for a user who
    // holds it now, "allocation" for one who does not. 9005 when no user is changed.
    int setMyNumberAuth(const MyNumberAuthList* authList, const char* sessionId);
    // One page of collection requests; "title" only for a non-empty title.
    int getMyNumberRequestList(MyNumberRequestList* requestList, const char* sessionId, const char* orderBy,
                               const char* sortBy, int limit, int64_t offset, const char* title);
    // One request with one page of its target employees.
    int getMyNumberRequestDetailList(MyNumberRequestDetailList* detailList, const char* sessionId,
                                     const char* requestId, int limit, int64_t offset, const char* orderBy,
                                     const char* sortBy, const char* filter);
    // A new request password for one target employee.
    int resetMyNumberRequestPassword(const char* sessionId, const char* requestId, const char* employeeId);
    // One page of the employees a request may target.
    int getMyNumberTargetList(MyNumberTargetList* targetList, const char* sessionId, int limit, int64_t offset);
    // Creates a request (title, purpose, targets, period, comment).
    int addMyNumberRequestData(const MyNumberRequestData* requestData, const char* sessionId);
    // Changes a request's targets, period and comment (title and purpose stay).
    int editMyNumberRequestData(const MyNumberRequestData* requestData, const char* sessionId, const char* requestId);
    // Cancels a request.
    int deleteMyNumberRequestData(const char* sessionId, const char* requestId);

    // MyNumber: employees and their files (TransmissionMyNumberEmployee.cpp)

    // One page (limit 0: all) of employees and family members matching the
    // search texts; a null text is sent empty, but a null from or to date
    // leaves its pair out.
    int getMyNumberEmployeeList(MyNumberEmployeeList* employeeList, const char* sessionId, const char* orderBy,
                                const char* sortBy, int limit, int64_t offset, const char* controlType,
                                const char* controlNumber, const char* department, const char* lastName,
                                const char* firstName, const char* lastNameKana, const char* firstNameKana,
                                const char* address, const char* mynumberStatus, const char* mynumberFileStatus,
                                const char* identityFileStatus, const char* fromDate, const char* toDate,
                                const char* mynumberDisable, const char* familyMynumberDisable,
                                const char* listDisable);
    // One employee's record with family members and files.
    int getMyNumberEmployeeDetail(MyNumberEmployeeDetailData* employee, const char* sessionId, const char* employeeId,
                                  const char* mynumberDisable, const char* familyMynumberDisable,
                                  const char* requestId);
    // Registers a new employee with family members (no number, no files).
    int addMyNumberEmployeeData(const MyNumberEmployeeDetailData* employee, const char* sessionId);
    // Changes an employee: texts, individual numbers, attachments (stored
    // ones by id, new local files read from disk while the body is sent) and
    // family members, as one multipart body. 9005 without an employee id.
    int editMyNumberEmployee(const MyNumberEmployeeDetailData* employee, const char* sessionId);
    // Approves ("1"), refuses ("2") or sends back ("0", with a comment) an entry.
    int setMyNumberEmployeeApproveStatus(const char* sessionId, const char* decision, const char* remandComment,
                                         const char* requestId, const char* employeeId);
    int deleteMyNumberEmployee(const char* sessionId, const char* employeeId);
    // The individual number of an employee (id type "1") or a family member
    // ("2") into *myNumber; the reply's copy is wiped.
    int getMyNumber(std::string* myNumber, const char* id, const char* sessionId, const char* idType);
    // The bytes of an attached file; only a complete reply is kept.
    int downloadMyNumberFile(BinaryData* data, const char* fileId, const char* sessionId);
    // Up to `limit` (1 to 100) preview pages of an attached file from
    // `offset`; *nextPage 1 when more follow.
    int getMyNumberPreviewList(PageList* pageList, char* nextPage, const char* sessionId, const char* fileId,
                               uint32_t limit, int32_t offset);

    // MyNumber: CSV import and output (TransmissionMyNumberCsv.cpp)

    // Uploads the employee CSV at `path`, whole and streamed from the disk,
    // under its last path component (NFC). Rows the service refuses go into
    // `errorList` (3257); more rows than it takes give 3258; a file that
    // cannot be opened 1107.
    int importMyNumberEmployeeCSV(const char* path, const char* sessionId,
                                  MyNumberEmployeeImportCSVErrorList* errorList);
    // The CSV columns the service offers.
    int getMyNumberEmployeeCSVList(MyNumberEmployeeCsvList* csvList, const char* sessionId);
    // The CSV output, saved into `received` exactly as served.
    int downloadMyNumberEmployeeCsv(BinaryData* received, const MyNumberEmployeeCSVDownloadData* output,
                                    const char* sessionId);
    // The tax-package output: with export warning "1" the data check (warnings
    // and request id into `checkResponse`; a refused control number into
    // *controlNumber), else the encrypted export into `received`.
    int downloadMyNumberEmployeeCsvTatsuzinData(BinaryData* received, const MyNumberEmployeeCSVDownloadData* output,
                                                const char* sessionId,
                                                MyNumberEmployeeTatsuzinDataCSVDownloadResponse* checkResponse,
                                                std::string* controlNumber);

private:
    void reportStatus(const EndpointRequest& request, int result, const ResponseHeaderInfo& header, const char* url);
    void reportOwnStep(const EndpointRequest& request, int result, const char* url, int line);

    ConnectSettings* connectSettings_;
    ClientData* clientData_;
};

}  // namespace tenmori
