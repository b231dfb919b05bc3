/*
 * Tests the individual-number records and lists: what a fresh record gives, what copy() carries
 * over or leaves alone, how totals are read from text, and what remains in memory after
 * destruction. The text fields of the larger records are listed in accessor tables; fillTexts
 * fills a record from a table and a prefix, and expectTexts checks a record against the same table
 * and prefix, so that a text lost in a copy shows up. Where copy() appends, the target gets an
 * entry of its own first, which must still be at the front afterwards.
 */
#include <gtest/gtest.h>

#include <functional>
#include <new>
#include <string_view>
#include <vector>

#include "RecordCheck.h"
#include "core/MyNumberAuthList.h"
#include "core/MyNumberEmployeeCSVDownloadData.h"
#include "core/MyNumberEmployeeDetailData.h"
#include "core/MyNumberEmployeeList.h"
#include "core/MyNumberEmployeeTatsuzinDataCSVDownloadResponse.h"
#include "core/MyNumberRequestData.h"
#include "core/MyNumberRequestDetailList.h"
#include "core/MyNumberRequestList.h"
#include "core/MyNumberTargetList.h"

namespace tenmori {
namespace {

using test::expectTexts;
using test::fillTexts;
using test::TextAccessor;

// The table drives the filling, the copy checks and the fresh-record check, so a text field added
// to the record goes untested until it is listed here. kNotCopied refers to entries by these
// names, and a renamed field has to change in both places.
std::vector<TextAccessor<MyNumberEmployeeDetailData>> employeeFields() {
    using R = MyNumberEmployeeDetailData;
    return {TEXT_ACCESSOR(R, LastName),       TEXT_ACCESSOR(R, FirstName),   TEXT_ACCESSOR(R, LastNameKana),
            TEXT_ACCESSOR(R, FirstNameKana),  TEXT_ACCESSOR(R, Birthday),    TEXT_ACCESSOR(R, MyNumber),
            TEXT_ACCESSOR(R, EmployeeId),     TEXT_ACCESSOR(R, ControlType), TEXT_ACCESSOR(R, ControlNumber),
            TEXT_ACCESSOR(R, Department),     TEXT_ACCESSOR(R, Email),       TEXT_ACCESSOR(R, Address),
            TEXT_ACCESSOR(R, EmployeeStatus), TEXT_ACCESSOR(R, RemandDate),  TEXT_ACCESSOR(R, RemandComment)};
}

// All eight of these travel in a family member's copy, MyNumber included, whereas the employee's
// copy leaves its own MyNumber out.
std::vector<TextAccessor<MyNumberEmployeeFamilyData>> familyFields() {
    using R = MyNumberEmployeeFamilyData;
    return {TEXT_ACCESSOR(R, LastName),      TEXT_ACCESSOR(R, FirstName), TEXT_ACCESSOR(R, LastNameKana),
            TEXT_ACCESSOR(R, FirstNameKana), TEXT_ACCESSOR(R, Birthday),  TEXT_ACCESSOR(R, MyNumber),
            TEXT_ACCESSOR(R, FamilyId),      TEXT_ACCESSOR(R, DispSeq)};
}

// One table serves the number, identity and relation lists, of the employee and of a family
// member, as they all take MyNumberFileData.
std::vector<TextAccessor<MyNumberFileData>> myNumberFileFields() {
    using R = MyNumberFileData;
    return {TEXT_ACCESSOR(R, FileId),    TEXT_ACCESSOR(R, FilePath),    TEXT_ACCESSOR(R, FileIdPath),
            TEXT_ACCESSOR(R, AccountId), TEXT_ACCESSOR(R, LoginId),     TEXT_ACCESSOR(R, PreviewSupportFile),
            TEXT_ACCESSOR(R, FolderFlg), TEXT_ACCESSOR(R, OriginalFlag)};
}

// The fields the employee copy leaves out (the add request sends none).
const std::vector<std::string> kNotCopied = {"MyNumber", "EmployeeStatus", "RemandDate", "RemandComment"};

// An employee with every text, one file in each list and a family member
// that has its own number and files.
void fillEmployee(MyNumberEmployeeDetailData& employee) {
    // file and family are locals that end with this function, while the tests read the employee's
    // lists later, so the add methods have to keep copies.
    fillTexts(employee, employeeFields(), "emp");
    MyNumberFileData file;
    fillTexts(file, myNumberFileFields(), "file");
    employee.addMyNumberFileData(&file);
    employee.addIdentityFileData(&file);
    employee.addRelationFileData(&file);
    MyNumberEmployeeFamilyData family;
    fillTexts(family, familyFields(), "fam");
    // The member's files go in before the member is added to the employee, since a later change to
    // this local would not reach the employee's copy. Its identity list stays empty, and the copy
    // test expects a count of 0 there.
    family.addMyNumberFileData(&file);
    family.addRelationFileData(&file);
    employee.addFamilyData(&family);
}

// Unset texts of the employee and family records read as "", not null, while an index into an
// empty list gives null.
TEST(MyNumberRecords, FreshPersonRecordsHoldNothing) {
    MyNumberEmployeeDetailData employee;
    // f.get is a pointer to a member function, hence the call through .* on the record.
    for (const auto& f : employeeFields()) EXPECT_STREQ((employee.*f.get)(), "") << f.name;
    EXPECT_EQ(employee.getMyNumberFileDataCount(), 0);
    EXPECT_EQ(employee.getIdentityFileDataCount(), 0);
    EXPECT_EQ(employee.getRelationFileDataCount(), 0);
    EXPECT_EQ(employee.getFamilyDataCount(), 0);
    EXPECT_EQ(employee.getFamilyData(0), nullptr);
    EXPECT_EQ(employee.getRelationFileData(0), nullptr);
    MyNumberEmployeeFamilyData family;
    for (const auto& f : familyFields()) EXPECT_STREQ((family.*f.get)(), "") << f.name;
}

// Of the 15 texts, copy() carries 11. Two targets are needed to tell a field that was skipped from
// one that was emptied: a copy that cleared the four fields would pass with the fresh record and
// fail with the filled one, whose "own" texts have to survive.
TEST(MyNumberRecords, EmployeeCopyLeavesOutNumberStatusAndRemand) {
    MyNumberEmployeeDetailData employee;
    fillEmployee(employee);

    // Into a fresh record: the four fields stay empty.
    MyNumberEmployeeDetailData fresh;
    ASSERT_EQ(fresh.copy(&employee), kOk);
    expectTexts(fresh, employeeFields(), "emp", kNotCopied);

    // Into a filled record: the four fields keep the target's values.
    MyNumberEmployeeDetailData filled;
    fillTexts(filled, employeeFields(), "own");
    ASSERT_EQ(filled.copy(&employee), kOk);
    // The last argument is the prefix expected in the skipped fields; without it, as above, they
    // have to be empty.
    expectTexts(filled, employeeFields(), "emp", kNotCopied, "own");

    // Files and family members come along, the members with their numbers.
    ASSERT_EQ(fresh.getMyNumberFileDataCount(), 1);
    ASSERT_EQ(fresh.getIdentityFileDataCount(), 1);
    ASSERT_EQ(fresh.getRelationFileDataCount(), 1);
    expectTexts(*fresh.getRelationFileData(0), myNumberFileFields(), "file");
    ASSERT_EQ(fresh.getFamilyDataCount(), 1);
    const MyNumberEmployeeFamilyData* member = fresh.getFamilyData(0);
    expectTexts(*member, familyFields(), "fam");
    EXPECT_EQ(member->getMyNumberFileDataCount(), 1);
    EXPECT_EQ(member->getIdentityFileDataCount(), 0);
    EXPECT_EQ(member->getRelationFileDataCount(), 1);
    // Different addresses show that the member was copied and is not shared with the source.
    EXPECT_NE(member, employee.getFamilyData(0));

    // A null source counts as success and leaves the target as it was, so the member from the
    // first copy is still there.
    EXPECT_EQ(fresh.copy(nullptr), kOk);
    EXPECT_EQ(fresh.getFamilyDataCount(), 1);
}

TEST(MyNumberRecords, FamilyAndFileCopiesCarryEveryText) {
    MyNumberEmployeeFamilyData family;
    fillTexts(family, familyFields(), "fam");
    MyNumberFileData file;
    fillTexts(file, myNumberFileFields(), "file");
    // fillEmployee gives a family member no identity file, so this is where copying that list is
    // checked.
    family.addIdentityFileData(&file);
    MyNumberEmployeeFamilyData copy;
    ASSERT_EQ(copy.copy(&family), kOk);
    expectTexts(copy, familyFields(), "fam");
    expectTexts(*copy.getIdentityFileData(0), myNumberFileFields(), "file");
    // If two setters wrote to the same field, the later text would replace the earlier one and the
    // check of the earlier field would fail here.
    expectTexts(file, myNumberFileFields(), "file");  // no two accessors share a field
}

// Individual numbers short enough to live inside the record show whether
// destruction overwrote them; so does the password of an output request.
template <class Record, class Fill>
void expectWipedOnDestruction(Fill fill, const char* secret) {
    // The record is built in a buffer that belongs to this function, so its bytes can still be
    // searched once the destructor has run. alignas gives the buffer the alignment that placement
    // new requires.
    alignas(Record) unsigned char storage[sizeof(Record)];
    auto* record = new (storage) Record;
    fill(*record, secret);
    // A view, not a copy: both searches below look at the storage as it is at that moment.
    std::string_view bytes(reinterpret_cast<const char*>(storage), sizeof storage);
    // Without this check the last one could pass for the wrong reason. A text long enough to be
    // kept on the heap would not be in storage to begin with, so a secret passed in here has to
    // stay short; the three in use have 12 characters each.
    ASSERT_NE(bytes.find(secret), std::string_view::npos);
    // The object was made with placement new, so its destructor is called by hand and there is no
    // delete; the storage itself ends with the function.
    record->~Record();
    EXPECT_EQ(bytes.find(secret), std::string_view::npos);
}

TEST(MyNumberRecords, DestructionOverwritesIndividualNumbersAndPasswords) {
    // The generic lambda takes its record type from the template argument, so each call names the
    // record once and the one setter that stores the secret.
    expectWipedOnDestruction<MyNumberEmployeeDetailData>([](auto& r, const char* s) { r.setMyNumber(s); },
                                                         "123456789012");
    expectWipedOnDestruction<MyNumberEmployeeFamilyData>([](auto& r, const char* s) { r.setMyNumber(s); },
                                                         "210987654321");
    expectWipedOnDestruction<MyNumberEmployeeCSVDownloadData>([](auto& r, const char* s) { r.setPassword(s); },
                                                              "pw-Secret-77");
}

// Each field goes through four steps: unset it gives null, setting "" leaves it null, "12" is
// stored, and null after that gives "" and not null. Null therefore tells a field that has
// received no value from one that was emptied later.
TEST(MyNumberRecords, GettersThatGiveNullUntilSet) {
    struct Case {
        const char* name;
        std::function<void(const char*)> set;
        std::function<const char*()> get;
    };
    // The cases refer to these three records, so the records have to be declared before the table
    // and live as long as it does.
    MyNumberEmployeeListData row;
    MyNumberRequestListData request;
    MyNumberTargetListData target;
// #Name becomes the case's label and ##Name completes the setter and getter names, so CASE(row,
// FamilyId) calls row.setFamilyId and row.getFamilyId. The lambdas capture the record by
// reference, so both work on the same object.
#define CASE(record, Name)                                                                     \
    Case {                                                                                     \
#Name, [&](const char* t) { record.set##Name(t); }, [&] { return record.get##Name(); } \
    }
    const std::vector<Case> cases = {
        CASE(row, EmployeeId),       CASE(row, FamilyId),
        CASE(request, RequestId),    CASE(request, RequestStep),
        CASE(request, Title),        CASE(request, Purpose),
        CASE(request, RequestStart), CASE(request, RequestEnd),
        CASE(request, CreateDate),   CASE(request, RegistrationCount),
        CASE(request, RequestCount), CASE(target, ControlType),
        CASE(target, EmployeeId),
    };
#undef CASE
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.get(), nullptr);
        c.set("");
        EXPECT_EQ(c.get(), nullptr);
        c.set("12");
        EXPECT_STREQ(c.get(), "12");
        c.set(nullptr);
        ASSERT_NE(c.get(), nullptr);
        EXPECT_STREQ(c.get(), "");
    }
    // Their neighbours give "" while unset.
    MyNumberEmployeeListData freshRow;
    MyNumberTargetListData freshTarget;
    EXPECT_STREQ(freshRow.getLastName(), "");
    EXPECT_STREQ(freshTarget.getLastName(), "");
    // An unset code is the number 0, which is not the same as the character '0'.
    EXPECT_EQ(freshRow.getControlKind(), 0);
}

