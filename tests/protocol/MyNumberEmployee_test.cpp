// Employees, their individual numbers and attached files.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "common/TestEnv.h"
#include "core/BinaryData.h"
#include "core/MyNumberEmployeeDetailData.h"
#include "core/MyNumberEmployeeFamilyData.h"
#include "core/MyNumberEmployeeList.h"
#include "core/MyNumberEmployeeListData.h"
#include "core/MyNumberFileData.h"
#include "core/MyNumberRequestData.h"
#include "core/MyNumberRequestList.h"
#include "core/MyNumberRequestListData.h"
#include "core/PageData.h"
#include "core/PageList.h"
#include "fakeservice/FakeService.h"
#include "protocol/MultipartStreamBody.h"
#include "protocol/MyNumberFixture.h"

namespace tenmori {
namespace {

// The two numbers differ so that a body, a stored record or a log search can tell the employee's
// number from a family member's. Log checks look for these exact digits, so a test that should
// prove silence has to send one of them.
constexpr const char* kNumber = "123456789012";
constexpr const char* kFamilyNumber = "987654321098";

// Describes an attachment the service already holds: it has an id and no path, so a change sends
// it as a short text part. With id "ID1" and flag "1" the part's value is "ID1,1"; for relation
// files just the id goes out.
MyNumberFileData stored(const char* id, const char* flag) {
    MyNumberFileData file;
    file.setFileId(id);
    file.setOriginalFlag(flag);
    return file;
}

// Describes an attachment still on disk: it has a path and no id, so a change uploads its bytes as
// a file part. An empty path leaves neither id nor path, which the change refuses with 9005.
MyNumberFileData local(const std::string& path) {
    MyNumberFileData file;
    file.setFilePath(path.c_str());
    file.setOriginalFlag("0");
    return file;
}

// Derives the kana fields from the plain names, so "Sato" gives "Sato-kana". The last name, first
// name and both kana values stay distinct as long as the two inputs are, and a mix-up of fields
// shows in the compared body.
void setNames(MyNumberPersonBaseData* person, const char* last, const char* first) {
    person->setLastName(last);
    person->setFirstName(first);
    person->setLastNameKana((std::string(last) + "-kana").c_str());
    person->setFirstNameKana((std::string(first) + "-kana").c_str());
}

// The tests drive the client through call() and judge it from two sides: the result code and
// filled objects it gives back, and what the fake service recorded or now holds. GoogleTest builds
// a new fixture object for each test, so temporary files are not shared between them.
class MyNumberEmployeeTest : public test::MyNumberFixture {
protected:
    // Runs the change under the fixture's session and hands back its result code, 0 for success.
    // The employee id inside the record picks the record to change, so it has to be set first.
    int edit(const MyNumberEmployeeDetailData& employee) {
        return call([&](Transmission& t) { return t.editMyNumberEmployee(&employee, sid()); });
    }
    // Puts a file straight into the fake service's state, with no upload request. A second call
    // with the same id replaces the earlier content; the file name is the id plus ".png".
    void storeFile(const std::string& id, const std::string& content) {
        withMyNumber([&](fake::MyNumberState& state) {
            state.files[id] = fake::MyNumberStoredFile{id, id + ".png", content};
            return 0;
        });
    }
    test::TempDir dir_;
};

// Each row gives a call and the exact method, target and body it must produce. The objects that
// receive results live inside the lambdas because the replies do not matter here, just the bytes
// sent.
TEST_F(MyNumberEmployeeTest, RequestBytes) {
    // "カ" followed by a combining voiced sound mark goes out composed ("ガ").
    const char* decomposed = "\xE3\x82\xAB\xE3\x82\x99";
    const char* s = sid();
    expectFormRequests({
        {"list, every text null",
         [&](Transmission& t) {
             MyNumberEmployeeList l;
             // Null texts still send their keys with empty values, except the two dates, whose
             // keys are left out. The two -1 values differ as well: the limit becomes 0, while the
             // offset is sent empty.
             return t.getMyNumberEmployeeList(&l, s, nullptr, nullptr, -1, -1, nullptr, nullptr, nullptr, nullptr,
                                              nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                                              nullptr, nullptr, nullptr, nullptr);
         },
         "GET",
         "/service/qvd/mynumber/employee/list?order_by=&sort_by=&limit=0&offset=&control_type=&control_number="
         "&department=&last_name=&first_name=&last_name_kana=&first_name_kana=&address=&mynumber_status="
         "&mynumber_file_status=&identity_file_status=&mynumber_disable=&family_mynumber_disable=&list_disable=",
         ""},
        {"list with search texts and an empty from date",
         [&](Transmission& t) {
             MyNumberEmployeeList l;
             // An empty from date keeps its key, as "from_date=", unlike a null one. Values are
             // percent-encoded after composition: the six bytes of the decomposed kana go out as
             // the three bytes %E3%82%AC, "&" as %26, a space as %20 and "/" as %2F.
             return t.getMyNumberEmployeeList(&l, s, "asc", "control_number", 1000, 2000, "0", "A&B", "営業",
                                              decomposed, nullptr, nullptr, nullptr, "東京 1", "1", nullptr, "0", "",
                                              "2024/12/31", "1", "1", nullptr);
         },
         "GET",
         "/service/qvd/mynumber/employee/list?order_by=asc&sort_by=control_number&limit=1000&offset=2000"
         "&control_type=0&control_number=A%26B&department=%E5%96%B6%E6%A5%AD&last_name=%E3%82%AC&first_name="
         "&last_name_kana=&first_name_kana=&address=%E6%9D%B1%E4%BA%AC%201&mynumber_status=1&mynumber_file_status="
         "&identity_file_status=0&from_date=&to_date=2024%2F12%2F31&mynumber_disable=1&family_mynumber_disable=1"
         "&list_disable=",
         ""},
        {"detail, nothing else given",
         [&](Transmission& t) {
             MyNumberEmployeeDetailData e;
             // The employee id becomes part of the path, while the three optional values stay in
             // the query with empty values when null.
             return t.getMyNumberEmployeeDetail(&e, s, "E1", nullptr, nullptr, nullptr);
         },
         "GET", "/service/qvd/mynumber/employee/E1?mynumber_disable=&family_mynumber_disable=&request_id=", ""},
        {"detail of a request's employee",
         [&](Transmission& t) {
             MyNumberEmployeeDetailData e;
             return t.getMyNumberEmployeeDetail(&e, s, "E1", "1", "1", "R 1");
         },
         "GET", "/service/qvd/mynumber/employee/E1?mynumber_disable=1&family_mynumber_disable=1&request_id=R%201", ""},
        {"registration: no department, address or birthday; two family members",
         [&](Transmission& t) {
             MyNumberEmployeeDetailData e;
             // Registration has no use for an employee id, as the service gives one out. The text
             // is chosen to stand out in the body should it ever be sent.
             e.setEmployeeId("not sent");
             e.setControlType("0");
             e.setControlNumber("C-1");
             setNames(&e, "Yamada", "Taro");
             e.setEmail("t@example.jp");
             // Neither the number nor the card added below appears in the expected body:
             // registration leaves both out, and they reach the service with a later change.
             e.setMyNumber(kNumber);
             const MyNumberFileData card = stored("MF1", "1");
             e.addMyNumberFileData(&card);
             // Family members are told apart by a suffix that counts from 1 in the order they were
             // added. This one has no birthday, so there is no birthday_1 key, while the second
             // sends birthday_2. Family ids are left out like the employee's.
             MyNumberEmployeeFamilyData first;
             setNames(&first, "Yamada", "Hanako");
             first.setFamilyId("not sent");
             MyNumberEmployeeFamilyData second;
             setNames(&second, "Yamada", "Jiro");
             second.setBirthday("2010/03/04");
             e.addFamilyData(&first);
             e.addFamilyData(&second);
             return t.addMyNumberEmployeeData(&e, s);
         },
         "POST", "/service/qvd/mynumber/employee",
         "control_type=0&control_number=C-1&last_name=Yamada&first_name=Taro&last_name_kana=Yamada-kana"
         "&first_name_kana=Taro-kana&email=t%40example.jp&last_name_1=Yamada&first_name_1=Hanako"
         "&last_name_kana_1=Yamada-kana&first_name_kana_1=Hanako-kana&last_name_2=Yamada&first_name_2=Jiro"
         "&last_name_kana_2=Yamada-kana&first_name_kana_2=Jiro-kana&birthday_2=2010%2F03%2F04"},
        {"registration with department, address and birthday",
         [&](Transmission& t) {
             MyNumberEmployeeDetailData e;
             e.setControlType("1");
             e.setControlNumber("C-2");
             e.setDepartment("R&D");
             // No email is set in this record, yet "email=" is still sent. Department, address and
             // birthday behave differently: unset, their keys disappear, as the row above shows.
             setNames(&e, "Ito", "Ken");
             e.setAddress("Osaka");
             e.setBirthday("1990/01/31");
             return t.addMyNumberEmployeeData(&e, s);
         },
         "POST", "/service/qvd/mynumber/employee",
         "control_type=1&control_number=C-2&department=R%26D&last_name=Ito&first_name=Ken&last_name_kana=Ito-kana"
         "&first_name_kana=Ken-kana&email=&address=Osaka&birthday=1990%2F01%2F31"},
        {"decision without comment",
         [&](Transmission& t) { return t.setMyNumberEmployeeApproveStatus(s, "1", nullptr, "R1", "E1"); }, "POST",
         "/service/qvd/mynumber/employee/R1/E1", "authentication=1"},
        {"decision with an empty comment",
         [&](Transmission& t) { return t.setMyNumberEmployeeApproveStatus(s, "2", "", "R1", "E1"); }, "POST",
         "/service/qvd/mynumber/employee/R1/E1", "authentication=2"},
        {"sent back with a comment",
         [&](Transmission& t) { return t.setMyNumberEmployeeApproveStatus(s, "0", "fix address&zip", "R1", "E1"); },
         "POST", "/service/qvd/mynumber/employee/R1/E1", "authentication=0&remand_comment=fix%20address%26zip"},
        {"deletion", [&](Transmission& t) { return t.deleteMyNumberEmployee(s, "E1"); }, "DELETE",
         "/service/qvd/mynumber/employee/E1", ""},
        {"family member's number",
         [&](Transmission& t) {
             std::string n;
             // The id type "2" goes with a family member's id, while "1" goes with an employee's
             // in the status table.
             return t.getMyNumber(&n, "F1", s, "2");
         },
         "GET", "/service/qvd/mynumber/F1?id_type=2", ""},
        {"number without id type",
         [&](Transmission& t) {
             std::string n;
             // A null id type removes the whole query, question mark included, instead of sending
             // an empty value.
             return t.getMyNumber(&n, "F1", s, nullptr);
         },
         "GET", "/service/qvd/mynumber/F1", ""},
        {"attachment",
         [&](Transmission& t) {
             BinaryData d;
             return t.downloadMyNumberFile(&d, "MF1", s);
         },
         "GET", "/service/qvd/mynumber/MF1/download", ""},
        {"preview, negative offset",
         [&](Transmission& t) {
             PageList p;
             char next = 0;
             // As in the employee list, a negative offset is sent as an empty value.
             return t.getMyNumberPreviewList(&p, &next, s, "MF1", 10, -1);
         },
         "GET", "/service/qvd/mynumber/preview/MF1/download?limit=10&offset=", ""},
        {"preview",
         [&](Transmission& t) {
             PageList p;
             char next = 0;
             return t.getMyNumberPreviewList(&p, &next, s, "MF1", 100, 20);
         },
         "GET", "/service/qvd/mynumber/preview/MF1/download?limit=100&offset=20", ""},
    });
}

// Builds a change that mixes stored and new attachments at both levels, then compares the whole
// body byte for byte. Part order, numbering and separators are therefore all under test, and
// reordering the fields in the client fails here.
TEST_F(MyNumberEmployeeTest, ChangeIsSentPartByPart) {
    // The change needs an existing record, and its id is known only after seeding.
    const std::string employeeId = seedEmployee("C-1", "Sato");
    // The explicit length keeps the zero byte in the middle, where a plain C string would end. The
    // literal has 12 characters, so 13 also takes in its closing zero. Together with the line
    // break and dashes this checks that content is not treated as text.
    const std::string card = std::string("PNG\0\r\n--card", 13);
    const std::string document = "identity document";
    // At 70000 bytes this file is longer than 64 KiB (65536), so it covers a larger attachment
    // than the two short ones.
    const std::string familyDocument(70000, 'f');
    test::writeWholeFile(dir_.file("card.png"), card);
    // The quotes in the name must be escaped in the part header, or they would end the quoted file
    // name early. The expected body has them as %22.
    test::writeWholeFile(dir_.file("id \"2\".jpg"), document);
    test::writeWholeFile(dir_.file("fam.pdf"), familyDocument);

    MyNumberEmployeeDetailData e;
    e.setEmployeeId(employeeId.c_str());
    e.setControlType("0");  // never sent with a change
    e.setControlNumber("C-1");
    setNames(&e, "Sato", "Ichiro");
    e.setMyNumber(kNumber);
    e.setEmail("sato@example.jp");
    e.setAddress("Tokyo");
    // One variable is reassigned between the add calls, so the test also relies on each add
    // keeping the values it was given at that moment.
    MyNumberFileData file = local(dir_.file("card.png"));
    e.addMyNumberFileData(&file);
    file = stored("MFX", "1");  // a second card is not sent
    e.addMyNumberFileData(&file);
    // Identity files are numbered by position, whichever kind they are: the stored one becomes
    // identity_file_id_01, the new one identity_file_02 and the last identity_file_id_03. A flag
    // of "0" does not drop the entry; it is sent as "ID3,0".
    file = stored("ID1", "1");
    e.addIdentityFileData(&file);
    file = local(dir_.file("id \"2\".jpg"));
    e.addIdentityFileData(&file);
    file = stored("ID3", "0");
    e.addIdentityFileData(&file);
    // Relation files have no numbered slots. Each one repeats the key relations_file_id[] with the
    // bare id, and the flag is not sent.
    file = stored("S1", "1");
    e.addRelationFileData(&file);
    file = stored("S2", "1");
    e.addRelationFileData(&file);

    MyNumberEmployeeFamilyData first;
    // A member with an id is an existing one. No number is set for her, so no mynumber_1 part is
    // expected.
    first.setFamilyId("F1");
    setNames(&first, "Sato", "Hana");
    first.setBirthday("2010/01/01");
    file = stored("MF9", "1");
    first.addMyNumberFileData(&file);
    e.addFamilyData(&first);
    // This member gets no family id. The part family_id_2 is still sent, with an empty value,
    // unlike an unset number or birthday, whose parts are left out.
    MyNumberEmployeeFamilyData second;
    setNames(&second, "Sato", "Jiro");
    second.setMyNumber(kFamilyNumber);
    file = local(dir_.file("fam.pdf"));
    // For family attachments the member's suffix comes before the file's position: member 2, file
    // 1 gives identity_file_2_01.
    second.addIdentityFileData(&file);
    file = stored("S3", "1");
    second.addRelationFileData(&file);
    e.addFamilyData(&second);

    // The tap has to exist before the change is sent, since it collects the body as it goes over
    // the wire.
    test::WireTap tap;
    ASSERT_EQ(edit(e), 0);
    // Department and birthday were not set for the employee, so the expected body has no part for
    // them. The order of these calls is the order required on the wire.
    const std::string expected = test::ExpectedMultipart()
                                     .text("control_number", "C-1")
                                     .text("last_name", "Sato")
                                     .text("first_name", "Ichiro")
                                     .text("last_name_kana", "Sato-kana")
                                     .text("first_name_kana", "Ichiro-kana")
                                     .text("mynumber", kNumber)
                                     .text("email", "sato@example.jp")
                                     .text("address", "Tokyo")
                                     .file("mynumber_file", "card.png", card)
                                     .text("identity_file_id_01", "ID1,1")
                                     .file("identity_file_02", "id %222%22.jpg", document)
                                     .text("identity_file_id_03", "ID3,0")
                                     .text("relations_file_id[]", "S1")
                                     .text("relations_file_id[]", "S2")
                                     .text("family_id_1", "F1")
                                     .text("last_name_1", "Sato")
                                     .text("first_name_1", "Hana")
                                     .text("last_name_kana_1", "Sato-kana")
                                     .text("first_name_kana_1", "Hana-kana")
                                     .text("birthday_1", "2010/01/01")
                                     .text("mynumber_file_id_1", "MF9,1")
                                     .text("family_id_2", "")
                                     .text("last_name_2", "Sato")
                                     .text("first_name_2", "Jiro")
                                     .text("last_name_kana_2", "Sato-kana")
                                     .text("first_name_kana_2", "Jiro-kana")
                                     .text("mynumber_2", kFamilyNumber)
                                     .file("identity_file_2_01", "fam.pdf", familyDocument)
                                     .text("relations_file_id_2[]", "S3")
                                     .close();
    EXPECT_EQ(tap.body(), expected);
    const fake::RecordedRequest request = lastRequest();
    EXPECT_EQ(request.method, "POST");
    EXPECT_EQ(request.target, "/service/qvd/mynumber/employee/" + employeeId);
    // The length is announced ahead of the body, although the files are read while sending, so the
    // size worked out beforehand must match the bytes exactly.
    EXPECT_EQ(request.header("Content-Length"), std::to_string(expected.size()));
    // No value or file here holds the usual boundary, so it is used unchanged.
    expectSessionHeaders(request, "multipart/form-data; boundary=----------GiQa_Rk_sEy_egnTbeJB");

    // The stand-in took the new files in place of the slots they fill.
    withMyNumber([&](fake::MyNumberState& state) {
        const fake::MyNumberEmployee& changed = state.employees.at(employeeId);
        EXPECT_EQ(changed.myNumber, kNumber);
        EXPECT_EQ(state.files.at(changed.myNumberFiles.at(0)).content, card);
        // Two stored ids and one upload make three entries, so the new file took the second slot
        // and the change did not add a fourth.
        EXPECT_EQ(changed.identityFiles.size(), 3u);
        EXPECT_EQ(changed.families.at(1).myNumber, kFamilyNumber);
        EXPECT_EQ(state.files.at(changed.families.at(1).identityFiles.at(0)).content, familyDocument);
        return 0;
    });
}

// Each row spoils one thing in a record that could otherwise be sent. The checks must come before
// the connection is used, because a change stopped halfway could leave the outcome unclear.
TEST_F(MyNumberEmployeeTest, ChangeFailsBeforeSending) {
    // The prepare function gets the filled base record and breaks it; expected is the result code
    // the change must then give.
    struct Row {
        const char* name;
        std::function<void(MyNumberEmployeeDetailData*)> prepare;
        int expected;
    };
    // This path is only named, never created, so opening it has to fail.
    const std::string missing = dir_.file("gone.png");
    const Row rows[] = {
        {"new attachment whose file is missing",
         [&](MyNumberEmployeeDetailData* e) {
             const MyNumberFileData f = local(missing);
             e->addIdentityFileData(&f);
         },
         1107},
        {"new attachment that is a folder",
         [&](MyNumberEmployeeDetailData* e) {
             // A folder exists but cannot be read as a file, and it gives the same 1107 as a
             // missing file.
             const MyNumberFileData f = local(dir_.path());
             e->addMyNumberFileData(&f);
         },
         1107},
        {"attachment with neither id nor path",
         [](MyNumberEmployeeDetailData* e) {
             // Without id or path there is nothing to send, so this counts as a wrong argument
             // (9005) and not as a file error (1107).
             const MyNumberFileData f = local("");
             e->addMyNumberFileData(&f);
         },
         9005},
        {"family member's attachment missing",
         [&](MyNumberEmployeeDetailData* e) {
             // Family attachments go through the same check as the employee's own, so a bad one
             // deep in the record also stops the change.
             MyNumberEmployeeFamilyData family;
             const MyNumberFileData f = local(missing);
             family.addMyNumberFileData(&f);
             e->addFamilyData(&family);
         },
         1107},
        {"no employee id: it would register a new employee",
         [](MyNumberEmployeeDetailData* e) { e->setEmployeeId(""); }, 9005},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        MyNumberEmployeeDetailData e;
        e.setEmployeeId("E1");
        e.setControlNumber("C-1");
        // Runs after the base values are set, so a row can overwrite them; the last row turns the
        // id "E1" into an empty one.
        row.prepare(&e);
        EXPECT_EQ(edit(e), row.expected);
    }
    // Checked once after the loop, so it covers the rows together: not one of them reached the
    // service.
    EXPECT_EQ(svc().requestCount(), 0u);
    // The failures name no path: attachment lines carry codes and errno only.
    EXPECT_EQ(logText().find(missing), std::string::npos);
}

TEST_F(MyNumberEmployeeTest, ContentHoldingTheBoundaryGetsAnotherBoundary) {
    // A value or a file that holds the boundary would end its part early and
    // add parts of its own: the body then uses a variant no part holds.
    const std::string employeeId = seedEmployee("C-1", "Sato");
    // The usual boundary is 30 characters long. A variant keeps the first 26 and replaces the last
    // four with a counter, so its length stays 30 and the body size does not depend on which one
    // is used.
    const std::string fixed = "----------GiQa_Rk_sEy_egnTbeJB";
    // Written to look like the end of the address part followed by a whole mynumber part with the
    // value "1". It does its work only if the body were still split at the usual boundary.
    const std::string address = "x\r\n--" + fixed + "\r\nContent-Disposition: form-data; name=\"mynumber\"\r\n\r\n1";
    // The file holds the first variant, 0001. With the usual boundary taken by the address and
    // 0001 by the file, the search has to pass over both.
    const std::string document = "scan\r\n--" + fixed.substr(0, 26) + "0001\r\n";
    test::writeWholeFile(dir_.file("doc.bin"), document);
    MyNumberEmployeeDetailData e;
    e.setEmployeeId(employeeId.c_str());
    e.setControlNumber("C-1");
    e.setAddress(address.c_str());
    const MyNumberFileData file = local(dir_.file("doc.bin"));
    e.addIdentityFileData(&file);
    ASSERT_EQ(edit(e), 0);
    const fake::RecordedRequest request = lastRequest();
    // Counting up from 0001, the first variant found in neither the address nor the file is 0002.
    EXPECT_EQ(request.header("Content-Type"), "multipart/form-data; boundary=" + fixed.substr(0, 26) + "0002");
    withMyNumber([&](fake::MyNumberState& state) {
        const fake::MyNumberEmployee& changed = state.employees.at(employeeId);
        EXPECT_EQ(changed.address, address);
        // The change sets no number, so the record keeps the one it had. Had the address been
        // split into parts, this would read "1".
        EXPECT_EQ(changed.myNumber, "1234C-1");  // the value added no part of its own
        EXPECT_EQ(state.files.at(changed.identityFiles.at(0)).content, document);
        return 0;
    });
}

// A file is searched for the boundary piece by piece: one that holds it
// anywhere, across the end of a piece too, gets the next variant.
TEST_F(MyNumberEmployeeTest, BoundaryAnywhereInALargeFileIsFound) {
    const std::string fixed = "----------GiQa_Rk_sEy_egnTbeJB";
    const size_t size = 3 * 1024 * 1024;
    // The positions are the very start, 7 bytes before the 64 KiB and 1 MiB marks, 29 bytes before
    // the 2 MiB mark, and the very end. At 2097152 - 29 just the last of the 30 characters lies
    // past the mark, so a search has to carry 29 bytes over from one piece to the next.
    for (const size_t at : {size_t{0}, size_t{65536 - 7}, size_t{1048576 - 7}, size_t{2097152 - 29}, size - 30}) {
        SCOPED_TRACE(at);
        std::string content(size, 'a');
        // Replaces as many characters as it inserts, so the file stays at exactly 3 MiB and the
        // last position ends on its final byte.
        content.replace(at, fixed.size(), fixed);
        const std::string path = dir_.file("large.bin");
        test::writeWholeFile(path, content);
        MultipartStreamBody body;
        // The body is used directly, with no request. The content type is read after finish(),
        // when the parts are known and the boundary can be settled.
        ASSERT_EQ(body.addFile("identity_file_01", path.c_str()), 0);
        ASSERT_EQ(body.finish(), 0);
        // The file holds just the usual boundary, so the first variant is free at each position.
        EXPECT_EQ(body.contentType(), "multipart/form-data; boundary=" + fixed.substr(0, 26) + "0001");
    }
}

TEST_F(MyNumberEmployeeTest, BodySourceFailureEndsTheRequest) {
    // A file that shrinks after it was measured cannot fill the announced
    // length: the read fails and the request ends with the read failure.
    const std::string path = dir_.file("shrinks.bin");
    test::writeWholeFile(path, std::string(300000, 'a'));
    MultipartStreamBody body;
    ASSERT_EQ(body.addText("control_number", "C-1"), 0);
    ASSERT_EQ(body.addFile("mynumber_file", path.c_str()), 0);
    ASSERT_EQ(body.finish(), 0);
    // Taken while the file still has its 300000 bytes; this is the length that would be announced.
    const uint64_t size = body.size();

    // Read twice (a rewind in between) in odd pieces: the same bytes, exactly `size` of them.
    std::string first;
    std::string second;
    // A piece of 7777 bytes does not line up with the parts or the file, so reads end in the
    // middle of both. A read that returns true with a count of 0 marks the end; false would mean a
    // failure, so the two must not be confused.
    for (std::string* out : {&first, &second}) {
        ASSERT_TRUE(body.rewind());
        char piece[7777];
        size_t count = 0;
        do {
            ASSERT_TRUE(body.read(piece, sizeof piece, &count));
            out->append(piece, count);
        } while (count > 0);
    }
    EXPECT_EQ(first.size(), size);
    EXPECT_EQ(first, second);

    // The file now has 5 bytes while the body still counts on 300000. The rewind below succeeds
    // all the same, so the shortfall comes to light only while reading.
    test::writeWholeFile(path, "short");
    ASSERT_TRUE(body.rewind());
    // The request is put together by hand because the test needs its own body object, both to
    // shrink the file after measuring and to ask it for its failure afterwards.
    EndpointRequest request;
    request.name = "editMyNumberEmployee";
    request.method = "POST";
    // The template with %s is the form meant for the log, while pathAndQuery holds the real target
    // with the employee id.
    request.apiPath = "/service/qvd/mynumber/employee/%s";
    request.pathAndQuery = "/service/qvd/mynumber/employee/E1";
    // The request is given a bare pointer, so the named string keeps the characters alive until
    // the call has ended.
    const std::string contentType = body.contentType();
    request.contentType = contentType.c_str();
    request.sessionId = sid();
    request.bodySource = &body;
    EndpointReply reply;
    // Has to be set before the call, so that the start and end of this request are both recorded.
    svc().setGauge("/service/qvd/mynumber/employee/E1");
    // The caller sees the body's own error, 1092, and not a general connection error, although the
    // connection is cut too.
    EXPECT_EQ(call([&](Transmission& t) { return t.callEndpoint(request, &reply); }), 1092);
    EXPECT_EQ(body.failure(), 1092);

    // The body never arrived whole: once the stand-in has given up on it,
    // nothing was handled or logged (a late entry would land in the next
    // test's log).
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    // True once there is an event, the last one is an end and no request is in flight. The empty
    // check comes first because back() on an empty list is undefined.
    auto ended = [] {
        const auto events = svc().gaugeEvents();
        return !events.empty() && !events.back().begin && events.back().inFlight == 0;
    };
    // The client returns before the fake service has noticed the cut, so the test polls every 5 ms
    // for up to 20 seconds. The steady clock keeps a change of the system time from stretching or
    // cutting that wait.
    while (!ended() && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    // The answer is taken before the gauge is cleared. The assertion waits until after, because a
    // failed ASSERT leaves the test at once and would skip the clearing.
    const bool handled = ended();
    svc().setGauge("");
    ASSERT_TRUE(handled) << "the stand-in still reads the cut body";
    EXPECT_EQ(svc().requestCount(), 0u);
}

TEST_F(MyNumberEmployeeTest, LargeAttachmentRoundTrip) {
    // 6 MiB and a bit, read from disk while it is sent, and fetched back whole.
    const std::string employeeId = seedEmployee("C-9", "Kato");
    // The size is 6291459 bytes. The extra 3 keep it from being a multiple of any even piece size,
    // so the last piece is a partial one.
    std::string content(6 * 1024 * 1024 + 3, '\0');
    // The fixed seed gives the same bytes on each run, so a failure can be repeated.
    std::mt19937 random(12);
    for (char& c : content) c = static_cast<char>(random());
    test::writeWholeFile(dir_.file("scan.tiff"), content);
    MyNumberEmployeeDetailData e;
    e.setEmployeeId(employeeId.c_str());
    e.setControlNumber("C-9");
    const MyNumberFileData file = local(dir_.file("scan.tiff"));
    e.addIdentityFileData(&file);
    ASSERT_EQ(edit(e), 0);
    // The employee id travels in the path, so the first part is the control number.
    EXPECT_EQ(lastRequest().parts.at(0).name, "control_number");

    MyNumberEmployeeDetailData detail;
    ASSERT_EQ(call([&](Transmission& t) {
                  // The upload was given its file id by the service, and the detail is where the
                  // client learns it.
                  return t.getMyNumberEmployeeDetail(&detail, sid(), employeeId.c_str(), "", "", "");
              }),
              0);
    ASSERT_EQ(detail.getIdentityFileDataCount(), 1);
    BinaryData data;
    ASSERT_EQ(call([&](Transmission& t) {
                  return t.downloadMyNumberFile(&data, detail.getIdentityFileData(0)->getFileId(), sid());
              }),
              0);
    ASSERT_EQ(data.getSize(), content.size());
    // The sizes are asserted first. EXPECT_TRUE on the comparison means a mismatch does not print
    // two values of 6 MiB each.
    EXPECT_TRUE(data.view() == content);
}

// A download counts as complete only when the reply has a content type and the announced size
// equals the bytes received. Otherwise the caller's object keeps its former content.
TEST_F(MyNumberEmployeeTest, DownloadKeepsOnlyACompleteFile) {
    storeFile("MF1", "card bytes");
    BinaryData data;
    ASSERT_EQ(call([&](Transmission& t) { return t.downloadMyNumberFile(&data, "MF1", sid()); }), 0);
    EXPECT_EQ(data.view(), "card bytes");
    EXPECT_EQ(data.getSize(), 10u);

    // untyped makes the fake service leave out the content type, skew is added to the size it
    // announces, and logged is the text the failure must leave in the log.
    struct Row {
        const char* name;
        bool untyped;
        int64_t skew;
        const char* logged;
    };
    const Row rows[] = {
        {"size header one above the bytes", false, 1, "\tfileSize:11\tallSize:10\terrno:"},
        {"size header one below the bytes", false, -1, "\tfileSize:9\tallSize:10\terrno:"},
        {"no content type", true, 0, "\tfileSize:10\tallSize:10\terrno:"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Both settings are written for each row, so the skew of one row cannot carry over into
        // the next.
        withMyNumber([&](fake::MyNumberState& state) {
            state.untypedFiles = row.untyped;
            state.fileSizeSkew = row.skew;
            return 0;
        });
        // Filled beforehand so that "left alone" can be told from "emptied" after the failed
        // download.
        BinaryData kept;
        kept.setBinary("before", 6);
        kept.setSize(6);
        EXPECT_EQ(call([&](Transmission& t) { return t.downloadMyNumberFile(&kept, "MF1", sid()); }), 9003);
        EXPECT_EQ(kept.view(), "before");
        // fileSize is the announced size and allSize the bytes received: with 10 bytes stored and
        // a skew of 1 the log shows 11 and 10. In the last row both are 10, so the missing type
        // alone is the cause.
        EXPECT_NE(logText().find(row.logged), std::string::npos);
    }
    // One line for each of the three failures; the good download at the start wrote none.
    EXPECT_EQ(logLines(), 3);
}

TEST_F(MyNumberEmployeeTest, PreviewPages) {
    // A document of three pages: a picture of each.
    storeFile("MF1", fake::pdfOfPages(3));
    PageList pages;
    // Starts at a value that is neither 0 nor 1, so a call that forgot to set it would fail the
    // comparison in the first row.
    char next = 7;
    // The limits just outside the range 1 to 100 are refused with 9005 and not adjusted. The 100
    // further down is accepted.
    for (uint32_t limit : {0u, 101u}) {
        EXPECT_EQ(
            call([&](Transmission& t) { return t.getMyNumberPreviewList(&pages, &next, sid(), "MF1", limit, 0); }),
            9005);
    }
    EXPECT_EQ(svc().requestCount(), 0u);

    // The offset is the number of pages to skip, and next is 1 when pages remain. Limit 2 from
    // offset 0 gives pages 1 and 2 with page 3 left, so next is 1; offset 2 gives page 3 alone, so
    // next is 0.
    struct Row {
        uint32_t limit;
        int32_t offset;
        std::vector<std::string> images;
        char next;
    };
    // The empty entry at index 0 lets the index equal the page number.
    const std::string page[] = {"", fake::previewPagePng(1), fake::previewPagePng(2), fake::previewPagePng(3)};
    const Row rows[] = {
        {10, 0, {page[1], page[2], page[3]}, 0},
        {2, 0, {page[1], page[2]}, 1},
        {100, 2, {page[3]}, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.offset);
        PageList list;
        ASSERT_EQ(call([&](Transmission& t) {
                      return t.getMyNumberPreviewList(&list, &next, sid(), "MF1", row.limit, row.offset);
                  }),
                  0);
        ASSERT_EQ(list.getCount(), static_cast<int64_t>(row.images.size()));
        for (size_t i = 0; i < row.images.size(); ++i) {
            const PageData* page = list.getPageData(static_cast<int>(i));
            // Page numbers count from 1 in the whole document, not in the reply: with offset 2 the
            // first entry is 2 + 0 + 1 = 3.
            EXPECT_EQ(page->getPageNo(), row.offset + static_cast<int>(i) + 1);
            // The size is passed explicitly because image data can hold zero bytes, which would
            // end a plain C string.
            EXPECT_EQ(std::string(page->getData(), page->getDataSize()), row.images[i]);
        }
        EXPECT_EQ(next, row.next);
    }
}

// The nine operations, in the column order of the status table below.
enum Op { List, Detail, Add, Edit, Decision, Delete, Number, Download, Preview, kOps };

// Runs each operation against each failing reply and compares the result code. Failure codes the
// operations share give one result across the row, while others are known to a few operations and
// come out as 9003 elsewhere.
TEST_F(MyNumberEmployeeTest, StatusTable) {
    // Shared by registration and change. The employee id and the number matter just to the change,
    // which would stop with 9005 before sending if the id were empty.
    MyNumberEmployeeDetailData record;
    record.setEmployeeId("E1");
    record.setControlNumber("C-1");
    record.setMyNumber(kNumber);
    MyNumberEmployeeList list;
    MyNumberEmployeeDetailData detail;
    std::string number;
    BinaryData data;
    PageList pages;
    char next = 0;
    // The position in this array picks the result column, so the order has to follow the enum. A
    // new operation needs an enum entry, a lambda and a column in each row.
    const test::EndpointCall ops[kOps] = {
        [&](Transmission& t) {
            return t.getMyNumberEmployeeList(&list, sid(), "", "", 0, 0, "", "", "", "", "", "", "", "", "", "", "", "",
                                             "", "1", "1", "");
        },
        [&](Transmission& t) { return t.getMyNumberEmployeeDetail(&detail, sid(), "E1", "", "", ""); },
        [&](Transmission& t) { return t.addMyNumberEmployeeData(&record, sid()); },
        [&](Transmission& t) { return t.editMyNumberEmployee(&record, sid()); },
        [&](Transmission& t) { return t.setMyNumberEmployeeApproveStatus(sid(), "1", "", "R1", "E1"); },
        [&](Transmission& t) { return t.deleteMyNumberEmployee(sid(), "E1"); },
        [&](Transmission& t) { return t.getMyNumber(&number, "E1", sid(), "1"); },
        [&](Transmission& t) { return t.downloadMyNumberFile(&data, "MF1", sid()); },
        [&](Transmission& t) { return t.getMyNumberPreviewList(&pages, &next, sid(), "MF1", 10, 0); },
    };
    // Results in the order: List, Detail, Add, Edit, Decision, Delete, Number, Download, Preview
    const StatusMatrixRow rows[] = {
        {409, 7, {1001, 1001, 1001, 1001, 1001, 1001, 1001, 1001, 1001}},
        {409, 31, {1005, 1005, 1005, 1005, 1005, 1005, 1005, 1005, 1005}},
        {409, 32, {3259, 3259, 3259, 3259, 3259, 3259, 3259, 3259, 3259}},
        {409, 86, {3260, 3260, 3260, 3260, 3260, 3260, 3260, 3260, 3260}},
        {409, 130, {3219, 3219, 3219, 3219, 3219, 3219, 3219, 3219, 3219}},
        {409, 9, {1135, 1135, 1135, 9003, 1135, 1135, 1135, 1135, 1135}},
        {409, 21, {9003, 9003, 3218, 3218, 9003, 9003, 9003, 9003, 9003}},
        {409, 138, {9003, 9003, 3222, 3222, 9003, 9003, 9003, 9003, 9003}},
        {409, 13, {9003, 9003, 9003, 3305, 9003, 9003, 9003, 9003, 9003}},
        {409, 132, {9003, 9003, 9003, 9003, 3221, 9003, 9003, 9003, 9003}},
        {409, 143, {9003, 9003, 9003, 9003, 3223, 9003, 9003, 9003, 9003}},
        {401, 4, {1132, 1132, 1132, 1132, 1132, 1132, 1132, 1132, 1132}},
        {401, 10, {1009, 1009, 1009, 1009, 1009, 1009, 1009, 1009, 1009}},
        {401, 67, {1133, 1133, 1133, 1133, 1133, 1133, 1133, 1133, 1133}},
        {404, -1, {9003, 9003, 9003, 9003, 9003, 9003, 9003, 9003, 9003}},
        {407, -1, {9003, 9003, 9003, 9003, 9003, 9003, 9003, 9003, 9003}},
        {503, -1, {9006, 9006, 9006, 9006, 9006, 9006, 9006, 9006, 9006}},
    };
    expectStatuses(ops, rows);
    // These objects were passed to the failing calls throughout, so an empty result shows that no
    // failure left partial data in them.
    EXPECT_EQ(list.getCount() + pages.getCount(), 0);
    EXPECT_EQ(data.getBinary(), nullptr);
    // Individual numbers never reach the log.
    EXPECT_EQ(logText().find(kNumber), std::string::npos);
}

// A request that carries individual numbers and fails on the way is logged
// under its path template: neither the number nor the ids of the path.
TEST_F(MyNumberEmployeeTest, FailedTransportLogsNoNumber) {
    const std::string employeeId = seedEmployee("C-7", "Abe");
    MyNumberEmployeeDetailData e;
    e.setEmployeeId(employeeId.c_str());
    e.setControlNumber("C-7");
    e.setMyNumber(kNumber);
    MyNumberEmployeeFamilyData family;
    // An id that appears nowhere else in the test, so finding it in the log would point to this
    // record.
    family.setFamilyId("FAM-77");
    family.setMyNumber(kFamilyNumber);
    e.addFamilyData(&family);
    fake::Fault drop;
    drop.dropBeforeResponse = true;
    // Two: a kept connection closed before an answer is tried once more.
    svc().injectFault("/service/qvd/mynumber/.*", 2, drop);
    // The exact code is left open; what matters here is that the change fails and what it then
    // writes to the log.
    EXPECT_NE(edit(e), 0);
    std::string number = "kept";
    // The first two faults were used up by the change and its second try, so the lookup needs two
    // of its own.
    svc().injectFault("/service/qvd/mynumber/.*", 2, drop);
    EXPECT_NE(call([&](Transmission& t) { return t.getMyNumber(&number, "FAM-77", sid(), "2"); }), 0);
    // A failed lookup leaves the caller's string as it was.
    EXPECT_EQ(number, "kept");
    svc().clearFaults();

    const std::string text = logText();
    // One line per failed operation, even though each was tried twice.
    EXPECT_EQ(logLines(), 2);
    // The %s shows that the template was logged. The searches below then make sure the ids that
    // filled it, and both numbers, are absent.
    EXPECT_NE(text.find("apiUri:/service/qvd/mynumber/employee/%s"), std::string::npos);
    EXPECT_NE(text.find("apiUri:/service/qvd/mynumber/%s"), std::string::npos);
    for (const std::string& secret :
         {std::string(kNumber), std::string(kFamilyNumber), employeeId, std::string("FAM-77")}) {
        EXPECT_EQ(text.find(secret), std::string::npos) << secret;
    }
}

// Follows one employee through the whole cycle, each step using ids that an earlier reply
// supplied. The set-up calls are asserted, because a later step would mean nothing after an
// earlier one failed.
TEST_F(MyNumberEmployeeTest, RegisterListChangeApproveDelete) {
    // Register.
    MyNumberEmployeeDetailData fresh;
    fresh.setControlType("0");
    fresh.setControlNumber("K-100");
    fresh.setDepartment("経理");
    setNames(&fresh, "山田", "太郎");
    fresh.setEmail("yamada@example.jp");
    MyNumberEmployeeFamilyData child;
    setNames(&child, "山田", "花子");
    child.setBirthday("2015/05/05");
    fresh.addFamilyData(&child);
    ASSERT_EQ(call([&](Transmission& t) { return t.addMyNumberEmployeeData(&fresh, sid()); }), 0);
    // The same record again is refused with 3218, as its control number K-100 is already taken.
    EXPECT_EQ(call([&](Transmission& t) { return t.addMyNumberEmployeeData(&fresh, sid()); }), 3218);

    // List: the employee and the family member.
    MyNumberEmployeeList list;
    ASSERT_EQ(call([&](Transmission& t) {
                  // The search text "K-1" finds K-100, so part of a control number is enough. The
                  // limit of 0 still returns both rows and does not mean "none".
                  return t.getMyNumberEmployeeList(&list, sid(), "asc", "control_number", 0, 0, nullptr, "K-1", nullptr,
                                                   nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                                                   nullptr, nullptr, nullptr, "1", "1", nullptr);
              }),
              0);
    ASSERT_EQ(list.getCount(), 2);
    EXPECT_EQ(list.getTotal(), 2);
    // Copied into a string of its own, since the later steps address the employee by this id.
    const std::string employeeId = list.getMyNumberEmployeeListData(0)->getEmployeeId();
    EXPECT_STREQ(list.getMyNumberEmployeeListData(0)->getDepartment(), "経理");
    // The family member has a row of its own, directly after the employee, with '1' as its control
    // kind.
    EXPECT_EQ(list.getMyNumberEmployeeListData(1)->getControlKind(), '1');
    // No number has been given for the employee at this point.
    EXPECT_EQ(list.getMyNumberEmployeeListData(0)->getMyNumber(), '0');

    // Detail, then change it with a card image and the number.
    MyNumberEmployeeDetailData detail;
    ASSERT_EQ(call([&](Transmission& t) {
                  return t.getMyNumberEmployeeDetail(&detail, sid(), employeeId.c_str(), nullptr, nullptr, nullptr);
              }),
              0);
    EXPECT_STREQ(detail.getLastName(), "山田");
    ASSERT_EQ(detail.getFamilyDataCount(), 1);
    EXPECT_STREQ(detail.getFamilyData(0)->getBirthday(), "2015/05/05");
    const std::string image = "scanned card";
    test::writeWholeFile(dir_.file("マイナンバー.png"), image);
    const MyNumberFileData card = local(dir_.file("マイナンバー.png"));
    // The change is made on the fetched record and not on a new one, so the names, address and
    // family id go back with it. Without its id the child would be sent with an empty family_id_1.
    detail.addMyNumberFileData(&card);
    detail.setMyNumber(kNumber);
    detail.getFamilyData(0)->setMyNumber(kFamilyNumber);
    ASSERT_EQ(edit(detail), 0);

    // Read into a fresh object, so the values checked come from the service and not from the
    // record just sent.
    MyNumberEmployeeDetailData changed;
    ASSERT_EQ(call([&](Transmission& t) {
                  return t.getMyNumberEmployeeDetail(&changed, sid(), employeeId.c_str(), "", "", "");
              }),
              0);
    EXPECT_STREQ(changed.getMyNumber(), kNumber);
    ASSERT_EQ(changed.getMyNumberFileDataCount(), 1);
    BinaryData stored;
    ASSERT_EQ(call([&](Transmission& t) {
                  return t.downloadMyNumberFile(&stored, changed.getMyNumberFileData(0)->getFileId(), sid());
              }),
              0);
    EXPECT_EQ(stored.view(), image);
    std::string number;
    // The family id together with type "2" selects the child's number; the employee's would need
    // type "1".
    ASSERT_EQ(call([&](Transmission& t) {
                  return t.getMyNumber(&number, changed.getFamilyData(0)->getFamilyId(), sid(), "2");
              }),
              0);
    EXPECT_EQ(number, kFamilyNumber);

    // Approve within a collection request; a second decision finds it decided.
    MyNumberRequestData request;
    request.setTitle("年末調整");
    request.addEmployeeID(employeeId.c_str());
    request.setRequestStart("2024/11/01");
    request.setRequestEnd("2024/11/30");
    ASSERT_EQ(call([&](Transmission& t) { return t.addMyNumberRequestData(&request, sid()); }), 0);
    MyNumberRequestList requests;
    ASSERT_EQ(call([&](Transmission& t) { return t.getMyNumberRequestList(&requests, sid(), "", "", 0, 0, ""); }), 0);
    // This test added one request, so the first row is the right one.
    const std::string requestId = requests.getMyNumberRequestListData(0)->getRequestId();
    ASSERT_EQ(call([&](Transmission& t) {
                  return t.setMyNumberEmployeeApproveStatus(sid(), "1", nullptr, requestId.c_str(), employeeId.c_str());
              }),
              0);
    EXPECT_EQ(call([&](Transmission& t) {
                  // Refused with 3223 although it asks for a different decision than the first, so
                  // a decision once made cannot be overturned this way.
                  return t.setMyNumberEmployeeApproveStatus(sid(), "2", nullptr, requestId.c_str(), employeeId.c_str());
              }),
              3223);
    MyNumberEmployeeDetailData approved;
    ASSERT_EQ(call([&](Transmission& t) {
                  // The two "1" flags ask the service to hold back the numbers, and the request id
                  // adds the employee's status within that request.
                  return t.getMyNumberEmployeeDetail(&approved, sid(), employeeId.c_str(), "1", "1", requestId.c_str());
              }),
              0);
    EXPECT_STREQ(approved.getEmployeeStatus(), "3");
    EXPECT_STREQ(approved.getMyNumber(), "");  // withheld on request

    // Delete: gone from the list and its detail.
    ASSERT_EQ(call([&](Transmission& t) { return t.deleteMyNumberEmployee(sid(), employeeId.c_str()); }), 0);
    MyNumberEmployeeList empty;
    ASSERT_EQ(call([&](Transmission& t) {
                  // No search text is given, so a count of 0 shows that the child's row went
                  // together with the employee's.
                  return t.getMyNumberEmployeeList(&empty, sid(), "", "", 0, 0, nullptr, nullptr, nullptr, nullptr,
                                                   nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                                                   nullptr, nullptr, nullptr, nullptr, nullptr);
              }),
              0);
    EXPECT_EQ(empty.getCount(), 0);
    MyNumberEmployeeDetailData gone;
    EXPECT_EQ(call([&](Transmission& t) {
                  // A deleted id is an error for the detail call, not a success with an empty
                  // record.
                  return t.getMyNumberEmployeeDetail(&gone, sid(), employeeId.c_str(), "", "", "");
              }),
              9003);
    // The numbers went back and forth, but never into the log.
    EXPECT_EQ(logText().find(kNumber), std::string::npos);
    EXPECT_EQ(logText().find(kFamilyNumber), std::string::npos);
}

}  // namespace
}  // namespace tenmori
