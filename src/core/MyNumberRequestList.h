#pragma once

#include "core/MyNumberRequestListData.h"
#include "core/RecordFields.h"

namespace tenmori {

// One page of the collection-request list, with the number of requests on
// the server (the total) kept apart from the requests of this page.
class MyNumberRequestList : public AnnouncedRecordList<MyNumberRequestListData> {
public:
    // Appends a copy of `request`: 0, 9005 for null, 9004 when memory runs out.
    int addMyNumberRequestListData(const MyNumberRequestListData* request);
    // The request at `index`; null outside 0..getCount()-1.
    MyNumberRequestListData* getMyNumberRequestListData(int index) const { return getItem(index); }

    // Stores a copy of the total text; null is ignored.
    void setTotal(const char* text) {
        if (text != nullptr) setAnnounced(text);
    }
    // The total as a number (0 when unset or not numeric).
    int getTotal() const { return textToInt32(announcedText()); }
};

}  // namespace tenmori
