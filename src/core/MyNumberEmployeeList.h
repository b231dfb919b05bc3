#pragma once

#include "core/MyNumberEmployeeListData.h"
#include "core/RecordFields.h"

namespace tenmori {

// One page of the MyNumber employee list, with the number of matching rows
// on the server (the total) kept apart from the rows of this page.
class MyNumberEmployeeList : public AnnouncedRecordList<MyNumberEmployeeListData> {
public:
    // Appends a copy of `row`: 0, 9005 for null, 9004 when memory runs out.
    int addMyNumberEmployeeListData(const MyNumberEmployeeListData* row);
    // The row at `index`; null outside 0..getCount()-1.
    MyNumberEmployeeListData* getMyNumberEmployeeListData(int index) const { return getItem(index); }

    // The total as text (copy-in-place: null empties it) / as a number (0
    // when unset or not numeric).
    void setTotal(const char* text) { setAnnounced(text); }
    int getTotal() const { return textToInt32(announcedText()); }

    // Appends a copy of every row of `source` after the rows held, then
    // copies its total; a null source is ignored. 0 or 9004.
    int copy(const MyNumberEmployeeList* source) { return source ? appendList(*source) : kOk; }
};

}  // namespace tenmori
