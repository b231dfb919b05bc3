/*
 * Fills a CSV output request entry by entry or from another request. Copying replaces the texts
 * and password but appends to both lists.
 */
#include "core/MyNumberEmployeeCSVDownloadData.h"

#include "core/Log.h"

namespace tenmori {

int MyNumberEmployeeCSVDownloadData::addMyNumberEmployeeCsvItemData(const MyNumberEmployeeCsvItemData* item) {
    return items_.addLogged(item, false, TM_LIST_SITE(__func__, nullptr, true));
}

int MyNumberEmployeeCSVDownloadData::addUserId(const char* userId) {
    return reportAddFailure(userIds_.add(userId), TM_LOG_HERE);
}

int MyNumberEmployeeCSVDownloadData::copy(const MyNumberEmployeeCSVDownloadData* source) {
    if (source == nullptr) return kOk;
    return guardMemory([&] {
        texts_.copyFrom(source->texts_);
        password_.copyFrom(source->password_);
        int result = userIds_.appendFrom(source->userIds_);
        // Runs only once the user ids are in; on failure the texts and password have already been
        // replaced.
        if (result == kOk) result = appendCopies(items_, source->items_);
        return result;
    });
}

}  // namespace tenmori
