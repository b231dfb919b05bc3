#include "core/MyNumberTargetList.h"

#include "core/Log.h"

namespace tenmori {

int MyNumberTargetList::addMyNumberTargetListData(const MyNumberTargetListData* target) {
    return reportAddFailure(appendCopy(*this, target), TM_LOG_HERE);
}

}  // namespace tenmori
