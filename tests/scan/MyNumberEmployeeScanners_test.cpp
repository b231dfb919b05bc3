/*
 * Checks the scanners for employee lists, one employee's detail with family members, a single
 * family element and the rows refused by a CSV import. Builder functions compose the reply bodies,
 * and PersonParts puts a person's own prefix into names, number and file ids, so a value that
 * lands on the wrong person shows at once. That matters because employee and family members use
 * the same element names inside one body. The tests then cover missing elements, counts that
 * disagree with the content, null arguments and a forced allocation failure.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ScanBodies.h"
#include "core/MyNumberEmployeeDetailData.h"
#include "core/MyNumberEmployeeFamilyData.h"
#include "core/MyNumberEmployeeImportCSVErrorData.h"
#include "core/MyNumberEmployeeImportCSVErrorList.h"
#include "core/MyNumberEmployeeList.h"
#include "core/MyNumberEmployeeListData.h"
#include "core/MyNumberFileData.h"
#include "core/RecordList.h"
#include "scan/MyNumberEmployeeScanners.h"

namespace tenmori {
namespace {

using test::el;
using test::els;

// Builds one row of the employee list. Rows are joined without an element around each, so the
// fields of one row directly follow those of the row before. Kind "1" makes a family row, with
// another first name than the employee's, so the two rows can be told apart.
std::string listRow(const std::string& employeeId, const std::string& familyId, const std::string& kind) {
    std::string s = els({{"employee_id", employeeId},
                         {"family_id", familyId},
                         {"control_type", "0"},
                         {"control_kind", kind},
                         {"last_name", "Yamada"},
                         {"first_name", kind == "1" ? "Hanako" : "Taro"},
                         {"last_name_kana", "ヤマダ"},
                         {"first_name_kana", "タロウ"},
                         {"mynumber", "123456789012"},
                         {"mynumber_status", "1"},
                         {"mynumber_date", "2024/01/02"},
                         {"mynumber_file", "1"},
                         {"identity_file", "0"},
                         {"control_number", "E-" + employeeId},
                         {"department", "Sales &amp; Support"},
                         {"address", "Tokyo"},
                         {"email", "t@example"}});
    // Employee rows carry the two elements empty.
    const bool familyRow = kind == "1";
    // A family row names the employee it belongs to here, after its own last_name and first_name.
    // The parser has to keep the two pairs apart: the family row expects "Hanako" as first name
    // and "Taro" as the employee's.
    return s +
           els({{"employee_last_name", familyRow ? "Yamada" : ""}, {"employee_first_name", familyRow ? "Taro" : ""}});
}

TEST(MyNumberEmployeeListScan, RowsAndTotal) {
    const std::string body =
        "<employees count=\"2\" total=\"35\">" + listRow("e1", "", "0") + listRow("e1", "f1", "1") + "</employees>";
    MyNumberEmployeeList list;
    ASSERT_EQ(parseMyNumberEmployeeListXml(&list, body.c_str()), 0);
    // The total comes from its own attribute and is independent of the rows present: 35 in total,
    // two in this reply.
    EXPECT_EQ(list.getTotal(), 35);
    ASSERT_EQ(list.getCount(), 2);
    const MyNumberEmployeeListData* employee = list.getMyNumberEmployeeListData(0);
    const MyNumberEmployeeListData* family = list.getMyNumberEmployeeListData(1);
    EXPECT_STREQ(employee->getEmployeeId(), "e1");
    EXPECT_STREQ(employee->getFamilyId(), nullptr);  // empty element: never set
    EXPECT_EQ(employee->getControlKind(), '0');
    EXPECT_EQ(employee->getMyNumber(), '1');  // a mark only: the first character
    EXPECT_EQ(employee->getMyNumberStatus(), '1');
    EXPECT_STREQ(employee->getMyNumberDate(), "2024/01/02");  // dates as sent
    EXPECT_EQ(employee->getIdentityFile(), '0');
    EXPECT_STREQ(employee->getDepartment(), "Sales & Support");
    // Unlike the family id above, this empty element must give a non-null empty string, since
    // EXPECT_STREQ treats null and "" as different.
    EXPECT_STREQ(employee->getEmployeeLastName(), "");
    EXPECT_STREQ(family->getFamilyId(), "f1");
    EXPECT_STREQ(family->getFirstName(), "Hanako");
    EXPECT_STREQ(family->getEmployeeLastName(), "Yamada");
    EXPECT_STREQ(family->getEmployeeFirstName(), "Taro");
}

// Builders of an employee detail reply.
std::string files(const std::string& list, const std::vector<std::string>& ids) {
    std::string s = "<" + list + " count=\"" + std::to_string(ids.size()) + "\">";
    for (const auto& id : ids) {
        s += el("file_id", id) + el("preview_support_file", "1");
        if (list == "relations_files") {
            s += els({{"folder_flg", "0"},
                      {"file_path", "/my/" + id},
                      {"file_id_path", "/1/" + id},
                      {"account_id", "a-" + id},
                      {"login_id", "l-" + id}});
        }
    }
    return s + "</" + list + ">";
}

// Describes one person, employee or family member, as an aggregate: PersonParts{"emp"} sets the
// prefix and leaves the switches on, which yields a complete person. Turning a switch off removes
// that element from the body altogether instead of leaving it empty.
struct PersonParts {
    std::string prefix;  // marks every value as this person's
    bool withNumber = true;
    bool withMyNumberFiles = true;
    bool withIdentityFiles = true;
    bool withRelationFiles = true;
    std::string values() const {
        std::string s = els({{"last_name", prefix + "-last"},
                             {"first_name", prefix + "-first"},
                             {"last_name_kana", prefix + "-lk"},
                             {"first_name_kana", prefix + "-fk"}});
        if (withNumber) s += el("mynumber", prefix + "-number");
        return s;
    }
    // Identity files come in twos and the other lists hold one file, so a mix-up between lists
    // also shows in the number of ids. For "emp" the lists are "emp-card", then "emp-id1" and
    // "emp-id2", then "emp-rel".
    std::string fileLists() const {
        std::string s;
        if (withMyNumberFiles) s += files("mynumbers_files", {prefix + "-card"});
        if (withIdentityFiles) s += files("identitys_files", {prefix + "-id1", prefix + "-id2"});
        if (withRelationFiles) s += files("relations_files", {prefix + "-rel"});
        return s;
    }
};

// Puts together a whole detail reply: the employee's fields and file lists, then the families,
// then status and remand fields. The order matters to the tests, since whatever the employee lacks
// is next found inside a family element. A negative announcedFamilies writes the true count;
// another value makes the count attribute disagree with the members present.
std::string employeeBody(const PersonParts& employee, const std::vector<PersonParts>& families,
                         int announcedFamilies = -1) {
    std::string s = "<result><employee>" + el("employee_id", "E1") + el("control_type", "0") +
                    el("control_number", "C-100") + el("department", "Dev") + employee.values() +
                    el("email", "e@example") + el("address", "Osaka") + el("birthday", "1980/01/02") +
                    employee.fileLists();
    s += "<families count=\"" +
         std::to_string(announcedFamilies < 0 ? static_cast<int>(families.size()) : announcedFamilies) + "\">";
    for (size_t i = 0; i < families.size(); ++i) {
        // Family ids and display order start at 1, so families[0] becomes "F1" with disp_seq "1".
        s += "<family>" + el("family_id", "F" + std::to_string(i + 1)) + el("disp_seq", std::to_string(i + 1)) +
             families[i].values() + el("birthday", "2010/03/04") + families[i].fileLists() + "</family>";
    }
    s += "</families>" +
         els({{"employee_status", "2"},
              {"remand_date", "2024/05/06"},
              {"remand_comment", "please fix &quot;address&quot;"}}) +
         "</employee></result>";
    return s;
}

// Collects the file ids of one list in order: 0 selects the my number files, 1 the identity files
// and any other value the relation files. Taking the base class lets the same helper read an
// employee and a family member. Each file must have a non-null id, because it is turned into a
// std::string.
std::vector<std::string> fileIds(const MyNumberPersonBaseData& person, int which) {
    std::vector<std::string> ids;
    const int64_t count = which == 0   ? person.getMyNumberFileDataCount()
                          : which == 1 ? person.getIdentityFileDataCount()
                                       : person.getRelationFileDataCount();
    for (int64_t i = 0; i < count; ++i) {
        const MyNumberFileData* f = which == 0   ? person.getMyNumberFileData(i)
                                    : which == 1 ? person.getIdentityFileData(i)
                                                 : person.getRelationFileData(i);
        ids.push_back(f->getFileId());
    }
    return ids;
}

// Three persons with distinct prefixes share one body, and the checks compare whole id lists, so
// an extra, missing or swapped file fails as well as a wrong one. The status and remand fields
// come after the families, which shows that the scan goes on behind them.
TEST(MyNumberEmployeeDetailScan, EmployeeAndFamiliesEachWithTheirOwnFiles) {
    PersonParts employee{"emp"};
    const std::string body = employeeBody(employee, {PersonParts{"fam1"}, PersonParts{"fam2"}});
    MyNumberEmployeeDetailData detail;
    ASSERT_EQ(parseMyNumberEmployeeDetailXml(&detail, body.c_str()), 0);
    EXPECT_STREQ(detail.getEmployeeId(), "E1");
    EXPECT_STREQ(detail.getControlType(), "0");
    EXPECT_STREQ(detail.getControlNumber(), "C-100");
    EXPECT_STREQ(detail.getDepartment(), "Dev");
    EXPECT_STREQ(detail.getLastName(), "emp-last");
    EXPECT_STREQ(detail.getFirstNameKana(), "emp-fk");
    EXPECT_STREQ(detail.getMyNumber(), "emp-number");  // the whole number
    EXPECT_STREQ(detail.getEmail(), "e@example");
    EXPECT_STREQ(detail.getAddress(), "Osaka");
    EXPECT_STREQ(detail.getBirthday(), "1980/01/02");
    EXPECT_EQ(fileIds(detail, 0), (std::vector<std::string>{"emp-card"}));
    EXPECT_EQ(fileIds(detail, 1), (std::vector<std::string>{"emp-id1", "emp-id2"}));
    EXPECT_EQ(fileIds(detail, 2), (std::vector<std::string>{"emp-rel"}));
    const MyNumberFileData* relation = detail.getRelationFileData(0);
    EXPECT_STREQ(relation->getPreviewSupportFile(), "1");
    EXPECT_STREQ(relation->getFolderFlg(), "0");
    EXPECT_STREQ(relation->getFilePath(), "/my/emp-rel");
    EXPECT_STREQ(relation->getFileIdPath(), "/1/emp-rel");
    EXPECT_STREQ(relation->getAccountId(), "a-emp-rel");
    EXPECT_STREQ(relation->getLoginId(), "l-emp-rel");

    ASSERT_EQ(detail.getFamilyDataCount(), 2);
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        const MyNumberEmployeeFamilyData* family = detail.getFamilyData(i);
        // Index 0 matches prefix "fam1" and id "F1"; index 1 matches "fam2" and "F2".
        const std::string p = "fam" + std::to_string(i + 1);
        EXPECT_EQ(std::string(family->getFamilyId()), "F" + std::to_string(i + 1));
        EXPECT_EQ(std::string(family->getDispSeq()), std::to_string(i + 1));
        EXPECT_EQ(std::string(family->getFirstName()), p + "-first");
        EXPECT_EQ(std::string(family->getMyNumber()), p + "-number");
        EXPECT_STREQ(family->getBirthday(), "2010/03/04");
        EXPECT_EQ(fileIds(*family, 0), (std::vector<std::string>{p + "-card"}));
        EXPECT_EQ(fileIds(*family, 1), (std::vector<std::string>{p + "-id1", p + "-id2"}));
        EXPECT_EQ(fileIds(*family, 2), (std::vector<std::string>{p + "-rel"}));
    }
    EXPECT_STREQ(detail.getEmployeeStatus(), "2");
    EXPECT_STREQ(detail.getRemandDate(), "2024/05/06");
    EXPECT_STREQ(detail.getRemandComment(), "please fix \"address\"");
}

// Leaves out elements of one person while a later person in the same body still has them. A search
// that ran past the person's own part would find the later one's value, so the absent field has to
// come back empty and the later person has to stay complete.
TEST(MyNumberEmployeeDetailScan, MissingElementsNeverTakeAnotherPersonsValues) {
    struct Case {
        const char* name;
        PersonParts employee;
        PersonParts family;
    };
    std::vector<Case> cases;
    {
        // Without the employee's list, the next "mynumbers_files" in the body is the family
        // member's, holding "fam-card". The employee must end up with no card file.
        Case c{"employee without own card list", PersonParts{"emp"}, PersonParts{"fam"}};
        c.employee.withMyNumberFiles = false;
        cases.push_back(c);
    }
    {
        // All three lists are missing here, so the employee's part runs straight from the birthday
        // into the families element.
        Case c{"employee without any file list", PersonParts{"emp"}, PersonParts{"fam"}};
        c.employee.withMyNumberFiles = c.employee.withIdentityFiles = c.employee.withRelationFiles = false;
        cases.push_back(c);
    }
    {
        // The next number in the body would be "fam-number"; the employee's must be empty instead.
        Case c{"employee without own number", PersonParts{"emp"}, PersonParts{"fam"}};
        c.employee.withNumber = false;
        cases.push_back(c);
    }
    {
        // The card list stays switched on, so "fam-card" is still expected. Number, identity files
        // and relation files are gone, and the nearest ones that follow belong to the member with
        // prefix "next".
        Case c{"first family member without files", PersonParts{"emp"}, PersonParts{"fam"}};
        c.family.withIdentityFiles = c.family.withRelationFiles = false;
        c.family.withNumber = false;
        cases.push_back(c);
    }
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The complete member "next" is appended in each case, so there is a later person to take
        // values from even when the first family member is the incomplete one.
        const std::string body = employeeBody(c.employee, {c.family, PersonParts{"next"}});
        MyNumberEmployeeDetailData detail;
        ASSERT_EQ(parseMyNumberEmployeeDetailXml(&detail, body.c_str()), 0);
        ASSERT_EQ(detail.getFamilyDataCount(), 2);
        // Derives the expected result from the same PersonParts that built the body. A missing
        // number must read as an empty string, not null, since the getter's result goes into a
        // std::string.
        const auto expect = [](const MyNumberPersonBaseData& person, const PersonParts& parts) {
            using Ids = std::vector<std::string>;
            const std::string& p = parts.prefix;
            const Ids card = parts.withMyNumberFiles ? Ids{p + "-card"} : Ids{};
            const Ids identity = parts.withIdentityFiles ? Ids{p + "-id1", p + "-id2"} : Ids{};
            const Ids relation = parts.withRelationFiles ? Ids{p + "-rel"} : Ids{};
            EXPECT_EQ(std::string(person.getMyNumber()), parts.withNumber ? p + "-number" : "");
            EXPECT_EQ(fileIds(person, 0), card);
            EXPECT_EQ(fileIds(person, 1), identity);
            EXPECT_EQ(fileIds(person, 2), relation);
        };
        expect(detail, c.employee);
        expect(*detail.getFamilyData(0), c.family);
        expect(*detail.getFamilyData(1), PersonParts{"next"});
        EXPECT_STREQ(detail.getEmployeeStatus(), "2");
    }
}

TEST(MyNumberEmployeeDetailScan, CountsAndShortReplies) {
    // A file list announced empty stays empty and the next list is read.
    std::string body = employeeBody(PersonParts{"emp"}, {});
    const std::string card = files("mynumbers_files", {"emp-card"});
    // The text to replace is rebuilt with the same builder and must match the body exactly. If the
    // two drifted apart, find would return npos and replace would throw std::out_of_range.
    body.replace(body.find(card), card.size(), "<mynumbers_files count=\"0\"></mynumbers_files>");
    MyNumberEmployeeDetailData detail;
    ASSERT_EQ(parseMyNumberEmployeeDetailXml(&detail, body.c_str()), 0);
    EXPECT_EQ(detail.getMyNumberFileDataCount(), 0);
    // The two identity files prove that the scan moved on past the empty list.
    EXPECT_EQ(detail.getIdentityFileDataCount(), 2);
    EXPECT_EQ(detail.getFamilyDataCount(), 0);
    EXPECT_STREQ(detail.getRemandDate(), "2024/05/06");

    // More family members announced than present: 9005, those read stay.
    const std::string shortBody = employeeBody(PersonParts{"emp"}, {PersonParts{"fam"}}, 3);
    MyNumberEmployeeDetailData partial;
    EXPECT_EQ(parseMyNumberEmployeeDetailXml(&partial, shortBody.c_str()), 9005);
    // The error does not undo the work done so far: the employee's number and the one family
    // member present remain in the record, though three members were announced.
    EXPECT_STREQ(partial.getMyNumber(), "emp-number");
    EXPECT_EQ(partial.getFamilyDataCount(), 1);

    // No "<employee>": nothing is read.
    MyNumberEmployeeDetailData none;
    // Both elements have names the scanner knows, but they stand outside an employee element. The
    // result is 0 with empty fields, not an error.
    const std::string bare = el("employee_id", "X") + el("mynumber", "1");
    EXPECT_EQ(parseMyNumberEmployeeDetailXml(&none, bare.c_str()), 0);
    EXPECT_STREQ(none.getEmployeeId(), "");
    EXPECT_STREQ(none.getMyNumber(), "");
}

TEST(MyNumberEmployeeFamilyScan, StopsAtItsOwnEnd) {
    // The first family has neither number nor files, while the second has both. Reading beyond the
    // first closing tag would therefore bring in "999" and the file "other".
    const std::string text = "<family>" + el("family_id", "F1") + el("last_name", "A") + "</family><family>" +
                             el("family_id", "F2") + el("mynumber", "999") + files("mynumbers_files", {"other"}) +
                             "</family>";
    MyNumberEmployeeFamilyData family;
    ASSERT_EQ(parseMyNumberEmployeeFamilyXml(&family, text.c_str()), 0);
    EXPECT_STREQ(family.getFamilyId(), "F1");
    EXPECT_STREQ(family.getMyNumber(), "");
    EXPECT_EQ(family.getMyNumberFileDataCount(), 0);
    EXPECT_EQ(parseMyNumberEmployeeFamilyXml(nullptr, text.c_str()), 9005);
    EXPECT_EQ(parseMyNumberEmployeeFamilyXml(&family, nullptr), 9005);
}

// Checks that refused rows arrive in body order and that the count attribute decides how many are
// read. The rows themselves are present in all three cases, yet a missing count or a count of 0
// gives an empty list and still returns 0.
TEST(ImportMyNumberEmployeeCsvScan, RefusedRowsInOrder) {
    std::string errors;
    for (int i = 1; i <= 3; ++i) {
        // Row i reports line i * 10, so the rows read "10", "20", "30". The second row alone has a
        // family number; the others send the element empty.
        errors += els({{"error_line", std::to_string(i * 10)},
                       {"control_kind", "1"},
                       {"error_kind", "E" + std::to_string(i)},
                       {"error_status", "2"},
                       {"family_num", i == 2 ? "1" : ""}});
    }
    struct Case {
        const char* name;
        std::string body;
        std::vector<std::string> lines;
    };
    const std::vector<Case> cases = {
        {"three", "<errors count=\"3\">" + errors + "</errors>", {"10", "20", "30"}},
        {"no count", errors, {}},
        {"count 0", "<errors count=\"0\">" + errors, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        MyNumberEmployeeImportCSVErrorList list;
        // This parser takes the body first and the target list second, the reverse of the other
        // scanners in these tests.
        ASSERT_EQ(parseImportMyNumberEmployeeCSVXml(c.body.c_str(), &list), 0);
        ASSERT_EQ(list.getCount(), static_cast<int>(c.lines.size()));
        for (size_t i = 0; i < c.lines.size(); ++i) {
            EXPECT_EQ(std::string(list.getMyNumberEmployeeImportCSVErrorData(i)->getErrorLine()), c.lines[i]);
        }
    }
    // The lists filled in the loop are gone after each pass, so the first body is parsed again to
    // look at the other fields.
    MyNumberEmployeeImportCSVErrorList list;
    ASSERT_EQ(parseImportMyNumberEmployeeCSVXml(cases[0].body.c_str(), &list), 0);
    EXPECT_STREQ(list.getMyNumberEmployeeImportCSVErrorData(1)->getErrorKind(), "E2");
    EXPECT_STREQ(list.getMyNumberEmployeeImportCSVErrorData(1)->getFamilyNum(), "1");
    // The empty element of the first row must not pick up the "1" of the row behind it.
    EXPECT_STREQ(list.getMyNumberEmployeeImportCSVErrorData(0)->getFamilyNum(), "");
}

TEST(MyNumberEmployeeScans, ArgumentsAndFailedAdds) {
    MyNumberEmployeeList list;
    MyNumberEmployeeDetailData detail;
    MyNumberEmployeeImportCSVErrorList errors;
    // The empty body is a valid pointer, so the 9005 can come from nothing but the null target.
    EXPECT_EQ(parseMyNumberEmployeeListXml(nullptr, ""), 9005);
    EXPECT_EQ(parseMyNumberEmployeeListXml(&list, nullptr), 9005);
    EXPECT_EQ(parseMyNumberEmployeeDetailXml(nullptr, ""), 9005);
    EXPECT_EQ(parseMyNumberEmployeeDetailXml(&detail, nullptr), 9005);
    EXPECT_EQ(parseImportMyNumberEmployeeCSVXml(nullptr, &errors), 9005);
    EXPECT_EQ(parseImportMyNumberEmployeeCSVXml("", nullptr), 9005);

    // A file add that runs out of memory ends the detail scan with 9004.
    const std::string body = employeeBody(PersonParts{"emp"}, {PersonParts{"fam"}});
    // The body is complete before the failure is armed, which leaves the parse as the one step it
    // can hit. The employee's card list is the first file list in the body.
    list_faults::failNextAllocations(1);
    EXPECT_EQ(parseMyNumberEmployeeDetailXml(&detail, body.c_str()), 9004);
    // Disarms the hook at once, so that a failure left unused cannot leak into a later test.
    list_faults::failNextAllocations(0);
    EXPECT_EQ(detail.getMyNumberFileDataCount(), 0);
}

}  // namespace
}  // namespace tenmori
