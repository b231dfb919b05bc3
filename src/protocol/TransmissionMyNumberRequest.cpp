// MyNumber handling authorities and collection requests.
#include <cerrno>
#include <new>
#include <string>

#include "core/Log.h"
#include "core/Messages.h"
#include "core/MyNumberAuthData.h"
#include "core/MyNumberAuthList.h"
#include "core/MyNumberRequestData.h"
#include "core/MyNumberRequestDetailList.h"
#include "core/MyNumberRequestList.h"
#include "core/MyNumberTargetList.h"
#include "core/ResultCodes.h"
#include "protocol/MyNumberPaths.h"
#include "protocol/Transmission.h"
#include "protocol/TransmissionMyNumberCommon.h"
#include "scan/MyNumberRequestScanners.h"

namespace tenmori {
namespace {

// Sends the calls about who may handle individual numbers and about the requests that collect them
// from employees. Every method checks its arguments, builds its query or body inside guarded,
// creates a MyNumberCall with its own bit from this enum, sets the path and ends in call.send,
// together with a parser and target when a list is expected. The bits choose the rows of the
// conflict table that apply to a call. Paging, targets and period are added by small helpers, so
// the methods that share them use the same field names and order.
enum Operation : unsigned {
    kAuthList = 1u << 0,
    kAuthSet = 1u << 1,
    kRequestList = 1u << 2,
    kRequestDetail = 1u << 3,
    kPasswordReset = 1u << 4,
    kTargetList = 1u << 5,
    kRequestAdd = 1u << 6,
    kRequestEdit = 1u << 7,
    kRequestDelete = 1u << 8,
};
// One bit for each of the nine operations; it has to grow when an operation is added.
constexpr unsigned kAll = 0x1FF;
// The two authority operations are bits 0 and 1, so this is 0x1FF without 0x003, that is 0x1FC.
constexpr unsigned kAllButAuthority = kAll & ~(kAuthList | kAuthSet);

// The mask at the end of a row limits it to some operations. The authority calls match only the
// first three rows. A row for adding and editing has the mask 0x040 | 0x080, that is 0x0C0, and
// leaves the other seven operations out.
constexpr ConflictRow kConflicts[] = {
    {7, 1001, kAll},                         // login id or password wrong
    {31, 1005, kAll},                        // login id suspended
    {32, 3259, kAll},                        // contract being withdrawn
    {9, 1135, kAllButAuthority},             // security area restricted
    {86, 3260, kAllButAuthority},            // free space 100 MB or less
    {130, 3219, kAllButAuthority},           // no authority for this function
    {6, 3233, kRequestAdd | kRequestEdit},   // period rules
    {55, 3261, kRequestAdd | kRequestEdit},  // an employee given does not exist
    {139, 3300, kRequestAdd | kRequestEdit},
    {144, 3301, kRequestAdd | kRequestEdit},
    {131, 3220, kRequestDelete},                                  // numbers registered: cannot cancel
    {132, 3221, kPasswordReset | kRequestEdit | kRequestDelete},  // request cancelled
    {143, 3223, kPasswordReset},                                  // status changed meanwhile
};

using namespace mynumberpaths;

// "limit" and "offset" of a paged list.
void addPage(FormText* query, int limit, int64_t offset) {
    // For the two lists that take no sort order, the authorities and the targets. The lists that
    // can be sorted start from pagedQuery instead.
    query->add("limit", limitText(limit)).add("offset", nonNegativeText(offset));
}

// The period and comment of a request, after its targets.
int addPeriodAndComment(FormText* form, const MyNumberRequestData& data) {
    // Stops at the first value that addText refuses and returns its code; the form then holds only
    // the fields before it.
    int rc = form->addText("request_start", data.getRequestStart());
    if (rc == kOk) rc = form->addText("request_end", data.getRequestEnd());
    if (rc == kOk) rc = form->addText("comment", data.getComment());
    return rc;
}

// Every target repeats the same key, so two ids give two "employee_id[]" fields in list order. A
// null id still takes its place as an empty value, and a request without targets adds nothing.
// There is no result to check.
void addTargets(FormText* form, const MyNumberRequestData& data) {
    for (int i = 0; i < data.getEmployeeIdCount(); ++i) form->add("employee_id[]", orEmpty(data.getEmployeeId(i)));
}

}  // namespace

// Reads one page of the users and their authority. Only the list and the session id are checked
// here; limit and offset are left to addPage.
int Transmission::getMyNumberAuthList(MyNumberAuthList* authList, const char* sessionId, int limit, int64_t offset) {
    if (authList == nullptr || !present(sessionId)) return kErrBadArgument;
    return guarded([&] {
        MyNumberCall call("getMyNumberAuthList", "GET", kAuthListPath, sessionId, kTimeoutOrdinary, kConflicts,
                          kAuthList);
        FormText query;
        addPage(&query, limit, offset);
        call.request.pathAndQuery = std::string(kAuthListPath) + "?" + query.text();
        return call.send(*this, parseMyNumberAuthListXml, authList);
    });
}

int Transmission::setMyNumberAuth(const MyNumberAuthList* authList, const char* sessionId) {
    // An empty list is refused at once. A list whose users are all unchanged passes this check and
    // is caught after the loop.
    if (authList == nullptr || authList->getCount() == 0 || !present(sessionId)) return kErrBadArgument;
    return guarded(
        [&] {
            // One pair per changed user: who holds the authority loses it, who
            // does not gains it.
            std::string body;
            // Null entries and unchanged users are skipped, so the body can hold fewer pairs than
            // the list has users.
            for (int64_t i = 0; i < authList->getCount(); ++i) {
                const MyNumberAuthData* user = authList->getMyNumberAuthData(i);
                if (user == nullptr || !user->isChanged()) continue;
                // The separator is written before each pair but the first, so the body neither
                // starts nor ends with one.
                if (!body.empty()) body += '&';
                body += "mynumber_auth[]=";
                body += encodeValue(user->getAccountId());
                // The flag read here is the present state, not the wanted one. A user "u1" with
                // '1' gives "mynumber_auth[]=u1,release", any other flag gives ",allocation". Only
                // the account id is encoded, so the comma stays a plain separator.
                body += user->getMynumberAuth() == '1' ? ",release" : ",allocation";
            }
            // With nothing changed there is nothing to send. The case is logged and reported as a
            // bad argument, so a caller should not submit an untouched list.
            if (body.empty()) {
                writeErrorLogWithInteger(__FILE__, "setMyNumberAuth", __LINE__, getErrorMessage(kErrBadArgument),
                                         nullptr, "errno", errno);
                return kErrBadArgument;
            }
            MyNumberCall call("setMyNumberAuth", "POST", kAuthPath, sessionId, kTimeoutLongOperation, kConflicts,
                              kAuthSet);
            call.request.pathAndQuery = kAuthPath;
            // The body is moved, not copied, and must not be read after this line.
            call.setBody(std::move(body));
            return call.send(*this);
        },
        [&] {
            // Runs when guarded reports a memory failure, and logs it with errno.
            writeErrorLogWithInteger(__FILE__, "setMyNumberAuth", __LINE__, getErrorMessage(kErrNoMemory), nullptr,
                                     "errno", errno);
        });
}

// Lists the requests page by page, optionally narrowed by title. A null title is allowed.
int Transmission::getMyNumberRequestList(MyNumberRequestList* requestList, const char* sessionId, const char* orderBy,
                                         const char* sortBy, int limit, int64_t offset, const char* title) {
    if (requestList == nullptr || !present(sessionId)) return kErrBadArgument;
    return guarded([&] {
        // The title is encoded before anything else; it goes last, and only
        // when there is one.
        std::string encodedTitle;
        int rc = getSendEncodedData(&encodedTitle, title);
        // A title that cannot be encoded ends the call here, before the query is built.
        if (rc != kOk) return rc;
        FormText query = pagedQuery(orderBy, sortBy, limit, offset);
        MyNumberCall call("getMyNumberRequestList", "GET", kRequestListPath, sessionId, kTimeoutOrdinary, kConflicts,
                          kRequestList);
        call.request.pathAndQuery = std::string(kRequestListPath) + "?" + query.text();
        // The title is in its encoded form already, so it is joined to the path directly; adding
        // it to the query with addText would encode it again. A title "May" ends the path with
        // "&title=May".
        if (!encodedTitle.empty()) call.request.pathAndQuery += "&title=" + encodedTitle;
        return call.send(*this, parseMyNumberRequestListXml, requestList);
    });
}

// Lists the employees' entries of one request. The request id is part of the path, the rest is the
// query.
int Transmission::getMyNumberRequestDetailList(MyNumberRequestDetailList* detailList, const char* sessionId,
                                               const char* requestId, int limit, int64_t offset, const char* orderBy,
                                               const char* sortBy, const char* filter) {
    if (detailList == nullptr || !present(sessionId) || !present(requestId)) return kErrBadArgument;
    return guarded([&] {
        FormText query = pagedQuery(orderBy, sortBy, limit, offset);
        // The key has the form of an array, but one filter at most is sent. A null filter still
        // sends the key with an empty value.
        query.add("filters[]", orEmpty(filter));
        MyNumberCall call("getMyNumberRequestDetailList", "GET", kRequestIdPath, sessionId, kTimeoutOrdinary,
                          kConflicts, kRequestDetail);
        call.request.pathAndQuery = std::string(kRequestPath) + "/" + encodeValue(requestId) + "?" + query.text();
        return call.send(*this, parseMyNumberRequestDetailListXml, detailList);
    });
}

// Resets the password of one employee for one request. The POST has no body, since the path
// carries both ids.
int Transmission::resetMyNumberRequestPassword(const char* sessionId, const char* requestId, const char* employeeId) {
    if (!present(sessionId) || !present(requestId) || !present(employeeId)) return kErrBadArgument;
    return guarded([&] {
        MyNumberCall call("resetMyNumberRequestPassword", "POST", kPasswordResetPath, sessionId, kTimeoutOrdinary,
                          kConflicts, kPasswordReset);
        // The word "reset" stands before the ids, and the request id before the employee id. Both
        // ids are checked above because an empty one would leave a gap in the path.
        call.request.pathAndQuery =
            std::string(kRequestPath) + "/reset/" + encodeValue(requestId) + "/" + encodeValue(employeeId);
        return call.send(*this);
    });
}

// Reads one page of the employees that a request can be aimed at, with paging as the only query.
int Transmission::getMyNumberTargetList(MyNumberTargetList* targetList, const char* sessionId, int limit,
                                        int64_t offset) {
    if (targetList == nullptr || !present(sessionId)) return kErrBadArgument;
    return guarded([&] {
        FormText query;
        addPage(&query, limit, offset);
        MyNumberCall call("getMyNumberTargetList", "GET", kTargetListPath, sessionId, kTimeoutOrdinary, kConflicts,
                          kTargetList);
        call.request.pathAndQuery = std::string(kTargetListPath) + "?" + query.text();
        return call.send(*this, parseMyNumberTargetListXml, targetList);
    });
}

// Creates a request. The form is filled in a fixed order: title, purpose, targets, then period and
// comment.
int Transmission::addMyNumberRequestData(const MyNumberRequestData* requestData, const char* sessionId) {
    if (requestData == nullptr || !present(sessionId)) return kErrBadArgument;
    return guarded(
        [&] {
            FormText form;
            int rc = form.addText("title", requestData->getTitle());
            if (rc == kOk) rc = form.addText("purpose", requestData->getPurpose());
            // The check has to come before the targets: addTargets returns nothing and the next
            // step overwrites rc, so a failed title or purpose would otherwise be lost and the
            // form sent without it.
            if (rc != kOk) return rc;
            addTargets(&form, *requestData);
            rc = addPeriodAndComment(&form, *requestData);
            if (rc != kOk) return rc;
            MyNumberCall call("addMyNumberRequestData", "POST", kRequestPath, sessionId, kTimeoutLongOperation,
                              kConflicts, kRequestAdd);
            call.request.pathAndQuery = kRequestPath;
            call.setBody(form.text());
            return call.send(*this);
        },
        [&] {
            writeErrorLogWithInteger(__FILE__, "addMyNumberRequestData", __LINE__, getErrorMessage(kErrNoMemory),
                                     nullptr, "errno", errno);
        });
}

// Changes an existing request, named by the separate id argument and not by anything in the data
// object. A title or purpose set in that object is not sent.
int Transmission::editMyNumberRequestData(const MyNumberRequestData* requestData, const char* sessionId,
                                          const char* requestId) {
    if (requestData == nullptr || !present(sessionId) || !present(requestId)) return kErrBadArgument;
    return guarded(
        [&] {
            // A request keeps its title and purpose.
            FormText form;
            // The targets go first, as when adding. They cannot fail, so the result of the period
            // and comment is the only one to check.
            addTargets(&form, *requestData);
            const int rc = addPeriodAndComment(&form, *requestData);
            if (rc != kOk) return rc;
            MyNumberCall call("editMyNumberRequestData", "PUT", kRequestIdPath, sessionId, kTimeoutLongOperation,
                              kConflicts, kRequestEdit);
            // The id in the path and the PUT method are what set this call apart from adding,
            // which posts to the bare path.
            call.request.pathAndQuery = std::string(kRequestPath) + "/" + encodeValue(requestId);
            call.setBody(form.text());
            return call.send(*this);
        },
        [&] {
            writeErrorLogWithInteger(__FILE__, "editMyNumberRequestData", __LINE__, getErrorMessage(kErrNoMemory),
                                     nullptr, "errno", errno);
        });
}

// Cancels a request by its id, without a body. It is given the long timeout, unlike the deletion
// of a single employee.
int Transmission::deleteMyNumberRequestData(const char* sessionId, const char* requestId) {
    if (!present(sessionId) || !present(requestId)) return kErrBadArgument;
    return guarded([&] {
        MyNumberCall call("deleteMyNumberRequestData", "DELETE", kRequestIdPath, sessionId, kTimeoutLongOperation,
                          kConflicts, kRequestDelete);
        call.request.pathAndQuery = std::string(kRequestPath) + "/" + encodeValue(requestId);
        return call.send(*this);
    });
}

}  // namespace tenmori
