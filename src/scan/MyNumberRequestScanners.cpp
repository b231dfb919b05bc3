/*
 * Reads lists of users, requests and target employees, one request's header with its employees, a
 * comma-separated id list and the warnings of a data download into the caller's objects. The three
 * paged lists take one path: count and total first, then readItems with a field table. The other
 * replies do not fit it, so their functions run their own loops and use EmptyItemBudget to leave a
 * loop that yields empty items. Items are appended as they are read, and the first failed append
 * ends the scan with its code.
 */
#include "scan/MyNumberRequestScanners.h"

#include <string>

#include "core/MyNumberAuthData.h"
#include "core/MyNumberAuthList.h"
#include "core/MyNumberEmployeeCsvItemData.h"
#include "core/MyNumberEmployeeCsvList.h"
#include "core/MyNumberEmployeeTatsuzinDataCSVDownloadResponse.h"
#include "core/MyNumberEmployeeTatsuzinDataWarningData.h"
#include "core/MyNumberRequestDetailData.h"
#include "core/MyNumberRequestDetailList.h"
#include "core/MyNumberRequestList.h"
#include "core/MyNumberRequestListData.h"
#include "core/MyNumberTargetList.h"
#include "core/MyNumberTargetListData.h"
#include "core/ResultCodes.h"
#include "scan/ScanSupport.h"
#include "scan/XmlScan.h"

