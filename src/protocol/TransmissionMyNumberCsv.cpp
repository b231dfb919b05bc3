// MyNumber employee CSV: import, the offered columns, and the outputs.
#include <cerrno>
#include <cstring>
#include <new>
#include <string>

#include "core/BinaryData.h"
#include "core/Log.h"
#include "core/Messages.h"
#include "core/MyNumberEmployeeCSVDownloadData.h"
#include "core/MyNumberEmployeeCsvItemData.h"
#include "core/MyNumberEmployeeCsvList.h"
#include "core/MyNumberEmployeeImportCSVErrorList.h"
#include "core/MyNumberEmployeeTatsuzinDataCSVDownloadResponse.h"
#include "core/RecordText.h"
#include "core/ResultCodes.h"
#include "core/TextHelpers.h"
#include "protocol/MultipartStreamBody.h"
#include "protocol/MyNumberPaths.h"
#include "protocol/Transmission.h"
#include "protocol/TransmissionMyNumberCommon.h"
#include "scan/MyNumberEmployeeScanners.h"
#include "scan/MyNumberRequestScanners.h"
#include "scan/SingleValueScanners.h"

namespace tenmori {
namespace {

// Each operation is one bit, so that a conflict row can name several at once and MyNumberCall can
// test for its own with a single AND.
enum Operation : unsigned {
    kImport = 1u << 0,
    kColumnList = 1u << 1,
    kPlainOutput = 1u << 2,
    kTatsuzinOutput = 1u << 3,
};
// The four bits together, 1 + 2 + 4 + 8. A fifth operation would need this mask widened, or the
// shared rows would not apply to it.
constexpr unsigned kAll = 0xF;

// This code and the next are named because each is used twice: in the table below, and to
// recognise the reply whose body holds details.
constexpr int kRowsRefusedCode = 133;
constexpr int kBadControlNumberCode = 146;

// A call gets only the rows whose mask includes its bit. The import keeps eight of them: the five
// for all operations and its own 133, 137 and 138. The same 409 with code 65 is therefore 1009 for
// the Tatsuzin output but has no row here for the import.
constexpr ConflictRow kConflicts[] = {
    {7, 1001, kAll},                                                    // login id or password wrong
    {31, 1005, kAll},                                                   // login id suspended
    {32, 3259, kAll},                                                   // contract being withdrawn
    {86, 3260, kAll},                                                   // free space 100 MB or less
    {130, 3219, kAll},                                                  // no authority for this function
    {9, 1135, kColumnList | kPlainOutput | kTatsuzinOutput},            // security area restricted
    {kRowsRefusedCode, kErrCsvRowsRefused, kImport},                    // rows refused: the list is read
    {137, kErrCsvTooManyRows, kImport},                                 // more than 5,000 rows
    {138, 3222, kImport},                                               // at most 10,000 employees
    {65, 1009, kTatsuzinOutput},                                        // not allowed by the plan
    {145, 3293, kTatsuzinOutput},                                       // output above 2 MB
    {kBadControlNumberCode, kErrCsvBadControlNumber, kTatsuzinOutput},  // a control number it cannot take
    {148, 3295, kTatsuzinOutput},                                       // encryption failed
};
// The refused rows are the import's answer, not a failure to report.
constexpr StatusRow kImportQuietRows[] = {{409, kRowsRefusedCode, kErrCsvRowsRefused}};

using namespace mynumberpaths;

// Wipes a text that held a secret when the scope ends.
struct WipeOnExit {
    // Held by reference, so what gets wiped is the text as it stands at the end of the scope,
    // including anything added after this object was made.
    std::string& text;
    ~WipeOnExit() { wipeString(text); }
};

// Looks at the reply itself and not at the mapped result, so a body is parsed as error details
// only when it came with exactly this conflict.
bool conflictWith(const EndpointReply& reply, int errorCode) {
    return reply.header.getStatusCode() == 409 && reply.header.getErrorCode() == errorCode;
}

// The plain output's form: every value encoded, the column ids and orders
// joined by ",".
std::string plainOutputForm(const MyNumberEmployeeCSVDownloadData& output) {
    // Ids and orders alternate in one value: columns (5, 1) and (8, 2) give data_id=5,1,8,2.
    // Without columns the key is left out, as is title_output when it is absent.
    std::string body = "output_type=" + encodeValue(output.getOutputType());
    if (present(output.getTitleOutput())) body += "&title_output=" + encodeValue(output.getTitleOutput());
    for (int i = 0; i < output.getMyNumberEmployeeCsvItemDataCount(); ++i) {
        const MyNumberEmployeeCsvItemData* item = output.getMyNumberEmployeeCsvItemData(i);
        body += i == 0 ? "&data_id=" : ",";
        // Id and order are encoded separately and the commas added afterwards, so the separators
        // remain plain.
        body += encodeValue(item->getDataId()) + "," + encodeValue(item->getDataOrder());
    }
    for (int i = 0; i < output.getUserIdCount(); ++i) body += "&user[]=" + encodeValue(orEmpty(output.getUserId(i)));
    // With no users chosen the key is still sent once, with an empty value, unlike data_id.
    if (output.getUserIdCount() == 0) body += "&user[]=";
    return body;
}

}  // namespace

// Sends the file as a multipart upload and reports refused rows through errorList. The list is
// filled only when the result is kErrCsvRowsRefused; after any other answer from the service it is
// left alone.
int Transmission::importMyNumberEmployeeCSV(const char* path, const char* sessionId,
                                            MyNumberEmployeeImportCSVErrorList* errorList) {
    if (!present(path) || !present(sessionId) || errorList == nullptr) return kErrBadArgument;
    return guarded(
        [&] {
            int rc = kOk;
            std::string fileName;
            rc = getNameFromPath(nullptr, &fileName, path, "/");
            if (rc != kOk) return rc;
            std::unique_ptr<char[]> normalized = mallocUnicodeToUtf8(&rc, fileName.c_str(), fileName.size());
            // A null result without an error code counts as lack of memory. Returning rc unchanged
            // would report kOk although nothing had been sent.
            if (!normalized) return rc != kOk ? rc : kErrNoMemory;

            // The whole file goes, read from the disk as it is sent: the rows
            // are the service's to count (3258 beyond its limit), and a cut
            // file would import a halved row and drop the rest unseen.
            MultipartStreamBody body;
            // The parts are added in sending order, and finish is reached only if both succeeded,
            // so an incomplete body never goes out.
            rc = body.addFile("upload_file", path, normalized.get());
            if (rc == kOk) rc = body.addText("import_warning", "0");
            if (rc == kOk) rc = body.finish();
            if (rc != kOk) return rc;

            MyNumberCall call("importMyNumberEmployeeCSV", "POST", kImportPath, sessionId, kTimeoutLongOperation,
                              kConflicts, kImport);
            // The request keeps only a pointer to this text, so it needs a named string that lives
            // until callEndpoint returns. The same holds for body, which is read during the
            // sending.
            const std::string contentType = body.contentType();
            call.request.contentType = contentType.c_str();
            call.request.pathAndQuery = kImportPath;
            call.request.bodySource = &body;
            call.request.quietRows = kImportQuietRows;
            EndpointReply reply;
            rc = callEndpoint(call.request, &reply);
            if (rc == kErrCsvRowsRefused && conflictWith(reply, kRowsRefusedCode)) {
                const int scanned = parseImportMyNumberEmployeeCSVXml(reply.body.c_str(), errorList);
                // A list that was read does not turn the import into a success: the caller still
                // gets kErrCsvRowsRefused and can then look at the rows. If the scan fails, its
                // code replaces that result.
                return scanned == kOk ? kErrCsvRowsRefused : scanned;
            }
            return rc;
        },
        [&] { writeErrorLog(__FILE__, "importMyNumberEmployeeCSV", __LINE__, getErrorMessage(kErrNoMemory)); });
}

int Transmission::getMyNumberEmployeeCSVList(MyNumberEmployeeCsvList* csvList, const char* sessionId) {
    if (csvList == nullptr || !present(sessionId)) return kErrBadArgument;
    return guarded([&] {
        MyNumberCall call("getMyNumberEmployeeCSVList", "GET", kColumnListPath, sessionId, kTimeoutOrdinary, kConflicts,
                          kColumnList);
        call.request.pathAndQuery = kColumnListPath;
        // The scanner runs only after a successful call, so csvList is untouched when the service
        // refuses.
        return call.send(*this, parseMyNumberEmployeeCSVListXml, csvList);
    });
}

// Posts the chosen columns and users as a form and stores the CSV from the reply. The form is
// owned by the call, which wipes it on destruction.
int Transmission::downloadMyNumberEmployeeCsv(BinaryData* received, const MyNumberEmployeeCSVDownloadData* output,
                                              const char* sessionId) {
    if (received == nullptr || output == nullptr || !present(sessionId)) return kErrBadArgument;
    return guarded(
        [&] {
            MyNumberCall call("downloadMyNumberEmployeeCsv", "POST", kPlainOutputPath, sessionId, kTimeoutOrdinary,
                              kConflicts, kPlainOutput);
            call.request.pathAndQuery = kPlainOutputPath;
            call.request.notFoundResult = kErrPathMissing;
            call.setBody(plainOutputForm(*output));
            EndpointReply reply;
            // The endpoint is called directly and not through call.send, because the reply is
            // needed afterwards for its headers and for the wiping.
            int rc = callEndpoint(call.request, &reply);
            if (rc == kOk) rc = storeOutputFile(received, reply, "downloadMyNumberEmployeeCsv");
            // This runs whatever rc is, so an error reply or a file that could not be stored is
            // cleared as well.
            wipeString(reply.body);  // individual numbers
            return rc;
        },
        [&] {
            writeErrorLogWithInteger(__FILE__, "downloadMyNumberEmployeeCsv", __LINE__, getErrorMessage(kErrNoMemory),
                                     nullptr, "errno", errno);
        });
}

// Serves two modes, chosen by the export warning. With "1" it is a check, which sends the users
// and fills checkResponse. Any other value is the export, which sends the request id and password
// and fills received.
int Transmission::downloadMyNumberEmployeeCsvTatsuzinData(
    BinaryData* received, const MyNumberEmployeeCSVDownloadData* output, const char* sessionId,
    MyNumberEmployeeTatsuzinDataCSVDownloadResponse* checkResponse, std::string* controlNumber) {
    if (output == nullptr || !present(sessionId)) return kErrBadArgument;
    const bool check = std::strcmp(output->getExportWarning(), "1") == 0;
    // Each mode demands only its own outputs: a check may pass a null received, and an export may
    // leave out checkResponse and controlNumber.
    if (check ? (checkResponse == nullptr || controlNumber == nullptr) : received == nullptr) return kErrBadArgument;
    // Declared outside the guarded part, and before the wiper, for a reason. Locals are destroyed
    // in reverse order, so the wipe runs while the string still exists, and it also runs when the
    // guarded part ends for lack of memory.
    std::string password;
    const WipeOnExit passwordWipe{password};
    return guarded(
        [&] {
            std::string requestId;
            // Both values are encoded in either mode, although a check sends neither. A failure
            // here therefore ends a check too.
            int rc = getSendEncodedData(&requestId, output->getRequestId());
            if (rc == kOk) rc = getSendEncodedData(&password, output->getPassword());
            if (rc != kOk) return rc;
            std::string body;
            if (check) {
                // For users 3 and 7 the body is export_warning=1&user[]=3&user[]=7. With no users
                // there is no user[] pair, unlike in the plain output.
                body = "export_warning=1";
                for (int i = 0; i < output->getUserIdCount(); ++i) {
                    body += "&user[]=";
                    rc = getSendEncodedData(&body, output->getUserId(i));
                    if (rc != kOk) return rc;
                }
            } else {
                // The password travels only in this body, never in a log; the
                // body is sized first, so no copy of it is left behind.
                const std::string_view head = "export_warning=0&request_id=";
                // The 10 is the length of "&password=" and must follow any change to that text.
                // The head has 28 characters, so a request id of 4 and a password of 8 reserve 50,
                // exactly what the four appends fill.
                body.reserve(head.size() + requestId.size() + 10 + password.size());
                body.append(head).append(requestId).append("&password=").append(password);
            }

            MyNumberCall call("downloadMyNumberEmployeeCsvTatsuzinData", "POST", kTatsuzinOutputPath, sessionId,
                              kTimeoutOrdinary, kConflicts, kTatsuzinOutput);
            call.request.pathAndQuery = kTatsuzinOutputPath;
            call.request.notFoundResult = kErrPathMissing;
            // Moved, not copied, so the text with the password passes to the call, whose
            // destructor wipes it.
            call.setBody(std::move(body));
            EndpointReply reply;
            rc = callEndpoint(call.request, &reply);
            if (rc == kOk) {
                rc = check ? parseMyNumberEmployeeCsvTatsuzinDataXml(checkResponse, reply.body.c_str())
                           : storeOutputFile(received, reply, "downloadMyNumberEmployeeCsvTatsuzinData");
            } else if (controlNumber != nullptr && rc == kErrCsvBadControlNumber &&
                       conflictWith(reply, kBadControlNumberCode)) {
                // The message names the control number the service refused (the
                // export fills it too when it is given a place for it).
                const int scanned = parseMyNumberEmployeeCsvTatsuzinDataErrorXml(controlNumber, reply.body.c_str());
                // When the control number was read, rc stays kErrCsvBadControlNumber, so the
                // caller knows why controlNumber is filled. A failed scan is reported instead.
                if (scanned != kOk) rc = scanned;
            }
            wipeString(reply.body);
            return rc;
        },
        [&] {
            writeErrorLogWithInteger(__FILE__, "downloadMyNumberEmployeeCsvTatsuzinData", __LINE__,
                                     getErrorMessage(kErrNoMemory), nullptr, "errno", errno);
        });
}

}  // namespace tenmori
