#pragma once

#include <cstdint>

#include "core/AutoDeleteUserData.h"
#include "core/RecordFields.h"

namespace tenmori {

// The current auto-delete mail-notice setting: the switch and the
// recipients, with the recipient count the service announced kept apart
// from the recipients actually held.
class AutoDeleteMailNoticeList : public AnnouncedRecordList<AutoDeleteUserData> {
public:
    // The switch as the service sends it ("1" on) / as a number (0 when
    // unset or not numeric).
    void setNotification(const char* text) { notification_.set(text); }
    int64_t getNotification() const { return textToInt64(notification_.get()); }

    // The announced count, as the text of the `users` count attribute / as a
    // number (0 when unset or not numeric).
    void setUserCount(const char* text) { setAnnounced(text); }
    int64_t getUserCount() const { return announced(); }

    // Appends a copy of `user`: 0, 9005 for null, 9004 when memory runs out.
    int createAutoDeleteMailNoticeListData(const AutoDeleteUserData* user);
    // The recipient at `index`; null outside the recipients held.
    AutoDeleteUserData* getAutoDeleteMailNoticeListData(int64_t index) const { return getItem(index); }

    // Appends a copy of every recipient of `source`, then copies its switch
    // and its count text; a null source is ignored. 0 or 9004.
    int copy(const AutoDeleteMailNoticeList* source);
    // Removes every recipient; the two texts stay.
    void clear() { clearItems(); }

private:
    Text notification_;
};

}  // namespace tenmori