namespace tenmori {

namespace {

using Auth = MyNumberAuthData;
using Request = MyNumberRequestListData;
using Target = MyNumberTargetListData;
using DetailEmployee = MyNumberRequestDetailData;
using Warning = MyNumberEmployeeTatsuzinDataWarningData;

constexpr Field<Auth> kAuthFields[] = {
    text<"account_id", &Auth::setAccountId>(),
    text<"login_id", &Auth::setLoginId>(),
    text<"email", &Auth::setEmail>(),
    text<"nickname", &Auth::setNickname>(),
    character<"mynumber_auth", &Auth::setMynumberAuth>(),
};

// Dates and counts are stored as the reply writes them. Only the two cancel values are read with
// `character`; the request detail further down stores elements of the same names as text, so the
// two cannot share entries.
constexpr Field<Request> kRequestFields[] = {
    text<"request_id", &Request::setRequestId>(),
    text<"request_step", &Request::setRequestStep>(),
    text<"title", &Request::setTitle>(),
    text<"purpose", &Request::setPurpose>(),
    text<"request_start", &Request::setRequestStart>(),
    text<"request_end", &Request::setRequestEnd>(),
    text<"create_date", &Request::setCreateDate>(),
    text<"registration_count", &Request::setRegistrationCount>(),
    text<"request_count", &Request::setRequestCount>(),
    character<"cancel", &Request::setCancel>(),
    character<"cancel_propriety", &Request::setCancelPropriety>(),
};

// The email is an ordinary entry here, unlike in the next table, where it is left out and read
// separately after the other fields.
constexpr Field<Target> kTargetFields[] = {
    text<"employee_id", &Target::setEmployeeId>(),
    text<"control_type", &Target::setControlType>(),
    text<"last_name", &Target::setLastName>(),
    text<"first_name", &Target::setFirstName>(),
    text<"last_name_kana", &Target::setLastNameKana>(),
    text<"first_name_kana", &Target::setFirstNameKana>(),
    text<"control_number", &Target::setControlNumber>(),
    text<"department", &Target::setDepartment>(),
    text<"email", &Target::setEmail>(),
};

// The target employees of a request detail; each one's "<email>" is read
// without moving the cursor.
constexpr Field<DetailEmployee> kDetailEmployeeFields[] = {
    text<"employee_id", &DetailEmployee::setEmployeeId>(),
    text<"control_type", &DetailEmployee::setControlType>(),
    text<"employee_status", &DetailEmployee::setEmployeeStatus>(),
    text<"control_number", &DetailEmployee::setControlNumber>(),
    text<"department", &DetailEmployee::setDepartment>(),
    text<"last_name", &DetailEmployee::setLastName>(),
    text<"first_name", &DetailEmployee::setFirstName>(),
    text<"last_name_kana", &DetailEmployee::setLastNameKana>(),
    text<"first_name_kana", &DetailEmployee::setFirstNameKana>(),
};

constexpr Field<Warning> kWarningFields[] = {
    text<"control_number", &Warning::setControlNumber>(),
    text<"item_name", &Warning::setItemName>(),
    text<"family_num", &Warning::setFamilyNum>(),
};

// Buffers of the CSV column list and of the tax-package check.
constexpr size_t kCsvWidth = kValueWidth1025;

}  // namespace

int parseMyNumberAuthListXml(MyNumberAuthList* authList, const char* body) {
    if (authList == nullptr || body == nullptr) return kErrBadArgument;
    return runScanner("parseMyNumberAuthListXml", [&] {
        XmlScan scan(body, kValueWidth4097);
        std::string total;
        // Yields two numbers: the rows announced for this page as the result, and the server's
        // total as text in `total`.
        const int count = readPagedCount(scan, "<users count=\"", &total);
        authList->setTotal(total.c_str());
        scan.cursor = 0;
        return readItems(scan, count, kAuthFields, noPreparation<Auth>,
                         [&](Auth& user) { return authList->addMyNumberAuthData(&user); });
    });
}

int parseMyNumberRequestListXml(MyNumberRequestList* requestList, const char* body) {
    if (requestList == nullptr || body == nullptr) return kErrBadArgument;
    return runScanner("parseMyNumberRequestListXml", [&] {
        XmlScan scan(body, kValueWidth4097);
        std::string total;
        const int count = readPagedCount(scan, "<requests count=\"", &total);
        requestList->setTotal(total.c_str());
        // Rows are read from the total attribute on, not from the start of the body as in the
        // other two paged lists. An element before it that happens to carry a row's element name
        // therefore cannot end up in the first row.
        scan.cursor = scan.find("total=", 0);
        return readItems(scan, count, kRequestFields, noPreparation<Request>,
                         [&](Request& request) { return requestList->addMyNumberRequestListData(&request); });
    });
}

int parseMyNumberTargetListXml(MyNumberTargetList* targetList, const char* body) {
    if (targetList == nullptr || body == nullptr) return kErrBadArgument;
    return runScanner("parseMyNumberTargetListXml", [&] {
        XmlScan scan(body, kValueWidth4097);
        std::string total;
        const int count = readPagedCount(scan, "<employees count=\"", &total);
        // The total is stored before any row is read, so a later append failure does not lose it.
        targetList->setTotal(total.c_str());
        scan.cursor = 0;
        return readItems(scan, count, kTargetFields, noPreparation<Target>,
                         [&](Target& target) { return targetList->addMyNumberTargetListData(&target); });
    });
}

int parseMyNumberRequestDetailListXml(MyNumberRequestDetailList* detailList, const char* body) {
    if (detailList == nullptr || body == nullptr) return kErrBadArgument;
    return runScanner("parseMyNumberRequestDetailListXml", [&] {
        XmlScan scan(body, kValueWidth4097);
        std::string value;

        // Header: each element from where the one before it ended; creation
        // date and step both from after the comment, in either order. Without
        // a title the header has no place to start from.
        const XmlScan::Found title = scan.read(tag<"title">, FieldKind::Text, 0, &value);
        detailList->setTitle(value.c_str());
        scan.cursor = title ? title.after : XmlScan::npos;
        // Reads one header element from the cursor and hands it to `set`. The cursor moves only
        // when the element was found and `advance` is true. If the end date is missing, for
        // example, the comment is still searched from behind the start date. The setter is called
        // in either case, which relies on read emptying `value` when nothing is found.
        const auto headerValue = [&](const TagPair& pair, bool advance,
                                     void (MyNumberRequestDetailList::*set)(const char*)) {
            const XmlScan::Found found = scan.read(pair, FieldKind::Text, scan.cursor, &value);
            if (found && advance) scan.cursor = found.after;
            (detailList->*set)(value.c_str());
        };
        headerValue(tag<"purpose">, true, &MyNumberRequestDetailList::setPurpose);
        headerValue(tag<"request_start">, true, &MyNumberRequestDetailList::setRequestStart);
        headerValue(tag<"request_end">, true, &MyNumberRequestDetailList::setRequestEnd);
        headerValue(tag<"comment">, true, &MyNumberRequestDetailList::setComment);
        headerValue(tag<"create_date">, false, &MyNumberRequestDetailList::setCreateDate);
        headerValue(tag<"request_step">, false, &MyNumberRequestDetailList::setRequestStep);

        // Count up to the next "total=", total up to its closing quotation mark.
        const int count = scan.readCount("<employees count=\"", "total=");
        // raw gives the text as it stands in the reply, cut to the scan's width, so entities are
        // decoded in a step of their own. The search starts at 0 and does not depend on the header
        // cursor: total="57"> gives 57 even when the title was missing.
        value.assign(scan.raw(scan.findPair("total=\"", "\">", 0), scan.width()));
        decodeXmlEntities(&value);
        detailList->setTotal(value.c_str());

        // The employees are searched from the front of the body again. This works because
        // kDetailEmployeeFields shares no element name with the header values read above.
        scan.cursor = 0;
        const std::span<const Field<DetailEmployee>> fields(kDetailEmployeeFields);
        const int employees = boundCount(scan, count, fields);
        EmptyItemBudget emptyEmployees;
        for (int i = 0; i < employees; ++i) {
            DetailEmployee employee;
            // Kept to tell whether this round found anything: reading a field moves the cursor, so
            // an unchanged cursor means an employee without values.
            const size_t before = scan.cursor;
            readFields(scan, fields, Lookup::Cursor, employee);
            // A round that found nothing counts against the budget. Once keep refuses, the loop
            // stops without an error, so the list can end up shorter than announced, and the
            // trailer below is still read.
            if (!emptyEmployees.keep(scan.cursor == before)) break;
            scan.read(tag<"email">, FieldKind::Text, scan.cursor, &value);
            employee.setEmail(value.c_str());
            const int result = detailList->addMyNumberRequestDetailData(&employee);
            if (result != kOk) return result;
        }

        // Trailer: "<cancel>" from the employee cursor, "<cancel_propriety>"
        // from that "<cancel>".
        const size_t cancelAt = scan.find(tag<"cancel">.open, scan.cursor);
        // `cancelAt` is the start of the tag, not its end, so this read meets the same element
        // again. The next read shares the position, so without a "<cancel>" neither value has a
        // place to start from.
        scan.read(tag<"cancel">, FieldKind::Text, cancelAt, &value);
        detailList->setCancel(value.c_str());
        scan.read(tag<"cancel_propriety">, FieldKind::Text, cancelAt, &value);
        detailList->setCancelPropriety(value.c_str());
        return kOk;
    });
}

int parseMyNumberEmployeeCSVListXml(MyNumberEmployeeCsvList* csvList, const char* body) {
    if (csvList == nullptr || body == nullptr) return kErrBadArgument;
    return runScanner("parseMyNumberEmployeeCSVListXml", [&] {
        XmlScan scan(body, kCsvWidth);
        std::string ids;
        readBodyValue(scan, tag<"data_id">, &ids);
        // Without this test an empty text would enter the loop as one empty piece and could be
        // appended as an item.
        if (ids.empty()) return kOk;
        size_t start = 0;
        EmptyItemBudget emptyItems;
        // Cuts the text at its commas. For "12,34" the first round takes 12 and sets `start` to 3;
        // the second finds no comma, takes 34 and returns. A trailing comma gives one last empty
        // piece: `start` then equals the length, which substr still accepts.
        while (true) {
            const size_t comma = ids.find(',', start);
            const std::string_view piece =
                std::string_view(ids).substr(start, comma == std::string::npos ? std::string::npos : comma - start);
            // Empty pieces, as between two commas in a row, are appended as items with an empty id
            // while the budget lasts. After that the scan ends with success and keeps what it has.
            if (!emptyItems.keep(piece.empty())) return kOk;
            MyNumberEmployeeCsvItemData item;
            // The setter takes a C string and the piece is a view without a terminating null of
            // its own. Passed on directly, it would run on into the ids after the comma.
            item.setDataId(std::string(piece).c_str());
            const int result = csvList->addMyNumberEmployeeCsvItemData(&item);
            if (result != kOk) return result;
            // Tested only after the append, so that the last piece, which has no comma behind it,
            // is stored too.
            if (comma == std::string::npos) return kOk;
            start = comma + 1;
        }
    });
}

int parseMyNumberEmployeeCsvTatsuzinDataXml(MyNumberEmployeeTatsuzinDataCSVDownloadResponse* response,
                                            const char* body) {
    if (response == nullptr || body == nullptr) return kErrBadArgument;
    return runScanner("parseMyNumberEmployeeCsvTatsuzinDataXml", [&] {
        XmlScan scan(body, kCsvWidth);
        std::string value;
        scan.cursor = 0;
        const XmlScan::Found requestId = scan.read(tag<"request_id">, FieldKind::Text, 0, &value);
        // The cursor moves only for an id that was found; without one the warnings are searched
        // from the start of the body.
        if (requestId) scan.cursor = requestId.after;
        response->setRequestId(value.c_str());

        readTextAtCursor(scan, "<warnings count=\"", "\">", true, &value);
        // No warning count is a normal reply. The request id set above stays in the response.
        if (value.empty()) return kOk;
        const std::span<const Field<Warning>> fields(kWarningFields);
        // The announced number passes through boundCount before it drives the loop, as the
        // employee count of a request detail does.
        const int warnings = boundCount(scan, toNumber(value), fields);
        EmptyItemBudget emptyWarnings;
        for (int i = 0; i < warnings; ++i) {
            // Each warning's values are looked up inside its own element only.
            const XmlScan::Found found = scan.findPair(tag<"warning">, scan.cursor);
            // Moving behind the element found makes the next round look for the following warning.
            // A miss leaves the cursor alone, so later rounds repeat the same search until the
            // budget or the count ends the loop.
            if (found) scan.cursor = found.after;
            // A miss counts as an empty item. While keep still accepts it, the round goes on and
            // adds a warning to the response.
            if (!emptyWarnings.keep(!found)) break;
            // The copy ends with this warning and has its own terminating null, so a missing
            // family_num cannot be filled from the next warning. It is declared before `inner`,
            // which reads from it, and so outlives that scan.
            const std::string element(scan.raw(found, kCsvWidth));
            XmlScan inner(element.c_str(), kCsvWidth);
            Warning warning;
            readFields(inner, fields, Lookup::Cursor, warning);
            const int result = response->addMyNumberEmployeeTatsuzinDataWarningData(&warning);
            if (result != kOk) return result;
        }
        return kOk;
    });
}

}  // namespace tenmori
