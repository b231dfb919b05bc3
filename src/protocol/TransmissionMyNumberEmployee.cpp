// MyNumber employees, their individual numbers and attached files.
#include <cerrno>
#include <cstdio>
#include <new>
#include <string>

#include "core/BinaryData.h"
#include "core/Log.h"
#include "core/Messages.h"
#include "core/MyNumberEmployeeDetailData.h"
#include "core/MyNumberEmployeeFamilyData.h"
#include "core/MyNumberEmployeeList.h"
#include "core/MyNumberFileData.h"
#include "core/PageList.h"
#include "core/RecordText.h"
#include "core/ResultCodes.h"
#include "protocol/MultipartStreamBody.h"
#include "protocol/MyNumberPaths.h"
#include "protocol/Transmission.h"
#include "protocol/TransmissionMyNumberCommon.h"
#include "scan/IdScanners.h"
#include "scan/MyNumberEmployeeScanners.h"
#include "scan/SingleValueScanners.h"

namespace tenmori {
namespace {

// Sends the calls about employees, their individual numbers and attached files, and reads the
// replies. A Transmission method first refuses missing arguments, then works inside guarded, where
// it builds a query, form or multipart body and creates a MyNumberCall with an endpoint path, a
// timeout, the conflict table and its own bit from this enum. It then sets the real path and
// sends. Most replies go through call.send, while the four methods that fetch details, a number, a
// file or a preview use callEndpoint, so that they hold the reply themselves and can wipe it after
// parsing.
enum Operation : unsigned {
    kEmployeeList = 1u << 0,
    kEmployeeDetail = 1u << 1,
    kEmployeeAdd = 1u << 2,
    kEmployeeEdit = 1u << 3,
    kDecision = 1u << 4,
    kEmployeeDelete = 1u << 5,
    kMyNumber = 1u << 6,
    kFileDownload = 1u << 7,
    kPreview = 1u << 8,
};
// Nine low bits, one for each operation from bit 0 to bit 8. A tenth operation would need 0x3FF
// here, or the rows marked kAll would not cover it.
constexpr unsigned kAll = 0x1FF;

// Each row ties two codes together for the operations in its mask. For example kAll &
// ~kEmployeeEdit is 0x1FF without 0x008, that is 0x1F7, so that row covers everything but the
// edit. A new operation must be weighed against each row that does not use kAll.
constexpr ConflictRow kConflicts[] = {
    {7, 1001, kAll},                            // login id or password wrong
    {31, 1005, kAll},                           // login id suspended
    {32, 3259, kAll},                           // contract being withdrawn
    {86, 3260, kAll},                           // free space 100 MB or less
    {130, 3219, kAll},                          // no authority for this function
    {9, 1135, kAll & ~kEmployeeEdit},           // security area restricted
    {21, 3218, kEmployeeAdd | kEmployeeEdit},   // control number already registered
    {138, 3222, kEmployeeAdd | kEmployeeEdit},  // at most 10,000 employees
    {13, 3305, kEmployeeEdit},                  // beyond the usable capacity
    {132, 3221, kDecision},                     // request cancelled
    {143, 3223, kDecision},                     // status changed meanwhile
};

using namespace mynumberpaths;

// The limit is inclusive: 100 pages are accepted, 101 are refused before any request is built.
constexpr uint32_t kMaxPreviewPages = 100;

// The number is not padded, unlike that of an identity file: numbered("last_name_", 2) gives
// "last_name_2".
std::string numbered(const char* name, int64_t n) { return std::string(name) + std::to_string(n); }

// The number of an identity file in a part name: two digits, three from 100.
std::string twoDigits(int64_t k) {
    // The longest 64-bit value takes 20 characters with its sign, so 24 leave room for the
    // terminator. The width in the format is a minimum: 1 gives "01", 12 gives "12" and 100 gives
    // "100". The cast makes the argument match %lld whatever type int64_t stands for.
    char text[24];
    std::snprintf(text, sizeof text, "%02lld", static_cast<long long>(k));
    return text;
}

// One attachment of a person: a stored file by reference ("<base>_id...":
// its id, a comma and its original flag), a new one uploaded from its local
// path ("<base>..."). The family number and the identity number, when
// given, are appended to the part name, each after "_".
int makeMyNumberFilePart(MultipartStreamBody* body, const char* baseName, const std::string* familyNumber,
                         const std::string* identityNumber, const MyNumberFileData& file) {
    std::string suffix;
    // The family number comes before the identity number. With "2" and "01" the suffix is "_2_01"
    // and a new file is named "identity_file_2_01"; with neither, the base name stands alone.
    if (familyNumber != nullptr) suffix += "_" + *familyNumber;
    if (identityNumber != nullptr) suffix += "_" + *identityNumber;
    // The stored id takes precedence: a file that has both an id and a local path is sent by
    // reference and not uploaded again. The "_id" goes between the base and the suffix, as in
    // "identity_file_id_2_01", and an id 15 with the flag 1 is sent as "15,1".
    if (present(file.getFileId())) {
        return body->addText(std::string(baseName) + "_id" + suffix,
                             std::string(file.getFileId()) + "," + file.getOriginalFlag());
    }
    // An attachment with neither id nor path is an error, not an empty slot. The code travels up
    // through addPersonFiles and buildEmployeeChange, so the whole edit stops before anything is
    // sent.
    if (!present(file.getFilePath())) return kErrBadArgument;
    return body->addFile(baseName + suffix, file.getFilePath());
}

// A text part only when the value is not empty.
int addTextIfGiven(MultipartStreamBody* body, const std::string& name, const char* value) {
    // A missing value counts as success, so the callers' chains of rc checks carry on and the
    // field is simply absent from the body.
    return present(value) ? body->addText(name, value) : kOk;
}

// The attachments of one person: the first individual-number card, the
// identity documents, the related storage files (by id).
int addPersonFiles(MultipartStreamBody* body, const MyNumberPersonBaseData& person, const std::string* family) {
    // The family argument is null for the employee and the member's number for a family member. It
    // affects the part names only; the files are chosen in the same way for both.
    int rc = kOk;
    // The count is checked before element 0 is read. A person without a card adds no part, and
    // that is not an error.
    if (person.getMyNumberFileDataCount() > 0) {
        // Only the first card is sent.
        rc = makeMyNumberFilePart(body, "mynumber_file", family, nullptr, *person.getMyNumberFileData(0));
    }
    // The loop condition also tests rc, so the first failure ends the loop and is returned. It
    // covers a failed card too, in which case no identity document is added.
    for (int64_t k = 0; rc == kOk && k < person.getIdentityFileDataCount(); ++k) {
        // Part numbers start at 1 while the index starts at 0, so the first document is "01". The
        // string must outlive the call below, which takes its address.
        const std::string number = twoDigits(k + 1);
        rc = makeMyNumberFilePart(body, "identity_file", family, &number, *person.getIdentityFileData(k));
    }
    // The brackets must stay at the end of the name, after the family number: family "2" gives
    // "relations_file_id_2[]". All related files of one person repeat this same name, so they
    // carry no number of their own.
    const std::string relations =
        family != nullptr ? "relations_file_id_" + *family + "[]" : std::string("relations_file_id[]");
    for (int64_t i = 0; rc == kOk && i < person.getRelationFileDataCount(); ++i) {
        // Only the id is sent here, without the original flag that a stored card or identity
        // document carries.
        rc = body->addText(relations, person.getRelationFileData(i)->getFileId());
    }
    return rc;
}

// Adds the parts of an edit in a fixed order, employee first and then each family member. Every
// step runs only while rc is kOk, so the first error is the one returned and later parts are not
// added. Values passed straight to addText are handed over even when empty; those passed to
// addTextIfGiven are left out.
int buildEmployeeChange(MultipartStreamBody* body, const MyNumberEmployeeDetailData& employee) {
    int rc = body->addText("control_number", employee.getControlNumber());
    if (rc == kOk) rc = addTextIfGiven(body, "department", employee.getDepartment());
    if (rc == kOk) rc = body->addText("last_name", employee.getLastName());
    if (rc == kOk) rc = body->addText("first_name", employee.getFirstName());
    if (rc == kOk) rc = body->addText("last_name_kana", employee.getLastNameKana());
    if (rc == kOk) rc = body->addText("first_name_kana", employee.getFirstNameKana());
    // The individual number travels with the edit only when it is given. The registration form has
    // no field for it at all.
    if (rc == kOk) rc = addTextIfGiven(body, "mynumber", employee.getMyNumber());
    if (rc == kOk) rc = body->addText("email", employee.getEmail());
    if (rc == kOk) rc = addTextIfGiven(body, "address", employee.getAddress());
    if (rc == kOk) rc = addTextIfGiven(body, "birthday", employee.getBirthday());
    // The null family number keeps the employee's own attachments free of a family suffix, which
    // is what tells them apart from those of the family members.
    if (rc == kOk) rc = addPersonFiles(body, employee, nullptr);
    // Members are numbered by their position in the list, from 1, so the first one gets
    // "family_id_1", "last_name_1" and so on. The number only groups the parts of one member
    // within this body; the member's own id is sent as a value.
    for (int64_t i = 0; rc == kOk && i < employee.getFamilyDataCount(); ++i) {
        const MyNumberEmployeeFamilyData& family = *employee.getFamilyData(i);
        const std::string n = std::to_string(i + 1);
        rc = body->addText("family_id_" + n, family.getFamilyId());
        if (rc == kOk) rc = body->addText("last_name_" + n, family.getLastName());
        if (rc == kOk) rc = body->addText("first_name_" + n, family.getFirstName());
        if (rc == kOk) rc = body->addText("last_name_kana_" + n, family.getLastNameKana());
        if (rc == kOk) rc = body->addText("first_name_kana_" + n, family.getFirstNameKana());
        if (rc == kOk) rc = addTextIfGiven(body, "mynumber_" + n, family.getMyNumber());
        if (rc == kOk) rc = addTextIfGiven(body, "birthday_" + n, family.getBirthday());
        // The same number goes into the attachment names, so a new card of the second member
        // becomes "mynumber_file_2".
        if (rc == kOk) rc = addPersonFiles(body, family, &n);
    }
    // The body is finished only after every part was accepted. On an error it stays unfinished,
    // and the caller returns without sending it.
    return rc == kOk ? body->finish() : rc;
}

// The registration form: every value NFC-normalised and encoded; the
// department, address and birthdays only when given.
int buildEmployeeRegistration(FormText* form, const MyNumberEmployeeDetailData& employee) {
    // The key is an owned string because the family keys are built on the fly. The value is only a
    // pointer into the employee or family data, which must stay unchanged until the loop at the
    // end has run. The flag decides whether a missing value is still passed on.
    struct Pair {
        std::string key;
        const char* value;
        bool always;
    };
    // The order here is the order in the form. The control type is sent at registration but not in
    // an edit. Individual numbers and attachments held by the employee object are not part of this
    // form, so registering does not transmit them.
    std::vector<Pair> pairs = {
        {"control_type", employee.getControlType(), true},
        {"control_number", employee.getControlNumber(), true},
        {"department", employee.getDepartment(), false},
        {"last_name", employee.getLastName(), true},
        {"first_name", employee.getFirstName(), true},
        {"last_name_kana", employee.getLastNameKana(), true},
        {"first_name_kana", employee.getFirstNameKana(), true},
        {"email", employee.getEmail(), true},
        {"address", employee.getAddress(), false},
        {"birthday", employee.getBirthday(), false},
    };
    // Members are numbered from 1 as in the edit, but no family id is sent. Five entries are added
    // for each member, and an employee without family adds none.
    for (int64_t i = 0; i < employee.getFamilyDataCount(); ++i) {
        const MyNumberEmployeeFamilyData& family = *employee.getFamilyData(i);
        pairs.push_back({numbered("last_name_", i + 1), family.getLastName(), true});
        pairs.push_back({numbered("first_name_", i + 1), family.getFirstName(), true});
        pairs.push_back({numbered("last_name_kana_", i + 1), family.getLastNameKana(), true});
        pairs.push_back({numbered("first_name_kana_", i + 1), family.getFirstNameKana(), true});
        pairs.push_back({numbered("birthday_", i + 1), family.getBirthday(), false});
    }
    // A failure leaves the form partly filled. The caller drops it and returns the code without
    // sending.
    for (const Pair& pair : pairs) {
        if (!pair.always && !present(pair.value)) continue;
        const int rc = form->addText(pair.key, pair.value);
        if (rc != kOk) return rc;
    }
    return kOk;
}

}  // namespace

// Searches the employees. Only the target list and the session id are required; the filters may be
// null. The paging values open the query, the filters follow, and call.send is given both the
// parser and the list it is to fill.
int Transmission::getMyNumberEmployeeList(MyNumberEmployeeList* employeeList, const char* sessionId,
                                          const char* orderBy, const char* sortBy, int limit, int64_t offset,
                                          const char* controlType, const char* controlNumber, const char* department,
                                          const char* lastName, const char* firstName, const char* lastNameKana,
                                          const char* firstNameKana, const char* address, const char* mynumberStatus,
                                          const char* mynumberFileStatus, const char* identityFileStatus,
                                          const char* fromDate, const char* toDate, const char* mynumberDisable,
                                          const char* familyMynumberDisable, const char* listDisable) {
    if (employeeList == nullptr || !present(sessionId)) return kErrBadArgument;
    return guarded([&] {
        FormText query = pagedQuery(orderBy, sortBy, limit, offset);
        // The key is sent even when no control type was given, with an empty value. The status and
        // disable options below work the same way.
        query.add("control_type", orEmpty(controlType));
        // The search texts the user typed.
        const std::pair<const char*, const char*> searchTexts[] = {
            {"control_number", controlNumber},
            {"department", department},
            {"last_name", lastName},
            {"first_name", firstName},
            {"last_name_kana", lastNameKana},
            {"first_name_kana", firstNameKana},
            {"address", address},
        };
        // These texts go through addText, which can fail, so each result is checked. The first
        // failure ends the call before any request goes out.
        for (const auto& [key, text] : searchTexts) {
            const int rc = query.addText(key, text);
            if (rc != kOk) return rc;
        }
        query.add("mynumber_status", orEmpty(mynumberStatus))
            .add("mynumber_file_status", orEmpty(mynumberFileStatus))
            .add("identity_file_status", orEmpty(identityFileStatus));
        // Both pairs deduce to two const char pointers, as the key literals decay; the braced list
        // needs that common type. With a start date and a null end date only "from_date" is sent.
        for (const auto& [key, date] : {std::pair{"from_date", fromDate}, std::pair{"to_date", toDate}}) {
            if (date == nullptr) continue;  // left out, unlike an empty date
            const int rc = query.addText(key, date);
            if (rc != kOk) return rc;
        }
        query.add("mynumber_disable", orEmpty(mynumberDisable))
            .add("family_mynumber_disable", orEmpty(familyMynumberDisable))
            .add("list_disable", orEmpty(listDisable));

        MyNumberCall call("getMyNumberEmployeeList", "GET", kEmployeeListPath, sessionId, kTimeoutOrdinary, kConflicts,
                          kEmployeeList);
        // The call was created with the bare list path; the path with its query is set here and
        // has to be in place before send.
        call.request.pathAndQuery = std::string(kEmployeeListPath) + "?" + query.text();
        return call.send(*this, parseMyNumberEmployeeListXml, employeeList);
    });
}

// Fetches one employee. The reply is handled here instead of in call.send, because the buffer has
// to be cleared once it was parsed.
int Transmission::getMyNumberEmployeeDetail(MyNumberEmployeeDetailData* employee, const char* sessionId,
                                            const char* employeeId, const char* mynumberDisable,
                                            const char* familyMynumberDisable, const char* requestId) {
    if (employee == nullptr || !present(sessionId) || !present(employeeId)) return kErrBadArgument;
    return guarded([&] {
        FormText query;
        query.add("mynumber_disable", orEmpty(mynumberDisable))
            .add("family_mynumber_disable", orEmpty(familyMynumberDisable))
            .add("request_id", orEmpty(requestId));
        MyNumberCall call("getMyNumberEmployeeDetail", "GET", kEmployeeIdPath, sessionId, kTimeoutOrdinary, kConflicts,
                          kEmployeeDetail);
        // The employee id is encoded before it joins the path, so that its characters cannot be
        // read as path or query separators.
        call.request.pathAndQuery = std::string(kEmployeePath) + "/" + encodeValue(employeeId) + "?" + query.text();
        EndpointReply reply;
        int rc = callEndpoint(call.request, &reply);
        // The parser runs only after a successful call. The wipe that follows is outside the
        // condition, so it also runs when the call or the parser returned an error.
        if (rc == kOk) rc = parseMyNumberEmployeeDetailXml(employee, reply.body.c_str());
        wipeString(reply.body);  // it may hold individual numbers
        return rc;
    });
}

// Registers one employee with a plain form. An employee id in the object is not used, since the
// path is that of the whole collection.
int Transmission::addMyNumberEmployeeData(const MyNumberEmployeeDetailData* employee, const char* sessionId) {
    if (employee == nullptr || !present(sessionId)) return kErrBadArgument;
    return guarded(
        [&] {
            FormText form;
            const int rc = buildEmployeeRegistration(&form, *employee);
            if (rc != kOk) return rc;
            MyNumberCall call("addMyNumberEmployeeData", "POST", kEmployeePath, sessionId, kTimeoutLongOperation,
                              kConflicts, kEmployeeAdd);
            call.request.pathAndQuery = kEmployeePath;
            call.setBody(form.text());
            return call.send(*this);
        },
        [&] {
            // This second function is the memory failure handler for guarded: it logs the
            // out-of-memory message with errno. Methods that pass only one function add no log
            // entry of their own.
            writeErrorLogWithInteger(__FILE__, "addMyNumberEmployeeData", __LINE__, getErrorMessage(kErrNoMemory),
                                     nullptr, "errno", errno);
        });
}

int Transmission::editMyNumberEmployee(const MyNumberEmployeeDetailData* employee, const char* sessionId) {
    // Without an employee id the path would be the registration's.
    if (employee == nullptr || !present(sessionId) || !present(employee->getEmployeeId())) return kErrBadArgument;
    return guarded(
        [&] {
            // Every part is measured as it is added; new attachments are opened
            // now and read from disk while the body is sent.
            MultipartStreamBody body;
            // Building comes before the call is created, so a bad attachment or an unusable value
            // ends the edit without any network traffic.
            const int rc = buildEmployeeChange(&body, *employee);
            if (rc != kOk) return rc;
            MyNumberCall call("editMyNumberEmployee", "POST", kEmployeeIdPath, sessionId, kTimeoutLongOperation,
                              kConflicts, kEmployeeEdit);
            // The named string keeps the text behind c_str() alive until send has returned; the
            // pointer of a temporary would be dangling after the assignment.
            const std::string contentType = body.contentType();
            call.request.contentType = contentType.c_str();
            call.request.pathAndQuery = std::string(kEmployeePath) + "/" + encodeValue(employee->getEmployeeId());
            // The request refers to the body by address and does not own it. The body must
            // therefore be declared in this scope and stay alive until send returns.
            call.request.bodySource = &body;
            return call.send(*this);
        },
        [&] {
            writeErrorLogWithInteger(__FILE__, "editMyNumberEmployee", __LINE__, getErrorMessage(kErrNoMemory), nullptr,
                                     "errno", errno);
        });
}

// Sends the decision on one employee within a request. The remand comment is the only optional
// argument.
int Transmission::setMyNumberEmployeeApproveStatus(const char* sessionId, const char* decision,
                                                   const char* remandComment, const char* requestId,
                                                   const char* employeeId) {
    if (!present(sessionId) || !present(decision) || !present(requestId) || !present(employeeId))
        return kErrBadArgument;
    return guarded([&] {
        FormText form;
        int rc = form.addText("authentication", decision);
        if (rc != kOk) return rc;
        std::string comment;
        // The comment is encoded apart from the form, so that an empty result can be recognised
        // and its key left out.
        rc = getSendEncodedData(&comment, remandComment);
        if (rc != kOk) return rc;
        std::string body = form.text();
        // The comment is encoded already, so it is appended by hand; passing it through addText
        // would encode it twice. A comment "ok" adds "&remand_comment=ok" after the decision.
        if (!comment.empty()) body += "&remand_comment=" + comment;
        MyNumberCall call("setMyNumberEmployeeApproveStatus", "POST", kDecisionPath, sessionId, kTimeoutOrdinary,
                          kConflicts, kDecision);
        // The request id comes first and the employee id second. Both are plain strings, so the
        // compiler would not notice a swap.
        call.request.pathAndQuery =
            std::string(kEmployeePath) + "/" + encodeValue(requestId) + "/" + encodeValue(employeeId);
        call.setBody(std::move(body));
        return call.send(*this);
    });
}

// Deletes one employee. There is no body: the id in the path alone says who is deleted, which is
// why an empty id is refused.
int Transmission::deleteMyNumberEmployee(const char* sessionId, const char* employeeId) {
    if (!present(sessionId) || !present(employeeId)) return kErrBadArgument;
    return guarded([&] {
        MyNumberCall call("deleteMyNumberEmployee", "DELETE", kEmployeeIdPath, sessionId, kTimeoutOrdinary, kConflicts,
                          kEmployeeDelete);
        call.request.pathAndQuery = std::string(kEmployeePath) + "/" + encodeValue(employeeId);
        return call.send(*this);
    });
}

int Transmission::getMyNumber(std::string* myNumber, const char* id, const char* sessionId, const char* idType) {
    if (myNumber == nullptr || !present(id) || !present(sessionId)) return kErrBadArgument;
    return guarded([&] {
        MyNumberCall call("getMyNumber", "GET", kMyNumberPath, sessionId, kTimeoutOrdinary, kConflicts, kMyNumber);
        call.request.pathAndQuery = pathFor(kMyNumberPath, {id});
        // A null type leaves the query out, while an empty one still sends the "id_type" key.
        if (idType != nullptr) call.request.pathAndQuery += "?id_type=" + encodeValue(idType);
        EndpointReply reply;
        // The reply stays in a local variable, which call.send would not offer, so that it can be
        // cleared below.
        int rc = callEndpoint(call.request, &reply);
        if (rc == kOk) rc = parseMyNumberXml(myNumber, reply.body.c_str());
        // Only the reply buffer is cleared. The number lives on in the caller's string, and
        // clearing that is up to the caller.
        wipeString(reply.body);
        return rc;
    });
}

int Transmission::downloadMyNumberFile(BinaryData* data, const char* fileId, const char* sessionId) {
    if (data == nullptr || !present(fileId) || !present(sessionId)) return kErrBadArgument;
    return guarded([&] {
        MyNumberCall call("downloadMyNumberFile", "GET", kFileDownloadPath, sessionId, kTimeoutOrdinary, kConflicts,
                          kFileDownload);
        call.request.pathAndQuery = pathFor(kFileDownloadPath, {fileId});
        EndpointReply reply;
        int rc = callEndpoint(call.request, &reply);
        // The whole reply is handed over, not just the body text. The data object needs its own
        // copy of the content by the time this returns, because the buffer is wiped next.
        if (rc == kOk) rc = storeDownloadedPart(data, reply, "downloadMyNumberFile", true);
        wipeString(reply.body);  // an image of an individual-number card
        return rc;
    });
}

int Transmission::getMyNumberPreviewList(PageList* pageList, char* nextPage, const char* sessionId, const char* fileId,
                                         uint32_t limit, int32_t offset) {
    // The limit is unsigned, so a negative number from a caller arrives as a huge one and fails
    // this upper bound.
    if (limit == 0 || limit > kMaxPreviewPages) return kErrBadArgument;
    if (pageList == nullptr || nextPage == nullptr || !present(sessionId) || !present(fileId)) return kErrBadArgument;
    return guarded([&] {
        FormText query;
        query.add("limit", std::to_string(limit)).add("offset", nonNegativeText(offset));
        MyNumberCall call("getMyNumberPreviewList", "GET", kPreviewPath, sessionId, kTimeoutOrdinary, kConflicts,
                          kPreview);
        call.request.pathAndQuery = pathFor(kPreviewPath, {fileId}) + "?" + query.text();
        EndpointReply reply;
        int rc = callEndpoint(call.request, &reply);
        // The page list and nextPage are passed on only after a successful call; if the call
        // fails, both stay as the caller left them.
        if (rc == kOk) rc = parsePreviewListXml(pageList, nextPage, reply.body.c_str());
        wipeString(reply.body);
        return rc;
    });
}

}  // namespace tenmori
