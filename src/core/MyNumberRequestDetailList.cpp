#include "core/MyNumberRequestDetailList.h"

#include "core/Log.h"

namespace tenmori {

int MyNumberRequestDetailList::addMyNumberRequestDetailData(
    const MyNumberRequestDetailData* target) {
    return reportAddFailure(appendCopy(*this, target), TM_LOG_HERE);
}

}  // namespace tenmori
