#include "api/ApiMyNumber.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "api/ApiFixture.h"
#include "common/TestEnv.h"
#include "core/BinaryData.h"
#include "core/MyNumberAuthData.h"
#include "core/MyNumberAuthList.h"
#include "core/MyNumberEmployeeCSVDownloadData.h"
#include "core/MyNumberEmployeeCsvList.h"
#include "core/MyNumberEmployeeDetailData.h"
#include "core/MyNumberEmployeeImportCSVErrorList.h"
#include "core/MyNumberEmployeeList.h"
#include "core/MyNumberEmployeeListData.h"
#include "core/MyNumberEmployeeTatsuzinDataCSVDownloadResponse.h"
#include "core/MyNumberRequestData.h"
#include "core/MyNumberRequestDetailList.h"
#include "core/MyNumberRequestList.h"
#include "core/MyNumberRequestListData.h"
#include "core/MyNumberTargetList.h"
#include "core/PageList.h"
#include "fakeservice/FakeService.h"

namespace tenmori {
namespace {

// Stored and read back in the first test, which at its end also looks for this text in the log.
constexpr const char* kNumber = "123456789012";
// The path the import posts to, used to place faults on it; it must match the client's own path,
// or the faults would never be met.
constexpr const char* kImportPath = "/service/qvd/mynumber/employee/csv/import";

// Builds rows without a header line, numbered from 1 so that control number and address differ
// from row to row. rows(1) is "1,N1,Yamada,Taro,yamada,taro,t1@example" followed by CR LF, and
// rows(0) is empty.
std::string rows(size_t count) {
    std::string csv;
    for (size_t i = 1; i <= count; ++i) {
        csv += "1,N" + std::to_string(i) + ",Yamada,Taro,yamada,taro,t" + std::to_string(i) + "@example\r\n";
    }
    return csv;
}

// The part of a multipart request with this name; empty when there is none.
fake::RecordedPart partOf(const fake::RecordedRequest& request, const std::string& name) {
    // The first match wins, and it is returned as a copy, so the part stays usable after the
    // recorded requests are cleared.
    for (const fake::RecordedPart& part : request.parts) {
        if (part.name == name) return part;
    }
    return {};
}

class ApiMyNumberTest : public test::ApiFixture {
protected:
    const char* sid() const { return sessionId_.c_str(); }

    // Writes an employee straight into the service's state without a request, so tests that count
    // requests or need just some employee do not depend on the registration call. The returned id
    // is the one the API calls expect.
    std::string seedEmployee(const std::string& controlNumber) {
        return svc().withState([&](fake::ServiceState& s) {
            fake::MyNumberEmployee employee;
            employee.employeeId = s.myNumber.nextId("E");
            employee.controlNumber = controlNumber;
            employee.lastName = "Ito";
            employee.birthday = "1980/01/02";
            // The id goes into the order list and the record into the map under the same id; the
            // two must be kept in step.
            s.myNumber.employeeOrder.push_back(employee.employeeId);
            s.myNumber.employees[employee.employeeId] = employee;
            return employee.employeeId;
        });
    }
    // Reads the number of stored records from the state itself, so a check does not rely on the
    // list call and leaves no recorded request.
    size_t employees() {
        return svc().withState([](fake::ServiceState& s) { return s.myNumber.employees.size(); });
    }
    // Passes errors on unchanged, null included; the list receives the rows that the service
    // refused.
    int import(const std::string& path, MyNumberEmployeeImportCSVErrorList* errors) {
        return api::importMyNumberEmployeeCSV(path.c_str(), &settings_, &client_, sid(), errors);
    }

