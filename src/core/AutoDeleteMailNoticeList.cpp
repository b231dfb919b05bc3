#include "core/AutoDeleteMailNoticeList.h"

#include "core/Log.h"

namespace tenmori {

int AutoDeleteMailNoticeList::createAutoDeleteMailNoticeListData(const AutoDeleteUserData* user) {
    return reportAddFailure(appendCopy(*this, user), TM_LOG_HERE);
}

int AutoDeleteMailNoticeList::copy(const AutoDeleteMailNoticeList* source) {
    if (source == nullptr) return kOk;
    return guardMemory([&] {
        int result = appendCopies(*this, *source);
        notification_.copyFrom(source->notification_);
        userCountText_.copyFrom(source->userCountText_);
        return result;
    });
}

}  // namespace tenmori
