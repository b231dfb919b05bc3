/*
 * Adds recipients to the mail-notice setting and merges another setting into it.
 */
#include "core/AutoDeleteMailNoticeList.h"

namespace tenmori {

int AutoDeleteMailNoticeList::createAutoDeleteMailNoticeListData(const AutoDeleteUserData* user) {
    return addLogged(user, false, TM_LIST_SITE(__func__, nullptr, true));
}

int AutoDeleteMailNoticeList::copy(const AutoDeleteMailNoticeList* source) {
    if (source == nullptr) return kOk;
    return guardMemory([&] {
        // Replaced before the recipients are appended, so a failing append leaves the new switch
        // in place.
        notification_.copyFrom(source->notification_);
        return appendList(*source);
    });
}

}  // namespace tenmori
