#pragma once

#include <cstdint>

#include "core/MyNumberEmployeeFamilyData.h"
#include "core/MyNumberPersonBaseData.h"

namespace tenmori {

// One employee's MyNumber record with its family members, as the detail
// request returns it and as the registration screens build it.
class MyNumberEmployeeDetailData : public MyNumberPersonBaseData {
public:
    TM_TEXT_FIELD(ownTexts_, EmployeeId)
    TM_TEXT_FIELD(ownTexts_, ControlType)
    // Staff number.
    TM_TEXT_FIELD(ownTexts_, ControlNumber)
    TM_TEXT_FIELD(ownTexts_, Department)
    TM_TEXT_FIELD(ownTexts_, Email)
    TM_TEXT_FIELD(ownTexts_, Address)
    // "0" requested, "1" not yet confirmed, "2" sent back, "3" approved,
    // "4" refused.
    TM_TEXT_FIELD(ownTexts_, EmployeeStatus)
    TM_TEXT_FIELD(ownTexts_, RemandDate)
    TM_TEXT_FIELD(ownTexts_, RemandComment)

    // Appends a copy of `family` with its own number and files: 0, 9005 for
    // null, 9004 when memory runs out.
    int addFamilyData(const MyNumberEmployeeFamilyData* family);
    // The family member at `index`; null outside 0..count-1.
    MyNumberEmployeeFamilyData* getFamilyData(int64_t index) const { return families_.getItem(index); }
    int64_t getFamilyDataCount() const { return families_.getCount(); }

    // Copies the texts and appends copies of the file lists and the family
    // members (each with its own individual number) for the add request. The
    // employee's own individual number, approval status, remand date and
    // remand comment are left out: the target keeps its own. A null source
    // is ignored. 0 or 9004.
    int copy(const MyNumberEmployeeDetailData* source);

private:
    enum class OwnField {
        EmployeeId,
        ControlType,
        ControlNumber,
        Department,
        Email,
        Address,
        EmployeeStatus,
        RemandDate,
        RemandComment,
        Count
    };
    TextFields<OwnField> ownTexts_;
    RecordList<MyNumberEmployeeFamilyData> families_;
};

}  // namespace tenmori
