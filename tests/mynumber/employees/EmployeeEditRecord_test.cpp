// What the edit confirmation makes of the input form's hand-over: the record
// it sends, the views it shows and the number label.
#include <gtest/gtest.h>

#include "core/MyNumberEmployeeDetailData.h"
#include "mynumber/employees/EmployeeEditRecord.h"

namespace tenmori {
namespace {

using mynumber::ImageSlotModel;
using mynumber::PersonHandOver;
using mynumber::SlotContent;

// The QImage constructor leaves the pixels uninitialised, hence the fill. The size does not matter
// to the test; the image only has to be non-null.
QImage aPicture() {
    QImage picture(4, 4, QImage::Format_RGB32);
    picture.fill(Qt::red);
    return picture;
}

// Builds one entry of the hand-over list, with its image slots in `views`. Ids, number and
// birthday are left for the caller to set, and without `views` the person has no slots at all.
std::unique_ptr<PersonHandOver> person(const char* last, std::vector<ImageSlotModel> views = {}) {
    auto p = std::make_unique<PersonHandOver>();
    p->kSCREENDATA.lastName = QString::fromUtf8(last);
    p->kSCREENDATA.firstName = QStringLiteral("花子");
    p->kSCREENDATA.lastNameKana = QStringLiteral("ヤマダ");
    p->kSCREENDATA.firstNameKana = QStringLiteral("ハナコ");
    p->kKAKUNINIMAGES = std::move(views);
    return p;
}

// The hand-over with the employee as entry 0; persons a test pushes after it are the family. The
// department is filled for either control type, so that a test can see it being left out of the
// record.
mynumber::EmployeeHandOver employeeWith(const char* controlType, std::vector<ImageSlotModel> views) {
    mynumber::EmployeeHandOver list;
    list.push_back(person("山田", std::move(views)));
    mynumber::PersonScreenData& data = list[0]->kSCREENDATA;
    data.employee = true;
    data.controlType = controlType;
    data.employeeId = "E1";
    data.controlNumber = QStringLiteral("K-1");
    data.department = QStringLiteral("経理部");
    data.email = QStringLiteral("a@example.jp");
    return list;
}

// Each slot state gives the file the request names: a stored or storage
// file by id with its original flag, a computer file by its path, nothing
// for an empty slot.
TEST(EmployeeEditRecord, SlotsBecomeTheFilesTheRequestNames) {
    struct Case {
        const char* name;
        SlotContent content;
        // The id of the file the slot held at first. It is compared with the slot's present file:
        // F1 against F1 gives flag "1", S9 against nothing gives "0".
        QString original;
        const char* fileId;  // null: no file
        const char* flag;
        // Filled only for a file from the computer, whose `fileId` is then empty. The path is
        // expected unchanged, with its spaces.
        const char* path;
    };
    const Case cases[] = {
        {"stored and kept", mynumber::SlotStored{QStringLiteral("F1"), QStringLiteral("1"), {}}, QStringLiteral("F1"),
         "F1", "1", ""},
        {"stored, replaced by a local file", mynumber::SlotFromComputer{QStringLiteral("/home/u/my card.png"), {}, {}},
         QStringLiteral("F1"), "", "0", "/home/u/my card.png"},
        {"a storage pick",
         mynumber::SlotFromStorage{QStringLiteral("S9"), QStringLiteral("a.png"), {}, {}},
         {},
         "S9",
         "0",
         ""},
        {"a local document",
         mynumber::SlotFromComputer{QStringLiteral("/tmp/a b.pdf"), {}, "imgPdf"},
         {},
         "",
         "0",
         "/tmp/a b.pdf"},
        {"removed, then the same storage file again",
         mynumber::SlotFromStorage{QStringLiteral("F1"), QStringLiteral("a.png"), {}, {}}, QStringLiteral("F1"), "F1",
         "1", ""},
        {"empty", mynumber::SlotEmpty{}, QStringLiteral("F1"), nullptr, nullptr, nullptr},
    };
    for (const Case& c : cases) {
        // Slot 0 becomes the number file and slot 1 an identity file. Both hold the same content,
        // so one expected row checks both conversions.
        SCOPED_TRACE(c.name);
        // The case's slot as the number slot and as an identity slot.
        const auto list = employeeWith("0", {{c.content, c.original}, {c.content, c.original}});
        const auto record = mynumber::createMyNumberEmployeeData(list);
        if (c.fileId == nullptr) {
            // An emptied slot adds no entry at all, even though its original was F1; the request
            // does not carry a blank file for it.
            EXPECT_EQ(record->getMyNumberFileDataCount(), 0);
            EXPECT_EQ(record->getIdentityFileDataCount(), 0);
            continue;
        }
        // Entry 0 is read from both lists below, so a wrong count has to end the test first.
        ASSERT_EQ(record->getMyNumberFileDataCount(), 1);
        ASSERT_EQ(record->getIdentityFileDataCount(), 1);
        for (const MyNumberFileData* file : {record->getMyNumberFileData(0), record->getIdentityFileData(0)}) {
            EXPECT_STREQ(file->getFileId(), c.fileId);
            EXPECT_STREQ(file->getOriginalFlag(), c.flag);
            EXPECT_STREQ(file->getFilePath(), c.path);
        }
    }
}

// Runs the same hand-over, with a department, a related file and one family member, as control
// type "0" and "1". Both records carry the ids and the related file; only "0" also carries the
// department and the member.
TEST(EmployeeEditRecord, OnlyAnEmployeeSendsDepartmentAndFamily) {
    for (const char* controlType : {"0", "1"}) {
        SCOPED_TRACE(controlType);
        auto list = employeeWith(controlType, {});
        list[0]->kKANRENFILES.push_back(
            {QStringLiteral("u:/a"), 1, true, QStringLiteral("R1"), QStringLiteral("0"), QStringLiteral("1")});
        // Only year and month are filled and the day is left unset, so the employee's birthday is
        // expected as an empty string and not as a partial date. The family member below has all
        // three parts.
        list[0]->kSCREENDATA.birthYear = QStringLiteral("1980");
        list[0]->kSCREENDATA.birthMonth = QStringLiteral("07");
        // The member is added for both control types, so the count of 0 for "1" shows that the
        // conversion drops it.
        list.push_back(person("山田"));
        list[1]->kSCREENDATA.familyId = "F7";
        list[1]->kSCREENDATA.myNumber.set("111111111118");
        list[1]->kSCREENDATA.birthYear = QStringLiteral("2001");
        list[1]->kSCREENDATA.birthMonth = QStringLiteral("02");
        list[1]->kSCREENDATA.birthDay = QStringLiteral("03");
        const auto record = mynumber::createMyNumberEmployeeData(list);
        // Comparing through string_view compares the characters; `==` on the bare pointers would
        // compare addresses.
        const bool employee = std::string_view(controlType) == "0";
        EXPECT_STREQ(record->getEmployeeId(), "E1");
        EXPECT_STREQ(record->getControlNumber(), "K-1");
        // A year without month gives no birthday.
        EXPECT_STREQ(record->getBirthday(), "");
        ASSERT_EQ(record->getRelationFileDataCount(), 1);
        EXPECT_STREQ(record->getRelationFileData(0)->getFileId(), "R1");
        EXPECT_STREQ(record->getDepartment(), employee ? "経理部" : "");
        ASSERT_EQ(record->getFamilyDataCount(), employee ? 1 : 0);
        if (employee) {
            const MyNumberEmployeeFamilyData& member = *record->getFamilyData(0);
            EXPECT_STREQ(member.getFamilyId(), "F7");
            EXPECT_STREQ(member.getMyNumber(), "111111111118");
            // The three parts are joined with slashes and keep their leading zeros: 2001, 02 and
            // 03 give "2001/02/03".
            EXPECT_STREQ(member.getBirthday(), "2001/02/03");
        }
    }
}

TEST(EmployeeEditRecord, TheConfirmationShowsSomeSlotsAndNeverTheNumber) {
    const ImageSlotModel empty{mynumber::SlotEmpty{}, {}};
    // A stored file whose picture has not been loaded. In the first slot case it stands in the
    // number slot and no identity slot has content.
    const ImageSlotModel storedUnloaded{mynumber::SlotStored{QStringLiteral("F1"), QStringLiteral("1"), {}},
                                        QStringLiteral("F1")};
    const ImageSlotModel local{mynumber::SlotFromComputer{QStringLiteral("/a.png"), aPicture(), nullptr}, {}};
    struct SlotCase {
        const char* name;
        std::vector<ImageSlotModel> views;
        // Indices into `views`: 0 is the number slot and 1 onwards are the identity slots, so 3 is
        // the third identity slot.
        std::vector<std::size_t> shown;
    };
    // The number slot is shown in each case, empty or not. Of the identity slots only the filled
    // one is added: with content at index 3 the result is {0, 3}. When none has content the first
    // one stands in, which gives {0, 1}.
    const SlotCase slotCases[] = {
        {"nothing anywhere", {storedUnloaded, empty, empty, empty}, {0, 1}},
        {"only the third identity slot", {empty, empty, empty, local}, {0, 3}},
        {"the first identity slot", {empty, local, empty}, {0, 1}},
    };
    for (const SlotCase& c : slotCases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(mynumber::shownSlots(c.views), c.shown);
    }
    struct NumberCase {
        const char* number;
        // The number the record had when it was loaded, against which the present one is compared.
        const char* loaded;
        const char* label;
    };
    // An empty number gives an empty label, whatever was loaded. A number equal to the loaded one
    // is labelled as registered, and a different one, or one where none was loaded, gives twelve
    // asterisks. The digits themselves are not part of any expected label.
    const NumberCase numberCases[] = {
        {"", "", ""},
        {"", "111111111118", ""},
        {"111111111118", "111111111118", "登録済"},
        {"222222222225", "111111111118", "************"},
        {"222222222225", "", "************"},
    };
    for (const NumberCase& c : numberCases) {
        SecretText number;
        SecretText loaded;
        number.set(c.number);
        loaded.set(c.loaded);
        // The inputs are appended to a failure message because these cases have no trace name.
        EXPECT_EQ(mynumber::confirmedNumberLabel(number, loaded).toStdString(), c.label) << c.number << " " << c.loaded;
    }
}

}  // namespace
}  // namespace tenmori
