#pragma once

#include <cstdint>

#include "core/MyNumberAuthData.h"
#include "core/RecordFields.h"

namespace tenmori {

// The users of the contract with their MyNumber handling authority, with the
// number of users on the server (the total) kept apart from those held.
class MyNumberAuthList : public AnnouncedRecordList<MyNumberAuthData> {
public:
    // Appends a copy of `user`: 0, 9005 for null, 9004 when memory runs out.
    int addMyNumberAuthData(const MyNumberAuthData* user);
    // The user at `index`; null outside 0..getCount()-1.
    MyNumberAuthData* getMyNumberAuthData(int64_t index) const { return getItem(index); }

    // The total as text (copy-in-place) / as a number (0 when unset or not
    // numeric).
    void setTotal(const char* text) { setAnnounced(text); }
    int64_t getTotal() const { return announced(); }
};

}  // namespace tenmori
