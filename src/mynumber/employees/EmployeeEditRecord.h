#pragma once

#include <QString>
#include <memory>
#include <vector>

#include "mynumber/employees/EmployeeEditHandOver.h"

namespace tenmori {

class MyNumberEmployeeDetailData;

// What the edit confirmation makes of the input form's hand-over: the
// record it sends, which slots it shows and how it shows a number. No
// widgets here.
namespace mynumber {

// The number as the confirmation shows it, never the number itself: "" when
// none is sent, "登録済" when the loaded number is kept, "************" when
// a new one is sent.
QString confirmedNumberLabel(const SecretText& myNumber, const SecretText& myNumber0060);

// "year/month/day" when all three lists have a choice, else "".
QString birthdayOf(const PersonScreenData& data);

// Whether a slot holds a picture or a file to show.
bool hasImageData(const SlotContent& content);

// The slots the confirmation shows, by index: every slot with image data;
// slot 0 always; slot 1 without image data only when no later slot has any.
std::vector<std::size_t> shownSlots(const std::vector<ImageSlotModel>& views);

// The edit request's record: the employee's values, every slot (shown or
// not: a stored or storage file by id, original flag "1" exactly when it is
// the file the slot was loaded with; a computer file by its local path) and
// every row by id; the department and the family members only for control
// type "0". Empty birthday lists give no birthday.
std::unique_ptr<MyNumberEmployeeDetailData> createMyNumberEmployeeData(const EmployeeHandOver& list);

}  // namespace mynumber
}  // namespace tenmori