// The codes are single characters. '0' is a real value and 0 means unset, so setting some codes to
// '0' shows that copy() does not confuse the two: getControlType has to give '0', while
// getIdentityFile, which was not set, gives 0.
TEST(MyNumberRecords, RowCopiesKeepCodesAndUnsetIds) {
    MyNumberEmployeeListData row;
    row.setFamilyId("f1");
    row.setControlType('0');
    row.setControlKind('1');
    row.setMyNumber('1');
    row.setMyNumberStatus('1');
    row.setMyNumberFile('0');
    row.setLastName("山田");
    row.setEmployeeLastName("山田");
    MyNumberEmployeeListData copy;
    ASSERT_EQ(copy.copy(&row), kOk);
    EXPECT_EQ(copy.getEmployeeId(), nullptr);  // unset stays unset
    EXPECT_STREQ(copy.getFamilyId(), "f1");
    EXPECT_EQ(copy.getControlType(), '0');
    EXPECT_EQ(copy.getControlKind(), '1');
    EXPECT_EQ(copy.getMyNumber(), '1');
    EXPECT_EQ(copy.getMyNumberStatus(), '1');
    EXPECT_EQ(copy.getMyNumberFile(), '0');
    EXPECT_EQ(copy.getIdentityFile(), 0);
    EXPECT_STREQ(copy.getEmployeeLastName(), "山田");

    MyNumberRequestListData request;
    request.setRequestId("r1");
    request.setCancel('0');
    request.setCancelPropriety('1');
    MyNumberRequestListData requestCopy;
    ASSERT_EQ(requestCopy.copy(&request), kOk);
    EXPECT_STREQ(requestCopy.getRequestId(), "r1");
    // The title was not set in the source, so the copy gives null here and not "".
    EXPECT_EQ(requestCopy.getTitle(), nullptr);
    EXPECT_EQ(requestCopy.getCancel(), '0');
    EXPECT_EQ(requestCopy.getCancelPropriety(), '1');

    MyNumberAuthData user;
    user.setAccountId("acc");
    user.setMynumberAuth('1');
    user.setChanged(true);
    MyNumberAuthData userCopy;
    ASSERT_EQ(userCopy.copy(&user), kOk);
    EXPECT_STREQ(userCopy.getAccountId(), "acc");
    EXPECT_EQ(userCopy.getMynumberAuth(), '1');
    // The changed mark travels with the copy and is not reset by it.
    EXPECT_TRUE(userCopy.isChanged());
}

