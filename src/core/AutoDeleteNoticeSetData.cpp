/*
 * Collects the recipients' names and addresses in two separate lists and merges another setting
 * behind them.
 */
#include "core/AutoDeleteNoticeSetData.h"

#include "core/Log.h"

namespace tenmori {

// Fills one list only: callers must also call setEmail for the same recipient to keep the indexes
// paired.
int AutoDeleteNoticeSetData::setUserName(const char* userName) {
    return reportAddFailure(userNames_.add(userName), TM_LOG_HERE);
}

int AutoDeleteNoticeSetData::setEmail(const char* email) { return reportAddFailure(emails_.add(email), TM_LOG_HERE); }

int AutoDeleteNoticeSetData::copy(const AutoDeleteNoticeSetData* source) {
    if (source == nullptr) return kOk;
    return guardMemory([&] {
        texts_.copyFrom(source->texts_);
        int result = userNames_.appendFrom(source->userNames_);
        if (result == kOk) result = emails_.appendFrom(source->emails_);
        return result;
    });
}

}  // namespace tenmori
