#pragma once

// API operations of the MyNumber module: handling authorities, collection
// requests, employees with their families and attached files, individual
// numbers, the employee CSV import and the CSV outputs (plain, or for the
// tax package). Each is one call of the frame (api/ApiCall.h) around one
// MyNumber endpoint of `Transmission`; CS and CD are the caller's
// `ConnectSettings` and `ClientData` (required).
//
// A required pointer or text that is missing, an authority list without
// entries, a preview page count outside 1 to 100, or the missing outputs of
// the chosen tax-package mode give 9005 before anything is read or sent. The
// service's MyNumber refusals come back as the endpoints map them. Nothing
// here writes a log line, so no individual number reaches the log from this
// layer.

#include <cstdint>
#include <string>

#include "api/ApiCall.h"

namespace tenmori {
class BinaryData;
class ClientData;
class ConnectSettings;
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
class PageList;
}  // namespace tenmori

namespace tenmori::api {

// --- handling authorities and collection requests --------------------------------

// One page of the contract's users with their handling authority (limit 0: all).
int getMyNumberAuthList(MyNumberAuthList* authList, ConnectSettings* connectSettings, ClientData* clientData,
                        const char* sessionId, int limit, int64_t offset);

// Sends the changed authorities of the list (one entry at least) as grants
// and withdrawals.
int setMyNumberAuth(const MyNumberAuthList* authList, ConnectSettings* connectSettings, ClientData* clientData,
                    const char* sessionId);

// One page of collection requests; the title (optional) narrows them.
int getMyNumberRequestList(MyNumberRequestList* requestList, ConnectSettings* connectSettings, ClientData* clientData,
                           const char* sessionId, const char* orderBy, const char* sortBy, int limit, int64_t offset,
                           const char* title);

// One request with one page of its target employees; `filter` narrows them
// by status.
int getMyNumberRequestDetailList(MyNumberRequestDetailList* detailList, ConnectSettings* connectSettings,
                                 ClientData* clientData, const char* sessionId, const char* requestId, int limit,
                                 int64_t offset, const char* orderBy, const char* sortBy, const char* filter);

// A new request password for one target employee of a request.
int resetMyNumberRequestPassword(ConnectSettings* connectSettings, ClientData* clientData, const char* sessionId,
                                 const char* requestId, const char* employeeId);

// One page of the employees a request may target.
int getMyNumberTargetList(MyNumberTargetList* targetList, ConnectSettings* connectSettings, ClientData* clientData,
                          const char* sessionId, int limit, int64_t offset);

// Creates a collection request.
int addMyNumberRequestData(const MyNumberRequestData* requestData, ConnectSettings* connectSettings,
                           ClientData* clientData, const char* sessionId);

// Changes a request's targets, period and comment.
int editMyNumberRequestData(const MyNumberRequestData* requestData, ConnectSettings* connectSettings,
                            ClientData* clientData, const char* sessionId, const char* requestId);

// Cancels a request.
int deleteMyNumberRequestData(ConnectSettings* connectSettings, ClientData* clientData, const char* sessionId,
                              const char* requestId);

// --- employees, numbers and files ------------------------------------------------

// One page of employees and family members; absent filters are sent empty,
// absent dates left out; the three flags are "mynumber_disable",
// "family_mynumber_disable" and "list_disable".
int getMyNumberEmployeeList(MyNumberEmployeeList* employeeList, ConnectSettings* connectSettings,
                            ClientData* clientData, const char* sessionId, const char* orderBy, const char* sortBy,
                            int limit, int64_t offset, const char* controlType, const char* controlNumber,
                            const char* department, const char* lastName, const char* firstName,
                            const char* lastNameKana, const char* firstNameKana, const char* address,
                            const char* mynumberStatus, const char* mynumberFileStatus, const char* identityFileStatus,
                            const char* fromDate, const char* toDate, const char* mynumberDisable,
                            const char* familyMynumberDisable, const char* listDisable);

// One employee with families and files.
int getMyNumberEmployeeDetail(MyNumberEmployeeDetailData* employee, ConnectSettings* connectSettings,
                              ClientData* clientData, const char* sessionId, const char* employeeId,
                              const char* mynumberDisable, const char* familyMynumberDisable, const char* requestId);

// Registers a new employee with family members.
int addMyNumberEmployeeData(const MyNumberEmployeeDetailData* employee, ConnectSettings* connectSettings,
                            ClientData* clientData, const char* sessionId);

// Changes an employee: texts, numbers, attachments and family members.
int editMyNumberEmployee(const MyNumberEmployeeDetailData* employee, ConnectSettings* connectSettings,
                         ClientData* clientData, const char* sessionId);

// Approves ("1"), refuses ("2") or sends back ("0") an employee's entry
// within a collection request; the remand comment (optional) is sent only
// when not empty.
int setMyNumberEmployeeApproveStatus(ConnectSettings* connectSettings, ClientData* clientData, const char* sessionId,
                                     const char* decision, const char* remandComment, const char* requestId,
                                     const char* employeeId);

// Deletes an employee.
int deleteMyNumberEmployee(ConnectSettings* connectSettings, ClientData* clientData, const char* sessionId,
                           const char* employeeId);

// The individual number of an employee (id type "1") or a family member ("2").
int getMyNumber(std::string* myNumber, const char* id, ConnectSettings* connectSettings, ClientData* clientData,
                const char* sessionId, const char* idType);

// The bytes of an attached file.
int downloadMyNumberFile(BinaryData* data, const char* fileId, ConnectSettings* connectSettings, ClientData* clientData,
                         const char* sessionId);

// Up to `pageCount` (1 to 100) preview pages of an attached file from
// `offset`; *nextPage 1 when more follow.
int getMyNumberPreviewList(PageList* pageList, char* nextPage, ConnectSettings* connectSettings, ClientData* clientData,
                           const char* sessionId, const char* fileId, int pageCount, int offset);

// --- CSV import and outputs ------------------------------------------------------

// Imports the employee CSV at `path` under its last path component, whole
// and streamed from the disk (never cut, so no row is lost or imported
// halved): a missing file gives 1106, one that cannot be opened 1107. Rows
// the service refuses go into `errorList` (3257); more rows than it takes
// give 3258.
int importMyNumberEmployeeCSV(const char* path, ConnectSettings* connectSettings, ClientData* clientData,
                              const char* sessionId, MyNumberEmployeeImportCSVErrorList* errorList);

// The CSV columns the service offers, in their saved order.
int getMyNumberEmployeeCSVList(MyNumberEmployeeCsvList* csvList, ConnectSettings* connectSettings,
                               ClientData* clientData, const char* sessionId);

// The plain CSV output into `received`, as served.
int downloadMyNumberEmployeeCsv(BinaryData* received, const MyNumberEmployeeCSVDownloadData* output,
                                ConnectSettings* connectSettings, ClientData* clientData, const char* sessionId);

// The tax-package output in one of two modes, chosen by the output's export
// warning:
//   "1" (check): the warnings and the check's request id into `checkResponse`,
//       the control number of a record the service cannot take into
//       *controlNumber; both required; `received` is not used;
//   other (download): the encrypted file into `received` (required); the two
//       check outputs are not used.
int downloadMyNumberEmployeeCsvTatsuzinData(const MyNumberEmployeeCSVDownloadData* output,
                                            ConnectSettings* connectSettings, ClientData* clientData,
                                            const char* sessionId,
                                            MyNumberEmployeeTatsuzinDataCSVDownloadResponse* checkResponse,
                                            std::string* controlNumber, BinaryData* received);

}  // namespace tenmori::api