// Totals are set as text and read as numbers, and each list gives 0 before its first setTotal.
TEST(MyNumberRecords, TotalsOfPagedLists) {
    MyNumberEmployeeList employees;
    MyNumberRequestList requests;
    MyNumberTargetList targets;
    MyNumberAuthList users;
    MyNumberRequestDetailList detail;
    EXPECT_EQ(employees.getTotal(), 0);
    EXPECT_EQ(requests.getTotal(), 0);
    EXPECT_EQ(targets.getTotal(), 0);
    EXPECT_EQ(users.getTotal(), 0);
    EXPECT_EQ(detail.getTotal(), 0);

    employees.setTotal("25");
    requests.setTotal("25");
    targets.setTotal("25");
    users.setTotal("5000000000");  // a 64-bit total
    detail.setTotal("25");
    EXPECT_EQ(employees.getTotal(), 25);
    EXPECT_EQ(requests.getTotal(), 25);
    EXPECT_EQ(targets.getTotal(), 25);
    // 5000000000 lies above the 32-bit maximum of 2147483647, so a total narrowed to int on the
    // way would not compare equal.
    EXPECT_EQ(users.getTotal(), 5000000000LL);
    EXPECT_EQ(detail.getTotal(), 25);

    // The request and target lists ignore null; the others empty the total.
    requests.setTotal(nullptr);
    targets.setTotal(nullptr);
    employees.setTotal(nullptr);
    users.setTotal(nullptr);
    EXPECT_EQ(requests.getTotal(), 25);
    EXPECT_EQ(targets.getTotal(), 25);
    EXPECT_EQ(employees.getTotal(), 0);
    EXPECT_EQ(users.getTotal(), 0);
}