    // A folder for each test, as the fixture object is made anew for each, so file names may
    // repeat between tests.
    test::TempDir dir_;
};

TEST_F(ApiMyNumberTest, EmployeeFromRegistrationToDeletion) {
    // Register.
    MyNumberEmployeeDetailData added;
    added.setControlType("0");
    added.setControlNumber("C-100");
    added.setLastName("佐藤");
    added.setFirstName("一郎");
    added.setLastNameKana("サトウ");
    added.setFirstNameKana("イチロウ");
    added.setEmail("sato@example.jp");
    ASSERT_EQ(api::addMyNumberEmployeeData(&added, &settings_, &client_, sid()), 0);

    // List and detail.
    MyNumberEmployeeList list;
    // Of the many filters only the control number "C-100" is given; the null ones do not narrow
    // the list, and the one employee just added comes back.
    ASSERT_EQ(api::getMyNumberEmployeeList(&list, &settings_, &client_, sid(), nullptr, nullptr, 0, 0, nullptr, "C-100",
                                           nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                                           nullptr, nullptr, nullptr, "0", "0", "0"),
              0);
    ASSERT_EQ(list.getCount(), 1);
    // Copied into a string because the id is used until the end of the test, beyond the use of the
    // list entry it comes from.
    const std::string employeeId = list.getMyNumberEmployeeListData(0)->getEmployeeId();
    EXPECT_EQ(list.getMyNumberEmployeeListData(0)->getLastName(), std::string("佐藤"));

    MyNumberEmployeeDetailData detail;
    ASSERT_EQ(
        api::getMyNumberEmployeeDetail(&detail, &settings_, &client_, sid(), employeeId.c_str(), "0", "0", nullptr), 0);
    EXPECT_STREQ(detail.getEmail(), "sato@example.jp");

    // The number is registered with a change of the record.
    detail.setEmployeeId(employeeId.c_str());
    // The record read from the service is changed and sent back whole, so the fields that were
    // loaded go along with the new number.
    detail.setMyNumber(kNumber);
    ASSERT_EQ(api::editMyNumberEmployee(&detail, &settings_, &client_, sid()), 0);

    // A collection request targets the employee; its administrator approves.
    MyNumberRequestData request;
    request.setTitle("2024 年末調整");
    request.setPurpose("源泉徴収");
    request.setRequestStart("2024/04/01");
    request.setRequestEnd("2024/04/30");
    // The request reaches just the employees added to it by id; with this one the detail list
    // below has a single target.
    request.addEmployeeID(employeeId.c_str());
    ASSERT_EQ(api::addMyNumberRequestData(&request, &settings_, &client_, sid()), 0);
    MyNumberRequestList requests;
    ASSERT_EQ(api::getMyNumberRequestList(&requests, &settings_, &client_, sid(), "asc", nullptr, 10, 0, nullptr), 0);
    ASSERT_EQ(requests.getCount(), 1);
    // Adding a request does not hand back its id, so it is taken from the list, which holds this
    // one request.
    const std::string requestId = requests.getMyNumberRequestListData(0)->getRequestId();
    MyNumberRequestDetailList targets;
    ASSERT_EQ(api::getMyNumberRequestDetailList(&targets, &settings_, &client_, sid(), requestId.c_str(), 10, 0,
                                                nullptr, nullptr, nullptr),
              0);
    EXPECT_EQ(targets.getCount(), 1);

    svc().clearRequests();
    // The decision "1" approves. The null before the two ids is the remand comment, and the body
    // must then have no such field at all, not an empty one.
    ASSERT_EQ(api::setMyNumberEmployeeApproveStatus(&settings_, &client_, sid(), "1", nullptr, requestId.c_str(),
                                                    employeeId.c_str()),
              0);
    // Without a remand comment only the decision is sent.
    ASSERT_EQ(svc().requestCount(), 1u);
    // The path names the request first and the employee second; both ids are strings, so a swap in
    // the call would compile and show up here.
    EXPECT_EQ(svc().requests()[0].path, "/service/qvd/mynumber/employee/" + requestId + "/" + employeeId);
    EXPECT_EQ(svc().requests()[0].body, "authentication=1");
    // The status is asked for within the request, by its id as the last argument; after the
    // approval it reads "3".
    ASSERT_EQ(api::getMyNumberEmployeeDetail(&detail, &settings_, &client_, sid(), employeeId.c_str(), "1", "1",
                                             requestId.c_str()),
              0);
    EXPECT_STREQ(detail.getEmployeeStatus(), "3");

    // The number itself, then the deletion.
    std::string number;
    ASSERT_EQ(api::getMyNumber(&number, employeeId.c_str(), &settings_, &client_, sid(), "1"), 0);
    EXPECT_EQ(number, kNumber);
    ASSERT_EQ(api::deleteMyNumberEmployee(&settings_, &client_, sid(), employeeId.c_str()), 0);
    EXPECT_EQ(employees(), 0u);
    svc().clearRequests();
    // The number was read successfully just before, so an error after the deletion shows that the
    // call asks the service again and does not keep the earlier answer. The single request shows
    // that 9003 is not retried.
    EXPECT_EQ(api::getMyNumber(&number, employeeId.c_str(), &settings_, &client_, sid(), "1"), 9003);
    EXPECT_EQ(svc().requestCount(), 1u);

    EXPECT_EQ(pauses_.count(), 0u);
    // By now the number has been sent in the change of the record and received once, so a log line
    // that copied either would be caught here.
    EXPECT_EQ(logText().find(kNumber), std::string::npos);
}

TEST_F(ApiMyNumberTest, AuthoritiesTargetsFilesAndPreviews) {
    svc().withState([](fake::ServiceState& s) {
        s.myNumber.authUsers.push_back({"A1", "usr001", "u1@example.jp", "User one", '0'});
        // The map key and the id inside the stored file are both "MF1", the id that the download
        // and the previews ask for.
        s.myNumber.files["MF1"] = fake::MyNumberStoredFile{"MF1", "card.pdf", fake::pdfOfPages(3)};
        return 0;
    });
    MyNumberAuthList users;
    ASSERT_EQ(api::getMyNumberAuthList(&users, &settings_, &client_, sid(), 0, 0), 0);
    ASSERT_EQ(users.getCount(), 1);
    // Marking the entry as changed is all the test does to it; the save then turns the stored
    // authority from '0' to '1'.
    users.getMyNumberAuthData(0)->setChanged(true);
    ASSERT_EQ(api::setMyNumberAuth(&users, &settings_, &client_, sid()), 0);
    EXPECT_EQ(svc().withState([](fake::ServiceState& s) { return s.myNumber.authUsers[0].authority; }), '1');

    seedEmployee("N1");
    MyNumberTargetList targets;
    ASSERT_EQ(api::getMyNumberTargetList(&targets, &settings_, &client_, sid(), 10, 0), 0);
    EXPECT_EQ(targets.getCount(), 1);

    BinaryData file;
    ASSERT_EQ(api::downloadMyNumberFile(&file, "MF1", &settings_, &client_, sid()), 0);
    EXPECT_EQ(file.view(), fake::pdfOfPages(3));
    PageList pages;
    char nextPage = 0;
    // The two numbers are page count and offset. Two of the three pages from offset 0 leave one
    // over, so nextPage becomes 1, the number and not the character '1'.
    ASSERT_EQ(api::getMyNumberPreviewList(&pages, &nextPage, &settings_, &client_, sid(), "MF1", 2, 0), 0);
    EXPECT_EQ(pages.getCount(), 2);
    EXPECT_EQ(nextPage, 1);
    // From offset 2 only the third page is left, fewer than the 100 asked for, so nextPage goes
    // back to 0.
    ASSERT_EQ(api::getMyNumberPreviewList(&pages, &nextPage, &settings_, &client_, sid(), "MF1", 100, 2), 0);
    EXPECT_EQ(nextPage, 0);
}

TEST_F(ApiMyNumberTest, ImportReadsTheFileAndSendsItUnderItsName) {
    const std::string path = dir_.file("社員一覧.csv");
    test::writeWholeFile(path, rows(3));
    MyNumberEmployeeImportCSVErrorList errors;
    ASSERT_EQ(import(path, &errors), 0);
    EXPECT_EQ(employees(), 3u);
    const fake::RecordedPart sent = partOf(svc().requests().back(), "upload_file");
    // The part carries the last component of the path, not the folder, and the Japanese name
    // arrives unchanged.
    EXPECT_EQ(sent.filename, "社員一覧.csv");
    EXPECT_EQ(sent.content, rows(3));

    // A communication error is tried again with the same bytes.
    svc().withState([](fake::ServiceState& s) {
        // Empties the stored employees, so that the 3 counted after the second import cannot be
        // left over from the first.
        s.myNumber = fake::MyNumberState{};
        return 0;
    });
    svc().clearRequests();
    fake::Fault drop;
    // The request is received but the connection ends without an answer, which the client can only
    // see as a communication error.
    drop.dropBeforeResponse = true;
    svc().injectFault(kImportPath, 2, drop);
    ASSERT_EQ(import(path, &errors), 0);
    EXPECT_EQ(partOf(svc().requests().back(), "upload_file").content, rows(3));
    EXPECT_EQ(pauses_.count(), 1u);
    EXPECT_EQ(employees(), 3u);

    // Rows the service refuses come back in the list.
    const std::string bad = dir_.file("bad.csv");
    // The second column, the control number that rows() fills with N1, N2 and so on, is empty
    // here. The service answers 3257, and the one faulty row is listed.
    test::writeWholeFile(bad, "1,,Ito,Ken,ito,ken,k@example\r\n");
    EXPECT_EQ(import(bad, &errors), 3257);
    EXPECT_EQ(errors.getCount(), 1);
}

TEST_F(ApiMyNumberTest, LargeFilesGoWholeAndUnreadableFiles) {
    // Files of 2 MiB and of 3 MiB go out whole: the rows are the service's to
    // count, and a cut file would import a halved row and drop the rest.
    MyNumberEmployeeImportCSVErrorList errors;
    // Writing size_t{2} makes the products size_t values, 2097152 and 3145728, and gives both
    // elements of the list the one type it needs.
    for (const size_t size : {size_t{2} * 1024 * 1024, size_t{3} * 1024 * 1024}) {
        SCOPED_TRACE(size);
        svc().clearRequests();
        fake::Fault accept;
        // The injected 200 answers in place of the import itself, so the filler bytes need not be
        // valid rows; what counts is the recorded upload.
        accept.status = 200;
        svc().injectFault(kImportPath, 1, accept);
        const std::string big = dir_.file("big.csv");
        test::writeWholeFile(big, std::string(size, 'y'));
        ASSERT_EQ(import(big, &errors), 0);
        ASSERT_EQ(svc().requestCount(), 1u);
        EXPECT_EQ(partOf(svc().requests()[0], "upload_file").content, std::string(size, 'y'));
    }
    // From here on no request is expected, so the record must be empty before the unreadable files
    // are tried.
    svc().clearRequests();

    // Nothing to read: 1107 for what cannot be opened, 1106 for what is missing.
    EXPECT_EQ(import(dir_.path(), &errors), 1107);
    EXPECT_EQ(import(dir_.file("missing.csv"), &errors), 1106);
    // Root may read a file whatever its mode, so the case of the locked file means something only
    // without those rights. The folder is made inside the lambda, so it belongs to the user that
    // then writes to it.
    test::runUnprivileged([&] {
        test::TempDir own;
        const std::string locked = own.file("locked.csv");
        test::writeWholeFile(locked, rows(1));
        ASSERT_EQ(::chmod(locked.c_str(), 0), 0);
        EXPECT_EQ(import(locked, &errors), 1107);
    });
    EXPECT_EQ(svc().requestCount(), 0u);
    // Errors of the local file come back at once: no try is repeated for them.
    EXPECT_EQ(pauses_.count(), 0u);
}

TEST_F(ApiMyNumberTest, OutputsInBothTaxPackageModes) {
    const std::string e1 = seedEmployee("N1");
    MyNumberEmployeeCsvList columns;
    ASSERT_EQ(api::getMyNumberEmployeeCSVList(&columns, &settings_, &client_, sid()), 0);
    EXPECT_GT(columns.getCount(), 0);

    MyNumberEmployeeCSVDownloadData plain;
    plain.setOutputType("1");
    // The export covers the employees added here by id; the CSV is recognised by the control
    // number N1 of the seeded one.
    plain.addUserId(e1.c_str());
    BinaryData csv;
    ASSERT_EQ(api::downloadMyNumberEmployeeCsv(&csv, &plain, &settings_, &client_, sid()), 0);
    EXPECT_NE(csv.view().find("N1"), std::string::npos);

    // Check mode: the warnings; a buffer handed in stays untouched.
    MyNumberEmployeeCSVDownloadData check;
    // The export warning flag selects the mode: "1" asks for the check, "0" further down for the
    // file. The same function serves both and fills different outputs.
    check.setExportWarning("1");
    check.addUserId(e1.c_str());
    MyNumberEmployeeTatsuzinDataCSVDownloadResponse warnings;
    std::string controlNumber;
    BinaryData unused;
    ASSERT_EQ(api::downloadMyNumberEmployeeCsvTatsuzinData(&check, &settings_, &client_, sid(), &warnings,
                                                           &controlNumber, &unused),
              0);
    EXPECT_EQ(unused.getBinary(), nullptr);
    // The download below has to name this check by its request id, so going on without one would
    // make no sense.
    ASSERT_STRNE(warnings.getRequestId(), "");

    // Download mode: the file; the check outputs stay untouched.
    MyNumberEmployeeCSVDownloadData exported;
    exported.setExportWarning("0");
    // Ties the download to the check made before; the order is check first, then download with the
    // id it gave.
    exported.setRequestId(warnings.getRequestId());
    exported.setPassword("secret");
    MyNumberEmployeeTatsuzinDataCSVDownloadResponse untouched;
    BinaryData file;
    ASSERT_EQ(api::downloadMyNumberEmployeeCsvTatsuzinData(&exported, &settings_, &client_, sid(), &untouched,
                                                           &controlNumber, &file),
              0);
    EXPECT_EQ(file.view().substr(0, 4), "TZE1");
    // Its own response object, still empty after the call, shows that download mode does not write
    // to the outputs of the check.
    EXPECT_STREQ(untouched.getRequestId(), "");

    // Each mode needs its own outputs, and nothing else.
    EXPECT_EQ(
        api::downloadMyNumberEmployeeCsvTatsuzinData(&exported, &settings_, &client_, sid(), nullptr, nullptr, &file),
        0);
    svc().clearRequests();
    // In check mode the response and the control number are both required, and a buffer does not
    // make up for either: each is left out once and gives 9005.
    EXPECT_EQ(api::downloadMyNumberEmployeeCsvTatsuzinData(&check, &settings_, &client_, sid(), nullptr, &controlNumber,
                                                           &file),
              9005);
    EXPECT_EQ(
        api::downloadMyNumberEmployeeCsvTatsuzinData(&check, &settings_, &client_, sid(), &warnings, nullptr, &file),
        9005);
    // The reverse for download mode: the check outputs are there, but without a buffer for the
    // file the call is refused.
    EXPECT_EQ(api::downloadMyNumberEmployeeCsvTatsuzinData(&exported, &settings_, &client_, sid(), &warnings,
                                                           &controlNumber, nullptr),
              9005);
    EXPECT_EQ(svc().requestCount(), 0u);
}

TEST_F(ApiMyNumberTest, RemandSendsTheComment) {
    const std::string e1 = seedEmployee("N1");
    MyNumberRequestData request;
    request.setTitle("t");
    request.setRequestStart("2024/04/01");
    request.setRequestEnd("2024/04/30");
    request.addEmployeeID(e1.c_str());
    ASSERT_EQ(api::addMyNumberRequestData(&request, &settings_, &client_, sid()), 0);
    MyNumberRequestList requests;
    ASSERT_EQ(api::getMyNumberRequestList(&requests, &settings_, &client_, sid(), nullptr, nullptr, 0, 0, "t"), 0);
    ASSERT_EQ(requests.getCount(), 1);
    const std::string id = requests.getMyNumberRequestListData(0)->getRequestId();
    // Points into id, which must stay alive and unchanged until the last call below.
    const char* r = id.c_str();
    svc().clearRequests();
    // Decision "0" sends the entry back with its comment, percent-encoded byte by byte from UTF-8:
    // 住 is E4 BD 8F and becomes %E4%BD%8F, so the five characters give 15 escapes.
    ASSERT_EQ(api::setMyNumberEmployeeApproveStatus(&settings_, &client_, sid(), "0", "住所を確認", r, e1.c_str()), 0);
    EXPECT_EQ(svc().requests()[0].body,
              "authentication=0&remand_comment=%E4%BD%8F%E6%89%80%E3%82%92%E7%A2%BA%E8%AA%8D");

    // Changing, re-issuing and cancelling the request.
    request.setComment("延長");
    // The object that created the request is reused, so title and start date go out again as they
    // were; the request to change is named by r.
    request.setRequestEnd("2024/05/31");
    EXPECT_EQ(api::editMyNumberRequestData(&request, &settings_, &client_, sid(), r), 0);
    EXPECT_EQ(api::resetMyNumberRequestPassword(&settings_, &client_, sid(), r, e1.c_str()), 0);
    // A request with an entry sent back may still be cancelled.
    EXPECT_EQ(api::deleteMyNumberRequestData(&settings_, &client_, sid(), r), 0);
    // The first cancellation worked, so a second one for the same id ends in 3221 instead of
    // passing as done.
    EXPECT_EQ(api::deleteMyNumberRequestData(&settings_, &client_, sid(), r), 3221);
}

TEST_F(ApiMyNumberTest, InvalidArgumentsSendNothing) {
    ConnectSettings* cs = &settings_;
    ClientData* cd = &client_;
    const char* s = sid();
    MyNumberAuthList noUsers;
    MyNumberAuthList users;
    MyNumberAuthData user;
    user.setAccountId("A1");
    user.setChanged(true);
    // With a changed entry in the list there is something to save, so the row that uses it is
    // refused for its empty session id and not for lack of entries.
    users.addMyNumberAuthData(&user);
    MyNumberRequestList requests;
    MyNumberRequestDetailList details;
    MyNumberEmployeeList list;
    MyNumberEmployeeDetailData employee;
    MyNumberEmployeeImportCSVErrorList errors;
    MyNumberEmployeeCsvList columns;
    MyNumberEmployeeCSVDownloadData output;
    MyNumberTargetList targets;
    MyNumberRequestData request;
    PageList pages;
    BinaryData data;
    std::string text;
    char next = 0;
    const std::string csv = dir_.file("a.csv");
    // The file really exists and holds a row, so the import rows below fail for the argument they
    // spoil; a missing file would give 1106 instead.
    test::writeWholeFile(csv, rows(1));
    const char* path = csv.c_str();

    // The calls run in the order written while the array is built. Page counts of 0, 101 and -1
    // lie just outside or below the accepted range, and a null pointer and an empty string for an
    // id are refused alike.
    const int results[] = {
        api::setMyNumberAuth(&noUsers, cs, cd, s),  // an authority list without entries
        api::setMyNumberAuth(nullptr, cs, cd, s),
        api::setMyNumberAuth(&users, cs, cd, ""),
        api::getMyNumberAuthList(nullptr, cs, cd, s, 0, 0),
        api::getMyNumberAuthList(&noUsers, nullptr, cd, s, 0, 0),
        api::getMyNumberAuthList(&noUsers, cs, nullptr, s, 0, 0),
        api::getMyNumberRequestList(&requests, cs, cd, nullptr, nullptr, nullptr, 0, 0, nullptr),
        api::getMyNumberRequestDetailList(nullptr, cs, cd, s, "R1", 0, 0, nullptr, nullptr, nullptr),
        api::resetMyNumberRequestPassword(cs, cd, s, "R1", ""),
        api::resetMyNumberRequestPassword(cs, cd, s, nullptr, "E1"),
        api::getMyNumberTargetList(nullptr, cs, cd, s, 0, 0),
        api::addMyNumberRequestData(nullptr, cs, cd, s),
        api::editMyNumberRequestData(&request, cs, cd, "", "R1"),
        api::deleteMyNumberRequestData(cs, cd, "", "R1"),
        api::getMyNumberEmployeeList(nullptr, cs, cd, s, nullptr, nullptr, 0, 0, nullptr, nullptr, nullptr, nullptr,
                                     nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                                     nullptr, nullptr, nullptr),
        api::getMyNumberEmployeeDetail(&employee, cs, cd, s, "", nullptr, nullptr, nullptr),
        api::addMyNumberEmployeeData(nullptr, cs, cd, s),
        api::editMyNumberEmployee(&employee, cs, cd, nullptr),
        api::setMyNumberEmployeeApproveStatus(cs, cd, s, "", nullptr, "R1", "E1"),
        api::setMyNumberEmployeeApproveStatus(cs, cd, s, "1", nullptr, "R1", nullptr),
        api::deleteMyNumberEmployee(cs, cd, s, ""),
        api::getMyNumber(nullptr, "E1", cs, cd, s, "1"),
        api::getMyNumber(&text, "", cs, cd, s, "1"),
        api::downloadMyNumberFile(nullptr, "MF1", cs, cd, s),
        api::downloadMyNumberFile(&data, "", cs, cd, s),
        api::getMyNumberPreviewList(&pages, &next, cs, cd, s, "MF1", 0, 0),  // page counts outside 1 to 100
        api::getMyNumberPreviewList(&pages, &next, cs, cd, s, "MF1", 101, 0),
        api::getMyNumberPreviewList(&pages, &next, cs, cd, s, "MF1", -1, 0),
        api::getMyNumberPreviewList(&pages, nullptr, cs, cd, s, "MF1", 1, 0),
        api::importMyNumberEmployeeCSV("", cs, cd, s, &errors),
        api::importMyNumberEmployeeCSV(path, cs, cd, "", &errors),
        api::importMyNumberEmployeeCSV(path, cs, nullptr, s, &errors),
        api::importMyNumberEmployeeCSV(path, cs, cd, s, nullptr),
        api::getMyNumberEmployeeCSVList(nullptr, cs, cd, s),
        api::downloadMyNumberEmployeeCsv(nullptr, &output, cs, cd, s),
        api::downloadMyNumberEmployeeCsv(&data, nullptr, cs, cd, s),
        api::downloadMyNumberEmployeeCsvTatsuzinData(nullptr, cs, cd, s, nullptr, nullptr, &data),
        api::downloadMyNumberEmployeeCsvTatsuzinData(&output, cs, cd, s, nullptr, nullptr, nullptr),
    };
    // The message gives the position in the array counted from 0, so "call 0" is the authority
    // list without entries.
    for (size_t i = 0; i < std::size(results); ++i) EXPECT_EQ(results[i], 9005) << "call " << i;
    // Covers all the calls together: 9005 must come from the check of the arguments, before
    // anything is sent.
    EXPECT_EQ(svc().requestCount(), 0u);
    EXPECT_EQ(logLines(), 0);
}

}  // namespace
}  // namespace tenmori
