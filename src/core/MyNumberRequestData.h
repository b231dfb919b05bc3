#pragma once

#include "core/RecordFields.h"

namespace tenmori {

// A collection request to create or change, as a confirmation screen builds
// it for the add and edit requests.
class MyNumberRequestData {
public:
    TM_TEXT_FIELD(texts_, Title)
    TM_TEXT_FIELD(texts_, Purpose)
    TM_TEXT_FIELD(texts_, RequestStart)
    TM_TEXT_FIELD(texts_, RequestEnd)
    // Comment to the employees.
    TM_TEXT_FIELD(texts_, Comment)

    // Appends a copy of a target employee's id ("" allowed): 0, 9005 for
    // null, 9004 when memory runs out.
    int addEmployeeID(const char* employeeId);
    // The id at `index`; null outside 0..count-1.
    const char* getEmployeeId(int index) const { return employeeIds_.get(index); }
    int getEmployeeIdCount() const { return employeeIds_.getCount(); }

    // Copies the five texts and appends every employee id of `source` in
    // order; a null source is ignored. 0 or 9004.
    int copy(const MyNumberRequestData* source);

private:
    enum class Field { Title, Purpose, RequestStart, RequestEnd, Comment, Count };
    TextFields<Field> texts_;
    TextArray employeeIds_;
};

}  // namespace tenmori