// The header's flags and step are set as text and read as integers: "1" gives the number 1, not
// the character '1'. In the rows of the request list, getCancel gives a character instead.
TEST(MyNumberRecords, RequestDetailHeaderNumbers) {
    MyNumberRequestDetailList detail;
    EXPECT_STREQ(detail.getTitle(), "");
    EXPECT_EQ(detail.getCancel(), 0);
    EXPECT_EQ(detail.getCancelPropriety(), 0);
    EXPECT_EQ(detail.getRequestStep(), 0);
    detail.setCancel("1");
    detail.setCancelPropriety("1");
    detail.setRequestStep("3");
    // The line break belongs to the text and has to come back unchanged.
    detail.setPurpose("line1\nline2");
    EXPECT_EQ(detail.getCancel(), 1);
    EXPECT_EQ(detail.getCancelPropriety(), 1);
    EXPECT_EQ(detail.getRequestStep(), 3);
    EXPECT_STREQ(detail.getPurpose(), "line1\nline2");
}

// copy() appends rows but takes the total over from the source. The target's own row stays at
// index 0 and the three source rows follow at 1 to 3, giving 4 rows, while the total becomes 40,
// whatever the number of rows present.
TEST(MyNumberRecords, EmployeeListCopyAppendsRowsAndTotal) {
    MyNumberEmployeeList source;
    source.setTotal("40");
    MyNumberEmployeeListData row;
    for (const char* name : {"a", "b", "c"}) {
        // One row object is reused for each add. Renaming it afterwards does not touch the entries
        // already in the list, which is why index 3 still reads "c" after the row has become
        // "own".
        row.setLastName(name);
        source.addMyNumberEmployeeListData(&row);
    }
    MyNumberEmployeeList target;
    // Tried while the target is still empty, so a row or a total coming from a null source would
    // show at once.
    ASSERT_EQ(target.copy(nullptr), kOk);
    EXPECT_EQ(target.getCount(), 0);
    EXPECT_EQ(target.getTotal(), 0);
    row.setLastName("own");
    target.addMyNumberEmployeeListData(&row);
    ASSERT_EQ(target.copy(&source), kOk);
    ASSERT_EQ(target.getCount(), 4);
    EXPECT_STREQ(target.getMyNumberEmployeeListData(0)->getLastName(), "own");
    EXPECT_STREQ(target.getMyNumberEmployeeListData(3)->getLastName(), "c");
    EXPECT_EQ(target.getTotal(), 40);
}

