/*
 * Reads employee replies into records: paged rows, one employee with files and family members, and
 * the rows an import refused. The list and import functions give readItems a count and a field
 * table. The detail function cuts the reply into one section per person, because family members
 * carry many of the employee's element names. Within a section the plain fields are read first,
 * and readFileLists goes on from where they left the cursor. Each family member passes through
 * parseMyNumberEmployeeFamilyXml, which makes its own section and can also be called alone.
 */
#include "scan/MyNumberEmployeeScanners.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "core/MyNumberEmployeeDetailData.h"
#include "core/MyNumberEmployeeFamilyData.h"
#include "core/MyNumberEmployeeImportCSVErrorData.h"
#include "core/MyNumberEmployeeImportCSVErrorList.h"
#include "core/MyNumberEmployeeList.h"
#include "core/MyNumberEmployeeListData.h"
#include "core/MyNumberFileData.h"
#include "core/MyNumberPersonBaseData.h"
#include "core/RecordText.h"
#include "core/ResultCodes.h"
#include "scan/ScanSupport.h"
#include "scan/XmlScan.h"

namespace tenmori {

namespace {

using Employee = MyNumberEmployeeDetailData;
using Family = MyNumberEmployeeFamilyData;
using Person = MyNumberPersonBaseData;
using Row = MyNumberEmployeeListData;

// `mynumber` is read here with `character`, while the detail tables below read an element of the
// same name as text into the person base. The entries are therefore not interchangeable between
// list and detail.
constexpr Field<Row> kRowFields[] = {
    text<"employee_id", &Row::setEmployeeId>(),
    text<"family_id", &Row::setFamilyId>(),
    character<"control_type", &Row::setControlType>(),
    character<"control_kind", &Row::setControlKind>(),
    text<"last_name", &Row::setLastName>(),
    text<"first_name", &Row::setFirstName>(),
    text<"last_name_kana", &Row::setLastNameKana>(),
    text<"first_name_kana", &Row::setFirstNameKana>(),
    character<"mynumber", &Row::setMyNumber>(),
    character<"mynumber_status", &Row::setMyNumberStatus>(),
    text<"mynumber_date", &Row::setMyNumberDate>(),
    character<"mynumber_file", &Row::setMyNumberFile>(),
    character<"identity_file", &Row::setIdentityFile>(),
    text<"control_number", &Row::setControlNumber>(),
    text<"department", &Row::setDepartment>(),
    text<"address", &Row::setAddress>(),
    text<"email", &Row::setEmail>(),
    text<"employee_last_name", &Row::setEmployeeLastName>(),
    text<"employee_first_name", &Row::setEmployeeFirstName>(),
};

// The baseText entries use setters of MyNumberPersonBaseData, which employee and family member
// share; naming the record type lets them stand in a table of Field<Employee>.
constexpr Field<Employee> kEmployeeFields[] = {
    text<"employee_id", &Employee::setEmployeeId>(),
    text<"control_type", &Employee::setControlType>(),
    text<"control_number", &Employee::setControlNumber>(),
    text<"department", &Employee::setDepartment>(),
    baseText<"last_name", Employee, &Person::setLastName>(),
    baseText<"first_name", Employee, &Person::setFirstName>(),
    baseText<"last_name_kana", Employee, &Person::setLastNameKana>(),
    baseText<"first_name_kana", Employee, &Person::setFirstNameKana>(),
    baseText<"mynumber", Employee, &Person::setMyNumber>(),
    text<"email", &Employee::setEmail>(),
    text<"address", &Employee::setAddress>(),
    baseText<"birthday", Employee, &Person::setBirthday>(),
};

// Kept apart from kEmployeeFields because these elements are read from the whole reply after the
// last family member, not from the employee's own section.
constexpr Field<Employee> kEmployeeTrailerFields[] = {
    text<"employee_status", &Employee::setEmployeeStatus>(),
    text<"remand_date", &Employee::setRemandDate>(),
    text<"remand_comment", &Employee::setRemandComment>(),
};

constexpr Field<Family> kFamilyFields[] = {
    text<"family_id", &Family::setFamilyId>(),
    text<"disp_seq", &Family::setDispSeq>(),
    baseText<"last_name", Family, &Person::setLastName>(),
    baseText<"first_name", Family, &Person::setFirstName>(),
    baseText<"last_name_kana", Family, &Person::setLastNameKana>(),
    baseText<"first_name_kana", Family, &Person::setFirstNameKana>(),
    baseText<"mynumber", Family, &Person::setMyNumber>(),
    baseText<"birthday", Family, &Person::setBirthday>(),
};

constexpr Field<MyNumberFileData> kImageFileFields[] = {
    text<"file_id", &MyNumberFileData::setFileId>(),
    text<"preview_support_file", &MyNumberFileData::setPreviewSupportFile>(),
};

// Files of the relations list carry folder, path and account values besides the two above, so they
// need a table of their own.
constexpr Field<MyNumberFileData> kRelationFileFields[] = {
    text<"file_id", &MyNumberFileData::setFileId>(),
    text<"preview_support_file", &MyNumberFileData::setPreviewSupportFile>(),
    text<"folder_flg", &MyNumberFileData::setFolderFlg>(),
    text<"file_path", &MyNumberFileData::setFilePath>(),
    text<"file_id_path", &MyNumberFileData::setFileIdPath>(),
    text<"account_id", &MyNumberFileData::setAccountId>(),
    text<"login_id", &MyNumberFileData::setLoginId>(),
};

using ImportError = MyNumberEmployeeImportCSVErrorData;

// All values stay text, error_line and family_num included; nothing here turns them into numbers.
constexpr Field<ImportError> kImportErrorFields[] = {
    text<"error_line", &ImportError::setErrorLine>(), text<"control_kind", &ImportError::setControlKind>(),
    text<"error_kind", &ImportError::setErrorKind>(), text<"error_status", &ImportError::setErrorStatus>(),
    text<"family_num", &ImportError::setFamilyNum>(),
};

// The three file lists of a person, in the order the reply gives them.
struct FileListKind {
    // Ends with the opening quotation mark, so that reading up to the closing one yields the bare
    // count: "3" from <mynumbers_files count="3">.
    std::string_view open;
    std::span<const Field<MyNumberFileData>> fields;
    // A pointer to a member of the base class, so one table serves both employees and family
    // members.
    int (Person::*add)(const MyNumberFileData*);
};

const FileListKind kFileLists[] = {
    {"<mynumbers_files count=\"", kImageFileFields, &Person::addMyNumberFileData},
    {"<identitys_files count=\"", kImageFileFields, &Person::addIdentityFileData},
    {"<relations_files count=\"", kRelationFileFields, &Person::addRelationFileData},
};

// Reads a person's file lists from the cursor of `own`, the scan of that
// person's part of the reply. A list whose count is missing is skipped.
int readFileLists(XmlScan& own, Person& person) {
    std::string count;
    for (const FileListKind& kind : kFileLists) {
        readTextAtCursor(own, kind.open, "\">", true, &count);
        // Only a missing or empty count skips the list; "0" goes on to readItems with a count of
        // zero. As the string is reused, this relies on a failed read leaving it empty, or the
        // count of the list before would be used again.
        if (count.empty()) continue;
        const int result = readItems(own, toNumber(count), kind.fields, noPreparation<MyNumberFileData>,
                                     [&](MyNumberFileData& file) { return (person.*kind.add)(&file); });
        // The first failed add ends the reading. Later lists are not looked at, and files added
        // before are not taken out here.
        if (result != kOk) return result;
    }
    return kOk;
}

// A person's own part of a reply, copied so that no search can run past it
// into the next person's values. The copy holds an individual number: it is
// wiped when it goes.
class PersonSection {
public:
    // A view into the reply has no terminating null at the end of the person's part. The string
    // copy supplies one, which lets XmlScan take the part as a text of its own.
    explicit PersonSection(std::string_view text) : text_(text) {}
    ~PersonSection() { wipeString(text_); }
    // A copy would put the number into a second buffer. Declaring these also leaves the class
    // without a move constructor, so a section stays where it was made.
    PersonSection(const PersonSection&) = delete;
    PersonSection& operator=(const PersonSection&) = delete;
    // Valid only while the section lives. Both users declare the scan after the section, so the
    // scan is destroyed first.
    const char* c_str() const { return text_.c_str(); }

private:
    std::string text_;
};

}  // namespace

int parseMyNumberEmployeeListXml(MyNumberEmployeeList* employeeList, const char* body) {
    if (employeeList == nullptr || body == nullptr) return kErrBadArgument;
    return runScanner("parseMyNumberEmployeeListXml", [&] {
        XmlScan scan(body, kValueWidth4097);
        std::string total;
        const int count = readPagedCount(scan, "<employees count=\"", &total);
        // Set before the rows are read, so the total is there for a page without rows and also
        // after a failed append.
        employeeList->setTotal(total.c_str());
        scan.cursor = 0;
        return readItems(scan, count, kRowFields, noPreparation<Row>,
                         [&](Row& row) { return employeeList->addMyNumberEmployeeListData(&row); });
    });
}

int parseMyNumberEmployeeDetailXml(MyNumberEmployeeDetailData* employee, const char* body) {
    if (employee == nullptr || body == nullptr) return kErrBadArgument;
    return runScanner("parseMyNumberEmployeeDetailXml", [&] {
        XmlScan scan(body, kValueWidth4097);
        const size_t start = scan.find("<employee>", 0);
        if (start == XmlScan::npos) return kOk;

        // The employee's own part ends where the family members begin.
        const size_t familiesAt = std::min(scan.find("<families count=\"", start), scan.find("<family>", start));
        // Whichever marker comes first ends the employee's part, which relies on npos being larger
        // than any position. With the count tag at 900 and the first member at 930 the part ends
        // at 900; with neither it runs to the end of the body.
        const size_t end = familiesAt == XmlScan::npos ? scan.body().size() : familiesAt;
        {
            // The inner block ends this section before any family member is read, so the
            // employee's copy is wiped then and not at the end of the function.
            PersonSection section(scan.body().substr(start, end - start));
            XmlScan own(section.c_str(), kValueWidth4097);
            readFields(own, kEmployeeFields, Lookup::Cursor, *employee);
            const int result = readFileLists(own, *employee);
            if (result != kOk) return result;
        }

        scan.cursor = end;
        std::string count;
        readTextAtCursor(scan, "<families count=\"", "\">", true, &count);
        const int families = toNumber(count);
        for (int i = 0; i < families; ++i) {
            const size_t at = scan.find("<family>", scan.cursor);
            // With three members announced and two sent, the third search finds nothing and the
            // result is 9005. The two already added stay in `employee`.
            if (at == XmlScan::npos) return kErrBadArgument;
            Family family;
            // Positions found by the scan count from the start of `body`, so this points at the
            // member's own "<family>". The called function finds the end of the member itself.
            int result = parseMyNumberEmployeeFamilyXml(&family, body + at);
            if (result != kOk) return result;
            result = employee->addFamilyData(&family);
            if (result != kOk) return result;
            // Going on from the closing tag keeps the next search from finding the same member
            // again. After the last member it is also where the search for the trailer fields
            // starts.
            scan.cursor = scan.find("</family>", at);
        }

        readFields(scan, kEmployeeTrailerFields, Lookup::Cursor, *employee);
        return kOk;
    });
}

int parseMyNumberEmployeeFamilyXml(MyNumberEmployeeFamilyData* family, const char* text) {
    if (family == nullptr || text == nullptr) return kErrBadArgument;
    return runScanner("parseMyNumberEmployeeFamilyXml", [&] {
        // The member's own part: up to its closing tag, or to the next member
        // when it has none. Only that part is measured, so a reply with many
        // members is not walked to its end once per member.
        const char* end = std::strstr(text, "</family>");
        // One byte is skipped because `text` starts with the member's own "<family>", which would
        // be found at once and give an empty part. The test for an empty text keeps that step
        // inside the string.
        if (end == nullptr && *text != '\0') end = std::strstr(text + 1, "<family>");
        // The closing tag itself stays outside the section. With neither marker found, the part is
        // everything up to the terminating null.
        PersonSection section(end != nullptr ? std::string_view(text, static_cast<size_t>(end - text))
                                             : std::string_view(text));
        XmlScan own(section.c_str(), kValueWidth4097);
        readFields(own, kFamilyFields, Lookup::Cursor, *family);
        return readFileLists(own, *family);
    });
}

int parseImportMyNumberEmployeeCSVXml(const char* body, MyNumberEmployeeImportCSVErrorList* errorList) {
    if (body == nullptr || errorList == nullptr) return kErrBadArgument;
    return runScanner("parseImportMyNumberEmployeeCSVXml", [&] {
        XmlScan scan(body, kValueWidth4097);
        const int count = scan.readCount("<errors count=\"");
        scan.cursor = 0;
        return readItems(scan, count, kImportErrorFields, noPreparation<ImportError>,
                         [&](ImportError& error) { return errorList->addMyNumberEmployeeImportCSVErrorData(&error); });
    });
}

}  // namespace tenmori
