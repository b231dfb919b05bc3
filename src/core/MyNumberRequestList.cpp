#include "core/MyNumberRequestList.h"

#include "core/Log.h"

namespace tenmori {

int MyNumberRequestList::addMyNumberRequestListData(const MyNumberRequestListData* request) {
    return reportAddFailure(appendCopy(*this, request), TM_LOG_HERE);
}

}  // namespace tenmori