// Single texts are taken over from the source, while ids and columns are added to the end of the
// target's lists in the source's order.
TEST(MyNumberRecords, RequestAndOutputCopiesAppendInOrder) {
    MyNumberRequestData request;
    request.setTitle("t");
    request.setPurpose("p");
    request.setRequestStart("2026/01/01");
    request.setRequestEnd("2026/01/31");
    request.setComment("c");
    request.addEmployeeID("e1");
    request.addEmployeeID("e2");
    MyNumberRequestData requestCopy;
    ASSERT_EQ(requestCopy.copy(&request), kOk);
    EXPECT_STREQ(requestCopy.getTitle(), "t");
    EXPECT_STREQ(requestCopy.getPurpose(), "p");
    EXPECT_STREQ(requestCopy.getRequestStart(), "2026/01/01");
    EXPECT_STREQ(requestCopy.getRequestEnd(), "2026/01/31");
    EXPECT_STREQ(requestCopy.getComment(), "c");
    // Asserted before index 1 is read, which exists only with both ids copied.
    ASSERT_EQ(requestCopy.getEmployeeIdCount(), 2);
    EXPECT_STREQ(requestCopy.getEmployeeId(1), "e2");

    MyNumberEmployeeCSVDownloadData output;
    output.setOutputType("2");
    output.setTitleOutput("1");
    output.setExportWarning("0");
    output.setRequestId("req");
    output.setPassword("pw");
    output.addUserId("u1");
    output.addUserId("u2");
    MyNumberEmployeeCsvItemData column;
    column.setDataId("name");
    column.setDataOrder("1");
    output.addMyNumberEmployeeCsvItemData(&column);
    MyNumberEmployeeCSVDownloadData outputCopy;
    // This id is in the target before the copy, so appending shows in the positions: u0 stays at
    // 0, u1 and u2 land at 1 and 2, and the count is 3.
    outputCopy.addUserId("u0");
    ASSERT_EQ(outputCopy.copy(&output), kOk);
    // The source changes after the copy. outputCopy still has to give "pw", which shows that it
    // holds a password of its own.
    output.setPassword("other");
    EXPECT_STREQ(outputCopy.getOutputType(), "2");
    EXPECT_STREQ(outputCopy.getTitleOutput(), "1");
    EXPECT_STREQ(outputCopy.getExportWarning(), "0");
    EXPECT_STREQ(outputCopy.getRequestId(), "req");
    EXPECT_STREQ(outputCopy.getPassword(), "pw");
    ASSERT_EQ(outputCopy.getUserIdCount(), 3);
    EXPECT_STREQ(outputCopy.getUserId(0), "u0");
    EXPECT_STREQ(outputCopy.getUserId(2), "u2");
    ASSERT_EQ(outputCopy.getMyNumberEmployeeCsvItemDataCount(), 1);
    EXPECT_STREQ(outputCopy.getMyNumberEmployeeCsvItemData(0)->getDataOrder(), "1");
}

// The request id stands apart from the warning rows: setting it adds no row, so the count stays 0
// and index 0 gives null, while the id can still be read.
TEST(MyNumberRecords, DataCheckAnswerWithoutWarnings) {
    MyNumberEmployeeTatsuzinDataCSVDownloadResponse response;
    EXPECT_STREQ(response.getRequestId(), "");
    response.setRequestId("chk-1");
    EXPECT_EQ(response.getCount(), 0);
    EXPECT_STREQ(response.getRequestId(), "chk-1");
    EXPECT_EQ(response.getMyNumberEmployeeTatsuzinDataWarningData(0), nullptr);
}

}  // namespace
}  // namespace tenmori
