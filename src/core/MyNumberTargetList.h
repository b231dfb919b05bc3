#pragma once

#include "core/MyNumberTargetListData.h"
#include "core/RecordFields.h"

namespace tenmori {

// One page of the employees a collection request can target, with the
// number of them on the server (the total) kept apart from this page.
class MyNumberTargetList : public AnnouncedRecordList<MyNumberTargetListData> {
public:
    // Appends a copy of `target`: 0, 9005 for null, 9004 when memory runs out.
    int addMyNumberTargetListData(const MyNumberTargetListData* target);
    // The employee at `index`; null outside 0..getCount()-1.
    MyNumberTargetListData* getMyNumberTargetListData(int index) const { return getItem(index); }

    // Stores a copy of the total text; null is ignored.
    void setTotal(const char* text) {
        if (text != nullptr) setAnnounced(text);
    }
    // The total as a number (0 when unset or not numeric).
    int getTotal() const { return textToInt32(announcedText()); }
};

}  // namespace tenmori
