/*
 * Turns the input form's hand-over into the employee record, and supplies the display rules for
 * the same data: the birthday text, the number label and the image slots to show. The first person
 * in the list becomes the record itself, and later ones become family entries. Both go through one
 * shared filler, so names, number, birthday and files are converted alike.
 */
#include "mynumber/employees/EmployeeEditRecord.h"

#include "core/MyNumberEmployeeDetailData.h"
#include "core/MyNumberEmployeeFamilyData.h"
#include "core/MyNumberFileData.h"

namespace tenmori::mynumber {

namespace {

std::string utf8(const QString& text) { return text.toStdString(); }

// The names, number, birthday, slots and rows every person carries.
void fillPerson(MyNumberPersonBaseData& person, const PersonHandOver& source) {
    const PersonScreenData& data = source.kSCREENDATA;
    person.setLastName(utf8(data.lastName).c_str());
    person.setFirstName(utf8(data.firstName).c_str());
    person.setLastNameKana(utf8(data.lastNameKana).c_str());
    person.setFirstNameKana(utf8(data.firstNameKana).c_str());
    person.setMyNumber(data.myNumber.get());
    person.setBirthday(utf8(birthdayOf(data)).c_str());
    for (std::size_t i = 0; i < source.kKAKUNINIMAGES.size(); ++i) {
        const ImageSlotModel& slot = source.kKAKUNINIMAGES[i];
        MyNumberFileData file;
        const QString fileId = fileIdOf(slot.content);
        if (!fileId.isEmpty()) {
            file.setFileId(utf8(fileId).c_str());
            // The flag is "1" only while the slot still holds the file id it is compared with; a
            // different stored id or a local file gives "0".
            file.setOriginalFlag(fileId == slot.fileInfoOriginal ? "1" : "0");
        } else if (const auto* local = std::get_if<SlotFromComputer>(&slot.content)) {
            file.setFilePath(local->localPath.toUtf8().constData());
            file.setOriginalFlag("0");
        } else {
            // An empty slot adds nothing, yet the index still advances, so slot 1 is never taken
            // for the number image.
            continue;
        }
        if (i == 0) {
            person.addMyNumberFileData(&file);
        } else {
            person.addIdentityFileData(&file);
        }
    }
    for (const RelationRowModel& row : source.kKANRENFILES) {
        MyNumberFileData file;
        file.setFileId(utf8(row.fileId).c_str());
        file.setOriginalFlag("0");
        person.addRelationFileData(&file);
    }
}

}  // namespace

QString birthdayOf(const PersonScreenData& data) {
    // A partly chosen date counts as none: year 1980 and month 5 without a day give an empty
    // string.
    if (data.birthYear.isEmpty() || data.birthMonth.isEmpty() || data.birthDay.isEmpty()) return {};
    return data.birthYear + QLatin1Char('/') + data.birthMonth + QLatin1Char('/') + data.birthDay;
}

QString confirmedNumberLabel(const SecretText& myNumber, const SecretText& myNumber0060) {
    if (*myNumber.get() == '\0') return {};
    // The text is compared, not the pointers, and an empty loaded number never counts as
    // registered.
    if (*myNumber0060.get() != '\0' && std::string_view(myNumber.get()) == myNumber0060.get()) {
        return QStringLiteral("登録済");
    }
    return QStringLiteral("************");
}

bool hasImageData(const SlotContent& content) {
    // A stored file counts only once its picture is present, while a file from the computer counts
    // at once.
    if (const auto* stored = std::get_if<SlotStored>(&content)) return !stored->picture.isNull();
    return !std::holds_alternative<SlotEmpty>(content);
}

std::vector<std::size_t> shownSlots(const std::vector<ImageSlotModel>& views) {
    std::vector<std::size_t> shown;
    bool laterData = false;
    for (std::size_t i = 1; i < views.size(); ++i) laterData = laterData || hasImageData(views[i].content);
    for (std::size_t i = 0; i < views.size(); ++i) {
        const bool data = hasImageData(views[i].content);
        // Slot 0 is always listed, and slot 1 stands in when no slot after the first has data.
        // With three slots, all empty gives 0 and 1, while data only in slot 2 gives 0 and 2.
        if (data || i == 0 || (i == 1 && !laterData)) shown.push_back(i);
    }
    return shown;
}

std::unique_ptr<MyNumberEmployeeDetailData> createMyNumberEmployeeData(const EmployeeHandOver& list) {
    auto record = std::make_unique<MyNumberEmployeeDetailData>();
    if (list.empty()) return record;
    const PersonHandOver& employee = *list.front();
    const PersonScreenData& data = employee.kSCREENDATA;
    record->setEmployeeId(data.employeeId.c_str());
    record->setControlType(data.controlType.c_str());
    record->setControlNumber(utf8(data.controlNumber).c_str());
    record->setEmail(utf8(data.email).c_str());
    record->setAddress(utf8(data.address).c_str());
    fillPerson(*record, employee);
    // Any other control type ends here, so its department and any further persons in the list are
    // left out of the record.
    if (data.controlType != "0") return record;
    record->setDepartment(utf8(data.department).c_str());
    for (std::size_t i = 1; i < list.size(); ++i) {
        MyNumberEmployeeFamilyData member;
        member.setFamilyId(list[i]->kSCREENDATA.familyId.c_str());
        fillPerson(member, *list[i]);
        record->addFamilyData(&member);
    }
    return record;
}

}  // namespace tenmori::mynumber
