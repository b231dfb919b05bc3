#include "core/MyNumberEmployeeCsvList.h"

#include "core/Log.h"

namespace tenmori {

int MyNumberEmployeeCsvList::addMyNumberEmployeeCsvItemData(
    const MyNumberEmployeeCsvItemData* item) {
    return reportAddFailure(appendCopy(*this, item), TM_LOG_HERE);
}

}  // namespace tenmori
