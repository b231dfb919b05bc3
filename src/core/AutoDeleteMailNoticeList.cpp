#include "core/AutoDeleteMailNoticeList.h"

#include "core/Log.h"

namespace tenmori {

int AutoDeleteMailNoticeList::createAutoDeleteMailNoticeListData(const AutoDeleteUserData* user) {
    return reportAddFailure(appendCopy(*this, user), TM_LOG_HERE);
}

int AutoDeleteMailNoticeList::copy(const AutoDeleteMailNoticeList* source) {
    if (source == nullptr) return kOk;
    return guardMemory([&] {
        notification_.copyFrom(source->notification_);
        return appendList(*source);
    });
}

}  // namespace tenmori
