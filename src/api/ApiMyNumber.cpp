/*
 * Checks the arguments of the My Number operations and runs each as one endpoint call through
 * `callWithRetries`. Most differ only in what they require: outputs and input records must be
 * non-null, ids that select something must also be non-empty, and optional filters pass through
 * unchecked. Several operations share a path and are told apart by the method. The CSV import
 * first looks for its file, and the Tatsuzin output chooses between two modes before the call.
 */
#include "api/ApiMyNumber.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstring>

#include "core/BinaryData.h"
#include "core/FileHelpers.h"
#include "core/MyNumberAuthList.h"
#include "core/MyNumberEmployeeCSVDownloadData.h"
#include "core/TextHelpers.h"
#include "protocol/MyNumberPaths.h"

namespace tenmori::api {
namespace {

using namespace mynumberpaths;

}  // namespace

// --- handling authorities and collection requests --------------------------------

int getMyNumberAuthList(MyNumberAuthList* authList, ConnectSettings* connectSettings, ClientData* clientData,
                        const char* sessionId, int limit, int64_t offset) {
    // The limit and offset are not examined here, so their range is left to the endpoint.
    if (!given(authList) || !canCall(connectSettings, clientData, sessionId)) return kErrBadArgument;
    return callWithRetries(connectSettings, clientData, {kAuthListPath, "GET"},
                           [&](Transmission& t) { return t.getMyNumberAuthList(authList, sessionId, limit, offset); });
}

int setMyNumberAuth(const MyNumberAuthList* authList, ConnectSettings* connectSettings, ClientData* clientData,
                    const char* sessionId) {
    // The null check has to come first, because the count is read through the pointer. An empty
    // list is refused, so a call that would set no authority never reaches the service.
    if (!given(authList) || authList->getCount() == 0 || !canCall(connectSettings, clientData, sessionId)) {
        return kErrBadArgument;
    }
    return callWithRetries(connectSettings, clientData, {kAuthPath, "POST"},
                           [&](Transmission& t) { return t.setMyNumberAuth(authList, sessionId); });
}

int getMyNumberRequestList(MyNumberRequestList* requestList, ConnectSettings* connectSettings, ClientData* clientData,
                           const char* sessionId, const char* orderBy, const char* sortBy, int limit, int64_t offset,
                           const char* title) {
    // The title is not part of the check: a null or empty one is allowed and handed on unchanged.
    if (!given(requestList) || !canCall(connectSettings, clientData, sessionId)) return kErrBadArgument;
    return callWithRetries(connectSettings, clientData, {kRequestListPath, "GET"}, [&](Transmission& t) {
        return t.getMyNumberRequestList(requestList, sessionId, orderBy, sortBy, limit, offset, title);
    });
}

int getMyNumberRequestDetailList(MyNumberRequestDetailList* detailList, ConnectSettings* connectSettings,
                                 ClientData* clientData, const char* sessionId, const char* requestId, int limit,
                                 int64_t offset, const char* orderBy, const char* sortBy, const char* filter) {
    // The request id is required since the path is that of a single request; the sort texts and
    // the filter may be missing.
    if (!given(detailList) || !canCall(connectSettings, clientData, sessionId) || !present(requestId)) {
        return kErrBadArgument;
    }
    return callWithRetries(connectSettings, clientData, {kRequestIdPath, "GET"}, [&](Transmission& t) {
        // The endpoint takes limit and offset before the sort texts here, unlike the request list
        // above, where they come after. Keep the two orders apart when copying a call.
        return t.getMyNumberRequestDetailList(detailList, sessionId, requestId, limit, offset, orderBy, sortBy, filter);
    });
}

int resetMyNumberRequestPassword(ConnectSettings* connectSettings, ClientData* clientData, const char* sessionId,
                                 const char* requestId, const char* employeeId) {
    // `present` takes both ids at once and fails if either is null or empty, so a reset cannot go
    // out without naming the employee.
    if (!canCall(connectSettings, clientData, sessionId) || !present(requestId, employeeId)) return kErrBadArgument;
    return callWithRetries(connectSettings, clientData, {kPasswordResetPath, "POST"}, [&](Transmission& t) {
        return t.resetMyNumberRequestPassword(sessionId, requestId, employeeId);
    });
}

int getMyNumberTargetList(MyNumberTargetList* targetList, ConnectSettings* connectSettings, ClientData* clientData,
                          const char* sessionId, int limit, int64_t offset) {
    // The list must exist, but nothing here asks it to be empty or clears it before the call.
    if (!given(targetList) || !canCall(connectSettings, clientData, sessionId)) return kErrBadArgument;
    return callWithRetries(connectSettings, clientData, {kTargetListPath, "GET"}, [&](Transmission& t) {
        return t.getMyNumberTargetList(targetList, sessionId, limit, offset);
    });
}

int addMyNumberRequestData(const MyNumberRequestData* requestData, ConnectSettings* connectSettings,
                           ClientData* clientData, const char* sessionId) {
    // Only a null record is caught; missing fields inside it are not noticed at this level.
    if (!given(requestData) || !canCall(connectSettings, clientData, sessionId)) return kErrBadArgument;
    return callWithRetries(connectSettings, clientData, {kRequestPath, "POST"},
                           [&](Transmission& t) { return t.addMyNumberRequestData(requestData, sessionId); });
}

// The id of the request to change comes as its own argument and is not read from the record, so
// the caller has to make sure the two belong together.
int editMyNumberRequestData(const MyNumberRequestData* requestData, ConnectSettings* connectSettings,
                            ClientData* clientData, const char* sessionId, const char* requestId) {
    if (!given(requestData) || !canCall(connectSettings, clientData, sessionId) || !present(requestId)) {
        return kErrBadArgument;
    }
    return callWithRetries(connectSettings, clientData, {kRequestIdPath, "PUT"}, [&](Transmission& t) {
        return t.editMyNumberRequestData(requestData, sessionId, requestId);
    });
}

int deleteMyNumberRequestData(ConnectSettings* connectSettings, ClientData* clientData, const char* sessionId,
                              const char* requestId) {
    if (!canCall(connectSettings, clientData, sessionId) || !present(requestId)) return kErrBadArgument;
    // Shares `kRequestIdPath` with reading the details and with editing. Only the method differs,
    // so "DELETE" is what makes this call a removal.
    return callWithRetries(connectSettings, clientData, {kRequestIdPath, "DELETE"},
                           [&](Transmission& t) { return t.deleteMyNumberRequestData(sessionId, requestId); });
}

// --- employees, numbers and files ------------------------------------------------

int getMyNumberEmployeeList(MyNumberEmployeeList* employeeList, ConnectSettings* connectSettings,
                            ClientData* clientData, const char* sessionId, const char* orderBy, const char* sortBy,
                            int limit, int64_t offset, const char* controlType, const char* controlNumber,
                            const char* department, const char* lastName, const char* firstName,
                            const char* lastNameKana, const char* firstNameKana, const char* address,
                            const char* mynumberStatus, const char* mynumberFileStatus, const char* identityFileStatus,
                            const char* fromDate, const char* toDate, const char* mynumberDisable,
                            const char* familyMynumberDisable, const char* listDisable) {
    // None of the search texts is required, so a call without a single filter passes this check.
    if (!given(employeeList) || !canCall(connectSettings, clientData, sessionId)) return kErrBadArgument;
    return callWithRetries(connectSettings, clientData, {kEmployeeListPath, "GET"}, [&](Transmission& t) {
        // Sixteen texts of the same type follow the offset. The compiler cannot detect two that
        // are swapped, so a new filter must go in at the same position here, in the signature and
        // in the endpoint.
        return t.getMyNumberEmployeeList(employeeList, sessionId, orderBy, sortBy, limit, offset, controlType,
                                         controlNumber, department, lastName, firstName, lastNameKana, firstNameKana,
                                         address, mynumberStatus, mynumberFileStatus, identityFileStatus, fromDate,
                                         toDate, mynumberDisable, familyMynumberDisable, listDisable);
    });
}

int getMyNumberEmployeeDetail(MyNumberEmployeeDetailData* employee, ConnectSettings* connectSettings,
                              ClientData* clientData, const char* sessionId, const char* employeeId,
                              const char* mynumberDisable, const char* familyMynumberDisable, const char* requestId) {
    // Only the employee id is demanded. The request id at the end of the parameters is optional,
    // although other operations require theirs.
    if (!given(employee) || !canCall(connectSettings, clientData, sessionId) || !present(employeeId)) {
        return kErrBadArgument;
    }
    return callWithRetries(connectSettings, clientData, {kEmployeeIdPath, "GET"}, [&](Transmission& t) {
        return t.getMyNumberEmployeeDetail(employee, sessionId, employeeId, mynumberDisable, familyMynumberDisable,
                                           requestId);
    });
}

int addMyNumberEmployeeData(const MyNumberEmployeeDetailData* employee, ConnectSettings* connectSettings,
                            ClientData* clientData, const char* sessionId) {
    // The record is an input here, while `getMyNumberEmployeeDetail` fills the same type; the
    // const pointer marks the difference.
    if (!given(employee) || !canCall(connectSettings, clientData, sessionId)) return kErrBadArgument;
    return callWithRetries(connectSettings, clientData, {kEmployeePath, "POST"},
                           [&](Transmission& t) { return t.addMyNumberEmployeeData(employee, sessionId); });
}

// Has no employee id parameter, so the endpoint can learn which employee is meant only from the
// record. The path is the one for a single employee but the method is POST, not PUT as for editing
// a request.
int editMyNumberEmployee(const MyNumberEmployeeDetailData* employee, ConnectSettings* connectSettings,
                         ClientData* clientData, const char* sessionId) {
    if (!given(employee) || !canCall(connectSettings, clientData, sessionId)) return kErrBadArgument;
    return callWithRetries(connectSettings, clientData, {kEmployeeIdPath, "POST"},
                           [&](Transmission& t) { return t.editMyNumberEmployee(employee, sessionId); });
}

int setMyNumberEmployeeApproveStatus(ConnectSettings* connectSettings, ClientData* clientData, const char* sessionId,
                                     const char* decision, const char* remandComment, const char* requestId,
                                     const char* employeeId) {
    // The remand comment is missing from this check because it may be left out; the decision and
    // both ids may not. The decision's value is not compared with a list of allowed ones.
    if (!canCall(connectSettings, clientData, sessionId) || !present(decision, requestId, employeeId)) {
        return kErrBadArgument;
    }
    return callWithRetries(connectSettings, clientData, {kDecisionPath, "POST"}, [&](Transmission& t) {
        return t.setMyNumberEmployeeApproveStatus(sessionId, decision, remandComment, requestId, employeeId);
    });
}

int deleteMyNumberEmployee(ConnectSettings* connectSettings, ClientData* clientData, const char* sessionId,
                           const char* employeeId) {
    // The id must be non-empty, so a removal that names no employee stops here with
    // `kErrBadArgument`.
    if (!canCall(connectSettings, clientData, sessionId) || !present(employeeId)) return kErrBadArgument;
    return callWithRetries(connectSettings, clientData, {kEmployeeIdPath, "DELETE"},
                           [&](Transmission& t) { return t.deleteMyNumberEmployee(sessionId, employeeId); });
}

int getMyNumber(std::string* myNumber, const char* id, ConnectSettings* connectSettings, ClientData* clientData,
                const char* sessionId, const char* idType) {
    // The id is checked but its type is not: a null or empty `idType` goes to the endpoint as it
    // is. The caller owns the string that receives the number, and this layer keeps no copy.
    if (!given(myNumber) || !present(id) || !canCall(connectSettings, clientData, sessionId)) return kErrBadArgument;
    return callWithRetries(connectSettings, clientData, {kMyNumberPath, "GET"},
                           [&](Transmission& t) { return t.getMyNumber(myNumber, id, sessionId, idType); });
}

int downloadMyNumberFile(BinaryData* data, const char* fileId, ConnectSettings* connectSettings, ClientData* clientData,
                         const char* sessionId) {
    // The file id is mandatory, and the data object must be created by the caller, which also
    // keeps ownership of it.
    if (!given(data) || !present(fileId) || !canCall(connectSettings, clientData, sessionId)) return kErrBadArgument;
    return callWithRetries(connectSettings, clientData, {kFileDownloadPath, "GET"},
                           [&](Transmission& t) { return t.downloadMyNumberFile(data, fileId, sessionId); });
}

int getMyNumberPreviewList(PageList* pageList, char* nextPage, ConnectSettings* connectSettings, ClientData* clientData,
                           const char* sessionId, const char* fileId, int pageCount, int offset) {
    // The page count must lie between 1 and 100, so 0 and 101 are both refused before a client is
    // created.
    if (!given(pageList) || !given(nextPage) || !canCall(connectSettings, clientData, sessionId) || !present(fileId) ||
        !validPageCount(pageCount)) {
        return kErrBadArgument;
    }
    return callWithRetries(connectSettings, clientData, {kPreviewPath, "GET"}, [&](Transmission& t) {
        // The range check above makes this cast lossless. Without it a count of -1 would turn into
        // 4294967295 pages.
        return t.getMyNumberPreviewList(pageList, nextPage, sessionId, fileId, static_cast<uint32_t>(pageCount),
                                        offset);
    });
}

// --- CSV import and outputs ------------------------------------------------------

int importMyNumberEmployeeCSV(const char* path, ConnectSettings* connectSettings, ClientData* clientData,
                              const char* sessionId, MyNumberEmployeeImportCSVErrorList* errorList) {
    // The error list is required even for a file expected to import cleanly, because the endpoint
    // is always handed it.
    if (!present(path) || !canCall(connectSettings, clientData, sessionId) || !given(errorList)) {
        return kErrBadArgument;
    }
    // A file that is not there is told apart from one that cannot be read.
    struct stat status {};
    // `errno` counts only after a failed `stat`, and is read before another call can change it.
    // ENOENT also covers a missing directory within the path. Other failures, such as EACCES, do
    // not end the call here but go on to the endpoint.
    if (::stat(path, &status) != 0 && errno == ENOENT) return kErrPathMissing;
    // The endpoint receives the path, not the contents, so the file has to stay in place until the
    // call returns, including the pauses between tries.
    return callWithRetries(connectSettings, clientData, {kImportPath, "POST"},
                           [&](Transmission& t) { return t.importMyNumberEmployeeCSV(path, sessionId, errorList); });
}

int getMyNumberEmployeeCSVList(MyNumberEmployeeCsvList* csvList, ConnectSettings* connectSettings,
                               ClientData* clientData, const char* sessionId) {
    // Needs nothing beyond the session and a list to fill, as there are no filters or pages.
    if (!given(csvList) || !canCall(connectSettings, clientData, sessionId)) return kErrBadArgument;
    return callWithRetries(connectSettings, clientData, {kColumnListPath, "GET"},
                           [&](Transmission& t) { return t.getMyNumberEmployeeCSVList(csvList, sessionId); });
}

int downloadMyNumberEmployeeCsv(BinaryData* received, const MyNumberEmployeeCSVDownloadData* output,
                                ConnectSettings* connectSettings, ClientData* clientData, const char* sessionId) {
    // Despite its name, `output` is an input: the const record describes what is wanted, and
    // `received` takes the data. Both must be given.
    if (!given(received) || !given(output) || !canCall(connectSettings, clientData, sessionId)) {
        return kErrBadArgument;
    }
    return callWithRetries(connectSettings, clientData, {kPlainOutputPath, "POST"},
                           [&](Transmission& t) { return t.downloadMyNumberEmployeeCsv(received, output, sessionId); });
}

// Works in one of two modes, chosen by the export warning in `output`: a check that fills the
// response and the control number, or a download that fills `received`. The caller may pass null
// for the outputs of the mode it does not use.
int downloadMyNumberEmployeeCsvTatsuzinData(const MyNumberEmployeeCSVDownloadData* output,
                                            ConnectSettings* connectSettings, ClientData* clientData,
                                            const char* sessionId,
                                            MyNumberEmployeeTatsuzinDataCSVDownloadResponse* checkResponse,
                                            std::string* controlNumber, BinaryData* received) {
    // Must stay ahead of the next line, which reads the warning setting through `output`.
    if (!given(output) || !canCall(connectSettings, clientData, sessionId)) return kErrBadArgument;
    // Only the exact text "1" selects the check; "0", "10" and an empty text all lead to the
    // download.
    const bool check = std::strcmp(output->getExportWarning(), "1") == 0;
    // Each mode hands the endpoint only its own outputs.
    if (check) {
        // A check needs both of its outputs, so giving just one of them is refused.
        if (!given(checkResponse) || !given(controlNumber)) return kErrBadArgument;
        // Clears only the local pointer. A data object the caller passed along with a check stays
        // as it was.
        received = nullptr;
    } else {
        if (!given(received)) return kErrBadArgument;
        checkResponse = nullptr;
        controlNumber = nullptr;
    }
    // The lambda captures by reference and so sees the pointers as the branches above left them,
    // with null standing for the unused mode on each try.
    return callWithRetries(connectSettings, clientData, {kTatsuzinOutputPath, "POST"}, [&](Transmission& t) {
        return t.downloadMyNumberEmployeeCsvTatsuzinData(received, output, sessionId, checkResponse, controlNumber);
    });
}

}  // namespace tenmori::api
