#pragma once

#include "core/MyNumberPersonBaseData.h"

namespace tenmori {

// One family member of an employee's MyNumber record.
class MyNumberEmployeeFamilyData : public MyNumberPersonBaseData {
public:
    TM_TEXT_FIELD(ownTexts_, FamilyId)
    TM_TEXT_FIELD(ownTexts_, DispSeq)

    // Copies every text, the individual number included, and appends copies
    // of the three file lists; a null source is ignored. 0 or 9004.
    int copy(const MyNumberEmployeeFamilyData* source);

private:
    enum class OwnField { FamilyId, DispSeq, Count };
    TextFields<OwnField> ownTexts_;
};

}  // namespace tenmori
