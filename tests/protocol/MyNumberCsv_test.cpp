// The employee CSV: import, offered columns, plain and encrypted outputs.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "common/TestEnv.h"
#include "core/BinaryData.h"
#include "core/MyNumberEmployeeCSVDownloadData.h"
#include "core/MyNumberEmployeeCsvItemData.h"
#include "core/MyNumberEmployeeCsvList.h"
#include "core/MyNumberEmployeeImportCSVErrorData.h"
#include "core/MyNumberEmployeeImportCSVErrorList.h"
#include "core/MyNumberEmployeeTatsuzinDataCSVDownloadResponse.h"
#include "core/MyNumberEmployeeTatsuzinDataWarningData.h"
#include "protocol/MyNumberFixture.h"

namespace tenmori {
namespace {

// 2 MiB, 2097152 bytes. The import test sends one byte more to show that the client sets no limit
// there.
constexpr size_t kLimit = 2 * 1024 * 1024;
// Contains characters that a form value must escape. The letters "word" stay the same in plain and
// encoded form, so one search of the log finds either.
constexpr const char* kPassword = "p@ss word&1";

BinaryData bytes(const std::string& text) {
    BinaryData data;
    data.setBinary(text.data(), text.size());
    data.setSize(text.size());
    return data;
}

// Makes `count` valid rows numbered from `first`, each with its own control number and address:
// rows(1, 3) is the single row of N3. The control numbers decide which rows collide with seeded
// employees.
std::string rows(size_t count, size_t first = 1) {
    std::string csv;
    for (size_t i = first; i < first + count; ++i) {
        csv += "1,N" + std::to_string(i) + ",Yamada,Taro,yamada,taro,t" + std::to_string(i) + "@example\r\n";
    }
    return csv;
}

// Columns are added in the order given, and their order value is passed on as text without
// sorting. An empty `columns` or `users` adds nothing, which lets the tests see how the request
// writes absent lists.
void setOutput(MyNumberEmployeeCSVDownloadData* output, const char* type, const char* title,
               const std::vector<std::pair<const char*, const char*>>& columns, const std::vector<std::string>& users) {
    output->setOutputType(type);
    output->setTitleOutput(title);
    for (const auto& [id, order] : columns) {
        MyNumberEmployeeCsvItemData item;
        item.setDataId(id);
        item.setDataOrder(order);
        output->addMyNumberEmployeeCsvItemData(&item);
    }
    for (const std::string& user : users) output->addUserId(user.c_str());
}

class MyNumberCsvTest : public test::MyNumberFixture {
protected:
    // Imports `csv` from a file named `name` (none when either is null or
    // empty, as the endpoint then refuses the call).
    int import(const char* name, const BinaryData* csv, MyNumberEmployeeImportCSVErrorList* errors) {
        // The endpoint reads the CSV from disk, so the bytes are written to a file first. When an
        // argument is missing the path stays empty, and the endpoint receives "" rather than null.
        std::string path;
        if (name != nullptr && *name != '\0' && csv != nullptr && csv->getBinary() != nullptr) {
            path = dir_.file(name);
            test::writeWholeFile(path, std::string(csv->view()));
        }
        return call([&](Transmission& t) { return t.importMyNumberEmployeeCSV(path.c_str(), sid(), errors); });
    }
    test::TempDir dir_;
    int output(BinaryData* received, const MyNumberEmployeeCSVDownloadData* request) {
        return call([&](Transmission& t) { return t.downloadMyNumberEmployeeCsv(received, request, sid()); });
    }
    // Which outputs are needed depends on the request. With export warning "1" it is a check and
    // needs `check` and `controlNumber`; with "0" it is an export and needs `received`.
    int tatsuzin(BinaryData* received, const MyNumberEmployeeCSVDownloadData* request,
                 MyNumberEmployeeTatsuzinDataCSVDownloadResponse* check, std::string* controlNumber) {
        return call([&](Transmission& t) {
            return t.downloadMyNumberEmployeeCsvTatsuzinData(received, request, sid(), check, controlNumber);
        });
    }
    // The bytes the fake service last served, as the reference for comparing what the client kept.
    std::string lastOutput() {
        return withMyNumber([](fake::MyNumberState& state) { return state.lastOutput; });
    }
    size_t employees() {
        return withMyNumber([](fake::MyNumberState& state) { return state.employees.size(); });
    }
};

TEST_F(MyNumberCsvTest, ImportBody) {
    // The name's "カ" and combining voiced sound mark go out composed ("ガ").
    const BinaryData csv = bytes("\xEF\xBB\xBF" + rows(2));
    MyNumberEmployeeImportCSVErrorList errors;
    // The tap has to exist before the import, as it records the body while it is sent.
    test::WireTap tap;
    ASSERT_EQ(import("社員\xE3\x82\xAB\xE3\x82\x99.csv", &csv, &errors), 0);
    // The byte order mark at the head of the CSV is part of the expected content: the client must
    // not strip it.
    const std::string expected = test::ExpectedMultipart()
                                     .file("upload_file", "社員\xE3\x82\xAC.csv", std::string(csv.view()))
                                     .text("import_warning", "0")
                                     .close();
    EXPECT_EQ(tap.body(), expected);
    const fake::RecordedRequest request = lastRequest();
    EXPECT_EQ(request.method, "POST");
    EXPECT_EQ(request.target, "/service/qvd/mynumber/employee/csv/import");
    // The length covers the whole multipart body with its boundaries and part headers, not just
    // the CSV.
    EXPECT_EQ(request.header("Content-Length"), std::to_string(expected.size()));
    expectSessionHeaders(request, "multipart/form-data; boundary=----------GiQa_Rk_sEy_egnTbeJB");
    EXPECT_EQ(employees(), 2u);
    EXPECT_EQ(errors.getCount(), 0);
}

TEST_F(MyNumberCsvTest, RefusedRowsComeBackAsTheList) {
    // N3 is registered beforehand so that the third row of the file collides with it. The first
    // row, N1, is valid, yet it must not be taken either: the employee count stays at 1.
    seedEmployee("N3", "Sato");
    // Line 2 lacks its control number, line 3 repeats a registered one.
    const BinaryData csv = bytes(rows(1) + "1,,Ito,Ken,ito,ken,k@example\r\n" + rows(1, 3));
    MyNumberEmployeeImportCSVErrorList errors;
    EXPECT_EQ(import("staff.csv", &csv, &errors), 3257);
    ASSERT_EQ(errors.getCount(), 2);
    // The column (kind 1, the control number) and the reason: 0 missing,
    // 5 registered already.
    EXPECT_STREQ(errors.getMyNumberEmployeeImportCSVErrorData(0)->getErrorLine(), "2");
    EXPECT_STREQ(errors.getMyNumberEmployeeImportCSVErrorData(0)->getErrorKind(), "1");
    EXPECT_STREQ(errors.getMyNumberEmployeeImportCSVErrorData(0)->getErrorStatus(), "0");
    EXPECT_STREQ(errors.getMyNumberEmployeeImportCSVErrorData(1)->getErrorLine(), "3");
    EXPECT_STREQ(errors.getMyNumberEmployeeImportCSVErrorData(1)->getErrorKind(), "1");
    EXPECT_STREQ(errors.getMyNumberEmployeeImportCSVErrorData(1)->getErrorStatus(), "5");
    EXPECT_EQ(employees(), 1u);  // nothing of the file was taken
    EXPECT_EQ(logLines(), 0);    // the refusal is the answer, not a failure

    // Beyond the service's row limit: 3258, logged, an empty list.
    const BinaryData many = bytes(rows(5001));
    // A fresh list, so that a count of 0 cannot be confused with the two entries of the import
    // before.
    MyNumberEmployeeImportCSVErrorList none;
    EXPECT_EQ(import("many.csv", &many, &none), 3258);
    EXPECT_EQ(none.getCount(), 0);
    // The refused rows above wrote no log line, so this one line belongs to the row limit.
    EXPECT_EQ(logLines(), 1);
    EXPECT_NE(logText().find("\tstatusCode:409\terrorCode:137\terrno:"), std::string::npos);
}

TEST_F(MyNumberCsvTest, ImportSendsTheWholeFile) {
    // A file beyond 2 MiB goes out whole: never cut, never refused for its
    // size (the service counts the rows).
    MyNumberEmployeeImportCSVErrorList errors;
    // A fault with status 200 answers in place of the usual import, since a run of "y" is not a
    // valid CSV. What matters is the content the service received.
    fake::Fault accept;
    accept.status = 200;
    svc().injectFault("/service/qvd/mynumber/employee/csv/import", 1, accept);
    const BinaryData over = bytes(std::string(kLimit + 1, 'y'));
    EXPECT_EQ(import("big.csv", &over, &errors), 0);
    const fake::RecordedRequest request = lastRequest();
    ASSERT_EQ(request.parts.size(), 2u);
    EXPECT_EQ(request.parts[1].name, "upload_file");
    EXPECT_EQ(request.parts[1].content, std::string(over.view()));
    const BinaryData full = bytes(std::string(kLimit, 'y'));

    // Required arguments.
    BinaryData noBuffer;
    // These four calls reach the endpoint with an empty path, because the helper writes no file
    // for them. The two after them have a real file and lack the error list or the session id
    // instead.
    EXPECT_EQ(import("", &full, &errors), 9005);
    EXPECT_EQ(import(nullptr, &full, &errors), 9005);
    EXPECT_EQ(import("a.csv", nullptr, &errors), 9005);
    EXPECT_EQ(import("a.csv", &noBuffer, &errors), 9005);
    EXPECT_EQ(import("a.csv", &full, nullptr), 9005);
    const std::string written = dir_.file("a.csv");
    test::writeWholeFile(written, "a");
    EXPECT_EQ(call([&](Transmission& t) { return t.importMyNumberEmployeeCSV(written.c_str(), "", &errors); }), 9005);
    // The one request is the large import above; none of the refused calls was sent.
    EXPECT_EQ(svc().requestCount(), 1u);
}

TEST_F(MyNumberCsvTest, ColumnList) {
    MyNumberEmployeeCsvList columns;
    ASSERT_EQ(call([&](Transmission& t) { return t.getMyNumberEmployeeCSVList(&columns, sid()); }), 0);
    const fake::RecordedRequest request = lastRequest();
    EXPECT_EQ(request.method, "GET");
    EXPECT_EQ(request.target, "/service/qvd/mynumber/employee/csv/list");
    expectSessionHeaders(request, "application/x-www-form-urlencoded");
    // The list keeps the order in which the service offers the columns, checked at its first and
    // last entry.
    ASSERT_EQ(columns.getCount(), 4);
    EXPECT_STREQ(columns.getMyNumberEmployeeCsvItemData(0)->getDataId(), "control_number");
    EXPECT_STREQ(columns.getMyNumberEmployeeCsvItemData(3)->getDataId(), "mynumber");
}

TEST_F(MyNumberCsvTest, PlainOutputSavedExactlyAsServed) {
    const std::string e1 = seedEmployee("N1", "山田");
    const std::string e2 = seedEmployee("N2", "佐藤");
    struct Row {
        const char* name;
        const char* title;
        std::vector<std::pair<const char*, const char*>> columns;
        std::vector<std::string> users;
        std::string body;
    };
    // An empty title leaves out title_output and no columns leave out data_id, but no users still
    // send an empty user[]=. Columns are flattened to id,order pairs in the order they were added:
    // last_name with 2 comes before mynumber with 1. The commas stay plain while each id is
    // encoded, so a&b with order 1 becomes a%26b,1.
    const Row rows[] = {
        {"no title flag, no columns, no users", "", {}, {}, "output_type=1&user[]="},
        {"title row, two columns, two users",
         "1",
         {{"last_name", "2"}, {"mynumber", "1"}},
         {e1, e2},
         "output_type=1&title_output=1&data_id=last_name,2,mynumber,1&user[]=" + e1 + "&user[]=" + e2},
        {"values are encoded",
         "0",
         {{"a&b", "1"}},
         {e1 + "&x=1"},
         "output_type=1&title_output=0&data_id=a%26b,1"
         "&user[]=" +
             e1 + "%26x%3D1"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        MyNumberEmployeeCSVDownloadData request;
        setOutput(&request, "1", row.title, row.columns, row.users);
        BinaryData received;
        const int rc = output(&received, &request);
        // The request is fetched before the result is judged, so its body is also checked for the
        // row that fails.
        const fake::RecordedRequest sent = lastRequest();
        EXPECT_EQ(sent.method, "POST");
        EXPECT_EQ(sent.target, "/service/qvd/mynumber/employee/csv/download");
        EXPECT_EQ(sent.body, row.body);
        expectSessionHeaders(sent, "application/x-www-form-urlencoded");
        // The row with one user is the encoding case. Its id has "&x=1" attached and matches no
        // employee, so there is no file to compare.
        if (row.users.size() == 1) {
            EXPECT_EQ(rc, 1106);  // no such employee
            continue;
        }
        ASSERT_EQ(rc, 0);
        // Byte for byte: the byte order mark, the CR LF line ends.
        const std::string served = lastOutput();
        EXPECT_EQ(served.substr(0, 3), "\xEF\xBB\xBF");
        EXPECT_EQ(received.getSize(), served.size());
        EXPECT_EQ(received.view(), served);
    }
    MyNumberEmployeeCSVDownloadData request;
    // Order 1 for mynumber and 2 for last_name put the number first in the file. Title "1" asks
    // for the header row.
    setOutput(&request, "1", "1", {{"mynumber", "1"}, {"last_name", "2"}}, {e2});
    BinaryData received;
    ASSERT_EQ(output(&received, &request), 0);
    EXPECT_EQ(received.view(), "\xEF\xBB\xBFmynumber,last_name\r\n1234N2,佐藤\r\n");
    // The number is in the file handed to the caller but must not appear in the log.
    EXPECT_EQ(logText().find("1234N2"), std::string::npos);
}

TEST_F(MyNumberCsvTest, TatsuzinCheckThenExport) {
    const std::string e1 = seedEmployee("N1", "Ito", "");  // no birthday: a warning
    const std::string e2 = seedEmployee("N2", "Sato");
    const std::string e3 = seedEmployee("N3", "Kato");

    // Checking and exporting are two calls. The check sends the user ids and gets the warnings and
    // a request id; the export then sends that id with the password and names no users.
    MyNumberEmployeeCSVDownloadData check;
    check.setExportWarning("1");
    for (const std::string& id : {e1, e2, e3}) check.addUserId(id.c_str());
    MyNumberEmployeeTatsuzinDataCSVDownloadResponse answer;
    // Set beforehand to show that a check without a refused control number leaves the caller's
    // string alone.
    std::string controlNumber = "untouched";
    ASSERT_EQ(tatsuzin(nullptr, &check, &answer, &controlNumber), 0);
    fake::RecordedRequest sent = lastRequest();
    EXPECT_EQ(sent.target, "/service/qvd/mynumber/employee/tatsuzin_csv/download");
    EXPECT_EQ(sent.body, "export_warning=1&user[]=" + e1 + "&user[]=" + e2 + "&user[]=" + e3);
    // Three employees were checked and just N1, the one without a birthday, is reported.
    ASSERT_EQ(answer.getCount(), 1);
    EXPECT_STREQ(answer.getMyNumberEmployeeTatsuzinDataWarningData(0)->getControlNumber(), "N1");
    EXPECT_EQ(controlNumber, "untouched");
    const std::string requestId = answer.getRequestId();
    ASSERT_FALSE(requestId.empty());

    MyNumberEmployeeCSVDownloadData exported;
    exported.setExportWarning("0");
    exported.setRequestId(requestId.c_str());
    exported.setPassword(kPassword);
    BinaryData received;
    ASSERT_EQ(tatsuzin(&received, &exported, nullptr, nullptr), 0);
    sent = lastRequest();
    // Unlike the plain output, an export without users sends no empty user[]= field.
    EXPECT_EQ(sent.body, "export_warning=0&request_id=" + requestId + "&password=p%40ss%20word%261");
    const std::string served = lastOutput();
    EXPECT_EQ(served.substr(0, 4), "TZE1");
    // The file is handed over exactly as served; the client does not decrypt it.
    EXPECT_EQ(received.view(), served);

    // An export the service does not know: 1106, and no password in the log.
    exported.setRequestId("T-unknown");
    BinaryData none;
    EXPECT_EQ(tatsuzin(&none, &exported, nullptr, nullptr), 1106);
    EXPECT_EQ(none.getBinary(), nullptr);
    // The successful check and export wrote no log line, so this one comes from the unknown
    // export.
    EXPECT_EQ(logLines(), 1);
    EXPECT_EQ(logText().find("word"), std::string::npos);

    // Each mode needs its own outputs.
    EXPECT_EQ(tatsuzin(nullptr, &exported, nullptr, nullptr), 9005);
    EXPECT_EQ(tatsuzin(&none, &check, nullptr, &controlNumber), 9005);
    EXPECT_EQ(tatsuzin(&none, &check, &answer, nullptr), 9005);
    EXPECT_EQ(tatsuzin(&none, nullptr, &answer, &controlNumber), 9005);
}

TEST_F(MyNumberCsvTest, TatsuzinRefusedControlNumber) {
    // The service refuses this control number during the check, so the whole check fails with 3294
    // instead of listing a warning.
    const std::string bad = seedEmployee("AB-12", "Mori");
    MyNumberEmployeeCSVDownloadData check;
    check.setExportWarning("1");
    check.addUserId(bad.c_str());
    MyNumberEmployeeTatsuzinDataCSVDownloadResponse answer;
    std::string controlNumber;
    EXPECT_EQ(tatsuzin(nullptr, &check, &answer, &controlNumber), 3294);
    EXPECT_EQ(controlNumber, "AB-12");  // the message names it
    EXPECT_EQ(answer.getCount(), 0);
    EXPECT_EQ(logLines(), 1);

    // In export mode there is no buffer: only the result.
    fake::Fault refused;
    // Builds the same refusal by hand for the export: 409 with error code 146 and the control
    // number in the body. The result must be 3294 even though the caller gave no place for the
    // number.
    refused.status = 409;
    refused.errorCode = 146;
    refused.body = "<control_number>X</control_number>";
    svc().injectFault("/service/qvd/mynumber/employee/tatsuzin_csv/download", 1, refused);
    MyNumberEmployeeCSVDownloadData exported;
    exported.setExportWarning("0");
    BinaryData received;
    EXPECT_EQ(tatsuzin(&received, &exported, nullptr, nullptr), 3294);
    EXPECT_EQ(received.getBinary(), nullptr);

    // An export given a place for it gets the control number as well.
    svc().injectFault("/service/qvd/mynumber/employee/tatsuzin_csv/download", 1, refused);
    // The fault is injected anew because the first injection was meant for one request. Now the
    // number X is copied out, and the record still has no buffer.
    std::string exportNumber;
    EXPECT_EQ(tatsuzin(&received, &exported, nullptr, &exportNumber), 3294);
    EXPECT_EQ(exportNumber, "X");
    EXPECT_EQ(received.getBinary(), nullptr);
}

TEST_F(MyNumberCsvTest, OutputsWithoutContentTypeKeepNothing) {
    const std::string e1 = seedEmployee("N1", "Ito");
    // The service now serves files without a content type. T1 is registered as a waiting export so
    // that the request gets as far as a file; an unknown id would give 1106, as in the test
    // before.
    withMyNumber([](fake::MyNumberState& state) {
        state.untypedFiles = true;
        state.pendingExports["T1"] = {};
        return 0;
    });
    MyNumberEmployeeCSVDownloadData plain;
    setOutput(&plain, "1", "", {}, {e1});
    BinaryData received;
    // A file without a content type is a failure, and no part of it may stay in the record.
    EXPECT_EQ(output(&received, &plain), 9003);
    EXPECT_EQ(received.getBinary(), nullptr);
    MyNumberEmployeeCSVDownloadData exported;
    exported.setExportWarning("0");
    exported.setRequestId("T1");
    exported.setPassword(kPassword);
    EXPECT_EQ(tatsuzin(&received, &exported, nullptr, nullptr), 9003);
    EXPECT_EQ(received.getBinary(), nullptr);
    // One line for each of the two failed downloads; the two size fields searched for below may
    // come from either.
    EXPECT_EQ(logLines(), 2);
    EXPECT_NE(logText().find("\tfileSize:"), std::string::npos);
    EXPECT_NE(logText().find("\tallSize:"), std::string::npos);
}

// The values index both the array of calls and the result columns of the status table. kCsvOps is
// the number of calls, so a new one goes before it and needs a column in each row.
enum CsvOp { kImport, kColumns, kPlain, kTatsuzin, kCsvOps };

TEST_F(MyNumberCsvTest, StatusTable) {
    const std::string csvPath = dir_.file("a.csv");
    test::writeWholeFile(csvPath, rows(1));
    MyNumberEmployeeImportCSVErrorList errors;
    MyNumberEmployeeCsvList columns;
    MyNumberEmployeeCSVDownloadData plain;
    setOutput(&plain, "1", "", {}, {"E1"});
    MyNumberEmployeeCSVDownloadData exported;
    exported.setExportWarning("0");
    BinaryData received;
    // The order must follow CsvOp, as results are matched by position: 409 with error code 9 gives
    // 9003 for the import and 1135 for the other three. The calls share their output objects, so
    // whatever one row leaves behind is seen by the checks at the end.
    const test::EndpointCall ops[kCsvOps] = {
        [&](Transmission& t) { return t.importMyNumberEmployeeCSV(csvPath.c_str(), sid(), &errors); },
        [&](Transmission& t) { return t.getMyNumberEmployeeCSVList(&columns, sid()); },
        [&](Transmission& t) { return t.downloadMyNumberEmployeeCsv(&received, &plain, sid()); },
        [&](Transmission& t) {
            // An export may go without the check's answer and the control number, so a refusal
            // with 146 still has to give 3294 here.
            return t.downloadMyNumberEmployeeCsvTatsuzinData(&received, &exported, sid(), nullptr, nullptr);
        },
    };
    // Results in the order: Import, Columns, Plain, Tatsuzin
    const StatusMatrixRow rows[] = {
        {409, 7, {1001, 1001, 1001, 1001}},   {409, 31, {1005, 1005, 1005, 1005}},
        {409, 32, {3259, 3259, 3259, 3259}},  {409, 86, {3260, 3260, 3260, 3260}},
        {409, 130, {3219, 3219, 3219, 3219}}, {409, 9, {9003, 1135, 1135, 1135}},
        {409, 137, {3258, 9003, 9003, 9003}}, {409, 138, {3222, 9003, 9003, 9003}},
        {409, 65, {9003, 9003, 9003, 1009}},  {409, 145, {9003, 9003, 9003, 3293}},
        {409, 148, {9003, 9003, 9003, 3295}}, {409, 146, {9003, 9003, 9003, 3294}},
        {409, 999, {9003, 9003, 9003, 9003}}, {401, 4, {1132, 1132, 1132, 1132}},
        {401, 10, {1009, 1009, 1009, 1009}},  {401, 67, {1133, 1133, 1133, 1133}},
        {404, -1, {9003, 9003, 1106, 1106}},  {407, -1, {9003, 9003, 9003, 9003}},
        {503, -1, {9006, 9006, 9006, 9006}},  {500, -1, {9003, 9003, 9003, 9003}},
    };
    // The same status can mean different things per call: 404 is 1106 for the two downloads, but
    // 9003 for the import and the column list.
    expectStatuses(ops, rows);
    // Counts are not negative, so a sum of 0 means that both lists stayed empty through the whole
    // table.
    EXPECT_EQ(errors.getCount() + columns.getCount(), 0);
    EXPECT_EQ(received.getBinary(), nullptr);
}

}  // namespace
}  // namespace tenmori
