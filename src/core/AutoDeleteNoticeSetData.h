#pragma once

#include "core/RecordFields.h"

namespace tenmori {

// The auto-delete mail-notice setting a screen sends: the switch and two
// parallel lists, entry i of both belonging to recipient i.
class AutoDeleteNoticeSetData {
public:
    TM_TEXT_FIELD(texts_, Notification)

    // Append a copy of the text (duplicates and "" allowed): 0, 9005 for
    // null, 9004 when memory runs out.
    int setUserName(const char* userName);
    int setEmail(const char* email);
    // The text at `index`; null outside 0..that list's count-1.
    const char* getUserName(int index) const { return userNames_.get(index); }
    const char* getEmail(int index) const { return emails_.get(index); }
    int getUserNameCount() const { return userNames_.getCount(); }
    int getEmailCount() const { return emails_.getCount(); }

    // Copies the switch and appends every user name and e-mail address of
    // `source` in order; a null source is ignored. 0 or 9004.
    int copy(const AutoDeleteNoticeSetData* source);

private:
    enum class Field { Notification, Count };
    TextFields<Field> texts_;
    TextArray userNames_;
    TextArray emails_;
};

}  // namespace tenmori
